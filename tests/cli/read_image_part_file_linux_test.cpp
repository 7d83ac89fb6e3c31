// read-image and what another program put where its partial file goes.
#include <sys/stat.h>

#include "read_image_fixture.h"

namespace corvantis::cli {
namespace {

using namespace read_image_testing;
namespace fs = std::filesystem;

// What another program put at FILE.part is never written into nor waited on.
TEST_F(ReadImageTest, ThePartialFileIsMadeNewBesideTheTarget) {
  const fs::path target = dir_ / "copy.iso";
  const fs::path part = dir_ / "copy.iso.part";
  const fs::path thesis = dir_ / "thesis.txt";
  std::ofstream(thesis) << "my thesis";

  fs::create_symlink(thesis, part);
  const CliRun linked = ReadImage(Disc(64), {"0", target.string()});
  EXPECT_EQ(linked.status, kExitFileError);
  EXPECT_TRUE(Has(linked.err, "is already there and is a symbolic link")) << linked.err;
  const auto kept = Contents(thesis);
  EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "my thesis")
      << "the link's target was written: " << kept.size() << " bytes";
  EXPECT_TRUE(fs::is_symlink(part));
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  fs::remove(part);

  ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
  const CliRun fifo = ReadImage(Disc(64), {"0", target.string()});  // returns: nothing waits
  EXPECT_EQ(fifo.status, kExitFileError);
  EXPECT_TRUE(Has(fifo.err, "is already there and is a FIFO")) << fifo.err;
  fs::remove(part);

  // A partial file an earlier copy left behind is replaced.
  std::ofstream(part) << "stale";
  const CliRun stale = ReadImage(Disc(64), {"0", target.string()});
  EXPECT_EQ(stale.status, kExitOk) << stale.err;
  EXPECT_EQ(Contents(target).size(), 64u * 2048u);
  EXPECT_FALSE(fs::exists(part));
}

}  // namespace
}  // namespace corvantis::cli
