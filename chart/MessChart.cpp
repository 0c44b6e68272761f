#include "chart/MessChart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/ChartMath.h"
#include "shell/globals/Module1.h"

namespace {

const fw::Color kWhite{255, 255, 255};
const fw::Color kBlue{0, 0, 255};
const fw::Color kPink{255, 192, 192};
const fw::Color kBlack{0, 0, 0};

// A coordinate one pixel further, without overflowing at the saturated ends.
int Plus1(int v) { return fw::CInt(static_cast<double>(v) + 1); }

}  // namespace

// --- refresh cycle

void MessChart::Timer1_Action() {
  ReadMesspage();
  // Without a serial port the acquisition reader has closed its window.
  if (kind_ == ChartKind::Acquisition && Module1::ComNotExist) return;
  Paint_Graf();
}

void MessChart::Paint_Graf() {
  if (!Module1::GraffBuffer) return;
  DrawsGrid();
  Y_koordDraws();
  X_koordDraws();
  if (MessMod || FileMod) {
    infosDraws();
    MessDraws();
  }
  if (chart.GraphCanvas) chart.GraphCanvas->GetGraphics().DrawPicture(*Module1::GraffBuffer, 0, 0);
}

void MessChart::GraphCanvas_Paint(fw::Graphics& g) { DrawWhite(g); }

void MessChart::SetBauds2X_koord() { Bauds2X_koord = 1; }

// --- page readers
//
// Each reader seeks, reads its values and puts the stream position back in
// one stretch without yielding, so neither the acquisition's appends nor the
// evaluation's export can ever find the position moved.

void MessChart::ReadMesspage() {
  if (kind_ == ChartKind::Acquisition) {
    if (Module1::ComNotExist) {
      CloseChartWindow();
      return;
    }
    if (!Messtream || !Messtream->IsOpen()) return;
    const int64_t end = Messtream->Position();  // the end of the data
    Messlenght = static_cast<int32_t>(std::clamp<int64_t>(end, 0, INT32_MAX));
    const int64_t n = chart::AcqValueCount(end, Messtream_start_pos);
    const int32_t pos = chart.PosInMess ? chart.PosInMess->Value() : 1000;
    const chart::AcqPage page = chart::AcquisitionPage(n, Messbuff_akt, pos);
    const chart::AcqShownPage shown = chart::AcqFilePositions(page, Messtream_start_pos);
    Akt_StartWert_Pos = static_cast<int32_t>(std::min<int64_t>(shown.start, INT32_MAX));
    Akt_EndWert_Pos = static_cast<int32_t>(std::min<int64_t>(shown.end, INT32_MAX));
    // Exactly the values read: a short page leaves no element unfilled.
    Messbuffer.Redim(static_cast<int32_t>(std::max<int64_t>(page.count, 1) - 1));
    if (page.count == 0) {
      Messbuffer(0) = 0;
    } else {
      Messtream->SetPosition(Messtream_start_pos + 4 * page.first);
      for (int32_t e = 0; e < page.count; ++e) Messbuffer(e) = Messtream->ReadSingle();
      AktWert = static_cast<float>(Messbuffer(static_cast<int32_t>(page.count) - 1));
    }
    Messtream->SetPosition(end);
    return;
  }

  if (!Messtream || !Messtream->IsOpen()) return;
  const int64_t saved = Messtream->Position();
  const int32_t posMax = chart.PosInMess ? chart.PosInMess->Maximum() : 1000;
  const int32_t pos = chart.PosInMess ? chart.PosInMess->Value() : 1;
  const chart::EvalPage page = chart::EvaluationPage(MessreihenMaxWertanz, Messbuff_akt, posMax, pos);
  const int32_t series = std::max(0, Module1::MessreihenAnz);
  Module1::Messreihen.Redim(series, page.count);
  Akt_EndWert_Pos = page.count;
  Akt_StartWert_Pos = page.f;
  for (int32_t i = 0; i < series; ++i) {
    if (!Module1::Messreihen_Start.Has(i) || !Module1::Messreihen_Stop.Has(i)) continue;
    const int64_t start = Module1::Messreihen_Start(i);
    const int32_t real = chart::RealValuesOnPage(start, Module1::Messreihen_Stop(i), page.f, page.count);
    if (real <= 0) continue;  // the row stays zeros
    Messtream->SetPosition(start + 4 * static_cast<int64_t>(page.f));
    for (int32_t b = 0; b < real; ++b) Module1::Messreihen(i, b) = Messtream->ReadSingle();
  }
  Messtream->SetPosition(saved);
}

