// Crash-safe saving: of a file that keeps one older generation beside it ("name.dat" and
// "name.bak"), and of a single file replaced whole. The new content is written whole to a
// temporary file in the same folder and synced before anything is renamed, so the files
// on disk are always the complete old content or the complete new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The file-system calls a save makes, so that tests can make any one of them fail.
// Each returns 0 on success, or an errno value.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates a new file that did not exist and writes `bytes` into it, then syncs it.
  virtual int createSynced(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) = 0;
  virtual int link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual int remove(const std::filesystem::path& path) = 0;
  virtual int syncFolder(const std::filesystem::path& folder) = 0;
  virtual bool exists(const std::filesystem::path& path) = 0;
  virtual std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& path) = 0;
};

FileOps& systemFileOps();

struct SaveResult {
  bool ok = true;
  std::string error;  // the system's message, with the file it concerns
};

// Saves `bytes` as folder/(base + ".dat"); the previous ".dat" becomes the ".bak" and
// the previous ".bak" is dropped. On failure both files are left as they were.
SaveResult saveGeneration(const std::filesystem::path& folder, const std::string& base,
                          const std::vector<std::uint8_t>& bytes, FileOps& ops = systemFileOps());

// Why a file could not be replaced: the step that failed, its errno value, and the file
// or folder it concerned.
struct ReplaceFailure {
  enum class Step { Create, Rename, SyncFolder };
  Step step;
  int error;
  std::filesystem::path file;  // the temporary file for Create and Rename, else the folder
};

// Replaces the file whole, or leaves it as it was: the bytes go into a synced temporary
// file beside it (".name.new"), which is renamed over it before the folder is synced.
// nullopt on success. A failure of the last step leaves the new file in place, not yet
// sure to survive a crash.
std::optional<ReplaceFailure> replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                                          FileOps& ops = systemFileOps());
// What failed in replacing `path`, for a person: "cannot rename ... to ...: No space left on device".
std::string replaceFailureText(const std::filesystem::path& path, const ReplaceFailure& failure);

// Reads exactly `size` bytes from an open file; false on an error or an early end.
bool readFully(int fd, void* to, std::size_t size);

// Reads a whole file; nullopt when it is missing or cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);
// The same into `text`, reusing its storage, for reading many files one after another;
// false when the file cannot be read whole.
bool readWholeFileInto(const std::filesystem::path& path, std::string& text);

}  // namespace tarnwick
