// The label burn on virtual discs: the session it adds, the copies of the file
// system, the commands it sends, cancel, progress and every failure.
#include "label/burn_worker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "burn_rig.h"

namespace corvantis {
namespace {

using testing::BurnRig;
using testing::CommandFault;
using testing::MakeImage;
using testing::WriterWith;
using Bytes = std::vector<std::uint8_t>;

constexpr int kDvdMinusR = 19;
constexpr int kDvdPlusR = 23;
constexpr int kCdR = 10;

Bytes Head(const Bytes& data, std::size_t n) { return Bytes(data.begin(), data.begin() + n); }

// ---------------------------------------------------------------------------
// Tag arithmetic

TEST(TagCrc, KnownValues) {
  // Worked out apart from this code: the example of the tag CRC in ECMA-167
  // (70 6A 77 -> 3299h) and the check value of this CRC over "123456789".
  const std::uint8_t ecma[] = {0xAA, 0x70, 0x6A, 0x77};
  EXPECT_EQ(TagCrc(ecma, 1, 3), 0x3299);
  const std::uint8_t digits[] = "123456789";
  EXPECT_EQ(TagCrc(digits, 0, 9), 0x31C3);
  EXPECT_EQ(TagCrc(digits, 0, 0), 0x0000);
}

TEST(TagChecksum, SumsTheTagWithoutItsOwnByte) {
  const std::uint8_t tag[16] = {0x02, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x00, 0x00,
                                0x99, 0x32, 0x03, 0x00, 0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(TagChecksum(tag), 0xD3);  // 2+2+99h+32h+3+1, byte 4 left out
  std::uint8_t big[16];
  std::memset(big, 0xFF, sizeof big);
  EXPECT_EQ(TagChecksum(big), 0xF1);  // 15 x FFh = EF1h
}

TEST(PackLabelRows, ThresholdAndLeastSignificantBitFirst) {
  LabelRgbRows bitmap;
  bitmap.width = 10;
  bitmap.height = 2;
  bitmap.rgb.assign(10 * 2 * 3, 0);
  auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto* p = &bitmap.rgb[(std::size_t(y) * 10 + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
  set(0, 0, 131, 130, 130);  // 391: burned
  set(1, 0, 130, 130, 130);  // 390: not
  set(9, 0, 255, 255, 255);
  set(7, 1, 255, 136, 0);  // 391
  const PackedRows rows = PackLabelRows(bitmap);
  EXPECT_EQ(rows.RowCount, 2);
  EXPECT_EQ(rows.RowBytes, 2);  // 10 columns -> 2 bytes
  EXPECT_EQ(rows.Bits, (Bytes{0x01, 0x02, 0x80, 0x00}));

  bitmap.width = 16;
  bitmap.height = 1;
  bitmap.rgb.assign(16 * 3, 255);
  EXPECT_EQ(PackLabelRows(bitmap).RowBytes, 2);  // a multiple of 8 needs no extra byte
}

TEST(BurnText, ErrorTextsAndElapsed) {
  const std::pair<int, int> table[] = {{1000, 0},  {1001, 52}, {1002, 53}, {1003, 54},
                                       {1004, 55}, {1005, 56}, {1006, 57}, {1098, 0}};
  for (const auto& [code, text] : table) EXPECT_EQ(burn_text::ErrorTextFor(code), text) << code;
  EXPECT_EQ(burn_text::ElapsedSuffix(0), " (Elapsed 00 min 00 sec)");
  EXPECT_EQ(burn_text::ElapsedSuffix(125), " (Elapsed 02 min 05 sec)");
  EXPECT_EQ(burn_text::ElapsedSuffix(3725), " (Elapsed 02 min 05 sec)");  // hours dropped
}

// ---------------------------------------------------------------------------
// Command bytes

TEST(GlyphringWorker, ModePagesAndRowBlocksAsSent) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringJob job = rig.Job(kDvdMinusR, true, 2, 10);
  GlyphringWorker worker(job);
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();

  // Page 35h: read with allocation 156 and sent back whole.
  const auto selects = rig.Sent(0x55);
  ASSERT_EQ(selects.size(), 6u);
  const auto labelPage = [](std::uint8_t enable, std::uint8_t writing) {
    Bytes page(156, 0);
    page[1] = 0x9A;  // mode data length 154
    page[8] = 0x35;
    page[9] = 0x92;  // page length 146
    page[11] = enable;
    page[38] = 0x01;  // 480 rows
    page[39] = 0xE0;
    page[52] = writing;
    return page;
  };
  const auto writePage = [](std::uint8_t b10, std::uint8_t b11) {
    Bytes page(60, 0);
    page[1] = 0x3A;  // mode data length 58
    page[8] = 0x05;
    page[9] = 0x32;
    page[10] = b10;
    page[11] = b11;
    page[12] = 0x08;
    page[16] = 0x20;  // the rest as the drive answered: session format,
    page[21] = 0x10;  // packet size 16
    return page;
  };
  const CommandBlock select156{0x55, 0x10, 0, 0, 0, 0, 0, 0, 0x9C, 0, 0, 0};
  const CommandBlock select60{0x55, 0x10, 0, 0, 0, 0, 0, 0, 0x3C, 0, 0, 0};
  const std::vector<std::pair<CommandBlock, Bytes>> expected = {
      {select156, labelPage(0x80, 0)},  // label mode on
      {select60, writePage(0x00, 0xC5)},  // DVD-R, next session allowed, mode 5
      {select156, labelPage(0x80, 2)},  // rows
      {select156, labelPage(0x80, 0)},  // label done
      {select60, writePage(0x00, 0xC5)},  // before the close
      {select156, labelPage(0x00, 0)},  // label mode off
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(selects[i]->cdb, expected[i].first) << "select " << i;
    EXPECT_EQ(selects[i]->dataOut, expected[i].second) << "select " << i;
  }
  for (const auto* sense : rig.Sent(0x5A)) {
    const bool label = sense->cdb[2] == 0x35;
    const CommandBlock cdb{0x5A, 0, label ? std::uint8_t{0x35} : std::uint8_t{0x05}, 0, 0, 0, 0,
                           0, label ? std::uint8_t{0x9C} : std::uint8_t{0x3C}, 0, 0, 0};
    EXPECT_EQ(sense->cdb, cdb);
  }

  // Row blocks: (x + y) % 3 == 0 burned. Row 0: columns 0, 3, 6, 9; row 1: 2, 5, 8.
  std::vector<const virtualdrive::CommandRecord*> rows;
  for (const auto* write : rig.Sent(0xAA))
    if (write->cdb[5] == 0 && write->cdb[4] == 0 && write->cdb[3] == 0) rows.push_back(write);
  ASSERT_EQ(rows.size(), 2u);
  const CommandBlock rowCdb{0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  Bytes row0(2048, 0), row1(2048, 0);
  row0[4] = 0x49;
  row0[5] = 0x02;
  row1[3] = 0x01;
  row1[4] = 0x24;
  row1[5] = 0x01;
  EXPECT_EQ(rows[0]->cdb, rowCdb);
  EXPECT_EQ(rows[0]->dataOut, row0);
  EXPECT_EQ(rows[1]->cdb, rowCdb);
  EXPECT_EQ(rows[1]->dataOut, row1);

  // Copies: 16 blocks at a time from the open track's start (600 = 258h).
  const auto writes = rig.Sent(0xAA);
  ASSERT_EQ(writes.size(), 17u + 2u + 17u);
  EXPECT_EQ(writes[0]->cdb, (CommandBlock{0xAA, 0, 0, 0, 0x02, 0x58, 0, 0, 0, 0x10, 0, 0}));
  EXPECT_EQ(writes[19]->cdb, (CommandBlock{0xAA, 0, 0, 0, 0x03, 0x68, 0, 0, 0, 0x10, 0, 0}));

  // Close the label track (2), then the session.
  const auto closes = rig.Sent(0x5B);
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0]->cdb, (CommandBlock{0x5B, 0, 0x01, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(closes[1]->cdb, (CommandBlock{0x5B, 0, 0x02, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(rig.drive->LabelEnabled());
}

// ---------------------------------------------------------------------------
// Discs

TEST(GlyphringWorker, LabelSessionOnDvdMinusRStaysAppendable) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  const auto* medium = rig.drive->GetMedium();
  ASSERT_EQ(medium->Tracks().size(), 3u) << "data, label, the blank track of a next session";
  EXPECT_EQ(medium->Tracks()[1].session, 2u);
  EXPECT_EQ(medium->Tracks()[2].session, 3u);
  EXPECT_EQ(medium->LastSessionState(), 0) << "the label session is closed";
  EXPECT_EQ(medium->Tracks()[1].start, 600u);
  EXPECT_EQ(medium->Tracks()[1].size, 544u);
  EXPECT_EQ(medium->Tracks()[1].state, virtualdrive::TrackState::Closed);
  EXPECT_EQ(medium->DiscStatus(), 1) << "appendable";
  ASSERT_EQ(medium->Labels().size(), 1u);
  EXPECT_EQ(medium->Labels()[0].rows.size(), 20u);
  EXPECT_FALSE(medium->Labels()[0].stopped);
  EXPECT_FALSE(rig.drive->LabelEnabled());
  EXPECT_FALSE(rig.drive->LabelWriting());
  EXPECT_EQ(rig.device.CommandTimeout(), 60.0F);
  // Status: reading, burning (then with the time), closing, cleared.
  const auto& s = rig.sink.statuses;
  ASSERT_GE(s.size(), 5u);
  EXPECT_EQ(s[0], std::make_pair(32, -1));
  EXPECT_EQ(s[1], std::make_pair(36, -1));
  EXPECT_EQ(s[2], std::make_pair(36, 0));
  EXPECT_EQ(s[s.size() - 3], std::make_pair(0, -1));
  EXPECT_EQ(s[s.size() - 2], std::make_pair(35, -1));
  EXPECT_EQ(s[s.size() - 1], std::make_pair(0, -1));
}

TEST(GlyphringWorker, TheRingIsCountedAsUsed) {
  // The ring of the label's rows, sized as the editor estimates a label from
  // where the session starts (worked out apart from this code):
  //   r_in = sqrt(600 / 2298495 x 2788 + 576) = 24.0151573 mm,
  //   r_out = r_in + rows x 0.1 mm as a float,
  //   ring = trunc((r_out^2 - r_in^2) x 2298495 / 2788),
  //   margin = ((r_out + 0.3)^2 - r_out^2) / 58^2 x 2298495;
  //   20 rows: 82492 + 10726.6 -> 93218; 12 rows (a burn stopped at 3 s of
  //   4 rows a second): 48703 + 10398.6 -> 59101.
  struct Case {
    int stopAtSecond;  // 1000: never, the whole label
    std::uint32_t ring;
  };
  for (const Case c : {Case{1000, 93218}, Case{2, 59101}}) {
    SCOPED_TRACE(c.stopAtSecond);
    BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
    GlyphringWorker worker(rig.Job(kDvdMinusR, true, c.stopAtSecond == 1000 ? 20 : 100));
    rig.sink.onStatus = [&](int text, int elapsed) {
      if (text == 36 && elapsed == c.stopAtSecond) worker.RequestStop();
    };
    ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
    const auto& tracks = rig.drive->GetMedium()->Tracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[1].start + tracks[1].size, 600u + 544u);
    EXPECT_EQ(tracks[2].start, 600u + 544u + c.ring) << "the next session starts beyond the ring";
    // The disc as the editor reads it next: the free space begins there.
    EXPECT_EQ(rig.device.LastTrackNextWritable(), std::int64_t{600u + 544u + c.ring});
  }
}

TEST(GlyphringWorker, FinalizeTable) {
  struct Case {
    const char* medium;
    int type;
    bool leaveOpen;
    bool finalized;
    std::uint8_t byte10;
    std::uint8_t byte11;
    std::uint8_t lastClose;
  };
  const Case cases[] = {
      {"dvd-r", kDvdMinusR, true, false, 0x00, 0xC5, 0x02},
      {"dvd-r", kDvdMinusR, false, true, 0x00, 0x05, 0x02},
      {"cd-r", kCdR, true, false, 0x00, 0xC5, 0x02},
      {"cd-r", kCdR, false, true, 0x00, 0x05, 0x02},
      {"dvd+r", kDvdPlusR, true, true, 0x40, 0xC4, 0x05},
      {"dvd+r", kDvdPlusR, false, true, 0x40, 0x04, 0x05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.medium) + (c.leaveOpen ? " open" : " finalize"));
    BurnRig rig(WriterWith(std::string("medium = ") + c.medium + "\nsession = 600\n"));
    GlyphringWorker worker(rig.Job(c.type, c.leaveOpen));
    ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
    EXPECT_EQ(rig.drive->GetMedium()->Finalized(), c.finalized);
    const auto selects = rig.Sent(0x55);
    ASSERT_EQ(selects.size(), 6u);
    EXPECT_EQ(selects[4]->dataOut[10], c.byte10);
    EXPECT_EQ(selects[4]->dataOut[11], c.byte11);
    const auto closes = rig.Sent(0x5B);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[1]->cdb[2], c.lastClose);
    if (c.lastClose == 0x05) {
      EXPECT_EQ(closes[1]->cdb[5], 0);
    }
  }
}

TEST(GlyphringWorker, OpenLastTrackIsClosedFirst) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  // A burn that stopped half-way left 32 sectors in an open track 2.
  ASSERT_TRUE(rig.device.EnsureOutBuffer(32 * 2048));
  std::memset(rig.device.OutBuffer(), 0x5A, 32 * 2048);
  ASSERT_TRUE(rig.device.Write12(false, 600, 32, false, false, 0, 2048));
  rig.drive->ClearLog();

  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  ASSERT_GE(rig.sink.statuses.size(), 2u);
  EXPECT_EQ(rig.sink.statuses[0], std::make_pair(32, -1));
  EXPECT_EQ(rig.sink.statuses[1], std::make_pair(33, -1));  // "Closing previous session..."
  ASSERT_GE(rig.sink.statuses.size(), 3u);
  EXPECT_EQ(rig.sink.statuses[2], std::make_pair(32, -1)) << "reading the file system again";
  const auto closes = rig.Sent(0x5B);
  ASSERT_EQ(closes.size(), 4u);
  EXPECT_EQ(closes[0]->cdb, (CommandBlock{0x5B, 0, 0x01, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(closes[1]->cdb, (CommandBlock{0x5B, 0, 0x02, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}));
  const auto& tracks = rig.drive->GetMedium()->Tracks();
  ASSERT_GE(tracks.size(), 3u);
  EXPECT_EQ(tracks[1].size, 32u);
  EXPECT_EQ(tracks[2].start, 632u);
  EXPECT_EQ(tracks[2].size, 544u);
  EXPECT_EQ(tracks[1].session, 2u);
  EXPECT_EQ(tracks[2].session, 3u);
}

TEST(GlyphringWorker, EmptyDiscIsRefused) {
  BurnRig rig(WriterWith("medium = dvd-r\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  EXPECT_EQ(worker.Execute(), 1003);
  EXPECT_EQ(rig.sink.statuses, (std::vector<std::pair<int, int>>{{32, -1}}));
  EXPECT_TRUE(rig.Sent(0xAA).empty());
  EXPECT_FALSE(rig.drive->LabelEnabled());
  EXPECT_TRUE(rig.drive->GetMedium()->IsBlank());
}

// Sector 256 holds the tag of `id` with the CRC of ECMA-167's example body.
void PutTag(std::uint8_t* s, std::uint16_t id, std::uint32_t location, std::uint16_t crcLength) {
  std::memset(s, 0, 16);
  s[0] = static_cast<std::uint8_t>(id);
  s[2] = 0x02;  // descriptor version
  s[8] = 0x99;  // CRC 3299h of 70 6A 77
  s[9] = 0x32;
  s[10] = static_cast<std::uint8_t>(crcLength);
  s[11] = static_cast<std::uint8_t>(crcLength >> 8);
  for (int i = 0; i < 4; ++i) s[12 + i] = static_cast<std::uint8_t>(location >> (8 * i));
  s[16] = 0x70;
  s[17] = 0x6A;
  s[18] = 0x77;
  s[4] = 0;  // the checksum is not looked at by the burn
}

TEST(GlyphringWorker, NoAnchorLeavesBothCopiesUnchanged) {
  struct Case {
    const char* what;
    std::uint16_t id;  // 0: sector 256 left as filled (all zero)
    std::uint16_t crcLength;
  };
  const Case cases[] = {
      {"zero sector", 0, 0},
      {"primary descriptor, valid CRC", 1, 3},
      {"anchor with a wrong CRC length", 2, 4},
      {"anchor whose CRC length passes the kept 512 bytes", 2, 497},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image =
        MakeImage("noanchor.img", 600, [&](std::uint32_t s, std::uint8_t* sector) {
          if (s == 256 && c.id != 0) PutTag(sector, c.id, 256, c.crcLength);
        });
    BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\nimage = " + image + "\n"));
    GlyphringWorker worker(rig.Job(kDvdMinusR, true));
    ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
    EXPECT_FALSE(worker.AnchorValid());
    // Opening copy at 600-871, closing copy at 872-1143, sector for sector.
    for (std::uint32_t s : {0u, 255u, 256u, 271u}) EXPECT_EQ(rig.Sector(600 + s), rig.Sector(s));
    for (std::uint32_t s : {0u, 16u, 271u}) EXPECT_EQ(rig.Sector(872 + s), rig.Sector(328 + s));
  }
}

TEST(GlyphringWorker, ValidAnchorIsStampedWithItsNewAddresses) {
  const std::string image = MakeImage("anchor.img", 600, [](std::uint32_t s, std::uint8_t* sector) {
    if (s == 256 || s == 599) PutTag(sector, 2, s, 3);
    if (s == 599) sector[4] = 0x2B;  // 2+2+99h+32h+3+57h+2 = 12Bh
  });
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\nimage = " + image + "\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  EXPECT_TRUE(worker.AnchorValid());

  // Opening copy, sector 256 at 856 (358h): checksum 2+2+99h+32h+3+58h+3 = 12Dh.
  const Bytes opening = rig.Sector(856);
  EXPECT_EQ(Head(opening, 19), (Bytes{0x02, 0x00, 0x02, 0x00, 0x2D, 0x00, 0x00, 0x00, 0x99, 0x32,
                                      0x03, 0x00, 0x58, 0x03, 0x00, 0x00, 0x70, 0x6A, 0x77}));
  // Closing copy, sector 16 at 888 (378h): the anchor, the rest of old sector 344 (58h).
  const Bytes closing = rig.Sector(888);
  EXPECT_EQ(Head(closing, 19), (Bytes{0x02, 0x00, 0x02, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x99, 0x32,
                                      0x03, 0x00, 0x78, 0x03, 0x00, 0x00, 0x70, 0x6A, 0x77}));
  EXPECT_EQ(closing[19], 0x00);
  EXPECT_EQ(closing[512], 0x58);
  // The last sector, 599 (257h) moved to 1143 (477h): checksum 2+2+99h+32h+3+77h+4 = 14Dh.
  const Bytes last = rig.Sector(1143);
  EXPECT_EQ(Head(last, 19), (Bytes{0x02, 0x00, 0x02, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x99, 0x32,
                                   0x03, 0x00, 0x77, 0x04, 0x00, 0x00, 0x70, 0x6A, 0x77}));
  EXPECT_EQ(last[19], 0x57);
  EXPECT_EQ(last[2047], 0x57);
  // Everything else is copied as it was.
  EXPECT_EQ(rig.Sector(605), rig.Sector(5));
  EXPECT_EQ(rig.Sector(875), rig.Sector(331));
  EXPECT_EQ(rig.Sector(1142), rig.Sector(598));
}

TEST(GlyphringWorker, ALastSectorWithoutATagIsCopiedAsItIs) {
  // As a freshly made UDF volume for DVD-R: the anchor at 256, the last
  // sector not a descriptor (here its fill, 57h, whose checksum does not match).
  const std::string image = MakeImage("lastplain.img", 600, [](std::uint32_t s, std::uint8_t* sector) {
    if (s == 256) PutTag(sector, 2, s, 3);
  });
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\nimage = " + image + "\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  EXPECT_TRUE(worker.AnchorValid());
  EXPECT_EQ(rig.Sector(1143), rig.Sector(599));
}

// ---------------------------------------------------------------------------
// Cancel and progress

TEST(GlyphringWorker, CancelWhileRowsAreSent) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  rig.sink.onStatus = [&](int text, int elapsed) {
    if (text == 36 && elapsed < 0) worker.RequestStop();
  };
  EXPECT_EQ(worker.Execute(), 1098);
  std::size_t rows = 0;
  for (const auto* write : rig.Sent(0xAA)) rows += write->cdb[5] == 0 && write->cdb[4] == 0;
  EXPECT_EQ(rows, 1u) << "stopped after the first row";
  EXPECT_TRUE(rig.drive->GetMedium()->Labels().empty());
  EXPECT_FALSE(rig.drive->LabelEnabled());
  EXPECT_FALSE(rig.drive->LabelWriting());
  // The session is completed as after a whole label: the closing copy after
  // the opening copy, the track and the session closed.
  EXPECT_TRUE(worker.SessionClosed());
  const auto closes = rig.Sent(0x5B);
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0]->cdb, (CommandBlock{0x5B, 0, 0x01, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(closes[1]->cdb, (CommandBlock{0x5B, 0, 0x02, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}));
  const auto& tracks = rig.drive->GetMedium()->Tracks();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[1].size, 544u);
  EXPECT_EQ(tracks[1].state, virtualdrive::TrackState::Closed);
  EXPECT_EQ(tracks[2].start, 600u + 544u) << "nothing was burned: no ring";
  // No message of its own: the close's status, then an empty one.
  EXPECT_EQ(rig.sink.statuses.back(), std::make_pair(0, -1));
  EXPECT_EQ(rig.sink.statuses[rig.sink.statuses.size() - 2], std::make_pair(35, -1));
}

TEST(GlyphringWorker, CancelDuringTheBurnWaitStillClosesTheSession) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true, 100));
  rig.sink.onStatus = [&](int text, int elapsed) {
    if (text == 36 && elapsed == 2) worker.RequestStop();
  };
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  const auto syncs = rig.Sent(0x35);
  ASSERT_EQ(syncs.size(), 4u);
  EXPECT_EQ(syncs[2]->cdb, (CommandBlock{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}));
  bool cancelled = false;
  for (const auto& s : rig.sink.statuses) cancelled |= s == std::make_pair(37, -1);
  EXPECT_TRUE(cancelled) << "\"Burning was cancelled\"";
  const auto& labels = rig.drive->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_TRUE(labels[0].stopped);
  EXPECT_EQ(labels[0].rowsBurned, 12u);  // 3 s at 4 rows a second
  EXPECT_EQ(rig.Sent(0x5B).size(), 2u);
  EXPECT_EQ(rig.drive->GetMedium()->Tracks()[1].state, virtualdrive::TrackState::Closed);
  EXPECT_FALSE(rig.drive->LabelEnabled());
}

TEST(GlyphringWorker, AStopAfterTheLastRowWasBurnedIsNoCancel) {
  // 100 rows at 0.25 s: the drive is done 25 s after the rows were sent. The
  // stop comes with the status of second 24; when the worker looks again, one
  // second later, every row is burned: nothing is left to stop.
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true, 100));
  rig.sink.onStatus = [&](int text, int elapsed) {
    if (text == 36 && elapsed == 24) worker.RequestStop();
  };
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  for (const auto& s : rig.sink.statuses) EXPECT_NE(s.first, 37) << "no \"Burning was cancelled\"";
  const auto syncs = rig.Sent(0x35);
  ASSERT_EQ(syncs.size(), 3u) << "opening copy, rows, closing copy; no stop request";
  for (const auto* sync : syncs) EXPECT_EQ(sync->cdb[9], 0);
  const auto& labels = rig.drive->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_FALSE(labels[0].stopped);
  EXPECT_EQ(labels[0].rowsBurned, 100u);
  EXPECT_EQ(rig.drive->GetMedium()->Tracks()[1].state, virtualdrive::TrackState::Closed);
}

TEST(GlyphringWorker, ProgressOfAHundredRows) {
  // 0.25 s a row: the drive burns 4 rows a second for 25 s.
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true, 100));
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  const std::vector<std::pair<int, int>> expected = {
      {1, 101},  {0, 100},  {1, 101},  {5, 101},  {9, 101},  {13, 101}, {17, 101}, {21, 101},
      {25, 101}, {29, 101}, {33, 101}, {37, 101}, {41, 101}, {45, 101}, {49, 101}, {53, 101},
      {57, 101}, {61, 101}, {65, 101}, {69, 101}, {73, 101}, {77, 101}, {81, 101}, {85, 101},
      {89, 101}, {93, 101}, {97, 101}, {101, 101}, {0, 100}};
  EXPECT_EQ(rig.sink.progress, expected);
  // The time shown follows the burn: 0 to 24 s.
  std::vector<int> elapsed;
  for (const auto& s : rig.sink.statuses)
    if (s.first == 36 && s.second >= 0) elapsed.push_back(s.second);
  ASSERT_EQ(elapsed.size(), 25u);
  EXPECT_EQ(elapsed.front(), 0);
  EXPECT_EQ(elapsed.back(), 24);
}

// ---------------------------------------------------------------------------
// Failures

TEST(GlyphringWorker, AFaultAtEveryStep) {
  struct Case {
    const char* step;
    CommandFault fault;
    int code;
    bool clearable;  // the drive is still there to clear the enable bit
  };
  // 20 rows: writes 1-17 the opening copy, 18-37 the rows, 38-54 the closing copy.
  const Case cases[] = {
      {"label mode on refused (ignored)", {0x55, 1, 5, 0x26, 0}, 1000, true},
      {"page 5 not readable", {0x5A, 2, 5, 0x24, 0}, 1001, true},
      {"page 5 not accepted", {0x55, 2, 5, 0x26, 0}, 1001, true},
      {"page 35h before the rows", {0x5A, 3, 5, 0x24, 0}, 1001, true},
      {"page 35h refused for the rows", {0x55, 3, 5, 0x26, 0}, 1001, true},
      {"page 35h after the burn", {0x55, 4, 5, 0x26, 0}, 1001, true},
      {"page 5 before the close", {0x5A, 5, 5, 0x24, 0}, 1001, true},
      {"never ready", {0x00, 0, 2, 0x04, 0x01}, 1002, true},
      {"disc information", {0x51, 0, 5, 0x24, 0}, 1004, true},
      {"last track information", {0x52, 1, 5, 0x24, 0}, 1004, true},
      {"previous track information", {0x52, 2, 5, 0x24, 0}, 1004, true},
      {"open track information", {0x52, 3, 5, 0x24, 0}, 1005, true},
      {"open track before the closing copy", {0x52, 4, 5, 0x24, 0}, 1005, true},
      {"label track before the close", {0x52, 5, 5, 0x24, 0}, 1004, true},
      {"opening copy write", {0xAA, 1, 3, 0x0C, 0}, 1006, true},
      {"first row", {0xAA, 18, 3, 0x0C, 0}, 1006, true},
      {"last row", {0xAA, 37, 3, 0x0C, 0}, 1006, true},
      {"closing copy write", {0xAA, 38, 3, 0x0C, 0}, 1006, true},
      {"disc taken out during the rows", {0xAA, 20, 2, 0x3A, 0}, 1006, true},
      {"flush of the opening copy", {0x35, 1, 3, 0x0C, 0}, 1006, true},
      {"flush of the rows", {0x35, 2, 3, 0x0C, 0}, 1006, true},
      {"flush of the closing copy", {0x35, 3, 3, 0x0C, 0}, 1006, true},
      {"close track", {0x5B, 1, 5, 0x24, 0}, 1006, true},
      {"close session", {0x5B, 2, 5, 0x24, 0}, 1006, true},
      {"drive gone at the first row", {0xAA, 18, 0, 0, 0, true}, 1006, false},
      {"drive gone at the close", {0x5B, 1, 0, 0, 0, true}, 1006, false},
      {"drive gone before the copies", {0x51, 1, 0, 0, 0, true}, 1004, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
    rig.transport->faults = {c.fault};
    GlyphringWorker worker(rig.Job(kDvdMinusR, true));
    EXPECT_EQ(worker.Execute(), c.code) << worker.FailureDetail();
    EXPECT_EQ(worker.Result(), c.code);
    if (c.code != 1000) {
      EXPECT_FALSE(worker.FailureDetail().empty());
    }
    if (c.clearable) {
      EXPECT_FALSE(rig.drive->LabelEnabled());
    }
  }
}

TEST(GlyphringWorker, AWriteBusyForeverFailsAfterTheBound) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  rig.transport->faults = {{0xAA, 0, 2, 0x04, 0x08}};
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  const auto before = rig.clock.NowNanoseconds();
  EXPECT_EQ(worker.Execute(), 1006);
  const double seconds = double(rig.clock.NowNanoseconds() - before) / 1e9;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LT(seconds, 61.0);
  EXPECT_EQ(rig.Sent(0xAA).size(), 0u) << "the fault answered every write";
  EXPECT_FALSE(rig.drive->LabelEnabled());
}

TEST(GlyphringWorker, BusyWritesAreRepeated) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  rig.drive->ReportLongWriteBusy(3);  // the first three writes: 2/04/08
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  const auto before = rig.clock.NowNanoseconds();
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  EXPECT_EQ(rig.Sent(0xAA).size(), 3u + 17u + 20u + 17u);
  EXPECT_GE(rig.clock.NowNanoseconds() - before, 900'000'000);  // three 300 ms sleeps
}

TEST(GlyphringWorker, AnExceptionStillClearsTheEnableBit) {
  BurnRig rig(WriterWith("medium = dvd-r\nsession = 600\n"));
  GlyphringWorker worker(rig.Job(kDvdMinusR, true));
  rig.sink.onStatus = [&](int text, int) {
    if (text == 36) {
      EXPECT_TRUE(rig.drive->LabelEnabled());
      throw std::runtime_error("window gone");
    }
  };
  EXPECT_THROW(worker.Execute(), std::runtime_error);
  EXPECT_FALSE(rig.drive->LabelEnabled());
}

}  // namespace
}  // namespace corvantis
