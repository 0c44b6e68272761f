// The chart in a host window: page readers against real files, the drawing
// steps probed on the chart picture, navigation through the controls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/ChartMath.h"
#include "platform/testing/harness.h"
#include "tests/chart/ChartHost.h"
#include "tests/support/window_calls.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000FF, kPink = 0xFFC0C0, kBlack = 0x000000;

uint32_t Px(int x, int y) { return Module1::GraffBuffer->Pixel(x, y); }

bool Drawn(const std::string& text, int x, int y) {
  for (const fw::DrawnString& s : Module1::GraffBuffer->GetGraphics().DrawnStrings())
    if (s.text == text && s.x == x && s.y == y) return true;
  return false;
}

std::vector<float> Ramp(int n, float base = 0) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(base + static_cast<float>(k));
  return v;
}

class ChartTest : public fw::testing::Harness {
 protected:
  // The chart needs none of the shell's windows.
  InstalledWindowCalls<RecordingWindowCalls> windowCalls_;

  void SetUp() override {
    Harness::SetUp();
    Module1::InitializeGlobals();
    Module1::widthSquares_def = 15;
    fw::Graphics::SetRecordStrings(true);
  }
  void TearDown() override {
    for (fw::Window* w : {static_cast<fw::Window*>(fw::OpenInstance<AcqHost>()),
                          static_cast<fw::Window*>(fw::OpenInstance<EvalHost>())})
      if (w) w->Close();
    Pump();
    Harness::TearDown();
  }

  // An acquisition run on a file holding the given values.
  AcqHost& Acq(const std::vector<float>& values, int pageLength, int pos) {
    AcqHost& w = AcqHost::Get();
    w.Messtream = WriteValueFile(PathIn("run.vek"), values);
    w.Messtream_start_pos = 64;
    w.Messbuff_akt = pageLength;
    w.PosInMess->SetValue(pos);
    w.MessMod = true;
    w.SetBauds2X_koord();
    return w;
  }

  // A loaded file whose series follow each other from byte 64.
  EvalHost& Eval(const std::vector<std::vector<float>>& series, int pageLength, int pos) {
    std::vector<float> all;
    Module1::MessreihenAnz = static_cast<int32_t>(series.size());
    Module1::Messreihen_Start.Redim(Module1::MessreihenAnz - 1);
    Module1::Messreihen_Stop.Redim(Module1::MessreihenAnz - 1);
    EvalHost& w = EvalHost::Get();
    w.MessreihenMaxWertanz = 0;
    for (size_t i = 0; i < series.size(); ++i) {
      const int32_t start = 64 + 4 * static_cast<int32_t>(all.size());
      all.insert(all.end(), series[i].begin(), series[i].end());
      Module1::Messreihen_Start(static_cast<int32_t>(i)) = start;
      Module1::Messreihen_Stop(static_cast<int32_t>(i)) = 64 + 4 * static_cast<int32_t>(all.size()) - 4;
      w.MessreihenMaxWertanz = std::max(w.MessreihenMaxWertanz, static_cast<int32_t>(series[i].size()));
    }
    w.Messtream = WriteValueFile(PathIn("load.vek"), all);
    w.Messlenght = 64 + 4 * static_cast<int32_t>(all.size());
    w.Messbuff_akt = pageLength;
    w.PosInMess->SetValue(pos);
    w.Bauds2X_koord = 1;
    w.FileMod = true;
    for (size_t i = 0; i < series.size(); ++i) w.POP_Messreihe->AddRow(fw::Str(static_cast<int32_t>(i) + 1));
    if (!series.empty()) w.POP_Messreihe->SetListIndex(0);
    return w;
  }
};

// --- page readers

