#pragma once

#include <QTimer>
#include <QWidget>

namespace corvantis {

// Status panel that shows the name of the loaded medium, or a busy animation
// while the drive becomes ready. The animation's timer runs only while it is
// shown.
class MediaNamePanel : public QWidget {
  Q_OBJECT
 public:
  enum class Style { Text, Animation };

  explicit MediaNamePanel(QWidget* parent = nullptr);

  void SetText(const QString& text);  // switches to the text style
  const QString& Text() const { return text_; }
  Style CurrentStyle() const { return style_; }
  void SetStyle(Style style);
  void StartAnimation();
  void StopAnimation();
  bool Animating() const { return timer_.isActive(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Style style_ = Style::Text;
  QTimer timer_;
  int step_ = 0;
};

}  // namespace corvantis
