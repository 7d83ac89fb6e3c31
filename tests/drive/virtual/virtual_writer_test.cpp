// The drive as a writer: exact replies after each step of writing sessions,
// reserving and closing tracks, finalizing, and what it tells about itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;
using Bytes = std::vector<std::uint8_t>;

// 48 bytes of READ TRACK INFORMATION, built from its fields.
Bytes TrackInfo(std::uint8_t number, std::uint8_t session, std::uint8_t bits6, std::uint8_t bits7,
                std::uint32_t start, std::uint32_t nwa, std::uint32_t free, std::uint32_t size,
                std::uint32_t lastRecorded) {
  // The first two bytes hold the length of what follows them, 0x2E = 46 for 48 bytes. In byte 6,
  // 0x80 means reserved, 0x40 blank and 0x20 packet; in byte 7, 0x01 marks a valid next writable
  // address and 0x02 a valid last recorded one.
  Bytes b(48, 0);
  b[1] = 0x2E;
  b[2] = number;
  b[3] = session;
  b[5] = 0x04;
  b[6] = bits6;
  b[7] = bits7;
  auto put = [&](std::size_t at, std::uint32_t v) {
    // Numbers go out with the high byte first: 0x231260 becomes 00 23 12 60.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(8, start);
  put(12, nwa);
  put(16, free);
  put(20, 16);  // blocking factor of a DVD
  put(24, size);
  put(28, lastRecorded);
  return b;
}

// 34 bytes of READ DISC INFORMATION of a DVD-R or DVD+R.
Bytes DvdDiscInfo(std::uint8_t status, std::uint8_t sessions, std::uint8_t firstInLast,
                  std::uint8_t lastTrack) {
  // Filled in place: growing the vector with insert makes GCC 12 at -O3 warn
  // of a copy out of bounds that cannot happen (-Warray-bounds).
  Bytes b(34, 0x00);
  // The length 0x20 = 32 leaves out its own two bytes. A status of 0x05 is an appendable disc with
  // an incomplete last session, 0x01 one with an empty last session, and 0x0E is complete in both.
  const std::uint8_t head[] = {0x00, 0x20, status, 0x01, sessions, firstInLast, lastTrack, 0x20};
  std::copy(std::begin(head), std::end(head), b.begin());
  // Bytes 16 to 23 hold the lead-in and lead-out times of a CD; a DVD answers with FF there.
  std::fill(b.begin() + 16, b.begin() + 24, std::uint8_t{0xFF});
  return b;
}

// Every byte of a block carries seed + block index, so one byte is enough to tell which block was
// read. With seed 1, block 31 is filled with 32.
void Fill(Host& host, std::uint32_t blocks, std::uint8_t seed) {
  host.out.resize(blocks * 2048u);
  for (std::size_t i = 0; i < host.out.size(); ++i)
    host.out[i] = static_cast<std::uint8_t>(seed + i / 2048);
}

// Blank DVD-R: the first session goes in with WRITE(10), the second with
// WRITE(12); after each step the disc, track and TOC answers are exact.
TEST(VirtualWriter, BlankDvdRTwoSessionsStepByStep) {
  Host host("blank-dvdr");
  Fill(host, 32, 1);
  ASSERT_TRUE(host.Write10(0, 32));
  Fill(host, 1, 9);
  EXPECT_FALSE(host.Write10(16, 1)) << "only the next writable address takes data";
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x02));

  ASSERT_TRUE(host.TrackInformation(1, 1));
  // 32 blocks written: the next address is 0x20, 0x231280 - 0x20 = 0x231260 blocks are free and
  // the last recorded block is 0x1F. The size is still the whole disc, since the track is open.
  EXPECT_EQ(host.Head(48), TrackInfo(1, 1, 0x21, 0x03, 0, 0x20, 0x231260, 0x231280, 0x1F));
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.Head(34), DvdDiscInfo(0x05, 1, 1, 1)) << "incomplete session, appendable";
  EXPECT_FALSE(host.ReadToc(false, 0, 0, 4096)) << "no complete session yet";

  ASSERT_TRUE(host.CloseTrackSession(1, 1));
  ASSERT_TRUE(host.CloseTrackSession(2, 0));
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.Head(34), DvdDiscInfo(0x01, 2, 2, 2)) << "empty next session, appendable";
  ASSERT_TRUE(host.TrackInformation(1, 1));
  // Closing cuts the size to 0x20 and clears the next writable address and the free count; the
  // last recorded address stays valid.
  EXPECT_EQ(host.Head(48), TrackInfo(1, 1, 0x21, 0x02, 0, 0, 0, 0x20, 0x1F));
  // The same answer is expected by track number 0xFF, which asks for the invisible track, and by
  // block address 100, which lies past its start at 0x20.
  const Bytes invisible = TrackInfo(2, 2, 0x6F, 0x01, 0x20, 0x20, 0x231260, 0x231260, 0);
  ASSERT_TRUE(host.TrackInformation(1, 0xFF));
  EXPECT_EQ(host.Head(48), invisible);
  ASSERT_TRUE(host.TrackInformation(0, 100)) << "by a block address inside it";
  EXPECT_EQ(host.Head(48), invisible);
  ASSERT_TRUE(host.ReadToc(false, 0, 0, 4096));
  // The length 0x12 = 18 excludes its own two bytes. After the single track comes the lead-out as
  // track AA, at 0x20 where that track ends.
  EXPECT_EQ(host.Head(20), (Bytes{0x00, 0x12, 0x01, 0x01, 0x00, 0x14, 0x01, 0x00, 0, 0, 0, 0, 0x00,
                                  0x14, 0xAA, 0x00, 0, 0, 0, 0x20}));
  // Format 1 gives the first track of the last complete session, so the empty second session is
  // not counted yet.
  ASSERT_TRUE(host.ReadToc(false, 1, 0, 12));
  EXPECT_EQ(host.Head(12), (Bytes{0x00, 0x0A, 0x01, 0x01, 0x00, 0x14, 0x01, 0x00, 0, 0, 0, 0}));

  Fill(host, 16, 40);
  // The second session starts at 0x20, right behind the first: no gap is kept between sessions on
  // this disc.
  ASSERT_TRUE(host.Write12(0x20, 16));
  ASSERT_TRUE(host.CloseTrackSession(1, 2));
  ASSERT_TRUE(host.CloseTrackSession(2, 0));
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.Head(34), DvdDiscInfo(0x01, 3, 3, 3));
  ASSERT_TRUE(host.ReadToc(false, 0, 0, 4096));
  EXPECT_EQ(host.Head(28),
            (Bytes{0x00, 0x1A, 0x01, 0x02, 0x00, 0x14, 0x01, 0x00, 0, 0, 0, 0,    0x00, 0x14,
                   0x02, 0x00, 0,    0,    0,    0x20, 0x00, 0x14, 0xAA, 0x00, 0, 0, 0, 0x30}));
  ASSERT_TRUE(host.ReadToc(false, 1, 0, 12));
  EXPECT_EQ(host.Head(12), (Bytes{0x00, 0x0A, 0x01, 0x02, 0x00, 0x14, 0x02, 0x00, 0, 0, 0, 0x20}));
  // One read spans both sessions: block 0x1F is the last of the first fill and block 0x20 the
  // first of the second.
  ASSERT_TRUE(host.Read10(0x1F, 2));
  EXPECT_EQ(host.in[0], 1 + 31);
  EXPECT_EQ(host.in[2048], 40) << "the second session follows the first";
}

