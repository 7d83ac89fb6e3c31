/*
 * Runs the Linux drive host against a fake sysfs tree with a simulated permission table, so no
 * hardware or special rights are needed. A test builds the tree, sets what may be opened, and
 * passes the resulting options to a LinuxDriveHost. Scan is then checked for order, address, bus,
 * USB position and access, and Open for the node it picks and the advice it gives. The same rights
 * table answers the scan's check and the opener, so both see the same system.
 */
#include "drive/drive_host_linux.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "support/fake_sysfs.h"
#include "support/named_transport.h"

namespace corvantis {
namespace {

using testing::FakeSysfs;
using testing::NamedTransport;

// The last component of these paths is the SCSI address as host:channel:target:lun, so this drive
// must be listed at {2, 0, 0, 0}.
const std::string kSata = "/sys/devices/pci0000:00/0000:00:1f.2/ata3/host2/target2:0:0/2:0:0:0";
const std::string kIde = "/sys/devices/pci0000:00/0000:00:01.1/ata2/host1/target1:0:1/1:0:1:0";
const std::string kVirtio =
    "/sys/devices/pci0000:00/0000:00:03.0/virtio0/host0/target0:0:3/0:0:3:0";
// The drive sits on port 4 of hub 2-1. The component ending in ":1.0" is the USB interface, not a
// further hub.
const std::string kUsb =
    "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1.4/2-1.4:1.0/host6/target6:0:0/6:0:0:0";
const std::string kFirewire =
    "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0/fw1/fw1.0/host7/target7:0:0/7:0:0:0";
// The one path here with a non-zero last number: 8:0:0:1 must give lun 1.
const std::string kSas =
    "/sys/devices/pci0000:00/0000:00:02.0/0000:01:00.0/host8/port-8:0/end_device-8:0/"
    "target8:0:0/8:0:0:1";

// Rights of this process per node and mode, for both the scan's check and the
// opener; anything not listed is allowed.
class FakeRights {
 public:
  // Keeps a reference, so the FakeSysfs must outlive this object.
  explicit FakeRights(const FakeSysfs& sysfs) : sysfs_(sysfs) {}
  void Deny(const std::string& node, bool writable, int error) {
    // Keys are host paths, because the drive host passes paths below the fake root to the check
    // and the opener. Writing and reading are denied separately.
    denied_[{sysfs_.Host(node), writable}] = error;
  }
  // The node passes the check for writing, but opening it for writing falls
  // back to reading only (refused with `error`), as the SG_IO backend does.
  void OpenOnlyForReading(const std::string& node, int error) {
    readOnly_[sysfs_.Host(node)] = error;
  }
  // Returns 0 when access is allowed, otherwise the errno value to report.
  int Check(const std::string& hostNode, bool writable) const {
    const auto it = denied_.find({hostNode, writable});
    return it == denied_.end() ? 0 : it->second;
  }
  // Both callbacks capture this object, so it must stay in place for as long as a host built from
  // these options is used.
  LinuxDriveHostOptions Options() {
    LinuxDriveHostOptions options;
    options.root = sysfs_.root();
    options.accessCheck = [this](const std::string& node, bool w) { return Check(node, w); };
    options.opener = [this](const std::string& node, bool w) {
      // The attempt is logged before its outcome is known, so refused opens show up too. Cutting
      // off the root turns a host path into "/dev/sg0 rw" wherever the fake tree lies.
      opened.push_back(node.substr(sysfs_.root().size()) + (w ? " rw" : " ro"));
      NodeOpenResult result;
      result.error = Check(node, w);
      if (result.error == 0) result.transport = std::make_unique<NamedTransport>(node);
      const auto readOnly = readOnly_.find(node);
      // writeError goes with a successful open: the transport exists, but for reading only. A node
      // that was denied outright carries just the error, and an open for reading never sets
      // writeError.
      if (w && result.transport && readOnly != readOnly_.end()) result.writeError = readOnly->second;
      return result;
    };
    return options;
  }
  std::vector<std::string> opened;  // "/dev/sg0 rw", in order

