/*
 * Checks one mail address bound for sendmail and returns the first problem found, as a sentence
 * for a person, or nullopt. The checks run from the broadest to the exact form: empty, leading
 * dash, spaces or control characters, lists, angle brackets, length, then the single "@". This way
 * the message names the most basic fault. The part before "@" and the part after it are then each
 * held to a narrow ASCII set.
 */
#include "notify/mail_address.h"

#include <QStringList>
#include <algorithm>

namespace tarnwick::notify {

namespace {

bool isAsciiLetterOrDigit(QChar c) {
  // Explicit ranges keep this to ASCII; QChar's own letter tests would also accept letters outside
  // it.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isLocalPart(const QString& local) {
  // "a.b+c" passes, while ".a", "a." and "a..b" fail. An empty local part, as in "@example.com",
  // fails too.
  return !local.isEmpty() && local.size() <= 64 && !local.startsWith(u'.') && !local.endsWith(u'.') &&
         !local.contains(QStringLiteral("..")) && std::all_of(local.begin(), local.end(), [](QChar c) {
           return isAsciiLetterOrDigit(c) || c == u'.' || c == u'_' || c == u'+' || c == u'-';
         });
}

bool isDomainName(const QString& domain) {
  // An empty domain or a trailing dot yields an empty label and fails. A single label such as
  // "localhost" passes.
  const QStringList labels = domain.split(u'.');
  return std::all_of(labels.begin(), labels.end(), [](const QString& label) {
    return !label.isEmpty() && label.size() <= 63 && !label.startsWith(u'-') && !label.endsWith(u'-') &&
           std::all_of(label.begin(), label.end(), [](QChar c) { return isAsciiLetterOrDigit(c) || c == u'-'; });
  });
}

}  // namespace

std::optional<QString> mailAddressProblem(const QString& address) {
  if (address.isEmpty()) return QStringLiteral("no mail address given");
  if (address.startsWith(u'-'))
    return QStringLiteral("the mail address starts with \"-\", which sendmail would take for an option");
  if (std::any_of(address.begin(), address.end(),
                  [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }))
    return QStringLiteral("the mail address holds a space, a line break or another control character");
  if (address.contains(u',') || address.contains(u';')) return QStringLiteral("give one mail address, not a list");
  if (address.contains(u'<') || address.contains(u'>'))
    return QStringLiteral("give the bare mail address, such as ann@example.com, without a name or angle brackets");
  // Counted on the whole address after the earlier checks.
  if (address.size() > 254) return QStringLiteral("the mail address is longer than 254 characters");
  const qsizetype at = address.indexOf(u'@');
  // The second search starts past the first "@", so "a@b@c" is refused as well as "abc".
  if (at < 0 || address.indexOf(u'@', at + 1) >= 0)
    return QStringLiteral("the mail address is not of the form name@example.com: it needs exactly one \"@\"");
  if (!isLocalPart(address.left(at)))
    return QStringLiteral(
        "the mail address's part before \"@\" may hold only letters, digits and . _ + - (up to 64, no dot at either "
        "end, no two dots together)");
  // For "ann@" this is empty, which isDomainName rejects.
  if (!isDomainName(address.mid(at + 1)))
    return QStringLiteral("the mail address's part after \"@\" is not a domain name such as example.com");
  return std::nullopt;
}

}  // namespace tarnwick::notify
