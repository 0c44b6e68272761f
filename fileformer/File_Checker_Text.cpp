// The File Former window's text members: opening a text file, the
// replacement and the removal list, and the splitting of one line, each
// through the plain logic of TextLoad, Transform and Split.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "fileformer/CompactFile.h"
#include "fileformer/File_Checker.h"
#include "fileformer/Split.h"
#include "fileformer/TextLoad.h"
#include "fileformer/Transform.h"
#include "shell/globals/Module1.h"

void File_Checker::openTextBtn_Action() {
  const auto file = fw::GetOpenFolderItem("text/plain");
  if (!IsOpen()) return;  // closed while the dialog was up
  EndPreview();           // its text is replaced
  myEditField->SetText("");
  ListBox1->DeleteAllRows();
  if (!file) return;

  std::unique_ptr<fw::TextInputStream> in;
  if (!fileformer::NotATextFile(*file)) in = file->OpenAsTextFile();
  Status->SetText(file->AbsolutePath());
  const std::string opened = "File: " + file->Name() + " geöffnet.";
  Status_Anz->SetText(opened);
  Module1::PutInLog(opened);
  if (!in) {
    fw::MsgBox("The selected file is not a text file.");
    return;
  }
  In_File_Name = file->AbsolutePath();
  Nur_File_Name = file->Name();
  inputIsCapture_ = false;
  HoldInput();

  if (file->Length() > 0) {
    BT_Open_Port->SetEnabled(false);
    myEditField->SetText(fileformer::ReadPreviewText(*in, [] { fw::Yield(); }));
    Zeilen_Grp->SetEnabled(true);
    Spalten_Grp->SetEnabled(true);
    Filter_Grp->SetEnabled(true);
    Bt_Anwenden->SetEnabled(true);
    BT_Open_Port->SetEnabled(true);
  }
  const std::string closed = "File: " + file->Name() + " geschlossen.";
  Status_Anz->SetText(closed);
  Module1::PutInLog(closed);
  in->Close();
}

void File_Checker::HoldInput() {
  HeldInput = In_File_Name.empty() ? fw::HeldFile() : fw::HeldFile(fw::GetFolderItem(In_File_Name));
}

namespace {

// The window's controls and properties as the splitter sees them.
class WindowSplitTarget final : public fileformer::SplitTarget {
 public:
  explicit WindowSplitTarget(File_Checker& w) : w_(w) {}
  void WriteValue(float value) override {
    // A value that is not taken marks M as full only if the stream reports no write error, which
    // keeps a reached limit apart from a failed write.
    if (w_.M && !fileformer::AppendCompactValue(*w_.M, value, w_.M_MaxValues) && !w_.M->WriteError())
      w_.M_Full = true;
  }
  void RecordDone(int32_t e) override {
    // No input length to relate to (an input that was empty when the export
    // began): no progress to show.
    if (w_.Save_laenge <= 0) return;
    // Finished lines plus the position in the current one: Save_Status 300 and e 50 of Save_laenge
    // 1000 give 0.35. The cast comes before the addition, so the sum cannot overflow.
    w_.Proz_Anz->SetText(fw::Format((static_cast<double>(w_.Save_Status) + e) / w_.Save_laenge, "# .#%"));
  }
  void LineCounted(int32_t len) override {
    // Added in 64 bits and capped: 2147483600 plus 100 stays at 2147483647 instead of turning
    // negative.
    w_.Save_Status = static_cast<int32_t>(std::min<int64_t>(int64_t{w_.Save_Status} + len, INT32_MAX));
  }
  void Pass() override { fw::Yield(); }

 private:
  File_Checker& w_;
};

}  // namespace

// Takes the markers, column count and popup choices from the controls at every call, so a change
// made between two lines applies to the next one. An empty line returns before the marker members
// are updated.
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

std::string File_Checker::Ersetze(const std::string& s, const std::string& alt, const std::string& neu) {
  bool replaced = false;
  std::string r = fileformer::ReplaceAll(
      s, alt, neu,
      [this](int32_t st, int32_t len) {
        // While Modus_anwenden is set, the status and progress fields are left alone; the yield
        // happens either way.
        if (!Modus_anwenden) {
          Status_Anz->SetText("Zeichen Ersetzen");
          Proz_Anz->SetText(fw::Format(static_cast<double>(st) / len, "# .#%"));
        }
        fw::Yield();
      },
      &replaced);
  if (replaced) SetTitle(Text_Maske);
  return r;
}

std::string File_Checker::filters(const std::string& s) {
  const std::string f = fw::Trim(Filter_Ch->Text());
  if (f.empty()) return s;
  const std::vector<std::string> entries = fileformer::RemovalEntries(f, fw::Yield);
  const int32_t n = static_cast<int32_t>(entries.size());
  std::string r = s;
  for (int32_t i = 0; i < n; ++i) {
    // Each entry works on the result of the one before, so their order can matter. A blank takes
    // the place of the removed text: with entry "x", "axb" becomes "a b".
    r = Ersetze(r, entries[static_cast<size_t>(i)], " ");
    Status_Anz->SetText("Zeichen Filtern");
    Proz_Anz->SetText(fw::Format(fileformer::EntryFraction(i, n), "# .#%"));
    fw::Yield();
  }
  return r;
}

bool File_Checker::filter_not_exist(const std::string& s) {
  // The answer depends on the shared buffer, which Anwenden::Event_Run resets and
  // pop_Aus_Spalte_Change refills from the chosen column.
  return fileformer::NotHeld(Module1::str_buffer, s, fw::Yield);
}