TEST(VirtualWriter, PlusRFinalizeAndCloseFunctionsByDisc) {
  Host host("dvdplusr");
  Fill(host, 16, 3);
  ASSERT_TRUE(host.Write12(0x100000, 16));
  ASSERT_TRUE(host.TrackInformation(1, 2));
  // 0x231280 - 0x100010 leaves 0x131270 blocks free, while the size 0x131280 still counts the 16
  // written.
  EXPECT_EQ(host.Head(48),
            TrackInfo(2, 2, 0x01, 0x03, 0x100000, 0x100010, 0x131270, 0x131280, 0x10000F))
      << "DVD+R tracks have no packet/incremental bit";
  ASSERT_TRUE(host.CloseTrackSession(1, 2));
  ASSERT_TRUE(host.CloseTrackSession(5, 0));
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.Head(34), DvdDiscInfo(0x0E, 2, 2, 2)) << "complete session, complete disc";
  ASSERT_TRUE(host.TrackInformation(1, 2));
  EXPECT_EQ(host.Head(48), TrackInfo(2, 2, 0x01, 0x02, 0x100000, 0, 0, 0x10, 0x10000F));
  ASSERT_TRUE(host.ReadToc(false, 1, 0, 12));
  EXPECT_EQ(host.Head(12), (Bytes{0x00, 0x0A, 0x01, 0x02, 0x00, 0x14, 0x02, 0x00, 0, 0x10, 0, 0}));
  // After finalizing, a write fails on its address (5/21/02) because no address is writable any
  // more, whereas a close fails as a command out of sequence (5/2C/00).
  EXPECT_FALSE(host.Write12(0x100010, 1));
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x02));
  EXPECT_FALSE(host.CloseTrackSession(2, 0));
  EXPECT_TRUE(host.SenseIs(5, 0x2C, 0x00)) << "nothing to close on a finalized disc";

  struct Case {
    const char* disc;
    std::uint8_t function;
    bool accepted;
  };
  // Which close functions finalize depends on the disc: of those tried here, DVD+R takes 5 and 6,
  // BD-R just 6, DVD-R none of 3, 5 and 6, and CD-R refuses 5. A refused function is an invalid
  // command field.
  const Case cases[] = {
      {"dvdr", 5, false}, {"dvdr", 6, false},     {"dvdr", 3, false}, {"cdr-dye1", 5, false},
      {"bdr", 6, true},   {"dvdplusr", 6, true},  {"bdr", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.disc) + " function " + std::to_string(c.function));
    Host other(c.disc);
    ASSERT_TRUE(other.WaitReady());
    EXPECT_EQ(other.CloseTrackSession(c.function, 0), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(other.SenseIs(5, 0x24, 0x00));
    }
    ASSERT_TRUE(other.DiscInformation());
    // A refused close must leave the disc appendable (1); an accepted one completes it (2).
    EXPECT_EQ(other.in[2] & 3, c.accepted ? 2 : 1);
  }
}

