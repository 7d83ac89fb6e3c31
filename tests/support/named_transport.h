#pragma once

#include <string>

#include "drive/transport.h"

namespace corvantis::testing {

// A transport that only tells which node or drive it stands for.
class NamedTransport final : public Transport {
 public:
  explicit NamedTransport(std::string name) : name_(std::move(name)) {}
  CommandOutcome Execute(const CommandBlock&, DataDirection, std::uint8_t*, std::uint32_t,
                         std::uint32_t) override {
    return {};
  }
  std::string Describe() const override { return name_; }

 private:
  std::string name_;
};

}  // namespace corvantis::testing
