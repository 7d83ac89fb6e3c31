/*
 * Runs the dialog in which a user composes a disc label, sees it on a simulated disc and burns it.
 * Design changes end in a redraw request; a zero-interval timer folds these into one render, which
 * reads the controls into a design and draws the label over a cached disc background. ApplyDisc
 * takes in a disc and rebuilds the size choices that depend on it. A one-second timer drives the
 * disc watch, which reaches the editor through a view adapter. While cancelTag_ is 1 a burn is
 * running, and the watch and further burns stay out until WorkerDone clears it.
 */
#include "label/editor/glyphring_preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/message_boxes.h"
#include "common/settings_store.h"
#include "drive/atapi_device.h"
#include "label/disc_geometry.h"
#include "label/disc_preview.h"
#include "label/burn_image.h"
#include "label/editor/burn_runner.h"
#include "label/editor/glyphring_warning.h"
#include "label/label_disc_check.h"
#include "label/label_language.h"
#include "label/label_render.h"

namespace corvantis {

namespace {

// The side panel widths enter the status bar arithmetic in LayOutDiscPanel as well as the panels
// themselves, so both uses must share these constants.
constexpr int kLeftPanelWidth = 236;
constexpr int kRightPanelWidth = 236;
constexpr int kTopPanelHeight = 40;
constexpr int kBottomPanelHeight = 64;
constexpr int kMediaPanelWidth = 80;
// This is the last position of the zoom slider, not a factor of 5. trkZoomChange replaces it with
// a zoom computed from the disc panel's height.
constexpr int kZoomOptimized = 5;
const QString kRegistryKey = kGlyphringSettingsKey.toString();
const QString kFontNameValue = QStringLiteral("FontName");

// Decides the unit in SectorText: types 4 to 11, both ends included, are shown in MB and the
// others in GB.
bool IsCdr(std::int32_t mediaType) { return mediaType >= 4 && mediaType <= 11; }

// The small pictures of the toggle buttons.
QIcon ButtonIcon(char kind) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(14);
  switch (kind) {
    case 'B':
    case 'I':
    case 'U':
      font.setBold(kind == 'B');
      font.setItalic(kind == 'I');
      font.setUnderline(kind == 'U');
      painter.setFont(font);
      painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar::fromLatin1(kind)));
      break;
    case 'R':  // reverse video: a light letter on a dark square
      painter.fillRect(QRect(2, 2, 16, 16), Qt::black);
      font.setBold(true);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("A"));
      break;
    case 'C':  // the text around the whole circle
      painter.setPen(QPen(Qt::black, 2));
      painter.drawEllipse(QRectF(3, 3, 14, 14));
      break;
    case 'D':  // copies around the circle
      painter.setPen(QPen(Qt::gray, 1));
      painter.drawEllipse(QRectF(3, 3, 14, 14));
      painter.setBrush(Qt::black);
      for (QPointF at : {QPointF(10, 3), QPointF(16, 14), QPointF(4, 14)})
        painter.drawEllipse(at, 2.5, 2.5);
      break;
    case 'P':  // a picture
      painter.setPen(Qt::black);
      painter.drawRect(QRect(2, 4, 15, 12));
      painter.setBrush(Qt::black);
      painter.drawPolygon(QPolygon({QPoint(3, 15), QPoint(8, 8), QPoint(12, 13), QPoint(14, 11),
                                    QPoint(16, 15)}));
      break;
    default:
      break;
  }
  return QIcon(pixmap);
}

// The parent owns the button and deletes it. The object name lets the button be found with
// findChild.
QToolButton* ToggleButton(QWidget* parent, const char* name, char icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setCheckable(true);
  button->setIcon(ButtonIcon(icon));
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(28, 28);
  return button;
}

// The program's boxes and the notice dialog.
class StandardGlyphringPrompts final : public GlyphringPrompts {
 public:
  // The settings pointer is borrowed and may be null. Of these prompts only ShowNotice needs it.
  explicit StandardGlyphringPrompts(SettingsStore* settings) : settings_(settings) {}
  bool AskQuestion(const QString& text, QWidget* owner) override {
    return corvantis::AskQuestion(text, owner);
  }
  void ShowError(const QString& text, QWidget* owner) override {
    corvantis::ShowError(text, owner);
  }
  void ShowWarning(const QString& text, QWidget* owner) override {
    corvantis::ShowWarning(text, owner);
  }
  void ShowNotice(int kind, QWidget* owner) override {
    if (!settings_) return;  // nowhere to keep the "Informed" flag
    TGlyphringWarning notice(*settings_, owner);
    notice.SetKind(kind == 1 ? NoticeKind::CloseDisc : NoticeKind::CopyDisc);
    notice.exec();
  }
  QString OpenPicture(QWidget* owner) override {
    return QFileDialog::getOpenFileName(
        owner, QString(), QString(),
        QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff *.ico *.xpm *.pbm "
                       "*.pgm *.ppm);;All files (*)"));
  }

 private:
  SettingsStore* settings_;
};

}  // namespace

// The burn on the runner's thread, reported to the editor.
class RunnerBurner final : public GlyphringBurner {
 public:
  // Returns false when no burn was started, either for lack of a drive or because the runner
  // refused. The caller then has to undo its burn state, since no end report can be counted on.
  bool Start(const GlyphringBurnRequest& request, TGlyphringPreview& editor) override {
    if (!request.drive) return false;
    // The runner is kept for later burns, so the signals are connected once. Connecting on each
    // start would run every handler twice on the second burn.
    if (!connected_) {
      // The editor is the context object of these connections: they end when it is destroyed, and
      // signals emitted on another thread are delivered on the editor's thread, where widgets may
      // be touched.
      QObject::connect(&runner_, &BurnRunner::StatusPosted, &editor,
                       [&editor](int text, int elapsedSeconds) {
                         QString status = text == burn_text::kNone ? QString() : LabelText(text);
                         // A negative time means that the status text gets no elapsed-time suffix.
                         if (elapsedSeconds >= 0)
                           status += QString::fromStdString(burn_text::ElapsedSuffix(elapsedSeconds));
                         editor.SetStatusText(status);
                       });
      QObject::connect(&runner_, &BurnRunner::ProgressPosted, &editor,
                       &TGlyphringPreview::SetProgress);
      QObject::connect(&runner_, &BurnRunner::WorkerDone, &editor,
                       [&editor](int result, const QString& detail) {
                         editor.WorkerDone(result, detail);
                       });
      connected_ = true;
    }
    return runner_.Start(*request.drive, request.bitmap, request.mediaType, request.leaveOpen);
  }
  void RequestStop() override { runner_.RequestStop(); }

 private:
  BurnRunner runner_;
  bool connected_ = false;
};

std::unique_ptr<GlyphringBurner> MakeRunnerBurner() { return std::make_unique<RunnerBurner>(); }

