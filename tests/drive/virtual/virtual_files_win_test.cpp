// The virtual drive's files on Windows: devices and folders are refused
// unread, with the reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "drive/virtual/regular_file.h"
#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

TEST(VirtualFiles, DevicesAndFoldersAreRefusedWithoutBeingRead) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-special";
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    std::string image;
    std::string overlay;
    const char* message;
  } cases[] = {
      {"device image", "\\\\.\\NUL", "", "\\\\.\\NUL is a character device, not a regular file"},
      {"device overlay", "", "\\\\.\\NUL", "\\\\.\\NUL is a character device, not a regular file"},
      {"folder image", dir.string(), "", "is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectFileRefusedWithoutWriting(c.image, c.overlay, c.message);
  }
}

TEST(VirtualFiles, AMissingFileIsRefusedWithTheSystemsReason) {
  const auto path = (std::filesystem::path(::testing::TempDir()) / "no-such-image.iso").string();
  std::string error;
  EXPECT_EQ(RegularFile::Open(path, &error), nullptr);
  EXPECT_EQ(error, "cannot open " + path + ": No such file or directory");
}

TEST(VirtualFiles, ReplacedFileReadsBackWhole) {
  const auto path = (std::filesystem::path(::testing::TempDir()) / "vdrive-replaced.txt").string();
  std::filesystem::remove(path);
  for (const char* text : {"first version, longer", "second"}) {
    FileReplacer writer(path);
    ASSERT_TRUE(writer.Ok()) << writer.Error();
    writer.Write(text);
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    std::string content;
    std::string error;
    ASSERT_TRUE(ReadSmallRegularFile(path, 100, content, &error)) << error;
    EXPECT_EQ(content, text);
  }
  const auto file = RegularFile::Open(path, nullptr);
  ASSERT_NE(file, nullptr);
  char middle[3] = {};
  EXPECT_EQ(file->ReadAt(2, middle, 3), 3u);
  EXPECT_EQ(std::string(middle, 3), "con");
  EXPECT_EQ(file->ReadAt(6, middle, 3), 0u);  // past the end
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace corvantis::virtualdrive
