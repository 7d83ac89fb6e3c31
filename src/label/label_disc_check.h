// Which discs can take a label, and how a disc is described for the editor:
// the disc record read from the drive, and the checks the Glyphring page and
// the command line make before a label is designed or burned.
#pragma once

#include <cstdint>
#include <string>

#include "label/label_disc_info.h"

namespace corvantis {

class AtapiDevice;

// Seconds GetMediaType may wait for the drive to become ready.
inline constexpr int kLabelMediaTimeoutSeconds = 120;

// The refusals of the disc checks, as the user reads them.
inline constexpr const char* kOnlyDvdRText = "Glyphring is only for DVD+R/DVD-R disc.";
inline constexpr const char* kMediaNotPresentText = "Media not present.";
inline constexpr const char* kFinalizedDiscText = "Writing is impossible for a finalized disc !";
inline constexpr const char* kNotEnoughRoomText = "Not enough free size to add Glyphring !";
// "Cannot read disc information (Code : KKAAQQ)" for the sense text of the
// failed disc-structure read.
std::string CannotReadDiscText(const std::string& senseText);

// How far ReadDiscInfo got.
enum class DiscInfoRead {
  NotLabelMedia,        // no disc, or a medium that takes no label: only MediaType is set
  StructureUnreadable,  // a DVD whose data area could not be read: capacity and
                        // next writable address stay 0
  Complete,             // every field is filled
};

// Fills `record` from the disc in `drive` (whose drive must be open): media
// type, label row limit, disc size, dye class, capacity and next writable
// address. The drive references of `record` are left as they are.
DiscInfoRead ReadDiscInfo(LabelDiscInfo& record, AtapiDevice& drive);

// The verdict of the disc checks.
enum class LabelDiscVerdict {
  Accepted,
  NoMedium,             // kMediaNotPresentText
  NotLabelMedia,        // kOnlyDvdRText
  StructureUnreadable,  // CannotReadDiscText
  Finalized,            // kFinalizedDiscText
  NotEnoughRoom,        // kNotEnoughRoomText
};

struct LabelDiscCheck {
  LabelDiscVerdict verdict = LabelDiscVerdict::NoMedium;
  std::string errorText;  // the refusal's text; empty when accepted
  LabelDiscInfo record;   // what was measured, as far as the checks went
  double freeBand = 0;     // mm beyond the data; 0 when the checks stopped before
  double minimumBand = 0;  // mm a label needs on this disc; 0 likewise
  bool Accepted() const { return verdict == LabelDiscVerdict::Accepted; }
};

// The checks before a label is designed for the disc in `drive` (open): the
// medium must be a DVD-R, DVD+R or CD-R, its data area readable (DVD), the
// disc not closed, and the free band beyond the data at least the least band
// of its dye. `drives` gives the record's drive references.
LabelDiscCheck CheckLabelDisc(AtapiDevice& drive, const LabelDiscInfo& drives);

// The qualifying rules for a disc already measured: label media, not
// closed, enough room. The editor's polling tests a newly inserted disc with them.
enum class DiscQualification { Qualifies, NotLabelMedia, Finalized, NotEnoughRoom };
DiscQualification QualifyDisc(const LabelDiscInfo& disc);

// The styles a disc imposes on every design: on a CD-R of dye class 2 only
// bold reverse-video text shows, so Bold and Reverse are pressed and locked
// (the editor's ApplyDisc, and the command line before it renders a label).
struct DiscStyleRules {
  bool bold = false;     // Bold pressed and locked
  bool reverse = false;  // Reverse pressed and locked
  bool Any() const { return bold || reverse; }
};
DiscStyleRules StyleRulesFor(const LabelDiscInfo& disc);
// What the rules of `disc` do, in words for the user ("" when there are none):
// "CD-R of dye class 2: Bold and Reverse are applied, as the editor presses
// and locks them (only bold reverse-video text shows on this dye)".
std::string StyleRulesText(const LabelDiscInfo& disc);

// The short media name the editor's status panel shows ("DVD-R", "CDR",
// "EMPTY", "UNKNOWN" above 32).
const char* LabelMediaName(std::int32_t mediaType);

}  // namespace corvantis