// The editor as the drive watch sees it.
class EditorWatchView final : public DiscWatchView {
 public:
  // Stores only the reference. This matters because the view is created in the editor's
  // initializer list, before any control exists.
  explicit EditorWatchView(TGlyphringPreview& editor) : editor_(editor) {}
  const LabelDiscInfo& CurrentDisc() const override { return editor_.disc_; }
  bool BurnEnabled() const override { return editor_.cmdBurn_->isEnabled(); }
  void SetBurnEnabled(bool enabled) override { editor_.cmdBurn_->setEnabled(enabled); }
  void SetStatusText(int textNumber) override {
    editor_.SetStatusText(textNumber == watch_text::kNone ? QString() : LabelText(textNumber));
  }
  void SetMediaName(const std::string& name) override {
    editor_.status2_->setText(QString::fromStdString(name));
  }
  bool BusyCursor() const override { return editor_.busyCursor_; }
  void SetBusyCursor(bool busy) override {
    editor_.busyCursor_ = busy;
    if (busy)
      editor_.setCursor(Qt::WaitCursor);
    else
      editor_.unsetCursor();
  }
  bool AskQuestion(int textNumber) override {
    return editor_.Prompts().AskQuestion(LabelText(textNumber), &editor_);
  }
  void ShowError(int textNumber) override {
    editor_.Prompts().ShowError(LabelText(textNumber), &editor_);
  }
  void TakeDisc(const LabelDiscInfo& disc) override {
    // The text of the previous label goes first, so that the size choices and the estimate made by
    // ApplyDisc are worked out for an empty text.
    editor_.edtText_->clear();
    editor_.ApplyDisc(&disc, false);
    // The first call lays out the panel before it stores the new disc, so it still uses the old
    // disc's size. This second, layout-only call places the panel for the new disc, for example
    // when an 80 mm disc follows a 120 mm one.
    editor_.ApplyDisc(&disc, true);
    // The panel may just have changed its height, and the cached background was requested for the
    // earlier one.
    editor_.backgroundDirty_ = true;
    editor_.RequestRedraw();
  }
  void ResetDisc(const LabelDiscInfo& disc) override {
    editor_.edtText_->clear();
    editor_.ApplyDisc(&disc, false);
  }
  // The warning is shown by tmrMsgTimer from the event loop, not from here, so the watch step that
  // asked for it can finish before a modal box opens.
  void ArmContrastNotice() override {
    editor_.msgTag_ = 1;
    editor_.tmrMsg_.start();
  }

 private:
  TGlyphringPreview& editor_;
};

// The preview disc: paints the preview image at its own size and reports mouse
// presses for the rotation. Qt paints widgets through a back buffer, so a
// redraw never flickers.
class GlyphringPreviewCanvas final : public QWidget {
 public:
  explicit GlyphringPreviewCanvas(TGlyphringPreview* editor, QWidget* parent)
      : QWidget(parent), editor_(editor) {
    // Tells Qt not to erase the widget before painting. In return paintEvent must cover the whole
    // exposed area, which is why it fills with white when there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // `image` has `scale` device pixels per pixel of this widget.
  void SetImage(const QImage* image, double scale) {
    // Only the pointer is kept. The image must outlive the canvas's use of it, and new content in
    // the same image shows up only after update().
    image_ = image;
    scale_ = scale;
    // An image 1359 pixels wide at scale 1.5 gives a widget 906 pixels wide.
    const QSize logical(static_cast<int>(image->width() / scale),
                        static_cast<int>(image->height() / scale));
    // Setting the size only when it differs avoids a needless relayout of the scroll area on each
    // redraw, such as the steps of a rotation.
    if (size() != logical) setFixedSize(logical);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Only the exposed part is copied. The source rectangle is the exposed one times the scale:
    // with scale 1.5, the area 10,10 of 100 x 50 reads the image from 15,15 with 150 x 75 pixels.
    QPainter painter(this);
    const QRect area = event->rect();
    if (image_ && !image_->isNull())
      painter.drawImage(QRectF(area), *image_,
                        QRectF(area.x() * scale_, area.y() * scale_, area.width() * scale_,
                               area.height() * scale_));
    else
      painter.fillRect(area, Qt::white);
  }
  void mousePressEvent(QMouseEvent* event) override {
    editor_->PreviewMouseDown(event->button() == Qt::LeftButton);
  }
  void mouseReleaseEvent(QMouseEvent*) override { editor_->PreviewMouseUp(); }

 private:
  TGlyphringPreview* editor_;
  const QImage* image_ = nullptr;
  double scale_ = 1.0;
};

// C++ initializes members in the order of their declaration, so watchView_ has to be declared
// ahead of watch_, which is given a reference to it.
TGlyphringPreview::TGlyphringPreview(const GlyphringPreviewContext& context, QWidget* owner)
    : QDialog(owner),
      context_(context),
      watchView_(std::make_unique<EditorWatchView>(*this)),
      watch_(*watchView_) {
  setObjectName(QStringLiteral("GlyphringPreview"));
  // 1. The disc starts all zero with the DVD palette; zoom 1, no burn.
  disc_ = LabelDiscInfo{};
  newDisc_ = LabelDiscInfo{};
  preview_.SetPalette(DvdPalette());
  // The controls must exist before the language, the layout and the stored font are applied, as
  // all three steps write to them.
  BuildControls();
  tmrDetectDisc_.setInterval(1000);
  tmrStartup_.setInterval(10);
  tmrMsg_.setInterval(10);
  tmrRotate_.setInterval(20);
  connect(&tmrDetectDisc_, &QTimer::timeout, this, &TGlyphringPreview::DetectDiscTick);
  connect(&tmrStartup_, &QTimer::timeout, this, &TGlyphringPreview::tmrStartupTimer);
  connect(&tmrMsg_, &QTimer::timeout, this, &TGlyphringPreview::tmrMsgTimer);
  connect(&tmrRotate_, &QTimer::timeout, this, &TGlyphringPreview::tmrRotateTimer);
  // With an interval of zero the timer fires when control is back in the event loop, after the
  // handlers that are running now. That is how several requests become one redraw.
  redrawTimer_.setSingleShot(true);
  redrawTimer_.setInterval(0);
  connect(&redrawTimer_, &QTimer::timeout, this, &TGlyphringPreview::FlushRedraw);

  // 2. The user's language.
  SelectLanguage(UserLanguageIdentifier());
  ApplyLanguage();

  // 3. True scale for a 120 mm disc at the screen's logical resolution.
  LayOutDiscPanel();

  // 4. The label and picture start as one white pixel.
  labelBitmap_ = QImage(1, 1, QImage::Format_RGB888);
  labelBitmap_.fill(Qt::white);
  imageBitmap_ = labelBitmap_;

  // 6. The last font, set before its change handler is attached.
  if (context_.settings) {
    // A missing or empty stored name leaves the combo box on its own default font.
    const std::optional<QString> name =
        context_.settings->ReadString(RegistryRoot::CurrentUser, kRegistryKey, kFontNameValue);
    if (name && !name->isEmpty()) cboFont_->setCurrentFont(QFont(*name));
  }
  // Connecting only now keeps the stored font from being written straight back to the settings and
  // from starting a rebuild of the size list in the middle of construction.
  connect(cboFont_, &QFontComboBox::currentFontChanged, this, &TGlyphringPreview::cboFontChange);
  fontHandlerAttached_ = true;

  // 7. The text field's hint.
  edtText_->setPlaceholderText(LabelText(47));
}

TGlyphringPreview::~TGlyphringPreview() {
  tmrDetectDisc_.stop();
  tmrRotate_.stop();
}

// A burner supplied in the context wins and stays owned by the caller. Otherwise one is created on
// first use and kept for the editor's lifetime, which the connect-once rule of RunnerBurner relies
// on.
GlyphringBurner& TGlyphringPreview::Burner() {
  if (context_.burner) return *context_.burner;
  if (!standardBurner_) standardBurner_ = MakeRunnerBurner();
  return *standardBurner_;
}

// Follows the same scheme as Burner(): prompts from the context first, else a standard set created
// when first needed.
GlyphringPrompts& TGlyphringPreview::Prompts() {
  if (context_.prompts) return *context_.prompts;
  if (!standardPrompts_)
    standardPrompts_ = std::make_unique<StandardGlyphringPrompts>(context_.settings);
  return *standardPrompts_;
}

// A positive value in the context overrides the screen. Without any screen the result is 96.
int TGlyphringPreview::LogicalDpi() const {
  if (context_.logicalDpi > 0) return context_.logicalDpi;
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  return shown ? static_cast<int>(shown->logicalDotsPerInchY()) : 96;
}

// The factor is 120 / 25.4, the diameter in inches. At 96 dpi this gives 453.54, cut to 453
// pixels.
int TGlyphringPreview::DiscPanelSide120() const {
  return static_cast<int>(LogicalDpi() * 4.724409448818897);
}

// The factor is 80 / 25.4. At 96 dpi the side is 302 pixels.
int TGlyphringPreview::DiscPanelSide80() const {
  return static_cast<int>(LogicalDpi() * 3.149606299212598);
}

// Panel 1 is the progress bar and not a label, so it yields null like any unknown number. Callers
// must check the result.
QLabel* TGlyphringPreview::StatusPanel(int panel) const {
  return panel == 0 ? status0_ : panel == 2 ? status2_ : nullptr;
}

void TGlyphringPreview::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The dialog keeps the size that its contents ask for and the user cannot resize it.
  // LayOutDiscPanel therefore controls the window size through the fixed sizes of the panels.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  // Top panel: the text.
  topPanel_ = new QWidget(this);
  topPanel_->setFixedHeight(kTopPanelHeight);
  auto* top = new QHBoxLayout(topPanel_);
  top->setContentsMargins(8, 6, 10, 6);
  lblText_ = new QLabel(topPanel_);
  edtText_ = new QLineEdit(topPanel_);
  edtText_->setObjectName(QStringLiteral("edtText"));
  top->addWidget(lblText_);
  top->addWidget(edtText_, 1);
  outer->addWidget(topPanel_);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  outer->addLayout(middle);

