/*
 * Gives both measurement windows their common frame: the menu handlers, the way out, the blank
 * canvas and the chart's geometry. FitChartToCanvas fills the fields that the chart's drawing
 * steps read and puts a new picture into Module1, so it has to run before the chart is painted at
 * this canvas' size. BlankCanvas draws straight on the canvas and leaves that picture alone.
 */
#include "chart/MeasurementWindow.h"

#include "shell/globals/Module1.h"
#include "shell/globals/WindowCalls.h"

bool MeasurementWindow::_FileOpen_Action() {
  (void)fw::GetOpenFolderItem("myfiletype");  // the choice is not used
  return takesFileOpen_;
}

bool MeasurementWindow::_OptionContol_Action() {
  WindowCalls::Get().ShowControlPanelModal();
  // The command has been dealt with; passing it on would open the panel again.
  return true;
}

void MeasurementWindow::AddMenuHandlers() {
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
  AddMenuHandler("FileQuit", [this] { return _FileQuit_Action(); });
  AddMenuHandler("OptionContol", [this] { return _OptionContol_Action(); });
}

void MeasurementWindow::Event_Close() {
  // The chart starts without a stream and may still hold one that has been closed, so both are
  // tested.
  if (Messtream && Messtream->IsOpen()) Messtream->Close();
}

void MeasurementWindow::Leave(const std::string& logText) {
  Module1::PutInLog(logText);
  Close();
}

void MeasurementWindow::BlankCanvas() {
  fw::Canvas* canvas = chart.GraphCanvas;
  fw::Graphics& g = canvas->GetGraphics();
  g.SetForeColor(fw::RGB(255, 255, 255));
  g.FillRect(0, 0, canvas->Width(), canvas->Height());
  g.SetForeColor(fw::RGB(0, 0, 0));
  // Drawn after the fill, which covers the edge pixels too.
  g.DrawRect(0, 0, canvas->Width(), canvas->Height());
}

void MeasurementWindow::FitChartToCanvas() {
  Y_pos_max = chart.GraphCanvas->Height();
  X_pos_max = chart.GraphCanvas->Width();
  // Dividing as doubles lets the fraction reach CInt: 620 pixels at 40 per square give 15.5, where
  // an integer division would already have cut it to 15.
  X_Achse_AnzSquares =
      fw::CInt(static_cast<double>(X_pos_max) / static_cast<double>(Module1::widthSquares_def));
  MulEinheit = 1;
  Module1::GraffBuffer = fw::NewPicture(X_pos_max, Y_pos_max, 32);
}

fw::EditField* MeasurementWindow::AddDisplay(const char* name, fw::Rect r, fw::Control* container,
                                             const std::string& text) {
  auto* f = Add<fw::EditField>(name, r, text);
  f->SetBackColor(fw::RGB(218, 218, 218));
  f->SetEnabled(false);
  if (container) f->SetContainer(container);
  return f;
}

fw::StaticText* MeasurementWindow::AddLabel(const char* name, fw::Rect r, const std::string& text,
                                            fw::Control* container) {
  auto* l = Add<fw::StaticText>(name, r, text);
  if (container) l->SetContainer(container);
  return l;
}