 private:
  const FakeSysfs& sysfs_;
  std::map<std::pair<std::string, bool>, int> denied_;
  std::map<std::string, int> readOnly_;
};

TEST(LinuxDriveHostTest, ListsOpticalDrivesInNumericOrder) {
  FakeSysfs sysfs;
  // Added out of order on purpose. Sorting by name would put sr10 before sr2, so the expected
  // order 0, 1, 2, 10 needs a comparison by number.
  for (int n : {10, 2, 0, 1}) {
    sysfs.AddDrive(n, "/sys/devices/pci0000:00/0000:00:03.0/virtio0/host0/target0:0:" +
                          std::to_string(n) + "/0:0:" + std::to_string(n) + ":0");
  }
  // None of these four may be listed: a drive's name is "sr" followed by digits, so a bare "sr"
  // and "srx1" fail as well as the other device kinds.
  sysfs.Dir("/sys/class/block/sda");
  sysfs.Dir("/sys/class/block/sr");
  sysfs.Dir("/sys/class/block/srx1");
  sysfs.Dir("/sys/class/block/loop0");

  FakeRights rights(sysfs);
  const auto drives = LinuxDriveHost(rights.Options()).Scan();
  ASSERT_EQ(drives.size(), 4u);
  const std::uint32_t numbers[] = {0, 1, 2, 10};
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].rootPath, "/dev/sr" + std::to_string(numbers[i]));
    EXPECT_EQ(drives[i].deviceNumber, numbers[i]);
    EXPECT_EQ(drives[i].address.target, static_cast<std::int16_t>(numbers[i]));
  }
  EXPECT_EQ(drives[0].vendor, "QEMU");
  EXPECT_EQ(drives[0].model, "QEMU DVD-ROM");
  EXPECT_EQ(drives[0].revision, "2.5+");
}

TEST(LinuxDriveHostTest, ReadsAddressBusAndUsbPlaceFromTheDevicePath) {
  FakeSysfs sysfs;
  const std::string sataPort = "/sys/devices/pci0000:00/0000:00:1f.2/ata3";
  const std::string idePort = "/sys/devices/pci0000:00/0000:00:01.1/ata2";
  // Both drives hang below an ataN port, so that alone does not tell SATA from parallel ATA. The
  // port with a real link speed is expected as Sata, the one reading "<unknown>" as Atapi.
  sysfs.File(sataPort + "/link3/ata_link/link3/sata_spd", "1.5 Gbps");
  sysfs.File(idePort + "/link2/ata_link/link2/sata_spd", "<unknown>");
  sysfs.File(kFirewire + "/ieee1394_id", "0x0001234567890abc:0:0");
  const std::string xhci = "/sys/devices/pci0000:00/0000:00:14.0";
  sysfs.AddUsbDevice(xhci + "/usb1", true);
  sysfs.AddUsbDevice(xhci + "/usb2", true);
  sysfs.AddUsbDevice(xhci + "/usb2/2-1", true);
  sysfs.AddUsbDevice(xhci + "/usb2/2-1/2-1.4", false);

  // A usbLocation of -1 means the drive has no USB position. Otherwise the top byte is the
  // controller, the next the hub and the next the port, so 0x01020400 is controller 1, hub 2, port
  // 4. The last case has no SCSI address in its path and must get port -1 and an unknown bus.
  const struct {
    std::string device;
    StorageBusType bus;
    HostAddress address;
    std::int32_t usbLocation;
  } cases[] = {
      {kSata, StorageBusType::Sata, {2, 0, 0, 0}, -1},
      {kIde, StorageBusType::Atapi, {1, 0, 1, 0}, -1},
      {kVirtio, StorageBusType::Scsi, {0, 0, 3, 0}, -1},
      // the controller's root hub (usb1 and its USB 3 twin usb2: 1), then hub
      // 2-1 (2): port 4 there.
      {kUsb, StorageBusType::Usb, {6, 0, 0, 0}, 0x01020400},
      {kFirewire, StorageBusType::Ieee1394, {7, 0, 0, 0}, -1},
      {kSas, StorageBusType::Sas, {8, 0, 0, 1}, -1},
      {"/sys/devices/platform/odd/cdrom", StorageBusType::Unknown, {-1, 0, 0, 0}, -1},
  };
  // The case index becomes the srN number. As Scan returns drives in numeric order, drives[i]
  // belongs to cases[i].
  for (std::size_t i = 0; i < std::size(cases); ++i)
    sysfs.AddDrive(static_cast<int>(i), cases[i].device);

  FakeRights rights(sysfs);
  const auto drives = LinuxDriveHost(rights.Options()).Scan();
  ASSERT_EQ(drives.size(), std::size(cases));
  for (std::size_t i = 0; i < drives.size(); ++i) {
    SCOPED_TRACE(cases[i].device);
    EXPECT_EQ(drives[i].systemPath, cases[i].device);
    EXPECT_EQ(drives[i].busType, cases[i].bus);
    EXPECT_EQ(drives[i].address, cases[i].address);
    EXPECT_EQ(drives[i].usbLocation, cases[i].usbLocation);
  }
}

