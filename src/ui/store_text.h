// The store keeps single-byte Windows-1252 text; the widgets show QString. These convert
// at the boundary between the two, through the conversion the tools use as well, so that
// a name shows the same characters in the window and in their output.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/windows1252.h"

namespace tarnwick {

inline QString toQt(std::string_view text) { return QString::fromStdString(windows1252ToUtf8(text)); }

inline QStringList toQt(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(qsizetype(texts.size()));
  for (const auto& text : texts) list << toQt(text);
  return list;
}

// A character Windows-1252 lacks becomes '?'.
inline std::string toStore(const QString& text) { return utf8ToWindows1252Substituting(text.toStdString(), '?'); }

}  // namespace tarnwick
