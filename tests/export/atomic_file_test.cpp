// SPDX-License-Identifier: GPL-3.0-or-later
// Atomic writes and whole-file reads: a new file appears whole; a write that fails half-way (an
// injected writer, a read-only folder, a full file system) leaves the old file as it was and
// says why; a read names the file and the reason it failed.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "export/atomic_file.h"
#include "export/file_text.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// The contents every failing write must leave untouched; contentsOf compares against it byte for
// byte.
const std::string kOld = "# kestrel: 3.91\nthe old file, whole\n";

// A fresh, empty folder of the test's own.
fs::path freshFolder(const std::string& name) {
  const char* root = std::getenv("KESTREL_TEST_OUTPUT");
  const fs::path folder =
      fs::path(root != nullptr ? root : fs::temp_directory_path().string()) / "atomic-file" / name;
  std::error_code ignored;
  // A folder that an earlier run left read-only (see the read-only test) could not be emptied, so
  // write permission is added first; the error is ignored because the folder may not exist yet.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeOld(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << kOld;
}

// Only the target is left in its folder: no temporary file stays behind.
void expectOnlyFile(const fs::path& path) {
  // Each entry must be the target and there must be exactly one, so a leftover temporary file
  // fails both checks and a missing target fails the count.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    EXPECT_EQ(entry.path(), path);
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// The injected writer: takes at most budget bytes in all, then fails with errorCode; or, with
// budget < 0, writes one byte per call after one EINTR.
long gBudget = 0;
// Becomes errno once gBudget reaches zero.
int gErrorCode = 0;
// Set when the single EINTR has been returned, so a test can check that the retry path ran.
bool gInterrupted = false;
// Shares its state through the globals, so each test sets them before calling writeFileAtomically.
// With budget 3 and 100000 bytes, the first call writes 3 and leaves the budget at 0, and the next
// call fails with gErrorCode.
ssize_t injectedWrite(int fd, const void* data, std::size_t size) {
  if (gBudget < 0) {
    if (!gInterrupted) {
      gInterrupted = true;
      errno = EINTR;
      return -1;
    }
    // One byte whatever size was asked, so the caller must loop over short writes.
    return ::write(fd, data, 1);
  }
  if (gBudget == 0) {
    errno = gErrorCode;
    return -1;
  }
  // Clamped so that no call writes past the budget; with budget 70000, writing stops there and the
  // following call fails.
  const std::size_t taken = std::min(size, static_cast<std::size_t>(gBudget));
  gBudget -= static_cast<long>(taken);
  return ::write(fd, data, taken);
}

TEST(AtomicFile, WritesANewFileWhole) {
  const fs::path path = freshFolder("new") / "spectrum.csv";
  const std::string contents(100000, 'x');
  const Result<Written> written = writeFileAtomically(path.string(), contents);
  ASSERT_TRUE(written.ok()) << written.error().text;
  EXPECT_EQ(contentsOf(path), contents);
  expectOnlyFile(path);
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
  const fs::path path = freshFolder("replace") / "spectrum.csv";
  writeOld(path);
  // Mode 0640, which the replacement must carry over rather than take the temporary file's own
  // mode.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(writeFileAtomically(path.string(), "new\n").ok());
  EXPECT_EQ(contentsOf(path), "new\n");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  expectOnlyFile(path);
}

TEST(AtomicFile, AWriterThatFailsHalfWayLeavesTheOldFileWhole) {
  struct Case {
    long budget;
    int errorCode;
  };
  // Failing at the first write, after 3 bytes, and after 70000 of 100000; freshFolder wipes
  // "injected" each time, so the cases do not see each other's files.
  for (const Case& c : {Case{0, EIO}, Case{3, ENOSPC}, Case{70000, EDQUOT}}) {
    const fs::path path = freshFolder("injected") / "spectrum.csv";
    writeOld(path);
    gBudget = c.budget;
    gErrorCode = c.errorCode;
    const Result<Written> written =
        writeFileAtomically(path.string(), std::string(100000, 'n'), injectedWrite);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, c.errorCode);
    // The text is the path in quotes plus strerror of the injected code, so the code given by the
    // writer is what reaches the message.
    EXPECT_EQ(written.error().text,
              "cannot write '" + path.string() + "': " + std::strerror(c.errorCode));
    EXPECT_EQ(contentsOf(path), kOld);
    expectOnlyFile(path);
  }
}

TEST(AtomicFile, ShortAndInterruptedWritesStillWriteEverything) {
  const fs::path path = freshFolder("short") / "spectrum.csv";
  writeOld(path);
  // A negative budget selects the one-byte mode; the flag is reset so this test gets its own
  // EINTR.
  gBudget = -1;
  gInterrupted = false;
  ASSERT_TRUE(writeFileAtomically(path.string(), "one byte at a time\n", injectedWrite).ok());
  EXPECT_TRUE(gInterrupted);
  EXPECT_EQ(contentsOf(path), "one byte at a time\n");
  expectOnlyFile(path);
}

