// The label preview: the mapping rule as defined (one 32-bit float sine and
// cosine per ink pixel) beside DiscPreview's mapping, the complete redraw after
// a keystroke and a rotation tick, all in one run. Compare only within a run;
// the ratios are printed at the end.
//
// The disc: a 120 mm DVD with 100000 of 2295104 sectors in use (the label
// starts at 26.4 mm, so 300 rows end inside the disc), shown at the "#" zoom of
// a 453-pixel disc panel (a 96 pixels-per-inch screen): 3 x 453 = 1359 pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "label/disc_geometry.h"
#include "label/disc_preview.h"
#include "label/label_render.h"

namespace corvantis {
namespace {

constexpr int kPanel = 453;
const int kZoomed = kPanel * OptimizedZoom(kPanel);  // 1359
constexpr int kRows = 300;

LabelDiscInfo BenchDisc() {
  LabelDiscInfo disc;
  disc.MediaType = 19;
  disc.Capacity = 2295104;
  disc.NextWritable = 100000;
  disc.Is120mm = true;
  disc.MaxLabelRows = kRows;
  return disc;
}

// A text label of the whole turn, 300 rows: the text three times round, in a
// font taller than 300 rows, cut by the row limit.
LabelDesign TextDesign() {
  LabelDesign design;
  design.text = QStringLiteral("Corvantis");
  design.fontName = QStringLiteral("DejaVu Sans");
  design.fontSize = 220;
  design.bold = true;
  design.repeat = true;
  design.repeatCount = 3;
  return design;
}

// Half of the pixels ink, scattered at random: the worst case for skipping.
QImage ScatteredLabel() {
  QImage label(kLabelColumns, kRows, QImage::Format_RGB32);
  std::mt19937 random(17);
  for (int y = 0; y < kRows; ++y) {
    auto* line = reinterpret_cast<QRgb*>(label.scanLine(y));
    for (int x = 0; x < kLabelColumns; ++x) line[x] = (random() & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
  return label;
}

// The labels timed: 0 the rendered text, 1 scattered ink, 2 the rendered text
// in reverse video (as on a dye class 2 CD-R: the background is the ink).
enum Kind { kText = 0, kScattered = 1, kTextReverse = 2 };
const char* KindName(std::int64_t kind) {
  return kind == kText ? "text" : kind == kScattered ? "scattered" : "text, reverse";
}
const QImage& Label(std::int64_t kind) {
  static const QImage text = RenderLabelBitmap(TextDesign(), BenchDisc()).bitmap;
  static const QImage scatter = ScatteredLabel();
  return kind == kScattered ? scatter : text;
}
bool Reverse(std::int64_t kind) { return kind == kTextReverse; }

DiscPreview ZoomedPreview() {
  const LabelDiscInfo disc = BenchDisc();
  DiscPreview preview;
  preview.DrawDiscBackground(kZoomed, kZoomed, true, 96, 96);
  preview.DrawDataArea(disc.NextWritable, disc.Capacity, disc.Is120mm);
  return preview;
}

// Leaves the upper halves of the vector registers clean. Code elsewhere in the
// process (the libraries) can leave them dirty; then every call from plain SSE
// code into the maths library's AVX sine and cosine pays a state change, which
// made the rule about nine times slower here. Timing it clean gives the rule
// its best case.
void CleanVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (hasAvx) asm volatile("vzeroupper");
#endif
}

void BM_MappingLiteral(benchmark::State& state) {
  const std::int64_t kind = state.range(0);
  const LabelDiscInfo disc = BenchDisc();
  QImage image = ZoomedPreview().Image().copy();
  const QImage& label = Label(kind);
  for (auto _ : state) {
    CleanVectorState();
    DrawLabelOnDiscLiteral(image, label, disc.NextWritable, disc.Capacity, disc.Is120mm, Reverse(kind),
                           DvdPalette().labelInk);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(KindName(kind));
}

void BM_MappingFast(benchmark::State& state) {
  const std::int64_t kind = state.range(0);
  const LabelDiscInfo disc = BenchDisc();
  DiscPreview preview = ZoomedPreview();
  const QImage& label = Label(kind);
  // The layout's tables, built once.
  preview.DrawLabelOnDisc(label, disc.NextWritable, disc.Capacity, disc.Is120mm, Reverse(kind));
  for (auto _ : state) {
    preview.DrawLabelOnDisc(label, disc.NextWritable, disc.Capacity, disc.Is120mm, Reverse(kind));
    benchmark::DoNotOptimize(preview.Image().constBits());
  }
  state.SetLabel(KindName(kind));
}

// A keystroke: the label raster of a changed text, then the free area
// cleared, the label mapped and the margin ring drawn. The scattered case maps
// the worst-case label instead of the rendered one.
void BM_CompleteRedraw(benchmark::State& state) {
  const std::int64_t kind = state.range(0);
  const LabelDiscInfo disc = BenchDisc();
  LabelDesign design = TextDesign();
  design.reverse = Reverse(kind);
  DiscPreview preview = ZoomedPreview();
  preview.DrawLabel(RenderLabelBitmap(design, disc), disc, design.reverse);
  const QString texts[2] = {design.text, design.text + QStringLiteral(".")};
  int keystroke = 0;
  for (auto _ : state) {
    // Each iteration another text, as typing gives.
    design.text = texts[++keystroke % 2];
    LabelRender render = RenderLabelBitmap(design, disc);
    if (kind == kScattered) render.bitmap = Label(kind);
    preview.DrawLabel(render, disc, design.reverse);
    benchmark::DoNotOptimize(preview.Image().constBits());
  }
  state.SetLabel(KindName(kind));
}

// One 20 ms tick of the rotation at zoom 1: background with highlights, data
// area, label.
void BM_RotationTick(benchmark::State& state) {
  const std::int64_t kind = state.range(0);
  const LabelDiscInfo disc = BenchDisc();
  LabelDesign design = TextDesign();
  design.reverse = Reverse(kind);
  DiscPreview preview;
  int angle = 0;
  preview.DrawDiscBackground(kPanel, kPanel, true, 96, 96, angle);
  preview.DrawLabel(RenderLabelBitmap(design, disc), disc, design.reverse);
  for (auto _ : state) {
    angle = angle % 180 + 1;
    preview.DrawDiscBackground(kPanel, kPanel, true, 96, 96, angle);
    preview.DrawDataArea(disc.NextWritable, disc.Capacity, disc.Is120mm);
    LabelRender render = RenderLabelBitmap(design, disc);
    if (kind == kScattered) render.bitmap = Label(kind);
    preview.DrawLabel(render, disc, design.reverse);
    benchmark::DoNotOptimize(preview.Image().constBits());
  }
  state.SetLabel(KindName(kind));
}

// The first mapping after a change of layout (size, zoom or disc): the tables
// are built, then used.
void BM_MappingNewLayout(benchmark::State& state) {
  const LabelDiscInfo disc = BenchDisc();
  const QImage& label = Label(kText);
  for (auto _ : state) {
    DiscPreview preview = ZoomedPreview();
    preview.DrawLabelOnDisc(label, disc.NextWritable, disc.Capacity, disc.Is120mm, false);
    benchmark::DoNotOptimize(preview.Image().constBits());
  }
}

// The parts of a redraw and of a tick, one by one.
void BM_Part(benchmark::State& state) {
  const LabelDiscInfo disc = BenchDisc();
  const LabelDesign design = TextDesign();
  DiscPreview preview = ZoomedPreview();
  const LabelRender render = RenderLabelBitmap(design, disc);
  preview.DrawLabel(render, disc, false);
  DiscPreview small;
  small.DrawDiscBackground(kPanel, kPanel, true, 96, 96, 0);
  const char* names[] = {"label raster", "clear free area", "margin ring", "background at zoom 1",
                         "data area at zoom 1"};
  const int part = static_cast<int>(state.range(0));
  LabelDesign typed = design;
  const QString texts[2] = {design.text, design.text + QStringLiteral(".")};
  int keystroke = 0;
  for (auto _ : state) {
    switch (part) {
      case 0:
        // Another text each time, as typing gives (the last label is kept).
        typed.text = texts[++keystroke % 2];
        benchmark::DoNotOptimize(RenderLabelBitmap(typed, disc).bitmap.constBits());
        break;
      case 1: preview.ClearFreeArea(disc.NextWritable, disc.Capacity, disc.Is120mm); break;
      case 2: preview.DrawMarginRing(true, render.innerRadius + 30.0, 0.3F); break;
      case 3: small.DrawDiscBackground(kPanel, kPanel, true, 96, 96, 7); break;
      default: small.DrawDataArea(disc.NextWritable, disc.Capacity, disc.Is120mm); break;
    }
  }
  state.SetLabel(names[part]);
}
BENCHMARK(BM_Part)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MappingLiteral)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingFast)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteRedraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotationTick)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingNewLayout)->Unit(benchmark::kMillisecond);