TEST(VirtualWriter, ReservedTrackTakesDataAndIsPaddedWhenClosed) {
  Host host("blank-dvdr");
  ASSERT_TRUE(host.ReserveTrack(100));  // one ECC block more: 112
  ASSERT_TRUE(host.TrackInformation(1, 1));
  // 0xEF is reserved, blank and packet with data mode F. The track has its own next address 0 and
  // 0x70 blocks, and the invisible track behind it starts at 0x70 and has 0x231280 - 0x70 =
  // 0x231210 left.
  EXPECT_EQ(host.Head(48), TrackInfo(1, 1, 0xEF, 0x01, 0, 0, 0x70, 0x70, 0));
  ASSERT_TRUE(host.TrackInformation(1, 2));
  EXPECT_EQ(host.Head(48), TrackInfo(2, 1, 0x6F, 0x01, 0x70, 0x70, 0x231210, 0x231210, 0));

  Fill(host, 16, 7);
  // Two tracks are open at once, each with its own next writable address, so writing the later one
  // first is allowed. It also ends further reservations, because those are cut from an empty
  // invisible track.
  ASSERT_TRUE(host.Write10(0x70, 16)) << "the invisible track after it";
  ASSERT_TRUE(host.Write10(0, 16)) << "the reserved track at its own address";
  EXPECT_FALSE(host.ReserveTrack(16)) << "the invisible track is no longer empty";
  EXPECT_TRUE(host.SenseIs(5, 0x2C, 0x00));
  ASSERT_TRUE(host.TrackInformation(1, 1));
  // 16 of the 112 blocks are used: the next address is 0x10, 0x60 are free, and the blank flag is
  // gone while the reserved one stays.
  EXPECT_EQ(host.Head(48), TrackInfo(1, 1, 0xA1, 0x03, 0, 0x10, 0x60, 0x70, 0x0F));

  // Track resources: 99 tracks at most, 2 assigned, 99 may still take data, 2 open.
  ASSERT_TRUE(host.RunIn(testing::Cdb({0x51, 0x01, 0, 0, 0, 0, 0, 0, 12}), 12));
  EXPECT_EQ(host.Head(12), (Bytes{0, 0x0A, 0x20, 0, 0, 99, 0, 2, 0, 99, 0, 2}));
  EXPECT_FALSE(host.RunIn(testing::Cdb({0x51, 0x02, 0, 0, 0, 0, 0, 0, 16}), 16));
  EXPECT_TRUE(host.SenseIs(5, 0x24, 0x00)) << "no pseudo-overwrite resources";

  ASSERT_TRUE(host.CloseTrackSession(1, 1));
  ASSERT_TRUE(host.TrackInformation(1, 1));
  // Closing fills blocks 0x10 to 0x6F with zeros, so the last recorded address jumps from 0x0F to
  // 0x6F and the reserved flag goes.
  EXPECT_EQ(host.Head(48), TrackInfo(1, 1, 0x21, 0x02, 0, 0, 0, 0x70, 0x6F));
  ASSERT_TRUE(host.RunIn(testing::Cdb({0x51, 0x01, 0, 0, 0, 0, 0, 0, 12}), 12));
  // One track closed takes one off both counts: 98 may still take data and 1 is open.
  EXPECT_EQ(host.Head(12), (Bytes{0, 0x0A, 0x20, 0, 0, 99, 0, 2, 0, 98, 0, 1}));
  EXPECT_FALSE(host.ReadToc(false, 0, 0, 4096)) << "a closed track, but no complete session";
  ASSERT_TRUE(host.Read10(0x6F, 1)) << "the padding reads as zeros";
  EXPECT_EQ(host.in[0], 0);
  ASSERT_TRUE(host.TrackInformation(1, 2));
  // The second track is untouched by the padding of the first: 0x70 + 16 = 0x80 is next, and
  // 0x231200 blocks are free.
  EXPECT_EQ(host.Head(48), TrackInfo(2, 1, 0x21, 0x03, 0x70, 0x80, 0x231200, 0x231210, 0x7F));

  // The reserved size is rounded up to the disc's writing unit.
  struct Case {
    const char* disc;
    std::uint32_t track;  // the invisible track
    std::uint32_t asked;
    std::uint32_t size;
  };
  // The unit is 32 blocks on BD-R, so 1 gives 32 and 33 gives 64. It is 16 on DVD+R, where 17
  // gives 32, and a single block on CD-R, where 5 stays 5.
  for (const Case c : {Case{"bdr", 2, 1, 32}, Case{"bdr", 2, 33, 64}, Case{"cdr-dye1", 2, 5, 5},
                       Case{"dvdplusr", 2, 17, 32}}) {
    SCOPED_TRACE(std::string(c.disc) + " " + std::to_string(c.asked));
    Host other(c.disc);
    ASSERT_TRUE(other.WaitReady());
    ASSERT_TRUE(other.ReserveTrack(c.asked));
    ASSERT_TRUE(other.TrackInformation(1, c.track));
    EXPECT_EQ(other.U32(24), c.size);
    EXPECT_EQ(other.in[6] & 0xC0, 0xC0) << "reserved and blank";
  }
}

