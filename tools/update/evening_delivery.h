// What reaches the investor once the evening is judged: the desktop notification of the
// alerts that fired (--notify), and the evening report mailed through sendmail (--mail).
// Neither fails the run for want of a session bus; a mail that sendmail would not take
// does, as the investor asked for it.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "tools/update/after_days.h"
#include "tools/update/update_lines.h"

namespace tarnwick::update {

// The setting that names the sendmail to run, for a mail system that keeps it elsewhere;
// unset for the system's own.
inline constexpr const char* SendmailSetting = "Sendmail";

struct Delivery {
  bool notify = false;                // --notify
  std::optional<std::string> mailTo;  // --mail, a checked address; needs a report
  QString sendmail;                   // the sendmail to run; empty for the system's
};

// Sends what `delivery` asks for of the evening `done` ended on `latestDay`, a line for
// each outcome; false when the mail was asked for and not sent.
bool deliverEvening(const EveningDone& done, MarketDate latestDay, const Delivery& delivery, const Lines& line);

}  // namespace tarnwick::update