TEST_F(ChartTest, AcquisitionPageTable) {
  struct Row {
    int n, a, pos;
    int first, last, read;  // value indices; read = elements of Messbuffer filled
  };
  // The page start and end count file positions: value 0 lies at byte 64,
  // position 16. A page without values ends at 0.
  const Row rows[] = {
      {0, 20, 1000, 0, 0, 0},       {1, 20, 1000, 0, 0, 1},       {10, 20, 1000, 0, 9, 10},
      {20, 20, 1000, 0, 19, 20},    {25, 20, 1000, 4, 24, 21},    {100, 20, 1000, 79, 99, 21},
      {1020, 20, 1, 1, 21, 21},     {1000, 20, 500, 489, 509, 21}, {100, 0, 1000, 98, 99, 2},
      {100, -5, 1000, 98, 99, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "N=" << r.n << " A=" << r.a << " pos=" << r.pos);
    AcqHost& w = Acq(Ramp(r.n, 1000), r.a, r.pos);
    w.AktWert = -7;
    const int64_t end = w.Messtream->Position();
    w.ReadMesspage();
    EXPECT_EQ(w.Akt_StartWert_Pos, 16 + r.first);
    EXPECT_EQ(w.Akt_EndWert_Pos, r.read == 0 ? 0 : 16 + r.last);
    EXPECT_EQ(w.Messlenght, 64 + 4 * r.n);
    EXPECT_EQ(w.Messtream->Position(), end);  // appends continue at the end of the data
    if (r.read == 0) {
      EXPECT_EQ(w.Messbuffer.UBound(), 0);
      EXPECT_EQ(w.AktWert, -7);  // nothing read: the current value stays
    } else {
      ASSERT_EQ(w.Messbuffer.Count(), r.read);
      EXPECT_EQ(w.Messbuffer(0), 1000 + r.first);
      EXPECT_EQ(w.Messbuffer(r.read - 1), 1000 + r.last);
      EXPECT_EQ(w.AktWert, 1000 + r.last);
    }
    w.Close();
    Pump();
  }
}

TEST_F(ChartTest, EvaluationPageTable) {
  struct Row {
    int l, a, value;
    int f, count;
  };
  // Value 1 starts at the first value, 1000 is the last full page (9979 ..
  // 9999), the values between spread 9979 / 999 apart.
  const Row rows[] = {
      {10000, 20, 1, 0, 20},       {10000, 20, 1000, 9979, 20}, {10000, 20, 999, 9969, 20},
      {10000, 20, 2, 10, 20},      {300, 500, 1, 0, 300},       {300, 500, 1000, 0, 300},
      {10000, 0, 1, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "L=" << r.l << " A=" << r.a << " Value=" << r.value);
    // the longest series, and a short one of 5 values
    EvalHost& w = Eval({Ramp(r.l), Ramp(5, 50000)}, r.a, r.value);
    w.Messtream->SetPosition(12);
    w.ReadMesspage();
    EXPECT_EQ(w.Messtream->Position(), 12);
    EXPECT_EQ(w.Akt_StartWert_Pos, r.f);
    EXPECT_EQ(w.Akt_EndWert_Pos, r.count);
    ASSERT_EQ(Module1::Messreihen.RowUBound(), 2);
    ASSERT_EQ(Module1::Messreihen.ColUBound(), r.count);
    for (int b = 0; b <= r.count; ++b) {
      const int k = r.f + b;
      EXPECT_EQ(Module1::Messreihen(0, b), k < r.l ? k : 0) << b;
      EXPECT_EQ(Module1::Messreihen(1, b), k < 5 ? 50000 + k : 0) << b;
    }
    w.Close();
    Pump();
  }
}

TEST_F(ChartTest, EvaluationWithoutSeriesReadsNothing) {
  EvalHost& w = Eval({}, 20, 1);
  w.MessreihenMaxWertanz = 100;
  w.Messtream->SetPosition(20);
  w.Timer1_Action();
  EXPECT_EQ(w.Messtream->Position(), 20);
  EXPECT_EQ(w.Akt_StartWert_Pos, 0);
  EXPECT_EQ(w.Akt_EndWert_Pos, 20);
}

TEST_F(ChartTest, ShortPageHoldsNoStaleElements) {
  AcqHost& w = Acq(Ramp(100), 20, 1000);
  w.Timer1_Action();
  ASSERT_EQ(w.Messbuffer.Count(), 21);
  // a new run on a file of 3 values: only those 3 are on the page
  w.Messtream = WriteValueFile(PathIn("run2.vek"), {7, 8, 9});
  w.Timer1_Action();
  ASSERT_EQ(w.Messbuffer.Count(), 3);
  EXPECT_EQ(w.Messbuffer(2), 9);
}

TEST_F(ChartTest, RefreshBetweenAppendsKeepsTheFileContiguous) {
  // a page in the middle of the run, so the reader stops short of the end
  AcqHost& w = Acq({}, 20, 300);
  for (int k = 0; k < 300; ++k) {
    w.Messtream->WriteSingle(static_cast<float>(k));
    if (k % 7 == 0) w.Timer1_Action();
  }
  w.Messtream->Close();
  const std::string bytes = ReadFile(PathIn("run.vek"));
  ASSERT_EQ(bytes.size(), 64u + 4 * 300);
  auto in = fw::FolderItem(PathIn("run.vek")).OpenAsBinaryFile(false);
  in->SetPosition(64);
  for (int k = 0; k < 300; ++k) ASSERT_EQ(in->ReadSingle(), static_cast<float>(k)) << k;
}

