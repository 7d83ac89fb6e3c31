#include "app/available_updates_dialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "app/window_prompts.h"
#include "update/available_updates.h"
#include "update/update_history.h"
#include "update/update_manager.h"
#include "update/update_prompts.h"

namespace corvantis {
namespace {

constexpr int kClientWidth = 606;
constexpr int kClientHeight = 312;
constexpr int kCaptionBarHeight = 26;
const QColor kCaptionBarColour(51, 153, 255);
const QColor kBorderColour(160, 160, 160);

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

// The background: white with a border and the coloured caption bar on top.
class CaptionPanel final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(1, 1, width() - 2, kCaptionBarHeight), kCaptionBarColour);
    painter.setPen(kBorderColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// The dialog's side of the update manager: progress and failures go to the
// status line, questions to message boxes over the dialog.
class TViewAvailableUpdate::Prompts final : public UpdatePrompts {
 public:
  Prompts(TViewAvailableUpdate& dialog, WindowPrompts* prompts)
      : dialog_(dialog), prompts_(prompts) {}
  void AddLine(const QString& line) override { Show(line); }
  void ReplaceLastLine(const QString& line) override { Show(line); }
  void ShowStatus(const QString& text) override { Show(text); }
  bool AskNewUpdate(const QString&, const QString&, const QString&, const QString&,
                    const QString&) override {
    return false;  // the dialog starts no check
  }
  bool AskQuestion(const QString& text) override {
    return prompts_ != nullptr && prompts_->AskQuestion(text, &dialog_);
  }
  void ShowInformation(const QString& text) override {
    if (prompts_ != nullptr) prompts_->ShowInformation(text, &dialog_);
  }

 private:
  void Show(const QString& text) { dialog_.status_->setText(text); }

  TViewAvailableUpdate& dialog_;
  WindowPrompts* prompts_;
};

TViewAvailableUpdate::TViewAvailableUpdate(AvailableUpdateContext context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), context_(std::move(context)) {
  setObjectName(QStringLiteral("frmViewAvailableUpdate"));
  setModal(true);
  setWindowTitle(Text(available_update_text::kTitle));
  setFixedSize(kClientWidth, kClientHeight);
  prompts_ = std::make_unique<Prompts>(*this, context_.prompts);
  // Downloads only: no server is asked, so none is named.
  manager_ = std::make_unique<UpdateManager>(context_.clients, *prompts_, *context_.history,
                                             context_.dataFolder, QString(), UpdateServers{});

  advMessage_ = new CaptionPanel(this);
  advMessage_->setObjectName(QStringLiteral("advMessage"));
  advMessage_->setGeometry(0, 0, kClientWidth, kClientHeight);
  advMessage_->installEventFilter(this);

  auto* title = new QLabel(Text(available_update_text::kTitle), advMessage_);
  title->setObjectName(QStringLiteral("lblTitle"));
  QFont titleFont = title->font();
  titleFont.setBold(true);
  title->setFont(titleFont);
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, Qt::yellow);
  title->setPalette(titlePalette);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);

  list_ = new QTreeWidget(advMessage_);
  list_->setObjectName(QStringLiteral("AdvListView1"));
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setAllColumnsShowFocus(true);
  QStringList captions;
  for (const AvailableUpdateColumn& column : kAvailableUpdateColumns)
    captions << Text(column.caption);
  list_->setHeaderLabels(captions);
  list_->header()->setStretchLastSection(false);
  list_->header()->setMinimumSectionSize(16);
  for (int i = 0; i < static_cast<int>(kAvailableUpdateColumns.size()); ++i) {
    if (kAvailableUpdateColumns[i].width > 0)
      list_->setColumnWidth(i, kAvailableUpdateColumns[i].width);
  }

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("AdvPopupMenu1"));
  mnuDownloadAgain_ = menu_->addAction(Text(available_update_text::kDownload));
  mnuDownloadAgain_->setObjectName(QStringLiteral("mnuDownloadAgain"));
  mnuInstallAgain_ = menu_->addAction(Text(available_update_text::kInstall));
  mnuInstallAgain_->setObjectName(QStringLiteral("mnuInstallAgain"));
  connect(mnuDownloadAgain_, &QAction::triggered, this,
          &TViewAvailableUpdate::mnuDownloadAgainClick);
  connect(mnuInstallAgain_, &QAction::triggered, this, &TViewAvailableUpdate::mnuInstallAgainClick);
  connect(menu_, &QMenu::aboutToShow, this, &TViewAvailableUpdate::AdvPopupMenu1Popup);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (busy_) return;
    menu_->popup(list_->viewport()->mapToGlobal(at));
  });

  status_ = new QLabel(advMessage_);
  status_->setObjectName(QStringLiteral("lblStatus"));
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  cmdOK_ = new QPushButton(Text(available_update_text::kOk), advMessage_);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setDefault(true);
  connect(cmdOK_, &QPushButton::clicked, this, &TViewAvailableUpdate::cmdOKClick);

  auto* layout = new QVBoxLayout(advMessage_);
  layout->setContentsMargins(8, 4, 8, 8);
  layout->addWidget(title);
  title->setFixedHeight(kCaptionBarHeight - 6);
  layout->addSpacing(6);
  layout->addWidget(list_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(cmdOK_);
  layout->addLayout(bottom);

  FillList();
}

