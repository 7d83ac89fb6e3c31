#include "drive/virtual/virtual_drive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <utility>

#include "drive/virtual/regular_file.h"
#include "drive/virtual/virtual_bytes.h"

namespace corvantis::virtualdrive {

using bytes::Be16;
using bytes::Be32;
using bytes::Put16;

using namespace sense;

namespace {

// Commands that need a ready medium.
bool NeedsMedium(std::uint8_t op) {
  switch (op) {
    case 0x00:
    case 0x23:
    case 0x25:
    case 0x28:
    case 0x2A:
    case 0x35:
    case 0x43:
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x5B:
    case 0xA8:
    case 0xAA:
    case 0xAD:
    case 0xDC:
    case 0xDF:
      return true;
    default:
      return false;
  }
}

// Commands a pending unit attention does not stop.
bool IgnoresUnitAttention(std::uint8_t op) {
  return op == 0x12 || op == 0x03 || op == 0x46 || op == 0x4A;
}

void FillSense(SenseData& sense, SenseCode code) {
  sense.fill(0);
  sense[0] = 0x70;
  sense[2] = code.key;
  sense[7] = 10;
  sense[12] = code.asc;
  sense[13] = code.ascq;
}

}  // namespace

VirtualDrive::VirtualDrive(VirtualConfig config, Clock& clock)
    : config_(std::move(config)), clock_(clock) {
  LoadMedium(config_.medium);
  trayOpen_ = config_.medium.trayOpen;
  // Page 5: packet writing, next session allowed, track mode 5, mode 1 blocks.
  writeParameters_.assign(52, 0);
  writeParameters_[0] = 0x05;
  writeParameters_[1] = 50;
  writeParameters_[3] = 0xC5;
  writeParameters_[4] = 0x08;
  writeParameters_[8] = 0x20;  // session format: CD-ROM XA
  writeParameters_[13] = 0x10;  // packet size 16 (used with fixed packets only)
}

VirtualDrive::~VirtualDrive() {
  AutoSave();
}

namespace {

// Size and modification time of a file, to notice that it was replaced.
std::pair<std::uintmax_t, std::int64_t> FileStamp(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return {0, 0};
  const auto time = fs::last_write_time(path, ec);
  if (ec) return {size, 0};
  return {size, static_cast<std::int64_t>(time.time_since_epoch().count())};
}

// Commands that may change what the medium holds.
bool MayChangeMedium(std::uint8_t op) {
  switch (op) {
    case 0x2A:  // WRITE (10)
    case 0xAA:  // WRITE (12)
    case 0x35:  // SYNCHRONIZE CACHE (ends a label burn)
    case 0x53:  // RESERVE TRACK
    case 0x5B:  // CLOSE TRACK/SESSION
    case 0xDC:  // disc erase
    case 0xDF:  // range erase
      return true;
    default:
      return false;
  }
}

}  // namespace

void VirtualDrive::LoadMedium(const MediumConfig& config) {
  autoSave_ = false;
  overlayLock_.reset();
  overlayBusy_.clear();
  medium_.reset();
  if (config.kind == MediumKind::None) return;
  std::string error;
  medium_ = std::make_unique<Medium>(config, &error);
  if (!config.overlayPath.empty()) {
    namespace fs = std::filesystem;
    const fs::path overlay(config.overlayPath);
    std::error_code ec;
    if (NameIsTaken(config.overlayPath)) {
      if (!medium_->LoadOverlay(config.overlayPath, &error)) {
        loadError_ = error;
        return;  // keep the damaged or foreign overlay file untouched
      }
      std::tie(loadedSize_, loadedTime_) = FileStamp(config.overlayPath);
    } else {
      // No overlay yet: it is made on the first save, which needs its folder.
      const fs::path folder = overlay.has_parent_path() ? overlay.parent_path() : fs::path(".");
      if (!fs::is_directory(folder, ec)) {
        loadError_ = "the overlay file " + config.overlayPath +
                     " could not be saved: its folder " + folder.string() + " does not exist";
        return;
      }
      loadedSize_ = 0;
      loadedTime_ = 0;
    }
    autoSave_ = true;
  }
  savedChanges_ = medium_->Changes();
  if (!error.empty()) loadError_ = error;
}

bool VirtualDrive::HoldOverlay(std::string* error) {
  std::lock_guard lock(mutex_);
  return HoldOverlayLocked(error);
}

bool VirtualDrive::HoldOverlayLocked(std::string* error, bool* heldElsewhere) const {
  if (heldElsewhere) *heldElsewhere = false;
  if (!autoSave_ || !medium_ || overlayLock_) return true;
  const std::string& path = medium_->Config().overlayPath;
  std::string why;
  bool busy = false;
  auto held = FileLock::Take(path, &why, &busy);
  if (heldElsewhere) *heldElsewhere = busy;
  if (!held) {
    if (busy)
      why = "the overlay file " + why +
            ": a virtual drive server or a program writing to the drive holds it; stop that "
            "program first, or give this description an overlay of its own";
    if (error) *error = why;
    return false;
  }
  overlayLock_ = std::move(held);
  // Saves cut short by a killed program left their temporary files; no save
  // runs while the hold is ours.
  RemoveStaleTemporaries(path);
  // Another program may have saved the overlay since it was loaded here: when
  // nothing changed here yet, start from what it saved.
  if (medium_->Changes() == savedChanges_ &&
      FileStamp(path) != std::make_pair(loadedSize_, loadedTime_) && NameIsTaken(path)) {
    auto* medium = const_cast<Medium*>(medium_.get());
    std::string loadProblem;
    if (medium->LoadOverlay(path, &loadProblem)) {
      savedChanges_ = medium_->Changes();
    } else {
      overlayLock_.reset();
      if (error) *error = loadProblem;
      return false;
    }
  }
  return true;
}

bool VirtualDrive::SaveIfChanged(std::string* error) const {
  if (!autoSave_ || !medium_) return true;
  if (medium_->Changes() != savedChanges_) {
    // Saved only while held; when the hold cannot be had for another reason
    // (the folder gone), the save itself tells what is wrong.
    bool heldElsewhere = false;
    if (!HoldOverlayLocked(error, &heldElsewhere) && heldElsewhere) return false;
    const std::uint64_t changes = medium_->Changes();
    if (!medium_->SaveOverlay(medium_->Config().overlayPath, error)) return false;
    savedChanges_ = changes;
  }
  // A change refused earlier is no success either.
  if (!overlayBusy_.empty()) {
    if (error) *error = overlayBusy_;
    return false;
  }
  return true;
}

void VirtualDrive::AutoSave() const {
  std::string ignored;
  SaveIfChanged(&ignored);
}

bool VirtualDrive::SaveKeptState(std::string* error) const {
  std::lock_guard lock(mutex_);
  return SaveIfChanged(error);
}

std::string VirtualDrive::Describe() const {
  return "virtual:" + config_.name;
}

std::int64_t VirtualDrive::Scaled(double seconds) const {
  return static_cast<std::int64_t>(std::llround(seconds * config_.timeScale * 1e9));
}

bool VirtualDrive::OpenTray() {
  std::lock_guard lock(mutex_);
  Advance();
  if (Locked() || activity_ != Activity::Idle) return false;
  if (!trayOpen_ && medium_) mediaEvent_ = 3;  // media removal
  trayOpen_ = true;
  labelEnable_ = false;
  labelWriting_ = 0;
  pendingRows_.clear();
  return true;
}

void VirtualDrive::CloseTray() {
  std::lock_guard lock(mutex_);
  if (!trayOpen_) return;
  trayOpen_ = false;
  if (medium_) MediumChanged();
}

void VirtualDrive::MediumChanged() {
  readyAt_ = clock_.NowNanoseconds() + Scaled(config_.drive.spinUpSeconds);
  unitAttention_ = true;
  mediaEvent_ = 2;  // new media
}

void VirtualDrive::InsertMedium(const MediumConfig& medium) {
  std::lock_guard lock(mutex_);
  if (!trayOpen_) {
    preventLock_ = persistentLock_ = false;
    OpenTray();
  }
  AutoSave();
  LoadMedium(medium);
}

void VirtualDrive::RemoveMedium() {
  std::lock_guard lock(mutex_);
  if (!trayOpen_) {
    preventLock_ = persistentLock_ = false;
    OpenTray();
  }
  AutoSave();
  autoSave_ = false;
  overlayLock_.reset();
  medium_.reset();
}

Activity VirtualDrive::CurrentActivity() {
  std::lock_guard lock(mutex_);
  Advance();
  return activity_;
}

void VirtualDrive::FailOpcode(std::uint8_t opcode, SenseCode sense, int times) {
  std::lock_guard lock(mutex_);
  opcodeFaults_[opcode] = {sense, times};
}
void VirtualDrive::FailNthCommand(std::uint32_t n, SenseCode sense) {
  std::lock_guard lock(mutex_);
  nthFault_ = std::make_pair(n, sense);
}
void VirtualDrive::ReportLongWriteBusy(std::uint32_t writes) {
  std::lock_guard lock(mutex_);
  longWriteBusy_ = writes;
}
void VirtualDrive::RefuseStandardInquiry(std::uint32_t times, SenseCode sense) {
  std::lock_guard lock(mutex_);
  inquiryRefusals_ = times;
  inquiryRefusalSense_ = sense;
}
void VirtualDrive::OverrideLengthField(std::uint8_t opcode, std::uint32_t value, int times) {
  std::lock_guard lock(mutex_);
  lengthFaults_[opcode] = {value, times};
}
void VirtualDrive::OverrideReplyBytes(std::uint8_t opcode, std::size_t offset,
                                      std::vector<std::uint8_t> bytes, int structureFormat) {
  std::lock_guard lock(mutex_);
  replyPatches_.push_back({opcode, structureFormat, offset, std::move(bytes)});
}
void VirtualDrive::RefuseOpcode(std::uint8_t opcode, SystemRefusal refusal, int systemError) {
  std::lock_guard lock(mutex_);
  refusals_[opcode] = {refusal, systemError};
}
void VirtualDrive::ClearFaults() {
  std::lock_guard lock(mutex_);
  opcodeFaults_.clear();
  nthFault_.reset();
  longWriteBusy_ = 0;
  inquiryRefusals_ = 0;
  lengthFaults_.clear();
  replyPatches_.clear();
  refusals_.clear();
}

bool VirtualDrive::SaveOverlay(const std::string& path, std::string* error) const {
  std::lock_guard lock(mutex_);
  if (!medium_) {
    if (error) *error = "no medium in the drive";
    return false;
  }
  const std::string& target = path.empty() ? medium_->Config().overlayPath : path;
  if (target.empty()) {
    if (error) *error = "no overlay file named";
    return false;
  }
  return medium_->SaveOverlay(target, error);
}

void VirtualDrive::Advance() {
  if (activity_ != Activity::Idle && clock_.NowNanoseconds() >= activityEnd_) FinishActivity();
}

void VirtualDrive::FinishActivity() {
  if (!medium_) {
    activity_ = Activity::Idle;
    return;
  }
  if (activity_ == Activity::BurningLabel) {
    BurnedLabel label;
    label.rows = std::move(pendingRows_);
    label.rowsBurned = burnRows_;
    medium_->Labels().push_back(std::move(label));
    pendingRows_.clear();
    // The ring covers the disc's free band: the next session starts beyond it.
    medium_->AddLabelRing(burnRows_);
  } else {
    for (const auto& r : activityRanges_) medium_->MarkOverwritten(r);
    activityRanges_.clear();
  }
  activity_ = Activity::Idle;
}

SenseCode VirtualDrive::ActivitySense(SenseData* full) {
  const std::int64_t now = clock_.NowNanoseconds();
  const double span = static_cast<double>(std::max<std::int64_t>(activityEnd_ - activityStart_, 1));
  const double done = std::clamp(static_cast<double>(now - activityStart_) / span, 0.0, 1.0);
  SenseCode code{2, 0x04, 0x07};
  std::uint32_t progress =
      std::min<std::uint32_t>(static_cast<std::uint32_t>(done * 65536.0), 65535);
  if (activity_ == Activity::BurningLabel) {
    // The burn reports the number of rows burned so far, shifted left by one.
    code = kLongWrite;
    const auto rows =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(done * burnRows_), burnRows_);
    progress = (std::min<std::uint32_t>(rows, 0x7FF) << 1) & 0xFFFF;
  }
  if (full) {
    FillSense(*full, code);
    (*full)[15] = 0x80;  // sense-key specific data valid
    Put16(&(*full)[16], progress);
  }
  return code;
}

