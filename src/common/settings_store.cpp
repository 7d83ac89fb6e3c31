#include "common/settings_store.h"

#include <QStringList>

namespace corvantis {

QString NormalizeKeyPath(const QString& keyPath) {
  return keyPath.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

bool SameSettingsName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace corvantis
