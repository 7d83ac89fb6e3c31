#include "label/disc_watch.h"

#include "drive/atapi_device.h"
#include "label/label_disc_check.h"

namespace corvantis {
namespace {

constexpr std::uint8_t kSenseNotReady = 0x02;
constexpr std::uint8_t kAscBecomingReady = 0x04;
constexpr std::uint8_t kSenseUnitAttention = 0x06;

bool SameDisc(const LabelDiscInfo& a, const LabelDiscInfo& b) {
  return a.MediaType == b.MediaType && a.Capacity == b.Capacity &&
         a.NextWritable == b.NextWritable && a.Is120mm == b.Is120mm;
}

// Keeps the polling drive open for one tick: opens the drive selected on it
// when it is not open yet, and closes it again afterwards.
class OpenForTick {
 public:
  explicit OpenForTick(AtapiDevice& drive) : drive_(drive) {
    if (!drive_.HasTransport()) opened_ = drive_.SelectDrive(-1);
    ok_ = drive_.HasTransport();
  }
  ~OpenForTick() {
    if (opened_) drive_.CloseDrive();
  }
  OpenForTick(const OpenForTick&) = delete;
  OpenForTick& operator=(const OpenForTick&) = delete;
  bool Ok() const { return ok_; }

 private:
  AtapiDevice& drive_;
  bool opened_ = false;
  bool ok_ = false;
};

}  // namespace

DiscWatchStep DiscWatch::Tick() {
  AtapiDevice* pollDrive = view_.CurrentDisc().PollDrive;
  if (ticking_ || pollDrive == nullptr || view_.CurrentDisc().Drive == nullptr) {
    return DiscWatchStep::Busy;
  }
  ticking_ = true;
  DiscWatchStep step = DiscWatchStep::Busy;
  {
    OpenForTick open(*pollDrive);
    step = Poll(*pollDrive);
  }
  ticking_ = false;
  return step;
}

DiscWatchStep DiscWatch::Poll(AtapiDevice& pollDrive) {
  // A polling drive that cannot be opened (gone from the system) reads as an
  // open tray: nothing can be burned on it until it is back.
  if (!pollDrive.HasTransport() || pollDrive.IsTrayOpen()) {
    view_.SetBurnEnabled(false);
    view_.SetStatusText(watch_text::kNone);
    view_.SetMediaName(std::string());
    burnTag_ = 0;
    view_.SetBusyCursor(false);
    return DiscWatchStep::TrayOpen;
  }
  if (!pollDrive.TestUnitReady() &&
      (pollDrive.SenseKeyAscMatch(kSenseNotReady, kAscBecomingReady) ||
       pollDrive.SenseKeyIs(kSenseUnitAttention))) {
    if (!view_.BusyCursor()) {
      view_.SetBusyCursor(true);
      view_.SetStatusText(watch_text::kDriveNotReady);
    }
    return DiscWatchStep::NotReady;
  }
  view_.SetBusyCursor(false);
  view_.SetStatusText(watch_text::kNone);
  if (view_.BurnEnabled() || burnTag_ != 0) return DiscWatchStep::Ready;
  burnTag_ = 1;
  return Compare();
}

DiscWatchStep DiscWatch::Compare() {
  const LabelDiscInfo disc = view_.CurrentDisc();
  newDisc_.Drive = disc.Drive;
  newDisc_.PollDrive = disc.PollDrive;
  ReadDiscInfo(newDisc_, *disc.Drive);
  view_.SetMediaName(LabelMediaName(newDisc_.MediaType));

  if (SameDisc(newDisc_, disc)) {
    view_.SetBurnEnabled(true);
    return DiscWatchStep::SameDisc;
  }
  if (newDisc_.MediaType == 0) return Reset(DiscWatchStep::NoDisc, watch_text::kNoMedia);
  if (!view_.AskQuestion(watch_text::kResetPreview)) return DiscWatchStep::Declined;
  switch (QualifyDisc(newDisc_)) {
    case DiscQualification::NotLabelMedia:
      return Reset(DiscWatchStep::NotSupported, watch_text::kNotSupported);
    case DiscQualification::Finalized:
      return Reset(DiscWatchStep::Finalized, watch_text::kFinalized);
    case DiscQualification::NotEnoughRoom:
      return Reset(DiscWatchStep::NotEnoughRoom, watch_text::kNotEnoughRoom);
    case DiscQualification::Qualifies:
      break;
  }
  // The disc the question was about: the box let events run meanwhile.
  const LabelDiscInfo taken = newDisc_;
  view_.TakeDisc(taken);
  view_.SetBurnEnabled(true);
  if (taken.DyeClass == 2) view_.ArmContrastNotice();
  return DiscWatchStep::Taken;
}

DiscWatchStep DiscWatch::Reset(DiscWatchStep step, int textNumber) {
  view_.ShowError(textNumber);
  LabelDiscInfo disc = view_.CurrentDisc();
  disc.Capacity = newDisc_.Capacity;
  disc.NextWritable = 0;
  view_.ResetDisc(disc);
  return step;
}

}  // namespace corvantis
