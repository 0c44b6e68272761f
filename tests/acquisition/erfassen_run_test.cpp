#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "erfassen_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/output_targets.h"

namespace {

using W = ZEM2_Erfassen;
using fw::testing::PtyMeter;

class ErfassenRunTest : public ErfassenTest {
 protected:
  void SetUp() override {
    ErfassenTest::SetUp();
    SetSerialPorts({meter.Path()});
    SetNow(fw::Date{2009, 3, 5, 9, 7, 3});
  }
  W& OpenWindow() { return W::Get(); }
  // The 3D-DUX, chosen from code: users can't reach the popup.
  void ChooseDux() { OpenWindow().pm_ger->SetListIndex(0); }
  // Starts a run into file `name` of the test folder.
  W& StartRun(const std::string& name = "m.vek") {
    W& w = OpenWindow();
    AnswerNextSaveDialog(PathIn(name));
    Click(w.SerielStart);
    return w;
  }
  bool WaitForValues(W& w, int64_t n) {
    return PumpUntil([&] { return w.Messtream && w.Messtream->IsOpen() && w.Messtream->Position() == 64 + 4 * n; });
  }
  bool WaitForReceived(const std::string& bytes) {
    return PumpUntil([&] {
      sent += meter.Received();
      return sent == bytes;
    });
  }
  PtyMeter meter;
  std::string sent;  // what the meter has received so far
};

const std::string kHeader0907 = "Start:03-05-09(09:07:03; Stop:03-05-09)09:08:10;Einheit:";
// The header of a run that recorded nT values.
const std::string kHeader0907nT = kHeader0907 + "nT";

TEST_F(ErfassenRunTest, RecordsOddChunksIntoAFinishedFile) {
  W& w = StartRun();
  ASSERT_TRUE(w.MessMod);
  EXPECT_EQ(w.EditField1->Text(), "Serieller Port " + fw::SerialPortName(0) + " ist geöffnet!");
  EXPECT_EQ(w.StComStatus->Text(), fw::SerialPortName(0) + ", 4800, 8 Bit, NP, 1 St.");
  EXPECT_EQ(Module1::Start_Datum, "03-05-09");
  EXPECT_EQ(Module1::Start_Messung, "09:07:03");
  EXPECT_EQ(Module1::GL_Baud_Raten, 6);
  EXPECT_EQ(w.SerialInterface->Baud(), 6);
  EXPECT_EQ(w.Messtream_start_pos, 64);
  EXPECT_FALSE(w.SerielStart->Enabled());
  EXPECT_TRUE(w.SerielStop->Enabled());
  EXPECT_FALSE(w.PuPrgEnde->Enabled());
  EXPECT_TRUE(w.Timer1->Active());
  EXPECT_EQ(w.Timer1->Period(), 0);
  EXPECT_EQ(w.PosInMess->Value(), 1000);
  EXPECT_EQ(w.Horiz->Value(), 100);
  EXPECT_EQ(w.Messbuff_akt, 100);
  ASSERT_TRUE(WaitForReceived("\r\n"));  // no device chosen: the bare start command

  const std::vector<std::string> chunks = {
      "12.3", "4 nT\r", "\n-0.56 \xC2\xB5T\r\n7.5 \xB5T\r\n", "\r\n", "garbage\x01\xFF\r\n", "1 nT\r2 nT\n3 nT\r\n",
      "1000000 nT\r\n", "1000000  nT\r\n", "5 abcT\r\n", "0.1 nT\r", "\n", "99 nT"};
  for (const auto& c : chunks) {
    meter.Send(c);
    Advance(16);
  }
  // "1 nT\r2 nT\n3 nT" is one plain line whose value text is not numeric.
  const std::vector<float> expected = {12.34f, -0.56f, 7.5f, 1000000.0f, 0.1f};
  ASSERT_TRUE(WaitForValues(w, static_cast<int64_t>(expected.size())));
  EXPECT_EQ(w.ReceivedText().Pending(), "99 nT");

  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  EXPECT_FALSE(w.MessMod);
  EXPECT_FALSE(w.Messfile_OK);
  EXPECT_FALSE(w.Timer1->Active());
  EXPECT_EQ(w.EditField1->Text(), "Messauswertung  wurde geschlossen!");
  EXPECT_EQ(w.StAnzMesswerte->Text(), "5");  // what the file holds, whatever the chart showed last
  EXPECT_EQ(w.StMesswert->Text(), "0.1");     // and its last value
  EXPECT_EQ(Module1::F_Kopf, kHeader0907nT);
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907nT, expected));
  EXPECT_TRUE(WaitForReceived("\r\n\r\n"));
  // The text ends with CR LF itself, so an empty line follows the entry.
  EXPECT_TRUE(LogHas("Serieller Port " + fw::SerialPortName(0) + " wurde geschlossen!\r\n\r\n"));
  EXPECT_TRUE(LogHas("Messfile geschlossen."));
  EXPECT_TRUE(LogHas("Messauswertung beendet."));
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_TRUE(w.SerielStart->Enabled());
  EXPECT_TRUE(w.PuPrgEnde->Enabled());

  // "99 nT" had not ended when the run stopped, nor in the wait after it:
  // the next run drops the rest of that line, neither glued to it nor taken
  // as a line of its own.
  W& again = StartRun("m2.vek");
  ASSERT_TRUE(again.MessMod);
  meter.Send("5 nT\r\n6 nT\r\n");
  ASSERT_TRUE(WaitForValues(again, 1));
  Click(again.SerielStop);
  EXPECT_EQ(ReadFile(PathIn("m2.vek")).substr(64, 8), F32(6.0f) + F32(1.0f));
}

