/*
 * Checks how a composite host joins the system's drives with extra ones that bring their own open
 * function. Scan lists the system's drives first and then the extras in the order they were added;
 * Open goes to whoever owns the name. The fakes put "system" or "extra" in the transport's
 * description, which shows who answered. The numeric bus codes and their names are checked too.
 */
#include "drive/drive_host.h"

#include <gtest/gtest.h>

#include "support/named_transport.h"

namespace corvantis {
namespace {

using testing::NamedTransport;

// A system with fixed drives whose Open names the drive it opened.
class ListedHost final : public DriveHost {
 public:
  explicit ListedHost(std::vector<std::string> roots) : roots_(std::move(roots)) {}
  std::vector<HostDrive> Scan() override {
    std::vector<HostDrive> drives;
    for (const auto& root : roots_) {
      drives.emplace_back();
      drives.back().rootPath = root;
    }
    return drives;
  }
  HostOpenResult Open(const std::string& rootPath) override {
    HostOpenResult result;
    result.access = HostAccess::Full;
    result.transport = std::make_unique<NamedTransport>("system " + rootPath);
    return result;
  }

 private:
  std::vector<std::string> roots_;
};

ExtraDrive Extra(const std::string& name) {
  ExtraDrive extra;
  extra.drive.rootPath = name;
  extra.drive.busType = StorageBusType::Virtual;
  // Captures the name by value, because the function is called long after Extra has returned.
  extra.open = [name] {
    HostOpenResult result;
    result.access = HostAccess::Full;
    result.transport = std::make_unique<NamedTransport>("extra " + name);
    return result;
  };
  return extra;
}

std::vector<std::string> Roots(const std::vector<HostDrive>& drives) {
  std::vector<std::string> roots;
  for (const auto& d : drives) roots.push_back(d.rootPath);
  return roots;
}

TEST(CompositeDriveHostTest, ListsExtrasAfterTheSystemDrivesAndOpensEachWithItsOwner) {
  CompositeDriveHost host(std::make_unique<ListedHost>(std::vector<std::string>{"/dev/sr0"}));
  EXPECT_TRUE(host.AddExtra(Extra("virtual:dvdr")));
  EXPECT_TRUE(host.AddExtra(Extra("virtual:cdr")));
  EXPECT_FALSE(host.AddExtra(Extra("virtual:dvdr")));  // a name is used once
  EXPECT_FALSE(host.AddExtra(Extra("")));
  // Accepted because AddExtra compares names with the other extras, not with the system's drives.
  // The clash is settled later: Scan lists /dev/sr0 once and Open asks the system.
  EXPECT_TRUE(host.AddExtra(Extra("/dev/sr0")));  // shadowed by the system's drive

  const auto drives = host.Scan();
  EXPECT_EQ(Roots(drives), (std::vector<std::string>{"/dev/sr0", "virtual:dvdr", "virtual:cdr"}));
  EXPECT_EQ(drives[1].busType, StorageBusType::Virtual);

  EXPECT_EQ(host.Open("virtual:cdr").transport->Describe(), "extra virtual:cdr");
  EXPECT_EQ(host.Open("/dev/sr0").transport->Describe(), "system /dev/sr0");
  // The system's scan does not list sr3, yet a name that no extra owns is still passed on to it.
  EXPECT_EQ(host.Open("/dev/sr3").transport->Describe(), "system /dev/sr3");
}

TEST(CompositeDriveHostTest, WorksWithoutASystemHost) {
  CompositeDriveHost host(nullptr);
  host.AddExtra(Extra("virtual:bdr"));
  EXPECT_EQ(Roots(host.Scan()), (std::vector<std::string>{"virtual:bdr"}));
  EXPECT_TRUE(host.Open("virtual:bdr"));
  // With no system host to pass the name to, the result must be a failure with a reason.
  const auto missing = host.Open("virtual:none");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.problem.reason.empty());
}

TEST(StorageBusTypeTest, KeepsTheCodesTheDriveTableCompares) {
  // These are the values of Windows' STORAGE_BUS_TYPE, so the enumerators must not be renumbered.
  EXPECT_EQ(static_cast<int>(StorageBusType::Usb), 7);
  EXPECT_EQ(static_cast<int>(StorageBusType::Ieee1394), 4);
  EXPECT_EQ(static_cast<int>(StorageBusType::Sata), 11);
  EXPECT_EQ(StorageBusName(StorageBusType::Ieee1394), "IEEE 1394");
  // A value outside the enumeration must still give a printable name.
  EXPECT_EQ(StorageBusName(static_cast<StorageBusType>(200)), "unknown");
}

}  // namespace
}  // namespace corvantis
