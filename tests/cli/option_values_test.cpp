// The option values every program reads alike: whole numbers within a range, ISO dates
// within a range, hosts, ports and HOST:PORT; and the two forms of a usage error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/option_values.h"
#include "cli/usage.h"

namespace tarnwick::cli {
namespace {

// The reason `read` gives for refusing; empty when it takes the value.
template <class Read>
std::string refusal(Read read) {
  // Only a UsageError is caught here; any other exception passes out to the test, and a read that
  // returns normally yields an empty reason.
  try {
    read();
  } catch (const UsageError& error) {
    return error.reason;
  }
  return "";
}

// Each case passes through wholeNumberValue with the bounds 1 and 499. Leading zeros are accepted
// ("007" gives 7), while a sign, a space, a decimal point, hex and overflow are all refused with
// the same message.
TEST(OptionValues, WholeNumbersAreDigitsWithinTheRange) {
  struct Case {
    std::string value;
    int number;  // when taken
    std::string reason;
  };
  const Case cases[] = {
      {"1", 1, ""},
      {"499", 499, ""},
      {"007", 7, ""},
      {"0", 0, "--avg1 wants a whole number from 1 to 499, not \"0\""},
      {"500", 0, "--avg1 wants a whole number from 1 to 499, not \"500\""},
      {"", 0, "--avg1 wants a whole number from 1 to 499, not \"\""},
      {"+5", 0, "--avg1 wants a whole number from 1 to 499, not \"+5\""},
      {"-5", 0, "--avg1 wants a whole number from 1 to 499, not \"-5\""},
      {" 5", 0, "--avg1 wants a whole number from 1 to 499, not \" 5\""},
      {"5 ", 0, "--avg1 wants a whole number from 1 to 499, not \"5 \""},
      {"5.0", 0, "--avg1 wants a whole number from 1 to 499, not \"5.0\""},
      {"0x10", 0, "--avg1 wants a whole number from 1 to 499, not \"0x10\""},
      // Past 64 bits and past int: refused, not wrapped into the range.
      {"18446744073709551617", 0, "--avg1 wants a whole number from 1 to 499, not \"18446744073709551617\""},
      {"4294967297", 0, "--avg1 wants a whole number from 1 to 499, not \"4294967297\""},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(given.value);
    // The value starts at -1, so an accepted read that never stored its result shows up as a
    // mismatch rather than passing by chance.
    int read = -1;
    EXPECT_EQ(refusal([&] { read = wholeNumberValue("--avg1", given.value, 1, 499); }), given.reason);
    // The number is compared only for accepted cases, because on a refusal the lambda throws
    // before it assigns `read`.
    if (given.reason.empty()) {
      EXPECT_EQ(read, given.number);
    }
  }
  // The fifth argument replaces "a whole number" in the message with its own noun. Here 65536 is
  // one past the upper bound.
  EXPECT_EQ(refusal([] { wholeNumberValue("--port", "65536", 0, 65535, "a port"); }),
            "--port wants a port from 0 to 65535, not \"65536\"");
  // With no bounds given, the whole unsigned 64-bit range is accepted. 2^64 - 1 passes, while 2^64
  // is refused with a message that names no range.
  EXPECT_EQ(wholeNumberValue("--seed", "18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(refusal([] { wholeNumberValue("--seed", "18446744073709551616"); }),
            "--seed wants a whole number, not \"18446744073709551616\"");
}

TEST(OptionValues, DatesAreRealIsoDatesWithinTheRange) {
  // These bounds apply to every case below. "2024-02-29" is accepted because 2024 is a leap year,
  // but "2023-02-29" gets the format message, not the range message.
  const CalendarDate first{2000, 1, 1}, last{2099, 12, 31};
  struct Case {
    std::string value;
    std::string reason;
  };
  const Case cases[] = {
      {"2000-01-01", ""},
      {"2099-12-31", ""},
      {"2024-02-29", ""},
      {"2023-02-29", "--date wants a date as YYYY-MM-DD, not \"2023-02-29\""},
      {"2024-3-01", "--date wants a date as YYYY-MM-DD, not \"2024-3-01\""},
      {"20240301", "--date wants a date as YYYY-MM-DD, not \"20240301\""},
      {"", "--date wants a date as YYYY-MM-DD, not \"\""},
      {"1999-12-31", "--date wants a date from 2000-01-01 to 2099-12-31, not \"1999-12-31\""},
      {"2100-01-01", "--date wants a date from 2000-01-01 to 2099-12-31, not \"2100-01-01\""},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(given.value);
    // Only the reason is checked here; the date an accepted value produces is not compared.
    EXPECT_EQ(refusal([&] { isoDateValue("--date", given.value, first, last); }), given.reason);
  }
  // With no bounds given, a day before the range used above is accepted and comes back as its
  // CalendarDate.
  EXPECT_EQ(isoDateValue("--today", "1999-12-31"), (CalendarDate{1999, 12, 31}));
}

// Each text is judged as a host and as a port, and no case is both. "0" and "65536" both fail as
// ports, so a bare port here runs from 1 to 65535. A 63-letter label is accepted, and 64 letters
// is refused.
TEST(OptionValues, HostsAndPorts) {
  struct Case {
    std::string text;
    bool host, port;
  };
  const Case cases[] = {
      {"prices.example.org", true, false},
      {"localhost", true, false},
      {"192.168.1.20", true, false},
      {"::1", true, false},
      {"fe80::1%eth0", true, false},
      {"8080", false, true},
      {"1", false, true},
      {"65535", false, true},
      {"0", false, false},
      {"65536", false, false},
      {"300.1.1.1", false, false},
      {"1.2.3", false, false},
      // A leading zero reads as octal to some and as decimal to others.
      {"010.0.0.1", false, false},
      {"price server", false, false},
      {"-prices.org", false, false},
      {"prices-.org", false, false},
      {"prices..org", false, false},
      {"prices.org.", false, false},
      {"", false, false},
      {"http://prices.org", false, false},
      {"+80", false, false},
      {"fe80::1%", false, false},
      {std::string(64, 'a') + ".org", false, false},
      {std::string(63, 'a') + ".org", true, false},
  };
  for (const auto& [text, host, port] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(isHostOrAddress(text), host);
    EXPECT_EQ(portNumber(text).has_value(), port);
  }
}

// An accepted value must come back from endpointText exactly as it was typed. For example, {"::1",
// 7070} is written as "[::1]:7070", with brackets restored around the IPv6 address.
TEST(OptionValues, HostAndPortReadAndWrittenBack) {
  struct Case {
    std::string value;
    HostAndPort read;  // when taken
    std::string reason;
  };
  const Case cases[] = {
      {"127.0.0.1:7070", {"127.0.0.1", 7070}, ""},
      {"prices.example.org:80", {"prices.example.org", 80}, ""},
      {"[::1]:7070", {"::1", 7070}, ""},
      {"[fe80::1%eth0]:80", {"fe80::1%eth0", 80}, ""},
      {"127.0.0.1", {}, "--server wants HOST:PORT, not \"127.0.0.1\": there is no \":PORT\""},
      {":7070", {}, "--server wants HOST:PORT, not \":7070\": there is no host before the colon"},
      {"[]:7070", {}, "--server wants HOST:PORT, not \"[]:7070\": there is no host before the colon"},
      {"localhost:", {}, "--server wants HOST:PORT, not \"localhost:\": the port must be a number from 1 to 65535"},
      {"::1:7070", {}, "--server wants HOST:PORT, not \"::1:7070\": an IPv6 address goes in brackets, as in [::1]:7070"},
      {"price server:80",
       {},
       "--server wants HOST:PORT, not \"price server:80\": \"price server\" is not a host name or an IP address"},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(given.value);
    HostAndPort got;
    EXPECT_EQ(refusal([&] { got = hostAndPortValue("--server", given.value); }), given.reason);
    // Refused cases stop here, because `got` was never assigned and still holds its default value.
    if (!given.reason.empty()) continue;
    EXPECT_EQ(got, given.read);
    EXPECT_EQ(endpointText(got.host, got.port), given.value);
  }
}

// Both forms return ExitUsage. WithUsage follows the reason with a blank line and the usage text,
// while OneLine points to --help on the same line.
TEST(UsageErrors, PrintTheUsageOrPointToIt) {
  struct Case {
    UsageErrorForm form;
    std::string printed;
  };
  const Case cases[] = {
      {UsageErrorForm::WithUsage, "tarnwick-x: no FOLDER given\n\nusage: tarnwick-x FOLDER\n"},
      {UsageErrorForm::OneLine, "tarnwick-x: no FOLDER given (see tarnwick-x --help)\n"},
  };
  for (const auto& [form, printed] : cases) {
    std::ostringstream err;
    // The braced argument gives the program name, the usage text and the form, in that order. The
    // reason is passed separately.
    EXPECT_EQ(printUsageError(err, {"tarnwick-x", "usage: tarnwick-x FOLDER\n", form}, "no FOLDER given"), ExitUsage);
    EXPECT_EQ(err.str(), printed);
  }
}

}  // namespace
}  // namespace tarnwick::cli
