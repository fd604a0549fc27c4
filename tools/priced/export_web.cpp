/*
 * Copies a service folder's servable files into a web tree: blank.htm, the splits file and each
 * day file under Prices/. Every file goes through writeIfChanged, which compares it with what the
 * tree holds and replaces it whole only when its bytes differ. exportWeb stops at the first
 * failure and tallies the day files it added, replaced or left as they were. runExportWeb prints
 * that tally and the errors, and turns the result into an exit status.
 */
#include "tools/priced/export_web.h"

#include <algorithm>
#include <ostream>

#include "core/store/generation_file.h"
#include "feed/provider/splits.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "tools/priced/priced_messages.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

enum class Written { Added, Replaced, Unchanged, Failed };

// Leaves a file that already holds the bytes untouched (its time and inode too, so that
// rsync and the web server's caches see nothing new); otherwise replaces it whole.
Written writeIfChanged(const fs::path& path, std::string_view bytes, std::string& error) {
  // A file that cannot be read counts as absent and is written as added; the comparison includes
  // the lengths, so an old file that is longer or shorter is replaced.
  const auto old = readWholeFile(path);
  if (old && std::equal(old->begin(), old->end(), bytes.begin(), bytes.end(),
                        [](std::uint8_t a, char b) { return a == std::uint8_t(b); }))
    return Written::Unchanged;
  if (!writeFileAtomically(path, bytes, error)) return Written::Failed;
  return old ? Written::Replaced : Written::Added;
}

std::string countText(int count, const char* one, const char* many) {
  // countText(1, ...) gives "1 new day file"; any other count, 0 included, takes the plural.
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

ExportWebResult exportWeb(const ExportWebOptions& options) {
  ExportWebResult result;
  std::error_code ec;
  if (!fs::is_directory(options.days, ec)) {
    result.errors.push_back("no folder " + options.days.string());
    return result;
  }
  const fs::path prices = options.webRoot / "Prices";
  fs::create_directories(prices, ec);
  if (ec) {
    result.errors.push_back("cannot create " + prices.string() + ": " + ec.message());
    return result;
  }
  std::string error;
  // blank.htm and the splits file come before any day file, so a failure here leaves every count
  // at zero and runExportWeb prints no summary line.
  if (writeIfChanged(options.webRoot / "blank.htm", blankBody(options.location), error) == Written::Failed) {
    result.errors.push_back(error);
    return result;
  }
  if (writeIfChanged(prices / SplitsFileName, splitsBody(options.days), error) == Written::Failed) {
    result.errors.push_back(error);
    return result;
  }
  for (const DayFile& file : listDayFiles(options.days)) {
    const auto body = readServableDayFile(file.path, error);
    if (!body) {
      // The return stops the loop at the first unservable day, so the days after it are neither
      // compared nor written.
      result.errors.push_back(error + "; it and the days after it are not exported");
      return result;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(body->data()), body->size());
    switch (writeIfChanged(prices / file.path.filename(), bytes, error)) {
      case Written::Added:
        ++result.added;
        break;
      case Written::Replaced:
        ++result.replaced;
        break;
      case Written::Unchanged:
        ++result.unchanged;
        break;
      case Written::Failed:
        result.errors.push_back(error);
        return result;
    }
  }
  result.ok = true;
  return result;
}

int runExportWeb(const ExportWebOptions& options, std::ostream& out, std::ostream& err) {
  const ExportWebResult result = exportWeb(options);
  // A failure at a day file still leaves the days before it exported: say how many.
  if (result.ok || result.added + result.replaced + result.unchanged > 0) {
    out << "exported " << countText(result.added, "new day file", "new day files");
    if (result.replaced > 0) out << ", " << result.replaced << " replaced";
    out << ", " << result.unchanged << " unchanged, to " << options.webRoot.string() << '\n';
  }
  reportProblems(err, result.errors);
  return result.ok ? 0 : 1;
}

}  // namespace tarnwick::priced
