// The burn runner on the offscreen platform: the label prepared from an image,
// the worker on its own thread, its reports and its end on the window thread,
// cancel and the cancel wait.
#include "label/editor/burn_runner.h"
#include "label/burn_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "burn_rig.h"
#include "support/udf_session.h"

namespace corvantis {
namespace {

using testing::GateClock;

using testing::BurnRig;
using testing::WriterWith;

struct Recorder {
  explicit Recorder(BurnRunner& runner) {
    QObject::connect(&runner, &BurnRunner::StatusPosted, [this](int text, int elapsed) {
      onWindowThread &= QThread::currentThread() == qApp->thread();
      statuses.emplace_back(text, elapsed);
    });
    QObject::connect(&runner, &BurnRunner::ProgressPosted, [this](int position, int maximum) {
      onWindowThread &= QThread::currentThread() == qApp->thread();
      progress.emplace_back(position, maximum);
    });
    QObject::connect(&runner, &BurnRunner::WorkerDone, [this](int result, const QString& detail) {
      onWindowThread &= QThread::currentThread() == qApp->thread();
      results.push_back(result);
      details.push_back(detail);
      reportsBeforeDone = statuses.size() + progress.size();
    });
  }
  bool onWindowThread = true;
  std::vector<std::pair<int, int>> statuses;
  std::vector<std::pair<int, int>> progress;
  std::vector<int> results;
  std::vector<QString> details;
  std::size_t reportsBeforeDone = 0;
};

QImage LabelImage(int columns, int rows) {
  QImage image(columns, rows, QImage::Format_RGB888);
  image.fill(Qt::white);
  for (int x = 0; x < columns; x += 3) image.setPixel(x, rows - 1, qRgb(0, 0, 0));
  return image;
}

TEST(BurnRunner, PreparesTheLabelFlippedAndInverted) {
  QImage label(2, 2, QImage::Format_RGB32);
  label.setPixel(0, 0, qRgb(255, 255, 255));  // top row: white, black
  label.setPixel(1, 0, qRgb(0, 0, 0));
  label.setPixel(0, 1, qRgb(10, 20, 30));  // bottom row: the innermost ring
  label.setPixel(1, 1, qRgb(200, 100, 0));

  const LabelRgbRows inverted = LabelRgbRowsFromImage(PrepareLabelImage(label, false));
  EXPECT_EQ(inverted.width, 2);
  EXPECT_EQ(inverted.height, 2);
  EXPECT_EQ(inverted.rgb, (std::vector<std::uint8_t>{245, 235, 225, 55, 155, 255,  // row 0
                                                      0, 0, 0, 255, 255, 255}));
  const LabelRgbRows reverse = LabelRgbRowsFromImage(PrepareLabelImage(label, true));
  EXPECT_EQ(reverse.rgb, (std::vector<std::uint8_t>{10, 20, 30, 200, 100, 0,  // row 0
                                                     255, 255, 255, 0, 0, 0}));
  // Dark text on white burns the text: the first pixel of row 0 here.
  QImage text(8, 2, QImage::Format_RGB888);
  text.fill(Qt::white);
  text.setPixel(0, 1, qRgb(0, 0, 0));
  const PackedRows packed =
      PackLabelRows(LabelRgbRowsFromImage(PrepareLabelImage(text, false)));
  EXPECT_EQ(packed.Bits, (std::vector<std::uint8_t>{0x01, 0x00}));
}

TEST(BurnRunner, BurnsOnItsThreadAndReportsOnTheWindowThread) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  BurnRunner runner;
  Recorder recorder(runner);
  ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true));
  EXPECT_TRUE(runner.Running());
  EXPECT_FALSE(runner.Start(rig.device, LabelImage(40, 20), 19, true)) << "one burn at a time";
  ASSERT_TRUE(runner.WaitForEnd(20000));
  EXPECT_FALSE(runner.Running());
  ASSERT_EQ(recorder.results, std::vector<int>{1000});
  EXPECT_TRUE(recorder.details[0].isEmpty());
  EXPECT_TRUE(recorder.onWindowThread);
  EXPECT_EQ(recorder.reportsBeforeDone, recorder.statuses.size() + recorder.progress.size())
      << "WorkerDone comes after every report";
  ASSERT_GE(recorder.progress.size(), 4u);
  EXPECT_EQ(recorder.progress.front(), std::make_pair(1, 21));
  EXPECT_EQ(recorder.progress[recorder.progress.size() - 2], std::make_pair(21, 21));
  EXPECT_EQ(recorder.progress.back(), std::make_pair(0, 20));
  EXPECT_EQ(recorder.statuses.front(), std::make_pair(32, -1));
  ASSERT_EQ(rig.drive->GetMedium()->Labels().size(), 1u);
  EXPECT_EQ(rig.drive->GetMedium()->Labels()[0].rows.size(), 20u);
  EXPECT_FALSE(rig.drive->LabelEnabled());

  EXPECT_FALSE(runner.Start(rig.device, LabelImage(1, 5), 19, true)) << "too small";
}

