// File references, the application folder and whole-file helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/files.h"
#include "tests/support/temp_folder.h"

using namespace fw;

namespace {
// Checks how file references turn into paths, where the application folder lies, which kinds of
// file can be opened or read whole, and how a file is replaced without a half-written state. The
// tests work on real files, pipes and links, mainly in a TempFolder, and compare results with what
// the system reports. The two tests that unset VEKPLOT_DIR both ask this function for the folder
// of the running program and split on whether it is writable: one expects that folder, the other
// the configuration folder.
std::string TestProgramFolder() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating zero, so the string must be built from the returned length.
  std::string own(exe, static_cast<size_t>(n));
  // Cuts at the last slash, slash included: "/a/b/test" becomes "/a/b", the form without a
  // trailing slash that AppFolder is compared with.
  own.resize(own.rfind('/'));
  return own;
}
}  // namespace

TEST(Files, AppFolderFromEnvironment) {
  TempFolder dir;
  // The value ends in a slash but the expected folder does not, so AppFolder has to strip it;
  // otherwise the paths below would hold "//terminal.cfg".
  ScopedEnv env("VEKPLOT_DIR", dir.path() + "/");
  EXPECT_EQ(AppFolder(), dir.path());
  FolderItem cfg = GetFolderItem("terminal.cfg");
  EXPECT_EQ(cfg.AbsolutePath(), dir.path() + "/terminal.cfg");
  EXPECT_EQ(cfg.Name(), "terminal.cfg");
  EXPECT_FALSE(cfg.Exists());
  EXPECT_EQ(cfg.Length(), 0);
}

TEST(Files, AppFolderWithoutEnvironment) {
  ScopedEnv env("VEKPLOT_DIR", nullptr);
  const std::string own = TestProgramFolder();
  ASSERT_FALSE(own.empty());
  if (access(own.c_str(), W_OK) == 0) {
    EXPECT_EQ(AppFolder(), own);
  } else {
    SUCCEED() << "program folder not writable";
  }
}

TEST(Files, ConfigFolderWhenProgramFolderNotWritable) {
  // Only testable where the test program's own folder is read-only.
  const std::string own = TestProgramFolder();
  ASSERT_FALSE(own.empty());
  // Root commonly passes this check whatever the mode bits say, so a run as root tends to skip
  // here.
  if (access(own.c_str(), W_OK) == 0) GTEST_SKIP() << "program folder is writable";
  TempFolder dir;
  ScopedEnv env("VEKPLOT_DIR", nullptr);
  // Points the configuration folder into the temporary one, so that the folder AppFolder creates
  // does not land in the user's own configuration.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path());
  EXPECT_EQ(AppFolder(), dir.path() + "/vekplot");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/vekplot"));
}

TEST(Files, PathsAndReferences) {
  TempFolder dir;
  const std::string cwd = std::filesystem::current_path().string();
  // A relative path with a folder part resolves against the working directory, unlike the bare
  // name "terminal.cfg" above, which resolves against the application folder.
  EXPECT_EQ(GetFolderItem("sub/x.vek").AbsolutePath(), cwd + "/sub/x.vek");
  EXPECT_EQ(GetFolderItem("/abs/y.txt").AbsolutePath(), "/abs/y.txt");
  EXPECT_EQ(GetFolderItem("/abs/y.txt").Name(), "y.txt");
  EXPECT_FALSE(GetFolderItem("").IsValid());
  EXPECT_FALSE(FolderItem().Exists());
  // An empty reference names no file: creating through it yields a null stream, so callers must
  // test the pointer.
  EXPECT_EQ(FolderItem().CreateBinaryFile(), nullptr);

  FolderItem f = GetFolderItem(dir.path() + "/data.bin");
  EXPECT_EQ(f.OpenAsBinaryFile(false), nullptr);  // missing
  EXPECT_EQ(f.OpenAsTextFile(), nullptr);
  EXPECT_FALSE(f.Delete());
  {
    auto s = f.CreateBinaryFile("any");
    ASSERT_NE(s, nullptr);
    s->WriteBytes("abcdef", 6);
    EXPECT_TRUE(s->Close());
  }
  EXPECT_TRUE(f.Exists());
  EXPECT_EQ(f.Length(), 6);
  {
    auto s = f.CreateBinaryFile();  // replaces
    ASSERT_NE(s, nullptr);
    // The six bytes written before are gone as soon as the file is created, not only when the new
    // stream closes.
    EXPECT_EQ(s->Length(), 0);
  }
  EXPECT_EQ(f.Length(), 0);
  EXPECT_TRUE(f.Delete());
  EXPECT_FALSE(f.Exists());

  FolderItem folder(dir.path());
  EXPECT_TRUE(folder.Exists());
  EXPECT_EQ(folder.OpenAsTextFile(), nullptr);  // a folder is no file
  EXPECT_EQ(folder.CreateBinaryFile(), nullptr);
  // Creating a file does not create missing parent folders.
  EXPECT_EQ(GetFolderItem(dir.path() + "/missing/x").CreateTextFile(), nullptr);
}

