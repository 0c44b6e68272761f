#pragma once
// Where the chart's pages come from and what a page shows besides the grid,
// the scale and the traces: the growing file of a run (acquisition) or the
// loaded series of a file (evaluation). Each window gives its chart one and
// keeps in it the controls only that window has.
#include <cstdint>

#include "chart/ChartMath.h"
#include "platform/fw.h"

class MessChart;

class ChartPageSource {
 public:
  virtual ~ChartPageSource() = default;

  // Reads the page that the chart's position and page length ask for from
  // the chart's stream and sets the chart's page fields. A reader seeks,
  // reads and puts the stream position back in one stretch without
  // yielding, so neither a run's appends nor an export reading the same
  // stream can find the position moved. False when this machine cannot
  // show the page at all; the chart then closes its window.
  virtual bool ReadPage(MessChart& chart) = 0;

  // The page read last: its traces, the last index of each and value k of
  // trace t (k from 0 to the last index).
  virtual int32_t TraceCount() const = 0;
  virtual int32_t LastIndex(const MessChart& chart) const = 0;
  virtual double Value(const MessChart& chart, int32_t t, int32_t k) const = 0;

  // The black frame round the grid.
  virtual bool Framed() const = 0;
  // What the x labels count from.
  virtual void LabelInput(const MessChart& chart, chart::XLabelInput& in) const = 0;
  // At the scale step of every refresh, also of a page without values: what
  // the page shows of itself besides the scale (a page without values shows
  // nothing of an earlier one).
  virtual void PageScaled(const MessChart& chart) = 0;

  // Around each trace: its colour and whether it is the selected one (drawn
  // bold), what follows it, and what follows the last one.
  virtual void BeforeTrace(fw::Graphics& g, int32_t t) const = 0;
  virtual bool Selected(int32_t t) const = 0;
  virtual void AfterTrace(const MessChart& chart, fw::Graphics& g, int32_t t) const = 0;
  virtual void AfterTraces(fw::Graphics& g) const = 0;

  // The page information, in the window's fields or on the picture.
  virtual void ShowInformation(MessChart& chart, fw::Graphics& g) = 0;
};
