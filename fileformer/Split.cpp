#include "fileformer/Split.h"

#include <algorithm>
#include <vector>

#include "fileformer/CompactFile.h"
#include "fileformer/File_Checker.h"
#include "fileformer/SplitRecords.h"
#include "fileformer/TextScan.h"
#include "fileformer/Transform.h"

namespace fileformer {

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

std::string SplitLine(std::string_view s, const SplitSettings& set, SplitTarget& target) {
  std::string r;
  std::vector<std::string_view> slots;
  SplitRecords(s, set, target, r, slots);
  return r;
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
