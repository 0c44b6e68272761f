#pragma once
// The chart's arithmetic, apart from any window: page computation of both
// page readers, y scale and label positions, x labels, page statistics, the
// trace's column -> index -> y mapping, go to position and the auto-scroll
// state machine. All of it is plain and fast, so the windows' handlers stay
// thin and the rules can be checked directly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/graphics.h"
#include "platform/runtime/date.h"

namespace chart {

// Page lengths and grid square sizes below 1 would make loops endless or
// divide by zero; the chart treats such a page length as 1.
int32_t SafePageLength(int32_t pageLength);

// --- acquisition page
//
// The page reader counts value indices of the run, value 0 being its first.
// What the user reads - the page start field and the x labels - counts file
// positions instead (the file in values from its start), so the first value
// of a run (at byte 64) is number 16. Bytes become values in the caller,
// through the measurement file's layout (acquisition/Messfile.h), which
// links this library and so can't be included here.

struct AcqPage {
  int64_t first = 0;  // value index of the page's first value
  int64_t last = 0;   // value index of the page's last value
  int64_t count = 0;  // values to read, first .. last; 0 when the run holds none
};

// The page's start and end as the chart shows them: file positions of its
// first and last value. A page without values starts at the first value's
// position and ends at 0, so it has no x labels.
struct AcqShownPage {
  int64_t start = 0, end = 0;
};
// firstPosition: the file position of the run's first value.
AcqShownPage AcqFilePositions(const AcqPage& page, int64_t firstPosition);

// n values in the file, page length a (a full page holds a + 1 values),
// position control value pos (1000 = the page ends with the newest value,
// smaller values reach back in per mille of the stretch before it).
AcqPage AcquisitionPage(int64_t n, int32_t pageLength, int32_t pos);

// --- evaluation page
//
// The position control's first position starts the page at the first value,
// its last at the last full page (the one that ends with the longest series'
// last value), and the positions between share the starts between evenly:
// start = CInt((pos - first) / (last - first) * LastPageStart), one step of
// LastPageStart / 999 values per position on a scroll bar of 1 .. 1000.

struct EvalPage {
  int32_t f = 0;      // value index of the page's first value
  int32_t count = 0;  // last index of the page table (indices 0 .. count)
};

// The positions of the position control.
struct PositionRange {
  int32_t first = 1, last = 1000;
};

// The start of the last full page (pageLength + 1 values) of the longest
// series; 0 when the series is no longer than one page.
int32_t LastPageStart(int32_t longest, int32_t pageLength);
// The page start of position pos (outside the range: its nearer end).
int32_t EvalPageStart(int32_t longest, int32_t pageLength, PositionRange range, int32_t pos);
// A position whose page start lies nearest to start (of those, the one
// nearest the even spread's inverse).
int32_t NearestPosition(int32_t start, int32_t longest, int32_t pageLength, PositionRange range);
// The page that starts at value index f.
EvalPage EvaluationPage(int32_t longest, int32_t pageLength, int32_t f);

// How many leading page indices 0 .. count hold real values of a series of
// seriesValues values, on a page that starts at value index f. The rest of
// the row is padding.
int32_t RealValuesOnPage(int64_t seriesValues, int32_t f, int32_t count);

// --- y scale and labels

struct Label {
  std::string text;
  int x = 0, y = 0;
  friend bool operator==(const Label&, const Label&) = default;
};

// The scale bound E from the largest absolute page value b.
int32_t ScaleBound(float b);
// Pixels per value unit: half the chart height over E.
float YScalar(int32_t yPosMax, int32_t e);
// The four y labels; none when E is 2 or less.
std::vector<Label> YLabels(int32_t e, int32_t yPosMax, int32_t s);

// --- x labels

struct XLabelInput {
  bool evaluation = false;
  int32_t start = 0;    // Akt_StartWert_Pos
  int32_t end = 0;      // Akt_EndWert_Pos
  int32_t f = 0;        // evaluation: page start from the scroll bar
  int32_t squares = 0;  // X_Achse_AnzSquares
  int32_t bauds = 1;    // Bauds2X_koord
  int32_t s = 15;       // grid square size
  int32_t yPosMax = 0;
};
std::vector<Label> XLabels(const XLabelInput& in);

// --- page statistics of one series

struct PageStats {
  bool any = false;  // the page holds at least one number (not NaN) of the series
  float min = 0, max = 0;
  int32_t minPos = 0, maxPos = 0;
  float step = 0, stepPos = 0;
};

// Extremes and largest neighbour step over the n real values v[0 .. n-1] of
// one series, the first of them at value index p0. Minimum and maximum start
// from the first number among them, with its position, and take in every
// value up to the last; a NaN takes part in nothing. A 0 among them is a real
// value like any other: padding past a series' end never reaches here.
PageStats ComputePageStats(const float* v, int32_t n, int32_t p0);
std::string MinMaxText(const PageStats& st, int32_t unitFactor);
std::string GradientText(const PageStats& st);

// --- traces

// Page index shown by pixel column x.
int32_t TraceIndex(int32_t x, float ppv);
// Row of a page value: 0.9 times its integer, scaled, positive values above
// the zero line at mid.
int32_t TraceY(double value, float yScalar, double mid);
// Colour of series i; none from index 11 on (those keep the current colour).
std::optional<fw::Color> SeriesColor(int32_t i);
// HH:MM:SS with leading zeros.
std::string ClockText(const fw::Date& d);

// --- navigation

// Go to position: the value index typed into the go-to field, when the key
// is Return and the text begins with a number (Val's) naming a value of the
// longest series (0 .. longest - 1, rounded to a whole index); otherwise
// nothing.
std::optional<int32_t> GoToValue(const std::string& text, const std::string& key, int32_t longest);

enum class ScrollTimer { Keep, Start, Stop };
struct ScrollClick {
  float save_scroll = 0;
  ScrollTimer timer = ScrollTimer::Keep;
};
// A click at x on a canvas of the given width; the middle column counts as the
// left half.
ScrollClick AutoScrollClick(float saveScroll, int32_t x, int32_t canvasWidth);
// The position one auto-scroll step asks for (before the control clamps it).
int32_t AutoScrollTarget(int32_t value, float saveScroll);
// Auto-scroll ends when the position stands at either end.
bool AutoScrollEnds(int32_t value, int32_t posMin, int32_t posMax);

}  // namespace chart
