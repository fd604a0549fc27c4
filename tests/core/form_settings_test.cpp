/*
 * Packs FormSettings fields into five 32-bit words and back: defaults, size, flags and two colour
 * words. The tests pin the bit positions, check that every field survives a round trip, and check
 * that an oversized value is masked to its own field. Unpacking pulls stored values back into
 * their allowed ranges.
 */
#include "core/settings/form_settings.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(FormSettings, ReadsTheDocumentedExamples) {
  FormSettings s;
  // Bit 0 holds maximised, bits 1 to 9 average1, bits 10 to 18 average2, bits 19 to 25 crossing
  // and bits 26 to 30 months.
  unpackDefaults(1 + (50 << 1) + (200 << 10) + (5 << 19) + (12u << 26), s);
  EXPECT_TRUE(s.maximised);
  EXPECT_EQ(s.average1, 50);
  EXPECT_EQ(s.average2, 200);
  EXPECT_EQ(s.crossing, 5);
  EXPECT_EQ(s.months, 12);

  // Scope sits in the low bits, simple at bit 6, and highLow from bit 7 up.
  unpackFlags(2 + 64 + (3 << 7), s);
  EXPECT_EQ(s.scope, 2);
  EXPECT_TRUE(s.simple);
  EXPECT_EQ(s.highLow, 3);
  EXPECT_FALSE(s.rising || s.falling || s.recentCrossing || s.showGrid);

  // Height is in the high 16 bits and width in the low 16.
  unpackXy(700u << 16 | 1000u, s);
  EXPECT_EQ(s.width, 1000);
  EXPECT_EQ(s.height, 700);
}

TEST(FormSettings, EveryFieldRoundTrips) {
  FormSettings s;
  s.maximised = true;
  s.average1 = 499;
  s.average2 = 1;
  s.crossing = 99;
  s.months = 24;
  s.width = 65535;
  s.height = 726;
  s.scope = 1;
  s.rising = s.falling = true;
  s.recentCrossing = s.showGrid = s.simple = false;
  s.highLow = 99;
  s.percentDiff = 99;
  s.priceWithin = true;
  s.average1Colour = 0x123456;
  s.highLowMonths = 1;
  s.average2Colour = 0xFEDCBA;

  FormSettings back;
  unpackDefaults(packDefaults(s), back);
  unpackXy(packXy(s), back);
  unpackFlags(packFlags(s), back);
  unpackColour1(packColour1(s), back);
  unpackColour2(packColour2(s), back);
  EXPECT_EQ(back, s);
  // Bit 31 of the defaults word and the top three bits of the second colour word stay clear.
  EXPECT_EQ(packDefaults(s) >> 31, 0u);
  EXPECT_EQ(packColour2(s) >> 29, 0u);
}

TEST(FormSettings, DefaultsPackToTheFormValues) {
  const FormSettings s;
  EXPECT_EQ(packDefaults(s), (28u << 1) | (87u << 10) | (1u << 19) | (24u << 26));
  EXPECT_EQ(packFlags(s), (1u << 4) | (1u << 5) | (1u << 6));
  // In the first colour word the colour starts at bit 8; the default's low byte is zero.
  EXPECT_EQ(packColour1(s), 0x0000FFu << 8);
  // The second colour word keeps highLowMonths, 24 by default, in the low five bits and the colour
  // from bit 5.
  EXPECT_EQ(packColour2(s), 24u | (0xFF0000u << 5));
}

TEST(FormSettings, OversizedValuesDoNotSpillIntoTheNextField) {
  FormSettings s;
  s.average1 = 600;      // 10 bits in a 9-bit field
  s.crossing = 200;      // 8 bits in a 7-bit field
  s.highLow = 150;       // beyond 7 bits
  s.percentDiff = 130;   // beyond 7 bits, next to the "Price within" bit
  s.highLowMonths = 40;  // beyond 5 bits, next to the colour
  FormSettings back;
  unpackDefaults(packDefaults(s), back);
  unpackFlags(packFlags(s), back);
  unpackColour1(packColour1(s), back);
  unpackColour2(packColour2(s), back);
  // The neighbouring fields still hold their defaults, so no masked value spilled over.
  EXPECT_EQ(back.average2, 87);
  EXPECT_EQ(back.months, 24);
  EXPECT_FALSE(back.priceWithin);
  EXPECT_EQ(back.average1Colour, DefaultAverage1Colour);
  EXPECT_EQ(back.average2Colour, DefaultAverage2Colour);
  // With highLow masked to seven bits, the flags word stays below bit 14.
  EXPECT_EQ(packFlags(s) >> 14, 0u);
}

TEST(FormSettings, StoredValuesBeyondTheSpinBoundsTakeTheNearerBound) {
  FormSettings s;
  // Zero in every field is raised to the lower bound 1.
  unpackDefaults(0, s);
  EXPECT_EQ(s.average1, 1);
  EXPECT_EQ(s.average2, 1);
  EXPECT_EQ(s.crossing, 1);
  EXPECT_EQ(s.months, 1);
  // All ones in the average1 and months fields are cut to 499 and 24.
  unpackDefaults((511u << 1) | (31u << 26), s);
  EXPECT_EQ(s.average1, 499);
  EXPECT_EQ(s.months, 24);
  // Scope 3 is past the end of the list, and highLow 127 is cut to 99.
  unpackFlags(3 | (127u << 7), s);
  EXPECT_EQ(s.scope, 0) << "an item index beyond the list leaves the scope alone";
  EXPECT_EQ(s.highLow, 99);
  unpackColour2(0, s);
  EXPECT_EQ(s.highLowMonths, 1);
}

}  // namespace
}  // namespace tarnwick
