#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "label/disc_geometry.h"
#include "label/disc_watch.h"
#include "label/disc_preview.h"
#include "label/label_render.h"
#include "label/label_disc_info.h"

class QCheckBox;
class QComboBox;
class QEventLoop;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;

namespace corvantis {

class AtapiDevice;
class SettingsStore;
class GlyphringPreviewCanvas;
class EditorWatchView;

// The editor's message boxes. The program uses the common boxes and the notice
// dialog; tests answer in their place.
class GlyphringPrompts {
 public:
  virtual ~GlyphringPrompts() = default;
  // True when the user answered OK.
  virtual bool AskQuestion(const QString& text, QWidget* owner) = 0;
  virtual void ShowError(const QString& text, QWidget* owner) = 0;
  virtual void ShowWarning(const QString& text, QWidget* owner) = 0;
  // The one-time notice of `kind` (0 the copy notice, 1 the close notice),
  // modal; it records its own "Informed" flag.
  virtual void ShowNotice(int kind, QWidget* owner) = 0;
  // Picks a picture file; empty when the user cancelled.
  virtual QString OpenPicture(QWidget* owner) = 0;
};

// What the Burn button hands over: the label prepared for the drive (row 0 the
// innermost ring, burned pixels bright) and the job's settings.
struct GlyphringBurnRequest {
  AtapiDevice* drive = nullptr;  // the Drive of the editor's disc
  QImage bitmap;
  std::int32_t mediaType = 0;
  bool leaveOpen = true;  // "Finalize disc" not checked
};

class TGlyphringPreview;

// Runs a burn for the editor: the worker on its own thread, its status and
// progress shown on the editor's status bar and its end reported through
// WorkerDone, all on the window thread.
class GlyphringBurner {
 public:
  virtual ~GlyphringBurner() = default;
  // False when the worker could not be started (nothing runs then).
  virtual bool Start(const GlyphringBurnRequest& request, TGlyphringPreview& editor) = 0;
  // Asks the running worker to stop; it still ends through WorkerDone.
  virtual void RequestStop() = 0;
};

// The program's own burner: the burn runner's worker on a thread of its own,
// its status and progress on the editor, its end through the editor's WorkerDone.
std::unique_ptr<GlyphringBurner> MakeRunnerBurner();

// What the editor works with, handed in by the main window (or a test).
struct GlyphringPreviewContext {
  SettingsStore* settings = nullptr;     // "FontName" and the notice flags; null: none kept
  GlyphringPrompts* prompts = nullptr;   // null: the program's boxes
  int logicalDpi = 0;                    // 0: the screen's logical resolution
  GlyphringBurner* burner = nullptr;     // null: the program's burn runner
  // Whether a Ctrl key is held (Ctrl + Burn shows the diagnostics); null: the keyboard's.
  std::function<bool()> ctrlHeld;
};

// The label editor ("Label Design View"): the user designs a label and sees it
// on a true-scale picture of the disc; Burn hands the label to the burn runner.
// The main window makes it once and shows it modally; closing hides it.
class TGlyphringPreview final : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kVersion = "v1.19.0";
  static constexpr const char* kContrastNotice =
      "Due to the CD-R dye material, the contrast of Glyphring image will not be well!";

  explicit TGlyphringPreview(const GlyphringPreviewContext& context, QWidget* owner = nullptr);
  ~TGlyphringPreview() override;

  // Lays out the disc panel for the current disc and, unless `layoutOnly`,
  // takes `disc` (when given) and rebuilds the size list, the capacity panel
  // and the preview.
  void ApplyDisc(const LabelDiscInfo* disc, bool layoutOnly);
  // Status panel 0, painted at once.
  void SetStatusText(const QString& text);

  const LabelDiscInfo& Disc() const { return disc_; }
  LabelDiscInfo& NewDisc() { return newDisc_; }
  float RingMargin() const { return ringMargin_; }
  // The label as it will be burned before preparation: one row per 0.1 mm,
  // row 0 the outer edge.
  const QImage& LabelBitmap() const { return labelBitmap_; }
  const QImage& PreviewImage() const { return preview_.Image(); }
  int HighlightAngle() const { return highlightAngle_; }
  int ZoomFactor() const { return zoomFactor_; }

  // The state the controls carry.
  int CancelTag() const { return cancelTag_; }        // 1 while a burn runs
  int BurnTag() const { return watch_.BurnTag(); }    // 1 once the disc was compared
  void SetBurnTag(int tag) { watch_.SetBurnTag(tag); }
  int EstimateTag() const { return estimateTag_; }    // last estimate, sectors
  int LabelRowsTag() const { return labelRowsTag_; }  // label height, rows
  int MsgTag() const { return msgTag_; }

