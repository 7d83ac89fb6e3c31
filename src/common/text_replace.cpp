/*
 * Plain substring replacement into a new string, by hand over bytes for std text and through
 * QString for Qt text.
 */
#include "common/text_replace.h"

namespace corvantis {

std::string ReplaceAll(std::string_view text, std::string_view oldPart, std::string_view newPart) {
  // find() matches an empty part without moving on, so the loop would never end.
  if (oldPart.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(oldPart); at != std::string_view::npos;
       at = text.find(oldPart, from)) {
    result.append(text.substr(from, at - from));
    result.append(newPart);
    from = at + oldPart.size();
  }
  // After a match at the very end this appends an empty tail.
  result.append(text.substr(from));
  return result;
}

QString ReplaceAll(const QString& text, const QString& oldPart, const QString& newPart) {
  if (oldPart.isEmpty()) return text;
  QString result = text;
  // QString::replace scans left to right and skips over what it inserted.
  return result.replace(oldPart, newPart, Qt::CaseSensitive);
}

}  // namespace corvantis
