// Loading measurement files: series table, statistics, header, page length,
// chart state, and the files that are refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "eval_support.h"
#include "evaluation/Load.h"
#include "tests/support/file_size_limit.h"

namespace {

using W = ZEM2_Auswerten;

// A 4-byte float, a length byte and a 59-character header come before the values, so the first
// value lies at byte 64. The offsets below follow from that and from 4 bytes a value.
TEST_F(EvalTest, RunFileLoadsSeriesStatisticsHeaderAndChartState) {
  Module1::Messbuff_def = 20;
  WriteMessfile(PathIn("Messdaten01.vek"), RunHeader(), {{3, -1, 4, 1, 5, 9, 2}});
  W& w = W::Get();
  Load(w, "Messdaten01.vek");

  EXPECT_TRUE(MessageBoxes().empty());
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist gestartet.");
  EXPECT_EQ(w.Title(), "ZEM-2 Messdaten Auswertung der Messdaten01.vek");
  // Series table.
  EXPECT_EQ(Module1::MessreihenAnz, 1);
  // Start and Stop are the byte offsets of the first and the last value: seven values run from 64
  // to 64 + 6 * 4 = 88. The value area ends one value later, at 92, which is Messlenght.
  EXPECT_EQ(Module1::Messreihen_Start.Items(), std::vector<int32_t>{64});
  EXPECT_EQ(Module1::Messreihen_Stop.Items(), std::vector<int32_t>{88});
  EXPECT_EQ(Module1::MessreihenWertanz.Items(), std::vector<int32_t>{7});
  EXPECT_EQ(w.MessreihenMaxWertanz, 7);
  EXPECT_EQ(w.Messlenght, 92);
  EXPECT_EQ(Module1::MessreihenPos.UBound(), 0);
  // Statistics: the last value (2) takes part only in the last step.
  EXPECT_EQ(w.Wert_Min.Items(), std::vector<float>{-1});
  EXPECT_EQ(w.Wert_Max.Items(), std::vector<float>{9});
  // The steps between neighbours are 4, 5, 3, 4, 4 and 7. The largest leads from 9 to 2 and is
  // stored under the index of its second value, 6.
  EXPECT_EQ(w.ZGrad.Items(), std::vector<float>{7});
  EXPECT_EQ(w.Wert_Min_Pos.Items(), std::vector<int32_t>{1});
  EXPECT_EQ(w.Wert_Max_Pos.Items(), std::vector<int32_t>{5});
  EXPECT_EQ(w.ZGrad_Pos.Items(), std::vector<int32_t>{6});
  ASSERT_EQ(w.POP_Messreihe->ListCount(), 1);
  EXPECT_EQ(w.POP_Messreihe->List(0), "1");
  EXPECT_EQ(w.POP_Messreihe->ListIndex(), 0);
  EXPECT_EQ(w.StMesswert->Text(), "7");
  EXPECT_EQ(w.StMinMax->Text(), "-1(1)/9(5)");
  EXPECT_EQ(w.StGradient->Text(), "7(6)");
  // Header, stamps and duration (the run writes its dates month first).
  EXPECT_EQ(Module1::F_Kopf, RunHeader());
  EXPECT_EQ(Module1::Mess_Einheit, "µT");
  EXPECT_EQ(w.ControlBox->Caption(), "Messwerte: in µT");
  EXPECT_EQ(w.txtStart->Text(), "01-03-09/23:50:10");
  EXPECT_EQ(w.txtStop->Text(), "01-04-09/00:10:05");
  // With the month first the run goes from 3 to 4 January and passes midnight, which leaves 19
  // minutes 55 seconds. Read day first, the two stamps would lie a month apart.
  EXPECT_EQ(w.txtMessZeit->Text(), "0 J.  0 Mon.  0 T.  0 St. 19 Min. 55 Sec. ");
  // Page length lowered to the short first series.
  EXPECT_EQ(Module1::Messbuff_def, 7);
  EXPECT_EQ(w.Messbuff_akt, 7);
  EXPECT_EQ(w.Horiz->ListIndex(), 6);
  EXPECT_EQ(w.Horiz->Text(), "7");
  // Buttons and chart state.
  EXPECT_FALSE(Reachable(w.PuLaden));
  EXPECT_TRUE(Reachable(w.PuBeenden));
  EXPECT_FALSE(Reachable(w.PuPrgEnde));
  EXPECT_TRUE(Reachable(w.PbText));
  EXPECT_FALSE(w.Pb3D->Enabled());
  EXPECT_TRUE(Reachable(w.GehZu));
  EXPECT_EQ(w.GehZu->Text(), "");
  EXPECT_EQ(w.Bauds2X_koord, 1);
  EXPECT_EQ(w.MulEinheit, 1);
  EXPECT_EQ(w.save_scroll, 0.0f);
  EXPECT_EQ(w.PosInMess->Value(), w.PosInMess->Minimum());
  EXPECT_EQ(w.Timer1->Mode(), 2);
  EXPECT_EQ(w.Timer1->Period(), 500);
  ASSERT_NE(w.Messtream, nullptr);
  EXPECT_TRUE(w.Messtream->IsOpen());

  // The refresh cycle reads the page through the same stream.
  Advance(500);
  EXPECT_EQ(w.Akt_StartWert_Pos, 0);
  EXPECT_GT(w.Akt_EndWert_Pos, 0);
  EXPECT_FLOAT_EQ(Module1::Messreihen.Get(0, 5), 9.0f);
  EXPECT_NE(w.MinMax_Ber->Text(), "");
  // A second press while loaded does nothing.
  const size_t dialogs = DialogRequests().size();
  // The action is called directly because the button is out of reach by now. An unchanged number
  // of dialogs shows that it returns before it asks for a file.
  w.PuLaden_Action();
  EXPECT_EQ(DialogRequests().size(), dialogs);
  // The load itself writes no log line.
  EXPECT_EQ(Log().find("File-Aswertung ist gestartet."), std::string::npos);
}

TEST_F(EvalTest, TwoSeriesInNanoTesla) {
  Module1::Messbuff_def = 20;
  WriteMessfile(PathIn("zwei.vek"), RunHeader("nT"), {{10, 20, 30}, {5, 1, 8, 8, 0}});
  W& w = W::Get();
  Load(w, "zwei.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(Module1::MessreihenAnz, 2);
  EXPECT_EQ(Module1::Messreihen_Start.Items(), (std::vector<int32_t>{64, 76}));
  EXPECT_EQ(Module1::Messreihen_Stop.Items(), (std::vector<int32_t>{72, 92}));
  EXPECT_EQ(Module1::MessreihenWertanz.Items(), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(w.MessreihenMaxWertanz, 5);
  EXPECT_EQ(w.Messlenght, 96);
  EXPECT_EQ(Module1::Mess_Einheit, "nT");
  EXPECT_EQ(w.ControlBox->Caption(), "Messwerte: in nT");
  EXPECT_EQ(Module1::Messbuff_def, 3);  // from the first series
  ASSERT_EQ(w.POP_Messreihe->ListCount(), 2);
  EXPECT_EQ(w.POP_Messreihe->List(1), "2");
  EXPECT_EQ(w.StMesswert->Text(), "3");
  EXPECT_EQ(w.StMinMax->Text(), "10(0)/30(2)");  // the last value counts
  EXPECT_EQ(w.StGradient->Text(), "10(1)");
  Choose(w.POP_Messreihe, 1);
  EXPECT_EQ(w.StMesswert->Text(), "5");
  EXPECT_EQ(w.StMinMax->Text(), "0(4)/8(2)");
  EXPECT_EQ(w.StGradient->Text(), "8(4)");
}

TEST_F(EvalTest, SecondLoadReplacesEveryStatistic) {
  WriteMessfile(PathIn("a.vek"), RunHeader(), {{1, 50, 2}, {3, 4, 5, 6}});
  WriteMessfile(PathIn("b.vek"), RunHeader(), {{7}});
  W& w = W::Get();
  Load(w, "a.vek");
  Click(w.PuBeenden);
  Load(w, "b.vek");
  ASSERT_TRUE(w.FileMod);
  // Its one value is its minimum and maximum; no step.
  EXPECT_EQ(w.Wert_Min.Items(), std::vector<float>{7});
  EXPECT_EQ(w.Wert_Max.Items(), std::vector<float>{7});
  EXPECT_EQ(w.ZGrad.Items(), std::vector<float>{0});
  EXPECT_EQ(w.Wert_Max_Pos.Items(), std::vector<int32_t>{0});
  EXPECT_EQ(w.POP_Messreihe->ListCount(), 1);
  EXPECT_EQ(w.StMinMax->Text(), "7(0)/7(0)");
  EXPECT_EQ(w.StGradient->Text(), "0(0)");
}

TEST_F(EvalTest, FinishedFileWithoutValues) {
  Module1::Messbuff_def = 20;
  WriteMessfile(PathIn("leer.vek"), RunHeader(), {{}});
  W& w = W::Get();
  Load(w, "leer.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(Module1::Messreihen_Start.Items(), std::vector<int32_t>{64});
  // Stop is Start + (count - 1) * 4, which for count 0 lies one value before Start: 64 - 4 = 60.
  // Code that walks from Start to Stop must cope with Stop below Start.
  EXPECT_EQ(Module1::Messreihen_Stop.Items(), std::vector<int32_t>{60});
  EXPECT_EQ(Module1::MessreihenWertanz.Items(), std::vector<int32_t>{0});
  EXPECT_EQ(Module1::Messbuff_def, 20);  // not lowered by an empty series
  EXPECT_EQ(w.Horiz->Text(), "20");
  EXPECT_EQ(w.StMesswert->Text(), "0");
  Advance(1000);  // refreshes on an empty series draw nothing and read nothing
  EXPECT_TRUE(w.FileMod);
}

TEST_F(EvalTest, PageLengthSettingAboveThePopupTakesItsLastRow) {
  Module1::Messbuff_def = 600;  // beyond the rows 1 .. 500
  // 700 values are more than the setting of 600, so the first series does not lower it and only
  // the popup's range limits the page.
  std::vector<float> values(700, 1.5f);
  WriteMessfile(PathIn("lang.vek"), RunHeader(), {values});
  W& w = W::Get();
  Load(w, "lang.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(Module1::Messbuff_def, 600);
  EXPECT_EQ(w.Horiz->Text(), "500");
  EXPECT_EQ(w.Messbuff_akt, 500);
}

// The file of a run that was never stopped keeps its values: they load as
// one series, with the placeholder header's stamps.
TEST_F(EvalTest, UnfinishedRunFileLoadsItsValuesAsOneSeries) {
  WriteUnfinished(PathIn("offen.vek"), {2, 8, 4});
  W& w = W::Get();
  Load(w, "offen.vek");
  EXPECT_TRUE(MessageBoxes().empty());
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist gestartet.");
  EXPECT_EQ(Module1::MessreihenAnz, 1);
  EXPECT_EQ(Module1::Messreihen_Start.Items(), std::vector<int32_t>{64});
  EXPECT_EQ(Module1::Messreihen_Stop.Items(), std::vector<int32_t>{72});
  EXPECT_EQ(w.Messlenght, 76);
  EXPECT_EQ(w.StMinMax->Text(), "2(0)/8(1)");
  // The header is 59 zeros, so every stamp cut from it is eight zeros. It holds no "nT", which
  // leaves the unit at µT.
  EXPECT_EQ(Module1::F_Kopf, std::string(59, '0'));
  EXPECT_EQ(Module1::Start_Datum, "00000000");
  EXPECT_EQ(Module1::Stop_Messung, "00000000");
  EXPECT_EQ(Module1::Mess_Einheit, "µT");
  EXPECT_EQ(w.txtStart->Text(), "00000000/00000000");
}

std::string F32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);  // the test machine is little-endian, as the file
  return s;
}

// A well-formed file of one value and count series, all but the first empty:
// the table is what makes it large.
std::string ManySeries(int32_t count) {
  // The data end is 68, which is 64 plus the one value. Then come the length byte 59, the 59
  // header characters and the value itself.
  std::string bytes = F32(68.0f) + std::string(1, static_cast<char>(59)) + std::string(59, '0') + F32(7.5f);
  bytes += F32(static_cast<float>(count));
  // Each entry is 64, the offset of that one value, so a further series costs four bytes and adds
  // no data.
  for (int32_t i = 0; i < count; ++i) bytes += F32(64.0f);
  return bytes;
}

// All files go through the same window, and each refusal must leave the shared tables, the
// buttons, the timer and the series list as they were.
TEST_F(EvalTest, RefusedFilesLoadNothing) {
  const std::string kOpen = "Fehler beim Öffnen des Messfiles!";
  struct Case {
    const char* what;
    std::string bytes;
    bool reasonGiven;  // the box names why the file was refused
  };
  const std::string placeholder = std::string(1, static_cast<char>(59)) + std::string(59, '0');
  // The binary cases start with the data end. 72 fits two values after byte 64, so those files
  // fail only at what follows: a table of two series with one entry, an entry of 4096 outside the
  // values, or a count of 1.0e9. In the cases with 1000 and 4000 the file itself has just 72
  // bytes, so its data end lies beyond it.
  const std::vector<Case> cases = {
      {"empty file", "", false},
      {"blank lines only", "  \r\n\t\r\n   \r\n", false},
      {"text file", "Messwerte vom Montag\r\n12.5 nT\r\n13.0 nT\r\n" + std::string(80, 'x'), true},
      {"short binary", std::string("\x01\x02\x03", 3), true},
      {"compact File Former file", F32(72) + F32(1.0f) + F32(1) + F32(2) + F32(3) + std::string(52, '\0'), true},
      {"unfinished conversion", F32(1000.0f) + placeholder + F32(1) + F32(2), true},
      {"data end past the file", F32(4000.0f) + placeholder + F32(1) + F32(2), true},
      {"table cut off", F32(72.0f) + placeholder + F32(1) + F32(2) + F32(2.0f) + F32(64.0f), true},
      {"entry outside the values", F32(72.0f) + placeholder + F32(1) + F32(2) + F32(1.0f) + F32(4096.0f), true},
      {"huge series count", F32(72.0f) + placeholder + F32(1) + F32(2) + F32(1.0e9f), true},
      {"more series than the window shows", ManySeries(evaluation::kMaxSeries + 1), true},
  };
  W& w = W::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMessageBoxes();
    Module1::MessreihenAnz = 42;  // stands for the tables of an earlier load
    WriteFile("probe.vek", c.bytes);
    Load(w, "probe.vek");
    ASSERT_EQ(MessageBoxes().size(), 1u);
    const std::string& box = MessageBoxes()[0];
    // The search looks at position 0 only, so this means that the box starts with kOpen. Anything
    // after it is the reason.
    EXPECT_EQ(box.rfind(kOpen, 0), 0u) << box;
    EXPECT_EQ(box.size() > kOpen.size(), c.reasonGiven) << box;
    EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist nicht gestartet.");
    EXPECT_FALSE(w.FileMod);
    EXPECT_EQ(Module1::MessreihenAnz, 42);
    EXPECT_TRUE(Reachable(w.PuLaden));
    EXPECT_FALSE(Reachable(w.PuBeenden));
    EXPECT_EQ(w.Timer1->Mode(), 0);
    EXPECT_TRUE(!w.Messtream || !w.Messtream->IsOpen());
    // Only the file of zero bytes goes with the plain title. The file of blank lines is refused
    // without a reason too, but its name is already shown.
    EXPECT_EQ(w.Title(), c.bytes.empty() ? "VEK ZEM-2  Auswertung" : "ZEM-2 Messdaten Auswertung der probe.vek");
    EXPECT_EQ(w.POP_Messreihe->ListCount(), 0);
  }
  // A good file still loads afterwards.
  ClearMessageBoxes();
  WriteMessfile(PathIn("gut.vek"), RunHeader(), {{1, 2}});
  Load(w, "gut.vek");
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_TRUE(w.FileMod);
}

// The limit itself is accepted, and one series more is refused in the test above. Together the two
// pin the comparison to kMaxSeries.
TEST_F(EvalTest, AsManySeriesAsTheWindowShowsStillLoad) {
  WriteFile("viele.vek", ManySeries(evaluation::kMaxSeries));
  W& w = W::Get();
  Load(w, "viele.vek");
  EXPECT_TRUE(MessageBoxes().empty());
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(Module1::MessreihenAnz, evaluation::kMaxSeries);
  EXPECT_EQ(w.POP_Messreihe->ListCount(), evaluation::kMaxSeries);
  Advance(500);  // one chart refresh over every series
  EXPECT_EQ(w.Akt_EndWert_Pos, 1);
}

TEST_F(EvalTest, RefusedAfterALoadedAndClosedFile) {
  WriteMessfile(PathIn("gut.vek"), RunHeader(), {{1, 2}});
  W& w = W::Get();
  Load(w, "gut.vek");
  Click(w.PuBeenden);
  WriteFile("leer.txt", "");
  Load(w, "leer.txt");
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Öffnen des Messfiles!"});
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist nicht gestartet.");
  EXPECT_FALSE(w.FileMod);
}

TEST_F(EvalTest, CancelledDialogAndMissingFile) {
  W& w = W::Get();
  // The array gets a size on purpose: UBound 0 afterwards shows that pressing the button resets it
  // even if no file is chosen.
  Module1::MessreihenPos.Redim(5);
  AnswerNextOpenDialog(std::nullopt);
  Click(w.PuLaden);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Öffnen des Messfiles!"});
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist nicht gestartet.");
  EXPECT_EQ(Module1::MessreihenPos.UBound(), 0);
  EXPECT_EQ(DialogRequests().front().kind, "open");
  EXPECT_EQ(DialogRequests().front().fileType, "any");
  EXPECT_FALSE(w.FileMod);

  ClearMessageBoxes();
  Load(w, "fehlt.vek");
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Öffnen des Messfiles!"});
  EXPECT_FALSE(w.FileMod);
}

// A device dump has the marker line, here after blank ones, then the start date and time. NEU and
// ADD each open a series of value lines, and ENDE is followed by the stop date and time. This one
// gives the series 1.5, 2.5 and 3, 4, 5.
const std::string kDumpText =
    "\r\n   \r\n  Gerät DUX2 Speicher\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1.5 nT\r\n2.5 nT\r\nADD\r\n3 nT\r\n4 nT\r\n"
    "5 nT\r\nENDE\r\n12.03.24\r\n11:00:00\r\n";

TEST_F(EvalTest, DeviceDumpIsConvertedAndLoaded) {
  WriteFile("geraet.txt", kDumpText);
  W& w = W::Get();
  Load(w, "geraet.txt");
  EXPECT_TRUE(MessageBoxes().empty());
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.Title(), "ZEM-2 Messdaten Auswertung der geraet.txt");
  EXPECT_TRUE(fw::FolderItem(PathIn("geraet.vek")).Exists());
  EXPECT_EQ(Module1::MessreihenAnz, 2);
  EXPECT_EQ(Module1::Messreihen_Start.Items(), (std::vector<int32_t>{64, 72}));
  EXPECT_EQ(Module1::Messreihen_Stop.Items(), (std::vector<int32_t>{68, 80}));
  EXPECT_EQ(Module1::MessreihenWertanz.Items(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(Module1::Mess_Einheit, "nT");
  EXPECT_EQ(w.ControlBox->Caption(), "Messwerte: in nT");
  EXPECT_EQ(w.txtStart->Text(), "12.03.24/10:15:00");
  EXPECT_EQ(w.txtStop->Text(), "12.03.24/11:00:00");
  // The device writes its dates day first.
  EXPECT_EQ(w.txtMessZeit->Text(), "0 J.  0 Mon.  0 T.  0 St. 45 Min. 0 Sec. ");
  EXPECT_EQ(w.StMinMax->Text(), "1.5(0)/2.5(1)");
  Advance(500);
  EXPECT_FLOAT_EQ(Module1::Messreihen.Get(1, 2), 5.0f);
}

// The first line with text decides. Here it is "Messung", so the marker on the second line is
// ignored, the file is refused and no .vek appears.
TEST_F(EvalTest, DumpMarkerCountsOnlyOnTheFirstNonEmptyLine) {
  WriteFile("spaet.txt", "Messung\r\nDUX2\r\n12.03.24\r\n");
  W& w = W::Get();
  Load(w, "spaet.txt");
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].rfind("Fehler beim Öffnen des Messfiles!", 0), 0u);
  EXPECT_FALSE(fw::FolderItem(PathIn("spaet.vek")).Exists());
  EXPECT_FALSE(w.FileMod);
}

TEST_F(EvalTest, RefusedDumpConversionEndsTheLoad) {
  WriteFile("geraet.vek", kDumpText);  // would be converted onto itself
  W& w = W::Get();
  Load(w, "geraet.vek");
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Erstellen der Bin-Datei."});
  EXPECT_EQ(ReadFile("geraet.vek"), kDumpText);
  // Nothing is loaded, and the status line says so as after every failed load.
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist nicht gestartet.");
  EXPECT_FALSE(w.FileMod);
  EXPECT_TRUE(Reachable(w.PuLaden));
  EXPECT_EQ(w.Timer1->Mode(), 0);
}

TEST_F(EvalTest, AnAllNegativeSeriesShowsItsOwnMaximum) {
  WriteMessfile(PathIn("negativ.vek"), RunHeader(), {{-3, -2, -8.25f, -4, -1.5f, -0.5f}});
  W& w = W::Get();
  Load(w, "negativ.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.StMinMax->Text(), "-8.25(2)/-0.5(5)");  // the last value is the largest
}

// A socket in the test's folder; closed (the name stays) when the test ends.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and the copy stops one byte short of the field, so the name always ends in a
    // zero byte.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // The descriptor is tested first, so bind runs only on a real socket, and bound_ stays false
    // if either call fails.
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Must be checked before the path is used: without the name in the folder the load would only
  // meet a missing file.
  bool Bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// Opening a pipe without a writer blocks and /dev/zero never ends, so the kind of file has to be
// settled before any ordinary reading. All five paths get the same box with the same reason.
TEST_F(EvalTest, OnlyPlainFilesAreOpened) {
  ASSERT_EQ(::mkfifo(PathIn("pipe.vek").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(PathIn("ordner.vek").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", PathIn("null.vek").c_str()), 0);
  const BoundSocket socket(PathIn("sock.vek"));
  ASSERT_TRUE(socket.Bound());
  W& w = W::Get();
  for (const std::string& path :
       {PathIn("pipe.vek"), std::string("/dev/zero"), PathIn("null.vek"), PathIn("sock.vek"), PathIn("ordner.vek")}) {
    SCOPED_TRACE(path);
    ClearMessageBoxes();
    Load(w, path);  // a blocking open or an endless read would never come back
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Öffnen des Messfiles! keine Datei"});
    EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist nicht gestartet.");
    EXPECT_FALSE(w.FileMod);
    EXPECT_TRUE(Reachable(w.PuLaden));
  }
}

TEST(TextProbe, Table) {
  using B = evaluation::TextProbe::Finding;
  const std::string bound(static_cast<size_t>(evaluation::kTextProbeBytes), 'x');
  const std::string blanks(static_cast<size_t>(evaluation::kTextProbeBytes), ' ');
  struct Case {
    const char* what;
    std::string head;
    // True if head is the entire file. Only then does a last line without a line end count as
    // complete.
    bool whole;
    B result;
    // Complete lines up to and including the one that decided.
    int32_t lines;
  };
  // In "\r\r\n\nDUX2\n" the line ends are CR, CR LF and LF, so three blank lines precede the
  // marker and the count is 4. A head full of blank lines is NotDump, not OnlyBlankLines, when it
  // is not the whole file, because the rest is unread.
  const std::vector<Case> cases = {
      {"nothing", "", true, B::Empty, 0},
      {"blank lines", "  \r\n\t\r\n \n", true, B::OnlyBlankLines, 3},
      {"blank lines, the last without its end", "  \r\n\t", true, B::OnlyBlankLines, 2},
      {"marker after blank lines", "\r\n   \r\n  DUX2 Speicher\r\n12.03.24\r\n", true, B::Dump, 3},
      {"CR, CR LF and LF each end one line", "\r\r\n\nDUX2\n", true, B::Dump, 4},
      {"marker as the whole file", "DUX2", true, B::Dump, 1},
      {"marker whose line end lies beyond the bound", "DUX2", false, B::NotDump, 0},
      {"another first line", "Messung\r\nDUX2\r\n", true, B::NotDump, 1},
      {"no line end within the bound", bound, false, B::NotDump, 0},
      {"a blank line longer than the bound", blanks, false, B::NotDump, 0},
      {"blank lines up to the bound", std::string(static_cast<size_t>(evaluation::kTextProbeBytes) / 2, '\n') +
                                          std::string(static_cast<size_t>(evaluation::kTextProbeBytes) / 2, '\n'),
       false, B::NotDump, static_cast<int32_t>(evaluation::kTextProbeBytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const evaluation::TextProbe p = evaluation::ProbeTextStart(c.head, c.whole);
    EXPECT_EQ(p.Result, c.result);
    EXPECT_EQ(p.Lines, c.lines);
  }
}

// What a chosen regular file is taken as, from the checked reader's finding
// and the probe of a text's beginning.
TEST(LoadDecision, Table) {
  using P = acquisition::MessfileProblem;
  using F = evaluation::TextProbe::Finding;
  using K = evaluation::LoadKind;
  const auto probe = [](F f) { return std::optional<evaluation::TextProbe>(evaluation::TextProbe{f, 1}); };
  struct Case {
    const char* what;
    P problem;
    std::optional<evaluation::TextProbe> probe;
    K kind;
    bool withReason;
  };
  const std::vector<Case> cases = {
      {"a measurement file", P::None, std::nullopt, K::Measurement, false},
      {"a text with the dump marker", P::TextFile, probe(F::Dump), K::Dump, false},
      {"a short text with the dump marker", P::TooShort, probe(F::Dump), K::Dump, false},
      {"an empty file", P::TooShort, probe(F::Empty), K::Refused, false},
      {"only blank lines", P::TextFile, probe(F::OnlyBlankLines), K::Refused, false},
      {"another text", P::TextFile, probe(F::NotDump), K::Refused, true},
      {"a short text without the marker", P::TooShort, probe(F::NotDump), K::Refused, true},
      {"a compact file is never probed", P::CompactFile, std::nullopt, K::Refused, true},
      {"a broken measurement file", P::LengthMismatch, std::nullopt, K::Refused, true},
      // A marker line holding a control byte makes the file no text to the
      // reader; the marker still makes it a dump.
      {"the marker in a first line the reader takes for binary", P::DataEndInvalid, probe(F::Dump), K::Dump, false},
      {"a binary file without the marker", P::HeaderInvalid, probe(F::NotDump), K::Refused, true},
      {"a compact file stays one whatever its first bytes", P::CompactFile, probe(F::Dump), K::Refused, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    acquisition::MessfileContent content;
    content.Problem = c.problem;
    EXPECT_EQ(evaluation::LooksLikeText(content), c.problem == P::TextFile || c.problem == P::TooShort);
    const evaluation::LoadDecision d = evaluation::DecideLoad(content, c.probe);
    EXPECT_EQ(d.Kind, c.kind);
    EXPECT_EQ(d.Reason, c.withReason ? std::string(content.Message()) : std::string());
  }
}

// The marker line is looked for in the first 64 KiB only: a huge file
// without line ends is refused from that much, never read whole.
TEST_F(EvalTest, TheTextProbeReadsAtMost64KiB) {
  const std::string text = "Messung vom Montag ohne Zeilenende ";
  struct Case {
    const char* what;
    std::string start;
    int64_t size;  // the rest up to it is a sparse hole of zero bytes
  };
  // 400 << 20 bytes is 400 MB. In the other two cases 70 KiB of blanks or line ends push the
  // marker past the 64 KiB bound, so it is not found and the file is refused like another text.
  const std::vector<Case> cases = {
      {"400 MB without a line end", text + text, int64_t{400} << 20},
      {"a blank first line longer than the bound before the marker",
       std::string(70 * 1024, ' ') + "\r\nDUX2\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1 nT\r\n", 0},
      {"blank lines beyond the bound before the marker",
       std::string(70 * 1024, '\n') + "DUX2\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1 nT\r\n", 0},
  };
  W& w = W::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMessageBoxes();
    WriteFile("gross.txt", c.start);
    if (c.size > 0) {
      // Growing the file with truncate adds a hole, so hundreds of megabytes need not be written.
      ASSERT_EQ(::truncate(PathIn("gross.txt").c_str(), c.size), 0);
    }
    Load(w, "gross.txt");
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Öffnen des Messfiles! Die Datei ist eine "
                                                       "Textdatei und kein Messfile."});
    // The window records how much the probe read. Even for the big file it is exactly the bound.
    EXPECT_EQ(w.TextProbeBytes, evaluation::kTextProbeBytes);
    EXPECT_FALSE(w.FileMod);
    EXPECT_FALSE(fw::FolderItem(PathIn("gross.vek")).Exists());
  }
}

// A .vek beside the dump that is the dump itself under another name.
TEST_F(EvalTest, ADumpIsNeverConvertedOntoItself) {
  const auto symbolic = [](const std::string& dump, const std::string& out) {
    return ::symlink(dump.c_str(), out.c_str());
  };
  const auto hard = [](const std::string& dump, const std::string& out) { return ::link(dump.c_str(), out.c_str()); };
  const std::vector<std::pair<const char*, std::function<int(const std::string&, const std::string&)>>> links = {
      {"symbolic link", symbolic}, {"hard link", hard}};
  W& w = W::Get();
  for (const auto& [what, makeLink] : links) {
    SCOPED_TRACE(what);
    ClearMessageBoxes();
    ::unlink(PathIn("geraet.vek").c_str());
    // The link of the round before is gone by now, so this writes a plain file. It has to exist
    // before the link is made, which a hard link needs.
    WriteFile("geraet.txt", kDumpText);
    ASSERT_EQ(makeLink(PathIn("geraet.txt"), PathIn("geraet.vek")), 0);
    Load(w, "geraet.txt");
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Erstellen der Bin-Datei."});
    // Opening the .vek for writing would have emptied the dump through the link. The two paths
    // differ, so comparing names would not reveal it.
    EXPECT_EQ(ReadFile("geraet.txt"), kDumpText);
    EXPECT_FALSE(w.FileMod);
  }
}

TEST_F(EvalTest, AFailedConversionKeepsTheOlderMeasurementFile) {
  std::string dump = "DUX2\n12.03.24\n10:15:00\nNEU\n";
  for (int i = 0; i < 300; ++i) dump += std::to_string(i) + " nT\n";
  WriteFile("voll.txt", dump);
  WriteMessfile(PathIn("voll.vek"), RunHeader(), {{1, 2, 3}});
  const std::string older = ReadFile("voll.vek");
  W& w = W::Get();
  {
    const FileSizeLimit limit(600);  // the new file can't grow past this
    Load(w, "voll.txt");
  }
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler beim Schreiben der Bin-Datei."});
  EXPECT_EQ(w.EditField1->Text(), "File-Aswertung ist nicht gestartet.");
  EXPECT_EQ(ReadFile("voll.vek"), older);
  EXPECT_FALSE(w.FileMod);
  // No temporary file is left beside it.
  for (const auto& e : std::filesystem::directory_iterator(Dir()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // The old file still loads.
  ClearMessageBoxes();
  Load(w, "voll.vek");
  EXPECT_TRUE(w.FileMod);
  EXPECT_TRUE(MessageBoxes().empty());
}

// The unit comes from the dump alone, not from the file loaded before.
TEST_F(EvalTest, ABlankFirstValueLineTakesTheUnitOfTheNextOne) {
  WriteMessfile(PathIn("nano.vek"), RunHeader("nT"), {{1, 2}});
  // The line right after NEU is blank and a later one is in nT. The first line with a value sets
  // the unit, µT, and of the five lines three count as values.
  WriteFile("mikro.txt", "DUX2\r\n12.03.24\r\n10:15:00\r\nNEU\r\n\r\n1.5 µT\r\n2.5 µT\r\n3 nT\r\n4 µT\r\n");
  W& w = W::Get();
  // This leaves "nT" in the shared unit field, so a conversion that fell back on it would show.
  Load(w, "nano.vek");
  ASSERT_EQ(Module1::Mess_Einheit, "nT");
  Click(w.PuBeenden);
  Load(w, "mikro.txt");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(Module1::Mess_Einheit, "µT");
  EXPECT_EQ(w.ControlBox->Caption(), "Messwerte: in µT");
  EXPECT_EQ(Module1::MessreihenWertanz.Items(), std::vector<int32_t>{3});
}

// Stamp lines are trimmed and take exactly eight characters in the header,
// so each field reads back what the dump wrote, from the conversion and from
// the measurement file loaded again. Stamps whose characters take more than
// one byte each are cut where the header would lose its unit.
TEST_F(EvalTest, DumpStampsReadBackAsWritten) {
  struct Case {
    const char* what;
    std::string startDatum, startZeit, stopDatum, stopZeit, unit;
    std::string txtStart, txtStop, messzeit;
  };
  const std::vector<Case> cases = {
      {"blanks around the stamps", "  12.03.24 ", "\t10:15:00", "12.03.24  ", " 11:00:30 ", "nT", "12.03.24/10:15:00",
       "12.03.24/11:00:30", "0 J.  0 Mon.  0 T.  0 St. 45 Min. 30 Sec. "},
      {"a short stamp is padded", "12.03.24", "9:05", "12.03.24", "11:00:00", "nT", "12.03.24/9:05    ",
       "12.03.24/11:00:00", ""},  // no seconds: no duration
      {"one stamp of nine bytes fits beside nT", "1.Mär.26", "10:15:00", "12.03.26", "11:00:00", "nT",
       "1.Mär.26/10:15:00", "12.03.26/11:00:00", ""},  // no date of the form: no duration
      // 60 bytes: the stop date loses its "ä" and what follows, so its month
      // reads blank and no duration is shown rather than a wrong one.
      {"two stamps of nine bytes beside nT", "1.Mär.26", "10:15:00", "1.Mär.26", "11:00:00", "nT",
       "1.Mär.26/10:15:00", "1.M     /11:00:00", ""},
      {"one stamp of nine bytes beside µT", "1.Mär.26", "10:15:00", "12.03.26", "11:00:00", "µT",
       "1.M     /10:15:00", "12.03.26/11:00:00", ""},
      {"stamps of many wide characters", "Mär.26", "ÜÄ:Ö", "ä.", "11:00:00", "µT", "M       /        ",
       "        /11:00:00", ""},
  };
  W& w = W::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("zeit.txt", "DUX2\r\n" + c.startDatum + "\r\n" + c.startZeit + "\r\nNEU\r\n1 " + c.unit + "\r\n2 " + c.unit +
                              "\r\nENDE\r\n" + c.stopDatum + "\r\n" + c.stopZeit + "\r\n");
    for (const char* file : {"zeit.txt", "zeit.vek"}) {
      SCOPED_TRACE(file);
      Load(w, file);
      ASSERT_TRUE(w.FileMod);
      EXPECT_EQ(w.txtStart->Text(), c.txtStart);
      EXPECT_EQ(w.txtStop->Text(), c.txtStop);
      EXPECT_EQ(w.txtMessZeit->Text(), c.messzeit);
      EXPECT_EQ(Module1::Mess_Einheit, c.unit);
      EXPECT_TRUE(Module1::F_Kopf.ends_with(";Einheit:" + c.unit)) << Module1::F_Kopf;
      EXPECT_LE(Module1::F_Kopf.size(), 59u);
      Click(w.PuBeenden);
    }
  }
}

// A dump line longer than the text probe's bound is no value line: it is
// passed over without being held, however long it is.
TEST_F(EvalTest, ADumpLineBeyondTheBoundIsPassedOver) {
  const std::string head = "DUX2\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1 nT\r\n" + std::string(70 * 1024, ' ') + "9 nT\r\n2 nT\r\n";
  WriteFile("lang.txt", head);
  const int64_t hole = int64_t{32} << 20;  // 32 MiB of zero bytes without a line end
  {
    const int fd = ::open(PathIn("lang.txt").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string tail = "\r\n3 nT\r\nENDE\r\n12.03.24\r\n11:00:00\r\n";
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), hole), static_cast<ssize_t>(tail.size()));
    ::close(fd);
  }
  fw::detail::ResetTextInputBufferPeak();
  W& w = W::Get();
  Load(w, "lang.txt");
  EXPECT_TRUE(MessageBoxes().empty());
  ASSERT_TRUE(w.FileMod);
  std::vector<float> values;
  ASSERT_TRUE(acquisition::ReadValues(*w.Messtream, 64, 3, values));
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Module1::MessreihenWertanz.Items(), std::vector<int32_t>{3});
  EXPECT_EQ(w.txtStop->Text(), "12.03.24/11:00:00");
  EXPECT_LE(fw::detail::TextInputBufferPeak(), size_t{256} * 1024);
}

// The marker line makes the file a dump whatever else it holds: a control
// byte there makes it no text to the measurement file's reader.
TEST_F(EvalTest, AControlByteInTheMarkerLineKeepsTheDump) {
  const std::vector<std::string> markers = {"DUX2\v Speicher", std::string("DUX2\0Speicher", 13), "\x1b[1mDUX2",
                                            "\x7f DUX2 \x01"};
  W& w = W::Get();
  for (const std::string& marker : markers) {
    SCOPED_TRACE(marker);
    ClearMessageBoxes();
    WriteFile("steuer.txt", marker + "\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1.5 nT\r\n2.5 nT\r\nENDE\r\n12.03.24\r\n"
                                     "11:00:00\r\n");
    Load(w, "steuer.txt");
    EXPECT_TRUE(MessageBoxes().empty());
    ASSERT_TRUE(w.FileMod);
    EXPECT_EQ(Module1::MessreihenWertanz.Items(), std::vector<int32_t>{2});
    EXPECT_EQ(Module1::Mess_Einheit, "nT");
    Click(w.PuBeenden);
  }
}

// Numbers beyond the float range are stored as infinities, and NaNs at the
// start of a series leave its minimum and maximum to the values that are
// numbers, the last one included; a series without such a value shows the
// start values.
TEST_F(EvalTest, InfinitiesAndNaNsInTheStatistics) {
  WriteFile("gross.txt", "DUX2\r\n12.03.24\r\n10:15:00\r\nNEU\r\n1 nT\r\n1e300 nT\r\n2 nT\r\n");
  W& w = W::Get();
  Load(w, "gross.txt");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.StMesswert->Text(), "3");
  EXPECT_EQ(w.StMinMax->Text(), "1(0)/inf(1)");
  EXPECT_EQ(w.StGradient->Text(), "inf(1)");
  Click(w.PuBeenden);

  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  WriteMessfile(PathIn("nan.vek"), RunHeader(), {{nan, 1, 2, inf, 5}, {nan, nan, 4}, {nan, nan}});
  Load(w, "nan.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.StMinMax->Text(), "1(1)/inf(3)");
  Choose(w.POP_Messreihe, 1);
  EXPECT_EQ(w.StMinMax->Text(), "4(2)/4(2)");
  Choose(w.POP_Messreihe, 2);
  EXPECT_EQ(w.StMinMax->Text(), "10000000000(0)/0(0)");
}

}  // namespace