  // The controls, for the page, the polling and tests.
  QLineEdit* TextEdit() const { return edtText_; }
  QFontComboBox* FontSelector() const { return cboFont_; }
  QToolButton* BoldButton() const { return chkBold_; }
  QToolButton* ItalicButton() const { return chkItalic_; }
  QToolButton* UnderlineButton() const { return chkUnderline_; }
  QToolButton* ReverseButton() const { return chkReverse_; }
  QComboBox* FontSizeList() const { return cboFontSize_; }
  QSlider* FontSizeBar() const { return trkFontSize_; }
  QLabel* LabelHeightLabel() const { return lblLabelHeightMM_; }
  QToolButton* CircleButton() const { return chkCircle_; }
  QToolButton* RepeatButton() const { return chkDuplicate_; }
  QLineEdit* RepeatEdit() const { return edtDuplicate_; }
  QToolButton* InsertImageButton() const { return chkInsertImage_; }
  QLineEdit* ImagePathEdit() const { return txtImagePath_; }
  QCheckBox* FinalizeBox() const { return chkCloseDisc_; }
  QSlider* ZoomBar() const { return trkZoom_; }
  QLabel* DiscCapacityLabel() const { return lblDiscCap_; }
  QLabel* DataSizeLabel() const { return lblDataSize_; }
  QLabel* GlyphringSizeLabel() const { return lblGlyphringSize_; }
  QLabel* FreeSpaceLabel() const { return lblFreeSpace_; }
  QPushButton* BurnButton() const { return cmdBurn_; }
  QPushButton* CancelButton() const { return cmdCancel_; }
  QLabel* StatusPanel(int panel) const;
  QProgressBar* ProgressPanel() const { return progress_; }
  QWidget* DiscPanel() const { return discPanel_; }
  QScrollArea* PreviewView() const { return ImageScrollBox1_; }
  QPlainTextEdit* DiagnosticsMemo() const { return AdvMemo1_; }
  QTimer& DetectDiscTimer() { return tmrDetectDisc_; }
  QTimer& StartupTimer() { return tmrStartup_; }
  QTimer& MsgTimer() { return tmrMsg_; }
  QTimer& RotateTimer() { return tmrRotate_; }

  // One tick of the polling timer: the watch over the drive, the timer
  // stopped meanwhile.
  void DetectDiscTick();
  // The last tick's outcome.
  DiscWatchStep LastWatchStep() const { return lastWatchStep_; }
  int WatchTicks() const { return watchTicks_; }

  // The panel sizes of construction step 3, for the window's true scale.
  int DiscPanelSide120() const;
  int DiscPanelSide80() const;

  // Redraws that were asked for run together once events are processed; this
  // runs a pending one now.
  void FlushRedraw();
  // Number of complete redraws so far.
  int RedrawCount() const { return redrawCount_; }

  // Handlers of the controls, callable as the controls call them.
  void cmdBurnClick();
  void cmdCancelClick();
  void trkZoomChange();
  // The preview rotation: a button pressed (left: +1, else -1) or released.
  void PreviewMouseDown(bool leftButton);
  void PreviewMouseUp();

  // The end of a burn (on the window thread): shows the result and makes the
  // editor usable again.
  // `detail` says in words what the drive answered (shown under the error).
  void WorkerDone(std::int32_t result, const QString& detail = QString());
  // Progress panel: `maximum` and `position`.
  void SetProgress(int position, int maximum);
  std::int32_t BurnResult() const { return burnResult_; }

 signals:
  // The user pressed Burn with a prepared label (bitmap flipped, inverted
  // unless reverse) and the controls are disabled; the runner starts the worker.
  void burnRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ApplyLanguage();
  void LayOutDiscPanel();
  void PlaceDiscPanel();
  int LogicalDpi() const;
  GlyphringPrompts& Prompts();
  GlyphringBurner& Burner();
  // Before the editor is left during a burn: asks, stops the worker and waits
  // for its end. True when no burn runs any more.
  bool StopBurnForLeaving();

  void edtTextChange();
  void cboFontChange();
  void StyleClick();
  void cboFontSizeChange();
  void trkFontSizeChange();
  void chkCircleClick();
  void chkDuplicateClick();
  void edtDuplicateChange();
  void chkInsertImageClick();
  void cmdCloseMemoClick();
  void tmrStartupTimer();
  void tmrMsgTimer();
  void tmrRotateTimer();
  void ShowDiagnostics();

