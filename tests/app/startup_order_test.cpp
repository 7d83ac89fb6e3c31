// What the window does before its first paint and what waits until after it.
#include <QEvent>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include "app/desktop_alert.h"
#include "app/erase/nullsweep_page.h"
#include "common/registry.h"
#include "window_fixture.h"

namespace corvantis {
namespace {

// Counts the paints of the widget it watches.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

class StartupOrderTest : public ::testing::Test, public WindowFixture {
 protected:
  // A window whose tray question is asked through `trayQuery`.
  std::unique_ptr<TCorvantisMain> MakeWindowAskingTray(std::function<bool()> trayQuery) {
    auto window = MakeWindow(false);
    window->AskTrayLater(std::move(trayQuery));
    return window;
  }
};

TEST_F(StartupOrderTest, TheTrayIsAskedForAfterTheFirstPaintOfAFirstRunOnly) {
  struct Case {
    const char* what;
    bool storedPlan;
    bool tray;
    bool askedInFormCreate;  // before the first paint
    bool shown;
    bool alert;
    QString status;
  } cases[] = {
      {"first run", false, true, false, true, false, QString()},
      {"first run, no tray", false, false, false, true, false,
       QString::fromLatin1(kNoTrayStatus)},
      {"stored plan", true, true, true, false, true, QString()},
      {"stored plan, no tray", true, false, true, true, false,
       QString::fromLatin1(kNoTrayStatus)},
  };
  UseDrives({"dvdr"});
  for (const Case& c : cases) {
    settings_.DeleteValue(RegistryRoot::CurrentUser, kPlanKeyPath.toString(),
                          kDownloadModeValue.toString());
    if (c.storedPlan)
      RegWriteInteger(settings_, kPlanKeyPath.toString(), kDownloadModeValue.toString(), 4);
    int asked = 0;
    int paintsWhenAsked = -1;
    PaintCounter counter;
    auto window = MakeWindowAskingTray([&] {
      ++asked;
      paintsWhenAsked = counter.paints;
      return c.tray;
    });
    window->installEventFilter(&counter);
    window->FormCreate();
    EXPECT_EQ(asked, c.askedInFormCreate ? 1 : 0) << c.what;
    ASSERT_TRUE(RunUntil([&] { return asked > 0; })) << c.what;
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1) << c.what;
    if (!c.askedInFormCreate) {
      EXPECT_GT(paintsWhenAsked, 0) << c.what;
    }
    EXPECT_EQ(window->isVisible(), c.shown) << c.what;
    EXPECT_EQ(window->Alert()->isVisible(), c.alert) << c.what;
    EXPECT_EQ(window->StatusText(), c.status) << c.what;
    EXPECT_EQ(window->findChild<QSystemTrayIcon*>("trayIcon") != nullptr, c.tray) << c.what;
    window->removeEventFilter(&counter);
  }
}

}  // namespace
}  // namespace corvantis
