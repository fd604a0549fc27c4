// Lines of alerts.txt or alerts.log named for a person by their numbers: "3, 7, 12".
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tarnwick {

inline QString lineNumbersText(const std::vector<int>& numbers) {
  QStringList texts;
  for (const int number : numbers) texts << QString::number(number);
  return texts.join(", ");
}

}  // namespace tarnwick