  // Re-reads the size after a font or style change (cboFontChange's work).
  void RebuildSizes();
  // The design as the controls hold it.
  LabelDesign Design() const;
  // The selected size; 0 when the size text is empty or no number.
  int CurrentSize() const;
  // Estimate into the label-height tag and returns it (EstimateLabelSectors).
  int Estimate();
  void ShowCapacityPanel(int estimate);
  QString SectorText(std::int64_t sectors) const;
  // Asks for one redraw (label and preview); many asks before the next event
  // loop pass give one redraw. `designChanged` false: the label raster of the
  // last redraw is drawn again (a turn of the highlights).
  void RequestRedraw(bool designChanged = true);
  void RenderLabel();
  void DrawBackground();
  void DrawDataArea();
  void ShowPreview();
  void SetBurnControlsEnabled(bool enabled);

  GlyphringPreviewContext context_;
  std::unique_ptr<GlyphringPrompts> standardPrompts_;
  std::unique_ptr<GlyphringBurner> standardBurner_;
  friend class EditorWatchView;
  std::unique_ptr<DiscWatchView> watchView_;
  DiscWatch watch_;
  DiscWatchStep lastWatchStep_ = DiscWatchStep::Busy;
  int watchTicks_ = 0;
  bool busyCursor_ = false;

  LabelDiscInfo disc_{};
  LabelDiscInfo newDisc_{};
  QImage labelBitmap_;
  QImage imageBitmap_;
  QImage picture_;      // imgPicture: the loaded picture
  DiscPreview preview_;  // the preview and its saved background
  QString fontNotice_;
  float ringMargin_ = 0.2f;
  double previewScale_ = 1.0;  // device pixels per pixel of the preview
  int highlightAngle_ = 0;
  int rotateDirection_ = 0;
  int zoomFactor_ = 1;
  std::int32_t burnResult_ = 0;

  int cancelTag_ = 0;
  int estimateTag_ = 0;
  int labelRowsTag_ = 0;
  int msgTag_ = 0;
  bool redrawPending_ = false;
  bool backgroundDirty_ = true;
  bool designChanged_ = true;
  std::optional<LabelRender> lastRender_;
  bool cancelWaiting_ = false;
  QEventLoop* cancelWait_ = nullptr;  // the cancel wait, while it runs
  int redrawCount_ = 0;
  bool fontHandlerAttached_ = false;
  bool sizeHandlersAttached_ = false;

  QWidget* topPanel_ = nullptr;
  QWidget* leftPanel_ = nullptr;
  QWidget* rightPanel_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  QWidget* basePanel_ = nullptr;
  QWidget* discPanel_ = nullptr;
  QLabel* lblText_ = nullptr;
  QLineEdit* edtText_ = nullptr;
  QGroupBox* grpTextProperty_ = nullptr;
  QFontComboBox* cboFont_ = nullptr;
  QToolButton* chkBold_ = nullptr;
  QToolButton* chkItalic_ = nullptr;
  QToolButton* chkUnderline_ = nullptr;
  QToolButton* chkReverse_ = nullptr;
  QComboBox* cboFontSize_ = nullptr;
  QLabel* lblLabelHeight_ = nullptr;
  QLabel* lblLabelHeightMM_ = nullptr;
  QSlider* trkFontSize_ = nullptr;
  QGroupBox* grpLayout_ = nullptr;
  QToolButton* chkCircle_ = nullptr;
  QToolButton* chkDuplicate_ = nullptr;
  QLineEdit* edtDuplicate_ = nullptr;
  QToolButton* chkInsertImage_ = nullptr;
  QLineEdit* txtImagePath_ = nullptr;
  QCheckBox* chkCloseDisc_ = nullptr;
  QGroupBox* grpZoom_ = nullptr;
  QLabel* lblPreview_ = nullptr;
  QSlider* trkZoom_ = nullptr;
  QLabel* lblOptimized_ = nullptr;
  QGroupBox* grpDiscStatus_ = nullptr;
  QLabel* lblDiscCapCaption_ = nullptr;
  QLabel* lblDataSizeCaption_ = nullptr;
  QLabel* lblGlyphringSizeCaption_ = nullptr;
  QLabel* lblFreeSpaceCaption_ = nullptr;
  QLabel* lblDiscCap_ = nullptr;
  QLabel* lblDataSize_ = nullptr;
  QLabel* lblGlyphringSize_ = nullptr;
  QLabel* lblFreeSpace_ = nullptr;
  QPushButton* cmdBurn_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QLabel* status0_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status2_ = nullptr;
  QScrollArea* ImageScrollBox1_ = nullptr;
  GlyphringPreviewCanvas* canvas_ = nullptr;
  QPlainTextEdit* AdvMemo1_ = nullptr;
  QPushButton* cmdCloseMemo_ = nullptr;
  QTimer tmrDetectDisc_;
  QTimer tmrStartup_;
  QTimer tmrMsg_;
  QTimer tmrRotate_;
  QTimer redrawTimer_;
};

}  // namespace corvantis
