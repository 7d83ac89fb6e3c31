#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drive/clock.h"
#include "drive/transport.h"
#include "drive/virtual/regular_file.h"
#include "drive/virtual/virtual_config.h"
#include "drive/virtual/virtual_medium.h"

namespace corvantis::virtualdrive {

// One command as the drive saw it.
struct CommandRecord {
  CommandBlock cdb{};
  DataDirection direction = DataDirection::NoData;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> dataOut;  // what the host sent (DataOut only)
  bool ok = false;
  SenseCode sense;
  SystemRefusal refusal = SystemRefusal::None;
  std::int64_t timeNanoseconds = 0;
};

// What the drive is busy with.
enum class Activity : std::uint8_t { Idle, Erasing, DiscErasing, BurningLabel };

// An emulated MMC drive with the maker's extensions, holding one medium.
// Time comes from the clock: waits of the host advance a ManualClock, so spin-up,
// overwrite and label burn run in virtual time in tests.
// Commands and the tray and fault calls may come from several threads (one at a
// time reaches the drive, as on a real bus); the accessors that hand out
// references (medium, log) are for when no command is running.
class VirtualDrive final : public Transport {
 public:
  VirtualDrive(VirtualConfig config, Clock& clock);
  ~VirtualDrive() override;

  CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t timeoutSeconds) override;
  std::string Describe() const override;

  const VirtualConfig& Config() const { return config_; }
  // An error met while loading the image or overlay (the drive still works).
  const std::string& LoadError() const { return loadError_; }

  // Tray and medium, as a user at the drive would handle them.
  bool TrayOpen() const { return trayOpen_; }
  bool OpenTray();                                // false while medium removal is prevented
  void CloseTray();                               // starts the spin-up when a disc is in the tray
  void InsertMedium(const MediumConfig& medium);  // opens the tray first if needed
  void RemoveMedium();
  bool Locked() const { return preventLock_ || persistentLock_; }
  Medium* GetMedium() { return medium_.get(); }
  const Medium* GetMedium() const { return medium_.get(); }
  Activity CurrentActivity();
  bool LabelEnabled() const { return labelEnable_; }
  bool LabelWriting() const { return labelWriting_ == 2; }
  std::size_t LabelRowsReceived() const { return pendingRows_.size(); }

  // Faults on demand. `times` < 0 means every time.
  void FailOpcode(std::uint8_t opcode, SenseCode sense, int times = -1);
  void FailNthCommand(std::uint32_t n, SenseCode sense);  // 1 = the next command
  void ReportLongWriteBusy(std::uint32_t writes);         // 2/04/08 for the next writes
  void RefuseStandardInquiry(std::uint32_t times, SenseCode sense = {2, 0x04, 0x01});
  // Replaces the data-length field of the opcode's reply (short or oversized).
  void OverrideLengthField(std::uint8_t opcode, std::uint32_t value, int times = -1);
  // Writes `bytes` over the opcode's replies from `offset` on, as a drive with
  // odd firmware would answer (READ DISC STRUCTURE: only the replies of
  // `structureFormat`, when it is not negative). Replies too short keep theirs.
  void OverrideReplyBytes(std::uint8_t opcode, std::size_t offset, std::vector<std::uint8_t> bytes,
                          int structureFormat = -1);
  // The operating system refuses the opcode before it reaches the drive.
  void RefuseOpcode(std::uint8_t opcode, SystemRefusal refusal = SystemRefusal::CommandFiltered,
                    int systemError = EPERM);
  void ClearFaults();

  // Command log.
  const std::vector<CommandRecord>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  void SetLogging(bool on) { logging_ = on; }

  // Writes the medium's overlay (written data, layout, overwrites) to `path`, or
  // to the description's overlay file when `path` is empty. The drive also saves
  // it by itself after closing a track or session, on a medium change and when
  // it goes away, unless the overlay file could not be loaded.
  bool SaveOverlay(const std::string& path, std::string* error) const;
  // Saves what the drive keeps between runs (the overlay, when the medium has
  // one that loaded) now; false with the reason when it could not be saved.
  // True when there is nothing to keep.
  bool SaveKeptState(std::string* error) const;

  // The overlay file is changed by one program at a time. A drive takes the
  // hold on it (FileLock) before the first command that may change the medium
  // and keeps it while it lives; a server takes it at once. While another
  // program holds it, such commands are refused (the system's "busy") and
  // SaveKeptState says why. The overlay is written only when the medium
  // changed. False, with the reason, when the hold cannot be had; true when
  // held or when there is no overlay.
  bool HoldOverlay(std::string* error);

 private:
  struct Reply;
  struct OpcodeFault {
    SenseCode sense;
    int times = -1;
  };
  struct LengthFault {
    std::uint32_t value = 0;
    int times = -1;
  };
  struct ReplyPatch {
    std::uint8_t opcode = 0;
    int structureFormat = -1;
    std::size_t offset = 0;
    std::vector<std::uint8_t> bytes;
  };
  struct Refusal {
    SystemRefusal refusal = SystemRefusal::CommandFiltered;
    int systemError = EPERM;
  };

