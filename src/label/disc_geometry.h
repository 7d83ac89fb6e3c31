// Where a label fits on the data side of a disc: where the recorded data ends,
// how much room is left outside it, how tall a label may be and how many
// sectors it takes. Standard library only: the window, the command-line tool
// and the burn share these numbers.
//
// Radii and bands are in millimetres, sector counts in 2048-byte sectors.
// Conversions to integers truncate toward zero. Where a value is rounded to a
// 32-bit float on its way (the data-end radius before a subtraction, the outer
// label radius, the CD-R diameter), the functions below do the same, so that
// their results are the same numbers to the last bit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "label/label_disc_info.h"

namespace corvantis {

inline constexpr int kLabelColumns = 3528;                    // one full turn
inline constexpr double kColumnAngle = 0.0017809482163207444;  // 2 pi / 3528, radians
inline constexpr double kLabelRowPitchMm = 0.1;               // label height per row
inline constexpr double kProgramAreaStartMm = 24.0;           // radius where data begins
inline constexpr int kFileSystemCopySectors = 544;            // two copies of 272 sectors
// Capacity that drawing uses for a disc that reports a capacity of 0.
inline constexpr std::int32_t kDrawingStandInCapacity = 2295104;

// Outer radius R of the recordable area: 58 mm (120 mm disc) or 38 mm (80 mm).
double OuterRadius(bool is120mm);
// R squared minus 24 squared: 2788 (120 mm) or 868 (80 mm).
int RecordableAreaFactor(bool is120mm);
// The disc diameter: 120 or 80.
int DiscDiameter(bool is120mm);
// The written margin outside the label: 0.3 mm for DVD-R (19) and DVD+R (23),
// 0.2 mm for every other medium, as a 32-bit float.
float RingMarginFor(std::int32_t mediaType);
// The capacity the preview drawing uses: the stand-in for 0, else the capacity.
std::int32_t DrawingCapacity(std::int32_t capacity);

// Radius where the data ends when `used` of `capacity` sectors are recorded, the
// data filling the area from 24 mm outward at constant density. 24 when the
// capacity is 0 (or below). A negative square root argument (a `used` far below
// 0) counts as 0.
double DataEndRadius(std::int64_t used, std::int64_t capacity, bool is120mm);

// Free radial band outside the data and the file-system copies: R minus the
// data-end radius of used + 544 sectors rounded to a 32-bit float.
double FreeBand(std::int64_t used, std::int64_t capacity, bool is120mm);

// The least band the editor accepts: 4.0 mm on CD-R dye class 2, else 2.5 mm.
double MinimumBand(std::int32_t dyeClass);

// Sectors of the margin ring written outside a label whose outer radius is x:
// ((x + margin)^2 - x^2) / R^2 x capacity.
double MarginSectors(std::int64_t capacity, bool is120mm, double x, float ringMargin);

// The two ends of the label-height range.
enum class FontSizeMode { Smallest, Largest };

// Height in pixels (= label rows) of the label font at a size in points. The
// font-size search asks for sizes 1 to 511.
using TextHeightAt = std::function<int(int size)>;

// The font size whose text height fits a band:
//  t = band x 10; h(s) = height at size s;
//  smallest mode: the first s >= 2 with t < h(s) and t >= h(1);
//  largest mode:  s - 1 for the first s >= 2 with t <= h(s) and t > h(1);
//  48 when no size of 2 to 511 qualifies.
int FontSizeForBand(FontSizeMode mode, double band, const TextHeightAt& heightAt);

// The band the largest label size is chosen for, with r = DataEndRadius of the
// disc's NextWritable and Capacity:
//  CD-R (MediaType 4-11): D = D0 + 0.8 x floor((Capacity - X) / 4500) in 32-bit
//    float, lowered to D0 when larger (X = 359850, D0 = 116 for 120 mm;
//    X = 107850, D0 = 74.8 for 80 mm); band = D x 0.5 - r - margin.
//  Other media: 57.8 (120 mm) or 37.8 (80 mm) - r - margin.
double LargestLabelBand(const LabelDiscInfo& disc, float ringMargin);

// The label-height range of a disc: sizes smallest..largest inclusive (empty
// when largest < smallest).
struct LabelSizeRange {
  int smallest = 0;
  int largest = 0;
  std::vector<int> Sizes() const;
};
LabelSizeRange LabelSizeRangeFor(const LabelDiscInfo& disc, float ringMargin,
                                 const TextHeightAt& heightAt);

// The size the editor selects first in a list of sizes: the first index whose
// label height is 100 rows (10.0 mm) or more while the previous one (from the
// second index on) was 100 rows or less; the last index when none qualifies; -1
// for an empty list.
int DefaultSizeIndex(const std::vector<int>& sizes, const TextHeightAt& heightAt);

// The label estimate for a label `heightRows` rows tall (the font's text height):
//   r_in = DataEndRadius(used, capacity); d = heightRows x 0.1 mm;
//   r_out = d + r_in as a 32-bit float;
//   ring = trunc((r_out^2 - r_in^2) x capacity / (R^2 - 576));
//   sectors = trunc(MarginSectors(capacity, r_out) + ring).
struct LabelEstimate {
  std::int64_t sectors = 0;
  int heightRows = 0;     // what the editor keeps in lblLabelHeightMM's tag
  double heightMm = 0.0;  // d, shown as "( %0.1fmm )"
};
LabelEstimate EstimateLabelSectors(std::int64_t used, std::int64_t capacity, bool is120mm,
                                   int heightRows, float ringMargin);

// The "#" zoom: the least factor at which the preview disc is at least
// 3528 / pi pixels across, ceil(1122.9973 / panel height); 1 for a panel of
// no height.
int OptimizedZoom(int discPanelHeight);

}  // namespace corvantis