  // Left panel: text properties, layout options, finalize.
  leftPanel_ = new QWidget(this);
  leftPanel_->setFixedWidth(kLeftPanelWidth);
  auto* left = new QVBoxLayout(leftPanel_);
  left->setContentsMargins(6, 4, 6, 4);
  grpTextProperty_ = new QGroupBox(leftPanel_);
  auto* text = new QGridLayout(grpTextProperty_);
  cboFont_ = new QFontComboBox(grpTextProperty_);
  cboFont_->setObjectName(QStringLiteral("cboFont"));
  cboFont_->setFontFilters(QFontComboBox::AllFonts);
  cboFont_->setMaximumWidth(kLeftPanelWidth - 30);
  text->addWidget(cboFont_, 0, 0, 1, 5);
  chkBold_ = ToggleButton(grpTextProperty_, "chkBold", 'B');
  chkItalic_ = ToggleButton(grpTextProperty_, "chkItalic", 'I');
  chkUnderline_ = ToggleButton(grpTextProperty_, "chkUnderline", 'U');
  chkReverse_ = ToggleButton(grpTextProperty_, "chkReverse", 'R');
  cboFontSize_ = new QComboBox(grpTextProperty_);
  cboFontSize_->setObjectName(QStringLiteral("cboFontSize"));
  text->addWidget(chkBold_, 1, 0);
  text->addWidget(chkItalic_, 1, 1);
  text->addWidget(chkUnderline_, 1, 2);
  text->addWidget(chkReverse_, 1, 3);
  text->addWidget(cboFontSize_, 1, 4);
  lblLabelHeight_ = new QLabel(grpTextProperty_);
  lblLabelHeight_->setWordWrap(true);
  lblLabelHeightMM_ = new QLabel(grpTextProperty_);
  lblLabelHeightMM_->setObjectName(QStringLiteral("lblLabelHeightMM"));
  text->addWidget(lblLabelHeight_, 2, 0, 1, 3);
  text->addWidget(lblLabelHeightMM_, 2, 3, 1, 2);
  trkFontSize_ = new QSlider(Qt::Horizontal, grpTextProperty_);
  trkFontSize_->setObjectName(QStringLiteral("trkFontSize"));
  text->addWidget(trkFontSize_, 3, 0, 1, 5);
  left->addWidget(grpTextProperty_);

  grpLayout_ = new QGroupBox(leftPanel_);
  auto* layoutGrid = new QGridLayout(grpLayout_);
  chkCircle_ = ToggleButton(grpLayout_, "chkCircle", 'C');
  chkDuplicate_ = ToggleButton(grpLayout_, "chkDuplicate", 'D');
  edtDuplicate_ = new QLineEdit(QStringLiteral("1"), grpLayout_);
  edtDuplicate_->setObjectName(QStringLiteral("edtDuplicate"));
  edtDuplicate_->setMaxLength(2);
  // Together with the maximum length of 2 this limits the count to 0 to 99. Zero has to stay
  // allowed because edtDuplicateChange puts it into an emptied field.
  edtDuplicate_->setValidator(new QIntValidator(0, 99, edtDuplicate_));
  edtDuplicate_->setFixedWidth(36);
  // The count is usable only while chkDuplicate_ is pressed; the two click handlers keep this in
  // step.
  edtDuplicate_->setEnabled(false);
  chkInsertImage_ = ToggleButton(grpLayout_, "chkInsertImage", 'P');
  txtImagePath_ = new QLineEdit(grpLayout_);
  txtImagePath_->setObjectName(QStringLiteral("txtImagePath"));
  txtImagePath_->setReadOnly(true);
  layoutGrid->addWidget(chkCircle_, 0, 0);
  layoutGrid->addWidget(chkDuplicate_, 0, 1);
  layoutGrid->addWidget(edtDuplicate_, 0, 2);
  layoutGrid->setColumnStretch(3, 1);
  layoutGrid->addWidget(chkInsertImage_, 1, 0);
  layoutGrid->addWidget(txtImagePath_, 1, 1, 1, 3);
  left->addWidget(grpLayout_);
  chkCloseDisc_ = new QCheckBox(leftPanel_);
  chkCloseDisc_->setObjectName(QStringLiteral("chkCloseDisc"));
  left->addWidget(chkCloseDisc_);
  left->addStretch(1);
  middle->addWidget(leftPanel_);

  // Base panel with the disc panel and its preview view.
  basePanel_ = new QWidget(this);
  basePanel_->setObjectName(QStringLiteral("basePanel"));
  // The disc panel is placed by hand and not by a layout, so a resize of the base panel has to be
  // caught in eventFilter.
  basePanel_->installEventFilter(this);
  discPanel_ = new QWidget(basePanel_);
  discPanel_->setObjectName(QStringLiteral("discPanel"));
  ImageScrollBox1_ = new QScrollArea(discPanel_);
  ImageScrollBox1_->setObjectName(QStringLiteral("ImageScrollBox1"));
  ImageScrollBox1_->setFrameShape(QFrame::NoFrame);
  ImageScrollBox1_->setAlignment(Qt::AlignCenter);
  // The canvas sets its own fixed size from the image. The scroll area must not stretch it, or
  // zoomed images could not be scrolled at true size.
  ImageScrollBox1_->setWidgetResizable(false);
  canvas_ = new GlyphringPreviewCanvas(this, ImageScrollBox1_);
  ImageScrollBox1_->setWidget(canvas_);
  AdvMemo1_ = new QPlainTextEdit(discPanel_);
  AdvMemo1_->setObjectName(QStringLiteral("AdvMemo1"));
  AdvMemo1_->setReadOnly(true);
  AdvMemo1_->hide();
  cmdCloseMemo_ = new QPushButton(QStringLiteral("X"), discPanel_);
  cmdCloseMemo_->setFixedSize(22, 22);
  cmdCloseMemo_->hide();
  discPanel_->installEventFilter(this);
  middle->addWidget(basePanel_);

