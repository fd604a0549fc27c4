/*
 * Checks the price graph's model and the helpers that read it. calculateGraph turns a PriceStore,
 * a per-day market average vector and a GraphRequest into a GraphModel that holds the range, the
 * loaded series, the average lines and the price bounds. GraphScale maps that model's days and
 * prices to pixels for a window size. monthRuns, graphTip, the tick functions and the title and
 * price-row text all read the model, its scale or the store. Each test builds its own store with
 * helpers that set weekday dates and one share, so the tests share no state.
 */
#include "core/graph/graph_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/store/price_text.h"

namespace tarnwick {
namespace {

// The stored form of a price given in pence (a whole number of quarters).
SharePrice stored(double pence) {
  // Truncates to whole quarters, then puts the remainder of 4 in the bits from 14 up and the whole
  // pence below: 120.75 gives 483 quarters, so 3 << 14 | 120.
  const int quarters = int(pence * 4);
  return SharePrice((quarters % 4) << 14 | quarters / 4);
}

// Market days on the weekdays up to Friday 11 March 2005 (column 499); Monday 7 March
// is column 495.
void setWeekdayDates(PriceStore& store) {
  using namespace std::chrono;
  sys_days date = year(2005) / March / 11;
  // Walks back from the latest column, so column 499 gets 11 March and each earlier column gets
  // the weekday before it; the do-while skips Saturday and Sunday, so Monday 7 March on 495 is
  // followed, going back, by Friday 4 March on 494.
  for (int day = DayCount - 1; day >= 0; --day) {
    const year_month_day ymd(date);
    store.DayDates[std::size_t(day)] =
        makeMarketDate({int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))});
    do {
      date -= days(1);
    } while (weekday(date) == Saturday || weekday(date) == Sunday);
  }
}

// A store of one listed share named `name` priced `price` pence from day column `from`
// on (no price before), with weekday dates.
PriceStore oneShare(double price, int from = 0, const std::string& name = "ONE") {
  PriceStore store;
  setWeekdayDates(store);
  // addShare returns the new share's slot; the first share in a fresh store is read back as slot 0
  // by shareRequest and by the tests.
  const int slot = store.addShare(name);
  for (int day = from; day < DayCount; ++day) store.row(slot)[std::size_t(day)] = stored(price);
  return store;
}

// Defaults to periods 28 and 87 with simple averages, which most of the graph cases below rely on.
GraphRequest shareRequest(int months, AveragePeriods periods = {28, 87}, AverageType type = AverageType::Simple) {
  GraphRequest request;
  request.months = months;
  request.marketAverage = false;
  // Slot 0 is the share that oneShare adds; a market-average request keeps it set, but those cases
  // expect the market vector's value instead.
  request.share = 0;
  request.periods = periods;
  request.type = type;
  return request;
}

GraphRequest marketRequest(int months, AveragePeriods periods = {28, 87}, AverageType type = AverageType::Simple) {
  GraphRequest request = shareRequest(months, periods, type);
  request.marketAverage = true;
  return request;
}

// Every day is 100, so the market line is level and reads 100 on any day.
const std::vector<float> FlatMarket(DayCount, 100.0f);

// A market of no shares whose every day column is a market day.
PriceStore datedMarket() {
  PriceStore store;
  setWeekdayDates(store);
  return store;
}

// The model keeps the clamped count, which the date axis labels are worked out for.
TEST(GraphRange, SpanIsMonthsOfTheStoredDaysAndOutOfRangeCountsAreClamped) {
  struct Case {
    int months, kept, span;
  };
  // The spans equal DayCount × months / 24 rounded down, e.g. 500 × 23 / 24 = 479.17 → 479; 0 is
  // raised to 1 month and 99 lowered to 24, and the range always ends on the last column.
  const Case cases[] = {{1, 1, 20},     {2, 2, 41},     {3, 3, 62},     {6, 6, 125}, {12, 12, 250},
                        {18, 18, 375}, {23, 23, 479}, {24, 24, 500}, {0, 1, 20},  {99, 24, 500}};
  for (const auto& [months, kept, span] : cases) {
    SCOPED_TRACE(months);
    const GraphModel model = calculateGraph(datedMarket(), FlatMarket, marketRequest(months));
    EXPECT_EQ(model.months, kept);
    EXPECT_EQ(model.GraphSpan, span);
    EXPECT_EQ(model.rangeStart(), DayCount - span);
  }
}