// --- grid and empty chart

void MessChart::DrawsGrid() {
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  const double w = chart.GraphCanvas ? chart.GraphCanvas->Width() : g.Width();
  const double h = chart.GraphCanvas ? chart.GraphCanvas->Height() : g.Height();
  const int32_t s = Module1::widthSquares_def;
  const double mid = fw::Ceil(h / 2);
  const int iw = fw::CInt(w), ih = fw::CInt(h), imid = fw::CInt(mid);

  g.SetForeColor(kWhite);
  g.FillRect(1, 1, fw::CInt(w - 1), fw::CInt(h - 1));
  g.SetForeColor(kBlue);
  g.DrawLine(0, imid, iw, imid);
  g.SetForeColor(kPink);
  if (s >= 1) {  // a square size below 1 draws no grid rather than loop forever
    for (double o = mid; o > 0;) {
      o -= s;
      g.DrawLine(0, fw::CInt(o), iw, fw::CInt(o));
    }
    for (double c = mid; c < h;) {
      c += s;
      g.DrawLine(0, fw::CInt(c), iw, fw::CInt(c));
    }
    for (double x = 0; x < w; x += s) g.DrawLine(fw::CInt(x), 0, fw::CInt(x), ih);
  }
  g.SetForeColor(kBlue);
  g.DrawLine(s, 0, s, ih);
  if (kind_ == ChartKind::Acquisition) {
    g.SetForeColor(kBlack);
    g.DrawRect(0, 0, fw::CInt(w - 1), fw::CInt(h - 1));
  }
}

void MessChart::DrawWhite(fw::Graphics& g) {
  const double w = chart.GraphCanvas ? chart.GraphCanvas->Width() : g.Width();
  const double h = chart.GraphCanvas ? chart.GraphCanvas->Height() : g.Height();
  const int imid = fw::CInt(fw::Ceil(h / 2));
  g.SetForeColor(kWhite);
  g.FillRect(1, 1, fw::CInt(w - 1), fw::CInt(h - 1));
  g.SetForeColor(kBlue);
  g.DrawLine(0, imid, fw::CInt(w), imid);
  g.SetForeColor(kBlack);
  g.DrawRect(0, 0, fw::CInt(w - 1), fw::CInt(h - 1));
}

// --- y scale, labels and page statistics

namespace {

// The page statistics of the selected series into MinMax_Ber and StGradient1.
void PageStatistics(MessChart& m) {
  const MessChart::Controls& chart = m.chart;
  if (!chart.MinMax_Ber || !chart.StGradient1) return;
  const int32_t s = chart.POP_Messreihe ? chart.POP_Messreihe->ListIndex() : -1;
  chart::PageStats st;
  if (s >= 0 && s < Module1::MessreihenAnz && Module1::Messreihen_Start.Has(s) && Module1::Messreihen_Stop.Has(s)) {
    const int32_t real = chart::RealValuesOnPage(Module1::Messreihen_Start(s), Module1::Messreihen_Stop(s),
                                                 m.Akt_StartWert_Pos, m.Akt_EndWert_Pos);
    std::vector<float> v(static_cast<size_t>(std::max(real, 0)));
    for (int32_t j = 0; j < real; ++j) v[static_cast<size_t>(j)] = Module1::Messreihen.Get(s, j);
    st = chart::ComputePageStats(v.data(), real, m.Akt_StartWert_Pos);
  }
  // No selected series, or none of its values on this page: nothing to show.
  chart.MinMax_Ber->SetText(st.any ? chart::MinMaxText(st, m.MulEinheit) : "");
  chart.StGradient1->SetText(st.any ? chart::GradientText(st) : "");
}

}  // namespace


