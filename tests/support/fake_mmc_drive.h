#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drive/scripted_transport.h"

namespace corvantis {

// A scripted MMC drive for the media queries: each command is answered from a
// table keyed by what selects its reply (operation code plus mode page, disc
// structure format, TOC format, track, ...). Commands not in the table get
// CHECK CONDITION 5/24/00, as a drive answers a request it does not support.
class FakeMmcDrive {
 public:
  using Bytes = std::vector<std::uint8_t>;

  static std::uint32_t Key(const CommandBlock& cdb) {
    const std::uint32_t op = std::uint32_t{cdb[0]} << 24;
    switch (cdb[0]) {
      case 0x12:
        return op | cdb[5];  // INQUIRY: control byte
      case 0x43:
        return op | (cdb[2] & 0x0FU);  // READ TOC: format
      case 0x46:
        return op | (std::uint32_t{cdb[1] & 3U} << 16) | (std::uint32_t{cdb[2]} << 8) | cdb[3];
      case 0x52:
        return op | (std::uint32_t{cdb[4]} << 8) | cdb[5];  // track number
      case 0x5A:
        return op | (cdb[2] & 0x3FU);  // MODE SENSE: page
      case 0xAD:
        return op | (std::uint32_t{cdb[1] & 0x0FU} << 8) | cdb[7];  // media type, format
      default:
        return op;
    }
  }
  static std::uint32_t TestUnitReady() { return 0x00U << 24; }
  static std::uint32_t Inquiry(std::uint8_t control) { return (0x12U << 24) | control; }
  static std::uint32_t ReadFormatCapacities() { return 0x23U << 24; }
  static std::uint32_t ReadCapacity() { return 0x25U << 24; }
  static std::uint32_t Toc(std::uint8_t format) { return (0x43U << 24) | format; }
  static std::uint32_t Configuration(std::uint8_t type, std::uint16_t feature) {
    return (0x46U << 24) | (std::uint32_t{type} << 16) | feature;
  }
  static std::uint32_t EventStatus() { return 0x4AU << 24; }
  static std::uint32_t DiscInformation() { return 0x51U << 24; }
  static std::uint32_t TrackInformation(std::uint16_t track) { return (0x52U << 24) | track; }
  static std::uint32_t ModeSense(std::uint8_t page) { return (0x5AU << 24) | page; }
  static std::uint32_t DiscStructure(std::uint8_t mediaType, std::uint8_t format) {
    return (0xADU << 24) | (std::uint32_t{mediaType} << 8) | format;
  }

  FakeMmcDrive& Answer(std::uint32_t key, ScriptedReply reply) {
    replies_[key] = std::move(reply);
    return *this;
  }
  FakeMmcDrive& Answer(std::uint32_t key, Bytes data) {
    return Answer(key, ScriptedReply::Good(std::move(data)));
  }
  FakeMmcDrive& Refuse(std::uint32_t key) { return Answer(key, Unsupported()); }

  ScriptedReply Respond(const RecordedCommand& command) const {
    const auto found = replies_.find(Key(command.cdb));
    if (found != replies_.end()) return found->second;
    if (command.cdb[0] == 0x00) return ScriptedReply::Good();  // ready unless told otherwise
    return Unsupported();
  }
  ScriptedTransport::Responder Responder() const {
    return [this](const RecordedCommand& command) { return Respond(command); };
  }

  static ScriptedReply Unsupported() { return ScriptedReply::CheckCondition(5, 0x24, 0); }