// Page 5 takes the write types the loaded disc can be written with.
TEST(VirtualWriter, WriteParametersPageFollowsTheDisc) {
  Host fresh("dvdr");
  ASSERT_TRUE(fresh.ModeSense(0x05, 60));
  // Eight header bytes come before the page, whose code 5 is at byte 8 and whose length 0x32 = 50
  // is at byte 9. That makes 60 in all, and the header's 0x3A = 58 leaves out its own two bytes.
  Bytes page(60, 0);
  page[1] = 0x3A;
  page[8] = 0x05;
  page[9] = 0x32;
  page[11] = 0xC5;
  page[12] = 0x08;
  page[16] = 0x20;
  page[21] = 0x10;
  EXPECT_EQ(fresh.Head(60), page);

  struct Case {
    const char* disc;
    std::uint8_t byte10;  // write type, test write
    std::uint8_t byte11;  // multi-session, track mode
    bool accepted;
  };
  // The low four bits of byte 10 are the write type: 0 incremental, 1 track at once, 2 disc at
  // once, 3 raw. DVD-R takes 0 and 2, DVD+R and BD-R take 0 but not the other type tried, CD-R
  // takes 1 but not 2. The test write bit 0x10 is refused on DVD-R, as is 0x85, whose
  // multi-session field is 2.
  const Case cases[] = {
      {"dvdr", 0x00, 0xC5, true},     {"dvdr", 0x02, 0x05, true},      {"dvdr", 0x01, 0xC5, false},
      {"dvdr", 0x03, 0xC5, false},    {"dvdr", 0x10, 0xC5, false},     {"dvdr", 0x00, 0x85, false},
      {"dvdplusr", 0x40, 0xC4, true}, {"dvdplusr", 0x02, 0xC4, false}, {"cdr-dye1", 0x01, 0xC4, true},
      {"cdr-dye1", 0x02, 0xC4, false}, {"bdr", 0x00, 0xC4, true},      {"bdr", 0x01, 0xC4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.disc) + " " + std::to_string(c.byte10) + " " +
                 std::to_string(c.byte11));
    Host host(c.disc);
    ASSERT_TRUE(host.WaitReady());
    ASSERT_TRUE(host.ModeSense(0x05, 60));
    host.out.assign(host.in.begin(), host.in.begin() + 60);
    host.out[10] = c.byte10;
    host.out[11] = c.byte11;
    EXPECT_EQ(host.ModeSelect(), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(host.SenseIs(5, 0x26, 0x00));
    }
    ASSERT_TRUE(host.ModeSense(0x05, 60));
    // An accepted page reads back as sent; a refused one must not have changed the current page,
    // not even in part.
    EXPECT_EQ(host.in[10] == c.byte10 && host.in[11] == c.byte11, c.accepted);
  }

  // Disc at once leaves nothing to append: the session close finalizes.
  Host dao("dvdr");
  ASSERT_TRUE(dao.ModeSense(0x05, 60));
  dao.out.assign(dao.in.begin(), dao.in.begin() + 60);
  // Just the write type changes and the multi-session field stays 3, so it is the write type that
  // makes this close final. The track is not closed beforehand; the session close deals with it.
  dao.out[10] = 0x02;
  ASSERT_TRUE(dao.ModeSelect());
  Fill(dao, 16, 1);
  ASSERT_TRUE(dao.Write10(0x100000, 16));
  ASSERT_TRUE(dao.CloseTrackSession(2, 0));
  ASSERT_TRUE(dao.DiscInformation());
  EXPECT_EQ(dao.in[2], 0x0E);
}