TEST_F(ChartTest, ExportThreadFindsItsPositionUnmoved) {
  // A cooperative reader that seeks, lets others run, then reads: the
  // refresh cycle running at its yield points must not move the position.
  std::vector<float> a = Ramp(600), b = Ramp(600, 10000);
  EvalHost& w = Eval({a, b}, 500, 1);
  bool wrong = false, done = false;
  fw::Thread t(&w);
  t.Body = [&] {
    for (int k = 0; k < 400; ++k) {
      w.Messtream->SetPosition(64 + 4 * k);
      fw::Yield();
      if (w.Messtream->ReadSingle() != static_cast<float>(k)) wrong = true;
      fw::Yield();
    }
    done = true;
  };
  t.Run();
  Pump();
  for (int i = 0; i < 200 && !done; ++i) {
    w.Timer1_Action();
    Pump();
  }
  EXPECT_TRUE(done);
  EXPECT_FALSE(wrong);
}

TEST_F(ChartTest, NoSerialPortClosesTheAcquisitionWindow) {
  AcqHost& w = Acq(Ramp(50), 20, 1000);
  Module1::ComNotExist = true;
  w.Timer1_Action();
  EXPECT_TRUE(w.closedByChart);
  Pump();
}

// --- grid, frame and empty chart

TEST_F(ChartTest, AcquisitionGridPixels) {
  AcqHost& w = AcqHost::Get();
  w.Timer1_Action();  // no run: grid, axes and labels only
  EXPECT_EQ(Px(22, 155), kWhite);    // square interior
  EXPECT_EQ(Px(100, 300), kWhite);   // square interior below the zero line
  EXPECT_EQ(Px(22, 162), kBlue);     // zero line
  EXPECT_EQ(Px(22, 147), kPink);     // grid line above it
  EXPECT_EQ(Px(22, 12), kPink);      // the last one above
  EXPECT_EQ(Px(22, 312), kPink);     // the last one below
  EXPECT_EQ(Px(30, 155), kPink);     // vertical grid line
  EXPECT_EQ(Px(540, 155), kPink);    // the 37th vertical at x 540
  EXPECT_EQ(Px(15, 155), kBlue);     // y axis
  for (auto [x, y] : {std::pair{0, 100}, {100, 0}, {539, 100}, {100, 321}}) EXPECT_EQ(Px(x, y), kBlack) << x << "," << y;
  EXPECT_EQ(Module1::GraffBuffer->GetGraphics().ForeColor(), fw::RGB(0, 0, 0));
  // the cycle copied the picture onto the canvas
  EXPECT_EQ(w.GraphCanvas->Backing().Pixel(22, 147), kPink);
  EXPECT_EQ(w.GraphCanvas->Backing().Pixel(0, 100), kBlack);
}

TEST_F(ChartTest, EvaluationGridPixelsAndColourAfterEachStep) {
  EvalHost& w = EvalHost::Get();
  fw::Graphics& g = Module1::GraffBuffer->GetGraphics();
  w.DrawsGrid();
  EXPECT_EQ(g.ForeColor(), fw::RGB(0, 0, 255));  // no frame: blue is left set
  EXPECT_EQ(Px(22, 190), kWhite);
  EXPECT_EQ(Px(22, 196), kBlue);
  EXPECT_EQ(Px(22, 181), kPink);
  EXPECT_EQ(Px(22, 1), kPink);
  EXPECT_EQ(Px(22, 391), kPink);
  EXPECT_EQ(Px(525, 100), kPink);   // the 36th vertical
  EXPECT_EQ(Px(529, 100), kWhite);  // no frame on the right
  EXPECT_EQ(Px(0, 100), kPink);     // the left edge is a grid line, no frame
  EXPECT_EQ(Px(15, 100), kBlue);
  w.Y_koordDraws();  // empty page: sets nothing
  EXPECT_EQ(g.ForeColor(), fw::RGB(0, 0, 255));
  w.X_koordDraws();  // black also without labels
  EXPECT_EQ(g.ForeColor(), fw::RGB(0, 0, 0));
}