TEST_F(ErfassenRunTest, EmptyRunGivesA72ByteFile) {
  W& w = StartRun();
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907, {}));
  EXPECT_EQ(ReadFile(PathIn("m.vek")).size(), 72u);
}

// The header names the unit of the first recorded line, whatever file the
// evaluation loaded last; a run without values keeps that file's unit.
TEST_F(ErfassenRunTest, HeaderNamesTheRecordedUnit) {
  struct Case {
    const char* loaded;  // Module1.Mess_Einheit before the run
    std::string lines;
    std::vector<float> values;
    const char* unit;
  };
  const std::vector<Case> cases = {
      {"", "1.5 nT\r\n2 \xC2\xB5T\r\n", {1.5f, 2.0f}, "nT"},
      {"nT", "-0.56 \xC2\xB5T\r\n3 nT\r\n", {-0.56f, 3.0f}, "µT"},
      // The first line that gives a value counts, in either spelling of µ.
      {"nT", "ERROR nT\r\n7.5 \xB5T\r\n", {7.5f}, "µT"},
      {"µT", "12 X nT\r\n", {12.0f}, "nT"},
      {"nT", "", {}, "nT"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Module1::Mess_Einheit = c.loaded;
    const std::string name = "u" + std::to_string(run++) + ".vek";
    W& w = StartRun(name);
    ASSERT_TRUE(w.MessMod);
    meter.Send(c.lines);
    ASSERT_TRUE(WaitForValues(w, static_cast<int64_t>(c.values.size())));
    SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
    Click(w.SerielStop);
    EXPECT_EQ(Module1::F_Kopf, kHeader0907 + c.unit);
    EXPECT_EQ(ReadFile(PathIn(name)), FinishedFile(kHeader0907 + c.unit, c.values));
    EXPECT_EQ(Module1::Mess_Einheit, c.loaded);  // the loaded file's unit stays
    SetNow(fw::Date{2009, 3, 5, 9, 7, 3});
  }
}

// What the meter sent while no run was recording waits in the port's queue;
// the next run drops it instead of taking it as its first values, and with
// it the line "7" began, which the run did not see begin.
TEST_F(ErfassenRunTest, LinesBetweenTwoRunsAreNotRecorded) {
  W& w = StartRun("first.vek");
  meter.Send("1 nT\r\n");
  ASSERT_TRUE(WaitForValues(w, 1));
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  SetNow(fw::Date{2009, 3, 5, 9, 7, 3});
  ASSERT_TRUE(WaitForReceived("\r\n\r\n"));

  const std::string between = "8 nT\r\n9 nT\r\n7";
  meter.Send(between);
  ASSERT_TRUE(PumpUntil([&] { return meter.Waiting() == static_cast<int>(between.size()); }));

  W& again = StartRun("second.vek");
  ASSERT_TRUE(again.MessMod);
  meter.Send("5 nT\r\n6 nT\r\n");
  ASSERT_TRUE(WaitForValues(again, 1));
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(again.SerielStop);
  EXPECT_EQ(ReadFile(PathIn("second.vek")), FinishedFile(kHeader0907nT, {6.0f}));
  EXPECT_EQ(ReadFile(PathIn("first.vek")), FinishedFile(kHeader0907nT, {1.0f}));
}

// A meter that ends its line as Stop is pressed (a 3D-DUX told "x") and is
// then silent: the rest of the line is taken before the port closes, so the
// next run keeps the meter's first line, also on a port that loses what
// arrives while it is closed.
TEST_F(ErfassenRunTest, ALineEndedRightAfterStopCostsTheNextRunNoLine) {
  ChooseDux();
  W& w = StartRun("first.vek");
  ASSERT_TRUE(w.MessMod);
  meter.Send("1 nT\r\n2");
  ASSERT_TRUE(WaitForValues(w, 1));
  ASSERT_TRUE(PumpUntil([&] { return meter.Waiting() == 0; }));
  meter.Send(" nT\r\n");
  ASSERT_EQ(meter.Waiting(), 5);  // not read yet when Stop begins
  Click(w.SerielStop);
  meter.LoseUnread();

  StartRun("second.vek");
  ASSERT_TRUE(w.MessMod);
  ASSERT_TRUE(WaitForReceived("H\r\nx\r\nH\r\n"));
  meter.Send("3 nT\r\n");
  ASSERT_TRUE(WaitForValues(w, 1));
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  EXPECT_EQ(ReadFile(PathIn("second.vek")), FinishedFile(kHeader0907nT, {3.0f}));
}

// The meter streams one line byte by byte while runs start and stop at
// every kind of place in it: bytes queued while no run was recording (a
// line's beginning, whole lines, up to its CR), or none queued after a run
// stopped inside a line, at its CR or at its end. Each run records only the
// lines it saw begin and end, every one of them whole.
TEST_F(ErfassenRunTest, ALineStreamedAcrossStartsAndStopsIsRecordedWholeOrNotAtAll) {
  const std::string line = "-1234.5 nT\r\n";
  struct Cycle {
    size_t queued;  // bytes sent before Start
    size_t during;  // bytes sent during the run
  };
  const std::vector<Cycle> cycles = {
      {0, 30},   // silent at Start: the first line is kept; stops inside a line
      {0, 20},   // that line goes on after Start
      {3, 21},   // the queue holds the middle of a line
      {10, 14},  // the queue ends with a CR LF
      {9, 13},   // the queue ends with a CR; the run stops at a line end
      {0, 11},   // starts at a line end; stops after a CR
      {0, 25},   // its LF comes first
      {11, 13},  // the queue holds a line up to its CR
  };
  W& w = OpenWindow();
  size_t sentUpTo = 0;  // bytes of the stream sent so far
  auto send = [&](size_t n, bool byByte) {
    for (size_t i = 0; i < n; ++i, ++sentUpTo) {
      meter.Send(std::string(1, line[sentUpTo % line.size()]));
      if (byByte) {
        ASSERT_TRUE(PumpUntil([&] { return meter.Waiting() == 0; }));
      }
    }
  };
  int run = 0;
  for (const Cycle& c : cycles) {
    SCOPED_TRACE(run);
    send(c.queued, false);
    const size_t from = sentUpTo;
    AnswerNextSaveDialog(PathIn("s" + std::to_string(run) + ".vek"));
    Click(w.SerielStart);
    ASSERT_TRUE(w.MessMod);
    send(c.during, true);
    // The lines begun and ended between Start and Stop.
    const size_t firstLine = (from + line.size() - 1) / line.size();
    const size_t lines = sentUpTo / line.size() > firstLine ? sentUpTo / line.size() - firstLine : 0;
    ASSERT_TRUE(WaitForValues(w, static_cast<int64_t>(lines)));
    SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
    Click(w.SerielStop);
    SetNow(fw::Date{2009, 3, 5, 9, 7, 3});
    EXPECT_EQ(ReadFile(PathIn("s" + std::to_string(run) + ".vek")),
              FinishedFile(lines > 0 ? kHeader0907nT : kHeader0907, std::vector<float>(lines, -1234.5f)));
    ++run;
  }
}

// Stray bytes the meter sent before a run, then a second of quiet: a lone
// CR, a lone LF, a NUL, half a line. After the quiet the meter is between two
// lines or silent, so they are no part of a line to come: the next run keeps
// its first whole line. The quiet falls before Stop, or between Stop and
// Start. (Without a quiet, the tests above: a line begun before Start is
// dropped whole, never recorded cut.)
TEST_F(ErfassenRunTest, StrayBytesBeforeAQuietCostTheNextRunNoLine) {
  struct Case {
    std::string stray;
    bool quietBeforeStop;
  };
  std::vector<Case> cases;
  for (const std::string& stray : {std::string("\r"), std::string("\n"), std::string(1, '\0'), std::string("-12.3")})
    for (const bool beforeStop : {true, false}) cases.push_back({stray, beforeStop});
  // The values of a finished file of one series.
  auto values = [&](const std::string& name) {
    const std::string file = ReadFile(PathIn(name));
    return file.size() < 72 ? std::string() : file.substr(64, file.size() - 72);
  };
  W& w = OpenWindow();
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stray) + (c.quietBeforeStop ? ", quiet before Stop" : ", quiet after Stop"));
    const std::string first = "a" + std::to_string(run) + ".vek", next = "b" + std::to_string(run) + ".vek";
    ++run;
    AnswerNextSaveDialog(PathIn(first));
    Click(w.SerielStart);
    ASSERT_TRUE(w.MessMod);
    meter.Send("1 nT\r\n" + c.stray);
    ASSERT_TRUE(PumpUntil([&] { return w.ReceivedText().Pending() == c.stray; }));
    if (c.quietBeforeStop) Advance(1100);
    Click(w.SerielStop);
    if (!c.quietBeforeStop) Advance(1100);

    AnswerNextSaveDialog(PathIn(next));
    Click(w.SerielStart);
    ASSERT_TRUE(w.MessMod);
    meter.Send("2 nT\r\n3 nT\r\n");
    ASSERT_TRUE(PumpUntil([&] { return meter.Waiting() == 0 && w.ReceivedText().AtLineStart(); }));
    Click(w.SerielStop);
    EXPECT_EQ(values(first), F32(1.0f));
    EXPECT_EQ(values(next), F32(2.0f) + F32(3.0f));
  }
}

