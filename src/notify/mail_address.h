// The one check of a mail address given from outside (a command line, a setting) before
// it goes into a message's To: header and onto sendmail's command line: only a plain
// local@domain address passes, so that it can neither add a header nor a recipient nor
// become one of sendmail's options.
#pragma once

#include <QString>
#include <optional>

namespace tarnwick::notify {

// nullopt for a plain address such as ann.b+tarnwick@mail.example.co.uk: a part before
// the "@" of letters, digits and . _ + - (no dot at either end, no two together, up to
// 64 characters), a domain of dot-separated names of letters, digits and - (none starting
// or ending with -), 254 characters in all. Else what is wrong with it, for a person.
std::optional<QString> mailAddressProblem(const QString& address);

}  // namespace tarnwick::notify
