/*
 * Runs the chart's refresh cycle: a timer tick has the page source read a page, draws it into the
 * shared picture Module1::GraffBuffer and copies the result to the canvas. The source behind
 * pages_ supplies values, colours and page information, while ChartMath supplies scale, labels and
 * rows. Steps within a refresh depend on each other, since the y step stores the Y_Scalar that the
 * traces use and the grid step wipes the picture before.
 */
#include "chart/MessChart.h"

#include <cmath>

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
  if (ReadMesspage()) Paint_Graf();
}

// DrawsGrid has to come first because it paints over the previous refresh, and Y_koordDraws before
// MessDraws because it sets Y_Scalar. The drawing steps use the buffer without testing it, so the
// test here covers them.
void MessChart::Paint_Graf() {
  if (!Module1::GraffBuffer) return;
  DrawsGrid();
  Y_koordDraws();
  X_koordDraws();
  if (MessMod || FileMod) {
    // Before the traces, so these are drawn over any information put on the picture.
    infosDraws();
    MessDraws();
  }
  if (chart.GraphCanvas) chart.GraphCanvas->GetGraphics().DrawPicture(*Module1::GraffBuffer, 0, 0);
}

// Draws the empty chart straight to g, not the buffer; traces reach the canvas through Paint_Graf.
void MessChart::GraphCanvas_Paint(fw::Graphics& g) { DrawWhite(g); }

// With 1, x labels count in plain values, as XLabels multiplies both start and step by this
// factor.
void MessChart::SetBauds2X_koord() { Bauds2X_koord = 1; }

// --- page

bool MessChart::ReadMesspage() {
  if (pages_->ReadPage(*this)) return true;
  CloseChartWindow();
  return false;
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
    // Lines run outwards from the middle so the squares line up with the zero line. Each loop
    // moves before it draws, which keeps pink off the blue line at mid: mid 150 and s 15 give 135,
    // 120 and so on.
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
  // After the pink lines, one of which falls on the same column s and would cover it.
  g.SetForeColor(kBlue);
  g.DrawLine(s, 0, s, ih);
  if (pages_->Framed()) {
    g.SetForeColor(kBlack);
    g.DrawRect(0, 0, fw::CInt(w - 1), fw::CInt(h - 1));
  }
}

// Takes any Graphics and needs no buffer; unlike DrawsGrid it draws the frame without asking the
// page source.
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

// --- y scale and labels

void MessChart::Y_koordDraws() {
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  const int32_t n = pages_->LastIndex(*this);
  // Called ahead of the return for an empty page, so the source hears of that page too.
  pages_->PageScaled(*this);
  // Y_Scalar then keeps its earlier value, which does no harm because MessDraws returns on the
  // same condition.
  if (n <= 0) return;

  // One maximum over all traces, so they share a scale and can be compared by height.
  float b = 0;
  for (int32_t t = 0; t < pages_->TraceCount(); ++t)
    for (int32_t j = 0; j <= n; ++j) {
      const float a = std::fabs(static_cast<float>(pages_->Value(*this, t, j)));
      // A NaN fails this comparison and leaves the maximum as it was.
      if (a > b) b = a;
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
  // Only evaluation and f survive from the source; the other fields are overwritten below from the
  // chart's own.
  pages_->LabelInput(*this, in);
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

// Trace t of the page over every pixel column, the last page index n. prev
// carries the last row across traces.
void DrawTrace(const MessChart& m, const ChartPageSource& pages, int32_t n, int32_t t, int& prev) {
  const int32_t X_pos_max = m.X_pos_max;
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  const double mid = m.Y_pos_max / 2.0;
  // Pixels per index step, so n must be above 0, which MessDraws makes sure of. 600 columns and n
  // = 400 give 1.5, and column 300 shows index 200. With more values than columns, some values are
  // not drawn.
  const float ppv = static_cast<float>(X_pos_max / static_cast<double>(n));
  // The selected trace gets a second line, one pixel right and down.
  const bool selected = pages.Selected(t);
  for (int32_t x = 0; x < X_pos_max; ++x) {
    const int32_t k = chart::TraceIndex(x, ppv);
    const int y = chart::TraceY(pages.Value(m, t, k), m.Y_Scalar, mid);
    // Joins the previous column's row to this one, so steep changes stay a connected line.
    g.DrawLine(x - 1, prev, x, y);
    // Has to run before prev is moved on, as it needs the same old row as the line above.
    if (selected) g.DrawLine(x, Plus1(prev), Plus1(x), Plus1(y));
    prev = y;
  }
}

}  // namespace

void MessChart::MessDraws() {
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  int prev = 0;  // once per call: a later trace starts where the one before ended
  const int32_t n = pages_->LastIndex(*this);
  if (n <= 0) return;
  for (int32_t t = 0; t < pages_->TraceCount(); ++t) {
    // Sets the colour DrawTrace draws with, since DrawTrace chooses none itself.
    pages_->BeforeTrace(g, t);
    DrawTrace(*this, *pages_, n, t, prev);
    pages_->AfterTrace(*this, g, t);
    // Gives other threads a turn between traces. A half drawn picture stays in the buffer
    // meanwhile, as Paint_Graf copies it only after the last trace.
    fw::Yield();
  }
  pages_->AfterTraces(g);
}

void MessChart::infosDraws() {
  // The same condition as in Paint_Graf, so a direct call is held to it as well.
  if (!FileMod && !MessMod) return;
  pages_->ShowInformation(*this, Module1::GraffBuffer->GetGraphics());
}

// --- navigation

void MessChart::PosInMess_ValueChanged() {}  // the next refresh cycle reads the value

bool MessChart::PosInMess_KeyDown(const std::string&) { return false; }
