#include "fileformer/Split.h"

#include <algorithm>
#include <vector>

#include "fileformer/CompactFile.h"
#include "fileformer/File_Checker.h"
#include "fileformer/TextScan.h"

namespace fileformer {

namespace {
const char kCrLf[] = "\r\n";
}

int32_t FieldCount(std::string_view text) { return std::min(fw::CInt(fw::Val(text)), kMaxFieldCount); }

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

std::string SplitLine(std::string_view s, const SplitSettings& set, SplitTarget& target) {
  TextScan line(s);
  const int32_t len = line.Len();
  if (len == 0) return std::string();
  const bool hasStart = !set.Start.empty(), hasStop = !set.Stop.empty(), hasSep = !set.Separator.empty();
  const int32_t n = set.Columns;
  // Slots 0 .. n, shared by the records of this line; none for a negative count.
  std::vector<std::string> slots(static_cast<size_t>(std::max(n + 1, 0)));
  auto slot = [&slots](int32_t k) -> const std::string& {
    static const std::string kEmpty;
    return k >= 0 && k < static_cast<int32_t>(slots.size()) ? slots[static_cast<size_t>(k)] : kEmpty;
  };
  std::string r;

  if (!hasStart && !hasStop && !hasSep) {
    r = fw::Trim(s) + kCrLf;
    target.LineCounted(len);
    return r;
  }

  int32_t p = 1, m = 0;
  if (hasStart) {
    p = line.InStr(1, set.Start);
    m = fw::Len(set.Start);
    if (p == 0) return std::string();
  }
  for (;;) {
    const int32_t e = RecordEnd(line, p, set.Start, set.Stop);

    const std::string record = fw::Trim(line.Mid(p + m, e - p - m));
    if (!record.empty()) {
      if (!hasSep) {
        r += record + kCrLf;
      } else {
        TextScan rec(record);
        const int32_t recLen = rec.Len();
        int32_t d = 1, k = 0;
        for (;;) {
          const int32_t g = rec.InStr(d, set.Separator);
          if (g == 0) break;
          std::string field = fw::Trim(rec.Mid(d, g - d));
          if (!field.empty() && k < static_cast<int32_t>(slots.size())) slots[static_cast<size_t>(k)] = std::move(field);
          d = g + 1;
          ++k;
          target.Pass();
          if (d > recLen) break;
        }
        const bool accepted = target.NoFilter() || set.FilterValue == slot(target.FilterColumn());
        if (accepted) {
          if (target.MeasurementMode()) {
            const int32_t c = target.SaveColumn();
            if (c >= 0 && c <= n - 1) target.WriteValue(static_cast<float>(fw::Val(slot(c))));
          } else if (target.AllColumns()) {
            for (int32_t i = 0; i < n; ++i) {
              r += slot(i);
              r += ';';
              target.Pass();
            }
            r += kCrLf;
          } else {
            for (int32_t i = 0; i < n; ++i) {
              if (target.SaveColumn() == i) {
                r += slot(i);
                r += ";";
                r += kCrLf;
              }
              target.Pass();
            }
          }
        }
      }
    }
    target.RecordDone(e);

    p = NextRecordStart(line, e, set.Start, set.Stop, &m);
    if (p == 0) break;
    target.Pass();
    if (p > len - 1) break;
  }
  target.LineCounted(len);
  return r;
}

}  // namespace fileformer

namespace {

// The window's controls and properties as the splitter sees them.
class WindowSplitTarget final : public fileformer::SplitTarget {
 public:
  explicit WindowSplitTarget(File_Checker& w) : w_(w) {}
  bool MeasurementMode() override { return w_.ist_vekplot_file; }
  bool NoFilter() override { return w_.pop_Mit_Filter->Text() == "Kein"; }
  int32_t FilterColumn() override { return w_.pop_Aus_Spalte->ListIndex(); }
  int32_t SaveColumn() override { return w_.pop_SP_Speichern->ListIndex(); }
  bool AllColumns() override { return w_.pop_SP_Speichern->Text() == "Alle(Office-Text)"; }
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
  fileformer::SplitSettings settings{Start_char, Stop_char, Trenn_char, fileformer::FieldCount(S_Anzahl->Text()),
                                     fw::Trim(pop_Mit_Filter->Text())};
  WindowSplitTarget target(*this);
  return fileformer::SplitLine(line, settings, target);
}
