#include "fileformer/VekExport.h"

#include <memory>

#include "fileformer/CompactFile.h"
#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "fileformer/OfficeExport.h"
#include "shell/globals/Module1.h"

namespace fileformer {

std::string VekSuggestedName(const std::string& inFileName, const std::string& filterText) {
  std::string filter = filterText;
  for (char& c : filter)
    if (c == '/') c = '_';
  return fw::Mid(inFileName, 1, fw::Len(inFileName) - 4) + "_" + filter + "_.vek";
}

}  // namespace fileformer

namespace {

const char kVekFailed[] = "Fehler beim erstellen des Vekplot Messfiles!";
const char kVekWriteFailed[] = "Fehler beim Schreiben des Vekplot Messfiles!";
const char kVekCancelled[] = "Vekplot speichern abgebrochen.";

// More values than the compact file holds with an exact data end.
std::string TooManyValuesText() {
  return std::string(kVekFailed) + " Mehr als " + fw::Str(static_cast<int32_t>(fileformer::kCompactMaxValues)) +
         " Werte.";
}

}  // namespace

// The file is written under a temporary name beside the chosen one and put
// in place only when it is complete, so every failure, and the window's
// close (which ends this thread and closes M), leaves an older file of that
// name as it was and no file that looks finished.
void Vektrans::Event_Run() {
  const fileformer::ExportRunStart start(true, kVekCancelled);
  if (!start.Go()) return;
  File_Checker* w = start.Window();
  const fileformer::ExportSettings& settings = start.Settings();
  const std::string suggested = fileformer::VekSuggestedName(w->In_File_Name, w->pop_Mit_Filter->Text());

  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem("any", suggested);
  if (!chosen) return w->SayFailure(kVekCancelled);  // the user's own choice, no error
  // Refused as well: no plain file, or a file the program holds (the
  // export's own input under any of its names).
  fw::PendingFile pending(*chosen);
  w->M = pending.CreateBinaryFile();
  if (!w->M) return w->SayFailure(kVekFailed);
  fileformer::BeginCompactFile(*w->M);
  w->M_Full = false;

  std::unique_ptr<fw::TextInputStream> in = fileformer::OpenExportInput(*w);
  if (!in) {
    // Nothing can be read: no file that looks like an empty result.
    w->M.reset();
    return w->SayFailure(kVekFailed);
  }
  {
    fileformer::CompactWriter writer(*w->M, w->M_MaxValues);
    fileformer::WindowExportTarget target(*w, &writer);
    w->ist_vekplot_file = true;
    struct ModeReset {
      File_Checker& w;
      ~ModeReset() { w.ist_vekplot_file = false; }
    } reset{*w};
    fileformer::CompactExportLines(*in, settings, target);
    target.ShowLast();
    w->M_Full = writer.Full();
  }
  in->Close();

  // An input with more values than the file can hold exactly: a file of the
  // first ones would look complete, so none is kept.
  if (w->M_Full) {
    w->M.reset();
    return w->SayFailure(TooManyValuesText());
  }
  const bool written = fileformer::FinishCompactFile(*w->M) && w->M->Close();
  w->M.reset();
  if (!written || !pending.Commit()) return w->SayFailure(kVekWriteFailed);
  w->Status_Anz->SetText("Vekplot speichern beendet.");
  Module1::PutInLog("Vekplo speichern beendet.");
  w->Proz_Anz->SetText("100%");
  Module1::PutInLog("Vekplot Messfile " + chosen->Name() + " erstellt.");
}