TEST(GraphRange, FirstDataAndShownDays) {
  struct Case {
    const char* label;
    GraphRequest request;
    int firstPriced;  // for a share
    int firstData, firstShown;
  };
  // With periods 28 and 87 the simple higher line needs 86 earlier days, so 12 months (start 250)
  // load from 250 − 86 = 164 and 3 months (start 438) load from 352; a share first priced after
  // that loads from its first price, and exponential lines load from column 0 or from the first
  // price.
  const Case cases[] = {
      {"12 months, simple: the higher period's days before the range", marketRequest(12), 0, 164, 250},
      {"24 months: the range start is not past the higher period", marketRequest(24), 0, 0, 0},
      {"3 months, market average", marketRequest(3), 0, 352, 438},
      {"3 months, share priced throughout", shareRequest(3), 0, 352, 438},
      {"exponential: the whole history", marketRequest(3, {28, 87}, AverageType::Exponential), 0, 0, 438},
      {"exponential share: from its first price", shareRequest(3, {28, 87}, AverageType::Exponential), 10, 10, 438},
      {"share first priced inside a 6-month range", shareRequest(6), 470, 470, 470},
      {"share first priced on the latest day", shareRequest(6), 499, 499, 499},
      {"share with no price at all stops at the latest day", shareRequest(6), DayCount, 499, 499},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PriceStore store = oneShare(120, c.firstPriced);
    const GraphModel model = calculateGraph(store, FlatMarket, c.request);
    EXPECT_EQ(model.series.FirstDataDay, c.firstData);
    EXPECT_EQ(model.series.FirstShownDay, c.firstShown);
    // Series 0 is the plotted price, or the market average when one is requested; a share that is
    // never priced reads 0 on the latest day.
    EXPECT_EQ(model.value(0, DayCount - 1), c.firstPriced < DayCount ? (c.request.marketAverage ? 100 : 120) : 0);
  }
}

TEST(GraphValues, ShareGapsLoadAsZeroAndTheMarketAverageAsGiven) {
  // 120.75 is a whole number of quarters, so the stored price reads back exactly; column 485 is
  // cleared to leave a gap inside the 1-month range 480..499.
  PriceStore store = oneShare(120.75, 300);
  store.row(0)[485] = 0;
  // The market vector is empty because a share request reads only the store; periods {1, 1} give
  // no average lines.
  const GraphModel share = calculateGraph(store, {}, shareRequest(1, {1, 1}));
  EXPECT_EQ(share.series.FirstDataDay, 480);  // no average: the range start itself
  EXPECT_EQ(share.value(0, 480), 120.75f);
  EXPECT_EQ(share.value(0, 485), 0);

  std::vector<float> market(DayCount, 0);
  for (int day = 0; day < DayCount; ++day) market[std::size_t(day)] = 50.0f + float(day) / 3;
  const GraphModel average = calculateGraph(store, market, marketRequest(1, {1, 1}));
  for (int day : {480, 499}) EXPECT_EQ(average.value(0, day), market[std::size_t(day)]) << day;
}

