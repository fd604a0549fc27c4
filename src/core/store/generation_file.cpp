#include "core/store/generation_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

int writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= std::size_t(n);
  }
  return 0;
}

class SystemFileOps final : public FileOps {
 public:
  int createSynced(const fs::path& path, const std::vector<std::uint8_t>& bytes) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes.data(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
  }
  int link(const fs::path& from, const fs::path& to) override {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int rename(const fs::path& from, const fs::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int remove(const fs::path& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
  int syncFolder(const fs::path& folder) override {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
  }
  bool exists(const fs::path& path) override {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
  }
  std::optional<std::vector<std::uint8_t>> read(const fs::path& path) override { return readWholeFile(path); }
};

std::string describe(int error, const fs::path& file) {
  return "Cannot save \"" + file.filename().string() + "\": " + std::strerror(error) + ".";
}

}  // namespace

FileOps& systemFileOps() {
  static SystemFileOps ops;
  return ops;
}

bool readFully(int fd, void* to, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(to);
  while (size > 0) {
    const ssize_t n = ::read(fd, out, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= std::size_t(n);
  }
  return true;
}

namespace {

// Reads the whole regular file into `bytes` (a vector of bytes or a string), reusing its
// storage. A file that changed length while it was read is not trusted.
template <typename Bytes>
bool readWholeFileTo(const fs::path& path, Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool read = false;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.resize(std::size_t(info.st_size));
    char extra;
    read = readFully(fd, bytes.data(), bytes.size()) && ::read(fd, &extra, 1) == 0;
  }
  ::close(fd);
  return read;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const fs::path& path) {
  std::vector<std::uint8_t> bytes;
  if (!readWholeFileTo(path, bytes)) return std::nullopt;
  return bytes;
}

bool readWholeFileInto(const fs::path& path, std::string& text) { return readWholeFileTo(path, text); }

// The order keeps a complete, loadable ".dat" on disk at every moment:
//  1. the new generation goes whole into a synced temporary file;
//  2. the current ".dat" gets a second name (a hard link, or a synced copy where the
//     file system has no links), so it survives the next step;
//  3. the temporary file replaces ".dat" in one atomic rename;
//  4. the second name of the old ".dat" replaces ".bak" in one atomic rename;
//  5. the folder is synced so that the renames themselves are durable.
// A failure in 1 to 3 removes the temporaries and leaves both files as they were; a
// failure in 4 puts the old ".dat" back, so both files are again as they were.
SaveResult saveGeneration(const fs::path& folder, const std::string& base, const std::vector<std::uint8_t>& bytes,
                          FileOps& ops) {
  const fs::path current = folder / (base + ".dat");
  const fs::path backup = folder / (base + ".bak");
  const fs::path fresh = folder / ("." + base + ".dat.new");
  const fs::path previous = folder / ("." + base + ".dat.old");
  auto fail = [&](int error) {
    ops.remove(fresh);
    ops.remove(previous);
    return SaveResult{false, describe(error, current)};
  };

  // Leftovers of an earlier save that was cut short are not worth keeping.
  ops.remove(fresh);
  ops.remove(previous);

  if (int error = ops.createSynced(fresh, bytes)) return fail(error);

  const bool hadCurrent = ops.exists(current);
  if (hadCurrent) {
    if (int error = ops.link(current, previous)) {
      const auto old = ops.read(current);
      if (!old) return fail(error);
      if (int copyError = ops.createSynced(previous, *old)) return fail(copyError);
    }
  }
  if (int error = ops.rename(fresh, current)) return fail(error);
  if (hadCurrent) {
    if (int error = ops.rename(previous, backup)) {
      ops.rename(previous, current);
      return fail(error);
    }
  }
  if (int error = ops.syncFolder(folder)) return SaveResult{false, describe(error, current)};
  return {};
}

std::optional<ReplaceFailure> replaceFile(const fs::path& path, const std::vector<std::uint8_t>& bytes, FileOps& ops) {
  const fs::path folder = path.parent_path();
  const fs::path fresh = folder / ("." + path.filename().string() + ".new");
  ops.remove(fresh);  // the leftover of a write that was cut short
  if (int error = ops.createSynced(fresh, bytes)) {
    ops.remove(fresh);
    return ReplaceFailure{ReplaceFailure::Step::Create, error, fresh};
  }
  if (int error = ops.rename(fresh, path)) {
    ops.remove(fresh);
    return ReplaceFailure{ReplaceFailure::Step::Rename, error, fresh};
  }
  if (int error = ops.syncFolder(folder)) return ReplaceFailure{ReplaceFailure::Step::SyncFolder, error, folder};
  return std::nullopt;
}

std::string replaceFailureText(const fs::path& path, const ReplaceFailure& failure) {
  std::string what;
  switch (failure.step) {
    case ReplaceFailure::Step::Create:
      what = "cannot write " + failure.file.string();
      break;
    case ReplaceFailure::Step::Rename:
      what = "cannot rename " + failure.file.string() + " to " + path.string();
      break;
    case ReplaceFailure::Step::SyncFolder:
      what = "cannot sync the folder " + failure.file.string();
      break;
  }
  return what + ": " + std::strerror(failure.error);
}

}  // namespace tarnwick
