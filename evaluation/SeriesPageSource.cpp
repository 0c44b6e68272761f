/*
 * Feeds the evaluation chart one page of the loaded series at a time. The navigation handlers only
 * change the page length, the position control, the value gone to or the scroll state; ReadPage
 * turns these into a page start and fills Module1::Messreihen from the stream. It leaves the
 * page's start and count in Akt_StartWert_Pos and Akt_EndWert_Pos, from which labels, statistics
 * and the page line work, so it has to run before them in a refresh.
 */
#include "evaluation/SeriesPageSource.h"

#include <algorithm>

#include "acquisition/Messfile.h"
#include "chart/ChartMath.h"
#include "chart/MessChart.h"
#include "shell/globals/Module1.h"

namespace {

const fw::Color kBlack{0, 0, 0};

// Guards the reads of both tables: with 3 series 0 to 2 can pass, while 3 and the -1 of a missing
// selection are refused.
bool HasSeries(int32_t i) {
  return i >= 0 && i < Module1::MessreihenAnz && Module1::Messreihen_Start.Has(i) && Module1::Messreihen_Stop.Has(i);
}

chart::PositionRange RangeOf(const fw::RangeControl& pos) { return {pos.Minimum(), pos.Maximum()}; }

}  // namespace

// --- navigation

void SeriesPageSource::Horiz_Change(MessChart& m) {
  if (HorizPopup) m.Messbuff_akt = fw::CInt(fw::Val(HorizPopup->Text()));
}

bool SeriesPageSource::GehZu_KeyDown(MessChart& m, const std::string& key) {
  fw::RangeControl* pos = m.chart.PosInMess;
  if (!GehZu || !pos) return false;
  const auto value = chart::GoToValue(GehZu->Text(), key, m.MessreihenMaxWertanz);
  // Without a value nothing moves, and an earlier value gone to stays in force.
  if (!value) return false;
  const int32_t start = std::min(*value, chart::LastPageStart(m.MessreihenMaxWertanz, m.Messbuff_akt));
  // Moving the control forgets an earlier value gone to; this one is kept after.
  pos->SetValue(chart::NearestPosition(start, m.MessreihenMaxWertanz, m.Messbuff_akt, RangeOf(*pos)));
  // Keeps the value as typed, not the limited start, so PageStart can limit it anew for another
  // page length. The position is read back from the control, because PageStart compares it with
  // what the control holds.
  goneTo_ = GoneTo{*value, pos->Value()};
  return false;
}

void SeriesPageSource::PosInMess_ValueChanged(MessChart& m) {
  goneTo_.reset();
  m.PosInMess_ValueChanged();
}

bool SeriesPageSource::GraphCanvas_MouseDown(MessChart& m, int x, int) {
  const int width = m.chart.GraphCanvas ? m.chart.GraphCanvas->Width() : m.X_pos_max;
  const chart::ScrollClick click = chart::AutoScrollClick(m.save_scroll, x, width);
  fw::Timer* t = Timer2;
  if (click.timer == chart::ScrollTimer::Start && t) {
    t->SetEnabled(true);
    t->SetMode(2);
    t->SetPeriod(1000);
  }
  // The new scroll state is kept even without a timer, since the next click is judged by it.
  m.save_scroll = click.save_scroll;
  if (click.timer == chart::ScrollTimer::Stop && t) {
    t->SetPeriod(0);
    t->SetEnabled(false);
  }
  return false;
}

void SeriesPageSource::Timer2_Action(MessChart& m) {
  if (!m.chart.PosInMess) return;
  fw::RangeControl& p = *m.chart.PosInMess;
  p.SetValue(chart::AutoScrollTarget(p.Value(), m.save_scroll));
  // Tests the position the control holds after the move, not the target it was given.
  if (chart::AutoScrollEnds(p.Value(), p.Minimum(), p.Maximum())) {
    m.save_scroll = 0;
    if (Timer2) Timer2->SetEnabled(false);
  }
}

// --- page

int32_t SeriesPageSource::PageStart(const MessChart& m) {
  const fw::RangeControl* pos = m.chart.PosInMess;
  if (!pos) return 0;
  // Also catches a control that moved without PosInMess_ValueChanged being called; a stale value
  // would otherwise hold the page in place.
  if (goneTo_ && goneTo_->position != pos->Value()) goneTo_.reset();
  // The value gone to starts the page, or the last full page holds it, also
  // after the page length changed.
  if (goneTo_) return std::min(goneTo_->value, chart::LastPageStart(m.MessreihenMaxWertanz, m.Messbuff_akt));
  return chart::EvalPageStart(m.MessreihenMaxWertanz, m.Messbuff_akt, RangeOf(*pos), pos->Value());
}