// The same with a meter that never pauses, sending byte by byte as fast as
// the program reads, and runs started and stopped whenever the test gets to
// it: Start and Stop find it never quiet and take what they must, mid-line.
TEST_F(ErfassenRunTest, AMeterStreamingWithoutPauseNeverGivesAPieceOfALine) {
  const std::string line = "-1234.5 nT\r\n";
  // Told to stop and joined however the test ends.
  std::jthread feeder([&](std::stop_token stop) {
    for (size_t i = 0; !stop.stop_requested(); ++i) meter.Send(std::string(1, line[i % line.size()]), stop);
  });
  W& w = OpenWindow();
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    AnswerNextSaveDialog(PathIn("f" + std::to_string(run) + ".vek"));
    Click(w.SerielStart);
    ASSERT_TRUE(w.MessMod);
    ASSERT_TRUE(PumpUntil([&] { return w.Messtream->Position() >= 64 + 4 * 2; }));
    Click(w.SerielStop);
    const std::string file = ReadFile(PathIn("f" + std::to_string(run) + ".vek"));
    ASSERT_GE(file.size(), 72u + 8u);
    size_t pieces = 0;  // values other than the whole line's, before the series table
    for (size_t at = 64; at + 8 < file.size(); at += 4) pieces += file.compare(at, 4, F32(-1234.5f)) != 0;
    EXPECT_EQ(pieces, 0u);
  }
}