  // Right panel: zoom and the capacity panel.
  rightPanel_ = new QWidget(this);
  rightPanel_->setFixedWidth(kRightPanelWidth);
  auto* right = new QVBoxLayout(rightPanel_);
  right->setContentsMargins(6, 4, 6, 4);
  grpZoom_ = new QGroupBox(rightPanel_);
  auto* zoom = new QGridLayout(grpZoom_);
  lblPreview_ = new QLabel(grpZoom_);
  zoom->addWidget(lblPreview_, 0, 0, 1, 5);
  trkZoom_ = new QSlider(Qt::Horizontal, grpZoom_);
  trkZoom_->setObjectName(QStringLiteral("trkZoom"));
  // Positions 1 to 4 are zoom factors as they stand, and position 5 stands for the computed zoom.
  trkZoom_->setRange(1, kZoomOptimized);
  trkZoom_->setPageStep(1);
  trkZoom_->setTickPosition(QSlider::TicksBelow);
  trkZoom_->setTickInterval(1);
  zoom->addWidget(trkZoom_, 1, 0, 1, 5);
  const char* marks[] = {"1x", "2x", "3x", "4x", "#"};
  for (int i = 0; i < 5; ++i) {
    auto* mark = new QLabel(QString::fromLatin1(marks[i]), grpZoom_);
    mark->setAlignment(i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter);
    zoom->addWidget(mark, 2, i);
    // Only the last mark is remembered, because ApplyLanguage gives it a tooltip.
    if (i == 4) lblOptimized_ = mark;
  }
  right->addWidget(grpZoom_);
  grpDiscStatus_ = new QGroupBox(rightPanel_);
  auto* capacity = new QVBoxLayout(grpDiscStatus_);
  auto valueLabel = [this](const char* name) {
    auto* label = new QLabel(grpDiscStatus_);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight);
    return label;
  };
  lblDiscCapCaption_ = new QLabel(grpDiscStatus_);
  lblDiscCap_ = valueLabel("lblDiscCap");
  lblDataSizeCaption_ = new QLabel(grpDiscStatus_);
  lblDataSize_ = valueLabel("lblDataSize");
  lblGlyphringSizeCaption_ = new QLabel(grpDiscStatus_);
  lblGlyphringSize_ = valueLabel("lblGlyphringSize");
  lblFreeSpaceCaption_ = new QLabel(grpDiscStatus_);
  lblFreeSpace_ = valueLabel("lblFreeSpace");
  for (QLabel* label : {lblDiscCapCaption_, lblDiscCap_, lblDataSizeCaption_, lblDataSize_,
                        lblGlyphringSizeCaption_, lblGlyphringSize_, lblFreeSpaceCaption_,
                        lblFreeSpace_}) {
    label->setWordWrap(true);
    capacity->addWidget(label);
  }
  right->addWidget(grpDiscStatus_);
  right->addStretch(1);
  middle->addWidget(rightPanel_);

  // Bottom panel: the buttons and the status bar of three panels.
  bottomPanel_ = new QWidget(this);
  bottomPanel_->setFixedHeight(kBottomPanelHeight);
  auto* bottom = new QVBoxLayout(bottomPanel_);
  bottom->setContentsMargins(0, 4, 0, 0);
  bottom->setSpacing(4);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 0, 8, 0);
  buttons->addStretch(1);
  cmdBurn_ = new QPushButton(bottomPanel_);
  cmdBurn_->setObjectName(QStringLiteral("cmdBurn"));
  // Push buttons in a QDialog are auto-default unless told otherwise. Without this, Enter in the
  // text field could press the burn button.
  cmdBurn_->setAutoDefault(false);
  cmdCancel_ = new QPushButton(bottomPanel_);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel_->setAutoDefault(false);
  buttons->addWidget(cmdBurn_);
  buttons->addWidget(cmdCancel_);
  bottom->addLayout(buttons);
  auto* sbar = new QHBoxLayout;
  sbar->setContentsMargins(0, 0, 0, 0);
  sbar->setSpacing(0);
  status0_ = new QLabel(bottomPanel_);
  status0_->setObjectName(QStringLiteral("sbarStatus"));
  status0_->setFrameShape(QFrame::StyledPanel);
  progress_ = new QProgressBar(bottomPanel_);
  progress_->setObjectName(QStringLiteral("sbarProgress"));
  progress_->setTextVisible(false);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  status2_ = new QLabel(bottomPanel_);
  status2_->setObjectName(QStringLiteral("sbarMedia"));
  status2_->setFrameShape(QFrame::StyledPanel);
  status2_->setAlignment(Qt::AlignCenter);
  sbar->addWidget(status0_);
  sbar->addWidget(progress_);
  sbar->addWidget(status2_);
  bottom->addLayout(sbar);
  outer->addWidget(bottomPanel_);

  // The toggle buttons use clicked, which setChecked does not emit, so code can press or release
  // them without running the handlers. The font handler is attached later by the constructor and
  // the two size handlers by ApplyDisc.
  connect(edtText_, &QLineEdit::textChanged, this, &TGlyphringPreview::edtTextChange);
  connect(chkBold_, &QToolButton::clicked, this, &TGlyphringPreview::StyleClick);
  connect(chkItalic_, &QToolButton::clicked, this, &TGlyphringPreview::StyleClick);
  connect(chkUnderline_, &QToolButton::clicked, this, &TGlyphringPreview::StyleClick);
  connect(chkReverse_, &QToolButton::clicked, this, &TGlyphringPreview::StyleClick);
  connect(chkCircle_, &QToolButton::clicked, this, &TGlyphringPreview::chkCircleClick);
  connect(chkDuplicate_, &QToolButton::clicked, this, &TGlyphringPreview::chkDuplicateClick);
  connect(edtDuplicate_, &QLineEdit::textChanged, this, &TGlyphringPreview::edtDuplicateChange);
  connect(chkInsertImage_, &QToolButton::clicked, this, &TGlyphringPreview::chkInsertImageClick);
  connect(trkZoom_, &QSlider::valueChanged, this, &TGlyphringPreview::trkZoomChange);
  connect(cmdBurn_, &QPushButton::clicked, this, &TGlyphringPreview::cmdBurnClick);
  connect(cmdCancel_, &QPushButton::clicked, this, &TGlyphringPreview::cmdCancelClick);
  connect(cmdCloseMemo_, &QPushButton::clicked, this, &TGlyphringPreview::cmdCloseMemoClick);
}

// Needs the language to be selected and the controls to be built. It only sets texts, so it could
// be run again after a change of language.
void TGlyphringPreview::ApplyLanguage() {
  setWindowTitle(LabelText(69) + QLatin1Char(' ') + QLatin1String(kVersion));
  lblText_->setText(LabelText(1));
  grpTextProperty_->setTitle(LabelText(2));
  cboFont_->setToolTip(LabelText(3));
  chkBold_->setToolTip(LabelText(4));
  chkItalic_->setToolTip(LabelText(5));
  chkUnderline_->setToolTip(LabelText(6));
  chkReverse_->setToolTip(LabelText(7));
  cboFontSize_->setToolTip(LabelText(8));
  grpLayout_->setTitle(LabelText(9));
  chkCircle_->setToolTip(LabelText(10));
  chkDuplicate_->setToolTip(LabelText(11));
  edtDuplicate_->setToolTip(LabelText(12));
  chkCloseDisc_->setText(LabelText(13));
  chkCloseDisc_->setToolTip(LabelText(14));
  grpZoom_->setTitle(LabelText(15));
  lblLabelHeight_->setText(LabelText(16));
  trkFontSize_->setToolTip(LabelText(17));
  lblPreview_->setText(LabelText(18));
  trkZoom_->setToolTip(LabelText(19));
  lblOptimized_->setToolTip(LabelText(20));
  grpDiscStatus_->setTitle(LabelText(21));
  lblDiscCapCaption_->setText(LabelText(22));
  lblDataSizeCaption_->setText(LabelText(23));
  lblGlyphringSizeCaption_->setText(LabelText(24));
  lblFreeSpaceCaption_->setText(LabelText(25));
  cmdCancel_->setText(LabelText(26));
  cmdCancel_->setToolTip(LabelText(27));
  cmdBurn_->setText(LabelText(28));
  cmdBurn_->setToolTip(LabelText(29));
  chkInsertImage_->setToolTip(LabelText(72));
  txtImagePath_->setToolTip(LabelText(73));
}

