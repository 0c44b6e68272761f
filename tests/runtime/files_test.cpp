// File references, the application folder and whole-file helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/files.h"
#include "tests/support/as_user.h"
#include "tests/support/file_size_limit.h"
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

TEST(Files, PendingFileReplacesOnlyWhenCommitted) {
  TempFolder dir;
  const FolderItem target(dir.path() + "/out.vek");
  ASSERT_TRUE(ReplaceFileAtomically(target, "old"));
  ::chmod(target.AbsolutePath().c_str(), 0640);
  std::string got;
  {  // abandoned: the old file stays, the temporary one goes
    PendingFile pending(target);
    auto s = pending.CreateBinaryFile();
    ASSERT_NE(s, nullptr);
    s->WriteBytes("new", 3);
    EXPECT_TRUE(s->Close());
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
    EXPECT_TRUE(s->Close());
    EXPECT_TRUE(pending.Commit());
    EXPECT_FALSE(pending.Commit());
  }
  ASSERT_TRUE(ReadWholeFile(target, got));
  EXPECT_EQ(got, "new");
  struct stat st{};
  ::stat(target.AbsolutePath().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.vek"});

  // A link at the target stays: the file it names is replaced, beside itself.
  const std::string other = dir.path() + "/other";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(other), "keep"));
  const FolderItem link(dir.path() + "/link.vek");
  ASSERT_EQ(::symlink("other", link.AbsolutePath().c_str()), 0);  // relative, as links often are
  {
    PendingFile pending(link);
    auto s = pending.CreateTextFile();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Write("through the link"));
    EXPECT_TRUE(s->Close());
    EXPECT_TRUE(pending.Commit());
  }
  ASSERT_TRUE(ReadWholeFile(FolderItem(other), got));
  EXPECT_EQ(got, "through the link");
  struct stat lst{};
  ASSERT_EQ(::lstat(link.AbsolutePath().c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));

  // A target taken by a folder is refused before anything is created; a
  // folder that does not exist takes no temporary file.
  ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  PendingFile folder(FolderItem(dir.path() + "/sub"));
  EXPECT_EQ(folder.CreateBinaryFile(), nullptr);
  EXPECT_FALSE(folder.Commit());
  PendingFile nowhere(FolderItem(dir.path() + "/none/x"));
  EXPECT_EQ(nowhere.CreateBinaryFile(), nullptr);
  EXPECT_FALSE(nowhere.Commit());
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.vek", "other", "out.vek", "sub"}));

  // The longest name a file may have still takes its temporary file.
  const std::string longest = std::string(253, 'x') + "ä";
  {
    PendingFile pending(FolderItem(dir.path() + "/" + longest));
    auto s = pending.CreateTextFile();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Write("long"));
    EXPECT_TRUE(s->Close());
    EXPECT_TRUE(pending.Commit());
  }
  ASSERT_TRUE(ReadWholeFile(FolderItem(dir.path() + "/" + longest), got));
  EXPECT_EQ(got, "long");
}

// A file the user may not write is not replaced behind its back either.
TEST(Files, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file";
  TempFolder dir;
  const FolderItem target(dir.path() + "/kept.txt");
  ASSERT_TRUE(ReplaceFileAtomically(target, "kept"));
  ASSERT_EQ(::chmod(target.AbsolutePath().c_str(), 0444), 0);
  PendingFile pending(target);
  EXPECT_EQ(pending.CreateTextFile(), nullptr);
  EXPECT_FALSE(ReplaceFileAtomically(target, "new"));
  std::string got;
  ASSERT_TRUE(ReadWholeFile(target, got));
  EXPECT_EQ(got, "kept");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"kept.txt"});
}

// A socket in the test folder, for the targets that are no plain file.
std::string MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) ::close(fd);
  return bound ? path : std::string();
}