TEST(Files, KindOfFileAndOpenWithoutBlocking) {
  TempFolder dir;
  const std::string plain = dir.path() + "/plain", fifo = dir.path() + "/fifo", link = dir.path() + "/link";
  // The returned stream is a temporary that dies at the end of the statement, leaving an empty
  // file behind.
  ASSERT_NE(FolderItem(plain).CreateTextFile(), nullptr);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
  struct Case {
    std::string path;
    bool regular;
  };
  // The link points to a device and must count as one: being reachable under a name in an ordinary
  // folder does not make it a regular file.
  for (const Case& c : {Case{plain, true}, Case{fifo, false}, Case{link, false}, Case{dir.path(), false},
                        Case{"/dev/zero", false}, Case{dir.path() + "/missing", false}}) {
    EXPECT_EQ(FolderItem(c.path).IsRegularFile(), c.regular) << c.path;
  }
  // A pipe without a writer opens at once (and reads as empty) instead of
  // waiting for a writer that never comes.
  auto in = FolderItem(fifo).OpenAsTextFile();
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->ReadAll(), "");
}

// Only a plain file is read whole, and no more of it than the caller allows:
// a pipe could hold the reader forever and /dev/zero would never end.
TEST(Files, ReadWholeTakesPlainFilesWithinTheLimit) {
  TempFolder dir;
  const std::string plain = dir.path() + "/plain", fifo = dir.path() + "/fifo", zero = dir.path() + "/zero",
                    plainLink = dir.path() + "/plain-link";
  { std::ofstream(plain) << "12345"; }
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(::symlink(plain.c_str(), plainLink.c_str()), 0);
  struct Case {
    std::string path;
    size_t maxBytes;
    bool read;
  };
  // The limit is inclusive: five bytes pass with maxBytes 5 and are refused with 4, not cut short.
  // Links are judged by their target, so plainLink is read while zero is refused even with a limit
  // set.
  for (const Case& c : {Case{plain, SIZE_MAX, true}, Case{plain, 5, true}, Case{plain, 4, false},
                        Case{plainLink, 5, true}, Case{fifo, SIZE_MAX, false}, Case{zero, 1 << 20, false},
                        Case{"/dev/zero", SIZE_MAX, false}, Case{dir.path(), SIZE_MAX, false}}) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.maxBytes));
    // Filled beforehand so that a refusal can be seen to leave the caller's string as it was.
    std::string got = "old";
    EXPECT_EQ(ReadWholeFile(FolderItem(c.path), got, c.maxBytes), c.read);
    EXPECT_EQ(got, c.read ? "12345" : "old");
  }
}

TEST(Files, LengthBeyond32Bits) {
  TempFolder dir;
  const std::string p = dir.path() + "/big";
  { std::ofstream(p).put('x'); }
  // The length is 4294967306; kept in 32 bits it would come out as 10.
  ASSERT_EQ(truncate(p.c_str(), (int64_t{1} << 32) + 10), 0);  // sparse
  EXPECT_EQ(FolderItem(p).Length(), (int64_t{1} << 32) + 10);
  auto s = FolderItem(p).OpenAsBinaryFile(true);
  ASSERT_NE(s, nullptr);
  // Position 4294967296 would wrap to 0 in 32 bits and the write would hit the 'x' at the start.
  // The four bytes fit into the ten that lie beyond this point.
  s->SetPosition(int64_t{1} << 32);
  s->WriteSingle(2.5f);
  s->SetPosition(int64_t{1} << 32);
  EXPECT_EQ(s->ReadSingle(), 2.5f);
  EXPECT_EQ(s->Position(), (int64_t{1} << 32) + 4);
  EXPECT_TRUE(s->Close());
}

