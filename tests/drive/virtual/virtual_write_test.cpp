// Writing, reading back, closing tracks and sessions, the image and the overlay.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

// Byte i becomes seed + 7i modulo 256, so seed 3 gives 3, 10, 17 and so on. The pattern comes
// round again after 256 bytes, which leaves the seed to tell one buffer from another. The vector
// is overwritten in place, so a test that compares later must copy it before the next fill.
void FillPattern(std::vector<std::uint8_t>& out, std::uint32_t blocks, std::uint8_t seed) {
  out.resize(blocks * 2048u);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
}

// Sets the multi-session field of the write parameters page.
void SetMultiSession(Host& host, std::uint8_t field) {
  // A failed ASSERT_TRUE returns from this helper alone and the calling test runs on, since
  // gtest's fatal checks leave just the function they stand in.
  ASSERT_TRUE(host.ModeSense(0x05, 60));
  // MODE SELECT sends the page back whole, so the 60 bytes just sensed are the base and one field
  // is changed in them.
  host.out.assign(host.in.begin(), host.in.begin() + 60);
  // The field is the top two bits of byte 11, and the mask 0x3F keeps the bits below it. From
  // 0xC5, field 0 gives 0x05 and field 3 gives 0xC5 again.
  host.out[11] = static_cast<std::uint8_t>((host.out[11] & 0x3F) | field << 6);
  ASSERT_TRUE(host.ModeSelect());
}

TEST(VirtualWrite, AppendCloseTrackAndSessionOnDvdR) {
  Host host("dvdr");
  // Track 2 of this ready-made disc starts here and is still blank, so its start is also its next
  // writable address.
  const std::uint32_t nwa = 1048576;
  FillPattern(host.out, 16, 3);
  // The copy is needed because host.out is refilled for the refused write before the blocks are
  // read back.
  const auto written = host.out;
  ASSERT_TRUE(host.Write12(nwa, 16));
  EXPECT_EQ(host.last.transferred, 16u * 2048);

  // Bit 0x40 of byte 6 is the blank flag, and bit 0x01 of byte 7 says that the next writable
  // address in bytes 12 to 15 is valid. Sixteen blocks move that address from 1048576 to 1048592.
  ASSERT_TRUE(host.TrackInformation(1, 2));
  EXPECT_FALSE(host.in[6] & 0x40) << "no longer blank";
  EXPECT_TRUE(host.in[7] & 0x01);
  EXPECT_EQ(host.U32(12), nwa + 16);
  ASSERT_TRUE(host.DiscInformation());
  // Byte 2 packs two states: the low two bits are the disc's (0 empty, 1 appendable, 2 complete),
  // the next two the last session's (0 empty, 1 incomplete, 3 complete).
  EXPECT_EQ((host.in[2] >> 2) & 3, 1) << "last session incomplete";

  FillPattern(host.out, 1, 9);
  EXPECT_FALSE(host.Write12(nwa, 1)) << "only the next writable address takes data";
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x02));
  // Address 0 lies in the recorded first track, so it is refused like any other address that is
  // not the next writable one.
  EXPECT_FALSE(host.Write12(0, 1));

  ASSERT_TRUE(host.Read10(nwa, 16));
  EXPECT_EQ(host.in, written);
  EXPECT_FALSE(host.Read10(nwa + 16, 1));
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x00)) << "nothing recorded there yet";

  // Function 1 closes the track named by the second argument. That fixes the size of track 2 at
  // the 16 blocks written, withdraws its next writable address and puts a blank track 3 behind it.
  ASSERT_TRUE(host.CloseTrackSession(1, 2));
  ASSERT_TRUE(host.TrackInformation(1, 2));
  EXPECT_EQ(host.U32(24), 16u);
  EXPECT_FALSE(host.in[7] & 0x01);
  ASSERT_TRUE(host.TrackInformation(1, 3));
  EXPECT_TRUE(host.in[6] & 0x40);
  EXPECT_EQ(host.U32(12), nwa + 16);
  EXPECT_EQ(host.in[3], 2) << "the new blank track stays in the open session";

  // Function 2 closes the session. The blank track then counts as session 3, which is why the last
  // session reads as empty while the disc stays appendable.
  ASSERT_TRUE(host.CloseTrackSession(2, 0));
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.in[2] & 3, 1) << "still appendable";
  EXPECT_EQ((host.in[2] >> 2) & 3, 0);
  EXPECT_EQ(host.in[4], 3) << "sessions";
  EXPECT_EQ(host.in[6], 3) << "last track";
  ASSERT_TRUE(host.ReadToc(false, 0, 0, 4096));
  EXPECT_EQ(host.in[3], 2) << "TOC lists both closed tracks";
  // The TOC has a 4-byte header and 8 bytes per entry. Two tracks fill bytes 4 to 19, so the
  // lead-out entry starts at 20 and its address at 24.
  EXPECT_EQ(host.U32(4 + 16 + 4), nwa + 16) << "lead-out after track 2";
}

