#include "feed/import/history_archive.h"

#include <zip.h>

#include <algorithm>

#include "core/text/ascii.h"

namespace tarnwick::importer {
namespace {

bool isHistoryMemberName(std::string_view name) {
  return !name.ends_with('/') && (endsWithIgnoringCase(name, ".csv") || endsWithIgnoringCase(name, ".txt"));
}

zip_t* openArchive(const std::filesystem::path& archive, std::string& problem) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (zip) return zip;
  zip_error_t reason;
  zip_error_init_with_code(&reason, error);
  problem = zip_error_strerror(&reason);
  zip_error_fini(&reason);
  return nullptr;
}

}  // namespace

bool isZipArchive(const std::filesystem::path& file) { return endsWithIgnoringCase(file.filename().string(), ".zip"); }

std::optional<std::vector<ArchiveMember>> historyMembers(const std::filesystem::path& archive, std::string& problem) {
  zip_t* zip = openArchive(archive, problem);
  if (!zip) return std::nullopt;
  std::vector<ArchiveMember> members;
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  for (zip_int64_t index = 0; index < entries; ++index) {
    const char* name = zip_get_name(zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    if (name && isHistoryMemberName(name)) members.push_back({name, zip_uint64_t(index)});
  }
  zip_discard(zip);
  std::sort(members.begin(), members.end(),
            [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
  return members;
}

ArchiveReader::~ArchiveReader() {
  for (auto& [path, zip] : open_) zip_discard(static_cast<zip_t*>(zip));
}

bool ArchiveReader::read(const std::filesystem::path& archive, std::uint64_t index, std::string& text) {
  auto found = open_.find(archive);
  if (found == open_.end()) {
    std::string problem;
    found = open_.emplace(archive, openArchive(archive, problem)).first;
  }
  zip_t* zip = static_cast<zip_t*>(found->second);
  if (!zip) return false;
  zip_stat_t stat;
  if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > MostUnpackedBytes)
    return false;
  zip_file_t* member = zip_fopen_index(zip, index, 0);
  if (!member) return false;
  // One byte more than the size the archive states, to catch a member that unpacks to more.
  text.resize(std::size_t(stat.size) + 1);
  std::size_t got = 0;
  while (got < text.size()) {
    const zip_int64_t read = zip_fread(member, text.data() + got, text.size() - got);
    if (read <= 0) {
      if (read < 0) got = text.size();  // an error: refuse below
      break;
    }
    got += std::size_t(read);
  }
  zip_fclose(member);
  if (got != stat.size) return false;
  text.resize(got);
  return true;
}

}  // namespace tarnwick::importer
