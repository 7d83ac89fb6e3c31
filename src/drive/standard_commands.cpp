// The standard MMC/SPC commands of AtapiDevice, the reply readers and the CD
// address conversions.
#include <algorithm>

#include "drive/atapi_device.h"

namespace corvantis {
namespace {

namespace op {
// The operation code fixes the command's length and so the place of its control byte: codes up to
// 1Fh have 6 bytes with control in byte 5, 20h to 5Fh have 10 with control in byte 9, and A0h to
// BFh have 12 with control in byte 11. The methods below follow this.
constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kRequestSense = 0x03;
constexpr std::uint8_t kInquiry = 0x12;
constexpr std::uint8_t kStartStopUnit = 0x1B;
constexpr std::uint8_t kPreventAllowMediumRemoval = 0x1E;
constexpr std::uint8_t kReadFormatCapacities = 0x23;
constexpr std::uint8_t kReadCapacity = 0x25;
constexpr std::uint8_t kRead10 = 0x28;
constexpr std::uint8_t kSynchronizeCache = 0x35;
constexpr std::uint8_t kReadTocPmaAtip = 0x43;
constexpr std::uint8_t kGetConfiguration = 0x46;
constexpr std::uint8_t kGetEventStatusNotification = 0x4A;
constexpr std::uint8_t kReadDiscInformation = 0x51;
constexpr std::uint8_t kReadTrackInformation = 0x52;
constexpr std::uint8_t kModeSelect10 = 0x55;
constexpr std::uint8_t kModeSense10 = 0x5A;
constexpr std::uint8_t kCloseTrackSession = 0x5B;
constexpr std::uint8_t kWrite12 = 0xAA;
constexpr std::uint8_t kReadDiscStructure = 0xAD;
}  // namespace op

// Read10 takes no block size from its caller, unlike Write12; the transfer length rests on this
// value.
constexpr std::uint32_t kRead10BlockSize = 2048;
constexpr std::int32_t kLbaOfMsfZero = -150;  // 00:00:00 lies 150 frames before block 0

// A zero-filled 12-byte block with the operation code in byte 0.
CommandBlock Block(std::uint8_t opcode) {
  // The zero fill matters: reserved bytes must be 0, and the methods set just the fields they use.
  CommandBlock cdb{};
  cdb[0] = opcode;
  return cdb;
}

std::uint8_t Low8(std::uint32_t value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

// A false flag gives 0, so results can be joined with OR: Bit(true, 3) is 08h.
std::uint8_t Bit(bool flag, int position) {
  return static_cast<std::uint8_t>((flag ? 1U : 0U) << position);
}

// High byte first. Bits above the lower 16 are dropped: 0x12345 is stored as 23h 45h. Callers that
// pass an allocation length mask it with 0xFFFF for the transfer as well, so both lengths agree.
void PutBe16(CommandBlock& cdb, std::size_t at, std::uint32_t value) {
  cdb[at] = Low8(value >> 8);
  cdb[at + 1] = Low8(value);
}

// High byte first over four bytes: 0x00012345 is stored as 00h 01h 23h 45h.
void PutBe32(CommandBlock& cdb, std::size_t at, std::uint32_t value) {
  cdb[at] = Low8(value >> 24);
  cdb[at + 1] = Low8(value >> 16);
  cdb[at + 2] = Low8(value >> 8);
  cdb[at + 3] = Low8(value);
}

}  // namespace

bool AtapiDevice::TestUnitReady() {
  return ExecuteCommand(Block(op::kTestUnitReady), DataDirection::NoData, 0);
}

bool AtapiDevice::RequestSense(std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kRequestSense);
  // The field has one byte. Handing cdb[4] to ExecuteCommand, not the argument, keeps the transfer
  // equal to what the drive is told: 252 stays 252, 256 becomes 0 in both places.
  cdb[4] = Low8(allocationLength);
  cdb[5] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, cdb[4]);
}

bool AtapiDevice::Inquiry(bool cmdDt, bool evpd, std::uint8_t pageCode,
                          std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kInquiry);
  // Bit 1 asks for command support data, bit 0 for the vital product data page named in byte 2.
  cdb[1] = Bit(cmdDt, 1) | Bit(evpd, 0);
  cdb[2] = pageCode;
  cdb[4] = Low8(allocationLength);
  cdb[5] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, cdb[4]);
}