TEST(VirtualWrite, PlusRFinalizesAndTakesNoMoreData) {
  Host host("dvdplusr");
  FillPattern(host.out, 16, 1);
  ASSERT_TRUE(host.Write12(1048576, 16));
  ASSERT_TRUE(host.CloseTrackSession(1, 2));
  // Function 5 finalizes this DVD+R. No blank track is added behind the last one, so the last
  // track number stays 2, unlike after a plain session close.
  ASSERT_TRUE(host.CloseTrackSession(5, 0));
  ASSERT_TRUE(host.DiscInformation());
  EXPECT_EQ(host.in[2] & 3, 2) << "complete";
  EXPECT_EQ((host.in[2] >> 2) & 3, 3);
  EXPECT_EQ(host.in[6], 2);
  FillPattern(host.out, 1, 1);
  // 1048592 is where the next block would have gone had the disc stayed open (1048576 + 16).
  EXPECT_FALSE(host.Write12(1048592, 1));
  EXPECT_FALSE(host.CloseTrackSession(2, 0));
}

TEST(VirtualWrite, SessionCloseFollowsTheMultiSessionField) {
  for (const int field : {0, 3}) {
    SCOPED_TRACE(static_cast<int>(field));
    Host host("dvdr");
    // The page must be set before the session is closed, because the close takes the field from
    // it: 0 allows no further session and completes the disc, 3 leaves it appendable.
    SetMultiSession(host, static_cast<std::uint8_t>(field));
    FillPattern(host.out, 16, 1);
    ASSERT_TRUE(host.Write12(1048576, 16));
    ASSERT_TRUE(host.CloseTrackSession(1, 2));
    ASSERT_TRUE(host.CloseTrackSession(2, 0));
    ASSERT_TRUE(host.DiscInformation());
    EXPECT_EQ(host.in[2] & 3, field == 0 ? 2 : 1);
  }
}

TEST(VirtualWrite, BlankDiscAndReadOnlyDisc) {
  Host blank("blank-dvdr");
  ASSERT_TRUE(blank.DiscInformation());
  EXPECT_EQ(blank.in[2] & 3, 0) << "empty";
  EXPECT_EQ(blank.in[6], 1);
  ASSERT_TRUE(blank.TrackInformation(1, 1));
  EXPECT_EQ(blank.U32(12), 0u);
  // The whole capacity of 2298496 blocks is free, and writing starts at address 0 in a track 1
  // that exists although nothing is recorded.
  EXPECT_EQ(blank.U32(16), 2298496u);
  ASSERT_TRUE(blank.ReadFormatCapacities());
  EXPECT_EQ(blank.in[8] & 3, 1) << "unrecorded";
  EXPECT_FALSE(blank.ReadToc(false, 0, 0, 4096)) << "no TOC on an empty disc";

  VirtualConfig config;
  // A pressed disc is refused as write protected (7/27/00), not for the address, and its reads
  // succeed without anything having been written first.
  config.medium.kind = MediumKind::DvdRom;
  Host rom(config);
  FillPattern(rom.out, 1, 1);
  EXPECT_FALSE(rom.Write12(0, 1));
  EXPECT_TRUE(rom.SenseIs(7, 0x27, 0x00));
  EXPECT_TRUE(rom.Read10(100, 1)) << "a pressed disc reads everywhere";
}