std::optional<SenseCode> VirtualDrive::ReadinessSense() {
  if (trayOpen_) return SenseCode{2, 0x3A, 0x02};
  if (!medium_) return SenseCode{2, 0x3A, 0x01};
  if (clock_.NowNanoseconds() < readyAt_) return SenseCode{2, 0x04, 0x01};
  if (!MediumReadable()) return SenseCode{2, 0x30, 0x00};
  return std::nullopt;
}

CommandOutcome VirtualDrive::Execute(const CommandBlock& cdb, DataDirection direction,
                                     std::uint8_t* data, std::uint32_t length, std::uint32_t) {
  std::lock_guard lock(mutex_);
  Advance();
  CommandOutcome outcome;
  CommandRecord record;
  record.cdb = cdb;
  record.direction = direction;
  record.length = length;
  record.timeNanoseconds = clock_.NowNanoseconds();
  if (logging_ && direction == DataDirection::DataOut && data && length)
    record.dataOut.assign(data, data + length);
  if (direction == DataDirection::NoData || !data) length = 0;

  const std::uint8_t op = cdb[0];
  if (auto it = refusals_.find(op); it != refusals_.end()) {
    outcome.refusal = it->second.refusal;
    outcome.systemError = it->second.systemError;
    record.refusal = outcome.refusal;
    if (logging_) log_.push_back(std::move(record));
    return outcome;
  }
  // A change is made only while this drive holds the overlay.
  if (MayChangeMedium(op) && autoSave_ && medium_ && !overlayLock_) {
    std::string why;
    bool heldElsewhere = false;
    if (!HoldOverlayLocked(&why, &heldElsewhere) && heldElsewhere) {
      overlayBusy_ = why;
      outcome.refusal = SystemRefusal::CommandFiltered;
      outcome.systemError = EBUSY;
      record.refusal = outcome.refusal;
      if (logging_) log_.push_back(std::move(record));
      return outcome;
    }
  }

  SenseData sense{};
  std::vector<std::uint8_t> reply;
  SenseCode code;
  bool faulted = false;
  if (nthFault_) {
    if (--nthFault_->first == 0) {
      code = nthFault_->second;
      faulted = true;
      nthFault_.reset();
    }
  }
  if (!faulted) {
    if (auto it = opcodeFaults_.find(op); it != opcodeFaults_.end() && it->second.times != 0) {
      code = it->second.sense;
      faulted = true;
      if (it->second.times > 0) --it->second.times;
    }
  }
  if (!faulted) code = Dispatch(cdb, direction, data, length, reply, sense);

  if (code.Ok()) {
    outcome.ok = true;
    if (direction == DataDirection::DataIn) {
      for (const auto& patch : replyPatches_) {
        const bool format = patch.structureFormat < 0 || (op == 0xAD && cdb[7] == patch.structureFormat);
        if (patch.opcode != op || !format || reply.size() < patch.offset + patch.bytes.size()) continue;
        std::copy(patch.bytes.begin(), patch.bytes.end(),
                  reply.begin() + static_cast<std::ptrdiff_t>(patch.offset));
      }
      if (auto it = lengthFaults_.find(op);
          it != lengthFaults_.end() && it->second.times != 0 && !reply.empty()) {
        const std::uint32_t v = it->second.value;
        if (op == 0x46 && reply.size() >= 4)
          bytes::Put32(reply.data(), v);
        else if (op == 0x23 && reply.size() >= 4)
          reply[3] = static_cast<std::uint8_t>(v);
        else if (reply.size() >= 2)
          Put16(reply.data(), v);
        if (it->second.times > 0) --it->second.times;
      }
      const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(reply.size(), length));
      if (n) std::memcpy(data, reply.data(), n);
      outcome.transferred = n;
    } else if (direction == DataDirection::DataOut) {
      outcome.transferred = length;
    }
  } else {
    if (sense[0] == 0) FillSense(sense, code);
    outcome.scsiStatus = 2;
    outcome.sense = sense;
  }
  record.ok = outcome.ok;
  record.sense = code;
  if (logging_) log_.push_back(std::move(record));
  return outcome;
}

