// Writes the seed corpus of the fuzz targets: a few small inputs of each kind, made with
// the program's own encoders where it has them (the older portfolio layouts and the
// replies of the far ends are laid out here byte by byte).
//
//   make_corpus FOLDER    writes FOLDER/<target>/<seed> for every target

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/download/day_price_file.h"
#include "core/download/exchange.h"
#include "fuzz_support.h"
#include "core/portfolio/portfolio_file.h"
#include "feed/service/service_folder.h"
#include "core/store/prices_file.h"

using namespace tarnwick;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path root;

void write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto folder = root / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }
Bytes le16(std::size_t v) { return {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8 & 0xFF)}; }
Bytes le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// --- Prices files ---

void pricesFiles() {
  for (const int shape : {0, 1, 3})
    write("prices_file", "sample_store_" + std::to_string(shape), encodePricesFile(fuzz::sampleStore(shape)));
  PriceStore one = fuzz::sampleStore(0);
  one.addShare("SOLO");
  one.row(0)[DayCount - 1] = makePrice(100, 1);
  one.DelistedCount = 1;
  write("prices_file", "one_delisted_share", encodePricesFile(one));
}

// --- Portfolio files ---

PortfolioRow holding(const std::string& name, const std::string& price, const std::string& date,
                     const std::string& shares) {
  PortfolioRow row;
  row[NameColumn] = padName(name);
  row[PricePaidColumn] = price;
  row[PurchaseDateColumn] = date;
  row[SharesColumn] = shares;
  return row;
}

void portfolioFiles() {
  const std::vector<PortfolioRow> rows = {
      holding("ALPHA", "125", "7/3/2004", "1000"),
      holding("ECHO", "410\xBD", "-", "-250"),
      holding("CAF\xC9", "-", "29/2/1952", "2147483647"),
      holding("LONGNAME9", "16383\xBE", "31/12/2077", "0"),
      holding("ZULU", "3", "1/1/1950", "12"),  // a share the store does not hold
  };
  write("portfolio_file", "current_standard_order", encodePortfolioFile(PortfolioColumnMap(), rows).bytes);
  write("portfolio_file", "current_empty", encodePortfolioFile(PortfolioColumnMap(), {}).bytes);
  PortfolioColumnMap moved;
  moved.moveColumn(7, 1);
  moved.moveColumn(3, 9);
  write("portfolio_file", "current_columns_moved", encodePortfolioFile(moved, {rows[0], rows[2]}).bytes);

  // The three-bit layout: logical columns 1 and 2 swapped, records without the number of shares.
  std::uint32_t header = 0;
  const int grid[7] = {0, 2, 1, 3, 4, 5, 6};
  for (int i = 0; i < 7; ++i) header |= std::uint32_t(grid[i]) << (3 * i);
  Bytes threeBit = le32(header);
  threeBit = threeBit + text(padName("BRAVO")) + le16(40) + le16(makePurchaseDate({1999, 12, 31}));
  threeBit = threeBit + text(padName("ECHO")) + le16(makePrice(410, 2)) + le16(0);
  write("portfolio_file", "three_bit", threeBit);

  // No header: a length byte, the name and the price paid.
  Bytes headerless;
  for (const char* name : {"DELTA", "ALPHA", "NOSUCH"})
    headerless = headerless + Bytes{9} + text(padName(name)) + le16(250);
  write("portfolio_file", "headerless", headerless);
}

// --- Day price files ---

// The byte of choices of the day file target.
std::uint8_t dayChoices(bool inflated, int shape, int moveIndex, int previousIndex) {
  return std::uint8_t(int(inflated) | shape << 1 | moveIndex << 3 | previousIndex << 5);
}

Bytes inflated(const DayContent& day) {
  const Bytes body = encodeDayPriceFile(day);
  Bytes data(std::size_t(body[0] | body[1] << 8));
  uLongf size = uLongf(data.size());
  if (uncompress(data.data(), &size, body.data() + 2, uLong(body.size() - 2)) != Z_OK) std::abort();
  data.resize(size);
  return data;
}

// A day for each sample store, each fitting it.
DayContent dayFor(int shape) {
  DayContent day;
  switch (shape) {
    case 0:
      day.newShares = {padName("NEWCO")};
      day.prices = {100};
      break;
    case 1:  // DELTA leaves after a single price and is removed
      day.revisions = {{0, 121}, {2, makePrice(990, 3)}};
      day.delistings = {3};
      day.prices = {122, 36, 0};
      break;
    case 2:  // ECHO comes back and takes over the history of the first delisted ECHO
      day.revisions = {{0, 130}, {5, 251}};
      day.delistings = {1, 4};
      day.newShares = {padName("ECHO"), padName("HOTEL")};
      day.prices = {131, 421, 16001, 252, 400, 75};
      break;
    default:  // only delisted shares; ECHO comes back
      day.newShares = {padName("ECHO")};
      day.prices = {55};
      break;
  }
  return day;
}

