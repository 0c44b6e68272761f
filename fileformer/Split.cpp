#include "fileformer/Split.h"

#include <algorithm>
#include <vector>

#include "fileformer/CompactFile.h"
#include "fileformer/File_Checker.h"
#include "fileformer/TextScan.h"
#include "fileformer/Transform.h"

namespace fileformer {

namespace {
const char kCrLf[] = "\r\n";
}

int32_t FieldCount(std::string_view text) { return std::min(fw::CInt(fw::Val(text)), kMaxFieldCount); }

bool FieldCountAccepted(std::string_view text) {
  const int32_t n = fw::CInt(fw::Val(text));
  return n >= 1 && n <= kMaxFieldCount;
}

void ReadChoices(SplitSettings& set, int32_t filterColumn, const std::string& filterText, int32_t saveColumn,
                 const std::string& saveText) {
  set.NoFilter = filterText == "Kein" || filterColumn < 0;
  set.FilterColumn = filterColumn;
  set.FilterValue = fw::Trim(filterText);
  set.SaveColumn = saveColumn;
  set.AllColumns = saveText == "Alle(Office-Text)";
}

int32_t RecordEnd(TextScan& line, int32_t p, const std::string& start, const std::string& stop) {
  int32_t e = 0;
  if (!stop.empty()) {
    e = line.InStr(p + 1, stop);
  } else if (!start.empty()) {
    e = line.InStr(p + 1, start);
  }
  return e == 0 ? line.Len() + 1 : e;
}

int32_t NextRecordStart(TextScan& line, int32_t e, const std::string& start, const std::string& stop,
                        int32_t* markerLen) {
  const std::string& marker = !start.empty() ? start : stop;
  if (marker.empty()) return 0;
  *markerLen = fw::Len(marker);
  return line.InStr(e, marker);
}

namespace {

constexpr size_t npos = std::string_view::npos;

using fw::TrimView;

// Bytes of the first character of s (a marker: never empty when asked).
size_t FirstCharBytes(std::string_view s) { return s.empty() ? 0 : fw::Left(s, 1).size(); }

}  // namespace

std::string SplitLine(std::string_view s, const SplitSettings& set, SplitTarget& target) {
  std::string r;
  SplitLineInto(s, set, target, r);
  return r;
}

// Byte offsets throughout: the markers and the separator are whole
// characters, so a byte search finds them where a search by characters does.
void SplitLineInto(std::string_view s, const SplitSettings& set, SplitTarget& target, std::string& r) {
  const size_t len = s.size();
  if (len == 0) return;
  const bool hasStart = !set.Start.empty(), hasStop = !set.Stop.empty(), hasSep = !set.Separator.empty();
  const int32_t n = set.Columns;
  const std::string_view start = set.Start, stop = set.Stop, sep = set.Separator;

  if (!hasStart && !hasStop && !hasSep) {
    r += TrimView(s);
    r += kCrLf;
    target.LineCounted(static_cast<int32_t>(len));
    return;
  }

  // Slots 0 .. n, empty at the start of every record; none for a negative count.
  const size_t slotCount = static_cast<size_t>(std::max(n + 1, 0));
  std::vector<std::string_view> slots(slotCount);
  size_t used = 0;  // slots a record has filled, emptied before the next
  auto slot = [&slots](int32_t k) -> std::string_view {
    return k >= 0 && static_cast<size_t>(k) < slots.size() ? slots[static_cast<size_t>(k)] : std::string_view();
  };
  // The marker that begins the next record, and the bytes of its first
  // character (the record's end is searched from the character after it).
  const std::string_view next = hasStart ? start : stop;
  const size_t nextFirst = FirstCharBytes(next);
  const std::string_view endMarker = hasStop ? stop : start;

  size_t p = 0, m = 0, pFirst = FirstCharBytes(s);
  if (hasStart) {
    p = s.find(start);
    if (p == npos) return;
    m = start.size();
    pFirst = nextFirst;
  }
  for (;;) {
    size_t e = endMarker.empty() ? npos : s.find(endMarker, p + pFirst);
    if (e == npos) e = len;

    const std::string_view record = e > p + m ? TrimView(s.substr(p + m, e - p - m)) : std::string_view();
    if (!record.empty()) {
      if (!hasSep) {
        r += record;
        r += kCrLf;
      } else {
        for (size_t i = 0; i < used; ++i) slots[i] = std::string_view();
        used = 0;
        size_t d = 0, k = 0;
        for (;;) {
          const size_t g = record.find(sep, d);
          if (g == npos) break;
          const std::string_view field = TrimView(record.substr(d, g - d));
          if (!field.empty() && k < slotCount) {
            slots[k] = field;
            used = k + 1;
          }
          d = g + sep.size();
          ++k;
          target.Pass();
          if (d >= record.size()) break;
        }
        bool accepted = set.NoFilter;
        if (!accepted) {
          const std::string_view field = slot(set.FilterColumn);
          accepted = set.FilterView ? set.FilterValue == TrimView(set.FilterView->Apply(field))
                                    : set.FilterValue == field;
        }
        if (accepted) {
          if (set.Measurement) {
            const int32_t c = set.SaveColumn;
            if (!set.AllColumns && c >= 0 && c <= n - 1) target.WriteValue(static_cast<float>(fw::Val(slot(c))));
          } else if (set.AllColumns) {
            for (int32_t i = 0; i < n; ++i) {
              r += slot(i);
              r += ';';
              target.Pass();
            }
            r += kCrLf;
          } else {
            for (int32_t i = 0; i < n; ++i) {
              if (set.SaveColumn == i) {
                r += slot(i);
                r += ';';
                r += kCrLf;
              }
              target.Pass();
            }
          }
        }
      }
    }
    target.RecordDone(static_cast<int32_t>(std::min<size_t>(e + 1, INT32_MAX)));

    if (next.empty()) break;
    p = s.find(next, e);
    if (p == npos) break;
    m = next.size();
    pFirst = nextFirst;
    target.Pass();
    if (p + nextFirst >= len) break;  // the marker is the line's last character
  }
  target.LineCounted(static_cast<int32_t>(std::min<size_t>(len, INT32_MAX)));
}

}  // namespace fileformer