SenseCode VirtualDrive::Dispatch(const CommandBlock& cdb, DataDirection, std::uint8_t* data,
                                 std::uint32_t length, std::vector<std::uint8_t>& reply,
                                 SenseData& sense) {
  const std::uint8_t op = cdb[0];
  const auto& ext = config_.drive.extensions;

  // Vendor opcodes a drive without the extension does not know at all.
  if ((op == 0xDF && !ext.eraseRange) || (op == 0xDC && !ext.discErase) ||
      (op == 0xF3 && !ext.extensionId) || (op == 0xE0 && !ext.externalSelect))
    return kInvalidOpcode;

  if (unitAttention_ && !IgnoresUnitAttention(op)) {
    unitAttention_ = false;
    return {6, 0x28, 0x00};
  }

  // The stop request reaches the drive while it burns.
  if (op == 0x35 && (cdb[9] & 0x40)) return SynchronizeCache(cdb);

  if (NeedsMedium(op)) {
    if (activity_ != Activity::Idle) return ActivitySense(&sense);
    if (auto notReady = ReadinessSense()) return *notReady;
  }

  switch (op) {
    case 0x00:
      return {};
    case 0x03:
      return RequestSense(reply);
    case 0x12:
      return Inquiry(cdb, reply);
    case 0x1B:
      return StartStop(cdb);
    case 0x1E:
      return PreventAllow(cdb);
    case 0x23:
      return ReadFormatCapacities(reply);
    case 0x25:
      return ReadCapacity(reply);
    case 0x28:
      return Read(Be32(&cdb[2]), Be16(&cdb[7]), length, reply);
    case 0x2A:
      return Write(Be32(&cdb[2]), Be16(&cdb[7]), data, length);
    case 0x35:
      return SynchronizeCache(cdb);
    case 0x43:
      return ReadToc(cdb, reply);
    case 0x46:
      return GetConfiguration(cdb, reply);
    case 0x4A:
      return EventStatus(cdb, reply);
    case 0x51:
      return DiscInformation(cdb, reply);
    case 0x52:
      return TrackInformation(cdb, reply);
    case 0x53:
      return medium_->ReserveTrack(Be32(&cdb[5]));
    case 0x54:
      // SEND OPC INFORMATION: the power calibration always succeeds on a
      // disc the drive can write.
      return medium_->Writable() ? SenseCode{} : kIncompatible;
    case 0x5C:
      return ReadBufferCapacity(cdb, reply);
    case 0x55:
      return ModeSelect(data, length);
    case 0x5A:
      return ModeSense(cdb, reply);
    case 0x5B:
      return CloseTrackSession(cdb);
    case 0xA8:
      return Read(Be32(&cdb[2]), Be32(&cdb[6]), length, reply);
    case 0xAA:
      return Write(Be32(&cdb[2]), Be32(&cdb[6]), data, length);
    case 0xAC:
      return GetPerformance(cdb, reply);
    case 0xAD:
      return DiscStructure(cdb, reply);
    case 0xB6:
      return SetStreaming(cdb, data, length);
    case 0xBB:
      return {};  // SET CD SPEED: the virtual drive runs at any speed asked
    case 0xDC:
      return StartDiscErase(cdb);
    case 0xDF:
      return EraseRange(cdb);
    case 0xE0:
      return cdb[1] == 0x00 && cdb[2] == 0x01 ? SenseCode{} : kInvalidField;
    case 0xF3:
      return ReadExtensionId(cdb, reply);
    default:
      return kInvalidOpcode;
  }
}

