// Takes write permission away from a folder for as long as the object lives, so that a
// test can watch a save meet a real EACCES from the file system.
//
// The superuser writes into any folder whatever its mode, so when the tests run as root
// (as they do in CI) the process also sets its effective user to "nobody" meanwhile; the
// real user stays root, which lets the destructor take the privileges back.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

class WriteProtectedFolder {
 public:
  explicit WriteProtectedFolder(const std::filesystem::path& folder) : folder_(folder) {
    // Read and search for everyone, so that "nobody" can still reach the files.
    struct stat info;
    if (::stat(folder_.c_str(), &info) != 0 || ::chmod(folder_.c_str(), 0555) != 0) {
      whyNot_ = "cannot change the folder's mode";
      return;
    }
    oldMode_ = info.st_mode & 07777;
    if (::geteuid() == 0) {
      if (::seteuid(kNobody) != 0) {
        whyNot_ = "running as root and cannot set the effective user to nobody";
        return;
      }
      droppedRoot_ = true;
    }
  }

  ~WriteProtectedFolder() {
    if (droppedRoot_ && ::seteuid(0) != 0) std::abort();  // the rest of the run would be wrong
    if (oldMode_) ::chmod(folder_.c_str(), *oldMode_);
  }

  WriteProtectedFolder(const WriteProtectedFolder&) = delete;
  WriteProtectedFolder& operator=(const WriteProtectedFolder&) = delete;

  // Empty when the folder really is write-protected for this process; otherwise why not.
  const std::string& whyNot() const { return whyNot_; }

 private:
  static constexpr uid_t kNobody = 65534;
  std::filesystem::path folder_;
  std::string whyNot_;
  std::optional<mode_t> oldMode_;  // set once the mode was changed
  bool droppedRoot_ = false;
};

}  // namespace tarnwick