// The window for a 120 mm disc: the disc panel square, as high as the disc at
// true scale; the window's size follows from the panels around it.
void TGlyphringPreview::LayOutDiscPanel() {
  const int side = DiscPanelSide120();
  basePanel_->setFixedSize(side, side);
  leftPanel_->setFixedHeight(side);
  rightPanel_->setFixedHeight(side);
  const int clientWidth = kLeftPanelWidth + side + kRightPanelWidth;
  // Status bar: panel 2 has 80 pixels, panels 0 and 1 share the rest 4 : 1.
  status2_->setFixedWidth(kMediaPanelWidth);
  // At 96 dpi the client width is 236 + 453 + 236 = 925. Less the 80 pixels of panel 2 that leaves
  // 845, split into 676 here and 169 for the progress bar.
  status0_->setFixedWidth(static_cast<int>(0.8 * (clientWidth - kMediaPanelWidth)));
  progress_->setFixedWidth(static_cast<int>(0.2 * (clientWidth - kMediaPanelWidth)));
  PlaceDiscPanel();
}

// Positions the disc panel inside the base panel, whose size stays that of a 120 mm disc, and then
// fits the scroll area, the memo and its close button into it.
void TGlyphringPreview::PlaceDiscPanel() {
  const QSize base = basePanel_->size();
  if (disc_.Is120mm) {
    discPanel_->setGeometry(0, 0, base.width(), base.height());
  } else {
    const int side = DiscPanelSide80();
    // A smaller disc is centred: with a base of 453 and a side of 302, the offset is (453 - 302) /
    // 2 = 75 on both axes.
    discPanel_->setGeometry((base.width() - side) / 2, (base.height() - side) / 2, side, side);
  }
  ImageScrollBox1_->setGeometry(discPanel_->rect());
  AdvMemo1_->setGeometry(discPanel_->rect());
  cmdCloseMemo_->move(AdvMemo1_->geometry().right() - 5 - cmdCloseMemo_->width(),
                      AdvMemo1_->geometry().top() + 5);
}

// Reacts to the resize and then passes the event on, so the watched widgets still handle it
// themselves.
bool TGlyphringPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == basePanel_ && event->type() == QEvent::Resize) PlaceDiscPanel();
  if (watched == discPanel_ && event->type() == QEvent::Resize) {
    ImageScrollBox1_->setGeometry(discPanel_->rect());
    AdvMemo1_->setGeometry(discPanel_->rect());
  }
  return QDialog::eventFilter(watched, event);
}

// Works in three ways. With a disc and layoutOnly false it takes over the disc; with a null disc
// and layoutOnly false it keeps the disc and rebuilds the palette, sizes and capacity texts; with
// layoutOnly true it only places the panels and never reads the disc pointer.
void TGlyphringPreview::ApplyDisc(const LabelDiscInfo* disc, bool layoutOnly) {
  if (disc || layoutOnly) {
    // 1. The layout of the disc the editor had so far.
    if (disc_.Is120mm) LayOutDiscPanel();
    PlaceDiscPanel();
    if (layoutOnly) return;
    // From here on the new disc is in force. The style rules, palette, size choices and capacity
    // texts below all read disc_, so this must come before them.
    disc_ = *disc;
    ringMargin_ = RingMarginFor(disc_.MediaType);
    // The disc's own styles (dye class 2: only bold reverse-video text shows)
    // are pressed and locked.
    const DiscStyleRules rules = StyleRulesFor(disc_);
    // A disc without these rules unlocks the buttons again but does not release them, so styles
    // pressed by the previous disc stay pressed until the user changes them.
    chkBold_->setEnabled(!rules.bold);
    chkReverse_->setEnabled(!rules.reverse);
    if (rules.bold) chkBold_->setChecked(true);
    if (rules.reverse) chkReverse_->setChecked(true);
  }
  // 6. The palette.
  preview_.SetPalette(PaletteForDisc(disc_));
  backgroundDirty_ = true;

  // 7. The size range for the editor's font and styles.
  const LabelSizeChoices choices = LabelSizeChoicesFor(Design(), disc_);
  // The choices come from Design(), which reads the style buttons. The locked styles therefore had
  // to be pressed before this point.
  const int smallest = choices.smallest;
  const int largest = choices.largest;
  fontNotice_ = choices.fontNotice;
  sizeHandlersAttached_ = false;
  {
    // Clearing and filling the list changes its current index several times. Unblocked, each
    // change would run cboFontSizeChange on a half-built list.
    const QSignalBlocker listBlock(cboFontSize_);
    const QSignalBlocker barBlock(trkFontSize_);
    cboFontSize_->clear();
    for (int size : choices.sizes) cboFontSize_->addItem(QString::number(size));
    // 8. The default size: the first that makes the label 10.0 mm or more.
    const int chosen = choices.defaultIndex;
    // 9. The track bar mirrors the list.
    if (smallest >= largest) {
      // With no more than one size there is nothing to slide. The disabled state also tells
      // cboFontSizeChange to leave the bar alone.
      trkFontSize_->setEnabled(false);
    } else {
      trkFontSize_->setEnabled(true);
      trkFontSize_->setRange(smallest, largest);
    }
    // 10.
    cboFontSize_->setCurrentIndex(chosen);
    // Falls back to the first entry when the default index is negative or the list did not accept
    // it. An empty list keeps no selection, and CurrentSize() then returns 0.
    if ((chosen < 0 || cboFontSize_->currentIndex() != chosen) && cboFontSize_->count() > 0)
      cboFontSize_->setCurrentIndex(0);
    // The bar's value is the list index plus the bar's minimum: with a smallest size of 10, index
    // 3 puts the bar at 13.
    if (trkFontSize_->isEnabled())
      trkFontSize_->setValue(cboFontSize_->currentIndex() + trkFontSize_->minimum());
  }
  if (!sizeHandlersAttached_) {
    // This runs on every call without layoutOnly. Qt::UniqueConnection refuses a second identical
    // connection, so a size change still runs its handler once.
    connect(cboFontSize_, &QComboBox::currentIndexChanged, this,
            &TGlyphringPreview::cboFontSizeChange, Qt::UniqueConnection);
    connect(trkFontSize_, &QSlider::valueChanged, this, &TGlyphringPreview::trkFontSizeChange,
            Qt::UniqueConnection);
    sizeHandlersAttached_ = true;
  }
  // 11.
  cboFontSizeChange();
  // 12. The capacity panel.
  lblDiscCap_->setText(SectorText(disc_.Capacity));
  lblDataSize_->setText(SectorText(disc_.NextWritable));
  // 13. The media name.
  status2_->setText(
      QString::fromStdString(
          AtapiDevice::MediaTypeName(static_cast<std::uint8_t>(disc_.MediaType)))
          .trimmed());
}

// Turns a count of sectors of 2 KB into text. The second factor is 1/1024 for MB or 1/1048576 for
// GB.
QString TGlyphringPreview::SectorText(std::int64_t sectors) const {
  // For example 360000 sectors are 720000 KB and give "703 MB". The format pads to three digits,
  // so 10240 sectors give "020 MB".
  if (IsCdr(disc_.MediaType))
    return QString::asprintf("%03.0f MB", static_cast<double>(sectors) * 2 * 0.0009765625);
  // For example 2295104 sectors are 4590208 KB and give "4.38 GB".
  return QString::asprintf("%0.2f GB", static_cast<double>(sectors) * 2 * 9.5367431640625e-07);
}

