#include "core/store/generation_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "support/temp_folder.h"
#include "support/write_protected_folder.h"

namespace tarnwick {
namespace {

// Passes every call to the real file system, except that call number `failAt`
// (counting every operation that changes the disk) fails with `error`.
class FailingFileOps final : public FileOps {
 public:
  FailingFileOps(int failAt, int error) : failAt_(failAt), error_(error) {}
  int createSynced(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) override {
    return fails() ? error_ : real().createSynced(p, b);
  }
  // A refused link is made good by a copy.
  int link(const std::filesystem::path& f, const std::filesystem::path& t) override {
    if (!fails()) return real().link(f, t);
    recoverableFailed_ = true;
    return error_;
  }
  int rename(const std::filesystem::path& f, const std::filesystem::path& t) override {
    return fails() ? error_ : real().rename(f, t);
  }
  // Removing a leftover temporary file is best effort, so its failure may go unreported.
  int remove(const std::filesystem::path& p) override {
    if (!fails()) return real().remove(p);
    recoverableFailed_ = true;
    return error_;
  }
  int syncFolder(const std::filesystem::path& f) override { return fails() ? error_ : real().syncFolder(f); }
  bool exists(const std::filesystem::path& p) override { return real().exists(p); }
  std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& p) override { return real().read(p); }
  bool reachedFailure() const { return calls_ >= failAt_; }
  bool failedBeyondCleanup() const { return calls_ >= failAt_ && !recoverableFailed_; }

 private:
  static FileOps& real() { return systemFileOps(); }
  bool fails() { return ++calls_ == failAt_; }
  int failAt_, error_, calls_ = 0;
  bool recoverableFailed_ = false;
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Makes the Nth disk operation of a save fail, for N = 1, 2, ... until the save gets
// through, and checks that the folder always holds a whole generation.
TEST(GenerationFile, EveryFailedStepLeavesAWholeGeneration) {
  for (int error : {EIO, ENOSPC, EACCES}) {
    for (bool withBackup : {true, false}) {
      for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE("errno " + std::to_string(error) + ", backup " + std::to_string(withBackup) +
                     ", failing operation " + std::to_string(failAt));
        TempFolder folder;
        const auto dat = folder.path() / "prices.dat", bak = folder.path() / "prices.bak";
        writeBytes(dat, bytesOf("old current"));
        if (withBackup) writeBytes(bak, bytesOf("old backup"));

        FailingFileOps ops(failAt, error);
        const SaveResult result = saveGeneration(folder.path(), "prices", bytesOf("new"), ops);
        const bool oldGeneration =
            readWholeFile(dat) == bytesOf("old current") &&
            readWholeFile(bak) == (withBackup ? std::optional(bytesOf("old backup")) : std::nullopt);
        const bool newGeneration = readWholeFile(dat) == bytesOf("new") && readWholeFile(bak) == bytesOf("old current");
        EXPECT_EQ(folderEntries(folder.path()).size(), withBackup || newGeneration ? 2u : 1u)
            << "no temporary file may be left behind";
        if (result.ok) {
          EXPECT_TRUE(newGeneration);
          EXPECT_FALSE(ops.failedBeyondCleanup()) << "a failure was reported as success";
          if (!ops.reachedFailure()) break;
          continue;
        }
        EXPECT_TRUE(oldGeneration || newGeneration);
        EXPECT_NE(result.error.find(std::strerror(error)), std::string::npos) << result.error;
        ASSERT_LT(failAt, 20) << "the save never got through";
      }
    }
  }
}

// The same for a single file replaced whole, as the price service's listing and day files
// are: each failure leaves the old file (or none, if there was none), except that a failed
// sync of the folder comes after the new file is in place; never a temporary file.
TEST(GenerationFile, EveryFailedStepOfAReplaceLeavesTheOldFileOrTheNew) {
  for (int error : {EIO, ENOSPC}) {
    for (bool hadFile : {true, false}) {
      for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE("errno " + std::to_string(error) + ", old file " + std::to_string(hadFile) +
                     ", failing operation " + std::to_string(failAt));
        TempFolder folder;
        const auto listing = folder.path() / "listing.txt";
        const auto old = hadFile ? std::optional(bytesOf("old listing")) : std::nullopt;
        if (old) writeBytes(listing, *old);

        FailingFileOps ops(failAt, error);
        const auto failure = replaceFile(listing, bytesOf("new listing"), ops);
        const bool newInPlace = !failure || failure->step == ReplaceFailure::Step::SyncFolder;
        EXPECT_EQ(folderEntries(folder.path()).size(), old || newInPlace ? 1u : 0u)
            << "no temporary file may be left behind";
        if (!failure) {
          EXPECT_EQ(readWholeFile(listing), bytesOf("new listing"));
          EXPECT_FALSE(ops.failedBeyondCleanup()) << "a failure was reported as success";
          if (!ops.reachedFailure()) break;
          continue;
        }
        EXPECT_EQ(failure->error, error);
        EXPECT_EQ(readWholeFile(listing), newInPlace ? bytesOf("new listing") : old);
        ASSERT_LT(failAt, 10) << "the replace never got through";
      }
    }
  }
}

