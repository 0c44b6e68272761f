#pragma once
// The record and field splitting of one line, as a template over the
// export's target: an export with a target of its own (a final class) makes
// its calls directly, with no virtual call per field. Split.h declares what
// it does; SplitLine and the exports instantiate it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileformer/Split.h"
#include "fileformer/Transform.h"
#include "platform/runtime/byte_search.h"
#include "platform/runtime/text.h"

namespace fileformer {

namespace detail {

inline constexpr size_t npos = std::string_view::npos;

// Bytes of the first character of s.
inline size_t FirstCharBytes(std::string_view s) {
  if (s.empty()) return 0;
  return static_cast<unsigned char>(s[0]) < 0x80 ? 1 : fw::Left(s, 1).size();
}

// std::string_view::find, without the library call for the common marker of
// one byte in a short record.
[[gnu::always_inline]] inline size_t Find(std::string_view s, std::string_view what, size_t from) {
  return what.size() == 1 ? fw::FindByte(s, what[0], from) : s.find(what, from);
}

// a == b, without a library call for the few bytes of a field.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Where the markers and the separator stand in a line, found by searching it.
class SearchedLine {
 public:
  SearchedLine(std::string_view s, std::string_view next, std::string_view endMarker, std::string_view sep)
      : s_(s), next_(next), end_(endMarker), sep_(sep) {}
  size_t Next(size_t from) const { return Find(s_, next_, from); }
  size_t End(size_t from) const { return end_.empty() ? npos : Find(s_, end_, from); }
  // The separator wholly inside [from, to).
  size_t Sep(size_t from, size_t to) const { return Find(s_.substr(0, to), sep_, from); }

 private:
  std::string_view s_, next_, end_, sep_;
};

// The same for a line shorter than 64 bytes with markers and a separator of
// one byte each, from bit masks made in one pass over it.
class MaskedLine {
 public:
  MaskedLine(uint64_t start, uint64_t stop, uint64_t sep) : start_(start), stop_(stop), sep_(sep) {}
  size_t Next(size_t from) const { return First(start_ >> from, from); }
  size_t End(size_t from) const { return First(stop_ >> from, from); }
  size_t Sep(size_t from, size_t to) const { return First((sep_ & ((uint64_t{1} << to) - 1)) >> from, from); }

 private:
  // Positions stay below 64, so every shift is defined.
  static size_t First(uint64_t bits, size_t from) {
    return bits ? from + static_cast<size_t>(std::countr_zero(bits)) : npos;
  }
  uint64_t start_, stop_, sep_;
};

}  // namespace detail

// What the splitting derives from the settings, taken once for all lines of
// an export.
struct SplitPlan {
  explicit SplitPlan(const SplitSettings& settings)
      : set(settings),
        start(settings.Start),
        stop(settings.Stop),
        sep(settings.Separator),
        hasStart(!start.empty()),
        hasStop(!stop.empty()),
        hasSep(!sep.empty()),
        n(settings.Columns),
        slotCount(static_cast<size_t>(std::max(n + 1, 0))),
        allFields(!settings.Measurement && settings.AllColumns),
        filterAt(!settings.NoFilter && settings.FilterColumn >= 0 && settings.FilterColumn <= n ? settings.FilterColumn
                                                                                                 : -1),
        saveAt(!settings.AllColumns && settings.SaveColumn >= 0 && settings.SaveColumn <= n - 1 ? settings.SaveColumn
                                                                                                 : -1),
        lastNeeded(std::max(filterAt, saveAt)),
        next(hasStart ? start : stop),
        nextFirst(detail::FirstCharBytes(next)),
        endMarker(hasStop ? stop : start),
        masked(hasStart && hasStop && hasSep && start.size() == 1 && stop.size() == 1 && sep.size() == 1 &&
               nextFirst == 1) {}

