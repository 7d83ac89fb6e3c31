#include "label/editor/glyphring_warning.h"

#include "common/qt_test_application.h"
#include "common/settings_store.h"
#include "common/task_message_dialog.h"
#include "label/label_language.h"
#include "qt_text_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <variant>

namespace corvantis {

void PrintTo(StartupNotice notice, std::ostream* out) {
  *out << (notice == StartupNotice::CopyDisc    ? "CopyDisc"
           : notice == StartupNotice::CloseDisc ? "CloseDisc"
                                                : "Contrast");
}

namespace {

using Value = std::variant<std::int32_t, QString>;

// Settings in memory, keyed by root, normalised key path and value name; reads
// can be made to fail as a broken store's do.
class MemorySettings final : public SettingsStore {
 public:
  std::optional<QString> ReadString(RegistryRoot root, const QString& key,
                                    const QString& name) const override {
    const Value* v = Find(root, key, name);
    if (v == nullptr || !std::holds_alternative<QString>(*v)) return std::nullopt;
    return std::get<QString>(*v);
  }
  std::optional<std::int32_t> ReadInteger(RegistryRoot root, const QString& key,
                                          const QString& name) const override {
    const Value* v = Find(root, key, name);
    if (v == nullptr || !std::holds_alternative<std::int32_t>(*v)) return std::nullopt;
    return std::get<std::int32_t>(*v);
  }
  bool KeyExists(RegistryRoot, const QString&) const override { return !failReads; }
  bool WriteString(RegistryRoot root, const QString& key, const QString& name,
                   const QString& value) override {
    values[Id(root, key, name)] = value;
    return true;
  }
  bool WriteInteger(RegistryRoot root, const QString& key, const QString& name,
                    std::int32_t value) override {
    values[Id(root, key, name)] = value;
    return true;
  }
  bool DeleteValue(RegistryRoot root, const QString& key, const QString& name) override {
    values.remove(Id(root, key, name));
    return true;
  }

  void SetFlag(const char* name, Value value, RegistryRoot root = RegistryRoot::CurrentUser,
               const QString& key = QStringLiteral("\\SOFTWARE\\GLYPHRING")) {
    values[Id(root, key, QString::fromLatin1(name))] = std::move(value);
  }
  std::optional<Value> Flag(const char* name) const {
    const Value* v = Find(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\GLYPHRING"),
                          QString::fromLatin1(name));
    return v ? std::optional<Value>(*v) : std::nullopt;
  }

  bool failReads = false;
  QMap<QString, Value> values;

 private:
  static QString Id(RegistryRoot root, const QString& key, const QString& name) {
    return QString::number(static_cast<std::uint32_t>(root)) + u'|' +
           NormalizeKeyPath(key).toUpper() + u'|' + name.toUpper();
  }
  const Value* Find(RegistryRoot root, const QString& key, const QString& name) const {
    if (failReads) return nullptr;
    const auto it = values.find(Id(root, key, name));
    return it == values.end() ? nullptr : &*it;
  }
};

// Runs each action, in order, on the next modal box that opens.
class ModalScript {
 public:
  using Action = std::function<void(QWidget*)>;
  explicit ModalScript(std::deque<Action> actions) : actions_(std::move(actions)) { Arm(); }
  ~ModalScript() { EXPECT_TRUE(actions_.empty()) << actions_.size() << " boxes never opened"; }

 private:
  void Arm() {
    QTimer::singleShot(5, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || box == last_ || !box->isVisible()) {
        if (++waits_ < 200) Arm();
        return;
      }
      last_ = box;
      waits_ = 0;
      Action action = std::move(actions_.front());
      actions_.pop_front();
      action(box);
      if (!actions_.empty()) Arm();
    });
  }
  std::deque<Action> actions_;
  QPointer<QWidget> last_;
  int waits_ = 0;
};

template <typename T = QWidget>
T* Part(const QWidget* dialog, const char* name) {
  T* part = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(part, nullptr) << name;
  return part;
}

const char kCopyNotice[] =
    "Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with "
    "Glyphring images, please extract data to your hard disc drive";
const char kCloseNotice[] =
    "NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward";
const char kContrastNotice[] =
    "Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not be "
    "as clear as media!";

class GlyphringWarningTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApplication(); }
  MemorySettings store_;
};

