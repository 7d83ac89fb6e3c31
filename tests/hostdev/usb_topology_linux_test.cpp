#include "hostdev/usb_topology.h"

#include <gtest/gtest.h>

#include "support/fake_sysfs.h"

namespace corvantis {
namespace {

using testing::FakeSysfs;

TEST(UsbPositionTest, PacksControllerHubAndPortIntoTheUpperBytes) {
  EXPECT_EQ(PackUsbPosition({2, 3, 4}), 0x02030400);
  EXPECT_EQ(UnpackUsbPosition(0x02030400), (UsbPlace{2, 3, 4}));
  // Out-of-range fields are clamped, never spilled into a neighbour.
  EXPECT_EQ(PackUsbPosition({1, 300, -2}), 0x01ff0000);
  // A controller ordinal above 127 sets the sign bit but is still a position.
  EXPECT_NE(PackUsbPosition({255, 255, 255}), kNoUsbPosition);
  EXPECT_EQ(UnpackUsbPosition(PackUsbPosition({255, 255, 255})), (UsbPlace{255, 255, 255}));
}

// Two controllers: an xHCI one with a USB 2 and a USB 3 root hub (buses 1 and
// 2) and a second one with bus 3. Hubs: 1-2, 1-4, 2-2 (a USB 3 hub), 3-1,
// 3-1.2; 1-2.3 is a plain device.
class UsbTopologyTest : public ::testing::Test {
 protected:
  static constexpr const char* kXhci = "/sys/devices/pci0000:00/0000:00:14.0";
  static constexpr const char* kEhci = "/sys/devices/pci0000:00/0000:00:1d.0";

  void SetUp() override {
    const std::string xhci = kXhci, ehci = kEhci;
    for (const auto& [path, hub] :
         std::initializer_list<std::pair<std::string, bool>>{{xhci + "/usb1", true},
                                                             {xhci + "/usb2", true},
                                                             {ehci + "/usb3", true},
                                                             {xhci + "/usb1/1-2", true},
                                                             {xhci + "/usb1/1-2/1-2.3", false},
                                                             {xhci + "/usb1/1-4", true},
                                                             {xhci + "/usb2/2-2", true},
                                                             {ehci + "/usb3/3-1", true},
                                                             {ehci + "/usb3/3-1/3-1.2", true}}) {
      sysfs.AddUsbDevice(path, hub);
    }
  }

  // A storage device behind the USB device at `usbDevice` (mass-storage interface).
  std::string StorageBehind(const std::string& usbDevice) const {
    const std::string name = usbDevice.substr(usbDevice.rfind('/') + 1);
    const std::string path = usbDevice + "/" + name + ":1.0/host6/target6:0:0/6:0:0:0";
    sysfs.Dir(path);
    return path;
  }

  FakeSysfs sysfs;
};

TEST_F(UsbTopologyTest, PlacesDevicesByControllerHubAndPort) {
  const std::string xhci = kXhci, ehci = kEhci;
  const struct {
    std::string usbDevice;
    UsbPlace place;
  } cases[] = {
      {xhci + "/usb1/1-3", {1, 1, 3}},                // root port 3 of the first controller
      {xhci + "/usb1/1-2/1-2.4", {1, 2, 4}},          // port 4 of the hub on root port 2
      {xhci + "/usb1/1-4/1-4.1", {1, 3, 1}},          // the next hub in walk order
      // The USB 3 root hub is the same controller's root hub, and its hubs
      // follow those of the USB 2 bus.
      {xhci + "/usb2/2-1", {1, 1, 1}},
      {xhci + "/usb2/2-3", {1, 1, 3}},
      {xhci + "/usb2/2-2/2-2.1", {1, 4, 1}},
      {ehci + "/usb3/3-1/3-1.2/3-1.2.4", {2, 3, 4}},  // second controller, third hub
  };
  TUsbController usb(sysfs.root());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usbDevice);
    const std::string target = StorageBehind(c.usbDevice);
    EXPECT_EQ(usb.FindUsbPosition(target), PackUsbPosition(c.place));
    EXPECT_TRUE(usb.Found());
    EXPECT_EQ(usb.TargetPath(), target);
  }
  EXPECT_EQ(usb.FindUsbPosition(StorageBehind(xhci + "/usb1/1-3")), 0x01010300);
}

TEST_F(UsbTopologyTest, FindsTheDriveBehindItsBlockNode) {
  const std::string device = StorageBehind(std::string(kEhci) + "/usb3/3-1/3-1.2/3-1.2.4");
  sysfs.AddDrive(1, device, 1);
  TUsbController usb(sysfs.root());
  EXPECT_EQ(usb.FindInterfacePathByDeviceNumber(1, kUsbLookupCdRom), "/dev/sr1");
  EXPECT_EQ(usb.FindUsbPosition("/dev/sr1"), 0x02030400);
  EXPECT_EQ(usb.FindUsbPosition("/dev/sg1"), kNoUsbPosition);  // no class link in this tree

  EXPECT_EQ(usb.FindInterfacePathByDeviceNumber(2, kUsbLookupCdRom), "0");
  EXPECT_EQ(usb.FindInterfacePathByDeviceNumber(1, kUsbLookupFixed), "0");
  EXPECT_EQ(usb.FindInterfacePathByDeviceNumber(1, 9), "0");
}