bool AtapiDevice::StartStopUnit(bool immediate, std::uint8_t powerCondition, bool loadEject,
                                bool start) {
  CommandBlock cdb = Block(op::kStartStopUnit);
  cdb[1] = Bit(immediate, 0);
  // The low two bits work together: 00h stops the disc, 01h starts it, 02h ejects and 03h loads.
  // The power condition fills the upper four bits.
  cdb[4] =
      static_cast<std::uint8_t>(((powerCondition & 0x0F) << 4) | Bit(loadEject, 1) | Bit(start, 0));
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::PreventAllowMediumRemoval(bool prevent, bool persistent, std::uint8_t control) {
  CommandBlock cdb = Block(op::kPreventAllowMediumRemoval);
  // 01h locks the tray and 00h releases it; bit 1 selects the persistent form of either.
  cdb[4] = Bit(persistent, 1) | Bit(prevent, 0);
  cdb[5] = control;
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::ReadFormatCapacities(std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kReadFormatCapacities);
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

bool AtapiDevice::ReadCapacity() {
  // The reply has a fixed size: four bytes for the last block address and four for the block
  // length.
  return ExecuteCommand(Block(op::kReadCapacity), DataDirection::DataIn, 8);
}

bool AtapiDevice::Read10(bool fua, std::uint32_t lba, std::uint32_t blockCount,
                         std::uint8_t control) {
  // Cut to the 16 bits of the field before the length is computed, so buffer, transfer and command
  // agree. The largest product, 65535 * 2048 = 134215680, fits in 32 bits.
  const std::uint32_t blocks = blockCount & 0xFFFF;
  const std::uint32_t length = blocks * kRead10BlockSize;
  // Asks for more room only when the present capacity is too small. The other read commands here
  // leave the buffer to the caller.
  if (InBufferCapacity() < length) EnsureInBuffer(length);
  CommandBlock cdb = Block(op::kRead10);
  cdb[1] = Bit(fua, 3);
  PutBe32(cdb, 2, lba);
  PutBe16(cdb, 7, blocks);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, length);
}

bool AtapiDevice::SynchronizeCache(bool immediate, std::uint32_t lba, std::uint32_t blockCount,
                                   std::uint8_t control) {
  CommandBlock cdb = Block(op::kSynchronizeCache);
  // The immediate flag is bit 1 in this command, not bit 0 as in StartStopUnit and
  // CloseTrackSession.
  cdb[1] = Bit(immediate, 1);
  PutBe32(cdb, 2, lba);
  // A count of 0 means from `lba` to the end of the medium, not that nothing is flushed.
  PutBe16(cdb, 7, blockCount);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::ReadTocPmaAtip(bool msf, std::uint8_t format, std::uint8_t trackOrSession,
                                 std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kReadTocPmaAtip);
  // Bit 1 makes the drive give addresses as minute, second and frame instead of block numbers.
  cdb[1] = Bit(msf, 1);
  cdb[2] = static_cast<std::uint8_t>(format & 0x0F);
  cdb[6] = trackOrSession;
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

bool AtapiDevice::GetConfiguration(std::uint8_t requestType, std::uint32_t startingFeature,
                                   std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kGetConfiguration);
  cdb[1] = static_cast<std::uint8_t>(requestType & 0x03);
  PutBe16(cdb, 2, startingFeature);
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

bool AtapiDevice::GetEventStatusNotification(bool polled, std::uint8_t classRequest,
                                             std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kGetEventStatusNotification);
  cdb[1] = Bit(polled, 0);
  // One bit per event class, passed as given, so several classes can be asked for at once.
  cdb[4] = classRequest;
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

bool AtapiDevice::ReadDiscInformation(std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kReadDiscInformation);
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

bool AtapiDevice::ReadTrackInformation(std::uint8_t addressType, std::uint32_t address,
                                       std::uint32_t allocationLength, std::uint8_t control) {
  CommandBlock cdb = Block(op::kReadTrackInformation);
  // These two bits decide how the drive reads `address`: 0 as a block address, 1 as a track
  // number, 2 as a session number.
  cdb[1] = static_cast<std::uint8_t>(addressType & 0x03);
  PutBe32(cdb, 2, address);
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

// A length of -1 takes the size from the mode data already in the out buffer, so that must be
// filled before the call. Zero and positive values are used as they stand; other negative ones
// fail without reaching the drive.
bool AtapiDevice::ModeSelect10(bool savePages, std::int32_t parameterListLength,
                               std::uint8_t control) {
  CommandBlock cdb = Block(op::kModeSelect10);
  std::uint32_t length = 0;
  if (parameterListLength == -1) {
    // The mode data length counts the bytes after itself.
    const std::uint8_t* out = OutBuffer();
    const std::uint32_t modeDataLength =
        (out != nullptr && OutBufferCapacity() >= 2) ? ((out[0] << 8) | out[1]) : 0;
    // The two bytes of the length field are added back: 00h 3Ah counts 58 bytes, so 60 are sent.
    length = modeDataLength + 2;
  } else if (parameterListLength >= 0) {
    length = static_cast<std::uint32_t>(parameterListLength);
  } else {
    return FailWithoutSending(
        cdb, SystemRefusal::Unsupported,
        "negative parameter list length " + std::to_string(parameterListLength));
  }
  // The length field has 16 bits; a longer list cannot be described to the drive.
  if (length > 0xFFFF) {
    // Refused rather than cut to 16 bits as the read lengths are, because the drive would get a
    // truncated parameter list. The -1 form can get here too: FFFFh in the buffer gives 65537.
    return FailWithoutSending(
        cdb, SystemRefusal::Unsupported,
        "a mode parameter list of " + std::to_string(length) + " bytes is longer than 65535");
  }
  // 10h is the page format bit: the parameters are laid out as standard mode pages.
  cdb[1] = static_cast<std::uint8_t>(0x10 | Bit(savePages, 0));
  PutBe16(cdb, 7, length);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataOut, length);
}

bool AtapiDevice::ModeSense10(bool disableBlockDescriptors, std::uint8_t pageControl,
                              std::uint8_t pageCode, std::uint32_t allocationLength,
                              std::uint8_t control) {
  CommandBlock cdb = Block(op::kModeSense10);
  cdb[1] = Bit(disableBlockDescriptors, 3);
  // Page control sits in the upper two bits, the page code in the lower six: control 2 with page
  // 2Ah gives AAh.
  cdb[2] = static_cast<std::uint8_t>(((pageControl & 0x03) << 6) | (pageCode & 0x3F));
  PutBe16(cdb, 7, allocationLength);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

bool AtapiDevice::CloseTrackSession(bool immediate, std::uint8_t closeFunction,
                                    std::uint32_t trackOrSession, std::uint8_t control) {
  CommandBlock cdb = Block(op::kCloseTrackSession);
  cdb[1] = Bit(immediate, 0);
  cdb[2] = static_cast<std::uint8_t>(closeFunction & 0x07);
  PutBe16(cdb, 4, trackOrSession);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

// Builds the function in byte 2 from two flags: track 01h, session 02h, both 03h. The command is
// the same as CloseTrackSession with that number as its function.
bool AtapiDevice::CloseTrackSessionBits(bool immediate, bool closeTrack, bool closeSession,
                                        std::uint32_t trackNumber, std::uint8_t control) {
  CommandBlock cdb = Block(op::kCloseTrackSession);
  cdb[1] = Bit(immediate, 0);
  cdb[2] = Bit(closeSession, 1) | Bit(closeTrack, 0);
  PutBe16(cdb, 4, trackNumber);
  cdb[9] = control;
  return ExecuteCommand(cdb, DataDirection::NoData, 0);
}

bool AtapiDevice::Write12(bool fua, std::uint32_t lba, std::uint32_t blockCount, bool streaming,
                          bool reservedBit, std::uint8_t control, std::uint32_t blockSize) {
  CommandBlock cdb = Block(op::kWrite12);
  cdb[1] = Bit(fua, 3);
  PutBe32(cdb, 2, lba);
  PutBe32(cdb, 6, blockCount);
  cdb[10] = Bit(streaming, 7) | Bit(reservedBit, 6);
  cdb[11] = control;
  // The product needs 64 bits: 2097152 blocks of 2048 bytes are 4294967296, which would be 0 in 32
  // bits and slip past the size check.
  const std::uint64_t length = std::uint64_t{blockCount} * blockSize;
  if (length > kMaxBufferSize) {
    // The command block is filled in before this check, so the failure is reported with the
    // complete command.
    return FailWithoutSending(cdb, SystemRefusal::Unsupported,
                              "a write of " + std::to_string(length) + " bytes is too large");
  }
  const auto length32 = static_cast<std::uint32_t>(length);
  if (OutBufferCapacity() < length32) EnsureOutBuffer(length32);
  return ExecuteCommand(cdb, DataDirection::DataOut, length32);
}

bool AtapiDevice::ReadDiscStructure(std::uint8_t mediaType, std::uint32_t address,
                                    std::uint8_t layer, std::uint8_t format,
                                    std::uint32_t allocationLength, std::uint8_t agid,
                                    std::uint8_t control) {
  CommandBlock cdb = Block(op::kReadDiscStructure);
  cdb[1] = static_cast<std::uint8_t>(mediaType & 0x0F);
  PutBe32(cdb, 2, address);
  cdb[6] = layer;
  cdb[7] = format;
  // The allocation length lies in bytes 8 and 9 here, not in 7 and 8 as in the 10-byte commands.
  PutBe16(cdb, 8, allocationLength);
  // The two-bit grant id goes into the top of byte 10: 2 becomes 80h.
  cdb[10] = static_cast<std::uint8_t>((agid & 0x03) << 6);
  cdb[11] = control;
  return ExecuteCommand(cdb, DataDirection::DataIn, allocationLength & 0xFFFF);
}

// Asks twice: first for the header alone to learn the reply's length, then for that many bytes, to
// compare the feature number behind the header. It overwrites the in buffer, and a failed command
// or short reply counts as false.
bool AtapiDevice::HasFeature(std::uint16_t feature) {
  constexpr std::uint8_t kOneFeature = 2;
  constexpr std::uint32_t kHeaderLength = 8;
  if (InBuffer() == nullptr || InBufferCapacity() < 12) return false;
  // Clears what an earlier command left, so old bytes cannot pass for this reply.
  std::fill_n(InBuffer(), 12, std::uint8_t{0});
  if (!GetConfiguration(kOneFeature, feature, kHeaderLength)) return false;
  // Only bytes that arrived count: a shorter header tells no length.
  if (LastTransferred() < 4) return false;
  // The data length counts the bytes after its own 4; a reply can describe at
  // most what the 16-bit allocation length can ask for.
  const std::uint64_t length = std::uint64_t{GetBe32(0)} + 4;
  if (length <= 4) return false;
  // A data length of 12 gives 12 + 4 = 16 bytes to ask for: the 8-byte header and an 8-byte
  // descriptor.
  const auto ask = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFF));
  if (!GetConfiguration(kOneFeature, feature, ask)) return false;
  // A header-only reply carries no descriptor, not even one for feature 0.
  if (ask < kHeaderLength + 2 || LastTransferred() < kHeaderLength + 2) return false;
  // The descriptor begins with its feature number, right behind the header.
  return GetBe16(8) == feature;
}

bool AtapiDevice::Eject(bool immediate) {
  // Load/eject set and start clear give 02h in byte 4, the eject request.
  return StartStopUnit(immediate, 0, true, false);
}

// Readers check against the buffer's capacity, not against what the last command moved. A 0 can be
// a real byte or an offset out of range, so compare LastTransferred() first where that matters.
std::uint8_t AtapiDevice::GetByte(std::size_t offset) const {
  if (InBuffer() == nullptr || offset >= InBufferCapacity()) return 0;
  return InBuffer()[offset];
}

std::uint32_t AtapiDevice::GetBe32(std::size_t offset) const {
  // The offset is compared first so that the unsigned subtraction cannot wrap. With a capacity of
  // 10 and an offset of 7, three bytes are left and the result is 0.
  if (InBuffer() == nullptr || offset >= InBufferCapacity() || InBufferCapacity() - offset < 4) {
    return 0;
  }
  const std::uint8_t* p = InBuffer() + offset;
  // Widened before the shift: as a plain int, a first byte of 80h or more would be shifted into
  // the sign bit.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

std::uint32_t AtapiDevice::GetBe24(std::size_t offset) const {
  if (InBuffer() == nullptr || offset >= InBufferCapacity() || InBufferCapacity() - offset < 3) {
    return 0;
  }
  const std::uint8_t* p = InBuffer() + offset;
  // Needs just three bytes, so it can read a field at the very end of the buffer where GetBe32
  // would return 0. The top byte of the result is 0.
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

std::uint16_t AtapiDevice::GetBe16(std::size_t offset) const {
  if (InBuffer() == nullptr || offset >= InBufferCapacity() || InBufferCapacity() - offset < 2) {
    return 0;
  }
  const std::uint8_t* p = InBuffer() + offset;
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::int32_t AtapiDevice::MsfToLba(std::uint8_t minute, std::uint8_t second, std::uint8_t frame) {
  // A minute has 60 * 75 = 4500 frames. 00:02:00 gives 150 - 150 = 0, the first block; earlier
  // times give negative addresses.
  return minute * 4500 + second * 75 + frame + kLbaOfMsfZero;
}

Msf AtapiDevice::LbaToMsf(std::int32_t lba) {
  // Unsigned arithmetic, as the address counts from 00:00:00.
  const std::uint32_t frames = static_cast<std::uint32_t>(lba) + 150U;
  Msf msf;
  // Frame, second and minute must be found in this order, as each step subtracts the ones before.
  // Block 10000 is frame 10150: 10150 % 75 = 25, then 10125 / 75 = 135 and 135 % 60 = 15, then
  // 9000 / 4500 = 2, so 02:15:25.
  msf.Frame = static_cast<std::uint8_t>(frames % 75);
  msf.Second = static_cast<std::uint8_t>(((frames - msf.Frame) / 75) % 60);
  msf.Minute = static_cast<std::uint8_t>((frames - msf.Frame - msf.Second * 75U) / 4500);
  return msf;
}

}  // namespace corvantis
