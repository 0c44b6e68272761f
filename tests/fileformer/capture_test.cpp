#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ff_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/output_targets.h"

namespace {

using fw::testing::PtyMeter;

TEST(CaptureLines, CutAtCrLfOrElseAtTheStopMarker) {
  struct Case {
    const char* buffer;
    const char* stop;
    std::vector<std::string> lines;
    const char* rest;
  };
  const Case cases[] = {
      {"(1;2)(3;4)(5", ")", {"(1;2)", "(3;4)"}, "(5"},
      {"(1;2)(3;4)(5\r\n", ")", {"(1;2)(3;4)(5\r\n"}, ""},
      {"12345\r\nab", ")", {"12345\r\n"}, "ab"},
      {"a\r\nb\rc\r\n", "", {"a\r\n", "b\rc\r\n"}, ""},
      {"(1;2)(3", "", {}, "(1;2)(3"},  // an empty marker is found nowhere
      {"1ENDE2ENDE3", "ENDE", {"1ENDE", "2ENDE"}, "3"},
      {"ä;ö)ü", ")", {"ä;ö)"}, "ü"},
      {"", ")", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    fileformer::CaptureRest buffer;
    buffer.Append(c.buffer);
    std::vector<std::string> lines;
    buffer.CutLines(c.stop, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(buffer.Text(), c.rest);
  }
}

// The text arrives in pieces; the search goes on where it stopped, also for
// a separator split between two pieces and a separator that changes.
TEST(CaptureLines, PiecesAreCutAsTheWholeWouldBe) {
  struct Case {
    std::vector<std::string> pieces;
    const char* stop;
    std::vector<std::string> lines;
    const char* rest;
  } cases[] = {
      {{"(1;2", ")(3", ";4)(5"}, ")", {"(1;2)", "(3;4)"}, "(5"},
      {{"1EN", "DE2E", "NDE3"}, "ENDE", {"1ENDE", "2ENDE"}, "3"},
      {{"ab)c", "d\r", "\ne)"}, ")", {"ab)", "cd\r\n"}, "e)"},
  };
  for (const Case& c : cases) {
    fileformer::CaptureRest buffer;
    std::vector<std::string> lines;
    for (const std::string& piece : c.pieces) {
      buffer.Append(piece);
      buffer.CutLines(c.stop, [&](const std::string& line) { lines.push_back(line); });
    }
    EXPECT_EQ(lines, c.lines) << c.pieces[0];
    EXPECT_EQ(buffer.Text(), c.rest) << c.pieces[0];
  }
}

// A device that never sends its separator: past 64 KiB the text so far is a
// line of its own, nothing is lost, and the rest stays small.
TEST(CaptureLines, ALongRunWithoutSeparatorBecomesALineOfItsOwn) {
  fileformer::CaptureRest buffer;
  std::string sent;
  std::vector<std::string> lines;
  const std::string piece(1000, 'x');
  for (int i = 0; i < 200; ++i) {
    buffer.Append(piece);
    sent += piece;
    buffer.CutLines(")", [&](const std::string& line) { lines.push_back(line); });
    ASSERT_LE(buffer.Text().size(), fileformer::CaptureRest::kLineLimit + piece.size());
  }
  ASSERT_EQ(lines.size(), 3u);
  std::string all;
  for (const std::string& l : lines) all += l;
  EXPECT_EQ(all + buffer.Text(), sent);
  EXPECT_GT(lines[0].size(), fileformer::CaptureRest::kLineLimit);
}

// Without a separator the 64 KiB break falls before a character it would
// split, for characters of every length and at every place of the limit;
// the bytes stay exactly those received.
TEST(CaptureLines, TheForcedBreakSplitsNoCharacter) {
  for (const std::string c : {"\xc3\xa4", "\xe2\x82\xac", "\xf0\x9d\x84\x9e"}) {
    for (size_t shift = 0; shift < c.size(); ++shift) {
      SCOPED_TRACE(c + " shifted by " + std::to_string(shift));
      fileformer::CaptureRest buffer;
      std::string sent(shift, 'x');
      while (sent.size() <= fileformer::CaptureRest::kLineLimit + 8) sent += c;
      buffer.Append(sent);
      std::vector<std::string> lines;
      buffer.CutLines(")", [&](const std::string& line) { lines.push_back(line); });
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(fw::DecodeForDisplay(lines[0]), lines[0]);  // valid UTF-8 throughout
      EXPECT_EQ(fw::DecodeForDisplay(buffer.Text()), buffer.Text());
      EXPECT_EQ(lines[0] + buffer.Text(), sent);
    }
  }
}

// The cut without remembering how far it searched: every pass looks at the
// whole rest again.
void CutAsAWhole(std::string& rest, const std::string& stop, std::vector<std::string>& lines) {
  const std::string sep = rest.find("\r\n") != std::string::npos ? "\r\n" : stop;
  size_t start = 0;
  for (size_t hit; !sep.empty() && (hit = rest.find(sep, start)) != std::string::npos; start = hit + sep.size())
    lines.push_back(rest.substr(start, hit + sep.size() - start));
  rest.erase(0, start);
  if (rest.size() > fileformer::CaptureRest::kLineLimit) {
    const size_t cut = fw::CharCutBefore(rest, rest.size() - (std::max<size_t>(2, stop.size()) - 1));
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
}

// Received text in pieces of every size, cut anywhere (inside a CR LF or a
// marker, around each 64 KiB mark and the forced break): the lines and the
// rest are those of a cut that searches the whole rest each time.
TEST(CaptureLines, PiecesAreCutAsByAFreshSearch) {
  std::mt19937 rng(5);
  const std::string stops[] = {")", "ENDE", "", "\r\n"};
  const std::string parts[] = {"(1;2", ")", "ENDE", "\r\n", "\r", "\n", "\xc3\xa4", "\xe2\x82\xac", "x"};
  for (const std::string& stop : stops) {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE("stop \"" + stop + "\", round " + std::to_string(round));
      std::string text;
      while (text.size() < 300000) {
        if (rng() % 50 == 0) {
          text += std::string(60000 + rng() % 10000, 'y');  // a long stretch without a separator
          continue;
        }
        text += parts[rng() % std::size(parts)];
      }
      std::vector<size_t> cuts;
      for (size_t at = 0; at < text.size(); at += 1 + rng() % (rng() % 200 ? 8 : 70000)) cuts.push_back(at);
      for (size_t k = 1; k * 65536 + 3 < text.size(); ++k)
        for (int shift = -3; shift <= 3; ++shift) cuts.push_back(k * 65536 + static_cast<size_t>(shift));
      cuts.push_back(text.size());
      std::sort(cuts.begin(), cuts.end());

      fileformer::CaptureRest buffer;
      std::string rest;
      std::vector<std::string> got, want;
      for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const std::string piece = text.substr(cuts[i], cuts[i + 1] - cuts[i]);
        buffer.Append(piece);
        buffer.CutLines(stop, [&](const std::string& line) { got.push_back(line); });
        rest += piece;
        CutAsAWhole(rest, stop, want);
        ASSERT_EQ(buffer.Text(), rest) << "after piece " << i;
      }
      ASSERT_EQ(got, want);
    }
  }
}

TEST(CaptureLines, TimeTextAndPreviewRestart) {
  EXPECT_EQ(fileformer::CaptureTimeText(fw::Date{2009, 3, 5, 9, 5, 7}), "9:5:7");
  EXPECT_EQ(fileformer::CaptureTimeText(fw::Date{2009, 3, 5, 10, 0, 0}), "10:0:0");
  EXPECT_EQ(fileformer::CaptureTimeText(fw::Date{2009, 3, 5, 23, 59, 58}), "23:59:58");
  const std::string short9999(9999, 'x');
  EXPECT_EQ(fileformer::AppendPreviewLine(short9999, "1;2"), short9999 + "1;2\r\n");
  EXPECT_EQ(fileformer::AppendPreviewLine(short9999 + "y", "1;2"), "1;2\r\n");
  EXPECT_EQ(fileformer::AppendPreviewLine("", "1;2"), "1;2\r\n");
}

class CaptureTest : public FileFormerTest {
 protected:
  void SetUp() override {
    FileFormerTest::SetUp();
    StartProgram({meter.Path()});
  }
  // Starts a capture into `name` of the test folder.
  File_Checker& StartCapture(const std::string& name = "Port_Open_.txt") {
    File_Checker& w = OpenFormer();
    AnswerNextSaveDialog(PathIn(name));
    Click(w.BT_Open_Port);
    return w;
  }
  bool WaitForFile(const std::string& content, const std::string& name = "Port_Open_.txt") {
    return PumpUntil([&] { return ReadFile(PathIn(name)) == content; });
  }
  PtyMeter meter;
};

TEST_F(CaptureTest, CapturesLinesIntoTheFileAndThePreview) {
  WriteFile(PathIn("Port_Open_.txt"), "an older capture, longer than the new one\r\n");
  // Settings a pseudo-terminal accepts (it refuses 7 bits and parity).
  Module1::GL_Baud_Raten = 8;
  Module1::GL_Bits = 3;
  Module1::GL_Parity = 0;
  Module1::GL_Stop = 2;
  File_Checker& w = OpenFormer();
  w.myEditField->SetText("old preview\r\n");
  w.ListBox1->AddRow("1");
  AnswerNextSaveDialog(PathIn("Port_Open_.txt"));
  Click(w.BT_Open_Port);

  ASSERT_FALSE(DialogRequests().empty());
  ASSERT_TRUE(w.port_is_open) << LastLog(1)[0];
  EXPECT_EQ(DialogRequests().back().kind, "save");
  EXPECT_EQ(DialogRequests().back().fileType, "any");
  EXPECT_EQ(DialogRequests().back().suggestedName, "Port_Open_.txt");
  EXPECT_EQ(ReadFile(PathIn("Port_Open_.txt")), "");  // the old file is gone
  EXPECT_EQ(w.SerialInterface->Baud(), 8);
  EXPECT_EQ(w.SerialInterface->Bits(), 3);
  EXPECT_EQ(w.SerialInterface->Parity(), 0);
  EXPECT_EQ(w.SerialInterface->Stop(), 2);
  EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Stoppen");
  EXPECT_EQ(w.Status_Anz->Text(), "Open-Port File: Port_Open_.txt gestartet.");
  EXPECT_EQ(w.Proz_Anz->Text(), "9:5:7");
  EXPECT_EQ(w.In_File_Name, PathIn("Port_Open_.txt"));
  EXPECT_EQ(w.Nur_File_Name, "Port_Open_.txt");
  EXPECT_EQ(w.myEditField->Text(), "");
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_FALSE(w.openTextBtn->Enabled());
  EXPECT_TRUE(Reachable(w.Start_Ch));
  EXPECT_TRUE(Reachable(w.Bt_Anwenden));
  EXPECT_TRUE(Reachable(w.Filter_Ch));
  EXPECT_TRUE(Reachable(w.Trenn_ch));
  EXPECT_TRUE(w.myEditField->HasFocus());
  EXPECT_EQ(LastLog(2), (std::vector<std::string>{"Open-Port File: Port_Open_.txt gestartet.",
                                                  "Serieller Port " + fw::SerialPortName(0) + " ist geöffnet!"}));
  // The entry carries its own CR LF, so an empty line follows it in the log.
  EXPECT_NE(RawLog().find("ist geöffnet!\r\n\r\n"), std::string::npos);

  // Without CR LF the lines end at the stop marker; the rest waits. The
  // count is what the file holds.
  meter.Send("(1;2)(3;4)(5");
  ASSERT_TRUE(WaitForFile("(1;2)\r\n(3;4)\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return w.myEditField->Text() == "(1;2)\r\n(3;4)\r\n"; }));
  EXPECT_EQ(w.Port_string_Len, 14);
  const int caret = w.myEditField->SelStart();  // at the end of the shown text
  w.myEditField->SetSelStart(1 << 30);
  EXPECT_EQ(caret, w.myEditField->SelStart());
  EXPECT_GT(caret, 0);
  EXPECT_EQ(w.ReceivedRest(), "(5");

  // With a CR LF in the buffer, CR LF is the one separator of the event; a
  // line blank after trimming is written and counted but not shown.
  meter.Send(")(6)\r\n   \r\n");
  ASSERT_TRUE(WaitForFile("(1;2)\r\n(3;4)\r\n(5)(6)\r\n\r\n   \r\n\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return w.myEditField->Text() == "(1;2)\r\n(3;4)\r\n(5)(6)\r\n"; }));
  EXPECT_EQ(w.Port_string_Len, 14 + 10 + 7);

  // The stop marker is read anew at every event.
  Module1::Satz_Stop = "#";
  meter.Send("7)#8");
  ASSERT_TRUE(WaitForFile("(1;2)\r\n(3;4)\r\n(5)(6)\r\n\r\n   \r\n\r\n7)#\r\n"));

  // Stop: the rest "8" ends the file as a line of its own, and the count
  // says the file's size.
  ASSERT_TRUE(PumpUntil([&] { return w.myEditField->Text() == "(1;2)\r\n(3;4)\r\n(5)(6)\r\n7)#\r\n"; }));
  SetNow(fw::Date{2009, 3, 5, 10, 0, 0});
  Click(w.BT_Open_Port);
  EXPECT_FALSE(w.port_is_open);
  EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Starten");
  EXPECT_EQ(w.Status_Anz->Text(), "Port_Open_.txt: 39 Byte; 9:5:7/10:0:0");
  EXPECT_EQ(w.Port_start, "9:5:7");
  EXPECT_EQ(w.Port_stop, "10:0:0");
  EXPECT_EQ(w.Proz_Anz->Text(), "9:5:7");
  EXPECT_EQ(Log().back(), "Open-Port File: Port_Open_.txt geschlossen.");
  EXPECT_EQ(w.streamPort, nullptr);
  EXPECT_FALSE(w.SerialInterface->IsOpen());
  EXPECT_TRUE(w.openTextBtn->Enabled());
  EXPECT_TRUE(w.Bt_Anwenden->Enabled());
  EXPECT_EQ(w.myEditField->Text(), "(1;2)\r\n(3;4)\r\n(5)(6)\r\n7)#\r\n");
  EXPECT_EQ(w.ReceivedRest(), "");
  EXPECT_EQ(ReadFile(PathIn("Port_Open_.txt")), "(1;2)\r\n(3;4)\r\n(5)(6)\r\n\r\n   \r\n\r\n7)#\r\n8\r\n");
  EXPECT_TRUE(MessageBoxes().empty());
}

// The rest received after the last line end at a stop belongs to the
// capture that received it: it ends that file, and the next capture begins
// with what it receives itself; each status counts its own file's bytes.
TEST_F(CaptureTest, EachCaptureKeepsItsOwnBytesAndCountsThem) {
  File_Checker& w = StartCapture("one.txt");
  meter.Send("abc\r\nde");
  ASSERT_TRUE(PumpUntil([&] { return w.ReceivedRest() == "de"; }));
  Click(w.BT_Open_Port);
  EXPECT_EQ(ReadFile(PathIn("one.txt")), "abc\r\n\r\nde\r\n");
  EXPECT_EQ(w.Status_Anz->Text(), "one.txt: 11 Byte; 9:5:7/9:5:7");

  AnswerNextSaveDialog(PathIn("two.txt"));
  Click(w.BT_Open_Port);
  ASSERT_TRUE(w.port_is_open);
  EXPECT_EQ(w.myEditField->Text(), "");
  meter.Send("f\r\n");
  ASSERT_TRUE(WaitForFile("f\r\n\r\n", "two.txt"));
  Click(w.BT_Open_Port);
  EXPECT_EQ(w.Status_Anz->Text(), "two.txt: 5 Byte; 9:5:7/9:5:7");
  EXPECT_EQ(w.In_File_Name, PathIn("two.txt"));
  EXPECT_EQ(ReadFile(PathIn("two.txt")), "f\r\n\r\n");
  EXPECT_EQ(ReadFile(PathIn("one.txt")), "abc\r\n\r\nde\r\n");
}

TEST_F(CaptureTest, CancelledSaveDialogChangesNothing) {
  File_Checker& w = OpenFormer();
  LoadText(w, "in.txt", "1;2\n");
  const auto log = Log();
  const std::string status = w.Status_Anz->Text();
  AnswerNextSaveDialog(std::nullopt);
  Click(w.BT_Open_Port);
  EXPECT_FALSE(w.port_is_open);
  EXPECT_EQ(w.Status_Anz->Text(), status);
  EXPECT_EQ(w.myEditField->Text(), "1;2\r\n");
  EXPECT_EQ(w.In_File_Name, PathIn("in.txt"));
  EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Öffnen");
  EXPECT_EQ(Log(), log);
}

TEST_F(CaptureTest, WithoutASerialPortTheButtonRefuses) {
  Module1::ComNotExist = true;
  File_Checker& w = OpenFormer();
  LoadText(w, "in.txt", "1;2\n");
  ASSERT_TRUE(w.BT_Open_Port->Enabled());
  const auto log = Log();
  const size_t dialogs = DialogRequests().size();
  Click(w.BT_Open_Port);
  EXPECT_EQ(w.Status_Anz->Text(), "Installieren Sie eine serielle Schnittstelle. Z.B. USB zu Com Adapter.");
  EXPECT_FALSE(w.BT_Open_Port->Enabled());
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(DialogRequests().size(), dialogs);
}

TEST_F(CaptureTest, APortThatDoesNotOpenLeavesAnEmptyCaptureFile) {
  struct Case {
    std::vector<std::string> ports;
    int portId;
    std::string name;
  };
  const std::vector<Case> cases = {
      {{PathIn("no-such-tty")}, 0, PathIn("no-such-tty")},
      {{meter.Path()}, 3, "Nr. 3"},  // a port no longer in the machine's list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSerialPorts(c.ports);
    Module1::SerialPortId = c.portId;
    File_Checker& w = OpenFormer();
    w.myEditField->SetText("before\r\n");
    AnswerNextSaveDialog(PathIn("Port_Open_.txt"));
    Click(w.BT_Open_Port);
    EXPECT_FALSE(w.port_is_open);
    EXPECT_EQ(w.streamPort, nullptr);
    EXPECT_EQ(w.Status_Anz->Text(), "Open-Port File: Port_Open_.txt geschlossen.");
    EXPECT_EQ(LastLog(3), (std::vector<std::string>{"Open-Port File: Port_Open_.txt gestartet.",
                                                    "Kann seriellen Port " + c.name + " nicht öffnen!",
                                                    "Open-Port File: Port_Open_.txt geschlossen."}));
    EXPECT_NE(RawLog().find("nicht öffnen!\r\n\r\n"), std::string::npos);
    EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Öffnen");
    EXPECT_TRUE(w.openTextBtn->Enabled());
    EXPECT_EQ(w.myEditField->Text(), "");
    EXPECT_EQ(w.In_File_Name, PathIn("Port_Open_.txt"));
    EXPECT_TRUE(fw::FolderItem(PathIn("Port_Open_.txt")).Exists());
    EXPECT_EQ(ReadFile(PathIn("Port_Open_.txt")), "");
    w.Close();
    Pump();
  }
}

TEST_F(CaptureTest, HangUpEndsTheCaptureAndKeepsTheFile) {
  File_Checker& w = StartCapture();
  meter.Send("1;2\r\n3;");
  ASSERT_TRUE(PumpUntil([&] { return w.ReceivedRest() == "3;"; }));
  meter.HangUp();
  ASSERT_TRUE(PumpUntil([&] { return !w.port_is_open; }));
  EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Starten");
  EXPECT_EQ(w.streamPort, nullptr);
  EXPECT_TRUE(w.openTextBtn->Enabled());
  // Said as the acquisition says it, not as a stop by the button.
  const std::string gone = "Serieller Port " + fw::SerialPortName(0) + " wurde getrennt!";
  EXPECT_EQ(LastLog(2), (std::vector<std::string>{gone, "Open-Port File: Port_Open_.txt geschlossen."}));
  EXPECT_EQ(w.Status_Anz->Text(), gone);
  // The rest received before the unplug ends the file.
  EXPECT_EQ(ReadFile(PathIn("Port_Open_.txt")), "1;2\r\n\r\n3;\r\n");
  EXPECT_EQ(w.Port_string_Len, 11);
  EXPECT_EQ(w.myEditField->Text(), "1;2\r\n");
  EXPECT_TRUE(MessageBoxes().empty());

  // The button starts a new capture afterwards, on a meter plugged in anew:
  // its file begins with its own first record.
  PtyMeter again;
  SetSerialPorts({again.Path()});
  AnswerNextSaveDialog(PathIn("again.txt"));
  Click(w.BT_Open_Port);
  ASSERT_TRUE(w.port_is_open);
  again.Send("X;1\r\n");
  ASSERT_TRUE(WaitForFile("X;1\r\n\r\n", "again.txt"));
  Click(w.BT_Open_Port);
  EXPECT_EQ(ReadFile(PathIn("again.txt")), "X;1\r\n\r\n");
  EXPECT_EQ(w.Status_Anz->Text(), "again.txt: 7 Byte; 9:5:7/9:5:7");
}

TEST_F(CaptureTest, ClosingTheWindowDuringACaptureClosesPortAndFile) {
  Hauptfenster& main = Hauptfenster::Get();
  main.Hide();
  File_Checker& w = StartCapture();
  meter.Send("a\r\n");
  ASSERT_TRUE(WaitForFile("a\r\n\r\n"));
  const auto log = Log();
  // Received but not yet cut (no marker then); the close still writes its
  // line, and then the rest after it.
  Module1::Satz_Stop = "";
  meter.Send("b)c");
  ASSERT_TRUE(PumpUntil([&] { return w.ReceivedRest() == "b)c"; }));
  Module1::Satz_Stop = ")";
  w.t_e->Run();  // a preview start still pending when the window closes
  CloseBox(w);
  EXPECT_TRUE(main.IsVisible());
  EXPECT_EQ(w.streamPort, nullptr);
  EXPECT_FALSE(w.SerialInterface->IsOpen());
  EXPECT_EQ(Log(), log);  // no stop line: the window just goes
  Pump();
  Advance(100);
  EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);  // no thread opened a new one
  EXPECT_EQ(ReadFile(PathIn("Port_Open_.txt")), "a\r\n\r\nb)\r\nc\r\n");

  // A new window starts with nothing received and nothing counted.
  File_Checker& fresh = OpenFormer();
  EXPECT_EQ(fresh.Port_string_Len, 0);
  EXPECT_EQ(fresh.ReceivedRest(), "");
  EXPECT_FALSE(fresh.port_is_open);
}

// A disk that fills up during a capture: the capture ends at the first line
// that does not reach the file, the file keeps the lines before it whole,
// and the status line and the log name the write failure (not "geschlossen.")
// with the count so far.
TEST_F(CaptureTest, AFullDiskEndsTheCaptureWithWholeLinesAndSaysSo) {
  File_Checker& w = StartCapture();
  ASSERT_TRUE(w.port_is_open);
  meter.Send("erste Zeile\r\n");
  ASSERT_TRUE(WaitForFile("erste Zeile\r\n\r\n"));
  std::string expected = "erste Zeile\r\n\r\n";
  std::vector<size_t> lineEnds = {expected.size()};
  std::string burst;
  for (int i = 0; i < 400; ++i) {
    const std::string line = "(" + std::to_string(i) + ";1.25;x)\r\n";
    burst += line;
    expected += line + "\r\n";
    lineEnds.push_back(expected.size());
  }
  {
    // Room for the log's few lines, not for the burst.
    const FileSizeLimit full(static_cast<rlim_t>(RawLog().size() + 300));
    meter.Send(burst);
    ASSERT_TRUE(PumpUntil([&] { return !w.port_is_open; }));
  }
  const std::string file = ReadFile(PathIn("Port_Open_.txt"));
  EXPECT_LT(file.size(), expected.size());
  EXPECT_EQ(expected.substr(0, file.size()), file);
  EXPECT_NE(std::find(lineEnds.begin(), lineEnds.end(), file.size()), lineEnds.end()) << "cut inside a line";

  const std::string failed = "Fehler beim Schreiben des Port-Files Port_Open_.txt!";
  EXPECT_EQ(Log().back(), failed);
  EXPECT_EQ(CountOf(Log(), "Open-Port File: Port_Open_.txt geschlossen."), 0);
  // The count is what reached the file.
  EXPECT_EQ(w.Status_Anz->Text(), failed + " " + std::to_string(file.size()) + " Byte; 9:5:7/9:5:7");
  EXPECT_EQ(w.Port_string_Len, static_cast<int64_t>(file.size()));
  EXPECT_EQ(w.Proz_Anz->Text(), "");
  EXPECT_GE(file.size(), 15u);
  EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Starten");
  EXPECT_EQ(w.streamPort, nullptr);
  EXPECT_FALSE(w.SerialInterface->IsOpen());
  EXPECT_TRUE(w.openTextBtn->Enabled());
  EXPECT_TRUE(MessageBoxes().empty());
}

// A capture file that cannot be created, that is no plain file, or that is
// a file the program holds (the loaded text file too, under any of its
// names) is refused before anything is created, and the status line and
// the log say so; the input stays the input. The capture before may be
// captured over: the new one takes its place. An existing plain file is
// written anew where it is, also behind a link, which stays a link.
TEST_F(CaptureTest, ACaptureFileThatMustNotBeWrittenIsRefusedAndSaid) {
  File_Checker& w = OpenFormer();
  LoadText(w, "in.txt", "1;2\n");
  ASSERT_EQ(::symlink(PathIn("in.txt").c_str(), PathIn("in-link.txt").c_str()), 0);
  ReadingPipe pipe(PathIn("pipe.txt"));
  ASSERT_TRUE(pipe.Ready());
  ASSERT_EQ(::symlink("/dev/zero", PathIn("null.txt").c_str()), 0);
  WriteFile(PathIn("run.vek"), "a running measurement");
  const fw::HeldFile running{fw::FolderItem(PathIn("run.vek"))};
  struct Case {
    const char* target;
    const char* name;
  } cases[] = {{"no/such/folder/Port_Open_.txt", "Port_Open_.txt"},
               {"in.txt", "in.txt"},
               {"in-link.txt", "in-link.txt"},
               {"pipe.txt", "pipe.txt"},
               {"null.txt", "null.txt"},
               {"run.vek", "run.vek"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    w.Proz_Anz->SetText("100%");  // as an export before may have left it
    const size_t logged = Log().size();
    AnswerNextSaveDialog(PathIn(c.target));
    Click(w.BT_Open_Port);
    const std::string refused = std::string("Fehler beim Erstellen des Port-Files ") + c.name + "!";
    EXPECT_FALSE(w.port_is_open);
    EXPECT_EQ(w.streamPort, nullptr);
    EXPECT_EQ(w.Status_Anz->Text(), refused);
    EXPECT_EQ(w.Proz_Anz->Text(), "");
    EXPECT_EQ(Log().size(), logged + 1);
    EXPECT_EQ(Log().back(), refused);
    EXPECT_EQ(w.BT_Open_Port->Caption(), "Port Öffnen");
    EXPECT_EQ(w.In_File_Name, PathIn("in.txt"));
    EXPECT_EQ(w.myEditField->Text(), "1;2\r\n");
    EXPECT_FALSE(fw::OutputTargetAllowed(fw::FolderItem(PathIn("in.txt"))));  // still held as the input
  }
  EXPECT_EQ(ReadFile(PathIn("in.txt")), "1;2\n");
  EXPECT_TRUE(pipe.StillAPipe());
  EXPECT_FALSE(pipe.Received());
  EXPECT_EQ(ReadFile(PathIn("run.vek")), "a running measurement");
  for (const char* link : {"in-link.txt", "null.txt"}) {
    struct stat st{};
    ASSERT_EQ(::lstat(PathIn(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_TRUE(MessageBoxes().empty());

  // Twice into the same file: the second capture replaces the first.
  for (const std::string line : {"erste", "zweite"}) {
    AnswerNextSaveDialog(PathIn("Port_Open_.txt"));
    Click(w.BT_Open_Port);
    ASSERT_TRUE(w.port_is_open) << line;
    meter.Send(line + "\r\n");
    ASSERT_TRUE(WaitForFile(line + "\r\n\r\n"));
    Click(w.BT_Open_Port);
  }
  EXPECT_EQ(w.Status_Anz->Text(), "Port_Open_.txt: 10 Byte; 9:5:7/9:5:7");
  EXPECT_FALSE(fw::OutputTargetAllowed(fw::FolderItem(PathIn("Port_Open_.txt"))));  // the input now
  EXPECT_TRUE(fw::OutputTargetAllowed(fw::FolderItem(PathIn("in.txt"))));

  ::mkdir(PathIn("elsewhere").c_str(), 0700);
  WriteFile(PathIn("elsewhere/real.txt"), "an older capture, longer than the new one\r\n");
  ASSERT_EQ(::symlink(PathIn("elsewhere/real.txt").c_str(), PathIn("link.txt").c_str()), 0);
  AnswerNextSaveDialog(PathIn("link.txt"));
  Click(w.BT_Open_Port);
  ASSERT_TRUE(w.port_is_open);
  meter.Send("dritte\r\n");
  ASSERT_TRUE(WaitForFile("dritte\r\n\r\n", "elsewhere/real.txt"));
  Click(w.BT_Open_Port);
  struct stat st{};
  ASSERT_EQ(::lstat(PathIn("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(w.In_File_Name, PathIn("link.txt"));
}

// A device that never sends its stop marker: the text received is written to
// the capture file in lines of about 64 KiB, nothing lost, and the rest held
// in memory stays small.
TEST_F(CaptureTest, ADeviceWithoutStopMarkerCannotGrowTheRestWithoutEnd) {
  File_Checker& w = StartCapture();
  ASSERT_TRUE(w.port_is_open);
  const std::string chunk(8 * 1024, 'x');
  std::string sent;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(meter.SendPumping(chunk, *this));
    sent += chunk;
    EXPECT_LE(w.ReceivedRest().Text().size(), fileformer::CaptureRest::kLineLimit + chunk.size());
  }
  ASSERT_TRUE(PumpUntil([&] {
    return static_cast<size_t>(Count(ReadFile(PathIn("Port_Open_.txt")), "x")) + w.ReceivedRest().Text().size() ==
           sent.size();
  }));
  const std::string file = ReadFile(PathIn("Port_Open_.txt"));
  EXPECT_EQ(file.substr(0, fileformer::CaptureRest::kLineLimit), std::string(fileformer::CaptureRest::kLineLimit, 'x'));
  // Each piece is a line of its own, ended as every captured line is.
  EXPECT_NE(file.find("x\r\nx"), std::string::npos);
  Click(w.BT_Open_Port);
  EXPECT_FALSE(w.port_is_open);
  // The stop wrote the rest: the file holds every byte sent.
  const std::string whole = ReadFile(PathIn("Port_Open_.txt"));
  EXPECT_EQ(static_cast<size_t>(Count(whole, "x")), sent.size());
  EXPECT_EQ(w.Port_string_Len, static_cast<int64_t>(whole.size()));
}

// A device sending characters of two, three and four bytes without a
// separator: the capture file holds exactly what was sent, in lines that
// each end after a whole character, and the preview shows whole characters.
TEST_F(CaptureTest, ALongStretchOfMultiByteCharactersIsCutBetweenCharacters) {
  File_Checker& w = StartCapture();
  ASSERT_TRUE(w.port_is_open);
  std::string chunk;
  while (chunk.size() < 10000) chunk += "\xc3\xa4\xe2\x82\xac\xf0\x9d\x84\x9e";
  std::string sent;
  for (int i = 0; i < 15; ++i) sent += chunk;
  // In pieces that cut the characters anywhere.
  ASSERT_TRUE(meter.SendPumping(sent, *this));
  // What was sent holds no CR LF: each one in the file ends a captured line.
  ASSERT_TRUE(PumpUntil([&] {
    const std::string file = ReadFile(PathIn("Port_Open_.txt"));
    return file.size() - 2 * static_cast<size_t>(Count(file, "\r\n")) + w.ReceivedRest().Text().size() ==
           sent.size();
  }));
  const std::string file = ReadFile(PathIn("Port_Open_.txt"));
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(file.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0] + lines[1] + w.ReceivedRest().Text(), sent);
  for (const std::string& line : lines) EXPECT_EQ(fw::DecodeForDisplay(line), line);
  ASSERT_TRUE(PumpUntil([&] { return w.Port_String.empty(); }));
  EXPECT_EQ(fw::DecodeForDisplay(w.myEditField->Text()), w.myEditField->Text());
  const std::string rest = w.ReceivedRest().Text();
  ASSERT_FALSE(rest.empty());
  Click(w.BT_Open_Port);
  EXPECT_FALSE(w.port_is_open);
  // The rest, whole characters too, ends the file as a line of its own.
  EXPECT_EQ(ReadFile(PathIn("Port_Open_.txt")), file + rest + "\r\n");
}

// Starting a capture while a preview runs ends the preview: the grid holds
// nothing of the old text.
TEST_F(CaptureTest, StartingACaptureEndsARunningPreview) {
  File_Checker& w = OpenFormer();
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "(" + std::to_string(i) + ";)\r\n";
  LoadText(w, "t.txt", text);
  w.S_Anzahl->SetText("1");
  Click(w.Bt_Anwenden);
  for (int i = 0; i < 40; ++i) fw::Yield();
  ASSERT_GT(w.ListBox1->ListCount(), 0);
  ASSERT_TRUE(w.PreviewThread && w.PreviewThread->IsRunning());
  AnswerNextSaveDialog(PathIn("Port_Open_.txt"));
  Click(w.BT_Open_Port);
  ASSERT_TRUE(w.port_is_open);
  for (int i = 0; i < 200; ++i) Pump();
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_EQ(CountOf(Log(), "Anwenden beendet."), 0);
  Click(w.BT_Open_Port);
}

}  // namespace
