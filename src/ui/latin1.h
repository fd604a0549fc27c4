// The store keeps single-byte Windows-1252 text; the widgets show QString. These convert
// at the boundary between the two.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

inline QString toQt(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

inline QStringList toQt(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(qsizetype(texts.size()));
  for (const auto& text : texts) list << toQt(text);
  return list;
}

inline std::string toStore(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace tarnwick
