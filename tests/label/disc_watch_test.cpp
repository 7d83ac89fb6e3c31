// The editor's watch over its drive, on a virtual drive whose tray and disc the
// tests handle as a user would.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"
#include "drive/drive_host.h"
#include "drive/virtual/virtual_drive.h"
#include "drive/virtual/virtual_drive_open.h"
#include "label/disc_watch.h"
#include "label/label_disc_check.h"
#include "support/recorded_disc.h"

namespace corvantis {
namespace {

using virtualdrive::MediumConfig;
using virtualdrive::MediumKind;
using virtualdrive::SessionConfig;

std::string Describe(const LabelDiscInfo& disc) {
  return std::to_string(disc.MediaType) + "/" + std::to_string(disc.Capacity) + "/" +
         std::to_string(disc.NextWritable) + "/" + (disc.Is120mm ? "120" : "80") + "/dye" +
         std::to_string(disc.DyeClass);
}

// Records what the watch asks of the editor, one line per call.
class FakeEditor final : public DiscWatchView {
 public:
  const LabelDiscInfo& CurrentDisc() const override { return disc; }
  bool BurnEnabled() const override { return burn; }
  void SetBurnEnabled(bool enabled) override {
    burn = enabled;
    calls.push_back(enabled ? "burn on" : "burn off");
  }
  void SetStatusText(int textNumber) override {
    calls.push_back("status " + std::to_string(textNumber));
  }
  void SetMediaName(const std::string& name) override { calls.push_back("media " + name); }
  bool BusyCursor() const override { return busy; }
  void SetBusyCursor(bool on) override {
    busy = on;
    calls.push_back(on ? "hourglass" : "cursor");
  }
  bool AskQuestion(int textNumber) override {
    calls.push_back("ask " + std::to_string(textNumber));
    return answer;
  }
  void ShowError(int textNumber) override { calls.push_back("error " + std::to_string(textNumber)); }
  void TakeDisc(const LabelDiscInfo& taken) override {
    disc = taken;
    calls.push_back("take " + Describe(taken));
  }
  void ResetDisc(const LabelDiscInfo& reset) override {
    disc = reset;
    calls.push_back("reset " + Describe(reset));
  }
  void ArmContrastNotice() override { calls.push_back("contrast"); }

  LabelDiscInfo disc;
  bool burn = false;
  bool busy = false;
  bool answer = true;
  std::vector<std::string> calls;
};

MediumConfig Disc(MediumKind kind, std::vector<std::uint32_t> sessions, bool finalized = false) {
  return testing::RecordedDisc(kind, std::move(sessions), finalized);
}

// The ready-made DVD-R (one session of 1048576 sectors) as the page measured it.
constexpr const char* kDesignDisc = "19/2298495/1048576/120/dye0";

// The DVD writer of the ready-made "dvdr" description in a drive table; the
// label object (open, as the page leaves it) and the polling object (closed)
// are copies of the table, as the window's are.
class DiscWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = virtualdrive::OpenVirtualDrive("dvdr", clock_);
    ASSERT_TRUE(opened) << opened.error;
    HostDrive listing = VirtualDriveListing(*opened.drive);
    drive_ = std::shared_ptr<virtualdrive::VirtualDrive>(std::move(opened.drive));
    auto host = std::make_unique<CompositeDriveHost>(nullptr);
    ASSERT_TRUE(host->AddExtra(SharedExtraDrive(std::move(listing), drive_)));
    host_ = std::move(host);
    master_.DiscoverDrives(*host_);
    ASSERT_EQ(master_.DriveCount(), 1);
    label_.CopyFrom(master_);
    poll_.CopyFrom(master_);
    ASSERT_TRUE(label_.SelectDrive(0));
    ASSERT_TRUE(poll_.SelectDrive(0));
    poll_.CloseDrive();

    LabelDiscInfo drives;
    drives.Drive = &label_;
    drives.PollDrive = &poll_;
    const LabelDiscCheck check = CheckLabelDisc(label_, drives);
    ASSERT_TRUE(check.Accepted()) << check.errorText;
    editor_.disc = check.record;
    ASSERT_EQ(Describe(editor_.disc), kDesignDisc);
  }

  // The user swaps the disc; the drive has spun up and reported the change
  // by the time of the tick.
  void Swap(const MediumConfig& medium) {
    drive_->InsertMedium(medium);
    drive_->CloseTray();
    Settle();
  }
  void Settle() {
    clock_.Advance(std::chrono::seconds(5));
    label_.WaitUntilReady(10, 300);
  }
  // The tray was seen open and closed again with the same disc.
  void TrayOpenedAndClosed() {
    ASSERT_TRUE(drive_->OpenTray());
    ASSERT_EQ(watch_.Tick(), DiscWatchStep::TrayOpen);
    drive_->CloseTray();
    Settle();
    editor_.calls.clear();
  }