// Every writer asks the same question before it opens its target, and every
// way of writing refuses what it refuses, leaving the target as it was.
TEST(Files, OutputTargetsThatAreNoPlainFileOrAHeldFileAreRefused) {
  TempFolder dir;
  const std::string d = dir.path();
  const std::string plain = d + "/plain", held = d + "/held.vek";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(plain), "plain"));
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(held), "measurement"));
  ASSERT_EQ(::mkfifo((d + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((d + "/fifo").c_str(), (d + "/fifo-link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (d + "/zero-link").c_str()), 0);
  ASSERT_EQ(::symlink(plain.c_str(), (d + "/plain-link").c_str()), 0);
  ASSERT_EQ(::symlink(held.c_str(), (d + "/held-link").c_str()), 0);
  ASSERT_EQ(::link(held.c_str(), (d + "/held-hard").c_str()), 0);
  ASSERT_EQ(::mkdir((d + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("loop-b", (d + "/loop-a").c_str()), 0);  // a loop: nothing to tell what it is
  ASSERT_EQ(::symlink("loop-a", (d + "/loop-b").c_str()), 0);
  const std::string socket = MakeSocket(d + "/socket");
  HeldFile hold{FolderItem(held)};

  struct Case {
    std::string path;
    bool allowed;
  };
  std::vector<Case> cases = {
      {d + "/new", true},         {plain, true},           {d + "/plain-link", true},
      {d + "/fifo", false},       {d + "/fifo-link", false}, {"/dev/zero", false},
      {d + "/zero-link", false},  {d + "/folder", false},  {held, false},
      {d + "/held-link", false},  {d + "/held-hard", false}, {d + "/./held.vek", false},
      {d + "/loop-a", false},
  };
  if (!socket.empty()) cases.push_back({socket, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FolderItem target(c.path);
    EXPECT_EQ(OutputTargetAllowed(target), c.allowed);
    if (c.allowed) continue;
    struct stat before{};
    ASSERT_EQ(::lstat(c.path.c_str(), &before), 0);
    PendingFile pending(target);
    EXPECT_EQ(pending.CreateTextFile(), nullptr);
    EXPECT_EQ(pending.CreateBinaryFile(), nullptr);
    EXPECT_EQ(CreateGrowingBinaryFile(target), nullptr);
    EXPECT_EQ(CreateGrowingTextFile(target), nullptr);
    EXPECT_FALSE(ReplaceFileAtomically(target, "x"));
    struct stat after{};
    ASSERT_EQ(::lstat(c.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
  }
  std::string got;
  ASSERT_TRUE(ReadWholeFile(FolderItem(held), got));
  EXPECT_EQ(got, "measurement");

  // A held file replaced under its name: the new file is held too.
  ASSERT_EQ(::unlink(held.c_str()), 0);
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(held + ".new"), "edited"));
  ASSERT_EQ(::rename((held + ".new").c_str(), held.c_str()), 0);
  EXPECT_FALSE(OutputTargetAllowed(FolderItem(held)));
  EXPECT_FALSE(OutputTargetAllowed(FolderItem(d + "/held-hard")));  // still the file first held

  // Released (also by a move), the file is a target like any other.
  HeldFile moved = std::move(hold);
  EXPECT_FALSE(hold.Holds());
  EXPECT_FALSE(OutputTargetAllowed(FolderItem(held)));
  moved.Release();
  EXPECT_TRUE(OutputTargetAllowed(FolderItem(held)));
  EXPECT_TRUE(OutputTargetAllowed(FolderItem(d + "/held-hard")));
  EXPECT_FALSE(OutputTargetAllowed(FolderItem()));

  // A held file deleted meanwhile lends its identity to no file made after it.
  {
    const HeldFile gone{FolderItem(plain)};
    ASSERT_EQ(::unlink(plain.c_str()), 0);
    for (int i = 0; i < 20; ++i) {
      const std::string fresh = d + "/fresh" + std::to_string(i);
      ASSERT_TRUE(ReplaceFileAtomically(FolderItem(fresh), "new"));
      EXPECT_TRUE(OutputTargetAllowed(FolderItem(fresh))) << fresh;
    }
  }
}

TEST(Files, GrowingFilesReplaceAPlainFileInPlace) {
  TempFolder dir;
  const std::string plain = dir.path() + "/run.vek", link = dir.path() + "/link.vek";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(plain), "an older, longer file"));
  ASSERT_EQ(::symlink(plain.c_str(), link.c_str()), 0);
  auto bin = CreateGrowingBinaryFile(FolderItem(link));  // written where the link points
  ASSERT_NE(bin, nullptr);
  bin->WriteBytes("run", 3);
  ASSERT_TRUE(bin->Flush());
  std::string got;
  ASSERT_TRUE(ReadWholeFile(FolderItem(plain), got));
  EXPECT_EQ(got, "run");  // on disk while it grows
  EXPECT_TRUE(bin->Close());
  auto text = CreateGrowingTextFile(FolderItem(plain));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->WriteLine("line"));
  EXPECT_TRUE(text->Close());
  ASSERT_TRUE(ReadWholeFile(FolderItem(link), got));
  EXPECT_EQ(got, "line\r\n");
  EXPECT_EQ(CreateGrowingTextFile(FolderItem(dir.path() + "/none/x")), nullptr);
}

// Settings behind a link (kept elsewhere, say): the file the link names gets
// the new text, also through a relative link of a link, and the links stay.
TEST(Files, ReplaceAtomicallyWritesWhereALinkPoints) {
  TempFolder dir;
  ASSERT_EQ(::mkdir((dir.path() + "/elsewhere").c_str(), 0755), 0);
  const std::string real = dir.path() + "/elsewhere/terminal.cfg";
  const std::string link = dir.path() + "/terminal.cfg", second = dir.path() + "/second.cfg";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(real), "old"));
  ASSERT_EQ(::symlink("elsewhere/terminal.cfg", link.c_str()), 0);
  ASSERT_EQ(::symlink("terminal.cfg", second.c_str()), 0);
  EXPECT_EQ(LinkTarget(FolderItem(second)).AbsolutePath(), dir.path() + "/elsewhere/terminal.cfg");
  EXPECT_EQ(LinkTarget(FolderItem(real)).AbsolutePath(), real);
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(second), "new"));
  std::string got;
  ASSERT_TRUE(ReadWholeFile(FolderItem(real), got));
  EXPECT_EQ(got, "new");
  for (const std::string& l : {link, second}) {
    struct stat st{};
    ASSERT_EQ(::lstat(l.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << l;
  }
  EXPECT_EQ(Entries(dir.path() + "/elsewhere"), std::vector<std::string>{"terminal.cfg"});
  // A link whose file is gone: the file is made where the link points.
  ASSERT_EQ(::unlink(real.c_str()), 0);
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(link), "again"));
  ASSERT_TRUE(ReadWholeFile(FolderItem(real), got));
  EXPECT_EQ(got, "again");
}