SenseCode VirtualDrive::RequestSense(std::vector<std::uint8_t>& out) {
  SenseData sense{};
  if (activity_ != Activity::Idle) {
    ActivitySense(&sense);
  } else if (unitAttention_) {
    unitAttention_ = false;
    FillSense(sense, {6, 0x28, 0x00});
  } else if (auto notReady = ReadinessSense()) {
    FillSense(sense, *notReady);
  } else {
    FillSense(sense, {});
  }
  out.assign(sense.begin(), sense.end());
  return {};
}

SenseCode VirtualDrive::StartStop(const CommandBlock& cdb) {
  const bool loadEject = cdb[4] & 0x02;
  const bool start = cdb[4] & 0x01;
  if (!loadEject) return {};
  if (start) {
    CloseTray();
    return {};
  }
  if (Locked()) return {5, 0x53, 0x02};
  if (activity_ != Activity::Idle) return ActivitySense(nullptr);
  OpenTray();
  return {};
}

SenseCode VirtualDrive::PreventAllow(const CommandBlock& cdb) {
  const bool prevent = cdb[4] & 0x01;
  if (cdb[4] & 0x02)
    persistentLock_ = prevent;
  else
    preventLock_ = prevent;
  return {};
}

SenseCode VirtualDrive::Read(std::uint32_t lba, std::uint32_t blocks, std::uint32_t length,
                             std::vector<std::uint8_t>& out) {
  if (std::uint64_t{length} < std::uint64_t{blocks} * kBlockSize) return kInvalidField;
  out.resize(std::size_t{blocks} * kBlockSize);
  return medium_->ReadBlocks(lba, blocks, out.data());
}

