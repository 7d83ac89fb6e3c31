// The maker's vendor commands and vendor mode pages.
#include "drive/atapi_device.h"

namespace corvantis {
namespace {

namespace op {
constexpr std::uint8_t kStartDiscErase = 0xDC;
constexpr std::uint8_t kEraseRange = 0xDF;
constexpr std::uint8_t kExternalSelect = 0xE0;
constexpr std::uint8_t kReadExtensionId = 0xF3;
}  // namespace op

constexpr std::uint8_t kEraseRangeSubcode = 0x1A;
constexpr std::uint16_t kLabelFeature = 0xFF22;
constexpr std::uint8_t kLabelPage = 0x35;
constexpr std::uint8_t kTrayPage = 0x3D;
constexpr std::uint8_t kFirstLabelFlashPage = 0x20;
constexpr std::uint8_t kLastLabelFlashPage = 0x3E;
constexpr std::uint16_t kLabelFlashModeDataLength = 0x00C6;
constexpr std::uint32_t kExtensionIdLength = 8;
constexpr std::uint8_t kTrayStateUnknown = 127;

CommandBlock Block(std::uint8_t opcode, std::uint8_t byte1 = 0, std::uint8_t byte2 = 0) {
  CommandBlock cdb{};
  cdb[0] = opcode;
  cdb[1] = byte1;
  cdb[2] = byte2;
  return cdb;
}

void PutBe32(CommandBlock& cdb, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    cdb[at + i] = static_cast<std::uint8_t>((value >> (24 - 8 * i)) & 0xFF);
  }
}

std::uint8_t PageCode(std::uint8_t byte) {
  return static_cast<std::uint8_t>(byte & 0x3F);
}

}  // namespace

bool AtapiDevice::StartDiscErase(bool start, std::uint8_t eraseType) {
  const CommandBlock cdb = Block(op::kStartDiscErase, start ? 1 : 0, eraseType & 0x03);
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::EraseRange(std::uint32_t start, std::uint32_t length, bool flagB, bool flagA) {
  CommandBlock cdb = Block(op::kEraseRange, kEraseRangeSubcode);
  PutBe32(cdb, 2, start);
  PutBe32(cdb, 6, length);
  cdb[10] = static_cast<std::uint8_t>((flagA ? 0x80 : 0) | (flagB ? 0x20 : 0));
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::EraseRangeMsf(std::int32_t start, std::uint32_t length, bool flag,
                                std::uint8_t selector) {
  CommandBlock cdb = Block(op::kEraseRange, kEraseRangeSubcode, selector);
  const Msf msf = LbaToMsf(start);
  cdb[3] = msf.Minute;
  cdb[4] = msf.Second;
  cdb[5] = msf.Frame;
  PutBe32(cdb, 6, length);
  cdb[10] = flag ? 0x80 : 0;
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::IsEraseRangeSupported() {
  // A drive that knows the command rejects this address as out of range; one
  // that does not rejects the operation code (or, worse, accepts it).
  if (EraseRange(0xFFFFFFFF, 0, false, false)) return false;
  return SenseMatches(0x05, 0x21, 0x00);
}

bool AtapiDevice::ReadExtensionId() {
  const CommandBlock cdb = Block(op::kReadExtensionId, 0x0E, 0x02);
  if (!ExecuteCommand(cdb, DataDirection::DataIn, 16)) return false;
  // A shorter answer would leave an older reply's bytes as the identifier.
  return ReplyHas(kExtensionIdLength);
}

bool AtapiDevice::ExternalSelectCommand() {
  return ExecuteCommand(Block(op::kExternalSelect, 0x00, 0x01), DataDirection::NoData, 0);
}

bool AtapiDevice::IsLabelCapable() {
  return HasFeature(kLabelFeature);
}

std::uint16_t AtapiDevice::LabelRowLimit() {
  // Bytes 38-39 of the page, counted with the 8-byte mode parameter header.
  if (!ModeSense10(false, 0, kLabelPage, 254) || !ReplyHas(40)) return 0;
  if (PageCode(ReplyByte(8)) != kLabelPage) return 0;
  return static_cast<std::uint16_t>(ReplyBe16(38));
}

std::uint8_t AtapiDevice::VendorTrayState() {
  if (!ModeSense10(false, 0, kTrayPage, 32) || !ReplyHas(11)) return kTrayStateUnknown;
  return static_cast<std::uint8_t>(ReplyByte(10) & 0x0F);
}

std::uint8_t AtapiDevice::FindLabelFlashPage() {
  // A LabelFlash disc's label side shows as a mode page of 0xC6 bytes that
  // carries its own page code; which page varies with the firmware.
  for (std::uint8_t page = kFirstLabelFlashPage; page <= kLastLabelFlashPage; ++page) {
    if (!ModeSense10(false, 0, page, 252) || !ReplyHas(9)) continue;
    if (ReplyBe16(0) == kLabelFlashModeDataLength && PageCode(ReplyByte(8)) == page) return page;
  }
  return 0;
}

}  // namespace corvantis