TViewAvailableUpdate::~TViewAvailableUpdate() = default;

QString TViewAvailableUpdate::StatusText() const {
  return status_->text();
}

void TViewAvailableUpdate::FillList() {
  const QString selected = SelectedTarget();
  list_->clear();
  for (const AvailableUpdateRow& row : AvailableUpdateRows(*context_.history)) {
    auto* item = new QTreeWidgetItem(list_, row.Cells());
    if (row.target == selected) list_->setCurrentItem(item);
  }
}

QString TViewAvailableUpdate::SelectedTarget() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return QString();
  return selected.first()->text(2);
}

void TViewAvailableUpdate::AdvPopupMenu1Popup() {
  AvailableUpdateRow row;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (!selected.isEmpty()) {
    row.target = selected.first()->text(2);
    row.downloaded = selected.first()->text(4);
  }
  const AvailableUpdateMenu menu =
      AvailableUpdateMenuFor(selected.isEmpty() || busy_ ? nullptr : &row);
  mnuDownloadAgain_->setEnabled(menu.download);
  mnuInstallAgain_->setEnabled(menu.install);
}

void TViewAvailableUpdate::RunAction(const std::function<void(const QString&)>& action) {
  // The actions let events run; a second one meanwhile is not started.
  if (busy_) return;
  const QString target = SelectedTarget();
  if (target.isEmpty()) return;
  const auto work = [&] {
    busy_ = true;
    list_->setEnabled(false);
    action(target);
    list_->setEnabled(true);
    busy_ = false;
  };
  if (context_.runExclusive) {
    if (!context_.runExclusive(work)) {
      status_->setText(QStringLiteral(
          "An update check or download is already running; wait until it has ended."));
      return;
    }
  } else {
    work();
  }
  if (manager_->RescanBeforeCheck() && context_.installerStarted) context_.installerStarted();
  FillList();
  if (closeRequested_) QDialog::reject();
}

void TViewAvailableUpdate::mnuDownloadAgainClick() {
  RunAction([this](const QString& target) {
    DownloadAgain(*manager_, *context_.history, *prompts_, target);
  });
}

void TViewAvailableUpdate::mnuInstallAgainClick() {
  RunAction([this](const QString& target) {
    InstallAgain(*manager_, *context_.history, *prompts_, target);
  });
}

void TViewAvailableUpdate::cmdOKClick() {
  reject();
}

void TViewAvailableUpdate::reject() {
  // A running download is cancelled; the dialog closes when it has ended.
  if (busy_) {
    closeRequested_ = true;
    manager_->RequestCancel();
    return;
  }
  QDialog::reject();
}

void TViewAvailableUpdate::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target != nullptr) move(target->availableGeometry().center() - rect().center());
}

void TViewAvailableUpdate::advMessageMouseDown(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The window system moves the window as if by its caption; where it cannot,
  // the dialog follows the mouse itself.
  QWindow* window = windowHandle();
  if (window != nullptr && window->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

bool TViewAvailableUpdate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == advMessage_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        advMessageMouseDown(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_ && (mouse->buttons() & Qt::LeftButton))
          move(mouse->globalPosition().toPoint() - dragOffset_);
        return true;
      }
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace corvantis
