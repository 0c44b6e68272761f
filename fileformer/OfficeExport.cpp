/*
 * Writes the window's export input as office text on a thread of its own. The run takes window and
 * settings from ExportRunStart, asks for a target file, replaces an old one and passes both
 * streams to OfficeExportLines. The target is compared with the input before anything is deleted,
 * since otherwise choosing the input file would destroy the source.
 */
#include "fileformer/OfficeExport.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "shell/globals/Module1.h"

namespace fileformer {

bool FilterColumnPastSlots(const std::string& columnCountText, int filterColumn) {
  // The comparison is strict: a count of "5" accepts filter column 5, and 6 is past the slots.
  return fw::Val(columnCountText) < filterColumn;
}

void DeleteOldOfficeFile(const fw::FolderItem& file) {
  if (!file.Exists()) return;
  std::error_code ec;
  // symlink_status judges a link itself, not what it points to. If the type cannot be read,
  // nothing is deleted.
  const auto kind = std::filesystem::symlink_status(file.AbsolutePath(), ec).type();
  if (ec) return;
  if (kind == std::filesystem::file_type::regular || kind == std::filesystem::file_type::symlink) file.Delete();
}

}  // namespace fileformer

namespace {
const char kOfficeFailed[] = "The text file could not be created.";
}

// The window ends this thread when it closes; the output stream is local and
// is closed as the thread unwinds, keeping the text written so far.
void Texttrans::Event_Run() {
  const fileformer::ExportRunStart start(false);
  if (!start.Go()) return;
  File_Checker* w = start.Window();
  const fileformer::ExportSettings& settings = start.Settings();

  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem("any", "Office_Text_.txt");
  if (!chosen) return;
  if (fileformer::IsExportInput(*w, *chosen)) {
    fw::MsgBox(kOfficeFailed);
    return;
  }
  fileformer::DeleteOldOfficeFile(*chosen);
  std::unique_ptr<fw::TextOutputStream> out = chosen->CreateTextFile();
  if (!out) {
    fw::MsgBox(kOfficeFailed);
    return;
  }
  std::unique_ptr<fw::TextInputStream> in = fileformer::OpenExportInput(*w);
  if (!in) {
    // Nothing can be read: no file that looks like an empty result.
    out->Close();
    out.reset();
    fileformer::DeleteOldOfficeFile(*chosen);
    w->Status_Anz->SetText(kOfficeFailed);
    Module1::PutInLog(kOfficeFailed);
    return;
  }

  fileformer::WindowExportTarget target(*w, nullptr);
  bool written = fileformer::OfficeExportLines(*in, settings, *out, target);
  target.ShowLast();
  // Closing can still fail on buffered text, so its result counts before success is reported.
  if (!out->Close()) written = false;
  in->Close();
  if (!written) {
    fw::MsgBox(kOfficeFailed);
    return;
  }
  w->Status_Anz->SetText("Text-Office speichern beendet.");
  Module1::PutInLog("Text-Office speichern beendet.");
  w->Proz_Anz->SetText("100%");
}