SenseCode VirtualDrive::Write(std::uint32_t lba, std::uint32_t blocks, const std::uint8_t* data,
                              std::uint32_t length) {
  if (longWriteBusy_ > 0) {
    --longWriteBusy_;
    return kLongWrite;
  }
  if (!data || std::uint64_t{length} < std::uint64_t{blocks} * kBlockSize) return kInvalidField;
  if (labelEnable_ && labelWriting_ == 2 && lba == 0) {
    // A label row: bytes 2-3 the row index, the row's bits from byte 4.
    if (blocks != 1) return kInvalidField;
    if (medium_->Traits().recording != Recording::WriteOnce) return kCannotWrite;
    const std::uint16_t row = Be16(data + 2);
    if (row >= config_.drive.labelRowLimit) return kOutOfRange;
    pendingRows_[row].assign(data + 4, data + kBlockSize);
    return {};
  }
  return medium_->WriteBlocks(lba, blocks, data);
}

SenseCode VirtualDrive::ReadBufferCapacity(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  // The buffer is always empty: every write reaches the disc at once.
  constexpr std::uint32_t kBufferBytes = 2048u * 1024u;
  out.assign(12, 0);
  Put16(out.data(), 10);
  if (cdb[1] & 0x01) {
    out[3] = 0x01;  // block
    bytes::Put32(&out[8], kBufferBytes / kBlockSize);
  } else {
    bytes::Put32(&out[4], kBufferBytes);
    bytes::Put32(&out[8], kBufferBytes);
  }
  return {};
}