// A line far longer than the receive buffer holds is no value line: nothing
// of it is recorded, and the lines around it are.
TEST_F(ErfassenRunTest, AnOverLongLineGivesNoValue) {
  W& w = StartRun();
  ASSERT_TRUE(w.MessMod);
  const std::string lines = "1 nT\r\n-" + std::string(100000, '0') + "5 nT\r\n2 nT\r\n";
  ASSERT_TRUE(meter.SendPumping(lines, *this));
  ASSERT_TRUE(WaitForValues(w, 2));
  EXPECT_TRUE(w.ReceivedText().AtLineStart());
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907nT, {1.0f, 2.0f}));
}

TEST_F(ErfassenRunTest, DeviceCommandsReachTheMeter) {
  ChooseDux();
  W& w = StartRun();
  ASSERT_TRUE(w.MessMod);
  EXPECT_EQ(Module1::GL_Baud_Raten, 6);  // Start replaces the device's baud setting
  ASSERT_TRUE(WaitForReceived("H\r\n"));
  Click(w.SerielStop);
  EXPECT_TRUE(WaitForReceived("H\r\nx\r\n"));
}

// The slider takes the default page length before it is held to 11 .. 500.
TEST_F(ErfassenRunTest, PageLengthHeldToItsLimitsAtStart) {
  struct Case {
    int32_t def, slider, length;
  };
  for (const Case& c : {Case{5, 5, 11}, Case{11, 11, 11}, Case{500, 500, 500}, Case{700, 500, 500}}) {
    SCOPED_TRACE(c.def);
    Module1::Messbuff_def = c.def;
    W& w = StartRun("p" + std::to_string(c.def) + ".vek");
    ASSERT_TRUE(w.MessMod);
    EXPECT_EQ(w.Horiz->Value(), c.slider);
    EXPECT_EQ(w.Messbuff_akt, c.length);
    Click(w.SerielStop);
    w.Close();
    Pump();
  }
}

