/*
 * Drives Module1::PutInLog against real files in the harness's settings folder and compares
 * terminal.log byte for byte. The fixture resets the module and sets the clock to kStamp1, so the
 * tests move the clock themselves only when a second entry needs a later stamp. The later tests
 * put something other than a plain readable file under the log's name and check the message box,
 * the untouched content and the folder's names.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "shell_fixture.h"

namespace {

using shelltest::kCrLf;
using Log = shelltest::ShellFiles;

const std::string kStamp1 = "2024-05-06 07:08:09";
const std::string kStamp2 = "2024-05-06 07:08:10";

// The expected text is the whole file after the last message, not just the entry added last.
struct LogCase {
  const char* name;
  std::vector<std::string> messages;  // the first at kStamp1, the second at kStamp2
  std::string expected;
};

TEST_F(Log, EntriesNewestFirstWithTheOldContentKept) {
  const std::vector<LogCase> cases = {
      {"new log: empty line, entry, one line end", {"A"}, kCrLf + kStamp1 + "  -  A" + kCrLf + kCrLf},
      {"two entries: the second first, one more line end per write",
       {"A", "B"},
       kStamp2 + "  -  B" + kCrLf + kCrLf + kStamp1 + "  -  A" + kCrLf + kCrLf + kCrLf},
      {"empty message", {""}, kCrLf + kStamp1 + "  -  " + kCrLf + kCrLf},
      {"message ending in CR LF leaves an empty line", {"A\r\n"}, kCrLf + kStamp1 + "  -  A\r\n" + kCrLf + kCrLf},
      {"the start's two lines: the second stands above",
       {"----------------------------", "Programm Vekplot neu gestartet."},
       kStamp2 + "  -  Programm Vekplot neu gestartet." + kCrLf + kCrLf + kStamp1 + "  -  " +
           "----------------------------" + kCrLf + kCrLf + kCrLf},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // PutInLog carries existing content over, so a log left by the previous case would show up in
    // this one.
    std::filesystem::remove(PathIn("terminal.log"));
    // A case with two messages leaves the clock at kStamp2.
    SetNow({2024, 5, 6, 7, 8, 9});
    for (size_t i = 0; i < c.messages.size(); ++i) {
      if (i == 1) SetNow({2024, 5, 6, 7, 8, 10});
      Module1::PutInLog(c.messages[i]);
    }
    // A write gives entry, CR LF, old content, CR LF, and a new log counts as holding one CR LF.
    // So "A" gives CR LF, A's entry, two CR LF; "B" then goes above that and adds a third CR LF at
    // the end.
    EXPECT_EQ(ReadFile("terminal.log"), c.expected);
  }
  // Boxes are not cleared between cases, so one check here covers the whole table.
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"terminal.log"});
}

TEST_F(Log, OldContentTakenOverByteForByte) {
  // Whatever an earlier version or a person left in the file stays as it was.
  const std::string old = "x\r\n\r\n\xC3\xA4 no line end\n\r";
  WriteFile("terminal.log", old);
  Module1::PutInLog("Neu");
  // No empty line stands between the entry and the old text, since that comes only with a new log.
  EXPECT_EQ(ReadFile("terminal.log"), kStamp1 + "  -  Neu" + kCrLf + old + kCrLf);
}

// A log kept elsewhere behind a link of the name gets every entry there, and
// the link stays a link.
TEST_F(Log, ALogBehindALinkGetsItsEntriesWhereTheLinkPoints) {
  ASSERT_EQ(::mkdir(PathIn("elsewhere").c_str(), 0755), 0);
  WriteFile("elsewhere/vekplot.log", "older entries\r\n");
  // The target is relative, so it resolves from the folder that holds the link.
  ASSERT_EQ(::symlink("elsewhere/vekplot.log", PathIn("terminal.log").c_str()), 0);
  Module1::PutInLog("A");
  SetNow({2024, 5, 6, 7, 8, 10});
  Module1::PutInLog("B");
  EXPECT_EQ(ReadFile("elsewhere/vekplot.log"), kStamp2 + "  -  B" + kCrLf + kStamp1 + "  -  A" + kCrLf +
                                                   "older entries\r\n" + kCrLf + kCrLf);
  struct stat st{};
  // lstat looks at the link itself; stat would follow it and report a regular file.
  ASSERT_EQ(::lstat(PathIn("terminal.log").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"elsewhere", "terminal.log"}));
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Log, UnreadableLogShowsTheMessageAndKeepsItsContent) {
  // A folder in the log's place cannot be read as text.
  std::filesystem::create_directory(PathIn("terminal.log"));
  // A file inside shows whether the folder was replaced or emptied.
  WriteFile("terminal.log/keep", "old");
  Module1::PutInLog("A");
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Log-Datei konnte nicht erstellt werden!"});
  EXPECT_TRUE(std::filesystem::is_directory(PathIn("terminal.log")));
  EXPECT_EQ(ReadFile("terminal.log/keep"), "old");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"terminal.log"});
}

// A pipe or a device in the log's place, also behind a link: unreadable at
// once, the entry dropped and the file left as it is.
TEST_F(Log, LogThatIsNoPlainFileIsLeftAlone) {
  const std::string path = PathIn("terminal.log");
  struct Case {
    const char* name;
    bool fifo;
  };
  for (const Case& c : {Case{"fifo", true}, Case{"link to /dev/zero", false}}) {
    SCOPED_TRACE(c.name);
    // Opening a pipe without a writer can block and /dev/zero has no end, so a plain read of
    // either would hang the test.
    ASSERT_EQ(c.fifo ? ::mkfifo(path.c_str(), 0600) : ::symlink("/dev/zero", path.c_str()), 0);
    // The first case's box would otherwise be counted in the second.
    ClearMessageBoxes();
    Module1::PutInLog("A");
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Log-Datei konnte nicht erstellt werden!"});
    struct stat st{};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(c.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"terminal.log"});
    ::unlink(path.c_str());
  }
}

TEST_F(Log, LogWithoutReadPermissionIsNotOverwritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000 all the same";
  WriteFile("terminal.log", "old entries\r\n");
  ASSERT_EQ(chmod(PathIn("terminal.log").c_str(), 0), 0);
  Module1::PutInLog("A");
  // ReadFile below needs the read permission back.
  chmod(PathIn("terminal.log").c_str(), 0644);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Fehler! Log-Datei konnte nicht erstellt werden!"});
  EXPECT_EQ(ReadFile("terminal.log"), "old entries\r\n");
}

}  // namespace