TEST(LinuxDriveHostTest, UsbPlaceGivesTheOrderingKeyOfControllerHubAndPort) {
  FakeSysfs sysfs;
  const std::string first = "/sys/devices/pci0000:00/0000:00:14.0";
  const std::string second = "/sys/devices/pci0000:00/0000:00:1d.0";
  // A controller without a drive still counts, which makes the drive's own controller number 2.
  sysfs.AddUsbDevice(first + "/usb1", true);
  sysfs.AddUsbDevice(second + "/usb2", true);
  sysfs.AddUsbDevice(second + "/usb2/2-1", true);
  sysfs.AddUsbDevice(second + "/usb2/2-1/2-1.2", true);
  // Hubs are numbered from the root hub within their controller: usb2 is 1, 2-1 is 2 and 2-1.2 is
  // 3. The drive is on port 4 of the last one.
  sysfs.AddUsbDevice(second + "/usb2/2-1/2-1.2/2-1.2.4", false);
  sysfs.AddDrive(0, second + "/usb2/2-1/2-1.2/2-1.2.4/2-1.2.4:1.0/host5/target5:0:0/5:0:0:0", 0);

  FakeRights rights(sysfs);
  const auto drives = LinuxDriveHost(rights.Options()).Scan();
  ASSERT_EQ(drives.size(), 1u);
  // Unpacks the position into the fields of a HostAddress, so that USB drives can be ordered by
  // the same key as the others.
  const UsbPlace place = UnpackUsbPosition(drives[0].usbLocation);
  const HostAddress address{static_cast<std::int16_t>(place.controller),
                            static_cast<std::int16_t>(place.hub),
                            static_cast<std::int16_t>(place.port), 0};
  EXPECT_EQ(address, (HostAddress{2, 3, 4, 0}));
  EXPECT_EQ(address.SortKey(), 2 * 4096 + 3 * 256 + 4 * 16);  // 9024
}

// Who may open what decides the node commands go through, and what the user is told.
TEST(LinuxDriveHostTest, ChoosesTheCommandNodeAndExplainsWhatIsMissing) {
  // The cases go down in order of preference: the generic node for writing, the block node for
  // writing, the block node for reading, then nothing. Just the first gives Full access. When both
  // nodes are refused the generic one is still named as the command node, and when no generic node
  // exists the block node is named even if it is missing.
  const struct {
    const char* name;
    bool withSg;
    std::vector<std::pair<std::string, bool>> denied;  // node, writable
    bool removeBlockNode;
    HostAccess access;
    const char* node;
    const char* reasonHas;
    const char* fixHas;
  } cases[] = {
      {"generic node usable", true, {}, false, HostAccess::Full, "/dev/sg4", "", ""},
      {"sg not loaded",
       false,
       {},
       false,
       HostAccess::Limited,
       "/dev/sr0",
       "(sg) is not loaded",
       "modprobe sg"},
      {"generic node refused",
       true,
       {{"/dev/sg4", true}},
       false,
       HostAccess::Limited,
       "/dev/sr0",
       "no permission to open /dev/sg4",
       "setfacl -m u:$USER:rw /dev/sg4"},
      {"block node read-only",
       true,
       {{"/dev/sg4", true}, {"/dev/sr0", true}},
       false,
       HostAccess::Limited,
       "/dev/sr0",
       "opens only for reading",
       "/dev/sg4"},
      {"nothing allowed",
       true,
       {{"/dev/sg4", true}, {"/dev/sr0", true}, {"/dev/sr0", false}},
       false,
       HostAccess::Unavailable,
       "/dev/sg4",
       "no permission to open /dev/sg4 or /dev/sr0",
       "setfacl -m u:$USER:rw /dev/sg4 /dev/sr0"},
      {"no node at all",
       false,
       {},
       true,
       HostAccess::Unavailable,
       "/dev/sr0",
       "does not exist",
       "udev"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs sysfs;
    // The third argument is the number of the sg node, and -1 creates the drive without one.
    sysfs.AddDrive(0, kSata, c.withSg ? 4 : -1);
    // Removes just the device node. The sysfs entry stays, so the drive must still be listed, with
    // an explanation.
    if (c.removeBlockNode) std::filesystem::remove(sysfs.Host("/dev/sr0"));
    FakeRights rights(sysfs);
    for (const auto& [node, writable] : c.denied) rights.Deny(node, writable, EACCES);
    const auto drives = LinuxDriveHost(rights.Options()).Scan();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].access, c.access);
    EXPECT_EQ(drives[0].commandNode, c.node);
    // Holds in both directions: full access carries no problem, and anything less must carry one.
    EXPECT_EQ(drives[0].problem.empty(), c.access == HostAccess::Full);
    EXPECT_NE(drives[0].problem.reason.find(c.reasonHas), std::string::npos)
        << drives[0].problem.reason;
    EXPECT_NE(drives[0].problem.fix.find(c.fixHas), std::string::npos) << drives[0].problem.fix;
  }
}