TEST(AtomicFile, AMissingFolderOrAFolderAsTargetIsRefusedWithTheReason) {
  const fs::path folder = freshFolder("missing");
  const std::string missing = (folder / "no-such-folder" / "spectrum.csv").string();
  const Result<Written> written = writeFileAtomically(missing, "x");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, "cannot write '" + missing + "': No such file or directory");
  // The target is the folder itself, which must fail with EISDIR and leave the folder existing and
  // empty.
  const Result<Written> onFolder = writeFileAtomically(folder.string(), "x");
  ASSERT_FALSE(onFolder.ok());
  EXPECT_EQ(onFolder.error().text, "cannot write '" + folder.string() + "': Is a directory");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
}

// A tmpfs of size bytes mounted over folder for the test's life (root only: unmounted at the end).
class SmallTmpfs {
 public:
  SmallTmpfs(const fs::path& folder, const char* options) : folder_(folder) {
    // Fails without privileges, leaving mounted_ false so the tests can skip.
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallTmpfs() {
    // A detached unmount goes through even if something in the folder is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Remounting read-only keeps the files written before it.
  bool makeReadOnly() {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST(AtomicFile, AReadOnlyFolderLeavesTheOldFileWhole) {
  const fs::path folder = freshFolder("read-only");
  const fs::path path = folder / "spectrum.csv";
  writeOld(path);
  // Read and search only: a non-root writer cannot create its temporary file here.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  std::optional<SmallTmpfs> tmpfs;
  // Writable despite those permissions means the process is privileged, so a read-only tmpfs takes
  // their place.
  if (::access(folder.c_str(), W_OK) == 0) {
    // Permissions do not stop root: a read-only file system does.
    fs::permissions(folder, fs::perms::owner_all);
    // The mount hides the old file, so it is written again on the tmpfs before it is made
    // read-only.
    tmpfs.emplace(folder, "size=64k");
    if (!tmpfs->mounted()) GTEST_SKIP() << "root, and no tmpfs can be mounted here";
    writeOld(path);
    ASSERT_TRUE(tmpfs->makeReadOnly());
  }
  const Result<Written> written = writeFileAtomically(path.string(), "new\n");
  ASSERT_FALSE(written.ok());
  // EACCES comes from the folder permissions, EROFS from the read-only mount.
  EXPECT_TRUE(written.error().code == EACCES || written.error().code == EROFS)
      << written.error().text;
  EXPECT_EQ(written.error().text,
            "cannot write '" + path.string() + "': " + std::strerror(written.error().code));
  EXPECT_EQ(contentsOf(path), kOld);
  expectOnlyFile(path);
  // Restores write permission so a later freshFolder can remove the folder; on the tmpfs path the
  // destructor unmounts instead.
  if (!tmpfs) fs::permissions(folder, fs::perms::owner_all);
}

TEST(AtomicFile, AFullFileSystemLeavesTheOldFileWhole) {
  const fs::path folder = freshFolder("full");
  SmallTmpfs tmpfs(folder, "size=64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path path = folder / "spectrum.csv";
  writeOld(path);
  // 1 MiB cannot fit on a 64 KiB tmpfs, so a write must hit ENOSPC while the small old file stays.
  const Result<Written> written = writeFileAtomically(path.string(), std::string(1 << 20, 'n'));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, "cannot write '" + path.string() + "': No space left on device");
  EXPECT_EQ(contentsOf(path), kOld);
  expectOnlyFile(path);
}

TEST(FileText, ReadsAWholeFileOrSaysWhichAndWhy) {
  const fs::path folder = freshFolder("read");
  const fs::path path = folder / "reference.csv";
  const std::string contents = std::string(200000, 'r') + "\n";
  ASSERT_TRUE(writeFileAtomically(path.string(), contents).ok());
  const Result<std::string> read = readFileText(path.string());
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(read.value(), contents);

  struct Case {
    std::string path;
    std::size_t limit;
    int code;
    std::string reason;
  };
  // A missing file, a folder, and a limit one byte below the file's size, which gives EFBIG with
  // its own reason.
  for (const Case& c :
       {Case{(folder / "missing.csv").string(), kLargestTextFile, ENOENT,
             "No such file or directory"},
        Case{folder.string(), kLargestTextFile, EISDIR, "Is a directory"},
        Case{path.string(), contents.size() - 1, EFBIG, "too large for a spectrum file"}}) {
    const Result<std::string> refused = readFileText(c.path, c.limit);
    ASSERT_FALSE(refused.ok()) << c.path;
    EXPECT_EQ(refused.error().code, c.code);
    EXPECT_EQ(refused.error().text, "cannot read '" + c.path + "': " + c.reason);
  }
  // A limit equal to the size is accepted, so the limit is inclusive.
  EXPECT_TRUE(readFileText(path.string(), contents.size()).ok());
}

}  // namespace
}  // namespace kestrel
