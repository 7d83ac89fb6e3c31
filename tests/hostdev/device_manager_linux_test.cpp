/*
 * Each fixture test writes a small sysfs tree to disk, points a TDevMgr at its root and compares
 * the drive records and trace files of a scan with what that tree should give. The tree must be
 * complete before ScanCdRomDevices runs, and the records are read after it. A record holds the
 * drive's own values, the ranges of its controller and a linked list of parent nodes up to the PCI
 * root. Records are ordered by SCSI address, so an index in GetRegData follows the address and not
 * the sr number. The last test needs no tree and checks the environment variables behind the
 * default trace folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostdev/device_manager.h"
#include "support/fake_device_tree.h"

namespace corvantis {
namespace {

using testing::FakeDeviceTree;
using testing::FakeSysfs;

// Resource lines: start, end, flags (0x100 port, 0x200 memory).
const std::vector<std::string> kXhciResource = {
    "0x00000000a1100000 0x00000000a110ffff 0x0000000000140204",
    "0x0000000000000000 0x0000000000000000 0x0000000000000000"};

// Paths inside the fake tree, without its root. They can be compared with an InstanceId or
// extended to reach a file below the controller.
constexpr const char* kPiix = FakeDeviceTree::kPiix;
constexpr const char* kAhci = FakeDeviceTree::kAhci;

// Builds no controller by itself: a test calls one of the Build helpers, or adds nodes to the tree
// directly, and then makes a manager.
class DeviceManagerLinuxTest : public ::testing::Test {
 protected:
  // The block class folder exists from the start, so a scan of a tree without drives succeeds with
  // no records. Without this folder the scan itself returns false.
  DeviceManagerLinuxTest() : tree(sysfs) { sysfs.Dir("/sys/class/block"); }

  // QEMU's PC: PIIX3 IDE, a drive as master of each channel.
  void BuildPiix(bool withResource = true, const std::string& classCode = "0x010180",
                 const std::vector<std::string>& resource = FakeDeviceTree::PiixCompatResource()) {
    // Without resource lines the controller is still added, but its ranges can then come only from
    // the class code.
    tree.AddPiix(classCode, withResource ? std::optional(resource) : std::nullopt);
    // sr0 goes on the first channel and sr1 on the second; the tests see them as UIAddress 0 and
    // 1.
    tree.AddPiixDrive(0, 0, 0, 0);
    tree.AddPiixDrive(1, 1, 0, 1);
  }

  // QEMU's q35: ICH9 AHCI, a drive on port 1.
  void BuildAhci(bool withResource = true) {
    tree.AddAhci(withResource);
    tree.AddAhciDrive(0, 1, 0);
  }

  // virtio-scsi adapter with drives at the given "C:T:L" addresses of host 2.
  void BuildVirtio(const std::vector<std::string>& addresses) {
    tree.AddVirtioScsi(2);
    // The position in the list becomes the sr number: {"0:5:0", "0:1:0"} makes sr0 with target 5
    // and sr1 with target 1. Tests of the sort order rely on this.
    int n = 0;
    for (const auto& a : addresses) tree.AddVirtioDrive(n++, 2, a);
  }

  // Follows the next pointers from the drive's nearest parent outwards, so the SCSI target comes
  // first and the PCI root last. A record without parents gives an empty list.
  static std::vector<std::string> Chain(const RegData& record) {
    std::vector<std::string> names;
    for (const DevNodeInfo* node = record.Parents.get(); node; node = node->next.get()) {
      names.push_back(node->Location);
    }
    return names;
  }

  // Returns the first node with exactly this Location, or null if the chain has none. The record
  // keeps ownership, so the pointer must not outlive the manager's records.
  static const DevNodeInfo* NodeNamed(const RegData& record, const std::string& name) {
    for (const DevNodeInfo* node = record.Parents.get(); node; node = node->next.get()) {
      if (node->Location == name) return node;
    }
    return nullptr;
  }

  // Makes a new manager over the same tree and trace folder. Its constructor starts the trace
  // files again, so a test that reads a trace must do so before making another manager.
  TDevMgr Manager() { return TDevMgr(DeviceManagerOptions{sysfs.root(), trace}); }

  // The order of these three members matters: tree and trace are both initialized from sysfs, and
  // members are constructed in the order of declaration.
  FakeSysfs sysfs;
  FakeDeviceTree tree;
  // A real path on the host, inside the fake root, so trace files stay within the test's own
  // folder.
  std::string trace = sysfs.Host("/state");
};

// With class code 0x010180 bits 0 and 2 of the last byte are clear, which puts both channels in
// compatibility mode. The ports are then the fixed legacy ones: 1F0 and 3F6 for the first channel,
// 170 and 376 for the second.
TEST_F(DeviceManagerLinuxTest, PiixInCompatibilityModeGivesTheLegacyChannelsAndTheirModes) {
  BuildPiix();
  TDevMgr manager(DeviceManagerOptions{sysfs.root(), trace});
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 2);
  const RegData& primary = manager.GetRegData()[0];
  const RegData& secondary = manager.GetRegData()[1];

  EXPECT_EQ(primary.DevicePath, "/dev/sr0");
  EXPECT_EQ(primary.Description, "QEMU QEMU DVD-ROM");
  EXPECT_EQ(primary.Enumerator, "IDE");
  EXPECT_TRUE(primary.OnIdeChannel);
  EXPECT_EQ(primary.Driver, "sr");
  EXPECT_EQ(primary.Service, "sr_mod");
  EXPECT_EQ(primary.BusType, 2);  // ATAPI
  // Sysfs gives this limit in KiB and the record holds bytes: 512 x 1024 = 524288.
  EXPECT_EQ(primary.MaxTransferLength, 524288u);
  EXPECT_TRUE(primary.ScsiAddressKnown);
  EXPECT_EQ(primary.ScsiAddress.Length, 8u);
  EXPECT_EQ(Chain(primary), (std::vector<std::string>{"target0:0:0", "host0", "ata1",
                                                      "0000:00:01.1", "pci0000:00"}));
  const DevNodeInfo* controller = NodeNamed(primary, "0000:00:01.1");
  // Stops the test here if the node is missing, because the lines below dereference the pointer.
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->VendorId, 0x8086);
  EXPECT_EQ(controller->ProductId, 0x7010);
  EXPECT_EQ(controller->Description, "IDE interface");
  EXPECT_EQ(controller->Driver, "ata_piix");
  EXPECT_EQ(controller->Subsystem, "pci");
  EXPECT_EQ(controller->InstanceId, kPiix);
  EXPECT_TRUE(controller->BusNumberValid && controller->DeviceNumberValid &&
              controller->FunctionNumberValid);
  // The three numbers match the PCI address 0000:00:01.1, which reads domain, bus, device and
  // function in hexadecimal.
  EXPECT_EQ(controller->BusNumber, 0);
  EXPECT_EQ(controller->DeviceNumber, 1);
  EXPECT_EQ(controller->FunctionNumber, 1);
  EXPECT_EQ(NodeNamed(primary, "host0")->Description, "SCSI host (ata_piix)");

  EXPECT_EQ(primary.UIAddress, 0u);
  EXPECT_TRUE(primary.IoRangesValid);
  EXPECT_EQ(primary.RangeCount, 2u);
  EXPECT_EQ(primary.CommandBase, 0x1F0u);
  // Lengths count both ends: 1F0 to 1F7 is 8 ports, and the control block at 3F6 is a single port.
  EXPECT_EQ(primary.CommandLength, 8u);
  EXPECT_EQ(primary.ControlBase, 0x3F6u);
  EXPECT_EQ(primary.ControlLength, 1u);
  EXPECT_FALSE(primary.HasMemoryRanges);
  EXPECT_TRUE(primary.UINumberValid);  // a legacy command block
  EXPECT_EQ(primary.UINumber, 0);

  EXPECT_EQ(secondary.DevicePath, "/dev/sr1");
  // The same controller serves both drives, so the channel number has to select the second pair of
  // port blocks here.
  EXPECT_EQ(secondary.UIAddress, 1u);
  EXPECT_EQ(secondary.CommandBase, 0x170u);
  EXPECT_EQ(secondary.ControlBase, 0x376u);
  EXPECT_EQ(secondary.ControlLength, 1u);

  // Multi-word DMA 2 is bit 10, PIO 4 bit 4.
  EXPECT_EQ(primary.TimingMode, (std::array<std::uint32_t, 3>{0x400, 0x400, 0x10}));
}

// The first two resource lines belong to the primary channel and the next two to the secondary.
// The fifth, C020 to C02F, is 16 ports long, so it fits neither a command block nor a control
// block and must not shift the pairs.
TEST_F(DeviceManagerLinuxTest, NativeModeIdeTakesEachChannelsPortsFromTheResourceFile) {
  // Both channels native: command blocks of 8 ports, control blocks of 4.
  BuildPiix(true, "0x01018f",
            {"0x000000000000c000 0x000000000000c007 0x0000000000040101",
             "0x000000000000c008 0x000000000000c00b 0x0000000000040101",
             "0x000000000000c010 0x000000000000c017 0x0000000000040101",
             "0x000000000000c018 0x000000000000c01b 0x0000000000040101",
             "0x000000000000c020 0x000000000000c02f 0x0000000000040101"});
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 2);
  const RegData& primary = manager.GetRegData()[0];
  const RegData& secondary = manager.GetRegData()[1];
  EXPECT_EQ(primary.CommandBase, 0xC000u);
  EXPECT_EQ(primary.ControlBase, 0xC008u);
  EXPECT_EQ(primary.ControlLength, 4u);
  EXPECT_EQ(secondary.CommandBase, 0xC010u);
  EXPECT_EQ(secondary.CommandLength, 8u);
  EXPECT_EQ(secondary.ControlBase, 0xC018u);
  EXPECT_EQ(secondary.ControlLength, 4u);
  EXPECT_FALSE(secondary.UINumberValid);  // not a legacy command block
}

TEST_F(DeviceManagerLinuxTest, PciNamesFromTheSystemsIdDatabase) {
  BuildPiix();
  // The adapter is host 2, behind the two IDE hosts 0 and 1, so its drive sorts last and is record
  // 2.
  tree.AddVirtioScsi(2);
  tree.AddVirtioDrive(2, 2, "0:0:0");
  // Indentation carries the meaning: a vendor starts at column 0, a device has one tab and a
  // subsystem two. Two lines are traps: the 7010 with two tabs under device 7000, and the 1004
  // under vendor 8087. A lookup that ignored the depth or ran on into the next vendor would return
  // those texts.
  sysfs.File("/usr/share/misc/pci.ids",
             "# PCI ID database\n"
             "1af4  Red Hat, Inc.\n"
             "\t1000  Virtio network device\n"
             "8086  Intel Corporation\n"
             "\t7000  82371SB PIIX3 ISA [Natoma/Triton II]\n"
             "\t\t7010 0001  not a device line\n"
             "\t7010  82371SB PIIX3 IDE [Natoma/Triton II]\n"
             "8087  Intel Corp.\n"
             "\t1004  not the virtio device\n");
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 3);
  // The class name comes first, then a colon, then the vendor and device names. Without a database
  // the same node is just "IDE interface".
  EXPECT_EQ(NodeNamed(manager.GetRegData()[0], "0000:00:01.1")->Description,
            "IDE interface: Intel Corporation 82371SB PIIX3 IDE [Natoma/Triton II]");
  // A vendor the database knows without the device.
  EXPECT_EQ(NodeNamed(manager.GetRegData()[2], "0000:00:02.0")->Description,
            "SCSI storage controller: Red Hat, Inc.");
}

// An AHCI controller is reached through memory, so the drive has a memory range and no command
// block, yet its enumerator is still "IDE".
TEST_F(DeviceManagerLinuxTest, AhciGivesItsMemoryRangeAndUltraDma) {
  BuildAhci();
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 1);
  const RegData& drive = manager.GetRegData()[0];
  EXPECT_EQ(drive.BusType, 11);  // SATA
  EXPECT_EQ(drive.Enumerator, "IDE");
  // 32767 KiB x 1024 = 33553408 bytes.
  EXPECT_EQ(drive.MaxTransferLength, 33553408u);
  const DevNodeInfo* controller = NodeNamed(drive, "0000:00:1f.2");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->VendorId, 0x8086);
  EXPECT_EQ(controller->ProductId, 0x2922);
  EXPECT_EQ(controller->Description, "SATA controller");
  // The address 0000:00:1f.2 is hexadecimal, so device 1f is 31 in decimal.
  EXPECT_EQ(controller->DeviceNumber, 0x1F);
  EXPECT_EQ(controller->FunctionNumber, 2);
  // The 32-byte index/data ports are no command block.
  EXPECT_FALSE(drive.IoRangesValid);
  EXPECT_TRUE(drive.HasMemoryRanges);
  ASSERT_EQ(drive.MemoryRangeCount, 1u);
  EXPECT_EQ(drive.MemoryRanges[0], (AddressRange{0xFEA1A000, 0x1000}));
  // A UI number is given only with a legacy command block, and this drive has no command block at
  // all.
  EXPECT_FALSE(drive.UINumberValid);
  // Ultra DMA 5 is bit 16.
  EXPECT_EQ(drive.TimingMode, (std::array<std::uint32_t, 3>{0x10000, 0x10000, 0x10}));
}

TEST_F(DeviceManagerLinuxTest, VirtioScsiGivesItsMemoryRangesAndNoModes) {
  BuildVirtio({"0:3:0"});
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 1);
  const RegData& drive = manager.GetRegData()[0];
  EXPECT_EQ(drive.Enumerator, "SCSI");
  EXPECT_FALSE(drive.OnIdeChannel);
  EXPECT_EQ(drive.BusType, 1);
  // Host 2 supplies the port number, and "0:3:0" supplies path 0, target 3 and LUN 0. The target's
  // name, target2:0:3, repeats the first three.
  EXPECT_EQ(drive.ScsiAddress.PortNumber, 2);
  EXPECT_EQ(drive.ScsiAddress.PathId, 0);
  EXPECT_EQ(drive.ScsiAddress.TargetId, 3);
  EXPECT_EQ(drive.ScsiAddress.Lun, 0);
  // The virtio device sits between the SCSI host and the PCI function. The driver is therefore
  // checked on virtio0, but the product ID and class name on the PCI node above it.
  EXPECT_EQ(Chain(drive), (std::vector<std::string>{"target2:0:3", "host2", "virtio0",
                                                    "0000:00:02.0", "pci0000:00"}));
  EXPECT_EQ(NodeNamed(drive, "virtio0")->Driver, "virtio_scsi");
  EXPECT_EQ(NodeNamed(drive, "0000:00:02.0")->ProductId, 0x1004);
  EXPECT_EQ(NodeNamed(drive, "0000:00:02.0")->Description, "SCSI storage controller");
  // The 64-byte port range is skipped; the ROM (line 7) is not the device's.
  EXPECT_FALSE(drive.IoRangesValid);
  ASSERT_EQ(drive.MemoryRangeCount, 2u);
  // An AddressRange is a base and a length, not a base and an end.
  EXPECT_EQ(drive.MemoryRanges[0], (AddressRange{0xFEBD1000, 0x1000}));
  EXPECT_EQ(drive.MemoryRanges[1], (AddressRange{0xFE000000, 0x4000}));
  EXPECT_EQ(drive.TimingMode, (std::array<std::uint32_t, 3>{0, 0, 0}));
}

// The chain runs from the SCSI target through the USB interface, the bridge, the hub and the root
// hub to the PCI host controller. The IDs sit on the USB device node, while driver and module
// belong to the interface below it, so the two are checked on different nodes.
TEST_F(DeviceManagerLinuxTest, UsbDriveBehindAHubTakesItsIdsFromTheUsbDevice) {
  const std::string xhci = "/sys/devices/pci0000:00/0000:00:14.0";
  tree.AddPci(xhci, "0x8086", "0xa36d", "0x0c0330", kXhciResource);
  tree.Bind(xhci, "pci", "xhci_hcd", "xhci_pci");
  tree.AddUsb(xhci + "/usb1", "1d6b", "0002", "Linux 6.1.0-18-amd64 xhci-hcd",
              "xHCI Host Controller", true);
  tree.AddUsb(xhci + "/usb1/1-2", "05e3", "0608", "", "USB2.0 Hub", true);
  const std::string bridge = xhci + "/usb1/1-2/1-2.4";
  tree.AddUsb(bridge, "13fd", "0840", "Generic", "External", false);
  sysfs.File(bridge + "/1-2.4:1.0/bInterfaceClass", "08");
  tree.Bind(bridge + "/1-2.4:1.0", "usb", "usb-storage", "usb_storage");
  tree.AddScsiHost(bridge + "/1-2.4:1.0/host6", "usb-storage");
  // The last argument is the transfer limit in KiB: 120 x 1024 gives the 122880 bytes expected at
  // the end.
  tree.AddCdRom(0, bridge + "/1-2.4:1.0/host6/target6:0:0/6:0:0:0", 120);

  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 1);
  const RegData& drive = manager.GetRegData()[0];
  EXPECT_EQ(drive.BusType, 7);
  EXPECT_EQ(drive.Enumerator, "USBSTOR");
  EXPECT_FALSE(drive.OnIdeChannel);
  EXPECT_EQ(Chain(drive), (std::vector<std::string>{"target6:0:0", "host6", "1-2.4:1.0", "1-2.4",
                                                    "1-2", "usb1", "0000:00:14.0", "pci0000:00"}));
  // The bridge and the hub both have USB IDs, so each is looked up by name to show that neither
  // takes the other's values.
  const DevNodeInfo* device = NodeNamed(drive, "1-2.4");
  EXPECT_EQ(device->VendorId, 0x13FD);
  EXPECT_EQ(device->ProductId, 0x0840);
  EXPECT_EQ(device->Description, "Generic External");
  // Device numbers of this kind come with PCI nodes; a USB node such as 1-2.4 leaves the flag off.
  EXPECT_FALSE(device->DeviceNumberValid);
  const DevNodeInfo* hub = NodeNamed(drive, "1-2");
  EXPECT_EQ(hub->VendorId, 0x05E3);
  EXPECT_EQ(hub->ProductId, 0x0608);
  EXPECT_EQ(hub->Description, "USB2.0 Hub");
  EXPECT_EQ(NodeNamed(drive, "1-2.4:1.0")->Driver, "usb-storage");
  EXPECT_EQ(NodeNamed(drive, "1-2.4:1.0")->Service, "usb_storage");
  EXPECT_EQ(NodeNamed(drive, "0000:00:14.0")->Description, "USB controller");
  // The host controller's registers.
  ASSERT_EQ(drive.MemoryRangeCount, 1u);
  // a1100000 to a110ffff, both ends included, is 0x10000 bytes. The second resource line is all
  // zeros and adds no range.
  EXPECT_EQ(drive.MemoryRanges[0], (AddressRange{0xA1100000, 0x10000}));
  EXPECT_EQ(drive.MaxTransferLength, 122880u);
}

// The key is port x 4096 + path x 256 + target x 16 + LUN. sr2 has 8192 + 16 = 8208 and comes
// first; sr0 and sr1 both have 8448, and for such a tie the later one, sr1, goes ahead of sr0.
TEST_F(DeviceManagerLinuxTest, EqualKeysPutTheLaterDriveFirst) {
  // 0:16:0 and 1:0:0 both have key 2 x 4096 + 256.
  BuildVirtio({"0:16:0", "1:0:0", "0:1:0"});
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  std::vector<std::string> order;
  for (const auto& record : manager.Records()) order.push_back(record.DevicePath);
  EXPECT_EQ(order, (std::vector<std::string>{"/dev/sr2", "/dev/sr1", "/dev/sr0"}));
}

// sr1 has key 8192 + 16 = 8208 and sr0 has 8192 + 80 = 8272, so the known drives change places
// while the unknown ones keep their order behind them.
TEST_F(DeviceManagerLinuxTest, DrivesWithUnknownAddressesGoLastInTheirOrder) {
  BuildVirtio({"0:5:0", "0:1:0"});  // sr0, sr1
  for (int n : {2, 3}) {
    // Block devices without their SCSI device (gone while the scan runs).
    sysfs.File("/sys/devices/virtual/block/sr" + std::to_string(n) + "/dev",
               "11:" + std::to_string(n));
    sysfs.Link("/sys/class/block/sr" + std::to_string(n),
               "/sys/devices/virtual/block/sr" + std::to_string(n));
  }
  // Unknown in the middle of the enumeration order as well.
  sysfs.File("/sys/devices/virtual/block/sr10/dev", "11:10");
  sysfs.Link("/sys/class/block/sr10", "/sys/devices/virtual/block/sr10");
  // Renames the link itself, which still points to the sr2 folder, so the drive is now listed as
  // sr9. With sr10 this also shows that names are ordered by number: as text, sr10 would come
  // before sr3.
  std::filesystem::rename(sysfs.Host("/sys/class/block/sr2"), sysfs.Host("/sys/class/block/sr9"));

  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  std::vector<std::string> order;
  for (const auto& record : manager.Records()) {
    // The question mark makes the comparison cover the address flag together with the path.
    order.push_back(record.DevicePath + (record.ScsiAddressKnown ? "" : "?"));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/dev/sr1", "/dev/sr0", "/dev/sr3?", "/dev/sr9?",
                                             "/dev/sr10?"}));
  // Index 2 is sr3, the first record without an address. With no SCSI device there is no path to a
  // controller, hence no parents and no ranges.
  const RegData& unknown = manager.GetRegData()[2];
  EXPECT_EQ(unknown.Parents, nullptr);
  EXPECT_FALSE(unknown.IoRangesValid);
  EXPECT_EQ(unknown.DeviceNumber, 3);
}

// One controller without a resource file, with the bases expected for each channel. A command base
// of 0 stands for a channel that has no ranges.
struct MissingResourceCase {
  const char* name;
  const char* classCode;  // empty: the AHCI controller
  std::uint64_t primaryCommand, primaryControl, secondaryCommand, secondaryControl;
};

// Joins the fixture with GetParam, so a parameterized test can use the Build helpers and the
// manager.
class MissingResourceTest : public DeviceManagerLinuxTest,
                            public ::testing::WithParamInterface<MissingResourceCase> {};

// Without a resource file a channel's ports are known only if they are the fixed legacy ones. Bit
// 0 of the class code's last byte makes the primary channel native and bit 2 the secondary: 0x81
// leaves only 170 and 376, 0x84 only 1F0 and 3F6, and 0x8f sets both bits and leaves nothing.
TEST_P(MissingResourceTest, OnlyAChannelInCompatibilityModeHasRanges) {
  const auto& c = GetParam();
  if (std::string(c.classCode).empty()) {
    BuildAhci(false);
  } else {
    BuildPiix(false, c.classCode);
  }
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  const auto records = manager.Records();
  // Indexed like the records: the primary channel's drive is on the lower host and sorts first.
  // The AHCI tree has one drive, so only entry 0 is compared there.
  const std::uint64_t commands[] = {c.primaryCommand, c.secondaryCommand};
  const std::uint64_t controls[] = {c.primaryControl, c.secondaryControl};
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].IoRangesValid, commands[i] != 0);
    EXPECT_EQ(records[i].CommandBase, commands[i]);
    EXPECT_EQ(records[i].CommandLength, commands[i] != 0 ? 8u : 0u);
    EXPECT_EQ(records[i].ControlBase, controls[i]);
    // Tests the command base on purpose, since a control block is kept only together with a
    // command block.
    EXPECT_EQ(records[i].ControlLength, commands[i] != 0 ? 1u : 0u);
    EXPECT_FALSE(records[i].HasMemoryRanges);
  }
}

// The lambda turns the name field into the end of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Controllers, MissingResourceTest,
    ::testing::Values(MissingResourceCase{"compatibility", "0x010180", 0x1F0, 0x3F6, 0x170, 0x376},
                      MissingResourceCase{"native", "0x01018f", 0, 0, 0, 0},
                      MissingResourceCase{"primaryNative", "0x010181", 0, 0, 0x170, 0x376},
                      MissingResourceCase{"secondaryNative", "0x010184", 0x1F0, 0x3F6, 0, 0},
                      MissingResourceCase{"ahci", "", 0, 0, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DeviceManagerLinuxTest, KeepsAtMostSixteenRecords) {
  std::vector<std::string> addresses;
  // Targets 0 to 16 on one path give rising keys, 8192 + 16 x t, so the sorted order equals the sr
  // order and the one over the limit is the last.
  for (int t = 0; t < 17; ++t) addresses.push_back("0:" + std::to_string(t) + ":0");
  BuildVirtio(addresses);
  TDevMgr manager = Manager();
  ASSERT_TRUE(manager.ScanCdRomDevices());
  ASSERT_EQ(manager.GetRegDataCount(), 16);
  // sr16 (target 16) is the one left out.
  EXPECT_EQ(manager.GetRegData()[15].DevicePath, "/dev/sr15");
  manager.ClearRegData();
  EXPECT_EQ(manager.GetRegDataCount(), 0);
}

// Each mode is one bit: PIO 0 to 4 use bits 0 to 4, SW DMA bits 5 to 7, MW DMA bits 8 to 10 and
// UDMA bits 11 to 18. UDMA 6 is thus bit 17, 0x20000. PIO 5 and MW DMA 3 must give 0, because
// plain addition would carry them into the first bit of the next group.
TEST_F(DeviceManagerLinuxTest, TransferModeNames) {
  const struct {
    const char* xfer;
    std::uint32_t mode;
  } cases[] = {
      {"XFER_PIO_SLOW", 0x1},   {"XFER_PIO_0", 0x1},      {"XFER_PIO_4", 0x10},
      {"XFER_PIO_5", 0},        {"XFER_SW_DMA_0", 0x20},  {"XFER_SW_DMA_2", 0x80},
      {"XFER_MW_DMA_0", 0x100}, {"XFER_MW_DMA_3", 0},     {"XFER_UDMA_0", 0x800},
      {"XFER_UDMA_6", 0x20000}, {"XFER_UDMA_7", 0x40000}, {"", 0},
  };
  BuildAhci();
  const std::string device = std::string(kAhci) + "/ata1/link1/dev1.0/ata_device/dev1.0";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xfer);
    // Replaces the file that the previous case wrote. The new manager below then scans the changed
    // tree, so no earlier result can carry over.
    sysfs.File(device + "/xfer_mode", c.xfer);
    TDevMgr manager = Manager();
    ASSERT_TRUE(manager.ScanCdRomDevices());
    EXPECT_EQ(manager.GetRegData()[0].TimingMode[0], c.mode);
  }
}

// Tells a failed scan from an empty one: a root without the block class returns false, while an
// existing but empty class folder returns true with a count of 0.
TEST_F(DeviceManagerLinuxTest, WithoutTheBlockClassTheScanFails) {
  TDevMgr manager(DeviceManagerOptions{sysfs.Host("/nowhere"), trace});
  EXPECT_FALSE(manager.ScanCdRomDevices());
  EXPECT_EQ(manager.GetRegDataCount(), 0);
  TDevMgr empty = Manager();
  EXPECT_TRUE(empty.ScanCdRomDevices());
  EXPECT_EQ(empty.GetRegDataCount(), 0);
}

// A file that cannot be opened gives an empty string, so a missing trace shows up as a text
// difference and not as an exception.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DeviceManagerLinuxTest, TraceOfAScan) {
  BuildPiix();
  {
    // The inner scope destroys the manager before the files are read, because the last expected
    // line is written by its destructor.
    TDevMgr manager = Manager();
    ASSERT_TRUE(manager.ScanCdRomDevices());
    EXPECT_EQ(manager.Trace()->MainPath(), trace + "/devmgr-trace.txt");
  }
  // Addresses are in hexadecimal without a prefix, and the end is inclusive: 1F0 + 8 - 1 = 1F7.
  // Both channels' ranges appear for each drive, so the same block is expected twice.
  const std::string port =
      "Port IO Resource (0)\n"
      "tMyIOResource.IO_Addr[t].IOD_Alloc_Base = 1F0\n"
      "tMyIOResource.IO_Addr[t].IOD_Alloc_End = 1F7\n"
      "Port IO Resource (1)\n"
      "tMyIOResource.IO_Addr[t].IOD_Alloc_Base = 170\n"
      "tMyIOResource.IO_Addr[t].IOD_Alloc_End = 177\n";
  // Compared byte for byte, including spelling and the spaces before line ends. The order shows
  // the stages of a scan: find the drives, sort them, configure each record j, then load the
  // transfer modes.
  EXPECT_EQ(ReadAll(trace + "/devmgr-trace.txt"),
            "Constructor ok \n"
            "Check sysytem support\n"
            "Check sysytem support ok\n"
            "new memory for mRegData\n"
            "call GetCdRomRegistryInfo\n"
            "call GetGuidRegistryInfo(CdRomClassGuid)\n"
            "call GetScsiAddr\n"
            "dwCount = 2\n"
            "Rearrange Array\n"
            "Rearrange Array ok\n"
            "Check UINumber ... j=0\n"
            "call GetDevInstConfig ... j=0\n" +
                port +
                "Check UINumber ... j=1\n"
                "call GetDevInstConfig ... j=1\n" +
                port +
                "call LoadTxModeSetting\n"
                "Deconstructor ok \n");
  // The path is logged as it appears inside the tree, without the fake root, which keeps the
  // expected text the same on each run.
  const std::string config =
      "<< ========== Enter GetDevInstConfig ========== >>\n"
      " Read /sys/devices/pci0000:00/0000:00:01.1/resource\n";
  // The two nCount lines come first because the drives are all found before the first record is
  // configured.
  EXPECT_EQ(ReadAll(trace + "/devmgr-steps.txt"),
            "nCount = 0\nnCount = 1\nregData[0].UIAddress = 0\n" + config +
                "regData[1].UIAddress = 1\n" + config);
}

TEST_F(DeviceManagerLinuxTest, EachManagerStartsTheTraceAnew) {
  BuildAhci();
  TDevMgr first = Manager();
  ASSERT_TRUE(first.ScanCdRomDevices());
  ASSERT_TRUE(std::filesystem::exists(trace + "/devmgr-steps.txt"));
  // The first manager is still alive here, so it is the second one's constructor, not a
  // destructor, that empties the main file and removes the steps file.
  TDevMgr second = Manager();
  EXPECT_EQ(ReadAll(trace + "/devmgr-trace.txt"), "Constructor ok \n");
  EXPECT_FALSE(std::filesystem::exists(trace + "/devmgr-steps.txt"));
}

TEST_F(DeviceManagerLinuxTest, ATraceThatCannotBeWrittenDoesNotStopTheScan) {
  BuildAhci();
  // A regular file stands where a folder is needed, so the trace folder below it cannot be
  // created, whatever rights the test runs with.
  sysfs.File("/state-is-a-file", "");
  for (const std::string& folder : {sysfs.Host("/state-is-a-file/corvantis"), std::string()}) {
    SCOPED_TRACE(folder);
    TDevMgr manager(DeviceManagerOptions{sysfs.root(), folder});
    ASSERT_TRUE(manager.ScanCdRomDevices());
    ASSERT_EQ(manager.GetRegDataCount(), 1);
    // Shows that the scan went through to the controller's ranges and did not stop after finding
    // the drive.
    EXPECT_EQ(manager.GetRegData()[0].MemoryRangeCount, 1u);
  }
}

// XDG_STATE_HOME wins if it is absolute; if it is relative or unset, the folder falls back to
// .local/state under HOME.
TEST(DeviceManagerTraceFolderTest, StateHomeOrTheHomeFolder) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copies the values before the first setenv, since changing the environment can invalidate the
  // pointers that getenv returned.
  const std::string state = savedState ? savedState : "", home = savedHome ? savedHome : "";
  setenv("HOME", "/home/ada", 1);
  setenv("XDG_STATE_HOME", "/var/state/ada", 1);
  EXPECT_EQ(DefaultTraceFolder(), "/var/state/ada/corvantis");
  setenv("XDG_STATE_HOME", "relative/state", 1);  // only an absolute path counts
  EXPECT_EQ(DefaultTraceFolder(), "/home/ada/.local/state/corvantis");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(DefaultTraceFolder(), "/home/ada/.local/state/corvantis");
  // The pointers are now used only as null tests, to tell a variable that was unset from one that
  // was empty. The checks above are EXPECT and not ASSERT, so a failure still reaches this
  // restoring step.
  savedState ? (void)setenv("XDG_STATE_HOME", state.c_str(), 1) : (void)unsetenv("XDG_STATE_HOME");
  savedHome ? (void)setenv("HOME", home.c_str(), 1) : (void)unsetenv("HOME");
}

}  // namespace
}  // namespace corvantis
