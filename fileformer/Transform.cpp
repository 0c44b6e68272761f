/*
 * Replaces text, applies a removal list and one replacement to a text, and tests whether a list
 * already holds a value. TextTransform::Of prepares the steps once; Apply and ApplyInto both end
 * in ApplyAppend, which either swaps a single byte in one pass or chains ReplaceAll calls, removal
 * entries first and the replacement last. ValShown bypasses that path for short fields. Nothing is
 * remembered between calls.
 */
#include "fileformer/Transform.h"

#include <algorithm>

#include "fileformer/TextScan.h"
#include "platform/runtime/byte_search.h"

namespace fileformer {

std::string ReplaceAll(std::string_view s, std::string_view alt, std::string_view neu,
                       const std::function<void(int32_t, int32_t)>& between, bool* replaced, int32_t* count) {
  if (replaced) *replaced = false;
  if (count) *count = 0;
  // A byte search finds what a search by characters finds: alt is whole
  // characters, and no character of it starts inside another one.
  if (alt.empty() || neu.empty()) return std::string(s);
  size_t a = s.find(alt);
  if (a == std::string_view::npos) return std::string(s);
  // Positions for `between` count characters, so they are counted only when asked for.
  const int32_t len = between ? fw::Len(s) : 0;
  // Character position from 1 of the byte offset st. For "a.b.c" with "." replaced, between runs
  // once, with (3, 5): n replacements give n - 1 calls.
  int32_t stChars = 1;
  std::string r;
  r.reserve(s.size());
  size_t st = 0;
  int32_t n = 0;
  for (;;) {
    r.append(s.substr(st, a - st));
    r.append(neu);
    ++n;
    const size_t next = a + alt.size();
    if (between) stChars += fw::Len(s.substr(st, next - st));
    st = next;
    a = s.find(alt, st);
    if (a == std::string_view::npos) break;
    if (between) between(stChars, len);
  }
  r.append(s.substr(st));
  if (replaced) *replaced = true;
  if (count) *count = n;
  return r;
}

std::string TextTransform::Apply(std::string_view s, TransformSteps* steps) const {
  std::string r;
  ApplyInto(s, r, steps);
  return r;
}

void TextTransform::ApplyInto(std::string_view s, std::string& out, TransformSteps* steps) const {
  out.clear();
  ApplyAppend(s, out, steps);
}

void TextTransform::ApplyAppend(std::string_view s, std::string& out, TransformSteps* steps) const {
  TransformSteps done;
  const bool replacing = !alt.empty() && !neu.empty();
  if (removal.empty() && replacing && alt.size() == 1 && neu.size() == 1) {
    // One byte for another, copied and replaced in one pass: the exports'
    // usual case ("." by ",").
    const size_t at = out.size();
    out.resize(at + s.size());
    // Taken after the resize, which may move the buffer.
    char* o = out.data() + at;
    const char a = alt[0], b = neu[0];
    int32_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const bool hit = s[i] == a;
      o[i] = hit ? b : s[i];
      n += hit;
    }
    done.replacements = n;
  } else {
    std::string r(s);
    // Entries work on the result of the ones before, so their order counts: "x" then " y" turns
    // "xy" into " y" and then into a single blank.
    for (const std::string& entry : removal) {
      bool replaced = false;
      r = ReplaceAll(r, entry, " ", {}, &replaced);
      done.anyReplaced = done.anyReplaced || replaced;
    }
    // Set even when no entry occurred in s; anyReplaced tells whether one did.
    done.filtered = !removal.empty();
    if (replacing) r = ReplaceAll(r, alt, neu, {}, nullptr, &done.replacements);
    out += r;
  }
  done.anyReplaced = done.anyReplaced || done.replacements > 0;
  if (steps) *steps = done;
}

double TextTransform::ValShown(std::string_view field) const {
  char swapped[64];
  // byteSwap guarantees that alt and neu hold one byte each, so [0] is valid below. A field of 64
  // bytes still fits the buffer; 65 go through Apply.
  if (!byteSwap || field.size() > sizeof swapped) return fw::Val(Apply(field));
  const char a = alt[0], b = neu[0];
  for (size_t i = 0; i < field.size(); ++i) swapped[i] = field[i] == a ? b : field[i];
  return fw::Val(std::string_view(swapped, field.size()));
}

TextTransform TextTransform::Of(std::string_view removalList, std::string alt, std::string neu) {
  TextTransform t;
  const std::string list = fw::Trim(removalList);
  // RemovalEntries returns at least one entry even for an empty list, which would make Changes()
  // true and rule out byteSwap.
  if (!list.empty()) t.removal = RemovalEntries(list);
  t.alt = std::move(alt);
  t.neu = std::move(neu);
  auto plainByte = [](const std::string& s) {
    // A byte below 0x80 is never part of a longer UTF-8 character, and a non-blank one lets
    // ShownEquals trim before the swap.
    return s.size() == 1 && static_cast<unsigned char>(s[0]) < 0x80 && !fw::TrimView(s).empty();
  };
  t.byteSwap = t.removal.empty() && plainByte(t.alt) && plainByte(t.neu);
  return t;
}

std::vector<std::string> RemovalEntries(std::string_view list, const std::function<void()>& afterPiece) {
  std::vector<std::string> entries;
  TextScan text(list);
  int32_t d = 1;
  for (;;) {
    const int32_t e = text.InStr(d, ",");
    // No further comma: the rest is the last entry, so "a," gives "a" and an empty one.
    if (e == 0) {
      entries.push_back(text.Mid(d));
      break;
    }
    entries.push_back(text.Mid(d, e - d));
    d = e + 1;
    if (afterPiece) afterPiece();
  }
  return entries;
}

// With n = 5, entry 1 gives 0.25 and entry 4 gives 1.0; the test on n also keeps the divisor from
// being zero.
double EntryFraction(int32_t i, int32_t n) { return n > 1 ? static_cast<double>(i) / (n - 1) : 1.0; }

bool NotHeld(const fw::List<std::string>& values, std::string_view s, const std::function<void()>& between) {
  for (int32_t i = 0; i < values.UBound(); ++i) {
    if (values(i) == s) return false;
    if (between) between();
  }
  return true;
}

}  // namespace fileformer