// Takes a snapshot of the controls. The renderer, the estimate and the size choices all work from
// this, so a new design option has to be added here to reach them.
LabelDesign TGlyphringPreview::Design() const {
  LabelDesign design;
  design.text = edtText_->text();
  design.fontName = cboFont_->currentText();
  design.fontSize = CurrentSize();
  design.bold = chkBold_->isChecked();
  design.italic = chkItalic_->isChecked();
  design.underline = chkUnderline_->isChecked();
  design.reverse = chkReverse_->isChecked();
  design.circle = chkCircle_->isChecked();
  design.repeat = chkDuplicate_->isChecked();
  // Text that is not a number gives 0, since toInt returns 0 on failure.
  design.repeatCount = edtDuplicate_->text().trimmed().toInt();
  // picture_ keeps the last loaded picture even while the button is up, so the button's state
  // decides whether it belongs to the design.
  if (chkInsertImage_->isChecked()) design.picture = picture_;
  return design;
}

// Returns 0 when no size is selected, as with an empty list.
int TGlyphringPreview::CurrentSize() const {
  bool isNumber = false;
  const int size = cboFontSize_->currentText().toInt(&isNumber);
  return isNumber ? size : 0;
}

// Besides returning the sectors it stores the label's height in rows and updates the height shown
// in mm, so a call has visible effects.
int TGlyphringPreview::Estimate() {
  const LabelEstimate estimate = EstimateLabel(Design(), disc_);
  labelRowsTag_ = estimate.heightRows;
  lblLabelHeightMM_->setText(QString::asprintf("( %0.1fmm )", estimate.heightMm));
  return static_cast<int>(estimate.sectors);
}

void TGlyphringPreview::ShowCapacityPanel(int estimate) {
  lblGlyphringSize_->setText(SectorText(estimate));
  // The capacity is widened to 64 bits before the subtraction. With a capacity of 2295104, 1000000
  // sectors used and an estimate of 20000, 1275104 remain, shown as "2.43 GB". A label that does
  // not fit gives a negative figure.
  lblFreeSpace_->setText(SectorText(static_cast<std::int64_t>(disc_.Capacity) -
                                    disc_.NextWritable - estimate));
}

// Shows the text at once, even when the caller is about to block on the drive.
void TGlyphringPreview::SetStatusText(const QString& text) {
  status0_->setText(text);
  status0_->repaint();
  // Timers and queued signals can run inside this call, while keys and clicks wait. Callers must
  // have their state in order before they set a text.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Handlers.

void TGlyphringPreview::edtTextChange() { RequestRedraw(); }

// Rebuilds the size list after a change of font or style and tries to keep the size the user had
// chosen, which ApplyDisc alone would replace with the default.
void TGlyphringPreview::RebuildSizes() {
  bool isNumber = false;
  // Must be read before ApplyDisc, which clears the list.
  int remembered = cboFontSize_->currentText().trimmed().toInt(&isNumber);
  if (!isNumber) remembered = 0;
  ApplyDisc(nullptr, false);
  if (cboFontSize_->count() == 0) return;
  if (cboFontSize_->count() > 1 && remembered != 0) {
    const int index = cboFontSize_->findText(QString::number(remembered));
    // If the remembered size is no longer offered, the default chosen by ApplyDisc stays selected.
    if (index >= 0) {
      // The signal is held back because cboFontSizeChange is called once at the end for both
      // branches.
      const QSignalBlocker block(cboFontSize_);
      cboFontSize_->setCurrentIndex(index);
    }
  } else {
    const QSignalBlocker block(cboFontSize_);
    cboFontSize_->setCurrentIndex(0);
  }
  cboFontSizeChange();
}

// The sizes are rebuilt before the name is stored. Without settings the choice lasts only as long
// as the editor.
void TGlyphringPreview::cboFontChange() {
  RebuildSizes();
  if (context_.settings)
    context_.settings->WriteString(RegistryRoot::CurrentUser, kRegistryKey, kFontNameValue,
                                   cboFont_->currentText());
}

void TGlyphringPreview::StyleClick() { RebuildSizes(); }

// Common end of every size change: it brings the bar in line with the list, refreshes the estimate
// and asks for a full redraw through trkZoomChange.
void TGlyphringPreview::cboFontSizeChange() {
  if (trkFontSize_->isEnabled()) {
    // Without the blocker the bar would call trkFontSizeChange, which would set the list and come
    // back here.
    const QSignalBlocker block(trkFontSize_);
    trkFontSize_->setValue(cboFontSize_->currentIndex() + trkFontSize_->minimum());
  }
  // An estimate is also made without text while none is stored yet. Later, with an empty text, the
  // panel counts the label as 0 sectors.
  if (!edtText_->text().isEmpty() || estimateTag_ == 0) {
    estimateTag_ = Estimate();
    ShowCapacityPanel(estimateTag_);
  } else {
    ShowCapacityPanel(0);
  }
  trkZoomChange();
}

// The reverse of the mapping in cboFontSizeChange: with a minimum of 10, a bar value of 13 selects
// index 3. The list is blocked so that the handler below runs once and not twice.
void TGlyphringPreview::trkFontSizeChange() {
  const QSignalBlocker block(cboFontSize_);
  cboFontSize_->setCurrentIndex(trkFontSize_->value() - trkFontSize_->minimum());
  cboFontSizeChange();
}

// Also serves the other handlers as the way to ask for a redraw with a fresh background, so it
// must work when the slider itself has not moved.
void TGlyphringPreview::trkZoomChange() {
  const int position = trkZoom_->value();
  if (position == kZoomOptimized)
    zoomFactor_ = OptimizedZoom(discPanel_->height());
  else
    zoomFactor_ = position;
  backgroundDirty_ = true;
  RequestRedraw();
}

void TGlyphringPreview::chkCircleClick() {
  // The full circle and the copies exclude each other, though both may be off. setChecked does not
  // emit clicked, so the other handler does not run.
  if (chkCircle_->isChecked()) chkDuplicate_->setChecked(false);
  edtDuplicate_->setEnabled(chkDuplicate_->isChecked());
  trkZoomChange();
}

void TGlyphringPreview::chkDuplicateClick() {
  if (chkDuplicate_->isChecked()) chkCircle_->setChecked(false);
  edtDuplicate_->setEnabled(chkDuplicate_->isChecked());
  trkZoomChange();
}

void TGlyphringPreview::edtDuplicateChange() {
  if (edtDuplicate_->text().trimmed().isEmpty()) {
    edtDuplicate_->setText(QStringLiteral("0"));  // runs this handler once more
    // The nested run has already asked for the redraw.
    return;
  }
  trkZoomChange();
}

// Pressing the button asks for a file and loads it; releasing it drops the picture from the
// design. A cancelled file dialog releases the button again.
void TGlyphringPreview::chkInsertImageClick() {
  if (chkInsertImage_->isChecked()) {
    const QString path = Prompts().OpenPicture(this);
    if (path.isEmpty()) {
      chkInsertImage_->setChecked(false);
    } else {
      // The result is checked before anything is stored, so a refused file does not touch picture_
      // or the path shown.
      LabelPicture loaded = LoadLabelPicture(path);
      if (!loaded.ok()) {
        // Refused: the label stays as it was, without a picture.
        chkInsertImage_->setChecked(false);
        Prompts().ShowError(loaded.error, this);
        return;
      }
      txtImagePath_->setText(path);
      txtImagePath_->setToolTip(path);
      picture_ = std::move(loaded.image);
    }
  } else {
    txtImagePath_->clear();
  }
  // The picture is part of the design from which the size choices are made, so the list is built
  // anew. Unlike RebuildSizes this selects the default size again.
  ApplyDisc(nullptr, false);
}

void TGlyphringPreview::cmdCloseMemoClick() {
  AdvMemo1_->hide();
  cmdCloseMemo_->hide();
}

// Redraws. Every change asks for a redraw; the asks of one pass of the event
// loop are served by one redraw.

void TGlyphringPreview::RequestRedraw(bool designChanged) {
  // The flag is gathered with OR. A rotation step, which passes false, must not cancel a design
  // change that is still waiting for its redraw.
  designChanged_ = designChanged_ || designChanged;
  if (redrawPending_) return;
  redrawPending_ = true;
  redrawTimer_.start();
}

// Carries out a waiting redraw immediately and does nothing when none is waiting. Callers use it
// when they need an up-to-date label before going on.
void TGlyphringPreview::FlushRedraw() {
  if (!redrawPending_) return;
  // Cleared before rendering, so that a request made during the render is queued and not lost.
  redrawPending_ = false;
  redrawTimer_.stop();
  RenderLabel();
}

// Renders the label only when the design changed; otherwise it reuses the last render and just
// composes the picture again. That keeps rotation cheap.
void TGlyphringPreview::RenderLabel() {
  ++redrawCount_;
  // Scroll positions survive the redraw.
  QScrollBar* horizontal = ImageScrollBox1_->horizontalScrollBar();
  QScrollBar* vertical = ImageScrollBox1_->verticalScrollBar();
  // Read before the canvas gets its new image, because a different image size can change the range
  // of the scroll bars.
  const int scrollX = horizontal->value();
  const int scrollY = vertical->value();

  const LabelDesign design = Design();
  if (designChanged_ || !lastRender_) {
    // A drive that reported no label rows is asked again (not while the
    // worker uses it).
    if (disc_.Drive && disc_.MaxLabelRows < 1 && cancelTag_ == 0)
      disc_.MaxLabelRows = disc_.Drive->LabelRowLimit();
    lastRender_ = RenderLabelBitmap(design, disc_);
    designChanged_ = false;
    labelBitmap_ = lastRender_->bitmap;
    imageBitmap_ = lastRender_->pictureBitmap;
    if (labelBitmap_.isNull())
      labelBitmap_ = QImage(lastRender_->columns, lastRender_->rows, QImage::Format_RGB32);
  }
  const LabelRender& render = *lastRender_;

  // The background goes first, since the label is drawn on top of it.
  if (backgroundDirty_) DrawBackground();
  preview_.DrawLabel(render, disc_, design.reverse);
  canvas_->SetImage(&preview_.Image(), previewScale_);
  // Set after SetImage, when the bars can already have a new range. A position beyond the new
  // range is clamped by the scroll bar.
  horizontal->setValue(scrollX);
  vertical->setValue(scrollY);

  // With an empty text the estimate is renewed but the panel shows 0 sectors for the label. With
  // text it shows the estimate stored last, without working it out again.
  if (edtText_->text().isEmpty()) {
    estimateTag_ = Estimate();
    ShowCapacityPanel(0);
  } else {
    ShowCapacityPanel(estimateTag_);
  }
  QString status = LabelText(48) + LabelSizeStatus(render.columns, render.rows);
  // A notice about the font takes the place of the size text, as both share one status panel.
  if (!render.fontNotice.isEmpty()) status = render.fontNotice;
  status0_->setText(status);
}

void TGlyphringPreview::DrawBackground() {
  // Drawn at the screen's own pixels, so that a scaled screen shows it sharp.
  previewScale_ = std::max(1.0, devicePixelRatioF());
  // A panel of 453 at zoom 2 on a screen with ratio 1.5 gives 1359 pixels. The canvas divides by
  // the same ratio and so takes up 906.
  const int side = static_cast<int>(discPanel_->height() * zoomFactor_ * previewScale_);
  // The resolution grows with the pixel ratio but not with the zoom: 96 dpi at a ratio of 1.5
  // becomes 144.
  const double dpi = LogicalDpi() * previewScale_;
  preview_.DrawDiscBackground(side, side, disc_.Is120mm, dpi, dpi, highlightAngle_);
  preview_.DrawDataArea(disc_.NextWritable, disc_.Capacity, disc_.Is120mm);
  backgroundDirty_ = false;
}

// Finishes the layout and the first picture before it starts the timers. This happens on every
// show, so the startup notices are considered anew each time.
void TGlyphringPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const LabelDiscInfo current = disc_;
  ApplyDisc(&current, true);
  trkZoomChange();
  // Draws now, so the window does not first appear with an empty disc.
  FlushRedraw();
  tmrDetectDisc_.start();
  // The notices are modal boxes. Starting them from a timer lets this handler return first.
  tmrStartup_.start();
}

