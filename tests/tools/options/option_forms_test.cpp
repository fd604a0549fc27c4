// The command-line readers of the programs, run without a process: an option's value
// read alike after a blank ("--x v") and after "=" ("--x=v"), and the usage errors of an
// unknown option, a missing value, a flag given a value and a value out of its range.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "core/store/generation_file.h"
#include "tools/import/import_command.h"
#include "tools/priced/priced_arguments.h"
#include "tools/demo/demo_command.h"
#include "tools/scan/scan_options.h"
#include "tools/update/update_command.h"

namespace tarnwick {
namespace {

using Args = std::vector<std::string>;

// Pairs a program's name with two checks over its argument reader, so that one table of cases can
// drive all the programs alike.
struct Reader {
  std::string program;
  // Whether both argument lists run, and run alike.
  std::function<bool(const Args&, const Args&)> readAlike;
  // The reason of the usage error the arguments give; empty when they give none.
  std::function<std::string(const Args&)> usageError;
};

// A fixed today for the readers that take one, so dates such as "--today" or "--to" are read
// against the same day on every run rather than the clock.
const CalendarDate Today{2022, 5, 16};

// Wraps the scan reader; both checks call it with the fixed Today.
Reader scanReader() {
  return {"tarnwick-scan",
          [](const Args& a, const Args& b) {
            const auto first = scan::parseScanArguments(a, Today), second = scan::parseScanArguments(b, Today);
            // Both lists must reach Run: two lists that give the same usage error would otherwise
            // have equal options and count as alike.
            return first.outcome == scan::ParsedArguments::Outcome::Run &&
                   second.outcome == scan::ParsedArguments::Outcome::Run && first.options == second.options;
          },
          [](const Args& args) {
            const auto parsed = scan::parseScanArguments(args, Today);
            // Any outcome other than UsageError gives "", so a help request reads as no error.
            return parsed.outcome == scan::ParsedArguments::Outcome::UsageError ? parsed.error : "";
          }};
}

// The same pair of checks over the priced reader, which takes no today.
Reader pricedReader() {
  return {"tarnwick-priced",
          [](const Args& a, const Args& b) {
            const auto first = priced::readPricedArguments(a), second = priced::readPricedArguments(b);
            return first.outcome == priced::PricedArguments::Outcome::Run &&
                   second.outcome == priced::PricedArguments::Outcome::Run && first.options == second.options;
          },
          [](const Args& args) {
            const auto parsed = priced::readPricedArguments(args);
            return parsed.outcome == priced::PricedArguments::Outcome::UsageError ? parsed.error : "";
          }};
}

// The same pair of checks over the update reader; the "-h" case below relies on help giving no
// usage error.
Reader updateReader() {
  return {"tarnwick-update",
          [](const Args& a, const Args& b) {
            const auto first = update::readUpdateArguments(a), second = update::readUpdateArguments(b);
            return first.outcome == update::UpdateArguments::Outcome::Run &&
                   second.outcome == update::UpdateArguments::Outcome::Run && first.options == second.options;
          },
          [](const Args& args) {
            const auto parsed = update::readUpdateArguments(args);
            return parsed.outcome == update::UpdateArguments::Outcome::UsageError ? parsed.error : "";
          }};
}

// The same pair of checks over the demo reader, which, like scan, is given the fixed Today.
Reader demoReader() {
  return {"tarnwick-demo",
          [](const Args& a, const Args& b) {
            const auto first = demo::readDemoArguments(a, Today), second = demo::readDemoArguments(b, Today);
            return first.outcome == demo::DemoArguments::Outcome::Run &&
                   second.outcome == demo::DemoArguments::Outcome::Run && first.options == second.options;
          },
          [](const Args& args) {
            const auto parsed = demo::readDemoArguments(args, Today);
            return parsed.outcome == demo::DemoArguments::Outcome::UsageError ? parsed.error : "";
          }};
}

// tarnwick-import run in a fresh folder holding in/ABC.csv, "{dir}" in the arguments
// standing for that folder and put back for it in the output.
struct ImportRun {
  // Exit status of the command; 2 is read as a usage error by importReader.
  int status = 0;
  // Output with the folder path put back to "{dir}", so two runs in different temporary folders
  // can compare equal; the error text is kept as it is.
  std::string out, err;
  std::vector<std::uint8_t> pricesFile;  // out/tarnwick.dat
};

// Each call makes its own temporary folder, so the two runs that readAlike compares share no
// files.
ImportRun runImport(const Args& args) {
  TempFolder folder;
  // Two dated closing prices, enough for an import to write a prices file.
  const std::string csv = "Date,Close\n2024-03-04,1.5\n2024-03-05,1.75\n";
  std::filesystem::create_directories(folder.path() / "in");
  writeBytes(folder.path() / "in" / "ABC.csv", {csv.begin(), csv.end()});
  // Replaces every occurrence of `from` in a copy of text.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so text that holds `from` again is not
    // rescanned; replacing "{dir}" at 0 with "/t/x" resumes the search at 4.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  Args given;
  // Every "{dir}" in each argument becomes this run's folder, so "{dir}/in" names the folder
  // holding ABC.csv.
  for (const std::string& arg : args) given.push_back(replaced(arg, "{dir}", folder.path().string()));
  std::ostringstream out, err;
  ImportRun run;
  // The data folder is given as a callable returning "data" inside the temporary folder, so the
  // run never looks outside it.
  run.status = importer::runImportCommand(given, [&] { return folder.path() / "data"; }, {out, err, false});
  run.out = replaced(out.str(), folder.path().string(), "{dir}");
  run.err = err.str();
  // A run that writes no prices file leaves an empty vector rather than failing.
  run.pricesFile = readWholeFile(folder.path() / "out" / "tarnwick.dat").value_or(std::vector<std::uint8_t>{});
  return run;
}

// Unlike the others, this reader runs the whole command, so "alike" means the same status, output
// and file bytes.
Reader importReader() {
  return {"tarnwick-import",
          [](const Args& a, const Args& b) {
            const ImportRun first = runImport(a), second = runImport(b);
            // An empty prices file fails the check, so two runs that both wrote nothing are not
            // taken as alike.
            return first.status == 0 && second.status == 0 && first.out == second.out &&
                   !first.pricesFile.empty() && first.pricesFile == second.pricesFile;
          },
          [](const Args& args) {
            const ImportRun run = runImport(args);
            // Only the first line of the error text is kept, so a usage error is compared by its
            // reason; the expected reasons for import start with the program name.
            return run.status == 2 ? run.err.substr(0, run.err.find('\n')) : "";
          }};
}

// Each case gives the same options twice, once as separate tokens and once joined by "="; flags
// and plain arguments stay as they are in both lists.
TEST(OptionForms, ReadAValueAfterABlankAsAfterEquals) {
  struct Case {
    Reader reader;
    Args blank, equals;
  };
  // Cases include a value holding "=" itself ("--rename=ABC=ABD"), which must split at the first
  // "=" to read as the blank form does.
  const Case cases[] = {
      {scanReader(),
       {"--dir", "/m", "above", "--avg1", "5", "--scope", "no-pennies", "--crossing", "3"},
       {"--dir=/m", "above", "--avg1=5", "--scope=no-pennies", "--crossing=3"}},
      {scanReader(),
       {"risers", "--to", "2021-03-31", "--period", "month", "--format", "csv"},
       {"risers", "--to=2021-03-31", "--period=month", "--format=csv"}},
      {scanReader(), {"history", "ZED", "--graph-months", "3"}, {"history", "ZED", "--graph-months=3"}},
      {pricedReader(),
       {"serve", "--days", "d", "--bind", "127.0.0.1", "--port", "0", "--http-port", "81", "--location", "10.0.0.1:80"},
       {"serve", "--days=d", "--bind=127.0.0.1", "--port=0", "--http-port=81", "--location=10.0.0.1:80"}},
      {pricedReader(), {"init", "--days", "d", "--prices", "p.dat"}, {"init", "--days=d", "--prices=p.dat"}},
      {pricedReader(),
       {"add-day", "--days", "d", "--date", "2026-12-16", "p.csv", "--revisions", "r.csv", "--pounds"},
       {"add-day", "--days=d", "--date=2026-12-16", "p.csv", "--revisions=r.csv", "--pounds"}},
      {pricedReader(),
       {"export-web", "--days", "d", "--to", "w", "--location", "10.0.0.1:80"},
       {"export-web", "--days=d", "--to=w", "--location=10.0.0.1:80"}},
      {updateReader(),
       {"--dir", "/m", "--timeout", "30", "--server", "127.0.0.1:7070", "--web", "[::1]:80", "--report", "r.html"},
       {"--dir=/m", "--timeout=30", "--server=127.0.0.1:7070", "--web=[::1]:80", "--report=r.html"}},
      {demoReader(),
       {"--seed", "7", "/m", "--today", "2026-12-16", "--shares", "300"},
       {"--seed=7", "/m", "--today=2026-12-16", "--shares=300"}},
      {importReader(),
       {"--out", "{dir}/out", "--rename", "ABC=ABD", "--pounds", "{dir}/in"},
       {"--out={dir}/out", "--rename=ABC=ABD", "--pounds", "{dir}/in"}},
      {importReader(),
       {"{dir}/in", "--service", "{dir}/service", "--out", "{dir}/out"},
       {"{dir}/in", "--service={dir}/service", "--out={dir}/out"}},
  };
  // Structured bindings copy each case's members out of the const array.
  for (const auto& [reader, blank, equals] : cases) {
    // The first token of the "=" form tells apart the cases of one program, such as "serve" from
    // "init" for priced.
    SCOPED_TRACE(reader.program + " " + equals.front());
    EXPECT_TRUE(reader.readAlike(blank, equals));
  }
}

// Each expected reason is the exact text of the usage error; "" marks arguments that must give
// none, such as a later repeat of --timeout or "-h" with a bad --server.
TEST(OptionForms, RefuseUnknownOptionsMissingValuesAndFlagValues) {
  struct Case {
    Reader reader;
    Args args;
    std::string reason;
  };
  // The cases show "--opt=" with nothing after "=" read as a missing value, the same as "--opt" at
  // the end of the list.
  const Case cases[] = {
      {scanReader(), {"shares", "--frobnicate=3"}, "unknown option --frobnicate"},
      {scanReader(), {"shares", "--avg1"}, "--avg1 needs a value"},
      {scanReader(), {"--avg1=", "shares"}, "--avg1 needs a value"},
      {scanReader(), {"above", "--rising=no"}, "--rising takes no value"},
      {pricedReader(), {"serve", "--days", "d", "--frobnicate"}, "unknown option --frobnicate"},
      {pricedReader(), {"add-day", "p.csv", "--date", "2026-12-16", "--days"}, "--days needs a value"},
      {pricedReader(), {"init", "--days=", "--prices", "p.dat"}, "--days needs a value"},
      {pricedReader(), {"init", "--days", "d", "--prices", "p.dat", "--force=no"}, "--force takes no value"},
      {pricedReader(), {"serve", "--days", "d", "--port", "1", "--port=2"}, "--port given twice"},
      // The token never crosses a network in clear: plain http:// is for this machine only.
      {pricedReader(),
       {"fetch", "--days", "d", "--provider", "eodhd", "--exchange", "LSE", "--base-url", "http://eodhd.com"},
       "give the provider's address with https://: \"http://eodhd.com\" would send the token in clear (plain "
       "http:// is for a stand-in on 127.0.0.1 only)"},
      {pricedReader(),
       {"fetch", "--days", "d", "--provider", "eodhd", "--exchange", "LSE", "--base-url", "http://127.0.0.1:8443"},
       ""},
      {pricedReader(), {"fetch", "--provider", "csv-url", "--url", "http://localhost/{date}.csv", "--check"}, ""},
      {pricedReader(), {"fetch", "--days", "d", "--provider", "eodhd", "--exchange", "LSE", "--types", ","},
       "--types wants a list such as common,preferred,etf,fund"},
      {pricedReader(), {"fetch", "--days", "d", "--provider", "eodhd", "--exchange", "LSE", "--instruments", "i.csv"},
       "--instruments goes with --provider csv-url"},
      {pricedReader(), {"serve", "--days", "d", "--port", "65536"}, "--port wants a port from 0 to 65535, not \"65536\""},
      {pricedReader(), {"serve", "--days", "d", "--location", "localhost:80"},
       "--location wants ADDR:PORT (dotted IPv4), not \"localhost:80\""},
      {pricedReader(), {"serve", "--days", "d", "--location", "10.0.0.1:0"},
       "--location wants ADDR:PORT (dotted IPv4), not \"10.0.0.1:0\""},
      {pricedReader(), {"serve", "--days", "d", "--location", "[10.0.0.1]:80"},
       "--location wants ADDR:PORT (dotted IPv4), not \"[10.0.0.1]:80\""},
      {pricedReader(), {"add-day", "--days", "d", "--date", "1999-12-31", "p.csv"},
       "--date wants a date from 2000-01-01 to 2099-12-31, not \"1999-12-31\""},
      {pricedReader(), {"fetch", "--days", "d", "--provider", "eodhd", "--exchange", "LSE", "--date", "2026-02-30"},
       "--date wants a date as YYYY-MM-DD, not \"2026-02-30\""},
      {updateReader(), {"--frobnicate"}, "unknown option --frobnicate"},
      {updateReader(), {"-dir", "/m"}, "unknown option -dir"},
      {updateReader(), {"--server"}, "--server needs a value"},
      {updateReader(), {"--dir="}, "--dir needs a value"},
      {updateReader(), {"--dir", ""}, "--dir wants a folder"},
      {updateReader(), {"--report", ""}, "--report wants a file"},
      {updateReader(), {"--server", "x", "-h"}, ""},  // the help wins, whatever else is wrong
      {updateReader(), {"/m"}, "unknown argument \"/m\""},
      {updateReader(), {"--timeout", "0"}, "--timeout wants a whole number of seconds from 1 to 86400, not \"0\""},
      {updateReader(), {"--timeout", "1.5"}, "--timeout wants a whole number of seconds from 1 to 86400, not \"1.5\""},
      {updateReader(), {"--web", "localhost"}, "--web wants HOST:PORT, not \"localhost\": there is no \":PORT\""},
      {updateReader(), {"--timeout", "5", "--timeout", "6"}, ""},  // the later one wins
      {demoReader(), {"/m", "--shares", "0"}, "--shares wants a whole number from 1 to 60000, not \"0\""},
      {demoReader(), {"/m", "--seed", "-1"}, "--seed wants a whole number, not \"-1\""},
      {demoReader(), {"/m", "--today", "2026-13-01"}, "--today wants a date as YYYY-MM-DD, not \"2026-13-01\""},
      {demoReader(), {"/m", "--today", "2128-01-03"},
       "--today wants a date from 2000-01-01 to 2127-12-31, not \"2128-01-03\""},
      {demoReader(), {"/m", "--seed="}, "--seed needs a value"},
      {demoReader(), {}, "no FOLDER given"},
      {demoReader(), {"/m", "/n"}, "only one FOLDER, please"},
      {importReader(), {"-x", "{dir}/in"}, "tarnwick-import: unknown option -x"},
      {importReader(), {"{dir}/in", "--out"}, "tarnwick-import: --out needs a value"},
      {importReader(), {"--out=", "{dir}/in"}, "tarnwick-import: --out needs a value"},
      {importReader(), {"--force=yes", "{dir}/in"}, "tarnwick-import: --force takes no value"},
  };
  // Only the program is traced; the reason in the failure message tells the case apart.
  for (const auto& [reader, args, reason] : cases) {
    SCOPED_TRACE(reader.program);
    EXPECT_EQ(reader.usageError(args), reason);
  }
}

}  // namespace
}  // namespace tarnwick
