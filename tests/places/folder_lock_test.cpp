// The folder's lock: one holder at a time, named to whoever is refused, free again as
// soon as the holder lets go or its process dies however it dies; and a folder where no
// lock file can be made, told apart from one locked elsewhere.
#include "places/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/temp_folder.h"
#include "support/write_protected_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string pidText(pid_t pid) { return std::to_string(pid); }

TEST(FolderLock, OneHolderAtATimeNamedToTheOthersUntilItLetsGo) {
  TempFolder folder;
  const fs::path market = folder.path();
  FolderLock first = FolderLock::take(market, "tarnwick-update");
  ASSERT_TRUE(first.held()) << first.refusal();
  EXPECT_EQ(fileText(market / "tarnwick.lock"), pidText(::getpid()) + " tarnwick-update\n");

  // A second open lock file is refused as another process would be, even in this one.
  const std::string named = market.string() + " is open in tarnwick-update (pid " + pidText(::getpid()) + ")";
  {
    const FolderLock second = FolderLock::take(market, "tarnwick");
    EXPECT_EQ(second.status(), FolderLock::Status::LockedElsewhere);
    EXPECT_EQ(second.refusal(), named);
    EXPECT_EQ(second.holderProgram(), "tarnwick-update");
    EXPECT_EQ(lockRefusalText(second), named + ": close the Tarnwick window on that folder, or run again later");
  }
  // Moved, it holds on; the moved-from object lets go of nothing.
  FolderLock kept = std::move(first);
  EXPECT_EQ(first.status(), FolderLock::Status::NotTaken);
  EXPECT_EQ(FolderLock::take(market, "tarnwick").status(), FolderLock::Status::LockedElsewhere);

  kept = FolderLock();
  const FolderLock next = FolderLock::take(market, "tarnwick");
  EXPECT_TRUE(next.held()) << next.refusal();
  EXPECT_EQ(fileText(market / "tarnwick.lock"), pidText(::getpid()) + " tarnwick\n");
}

// A process that holds the lock is named with its own process id, and the kernel frees the
// lock when the process dies, even killed with no chance to clean up.
TEST(FolderLock, AnotherProcessHoldsItUntilItDiesEvenWhenKilled) {
  TempFolder folder;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const FolderLock lock = FolderLock::take(folder.path(), "tarnwick");
    const char held = lock.held() ? 'y' : 'n';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');

  const FolderLock refused = FolderLock::take(folder.path(), "tarnwick-update");
  EXPECT_EQ(refused.status(), FolderLock::Status::LockedElsewhere);
  EXPECT_EQ(refused.holder(), "tarnwick (pid " + pidText(holder) + ")");

  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  EXPECT_TRUE(FolderLock::take(folder.path(), "tarnwick-update").held());
}

// Whatever the lock file holds when its holder wrote nothing that reads (a holder that
// locks it some other way, or one caught before it wrote), no one is named.
TEST(FolderLock, AHolderThatWroteNothingReadableIsAnotherProgram) {
  for (const char* text : {"", "tarnwick", "12x tarnwick\n", " tarnwick\n", "1234 \n"}) {
    SCOPED_TRACE(text);
    TempFolder folder;
    const fs::path file = folder.path() / "tarnwick.lock";
    std::ofstream(file, std::ios::binary) << text;
    const int other = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const FolderLock refused = FolderLock::take(folder.path(), "tarnwick");
    EXPECT_EQ(refused.status(), FolderLock::Status::LockedElsewhere);
    EXPECT_EQ(refused.refusal(), folder.path().string() + " is open in another program");
    EXPECT_EQ(refused.holderProgram(), "");
    ::close(other);
  }
}

// A lock file that cannot be made is no lock held elsewhere: the refusal names the file
// and the system's reason.
TEST(FolderLock, ALockFileThatCannotBeMadeIsUnavailable) {
  enum class Setup { NoFolder, WriteProtected, LockFileIsAFolder };
  const struct {
    const char* what;
    Setup setup;
    const char* reason;
  } cases[] = {
      {"a folder that does not exist", Setup::NoFolder, "No such file or directory"},
      {"a folder that cannot be written", Setup::WriteProtected, "Permission denied"},
      {"a folder in the lock file's place", Setup::LockFileIsAFolder, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const fs::path market = c.setup == Setup::NoFolder ? temp.path() / "missing" : temp.path();
    if (c.setup == Setup::LockFileIsAFolder) fs::create_directory(market / "tarnwick.lock");
    std::optional<WriteProtectedFolder> protect;
    if (c.setup == Setup::WriteProtected) {
      protect.emplace(market);
      if (!protect->whyNot().empty()) GTEST_SKIP() << protect->whyNot();
    }
    const FolderLock lock = FolderLock::take(market, "tarnwick");
    EXPECT_EQ(lock.status(), FolderLock::Status::Unavailable);
    EXPECT_EQ(lock.refusal(), "cannot create " + (market / "tarnwick.lock").string() + ": " + c.reason);
    EXPECT_EQ(lockRefusalText(lock), lock.refusal());
  }
}

}  // namespace
}  // namespace tarnwick