TEST(LinuxDriveHostTest, OpenTriesTheGenericNodeThenTheBlockNode) {
  FakeSysfs sysfs;
  sysfs.AddDrive(0, kSata, 0);
  sysfs.AddDrive(1, kIde, 1);
  FakeRights rights(sysfs);
  // Denies writing on both nodes of the second drive but leaves reading allowed, so one way to
  // open it remains.
  rights.Deny("/dev/sg1", true, EACCES);
  rights.Deny("/dev/sr1", true, EACCES);
  LinuxDriveHost host(rights.Options());

  auto full = host.Open("/dev/sr0");
  ASSERT_TRUE(full);
  EXPECT_EQ(full.access, HostAccess::Full);
  EXPECT_EQ(full.transport->Describe(), sysfs.Host("/dev/sg0"));

  auto limited = host.Open("/dev/sr1");
  // Limited access still yields a usable transport, so the result tests true although it also
  // carries a problem.
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited.access, HostAccess::Limited);
  EXPECT_EQ(limited.transport->Describe(), sysfs.Host("/dev/sr1"));
  EXPECT_NE(limited.problem.reason.find("refuses vendor commands"), std::string::npos);
  // The log proves the order. sr0 is not touched once sg0 has opened. For the second drive, sg1 is
  // not retried for reading; the block node is tried for writing and then for reading.
  EXPECT_EQ(rights.opened,
            (std::vector<std::string>{"/dev/sg0 rw", "/dev/sg1 rw", "/dev/sr1 rw", "/dev/sr1 ro"}));
}

// A generic node opened for reading only passes no vendor command: the
// access is limited, and the user learns why and what to do.
TEST(LinuxDriveHostTest, AGenericNodeOpenedOnlyForReadingGivesLimitedAccess) {
  // The reason is compared in full because it contains the system's text for the errno value. The
  // fix depends on that value: EACCES leads to a setfacl command, EROFS to a question about how
  // /dev is mounted.
  const struct {
    const char* name;
    int writeError;
    const char* reason;
    const char* fixHas;
  } cases[] = {
      {"no permission to write", EACCES,
       "/dev/sg4 opens only for reading (opening it for writing gave: Permission denied): the "
       "kernel refuses vendor commands (erase, label burn) and commands that write on a node "
       "opened for reading only",
       "setfacl -m u:$USER:rw /dev/sg4"},
      {"read-only file system", EROFS,
       "/dev/sg4 opens only for reading (opening it for writing gave: Read-only file system): the "
       "kernel refuses vendor commands (erase, label burn) and commands that write on a node "
       "opened for reading only",
       "is /dev mounted read-only?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSysfs sysfs;
    sysfs.AddDrive(0, kSata, 4);
    FakeRights rights(sysfs);
    rights.OpenOnlyForReading("/dev/sg4", c.writeError);
    auto opened = LinuxDriveHost(rights.Options()).Open("/dev/sr0");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.transport->Describe(), sysfs.Host("/dev/sg4"));
    EXPECT_EQ(opened.access, HostAccess::Limited);
    EXPECT_EQ(opened.problem.reason, c.reason);
    EXPECT_NE(opened.problem.fix.find(c.fixHas), std::string::npos) << opened.problem.fix;
    // One entry means the read-only transport was kept: the host neither opened the node again nor
    // went on to /dev/sr0.
    EXPECT_EQ(rights.opened, std::vector<std::string>{"/dev/sg4 rw"});
  }
}