// Stops every file of this process from growing past `bytes` while it lives: a write
// beyond the limit is cut short and then fails with EFBIG, as one fails on a full disk
// (which a test cannot safely make).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write reports it instead
    const rlimit limit{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// The real file system refusing a save: a folder the user may not write to, and a write
// that runs out of room halfway. Both generations stay as they were, no temporary file is
// left behind, the message says why, and the same save goes through once the cause is gone.
TEST(GenerationFile, RealRefusalsKeepBothGenerations) {
  const std::vector<std::uint8_t> fresh(4096, 'n');
  for (const int error : {EFBIG, EACCES}) {
    SCOPED_TRACE(std::strerror(error));
    TempFolder folder;
    const auto dat = folder.path() / "prices.dat", bak = folder.path() / "prices.bak";
    writeBytes(dat, bytesOf("old current"));
    writeBytes(bak, bytesOf("old backup"));
    SaveResult result;
    if (error == EACCES) {
      WriteProtectedFolder protectedFolder(folder.path());
      if (!protectedFolder.whyNot().empty()) GTEST_SKIP() << protectedFolder.whyNot();
      result = saveGeneration(folder.path(), "prices", fresh);
    } else {
      FileSizeLimit limit(1000);
      result = saveGeneration(folder.path(), "prices", fresh);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(std::strerror(error)), std::string::npos) << result.error;
    EXPECT_EQ(readWholeFile(dat), bytesOf("old current"));
    EXPECT_EQ(readWholeFile(bak), bytesOf("old backup"));
    EXPECT_EQ(folderEntries(folder.path()).size(), 2u);
    EXPECT_TRUE(saveGeneration(folder.path(), "prices", fresh).ok);
    EXPECT_EQ(readWholeFile(dat), fresh);
  }
}

// Without hard links (some file systems have none) the old file is copied instead.
TEST(GenerationFile, FallsBackToCopyWhenLinksAreRefused) {
  struct NoLinks final : FileOps {
    int createSynced(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) override {
      return systemFileOps().createSynced(p, b);
    }
    int link(const std::filesystem::path&, const std::filesystem::path&) override { return EPERM; }
    int rename(const std::filesystem::path& f, const std::filesystem::path& t) override {
      return systemFileOps().rename(f, t);
    }
    int remove(const std::filesystem::path& p) override { return systemFileOps().remove(p); }
    int syncFolder(const std::filesystem::path& f) override { return systemFileOps().syncFolder(f); }
    bool exists(const std::filesystem::path& p) override { return systemFileOps().exists(p); }
    std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& p) override {
      return systemFileOps().read(p);
    }
  } ops;
  TempFolder folder;
  writeBytes(folder.path() / "prices.dat", bytesOf("old"));
  ASSERT_TRUE(saveGeneration(folder.path(), "prices", bytesOf("new"), ops).ok);
  EXPECT_EQ(readWholeFile(folder.path() / "prices.dat"), bytesOf("new"));
  EXPECT_EQ(readWholeFile(folder.path() / "prices.bak"), bytesOf("old"));
}

}  // namespace
}  // namespace tarnwick
