#include "fileformer/OfficeExport.h"

#include <memory>

#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "shell/globals/Module1.h"

namespace fileformer {

bool FilterColumnPastSlots(const std::string& columnCountText, int filterColumn) {
  // The comparison is strict: a count of "5" accepts filter column 5, and 6 is past the slots.
  return fw::Val(columnCountText) < filterColumn;
}

}  // namespace fileformer

namespace {

const char kOfficeFailed[] = "The text file could not be created.";
const char kOfficeWriteFailed[] = "The text file could not be written.";
const char kOfficeCancelled[] = "Text-Office speichern abgebrochen.";

}  // namespace

// The text is written under a temporary name beside the chosen file and put
// in place only when it is complete: an older file of that name is replaced
// then, and stays as it was on every failure and when the window's close
// ends this thread (its output stream is local and closes as it unwinds).
void Texttrans::Event_Run() {
  const fileformer::ExportRunStart start(false, kOfficeCancelled);
  if (!start.Go()) return;
  File_Checker* w = start.Window();
  const fileformer::ExportSettings& settings = start.Settings();

  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem("any", "Office_Text_.txt");
  if (!chosen) return w->SayFailure(kOfficeCancelled);  // the user's own choice: no box
  // Refused as well: no plain file, or a file the program holds (the
  // export's own input under any of its names).
  fw::PendingFile pending(*chosen);
  std::unique_ptr<fw::TextOutputStream> out = pending.CreateTextFile();
  if (!out) return w->SayFailure(kOfficeFailed, true);
  std::unique_ptr<fw::TextInputStream> in = fileformer::OpenExportInput(*w);
  if (!in) {
    // Nothing can be read: no file that looks like an empty result.
    return w->SayFailure(kOfficeFailed);
  }

  fileformer::WindowExportTarget target(*w, nullptr);
  bool written = fileformer::OfficeExportLines(*in, settings, *out, target);
  target.ShowLast();
  if (!out->Close()) written = false;
  in->Close();
  if (!written || !pending.Commit()) return w->SayFailure(kOfficeWriteFailed, true);
  w->Status_Anz->SetText("Text-Office speichern beendet.");
  Module1::PutInLog("Text-Office speichern beendet.");
  w->Proz_Anz->SetText("100%");
}