SenseCode VirtualDrive::SetStreaming(const CommandBlock& cdb, const std::uint8_t* data,
                                     std::uint32_t length) {
  const std::uint8_t type = cdb[8];
  const std::uint32_t listLength = Be16(&cdb[9]);
  if (type != 0) return kInvalidField;  // only the performance descriptor
  if (listLength < 28 || !data || length < 28) return {5, 0x1A, 0x00};
  return {};
}

SenseCode VirtualDrive::GetPerformance(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  const std::uint8_t type = cdb[10];
  const std::uint32_t most = Be16(&cdb[8]);
  const bool write = cdb[1] & 0x04;
  const std::uint32_t end = medium_ && !trayOpen_ && medium_->Capacity() ? medium_->Capacity() - 1 : 0;
  const auto capabilities = CapabilitiesPage();
  const std::uint32_t readSpeed = Be16(&capabilities[8]);
  const std::uint32_t writeSpeed = Be16(&capabilities[18]);
  out.assign(8, 0);
  if (type == 0) {
    if (cdb[1] & 0x03) return kInvalidField;  // nominal performance only
    out[4] = write ? 0x02 : 0x00;
    if (most > 0 && end > 0 && (!write || writeSpeed)) {
      out.resize(24, 0);
      const std::uint32_t speed = write ? writeSpeed : readSpeed;
      bytes::Put32(&out[8], 0);
      bytes::Put32(&out[12], speed);
      bytes::Put32(&out[16], end);
      bytes::Put32(&out[20], speed);
    }
  } else if (type == 3) {
    if (most > 0 && end > 0 && writeSpeed) {
      out.resize(24, 0);
      bytes::Put32(&out[12], end);
      bytes::Put32(&out[16], readSpeed);
      bytes::Put32(&out[20], writeSpeed);
    }
  } else {
    return kInvalidField;
  }
  bytes::Put32(out.data(), static_cast<std::uint32_t>(out.size() - 4));
  return {};
}

