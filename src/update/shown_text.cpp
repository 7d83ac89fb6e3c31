#include "update/shown_text.h"

namespace corvantis {

bool IsControlCharacter(QChar c) {
  const char16_t u = c.unicode();
  return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool IsBidiControl(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString ShownText(const QString& text) {
  QString shown = text;
  for (QChar& c : shown) {
    if (IsControlCharacter(c) || IsBidiControl(c)) c = u'?';
  }
  return shown;
}

}  // namespace corvantis
