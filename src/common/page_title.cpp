#include "common/page_title.h"

#include <QFont>
#include <QLabel>
#include <QString>

namespace corvantis {

QLabel* PageTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setObjectName(QStringLiteral("pageTitle"));
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  title->setFont(big);
  return title;
}

}  // namespace corvantis
