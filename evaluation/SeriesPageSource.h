#pragma once
// The evaluation chart's pages: the loaded series of a file, one trace each,
// read through the measurement file's value reader from the stream an export
// may be reading at the same time; the page statistics of the selected
// series, the page length popup, go to position and the auto-scroll.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/ChartPageSource.h"
#include "platform/fw.h"

class SeriesPageSource : public ChartPageSource {
 public:
  // The evaluation window's own controls the chart works with; the window
  // sets them when it creates its controls.
  fw::PopupMenu* HorizPopup = nullptr;
  fw::PopupMenu* POP_Messreihe = nullptr;
  fw::EditField* MinMax_Ber = nullptr;
  fw::EditField* StGradient1 = nullptr;
  fw::EditField* GehZu = nullptr;
  fw::Timer* Timer2 = nullptr;

  // --- navigation
  void Horiz_Change(MessChart& chart);  // the page length popup
  // Go to position: the next page holds the value typed (it starts there,
  // or it is the last full page), and the position control stands at the
  // position nearest to it, from which paging goes on.
  bool GehZu_KeyDown(MessChart& chart, const std::string& key);
  // The position control moved: its own page again.
  void PosInMess_ValueChanged(MessChart& chart);
  bool GraphCanvas_MouseDown(MessChart& chart, int x, int y);
  void Timer2_Action(MessChart& chart);
  // A new file: no value gone to yet.
  void ForgetGoTo() { goneTo_.reset(); }

  // The page of every series at the position control's page start (or at
  // the value gone to), into Module1::Messreihen; rows past a series' end
  // stay zeros.
  bool ReadPage(MessChart& chart) override;
  int32_t TraceCount() const override;
  int32_t LastIndex(const MessChart& chart) const override;
  double Value(const MessChart& chart, int32_t t, int32_t k) const override;
  bool Framed() const override { return false; }
  void LabelInput(const MessChart& chart, chart::XLabelInput& in) const override;
  // The page statistics of the selected series into MinMax_Ber and
  // StGradient1; empty without a number of it on the page.
  void PageScaled(const MessChart& chart) override;
  void BeforeTrace(fw::Graphics& g, int32_t t) const override;
  bool Selected(int32_t t) const override;
  void AfterTrace(const MessChart&, fw::Graphics&, int32_t) const override {}
  void AfterTraces(fw::Graphics& g) const override;
  // The page line "Start: ..." at the lower right of the picture.
  void ShowInformation(MessChart& chart, fw::Graphics& g) override;

 private:
  // The page start of the chart's position control now.
  int32_t PageStart(const MessChart& chart);

  // The value gone to, while the position control stands where going there
  // put it.
  struct GoneTo {
    int32_t value = 0, position = 0;
  };
  std::optional<GoneTo> goneTo_;
  std::vector<float> read_;  // kept between refreshes, so a page allocates once
};
