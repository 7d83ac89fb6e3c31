// The last closed session a label burn leaves on a disc holding a UDF volume,
// as udfinfo (udftools) reads it: after a whole burn, a stopped one, a failed
// one, and the whole burn that follows each. Two volumes made by mkudffs: one
// as DVD-R packet writing leaves it (a virtual allocation table in the last
// block, 288 blocks) and a plain one (4096 blocks, anchors at 256, 3839, 4095).
#include <gtest/gtest.h>

#include <string>

#include "burn_rig.h"
#include "label/burn_worker.h"
#include "support/udf_session.h"

namespace corvantis {
namespace {

using testing::BurnRig;
using testing::LastSessionUdfInfo;
using testing::SessionInfo;
using testing::WriterWith;

constexpr int kDvdMinusR = 19;

struct Volume {
  const char* name;
  bool vat;
  std::uint32_t blocks;  // the data track: the image's blocks
};

void PrintTo(const Volume& v, std::ostream* os) { *os << v.name; }

class LabelSessionUdf : public ::testing::TestWithParam<Volume> {
 protected:
  void SetUp() override {
    if (!testing::HaveUdftools()) GTEST_SKIP() << "udftools (mkudffs, udfinfo) is not installed";
    image_ = testing::MakeUdfImage(std::string(GetParam().name) + ".img", GetParam().vat);
    ASSERT_FALSE(image_.empty());
  }
  std::unique_ptr<BurnRig> Rig() {
    return std::make_unique<BurnRig>(WriterWith("medium = dvd-r\nimage = " + image_ + "\n"));
  }
  // The session from `start` to `start` + 544 as udfinfo must see it: a
  // readable file set (the root folder), closed integrity, and the anchor or
  // the VAT where the copies put them.
  void ExpectSession(BurnRig& rig, std::uint32_t start, const std::string& what) {
    SCOPED_TRACE(what);
    const SessionInfo info = LastSessionUdfInfo(*rig.drive->GetMedium(), what);
    EXPECT_EQ(info.start, start);
    EXPECT_EQ(info.end, start + 544);
    EXPECT_EQ(info.status, 0) << info.text;
    EXPECT_TRUE(info.Has("startblock=" + std::to_string(start))) << info.text;
    EXPECT_TRUE(info.Has("integrity=closed")) << info.text;
    EXPECT_TRUE(info.Has("numdirs=1")) << info.text;
    if (GetParam().vat) {
      EXPECT_TRUE(info.Has("vatblock=" + std::to_string(start + 543))) << info.text;
    } else {
      EXPECT_TRUE(info.Has("start=" + std::to_string(start + 256) + ", blocks=1, type=ANCHOR"))
          << info.text;
      EXPECT_TRUE(info.Has("start=" + std::to_string(start + 543) + ", blocks=1, type=ANCHOR"))
          << info.text;
    }
    last_ = info.text;
  }
  // A whole burn after the one before; its copies come from track 1.
  void WholeBurnAfter(BurnRig& rig, std::uint32_t start) {
    rig.drive->ClearFaults();
    rig.transport->faults.clear();
    GlyphringWorker worker(rig.Job(kDvdMinusR, true));
    ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
    EXPECT_EQ(worker.DataTrack(), 1u) << "the copies come from the user's data";
    ExpectSession(rig, start, "the next whole burn");
  }

  std::string image_;
  std::string last_;
};

TEST_P(LabelSessionUdf, AWholeBurn) {
  auto rig = Rig();
  GlyphringWorker worker(rig->Job(kDvdMinusR, true));
  ASSERT_EQ(worker.Execute(), 1000) << worker.FailureDetail();
  ExpectSession(*rig, GetParam().blocks, "one whole burn");
  std::cout << "udfinfo on the last session after one whole burn (" << GetParam().name << "):\n"
            << last_;
}

TEST_P(LabelSessionUdf, AStopDuringTheRowsThenAWholeBurn) {
  auto rig = Rig();
  {
    GlyphringWorker worker(rig->Job(kDvdMinusR, true));
    rig->sink.onStatus = [&](int text, int elapsed) {
      if (text == 36 && elapsed < 0) worker.RequestStop();
    };
    ASSERT_EQ(worker.Execute(), 1098);
    EXPECT_TRUE(worker.SessionClosed());
    rig->sink.onStatus = nullptr;
  }
  ExpectSession(*rig, GetParam().blocks, "a stopped burn");
  std::cout << "udfinfo on the last session after a stopped burn (" << GetParam().name << "):\n"
            << last_;
  // Nothing was burned: no ring, the next session follows directly.
  WholeBurnAfter(*rig, GetParam().blocks + 544);
  std::cout << "udfinfo on the last session after the next whole burn:\n" << last_;
}

TEST_P(LabelSessionUdf, AWriteErrorDuringTheRowsThenAWholeBurn) {
  auto rig = Rig();
  // Writes 1-17 are the opening copy; the third row fails.
  rig->transport->faults = {{0xAA, 20, 3, 0x0C, 0x00}};
  {
    GlyphringWorker worker(rig->Job(kDvdMinusR, true));
    ASSERT_EQ(worker.Execute(), 1006);
    EXPECT_TRUE(worker.SessionClosed());
    EXPECT_NE(worker.FailureDetail().find("completed with the closing copy and closed"),
              std::string::npos)
        << worker.FailureDetail();
  }
  ExpectSession(*rig, GetParam().blocks, "a failed burn");
  std::cout << "udfinfo on the last session after a failed burn (" << GetParam().name << "):\n"
            << last_;
  WholeBurnAfter(*rig, GetParam().blocks + 544);
  std::cout << "udfinfo on the last session after the next whole burn:\n" << last_;
}

TEST_P(LabelSessionUdf, ADriveThatStopsWritingLeavesAHeadTheNextBurnDoesNotCopy) {
  auto rig = Rig();
  {
    GlyphringWorker worker(rig->Job(kDvdMinusR, true));
    // From the first row on the drive takes no write: the closing copy
    // cannot follow and the session stays open with the opening copy alone.
    rig->sink.onStatus = [&](int text, int elapsed) {
      if (text == 36 && elapsed < 0) rig->drive->FailOpcode(0xAA, {3, 0x0C, 0x00});
    };
    ASSERT_EQ(worker.Execute(), 1006);
    EXPECT_FALSE(worker.SessionClosed());
    rig->sink.onStatus = nullptr;
  }
  const auto& tracks = rig->drive->GetMedium()->Tracks();
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[1].recorded, 272u);
  // The next burn closes that session (a copy of the data's head) and takes
  // its copies from track 1 again.
  WholeBurnAfter(*rig, GetParam().blocks + 272);
  ASSERT_EQ(rig->drive->GetMedium()->Tracks().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Volumes, LabelSessionUdf,
                         ::testing::Values(Volume{"vat", true, 288}, Volume{"plain", false, 4096}),
                         [](const auto& volume) { return std::string(volume.param.name); });

}  // namespace
}  // namespace corvantis