// The feature descriptors the current disc makes current, byte for byte.
TEST(VirtualWriter, WritingFeaturesOfTheCurrentProfile) {
  struct Case {
    const char* disc;
    std::uint16_t feature;
    Bytes descriptor;
  };
  // A descriptor is a 2-byte feature code, a byte whose lowest bit says that the feature is
  // current, the length of the rest, and then that many bytes: a length of 0x08 makes 12 in all.
  const Case cases[] = {
      {"dvdr", 0x21, {0x00, 0x21, 0x05, 0x08, 0x01, 0x00, 0x03, 0x01, 0x10, 0, 0, 0}},
      {"dvdplusr", 0x21, {0x00, 0x21, 0x04, 0x08, 0x01, 0x00, 0x03, 0x01, 0x00, 0, 0, 0}},
      {"cdr-dye1", 0x21, {0x00, 0x21, 0x05, 0x08, 0x25, 0x00, 0x03, 0x01, 0x07, 0, 0, 0}},
      {"bdr", 0x21, {0x00, 0x21, 0x05, 0x08, 0x01, 0x00, 0x03, 0x01, 0x00, 0, 0, 0}},
      {"dvdplusr", 0x2B, {0x00, 0x2B, 0x01, 0x04, 0x01, 0, 0, 0}},
      {"cdr-dye1", 0x2D, {0x00, 0x2D, 0x09, 0x04, 0x42, 0x00, 0x25, 0x00}},
      {"dvdr", 0x2D, {0x00, 0x2D, 0x08, 0x04, 0x42, 0x00, 0x25, 0x00}},
      {"cdr-dye1", 0x2E, {0x00, 0x2E, 0x05, 0x04, 0x40, 0, 0, 0}},
      {"dvdr", 0x2F, {0x00, 0x2F, 0x05, 0x04, 0x40, 0, 0, 0}},
      {"dvdplusr", 0x2F, {0x00, 0x2F, 0x04, 0x04, 0x40, 0, 0, 0}},
      {"bdr",
       0x41,
       {0x00, 0x41, 0x01, 0x18, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0,
        0,    0x02, 0,    0,    0, 0, 0, 0, 0, 0,    0, 0}},
      {"dvdr", 0x107, {0x01, 0x07, 0x0D, 0x04, 0x1A, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.disc) + " feature " + std::to_string(c.feature));
    Host host(c.disc);
    ASSERT_TRUE(host.WaitReady());
    ASSERT_TRUE(host.GetConfiguration(2, c.feature, 64));
    // The reply's length leaves out its own four bytes. The header is 8 bytes, so 4 of them count:
    // a 12-byte descriptor gives 16, and a reply without one gives 4.
    EXPECT_EQ(host.U32(0), 4 + c.descriptor.size());
    EXPECT_EQ(Bytes(host.in.begin() + 8, host.in.begin() + 8 + c.descriptor.size()), c.descriptor);
  }
  Host rom("xdvd");
  ASSERT_TRUE(rom.GetConfiguration(2, 0x21, 64));
  EXPECT_EQ(rom.U32(0), 4u) << "a reader has no writing features";
}