void MessChart::Y_koordDraws() {
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  const bool eval = kind_ == ChartKind::Evaluation;
  const int32_t n = eval ? Akt_EndWert_Pos : Messbuffer.UBound();
  if (n <= 0) return;

  float b = 0;
  if (eval) {
    for (int32_t i = 0; i < Module1::MessreihenAnz; ++i)
      for (int32_t j = 0; j <= n; ++j) {
        const float a = std::fabs(Module1::Messreihen.Get(i, j));
        if (a > b) b = a;
      }
    PageStatistics(*this);
  } else {
    for (int32_t j = 0; j <= n; ++j) {
      const float a = static_cast<float>(std::fabs(Messbuffer(j)));
      if (a > b) b = a;
    }
  }

  const int32_t e = chart::ScaleBound(b);
  Y_Scalar = chart::YScalar(Y_pos_max, e);
  g.SetForeColor(kBlack);
  for (const chart::Label& l : chart::YLabels(e, Y_pos_max, Module1::widthSquares_def)) g.DrawString(l.text, l.x, l.y);
}


// --- x labels

void MessChart::X_koordDraws() {
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  g.SetForeColor(kBlack);
  chart::XLabelInput in;
  in.evaluation = kind_ == ChartKind::Evaluation;
  if (in.evaluation) {
    const int32_t posMax = chart.PosInMess ? chart.PosInMess->Maximum() : 1000;
    const int32_t pos = chart.PosInMess ? chart.PosInMess->Value() : 1;
    in.f = chart::EvalPageStart(MessreihenMaxWertanz, posMax, pos);
  }
  in.start = Akt_StartWert_Pos;
  in.end = Akt_EndWert_Pos;
  in.squares = X_Achse_AnzSquares;
  in.bauds = Bauds2X_koord;
  in.s = Module1::widthSquares_def;
  in.yPosMax = Y_pos_max;
  for (const chart::Label& l : chart::XLabels(in)) g.DrawString(l.text, l.x, l.y);
}

// --- traces and page information

namespace {

// One trace over every pixel column: of evaluation series `series`, or of the
// acquisition page when series is -1. prev carries the last row across traces.
void DrawTrace(const MessChart& m, int32_t n, int32_t series, int& prev) {
  const MessChart::Controls& chart = m.chart;
  const int32_t X_pos_max = m.X_pos_max;
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  const double mid = m.Y_pos_max / 2.0;
  const float ppv = static_cast<float>(X_pos_max / static_cast<double>(n));
  const bool eval = series >= 0;
  // The selected series gets a second line, one pixel right and down.
  const bool selected = eval && chart.POP_Messreihe && chart.POP_Messreihe->ListIndex() == series;
  for (int32_t x = 0; x < X_pos_max; ++x) {
    const int32_t k = chart::TraceIndex(x, ppv);
    const double value = eval ? static_cast<double>(Module1::Messreihen.Get(series, k))
                              : (m.Messbuffer.Has(k) ? m.Messbuffer(k) : 0.0);
    const int y = chart::TraceY(value, m.Y_Scalar, mid);
    g.DrawLine(x - 1, prev, x, y);
    if (selected) g.DrawLine(x, Plus1(prev), Plus1(x), Plus1(y));
    prev = y;
  }
}

}  // namespace

