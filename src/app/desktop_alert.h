#pragma once

#include <QFrame>
#include <QStringList>
#include <QTimer>

class QLabel;

namespace corvantis {

// A small notice in the bottom right corner of the screen that tells the user
// something while the window sits in the tray. It hides by itself after a while,
// or when clicked. It holds a list of messages and shows the last one.
class DesktopAlert : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kShowMilliseconds = 8000;

  explicit DesktopAlert(QWidget* parent = nullptr);

  void ClearMessages();
  void AddMessage(const QString& text);
  const QStringList& Messages() const { return messages_; }
  // Shows the alert in the corner of the screen and starts its hiding timer.
  void ShowAlert();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QStringList messages_;
  QLabel* title_;
  QLabel* text_;
  QTimer hideTimer_;
};

}  // namespace corvantis