TEST_F(ChartTest, CanvasPaintDrawsTheEmptyChart) {
  EvalHost& w = EvalHost::Get();
  fw::Picture pic(530, 392);
  w.GraphCanvas_Paint(pic.GetGraphics());
  EXPECT_EQ(pic.Pixel(22, 190), kWhite);
  EXPECT_EQ(pic.Pixel(22, 196), kBlue);
  EXPECT_EQ(pic.Pixel(22, 181), kWhite);  // no grid
  EXPECT_EQ(pic.Pixel(0, 100), kBlack);
  EXPECT_EQ(pic.Pixel(528, 100), kBlack);
}

TEST_F(ChartTest, SquareSizeBelowOneDrawsNoGridAndEnds) {
  Module1::widthSquares_def = 0;
  AcqHost& w = Acq(Ramp(100), 20, 1000);
  w.Timer1_Action();
  EXPECT_EQ(Px(22, 147), kWhite);
  EXPECT_EQ(Px(22, 162), kBlue);
}

// --- labels, traces, page information

TEST_F(ChartTest, AcquisitionLabelsTraceAndInformation) {
  std::vector<float> v(21, 5.0f);
  v[3] = 6.2f;  // E = 7
  Module1::Mess_Einheit = "µT";
  Module1::MessreihenPos.Reset();
  Module1::MessreihenPos.AppendSpare(64);
  fw::Date d;
  d.Year = 2024, d.Month = 3, d.Day = 1, d.Hour = 14, d.Minute = 7, d.Second = 59;
  SetNow(d);
  AcqHost& w = Acq(v, 20, 1000);
  w.Timer1_Action();
  EXPECT_TRUE(Drawn("3.5", 15, 94));
  EXPECT_TRUE(Drawn("7", 15, 34));
  EXPECT_TRUE(Drawn("-3.5", 15, 230));
  EXPECT_TRUE(Drawn("-7", 15, 297));
  EXPECT_FLOAT_EQ(w.Y_Scalar, 161.5f / 7);
  EXPECT_TRUE(Drawn("5 µT", 461, 46));  // the current value, the newest one
  // the constant 5 shows at CInt(-CInt(4.5) * Y_Scalar + 161.5)
  const int row = fw::CInt(-4 * static_cast<double>(w.Y_Scalar) + 161.5);
  EXPECT_EQ(Px(300, row), kBlack);
  EXPECT_NE(Px(300, row + 3), kBlack);
  EXPECT_EQ(w.StMesswert->Text(), "5");
  EXPECT_EQ(w.StAnzMesswerte->Text(), "21");
  EXPECT_EQ(w.StPosition->Text(), "16");  // the first value of the run, as a file position
  // Its label stands at the left edge: "16" three pixels left of grid line 1.
  EXPECT_TRUE(Drawn("16", 12, 160));
  EXPECT_EQ(w.StWertebereich1->Text(), "20");
  EXPECT_EQ(w.txtMessreiheNr->Text(), "1");
  EXPECT_EQ(w.StAnzMesswerte1->Text(), "14:07:59");
}

TEST_F(ChartTest, AcquisitionTraceKeepsTheColourSetBefore) {
  AcqHost& w = Acq(std::vector<float>(21, 5.0f), 20, 1000);
  w.ReadMesspage();
  w.DrawsGrid();
  EXPECT_EQ(Module1::GraffBuffer->GetGraphics().ForeColor(), fw::RGB(0, 0, 0));  // the frame is drawn last
  w.Y_koordDraws();
  Module1::GraffBuffer->GetGraphics().SetForeColor(fw::RGB(250, 0, 0));
  w.MessDraws();
  const int row = fw::CInt(-4 * static_cast<double>(w.Y_Scalar) + 161.5);
  EXPECT_EQ(Px(300, row), 0xFA0000u);
}

TEST_F(ChartTest, EmptyRunDrawsNoTrace) {
  AcqHost& w = Acq({}, 20, 1000);
  w.Timer1_Action();
  EXPECT_EQ(w.StMesswert->Text(), "0");
  EXPECT_EQ(w.StAnzMesswerte->Text(), "0");
  for (const fw::DrawnString& s : Module1::GraffBuffer->GetGraphics().DrawnStrings())
    EXPECT_EQ(s.text.find("µT"), std::string::npos);
  EXPECT_EQ(Px(302, 100), kWhite);
}