// Keeps each result's time to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto time = [&](const std::string& name) {
      const auto found = times_.find(name);
      return found == times_.end() ? 0.0 : found->second;
    };
    std::printf("\nRatios in this run (target in brackets):\n");
    for (const char* kind : {"0", "1", "2"}) {
      const std::string label = KindName(std::stoi(kind));
      const double literal = time(std::string("BM_MappingLiteral/") + kind);
      const double fast = time(std::string("BM_MappingFast/") + kind);
      const double redraw = time(std::string("BM_CompleteRedraw/") + kind);
      const double tick = time(std::string("BM_RotationTick/") + kind);
      if (literal <= 0.0 || fast <= 0.0 || redraw <= 0.0 || tick <= 0.0) continue;
      std::printf("  %-13s literal mapping / our mapping      = %6.2f  (>= 5)\n", label.c_str(), literal / fast);
      std::printf("  %-13s literal mapping / complete redraw  = %6.2f  (> 1)\n", label.c_str(), literal / redraw);
      std::printf("  %-13s literal mapping / rotation tick    = %6.2f  (>= 1)\n", label.c_str(), literal / tick);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// Both mappings must draw the same pixels, or the comparison means nothing.
bool SamePixels() {
  const LabelDiscInfo disc = BenchDisc();
  for (const std::int64_t kind : {kText, kScattered, kTextReverse}) {
    DiscPreview preview = ZoomedPreview();
    QImage literal = preview.Image().copy();
    DrawLabelOnDiscLiteral(literal, Label(kind), disc.NextWritable, disc.Capacity, disc.Is120mm, Reverse(kind),
                           preview.Palette().labelInk);
    preview.DrawLabelOnDisc(Label(kind), disc.NextWritable, disc.Capacity, disc.Is120mm, Reverse(kind));
    if (literal != preview.Image()) return false;
  }
  return true;
}

double InkShare(const QImage& label) {
  std::int64_t ink = 0;
  for (int y = 0; y < label.height(); ++y)
    for (int x = 0; x < label.width(); ++x) ink += qRed(label.pixel(x, y)) < 128 ? 1 : 0;
  return static_cast<double>(ink) / (static_cast<double>(label.width()) * label.height());
}

}  // namespace
}  // namespace corvantis

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  using namespace corvantis;
  if (!SamePixels()) {
    std::fprintf(stderr, "The two mappings drew different pixels.\n");
    return EXIT_FAILURE;
  }
  const QImage& text = Label(kText);
  std::printf("Preview %d x %d pixels; text label %d x %d, %.0f %% ink (reverse: %.0f %%); scattered label %d x %d, %.0f %% ink\n",
              kZoomed, kZoomed, text.width(), text.height(), 100.0 * InkShare(text), 100.0 - 100.0 * InkShare(text),
              Label(kScattered).width(), Label(kScattered).height(), 100.0 * InkShare(Label(kScattered)));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
