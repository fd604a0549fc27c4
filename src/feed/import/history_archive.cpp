/*
 * Lists and reads history members of zip archives through libzip. historyMembers opens an archive
 * only to list matching names and then discards it. ArchiveReader::read keeps every archive it
 * tries in open_ for later calls, then takes either the inflate path for deflated members or
 * libzip's own stream. Both paths refuse members above MostUnpackedBytes and report any failure as
 * false, without a reason.
 */
#include "feed/import/history_archive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>

#include "core/text/ascii.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {
namespace {

bool isHistoryMemberName(std::string_view name) {
  // Names ending in '/' are folder entries. Only the last component's extension counts; with no
  // '/', npos + 1 is 0 and the whole name is checked.
  return !name.ends_with('/') && hasHistoryExtension(name.substr(name.find_last_of('/') + 1));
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

// Reads up to `size` bytes; fewer at the end of the member, and `size` + 1 on an error.
std::size_t readFully(zip_file_t* member, char* into, std::size_t size) {
  std::size_t got = 0;
  // zip_fread may return fewer bytes than asked, so the loop continues until `size` is reached or
  // a read of 0 marks the end.
  while (got < size) {
    const zip_int64_t read = zip_fread(member, into + got, size - got);
    if (read < 0) return size + 1;
    if (read == 0) break;
    got += std::size_t(read);
  }
  return got;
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
  // The archive was opened read-only; zip_discard closes it without writing anything.
  zip_discard(zip);
  // Sorting makes the listing independent of the order in the archive.
  std::sort(members.begin(), members.end(),
            [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
  return members;
}

ArchiveReader::~ArchiveReader() {
  for (auto& [path, zip] : open_) zip_discard(static_cast<zip_t*>(zip));
  if (decompressor_) libdeflate_free_decompressor(static_cast<libdeflate_decompressor*>(decompressor_));
}

bool ArchiveReader::read(const std::filesystem::path& archive, std::uint64_t index, std::string& text) {
  auto found = open_.find(archive);
  if (found == open_.end()) {
    std::string problem;
    // A failed open is cached as nullptr, so later reads of that archive return false at once; the
    // reason is dropped.
    found = open_.emplace(archive, openArchive(archive, problem)).first;
  }
  zip_t* zip = static_cast<zip_t*>(found->second);
  if (!zip) return false;
  zip_stat_t stat;
  constexpr zip_uint64_t Needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
  // All four stat fields must be known, and a member stated above the limit is refused before any
  // byte is read.
  if (zip_stat_index(zip, index, 0, &stat) != 0 || (stat.valid & Needed) != Needed || stat.size > MostUnpackedBytes)
    return false;
  // Only unencrypted deflated members are inflated here; if the encryption method is not marked
  // valid, the member counts as unencrypted. Others go through libzip's stream.
  if (stat.comp_method == ZIP_CM_DEFLATE && !(stat.valid & ZIP_STAT_ENCRYPTION_METHOD && stat.encryption_method))
    return inflateMember(zip, index, stat.comp_size, stat.size, stat.crc, text);
  return readMember(zip, index, stat.size, text);
}

// A deflated member is taken as it is stored and inflated in one piece: several times as
// fast as reading it through the archive's stream, which counts in a whole-market database.
bool ArchiveReader::inflateMember(void* zip, std::uint64_t index, std::uint64_t packed, std::uint64_t size,
                                  std::uint32_t crc, std::string& text) {
  // The stored size is checked too, because packed_ is sized from it.
  if (packed > MostUnpackedBytes) return false;
  // ZIP_FL_COMPRESSED gives the raw deflate bytes without libzip inflating them.
  zip_file_t* member = zip_fopen_index(static_cast<zip_t*>(zip), index, ZIP_FL_COMPRESSED);
  if (!member) return false;
  packed_.resize(std::size_t(packed));
  const bool read = readFully(member, packed_.data(), packed_.size()) == packed_.size();
  zip_fclose(member);
  if (!read) return false;
  // Made once per reader and freed by the destructor.
  if (!decompressor_) decompressor_ = libdeflate_alloc_decompressor();
  if (!decompressor_) return false;
  text.resize(std::size_t(size));
  std::size_t unpacked = 0;
  // The output is sized to the stated size. A stream that unpacks to more fails inside libdeflate,
  // and one that unpacks to less fails the unpacked != size test.
  if (libdeflate_deflate_decompress(static_cast<libdeflate_decompressor*>(decompressor_), packed_.data(),
                                    packed_.size(), text.data(), text.size(), &unpacked) != LIBDEFLATE_SUCCESS ||
      unpacked != size)
    return false;
  // On any false return, `text` may hold partial bytes.
  return libdeflate_crc32(0, text.data(), text.size()) == crc;
}

bool ArchiveReader::readMember(void* zip, std::uint64_t index, std::uint64_t size, std::string& text) {
  zip_file_t* member = zip_fopen_index(static_cast<zip_t*>(zip), index, 0);
  if (!member) return false;
  // One byte more than the size the archive states, to catch a member that unpacks to more.
  text.resize(std::size_t(size) + 1);
  const std::size_t got = readFully(member, text.data(), text.size());
  zip_fclose(member);
  // With a stated size of 100, the buffer holds 101. A member giving 101 bytes, an error (101) or
  // a short 99 all fail.
  if (got != size) return false;
  text.resize(got);
  return true;
}

}  // namespace tarnwick::importer