  void LoadMedium(const MediumConfig& config);
  void AutoSave() const;  // writes the overlay when the medium has one that loaded and changed
  bool HoldOverlayLocked(std::string* error, bool* heldElsewhere = nullptr) const;
  bool SaveIfChanged(std::string* error) const;
  std::int64_t Scaled(double seconds) const;
  void Advance();
  void FinishActivity();
  std::optional<SenseCode> ReadinessSense();
  SenseCode ActivitySense(SenseData* full);
  void MediumChanged();
  bool ValidExtendedLba(std::uint32_t start, std::uint32_t length, bool* cdForm) const;

  SenseCode Dispatch(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                     std::uint32_t length, std::vector<std::uint8_t>& reply, SenseData& sense);

  // Command handlers (reply replies go to `out`).
  SenseCode Inquiry(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode RequestSense(std::vector<std::uint8_t>& out);
  SenseCode StartStop(const CommandBlock& cdb);
  SenseCode PreventAllow(const CommandBlock& cdb);
  SenseCode ModeSense(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode ModeSelect(const std::uint8_t* data, std::uint32_t length);
  SenseCode GetConfiguration(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode EventStatus(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode ReadCapacity(std::vector<std::uint8_t>& out);
  SenseCode ReadFormatCapacities(std::vector<std::uint8_t>& out);
  SenseCode DiscInformation(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode TrackInformation(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode ReadToc(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode DiscStructure(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode Read(std::uint32_t lba, std::uint32_t blocks, std::uint32_t length,
                 std::vector<std::uint8_t>& out);
  SenseCode Write(std::uint32_t lba, std::uint32_t blocks, const std::uint8_t* data,
                  std::uint32_t length);
  SenseCode ReadBufferCapacity(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode SetStreaming(const CommandBlock& cdb, const std::uint8_t* data, std::uint32_t length);
  SenseCode GetPerformance(const CommandBlock& cdb, std::vector<std::uint8_t>& out);
  SenseCode SynchronizeCache(const CommandBlock& cdb);
  SenseCode CloseTrackSession(const CommandBlock& cdb);
  SenseCode EraseRange(const CommandBlock& cdb);
  SenseCode StartDiscErase(const CommandBlock& cdb);
  SenseCode ReadExtensionId(const CommandBlock& cdb, std::vector<std::uint8_t>& out);

  // Reply builders.
  std::vector<std::uint16_t> Profiles() const;
  std::uint16_t CurrentProfile() const;
  std::vector<std::uint8_t> CapabilitiesPage() const;
  std::vector<std::uint8_t> LabelPage() const;
  SenseCode CheckWriteParameters(const std::uint8_t* page, std::uint32_t length) const;
  void AppendFeatures(std::vector<std::uint8_t>& out, std::uint8_t requestType,
                      std::uint16_t start) const;
  bool MediumReadable() const;

  VirtualConfig config_;
  Clock& clock_;
  std::string loadError_;
  std::unique_ptr<Medium> medium_;
  bool autoSave_ = false;
  mutable std::unique_ptr<FileLock> overlayLock_;
  mutable std::uint64_t savedChanges_ = 0;  // the medium's change count the overlay file holds
  mutable std::string overlayBusy_;         // why a change was refused
  // The overlay file as loaded (size and time), to tell whether another
  // program saved it before the hold was taken.
  std::uintmax_t loadedSize_ = 0;
  std::int64_t loadedTime_ = 0;

  bool trayOpen_ = false;
  bool preventLock_ = false;
  bool persistentLock_ = false;
  bool unitAttention_ = false;
  std::uint8_t mediaEvent_ = 0;  // pending media event code for GET EVENT STATUS
  std::int64_t readyAt_ = 0;     // end of the spin-up

  Activity activity_ = Activity::Idle;
  std::int64_t activityStart_ = 0;
  std::int64_t activityEnd_ = 0;
  std::vector<OverwrittenRange> activityRanges_;  // marked when the overwrite ends

  // Write parameters page (page 5) as last selected.
  std::vector<std::uint8_t> writeParameters_;

  // Label writing (page 35h).
  bool labelEnable_ = false;
  std::uint8_t labelWriting_ = 0;
  std::map<std::uint16_t, std::vector<std::uint8_t>> pendingRows_;
  std::uint32_t burnRows_ = 0;

  // Faults.
  std::map<std::uint8_t, OpcodeFault> opcodeFaults_;
  std::optional<std::pair<std::uint32_t, SenseCode>> nthFault_;
  std::uint32_t longWriteBusy_ = 0;
  std::uint32_t inquiryRefusals_ = 0;
  SenseCode inquiryRefusalSense_;
  std::map<std::uint8_t, LengthFault> lengthFaults_;
  std::vector<ReplyPatch> replyPatches_;
  std::map<std::uint8_t, Refusal> refusals_;

  std::vector<CommandRecord> log_;
  bool logging_ = true;
  mutable std::recursive_mutex mutex_;
};

}  // namespace corvantis::virtualdrive
