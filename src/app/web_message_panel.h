#pragma once

#include <QFrame>
#include <QPoint>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace corvantis {

// The panel in which the update check writes its progress, line by line. The
// user moves it by dragging it with the left mouse button and closes it with
// its "X" button.
class WebMessagePanel : public QFrame {
  Q_OBJECT
 public:
  explicit WebMessagePanel(QWidget* parent = nullptr);

  // The text of the panel, made when first needed (most starts never check).
  QPlainTextEdit* Memo();
  void AddLine(const QString& line);
  // Replaces the last line (a new one when the panel is empty).
  void ReplaceLastLine(const QString& line);

 signals:
  void CloseClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* close_;
  QVBoxLayout* layout_ = nullptr;
  bool dragging_ = false;
  QPoint grab_;  // where the panel was grabbed, in its own coordinates
};

}  // namespace corvantis