// Esc in a QDialog calls reject(). Going through close() makes it ask the same questions in
// closeEvent as the window's close button.
void TGlyphringPreview::reject() { close(); }

// A running burn is dealt with first, then comes the general question; refusing either keeps the
// window open. The base handler is not called, because it would call reject() and so lead back to
// close().
void TGlyphringPreview::closeEvent(QCloseEvent* event) {
  if (cancelTag_ == 1 && !StopBurnForLeaving()) {
    event->ignore();
    return;
  }
  if (!Prompts().AskQuestion(LabelText(61), nullptr)) {
    event->ignore();
    return;
  }
  tmrDetectDisc_.stop();
  tmrRotate_.stop();
  rotateDirection_ = 0;
  // The result is set by hand, since the base class code that would do it is bypassed.
  setResult(QDialog::Rejected);
  event->accept();
}

// Returns true when no burn is running any more and the window may go. False means that the user
// declined, the worker did not end in time, or another call is already waiting.
bool TGlyphringPreview::StopBurnForLeaving() {
  if (cancelTag_ != 1) return true;
  // The cancel button and the window's close button still work during the nested event loop below.
  // This check stops them from starting a second wait.
  if (cancelWaiting_) return false;  // already waiting for the worker
  if (!Prompts().AskQuestion(LabelText(68), this)) return false;
  cancelWaiting_ = true;
  Burner().RequestStop();
  // Events run meanwhile: the worker's reports and its end (WorkerDone ends
  // the wait); at most 60 s.
  if (cancelTag_ == 1) {
    QEventLoop wait;
    cancelWait_ = &wait;
    // The loop is the timer's context object, so the shot is dropped if the worker ends first and
    // the loop is gone.
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    cancelWait_ = nullptr;
  }
  cancelWaiting_ = false;
  if (cancelTag_ == 1) {
    // The worker still uses the drive and this window's status bar.
    Prompts().ShowError(QStringLiteral("The burn has not stopped yet. The editor stays open "
                                       "until the drive has finished."),
                        this);
    return false;
  }
  return true;
}

// Once the burn has been stopped here, closeEvent finds cancelTag_ at 0 and asks only its general
// question.
void TGlyphringPreview::cmdCancelClick() {
  if (!StopBurnForLeaving()) return;
  close();
}

// With Ctrl held the button shows the screen data in place of burning. Otherwise it checks the
// label, locks the controls, and hands a request to the burner, whose end arrives in WorkerDone.
void TGlyphringPreview::cmdBurnClick() {
  const bool ctrl = context_.ctrlHeld
                        ? context_.ctrlHeld()
                        : QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
  if (ctrl) {
    ShowDiagnostics();
    return;
  }
  if (cancelTag_ == 1) return;
  // A change made just before the click may still be waiting for its redraw. Without this the burn
  // would use the previous label bitmap.
  FlushRedraw();
  // Also catches the single white pixel that the constructor sets before anything has been
  // rendered.
  if (labelBitmap_.width() < 2 || labelBitmap_.height() < 2) {
    Prompts().ShowError(LabelText(49), this);
    return;
  }
  SetStatusText(QString());
  SetStatusText(LabelText(50));
  // The innermost ring first; burned pixels bright. The design itself stays as
  // it is, so a second burn after a failed one sends the same label.
  const QImage prepared = PrepareLabelImage(labelBitmap_, chkReverse_->isChecked());
  SetBurnControlsEnabled(false);
  // The disc watch must not query the drive while the worker writes to it. WorkerDone or the
  // failure branch below starts it again.
  tmrDetectDisc_.stop();
  GlyphringBurnRequest request;
  request.drive = disc_.Drive;
  request.bitmap = prepared;
  request.mediaType = disc_.MediaType;
  request.leaveOpen = !chkCloseDisc_->isChecked();
  // Set before Start so that a WorkerDone arriving during that call is not overwritten afterwards,
  // which would leave the editor waiting for a burn that is over.
  cancelTag_ = 1;
  if (!Burner().Start(request, *this)) {
    // No worker will report back, so the steps taken above are undone here.
    cancelTag_ = 0;
    SetBurnControlsEnabled(true);
    tmrDetectDisc_.start();
    SetStatusText(QString());
    Prompts().ShowError(QStringLiteral("The burn could not be started."), this);
  }
}

