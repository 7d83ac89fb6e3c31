// The disc geometry against values worked out from its formulas by hand
// (the 32-bit float roundings included).
#include "label/disc_geometry.h"

#include <gtest/gtest.h>

namespace corvantis {
namespace {

TEST(DiscGeometryTest, DataEndRadiusGrowsWithTheSquareRootOfTheSectors) {
  struct Row {
    std::int64_t used, capacity;
    bool is120mm;
    double radius;
  } const rows[] = {
      {0, 2295104, true, 24.0},                      // nothing recorded: the program area's start
      {2295104, 2295104, true, 58.0},                // full: sqrt(2788 + 576)
      {1147552, 2295104, true, 44.384682042344295},  // half: sqrt(1394 + 576)
      {359849, 359849, false, 38.0},                 // 80 mm full: sqrt(868 + 576)
      {50000, 100000, false, 31.78049716414141},     // sqrt(434 + 576)
      {1000, 0, true, 24.0},                         // capacity 0: no division, 24
      {1000, 0, false, 24.0},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(DataEndRadius(row.used, row.capacity, row.is120mm), row.radius)
        << row.used << " of " << row.capacity;
  }
}

TEST(DiscGeometryTest, FreeBandSubtractsTheFloatRoundedRadiusOfTheDataAndFileSystemCopies) {
  // R - float(sqrt((used + 544) / capacity x 2788 + 576)).
  EXPECT_DOUBLE_EQ(FreeBand(0, 2295104, true), 33.986236572265625);
  // Unrounded this would be 15.674823140465811.
  EXPECT_DOUBLE_EQ(FreeBand(1000000, 2295104, true), 15.674823760986328);
  EXPECT_DOUBLE_EQ(FreeBand(20000, 100000, false), 10.535078048706055);
  EXPECT_DOUBLE_EQ(FreeBand(0, 0, true), 34.0);
  EXPECT_DOUBLE_EQ(FreeBand(0, 0, false), 14.0);
}

TEST(DiscGeometryTest, MinimumBandAndRingMarginFollowTheMedium) {
  EXPECT_EQ(MinimumBand(2), 4.0);
  EXPECT_EQ(MinimumBand(1), 2.5);
  EXPECT_EQ(MinimumBand(0), 2.5);
  EXPECT_EQ(MinimumBand(3), 2.5);
  EXPECT_EQ(RingMarginFor(19), 0.3F);
  EXPECT_EQ(RingMarginFor(23), 0.3F);
  EXPECT_EQ(RingMarginFor(5), 0.2F);
  EXPECT_EQ(RingMarginFor(0), 0.2F);
  EXPECT_EQ(DrawingCapacity(0), 2295104);
  EXPECT_EQ(DrawingCapacity(359849), 359849);
}

TEST(DiscGeometryTest, MarginSectorsDivideByTheSquareOfTheOuterRadius) {
  // ((50 + 0.3f)^2 - 50^2) / 58^2 x 2295104, the margin as the float 0.300000011920929.
  EXPECT_DOUBLE_EQ(MarginSectors(2295104, true, 50.0, 0.3F), 20529.03748882066);
  // ((30 + 0.2f)^2 - 30^2) / 38^2 x 359849.
  EXPECT_DOUBLE_EQ(MarginSectors(359849, false, 30.0, 0.2F), 3000.403064248605);
  EXPECT_EQ(MarginSectors(0, true, 50.0, 0.3F), 0.0);
}

TEST(DiscGeometryTest, EstimateTakesTheRingAndTheMarginOutsideTheData) {
  struct Row {
    std::int64_t used, capacity;
    bool is120mm;
    int rows;
    float margin;
    std::int64_t sectors;
    double heightMm;
  } const rows[] = {
      // DVD-R half full, a 13.0 mm label: r_in = 47.59..., r_out = float(r_in + 13).
      {1000000, 2295104, true, 130, 0.3F, 1067563, 13.0},
      // Here the float rounding of r_out decides: 802205, unrounded 802206.
      {1006979, 2295104, true, 100, 0.3F, 802205, 10.0},
      // 80 min CD-R on a 120 mm disc, 10.0 mm.
      {100000, 359849, true, 100, 0.2F, 109785, 10.0},
      // An 80 mm disc, 8.7 mm.
      {50000, 100000, false, 87, 0.2F, 73551, 8.700000000000001},
      // Capacity 0: no ring, no margin, no division.
      {0, 0, true, 120, 0.2F, 0, 12.0},
  };
  for (const Row& row : rows) {
    const LabelEstimate estimate = EstimateLabelSectors(row.used, row.capacity, row.is120mm, row.rows, row.margin);
    EXPECT_EQ(estimate.sectors, row.sectors) << row.used << " of " << row.capacity;
    EXPECT_EQ(estimate.heightRows, row.rows);
    EXPECT_DOUBLE_EQ(estimate.heightMm, row.heightMm);
  }
}

TEST(DiscGeometryTest, LargestBandOfACdrLosesPointEightMillimetresPerMissingMinute) {
  struct Row {
    std::int32_t mediaType, capacity, nextWritable;
    bool is120mm;
    float margin;
    double band;
  } const rows[] = {
      // 74 min: floor((333000 - 359850) / 4500) = -6, D = float(116 - 4.8) = 111.19999694824219,
      // band = D / 2 - DataEndRadius(100000, 333000) - 0.2f.
      {5, 333000, 100000, true, 0.2F, 17.80695074636551},
      // 80 min: floor(150 / 4500) = 0, D = 116.
      {5, 360000, 100000, true, 0.2F, 21.051606230156374},
      // 90 min: D = 124 is lowered to 116.
      {5, 405000, 100000, true, 0.2F, 22.241666772184907},
      // One sector below X: floor(-1 / 4500) = -1, D = 115.2.
      {5, 359849, 100000, true, 0.2F, 20.64718337933867},
      // 80 mm, 21 min: floor(-13350 / 4500) = -3, D = float(74.8 - 2.4) = 72.4000015258789.
      {5, 94500, 20000, false, 0.2F, 8.437277677801614},
      // Capacity 0: floor(-359850 / 4500) = -80, D = 52, r = 24.
      {5, 0, 0, true, 0.2F, 1.7999999970197678},
      // DVD-R: 57.8 - r - 0.3f.
      {19, 2295104, 1000000, true, 0.3F, 15.182630423352265},
      {19, 0, 0, false, 0.3F, 13.499999988079068},
  };
  for (const Row& row : rows) {
    LabelDiscInfo disc;
    disc.MediaType = row.mediaType;
    disc.Capacity = row.capacity;
    disc.NextWritable = row.nextWritable;
    disc.Is120mm = row.is120mm;
    EXPECT_DOUBLE_EQ(LargestLabelBand(disc, row.margin), row.band) << row.capacity;
  }
}

// A font whose text is twice its size in pixels.
int TwiceTheSize(int size) { return 2 * size; }

TEST(DiscGeometryTest, FontSizeForBandFindsTheSizeWhoseHeightPassesTheBand) {
  struct Row {
    FontSizeMode mode;
    double band;
    int size;
  } const rows[] = {
      {FontSizeMode::Smallest, 2.5, 13},   // t = 25: the first s with 25 < 2s
      {FontSizeMode::Smallest, 4.0, 21},   // t = 40 < 42
      {FontSizeMode::Largest, 20.0, 99},   // t = 200 <= 2s from s = 100: 99
      {FontSizeMode::Largest, 2.5, 12},    // t = 25 <= 26: 12
      {FontSizeMode::Smallest, 0.1, 48},   // t = 1 below h(1) = 2: none
      {FontSizeMode::Largest, 0.2, 48},    // t = 2 not above h(1)
      {FontSizeMode::Largest, 200.0, 48},  // t = 2000 above h(511) = 1022
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FontSizeForBand(row.mode, row.band, TwiceTheSize), row.size) << row.band;
  }
}

TEST(DiscGeometryTest, SizeRangeAndDefaultSizeOfADisc) {
  LabelDiscInfo disc;
  disc.MediaType = 19;
  disc.Capacity = 2295104;
  disc.NextWritable = 1000000;
  disc.Is120mm = true;
  // Smallest for 2.5 mm: 13; largest for 15.18 mm (t = 151.8): the first s with
  // 151.8 <= 2s is 76, so 75.
  const LabelSizeRange range = LabelSizeRangeFor(disc, 0.3F, TwiceTheSize);
  EXPECT_EQ(range.smallest, 13);
  EXPECT_EQ(range.largest, 75);
  const std::vector<int> sizes = range.Sizes();
  ASSERT_EQ(sizes.size(), 63U);
  EXPECT_EQ(sizes.front(), 13);
  EXPECT_EQ(sizes.back(), 75);
  // Height 100 rows is reached at size 50, index 37.
  EXPECT_EQ(DefaultSizeIndex(sizes, TwiceTheSize), 37);
  // Every size already 100 rows or more: the first index.
  EXPECT_EQ(DefaultSizeIndex({60, 61}, TwiceTheSize), 0);
  // None reaches 100 rows: the last index; an empty list: none.
  EXPECT_EQ(DefaultSizeIndex({10, 11, 12}, TwiceTheSize), 2);
  EXPECT_EQ(DefaultSizeIndex({}, TwiceTheSize), -1);
  // A dye class 2 CD-R: 4 mm, t = 40 < 42.
  disc.MediaType = 5;
  disc.DyeClass = 2;
  EXPECT_EQ(LabelSizeRangeFor(disc, 0.2F, TwiceTheSize).smallest, 21);
  // Largest below smallest: an empty list.
  EXPECT_TRUE((LabelSizeRange{13, 12}.Sizes().empty()));
}

TEST(DiscGeometryTest, OptimizedZoomPutsOnePixelPerColumnOnTheRim) {
  EXPECT_EQ(OptimizedZoom(453), 3);   // 1122.9973 / 453 = 2.48
  EXPECT_EQ(OptimizedZoom(1123), 1);
  EXPECT_EQ(OptimizedZoom(1122), 2);
  EXPECT_EQ(OptimizedZoom(561), 3);   // 2.0018
  EXPECT_EQ(OptimizedZoom(0), 1);
}

}  // namespace
}  // namespace corvantis
