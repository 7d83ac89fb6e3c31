// The media queries against the virtual drive, one row per ready-made disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/media_names.h"
#include "drive/virtual/virtual_drive_open.h"

namespace corvantis {
namespace {

struct ReadyMadeCase {
  const char* disc;
  std::uint8_t driveType;
  std::uint8_t media;
  const char* longName;  // without the table's padding
  const char* shortName;
  std::uint32_t capacity;  // a BD's is the last address of its user area
  std::uint32_t freeBlocks;
  std::uint32_t recorded;  // READ CAPACITY's last block once the session is closed
  std::uint32_t leadIn;    // AtipTime(1)
  std::uint32_t leadOut;   // AtipTime(0)
  std::uint8_t dyeClass;
  std::uint8_t layers;
};

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

constexpr std::uint32_t kDvd = 2298496;    // DVD±R single layer, blocks
constexpr std::uint32_t kBd = 12219392;    // BD-R single layer
constexpr std::uint32_t kBdDl = 24438784;  // BD-R dual layer
constexpr std::uint32_t kDvdDl = 4173824;  // DVD-ROM dual layer
constexpr std::uint32_t kCd = 359849;      // 79:59:74, the last possible lead-out start
// Recorded sessions of the descriptions.
constexpr std::uint32_t kDvdR = 1048576;
constexpr std::uint32_t kCdR = 204800;
constexpr std::uint32_t kBdR = 2097152;
constexpr std::uint32_t kBdDlR = 14000000;
// What a DVD drive reports for the CD times of the disc information: FF:FF:FF,
// as minutes * 10000 + seconds * 100 + frames (the BD drive leaves them 0).
constexpr std::uint32_t kNoCd = 2575755;

class MediaOnVirtualDriveTest : public ::testing::TestWithParam<ReadyMadeCase> {};

TEST_P(MediaOnVirtualDriveTest, QueriesGiveTheDiscsValues) {
  const ReadyMadeCase& c = GetParam();
  ManualClock clock;
  auto opened = virtualdrive::OpenVirtualDrive(c.disc, clock);
  ASSERT_TRUE(opened) << opened.error;
  AtapiDevice device(clock);
  device.AttachTransport(std::move(opened.drive));
  ASSERT_TRUE(device.ReadIdentity());
  EXPECT_EQ(device.GetDriveType(), c.driveType);

  const std::uint8_t media = device.GetMediaType(120);
  EXPECT_EQ(media, c.media);
  EXPECT_EQ(Trimmed(AtapiDevice::MediaTypeName(media)), c.longName);
  EXPECT_EQ(std::string(MediaShortName(media)), c.shortName);
  EXPECT_EQ(device.DiscCapacity(), c.capacity);
  EXPECT_EQ(device.FreeBlocks(), c.freeBlocks);
  EXPECT_EQ(device.RecordedSize(), c.recorded);
  EXPECT_EQ(device.AtipTime(1), c.leadIn);
  EXPECT_EQ(device.AtipTime(0), c.leadOut);
  EXPECT_EQ(device.CdDyeClass(254), c.dyeClass);
  EXPECT_EQ(device.LayerCount(), c.layers);
}

// clang-format off
const ReadyMadeCase kReadyMade[] = {
    // disc        drive media long name   short      capacity  free         recorded      lead-in lead-out dye layers
    {"empty",        11,   0, "NO MEDIA",  "EMPTY",   0,       0,           0,            0,      0,      0, 1},
    {"dvdr",         11,  19, "DVD-R",     "DVD-R",   kDvd,    kDvd - kDvdR, kDvdR,       kNoCd,  kNoCd,  0, 1},
    {"blank-dvdr",   11,  19, "DVD-R",     "DVD-R",   kDvd,    kDvd,        0,            kNoCd,  kNoCd,  0, 1},
    {"plain-dvdr",   11,  19, "DVD-R",     "DVD-R",   kDvd,    kDvd - kDvdR, kDvdR,       kNoCd,  kNoCd,  0, 1},
    {"disc-erase",   11,  19, "DVD-R",     "DVD-R",   kDvd,    kDvd - kDvdR, kDvdR,       kNoCd,  kNoCd,  0, 1},
    {"dvdplusr",     11,  23, "DVD+R",     "DVD+R",   kDvd,    kDvd - kDvdR, kDvdR,       kNoCd,  kNoCd,  0, 1},
    {"cdr-dye1",      3,   5, "CDR",       "CDR",     kCd,     kCd - kCdR,  kCdR,         972664, 795974, 1, 1},
    {"cdr-dye2",      3,   7, "CDR (A+)",  "CDR",     kCd,     kCd - kCdR,  kCdR,         972666, 795974, 2, 1},
    {"bdr",          13,  28, "BD-R",      "BDR",     kBd - 1, kBd - kBdR,  kBdR - 1,     0,      0,  0, 1},
    {"bdr-dl",       13,  31, "BD-R DL",   "BDR DL",  kBdDl - 1, kBdDl - kBdDlR, kBdDlR - 1, 0, 0, 0, 2},
    {"xdvd",         22, 148, "DVD DL",    "UNKNOWN", kDvdDl,  0,           kDvdDl - 1,   kNoCd,  kNoCd,  0, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ReadyMade, MediaOnVirtualDriveTest, ::testing::ValuesIn(kReadyMade),
                         [](const auto& param) {
                           std::string name = param.param.disc;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace corvantis