void TGlyphringPreview::WorkerDone(std::int32_t result, const QString& detail) {
  burnResult_ = result;
  // Cleared first, because the status texts and the error box below let events run, and these must
  // already see the burn as over.
  cancelTag_ = 0;
  // Result 1000 waits for the drive and ejects the disc. Another result shows a message only if a
  // text exists for it; without one the burn ends silently.
  if (result == 1000) {
    if (disc_.Drive) disc_.Drive->WaitUntilReady(120, 300);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetStatusText(LabelText(51));
    if (disc_.Drive) disc_.Drive->Eject(false);
    QGuiApplication::restoreOverrideCursor();
  } else if (burn_text::ErrorTextFor(result) != 0) {
    QString message = LabelText(burn_text::ErrorTextFor(result));
    if (!detail.isEmpty()) message += QStringLiteral("\n\n") + detail;
    Prompts().ShowError(message, this);
  }
  SetBurnControlsEnabled(true);
  tmrDetectDisc_.start();
  SetStatusText(QString());
  // Comes last, so that StopBurnForLeaving goes on only after the controls and the watch have been
  // restored.
  if (cancelWait_) cancelWait_->quit();
}

void TGlyphringPreview::SetProgress(int position, int maximum) {
  // The maximum goes first because QProgressBar ignores a value outside its range: with a maximum
  // of 100 still in place, position 300 of 500 would be dropped.
  progress_->setMaximum(maximum);
  progress_->setValue(position);
}

// The cancel button is left out on purpose of need: it is the way to stop a running burn. Zoom and
// rotation stay usable as well.
void TGlyphringPreview::SetBurnControlsEnabled(bool enabled) {
  cmdBurn_->setEnabled(enabled);
  edtText_->setEnabled(enabled);
  grpTextProperty_->setEnabled(enabled);
  grpLayout_->setEnabled(enabled);
}

// Timers.

void TGlyphringPreview::DetectDiscTick() {
  // A watch step can open boxes that run events. With the timer stopped, a second step cannot
  // begin inside the first.
  tmrDetectDisc_.stop();
  lastWatchStep_ = watch_.Tick();
  ++watchTicks_;
  // Not again once the editor was closed or a burn started meanwhile.
  if (isVisible() && cancelTag_ == 0) tmrDetectDisc_.start();
}

void TGlyphringPreview::tmrStartupTimer() {
  tmrStartup_.stop();
  // Used without a settings store, when no flags can be read. The standard prompts skip both of
  // these notices in that case, while the contrast warning for dye class 2 is still shown.
  std::vector<StartupNotice> notices{StartupNotice::CopyDisc, StartupNotice::CloseDisc};
  if (context_.settings) notices = StartupNotices(*context_.settings, disc_.DyeClass);
  else if (disc_.DyeClass == 2) notices.push_back(StartupNotice::Contrast);
  for (StartupNotice notice : notices) {
    if (notice == StartupNotice::CopyDisc) Prompts().ShowNotice(0, this);
    if (notice == StartupNotice::CloseDisc) Prompts().ShowNotice(1, this);
    if (notice == StartupNotice::Contrast) Prompts().ShowWarning(LabelText(30), this);
  }
}

// The timer repeats by default, so it is stopped before the box opens; otherwise it would fire
// again while the box is on screen.
void TGlyphringPreview::tmrMsgTimer() {
  tmrMsg_.stop();
  if (msgTag_ == 1) Prompts().ShowWarning(QString::fromLatin1(kContrastNotice), this);
}

void TGlyphringPreview::PreviewMouseDown(bool leftButton) {
  // The disc turns at zoom 1, which keeps the image drawn at each step small. If the slider moves,
  // its handler asks for the redraw.
  trkZoom_->setValue(1);
  // The left button turns one way and any other button the other way, until the release sets the
  // direction to 0.
  rotateDirection_ = leftButton ? 1 : -1;
  tmrRotate_.start();
}

void TGlyphringPreview::PreviewMouseUp() {
  rotateDirection_ = 0;
  tmrRotate_.stop();
}

void TGlyphringPreview::tmrRotateTimer() {
  // Stopped during the redraw and started again after it, so a slow redraw lengthens the interval
  // and steps do not pile up.
  tmrRotate_.stop();
  if (rotateDirection_ == 0) return;
  // The angle stays within -180 to 180. Going up, 179 becomes 180 and then 180 % 180 + 1 = 1.
  // Going down, -180 is followed by -1, as the remainder keeps the sign.
  highlightAngle_ = highlightAngle_ % 180 + rotateDirection_;
  backgroundDirty_ = true;
  RequestRedraw(false);  // the same label on the turned background
  // Draws the step now, so that the pause before the next one begins after the picture is done.
  FlushRedraw();
  if (rotateDirection_ != 0) tmrRotate_.start();
}

// Lays a memo with the screen's figures over the disc, where it stays until its X button is
// clicked. Without a screen the memo remains empty.
void TGlyphringPreview::ShowDiagnostics() {
  AdvMemo1_->setGeometry(discPanel_->rect());
  AdvMemo1_->show();
  AdvMemo1_->raise();
  cmdCloseMemo_->move(AdvMemo1_->geometry().right() - 5 - cmdCloseMemo_->width(),
                      AdvMemo1_->geometry().top() + 5);
  cmdCloseMemo_->show();
  cmdCloseMemo_->raise();
  AdvMemo1_->clear();
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  const QSizeF physical = shown->physicalSize();
  const QRect pixels = shown->geometry();
  const double dpiX = shown->physicalDotsPerInchX();
  const double dpiY = shown->physicalDotsPerInchY();
  const int aspectX = 36;
  // The aspect values are relative, with the x side fixed at 36. Equal resolutions give 36 here
  // too and a diagonal of 50.9, rounded to 51. A vertical resolution of 0 also gives 36 and avoids
  // the division.
  const int aspectY = dpiY > 0 ? static_cast<int>(std::lround(36 * dpiX / dpiY)) : 36;
  const int aspectXY = static_cast<int>(std::lround(std::hypot(aspectX, aspectY)));
  // The names are those of the Windows GetDeviceCaps indexes, while the values are taken or
  // derived from QScreen.
  const std::pair<const char*, long> capabilities[] = {
      {"HORZSIZE", std::lround(physical.width())},
      {"VERTSIZE", std::lround(physical.height())},
      {"VREFRESH", std::lround(shown->refreshRate())},
      {"HORZRES", pixels.width()},
      {"VERTRES", pixels.height()},
      {"LOGPIXELSX", std::lround(shown->logicalDotsPerInchX())},
      {"LOGPIXELSY", std::lround(shown->logicalDotsPerInchY())},
      {"BITSPIXEL", shown->depth()},
      {"ASPECTX", aspectX},
      {"ASPECTY", aspectY},
      {"ASPECTXY", aspectXY},
      {"PHYSICALWIDTH", 0},  // a screen has no printable page
      {"PHYSICALHEIGHT", 0},
  };
  for (const auto& [name, value] : capabilities)
    AdvMemo1_->appendPlainText(QString::fromLatin1(name) + QStringLiteral(" = ") +
                               QString::number(value));
}

}  // namespace corvantis