// A writer whose pipe lost its reader gets an error, and the program goes on.
TEST(Files, AWriteIntoAPipeWithoutReaderFailsInsteadOfEndingTheProgram) {
  IgnoreWriteSignals();  // as the program's start-up
  TempFolder dir;
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto out = FolderItem(fifo).CreateTextFile();  // the plain create, unchecked
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->WriteLine("read"));
  ASSERT_TRUE(out->Flush());
  ::close(reader);
  EXPECT_TRUE(out->WriteLine("nobody reads this"));  // buffered
  EXPECT_FALSE(out->Flush());
  EXPECT_TRUE(out->WriteError());
  EXPECT_FALSE(out->Close());
}

// A disk that fills up in the middle of a write: the file ends with the last
// write that went through whole, never with a part of the next (a cut number,
// a cut line).
TEST(Files, AFailedWriteTakesBackWhatItAddedToTheFile) {
  IgnoreWriteSignals();  // as the program's start-up: past the limit a write fails
  TempFolder dir;
  const FolderItem bin(dir.path() + "/values"), text(dir.path() + "/lines");
  auto b = bin.CreateBinaryFile();
  auto t = text.CreateTextFile();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(t, nullptr);
  {
    const FileSizeLimit limit(100);
    b->WriteBytes(std::string(64, 'a').data(), 64);
    EXPECT_TRUE(b->Flush());
    b->WriteBytes(std::string(64, 'b').data(), 64);  // would reach 128
    EXPECT_FALSE(b->Flush());
    EXPECT_TRUE(t->WriteLine(std::string(50, 'x')));
    EXPECT_TRUE(t->Flush());
    EXPECT_TRUE(t->WriteLine(std::string(60, 'y')));
    EXPECT_FALSE(t->Flush());
  }
  EXPECT_FALSE(b->Close());
  EXPECT_FALSE(t->Close());
  std::string got;
  ASSERT_TRUE(ReadWholeFile(bin, got));
  EXPECT_EQ(got, std::string(64, 'a'));
  ASSERT_TRUE(ReadWholeFile(text, got));
  EXPECT_EQ(got, std::string(50, 'x') + "\r\n");
}