// A CD's sessions follow each other directly, unless the description asks
// for the gaps a real CD has between them.
TEST(VirtualWriter, CdRSessionsWithoutGapsByDefault) {
  Host host("cdr-dye1");
  ASSERT_TRUE(host.WaitReady());
  Fill(host, 16, 5);
  ASSERT_TRUE(host.Write10(204800, 16));
  ASSERT_TRUE(host.CloseTrackSession(1, 2));
  ASSERT_TRUE(host.CloseTrackSession(2, 0));
  ASSERT_TRUE(host.TrackInformation(1, 3));
  // 204800 + 16 = 204816: the next track starts at the very block where the closed session ends.
  EXPECT_EQ(host.U32(8), 204816u);
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.Head(24), (Bytes{0x00, 0x20, 0x01, 0x01, 0x03, 0x03, 0x03, 0x20, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0x00, 97, 26, 64, 0x00, 79, 59, 74}))
      << "the ATIP's lead-in start";
}

// With gaps: lead-out, lead-in and pre-gap before each next session, the raw
// TOC with a B0 pointer per session, and the next lead-in in the disc information.
TEST(VirtualWriter, CdRSecondSessionWithGapsAndRawToc) {
  const auto parsed = ParseVirtualConfig(
      "drive = cd-rw\nmedium = cd-r\nsession = 204800\ncd-session-gaps = yes\n", "gaps.vdrive", "");
  ASSERT_TRUE(parsed.config) << parsed.error;
  Host host(*parsed.config);
  ASSERT_TRUE(host.WaitReady());
  ASSERT_TRUE(host.TrackInformation(1, 2));
  // The first session's lead-out takes 6750 blocks and later ones 2250, which is why the sum for
  // track 3 below uses the smaller number.
  EXPECT_EQ(host.U32(8), 216200u) << "204800 + 6750 + 4500 + 150";
  Fill(host, 16, 5);
  ASSERT_TRUE(host.Write10(216200, 16));
  ASSERT_TRUE(host.CloseTrackSession(1, 2));
  ASSERT_TRUE(host.CloseTrackSession(2, 0));
  ASSERT_TRUE(host.TrackInformation(1, 3));
  EXPECT_EQ(host.U32(8), 223116u) << "216216 + 2250 + 4500 + 150";
  EXPECT_EQ(host.in[6], 0x4F) << "blank, not packet";
  ASSERT_TRUE(host.DiscInformation());
  // The next lead-in begins after session 2's lead-out, at 216216 + 2250 = 218466. Times count 75
  // frames a second and start 150 frames early: 218466 + 150 = 218616 frames is 48:34:66.
  EXPECT_EQ(host.Head(24), (Bytes{0x00, 0x20, 0x01, 0x01, 0x03, 0x03, 0x03, 0x20, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0x00, 48, 34, 66, 0x00, 79, 59, 74}));
  // The first argument asks for times in place of block addresses, and format 2 is the raw TOC.
  ASSERT_TRUE(host.ReadToc(true, 2, 0, 4096));
  // Ten entries of 11 bytes and the two session numbers make the length 2 + 110 = 112 = 0x70. A
  // session's B0 entry points to where the next one begins, so session 1's holds 48:04:50, the
  // same time as the start of track 2.
  const Bytes expected{
      0x00, 0x70, 0x01, 0x02,  // length, first and last complete session
      1, 0x14, 0, 0xA0, 0, 0, 0, 0, 1,  0,  0,   //
      1, 0x14, 0, 0xA1, 0, 0, 0, 0, 1,  0,  0,   //
      1, 0x14, 0, 0xA2, 0, 0, 0, 0, 45, 32, 50,  // lead-out at 204800
      1, 0x54, 0, 0xB0, 48, 4, 50, 1, 79, 59, 74,  // next program area at 216200
      1, 0x14, 0, 0x01, 0, 0, 0, 0, 0,  2,  0,   //
      2, 0x14, 0, 0xA0, 0, 0, 0, 0, 2,  0,  0,   //
      2, 0x14, 0, 0xA1, 0, 0, 0, 0, 2,  0,  0,   //
      2, 0x14, 0, 0xA2, 0, 0, 0, 0, 48, 4,  66,  // lead-out at 216216
      2, 0x54, 0, 0xB0, 49, 36, 66, 1, 79, 59, 74,  // next program area at 223116
      2, 0x14, 0, 0x02, 0, 0, 0, 0, 48, 4,  50,
  };
  EXPECT_EQ(host.Head(expected.size()), expected);
  Host dvd("dvdr");
  EXPECT_FALSE(dvd.ReadToc(true, 2, 0, 4096)) << "raw TOC only on CD";
}

