/*
 * Joins a window, the chart and a page source in one object, with the page source's type deciding
 * at compile time which set of controls is built. CreateControls makes the controls, connects
 * their events either to the chart or to the page source, and gives both of them raw pointers to
 * the controls they use. Event_Open relies on those controls, because it takes the canvas size and
 * the slider's range from them. WriteValueFile supplies the data for such a window.
 */
#pragma once
// A small host window for the chart: the page source of the acquisition or
// the evaluation window, the controls that window gives the chart, at their
// design positions, with the chart's fields set as those windows set them
// when they open.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "acquisition/RunPageSource.h"
#include "chart/MessChart.h"
#include "evaluation/SeriesPageSource.h"
#include "platform/fw.h"
#include "shell/globals/Module1.h"

template <class Pages>
class ChartHost : public fw::Window, public MessChart {
 public:
  // The page source is a member of this object, so it is already constructed when the body hands
  // it to the chart.
  ChartHost() { SetPageSource(pages); }
  static ChartHost& Get() { return fw::ImplicitInstance<ChartHost>(); }

  Pages pages;
  // Called by a timer that only the evaluation branch of CreateControls creates.
  void Timer2_Action() { pages.Timer2_Action(*this); }

  // These pointers are null until CreateControls runs, and those of the other kind of window stay
  // null.
  fw::Canvas* GraphCanvas = nullptr;
  // Declared as the general type because it is a slider in one window and a scroll bar in the
  // other.
  fw::RangeControl* PosInMess = nullptr;
  fw::Slider* Horiz = nullptr;
  fw::PopupMenu* HorizPopup = nullptr;
  fw::PopupMenu* POP_Messreihe = nullptr;
  fw::EditField *StMesswert = nullptr, *StAnzMesswerte = nullptr, *StAnzMesswerte1 = nullptr,
                *StPosition = nullptr, *StWertebereich1 = nullptr, *txtMessreiheNr = nullptr;
  fw::EditField *MinMax_Ber = nullptr, *StGradient1 = nullptr, *GehZu = nullptr;
  // Owned here, while the chart and the page source get plain pointers to them; Timer2 stays empty
  // in the acquisition window.
  std::unique_ptr<fw::Timer> Timer1, Timer2;
  // Tells a close requested by the chart from any other.
  bool closedByChart = false;

 protected:
  // Any page source other than RunPageSource gets the evaluation layout.
  static constexpr bool kAcq = std::is_same_v<Pages, RunPageSource>;

  void Layout() override { kAcq ? SetDesignSize(744, 470) : SetDesignSize(926, 469); }

