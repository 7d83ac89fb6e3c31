#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drive/drive_host.h"
#include "drive/scripted_transport.h"

namespace corvantis::testing {

// How a scripted drive answers the commands of discovery.
struct FakeDriveSpec {
  std::string vendor = "CORVANT";
  std::string product = "FAKE WRITER";
  std::string revision = "1.00";
  std::string vendorSpecific;
  int failedInquiries = 0;    // standard INQUIRYs that fail before one succeeds (-1: all)
  bool extendedOnly = false;  // refuses the standard INQUIRY, answers the vendor one
  std::vector<std::uint8_t> extendedReply;  // the vendor INQUIRY's reply (96 bytes)
  int unitAttentions = 0;         // TEST UNIT READYs answered with a unit attention (-1: all)
  std::uint8_t readCaps = 0x3B;   // capabilities page byte 2 (reply byte 10)
  std::uint8_t writeCaps = 0x33;  // capabilities page byte 3 (reply byte 11)
  bool capabilitiesPage = true;   // MODE SENSE of page 2Ah succeeds
  std::set<std::uint16_t> features;
  bool dvdPlusRwWrite = true;  // the write bit of feature 2Ah
};

// A scripted drive with state that lasts across opens.
struct FakeDrive {
  FakeDriveSpec spec;
  int inquiriesSeen = 0;
  int testUnitReadys = 0;
  std::vector<CommandBlock> commands;

  ScriptedReply Answer(const RecordedCommand& command) {
    commands.push_back(command.cdb);
    switch (command.cdb[0]) {
      case 0x00:
        ++testUnitReadys;
        if (spec.unitAttentions < 0 || testUnitReadys <= spec.unitAttentions) {
          return ScriptedReply::CheckCondition(6, 0x29, 0);
        }
        return ScriptedReply::Good();
      case 0x12:
        return Inquiry(command.cdb[5]);
      case 0x46:
        return Configuration(static_cast<std::uint16_t>((command.cdb[2] << 8) | command.cdb[3]));
      case 0x5A:
        if (!spec.capabilitiesPage) return ScriptedReply::CheckCondition(5, 0x24, 0);
        return ScriptedReply::Good({0,
                                    28,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0x2A,
                                    20,
                                    spec.readCaps,
                                    spec.writeCaps,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0});
      default:
        return ScriptedReply::CheckCondition(5, 0x20, 0);
    }
  }

  ScriptedReply Inquiry(std::uint8_t control) {
    if (control == 0xC0) {
      if (!spec.extendedOnly) return ScriptedReply::CheckCondition(5, 0x24, 0);
      return ScriptedReply::Good(spec.extendedReply);
    }
    ++inquiriesSeen;
    if (spec.extendedOnly) return ScriptedReply::CheckCondition(5, 0x24, 0);
    if (spec.failedInquiries < 0 || inquiriesSeen <= spec.failedInquiries) {
      return ScriptedReply::CheckCondition(2, 0x04, 0x01);
    }
    std::vector<std::uint8_t> reply(96, 0);
    reply[0] = 0x05;
    reply[1] = 0x80;
    reply[4] = 91;
    const auto put = [&](std::size_t at, const std::string& text, std::size_t width) {
      for (std::size_t i = 0; i < width; ++i) {
        reply[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
      }
    };
    put(8, spec.vendor, 8);
    put(16, spec.product, 16);
    put(32, spec.revision, 4);
    for (std::size_t i = 0; i < spec.vendorSpecific.size() && i < 16; ++i) {
      reply[36 + i] = static_cast<std::uint8_t>(spec.vendorSpecific[i]);
    }
    return ScriptedReply::Good(reply);
  }

  ScriptedReply Configuration(std::uint16_t feature) {
    std::vector<std::uint8_t> reply{0, 0, 0, 4, 0, 0, 0, 0};
    if (spec.features.count(feature) != 0) {
      reply[3] = 12;
      reply.insert(reply.end(),
                   {static_cast<std::uint8_t>(feature >> 8), static_cast<std::uint8_t>(feature),
                    0x01, 4, static_cast<std::uint8_t>(spec.dvdPlusRwWrite ? 1 : 0), 0, 0, 0});
    }
    return ScriptedReply::Good(reply);
  }
};

// A drive host with scripted drives: each entry is what Scan lists and, unless
// its access is Unavailable, a drive that Open connects to.
class FakeDriveHost final : public DriveHost {
 public:
  struct Entry {
    HostDrive listing;
    std::shared_ptr<FakeDrive> drive;
    HostProblem openFailure;  // when set, Open fails with it
  };

  // Adds a drive named `root` at `address` and returns it for further setup.
  FakeDrive& Add(const std::string& root, HostAddress address = {0, 0, 0, 0},
                 FakeDriveSpec spec = {}, StorageBusType bus = StorageBusType::Sata) {
    Entry entry;
    entry.listing.rootPath = root;
    entry.listing.commandNode = root;
    entry.listing.address = address;
    entry.listing.busType = bus;
    entry.drive = std::make_shared<FakeDrive>();
    entry.drive->spec = std::move(spec);
    entries_.push_back(std::move(entry));
    return *entries_.back().drive;
  }
  Entry& Last() { return entries_.back(); }
  std::vector<Entry>& Entries() { return entries_; }
  int Opens() const { return opens_; }

  std::vector<HostDrive> Scan() override {
    std::vector<HostDrive> drives;
    for (const auto& e : entries_) drives.push_back(e.listing);
    return drives;
  }

  HostOpenResult Open(const std::string& rootPath) override {
    HostOpenResult result;
    for (auto& e : entries_) {
      if (e.listing.rootPath != rootPath) continue;
      if (!e.openFailure.empty()) {
        result.problem = e.openFailure;
        return result;
      }
      ++opens_;
      auto transport = std::make_unique<ScriptedTransport>(rootPath);
      auto drive = e.drive;
      transport->SetResponder([drive](const RecordedCommand& c) { return drive->Answer(c); });
      result.access = HostAccess::Full;
      result.transport = std::move(transport);
      return result;
    }
    result.problem = {"no drive named " + rootPath, "choose another"};
    return result;
  }

 private:
  std::vector<Entry> entries_;
  int opens_ = 0;
};

}  // namespace corvantis::testing