TEST_F(ChartTest, TwelveSeriesColoursBoldAndPageLine) {
  // series i constant at 10 * (i - 6): one row per series
  std::vector<std::vector<float>> s;
  for (int i = 0; i < 12; ++i) s.push_back(std::vector<float>(30, static_cast<float>(10 * (i - 6))));
  EvalHost& w = Eval(s, 20, 1);
  w.POP_Messreihe->SetListIndex(2);
  w.Timer1_Action();
  const double mid = 196;
  auto rowOf = [&](int i) { return chart::TraceY(10.0 * (i - 6), w.Y_Scalar, mid); };
  EXPECT_EQ(Px(300, rowOf(11)), 0x3296C8u);  // series 11 keeps series 10's colour
  EXPECT_EQ(Px(300, rowOf(10)), 0x3296C8u);
  EXPECT_EQ(Px(300, rowOf(1)), 0xFA0000u);
  EXPECT_EQ(Px(300, rowOf(2)), 0x00FA00u);
  EXPECT_EQ(Px(300, rowOf(2) + 1), 0x00FA00u);  // bold second line
  EXPECT_NE(Px(300, rowOf(1) + 1), 0xFA0000u);
  EXPECT_EQ(Module1::GraffBuffer->GetGraphics().ForeColor(), fw::RGB(0, 0, 0));
  EXPECT_TRUE(Drawn("Start: 0:20(20)", 380, 377));
  // page statistics of the chosen series (constant -40 over 21 values)
  EXPECT_EQ(w.MinMax_Ber->Text(), "-40(0)/-40(0)");
  EXPECT_EQ(w.StGradient1->Text(), "0(0)");
}

TEST_F(ChartTest, StatisticsSkipTheZerosPastTheEnd) {
  // the chosen series has 3 negative values, the page holds 21 indices
  EvalHost& w = Eval({Ramp(100, 1), {-5, -2, -9}}, 20, 1);
  w.POP_Messreihe->SetListIndex(1);
  w.Timer1_Action();
  EXPECT_EQ(w.MinMax_Ber->Text(), "-9(2)/-2(1)");
  EXPECT_EQ(w.StGradient1->Text(), "7(3)");
  // a page past the series' end: nothing to show
  w.PosInMess->SetValue(500);
  w.Timer1_Action();
  EXPECT_EQ(w.MinMax_Ber->Text(), "");
  EXPECT_EQ(w.StGradient1->Text(), "");
}

// A page without values shows no figures of the page before it.
TEST_F(ChartTest, AnEmptyPageShowsNoStatistics) {
  EvalHost& w = Eval({Ramp(100, 1)}, 20, 1);
  w.Timer1_Action();
  ASSERT_EQ(w.MinMax_Ber->Text(), "1(0)/21(20)");
  w.MessreihenMaxWertanz = 0;  // a file without values
  w.Timer1_Action();
  ASSERT_EQ(w.Akt_EndWert_Pos, 0);
  EXPECT_EQ(w.MinMax_Ber->Text(), "");
  EXPECT_EQ(w.StGradient1->Text(), "");
}

TEST_F(ChartTest, HugeAndNonFiniteValuesDrawSafely) {
  const float inf = std::numeric_limits<float>::infinity();
  AcqHost& w = Acq({3e38f, -3e38f, std::nanf(""), inf, -inf, 1, 2, 3}, 20, 1000);
  w.Timer1_Action();
  EXPECT_EQ(w.Y_Scalar, chart::YScalar(323, INT32_MAX));
  w.Close();
  Pump();
  EvalHost& e = Eval({{3e38f, std::nanf(""), -inf, 4}}, 20, 1);
  e.Timer1_Action();
  EXPECT_EQ(e.Y_Scalar, chart::YScalar(392, INT32_MAX));
}

// --- navigation

TEST_F(ChartTest, PageLengthControls) {
  AcqHost& a = AcqHost::Get();
  Drag(a.Horiz, 5);
  EXPECT_EQ(a.Messbuff_akt, 5);
  a.Close();
  Pump();
  EvalHost& e = EvalHost::Get();
  e.HorizPopup->SetListIndex(99);
  EXPECT_EQ(e.Messbuff_akt, 100);
}