TEST(GraphAverages, SlotsFollowTheLegendRule) {
  struct Case {
    AveragePeriods periods;
    int count, slot1, slot2;
  };
  // A period of 1 draws no line and equal periods draw one: {1, 20} puts 20 in slot 1, {50, 50}
  // fills only slot 1, and {1, 1} leaves both slots empty.
  const Case cases[] = {{{28, 87}, 2, 28, 87}, {{50, 50}, 1, 50, 0}, {{1, 20}, 1, 20, 0}, {{1, 1}, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.periods.lower << "," << c.periods.higher);
    const GraphModel model = calculateGraph(oneShare(100), {}, shareRequest(12, c.periods));
    EXPECT_EQ(model.averageCount, c.count);
    EXPECT_EQ(model.slotPeriod(1), c.slot1);
    EXPECT_EQ(model.slotPeriod(2), c.slot2);
    // A slot not in use draws nothing.
    EXPECT_EQ(model.firstDrawnDay(2) == DayCount, c.count < 2);
    EXPECT_EQ(model.firstDrawnDay(1) == DayCount, c.count < 1);
  }
}

TEST(GraphAverages, LinesStartWhereTheirHistoryAllows) {
  // A ramp: the price on day column d is d + 1 pence, so a simple p-day mean on d is
  // d + 1 - (p - 1) / 2.
  PriceStore store;
  setWeekdayDates(store);
  store.addShare("RAMP");
  // SharePrice(day + 1) has no quarter bits, so column d holds d + 1 whole pence.
  for (int day = 0; day < DayCount; ++day) store.row(0)[std::size_t(day)] = SharePrice(day + 1);

  // 1 month (range start 480), periods 10 and 30 (simple): loaded from 451.
  const GraphModel model = calculateGraph(store, {}, shareRequest(1, {10, 30}));
  // The 30-day line needs 29 days before the range start 480, so loading begins at 480 − 29 = 451.
  EXPECT_EQ(model.series.FirstDataDay, 451);
  EXPECT_EQ(model.firstDrawnDay(1), 480);
  EXPECT_EQ(model.firstDrawnDay(2), 480);
  EXPECT_EQ(model.value(1, 480), 476.5f);
  EXPECT_EQ(model.value(2, 499), 485.5f);

  // First priced 3 days before the range start: the 10-day line starts 9 days after it.
  for (int day = 0; day < 477; ++day) store.row(0)[std::size_t(day)] = 0;
  const GraphModel late = calculateGraph(store, {}, shareRequest(1, {1, 10}));
  EXPECT_EQ(late.series.FirstDataDay, 477);
  // The first full 10-day window is 477..486; its mean on the ramp is 487 − 4.5 = 482.5.
  EXPECT_EQ(late.firstDrawnDay(1), 486);
  EXPECT_EQ(late.value(1, 486), 482.5f);

  // Exponential: always from the first loaded day, whatever the range.
  const GraphModel exponential = calculateGraph(store, {}, shareRequest(1, {1, 10}, AverageType::Exponential));
  EXPECT_EQ(exponential.series.FirstDataDay, 477);
  EXPECT_EQ(exponential.firstDrawnDay(1), 486);
}

