#pragma once
// What the two exports share: the press of either button, one export of
// either kind at a time, the beginning of either run with the snapshot of the
// window's settings, the opening of the input file and the window's side of
// the per-line work (progress, title, yields).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fileformer/CompactFile.h"
#include "fileformer/ExportLines.h"
#include "platform/fw.h"

class File_Checker;

namespace fileformer {

// Both exports work through the window's mode flag, its stream M and its
// progress fields, so a second export must not start while one runs.
bool ExportRunning(const File_Checker& w);
bool PreviewRunning(const File_Checker& w);
// The press of an export button. Nothing while an export runs; a field count
// out of range is refused in the status. Otherwise the thread is made, the
// port closed first when closePort, the status and the log say `started`,
// both export buttons are disabled, and the thread is kept in w.ExportThread
// (until the next export replaces it) and started.
void PressExport(File_Checker& w, const std::function<std::shared_ptr<fw::Thread>()>& makeThread,
                 const char* started, bool closePort);
// At the end of an export, whatever its outcome: both export buttons are
// usable again, unless a preview is rebuilding the popups (its end enables
// them).
void EndExport(File_Checker& w);

// The beginning of an export thread's run: the open window, the settings
// taken now and, once there is a window, EndExport when the run ends however
// it ends; a run ended by closing the window logs `cancelled` (its file,
// unfinished, has gone with it). Go() is false for a run that does nothing:
// the window is gone, or the filter column lies past the field slots.
class ExportRunStart {
 public:
  ExportRunStart(bool vekMode, const char* cancelled);
  ~ExportRunStart();
  ExportRunStart(const ExportRunStart&) = delete;
  ExportRunStart& operator=(const ExportRunStart&) = delete;

  bool Go() const { return go_; }
  File_Checker* Window() const { return w_; }
  const ExportSettings& Settings() const { return settings_; }

 private:
  File_Checker* w_ = nullptr;
  const char* cancelled_;
  ExportSettings settings_;
  bool go_ = false;
};

// The window's settings as an export takes them when it starts.
ExportSettings TakeExportSettings(File_Checker& w, bool vekMode);

// Opens the input file w.In_File_Name and sets Save_laenge to its length and
// Save_Status to 0; nullptr when it is missing, no plain file or cannot be
// opened.
std::unique_ptr<fw::TextInputStream> OpenExportInput(File_Checker& w);

// Limits the redraws of a field to 20 a second: Due answers true at most
// once in 50 ms (the first call included), and reads the clock only every
// callsPerClockRead calls.
class RedrawPacer {
 public:
  static constexpr int64_t kRedrawMs = 50;
  static constexpr int32_t kCallsPerClockRead = 512;
  explicit RedrawPacer(std::function<int64_t()> clock = fw::MonotonicMs,
                       int32_t callsPerClockRead = kCallsPerClockRead)
      : clock_(std::move(clock)), callsPerClockRead_(callsPerClockRead) {}
  bool Due();

 private:
  std::function<int64_t()> clock_;
  int32_t callsPerClockRead_;
  int32_t countdown_ = 1;
  int64_t last_ = INT64_MIN / 2;
};

// The window's side of an export: a yield after every pass of the splitting
// and after every line, the progress of the records, the step texts of the
// removal and the replacement, the title once, the values into the compact
// file. The lines only count: what those yields and the display do is done
// at each turn, the yield where a yield each may switch (see
// fw::YieldsBeforeTurn), for all the lines since the last one. So the window
// shows and switches as with a yield each, and a line costs no call.
class WindowExportTarget final : public ExportTarget {
 public:
  // values: the compact file's writer, nullptr for the office export.
  WindowExportTarget(File_Checker& w, CompactWriter* values);
  void WriteValue(float value) override {
    if (values_) values_->Append(value);
  }
  void RecordDone(int32_t e) override { recordDone_ = done_ + e; }
  void LineCounted(int32_t len) override { done_ += len; }
  void Pass() override {
    if (--untilTurn_ == 0) Turn();
  }
  // False at a turn once the compact file took no more values or a write to
  // it failed.
  bool LineDone(const TransformSteps& steps) override {
    replaced_ = replaced_ || steps.anyReplaced;
    if (const char* step = steps.StatusText()) step_ = step;
    return --untilTurn_ != 0 || Turn();
  }
  // Shows what the lines since the last turn left to show, whatever the pacing.
  void ShowLast();

 private:
  bool Turn();
  // Save_Status and the title, at every turn.
  void ShowCounted();
  // The progress and the step text, paced.
  void ShowProgress();

  File_Checker& w_;
  CompactWriter* values_;
  uint32_t untilTurn_;
  int64_t done_;                 // Save_Status as the lines have advanced it
  int64_t recordDone_ = -1;      // the progress numerator not yet shown
  const char* step_ = nullptr;   // the step text not yet shown
  bool replaced_ = false;        // a line's removal or replacement changed it
  bool titled_ = false;
  // Read at every turn: the turns come about once a millisecond.
  RedrawPacer pacer_{fw::MonotonicMs, 1};
};

}  // namespace fileformer