bool SeriesPageSource::ReadPage(MessChart& m) {
  // Without an open stream the table and the page fields keep their last contents.
  if (!m.Messtream || !m.Messtream->IsOpen()) return true;
  fw::BinaryStream& stream = *m.Messtream;
  const chart::EvalPage page = chart::EvaluationPage(m.MessreihenMaxWertanz, m.Messbuff_akt, PageStart(m));
  const int32_t series = std::max(0, Module1::MessreihenAnz);
  // Sized before the loop, so a series that is skipped or can't be read shows zeros instead of an
  // earlier page.
  Module1::Messreihen.Redim(series, page.count);
  m.Akt_EndWert_Pos = page.count;
  m.Akt_StartWert_Pos = page.f;
  for (int32_t i = 0; i < series; ++i) {
    if (!HasSeries(i)) continue;
    const int64_t start = Module1::Messreihen_Start(i);
    const int32_t real =
        chart::RealValuesOnPage(acquisition::ValuesThrough(start, Module1::Messreihen_Stop(i)), page.f, page.count);
    if (real <= 0) continue;  // the row stays zeros
    // The reader puts the position back, where an export goes on reading.
    if (!acquisition::ReadValues(stream, acquisition::ValueOffset(start, page.f), real, read_)) continue;
    // With real = 50 on a page of 100, columns 0 to 49 are filled and the later ones stay zero.
    for (int32_t b = 0; b < real; ++b) Module1::Messreihen(i, b) = read_[static_cast<size_t>(b)];
  }
  return true;
}

int32_t SeriesPageSource::TraceCount() const { return Module1::MessreihenAnz; }

int32_t SeriesPageSource::LastIndex(const MessChart& m) const { return m.Akt_EndWert_Pos; }

double SeriesPageSource::Value(const MessChart&, int32_t t, int32_t k) const {
  return static_cast<double>(Module1::Messreihen.Get(t, k));
}

void SeriesPageSource::LabelInput(const MessChart& m, chart::XLabelInput& in) const {
  in.evaluation = true;
  in.f = m.Akt_StartWert_Pos;  // the page the reader read in this refresh
}

void SeriesPageSource::PageScaled(const MessChart& m) {
  if (!MinMax_Ber || !StGradient1) return;
  const int32_t s = POP_Messreihe ? POP_Messreihe->ListIndex() : -1;
  chart::PageStats st;
  if (m.Akt_EndWert_Pos > 0 && HasSeries(s)) {
    const int32_t real =
        chart::RealValuesOnPage(acquisition::ValuesThrough(Module1::Messreihen_Start(s), Module1::Messreihen_Stop(s)),
                                m.Akt_StartWert_Pos, m.Akt_EndWert_Pos);
    // Only the real values are copied: the zeros behind a series' end would pass for a minimum in
    // a series of positive values.
    std::vector<float> v(static_cast<size_t>(std::max(real, 0)));
    for (int32_t j = 0; j < real; ++j) v[static_cast<size_t>(j)] = Module1::Messreihen.Get(s, j);
    st = chart::ComputePageStats(v.data(), real, m.Akt_StartWert_Pos);
  }
  // No selected series, or no number of it on this page: nothing to show.
  MinMax_Ber->SetText(st.any ? chart::MinMaxText(st, m.MulEinheit) : "");
  StGradient1->SetText(st.any ? chart::GradientText(st) : "");
}

void SeriesPageSource::BeforeTrace(fw::Graphics& g, int32_t t) const {
  // A trace without a colour of its own is drawn in the one set before it.
  if (auto c = chart::SeriesColor(t)) g.SetForeColor(*c);
}

bool SeriesPageSource::Selected(int32_t t) const { return POP_Messreihe && POP_Messreihe->ListIndex() == t; }

void SeriesPageSource::AfterTraces(fw::Graphics& g) const { g.SetForeColor(kBlack); }

void SeriesPageSource::ShowInformation(MessChart& m, fw::Graphics& g) {
  const double s = Module1::widthSquares_def;
  // Start 200, page length 100 and 40 values on the page give "Start: 200:100(40)".
  const std::string line = "Start: " + fw::Str(m.Akt_StartWert_Pos) + ":" + fw::Str(m.Messbuff_akt) + "(" +
                           fw::Str(m.Akt_EndWert_Pos) + ")";
  g.DrawString(line, fw::CInt(m.X_pos_max - 10 * s), fw::CInt(m.Y_pos_max - s));
}