  // Answers INQUIRY, the capabilities page and the features so that the drive
  // classifies as `driveType` (1 CD-ROM, 2 DVD-ROM, 3 CD-RW, 11 DVD dual
  // writer, 13 BD writer, 15 BD-ROM, 22 vendor INQUIRY only).
  FakeMmcDrive& SetDriveType(std::uint8_t driveType) {
    Bytes identity(96, ' ');
    identity[0] = 0x05;
    identity[4] = 91;
    if (driveType == 22) {
      Refuse(Inquiry(0));
      return Answer(Inquiry(0xC0), identity);
    }
    Answer(Inquiry(0), identity);
    std::uint8_t read = 0;
    std::uint8_t write = 0;
    switch (driveType) {
      case 2:
        read = 0x08;
        break;
      case 3:
        write = 0x03;
        break;
      case 11:
        read = 0x0B;
        write = 0x03;
        AnswerFeature(0x2F, 0).AnswerFeature(0x2A, 0x01);
        break;
      case 13:
        AnswerFeature(0x41, 0);
        break;
      case 15:
        read = 0x08;
        AnswerFeature(0x40, 0);
        break;
      default:
        break;
    }
    Bytes capabilities(42, 0);
    capabilities[1] = 40;
    capabilities[8] = 0x2A;
    capabilities[10] = read;
    capabilities[11] = write;
    return Answer(ModeSense(0x2A), capabilities);
  }
  // One feature descriptor with one byte of feature data.
  FakeMmcDrive& AnswerFeature(std::uint16_t feature, std::uint8_t data) {
    Bytes bytes(16, 0);
    bytes[3] = 12;
    bytes[8] = static_cast<std::uint8_t>(feature >> 8);
    bytes[9] = static_cast<std::uint8_t>(feature & 0xFF);
    bytes[10] = 0x01;  // current
    bytes[11] = 4;
    bytes[12] = data;
    return Answer(Configuration(2, feature), bytes);
  }

 private:
  std::map<std::uint32_t, ScriptedReply> replies_;
};

// Reply builders: `size` zero bytes with the given fields set.
namespace reply {

using Bytes = FakeMmcDrive::Bytes;

inline void PutBe(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * (width - 1 - i))) & 0xFF);
  }
}

// The 2-byte data length of an MMC reply: the bytes after itself.
inline Bytes Sized(std::size_t size) {
  Bytes bytes(size, 0);
  PutBe(bytes, 0, static_cast<std::uint32_t>(size - 2), 2);
  return bytes;
}

// DVD physical format information (READ DISC STRUCTURE format 0).
inline Bytes DvdStructure(std::uint8_t bookType, bool dual, std::uint32_t end = 0x26053F,
                          std::uint8_t sizeField = 0) {
  Bytes bytes = Sized(24);
  bytes[4] = static_cast<std::uint8_t>(bookType << 4);
  bytes[5] = static_cast<std::uint8_t>(sizeField << 4);
  bytes[6] = dual ? 0x20 : 0x00;
  PutBe(bytes, 8, 0x030000, 4);
  PutBe(bytes, 12, end, 4);
  return bytes;
}

// BD disc information (READ DISC STRUCTURE media type 1, format 0): one unit
// per layer, `kind` the disc type letter (O, R, W).
inline Bytes BdDiscInformation(char kind, bool dual, std::uint32_t first = 0x100000,
                               std::uint32_t end0 = 0x1A9E7F, std::uint32_t end1 = 0) {
  const std::size_t units = dual ? 2 : 1;
  Bytes bytes = Sized(4 + 64 * units);
  for (std::size_t u = 0; u < units; ++u) {
    const std::size_t at = 4 + 64 * u;
    bytes[at] = 'D';
    bytes[at + 1] = 'I';
    bytes[at + 5] = static_cast<std::uint8_t>(u);
    bytes[at + 8] = 'B';
    bytes[at + 9] = 'D';
    bytes[at + 10] = static_cast<std::uint8_t>(kind);
    bytes[at + 12] = dual ? 0x20 : 0x10;  // layer count in bits 4-7
    PutBe(bytes, at + 24, first, 4);
    PutBe(bytes, at + 28, u == 0 ? end0 : end1, 4);
  }
  return bytes;
}

// ATIP (READ TOC format 4): disc sub-type, CD-RW flag, lead-in start and last
// possible lead-out start.
inline Bytes Atip(std::uint8_t subType, bool rewritable, std::initializer_list<std::uint8_t> leadIn,
                  std::initializer_list<std::uint8_t> leadOut) {
  Bytes bytes = Sized(28);
  bytes[6] = static_cast<std::uint8_t>((rewritable ? 0x40 : 0) | ((subType & 7) << 3));
  std::copy(leadIn.begin(), leadIn.end(), bytes.begin() + 8);
  std::copy(leadOut.begin(), leadOut.end(), bytes.begin() + 12);
  return bytes;
}

