#include "store/generation_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core_test_support.h"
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

// A folder the user may not write to refuses the save at its first step, through the real
// file system; both generations stay as they were and the message says why.
TEST(GenerationFile, WriteProtectedFolderKeepsBothGenerations) {
  TempFolder folder;
  const auto dat = folder.path() / "prices.dat", bak = folder.path() / "prices.bak";
  writeBytes(dat, bytesOf("old current"));
  writeBytes(bak, bytesOf("old backup"));
  SaveResult result;
  {
    WriteProtectedFolder protectedFolder(folder.path());
    if (!protectedFolder.whyNot().empty()) GTEST_SKIP() << protectedFolder.whyNot();
    result = saveGeneration(folder.path(), "prices", bytesOf("new"));
  }
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(std::strerror(EACCES)), std::string::npos) << result.error;
  EXPECT_EQ(readWholeFile(dat), bytesOf("old current"));
  EXPECT_EQ(readWholeFile(bak), bytesOf("old backup"));
  EXPECT_EQ(folderEntries(folder.path()).size(), 2u);
  EXPECT_TRUE(saveGeneration(folder.path(), "prices", bytesOf("new")).ok) << "the folder is writable again";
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
