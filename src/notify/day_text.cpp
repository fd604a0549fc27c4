#include "notify/day_text.h"

#include <QDate>

#include "core/store/price_text.h"

namespace tarnwick::notify {

QString dayText(MarketDate day) {
  const CalendarDate date = marketDateParts(day);
  // Qt 6 writes the names of a format string in English (the C locale).
  return QDate(date.year, date.month, date.day).toString(u"ddd d MMM yyyy");
}

}  // namespace tarnwick::notify
