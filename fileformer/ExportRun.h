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
// kCallsPerClockRead calls.
class RedrawPacer {
 public:
  static constexpr int64_t kRedrawMs = 50;
  static constexpr int32_t kCallsPerClockRead = 512;
  explicit RedrawPacer(std::function<int64_t()> clock = fw::MonotonicMs) : clock_(std::move(clock)) {}
  bool Due();

 private:
  std::function<int64_t()> clock_;
  int32_t countdown_ = 1;
  int64_t last_ = INT64_MIN / 2;
};

// The window's side of an export: the progress of the records (paced), the
// step texts of the removal and the replacement (paced), the title once, a
// yield after each line, and the values into the compact file.
class WindowExportTarget final : public ExportTarget {
 public:
  // values: the compact file's writer, nullptr for the office export.
  WindowExportTarget(File_Checker& w, CompactWriter* values) : w_(w), values_(values) {}
  void WriteValue(float value) override;
  void RecordDone(int32_t e) override;
  void LineCounted(int32_t len) override;
  void Pass() override { fw::Yield(); }
  bool LineDone(const TransformSteps& steps) override;
  // Shows the last progress and step text held back by the pacing.
  void ShowLast();

 private:
  File_Checker& w_;
  CompactWriter* values_;
  RedrawPacer pacer_;
  int64_t lastDone_ = -1;           // the progress numerator not yet shown
  const char* lastStep_ = nullptr;  // the last step text not yet shown
  bool titled_ = false;
};

}  // namespace fileformer
