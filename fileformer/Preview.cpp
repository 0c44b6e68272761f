#include "fileformer/Preview.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "fileformer/Split.h"
#include "fileformer/TextScan.h"
#include "shell/globals/Module1.h"

namespace fileformer {

namespace {

const char kCR[] = "\r";

// The rows of one line. R, the row counter, advances at the end of every
// line (the caller), after every row of separator mode and, when the line is
// the whole text but its last character, after every record: so rows carry
// the number of their line, except in a text of one line.
void LineRows(const std::string& lineText, int32_t textLen, const PreviewSettings& set, int32_t& R,
              PreviewTarget& target) {
  TextScan line(lineText);
  const int32_t ll = line.Len();
  const bool hasStart = !set.Start.empty(), hasStop = !set.Stop.empty(), hasSep = !set.Separator.empty();

  int32_t a = 1, lm = 0;
  if (hasStart) {
    a = line.InStr(1, set.Start);
    lm = fw::Len(set.Start);
    if (a == 0) return;
  }
  if (!hasStart && !hasStop && !hasSep) {
    target.AddRow(fw::Str(R + 1));
    target.SetCell(1, lineText);
    return;
  }
  do {
    const int32_t e2 = RecordEnd(line, a, set.Start, set.Stop);

    std::string record = fw::Trim(line.Mid(a + lm, e2 - a - lm));
    if (!record.empty()) {
      record = target.BlankCRs(record);
      if (!hasSep) {
        target.AddRow(fw::Str(R + 1));
        target.SetCell(1, record);
      } else {
        TextScan rec(record);
        const int32_t sepLen = fw::Len(set.Separator);  // the next field begins after the whole separator
        const bool fieldMode = hasStart || hasStop;
        if (fieldMode) target.AddRow(fw::Str(R + 1));
        int32_t f = 1, k = 0;
        for (;;) {
          const int32_t g = rec.InStr(f, set.Separator);
          if (g == 0) break;
          const std::string piece = fw::Trim(rec.Mid(f, g - f));
          if (fieldMode) {
            if (!piece.empty()) target.SetCell(k + 1, piece);
            f = g + sepLen;
            ++k;
            target.Pass();
            if (k >= set.Columns) break;
          } else {
            if (!piece.empty()) {
              target.AddRow(fw::Str(R + 1));
              target.SetCell(1, piece);
              ++R;
            }
            f = g + sepLen;
            target.Pass();
          }
        }
      }
    }

    a = NextRecordStart(line, e2, set.Start, set.Stop, &lm);
    if (ll == textLen - 1) ++R;
    target.Pass();
  } while (a != 0 && a <= ll - 1);
}

}  // namespace

void BuildPreviewRows(std::string_view text, const PreviewSettings& settings, PreviewTarget& target) {
  TextScan s(text);
  const int32_t len = s.Len();
  if (len == 0) return;
  int32_t p = 0, R = 0;
  do {
    // The last character of a text without a final CR belongs to no line.
    int32_t e = s.InStr(p + 1, kCR);
    if (e == 0) e = len;
    const int32_t from = p == 0 ? 1 : p;
    // From p on: a line after a CR LF begins with the LF (and the CR itself),
    // which the trimming removes.
    const std::string line = fw::Trim(s.Mid(from, e - from));
    if (!line.empty()) LineRows(line, len, settings, R, target);
    p = e + 1;
    ++R;
    target.LineDone(p, len);
    target.Pass();
  } while (p <= len - 1);
}

std::string ColumnHeading(int32_t j) { return "Spalte" + fw::Trim(fw::Str(j)); }

}  // namespace fileformer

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