void dayFiles() {
  for (int shape = 0; shape < fuzz::SampleStoreShapes; ++shape) {
    const DayContent day = dayFor(shape);
    const std::string name = "sample_store_" + std::to_string(shape);
    write("day_price_file", name + "_body", Bytes{dayChoices(false, shape, 1, 0)} + encodeDayPriceFile(day));
    write("day_price_file", name + "_data", Bytes{dayChoices(true, shape, 2, 2)} + inflated(day));
  }
}

// --- Exchanges ---

std::uint8_t exchangeChoices(int path, int shape, int today) { return std::uint8_t(path | shape << 2 | today << 4); }

// The choices, the socket error and the piece sizes, then each connection's reply.
Bytes exchangeInput(std::uint8_t choices, std::uint8_t failure, const Bytes& pieces,
                    const std::vector<Bytes>& replies) {
  Bytes input = Bytes{choices, failure, std::uint8_t(pieces.size() - 1)} + pieces;
  for (const Bytes& reply : replies) input = input + le16(reply.size()) + reply;
  return input;
}

// The prices of every listed share of sample store 2, so that a day fits it as it is.
Bytes pricesOnly(int base) {
  DayContent day;
  for (int i = 0; i < 6; ++i) day.prices.push_back(SharePrice(base + i));
  return encodeDayPriceFile(day);
}

Bytes record(const std::string& yymmdd, const Bytes& body) { return le16(body.size() + 8) + text(yymmdd) + body; }

Bytes locationReply(const ServerLocation& location) {
  const auto key = encodeServerLocation(location);
  return text("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n") + Bytes(key.begin(), key.end()) +
         text("<html></html>");
}

Bytes dayFileReply(const Bytes& body) {
  return text("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n") + body;
}

const Bytes NotFound = text("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nNot Found");

void exchanges() {
  const Bytes twoDays =
      Bytes{0, 2} + record("050307", pricesOnly(100)) + record("050308", encodeDayPriceFile(dayFor(2)));
  write("exchange", "price_reply_whole", exchangeInput(exchangeChoices(0, 2, 1), 0, {0}, {twoDays}));
  write("exchange", "price_reply_in_pieces", exchangeInput(exchangeChoices(0, 2, 1), 0, {1, 3, 7, 64}, {twoDays}));
  // The server fails halfway; the web host names the same server and has the day files.
  write("exchange", "price_reply_cut_by_error",
        exchangeInput(exchangeChoices(0, 2, 1), 0x80 | 0x40 | 9, {5},
                      {twoDays, locationReply({"192.168.1.5", 8080}), dayFileReply(pricesOnly(700)), NotFound}));
  write("exchange", "not_yet_available", exchangeInput(exchangeChoices(0, 1, 0), 0, {0}, {{1}}));
  write("exchange", "no_prices", exchangeInput(exchangeChoices(0, 1, 0), 0, {0}, {{7, 3}}));

  const ServerLocation other{"10.0.0.1", 2048};
  write("exchange", "location_of_another_server",
        exchangeInput(exchangeChoices(1, 2, 0), 0, {0, 9},
                      {locationReply(other), Bytes{0, 1} + record("050307", pricesOnly(200))}));
  write("exchange", "location_of_the_same_server",
        exchangeInput(exchangeChoices(1, 2, 1), 0, {0},
                      {locationReply({"192.168.1.5", 8080}), dayFileReply(pricesOnly(300)), NotFound}));

  // Day files from Monday 7 to Monday 14 March, two of them missing and one with
  // delistings and new shares.
  write("exchange", "week_of_day_files",
        exchangeInput(exchangeChoices(2, 2, 2), 0, {0x50, 0},
                      {dayFileReply(pricesOnly(400)), NotFound, dayFileReply(encodeDayPriceFile(dayFor(2))),
                       dayFileReply(pricesOnly(500)), NotFound, dayFileReply(pricesOnly(600))}));
  write("exchange", "day_file_then_unreachable",
        exchangeInput(exchangeChoices(2, 1, 3), 0x80 | 3, {0x20}, {dayFileReply(encodeDayPriceFile(dayFor(1)))}));
}

// --- The price service's input ---

