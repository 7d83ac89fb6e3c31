// The large bold caption at the top of each page of the main window.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace corvantis {

QLabel* PageTitle(const QString& text, QWidget* parent);

}  // namespace corvantis
