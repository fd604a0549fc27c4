// Zip archives of price history, as bulk databases are downloaded: their files are listed
// and read in place, never unpacked to disk. libzip reads the archive; a deflated member's
// stored bytes are inflated by libdeflate in one piece and checked against its CRC.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::importer {

// The most a file inside an archive may hold once unpacked: a share's whole history is a
// few megabytes, so anything near this is no price history (or a zip bomb).
constexpr std::uint64_t MostUnpackedBytes = std::uint64_t(256) << 20;

// True when the file's name ends in ".zip" (any case).
bool isZipArchive(const std::filesystem::path& file);

struct ArchiveMember {
  std::string name;  // the path inside the archive, with '/' between folders
  std::uint64_t index = 0;
};

// The members of the archive whose names end in ".csv", ".txt" or ".tsv" (any case), in byte order
// of their names; nullopt, with the reason in `problem`, when it cannot be read as a zip.
std::optional<std::vector<ArchiveMember>> historyMembers(const std::filesystem::path& archive, std::string& problem);

// Reads members of archives, keeping each archive open once opened. One reader per thread:
// an open archive is not to be shared between threads.
class ArchiveReader {
 public:
  ArchiveReader() = default;
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader();

  // The member's bytes into `text`; false when the archive or member cannot be read, or
  // the member unpacks to more than MostUnpackedBytes.
  bool read(const std::filesystem::path& archive, std::uint64_t index, std::string& text);

 private:
  bool inflateMember(void* zip, std::uint64_t index, std::uint64_t packed, std::uint64_t size, std::uint32_t crc,
                     std::string& text);
  bool readMember(void* zip, std::uint64_t index, std::uint64_t size, std::string& text);

  // The library types are kept out of this header: zip_t* and libdeflate_decompressor*.
  std::map<std::filesystem::path, void*> open_;
  void* decompressor_ = nullptr;
  std::string packed_;  // a member as stored, reused from one to the next
};

}  // namespace tarnwick::importer
