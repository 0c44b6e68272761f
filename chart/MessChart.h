#pragma once
// The measurement chart that both measurement windows host. Its state is a
// set of fields of the hosting window (the same names in both windows), its
// operations are methods of the window: a window derives from fw::Window and
// from MessChart, and tells the chart which of its controls it works with.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw.h"

enum class ChartKind { Acquisition, Evaluation };

class MessChart {
 public:
  explicit MessChart(ChartKind kind) : kind_(kind) {}
  virtual ~MessChart() = default;
  ChartKind Kind() const { return kind_; }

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

  // The controls the chart works with; the window sets them when it creates
  // its controls. Members that a window does not have stay nullptr.
  struct Controls {
    fw::Canvas* GraphCanvas = nullptr;
    fw::RangeControl* PosInMess = nullptr;
    fw::Timer* Timer1 = nullptr;
    // acquisition
    fw::Slider* HorizSlider = nullptr;
    fw::EditField* StMesswert = nullptr;
    fw::EditField* StAnzMesswerte = nullptr;
    fw::EditField* StAnzMesswerte1 = nullptr;
    fw::EditField* StPosition = nullptr;
    fw::EditField* StWertebereich1 = nullptr;
    fw::EditField* txtMessreiheNr = nullptr;
    // evaluation
    fw::PopupMenu* HorizPopup = nullptr;
    fw::PopupMenu* POP_Messreihe = nullptr;
    fw::EditField* MinMax_Ber = nullptr;
    fw::EditField* StGradient1 = nullptr;
    fw::EditField* GehZu = nullptr;
    fw::Timer* Timer2 = nullptr;
  };
  Controls chart;

  // --- refresh cycle
  void Timer1_Action();  // ReadMesspage, then Paint_Graf
  void Paint_Graf();
  void GraphCanvas_Paint(fw::Graphics& g);  // DrawWhite(g)
  void SetBauds2X_koord();
  void ReadMesspage();
  // --- drawing steps
  void DrawsGrid();
  void DrawWhite(fw::Graphics& g);
  void Y_koordDraws();
  void X_koordDraws();
  void MessDraws();
  void infosDraws();
  // --- navigation
  void Horiz_ValueChanged();  // acquisition slider
  void Horiz_Change();        // evaluation popup
  void PosInMess_ValueChanged();
  bool PosInMess_KeyDown(const std::string& key);
  bool GehZu_KeyDown(const std::string& key);
  bool GraphCanvas_MouseDown(int x, int y);
  void Timer2_Action();

 protected:
  // The acquisition's page reader closes its window when the machine has no
  // serial port.
  virtual void CloseChartWindow() = 0;

 private:
  ChartKind kind_;
};