// READ TOC format 0 of a disc with one data track from 00:02:00 (MSF form)
// and its lead-out: the reply a drive that reads the format from the old
// place (byte 9) gives to any format it is asked for.
inline Bytes OneTrackToc() {
  return {0, 18, 1, 1, 0, 0x14, 1, 0, 0, 0, 2, 0, 0, 0x16, 0xAA, 0, 0, 2, 12, 42};
}

// GET EVENT STATUS NOTIFICATION, media class: event code and media status.
inline Bytes MediaEvent(std::uint8_t eventCode, std::uint8_t mediaStatus) {
  return {0, 6, 0x04, 0x10, eventCode, mediaStatus, 0, 0};  // media class, media supported
}

// GET CONFIGURATION header with the current profile.
inline Bytes Profile(std::uint16_t profile) {
  Bytes bytes(8, 0);
  PutBe(bytes, 0, 4, 4);
  PutBe(bytes, 6, profile, 2);
  return bytes;
}

// READ DISC INFORMATION: disc status, last-session state, erasable, last track.
inline Bytes DiscInformation(std::uint8_t discStatus, std::uint8_t sessionState,
                             bool erasable = false, std::uint16_t lastTrack = 1) {
  Bytes bytes = Sized(34);
  bytes[2] = static_cast<std::uint8_t>((erasable ? 0x10 : 0) | ((sessionState & 3) << 2) |
                                       (discStatus & 3));
  bytes[6] = static_cast<std::uint8_t>(lastTrack & 0xFF);
  bytes[11] = static_cast<std::uint8_t>(lastTrack >> 8);
  return bytes;
}

// READ TRACK INFORMATION: start, next writable address (valid when given),
// free blocks, size, blank and fixed-packet bits.
inline Bytes TrackInformation(std::uint32_t start, std::int64_t nextWritable,
                              std::uint32_t freeBlocks, std::uint32_t size, bool blank = false,
                              bool fixedPacket = false) {
  Bytes bytes = Sized(36);
  bytes[6] = static_cast<std::uint8_t>((blank ? 0x40 : 0) | (fixedPacket ? 0x10 : 0));
  if (nextWritable >= 0) {
    bytes[7] = 0x01;
    PutBe(bytes, 12, static_cast<std::uint32_t>(nextWritable), 4);
  }
  PutBe(bytes, 8, start, 4);
  PutBe(bytes, 16, freeBlocks, 4);
  PutBe(bytes, 24, size, 4);
  return bytes;
}

// READ FORMAT CAPACITIES: the current descriptor (blocks, type bits) and the
// formattable descriptors (blocks, format type).
inline Bytes FormatCapacities(std::uint32_t blocks, std::uint8_t descriptorType,
                              std::vector<std::pair<std::uint32_t, std::uint8_t>> formats = {}) {
  Bytes bytes(4 + 8 * (1 + formats.size()), 0);
  bytes[3] = static_cast<std::uint8_t>(8 * (1 + formats.size()));
  PutBe(bytes, 4, blocks, 4);
  bytes[8] = descriptorType;
  for (std::size_t k = 0; k < formats.size(); ++k) {
    PutBe(bytes, 12 + 8 * k, formats[k].first, 4);
    bytes[12 + 8 * k + 4] = static_cast<std::uint8_t>(formats[k].second << 2);
  }
  return bytes;
}

// READ CAPACITY: last block and block length 2048.
inline Bytes Capacity(std::uint32_t lastBlock) {
  Bytes bytes(8, 0);
  PutBe(bytes, 0, lastBlock, 4);
  PutBe(bytes, 4, 2048, 4);
  return bytes;
}

// MODE SENSE(10) reply of `size` bytes for `page` (header included).
inline Bytes ModePage(std::uint8_t page, std::size_t size) {
  Bytes bytes = Sized(size);
  bytes[8] = page;
  bytes[9] = static_cast<std::uint8_t>(size - 10);
  return bytes;
}

}  // namespace reply
}  // namespace corvantis
