#include "feed/import/history_reading.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/store/generation_file.h"
#include "feed/import/history_archive.h"

namespace tarnwick::importer {
namespace {

constexpr std::size_t MostWaiting = 256;  // parsed files not yet taken

// The files to parse, handed out in order, and the parsed ones waiting to be taken.
class ReadingQueue {
 public:
  ReadingQueue(const std::vector<HistoryInput>& files, history::DateOrder order, std::size_t latestRows)
      : files_(files), order_(order), latestRows_(latestRows), parsed_(files.size()), ready_(files.size(), false) {}

  // Parses files until none is left to claim; a helper thread's whole work.
  void help() {
    std::string text;
    ArchiveReader archives;
    while (const auto index = claim(false)) parse(*index, text, archives);
  }

  // Takes the files in order, parsing one itself whenever the next is not ready yet.
  void takeAll(const std::function<void(std::size_t, const history::HistoryFile*)>& take) {
    std::string text;
    ArchiveReader archives;
    for (std::size_t next = 0; next < files_.size(); ++next) {
      while (true) {
        std::unique_lock lock(mutex_);
        if (ready_[next]) break;
        lock.unlock();
        if (const auto index = claim(true)) {
          parse(*index, text, archives);
          continue;
        }
        lock.lock();
        changed_.wait(lock, [&] { return ready_[next]; });
        break;
      }
      take(next, parsed_[next] ? &*parsed_[next] : nullptr);
      std::lock_guard lock(mutex_);
      parsed_[next].reset();
      taken_ = next + 1;
      changed_.notify_all();
    }
  }

 private:
  // The next file to parse; nullopt when there is none left. A helper waits while too
  // many parsed files wait to be taken; the taking thread never waits here.
  std::optional<std::size_t> claim(bool taker) {
    std::unique_lock lock(mutex_);
    if (!taker) changed_.wait(lock, [&] { return claimed_ >= files_.size() || claimed_ < taken_ + MostWaiting; });
    if (claimed_ >= files_.size() || claimed_ >= taken_ + MostWaiting) return std::nullopt;
    return claimed_++;
  }

  void parse(std::size_t index, std::string& text, ArchiveReader& archives) {
    const HistoryInput& input = files_[index];
    std::optional<history::HistoryFile> file;
    const bool read =
        input.archive ? archives.read(*input.archive, input.member, text) : readWholeFileInto(input.path, text);
    if (read) file = history::readHistoryFile(input.path, text, order_, latestRows_);
    std::lock_guard lock(mutex_);
    parsed_[index] = std::move(file);
    ready_[index] = true;
    changed_.notify_all();
  }

  const std::vector<HistoryInput>& files_;
  const history::DateOrder order_;
  const std::size_t latestRows_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<history::HistoryFile>> parsed_;
  std::vector<bool> ready_;
  std::size_t claimed_ = 0, taken_ = 0;
};

}  // namespace

void readHistoryFiles(const std::vector<HistoryInput>& files, history::DateOrder order, std::size_t latestRows,
                      const std::function<void(std::size_t, const history::HistoryFile*)>& take) {
  ReadingQueue queue(files, order, latestRows);
  const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u) - 1;
  std::vector<std::jthread> threads;
  for (unsigned helper = 0; helper < helpers && helper + 1 < files.size(); ++helper)
    threads.emplace_back([&queue] { queue.help(); });
  queue.takeAll(take);
}

}  // namespace tarnwick::importer