TEST(VirtualWrite, FirstSessionComesFromTheImageFile) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-image";
  std::filesystem::create_directories(dir);
  const auto image = dir / "data.iso";
  std::vector<std::uint8_t> bytes;
  FillPattern(bytes, 3, 42);
  bytes.resize(bytes.size() - 100);  // a partial last block reads as zeros at its end
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the drive opens the image.
  std::ofstream(image, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  // The image is given by a relative name, and both paths passed here lead to the folder that
  // holds it.
  auto parsed = ParseVirtualConfig("drive = dvd-writer\nmedium = dvd-r\nimage = data.iso\n",
                                   (dir / "img.vdrive").string(), dir.string());
  ASSERT_TRUE(parsed.config) << parsed.error;
  Host host(*parsed.config);
  EXPECT_TRUE(host.drive->LoadError().empty()) << host.drive->LoadError();
  ASSERT_TRUE(host.TrackInformation(1, 1));
  // 3 x 2048 - 100 = 6044 bytes round up to 3 blocks. The comparison below covers those 6044
  // bytes, and the last byte of block 2 checks the zero filling.
  EXPECT_EQ(host.U32(24), 3u) << "the image is the first session";
  ASSERT_TRUE(host.Read10(0, 3));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), host.in.begin()));
  EXPECT_EQ(host.in.back(), 0);
  ASSERT_TRUE(host.TrackInformation(1, 2));
  // The next track follows at block 3 directly; the end of the image is not rounded up to a
  // 16-block boundary.
  EXPECT_EQ(host.U32(12), 3u);
}