// A line that does not fit beside what is buffered goes out with its line
// end: a failure then leaves the file ending with the line before, whole.
TEST(Files, ALineAndItsLineEndReachTheFileTogether) {
  IgnoreWriteSignals();
  TempFolder dir;
  for (const size_t length : {63, 200}) {  // within the buffer, and longer than it
    SCOPED_TRACE(length);
    const FolderItem text(dir.path() + "/lines");
    detail::SetTextOutputBufferSize(64);
    auto t = text.CreateTextFile();
    detail::SetTextOutputBufferSize(0);
    ASSERT_NE(t, nullptr);
    {
      const FileSizeLimit limit(52 + length + 1);  // room for the next line, not for its CR LF
      EXPECT_TRUE(t->WriteLine(std::string(50, 'x')));
      EXPECT_TRUE(t->Flush());
      t->WriteLine(std::string(length, 'y'));
      EXPECT_FALSE(t->Flush());
    }
    EXPECT_FALSE(t->Close());
    std::string got;
    ASSERT_TRUE(ReadWholeFile(text, got));
    EXPECT_EQ(got, std::string(50, 'x') + "\r\n");
  }
}

// A write of the binary stream is kept whole or not at all, also where it
// crosses the end of the stream's buffer, or is larger than the buffer, or
// its failure comes only when the stream is closed.
TEST(Files, AFailedBinaryWriteLeavesNoPartOfItselfWhereverItFalls) {
  IgnoreWriteSignals();
  TempFolder dir;
  auto floats = [](size_t n) { return std::vector<float>(n, 1.5f); };
  struct Case {
    const char* what;
    rlim_t limit;
    std::function<void(BinaryStream&)> write;
    size_t kept;  // the file's length after the failed close
  };
  const std::vector<Case> cases = {
      {"two bytes, then floats across the buffer's end", 65537,
       [&](BinaryStream& s) {
         s.WriteBytes("ab", 2);
         for (float f : floats(16384)) s.WriteSingle(f);
       },
       2 + 4 * 16383},
      {"one write larger than the buffer", 65537,
       [](BinaryStream& s) { s.WriteBytes(std::string(100000, 'x').data(), 100000); }, 0},
      {"a write across three buffers, the limit in the third", 140000,
       [](BinaryStream& s) {
         s.WriteBytes(std::string(100, 'a').data(), 100);
         s.WriteBytes(std::string(150000, 'b').data(), 150000);
       },
       100},
      {"a whole buffer, then one write larger than it", 100000,
       [](BinaryStream& s) {
         s.WriteBytes(std::string(65536, 'a').data(), 65536);
         s.WriteBytes(std::string(70000, 'b').data(), 70000);
       },
       65536},
      {"a text whose length byte fits and whose characters do not", 65540,
       [](BinaryStream& s) {
         s.WriteBytes(std::string(65530, 'a').data(), 65530);
         s.WritePString("zwanzig Zeichen Text");
       },
       65530},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FolderItem file(dir.path() + "/values");
    auto s = file.CreateBinaryFile();
    ASSERT_NE(s, nullptr);
    {
      const FileSizeLimit limit(c.limit);
      c.write(*s);
      EXPECT_FALSE(s->Close());
    }
    EXPECT_EQ(file.Length(), static_cast<int64_t>(c.kept));
  }
}