TEST(LinuxDriveHostTest, OpenFailuresSayWhyAndWhatToDo) {
  FakeSysfs sysfs;
  sysfs.AddDrive(0, kSata, 0);
  FakeRights rights(sysfs);
  // An error of 0 leaves that node openable, so the last three cases must fail because of the name
  // they pass, not because of rights.
  const struct {
    const char* name;
    std::string rootPath;
    int sgError;
    int blockError;
    const char* reasonHas;
  } cases[] = {
      {"busy", "/dev/sr0", EBUSY, EBUSY, "in use by another program"},
      {"gone", "/dev/sr0", ENODEV, ENXIO, "does not exist"},
      {"other", "/dev/sr0", EIO, EIO, "cannot open /dev/sg0"},
      {"unknown drive", "/dev/sr5", 0, 0, "no optical drive /dev/sr5"},
      {"not a drive node", "/dev/sda", 0, 0, "is not an optical drive"},
      {"traversal", "/dev/sr0/../sda", 0, 0, "is not an optical drive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRights local(sysfs);
    if (c.sgError) local.Deny("/dev/sg0", true, c.sgError);
    // Only writing is denied, so a second try for reading would succeed. Open must fail all the
    // same: unlike EACCES, errors such as EBUSY, ENXIO or EIO do not lead to a read-only attempt.
    if (c.blockError) local.Deny("/dev/sr0", true, c.blockError);
    const auto result = LinuxDriveHost(local.Options()).Open(c.rootPath);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.access, HostAccess::Unavailable);
    EXPECT_NE(result.problem.reason.find(c.reasonHas), std::string::npos) << result.problem.reason;
    EXPECT_FALSE(result.problem.fix.empty());
  }

  // With no opener set, Open has to refuse with a reason instead of calling an empty function.
  LinuxDriveHostOptions noBackend;
  noBackend.root = sysfs.root();
  const auto result = LinuxDriveHost(noBackend).Open("/dev/sr0");
  EXPECT_FALSE(result);
  EXPECT_NE(result.problem.reason.find("cannot send commands"), std::string::npos);
}

TEST(LinuxDriveHostTest, OddTreesFallBackCleanly) {
  FakeSysfs sysfs;
  // sr0: its device link leads nowhere; sr1: a legacy "generic" link instead of
  // scsi_generic; sr2: a directory where the class link should be.
  sysfs.Link("/sys/class/block/sr0", "/sys/devices/gone/block/sr0");
  sysfs.File("/dev/sr0", "");
  // Created without an sg number, so the legacy link added below is the only way from this drive
  // to sg9.
  sysfs.AddDrive(1, kVirtio);
  sysfs.Dir("/sys/class/scsi_generic/sg9");
  sysfs.Link(kVirtio + "/generic", "/sys/class/scsi_generic/sg9");
  sysfs.File("/dev/sg9", "");
  sysfs.Dir("/sys/class/block/sr2");

  FakeRights rights(sysfs);
  const auto drives = LinuxDriveHost(rights.Options()).Scan();
  // An entry that cannot be resolved is kept with default values and does not end the scan: sr0
  // has port -1, an unknown bus and an empty system path.
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].address.port, -1);
  EXPECT_EQ(drives[0].busType, StorageBusType::Unknown);
  EXPECT_TRUE(drives[0].systemPath.empty());
  EXPECT_EQ(drives[1].commandNode, "/dev/sg9");
  // Nothing creates a /dev/sr2 node in this tree, so the entry is listed but cannot be used.
  EXPECT_EQ(drives[2].access, HostAccess::Unavailable);

  LinuxDriveHostOptions missing;
  // A root that does not exist gives an empty list, not an exception.
  missing.root = sysfs.root() + "/no-such-root";
  EXPECT_TRUE(LinuxDriveHost(missing).Scan().empty());
}

}  // namespace
}  // namespace corvantis
