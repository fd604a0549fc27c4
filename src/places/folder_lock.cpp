/*
 * Takes a folder's lock as a non-blocking flock on "tarnwick.lock", opening or creating that file
 * in the folder made absolute. When the lock is taken, the record "pid program" is written over
 * the file. When it is refused, the record already there is read back and parsed to name the
 * holder. A FolderLock owns its descriptor: a move hands it over and leaves the source NotTaken
 * with -1, and destruction or a refused take closes it, which lets the lock go.
 */
#include "places/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tarnwick {

namespace {

// The lock file's text: "1234 tarnwick\n".
std::string holderRecord(std::string_view program) {
  return std::to_string(::getpid()) + " " + std::string(program) + "\n";
}

// The holder's process id and program from the lock file's text; both empty unless it reads.
struct Holder {
  std::string pid, program;
};
Holder holderOf(const std::string& record) {
  const std::size_t space = record.find(' ');
  const std::size_t end = record.find('\n');
  // Rejects a record with no space, a leading space, no newline, or nothing between the space and
  // the newline, such as "1234 \n".
  if (space == 0 || space == std::string::npos || end == std::string::npos || end <= space + 1) return {};
  const std::string pid = record.substr(0, space);
  // The pid must be digits only: "1234 tarnwick\n" gives "1234" and "tarnwick", while "12a4
  // tarnwick\n" gives nothing.
  if (pid.find_first_not_of("0123456789") != std::string::npos) return {};
  return {pid, record.substr(space + 1, end - space - 1)};
}

std::string readRecord(int descriptor) {
  char text[256];
  // pread at offset 0 reads from the start whatever the descriptor's position. At most 256 bytes
  // are read, and an empty file or a failed read gives "".
  const ssize_t read = ::pread(descriptor, text, sizeof text, 0);
  return read > 0 ? std::string(text, std::size_t(read)) : std::string();
}

}  // namespace

FolderLock FolderLock::take(const std::filesystem::path& folder, std::string_view program) {
  FolderLock lock;
  std::error_code error;
  lock.folder_ = std::filesystem::absolute(folder, error).lexically_normal();
  // If the path cannot be made absolute, the path as given is kept.
  if (error) lock.folder_ = folder;
  const std::filesystem::path file = lock.folder_ / LockFileName;
  // Each failure records the step with the system's reason, marks the lock Unavailable and closes
  // the descriptor before the lock is handed back.
  const auto unavailable = [&lock, &file](const char* step, int reason) {
    lock.problem_ = step + file.string() + ": " + std::strerror(reason);
    lock.status_ = Status::Unavailable;
    lock.release();
    return std::move(lock);
  };

  // O_CLOEXEC keeps started programs from inheriting the descriptor, which would keep the flock
  // alive after this process closes it. The 0666 mode is narrowed by the umask.
  lock.descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (lock.descriptor_ < 0) return unavailable("cannot create ", errno);
  // With LOCK_NB the call fails at once with EWOULDBLOCK when another open of the file holds the
  // lock, even one in this process.
  if (::flock(lock.descriptor_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return unavailable("cannot lock ", errno);
    // The record is read without holding the lock, so it may be empty or half written; the holder
    // then stays empty.
    const Holder holder = holderOf(readRecord(lock.descriptor_));
    if (!holder.program.empty()) lock.holder_ = holder.program + " (pid " + holder.pid + ")";
    lock.holderProgram_ = holder.program;
    lock.status_ = Status::LockedElsewhere;
    lock.release();
    return lock;
  }
  // Who holds it, for whoever comes next; the lock holds whether or not this is written.
  const std::string record = holderRecord(program);
  // Truncating first means a shorter record leaves no tail of a longer one, as when "99 x\n"
  // replaces "12345 tarnwick\n".
  if (::ftruncate(lock.descriptor_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(lock.descriptor_, record.data(), record.size(), 0);
  }
  lock.status_ = Status::Held;
  return lock;
}

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept
    : status_(std::exchange(other.status_, Status::NotTaken)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      folder_(std::move(other.folder_)),
      holder_(std::move(other.holder_)),
      holderProgram_(std::move(other.holderProgram_)),
      problem_(std::move(other.problem_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  // Without this check, a self-move would close the descriptor it goes on to keep.
  if (this == &other) return *this;
  // Any lock this object held is let go before it takes over the other's.
  release();
  status_ = std::exchange(other.status_, Status::NotTaken);
  descriptor_ = std::exchange(other.descriptor_, -1);
  folder_ = std::move(other.folder_);
  holder_ = std::move(other.holder_);
  holderProgram_ = std::move(other.holderProgram_);
  problem_ = std::move(other.problem_);
  return *this;
}

// Closing the descriptor lets go of the lock. The file stays: removing it could let two
// programs lock two different files of the same name.
void FolderLock::release() {
  // Setting -1 makes later calls, such as the destructor after a refused take, do nothing.
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::string FolderLock::refusal() const {
  switch (status_) {
    case Status::LockedElsewhere:
      // Gives "/home/ann/market is open in another program" when the holder's record did not read.
      return folder_.string() + " is open in " + (holder_.empty() ? "another program" : holder_);
    case Status::Unavailable:
      return problem_;
    default:
      return {};
  }
}

std::string lockRefusalText(const FolderLock& lock) {
  // Only a folder locked elsewhere gets the advice. Unavailable gives the system reason alone, and
  // Held or NotTaken give "".
  if (lock.status() != FolderLock::Status::LockedElsewhere) return lock.refusal();
  return lock.refusal() + ": close the Tarnwick window on that folder, or run again later";
}

}  // namespace tarnwick