  ManualClock clock_;
  std::shared_ptr<virtualdrive::VirtualDrive> drive_;
  std::unique_ptr<DriveHost> host_;
  AtapiDevice master_{clock_};
  AtapiDevice label_{clock_};
  AtapiDevice poll_{clock_};
  FakeEditor editor_;
  DiscWatch watch_{editor_};
};

using Calls = std::vector<std::string>;

TEST_F(DiscWatchTest, TrayOpenTurnsBurnOffAndForgetsTheComparison) {
  editor_.burn = true;
  editor_.busy = true;
  watch_.SetBurnTag(1);
  ASSERT_TRUE(drive_->OpenTray());
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::TrayOpen);
  EXPECT_EQ(editor_.calls, (Calls{"burn off", "status 0", "media ", "cursor"}));
  EXPECT_EQ(watch_.BurnTag(), 0);
  EXPECT_FALSE(poll_.HasTransport()) << "the polling drive is closed after the tick";
  EXPECT_TRUE(label_.HasTransport()) << "the label drive stays open";
}

TEST_F(DiscWatchTest, SpinUpShowsTheHourglassOnce) {
  drive_->OpenTray();
  drive_->CloseTray();  // spins up for 2 s and reports the change
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::NotReady);
  EXPECT_EQ(editor_.calls, (Calls{"hourglass", "status 62"}));
  editor_.calls.clear();
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::NotReady);
  EXPECT_EQ(editor_.calls, Calls{}) << "the hourglass is up already";
}

TEST_F(DiscWatchTest, ReadyAfterTheComparisonOnlyClearsTheStatus) {
  editor_.busy = true;
  watch_.SetBurnTag(1);
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::Ready);
  EXPECT_EQ(editor_.calls, (Calls{"cursor", "status 0"}));
  // Burn on with tag 0 (as the page opens the editor): nothing compared either.
  editor_.calls.clear();
  watch_.SetBurnTag(0);
  editor_.burn = true;
  drive_->ClearLog();
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::Ready);
  for (const auto& sent : drive_->Log()) EXPECT_NE(sent.cdb[0], 0x51) << "no disc read";
}

TEST_F(DiscWatchTest, TheSameDiscBackTurnsBurnOnWithoutAQuestion) {
  TrayOpenedAndClosed();
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::SameDisc);
  EXPECT_EQ(editor_.calls, (Calls{"cursor", "status 0", "media DVD-R", "burn on"}));
  EXPECT_EQ(watch_.BurnTag(), 1);
  EXPECT_EQ(Describe(watch_.NewDisc()), kDesignDisc);
  EXPECT_EQ(watch_.NewDisc().Drive, &label_);
  EXPECT_EQ(watch_.NewDisc().PollDrive, &poll_);
}

TEST_F(DiscWatchTest, TheDiscIsComparedOncePerInsertion) {
  TrayOpenedAndClosed();
  editor_.answer = false;
  Swap(Disc(MediumKind::DvdPlusR, {500000}));
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::Declined);
  EXPECT_EQ(editor_.calls, (Calls{"cursor", "status 0", "media DVD+R", "ask 64"}));
  EXPECT_FALSE(editor_.burn);
  EXPECT_EQ(Describe(editor_.disc), kDesignDisc) << "the design keeps its disc";
  editor_.calls.clear();
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::Ready) << "no second question for the same insertion";
  EXPECT_EQ(editor_.calls, (Calls{"cursor", "status 0"}));
}

struct OtherDiscCase {
  const char* name;
  MediumConfig medium;
  DiscWatchStep step;
  Calls calls;  // after "cursor", "status 0"
  bool burn;
};

void PrintTo(const OtherDiscCase& c, std::ostream* os) {
  *os << c.name;
}

class DiscWatchOtherDiscTest : public DiscWatchTest,
                               public ::testing::WithParamInterface<OtherDiscCase> {};

TEST_P(DiscWatchOtherDiscTest, AnswersTheNewDisc) {
  const OtherDiscCase& c = GetParam();
  TrayOpenedAndClosed();
  Swap(c.medium);
  EXPECT_EQ(watch_.Tick(), c.step);
  Calls expected{"cursor", "status 0"};
  expected.insert(expected.end(), c.calls.begin(), c.calls.end());
  EXPECT_EQ(editor_.calls, expected);
  EXPECT_EQ(editor_.burn, c.burn);
  EXPECT_EQ(watch_.BurnTag(), 1);
}