SenseCode VirtualDrive::SynchronizeCache(const CommandBlock& cdb) {
  if (cdb[9] & 0x40) {
    // Stop burning: what is burned stays, the rest of the rows is dropped.
    if (activity_ == Activity::BurningLabel) {
      SenseData progress{};
      ActivitySense(&progress);
      burnRows_ = Be16(&progress[16]) >> 1;
      activityEnd_ = clock_.NowNanoseconds();
      FinishActivity();
      medium_->Labels().back().stopped = true;
    }
    return {};
  }
  if (labelEnable_ && labelWriting_ == 2 && !pendingRows_.empty()) {
    burnRows_ = static_cast<std::uint32_t>(pendingRows_.size());
    activity_ = Activity::BurningLabel;
    activityStart_ = clock_.NowNanoseconds();
    activityEnd_ = activityStart_ + Scaled(config_.drive.labelSecondsPerRow * burnRows_);
  }
  return {};
}

SenseCode VirtualDrive::CloseTrackSession(const CommandBlock& cdb) {
  const auto& traits = medium_->Traits();
  if (traits.recording == Recording::ReadOnly || traits.recording == Recording::None)
    return kWriteProtected;
  const std::uint8_t function = cdb[2] & 0x07;
  if (!medium_->SequentialWrites()) {
    // Random-access discs have nothing to close; function 0 stops a background format.
    return function <= 2 ? SenseCode{} : kInvalidField;
  }
  if (medium_->Finalized()) return kSequenceError;
  const std::uint16_t track = Be16(&cdb[4]);
  const bool plusR = traits.profile == 0x001B || traits.profile == 0x002B;
  const bool bd = traits.family == MediumFamily::Bd;
  // DVD+R and BD-R always leave room for a next session; the others follow
  // page 5: its multi-session field, and disc-at-once leaves nothing to append.
  const bool allowNext = plusR || bd ||
                         ((writeParameters_[3] & 0xC0) != 0 && (writeParameters_[2] & 0x0F) != 2);
  switch (function) {
    case 1:
      if (!medium_->CloseTrack(track)) return kInvalidField;
      break;
    case 2:
      medium_->CloseSession(allowNext);
      break;
    case 5:  // DVD+R: close the session and finalize the disc
      if (!plusR) return kInvalidField;
      medium_->Finalize();
      break;
    case 6:  // DVD+R: finalize with the smallest radius; BD-R: finalize
      if (!plusR && !bd) return kInvalidField;
      medium_->Finalize();
      break;
    default:
      return kInvalidField;
  }
  AutoSave();
  return {};
}

