#include "cli/progress_display.h"

#include <algorithm>
#include <cstdio>

namespace corvantis::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

ProgressDisplay::ProgressDisplay(CliContext& context, bool terminal)
    : context_(context),
      bar_(!context.json && terminal),
      start_(context.device.GetClock().NowNanoseconds()) {}

ProgressDisplay::~ProgressDisplay() { EndBarLine(); }

std::string ProgressDisplay::Elapsed() const {
  const std::int64_t seconds =
      (context_.device.GetClock().NowNanoseconds() - start_) / 1'000'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

void ProgressDisplay::Event(const char* name, nlohmann::ordered_json fields) {
  if (!context_.json) return;
  nlohmann::ordered_json event{{"event", name}};
  for (auto& [key, value] : fields.items()) event[key] = value;
  const std::int64_t ms = (context_.device.GetClock().NowNanoseconds() - start_) / 1'000'000;
  event["elapsed_s"] = static_cast<double>(ms) / 1000.0;
  context_.out << event.dump() << '\n' << std::flush;
}

void ProgressDisplay::Status(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  if (context_.json) {
    Event("status", {{"text", text}});
  } else if (bar_) {
    if (!text.empty()) Draw();
  } else if (!text.empty()) {
    context_.out << text << '\n';
  }
}

void ProgressDisplay::Progress(std::int64_t position, std::int64_t maximum) {
  if (maximum != maximum_) lastPercent_ = -10;
  position_ = position;
  maximum_ = maximum;
  if (context_.json) {
    Event("progress", {{"position", position}, {"maximum", maximum}, {"percent", Percent()}});
  } else if (bar_) {
    Draw();
  } else if (maximum_ > 0 && Percent() / 10 != lastPercent_ / 10) {
    lastPercent_ = Percent();
    context_.out << "progress " << Percent() << "% (" << Elapsed() << ")\n";
  }
}

void ProgressDisplay::Line(const std::string& text) {
  EndBarLine();
  if (context_.json) {
    Event("information", {{"message", text}});
  } else {
    context_.out << text << '\n';
  }
}

void ProgressDisplay::Error(const std::string& text) {
  EndBarLine();
  if (context_.json) {
    Event("error", {{"message", text}});
  } else {
    context_.Error(text);
  }
}

int ProgressDisplay::Percent() const {
  if (maximum_ <= 0) return 0;
  const std::int64_t clamped = std::clamp<std::int64_t>(position_, 0, maximum_);
  return static_cast<int>(clamped * 100 / maximum_);
}

void ProgressDisplay::Draw() {
  const int filled = Percent() * kBarWidth / 100;
  std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", Percent());
  line += percent;
  line += "  " + Elapsed() + "  " + status_;
  const std::size_t width = line.size();
  if (width < drawnWidth_) line += std::string(drawnWidth_ - width, ' ');
  drawnWidth_ = width;
  context_.out << line << std::flush;
  barDrawn_ = true;
}

void ProgressDisplay::EndBarLine() {
  if (!barDrawn_) return;
  context_.out << '\n';
  barDrawn_ = false;
  drawnWidth_ = 0;
}

}  // namespace corvantis::cli