// The requests the program sends to the web host, as the exchange writes them: the
// server's location after the server refused, then a day file from the same server.
std::vector<Bytes> webRequests() {
  const ServerLocation server{"192.168.1.5", 8080};
  Exchange exchange({server, "prices.example", 80}, makeMarketDate(fuzz::SampleLatestDay), {2005, 3, 8});
  std::vector<Bytes> sent;
  const auto collect = [&](const Actions& actions) {
    for (const Action& action : actions)
      if (const auto* send = std::get_if<action::Send>(&action)) sent.push_back(send->bytes);
  };
  exchange.start();
  exchange.error(true);
  collect(exchange.connected());
  exchange.received(locationReply(server));
  exchange.timer(false);
  collect(exchange.connected());
  return sent;
}

void priceServiceInputs() {
  const Bytes web{0}, csv{1}, listing{2};
  const std::vector<Bytes> requests = webRequests();
  if (requests.size() != 2) std::abort();
  write("price_service", "location_request", web + requests[0]);
  write("price_service", "day_file_request", web + requests[1]);
  write("price_service", "lenient_request", web + text("GET /Prices/050307.dat?x=1 HTTP/1.1\nHost: h\n\n"));
  // A day's prices as an operator writes them: a header, quoted names, every price form.
  write("price_service", "prices_csv",
        csv + text("name,price\r\n# closing prices\nALPHA,125\n\"B, C\",12\xC2\xBD\n\"Q\"\"T\",3 1/4\n") +
            text("CAF\xC3\x89,0.75\nLONGNAME9X,16383\xBE\nGONE,-\n"));
  // The listing the service keeps for a store with a 9-character and a Windows-1252 name.
  std::string error;
  const auto kept = priced::listingOfStore(fuzz::sampleStore(2), error);
  if (!kept) std::abort();
  write("price_service", "listing", listing + text(priced::encodeListing(*kept)));
}

// Price history in the shapes data sites and spreadsheets export, each after its byte of
// the date order to use when the file leaves it open.
void historyFiles() {
  const Bytes open{0}, monthFirst{2};
  write("history_file", "data_site",
        open + text("\xEF\xBB\xBF" "Date,Open,High,Low,Close,Adj Close,Volume\r\n2026-12-14,1,1,1,640.5,600,10\r\n") +
            text("2026-12-15,null,null,null,null,null,null\r\n2026-12-16,1,1,1,6.41125,6,10\r\n"));
  write("history_file", "spreadsheet",
        open + text("\"Date\",\"Price\",\"Open\",\"Vol.\",\"Change %\"\n\"12/16/2026\",\"3,165.01\",\"1\",\"1.2M\",\"0.1%\"\n") +
            text("\"Dec 15, 2026\",\"\xC2\xA3" "31.60\",\"1\",\"1M\",\"0%\"\n"));
  write("history_file", "many_shares",
        monthFirst + text("Date,Ticker,Close\n03/04/2026,VOD.L,64.5p\n03/04/2026,\"A \"\"B\"\"\",45\xC2\xBD\n") +
            text("04/03/26,VOD.L,6450\n20260306,VOD.L,65\n16-Dec-2026,GAW,16616\n"));
}

// What a provider sends the fetch, and the service's record of splits, each after its
// byte choosing the reader.
void providerReplies() {
  write("provider_reply", "instruments",
        Bytes{0} + text("Code,Name,Country,Exchange,Currency,Type,Isin\nVOD,\"Vodafone, plc\",UK,LSE,GBX,Common Stock,"
                        "GB00BH4HKS39\nVUSA,S&P 500,UK,LSE,GBP,ETF,IE00B3XXRP09\n0R1O,Nvidia,UK,LSE,USD,Common Stock,\n"));
  write("provider_reply", "splits",
        Bytes{1} + text("Code,Ex,Date,Split\nKGF,LSE,2026-12-16,1.000000/10.000000\nAA,LSE,2026-12-15,3/2\n"));
  write("provider_reply", "day",
        Bytes{2} + text("Code,Ex,Date,Open,High,Low,Close,Adjusted_close,Volume\nVOD,LSE,2026-12-16,1,1,1,6400,1,9\n") +
            text("AZN,LSE,2026-12-16,1,1,1,110.5,1,9\nSQZ,LSE,2026-12-16,1,1,1,410,1,9\nVUSA,LSE,2026-12-16,1,1,1,90,1,9\n") +
            text("BP,LSE,2026-12-16,1,1,1,4.8,1,9\nOR1,LSE,2026-12-16,1,1,1,150,1,9\nNEW,LSE,2026-12-16,1,1,1,5,1,9\n"));
  write("provider_reply", "record",
        Bytes{3} + text("Date,Share,New,Old\n2026-12-12,KGF,1,10\n2026-12-14,AA,2,1\n2026-12-13,AA,3,2\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus FOLDER\n");
    return 2;
  }
  root = argv[1];
  pricesFiles();
  portfolioFiles();
  dayFiles();
  exchanges();
  priceServiceInputs();
  historyFiles();
  providerReplies();
  return 0;
}
