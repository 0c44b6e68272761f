#pragma once
// The acquisition chart's pages: the growing file of a run, read through the
// measurement file's value reader while the run appends to the same stream,
// and the run's information fields the chart fills on every refresh.
#include <cstdint>
#include <vector>

#include "chart/ChartPageSource.h"
#include "platform/fw.h"

class RunPageSource : public ChartPageSource {
 public:
  // The acquisition window's own controls the chart works with; the window
  // sets them when it creates its controls.
  fw::Slider* HorizSlider = nullptr;
  fw::EditField* StMesswert = nullptr;
  fw::EditField* StAnzMesswerte = nullptr;
  fw::EditField* StAnzMesswerte1 = nullptr;
  fw::EditField* StPosition = nullptr;
  fw::EditField* StWertebereich1 = nullptr;
  fw::EditField* txtMessreiheNr = nullptr;

  // The page length slider.
  void Horiz_ValueChanged(MessChart& chart);

  // The newest page up to the data end (the stream position, where the run
  // appends); without a serial port none, the window closes.
  bool ReadPage(MessChart& chart) override;
  int32_t TraceCount() const override { return 1; }
  int32_t LastIndex(const MessChart& chart) const override;
  double Value(const MessChart& chart, int32_t t, int32_t k) const override;
  bool Framed() const override { return true; }
  void LabelInput(const MessChart&, chart::XLabelInput&) const override {}
  void PageScaled(const MessChart&) override {}
  void BeforeTrace(fw::Graphics&, int32_t) const override {}
  bool Selected(int32_t) const override { return false; }
  // The current value and the unit beside the trace.
  void AfterTrace(const MessChart& chart, fw::Graphics& g, int32_t t) const override;
  void AfterTraces(fw::Graphics&) const override {}
  void ShowInformation(MessChart& chart, fw::Graphics& g) override;
  // "Aktuell": the value as the chart shows it.
  void ShowCurrentValue(const MessChart& chart, float value) const;

 private:
  std::vector<float> read_;  // kept between refreshes, so a page allocates once
};