TEST(VirtualWriter, BufferStreamingAndPerformanceAnswers) {
  Host host("dvdr");
  ASSERT_TRUE(host.ReadBufferCapacity(false));
  // Total and free space are both 0x200000 bytes, so the buffer is empty. Asked for blocks, the
  // drive gives the free space alone: 0x200000 / 2048 = 0x400.
  EXPECT_EQ(host.Head(12), (Bytes{0, 0x0A, 0, 0, 0x00, 0x20, 0, 0, 0x00, 0x20, 0, 0}));
  ASSERT_TRUE(host.ReadBufferCapacity(true));
  EXPECT_EQ(host.Head(12), (Bytes{0, 0x0A, 0, 0x01, 0, 0, 0, 0, 0, 0, 0x04, 0x00}));

  struct Case {
    std::uint8_t dataType;
    std::uint16_t most;
    std::uint8_t type;
    Bytes reply;  // empty: refused with 5/24/00
  };
  // The length leaves out its own four bytes: 0x14 for one 16-byte descriptor and 0x04 for none.
  // Data type 0x04 turns a type 0 answer from reading to writing speeds, and 0x23127F is the last
  // block of the disc. Asking for no descriptor is valid and returns the header.
  const Case cases[] = {
      {0x00, 1, 0, {0, 0, 0, 0x14, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x21, 0x13, 0x00, 0x23, 0x12, 0x7F, 0, 0, 0x21, 0x13}},
      {0x04, 1, 0, {0, 0, 0, 0x14, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x16, 0x0D, 0x00, 0x23, 0x12, 0x7F, 0, 0, 0x16, 0x0D}},
      {0x00, 1, 3, {0, 0, 0, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x23, 0x12, 0x7F, 0, 0, 0x21, 0x13, 0, 0, 0x16, 0x0D}},
      {0x00, 0, 3, {0, 0, 0, 0x04, 0, 0, 0, 0}},
      {0x00, 1, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.dataType));
    EXPECT_EQ(host.GetPerformance(c.dataType, c.most, c.type, 64), !c.reply.empty());
    if (c.reply.empty()) {
      EXPECT_TRUE(host.SenseIs(5, 0x24, 0x00));
    } else {
      EXPECT_EQ(host.Head(c.reply.size()), c.reply);
    }
  }

  // The zeros form a full-sized descriptor, so the refusal of type 5 is about the type; the
  // shorter list further down is refused for its length, with different sense data.
  host.out.assign(28, 0);
  EXPECT_TRUE(host.SetStreaming(0));
  EXPECT_FALSE(host.SetStreaming(5));
  EXPECT_TRUE(host.SenseIs(5, 0x24, 0x00));
  host.out.assign(8, 0);
  EXPECT_FALSE(host.SetStreaming(0));
  EXPECT_TRUE(host.SenseIs(5, 0x1A, 0x00)) << "a descriptor is 28 bytes";
  EXPECT_TRUE(host.SetCdSpeed(0xFFFF, 0xFFFF));
  EXPECT_TRUE(host.RunNoData(testing::Cdb({0x54, 0x01}))) << "power calibration";
  VirtualConfig romConfig;
  romConfig.medium.kind = MediumKind::DvdRom;
  Host rom(romConfig);
  EXPECT_FALSE(rom.RunNoData(testing::Cdb({0x54, 0x01})));
  EXPECT_TRUE(rom.SenseIs(5, 0x30, 0x00)) << "nothing to calibrate on a pressed disc";
}