namespace {

// The window's controls and properties as the splitter sees them.
class WindowSplitTarget final : public fileformer::SplitTarget {
 public:
  explicit WindowSplitTarget(File_Checker& w) : w_(w) {}
  void WriteValue(float value) override {
    if (w_.M && !fileformer::AppendCompactValue(*w_.M, value, w_.M_MaxValues) && !w_.M->WriteError())
      w_.M_voll = true;
  }
  void RecordDone(int32_t e) override {
    // No input length to relate to (an input that was empty when the export
    // began): no progress to show.
    if (w_.Save_laenge <= 0) return;
    w_.Proz_Anz->SetText(fw::Format((static_cast<double>(w_.Save_Status) + e) / w_.Save_laenge, "# .#%"));
  }
  void LineCounted(int32_t len) override {
    w_.Save_Status = static_cast<int32_t>(std::min<int64_t>(int64_t{w_.Save_Status} + len, INT32_MAX));
  }
  void Pass() override { fw::Yield(); }

 private:
  File_Checker& w_;
};

}  // namespace

std::string File_Checker::split_line(const std::string& line) {
  if (fw::Len(line) == 0) return std::string();
  Start_char = fw::Trim(Start_Ch->Text());
  Stop_char = fw::Trim(Stop_Ch->Text());
  Trenn_char = fw::Trim(Trenn_ch->Text());
  fileformer::SplitSettings settings;
  settings.Start = Start_char;
  settings.Stop = Stop_char;
  settings.Separator = Trenn_char;
  settings.Columns = fileformer::FieldCount(S_Anzahl->Text());
  settings.Measurement = ist_vekplot_file;
  fileformer::ReadChoices(settings, pop_Aus_Spalte->ListIndex(), pop_Mit_Filter->Text(), pop_SP_Speichern->ListIndex(),
                          pop_SP_Speichern->Text());
  WindowSplitTarget target(*this);
  return fileformer::SplitLine(line, settings, target);
}
