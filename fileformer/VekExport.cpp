#include "fileformer/VekExport.h"

#include <memory>

#include "fileformer/CompactFile.h"
#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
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

void File_Checker::BT_Vek_Save_Action() {
  if (fileformer::ExportRunning(*this)) return;  // the running export owns M and the progress fields
  auto thread = std::make_shared<Vektrans>(this);
  Status_Anz->SetText("Vekplot speichern gestartet.");
  Module1::PutInLog("Vekplot speichern gestartet.");
  fileformer::StartExport(*this, std::move(thread));
}

// The window ends this thread when it closes (its close also closes M): the
// file then keeps the values written so far and the placeholder 1000.0 at
// offset 0, so it is plainly unfinished.
void Vektrans::Event_Run() {
  File_Checker* w = fw::OpenInstance<File_Checker>();
  if (!w || !w->IsOpen()) return;
  const std::string alt = fw::Trim(w->alt_ersetz->Text());
  const std::string neu = fw::Trim(w->neu_ersetz->Text());
  const std::string suggested = fileformer::VekSuggestedName(w->In_File_Name, w->pop_Mit_Filter->Text());

  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem("any", suggested);
  if (!chosen || fileformer::IsExportInput(*w, *chosen)) {
    Module1::PutInLog(kVekFailed);
    return;
  }
  w->M = chosen->CreateBinaryFile("any");
  if (!w->M) {
    Module1::PutInLog(kVekFailed);
    return;
  }
  fileformer::BeginCompactFile(*w->M);
  w->M_voll = false;

  fileformer::ReadExportInput(*w, true, [w, &alt, &neu](const std::string& line) {
    w->split_line(w->Ersetze(w->filters(line), alt, neu));
    // A full disk, or a file that holds no more values: the rest could not
    // be written either.
    return !(w->M && (w->M->WriteError() || w->M_voll));
  });

  // The window's close takes M with it; then the thread has already ended.
  const bool written = w->M && fileformer::FinishCompactFile(*w->M) && w->M->Close();
  w->M.reset();
  if (!written || w->M_voll) {
    // The file is incomplete (a full one is finished with the values it
    // holds): no success texts.
    w->Status_Anz->SetText(kVekFailed);
    Module1::PutInLog(kVekFailed);
    return;
  }
  w->Status_Anz->SetText("Vekplot speichern beendet.");
  Module1::PutInLog("Vekplo speichern beendet.");
  w->Proz_Anz->SetText("100%");
  Module1::PutInLog("Vekplot Messfile " + chosen->Name() + " erstellt.");
}