// Everything written comes back in the next run: a reserved track half
// written, the invisible track after it, and a burned label with its rows.
TEST(VirtualWriter, OverlayKeepsReservationsAndLabelRows) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-writer-overlay";
  std::filesystem::create_directories(dir);
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = (dir / "dvdr.overlay").string();
  std::filesystem::remove(config.medium.overlayPath);
  {
    Host host(config);
    ASSERT_TRUE(host.ReserveTrack(32));
    Fill(host, 16, 11);
    // Half of the 32 reserved blocks are written, so the saved track is neither blank nor full and
    // its flags, next address and size must all survive.
    ASSERT_TRUE(host.Write10(0x100000, 16));
    ASSERT_TRUE(host.ModeSense(0x35, 156));
    host.out.assign(host.in.begin(), host.in.begin() + 156);
    // With these two bytes set, writes to address 0 are taken as label rows; as data they would be
    // refused, because track 1 is recorded there.
    host.out[11] |= 0x80;
    host.out[52] = 2;
    ASSERT_TRUE(host.ModeSelect());
    for (std::uint16_t row = 0; row < 3; ++row) {
      host.out.assign(2048, 0);
      // The row number is in byte 3 and the row's content starts at byte 4, so byte 440 of a row
      // is byte 444 of the buffer and 2048 - 4 = 2044 bytes are kept.
      host.out[3] = static_cast<std::uint8_t>(row);
      host.out[4] = static_cast<std::uint8_t>(0xA0 + row);
      host.out[4 + 440] = 0x5A;
      ASSERT_TRUE(host.Write12(0, 1));
    }
    ASSERT_TRUE(host.SynchronizeCache());
    // The clock is moved by hand, so the drive's time passes without a real wait, and it has to be
    // ready again before it is destroyed and saves.
    host.clock.Advance(std::chrono::seconds(5));
    ASSERT_TRUE(host.TestUnitReady());
  }
  Host again(config);
  EXPECT_TRUE(again.drive->LoadError().empty()) << again.drive->LoadError();
  ASSERT_TRUE(again.TrackInformation(1, 2));
  EXPECT_EQ(again.Head(48),
            TrackInfo(2, 2, 0xA1, 0x03, 0x100000, 0x100010, 0x10, 0x20, 0x10000F));
  // The free track starts beyond the ring of the 3 rows burned: from r_in =
  // sqrt(100020h / 2298495 x 2788 + 576) = 42.9875 mm, 0.3 mm of rows give
  // 21338 sectors and the 0.3 mm margin 17807.5: 39145 (98E9h) in all.
  ASSERT_TRUE(again.TrackInformation(1, 3));
  // The reservation ends at 0x100020, and 0x98E9 more gives 0x109909. What is left is 0x231280 -
  // 0x109909 = 0x127977, both free and in size.
  EXPECT_EQ(again.Head(48),
            TrackInfo(3, 2, 0x6F, 0x01, 0x109909, 0x109909, 0x127977, 0x127977, 0));
  ASSERT_TRUE(again.Read10(0x100000, 16));
  EXPECT_EQ(again.in[15 * 2048], 11 + 15);
  const auto& labels = again.drive->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].rowsBurned, 3u);
  ASSERT_EQ(labels[0].rows.size(), 3u);
  // Row 2 is checked at its first byte, at the marked byte and just after it, so content shifted
  // by the 4-byte head or by one byte would show.
  EXPECT_EQ(labels[0].rows.at(2)[0], 0xA2);
  EXPECT_EQ(labels[0].rows.at(2)[440], 0x5A);
  EXPECT_EQ(labels[0].rows.at(2)[441], 0x00);
  EXPECT_EQ(labels[0].rows.at(2).size(), 2044u);
}

}  // namespace
}  // namespace corvantis::virtualdrive