// Capacities: a DVD's data area is 2298496 - 1 sectors; a DVD+RW's the same.
// A refused disc leaves the old disc with the new capacity and next writable 0.
// clang-format off
const OtherDiscCase kOtherDiscs[] = {
    {"TakenDvdPlusR", Disc(MediumKind::DvdPlusR, {500000}), DiscWatchStep::Taken,
     {"media DVD+R", "ask 64", "take 23/2298495/500000/120/dye0", "burn on"}, true},
    {"TakenBlankDvdMinusR", Disc(MediumKind::DvdMinusR, {}), DiscWatchStep::Taken,
     {"media DVD-R", "ask 64", "take 19/2298495/0/120/dye0", "burn on"}, true},
    {"NotSupportedDvdPlusRw", Disc(MediumKind::DvdPlusRw, {1000}), DiscWatchStep::NotSupported,
     {"media DVD+RW", "ask 64", "error 67", "reset 19/0/0/120/dye0"}, false},
    {"FinalizedDvdMinusR", Disc(MediumKind::DvdMinusR, {1000}, true), DiscWatchStep::Finalized,
     {"media DVD-R", "ask 64", "error 66", "reset 19/2298495/0/120/dye0"}, false},
    {"TooFullDvdMinusR", Disc(MediumKind::DvdMinusR, {2200000}), DiscWatchStep::NotEnoughRoom,
     {"media DVD-R", "ask 64", "error 65", "reset 19/2298495/0/120/dye0"}, false},
    {"NoDisc", MediumConfig{}, DiscWatchStep::NoDisc,
     {"media EMPTY", "error 63", "reset 19/0/0/120/dye0"}, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Discs, DiscWatchOtherDiscTest, ::testing::ValuesIn(kOtherDiscs),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DiscWatchTest, ACdROfDyeClassTwoArmsTheContrastNotice) {
  TrayOpenedAndClosed();
  MediumConfig cd;
  cd.kind = MediumKind::CdR;
  cd.atipSubType = 3;
  cd.atipLeadIn = virtualdrive::MsfTime{97, 26, 66};  // a frame ending in 5 or more: dye class 2
  cd.sessions.push_back(SessionConfig{{204800}});
  Swap(cd);
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::Taken);
  ASSERT_EQ(editor_.calls.size(), 7U) << ::testing::PrintToString(editor_.calls);
  EXPECT_EQ(editor_.calls[2], "media CDR");
  EXPECT_EQ(editor_.calls[3], "ask 64");
  EXPECT_EQ(editor_.calls[4].rfind("take 7/359849/", 0), 0U) << editor_.calls[4];
  EXPECT_EQ(editor_.calls[5], "burn on");
  EXPECT_EQ(editor_.calls[6], "contrast");
  EXPECT_EQ(editor_.disc.DyeClass, 2);
}

TEST_F(DiscWatchTest, AQuestionThatLetsATickInDoesNothingTwice) {
  TrayOpenedAndClosed();
  Swap(Disc(MediumKind::DvdPlusR, {500000}));
  // The question box runs events: a tick that arrives meanwhile is refused.
  struct Reentering final : DiscWatchView {
    FakeEditor& inner;
    DiscWatch* watch = nullptr;
    DiscWatchStep inside = DiscWatchStep::Ready;
    explicit Reentering(FakeEditor& e) : inner(e) {}
    const LabelDiscInfo& CurrentDisc() const override { return inner.CurrentDisc(); }
    bool BurnEnabled() const override { return inner.BurnEnabled(); }
    void SetBurnEnabled(bool on) override { inner.SetBurnEnabled(on); }
    void SetStatusText(int n) override { inner.SetStatusText(n); }
    void SetMediaName(const std::string& name) override { inner.SetMediaName(name); }
    bool BusyCursor() const override { return inner.BusyCursor(); }
    void SetBusyCursor(bool on) override { inner.SetBusyCursor(on); }
    bool AskQuestion(int n) override {
      inside = watch->Tick();
      return inner.AskQuestion(n);
    }
    void ShowError(int n) override { inner.ShowError(n); }
    void TakeDisc(const LabelDiscInfo& d) override { inner.TakeDisc(d); }
    void ResetDisc(const LabelDiscInfo& d) override { inner.ResetDisc(d); }
    void ArmContrastNotice() override { inner.ArmContrastNotice(); }
  } view(editor_);
  DiscWatch watch(view);
  view.watch = &watch;
  EXPECT_EQ(watch.Tick(), DiscWatchStep::Taken);
  EXPECT_EQ(view.inside, DiscWatchStep::Busy);
  EXPECT_FALSE(watch.Ticking());
}

TEST_F(DiscWatchTest, AnEditorWithoutADriveIsNotPolled) {
  editor_.disc = LabelDiscInfo{};
  drive_->ClearLog();
  EXPECT_EQ(watch_.Tick(), DiscWatchStep::Busy);
  EXPECT_EQ(editor_.calls, Calls{});
  EXPECT_TRUE(drive_->Log().empty());
}

}  // namespace
}  // namespace corvantis
