// One writer per market folder: whoever writes a folder's prices or portfolios (the
// window, tarnwick-update, tarnwick-import) first takes its lock, an flock on the file
// "tarnwick.lock" beside "tarnwick.dat", and keeps it for as long as it may write. The
// kernel lets go of the lock when the holder's descriptor closes, whether the holder ends
// well or dies, so a crash never leaves the folder locked. The holder writes its process
// id and program name into the file, so that whoever is refused can say who holds it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr const char* LockFileName = "tarnwick.lock";
// The name the window holds its folder's lock under.
inline constexpr const char* WindowProgramName = "tarnwick";

class FolderLock {
 public:
  enum class Status {
    NotTaken,         // nothing asked for (or the lock was moved away)
    Held,             // this process holds the folder's lock
    LockedElsewhere,  // another open lock file holds it, in another process or this one
    Unavailable,      // the lock file cannot be made or locked: a folder that cannot be written
  };

  FolderLock() = default;
  // Tries the lock of `folder` (which must exist) without waiting; `program` names the
  // holder to whoever is refused ("tarnwick", "tarnwick-update").
  static FolderLock take(const std::filesystem::path& folder, std::string_view program);

  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Status status() const { return status_; }
  bool held() const { return status_ == Status::Held; }
  // The folder asked for, absolute.
  const std::filesystem::path& folder() const { return folder_; }
  // Who holds the folder when it is locked elsewhere, as "tarnwick (pid 1234)"; empty when
  // the holder wrote nothing (yet) that reads.
  const std::string& holder() const { return holder_; }
  // The holder's program alone ("tarnwick"); empty when the holder wrote nothing that reads.
  const std::string& holderProgram() const { return holderProgram_; }
  // Why the lock is not held, for a message: "/home/ann/market is open in tarnwick (pid
  // 1234)" (or "in another program"), or "cannot create /home/ann/market/tarnwick.lock:
  // Permission denied"; empty while held or not taken.
  std::string refusal() const;

 private:
  void release();

  Status status_ = Status::NotTaken;
  int descriptor_ = -1;
  std::filesystem::path folder_;
  std::string holder_;
  std::string holderProgram_;
  std::string problem_;  // the step that failed and the system's reason, when Unavailable
};

// What a command-line tool says when it is refused the lock: the refusal, and for a folder
// open elsewhere what to do: "/home/ann/market is open in tarnwick (pid 1234): close the
// Tarnwick window on that folder, or run again later".
std::string lockRefusalText(const FolderLock& lock);

}  // namespace tarnwick