TEST_F(ChartTest, GoToPositionOneAndTwoSeries) {
  EvalHost& w = Eval({Ramp(200)}, 20, 1);
  w.GehZu->SetText("50");
  Key(w.GehZu, fw::Chr(13));
  // The position whose page starts nearest: 1 + 50 / 179 * 999 gives 280,
  // whose page starts at 279 / 999 * 179 = 50.
  EXPECT_EQ(w.PosInMess->Value(), 280);
  w.Timer1_Action();
  EXPECT_EQ(w.Akt_StartWert_Pos, 50);
  // Near the end the last full page holds it.
  w.GehZu->SetText("190");
  Key(w.GehZu, fw::Chr(13));
  EXPECT_EQ(w.PosInMess->Value(), 1000);
  w.Timer1_Action();
  EXPECT_EQ(w.Akt_StartWert_Pos, 179);
  EXPECT_EQ(w.Akt_EndWert_Pos, 20);
  w.Close();
  Pump();

  EvalHost& t = Eval({Ramp(1000), Ramp(1000, 5000)}, 20, 1);
  t.GehZu->SetText("500");
  Key(t.GehZu, "a");  // other keys do nothing
  EXPECT_EQ(t.PosInMess->Value(), 1);
  Key(t.GehZu, fw::Chr(13));
  t.Timer1_Action();
  EXPECT_EQ(t.Akt_StartWert_Pos, 500);
  EXPECT_EQ(Module1::Messreihen(1, 0), 5500);
}

// On a file whose positions lie many values apart the page starts at the
// value gone to all the same, also after the page length changed; moving the
// position control pages on from the position shown.
TEST_F(ChartTest, GoToPositionBetweenTwoPositions) {
  EvalHost& w = Eval({Ramp(100000)}, 20, 1);
  w.GehZu->SetText("50003");
  Key(w.GehZu, fw::Chr(13));
  const int32_t q = w.PosInMess->Value();
  w.Timer1_Action();
  EXPECT_EQ(w.Akt_StartWert_Pos, 50003);
  EXPECT_EQ(Module1::Messreihen(0, 0), 50003);
  w.HorizPopup->SetListIndex(99);  // 100 values a page
  w.Timer1_Action();
  EXPECT_EQ(w.Akt_StartWert_Pos, 50003);
  Drag(w.PosInMess, q + 1);
  w.Timer1_Action();
  EXPECT_EQ(w.Akt_StartWert_Pos, chart::EvalPageStart(100000, 100, {1, 1000}, q + 1));
  Drag(w.PosInMess, q);  // back to the position: its own page now
  w.Timer1_Action();
  EXPECT_EQ(w.Akt_StartWert_Pos, chart::EvalPageStart(100000, 100, {1, 1000}, q));
  EXPECT_NE(w.Akt_StartWert_Pos, 50003);
}

TEST_F(ChartTest, AutoScrollClicksAndClampingAtBothEnds) {
  EvalHost& w = Eval({Ramp(1000)}, 20, 1);
  w.PosInMess->SetValue(500);
  for (int i = 0; i < 3; ++i) MouseDown(w.GraphCanvas, 400, 10);
  EXPECT_EQ(w.save_scroll, 3);
  EXPECT_TRUE(w.Timer2->Enabled());
  w.Timer2_Action();
  EXPECT_EQ(w.PosInMess->Value(), 515);
  MouseDown(w.GraphCanvas, 265, 10);  // the middle column is the left half: stop
  EXPECT_EQ(w.save_scroll, 0);
  EXPECT_FALSE(w.Timer2->Enabled());
  EXPECT_EQ(w.Timer2->Period(), 0);
  MouseDown(w.GraphCanvas, 10, 10);
  EXPECT_EQ(w.save_scroll, -1);
  EXPECT_TRUE(w.Timer2->Enabled());
  EXPECT_EQ(w.Timer2->Period(), 1000);

  // backward from 3: asks for -2, holds 1 and stops
  w.PosInMess->SetValue(3);
  w.Timer2_Action();
  EXPECT_EQ(w.PosInMess->Value(), 1);
  EXPECT_EQ(w.save_scroll, 0);
  EXPECT_FALSE(w.Timer2->Enabled());

  // forward from 998 at speed 1: asks for 1003, holds 1000 and stops
  MouseDown(w.GraphCanvas, 400, 10);
  w.PosInMess->SetValue(998);
  Advance(1000);
  EXPECT_EQ(w.PosInMess->Value(), 1000);
  EXPECT_EQ(w.save_scroll, 0);
  EXPECT_FALSE(w.Timer2->Enabled());
  w.Timer1_Action();  // the last full page
  EXPECT_EQ(w.Akt_StartWert_Pos, 979);
  EXPECT_EQ(w.Akt_EndWert_Pos, 20);
  EXPECT_EQ(Module1::Messreihen(0, 20), 999);
}

}  // namespace