  const SplitSettings& set;
  std::string_view start, stop, sep;
  bool hasStart, hasStop, hasSep;
  int32_t n;
  // Slots 0 .. n, empty at the start of every record; none for a negative count.
  size_t slotCount;
  // Only the office text of all columns keeps every field; the other choices
  // read one or two fields (-1: none; a column without a slot reads empty).
  bool allFields;
  int32_t filterAt, saveAt, lastNeeded;
  // The marker that begins the next record, and the bytes of its first
  // character (the record's end is searched from the character after it).
  std::string_view next;
  size_t nextFirst;
  std::string_view endMarker;
  // Markers and separator of one byte each: a short line is cut by bit
  // masks (detail::MaskedLine) instead of one search per piece.
  bool masked;
  static constexpr size_t kMaskedLineMax = 63;
  bool Masks(std::string_view s) const { return masked && s.size() <= kMaskedLineMax; }
};

namespace detail {

// The splitting of one line, with where its markers and separator stand
// found by `at` (SearchedLine or MaskedLine). Byte offsets throughout: the
// markers and the separator are whole characters, so a byte search finds
// them where a search by characters does.
template <class Target, class Finder>
[[gnu::always_inline]] inline void SplitFound(std::string_view s, const SplitPlan& plan, const Finder& at, Target& target, std::string& r,
                std::vector<std::string_view>& slots) {
  using fw::TrimView;
  constexpr char kCrLf[] = "\r\n";
  const size_t len = s.size();
  const SplitSettings& set = plan.set;
  const bool hasSep = plan.hasSep;
  const int32_t n = plan.n;
  const size_t sepSize = plan.sep.size();
  const size_t slotCount = plan.slotCount;
  const bool allFields = plan.allFields;
  const int32_t filterAt = plan.filterAt, saveAt = plan.saveAt, lastNeeded = plan.lastNeeded;
  // Empty between records: each record empties the slots it filled.
  if (allFields && slots.size() != slotCount) slots.assign(slotCount, std::string_view());
  size_t used = 0;  // slots this record has filled
  auto slot = [&slots](int32_t k) -> std::string_view {
    return k >= 0 && static_cast<size_t>(k) < slots.size() ? slots[static_cast<size_t>(k)] : std::string_view();
  };
  const size_t nextFirst = plan.nextFirst;

  size_t p = 0, m = 0, pFirst = 0;
  if (plan.hasStart) {
    p = at.Next(0);
    if (p == npos) return;
    m = plan.start.size();
    pFirst = nextFirst;
  }
  for (;;) {
    if (pFirst == 0) pFirst = FirstCharBytes(s);  // the line's first record without a start marker
    size_t e = at.End(p + pFirst);
    if (e == npos) e = len;

    const std::string_view record = e > p + m ? TrimView(std::string_view(s.data() + p + m, e - p - m)) : std::string_view();
    if (!record.empty()) {
      // The record's fields are searched in the line, up to the record's end.
      const size_t rb = static_cast<size_t>(record.data() - s.data()), re = rb + record.size();
      if (!hasSep) {
        r += record;
        r += kCrLf;
      } else if (!allFields) {
        // Only the filter field and the saved field are read: the scan ends
        // after the later of the two.
        std::string_view filterField, saveField;
        if (lastNeeded >= 0) {
          size_t d = rb;
          for (int32_t k = 0;; ++k) {
            const size_t g = at.Sep(d, re);
            if (g == npos) break;
            if (k == filterAt || k == saveAt) {
              const std::string_view field = TrimView(std::string_view(s.data() + d, g - d));
              if (k == filterAt) filterField = field;
              if (k == saveAt) saveField = field;
            }
            d = g + sepSize;
            target.Pass();
            if (k >= lastNeeded || d >= re) break;
          }
        }
        const bool accepted = set.NoFilter || (set.FilterView ? set.FilterView->ShownEquals(filterField, set.FilterValue)
                                                              : SameText(set.FilterValue, filterField));
        if (accepted) {
          if (set.Measurement) {
            if (saveAt >= 0)
              target.WriteValue(static_cast<float>(set.FilterView ? set.FilterView->ValShown(saveField) : fw::Val(saveField)));
          } else {
            for (int32_t i = 0; i < n; ++i) {
              if (saveAt == i) {
                r += saveField;
                r += ';';
                r += kCrLf;
              }
              target.Pass();
            }
          }
        }
      } else {
        used = 0;
        size_t d = rb, k = 0;
        for (;;) {
          const size_t g = at.Sep(d, re);
          if (g == npos) break;
          const std::string_view field = TrimView(std::string_view(s.data() + d, g - d));
          if (!field.empty() && k < slotCount) {
            slots[k] = field;
            used = k + 1;
          }
          d = g + sepSize;
          ++k;
          target.Pass();
          if (d >= re) break;
        }
        const bool accepted = set.NoFilter || (set.FilterView ? set.FilterView->ShownEquals(slot(set.FilterColumn), set.FilterValue)
                                                              : SameText(set.FilterValue, slot(set.FilterColumn)));
        if (accepted) {
          for (int32_t i = 0; i < n; ++i) {
            r += slot(i);
            r += ';';
            target.Pass();
          }
          r += kCrLf;
        }
        for (size_t i = 0; i < used; ++i) slots[i] = std::string_view();
      }
    }
    target.RecordDone(static_cast<int32_t>(std::min<size_t>(e + 1, INT32_MAX)));

    if (plan.next.empty()) break;
    p = at.Next(e);
    if (p == npos) break;
    m = plan.next.size();
    pFirst = nextFirst;
    target.Pass();
    if (p + nextFirst >= len) break;  // the marker is the line's last character
  }
  target.LineCounted(static_cast<int32_t>(std::min<size_t>(len, INT32_MAX)));
}

// A short line cut by masks; `extra` is one more byte whose mask the same
// pass makes (*extraMask).
template <class Target>
[[gnu::always_inline]] inline void SplitMasked(std::string_view s, const SplitPlan& plan, char extra, uint64_t* extraMask,
                                               Target& target, std::string& r, std::vector<std::string_view>& slots) {
  const std::array<uint64_t, 4> masks = fw::ByteMasks<4>(s, {plan.start[0], plan.stop[0], plan.sep[0], extra});
  *extraMask = masks[3];
  SplitFound(s, plan, MaskedLine(masks[0], masks[1], masks[2]), target, r, slots);
}

// A line cut by searches, kept out of line: it is the rarer kind.
template <class Target>
[[gnu::noinline]] void SplitSearched(std::string_view s, const SplitPlan& plan, Target& target, std::string& r,
                                     std::vector<std::string_view>& slots) {
  SplitFound(s, plan, SearchedLine(s, plan.next, plan.endMarker, plan.sep), target, r, slots);
}

}  // namespace detail

template <class Target>
void SplitRecords(std::string_view s, const SplitPlan& plan, Target& target, std::string& r,
                  std::vector<std::string_view>& slots) {
  const size_t len = s.size();
  if (len == 0) return;
  if (!plan.hasStart && !plan.hasStop && !plan.hasSep) {
    r += fw::TrimView(s);
    r += "\r\n";
    target.LineCounted(static_cast<int32_t>(std::min<size_t>(len, INT32_MAX)));
    return;
  }
  if (plan.Masks(s)) {
    uint64_t unused;
    detail::SplitMasked(s, plan, plan.sep[0], &unused, target, r, slots);
  } else {
    detail::SplitSearched(s, plan, target, r, slots);
  }
}

// The same, with how often `counted` occurs in s (*count), found in the same
// pass where the line is short.
template <class Target>
void SplitRecordsCounting(std::string_view s, const SplitPlan& plan, char counted, int32_t* count, Target& target,
                          std::string& r, std::vector<std::string_view>& slots) {
  if (plan.Masks(s) && !s.empty()) {
    uint64_t found;
    detail::SplitMasked(s, plan, counted, &found, target, r, slots);
    *count = std::popcount(found);
    return;
  }
  *count = static_cast<int32_t>(fw::CountByte(s, counted));
  SplitRecords(s, plan, target, r, slots);
}

template <class Target>
void SplitRecords(std::string_view s, const SplitSettings& set, Target& target, std::string& r,
                  std::vector<std::string_view>& slots) {
  SplitRecords(s, SplitPlan(set), target, r, slots);
}

}  // namespace fileformer
