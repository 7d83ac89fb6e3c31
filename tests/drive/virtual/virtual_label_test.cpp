// Label writing through mode page 35h: rows, burn phase, stop request, probes.
#include <gtest/gtest.h>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

constexpr std::uint16_t kPageLength = 156;

// Reads page 35h and writes it back with the enable bit and the writing byte.
void SetLabelPage(Host& host, bool enable, std::uint8_t writing) {
  ASSERT_TRUE(host.ModeSense(0x35, kPageLength));
  host.out.assign(host.in.begin(), host.in.begin() + kPageLength);
  host.out[11] = static_cast<std::uint8_t>(enable ? host.out[11] | 0x80 : host.out[11] & 0x7F);
  host.out[52] = writing;
  ASSERT_TRUE(host.ModeSelect());
}

bool WriteRow(Host& host, std::uint16_t row, std::uint8_t fill) {
  host.out.assign(2048, 0);
  host.out[2] = static_cast<std::uint8_t>(row >> 8);
  host.out[3] = static_cast<std::uint8_t>(row);
  std::fill(host.out.begin() + 4, host.out.begin() + 4 + 441, fill);
  return host.Write12(0, 1);
}

std::uint32_t RowsFromSense(const std::vector<std::uint8_t>& sense) {
  return static_cast<std::uint32_t>((sense[16] & 0x0F) * 128 | (sense[17] & 0xFE) / 2);
}

TEST(VirtualLabel, PageCarriesRowLimitEnableBitAndWritingByte) {
  Host host("dvdr");
  ASSERT_TRUE(host.ModeSense(0x35, 254));
  EXPECT_EQ(host.in[8] & 0x3F, 0x35);
  EXPECT_EQ(host.U16(0), 154u) << "mode data length";
  EXPECT_EQ(host.U16(38), 480u);
  EXPECT_EQ(host.in[11] & 0x80, 0);
  EXPECT_EQ(host.in[52], 0);
  SetLabelPage(host, true, 0);
  EXPECT_TRUE(host.drive->LabelEnabled());
  EXPECT_FALSE(host.drive->LabelWriting());
  ASSERT_TRUE(host.ModeSense(0x35, kPageLength));
  EXPECT_EQ(host.in[11] & 0x80, 0x80);

  Host cd("cdr-dye1");
  ASSERT_TRUE(cd.ModeSense(0x35, 254));
  EXPECT_EQ(cd.U16(38), 360u);
  Host plain("plain-dvdr");
  EXPECT_FALSE(plain.ModeSense(0x35, 254));
  EXPECT_TRUE(plain.SenseIs(5, 0x24, 0x00));
}

// Rows, then the burn: 2/04/08 with the rows burned in the progress field,
// rising once per (virtual) second, then ready with the label on the disc.
TEST(VirtualLabel, RowsThenTimedBurnWithProgress) {
  Host host("dvdr");
  SetLabelPage(host, true, 2);
  ASSERT_TRUE(host.drive->LabelWriting());
  for (std::uint16_t row = 0; row < 100; ++row)
    ASSERT_TRUE(WriteRow(host, row, static_cast<std::uint8_t>(row)));
  EXPECT_FALSE(WriteRow(host, 480, 1)) << "beyond the row limit";
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x00));
  EXPECT_EQ(host.drive->LabelRowsReceived(), 100u);
  EXPECT_TRUE(host.drive->GetMedium()->Labels().empty()) << "nothing burned while rows arrive";

  ASSERT_TRUE(host.SynchronizeCache());
  std::vector<std::uint32_t> rows;
  while (!host.TestUnitReady()) {
    ASSERT_TRUE(host.SenseIs(2, 0x04, 0x08));
    ASSERT_TRUE(host.RequestSense(18));
    rows.push_back(RowsFromSense(host.in));
    EXPECT_FALSE(WriteRow(host, 0, 1)) << "no rows while burning";
    host.clock.Advance(std::chrono::seconds(1));
    ASSERT_LT(rows.size(), 100u);
  }
  // 100 rows at 0.25 s each: 25 polls, 4 rows per second.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front(), 0u);
  EXPECT_EQ(rows[10], 40u);
  EXPECT_EQ(rows.back(), 96u);

  const auto& labels = host.drive->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].rowsBurned, 100u);
  EXPECT_FALSE(labels[0].stopped);
  ASSERT_EQ(labels[0].rows.size(), 100u);
  EXPECT_EQ(labels[0].rows.at(57)[0], 57);
  EXPECT_EQ(labels[0].rows.at(57)[441], 0);

  SetLabelPage(host, true, 0);
  SetLabelPage(host, false, 0);
  EXPECT_FALSE(host.drive->LabelEnabled());
  // Out of label writing, address 0 is an ordinary (refused) data write again.
  EXPECT_FALSE(WriteRow(host, 0, 1));
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x02));
}

TEST(VirtualLabel, StopRequestEndsTheBurnWithWhatIsBurned) {
  Host host("cdr-dye1");
  SetLabelPage(host, true, 2);
  for (std::uint16_t row = 0; row < 200; ++row) ASSERT_TRUE(WriteRow(host, row, 0xFF));
  ASSERT_TRUE(host.SynchronizeCache());
  host.clock.Advance(std::chrono::seconds(10));
  EXPECT_FALSE(host.TestUnitReady());
  ASSERT_TRUE(host.SynchronizeCache(0x40));
  EXPECT_TRUE(host.TestUnitReady()) << "ready at once after the stop";
  const auto& labels = host.drive->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_TRUE(labels[0].stopped);
  EXPECT_EQ(labels[0].rowsBurned, 40u);
  EXPECT_TRUE(host.SynchronizeCache(0x40)) << "a stop without a burn is harmless";
}

TEST(VirtualLabel, LongWriteBusyForTheNextWrites) {
  Host host("dvdr");
  SetLabelPage(host, true, 2);
  host.drive->ReportLongWriteBusy(3);
  int busy = 0;
  while (!WriteRow(host, 0, 1)) {
    ASSERT_TRUE(host.SenseIs(2, 0x04, 0x08));
    ASSERT_LT(++busy, 10);
  }
  EXPECT_EQ(busy, 3);
}

TEST(VirtualLabel, LabelSideProbes) {
  struct Case {
    MediumKind medium;
    std::uint8_t labelFlashPage;  // 0: none answers with length 00C6h
    bool lightScribe;
  };
  const Case cases[] = {
      {MediumKind::LabelFlashSide, 0x2D, false},
      {MediumKind::LightScribeSide, 0, true},
      {MediumKind::DvdMinusR, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(MediumKindName(c.medium)));
    auto config = testing::ReadyMadeConfig("dvdr");
    config.medium = {};
    config.medium.kind = c.medium;
    Host host(config);
    ASSERT_TRUE(host.TestUnitReady());
    ASSERT_TRUE(host.GetConfiguration(0, 0, 8));
    EXPECT_EQ(host.U16(6), c.medium == MediumKind::DvdMinusR ? 0x0011u : 0xFFFFu);
    std::uint8_t found = 0;
    int asked = 0;
    for (std::uint8_t page = 0x20; page <= 0x3E && !found; ++page) {
      ++asked;
      if (host.ModeSense(page, 252) && host.in[0] == 0 && host.in[1] == 0xC6 &&
          (host.in[8] & 0x3F) == page)
        found = page;
    }
    EXPECT_EQ(found, c.labelFlashPage);
    EXPECT_LE(asked, 31);
    EXPECT_EQ(host.ModeSense(0x32, 70), c.lightScribe);
  }
}

}  // namespace
}  // namespace corvantis::virtualdrive
