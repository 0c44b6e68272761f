/*
 * Supplies the acquisition chart with its current page from the file a run is still appending to.
 * ReadPage takes the stream position as the data end, loads the page into the chart's Messbuffer
 * and records positions and the newest value in the chart. The other methods use that state, so
 * ReadPage has to come first in a refresh.
 */
#include "acquisition/RunPageSource.h"

#include <algorithm>

#include "acquisition/Messfile.h"
#include "chart/ChartMath.h"
#include "chart/MessChart.h"
#include "shell/globals/Module1.h"

void RunPageSource::Horiz_ValueChanged(MessChart& chart) {
  if (HorizSlider) chart.Messbuff_akt = HorizSlider->Value();
}

bool RunPageSource::ReadPage(MessChart& m) {
  if (Module1::ComNotExist) return false;
  // Without an open stream the chart keeps its previous page, and true still lets it go on.
  if (!m.Messtream || !m.Messtream->IsOpen()) return true;
  fw::BinaryStream& stream = *m.Messtream;
  const int64_t end = stream.Position();  // the end of the data
  m.Messlenght = static_cast<int32_t>(std::clamp<int64_t>(end, 0, INT32_MAX));
  const int64_t n = acquisition::ValuesBefore(m.Messtream_start_pos, end);
  const int32_t pos = m.chart.PosInMess ? m.chart.PosInMess->Value() : 1000;
  const chart::AcqPage page = chart::AcquisitionPage(n, m.Messbuff_akt, pos);
  // These positions count values from the start of the file, header included, so data starting at
  // byte 64 begins at position 16.
  const chart::AcqShownPage shown = chart::AcqFilePositions(page, acquisition::FilePosition(m.Messtream_start_pos));
  m.Akt_StartWert_Pos = static_cast<int32_t>(std::min<int64_t>(shown.start, INT32_MAX));
  m.Akt_EndWert_Pos = static_cast<int32_t>(std::min<int64_t>(shown.end, INT32_MAX));
  // Exactly the values read: a short page leaves no element unfilled.
  m.Messbuffer.Redim(static_cast<int32_t>(std::max<int64_t>(page.count, 1) - 1));
  // Redim takes the upper index, so an empty page still has element 0. It is set to zero here, and
  // AktWert keeps its earlier value.
  if (page.count == 0) {
    m.Messbuffer(0) = 0;
    return true;
  }
  // The reader puts the position back at the data end, where the run goes on.
  if (!acquisition::ReadValues(stream, acquisition::ValueOffset(m.Messtream_start_pos, page.first), page.count, read_))
    read_.assign(static_cast<size_t>(page.count), 0.0f);
  for (int32_t e = 0; e < page.count; ++e) m.Messbuffer(e) = read_[static_cast<size_t>(e)];
  // read_ can't be empty here: it holds page.count values, or as many zeros after a failed read.
  m.AktWert = read_.back();
  return true;
}

int32_t RunPageSource::LastIndex(const MessChart& m) const { return m.Messbuffer.UBound(); }

// An index outside the page gives 0.0 instead of reaching past the buffer. The trace number is
// ignored because there is one trace.
double RunPageSource::Value(const MessChart& m, int32_t, int32_t k) const {
  return m.Messbuffer.Has(k) ? m.Messbuffer(k) : 0.0;
}

void RunPageSource::AfterTrace(const MessChart& m, fw::Graphics& g, int32_t) const {
  // Takes the number from the field that ShowCurrentValue fills, so the drawn text and the field
  // agree.
  const std::string unitText = fw::Trim(StMesswert ? StMesswert->Text() : "") + " " + Module1::Mess_Einheit;
  g.DrawString(unitText, m.X_pos_max - 80, fw::CInt(m.Y_pos_max / 7.0));
}

void RunPageSource::ShowCurrentValue(const MessChart& m, float value) const {
  if (StMesswert) StMesswert->SetText(fw::Str(static_cast<double>(value) * m.MulEinheit));
}

void RunPageSource::ShowInformation(MessChart& m, fw::Graphics&) {
  auto set = [](fw::EditField* f, const std::string& t) {
    if (f) f->SetText(t);
  };
  // Uses the value and length ReadPage stored, not the live stream, so the fields describe the
  // page on display.
  ShowCurrentValue(m, m.AktWert);
  set(StAnzMesswerte,
      fw::Str(static_cast<int32_t>(
          std::min<int64_t>(acquisition::ValuesBefore(m.Messtream_start_pos, m.Messlenght), INT32_MAX))));
  set(StPosition, fw::Str(m.Akt_StartWert_Pos));
  set(StWertebereich1, fw::Str(m.Messbuff_akt));
  set(txtMessreiheNr, fw::Str(Module1::MessreihenPos.UBound()));
  m.d = fw::Date::Now();
  set(StAnzMesswerte1, chart::ClockText(m.d));
}