SenseCode VirtualDrive::EraseRange(const CommandBlock& cdb) {
  const std::uint32_t raw = Be32(&cdb[2]);
  const std::uint32_t count = Be32(&cdb[6]);
  const auto& traits = medium_->Traits();
  std::uint32_t address = raw;
  AddressForm form = AddressForm::Physical;
  bool valid = raw != 0xFFFFFFFFu;
  if (traits.family == MediumFamily::Cd) {
    // CD media take a selector and a minute:second:frame start.
    const std::uint8_t selector = cdb[2];
    const MsfTime msf{cdb[3], cdb[4], cdb[5]};
    const std::int64_t lba = MsfToLba(msf);
    valid = valid && (selector == 0x00 || selector == 0xFF) && msf.minute < 100 &&
            msf.second < 60 && msf.frame < 75 && lba >= 0 && lba + count <= 450000;
    address = static_cast<std::uint32_t>(std::max<std::int64_t>(lba, 0));
    form = selector == 0xFF ? AddressForm::MsfLeadIn : AddressForm::Msf;
  } else if (valid) {
    const bool dual = traits.layers == 2;
    const std::uint64_t end = std::uint64_t{raw} + count;
    if (raw >= 0xFF000000u) {
      valid = dual && end <= 0xFFFFFFFFu;
    } else if (traits.family == MediumFamily::Bd) {
      valid = end <= (dual ? 0x2000000u : medium_->BdDataZoneEndPsnLayer0() + 0x100000u);
    } else {
      valid = end <= std::uint64_t{kDvdDataStartPsn} + medium_->Capacity() + 0x10000u;
    }
  }
  if (!valid) return kOutOfRange;
  if (traits.recording != Recording::WriteOnce) return kCannotWrite;
  if (count == 0) return {};
  activityRanges_ = {medium_->MapOverwrite(address, count, form)};
  activity_ = Activity::Erasing;
  activityStart_ = clock_.NowNanoseconds();
  const double seconds = std::max(0.5, count / config_.drive.eraseBlocksPerSecond);
  activityEnd_ = activityStart_ + Scaled(seconds);
  return {};
}

SenseCode VirtualDrive::StartDiscErase(const CommandBlock& cdb) {
  if (medium_->Traits().recording != Recording::WriteOnce) return kCannotWrite;
  if (!(cdb[1] & 0x01)) return {};
  const bool quick = (cdb[2] & 0x03) == 1;
  activityRanges_.clear();
  if (quick) {
    for (const auto& t : medium_->Tracks())
      if (t.recorded)
        activityRanges_.push_back(medium_->MapOverwrite(
            t.start, std::min<std::uint32_t>(t.recorded, 2256), AddressForm::DriveSide));
  } else if (medium_->RecordedEnd()) {
    activityRanges_.push_back(
        medium_->MapOverwrite(0, medium_->RecordedEnd(), AddressForm::DriveSide));
  }
  activity_ = Activity::DiscErasing;
  activityStart_ = clock_.NowNanoseconds();
  activityEnd_ = activityStart_ + Scaled(quick ? config_.drive.discEraseQuickSeconds
                                               : config_.drive.discEraseFullSeconds);
  return {};
}

SenseCode VirtualDrive::ReadExtensionId(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  if (cdb[1] != 0x0E || cdb[2] != 0x02) return kInvalidField;
  out.assign(16, 0);
  std::string id = config_.drive.extensionId;
  id.resize(8, ' ');
  std::memcpy(out.data(), id.data(), 8);
  return {};
}

}  // namespace corvantis::virtualdrive
