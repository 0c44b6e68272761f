#pragma once
// What the two measurement windows do alike: both host the chart, take the
// same menu commands, leave and blank their canvas the same way and build
// their display fields and labels alike.
#include <string>

#include "chart/MessChart.h"
#include "platform/fw.h"

class MeasurementWindow : public fw::Window, public MessChart {
 public:
  // The window's controls (MessChart::Controls names the chart's set).
  using fw::Window::Controls;

  // --- menu commands
  // Shows the open dialog; its choice is not used.
  bool _FileOpen_Action();
  bool _FileQuit_Action() { return true; }
  // Shows the control panel modally.
  bool _OptionContol_Action();

 protected:
  // takesFileOpen: the window deals with File Open itself; otherwise the
  // command goes on to the application, whose own dialog then shows too.
  explicit MeasurementWindow(bool takesFileOpen) : takesFileOpen_(takesFileOpen) {}

  void CreateControls() override { _CreateControls0(); }
  virtual void _CreateControls0() = 0;
  // File Open, File Quit and the control panel.
  void AddMenuHandlers() override;
  // A file still open is not left open.
  void Event_Close() override;
  void CloseChartWindow() override { Close(); }

  // Writes logText to the log and closes the window.
  void Leave(const std::string& logText);
  // The canvas white within a black frame, as it stands without a chart.
  void BlankCanvas();
  // The chart's geometry from its canvas, unit factor 1 and a fresh picture
  // buffer of the canvas' size.
  void FitChartToCanvas();

  // A grey field only the program writes.
  fw::EditField* AddDisplay(const char* name, fw::Rect r, fw::Control* container, const std::string& text = "");
  fw::StaticText* AddLabel(const char* name, fw::Rect r, const std::string& text, fw::Control* container);

 private:
  bool takesFileOpen_;
};
