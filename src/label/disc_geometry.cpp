#include "label/disc_geometry.h"

#include <cmath>

namespace corvantis {

namespace {

constexpr double kProgramAreaStartSquared = kProgramAreaStartMm * kProgramAreaStartMm;  // 576

bool IsCdrMedia(std::int32_t mediaType) { return mediaType >= 4 && mediaType <= 11; }

}  // namespace

double OuterRadius(bool is120mm) { return is120mm ? 58.0 : 38.0; }

int RecordableAreaFactor(bool is120mm) { return is120mm ? 2788 : 868; }

int DiscDiameter(bool is120mm) { return is120mm ? 120 : 80; }

float RingMarginFor(std::int32_t mediaType) {
  return (mediaType == 19 || mediaType == 23) ? 0.3F : 0.2F;
}

std::int32_t DrawingCapacity(std::int32_t capacity) {
  return capacity == 0 ? kDrawingStandInCapacity : capacity;
}

double DataEndRadius(std::int64_t used, std::int64_t capacity, bool is120mm) {
  if (capacity <= 0) return kProgramAreaStartMm;
  const double r = OuterRadius(is120mm);
  const double square = static_cast<double>(used) / static_cast<double>(capacity) *
                            (r * r - kProgramAreaStartSquared) +
                        kProgramAreaStartSquared;
  return square > 0.0 ? std::sqrt(square) : 0.0;
}

double FreeBand(std::int64_t used, std::int64_t capacity, bool is120mm) {
  const float dataEnd = static_cast<float>(DataEndRadius(used + kFileSystemCopySectors, capacity, is120mm));
  return OuterRadius(is120mm) - static_cast<double>(dataEnd);
}

double MinimumBand(std::int32_t dyeClass) { return dyeClass == 2 ? 4.0 : 2.5; }

double MarginSectors(std::int64_t capacity, bool is120mm, double x, float ringMargin) {
  const double outer = x + static_cast<double>(ringMargin);
  const double r = OuterRadius(is120mm);
  return (outer * outer - x * x) / (r * r) * static_cast<double>(capacity);
}

int FontSizeForBand(FontSizeMode mode, double band, const TextHeightAt& heightAt) {
  const double target = band * 10.0;
  const double first = heightAt(1);
  for (int size = 2; size <= 511; ++size) {
    const double height = heightAt(size);
    if (mode == FontSizeMode::Smallest) {
      if (target < height && target >= first) return size;
    } else {
      if (target <= height && target > first) return size - 1;
    }
  }
  return 48;
}

double LargestLabelBand(const LabelDiscInfo& disc, float ringMargin) {
  const double r = DataEndRadius(disc.NextWritable, disc.Capacity, disc.Is120mm);
  const double margin = static_cast<double>(ringMargin);
  if (IsCdrMedia(disc.MediaType)) {
    const std::int64_t x = disc.Is120mm ? 359850 : 107850;
    const float d0 = disc.Is120mm ? 116.0F : 74.8F;
    const double minutes = std::floor(static_cast<double>(disc.Capacity - x) / 4500.0);
    const float shortening = 0.8F * static_cast<float>(minutes);
    float diameter = d0 + shortening;
    if (diameter > d0) diameter = d0;
    return static_cast<double>(diameter) * 0.5 - r - margin;
  }
  return (disc.Is120mm ? 57.8 : 37.8) - r - margin;
}

std::vector<int> LabelSizeRange::Sizes() const {
  std::vector<int> sizes;
  for (int size = smallest; size <= largest; ++size) sizes.push_back(size);
  return sizes;
}

LabelSizeRange LabelSizeRangeFor(const LabelDiscInfo& disc, float ringMargin,
                                 const TextHeightAt& heightAt) {
  LabelSizeRange range;
  range.smallest = FontSizeForBand(FontSizeMode::Smallest, MinimumBand(disc.DyeClass), heightAt);
  range.largest = FontSizeForBand(FontSizeMode::Largest, LargestLabelBand(disc, ringMargin), heightAt);
  return range;
}

int DefaultSizeIndex(const std::vector<int>& sizes, const TextHeightAt& heightAt) {
  if (sizes.empty()) return -1;
  int previous = 0;
  for (std::size_t index = 0; index < sizes.size(); ++index) {
    const int height = heightAt(sizes[index]);
    if (height >= 100 && (index == 0 || previous <= 100)) return static_cast<int>(index);
    previous = height;
  }
  return static_cast<int>(sizes.size()) - 1;
}

LabelEstimate EstimateLabelSectors(std::int64_t used, std::int64_t capacity, bool is120mm,
                                   int heightRows, float ringMargin) {
  LabelEstimate estimate;
  const double inner = DataEndRadius(used, capacity, is120mm);
  estimate.heightRows = heightRows;
  estimate.heightMm = heightRows * kLabelRowPitchMm;
  const double outer = static_cast<float>(estimate.heightMm + inner);
  const double ring = std::trunc((outer * outer - inner * inner) * static_cast<double>(capacity) /
                                 RecordableAreaFactor(is120mm));
  estimate.sectors =
      static_cast<std::int64_t>(MarginSectors(capacity, is120mm, outer, ringMargin) + ring);
  return estimate;
}

int OptimizedZoom(int discPanelHeight) {
  if (discPanelHeight <= 0) return 1;
  return static_cast<int>(std::ceil(1122.9973 / discPanelHeight));
}

}  // namespace corvantis