void MessChart::MessDraws() {
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  int prev = 0;  // once per call: a later series starts where the one before ended
  if (kind_ == ChartKind::Acquisition) {
    const int32_t n = Messbuffer.UBound();
    if (n <= 0) return;
    DrawTrace(*this, n, -1, prev);
    const std::string unitText = fw::Trim(chart.StMesswert ? chart.StMesswert->Text() : "") + " " + Module1::Mess_Einheit;
    g.DrawString(unitText, X_pos_max - 80, fw::CInt(Y_pos_max / 7.0));
    fw::Yield();
    return;
  }
  const int32_t n = Akt_EndWert_Pos;
  if (n <= 0) return;
  for (int32_t i = 0; i < Module1::MessreihenAnz; ++i) {
    if (auto c = chart::SeriesColor(i)) g.SetForeColor(*c);
    DrawTrace(*this, n, i, prev);
    fw::Yield();
  }
  g.SetForeColor(kBlack);
}

void MessChart::infosDraws() {
  if (!FileMod && !MessMod) return;
  if (kind_ == ChartKind::Acquisition) {
    auto set = [](fw::EditField* f, const std::string& t) {
      if (f) f->SetText(t);
    };
    set(chart.StMesswert, fw::Str(static_cast<double>(AktWert) * MulEinheit));
    set(chart.StAnzMesswerte,
        fw::Str(static_cast<int32_t>(std::min<int64_t>(chart::AcqValueCount(Messlenght, Messtream_start_pos), INT32_MAX))));
    set(chart.StPosition, fw::Str(Akt_StartWert_Pos));
    set(chart.StWertebereich1, fw::Str(Messbuff_akt));
    set(chart.txtMessreiheNr, fw::Str(Module1::MessreihenPos.UBound()));
    d = fw::Date::Now();
    set(chart.StAnzMesswerte1, chart::ClockText(d));
    return;
  }
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  const double s = Module1::widthSquares_def;
  const std::string line = "Start: " + fw::Str(Akt_StartWert_Pos) + ":" + fw::Str(Messbuff_akt) + "(" +
                           fw::Str(Akt_EndWert_Pos) + ")";
  g.DrawString(line, fw::CInt(X_pos_max - 10 * s), fw::CInt(Y_pos_max - s));
}

// --- navigation

void MessChart::Horiz_ValueChanged() {
  if (chart.HorizSlider) Messbuff_akt = chart.HorizSlider->Value();
}

void MessChart::Horiz_Change() {
  if (chart.HorizPopup) Messbuff_akt = fw::CInt(fw::Val(chart.HorizPopup->Text()));
}

void MessChart::PosInMess_ValueChanged() {}  // the next refresh cycle reads the value

bool MessChart::PosInMess_KeyDown(const std::string&) { return false; }

bool MessChart::GehZu_KeyDown(const std::string& key) {
  if (!chart.GehZu || !chart.PosInMess) return false;
  const auto value = chart::GoToPosition(chart.GehZu->Text(), key, MessreihenMaxWertanz, chart.PosInMess->Minimum(),
                                         chart.PosInMess->Maximum());
  if (value) chart.PosInMess->SetValue(*value);
  return false;
}

bool MessChart::GraphCanvas_MouseDown(int x, int) {
  const int width = chart.GraphCanvas ? chart.GraphCanvas->Width() : X_pos_max;
  const chart::ScrollClick click = chart::AutoScrollClick(save_scroll, x, width);
  fw::Timer* t = chart.Timer2;
  if (click.timer == chart::ScrollTimer::Start && t) {
    t->SetEnabled(true);
    t->SetMode(2);
    t->SetPeriod(1000);
  }
  save_scroll = click.save_scroll;
  if (click.timer == chart::ScrollTimer::Stop && t) {
    t->SetPeriod(0);
    t->SetEnabled(false);
  }
  return false;
}

void MessChart::Timer2_Action() {
  if (!chart.PosInMess) return;
  fw::RangeControl& p = *chart.PosInMess;
  p.SetValue(chart::AutoScrollTarget(p.Value(), save_scroll));
  if (chart::AutoScrollEnds(p.Value(), p.Minimum(), p.Maximum())) {
    save_scroll = 0;
    if (chart.Timer2) chart.Timer2->SetEnabled(false);
  }
}