TEST_F(GlyphringWarningTest, StartupNoticesFollowTheFlagsAndTheDye) {
  using N = StartupNotice;
  struct Case {
    const char* what;
    std::function<void(MemorySettings&)> setup;
    int dyeClass;
    std::vector<StartupNotice> expected;
  };
  const Case cases[] = {
      {"nothing stored", [](MemorySettings&) {}, 0, {N::CopyDisc, N::CloseDisc}},
      {"nothing stored, dye class 2",
       [](MemorySettings&) {},
       2,
       {N::CopyDisc, N::CloseDisc, N::Contrast}},
      {"dye class 1", [](MemorySettings&) {}, 1, {N::CopyDisc, N::CloseDisc}},
      {"copy acknowledged",
       [](MemorySettings& s) { s.SetFlag("Informed_CopyDisc", 1); },
       0,
       {N::CloseDisc}},
      {"close acknowledged",
       [](MemorySettings& s) { s.SetFlag("Informed_CloseDisc", 1); },
       0,
       {N::CopyDisc}},
      {"both acknowledged, dye class 2",
       [](MemorySettings& s) {
         s.SetFlag("Informed_CopyDisc", 1);
         s.SetFlag("Informed_CloseDisc", 1);
       },
       2,
       {N::Contrast}},
      {"both acknowledged",
       [](MemorySettings& s) {
         s.SetFlag("Informed_CopyDisc", 1);
         s.SetFlag("Informed_CloseDisc", 1);
       },
       0,
       {}},
      {"values other than 1",
       [](MemorySettings& s) {
         s.SetFlag("Informed_CopyDisc", 2);
         s.SetFlag("Informed_CloseDisc", -1);
       },
       0,
       {N::CopyDisc, N::CloseDisc}},
      {"text values",
       [](MemorySettings& s) {
         s.SetFlag("Informed_CopyDisc", QStringLiteral("1"));
         s.SetFlag("Informed_CloseDisc", QStringLiteral("1"));
       },
       0,
       {N::CopyDisc, N::CloseDisc}},
      {"another key and the machine's hive",
       [](MemorySettings& s) {
         s.SetFlag("Informed_CopyDisc", 1, RegistryRoot::CurrentUser,
                   QStringLiteral("\\SOFTWARE\\CORVANTIS"));
         s.SetFlag("Informed_CloseDisc", 1, RegistryRoot::LocalMachine);
       },
       0,
       {N::CopyDisc, N::CloseDisc}},
      {"store that cannot be read",
       [](MemorySettings& s) {
         s.SetFlag("Informed_CopyDisc", 1);
         s.SetFlag("Informed_CloseDisc", 1);
         s.failReads = true;
       },
       2,
       {N::CopyDisc, N::CloseDisc, N::Contrast}},
  };
  for (const Case& c : cases) {
    MemorySettings store;
    c.setup(store);
    EXPECT_EQ(StartupNotices(store, c.dyeClass), c.expected) << c.what;
  }
}

TEST_F(GlyphringWarningTest, EachKindShowsItsTextsCentredInABorderlessBox) {
  struct Case {
    NoticeKind kind;
    const char* message;
  };
  for (const Case& c :
       {Case{NoticeKind::CopyDisc, kCopyNotice}, Case{NoticeKind::CloseDisc, kCloseNotice}}) {
    TGlyphringWarning dialog(store_);
    EXPECT_EQ(dialog.kind(), NoticeKind::CopyDisc);
    dialog.SetKind(c.kind);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(431, 177));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.frameGeometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(Part<QLabel>(&dialog, "lblTitle")->text(), "Notice");
    EXPECT_EQ(Part<QLabel>(&dialog, "lblMasterMessage")->text(), c.message);
    EXPECT_TRUE(Part<QLabel>(&dialog, "lblMasterMessage")->wordWrap());
    EXPECT_EQ(Part<QPushButton>(&dialog, "cmdOK")->text(), "&OK");
    EXPECT_EQ(Part<QCheckBox>(&dialog, "chkInformed")->text(), "Informed");
    EXPECT_FALSE(Part<QCheckBox>(&dialog, "chkInformed")->isChecked());
    // Every part lies inside the box.
    for (const char* name : {"lblMasterMessage", "chkInformed", "cmdOK", "imgWarning"}) {
      QWidget* part = Part(&dialog, name);
      const QRect inDialog(part->mapTo(&dialog, QPoint(0, 0)), part->size());
      EXPECT_TRUE(dialog.rect().contains(inDialog)) << name;
    }
    dialog.close();
  }
}

TEST_F(GlyphringWarningTest, OkWritesTheKindsFlagOnlyWhenTicked) {
  struct Case {
    const char* what;
    NoticeKind kind;
    bool tick;
    std::function<void(QWidget*)> close;
    std::optional<Value> copy;
    std::optional<Value> closeFlag;
  };
  const auto ok = [](QWidget* box) { Part<QPushButton>(box, "cmdOK")->click(); };
  const auto escape = [](QWidget* box) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &key);
  };
  const auto closeBox = [](QWidget* box) { box->close(); };
  const Case cases[] = {
      {"copy, ticked, OK", NoticeKind::CopyDisc, true, ok, Value(1), std::nullopt},
      {"close, ticked, OK", NoticeKind::CloseDisc, true, ok, std::nullopt, Value(1)},
      {"copy, OK", NoticeKind::CopyDisc, false, ok, std::nullopt, std::nullopt},
      {"close, OK", NoticeKind::CloseDisc, false, ok, std::nullopt, std::nullopt},
      {"copy, ticked, Escape", NoticeKind::CopyDisc, true, escape, std::nullopt, std::nullopt},
      {"close, ticked, closed", NoticeKind::CloseDisc, true, closeBox, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    MemorySettings store;
    TGlyphringWarning dialog(store);
    dialog.SetKind(c.kind);
    ModalScript script({[&](QWidget* box) {
      if (c.tick) Part<QCheckBox>(box, "chkInformed")->setChecked(true);
      c.close(box);
    }});
    dialog.exec();
    EXPECT_FALSE(dialog.isVisible()) << c.what;
    EXPECT_EQ(store.Flag("Informed_CopyDisc"), c.copy) << c.what;
    EXPECT_EQ(store.Flag("Informed_CloseDisc"), c.closeFlag) << c.what;
    EXPECT_EQ(store.values.size(), (c.copy ? 1 : 0) + (c.closeFlag ? 1 : 0)) << c.what;
  }
}

