// The File Former window's preview: the "Anwenden" thread that fills the grid
// and the filter popups, and the handlers that start and end it.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "fileformer/Preview.h"
#include "fileformer/Split.h"
#include "fileformer/TextScan.h"
#include "shell/globals/Module1.h"

namespace {

// The grid of the window; every cell goes through the removal list and the
// replacement.
class GridTarget final : public fileformer::PreviewTarget {
 public:
  GridTarget(File_Checker& w, std::string alt, std::string neu) : w_(w), alt_(std::move(alt)), neu_(std::move(neu)) {}
  void AddRow(const std::string& number) override { w_.ListBox1->AddRow(number); }
  void SetCell(int32_t column, const std::string& text) override {
    const std::string shown = w_.Ersetze(w_.filters(text), alt_, neu_);
    w_.ListBox1->SetCell(w_.ListBox1->LastIndex(), column, shown);
  }
  std::string BlankCRs(const std::string& record) override { return w_.Ersetze(record, fw::Chr(13), " "); }
  void LineDone(int32_t p, int32_t len) override {
    w_.Proz_Anz->SetText(fw::Format(static_cast<double>(p) / len, "# .#%"));
  }
  void Pass() override { fw::Yield(); }

 private:
  File_Checker& w_;
  std::string alt_, neu_;
};

}  // namespace

// Owned by the window: the layer ends the preview when the window closes, so
// it never works on (or opens) a window of its own.
Anwenden::Anwenden(File_Checker& window) : fw::Thread(&window), w_(window) {}

namespace {

// Fills a popup from a list at once: no thread sees it half built.
void SetRows(fw::PopupMenu& popup, const std::vector<std::string>& rows) {
  popup.DeleteAllRows();
  for (const std::string& r : rows) popup.AddRow(r);
}

// The popups are built: the exports may start now (not while one runs).
void EnableExports(File_Checker& w) {
  if (fileformer::ExportRunning(w)) return;
  w.BT_Vek_Save->SetEnabled(true);
  w.BT_Office_save->SetEnabled(true);
}

}  // namespace

void Anwenden::Event_Run() {
  File_Checker& w = w_;
  const std::string alt = fw::Trim(w.alt_ersetz->Text());
  const std::string neu = fw::Trim(w.neu_ersetz->Text());
  Module1::str_buffer.Reset();
  fileformer::PreviewSettings settings;
  settings.Start = fw::Trim(w.Start_Ch->Text());
  settings.Stop = fw::Trim(w.Stop_Ch->Text());
  settings.Separator = fw::Trim(w.Trenn_ch->Text());
  settings.Columns = fileformer::FieldCount(w.S_Anzahl->Text());
  w.Zellen_Anzahl = settings.Columns;
  // A copy: the field stays editable while the preview runs.
  const std::string text = w.myEditField->Text();
  if (fw::Len(text) == 0) {
    // Grid and popups stay as the last preview left them.
    if (w.pop_SP_Speichern->ListCount() > 0) EnableExports(w);
    return;
  }

  fw::ListBox& grid = *w.ListBox1;
  grid.DeleteAllRows();
  grid.SetColumnCount(settings.Columns + 1);
  grid.SetHasHeading(true);
  grid.SetHeading(0, "Pos.Nr.");
  for (int32_t j = 1; j <= settings.Columns; ++j) {
    grid.SetHeading(j, fileformer::ColumnHeading(j));
    fw::Yield();
  }

  GridTarget target(w, alt, neu);
  fileformer::BuildPreviewRows(text, settings, target);

  std::vector<std::string> columns;
  for (int32_t i = 0; i <= grid.ColumnCount() - 2; ++i) {
    columns.push_back(grid.Heading(i + 1));
    fw::Yield();
  }
  std::vector<std::string> saveRows = columns;
  saveRows.push_back("Alle(Office-Text)");
  SetRows(*w.pop_SP_Speichern, saveRows);
  SetRows(*w.pop_Aus_Spalte, columns);
  w.pop_SP_Speichern->SetListIndex(0);
  // Runs pop_Aus_Spalte_Change, which builds the filter values over the new grid.
  w.pop_Aus_Spalte->SetListIndex(w.pop_Aus_Spalte->ListCount() - 1);

  EnableExports(w);
  w.Status_Anz->SetText("Anwenden beendet.");
  w.Refresh();
  w.Proz_Anz->SetText("100%");
  Module1::PutInLog("Anwenden beendet.");
}

void File_Checker::Bt_Anwenden_Action() {
  // What the progress field shows belongs to the step before.
  Proz_Anz->SetText("");
  if (!fileformer::FieldCountAccepted(S_Anzahl->Text())) {
    Status_Anz->SetText(fileformer::kFieldCountRefused);
    return;
  }
  auto thread = std::make_shared<Anwenden>(*this);
  Modus_anwenden = true;
  Status_Anz->SetText("Anwenden gestartet.");
  Module1::PutInLog("Anwenden gestartet.");
  // The popups are rebuilt: no export may start from them until the preview's end.
  BT_Vek_Save->SetEnabled(false);
  BT_Office_save->SetEnabled(false);
  // A preview still running works on the same grid and popups: it ends here,
  // and the new one builds them anew from the current settings.
  PreviewThread = std::move(thread);
  PreviewThread->Run();
  Modus_anwenden = false;
  Refresh();
}

void File_Checker::EndPreview() {
  if (PreviewThread) PreviewThread->Kill();
  PreviewThread.reset();
}

void File_Checker::pop_Aus_Spalte_Change() {
  // A newer choice (or preview) may start while this one yields: only the
  // newest sets the popup, and each builds its own list.
  const int32_t build = ++FilterBuild;
  const int32_t c = pop_Aus_Spalte->ListIndex() + 1;
  const int32_t rows = ListBox1->ListCount();
  std::vector<std::string> values;
  std::unordered_set<std::string> seen;
  for (int32_t i = 0; i < rows && i < ListBox1->ListCount(); ++i) {
    std::string v = fw::Trim(ListBox1->Cell(i, c));
    if (!v.empty() && seen.insert(v).second) values.push_back(std::move(v));
    fw::Yield();
    if (build != FilterBuild) return;
  }
  Module1::str_buffer.Reset();
  for (const std::string& v : values) Module1::str_buffer.AppendSpare(v);
  values.push_back("Kein");
  SetRows(*pop_Mit_Filter, values);
  pop_Mit_Filter->SetListIndex(pop_Mit_Filter->ListCount() - 1);
}
