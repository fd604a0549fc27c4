/*
 * Builds a seeded demo stock market and cuts from it the price stores, day deliveries and day
 * files that the price service and its tests use. generateMarket draws names, roles, market-wide
 * moves, one price walk per share and the revisions, each from its own Random stream keyed by seed
 * and purpose, so the draws of one purpose never shift those of another. layoutAt replays the
 * store's day-by-day merge to find the slot order, and storeUpTo, deliveryOf and dayContentOf read
 * the finished DemoMarket through it. writeServiceFolder feeds storeUpTo(storeEnd) and then each
 * later day's deliveryOf to the price service's init and add-day.
 */
#include "feed/demo/market_generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "core/text/market_calendar.h"
#include "feed/service/service_folder.h"

namespace tarnwick::demo {
namespace {

// ---------------------------------------------------------------------------
// Random numbers. Only integer steps and plain IEEE arithmetic (no library
// distributions, no transcendental functions), so a seed gives the same market on
// every platform.

std::uint64_t splitmix64(std::uint64_t& state) {
  // Moves the caller's state by a fixed step, then scrambles a copy with two xor-shift-multiply
  // rounds and a final xor-shift; the state itself only ever advances by that step.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256** seeded through splitmix64; one independent stream per purpose.
class Random {
 public:
  // The stream number goes through one splitmix64 step and is mixed into the seed, then four more
  // steps fill the state, so one seed gives a different state for each stream.
  Random(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t mix = seed;
    std::uint64_t salt = stream;
    mix ^= splitmix64(salt);
    for (auto& word : s_) word = splitmix64(mix);
  }

  std::uint64_t next() {
    // The output is taken from s_[1] before the state advances; the xors and the rotate below then
    // update all four words.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, 1).
  double uniform() { return double(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Uniform integer in [0, n), n > 0.
  int below(int n) { return int((next() >> 11) % std::uint64_t(n)); }
  // Uniform integer in [lo, hi].
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  // True with probability p, because uniform() is below 1: chance(0) is never true and chance(1)
  // is always true.
  bool chance(double p) { return uniform() < p; }
  // Roughly standard normal: a scaled sum of four uniforms (mean 0, variance 1,
  // bounded by +-3.46, which suits daily returns; big moves come from jumps).
  double normal() {
    const double sum = uniform() + uniform() + uniform() + uniform();
    // The sum of four uniforms has mean 2 and variance 4/12, so centring it and multiplying by √3
    // gives variance 1 and bounds of ±2√3.
    return (sum - 2.0) * 1.7320508075688772;
  }

  // The vector must not be empty, because below() needs n > 0.
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(int(items.size()))];
  }

 private:
  // k must be 1 to 63, since a shift by 64 is undefined; the calls here use 7 and 45.
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// Share s draws from stream 1000 + s, apart from the named streams 1 to 4, so a share's walk
// depends only on the seed and its index.
enum Stream : std::uint64_t { NamesStream = 1, RolesStream, MarketStream, RevisionStream, ShareStreamBase = 1000 };

// `count` distinct indexes of [0, n), in random order.
std::vector<int> sample(Random& rng, int n, int count) {
  std::vector<int> all(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) all[i] = i;
  count = std::min(count, n);
  // A partial Fisher–Yates shuffle: position i takes one of the not-yet-chosen indexes i..n-1, so
  // the first count entries are distinct; count is capped at n first, so asking for more gives a
  // shuffle of all n.
  for (int i = 0; i < count; ++i) std::swap(all[i], all[i + rng.below(n - i)]);
  all.resize(std::size_t(count));
  return all;
}

// ---------------------------------------------------------------------------
// Calendar: the London market's days.

// The `count` market days ending with the last one on or before `today`, oldest first.
std::vector<CalendarDate> marketCalendar(const CalendarDate& today, int count) {
  std::vector<CalendarDate> result;
  // Starts from today when it is a market day, otherwise from the market day before it, then walks
  // back one market day at a time and reverses.
  result.push_back(isMarketDay(today) ? today : previousMarketDay(today));
  while (int(result.size()) < count) result.push_back(previousMarketDay(result.back()));
  std::reverse(result.begin(), result.end());
  return result;
}

// ---------------------------------------------------------------------------
// Names: made-up company words, initials, and a few with digits or dots.

const std::vector<std::string_view> Onsets = {"B", "BR", "BL", "C",  "CH", "CL", "CR", "D",  "DR", "F", "FL", "FR",
                                              "G", "GR", "GL", "H",  "J",  "K",  "L",  "M",  "N",  "P", "PR", "PL",
                                              "R", "S",  "ST", "SH", "SP", "T",  "TR", "TH", "V",  "W", "Y"};
const std::vector<std::string_view> Vowels = {"A", "E", "I",  "O",  "U",  "A",  "E", "I",
                                              "O", "A", "EA", "OU", "AI", "EE", "OO"};
// A coda follows a vowel 35% of the time.
const std::vector<std::string_view> Codas = {"N",  "R",  "L",  "S",  "X",  "CK", "M", "RD",
                                             "NT", "ST", "LL", "RN", "SH", "TH", "NG"};

// A pronounceable word of about `length` letters; whole syllables, cut only at
// NameWidth, as the price service cuts long names.
std::string word(Random& rng, int length) {
  std::string w;
  // A word opens with a lone vowel 15% of the time; substr keeps only the first letter, so "EA"
  // gives "E".
  if (rng.chance(0.15)) w += rng.pick(Vowels).substr(0, 1);
  // Whole syllables are added until the length is reached, so a word can overshoot by up to a full
  // syllable before the cut below.
  while (int(w.size()) < length) {
    // The first syllable always gets an onset unless the word opened with a vowel; later syllables
    // get one 90% of the time.
    if (w.empty() || rng.chance(0.9)) w += rng.pick(Onsets);
    w += rng.pick(Vowels);
    if (rng.chance(0.35)) w += rng.pick(Codas);
  }
  w.resize(std::min(w.size(), std::size_t(NameWidth)));
  return w;
}

std::string initials(Random& rng, int length) {
  // Doubled letters are drawn twice as often as single ones.
  static constexpr std::string_view Letters = "AABBCCDEFGGHIJKLLMMNPPRSSTTUVW";
  std::string w;
  for (int i = 0; i < length; ++i) w += Letters[std::size_t(rng.below(int(Letters.size())))];
  return w;
}

std::string shareNameCandidate(Random& rng) {
  // Of the styles, 70% are words, 14% initials of 2 to 4 letters, 7% a word with a digit, 8% two
  // words joined by a dot, and 1% a single letter.
  const double style = rng.uniform();
  if (style < 0.70) return word(rng, rng.between(3, NameWidth));
  if (style < 0.84) return initials(rng, rng.between(2, 4));
  // The word is cut to NameWidth-1 so that the digit 1 to 9 still fits within NameWidth.
  if (style < 0.91) return word(rng, rng.between(2, 5)).substr(0, NameWidth - 1) + char('0' + rng.between(1, 9));
  if (style < 0.99) return word(rng, rng.between(2, 4)).substr(0, 5) + "." + word(rng, 1).substr(0, 3);
  return initials(rng, 1);
}

std::vector<std::string> uniqueNames(Random& rng, int count) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  // A duplicate costs another draw, so how many draws the names stream uses depends on collisions;
  // no other purpose shares that stream.
  while (int(names.size()) < count) {
    std::string name = shareNameCandidate(rng);
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

// ---------------------------------------------------------------------------
// Prices.

struct Band {
  // A start-price range in pence, with weight as its share of the draws; the weights of each table
  // add up to 1.
  double lo, hi, weight;
};
const std::vector<Band> RegularStarts = {
    {55, 100, 0.10}, {100, 300, 0.30}, {300, 1000, 0.35}, {1000, 3000, 0.20}, {3000, 9000, 0.05}};
const std::vector<Band> PennyStarts = {{0.5, 5, 0.30}, {5, 20, 0.40}, {20, 48, 0.30}};

double startPrice(Random& rng, const std::vector<Band>& bands) {
  double u = rng.uniform();
  for (const Band& band : bands) {
    // With RegularStarts and u = 0.25: 0.25 is not below 0.10, so u becomes 0.15, which is below
    // 0.30, and the start falls in 100 to 300.
    if (u < band.weight) return rng.uniform(band.lo, band.hi);
    u -= band.weight;
  }
  // Reached only when rounding leaves u at or above the last remaining weight; the last band then
  // takes it.
  return rng.uniform(bands.back().lo, bands.back().hi);
}

// Keeps p inside [lo, hi] by reflecting it, on a log scale, at the bounds.
double reflect(double p, double lo, double hi) {
  // For example, with hi = 50.5 a step to 60 comes back as 50.5²/60 ≈ 42.5, and with lo = 0.5 a
  // fall to 0.4 comes back as 0.625; the clamp catches a reflection that overshoots the other
  // bound.
  if (p > hi) p = hi * hi / p;
  if (p < lo) p = lo * lo / p;
  return std::clamp(p, lo, hi);
}

// The daily move of the whole market: a drift that changes every few months, noise,
// and now and then a sharp shock.
std::vector<double> marketMoves(Random& rng, int dayCount) {
  std::vector<double> moves(static_cast<std::size_t>(dayCount));
  double drift = 0;
  int regimeLeft = 0;
  for (double& move : moves) {
    // The counter starts at 0, so the first day always draws a regime; a new drift of −0.12% to
    // +0.15% a day is drawn whenever the counter runs out.
    if (regimeLeft-- <= 0) {
      regimeLeft = rng.between(40, 120);
      drift = rng.uniform(-0.0012, 0.0015);
    }
    // Day-to-day noise with a standard deviation of 0.8%.
    move = drift + 0.008 * rng.normal();
    // A shock comes on about 0.4% of days: 60% of them are falls of 2–5%, the rest rises of 2–4%.
    if (rng.chance(0.004)) move += rng.chance(0.6) ? -rng.uniform(0.02, 0.05) : rng.uniform(0.02, 0.04);
  }
  return moves;
}

constexpr double GapChance = 0.0005;  // a day inside a listing without a price
constexpr double JumpChance = 0.002;  // a day of news: a move of 8% to 33%

void walkPrices(DemoMarket::Share& share, const std::vector<double>& market, Random& rng) {
  // beta scales the market's move for this share; penny shares get two to three times the own
  // noise of regular ones.
  const double beta = rng.uniform(0.4, 1.4);
  const double sigma = share.penny ? rng.uniform(0.02, 0.05) : rng.uniform(0.008, 0.03);
  const double drift = rng.uniform(-0.001, 0.001);
  const double lo = share.penny ? 0.5 : 8.0;
  const double hi = share.penny ? 50.5 : 15000.0;
  double p = startPrice(rng, share.penny ? PennyStarts : RegularStarts);
  // Every day starts at 0, so days outside firstDay..lastDay keep no price.
  share.prices.assign(market.size(), 0);
  for (int d = share.firstDay; d <= share.lastDay; ++d) {
    // The first day keeps the start price; each later day applies one return.
    if (d > share.firstDay) {
      double r = drift + beta * market[d] + sigma * rng.normal();
      if (rng.chance(JumpChance)) r += (rng.chance(0.5) ? -1.0 : 1.0) * rng.uniform(0.08, 0.33);
      // The return is floored at −60%, so the multiplier stays at least 0.4 and the price stays
      // positive before reflect keeps it within lo..hi.
      p = reflect(p * (1.0 + std::max(r, -0.6)), lo, hi);
    }
    // The && short-circuit means no gap is drawn on the first or last day, so both days always
    // keep a price.
    const bool gap = d > share.firstDay && d < share.lastDay && rng.chance(GapChance);
    share.prices[d] = gap ? 0 : demoPrice(p);
  }
}

// A price delivered wrongly for day `day` of `share`, or nothing when the share has
// no price that day or the made-up error rounds back to the right price.
std::optional<SharePrice> misreport(Random& rng, const DemoMarket::Share& share, int day) {
  const SharePrice right = share.prices[day];
  // Nothing to misreport outside the listing or on a gap.
  if (right == 0) return std::nullopt;
  // A price that was missing at first, but never on a first or last day, which
  // would move the listing.
  if (day > share.firstDay && day < share.lastDay && rng.chance(0.25)) return SharePrice(0);
  // The wrong price is off by 1% to 6% in either direction.
  const double factor = 1.0 + (rng.chance(0.5) ? -1.0 : 1.0) * rng.uniform(0.01, 0.06);
  const double highest = share.penny ? 50.5 : double(HighestWholePence);
  // The reflection keeps the wrong price between a quarter penny and the top of the share's range
  // before it is rounded.
  const SharePrice wrong = demoPrice(reflect(double(priceValue(right)) * factor, 0.25, highest));
  // Rounding can undo a small error: a 2p price times 1.01 is 2.02p, which is 8.08 quarters,
  // rounds to 8 and gives 2p again, so no revision is made.
  if (wrong == right) return std::nullopt;
  return wrong;
}

void addRevisions(DemoMarket& market, Random& rng) {
  const int dayCount = int(market.days.size());
  const int shareCount = int(market.shares.size());
  // The last day has no next day to correct it.
  for (int day = 0; day + 1 < dayCount; ++day) {
    // About 30% of the days before the last one get revisions, 1 or 2 shares each.
    if (!rng.chance(0.3)) continue;
    const int wanted = rng.between(1, 2);
    std::vector<int> done;
    // At most 8 attempts, so a day can end with fewer revisions than wanted, or none, when the
    // draws hit a share twice or hit shares without a price.
    for (int attempt = 0; attempt < 8 && int(done.size()) < wanted; ++attempt) {
      const int s = rng.below(shareCount);
      // A share is revised at most once per day; since the days are visited in order, `revisions`
      // stays ordered by day.
      if (std::find(done.begin(), done.end(), s) != done.end()) continue;
      const auto wrong = misreport(rng, market.shares[s], day);
      if (!wrong) continue;
      done.push_back(s);
      market.revisions.push_back({s, day, *wrong});
    }
  }
}

}  // namespace

SharePrice demoPrice(double pence) {
  // 45.3p is 181.2 quarters, which rounds to 181, so 45¼p; the max with 1 keeps tiny inputs at a
  // quarter penny rather than 0.
  if (pence < 100.0) return priceOfQuarters(std::uint64_t(std::max(1.0, roundHalfEven(pence * 4.0))));
  // From 100p the price is in whole pence with halves going to the even neighbour, so 123.5
  // becomes 124, capped at HighestWholePence.
  return makePrice(std::uint32_t(std::min(roundHalfEven(pence), double(HighestWholePence))), 0);
}

DemoMarket generateMarket(const MarketOptions& options) {
  if (options.shareCount < 1 || options.shareCount > MaxDemoShares)
    throw std::invalid_argument("the number of shares must be 1 to " + std::to_string(MaxDemoShares));
  if (options.missingDays < 0 || options.missingDays > MaxMissingDays)
    throw std::invalid_argument("the number of missing days must be 0 to " + std::to_string(MaxMissingDays));
  const CalendarDate& today = options.today;
  if (!isCalendarDate(today.year, today.month, today.day) || today.year > 2127)
    throw std::invalid_argument("today is not a date from 2000 to 2127");

  DemoMarket market;
  // The store's DayCount days end at storeEnd, and the missingDays days after it come as day
  // files.
  const int dayCount = DayCount + options.missingDays;
  const std::vector<CalendarDate> calendar = marketCalendar(today, dayCount);
  if (calendar.front().year < 2000)
    throw std::invalid_argument("today is too early: the market days would start before 2000");
  for (const CalendarDate& day : calendar) market.days.push_back(makeMarketDate(day));
  const int lastDay = dayCount - 1;
  // With missingDays = 3, storeEnd is lastDay − 3, and days storeEnd+1..lastDay are not in the
  // prices file.
  market.storeEnd = lastDay - options.missingDays;

  // Who is who: about 4% of the shares list during the period, a handful leave it.
  Random names(options.seed, NamesStream);
  Random roles(options.seed, RolesStream);
  const int shareCount = options.shareCount;
  std::vector<std::string> allNames = uniqueNames(names, shareCount);
  // With 2500 shares, 100 list during the period and 2400 are listed from day 0; initialCount is
  // never 0, as shareCount/25 is below shareCount.
  const int newCount = shareCount / 25;
  const int initialCount = shareCount - newCount;

  std::vector<DemoMarket::Share> initial(static_cast<std::size_t>(initialCount));
  for (int i = 0; i < initialCount; ++i) {
    initial[i].name = std::move(allNames[i]);
    initial[i].lastDay = lastDay;
  }
  // The shares listed from day 0 take alphabetical order, which layoutAt keeps as their first slot
  // order.
  std::sort(initial.begin(), initial.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

  std::vector<DemoMarket::Share> listings(static_cast<std::size_t>(newCount));
  for (int i = 0; i < newCount; ++i) {
    auto& share = listings[i];
    share.name = std::move(allNames[initialCount + i]);
    // First days start at 1, because firstDay 0 means listed before the calendar.
    share.firstDay = roles.between(1, lastDay);
    share.lastDay = lastDay;
  }
  // At least one listing among the days after the prices file, so that bringing it up
  // to date shows a new share.
  if (newCount > 0 && options.missingDays > 0) listings.back().firstDay = roles.between(market.storeEnd + 1, lastDay);
  // The later listings are ordered by first day, then by name.
  std::sort(listings.begin(), listings.end(),
            [](const auto& a, const auto& b) { return std::tie(a.firstDay, a.name) < std::tie(b.firstDay, b.name); });

  // Shares that leave: 5 to 15 within the second half of the prices file's days (so
  // they keep a long history in it), and one more after it.
  const int leaving = std::min(roles.between(5, 15), initialCount / 10) + (options.missingDays > 0 ? 1 : 0);
  const std::vector<int> leavers = sample(roles, initialCount, leaving);
  for (std::size_t k = 0; k < leavers.size(); ++k) {
    // Only the last leaver sampled is the one that leaves after the store.
    const bool afterStore = options.missingDays > 0 && k + 1 == leavers.size();
    const int leaveDay = afterStore ? roles.between(market.storeEnd + 1, lastDay)
                                    : roles.between(std::max(1, market.storeEnd / 2), market.storeEnd);
    // A share that leaves on leaveDay has its last price the day before; since leaveDay is at
    // least 1, lastDay is never negative.
    initial[leavers[k]].lastDay = leaveDay - 1;
  }

  // Indexes into shares from here on are the share numbers that revisions, layouts and streams
  // use.
  market.shares = std::move(initial);
  market.shares.insert(market.shares.end(), std::make_move_iterator(listings.begin()),
                       std::make_move_iterator(listings.end()));

  // About one share in eight is a penny share.
  for (const int s : sample(roles, shareCount, shareCount * 3 / 25)) market.shares[s].penny = true;

  Random marketRng(options.seed, MarketStream);
  const std::vector<double> moves = marketMoves(marketRng, dayCount);
  for (int s = 0; s < shareCount; ++s) {
    Random shareRng(options.seed, ShareStreamBase + std::uint64_t(s));
    // Each share walks on the one shared market path, drawing from its own stream.
    walkPrices(market.shares[s], moves, shareRng);
  }

  Random revisionRng(options.seed, RevisionStream);
  // Revisions come last because misreport reads the finished prices.
  addRevisions(market, revisionRng);
  return market;
}

StoreLayout layoutAt(const DemoMarket& market, int day) {
  const int shareCount = int(market.shares.size());
  const int lastDay = int(market.days.size()) - 1;
  if (day < 0 || day > lastDay) throw std::out_of_range("layoutAt: no such market day");

  // Shares are bucketed by the day they join and the day they leave, up to `day` only.
  std::vector<std::vector<int>> joining(static_cast<std::size_t>(day + 1)), leaving(static_cast<std::size_t>(day + 1));
  std::vector<int> slots;
  for (int s = 0; s < shareCount; ++s) {
    const auto& share = market.shares[s];
    // Shares listed from day 0 start the slot list in index order, which is alphabetical.
    if (share.firstDay == 0)
      slots.push_back(s);
    else if (share.firstDay <= day)
      joining[share.firstDay].push_back(s);
    // A share leaves on day lastDay+1, and only leavings on or before `day` count.
    if (share.lastDay < lastDay && share.lastDay + 1 <= day) leaving[share.lastDay + 1].push_back(s);
  }

  std::size_t delisted = 0;
  for (int d = 1; d <= day; ++d) {
    // Leavers swap, in the order of their listed positions, with the first listed slots.
    std::vector<std::size_t> positions;
    for (const int s : leaving[d])
      positions.push_back(
          std::size_t(std::find(slots.begin() + std::ptrdiff_t(delisted), slots.end(), s) - slots.begin()));
    std::sort(positions.begin(), positions.end());
    // Each leaver swaps with the slot at the front of the listed region, in position order: with 2
    // delisted and leavers at 7 and 4, slot 4 swaps with slot 2 and slot 7 with slot 3.
    for (std::size_t k = 0; k < positions.size(); ++k) std::swap(slots[positions[k]], slots[delisted + k]);

    // New shares join after the leavers have moved, at the end of the listed region.
    slots.insert(slots.end(), joining[d].begin(), joining[d].end());

    // A leaver with at most one price in the window is dropped altogether.
    std::size_t left = positions.size();
    // Going backwards keeps the positions still to be checked valid after an erase.
    for (std::size_t k = positions.size(); k-- > 0;) {
      const auto& prices = market.shares[slots[delisted + k]].prices;
      // The window is the DayCount days ending at d; a leaver's price on d itself is 0, because
      // its lastDay is before d.
      const auto first = prices.begin() + std::max(0, d - DayCount + 1);
      const auto priced = std::count_if(first, prices.begin() + d + 1, [](SharePrice p) { return p != 0; });
      if (priced <= 1) {
        slots.erase(slots.begin() + std::ptrdiff_t(delisted + k));
        --left;
      }
    }
    // Only the leavers that were kept extend the delisted region.
    delisted += left;
  }
  // Slots before `delisted` are the delisted region, and the rest are listed.
  return {std::vector<int>(slots.begin(), slots.begin() + std::ptrdiff_t(delisted)),
          std::vector<int>(slots.begin() + std::ptrdiff_t(delisted), slots.end())};
}

DayDelivery deliveryOf(const DemoMarket& market, int day) {
  // Day 0 has no day before it to carry revisions.
  if (day < 1 || day >= int(market.days.size())) throw std::out_of_range("deliveryOf: no day before that day");
  DayDelivery delivery;
  std::vector<std::optional<SharePrice>> reported(market.shares.size());
  for (const auto& revision : market.revisions) {
    // A price first reported wrongly for this day replaces the right one in the delivery.
    if (revision.day == day) reported[revision.share] = revision.reported;
    if (revision.day == day - 1) {
      const auto& share = market.shares[revision.share];
      // Yesterday's wrong prices are corrected with the right price, by name.
      delivery.revisions.push_back({share.name, share.prices[day - 1]});
    }
  }
  const StoreLayout layout = layoutAt(market, day);
  delivery.prices.reserve(layout.listed.size());
  for (const int s : layout.listed)
    delivery.prices.push_back({market.shares[s].name, reported[s].value_or(market.shares[s].prices[day])});
  return delivery;
}

DayContent dayContentOf(const DemoMarket& market, int day) {
  // Revisions and delistings are addressed by slots in the listed region of the day before.
  const StoreLayout before = layoutAt(market, day - 1);
  const StoreLayout after = layoutAt(market, day);
  std::map<int, int> position;
  for (int p = 0; p < int(before.listed.size()); ++p) position[before.listed[p]] = p;

  DayContent content;
  std::map<int, SharePrice> reportedToday;
  for (const auto& revision : market.revisions) {
    // Only shares listed the day before get a revision.
    if (revision.day == day - 1 && position.count(revision.share))
      content.revisions.push_back(
          {std::uint16_t(position[revision.share]), market.shares[revision.share].prices[day - 1]});
    if (revision.day == day) reportedToday[revision.share] = revision.reported;
  }
  for (int s = 0; s < int(market.shares.size()); ++s) {
    const auto& share = market.shares[s];
    // Delistings give the leaver's position in yesterday's listed region; they are sorted below.
    if (share.lastDay + 1 == day) content.delistings.push_back(std::uint16_t(position.at(s)));
    if (share.firstDay == day) content.newShares.push_back(padName(share.name));
  }
  std::sort(content.delistings.begin(), content.delistings.end());
  for (const int s : after.listed)
    content.prices.push_back(reportedToday.count(s) ? reportedToday[s] : market.shares[s].prices[day]);
  return content;
}

std::vector<std::string> writeServiceFolder(const std::filesystem::path& folder, const DemoMarket& market) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto removeDayFiles = [&folder] {
    std::error_code ignored;
    for (const priced::DayFile& file : priced::listDayFiles(folder)) std::filesystem::remove(file.path, ignored);
  };
  // Day files from an earlier demo are removed before the new listing is written.
  removeDayFiles();

  const priced::Outcome started = priced::initService(folder, storeUpTo(market, market.storeEnd), true);
  if (!started.ok) return started.errors;
  auto entries = [](const std::vector<DayDelivery::Entry>& from) {
    std::vector<priced::PriceEntry> to;
    to.reserve(from.size());
    for (const auto& entry : from) to.push_back({entry.name, entry.price, 0});
    return to;
  };
  // Each day after the store goes through add-day in order, with that day's delivery.
  for (int day = market.storeEnd + 1; day < int(market.days.size()); ++day) {
    const DayDelivery delivery = deliveryOf(market, day);
    const priced::AddedDay added =
        priced::addDay(folder, market.days[day], entries(delivery.prices), entries(delivery.revisions));
    if (!added.outcome.ok) {
      // On failure the day files written so far are removed again.
      removeDayFiles();
      return added.outcome.errors;
    }
  }
  return {};
}

PriceStore storeUpTo(const DemoMarket& market, int lastDay) {
  // The store needs DayCount days, so lastDay must be at least DayCount-1.
  if (lastDay < DayCount - 1 || lastDay >= int(market.days.size()))
    throw std::out_of_range("storeUpTo: the store needs DayCount market days up to that day");
  const int firstDay = lastDay - DayCount + 1;
  const StoreLayout layout = layoutAt(market, lastDay);

  PriceStore store;
  const std::size_t slots = layout.delisted.size() + layout.listed.size();
  store.NameBlock.reserve(slots * NameWidth);
  store.PriceMatrix.reserve(slots * DayCount);
  store.DelistedCount = std::uint16_t(layout.delisted.size());
  // DayDates takes the DayCount dates firstDay..lastDay.
  std::copy(market.days.begin() + firstDay, market.days.begin() + lastDay + 1, store.DayDates.begin());
  auto addRow = [&](int s) {
    const auto& share = market.shares[s];
    // Delisted shares are added first, then the listed ones, so the slots follow layoutAt's order.
    const int slot = store.addShare(share.name);
    std::copy(share.prices.begin() + firstDay, share.prices.begin() + lastDay + 1, store.row(slot).begin());
  };
  for (const int s : layout.delisted) addRow(s);
  for (const int s : layout.listed) addRow(s);

  // The latest day still shows the prices that the next day's delivery corrects.
  std::vector<int> slotOf(market.shares.size(), -1);
  int slot = 0;
  for (const int s : layout.delisted) slotOf[s] = slot++;
  for (const int s : layout.listed) slotOf[s] = slot++;
  for (const auto& revision : market.revisions)
    if (revision.day == lastDay && slotOf[revision.share] >= 0)
      store.row(slotOf[revision.share])[DayCount - 1] = revision.reported;
  return store;
}

}  // namespace tarnwick::demo
