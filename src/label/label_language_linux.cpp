#include "label/label_language.h"

#include <QLocale>

namespace corvantis {

int UserLanguageIdentifier() {
  const QString name =
      MessagesLocaleName(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                         qEnvironmentVariable("LANG"));
  if (name.isEmpty() || name == u"C" || name == u"POSIX") return 0;
  return LanguageIdentifierForLocale(QLocale(name));
}

}  // namespace corvantis