  void CreateControls() override {
    // The branch not taken is not instantiated, so a page source needs only the members and
    // handlers its own branch uses.
    if constexpr (kAcq) {
      GraphCanvas = Add<fw::Canvas>("GraphCanvas", fw::Rect{14, 12, 541, 323});
      auto edit = [this](const char* name, fw::Rect r) {
        auto* f = Add<fw::EditField>(name, r);
        f->SetEnabled(false);
        return f;
      };
      StMesswert = edit("StMesswert", {592, 230, 100, 20});
      StAnzMesswerte = edit("StAnzMesswerte", {592, 280, 100, 20});
      StAnzMesswerte1 = edit("StAnzMesswerte1", {592, 330, 100, 20});
      Horiz = Add<fw::Slider>("Horiz", fw::Rect{28, 393, 186, 16});
      Horiz->SetMinimum(1);
      Horiz->SetMaximum(500);
      Horiz->SetDesignValue(250);
      auto* pos = Add<fw::Slider>("PosInMess", fw::Rect{247, 393, 270, 16});
      pos->SetMinimum(1);
      pos->SetMaximum(1000);
      pos->SetDesignValue(50);
      PosInMess = pos;
      StPosition = edit("StPosition", {415, 362, 58, 20});
      StWertebereich1 = edit("StWertebereich1", {126, 362, 50, 20});
      txtMessreiheNr = edit("txtMessreiheNr", {670, 364, 22, 20});
      // Connected after the range and value are set, so setting them cannot reach the page source
      // before it has its control pointers.
      Horiz->ValueChanged = [this] { pages.Horiz_ValueChanged(*this); };
    } else {
      GraphCanvas = Add<fw::Canvas>("GraphCanvas", fw::Rect{154, 9, 530, 392});
      auto* pos = Add<fw::ScrollBar>("PosInMess", fw::Rect{149, 406, 531, 17});
      pos->SetMinimum(1);
      pos->SetMaximum(1000);
      pos->SetDesignValue(0);
      pos->SetPageStep(20);
      PosInMess = pos;
      POP_Messreihe = Add<fw::PopupMenu>("POP_Messreihe", fw::Rect{838, 27, 63, 20});
      HorizPopup = Add<fw::PopupMenu>("Horiz", fw::Rect{799, 159, 100, 20});
      GehZu = Add<fw::EditField>("GehZu", fw::Rect{799, 191, 102, 20});
      MinMax_Ber = Add<fw::EditField>("MinMax_Ber", fw::Rect{720, 251, 179, 20});
      MinMax_Ber->SetEnabled(false);
      StGradient1 = Add<fw::EditField>("StGradient1", fw::Rect{720, 296, 181, 20});
      StGradient1->SetEnabled(false);
      Timer2 = std::make_unique<fw::Timer>(*this, 2, 1000);
      Timer2->Action = [this] { Timer2_Action(); };
      GraphCanvas->MouseDown = [this](int x, int y) { return pages.GraphCanvas_MouseDown(*this, x, y); };
      HorizPopup->Change = [this] { pages.Horiz_Change(*this); };
      GehZu->KeyDown = [this](const std::string& key) { return pages.GehZu_KeyDown(*this, key); };
    }
    Timer1 = std::make_unique<fw::Timer>(*this, 2, 1000);
    Timer1->Action = [this] { Timer1_Action(); };
    GraphCanvas->Paint = [this](fw::Graphics& g) { GraphCanvas_Paint(g); };
    // In the acquisition window the chart handles a new position itself; in the evaluation window
    // the page source gets it first.
    if constexpr (kAcq)
      PosInMess->ValueChanged = [this] { PosInMess_ValueChanged(); };
    else
      PosInMess->ValueChanged = [this] { pages.PosInMess_ValueChanged(*this); };

    // These are copies of the pointers, so they can be set only once the controls and the timer
    // exist.
    chart.GraphCanvas = GraphCanvas;
    chart.PosInMess = PosInMess;
    chart.Timer1 = Timer1.get();
    if constexpr (kAcq) {
      pages.HorizSlider = Horiz;
      pages.StMesswert = StMesswert;
      pages.StAnzMesswerte = StAnzMesswerte;
      pages.StAnzMesswerte1 = StAnzMesswerte1;
      pages.StPosition = StPosition;
      pages.StWertebereich1 = StWertebereich1;
      pages.txtMessreiheNr = txtMessreiheNr;
    } else {
      pages.HorizPopup = HorizPopup;
      pages.POP_Messreihe = POP_Messreihe;
      pages.MinMax_Ber = MinMax_Ber;
      pages.StGradient1 = StGradient1;
      pages.GehZu = GehZu;
      pages.Timer2 = Timer2.get();
    }
  }

  void Event_Open() override {
    // The size comes first, as the number of squares and the picture below are computed from it.
    Y_pos_max = GraphCanvas->Height();
    X_pos_max = GraphCanvas->Width();
    // Divides as double so that CInt receives the fraction; an integer division would already have
    // cut it off.
    X_Achse_AnzSquares = fw::CInt(X_pos_max / static_cast<double>(Module1::widthSquares_def));
    MulEinheit = 1;
    Messtream_start_pos = 100;
    if constexpr (kAcq) {
      Timer1->SetEnabled(false);
      Messbuffer.Redim(0);
      // With the slider's range of 1 to 500 this gives 500 and 1 + 10 = 11.
      Messbuff_max = Horiz->Maximum();
      Messbuff_min = Horiz->Minimum() + 10;
    } else {
      Timer1->SetMode(0);
      Messbuff_max = 500;
      Messbuff_min = 1;
      // Uses the maximum set just above: 500 rows, "1" to "500".
      for (int i = 1; i <= Messbuff_max; ++i) HorizPopup->AddRow(fw::Str(i));
    }
    // Shared through Module1, so the window opened last determines the picture and its size.
    Module1::GraffBuffer = fw::NewPicture(X_pos_max, Y_pos_max, 32);
  }

  void CloseChartWindow() override {
    closedByChart = true;
    Close();
  }
};

using AcqHost = ChartHost<RunPageSource>;
using EvalHost = ChartHost<SeriesPageSource>;

// Writes a measurement file's value area: a 64-byte block of zeros, then the
// values as floats from byte 64. The stream is left at the end of the data,
// where the acquisition appends.
inline std::unique_ptr<fw::BinaryStream> WriteValueFile(const std::string& path, const std::vector<float>& values) {
  auto s = fw::FolderItem(path).CreateBinaryFile();
  const char zeros[64] = {};
  // The zeros stand in for the header, and no series table follows the values: three values give
  // 64 + 12 = 76 bytes.
  s->WriteBytes(zeros, sizeof zeros);
  for (float v : values) s->WriteSingle(v);
  // The stream is still open and now belongs to the caller.
  return s;
}