TEST(GraphPriceRange, RoundsOutToQuarterPennies) {
  struct Case {
    const char* label;
    std::vector<float> values;  // market average values on the last day columns
    float min, max;
  };
  // The expected minimum is 4 × min rounded half to even, less one quarter; the maximum is one
  // quarter above 4 × max taken down to a whole quarter, e.g. 100.9 → 403.6 → 403 + 1 = 404
  // quarters = 101.
  const Case cases[] = {
      {"flat 100", {100}, 99.75f, 100.25f},
      {"95 to 205", {95, 150, 205}, 94.75f, 205.25f},
      {"a maximum of exactly 150 still gets a quarter above", {120, 150}, 119.75f, 150.25f},
      {"a 0 pulls the minimum below 0", {100, 0, 100}, -0.25f, 100.25f},
      {"minimum 4 x 100.125 = 400.5 rounds down to even", {100.125f, 100.9f}, 99.75f, 101},
      {"minimum 4 x 100.375 = 401.5 rounds up to even", {100.375f, 100.5f}, 100.25f, 100.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // No average; the values repeat over the 1-month range and the first shown day.
    std::vector<float> market(DayCount, c.values.front());
    // The listed values go onto the last columns in reverse, with the first value on column 499;
    // earlier columns repeat the first value.
    for (std::size_t i = 0; i < c.values.size(); ++i) market[DayCount - 1 - i] = c.values[i];
    const GraphModel model = calculateGraph(datedMarket(), market, marketRequest(1, {1, 1}));
    EXPECT_EQ(model.GraphMin, c.min);
    EXPECT_EQ(model.GraphMax, c.max);
  }
}

TEST(GraphPriceRange, CoversTheDrawnAveragesButNotTheDaysBeforeTheRange) {
  // 200p until the range start, then 100p: the 10-day line enters at 190; the prices at
  // 200 before the range are loaded for it but not drawn.
  PriceStore store = oneShare(200);
  // At 480 the 10-day window is 471..480: nine days at 200 and one at 100 average 190, which puts
  // the top at 190.25; with no average only the 100s are drawn.
  for (int day = 480; day < DayCount; ++day) store.row(0)[std::size_t(day)] = stored(100);
  EXPECT_EQ(calculateGraph(store, {}, shareRequest(1, {1, 10})).GraphMax, 190.25f);
  EXPECT_EQ(calculateGraph(store, {}, shareRequest(1, {1, 1})).GraphMax, 100.25f);
}

// Sets only the span and the price bounds that GraphScale reads; the rest of the model keeps its
// defaults.
GraphModel scaledModel(int span, float min, float max) {
  GraphModel model;
  model.GraphSpan = span;
  model.GraphMin = min;
  model.GraphMax = max;
  return model;
}

TEST(GraphScale, MapsDaysAndPricesWithFloatScalesAndHalvesToEven) {
  {
    // With span 250 over 441 pixels, the range start sits on the left margin and column DayCount,
    // one past the last, sits on the right one; the price bounds map to the plot's bottom and top.
    const GraphScale scale(scaledModel(250, 99.75f, 100.25f), 441, 300);
    EXPECT_EQ(scale.dayToX(250), GraphLeftMargin);
    EXPECT_EQ(scale.dayToX(DayCount), 441 - GraphRightMargin);
    EXPECT_EQ(scale.plotBottom, 283);
    EXPECT_EQ(scale.priceToY(99.75f), 283);
    EXPECT_EQ(scale.priceToY(100.25f), GraphTopMargin);
  }
  struct Case {
    const char* label;
    int span, width, height;
    float min, max;
    int day;
    float value;
    int x, y;
  };
  // Width 427 leaves 375 pixels for the 250 days, so day 251 lands 1.5 → 2 pixels in and day 253
  // lands 4.5 → 4; the value 100 is 0.25 above the minimum, which is 0.5 → 0 or 1.5 → 2 pixels up.
  const Case cases[] = {
      // x scale 1.5, y scale 2 and 6
      {"1.5 -> 2, 0.5 -> 0", 250, 427, 28, 99.75f, 100.25f, 251, 100, 44, 11},
      {"4.5 -> 4, 1.5 -> 2", 250, 427, 30, 99.75f, 100.25f, 253, 100, 46, 11},
      // 255 / 250 as a float is just below 1.02, so 25 days give 25.4999995, not 25.5;
      // 73 / 1.5 as a float is just above 146 / 3, so 0.75 gives 36.5000010.
      {"float scales", 250, 307, 100, 99.75f, 101.25f, 275, 100.5f, 67, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const GraphScale scale(scaledModel(c.span, c.min, c.max), c.width, c.height);
    EXPECT_EQ(scale.dayToX(c.day), c.x);
    EXPECT_EQ(scale.priceToY(c.value), c.y);
  }
}

TEST(PriceTicks, ChoosesTheFirstStepGivingAtMost13Intervals) {
  struct Case {
    float min, max, step;
    std::vector<float> ticks;
  };
  // 0..3.25 at 0.25 is exactly 13 intervals and keeps that step, while 0..3.5 would need 14 and
  // moves to 0.5; ticks are the step's multiples inside the bounds, so 94.75..205.25 starts at
  // 100.
  const Case cases[] = {
      {99.75f, 100.25f, 0.25f, {99.75f, 100, 100.25f}},
      {94.75f, 205.25f, 10, {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}},
      {0, 3.25f, 0.25f, {0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f, 2.75f, 3, 3.25f}},
      {0, 3.5f, 0.5f, {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f}},
      {-0.25f, 9.75f, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {-0.25f, 0.25f, 0.25f, {-0.25f, 0, 0.25f}},
      {0,
       16384.25f,
       1000,
       {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000, 13000, 14000, 15000, 16000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    const PriceTicks ticks = priceTicks(c.min, c.max);
    EXPECT_EQ(ticks.step, c.step);
    EXPECT_EQ(ticks.values, c.ticks);
  }
  // The first multiple of 1 at or above −0.25 must be +0, not −0.
  EXPECT_FALSE(std::signbit(priceTicks(-0.25f, 9.75f).values.front()));
}

TEST(PriceTicks, LabelsInTheShortestDecimalForm) {
  const std::pair<float, const char*> cases[] = {{0.25f, "0.25"},   {2.5f, "2.5"},     {100, "100"}, {1000, "1000"},
                                                 {99.75f, "99.75"}, {-0.25f, "-0.25"}, {-0.0f, "0"}, {16000, "16000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(tickLabel(value), text) << value;
}

// A 1-month range (columns 480..499) of a 441-pixel graph: January on 480 only,
// February on 481..496, March on 497..499. x scale 19.45: boundaries at 61, 373, 431.
PriceStore threeMonthRange() {
  PriceStore store;
  for (int day = 0; day < DayCount; ++day) {
    // In the range, only column 480 falls in January (as do all earlier columns), 481..496 fall in
    // February and 497..499 in March; the day numbers cycle through 1..28.
    const int month = day <= 480 ? 1 : day <= 496 ? 2 : 3;
    store.DayDates[std::size_t(day)] = makeMarketDate({2005, month, 1 + day % 28});
  }
  return store;
}

// A label width proportional to its length, so a three-letter name is 18 pixels wide.
int sixPixelsALetter(const std::string& text) { return 6 * int(text.size()); }

TEST(MonthRuns, MarksEveryRunStartAndCentresLabelsThatFit) {
  const PriceStore store = threeMonthRange();
  const GraphModel model = calculateGraph(store, FlatMarket, marketRequest(1));
  const GraphScale scale(model, 441, 300);
  const std::vector<MonthRun> runs = monthRuns(store, model, scale, 1, sixPixelsALetter);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].markX, 42);
  EXPECT_EQ(runs[0].label, "");  // (61 + 42 - 18) div 2 = 42: not right of the mark
  EXPECT_EQ(runs[1].markX, 61);
  EXPECT_EQ(runs[1].label, "Feb");
  // Each label is centred between its own mark and the next run's mark, less its own 18 pixels.
  EXPECT_EQ(runs[1].labelX, (373 + 61 - 18) / 2);
  EXPECT_EQ(runs[2].markX, 373);
  EXPECT_EQ(runs[2].label, "Mar");
  EXPECT_EQ(runs[2].labelX, (431 + 373 - 18) / 2);
}

TEST(MonthRuns, NamesMonthsByThreeLettersOnlyWhenEachGetsMoreThan28Pixels) {
  const PriceStore store = threeMonthRange();
  const GraphModel model = calculateGraph(store, FlatMarket, marketRequest(1));
  const GraphScale scale(model, 441, 300);
  // 441 div the month count: 12 -> 36, 15 -> 29, 16 -> 27, 24 -> 18; a count the spin
  // edit cannot hold counts as 12.
  const std::pair<int, const char*> cases[] = {{12, "Feb"}, {15, "Feb"}, {16, "F"}, {24, "F"}, {0, "Feb"}, {99, "Feb"}};
  // Only run 1, February, is checked: three letters at 12 and 15 months, its initial alone at 16
  // and 24.
  for (const auto& [count, label] : cases)
    EXPECT_EQ(monthRuns(store, model, scale, count, sixPixelsALetter)[1].label, label) << count;
}

TEST(MonthRuns, BeginAtTheRangeStartWhateverTheShareShows) {
  const PriceStore store = oneShare(100, 470);
  const GraphModel model = calculateGraph(store, {}, shareRequest(6));
  // The share's first price falls inside the range, yet the runs below still start at the range
  // start's x, 42.
  ASSERT_EQ(model.series.FirstShownDay, 470);
  const GraphScale scale(model, 441, 300);
  const std::vector<MonthRun> runs = monthRuns(store, model, scale, 6, sixPixelsALetter);
  // 125 weekdays from 20 September 2004 to 11 March 2005 touch seven months.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(runs.front().label, "Sep");
  EXPECT_EQ(runs.front().markX, 42);
  EXPECT_EQ(runs.back().label, "Mar");
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_GT(runs[i].markX, runs[i - 1].markX);
}

// Letters as wide as in the window's 8-point sans: M the widest, J the narrowest, so that
// at some widths some months' letters fit their run and others do not.
int sansWidth(const std::string& text) {
  int width = 0;
  for (const char letter : text) width += letter == 'M' ? 9 : letter == 'J' ? 5 : letter == 'F' ? 7 : 8;
  return width;
}

// Month labels at every width: each centred in its own month's run, clear of both marks;
// the whole months labelled every `step`th month with none left out in between, and the
// partial months at the ends labelled only in that rhythm.
TEST(MonthRuns, LabelEveryMonthOrARegularSubsetThatFits) {
  const PriceStore store = datedMarket();  // 500 weekdays up to 11 March 2005
  const struct {
    const char* label;
    int months, width;
    const char* labels;  // the runs' labels, "-" for a run without one
    int step;
  } cases[] = {
      {"wide, 12 months: every month by name, the first month's part too narrow for it", 12, 1000,
       "- Apr May Jun Jul Aug Sep Oct Nov Dec Jan Feb Mar", 1},
      {"the design width, 24 months: every month's letter", 24, 455, "- M J J A S O N D J F M A M J J A S O N D J F -",
       1},
      {"the narrowest window, 24 months: every 3rd month", 24, 334, "- - J - - S - - D - - M - - J - - S - - D - - -",
       3},
      {"narrower, 24 months: every 6th month", 24, 250, "- - - J - - - - - J - - - - - J - - - - - J - -", 6},
      {"narrow, 12 months: every 2nd month", 12, 200, "- A - J - A - O - D - F -", 2},
      {"narrower, 12 months: every 4th month", 12, 180, "- - - - J - - - N - - - -", 4},
      {"narrower still, 12 months: one month a year", 12, 150, "- - - - - - - - - - J - -", 12},
      {"too narrow for any letter", 24, 150, "- - - - - - - - - - - - - - - - - - - - - - - -", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const GraphModel model = calculateGraph(store, FlatMarket, marketRequest(c.months));
    const GraphScale scale(model, c.width, 200);
    const std::vector<MonthRun> runs = monthRuns(store, model, scale, c.months, sansWidth);
    std::string labels;
    // Joins the runs' labels with spaces, with a dash for an unlabelled run, so one check compares
    // them all with the expected string.
    for (const MonthRun& run : runs) labels += (labels.empty() ? "" : " ") + (run.label.empty() ? "-" : run.label);
    EXPECT_EQ(labels, c.labels);

    std::vector<std::size_t> labelled;  // the whole months with a label
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const MonthRun& run = runs[i];
      // Each run ends at the next run's mark; the last one ends at the right margin.
      EXPECT_EQ(run.endX, i + 1 < runs.size() ? runs[i + 1].markX : c.width - GraphRightMargin);
      if (run.label.empty()) continue;
      const int width = sansWidth(run.label);
      EXPECT_EQ(run.labelX, (run.markX + run.endX - width) / 2) << run.label;
      // A label keeps MonthLabelClearance away from its own mark, with one more pixel counted on
      // the left, and away from the run's end.
      EXPECT_GE(run.labelX - run.markX - 1, MonthLabelClearance) << run.label;
      EXPECT_GE(run.endX - run.labelX - width, MonthLabelClearance) << run.label;
      // Only the runs between the first and the last count as whole months.
      if (i > 0 && i + 1 < runs.size()) labelled.push_back(i);
    }
    if (c.step == 0) {
      EXPECT_TRUE(labelled.empty());
      continue;
    }
    if (labelled.empty()) {
      ADD_FAILURE() << "no whole month labelled";
      continue;
    }
    // The gaps before the first and after the last labelled whole month are shorter than a step,
    // and consecutive labels are exactly one step apart.
    EXPECT_LT(labelled.front() - 1, std::size_t(c.step));               // no gap before the first
    EXPECT_LT(runs.size() - 2 - labelled.back(), std::size_t(c.step));  // nor after the last
    for (std::size_t k = 1; k < labelled.size(); ++k) EXPECT_EQ(labelled[k] - labelled[k - 1], std::size_t(c.step));
    for (std::size_t i : {std::size_t(0), runs.size() - 1}) {  // the ends keep the rhythm
      if (!runs[i].label.empty()) {
        // Adding 12 keeps the difference non-negative before the modulo, e.g. months 1 and 10 with
        // step 3 give (1 − 10 + 12) % 3 = 0.
        EXPECT_EQ((runs[i].month - runs[labelled.front()].month + 12) % c.step, 0);
      }
    }
  }
}

TEST(GraphTip, FindsTheDayUnderThePointerInsideThePlotArea) {
  PriceStore store = oneShare(123.5);
  const GraphModel twelve = calculateGraph(store, {}, shareRequest(12));
  const GraphModel one = calculateGraph(store, {}, shareRequest(1));
  struct Case {
    const char* label;
    const GraphModel& model;
    int width, x, y;
    int day;  // -1: no tip
  };
  const int H = 300;
  // At 12 months the pixels from 42 to 431 cover 250 columns at about 1.556 each, so x 430 is
  // 249.36 → 249 and x 100 is 37.28 → 37 columns past 250; y only decides whether there is a tip
  // at all.
  const Case cases[] = {
      {"the axis: the range start", twelve, 441, 42, 100, 250},
      {"W - 11, 12 months: 249.36 -> 249", twelve, 441, 430, 100, 499},
      {"W - 11, 1 month: 19.95 -> 20, past the range", one, 441, 430, 100, -1},
      {"0.5 -> 0", one, 92, 43, 100, 480},  // 40 pixels for 20 columns
      {"1.5 -> 2", one, 92, 45, 100, 482},
      {"left of the axis", twelve, 441, 41, 100, -1},
      {"on the right margin", twelve, 441, 431, 100, -1},
      {"top edge", twelve, 441, 100, 0, -1},
      {"just below the top edge", twelve, 441, 100, 1, 250 + 37},
      {"bottom two rows", twelve, 441, 100, H - 2, -1},
      {"just above them", twelve, 441, 100, H - 3, 250 + 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Expects no value outside the plot area or past the range, and otherwise the day under the
    // pointer.
    const auto tip = graphTip(store, c.model, c.width, H, c.x, c.y);
    ASSERT_EQ(tip.has_value(), c.day >= 0);
    if (tip) {
      EXPECT_EQ(tip->day, c.day);
    }
  }
}

TEST(GraphTip, ShowsTheDateAndTheValueOrADashBeforeTheLoadedDays) {
  PriceStore store = oneShare(123.5, 495);  // first priced on Monday 7 March 2005
  const GraphModel share = calculateGraph(store, {}, shareRequest(1));
  const GraphScale scale(share, 441, 300);
  // The share is loaded only from 495, its first price, so 494 shows a dash even though it lies
  // inside the range.
  EXPECT_EQ(graphTip(store, share, 441, 300, scale.dayToX(495), 50)->text, "7-Mar-2005: 123\xBD");
  EXPECT_EQ(graphTip(store, share, 441, 300, scale.dayToX(494), 50)->text, "4-Mar-2005: -");

  std::vector<float> market(DayCount, 101.3f);
  const GraphModel average = calculateGraph(store, market, marketRequest(1));
  // x 42 is the range start, column 480, which the weekday dates put on Monday 14 February 2005.
  EXPECT_EQ(graphTip(store, average, 441, 300, 42, 50)->text, "14-Feb-2005: 101\xBC");
}

TEST(GraphTitle, NamesTheShareWithItsChangeAndLatestPrice) {
  struct Case {
    const char* label;
    std::string name;
    double previous, latest;
    bool delisted;
    std::string title;
  };
  // The padded name is trimmed. The change is (latest − previous) / previous in percent with
  // halves rounded to even, so 2.5 → 2 and −1.5 → −2. No previous price gives 0%, and a missing
  // latest price or a delisted share replaces the whole bracket.
  const Case cases[] = {
      {"a rise", "ACME     ", 100.5, 105.5, false, "ACME (+5% @ 105\xBDp)"},
      {"a fall has its own minus", "ACME", 100, 95, false, "ACME (-5% @ 95p)"},
      {"no change, no sign", "ACME", 100, 100, false, "ACME (0% @ 100p)"},
      {"102.5 rounds to even", "ACME", 100, 102.5, false, "ACME (+2% @ 102\xBDp)"},
      {"98.5 rounds to even", "ACME", 100, 98.5, false, "ACME (-2% @ 98\xBDp)"},
      {"no price the day before", "ACME", 0, 200, false, "ACME (0% @ 200p)"},
      {"no price on the latest day", "ACME", 100, 0, false, "ACME (Delisted?)"},
      {"a delisted share", "OLD", 100, 100, true, "OLD (Delisted?)"},
      {"an ampersand stands as it is", "A&B", 100, 105, false, "A&B (+5% @ 105p)"},
      {"in both forms", "A&B      ", 100, 0, false, "A&B (Delisted?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PriceStore store = oneShare(100, 0, c.name);
    // Only the last two columns decide the title; every other column stays at 100.
    store.row(0)[DayCount - 2] = stored(c.previous);
    store.row(0)[DayCount - 1] = stored(c.latest);
    // A DelistedCount of 1 is expected to mark this store's only share, slot 0, as delisted.
    store.DelistedCount = c.delisted ? 1 : 0;
    EXPECT_EQ(graphTitle(store, {}, false, 0, shareName(store, 0)), c.title);
  }
}

TEST(GraphTitle, GivesTheMarketAverageItsRoundedChange) {
  struct Case {
    float previous, latest;
    const char* title;
  };
  // The market change is rounded as well, 2.5% → 2%, and shows no price after it; a previous value
  // of 0 gives 0%.
  const Case cases[] = {{100, 102, "AllShareAvg (+2%)"},
                        {100, 102.5f, "AllShareAvg (+2%)"},
                        {200, 190, "AllShareAvg (-5%)"},
                        {100, 100.4f, "AllShareAvg (0%)"},
                        {0, 100, "AllShareAvg (0%)"}};  // nothing to compare with
  const PriceStore store = oneShare(100);
  for (const Case& c : cases) {
    std::vector<float> market(DayCount, c.previous);
    market.back() = c.latest;
    EXPECT_EQ(graphTitle(store, market, true, 0, shareName(store, 0)), c.title) << c.latest;
  }
}

TEST(PriceRow, ShowsTheDateAndThePriceOrTheMarketAverage) {
  PriceStore store = oneShare(123.5, 495);
  std::vector<float> market(DayCount, 99.9f);
  // The date is written day/month/two-digit year without leading zeros; the market average 99.9
  // rounds to 100 even on a day the share has no price.
  EXPECT_EQ(priceRowDate(store, 495), "7/3/05");
  EXPECT_EQ(priceRowValue(store, market, false, 0, 495), "123\xBD");
  EXPECT_EQ(priceRowValue(store, market, false, 0, 494), "-");
  EXPECT_EQ(priceRowValue(store, market, true, 0, 494), "100");
}

}  // namespace
}  // namespace tarnwick
