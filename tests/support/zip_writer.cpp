/*
 * Writes a zip with libzip, adding each file from its text's buffer. The archive is only written
 * to disk by zip_close.
 */
#include "support/zip_writer.h"

#include <zip.h>

namespace tarnwick {

bool writeZip(const std::filesystem::path& archive, const std::vector<std::pair<std::string, std::string>>& files) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  for (const auto& [name, text] : files) {
    // The buffer is neither copied nor freed (freep 0), so it is read from `files` at zip_close.
    zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
    if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that zip_file_add refused stays the caller's to free. Discarding writes no
      // archive.
      zip_source_free(source);
      zip_discard(zip);
      return false;
    }
  }
  return zip_close(zip) == 0;
}

}  // namespace tarnwick
