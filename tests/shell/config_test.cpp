/*
 * Checks how Module1 reads and writes terminal.cfg, comparing the file's text, the settings in
 * memory and the message boxes. The settings are globals of Module1: HoleParameter parses text
 * into them, ParamOK range-tests three of them, and SetCfgAktLine turns them back into text.
 * ReadCfgFile joins these steps: a missing file or one that fails the range test gets the default
 * text, while an unreadable one is reported and left as it is. Because the globals outlive a call,
 * a test that has set them calls InitializeGlobals before it loads, or old values would pass for
 * values read.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>

#include "shell_fixture.h"

namespace {

using shelltest::kCrLf;
using Config = shelltest::ShellFiles;

// Every setting of terminal.cfg as the text a test compares.
std::string Setting(const std::string& key) {
  using namespace Module1;
  const std::vector<std::pair<const char*, int32_t>> numbers = {
      {"Baud4800_ms", Baud4800_ms},     {"Messbuff_def", Messbuff_def}, {"widthSquares_def", widthSquares_def},
      {"SprachID", SprachID},           {"GL_Baud_Raten", GL_Baud_Raten}, {"GL_Bits", GL_Bits},
      {"GL_Parity", GL_Parity},         {"GL_Stop", GL_Stop},         {"SerialPortId", SerialPortId}};
  for (const auto& [k, v] : numbers)
    if (key == k) return fw::Str(v);
  const std::vector<std::pair<const char*, std::string>> texts = {{"Satz_Start", Satz_Start},
                                                                  {"Satz_Stop", Satz_Stop},
                                                                  {"Feld_Trenn", Feld_Trenn},
                                                                  {"Pos_inSatz", Pos_inSatz},
                                                                  {"Feld_Anzahl", Feld_Anzahl}};
  for (const auto& [k, v] : texts)
    if (key == k) return v;
  ADD_FAILURE() << "no setting " << key;
  return "";
}

// The spacing around "=" differs from entry to entry and is compared byte for byte. The page
// length of 500 lies outside the accepted 11 to 299, so a file with this text fails the range test
// when it is read.
const std::string kDefaultText =
    "#\r\n"
    "#Konfigationsdatei\r\n"
    "#\r\n"
    "# Allgemeine Hilfsvariablen\r\n"
    "# Angenommen 10 ms pro ein Messwert\r\n"
    "$Baud4800_ms = 1*\r\n"
    "#Wert Array fuer Standard-Anzahl der Werte des Anzeigebereiches\r\n"
    "$Messbuff_def = 500*\r\n"
    "#Gitter Groesse default\r\n"
    "$widthSquares_def = 15*\r\n"
    "#Konfigurationspannel\r\n"
    "$ContPan.ChkControl1.value =true*\r\n"
    "$SprachID =0*\r\n"
    "#Satz_Start\r\n"
    "$Satz_Start=(*\r\n"
    "#Satz_Stop\r\n"
    "$Satz_Stop=)*\r\n"
    "#Feld_Trenn\r\n"
    "$Feld_Trenn=;*\r\n"
    "#Pos_inSatz\r\n"
    "$Pos_inSatz=1*\r\n";

// The current settings text for the values SetSample gives.
const std::string kCurrentText =
    "#\r\n"
    "#Konfigationsdatei\r\n"
    "#\r\n"
    "# Allgemeine Hilfsvariablen\r\n"
    "# Angenommen 1 ms pro ein Messwert\r\n"
    "$Baud4800_ms = 3*\r\n"
    "#Wert Array fuer Standard-Anzahl der Werte des Anzeigebereiches\r\n"
    "$Messbuff_def = 150*\r\n"
    "#Gitter Groesse default\r\n"
    "$widthSquares_def =12*\r\n"
    "#Konfigurationspannel\r\n"
    "$SprachID =2*\r\n"
    "#Baud_Raten\r\n"
    "$GL_Baud_Raten =13*\r\n"
    "#Bits\r\n"
    "$GL_Bits =3*\r\n"
    "#Parity\r\n"
    "$GL_Parity =1*\r\n"
    "#Stop\r\n"
    "$GL_Stop = 2*\r\n"
    "#Serial Port Id\r\n"
    "$SerialPortId = -1*\r\n"
    "#Satz_Start\r\n"
    "$Satz_Start =(*\r\n"
    "#Satz_Stop\r\n"
    "$Satz_Stop =)*\r\n"
    "#Feld_Trenn\r\n"
    "$Feld_Trenn = ;*\r\n"
    "#Pos_inSatz\r\n"
    "$Pos_inSatz = 1*\r\n"
    "# Feld_Anzahl\r\n"
    "$ Feld_Anzahl = 3*\r\n";

// 3, 150 and 12 pass the range test and differ from the defaults 1, 20 and 15, so a test can tell
// a file that was read from one that was replaced.
void SetSample() {
  using namespace Module1;
  Baud4800_ms = 3;
  Messbuff_def = 150;
  widthSquares_def = 12;
  SprachID = 2;
  GL_Baud_Raten = 13;
  GL_Bits = 3;
  GL_Parity = 1;
  GL_Stop = 2;
  SerialPortId = -1;
  Satz_Start = "(";
  Satz_Stop = ")";
  Feld_Trenn = ";";
  Pos_inSatz = "1";
  Feld_Anzahl = "3";
}

// One parser input and the single setting to look at afterwards; paramOK is ParamOK's answer for
// base text and case text together.
struct ParseCase {
  const char* name;
  std::string text;  // read after a valid base text (1, 20, 15)
  const char* key;
  std::string expected;
  bool paramOK;
};

TEST_F(Config, ParserTable) {
  // Valid values for the three range-tested settings, so a paramOK of false can only come from the
  // case's own text. A later entry overrides an earlier one, which lets a case replace any of
  // them.
  const std::string base = "$Baud4800_ms=1*$Messbuff_def=20*$widthSquares_def=15*";
  // An entry runs from "$" to the next "*" and splits at its first "=". So "$oops $SprachID=2*" is
  // one entry with the unknown key "oops $SprachID" and changes nothing, and the scan resumes
  // after its "*". An empty or non-numeric value counts as 0, which fails the range test for
  // Messbuff_def but not for GL_Parity. The accepted ranges are 11 to 299 for Messbuff_def, 2 to
  // 39 for widthSquares_def, and at least 1 for Baud4800_ms.
  const std::vector<ParseCase> cases = {
      {"entry after # counts", "\r\n#$SprachID =1*\r\n", "SprachID", "1", true},
      {"a later entry overrides", "$SprachID=1*\r\n$SprachID=2*", "SprachID", "2", true},
      {"blanks around key and value", "$ Feld_Anzahl = 3*", "Feld_Anzahl", "3", true},
      {"blanks inside a value stay", "$  Satz_Start  =  ( x  *", "Satz_Start", "( x", true},
      {"tab and line ends trimmed", "$Satz_Stop=\t)\r\n*", "Satz_Stop", ")", true},
      {"= inside a value", "$Feld_Trenn==*", "Feld_Trenn", "=", true},
      {"$ before the * of a value", "$Satz_Start=a$b*", "Satz_Start", "a$b", true},
      {"last $ without *: ends the scan", "$GL_Bits=2*$SprachID=3", "GL_Bits", "2", true},
      {"last $ without *: its entry lost", "$GL_Bits=2*$SprachID=3", "SprachID", "0", true},
      {"stray $ swallows the next entry", "$oops $SprachID=2*$GL_Bits=3*", "SprachID", "0", true},
      {"stray $: the entry after counts", "$oops $SprachID=2*$GL_Bits=3*", "GL_Bits", "3", true},
      {"segment without = passed over", "$SprachID 1*$GL_Stop=2*", "SprachID", "0", true},
      {"segment without =: next counts", "$SprachID 1*$GL_Stop=2*", "GL_Stop", "2", true},
      {"unknown key ignored", "$Unknown=5*$ContPan.ChkControl1.value =true*", "SprachID", "0", true},
      {"keys are case-sensitive", "$sprachid=2*", "SprachID", "0", true},
      {"empty value gives 0", "$Messbuff_def=*", "Messbuff_def", "0", false},
      {"non-numeric value gives 0", "$GL_Parity=abc*", "GL_Parity", "0", true},
      {"text after the number", "$GL_Parity= 12abc*", "GL_Parity", "12", true},
      {"negative number", "$SerialPortId=-3*", "SerialPortId", "-3", true},
      {"decimal comma, rounded", "$GL_Baud_Raten=6,7*", "GL_Baud_Raten", "7", true},
      {"empty string value", "$Pos_inSatz= *", "Pos_inSatz", "", true},
      {"page length 10", "$Messbuff_def=10*", "Messbuff_def", "10", false},
      {"page length 11", "$Messbuff_def=11*", "Messbuff_def", "11", true},
      {"page length 299", "$Messbuff_def=299*", "Messbuff_def", "299", true},
      {"page length 300", "$Messbuff_def=300*", "Messbuff_def", "300", false},
      {"grid square 1", "$widthSquares_def=1*", "widthSquares_def", "1", false},
      {"grid square 2", "$widthSquares_def=2*", "widthSquares_def", "2", true},
      {"grid square 39", "$widthSquares_def=39*", "widthSquares_def", "39", true},
      {"grid square 40", "$widthSquares_def=40*", "widthSquares_def", "40", false},
      {"Baud4800_ms 0", "$Baud4800_ms=0*", "Baud4800_ms", "0", false},
      {"Baud4800_ms 1", "$Baud4800_ms=1*", "Baud4800_ms", "1", true},
      {"the default text: page length 500", kDefaultText, "Messbuff_def", "500", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings outlast a case: without the reset, the 2 that "a later entry overrides" leaves in
    // SprachID would still be there when a lost entry is expected to give 0.
    Module1::InitializeGlobals();
    Module1::HoleParameter(base + c.text);
    EXPECT_EQ(Setting(c.key), c.expected);
    EXPECT_EQ(Module1::ParamOK(), c.paramOK);
  }
}

TEST_F(Config, GoldenSettingsTexts) {
  EXPECT_EQ(Module1::SetCfgDefLine(), kDefaultText);
  SetSample();
  EXPECT_EQ(Module1::SetCfgAktLine(), kCurrentText);

  // One line-writing call each: the text and one more line end.
  Module1::WriteFileAktParam();
  EXPECT_EQ(ReadFile("terminal.cfg"), kCurrentText + kCrLf);
  Module1::WriteFileParam();
  EXPECT_EQ(ReadFile("terminal.cfg"), kDefaultText + kCrLf);
  // WriteFileParam also sets the three range-tested settings in memory, the page length to 20
  // although the text just written says 500.
  EXPECT_EQ(Module1::Baud4800_ms, 1);
  EXPECT_EQ(Module1::Messbuff_def, 20);
  EXPECT_EQ(Module1::widthSquares_def, 15);
  EXPECT_EQ(Module1::SprachID, 2);  // the defaults touch nothing else
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"terminal.cfg"});
}

TEST_F(Config, SavedPageLengthStaysWithinWhatTheReaderAccepts) {
  // A load of a short measurement lowers the page length for the session; the
  // saved file must still pass at the next start.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {10, "11"}, {0, "11"}, {-5, "11"}, {11, "11"}, {299, "299"}, {300, "299"}, {500, "299"}};
  // The limit applies to the text alone: 500 is written as 299, the largest value ParamOK accepts,
  // while Messbuff_def stays 500 for the session.
  for (const auto& [session, written] : cases) {
    SCOPED_TRACE(session);
    SetSample();
    Module1::Messbuff_def = session;
    EXPECT_NE(Module1::SetCfgAktLine().find("$Messbuff_def = " + written + "*\r\n"), std::string::npos);
    EXPECT_EQ(Module1::Messbuff_def, session);
  }
}

TEST_F(Config, MissingFileGetsTheDefaultsWithoutBeingRead) {
  Module1::ReadCfgFile();
  EXPECT_EQ(ReadFile("terminal.cfg"), kDefaultText + kCrLf);
  EXPECT_EQ(Module1::Baud4800_ms, 1);
  EXPECT_EQ(Module1::Messbuff_def, 20);
  EXPECT_EQ(Module1::widthSquares_def, 15);
  EXPECT_EQ(Module1::Satz_Start, "");  // "(" of the new file counts from the next start
  EXPECT_EQ(Module1::Pos_inSatz, "");
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Config, ValidFileIsReadAndLeftAlone) {
  SetSample();
  const std::string text = Module1::SetCfgAktLine() + kCrLf;
  WriteFile("terminal.cfg", text);
  // Clears the sample from memory; otherwise the comparison below would hold even if nothing had
  // been read.
  Module1::InitializeGlobals();
  Module1::ReadCfgFile();
  EXPECT_EQ(ReadFile("terminal.cfg"), text);
  EXPECT_EQ(Module1::SetCfgAktLine(), kCurrentText);
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Config, FileFailingTheRangeTestIsReplacedButItsOtherValuesUsed) {
  // The default text itself: page length 500.
  WriteFile("terminal.cfg", kDefaultText + kCrLf);
  Module1::ReadCfgFile();
  EXPECT_EQ(ReadFile("terminal.cfg"), kDefaultText + kCrLf);
  // The 500 just read is replaced by 20, while the four framing texts keep what the file gave
  // them.
  EXPECT_EQ(Module1::Messbuff_def, 20);
  EXPECT_EQ(Module1::Satz_Start, "(");
  EXPECT_EQ(Module1::Satz_Stop, ")");
  EXPECT_EQ(Module1::Feld_Trenn, ";");
  EXPECT_EQ(Module1::Pos_inSatz, "1");

  // A current text with a page length of 10, written by hand.
  WriteFile("terminal.cfg", "$Messbuff_def = 10*$SprachID =1*$GL_Bits =2*");
  Module1::InitializeGlobals();
  Module1::ReadCfgFile();
  EXPECT_EQ(ReadFile("terminal.cfg"), kDefaultText + kCrLf);
  EXPECT_EQ(Module1::Messbuff_def, 20);
  // The 1 counts for this run only unless the settings are saved again: the file now holds the
  // default text with language 0.
  EXPECT_EQ(Module1::SprachID, 1);
  EXPECT_EQ(Module1::GL_Bits, 2);
  EXPECT_TRUE(MessageBoxes().empty());
}

// The message of a settings file that can't be read, and the run's settings
// then: the defaults, nothing of the file.
void ExpectUnreadAndTheDefaults(const std::vector<std::string>& boxes) {
  EXPECT_EQ(boxes, std::vector<std::string>{"Fehler! Cfg-Datei konnte nicht gelesen werden!"});
  EXPECT_EQ(Module1::Baud4800_ms, 1);
  EXPECT_EQ(Module1::Messbuff_def, 20);
  EXPECT_EQ(Module1::widthSquares_def, 15);
  // The file over 1 MiB carries "$SprachID =2*", so 0 shows that not even its beginning was used.
  EXPECT_EQ(Module1::SprachID, 0);
}

TEST_F(Config, UnreadableFileShowsTheMessageAndRunsWithTheDefaults) {
  // A folder in the file's place cannot be read as text.
  std::filesystem::create_directory(PathIn("terminal.cfg"));
  Module1::ReadCfgFile();
  ExpectUnreadAndTheDefaults(MessageBoxes());
  EXPECT_TRUE(std::filesystem::is_directory(PathIn("terminal.cfg")));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"terminal.cfg"});
}

// A pipe, a device or a folder in the file's place, or behind a link of that
// name, and a file too large to be settings: unreadable, at once and without
// reading on; the file is left as it is.
TEST_F(Config, SettingsFileThatIsNoPlainFileIsUnreadable) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    bool plainFile = false;  // else no settings are ever written there either
  };
  // Each entry would catch a plain open and read differently: opening a fifo without a writer
  // blocks, /dev/zero never ends, a folder cannot be read as text, and the last file is 13 +
  // 1048576 bytes, just over the limit.
  const std::vector<Case> cases = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
      {"link to a folder",
       [this](const std::string& p) { ASSERT_EQ(::symlink(Dir().c_str(), p.c_str()), 0); }},
      {"more than 1 MiB",
       [](const std::string& p) { std::ofstream(p) << "$SprachID =2*" << std::string(1 << 20, '#'); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathIn("terminal.cfg");
    c.make(path);
    struct stat before{};
    // lstat looks at the link itself, not its target, so a link replaced by a file shows up as a
    // new inode and mode. An ASSERT failing inside make only leaves the lambda; if nothing was
    // made, this one ends the test.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    Module1::InitializeGlobals();
    ClearMessageBoxes();
    Module1::ReadCfgFile();
    ExpectUnreadAndTheDefaults(MessageBoxes());
    if (!c.plainFile) Module1::WriteFileAktParam();  // as the control panel does when it is left
    struct stat after{};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"terminal.cfg"});
    ::unlink(path.c_str());
  }
}

// Settings kept elsewhere behind a link of the name: read through it, and
// written where it points, the link staying a link.
TEST_F(Config, SettingsBehindALinkAreWrittenWhereTheLinkPoints) {
  ASSERT_EQ(::mkdir(PathIn("elsewhere").c_str(), 0755), 0);
  // Written without the closing line end, so finding it added below proves that the file was
  // rewritten through the link.
  WriteFile("elsewhere/terminal.cfg", kDefaultText);  // fails the range test: written again at once
  // The relative target is resolved from the folder the link lies in, not from the current
  // directory.
  ASSERT_EQ(::symlink("elsewhere/terminal.cfg", PathIn("terminal.cfg").c_str()), 0);
  Module1::ReadCfgFile();
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Module1::Satz_Start, "(");  // read through the link
  EXPECT_EQ(ReadFile("elsewhere/terminal.cfg"), kDefaultText + kCrLf);
  SetSample();
  Module1::WriteFileAktParam();
  EXPECT_EQ(ReadFile("elsewhere/terminal.cfg"), kCurrentText + kCrLf);
  struct stat st{};
  ASSERT_EQ(::lstat(PathIn("terminal.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"elsewhere", "terminal.cfg"}));
  // A single entry: saving leaves no extra file beside the target either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathIn("elsewhere")), {}), 1);
}

TEST_F(Config, SettingsFileOfExactly1MiBIsRead) {
  const std::string entries = "$Baud4800_ms = 3*$Messbuff_def = 150*$widthSquares_def =12*$SprachID =2*";
  // Fills the text up to 1048576 bytes, the largest size still read. Without a "$" the padding
  // adds no entry, and the three range-tested values are valid, so the file is not written again.
  const std::string text = entries + std::string((1 << 20) - entries.size(), '#');
  WriteFile("terminal.cfg", text);
  Module1::ReadCfgFile();
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Module1::Messbuff_def, 150);
  EXPECT_EQ(Module1::SprachID, 2);
  EXPECT_EQ(ReadFile("terminal.cfg"), text);
}

TEST_F(Config, FileWithoutReadPermissionIsLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000 all the same";
  WriteFile("terminal.cfg", "$SprachID=2*");
  ASSERT_EQ(chmod(PathIn("terminal.cfg").c_str(), 0), 0);
  Module1::ReadCfgFile();
  // The mode is restored first because ReadFile below has to read the file itself.
  chmod(PathIn("terminal.cfg").c_str(), 0644);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Cfg-Datei konnte nicht gelesen werden!"});
  EXPECT_EQ(ReadFile("terminal.cfg"), "$SprachID=2*");
  EXPECT_EQ(Module1::Messbuff_def, 20);
  EXPECT_EQ(Module1::SprachID, 0);
}

TEST_F(Config, WriteThenReadRoundTrip) {
  using namespace Module1;
  SetSample();
  // The largest int still passes the range test, which has only a lower bound for this setting.
  Baud4800_ms = INT32_MAX;
  SprachID = -1;
  GL_Baud_Raten = INT32_MIN;
  GL_Bits = -7;
  Satz_Start = "$ a b";  // "$" starts the records of some meters
  // Written in full, this would end its entry at the first "*", and the rest, coming after the
  // file's own $SprachID entry, would override -1 with 3. Only the part before the "*" is saved,
  // so it reads back as "x".
  Satz_Stop = "x*$SprachID=3*";  // would otherwise inject a language
  Feld_Trenn = " ";
  Pos_inSatz = "$GL_Bits=3";  // inside its own entry: read as the value
  Feld_Anzahl = "1$2*";
  WriteFileAktParam();

  InitializeGlobals();
  ReadCfgFile();
  EXPECT_EQ(Baud4800_ms, INT32_MAX);
  // 150 and not 20 shows that the file passed the range test and was not replaced by the defaults.
  EXPECT_EQ(Messbuff_def, 150);
  EXPECT_EQ(widthSquares_def, 12);
  EXPECT_EQ(SprachID, -1);
  EXPECT_EQ(GL_Baud_Raten, INT32_MIN);
  EXPECT_EQ(GL_Bits, -7);
  EXPECT_EQ(GL_Parity, 1);
  EXPECT_EQ(GL_Stop, 2);
  EXPECT_EQ(SerialPortId, -1);
  EXPECT_EQ(Satz_Start, "$ a b");
  EXPECT_EQ(Satz_Stop, "x");
  EXPECT_EQ(Feld_Trenn, "");  // a lone blank is trimmed away
  EXPECT_EQ(Pos_inSatz, "$GL_Bits=3");
  EXPECT_EQ(Feld_Anzahl, "1$2");
}

}  // namespace