// A Start that found no file to write: the message, and no run.
void ExpectNoRun(const W& w, const std::vector<std::string>& boxes) {
  EXPECT_EQ(boxes, (std::vector<std::string>{"Fehler beim erstellen des Messfiles!"}));
  EXPECT_FALSE(w.MessMod);
  EXPECT_FALSE(w.Messfile_OK);
  EXPECT_FALSE(w.SerialInterface->IsOpen());
  EXPECT_TRUE(w.SerielStart->Enabled());
}

TEST_F(ErfassenRunTest, CancelledDialogStartsNothing) {
  W& w = OpenWindow();
  AnswerNextSaveDialog(std::nullopt);
  Click(w.SerielStart);
  ExpectNoRun(w, MessageBoxes());
  EXPECT_EQ(w.StComStatus->Text(), fw::SerialPortName(0) + ", 4800, 8 Bit, NP, 1 St.");
}

TEST_F(ErfassenRunTest, PortThatDoesNotOpen) {
  SetSerialPorts({PathIn("no-such-tty")});
  W& w = OpenWindow();
  AnswerNextSaveDialog(PathIn("m.vek"));
  Click(w.SerielStart);
  const std::string name = fw::SerialPortName(0);
  EXPECT_EQ(w.EditField1->Text(), "Messauswertung ist nicht gestartet. Kann seriellen Port " + name + " nicht öffnen!");
  EXPECT_FALSE(w.MessMod);
  EXPECT_TRUE(w.SerielStart->Enabled());
  EXPECT_FALSE(w.SerielStop->Enabled());
  EXPECT_TRUE(w.PuPrgEnde->Enabled());
  ASSERT_TRUE(w.Messtream);
  EXPECT_FALSE(w.Messtream->IsOpen());  // no stream is left open
  EXPECT_EQ(ReadFile(PathIn("m.vek")), UnfinishedFile());
  // Another Start asks for a file again.
  AnswerNextSaveDialog(std::nullopt);
  Click(w.SerielStart);
  EXPECT_EQ(MessageBoxes(), (std::vector<std::string>{"Fehler beim erstellen des Messfiles!"}));
}

