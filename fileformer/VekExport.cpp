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
}

namespace {

void VekFailed(File_Checker& w) {
  w.Status_Anz->SetText(kVekFailed);
  Module1::PutInLog(kVekFailed);
}

}  // namespace

// The window ends this thread when it closes (its close also closes M): the
// file then keeps the values written so far and the placeholder 1000.0 at
// offset 0, so it is plainly unfinished.
void Vektrans::Event_Run() {
  const fileformer::ExportRunStart start(true);
  if (!start.Go()) return;
  File_Checker* w = start.Window();
  const fileformer::ExportSettings& settings = start.Settings();
  const std::string suggested = fileformer::VekSuggestedName(w->In_File_Name, w->pop_Mit_Filter->Text());

  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem("any", suggested);
  if (!chosen) {
    Module1::PutInLog(kVekFailed);
    return;
  }
  if (fileformer::IsExportInput(*w, *chosen)) {
    VekFailed(*w);
    return;
  }
  w->M = chosen->CreateBinaryFile("any");
  if (!w->M) {
    Module1::PutInLog(kVekFailed);
    return;
  }
  fileformer::BeginCompactFile(*w->M);
  w->M_Full = false;

  std::unique_ptr<fw::TextInputStream> in = fileformer::OpenExportInput(*w);
  if (!in) {
    // Nothing can be read: no file that looks like an empty result.
    w->M->Close();
    w->M.reset();
    chosen->Delete();
    VekFailed(*w);
    return;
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

  // The window's close takes M with it; then the thread has already ended.
  const bool written = w->M && fileformer::FinishCompactFile(*w->M) && w->M->Close();
  w->M.reset();
  if (!written || w->M_Full) {
    // The file is incomplete (a full one is finished with the values it
    // holds): no success texts.
    VekFailed(*w);
    return;
  }
  w->Status_Anz->SetText("Vekplot speichern beendet.");
  Module1::PutInLog("Vekplo speichern beendet.");
  w->Proz_Anz->SetText("100%");
  Module1::PutInLog("Vekplot Messfile " + chosen->Name() + " erstellt.");
}
