// tarnwick-priced export-web: the web host's tree as files, byte for byte what the
// service's web host answers, brought up to date without touching what is already there,
// and refusing what the service would refuse.

#include "tools/priced/export_web.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "core/store/generation_file.h"
#include "support/temp_folder.h"
#include "support/store_fixture.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "support/loopback_service.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

MarketDate date(int year, int month, int day) { return makeMarketDate({year, month, day}); }

// The regular files under `root`, as paths relative to it.
std::set<std::string> treeFiles(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

std::string textOf(const fs::path& file) {
  const auto bytes = readWholeFile(file);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(unreadable)");
}

// The body of the web host's reply to a GET of `path`.
std::string webBody(std::uint16_t port, const std::string& path) {
  LoopbackConnection client(port, std::chrono::seconds(5));
  if (!client.send("GET " + path + " HTTP/1.0\r\n\r\n")) return "(not sent)";
  const auto reply = client.readToEnd();
  if (!reply || !reply->starts_with("HTTP/1.0 200 OK\r\n")) return "(no 200 reply)";
  return reply->substr(reply->find("\r\n\r\n") + 4);
}

struct ExportRun {
  int status = -1;
  std::string out, err;
};
ExportRun exportRun(const fs::path& days, const fs::path& webRoot, ServerLocation location = {"10.0.0.1", 2048}) {
  std::ostringstream out, err;
  ExportRun run;
  run.status = runExportWeb({days, webRoot, location}, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A service folder started from three listed shares on 13 June 2025, with `days` days added.
void startFolder(const fs::path& folder, int days) {
  PriceStore store = testStore(3, 0);
  store.DayDates[DayCount - 1] = date(2025, 6, 13);
  ASSERT_TRUE(initService(folder, store, false).ok);
  for (int day = 0; day < days; ++day) {
    const std::vector<PriceEntry> prices = {{"S0", SharePrice(100 + day), 0}, {"S1", 200, 0}, {"S2", 300, 0}};
    ASSERT_TRUE(addDay(folder, date(2025, 6, 16 + day), prices, {}).outcome.ok);
  }
}

struct FileIdentity {
  ino_t inode = 0;
  timespec modified{};
  bool operator==(const FileIdentity& other) const {
    return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};
FileIdentity identityOf(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return {info.st_ino, info.st_mtim};
}

TEST(ExportWeb, TheTreeHoldsWhatTheWebHostAnswers) {
  TempFolder days, web;
  startFolder(days.path(), 3);
  writeBytes(days.path() / "notes.txt", {1, 2, 3});
  writeBytes(days.path() / "250619.dat.tmp", {1, 2, 3});
  const std::string splits = "Date,Share,New,Old\n2025-06-17,S1,1,10\n";
  writeBytes(days.path() / "splits.csv", std::vector<std::uint8_t>(splits.begin(), splits.end()));

  const ExportRun run = exportRun(days.path(), web.path() / "site", {"10.0.0.1", 2048});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "exported 3 new day files, 0 unchanged, to " + (web.path() / "site").string() + "\n");
  const fs::path root = web.path() / "site";
  EXPECT_EQ(treeFiles(root),
            (std::set<std::string>{"blank.htm", "Prices/250616.dat", "Prices/250617.dat", "Prices/250618.dat",
                                   "Prices/splits.csv"}));
  EXPECT_EQ(textOf(root / "Prices/splits.csv"), splits);

  ServeOptions options = loopbackOptions(days.path());
  options.location = ServerLocation{"10.0.0.1", 2048};
  RunningService service(options);
  for (const std::string& file : treeFiles(root)) {
    SCOPED_TRACE(file);
    EXPECT_EQ(textOf(root / file), webBody(service.service().webPort(), "/" + file));
  }
}

TEST(ExportWeb, RunAgainAfterAddDayWritesOnlyWhatIsNew) {
  TempFolder days, web;
  startFolder(days.path(), 2);
  ASSERT_EQ(exportRun(days.path(), web.path()).status, 0);
  const std::vector<std::string> kept = {"blank.htm", "Prices/250616.dat", "Prices/250617.dat"};
  std::vector<FileIdentity> before;
  for (const std::string& file : kept) before.push_back(identityOf(web.path() / file));

  const std::vector<PriceEntry> prices = {{"S0", 150, 0}, {"S1", 250, 0}, {"S2", 350, 0}};
  ASSERT_TRUE(addDay(days.path(), date(2025, 6, 18), prices, {}).outcome.ok);
  const ExportRun again = exportRun(days.path(), web.path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "exported 1 new day file, 2 unchanged, to " + web.path().string() + "\n");
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(identityOf(web.path() / kept[i]), before[i]) << kept[i];
  EXPECT_EQ(textOf(web.path() / "Prices/250618.dat"), textOf(days.path() / "250618.dat"));

  // A day file whose bytes changed is replaced, and so is blank.htm for a new location.
  writeBytes(days.path() / "250617.dat", {0x10, 0x00, 0x78, 0x9C});
  const ExportRun changed = exportRun(days.path(), web.path(), {"10.0.0.2", 2048});
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out, "exported 0 new day files, 1 replaced, 2 unchanged, to " + web.path().string() + "\n");
  EXPECT_EQ(textOf(web.path() / "Prices/250617.dat"), textOf(days.path() / "250617.dat"));
  EXPECT_EQ(textOf(web.path() / "blank.htm"), blankBody({"10.0.0.2", 2048}));
  EXPECT_EQ(identityOf(web.path() / "Prices/250616.dat"), before[1]);
}

// A day file the service would not serve ends the export at it, naming it: the days before
// it are exported, it and the later ones are not, so no client skips it.
TEST(ExportWeb, ADayFileTheServiceWouldRefuseStopsTheExportThere) {
  struct Case {
    std::size_t bytes;
    std::string problem;
  };
  const Case cases[] = {
      {0, "250617.dat holds 0 bytes, not 2 to 8192"},
      {1, "250617.dat holds 1 bytes, not 2 to 8192"},
      {MaxDayFileBytes + 1, "250617.dat holds 8193 bytes, not 2 to 8192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TempFolder days, web;
    writeBytes(days.path() / "250616.dat", {1, 2, 3});
    writeBytes(days.path() / "250617.dat", std::vector<std::uint8_t>(c.bytes, 0x42));
    writeBytes(days.path() / "250618.dat", {4, 5, 6});
    const ExportRun run = exportRun(days.path(), web.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not exported"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "exported 1 new day file, 0 unchanged, to " + web.path().string() + "\n");
    EXPECT_EQ(treeFiles(web.path()), (std::set<std::string>{"blank.htm", "Prices/250616.dat", "Prices/splits.csv"}));
  }
}

// A tree that cannot be written fails with the reason and leaves no file behind, not even
// a temporary one. Each way holds for root as well.
TEST(ExportWeb, AWebRootThatCannotBeWrittenFailsLeavingNothingHalfWritten) {
  struct Case {
    const char* name;
    std::string webRoot;  // under the test's folder
    std::string blocker;  // a regular file ("file") or a folder with a file in it ("folder/")
    std::string reason;
  };
  const Case cases[] = {
      {"under a regular file", "file/site", "file", "cannot create"},
      {"Prices is a regular file", "site", "site/Prices", "cannot create"},
      {"blank.htm is a folder", "site", "site/blank.htm/", "cannot rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder days, base;
    startFolder(days.path(), 2);
    const fs::path blocker = base.path() / c.blocker;
    fs::create_directories(c.blocker.ends_with('/') ? blocker : blocker.parent_path());
    writeBytes(c.blocker.ends_with('/') ? blocker / "x" : blocker, {1});
    const auto filesBefore = treeFiles(base.path());

    const ExportRun run = exportRun(days.path(), base.path() / c.webRoot);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(treeFiles(base.path()), filesBefore);
  }

  TempFolder web;
  const ExportRun missing = exportRun(web.path() / "no-such-folder", web.path() / "site");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no folder"), std::string::npos) << missing.err;
  EXPECT_EQ(treeFiles(web.path()), std::set<std::string>{});
}

}  // namespace
}  // namespace tarnwick::priced