// Disks: a USB stick behind 1-3 (sdb, the second disk) and a fixed disk sdaa
// off USB. The drive sr1 sits behind 3-1.2.4.
TEST_F(UsbTopologyTest, FindsDisksByNumberAndDevicesByTheirUsbName) {
  const std::string ehci = kEhci, xhci = kXhci;
  sysfs.AddDrive(1, StorageBehind(ehci + "/usb3/3-1/3-1.2/3-1.2.4"));
  const std::string stick = StorageBehind(xhci + "/usb1/1-3");
  sysfs.Link("/sys/class/block/sdb", stick + "/block/sdb");
  sysfs.Link(stick + "/block/sdb/device", stick);
  sysfs.Dir(stick + "/block/sdb/sdb1");
  sysfs.Link("/sys/class/block/sdb1", stick + "/block/sdb/sdb1");
  const std::string ata = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0";
  sysfs.Dir(ata + "/block/sdaa");
  sysfs.Link("/sys/class/block/sdaa", ata + "/block/sdaa");
  sysfs.Link(ata + "/block/sdaa/device", ata);
  TUsbController usb(sysfs.root());

  const struct {
    std::uint32_t number;
    int type;
    const char* path;
  } byNumber[] = {{1, kUsbLookupRemovable, "/dev/sdb"}, {1, kUsbLookupFixed, "/dev/sdb"},
                  {26, kUsbLookupFixed, "/dev/sdaa"},   {0, kUsbLookupFixed, "0"},
                  {1, kUsbLookupCdRom, "/dev/sr1"},     {1, 4, "0"}};
  for (const auto& c : byNumber) {
    SCOPED_TRACE(std::to_string(c.number) + " type " + std::to_string(c.type));
    EXPECT_EQ(usb.FindInterfacePathByDeviceNumber(c.number, c.type), c.path);
  }
  EXPECT_EQ(usb.FindUsbPosition("/dev/sdb"), 0x01010300);

  const struct {
    const char* key;
    int type;
    const char* path;
  } byKey[] = {
      {"3-1.2.4", kUsbLookupCdRom, "/dev/sr1"},  {"1-3", kUsbLookupRemovable, "/dev/sdb"},
      {"1-3", kUsbLookupCdRom, ""},              {"3-1.2.4", kUsbLookupFixed, ""},
      {"3-1", kUsbLookupCdRom, ""},  // a hub above the drive's USB device
      {"9-9", kUsbLookupCdRom, ""},              {"usb3", kUsbLookupCdRom, ""},
      {"1-3", 9, "0"},
  };
  for (const auto& c : byKey) {
    SCOPED_TRACE(std::string(c.key) + " type " + std::to_string(c.type));
    EXPECT_EQ(usb.FindInterfacePathByDriverKey(c.key, c.type), c.path);
  }
}

TEST(UsbTopologyDriverKeyTest, WithoutTheBlockClassThereIsNoDeviceList) {
  FakeSysfs sysfs;
  TUsbController usb(sysfs.root());
  EXPECT_EQ(usb.FindInterfacePathByDriverKey("1-3", kUsbLookupCdRom), "0");
  EXPECT_EQ(usb.FindInterfacePathByDeviceNumber(0, kUsbLookupFixed), "0");
}

// A bus entry whose link leads to the top of the tree (a damaged or hand-made
// sysfs) names no controller; the other entries still place the device.
TEST_F(UsbTopologyTest, ARootHubLinkToTheTopOfTheTreeIsLeftOut) {
  sysfs.Link("/sys/bus/usb/devices/usb9", "/");
  TUsbController usb(sysfs.root());
  EXPECT_EQ(usb.FindUsbPosition(StorageBehind(std::string(kEhci) + "/usb3/3-1/3-1.2/3-1.2.4")),
            0x02030400);
}

TEST_F(UsbTopologyTest, DevicesOffUsbOrMissingHaveNoPosition) {
  TUsbController usb(sysfs.root());
  sysfs.Dir("/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0");
  for (const std::string path :
       {"/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0",
        "/sys/devices/nowhere", "/dev/sr7", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(usb.FindUsbPosition(path), kNoUsbPosition);
    EXPECT_FALSE(usb.Found());
  }
}

TEST(UsbTopologyFallbackTest, WithoutTheBusListTheBusNumberAndDepthPlaceTheDevice) {
  FakeSysfs sysfs;
  const std::string device =
      "/sys/devices/pci0000:00/0000:00:1d.0/usb3/3-1/3-1.2/3-1.2.4/3-1.2.4:1.0/host6/"
      "target6:0:0/6:0:0:0";
  sysfs.Dir(device);
  TUsbController usb(sysfs.root());
  EXPECT_EQ(usb.FindUsbPosition(device), PackUsbPosition({3, 3, 4}));
}

}  // namespace
}  // namespace corvantis