TEST(Files, ReplaceAtomicallyAndReadWhole) {
  TempFolder dir;
  FolderItem f(dir.path() + "/terminal.cfg");
  std::string got = "old";
  EXPECT_FALSE(ReadWholeFile(f, got));
  EXPECT_EQ(got, "old");
  ASSERT_TRUE(ReplaceFileAtomically(f, "first"));
  // Sets a mode the replacement must carry over, which a newly created file would not normally get
  // by itself.
  chmod(f.AbsolutePath().c_str(), 0640);
  // The explicit length keeps the zero byte and what follows; built from the bare literal, the
  // string would end after "a".
  ASSERT_TRUE(ReplaceFileAtomically(f, std::string("a\0b\r\n", 5)));
  ASSERT_TRUE(ReadWholeFile(f, got));
  EXPECT_EQ(got, std::string("a\0b\r\n", 5));
  struct stat st{};
  stat(f.AbsolutePath().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the mode of the file it replaced
  // Nothing but the target is left beside it.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++entries; }
  EXPECT_EQ(entries, 1);
  // A folder it cannot write to: false, nothing changed.
  EXPECT_FALSE(ReplaceFileAtomically(FolderItem(dir.path() + "/none/x"), "y"));
  EXPECT_FALSE(ReplaceFileAtomically(FolderItem(), "y"));
  EXPECT_FALSE(ReadWholeFile(FolderItem(dir.path()), got));
}

TEST(Files, SameFileByIdentity) {
  TempFolder dir;
  const std::string a = dir.path() + "/a", b = dir.path() + "/b";
  ASSERT_NE(FolderItem(a).CreateTextFile(), nullptr);
  ASSERT_NE(FolderItem(b).CreateTextFile(), nullptr);
  ASSERT_EQ(::symlink(a.c_str(), (dir.path() + "/sym").c_str()), 0);
  ASSERT_EQ(::link(a.c_str(), (dir.path() + "/hard").c_str()), 0);
  struct Case {
    std::string other;
    bool same;
  };
  // Identity is a matter of the file, not of its path or content: symbolic link, hard link and
  // "/./a" all reach a, while b is just as empty but a different file. A missing file matches
  // nothing.
  for (const Case& c : {Case{a, true}, Case{dir.path() + "/sym", true}, Case{dir.path() + "/hard", true},
                        Case{dir.path() + "/./a", true}, Case{b, false}, Case{dir.path() + "/missing", false}}) {
    EXPECT_EQ(SameFile(FolderItem(a), FolderItem(c.other)), c.same) << c.other;
  }
  // Two empty references are equal as values but name no file, so they are not the same file.
  EXPECT_FALSE(SameFile(FolderItem(), FolderItem()));
}

// Names in a folder, sorted.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The directory iterator promises no order, so sorting is what allows comparison with fixed
  // lists.
  std::sort(names.begin(), names.end());
  return names;
}

// PendingFile writes into a temporary file beside the target, and Commit puts that file in the
// target's place. Leaving the scope without a successful Commit removes the temporary file, so
// each block below is one attempt and the folder is checked after it.
TEST(Files, PendingFileReplacesOnlyWhenCommitted) {
  TempFolder dir;
  const FolderItem target(dir.path() + "/out.vek");
  ASSERT_TRUE(ReplaceFileAtomically(target, "old"));
  ::chmod(target.AbsolutePath().c_str(), 0640);
  std::string got;
  {  // abandoned: the old file stays, the temporary one goes
    // Declared before the stream, so the stream is destroyed first and no longer holds the
    // temporary file when the destructor of pending runs.
    PendingFile pending(target);
    auto s = pending.CreateBinaryFile();
    ASSERT_NE(s, nullptr);
    s->WriteBytes("new", 3);
    EXPECT_TRUE(s->Close());
    // The target and the temporary file. Both lie in one folder, hence on one file system, where a
    // rename can replace the target in a single step.
    EXPECT_EQ(Entries(dir.path()).size(), 2u);
  }
  ASSERT_TRUE(ReadWholeFile(target, got));
  EXPECT_EQ(got, "old");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.vek"});
  {  // committed: replaced in one step, with the old file's mode
    PendingFile pending(target);
    auto s = pending.CreateBinaryFile();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pending.CreateBinaryFile(), nullptr);  // one temporary file
    s->WriteBytes("new", 3);
    // Closing comes before Commit because the stream buffers: bytes still in memory would be
    // missing from the file that takes the target's place.
    EXPECT_TRUE(s->Close());
    EXPECT_TRUE(pending.Commit());
    // A commit works once; afterwards there is no temporary file left to move.
    EXPECT_FALSE(pending.Commit());
  }
  ASSERT_TRUE(ReadWholeFile(target, got));
  EXPECT_EQ(got, "new");
  struct stat st{};
  ::stat(target.AbsolutePath().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.vek"});

  // A link at the target is replaced, not written through.
  const std::string other = dir.path() + "/other";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(other), "keep"));
  const FolderItem link(dir.path() + "/link.vek");
  ASSERT_EQ(::symlink(other.c_str(), link.AbsolutePath().c_str()), 0);
  {
    PendingFile pending(link);
    // The stream is dropped at once, so what gets committed is an empty file.
    ASSERT_NE(pending.CreateBinaryFile(), nullptr);
    EXPECT_TRUE(pending.Commit());
  }
  ASSERT_TRUE(ReadWholeFile(FolderItem(other), got));
  EXPECT_EQ(got, "keep");
  EXPECT_TRUE(link.IsRegularFile());
  // Zero can only be the new empty file: "other" holds the four bytes of "keep", and a link's own
  // size is the length of the path it stores.
  EXPECT_EQ(link.Length(), 0);

  // A target taken by a folder, or in a folder that does not exist.
  ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  {
    PendingFile pending(FolderItem(dir.path() + "/sub"));
    ASSERT_NE(pending.CreateBinaryFile(), nullptr);
    // A file cannot be renamed over a folder, so Commit reports failure and "sub" stays.
    EXPECT_FALSE(pending.Commit());
  }
  PendingFile nowhere(FolderItem(dir.path() + "/none/x"));
  EXPECT_EQ(nowhere.CreateBinaryFile(), nullptr);
  EXPECT_FALSE(nowhere.Commit());
  // The list also shows that the failed commit onto "sub" left no temporary file behind.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.vek", "other", "out.vek", "sub"}));
}
