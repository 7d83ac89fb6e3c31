#include "label/label_disc_check.h"

#include "drive/atapi_device.h"
#include "drive/media_names.h"
#include "label/disc_geometry.h"

namespace corvantis {
namespace {

constexpr std::uint8_t kDataAreaFormat = 0x10;  // DVD-R family: the recorded data area
constexpr std::uint8_t kPhysicalFormat = 0x00;  // physical format information
constexpr std::uint32_t kStructureAllocation = 32768;
// Bytes of the reply up to the end of the data area's end address.
constexpr std::uint32_t kStructureBytes = 16;

bool IsDvdLabelMedia(std::int32_t mediaType) {
  return mediaType == media::kDvdMinusR || mediaType == media::kDvdPlusR;
}

// READ DISC STRUCTURE of the data area, format 10h, or format 00h when that
// fails; true with the reply in the drive's input buffer.
bool ReadDataArea(AtapiDevice& drive) {
  for (const std::uint8_t format : {kDataAreaFormat, kPhysicalFormat}) {
    if (drive.ReadDiscStructure(0, 0, 0, format, kStructureAllocation, 0) &&
        drive.LastTransferred() >= kStructureBytes) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string CannotReadDiscText(const std::string& senseText) {
  return "Cannot read disc information (Code : " + senseText + ")";
}

DiscInfoRead ReadDiscInfo(LabelDiscInfo& record, AtapiDevice& drive) {
  record.MediaType = drive.GetMediaType(kLabelMediaTimeoutSeconds);
  record.Capacity = 0;
  record.NextWritable = 0;
  record.Is120mm = false;
  record.DyeClass = 0;
  record.MaxLabelRows = 0;
  if (!IsLabelMedia(record.MediaType)) return DiscInfoRead::NotLabelMedia;

  record.MaxLabelRows = drive.LabelRowLimit();
  const bool dvd = IsDvdLabelMedia(record.MediaType);
  record.Is120mm = drive.Is12cmDisc(dvd);
  if (dvd) {
    if (!ReadDataArea(drive)) return DiscInfoRead::StructureUnreadable;
    const auto start = static_cast<std::int32_t>(drive.GetBe24(9));
    const auto end = static_cast<std::int32_t>(drive.GetBe24(13));
    record.Capacity = end != 0 ? end - start : static_cast<std::int32_t>(drive.DiscCapacity());
  } else {
    record.DyeClass = drive.CdDyeClass(static_cast<std::uint8_t>(record.MediaType));
    record.Capacity = drive.CdLeadOutCapacity();
  }
  record.NextWritable = static_cast<std::int32_t>(drive.LastTrackNextWritable());
  return DiscInfoRead::Complete;
}

DiscQualification QualifyDisc(const LabelDiscInfo& disc) {
  if (!IsLabelMedia(disc.MediaType)) return DiscQualification::NotLabelMedia;
  if (disc.NextWritable == -1) return DiscQualification::Finalized;
  if (MinimumBand(disc.DyeClass) > FreeBand(disc.NextWritable, disc.Capacity, disc.Is120mm)) {
    return DiscQualification::NotEnoughRoom;
  }
  return DiscQualification::Qualifies;
}

LabelDiscCheck CheckLabelDisc(AtapiDevice& drive, const LabelDiscInfo& drives) {
  LabelDiscCheck check;
  check.record.Drive = drives.Drive;
  check.record.PollDrive = drives.PollDrive;
  const auto refuse = [&check](LabelDiscVerdict verdict, std::string text) {
    check.verdict = verdict;
    check.errorText = std::move(text);
    return check;
  };

  switch (ReadDiscInfo(check.record, drive)) {
    case DiscInfoRead::NotLabelMedia:
      if (check.record.MediaType == media::kNoMedium) {
        return refuse(LabelDiscVerdict::NoMedium, kMediaNotPresentText);
      }
      return refuse(LabelDiscVerdict::NotLabelMedia, kOnlyDvdRText);
    case DiscInfoRead::StructureUnreadable:
      // The sense is still that of the failed read.
      return refuse(LabelDiscVerdict::StructureUnreadable, CannotReadDiscText(drive.SenseText()));
    case DiscInfoRead::Complete:
      break;
  }
  if (check.record.NextWritable == -1) {
    return refuse(LabelDiscVerdict::Finalized, kFinalizedDiscText);
  }
  const LabelDiscInfo& disc = check.record;
  check.freeBand = FreeBand(disc.NextWritable, disc.Capacity, disc.Is120mm);
  check.minimumBand = MinimumBand(disc.DyeClass);
  if (check.minimumBand > check.freeBand) {
    return refuse(LabelDiscVerdict::NotEnoughRoom, kNotEnoughRoomText);
  }
  check.verdict = LabelDiscVerdict::Accepted;
  return check;
}

DiscStyleRules StyleRulesFor(const LabelDiscInfo& disc) {
  DiscStyleRules rules;
  if (disc.DyeClass == 2) {
    rules.bold = true;
    rules.reverse = true;
  }
  return rules;
}

std::string StyleRulesText(const LabelDiscInfo& disc) {
  if (!StyleRulesFor(disc).Any()) return "";
  return "CD-R of dye class 2: Bold and Reverse are applied, as the editor presses and locks "
         "them (only bold reverse-video text shows on this dye)";
}

const char* LabelMediaName(std::int32_t mediaType) {
  if (mediaType < 0 || mediaType > 255) return MediaShortName(media::kUnknown);
  return MediaShortName(static_cast<std::uint8_t>(mediaType));
}

}  // namespace corvantis