TEST_F(GlyphringWarningTest, OnlyTheLeftButtonOnTheBodyDragsTheBox) {
  TGlyphringWarning dialog(store_);
  dialog.show();
  const QPoint start = dialog.pos();
  const auto drag = [&](const char* partName, Qt::MouseButton button) {
    QWidget* part = Part(&dialog, partName);
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(part->mapToGlobal(at)), b, held, Qt::NoModifier);
      QApplication::sendEvent(part, &event);
    };
    send(QEvent::MouseButtonPress, {30, 20}, button, button);
    send(QEvent::MouseMove, {70, 50}, Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, {70, 50}, button, Qt::NoButton);
  };
  drag("advMessage", Qt::RightButton);
  EXPECT_EQ(dialog.pos(), start);
  drag("pnlBottom", Qt::LeftButton);
  EXPECT_EQ(dialog.pos(), start);
  drag("advMessage", Qt::LeftButton);
  EXPECT_EQ(dialog.pos(), start + QPoint(40, 30));
  dialog.close();
}

TEST_F(GlyphringWarningTest, StartupShowsTheNoticesInOrderUntilAcknowledged) {
  QStringList seen;
  const auto record = [&seen](QWidget* box) {
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("lblMasterMessage")))
      seen << message->text();
    else
      seen << QStringLiteral("?");
  };
  {
    ModalScript script({
        [&](QWidget* box) {
          record(box);
          EXPECT_NE(qobject_cast<TGlyphringWarning*>(box), nullptr);
          // A second start while the notices are open shows nothing (any box it
          // opened would be closed here and counted).
          int intruders = 0;
          QTimer guard;
          QObject::connect(&guard, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != box && modal->isVisible()) {
              ++intruders;
              modal->close();
            }
          });
          guard.start(5);
          EXPECT_FALSE(ShowStartupNotices(store_, 2, nullptr));
          guard.stop();
          EXPECT_EQ(intruders, 0);
          Part<QCheckBox>(box, "chkInformed")->setChecked(true);
          Part<QPushButton>(box, "cmdOK")->click();
        },
        [&](QWidget* box) {
          record(box);
          Part<QPushButton>(box, "cmdOK")->click();
        },
        [&](QWidget* box) {
          record(box);
          EXPECT_NE(qobject_cast<TTaskMessageDialog*>(box), nullptr);
          box->close();
        },
    });
    EXPECT_TRUE(ShowStartupNotices(store_, 2, nullptr));
  }
  EXPECT_EQ(seen, QStringList({kCopyNotice, kCloseNotice, kContrastNotice}));
  EXPECT_EQ(store_.Flag("Informed_CopyDisc"), Value(1));
  EXPECT_EQ(store_.Flag("Informed_CloseDisc"), std::nullopt);

  // The next opening: the close notice alone, until it is ticked too.
  seen.clear();
  {
    ModalScript script({[&](QWidget* box) {
      record(box);
      Part<QCheckBox>(box, "chkInformed")->setChecked(true);
      Part<QPushButton>(box, "cmdOK")->click();
    }});
    EXPECT_TRUE(ShowStartupNotices(store_, 0, nullptr));
  }
  EXPECT_EQ(seen, QStringList({kCloseNotice}));
  EXPECT_EQ(store_.Flag("Informed_CloseDisc"), Value(1));
  EXPECT_TRUE(ShowStartupNotices(store_, 0, nullptr));  // nothing left to show
}

// Chooses the process's language, so it comes last: every test before it reads
// English. (Under ctest each test runs in a process of its own.)
TEST_F(GlyphringWarningTest, TextsFollowTheSelectedLanguageButTheTitle) {
  ASSERT_EQ(SelectLanguage(1031), 38000);
  TGlyphringWarning dialog(store_);
  dialog.SetKind(NoticeKind::CloseDisc);
  dialog.show();
  EXPECT_EQ(Part<QLabel>(&dialog, "lblTitle")->text(), "Notice");
  EXPECT_EQ(Part<QLabel>(&dialog, "lblMasterMessage")->text(),
            QString::fromUtf8("HINWEIS: Glyphring schließt die Disc ab; sie kann danach nicht "
                              "mehr geändert oder bearbeitet werden"));
  EXPECT_EQ(Part<QCheckBox>(&dialog, "chkInformed")->text(), "Zur Kenntnis genommen");
  EXPECT_EQ(Part<QPushButton>(&dialog, "cmdOK")->text(), "&OK");
  dialog.close();
}

}  // namespace
}  // namespace corvantis