TEST(BurnRunner, CancelWaitDuringTheBurnDispatchesAndEndsTheSession) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GateClock gate(rig.clock);
  BurnRunner runner;
  Recorder recorder(runner);
  ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true, &gate));
  ASSERT_TRUE(gate.WaitForSleeper()) << "the worker waits in the burn";
  runner.RequestStop();
  gate.Open();
  ASSERT_TRUE(runner.WaitForEnd(20000));
  ASSERT_EQ(recorder.results, std::vector<int>{1000});
  bool cancelled = false;
  for (const auto& s : recorder.statuses) cancelled |= s == std::make_pair(37, -1);
  EXPECT_TRUE(cancelled);
  ASSERT_EQ(rig.drive->GetMedium()->Labels().size(), 1u);
  EXPECT_TRUE(rig.drive->GetMedium()->Labels()[0].stopped);
  EXPECT_EQ(rig.drive->GetMedium()->Tracks()[1].state, virtualdrive::TrackState::Closed);
}

TEST(BurnRunner, CancelWhileRowsAreSentEndsWith1098) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  rig.transport->faults = {{0xAA, 18, 2, 0x04, 0x08}};  // the first row: busy once
  GateClock gate(rig.clock);
  BurnRunner runner;
  Recorder recorder(runner);
  ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true, &gate));
  ASSERT_TRUE(gate.WaitForSleeper());
  runner.RequestStop();
  gate.Open();
  ASSERT_TRUE(runner.WaitForEnd(20000));
  ASSERT_EQ(recorder.results, std::vector<int>{1098});
  EXPECT_TRUE(rig.drive->GetMedium()->Labels().empty());
  EXPECT_FALSE(rig.drive->LabelEnabled());
}

TEST(BurnRunner, AStopDuringTheRowsThenAWholeBurnLeaveAReadableLastSession) {
  // The window's path on a DVD-R as packet writing leaves it: a UDF volume with
  // its virtual allocation table in the last of its 288 blocks.
  if (!testing::HaveUdftools()) GTEST_SKIP() << "udftools (mkudffs, udfinfo) is not installed";
  const std::string image = testing::MakeUdfImage("vat.img", true);
  ASSERT_FALSE(image.empty());
  BurnRig rig(WriterWith("medium = dvd-r\nimage = " + image + "\n"));
  {
    rig.transport->faults = {{0xAA, 18, 2, 0x04, 0x08}};  // the first row: busy once
    GateClock gate(rig.clock);
    BurnRunner runner;
    Recorder recorder(runner);
    ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true, &gate));
    ASSERT_TRUE(gate.WaitForSleeper());
    runner.RequestStop();
    gate.Open();
    ASSERT_TRUE(runner.WaitForEnd(20000));
    ASSERT_EQ(recorder.results, std::vector<int>{1098});
  }
  testing::SessionInfo info = testing::LastSessionUdfInfo(*rig.drive->GetMedium(), "stopped");
  EXPECT_EQ(info.start, 288u);
  EXPECT_TRUE(info.Has("vatblock=831")) << info.text;
  EXPECT_TRUE(info.Has("integrity=closed")) << info.text;

  rig.transport->faults.clear();
  BurnRunner runner;
  Recorder recorder(runner);
  ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true));
  ASSERT_TRUE(runner.WaitForEnd(20000));
  ASSERT_EQ(recorder.results, std::vector<int>{1000});
  info = testing::LastSessionUdfInfo(*rig.drive->GetMedium(), "next");
  EXPECT_EQ(info.start, 832u);
  EXPECT_TRUE(info.Has("vatblock=1375")) << info.text;
  EXPECT_TRUE(info.Has("integrity=closed")) << info.text;
  EXPECT_TRUE(info.Has("numdirs=1")) << info.text;
}

TEST(BurnRunner, FailureReachesWorkerDoneWithItsCodeAndWords) {
  BurnRig rig(WriterWith("medium = dvd-r\n"));
  BurnRunner runner;
  Recorder recorder(runner);
  ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true));
  ASSERT_TRUE(runner.WaitForEnd(20000));
  ASSERT_EQ(recorder.results, std::vector<int>{1003});
  EXPECT_FALSE(recorder.details[0].isEmpty());
}

TEST(BurnRunner, GoingAwayWhileBurningStopsTheWorker) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  {
    BurnRunner runner;
    ASSERT_TRUE(runner.Start(rig.device, LabelImage(40, 20), 19, true));
  }
  // The runner's end joined the worker, which cleared the label bit on its way
  // out. Where the stop landed (among the rows or in the burn wait) depends on
  // how the two threads were scheduled, so no label content is asserted.
  EXPECT_FALSE(rig.drive->LabelEnabled());
}

}  // namespace
}  // namespace corvantis

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