TEST_F(ErfassenRunTest, ClosingDuringARunFinishesTheFile) {
  W& w = StartRun();
  ASSERT_TRUE(WaitForReceived("\r\n"));
  meter.Send("1.5 nT\r\n2.5 nT\r\n3");
  ASSERT_TRUE(WaitForValues(w, 2));
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  CloseBox(w);
  Pump();
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907nT, {1.5f, 2.5f}));
  EXPECT_TRUE(WaitForReceived("\r\n\r\n"));
  EXPECT_TRUE(LogHas("Messfile geschlossen."));
}

TEST_F(ErfassenRunTest, ChartClosingTheWindowFinishesTheFile) {
  W& w = StartRun();
  meter.Send("4 nT\r\n");
  ASSERT_TRUE(WaitForValues(w, 1));
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Module1::ComNotExist = true;  // the page reader closes the window at its next cycle
  Advance(50);
  Pump();
  EXPECT_EQ(fw::OpenInstance<W>(), nullptr);
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907nT, {4.0f}));
}

TEST_F(ErfassenRunTest, HangUpDuringARunKeepsTheValues) {
  W& w = StartRun();
  meter.Send("1 nT\r\n2 nT\r\n");
  ASSERT_TRUE(WaitForValues(w, 2));
  meter.HangUp();
  EXPECT_TRUE(PumpUntil([&] { return !w.SerialInterface->IsOpen(); }));
  // Said at once, in the status line and the log.
  const std::string gone = "Serieller Port " + fw::SerialPortName(0) + " wurde getrennt!";
  EXPECT_EQ(w.EditField1->Text(), gone);
  EXPECT_EQ(Count(Log(), gone), 1);
  Advance(100);  // the chart keeps running on the file
  EXPECT_TRUE(w.MessMod);
  EXPECT_EQ(w.EditField1->Text(), gone);
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  EXPECT_EQ(w.EditField1->Text(), "Messauswertung  wurde geschlossen!");
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907nT, {1.0f, 2.0f}));
  EXPECT_TRUE(LogHas("Messfile geschlossen."));
  EXPECT_TRUE(MessageBoxes().empty());
}