TEST(VirtualWrite, OverlayKeepsWhatWasWrittenForTheNextRun) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-overlay";
  std::filesystem::create_directories(dir);
  const auto overlay = (dir / "dvdr.overlay").string();
  // The temporary folder can outlive a run, and an overlay left there would be loaded in place of
  // the untouched disc.
  std::filesystem::remove(overlay);
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = overlay;
  std::vector<std::uint8_t> written;
  {
    Host host(config);
    FillPattern(host.out, 16, 5);
    written = host.out;
    ASSERT_TRUE(host.Write12(1048576, 16));
    ASSERT_TRUE(host.CloseTrackSession(1, 2));
    ASSERT_TRUE(host.CloseTrackSession(2, 0));
  }  // the drive saves its overlay when it goes away
  ASSERT_TRUE(std::filesystem::exists(overlay));
  // A second drive from the same configuration must rebuild sessions and data from the overlay
  // alone, since the first drive is gone by now.
  Host again(config);
  EXPECT_TRUE(again.drive->LoadError().empty()) << again.drive->LoadError();
  ASSERT_TRUE(again.DiscInformation());
  EXPECT_EQ(again.in[4], 3);
  ASSERT_TRUE(again.Read10(1048576, 16));
  EXPECT_EQ(again.in, written);

  // A damaged overlay is refused with a message, not half loaded.
  const auto damaged = (dir / "damaged.overlay").string();
  // The fourth number of a track line is its size in blocks, here far more than the 2298496 a
  // DVD-R holds, so the line is refused although it is made of plain numbers.
  std::ofstream(damaged, std::ios::binary) << "corvantis-overlay 1\nmedium dvd-r\ntrack 1 1 0 4000000000 10 0\n";
  auto broken = config;
  broken.medium.overlayPath = damaged;
  {
    Host host(broken);
    EXPECT_NE(host.drive->LoadError().find("bad track line"), std::string::npos)
        << host.drive->LoadError();
    EXPECT_EQ(host.drive->GetMedium()->Tracks().size(), 2u) << "the description's layout stays";
  }
  // Read after the drive has been destroyed, because that is when it would save: a refused overlay
  // must not be replaced by the description's layout.
  std::ifstream kept(damaged);
  std::string firstLines((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_NE(firstLines.find("4000000000"), std::string::npos) << "the damaged file is left alone";

  // An overlay of another disc is refused with a message.
  auto plus = testing::ReadyMadeConfig("dvdplusr");
  // The overlay saved above says dvd-r while this description asks for a DVD+R, and the message
  // has to name the disc the file belongs to.
  plus.medium.overlayPath = overlay;
  Host wrong(plus);
  EXPECT_NE(wrong.drive->LoadError().find("dvd-r disc"), std::string::npos)
      << wrong.drive->LoadError();
}

TEST(VirtualFiles, OverlayLinesAreReadWordForWord) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-overlay-lines";
  std::filesystem::create_directories(dir);
  // These lines are valid in themselves, so a refused case fails through the text added after
  // them.
  const std::string head = "corvantis-overlay 1\nmedium dvd-r\nfinalized 0\n";
  const struct {
    const char* name;
    std::string text;
    const char* error;  // empty: loads
  } cases[] = {
      {"earlier version without the reservation field",
       head + "track 1 1 0 4096 4096 2\ntrack 2 2 4096 100 0 0\nblocks 0\n", ""},
      {"negative address", head + "overwritten -1 10 0 0 0\nblocks 0\n", "bad overwritten line"},
      {"number glued to letters", head + "track 1 1 0 4096 4096 2x 0\nblocks 0\n", "bad track line"},
      {"missing field", head + "label 3 0\nblocks 0\n", "bad label line"},
      {"row without its bytes", head + "label 1 0 1\nrow 0\nblocks 0\n", "bad row line"},
      {"block count with a unit", head + "blocks 1k\n", "bad blocks line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file. It is truncated for each case, and the drive of the case before
    // has been destroyed by then.
    const auto path = (dir / "lines.overlay").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    auto config = testing::ReadyMadeConfig("dvdr");
    config.medium.overlayPath = path;
    Host host(config);
    if (c.error[0] == '\0') {
      EXPECT_TRUE(host.drive->LoadError().empty()) << host.drive->LoadError();
      // Both track lines of the older form must load. Their last number is missing, not wrong,
      // whereas a line short of a required field is refused.
      EXPECT_EQ(host.drive->GetMedium()->Tracks().size(), 2u);
    } else {
      EXPECT_NE(host.drive->LoadError().find(c.error), std::string::npos)
          << host.drive->LoadError();
    }
  }
}

TEST(VirtualFiles, OverlayKeepsTheLabelRingAfterATrack) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-overlay-ring";
  std::filesystem::create_directories(dir);
  const auto path = (dir / "ring.overlay").string();
  // A label session of 544 blocks at 4096, its ring of 5000 blocks after it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << "corvantis-overlay 1\nmedium dvd-r\nfinalized 0\n"
         "track 1 1 0 4096 4096 0 0\ntrack 2 2 4096 544 544 0 0 5000\n"
         "track 3 3 9640 100 0 2 0\nblocks 0\n";
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = path;
  Host host(config);
  ASSERT_TRUE(host.drive->LoadError().empty()) << host.drive->LoadError();
  const auto& tracks = host.drive->GetMedium()->Tracks();
  ASSERT_EQ(tracks.size(), 3u);
  // The ring is an optional eighth number. Track 1's line stops after seven, so its ring is 0;
  // track 2 ends at 4096 + 544 = 4640, and its ring of 5000 brings track 3 to 9640.
  EXPECT_EQ(tracks[0].ringAfter, 0u);
  EXPECT_EQ(tracks[1].ringAfter, 5000u);
  const auto saved = (dir / "saved.overlay").string();
  // Saved under another name so that the text checked below was written by the drive and is not
  // the input file read again.
  ASSERT_TRUE(host.drive->SaveOverlay(saved, nullptr));
  std::ifstream in(saved, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The line breaks on both sides make this match the whole line, so an extra or a lost field
  // would fail it.
  EXPECT_NE(text.find("\ntrack 2 2 4096 544 544 0 0 5000\n"), std::string::npos) << text;
}

TEST(VirtualFiles, AnOverlayThatCannotBeSavedIsReported) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-unsaved";
  // Starting without the folder is the point of the first part: a missing folder is reported at
  // loading, before anything is burned that could not be kept.
  std::filesystem::remove_all(dir);
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = (dir / "kept" / "dvdr.overlay").string();
  {
    Host missing(config);
    EXPECT_NE(missing.drive->LoadError().find("its folder " + (dir / "kept").string() +
                                              " does not exist"),
              std::string::npos)
        << missing.drive->LoadError();
  }

  std::filesystem::create_directories(dir / "kept");
  Host host(config);
  EXPECT_TRUE(host.drive->LoadError().empty()) << host.drive->LoadError();
  FillPattern(host.out, 16, 5);
  ASSERT_TRUE(host.Write12(1048576, 16));  // something to keep
  // Gone while the drive works. Windows keeps a folder while a file in it
  // (the overlay's lock, held by the drive) is open: there only the save
  // that follows is checked.
  std::error_code removal;
  // The error_code overload reports a failure without throwing, so the test can go on where the
  // folder cannot be removed.
  std::filesystem::remove_all(dir / "kept", removal);
  std::string error;
  if (!removal) {
    EXPECT_FALSE(host.drive->SaveKeptState(&error));
    EXPECT_NE(error.find("the overlay file was not saved: cannot write " +
                         config.medium.overlayPath),
              std::string::npos)
        << error;
    std::filesystem::create_directories(dir / "kept");
  }
  // A failed save must leave the change marked as unsaved. Otherwise this second call would have
  // nothing to write and no file would appear.
  EXPECT_TRUE(host.drive->SaveKeptState(&error)) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(config.medium.overlayPath));

  // An overlay that claims more blocks than it holds is refused, not read on.
  std::ofstream(config.medium.overlayPath, std::ios::binary | std::ios::trunc)
      << "corvantis-overlay 1\nmedium dvd-r\nblocks 5000000\n";
  Host lying(config);
  EXPECT_NE(lying.drive->LoadError().find("the overlay lists more blocks than the disc holds"),
            std::string::npos)
      << lying.drive->LoadError();
}