// Replacing a file keeps its owner and group: root gives the new file both,
// a user who is not root the group where it is one of the user's.
TEST(Files, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file another user's";
  TempFolder dir;
  const OtherUser nobody = OtherUser::Nobody();
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  auto owner = [](const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return std::vector<unsigned>{st.st_uid, st.st_gid, st.st_mode & 07777u};
  };
  const std::string theirs = dir.path() + "/theirs.cfg";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(theirs), "old"));
  ASSERT_EQ(::chown(theirs.c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(theirs), "new"));
  EXPECT_EQ(owner(theirs), (std::vector<unsigned>{nobody.uid, nobody.gid, 0640}));
  {
    PendingFile pending{FolderItem(theirs)};
    auto s = pending.CreateTextFile();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Write("newer"));
    EXPECT_TRUE(s->Close());
    EXPECT_TRUE(pending.Commit());
  }
  EXPECT_EQ(owner(theirs), (std::vector<unsigned>{nobody.uid, nobody.gid, 0640}));

  // As a plain user in a folder of the user's: a file of root's in a group
  // the user is one of becomes the user's, in that group.
  const gid_t shared = 4242;
  const std::string own = dir.path() + "/own", grouped = own + "/grouped.txt";
  ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
  ASSERT_EQ(::chown(own.c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(grouped), "old"));
  ASSERT_EQ(::chown(grouped.c_str(), 0, shared), 0);
  ASSERT_EQ(::chmod(grouped.c_str(), 0664), 0);
  {
    const AsUser user(nobody, {shared});
    ASSERT_TRUE(user.Acting());
    EXPECT_TRUE(ReplaceFileAtomically(FolderItem(grouped), "new"));
  }
  EXPECT_EQ(owner(grouped), (std::vector<unsigned>{nobody.uid, shared, 0664}));
  std::string got;
  ASSERT_TRUE(ReadWholeFile(FolderItem(grouped), got));
  EXPECT_EQ(got, "new");
}

// In a shared folder whose sticky bit keeps each file to its owner, another
// user's file cannot be renamed over: refused before anything is written,
// however writable the file itself is; the user's own file there, and a new
// name, are written as anywhere.
TEST(Files, AnotherUsersFileInASharedFolderIsRefusedBeforeWriting) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  TempFolder dir;
  const OtherUser nobody = OtherUser::Nobody();
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string shared = dir.path() + "/shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string foreign = shared + "/foreign.txt", mine = shared + "/mine.txt";
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(foreign), "root's"));
  ASSERT_EQ(::chmod(foreign.c_str(), 0666), 0);
  ASSERT_TRUE(ReplaceFileAtomically(FolderItem(mine), "nobody's"));
  ASSERT_EQ(::chown(mine.c_str(), nobody.uid, nobody.gid), 0);
  {
    const AsUser user(nobody);
    ASSERT_TRUE(user.Acting());
    PendingFile pending{FolderItem(foreign)};
    EXPECT_EQ(pending.CreateBinaryFile(), nullptr);
    EXPECT_EQ(pending.CreateTextFile(), nullptr);
    EXPECT_FALSE(ReplaceFileAtomically(FolderItem(foreign), "new"));
    EXPECT_TRUE(ReplaceFileAtomically(FolderItem(mine), "new"));
    EXPECT_TRUE(ReplaceFileAtomically(FolderItem(shared + "/fresh.txt"), "new"));
  }
  std::string got;
  ASSERT_TRUE(ReadWholeFile(FolderItem(foreign), got));
  EXPECT_EQ(got, "root's");
  ASSERT_TRUE(ReadWholeFile(FolderItem(mine), got));
  EXPECT_EQ(got, "new");
  EXPECT_EQ(Entries(shared), (std::vector<std::string>{"foreign.txt", "fresh.txt", "mine.txt"}));
  // Root may replace any file there.
  EXPECT_TRUE(ReplaceFileAtomically(FolderItem(mine), "root's now"));
}
