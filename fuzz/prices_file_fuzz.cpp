// The prices file as read at start-up and on Revert: any bytes at all.
//
// A file is taken exactly when its length matches its counts and DelistedCount <= ShareCount;
// a taken file is a well-formed store whose save writes the same bytes back, and the
// reader that goes straight from the file agrees with the one that decodes an image.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/store/prices_file.h"

using namespace tarnwick;

namespace {

// A fresh folder for the file the loader reads, gone again when the load is over, so that
// nothing is left behind however libFuzzer ends the process. In memory where there is such
// a file system: on a disk, removing a folder can wait for the journal, thousands of times
// a second.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path parent =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "tarnwick-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fuzz::fail("mkdtemp", __FILE__, __LINE__);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto store = decodePricesFile(bytes);

  const bool wellFormed = size >= 4 && [&] {
    const int shares = data[0] | data[1] << 8, delisted = data[2] | data[3] << 8;
    return size == pricesFileSize(shares) && delisted <= shares;
  }();
  FUZZ_CHECK(store.has_value() == wellFormed);

  if (store) {
    fuzz::checkStoreShape(*store);
    FUZZ_CHECK(store->ShareCount() == (data[0] | data[1] << 8));
    FUZZ_CHECK(encodePricesFile(*store) == bytes);
  }

  // The same bytes as "tarnwick.dat" on disk.
  const ScratchFolder folder;
  {
    std::ofstream out(pricesFilePath(folder.path(), "dat"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  FUZZ_CHECK(loadPricesFile(folder.path(), "dat") == store);
  return 0;
}