// A fresh folder for one test's overlay.
std::string FreshOverlay(const char* folder) {
  // The folder is emptied first, so each test passes a name of its own; a shared one would lose
  // its files to the next caller. The returned path names a file that does not exist yet.
  const auto dir = std::filesystem::path(::testing::TempDir()) / folder;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return (dir / "dvdr.overlay").string();
}

TEST(VirtualFiles, OneProgramAtATimeChangesAnOverlay) {
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = FreshOverlay("vdrive-two-writers");
  std::vector<std::uint8_t> first;
  {
    Host writer(config);
    FillPattern(writer.out, 16, 5);
    first = writer.out;
    // The first write makes this drive the overlay's holder without a call to HoldOverlay.
    ASSERT_TRUE(writer.Write12(1048576, 16));

    // A second drive on the same overlay reads, but may not change it.
    Host second(config);
    ASSERT_TRUE(second.Read10(0, 1));
    FillPattern(second.out, 16, 9);
    EXPECT_FALSE(second.Write12(1048576, 16));
    // The refusal comes as a system error (EBUSY), not as sense data, because it is the file that
    // is in use and the disc itself has no objection.
    EXPECT_EQ(second.last.refusal, SystemRefusal::CommandFiltered);
    EXPECT_EQ(second.last.systemError, EBUSY);
    std::string error;
    EXPECT_FALSE(second.drive->SaveKeptState(&error));
    // This process holds it through the first drive.
    EXPECT_NE(error.find("the overlay file " + config.medium.overlayPath +
                         " is in use by another program (process "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("): a virtual drive server or a program writing to the drive holds it"),
              std::string::npos)
        << error;
    EXPECT_FALSE(second.drive->HoldOverlay(&error));
  }  // the writer saves and lets go; the second one leaves the file alone
  // Locals are destroyed in reverse order, so the refused drive goes first and the writer after
  // it. Reading the first pattern shows that neither replaced the other's result wrongly, and the
  // hold is free again.
  Host after(config);
  ASSERT_TRUE(after.Read10(1048576, 16));
  EXPECT_EQ(after.in, first) << "what the holder wrote is kept";
  std::string error;
  EXPECT_TRUE(after.drive->HoldOverlay(&error)) << error;
}

// Reading a disc does not write its overlay again, so a program that only
// looked cannot put back an older state over what a server burned meanwhile.
TEST(VirtualFiles, AnOverlayIsSavedOnlyWhenTheDiscChanged) {
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = FreshOverlay("vdrive-unchanged");
  const std::string& overlay = config.medium.overlayPath;
  {
    Host reader(config);
    ASSERT_TRUE(reader.Read10(0, 1));
    std::string error;
    // Having nothing to save counts as success, so callers need not ask first whether the disc
    // changed.
    EXPECT_TRUE(reader.drive->SaveKeptState(&error)) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(overlay)) << "nothing was written: no overlay is made";

  std::vector<std::uint8_t> burned;
  {
    // This drive keeps the blank state in memory while the other burns; saving that state would
    // wipe out the burn.
    Host looker(config);  // loaded before the burn below
    ASSERT_TRUE(looker.DiscInformation());
    {
      Host server(config);
      std::string error;
      ASSERT_TRUE(server.drive->HoldOverlay(&error)) << error;
      FillPattern(server.out, 16, 7);
      burned = server.out;
      ASSERT_TRUE(server.Write12(1048576, 16));
      ASSERT_TRUE(server.drive->SaveKeptState(&error)) << error;
    }
    const auto saved = std::filesystem::last_write_time(overlay);
    // The time is set back an hour so that a rewrite shows even where file times are too coarse to
    // tell two quick saves apart.
    std::filesystem::last_write_time(overlay, saved - std::chrono::hours(1));
    std::string error;
    EXPECT_TRUE(looker.drive->SaveKeptState(&error)) << error;
    EXPECT_EQ(std::filesystem::last_write_time(overlay), saved - std::chrono::hours(1))
        << "the looker did not write the overlay";
  }
  Host after(config);
  ASSERT_TRUE(after.Read10(1048576, 16));
  EXPECT_EQ(after.in, burned);
}

// A save cut short (the program killed) leaves its temporary file; the next
// holder of the overlay removes it, and nothing else.
TEST(VirtualFiles, TheHolderRemovesTemporariesOfSavesCutShort) {
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.overlayPath = FreshOverlay("vdrive-stale");
  const std::string& overlay = config.medium.overlayPath;
  // The suffix is a dot and six letters or digits. The three files after it each miss the rule in
  // one way: suffix length, a further name part, or a different base name.
  std::ofstream(overlay + ".Ab3xZ9") << "half a save";
  std::ofstream(overlay + ".keep") << "not a temporary name";
  std::ofstream(overlay + ".other.Ab3xZ9") << "another file's";
  std::ofstream(overlay + "x.Ab3xZ9") << "another file's";
  {
    // Loading and reading take no hold, so a temporary file that a running save may still need is
    // left in place.
    Host looker(config);
    ASSERT_TRUE(looker.Read10(0, 1));
  }
  EXPECT_TRUE(std::filesystem::exists(overlay + ".Ab3xZ9")) << "removed only by the holder";
  Host holder(config);
  std::string error;
  ASSERT_TRUE(holder.drive->HoldOverlay(&error)) << error;
  EXPECT_FALSE(std::filesystem::exists(overlay + ".Ab3xZ9"));
  EXPECT_TRUE(std::filesystem::exists(overlay + ".keep"));
  EXPECT_TRUE(std::filesystem::exists(overlay + ".other.Ab3xZ9"));
  EXPECT_TRUE(std::filesystem::exists(overlay + "x.Ab3xZ9"));
}

// A temporary name is the overlay's own name, a dot and exactly six ASCII letters or digits. The
// lock file must not match, or the holder would delete it; a name of the right length with a
// letter in place of the dot must not match either.
TEST(VirtualFiles, TemporaryNamesOfAnOverlay) {
  const struct {
    const char* candidate;
    bool temporary;
  } cases[] = {
      {"d.overlay.Ab3xZ9", true}, {"d.overlay.000000", true}, {"d.overlay.lock", false},
      {"d.overlay.Ab3xZ", false}, {"d.overlay.Ab3xZ90", false}, {"d.overlay.Ab-xZ9", false},
      {"d.overlayAAb3xZ9", false}, {"e.overlay.Ab3xZ9", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LooksLikeTemporaryOf("d.overlay", c.candidate), c.temporary) << c.candidate;
}

}  // namespace
}  // namespace corvantis::virtualdrive
