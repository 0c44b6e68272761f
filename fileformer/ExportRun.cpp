#include "fileformer/ExportRun.h"

#include <algorithm>
#include <limits>

#include "fileformer/File_Checker.h"
#include "fileformer/OfficeExport.h"
#include "fileformer/Split.h"
#include "shell/globals/Module1.h"

namespace fileformer {

bool ExportRunning(const File_Checker& w) { return w.ExportThread && w.ExportThread->IsRunning(); }
bool PreviewRunning(const File_Checker& w) { return w.PreviewThread && w.PreviewThread->IsRunning(); }

void PressExport(File_Checker& w, const std::function<std::shared_ptr<fw::Thread>()>& makeThread,
                 const char* started, bool closePort) {
  if (ExportRunning(w)) return;  // the running export owns M, the mode flag and the progress fields
  // What the progress field shows belongs to the step before.
  w.Proz_Anz->SetText("");
  if (!FieldCountAccepted(w.S_Anzahl->Text())) {
    w.Status_Anz->SetText(kFieldCountRefused);
    return;
  }
  std::shared_ptr<fw::Thread> thread = makeThread();
  if (closePort && w.port_is_open) w.close_port();
  w.Status_Anz->SetText(started);
  Module1::PutInLog(started);
  w.BT_Vek_Save->SetEnabled(false);
  w.BT_Office_save->SetEnabled(false);
  w.ExportThread = std::move(thread);  // the previous one has returned (ExportRunning was false)
  w.ExportThread->Run();
}

void EndExport(File_Checker& w) {
  if (!w.IsOpen() || PreviewRunning(w)) return;
  w.BT_Vek_Save->SetEnabled(true);
  w.BT_Office_save->SetEnabled(true);
}

ExportRunStart::ExportRunStart(bool vekMode, const char* cancelled) : cancelled_(cancelled) {
  File_Checker* w = fw::OpenInstance<File_Checker>();
  if (!w || !w->IsOpen()) return;
  w_ = w;
  settings_ = TakeExportSettings(*w, vekMode);
  go_ = !FilterColumnPastSlots(w->S_Anzahl->Text(), w->pop_Aus_Spalte->ListIndex());
}

ExportRunStart::~ExportRunStart() {
  if (!w_) return;
  // Only closing the window ends a run while its window is not open.
  if (!w_->IsOpen()) Module1::PutInLog(cancelled_);
  EndExport(*w_);
}

ExportSettings TakeExportSettings(File_Checker& w, bool vekMode) {
  ExportSettings s;
  // Trimmed, so a field holding only blanks gives an empty marker; the removal list below is taken
  // with its blanks.
  s.split.Start = fw::Trim(w.Start_Ch->Text());
  s.split.Stop = fw::Trim(w.Stop_Ch->Text());
  s.split.Separator = fw::Trim(w.Trenn_ch->Text());
  s.split.Columns = FieldCount(w.S_Anzahl->Text());
  s.split.Measurement = vekMode;
  ReadChoices(s.split, w.pop_Aus_Spalte->ListIndex(), w.pop_Mit_Filter->Text(), w.pop_SP_Speichern->ListIndex(),
              w.pop_SP_Speichern->Text());
  s.transform = TextTransform::Of(w.Filter_Ch->Text(), fw::Trim(w.alt_ersetz->Text()), fw::Trim(w.neu_ersetz->Text()));
  w.Start_char = s.split.Start;
  w.Stop_char = s.split.Stop;
  w.Trenn_char = s.split.Separator;
  return s;
}

std::unique_ptr<fw::TextInputStream> OpenExportInput(File_Checker& w) {
  const fw::FolderItem input = fw::GetFolderItem(w.In_File_Name);
  if (!input.IsValid() || !input.IsRegularFile()) return nullptr;
  auto in = input.OpenAsTextFile();
  if (!in) return nullptr;
  // Save_laenge is an Int32; a longer file shows its progress against the cap.
  const int64_t length = input.Length();
  // A file of 3,000,000,000 bytes gives 2,147,483,647 here. LineCounted stops Save_Status at the
  // same value, so the sum cannot wrap to a negative progress.
  w.Save_laenge = static_cast<int32_t>(std::min<int64_t>(length, std::numeric_limits<int32_t>::max()));
  w.Save_Status = 0;
  return in;
}

bool RedrawPacer::Due() {
  if (--countdown_ > 0) return false;
  countdown_ = callsPerClockRead_;
  const int64_t now = clock_();
  if (now - last_ < kRedrawMs) return false;
  last_ = now;
  return true;
}

WindowExportTarget::WindowExportTarget(File_Checker& w, CompactWriter* values)
    : w_(w), values_(values), untilTurn_(fw::YieldsBeforeTurn()), done_(w.Save_Status) {}

bool WindowExportTarget::Turn() {
  ShowCounted();
  // The pacing is asked only when there is something new to show.
  if ((step_ || recordDone_ >= 0) && pacer_.Due()) ShowProgress();
  // A full disk, or a file that holds no more values: the rest could not be
  // written either.
  const bool go = !values_ || !values_->Failed();
  fw::YieldTurn();
  untilTurn_ = fw::YieldsBeforeTurn();
  return go;
}

void WindowExportTarget::ShowCounted() {
  w_.Save_Status = static_cast<int32_t>(std::min<int64_t>(done_, INT32_MAX));
  if (replaced_ && !titled_) {
    w_.SetTitle(w_.Text_Maske);
    titled_ = true;
  }
}

void WindowExportTarget::ShowProgress() {
  if (step_) {
    w_.Status_Anz->SetText(step_);
    step_ = nullptr;
  }
  // No input length to relate to (an input that was empty when the export
  // began): no progress to show.
  if (recordDone_ >= 0 && w_.Save_laenge > 0)
    w_.Proz_Anz->SetText(fw::Format(static_cast<double>(recordDone_) / w_.Save_laenge, "# .#%"));
  recordDone_ = -1;
}

void WindowExportTarget::ShowLast() {
  ShowCounted();
  ShowProgress();
}

}  // namespace fileformer
