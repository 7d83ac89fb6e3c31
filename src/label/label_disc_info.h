// The record that describes the disc a label is designed for: what the
// Glyphring page and the editor's polling measure, and what the geometry,
// the preview and the burn read.
#pragma once

#include <cstdint>

namespace corvantis {

class AtapiDevice;

struct LabelDiscInfo {
  std::int32_t MediaType = 0;     // media type code: 0 no disc, 4-11 CD-R, 19 DVD-R, 23 DVD+R
  std::int32_t Capacity = 0;      // 2048-byte sectors
  std::int32_t NextWritable = 0;  // sectors before the free area; -1 when the disc is closed
  bool Is120mm = false;           // false for an 80 mm disc
  std::int32_t DyeClass = 0;      // 0 not a CD-R, 1 or 2 CD-R dye class, 3 CD-RW
  std::int32_t MaxLabelRows = 0;  // label rows the drive accepts; 0 when unknown
  AtapiDevice* Drive = nullptr;      // reads the disc and burns; not owned
  AtapiDevice* PollDrive = nullptr;  // used by the editor's polling; not owned
};

// Media that can carry a label: DVD-R, DVD+R and the CD-R codes.
inline bool IsLabelMedia(std::int32_t mediaType) {
  return mediaType == 19 || mediaType == 23 || (mediaType >= 4 && mediaType <= 11);
}

}  // namespace corvantis
