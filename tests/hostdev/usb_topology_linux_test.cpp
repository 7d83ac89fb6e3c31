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
// 2) and a second one with bus 3. Hubs: 1-2, 1-4, 3-1, 3-1.2; 1-2.3 is a
// plain device.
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
      {xhci + "/usb2/2-1", {1, 4, 1}},                // second root hub, same controller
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
