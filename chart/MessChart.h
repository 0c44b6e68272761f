#pragma once
// The measurement chart that both measurement windows host. Its state is a
// set of fields of the hosting window (the same names in both windows), its
// operations are methods of the window: a window derives from fw::Window and
// from MessChart (through MeasurementWindow), gives the chart its page source
// and tells the chart which of its controls it works with.
#include <cstdint>
#include <memory>
#include <string>

#include "chart/ChartPageSource.h"
#include "platform/fw.h"

class MessChart {
 public:
  virtual ~MessChart() = default;

  // --- geometry and scale
  int32_t X_pos_max = 0;
  int32_t Y_pos_max = 0;
  int32_t X_Achse_AnzSquares = 0;
  int32_t Bauds2X_koord = 0;
  float Y_Scalar = 0;
  int32_t MulEinheit = 0;
  // --- page
  int32_t Messbuff_akt = 0;
  int32_t Messbuff_max = 0;
  int32_t Messbuff_min = 0;
  int32_t Akt_StartWert_Pos = 0;
  int32_t Akt_EndWert_Pos = 0;
  fw::List<double> Messbuffer;  // acquisition page
  float AktWert = 0;            // acquisition: the newest value read
  // --- measurement file
  std::unique_ptr<fw::BinaryStream> Messtream;
  int32_t Messtream_start_pos = 0;
  int32_t Messlenght = 0;
  int32_t MessreihenMaxWertanz = 0;
  // --- modes
  bool MessMod = false;
  bool FileMod = false;
  // --- kept by single operations
  float save_scroll = 0;  // evaluation auto-scroll speed
  fw::Date d;             // acquisition: the clock of the page information

  // The controls the chart works with, which both windows have; the window
  // sets them when it creates its controls. The controls of one window alone
  // are kept by its page source.
  struct Controls {
    fw::Canvas* GraphCanvas = nullptr;
    fw::RangeControl* PosInMess = nullptr;
    fw::Timer* Timer1 = nullptr;
  };
  Controls chart;

  // --- refresh cycle
  void Timer1_Action();  // ReadMesspage, then Paint_Graf
  void Paint_Graf();
  void GraphCanvas_Paint(fw::Graphics& g);  // DrawWhite(g)
  void SetBauds2X_koord();
  // Reads a page through the page source; false when the window was closed
  // because this machine cannot show it.
  bool ReadMesspage();
  // --- drawing steps
  void DrawsGrid();
  void DrawWhite(fw::Graphics& g);
  void Y_koordDraws();
  void X_koordDraws();
  void MessDraws();
  void infosDraws();
  // --- navigation (the page length and the controls of one window alone
  // are its page source's)
  void PosInMess_ValueChanged();
  bool PosInMess_KeyDown(const std::string& key);

 protected:
  // The window gives the chart its page source, a member of the window, in
  // its constructor's body (members are built after the chart), before any
  // of the chart's operations runs.
  void SetPageSource(ChartPageSource& pages) { pages_ = &pages; }
  // When the page source finds that this machine cannot show the page (the
  // acquisition without a serial port).
  virtual void CloseChartWindow() = 0;

 private:
  ChartPageSource* pages_ = nullptr;
};
