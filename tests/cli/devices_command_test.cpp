/*
 * Runs the `devices` command in-process against a made-up sysfs tree and compares its text, JSON
 * and error output with fixed expectations. The fixture starts with an empty block class folder; a
 * test adds the controller and drive if it needs them, then calls Run, which hands the app a
 * device manager rooted in that tree. Files written into the tree before Run are what the command
 * finds, so the order of building, changing and running matters. Trace output is directed into the
 * same fake tree, which keeps the tests off the machine's real devices and state folder.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "support/fake_device_tree.h"

namespace corvantis::cli {
namespace {

using corvantis::testing::FakeDeviceTree;
using corvantis::testing::FakeSysfs;

// `devices` on a prepared device tree: QEMU's PC with its PIIX3 IDE controller
// in compatibility mode and a drive as master of the primary channel.
class DevicesCommandTest : public ::testing::Test {
 protected:
  // The empty folder makes the difference between a device tree without drives and no device tree
  // at all, which the command reports with different statuses. The tree is built on sysfs, so
  // sysfs must stay declared before it.
  DevicesCommandTest() : tree(sysfs) { sysfs.Dir("/sys/class/block"); }

  void BuildPiix() {
    tree.AddPiix();
    tree.AddPiixDrive(0, 0, 0, 0);
  }

  struct Result {
    int status;
    std::string out, err;
  };

  Result Run(std::vector<std::string> args, std::string root = "") {
    // An empty root stands for the fixture's own tree; a test passes another one to point the
    // command at a folder that does not exist. The trace folder stays in the fake tree either way.
    if (root.empty()) root = sysfs.root();
    const std::string traceFolder = sysfs.Host("/state/corvantis");
    CliApp app(CliApp::DefaultHostFactory(), clock, std::make_shared<ConsoleTerminal>(),
               [root, traceFolder] {
                 return std::make_unique<TDevMgr>(DeviceManagerOptions{root, traceFolder});
               });
    std::ostringstream out, err;
    const int status = app.Run(args, out, err, std::string("empty"));
    return {status, out.str(), err.str()};
  }

  FakeSysfs sysfs;
  FakeDeviceTree tree;
  ManualClock clock;
};

TEST_F(DevicesCommandTest, ListsEachDriveWithItsChainRangesLimitAndMode) {
  BuildPiix();
  const auto run = Run({"devices"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The whole output is compared, so spacing and order count. 524288 bytes are 512 * 1024, hence
  // 512 KiB, and each device above is indented two spaces further than the one below it.
  EXPECT_EQ(run.out,
            "/dev/sr0  QEMU QEMU DVD-ROM\n"
            "  address 0:0:0:0, bus ATAPI (2), enumerator IDE, device number 0, channel 0\n"
            "  largest transfer: 524288 bytes (512 KiB)\n"
            "  ports: command 0x1F0-0x1F7, control 0x3F6\n"
            "  memory: -\n"
            "  transfer mode: MWDMA 2 (0x400), second MWDMA 2 (0x400), third PIO 4 (0x10)\n"
            "  devices above:\n"
            "    target0:0:0  SCSI target\n"
            "      host0  SCSI host (ata_piix)\n"
            "        ata1  ATA port 1\n"
            "          0000:00:01.1  IDE interface  [8086:7010]  bus 0 device 1 function 1  "
            "subsystem pci  driver ata_piix\n"
            "            pci0000:00  PCI root bus 0000:00\n");
}

TEST_F(DevicesCommandTest, JsonWithTheTrace) {
  BuildPiix();
  const auto run = Run({"--json", "devices", "--trace"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["devices"].size(), 1u);
  const auto& drive = json["devices"][0];
  EXPECT_EQ(drive["devicePath"], "/dev/sr0");
  EXPECT_EQ(drive["scsiAddress"]["target"], 0);
  EXPECT_EQ(drive["bus"], "ATAPI");
  EXPECT_EQ(drive["maxTransferLength"], 524288);
  EXPECT_EQ(drive["ports"]["command"]["base"], "0x1F0");
  // JSON gives base and length where the text gives first and last port: 0x1F0 with length 0x8
  // ends at 0x1F7.
  EXPECT_EQ(drive["ports"]["command"]["length"], "0x8");
  EXPECT_EQ(drive["ports"]["control"]["base"], "0x3F6");
  EXPECT_TRUE(drive["memoryRanges"].empty());
  EXPECT_EQ(drive["timingModes"][0]["value"], "0x400");
  EXPECT_EQ(drive["timingModes"][0]["name"], "MWDMA 2");
  // The chain runs from the drive upwards: target, host, ATA port, controller, root bus. The
  // controller is therefore at index 3, and the size is asserted before indexing.
  ASSERT_EQ(drive["chain"].size(), 5u);
  const auto& controller = drive["chain"][3];
  EXPECT_EQ(controller["name"], "0000:00:01.1");
  EXPECT_EQ(controller["vendorId"], "8086");
  EXPECT_EQ(controller["productId"], "7010");
  EXPECT_EQ(controller["pci"]["function"], 1);
  EXPECT_EQ(controller["driver"], "ata_piix");
  // A SCSI target is no PCI device; its key is still there, with null as the value.
  EXPECT_TRUE(drive["chain"][0]["pci"].is_null());
  EXPECT_EQ(json["trace"]["file"], sysfs.Host("/state/corvantis/devmgr-trace.txt"));
  EXPECT_EQ(json["trace"]["lines"][0], "Constructor ok ");
  // Checking the first line and the eighth by index fixes the order of the trace, not just its
  // content.
  EXPECT_EQ(json["trace"]["lines"][7], "dwCount = 1");
}

TEST_F(DevicesCommandTest, NamesFromDevicesReachTheTerminalDefused) {
  BuildPiix();
  // A model with an escape sequence and a byte that is no UTF-8.
  sysfs.File(std::string(FakeDeviceTree::kPiix) + "/ata1/host0/target0:0:0/0:0:0:0/model",
             "DVD\x1b[2J\xff");
  // A driver name in a device above.
  sysfs.File(std::string(FakeDeviceTree::kPiix) + "/ata1/host0/scsi_host/host0/proc_name",
             "ata\x1b[2Jpiix");
  const auto text = Run({"devices"});
  ASSERT_EQ(text.status, kExitOk) << text.err;
  // In text both the escape byte and the invalid 0xFF become a question mark, while the harmless
  // "[2J" stays. A terminal then prints the name instead of obeying it.
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "/dev/sr0  QEMU DVD?[2J?");
  EXPECT_NE(text.out.find("\n      host0  SCSI host (ata?[2Jpiix)\n"), std::string::npos)
      << text.out;
  const auto json = Run({"--json", "devices"});
  ASSERT_EQ(json.status, kExitOk) << json.err;
  // JSON can carry the escape character in escaped form, so it survives parsing. The byte 0xFF
  // cannot stand in UTF-8 and comes back as U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(nlohmann::json::parse(json.out)["devices"][0]["description"],
            "QEMU DVD\x1b[2J\xEF\xBF\xBD");
}

TEST_F(DevicesCommandTest, NoDriveOrNoDeviceTreeIsSaidPlainly) {
  const auto none = Run({"devices"});
  EXPECT_EQ(none.status, kExitNoDrive);
  EXPECT_EQ(none.err, "corvantis-cli: no optical drive in the system's device tree\n");
  const auto missing = Run({"devices"}, sysfs.Host("/nowhere"));
  EXPECT_EQ(missing.status, kExitRefused);
  EXPECT_EQ(missing.err,
            "corvantis-cli: the system's device tree cannot be read (no /sys/class/block): mount "
            "sysfs on /sys\n");
  // The tree still has no drive here, yet the answer is a usage error: the arguments are judged
  // before the missing drive is reported.
  const auto extra = Run({"devices", "sr0"});
  EXPECT_EQ(extra.status, kExitUsage);
  EXPECT_EQ(extra.err, "corvantis-cli: 'devices' takes no arguments (got \"sr0\")\n");
}

}  // namespace
}  // namespace corvantis::cli