// Refused before it is opened, with the text of a file that cannot be
// created: a device (it would take every value and keep none), also behind
// a link, a pipe (its reader need never read), and a file the program holds
// (a loaded measurement, the File Former's input), which the run would
// destroy.
TEST_F(ErfassenRunTest, ATargetThatMustNotBeWrittenIsRefused) {
  ASSERT_EQ(::symlink("/dev/zero", PathIn("null.vek").c_str()), 0);
  ReadingPipe pipe(PathIn("pipe.vek"));
  ASSERT_TRUE(pipe.Ready());
  WriteFile(PathIn("held.vek"), "a loaded measurement");
  const fw::HeldFile loaded{fw::FolderItem(PathIn("held.vek"))};
  W& w = OpenWindow();
  for (const std::string& target :
       {std::string("/dev/full"), PathIn("null.vek"), PathIn("pipe.vek"), PathIn("held.vek")}) {
    SCOPED_TRACE(target);
    ClearMessageBoxes();
    AnswerNextSaveDialog(target);
    Click(w.SerielStart);
    ExpectNoRun(w, MessageBoxes());
  }
  EXPECT_FALSE(LogHas("Messfile geschlossen."));
  EXPECT_EQ(ReadFile(PathIn("held.vek")), "a loaded measurement");
  EXPECT_TRUE(pipe.StillAPipe());
  EXPECT_FALSE(pipe.Received());
  struct stat st{};
  ASSERT_EQ(::lstat(PathIn("null.vek").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// What a run ended by a write failure says: the failure, in the box, the
// status line and the log, and none of the closing texts.
void ExpectWriteFailureTexts(const W& w, const std::vector<std::string>& boxes, const std::string& log) {
  const std::string failed = "Fehler beim Schreiben des Messfiles! Messung gestoppt.";
  EXPECT_EQ(boxes, std::vector<std::string>{failed});
  EXPECT_EQ(w.EditField1->Text(), failed);
  EXPECT_EQ(Count(log, failed), 1);
  EXPECT_EQ(Count(log, "Messfile geschlossen."), 0);
  EXPECT_EQ(Count(log, "Messauswertung beendet."), 0);
}

TEST_F(ErfassenRunTest, DiskFillingDuringARunKeepsWhatWasWritten) {
  W& w = StartRun();
  std::vector<float> values;
  {
    const FileSizeLimit full(64 + 4 * 1000);
    // In pieces the pseudo-terminal can hold while the program is not reading.
    for (int piece = 0; piece < 10; ++piece) {
      std::string lines;
      for (int i = piece * 100; i < piece * 100 + 100; ++i) {
        lines += std::to_string(i) + " nT\r\n";
        values.push_back(static_cast<float>(i));
      }
      meter.Send(lines);
      ASSERT_TRUE(WaitForValues(w, static_cast<int64_t>(values.size())));
      if (piece == 0) {
        Advance(50);  // the chart shows the value of its refresh
        ASSERT_EQ(w.StMesswert->Text(), "99");
      }
    }
    meter.Send("1000 nT\r\n");
    ASSERT_TRUE(PumpUntil([&] { return !w.MessMod; }));  // the run ends by itself
  }
  ExpectWriteFailureTexts(w, MessageBoxes(), Log());
  EXPECT_FALSE(w.Messfile_OK);
  EXPECT_FALSE(w.Messtream->IsOpen());
  EXPECT_FALSE(w.SerialInterface->IsOpen());
  EXPECT_EQ(w.StAnzMesswerte->Text(), "1000");  // what reached the disk
  EXPECT_EQ(w.StMesswert->Text(), "999");       // and the last value of it
  EXPECT_TRUE(w.SerielStart->Enabled());
  EXPECT_TRUE(LogHas("Serieller Port " + fw::SerialPortName(0) + " wurde geschlossen!"));
  EXPECT_EQ(ReadFile(PathIn("m.vek")), UnfinishedFile(values));
}

// The disk fills exactly when the values are in: the table behind them can't
// be written, and the file must stay the unfinished file of its values rather
// than claim a data end whose table is missing.
TEST_F(ErfassenRunTest, DiskFullAtStopKeepsTheValuesReadable) {
  W& w = StartRun();
  std::vector<float> values;
  std::string lines;
  for (int i = 0; i < 500; ++i) {
    lines += std::to_string(i) + " nT\r\n";
    values.push_back(static_cast<float>(i));
  }
  {
    const FileSizeLimit full(64 + 4 * 500 + 6);  // the table's first float fits, half of the next
    for (size_t at = 0; at < lines.size(); at += 1000) meter.Send(lines.substr(at, 1000));
    ASSERT_TRUE(WaitForValues(w, 500));
    Click(w.SerielStop);
  }
  ExpectWriteFailureTexts(w, MessageBoxes(), Log());
  EXPECT_EQ(w.StAnzMesswerte->Text(), "500");
  EXPECT_EQ(ReadFile(PathIn("m.vek")), UnfinishedFile(values));
  // A run afterwards, with room again, writes its file as ever.
  ClearMessageBoxes();
  AnswerNextSaveDialog(PathIn("m.vek"));
  Click(w.SerielStart);
  ASSERT_TRUE(w.MessMod);
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  Click(w.SerielStop);
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907, {}));
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ErfassenRunTest, StopsByItselfAtTheValueLimit) {
  W& w = OpenWindow();
  EXPECT_EQ(w.MaxValues, 16777200);  // the last count whose offsets are exact in float32
  w.MaxValues = 2;
  AnswerNextSaveDialog(PathIn("m.vek"));
  Click(w.SerielStart);
  SetNow(fw::Date{2009, 3, 5, 9, 8, 10});
  meter.Send("1 nT\r\n");
  ASSERT_TRUE(WaitForValues(w, 1));
  Advance(50);  // the chart shows the value of its refresh
  ASSERT_EQ(w.StMesswert->Text(), "1");
  meter.Send("2 nT\r\n3 nT\r\n");
  ASSERT_TRUE(PumpUntil([&] { return !w.MessMod; }));
  EXPECT_FALSE(w.SerielStop->Enabled());
  EXPECT_EQ(ReadFile(PathIn("m.vek")), FinishedFile(kHeader0907nT, {1.0f, 2.0f}));
  EXPECT_EQ(w.StAnzMesswerte->Text(), "2");
  EXPECT_EQ(w.StMesswert->Text(), "2");  // the file's last value, not the last refresh's
  // Said in the status line and the log, before the lines of the stop.
  const std::string full = "Messfile ist voll mit 2 Messwerten!";
  EXPECT_EQ(w.EditField1->Text(), full);
  const std::string log = Log();
  EXPECT_EQ(Count(log, full), 1);
  EXPECT_GT(log.find(full), log.find("Messfile geschlossen."));  // the newest entry first
  EXPECT_TRUE(MessageBoxes().empty());
}

// The lines a meter at 115200 baud sends in two seconds (VEK_LOAD_SECONDS=60
// for a minute's), sent line by line as fast as the program reads them: every
// line arrives in the file.
TEST_F(ErfassenRunTest, A115200BaudLoadAtFullSpeedLosesNoLine) {
  const char* env = std::getenv("VEK_LOAD_SECONDS");
  const int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 2;
  const int64_t bytes = int64_t{11520} * seconds;  // 10 bits a byte on the wire
  W& w = StartRun();
  ASSERT_TRUE(WaitForReceived("\r\n"));
  std::atomic<int> lines{0};
  std::atomic<bool> done{false};
  std::jthread feeder([&](std::stop_token stop) {
    for (int64_t sent = 0; sent < bytes && !stop.stop_requested(); ++lines) {
      const std::string line = std::to_string(lines.load() % 1000) + ".25 nT\r\n";
      meter.Send(line, stop);
      sent += static_cast<int64_t>(line.size());
    }
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  ASSERT_TRUE(WaitForValues(w, lines.load()));
  Click(w.SerielStop);
  const std::string file = ReadFile(PathIn("m.vek"));
  EXPECT_EQ(file.size(), 64u + 4u * static_cast<size_t>(lines.load()) + 8u);
  EXPECT_EQ(file.substr(64 + 4 * 777, 4), F32(777.25f));
}

}  // namespace
