/*
 * Scripts the replies of an optical drive and checks what the media queries make of them: the
 * class of a disc, its names, track state, addresses and capacities. A test stores replies in
 * fake_ by command key, asks device_, then compares the result or the command blocks recorded in
 * script_. A stored answer stays until it is replaced or refused, so later steps of a test build
 * on earlier ones, and a new FakeMmcDrive is assigned where old answers would interfere. Cut or
 * refused replies must give a fixed fall-back, not a number built from missing bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/media_names.h"
#include "support/media_device.h"

namespace corvantis {
namespace {

using Bytes = std::vector<std::uint8_t>;
using F = FakeMmcDrive;
constexpr std::int64_t kSecond = 1'000'000'000;

// The loaders are public because the lambdas in the case table call them through a MediaStatusTest
// reference. Those lambdas sit in a class derived from this one, and C++ does not let a derived
// class reach protected members through a reference to its base. The lambdas get the fake drive as
// a second argument for the same reason.
class MediaStatusTest : public MediaDeviceTest {
 public:
  // A DVD seen by a writer: physical format information and the profile.
  void LoadDvd(std::uint8_t bookType, bool dual, std::uint16_t profile) {
    fake_.Answer(F::DiscStructure(0, 0), reply::DvdStructure(bookType, dual))
        .Answer(F::Configuration(0, 0), reply::Profile(profile));
  }
  // The kind is the letter in the disc information: 'R' for recordable, 'W' for rewritable and 'O'
  // for read-only. It can tell the disc even when the profile is the plain BD-ROM one, 0040h.
  void LoadBd(char kind, bool dual, std::uint16_t profile) {
    fake_.Answer(F::DiscStructure(1, 0), reply::BdDiscInformation(kind, dual))
        .Answer(F::Configuration(0, 0), reply::Profile(profile));
  }
  void LoadCd(std::uint8_t subType, bool rewritable, std::uint16_t profile) {
    // The two times are minute, second and frame of the lead-in start and of the last possible
    // lead-out start. They are the same for each disc loaded here, so tests that need another dye
    // class or size answer the ATIP request themselves.
    fake_.Answer(F::Toc(4), reply::Atip(subType, rewritable, {97, 26, 66}, {79, 59, 74}))
        .Answer(F::Configuration(0, 0), reply::Profile(profile));
  }

 protected:
  // Answers `key` with `data` of which only `sent` bytes count as arrived.
  void AnswerShort(std::uint32_t key, Bytes data, std::uint32_t sent) {
    ScriptedReply answer = ScriptedReply::Good(std::move(data));
    // Only the count is lowered. The data keeps its full length, so a query that trusted the
    // length field in the reply would find believable bytes past the end.
    answer.transferred = sent;
    fake_.Answer(key, answer);
  }
};

// One row of the classification table. The load function runs after the drive has been identified
// and sets only the answers that matter to the row; what it leaves out counts as refused by the
// drive.
struct MediaCase {
  const char* name;
  std::uint8_t driveType;
  bool extendedIdentity;
  std::function<void(MediaStatusTest&, FakeMmcDrive&)> load;
  std::uint8_t expected;
};

TEST_F(MediaStatusTest, GetMediaTypeClassifiesEachKindOfDisc) {
  using T = MediaStatusTest;
  // The expected codes show which source wins. In a writer, profile 0010h overrides book type 10
  // and gives 17 for a dual-layer disc, while a DVD-ROM drive keeps the book type and gives 23 or
  // 25. Book type 1 stays 18 even in a writer. A CD-R code is 4 plus the sub-type (3 gives 7) and
  // a CD-RW code is 12 plus the sub-type (2 gives 14), but sub-type 5 is out of range and leaves
  // 12. The code 255 stands for a disc that could not be told.
  const std::vector<MediaCase> cases = {
      {"empty tray", kDvdWriter, false,
       [](T&, F& f) { f.Answer(F::TestUnitReady(), ScriptedReply::CheckCondition(2, 0x3A, 0)); },
       0},
      {"medium error", kDvdWriter, false,
       [](T&, F& f) { f.Answer(F::TestUnitReady(), ScriptedReply::CheckCondition(3, 0x11, 0)); },
       255},
      {"vendor disc type DVD+R DL", 22, true,
       [](T&, F& f) {
         // The vendor disc type is a big-endian value in bytes 24 and 25 of the mode page reply.
         // 4AB0h is in the table and gives 153 at once; the next row uses 1234h, which is not, so
         // the ordinary DVD path must decide.
         Bytes page = reply::ModePage(0x3C, 128);
         reply::PutBe(page, 24, 0x4AB0, 2);
         f.Answer(F::ModeSense(0x3C), page);
       },
       153},
      {"unlisted vendor disc type goes on", 22, true,
       [](T& t, F& f) {
         Bytes page = reply::ModePage(0x3C, 128);
         reply::PutBe(page, 24, 0x1234, 2);
         f.Answer(F::ModeSense(0x3C), page);
         t.LoadDvd(10, false, 0x001B);
       },
       23},
      {"CD-RW in a CD-ROM drive", kCdRomDrive, false,
       [](T&, F& f) { f.Answer(F::DiscInformation(), reply::DiscInformation(2, 3, true)); }, 12},
      {"CD-R in a CD-ROM drive", kCdRomDrive, false,
       [](T&, F& f) { f.Answer(F::DiscInformation(), reply::DiscInformation(2, 3, false)); }, 3},
      {"CD in a CD-ROM drive that gives no disc information", kCdRomDrive, false, [](T&, F&) {}, 3},
      {"DVD+R in a writer", kDvdWriter, false, [](T& t, F&) { t.LoadDvd(10, false, 0x001B); }, 23},
      {"DVD+R in a DVD-ROM drive", kDvdRomDrive, false,
       [](T& t, F&) { t.LoadDvd(10, false, 0x0010); }, 23},
      {"DVD+RW DL in a DVD-ROM drive", kDvdRomDrive, false,
       [](T& t, F&) { t.LoadDvd(9, true, 0x0010); }, 26},
      {"DVD-R DL in a BD-ROM drive", 15, false, [](T& t, F&) { t.LoadDvd(2, true, 0x0010); }, 21},
      {"DVD-RW DL in a DVD-ROM drive", kDvdRomDrive, false,
       [](T& t, F&) { t.LoadDvd(3, true, 0x0010); }, 22},
      {"DVD+R DL in a DVD-ROM drive keeps its book type", kDvdRomDrive, false,
       [](T& t, F&) { t.LoadDvd(14, true, 0x0010); }, 25},
      {"DVD+R reported as DVD-ROM by a writer", kDvdWriter, false,
       [](T& t, F&) { t.LoadDvd(10, true, 0x0010); }, 17},
      {"pressed DVD-9", kDvdWriter, false, [](T& t, F&) { t.LoadDvd(0, true, 0x0010); }, 17},
      {"DVD-RAM reported as DVD-ROM", kDvdWriter, false,
       [](T& t, F&) { t.LoadDvd(1, false, 0x0010); }, 18},
      {"unknown book type in a DVD-ROM drive", kDvdRomDrive, false,
       [](T& t, F&) { t.LoadDvd(5, false, 0x0010); }, 16},
      {"DVD-R profile", kDvdWriter, false, [](T& t, F&) { t.LoadDvd(2, false, 0x0011); }, 19},
      {"no profile: the book type stands", kDvdWriter, false,
       [](T& t, F& f) {
         // The profile of 0 set by the loader is replaced by a refusal on the next line, so only
         // book type 10 is left to give 23.
         t.LoadDvd(10, false, 0);
         f.Refuse(F::Configuration(0, 0));
       },
       23},
      {"short structure goes to the profile", kDvdWriter, false,
       [](T&, F& f) {
         // Six bytes cannot hold the data area addresses, so the structure is not taken for a
         // DVD's and profile 0014h gives 20.
         f.Answer(F::DiscStructure(0, 0), reply::Sized(6))
             .Answer(F::Configuration(0, 0), reply::Profile(0x0014));
       },
       20},
      {"CD-R sub-type 3 in a DVD writer", kDvdWriter, false,
       [](T& t, F&) { t.LoadCd(3, false, 0x0009); }, 7},
      {"CD-R behind a structure of another disc", kDvdWriter, false,
       [](T& t, F& f) {
         // Byte 9 is the high byte of the 24-bit data area start, 03h on a DVD (030000h). With 0
         // there the reply does not describe a DVD, and the query goes on to the ATIP.
         Bytes notDvd = reply::DvdStructure(0, false);
         notDvd[9] = 0;
         f.Answer(F::DiscStructure(0, 0), notDvd);
         t.LoadCd(0, false, 0x0009);
       },
       4},
      // A drive that takes the TOC format from byte 9 answers the ATIP
      // request with its TOC; the profile then tells the disc.
      {"CD in a drive that answers the ATIP request with the TOC", kDvdRomDrive, false,
       [](T&, F& f) {
         f.Answer(F::Toc(4), reply::OneTrackToc())
             .Answer(F::Configuration(0, 0), reply::Profile(0x0008));
       },
       3},
      {"DVD in a drive that answers the ATIP request with the TOC", kDvdRomDrive, false,
       [](T&, F& f) {
         // The structure must fail the DVD test here, or it would settle the disc before the ATIP
         // request is reached. The TOC sent in place of an ATIP must then be passed over too,
         // which leaves profile 0010h to give 16.
         Bytes startsAtZero = reply::DvdStructure(0, false, 0x0FFFFF);
         startsAtZero[9] = 0;
         f.Answer(F::DiscStructure(0, 0), startsAtZero)
             .Answer(F::Toc(4), reply::OneTrackToc())
             .Answer(F::Configuration(0, 0), reply::Profile(0x0010));
       },
       16},
      {"CD-RW sub-type 2", kDvdWriter, false, [](T& t, F&) { t.LoadCd(2, true, 0x000A); }, 14},
      {"CD-RW sub-type 5 falls to the profile", kDvdWriter, false,
       [](T& t, F&) { t.LoadCd(5, true, 0x000A); }, 12},
      {"pressed CD", kDvdWriter, false,
       [](T&, F& f) { f.Answer(F::Configuration(0, 0), reply::Profile(0x0008)); }, 3},
      {"BD-R DL", 13, false, [](T& t, F&) { t.LoadBd('R', true, 0x0040); }, 31},
      {"BD-RE", 13, false, [](T& t, F&) { t.LoadBd('W', false, 0x0040); }, 29},
      {"BD-ROM DL", 13, false, [](T& t, F&) { t.LoadBd('O', true, 0x0040); }, 30},
      {"BD-R profile", 13, false, [](T& t, F&) { t.LoadBd('R', false, 0x0042); }, 28},
      {"BD-RE DL profile", 13, false, [](T& t, F&) { t.LoadBd('W', true, 0x0043); }, 32},
      {"HD DVD-R DL", 13, false, [](T& t, F&) { t.LoadBd('X', true, 0x0051); }, 37},
      {"HD DVD-RW", 13, false,
       [](T&, F& f) { f.Answer(F::Configuration(0, 0), reply::Profile(0x0052)); }, 35},
      {"label side, LabelFlash", kDvdWriter, false,
       [](T&, F& f) {
         // A MODE SENSE(10) reply starts with an 8-byte header whose first two bytes give the
         // length of what follows them: C6h is 198, and 198 + 2 is the 200 bytes here. The page
         // code 27h is therefore at byte 8.
         Bytes mark(200, 0);
         mark[1] = 0xC6;
         mark[8] = 0x27;
         f.Answer(F::Configuration(0, 0), reply::Profile(0xFFFF)).Answer(F::ModeSense(0x27), mark);
       },
       1},
      {"label side, LightScribe", kDvdWriter, false,
       [](T&, F& f) {
         f.Answer(F::Configuration(0, 0), reply::Profile(0xFFFF))
             .Answer(F::ModeSense(0x32), reply::ModePage(0x32, 70));
       },
       2},
      {"label side of neither kind", kDvdWriter, false,
       [](T&, F& f) { f.Answer(F::Configuration(0, 0), reply::Profile(0xFFFF)); }, 255},
      {"unknown profile", kDvdWriter, false,
       [](T&, F& f) { f.Answer(F::Configuration(0, 0), reply::Profile(0x0002)); }, 255},
  };
  for (const MediaCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the answers of the row before. Several rows rely on requests being refused, and one
    // sets no answer at all, so a leftover reply would change their result.
    fake_ = FakeMmcDrive();
    UseDriveType(c.driveType);
    // The identity is read again after the drive type changes, since the path through GetMediaType
    // depends on both. The check after it makes sure that a vendor row really starts with the
    // extended identity and the others without it.
    ASSERT_TRUE(device_.ReadIdentity());
    ASSERT_EQ(device_.ExtendedIdentity(), c.extendedIdentity);
    c.load(*this, fake_);
    EXPECT_EQ(device_.GetMediaType(120), c.expected);
  }
}

TEST_F(MediaStatusTest, CdrIsClassifiedFromTheAtipBeforeTheProfile) {
  // Sub-type 3 gives 4 + 3 = 7, while profile 001Bh would give 23, so the result shows which
  // source was used. The count of profile requests shows that the profile was not even asked for.
  LoadCd(3, false, 0x001B);  // a profile that would say DVD+R
  EXPECT_EQ(device_.GetMediaType(120), 7);
  EXPECT_EQ(ProfileRequests(), 0U);
  EXPECT_EQ(CommandCount(0xAD), 2U);  // DVD structure, then BD structure, both refused
}

TEST_F(MediaStatusTest, GetMediaTypeWaitsForASpinningDisc) {
  // These four replies are used up before the fake drive's own answers, so the disc becomes ready
  // on the fifth poll. With a pause of 300 ms after each refusal the wait is 1.2 s, inside the
  // limits of 1.2 and 1.5 s below. A limit of 0 passed to GetMediaType does not stop this wait.
  for (int i = 0; i < 4; ++i) script_->Push(ScriptedReply::CheckCondition(2, 0x04, 0x01));
  LoadDvd(10, false, 0x001B);
  const std::int64_t start = clock_.NowNanoseconds();
  EXPECT_EQ(device_.GetMediaType(0), 23);
  EXPECT_GE(clock_.NowNanoseconds() - start, 4 * 300'000'000LL);
  EXPECT_LT(clock_.NowNanoseconds() - start, 5 * 300'000'000LL);

  // A drive that never becomes ready: 255 after the default two minutes.
  fake_.Answer(F::TestUnitReady(), ScriptedReply::CheckCondition(2, 0x04, 0x01));
  const std::int64_t again = clock_.NowNanoseconds();
  EXPECT_EQ(device_.GetMediaType(-1), 255);
  EXPECT_GE(clock_.NowNanoseconds() - again, 120 * kSecond);
  EXPECT_LT(clock_.NowNanoseconds() - again, 121 * kSecond);
}

TEST_F(MediaStatusTest, NameTables) {
  // The names of the low codes are padded with spaces to 21 characters, and the comparison
  // includes the padding. Codes without a name of their own, such as 40 or 161, give "DISC" and
  // the number.
  const std::vector<std::pair<std::uint8_t, std::string>> longNames = {
      {0, "NO MEDIA             "},
      {7, "CDR (A+)             "},
      {15, "ULTRA SPEED CD-RW 32X"},
      {26, "DVD+RW DL            "},
      {39, "HDDVD-RAM            "},
      {40, "DISC40"},
      {100, "DISC100"},
      {101, "DIS101"},
      {128, "DISC128"},
      {130, "CD (NON-RECORDABLE)"},
      {141, "DVD SL (RECORDABLE"},
      {160, "DVD-RAM"},
      {161, "DISC161"},
      {253, "DISC253"},
      {254, "UNKNOWN"},
      {255, "UNKNOWN"},
  };
  for (const auto& [code, name] : longNames) {
    EXPECT_EQ(AtapiDevice::MediaTypeName(code), name) << int{code};
  }
  const std::vector<std::pair<std::uint8_t, std::string>> shortNames = {
      {0, "EMPTY"},     {1, "LF"},        {2, "LS"},     {3, "CDROM"},    {4, "CDR"},
      {11, "CDR"},      {12, "CDRW"},     {15, "CDRW"},  {16, "DVD5"},    {17, "DVD9"},
      {18, "DVDRAM"},   {25, "DVD+R DL"}, {27, "BDROM"}, {32, "BDRE DL"}, {33, "UNKNOWN"},
      {153, "UNKNOWN"}, {255, "UNKNOWN"},
  };
  for (const auto& [code, name] : shortNames) EXPECT_EQ(MediaShortName(code), name) << int{code};

  // Every vendor disc type has its own code from 128 to 160, and a name.
  const std::vector<std::uint16_t> values = {
      0x0000, 0x2070, 0x2470, 0x2970, 0x2A70, 0x2D70, 0x2E70, 0x3C70, 0x3D70, 0x3E70, 0x4000,
      0x4040, 0x4080, 0x4440, 0x4480, 0x4570, 0x4590, 0x45A0, 0x45B0, 0x4970, 0x4A70, 0x4AB0,
      0x4D70, 0x4DB0, 0x4E70, 0x5170, 0x5C70, 0x5CB0, 0x5D70, 0x5E70, 0x60B0, 0x8530, 0x8630};
  // There are 33 values and 33 codes from 128 to 160. As each code must lie in that range and none
  // may come twice, the loop proves that the whole range is used.
  std::vector<bool> seen(256, false);
  for (const std::uint16_t value : values) {
    const auto code = DiscTypeCode(value);
    ASSERT_TRUE(code.has_value()) << value;
    EXPECT_GE(*code, 128);
    EXPECT_LE(*code, 160);
    EXPECT_FALSE(seen[*code]) << int{*code};
    seen[*code] = true;
    // A name that starts with "DISC" is the form for unnamed codes, so this allows it for 128
    // alone and requires a real name for the others.
    EXPECT_EQ(MediaLongName(*code).rfind("DISC", 0) == 0, *code == 128);
  }
  // The codes do not follow the order of the values: 4AB0h is lower than 5CB0h but has the higher
  // code. Only exact values are found, so 4AB1h gives nothing.
  EXPECT_EQ(DiscTypeCode(0x4AB0), 153);
  EXPECT_EQ(DiscTypeCode(0x5CB0), 152);
  EXPECT_FALSE(DiscTypeCode(0x4AB1).has_value());
}

TEST_F(MediaStatusTest, AtipTimesAndDyeClass) {
  LoadCd(3, false, 0x0009);
  // The time is packed as decimal digits, minute x 10000 + second x 100 + frame: 97:26:66 gives
  // 972666. The argument 1 picks the lead-in start and 0 the last possible lead-out start.
  EXPECT_EQ(device_.AtipTime(1), 972666U);
  EXPECT_EQ(device_.AtipTime(0), 795974U);
  // Here the time becomes a block address at 75 frames a second, less the 150 blocks before
  // address 0: (79 x 60 + 59) x 75 + 74 - 150 = 359849.
  EXPECT_EQ(device_.CdLeadOutCapacity(), 359849);
  EXPECT_TRUE(device_.Is12cmDisc(false));
  EXPECT_EQ(device_.CdDyeClass(254), 2);  // classifies the CD-R first; frame 66
  // The class depends on the media code as well as on the frame: with the same ATIP, the CD-RW
  // code 13 gives 3, while 2 and 16 are no recordable CDs and give 0.
  EXPECT_EQ(device_.CdDyeClass(13), 3);
  EXPECT_EQ(device_.CdDyeClass(2), 0);
  EXPECT_EQ(device_.CdDyeClass(16), 0);

  // Frame 64 in place of 66 moves the dye class from 2 to 1. The lead-out at 23:59:74 gives (23 x
  // 60 + 59) x 75 + 74 - 150 = 107849 blocks, few enough to be taken for a small disc.
  fake_.Answer(F::Toc(4), reply::Atip(3, false, {97, 26, 64}, {23, 59, 74}));
  EXPECT_EQ(device_.CdDyeClass(7), 1);
  EXPECT_EQ(device_.CdLeadOutCapacity(), 107849);
  EXPECT_FALSE(device_.Is12cmDisc(false));

  // No ATIP (or an empty one): the times of the disc information.
  Bytes info = reply::DiscInformation(1, 1);
  // The reply must reach past byte 23: bytes 17 to 19 hold the lead-in start and bytes 21 to 23
  // the last possible lead-out start, each as minute, second and frame.
  info.resize(40);
  info[17] = 97;
  info[18] = 10;
  info[19] = 5;
  info[21] = 74;
  info[22] = 30;
  info[23] = 0;
  fake_.Answer(F::Toc(4), reply::Sized(4)).Answer(F::DiscInformation(), info);
  EXPECT_EQ(device_.AtipTime(1), 971005U);
  // A TOC given for the ATIP (the format taken from byte 9) is no ATIP.
  fake_.Answer(F::Toc(4), reply::OneTrackToc());
  EXPECT_EQ(device_.AtipTime(1), 971005U);
  // The dye class uses the same replacement time: frame 5 of 97:10:05 gives class 2.
  EXPECT_EQ(device_.CdDyeClass(4), 2);
  fake_.Refuse(F::Toc(4));
  // With the ATIP refused as well, 74:30:00 from the disc information packs to 743000. Once both
  // sources are refused the time is 0.
  EXPECT_EQ(device_.AtipTime(0), 743000U);
  fake_.Refuse(F::DiscInformation());
  EXPECT_EQ(device_.AtipTime(0), 0U);
}

// The media event's tray bit, in byte 5, and only in a media event.
TEST_F(MediaStatusTest, TrayStateFromTheMediaEvent) {
  // Byte 1 is the length of what follows the first two bytes, byte 2 the event class with 80h
  // added when there is no event, and byte 5 the tray status. The last three replies have the open
  // bit set in byte 5 and must still read as closed, because the header does not vouch for it.
  const struct {
    const char* name;
    Bytes reply;
    bool open;
  } cases[] = {
      {"open", reply::MediaEvent(0, 0x01), true},
      {"closed with a disc", reply::MediaEvent(0, 0x02), false},
      {"closed, every other bit 0 set", {0, 6, 0x04, 0x11, 0x01, 0x02, 0x01, 0x01}, false},
      {"no event available", {0, 6, 0x84, 0x10, 0, 0x01, 0, 0}, false},
      {"another event class", {0, 6, 0x01, 0x10, 0, 0x01, 0, 0}, false},
      {"descriptor length without the status", {0, 3, 0x04, 0x10, 0, 0x01, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.Answer(F::EventStatus(), c.reply);
    EXPECT_EQ(device_.IsTrayOpen(), c.open);
  }
  fake_.Refuse(F::EventStatus());
  EXPECT_FALSE(device_.IsTrayOpen());
}

// The exact command blocks of each query, against a drive that answers every
// one of them, so that each query goes its whole way.
TEST_F(MediaStatusTest, EachQuerySendsItsExactCommands) {
  Bytes notDvd = reply::DvdStructure(10, false);  // its data area does not start at 30000h
  notDvd[9] = 0;
  // The disc information names track 2 as the last one, and only track 2 has an answer. The 02 in
  // the track commands below therefore comes from the first reply.
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 2))
      .Answer(F::TrackInformation(2),
              reply::TrackInformation(0x3000, 0x3000, 0x1000, 0x2000, true))
      .Answer(F::Toc(4), reply::Atip(1, false, {97, 26, 66}, {79, 59, 74}))
      .Answer(F::EventStatus(), reply::MediaEvent(0, 0x02))
      .Answer(F::DiscStructure(0, 0), notDvd)
      .Answer(F::DiscStructure(1, 0), reply::BdDiscInformation('R', false))
      .Answer(F::ReadFormatCapacities(), reply::FormatCapacities(0x1000, 2))
      .Answer(F::Configuration(0, 0), reply::Profile(0x0009));
  // GetMediaType sends several kinds of command, so its rows compare only those with one opcode.
  // Rows with 0 compare the whole sequence, which also catches an extra command or a wrong order.
  // The lengths asked for are part of the comparison: the ATIP is requested with 0100h bytes by
  // AtipTime but with 0400h by GetMediaType. The structure row expects a single ADh, since an
  // answered DVD structure, even an unfit one, keeps the BD structure from being asked for.
  const struct {
    const char* name;
    std::function<void(AtapiDevice&)> ask;
    std::uint8_t onlyOpcode;  // 0: every command
    std::vector<std::string> cdbs;
  } cases[] = {
      {"LastTrackNumber", [](AtapiDevice& d) { d.LastTrackNumber(); }, 0,
       {"51 00 00 00 00 00 00 00 18 00 00 00"}},
      {"LastTrackSize", [](AtapiDevice& d) { d.LastTrackSize(); }, 0,
       {"51 00 00 00 00 00 00 00 18 00 00 00", "52 01 00 00 00 02 00 00 22 00 00 00"}},
      {"LastTrackFreeBlocks", [](AtapiDevice& d) { d.LastTrackFreeBlocks(); }, 0,
       {"51 00 00 00 00 00 00 00 18 00 00 00", "52 01 00 00 00 02 00 00 22 00 00 00"}},
      {"NextWritableAddress", [](AtapiDevice& d) { d.NextWritableAddress(2); }, 0,
       {"51 00 00 00 00 00 00 00 20 00 00 00", "52 01 00 00 00 02 00 00 22 00 00 00"}},
      {"BlankTrackNumber", [](AtapiDevice& d) { d.BlankTrackNumber(); }, 0,
       {"51 00 00 00 00 00 00 00 20 00 00 00", "52 01 00 00 00 02 00 00 24 00 00 00"}},
      {"IsDiscEmpty", [](AtapiDevice& d) { d.IsDiscEmpty(); }, 0,
       {"51 00 00 00 00 00 00 00 20 00 00 00"}},
      {"IsTrayOpen", [](AtapiDevice& d) { d.IsTrayOpen(); }, 0,
       {"4A 01 00 00 10 00 00 00 08 00 00 00"}},
      {"AtipTime", [](AtapiDevice& d) { d.AtipTime(1); }, 0,
       {"43 02 04 00 00 00 00 01 00 00 00 00"}},
      {"GetMediaType: the ATIP", [](AtapiDevice& d) { d.GetMediaType(120); }, 0x43,
       {"43 00 04 00 00 00 00 04 00 00 00 00"}},
      {"GetMediaType: the structures", [](AtapiDevice& d) { d.GetMediaType(120); }, 0xAD,
       {"AD 00 00 00 00 00 00 00 08 00 00 00"}},
      {"DataAreaStart", [](AtapiDevice& d) { d.DataAreaStart(); }, 0,
       {"AD 00 00 00 00 00 00 10 80 00 00 00", "AD 00 00 00 00 00 00 00 80 00 00 00"}},
      {"LayerCount", [](AtapiDevice& d) { d.LayerCount(); }, 0,
       {"AD 00 00 00 00 00 00 00 00 24 00 00"}},
      {"BdLayerField", [](AtapiDevice& d) { d.BdLayerField(); }, 0,
       {"AD 01 00 00 00 00 00 00 10 04 00 00"}},
      {"FormatCapacity", [](AtapiDevice& d) { d.FormatCapacity(); }, 0,
       {"23 00 00 00 00 00 00 00 60 00 00 00"}},
      {"LabelRowLimit", [](AtapiDevice& d) { d.LabelRowLimit(); }, 0,
       {"5A 00 35 00 00 00 00 00 FE 00 00 00"}},
  };
  const auto hex = [](const CommandBlock& cdb) {
    std::string text;
    // Two hex digits and the terminating zero need three of the four bytes.
    char byte[4];
    for (const std::uint8_t b : cdb) {
      std::snprintf(byte, sizeof byte, "%02X", b);
      // Appended piece by piece: "x" + std::string(...) inserts at the front,
      // where GCC 12 at -O3 warns of an overlapping copy that cannot happen
      // (-Wrestrict).
      if (!text.empty()) text += ' ';
      text += byte;
    }
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the record so that the comparison sees only the commands of this query.
    script_->ClearCommands();
    c.ask(device_);
    std::vector<std::string> sent;
    for (const RecordedCommand& command : script_->Commands()) {
      if (c.onlyOpcode == 0 || command.cdb[0] == c.onlyOpcode) sent.push_back(hex(command.cdb));
    }
    EXPECT_EQ(sent, c.cdbs);
  }
}

// libata's ATAPI path reports no residue: a reply shorter than asked looks
// whole. The bytes it did not send must not be an older reply's.
TEST_F(MediaStatusTest, AShortReplyWithoutResidueGivesTheFallback) {
  const struct {
    const char* name;
    std::uint32_t key;
    Bytes whole;
    std::uint32_t asked;  // what the query asks for, all of it "arrived"
    std::function<std::int64_t(AtapiDevice&)> query;
    std::int64_t wholeValue;
    std::int64_t fallback;
  } cases[] = {
      {"last track", F::DiscInformation(), reply::DiscInformation(1, 1, false, 0x0305), 24,
       [](AtapiDevice& d) { return std::int64_t{d.LastTrackNumber()}; }, 0x0305, 0},
      {"tray", F::EventStatus(), reply::MediaEvent(0, 0x01), 8,
       [](AtapiDevice& d) { return std::int64_t{d.IsTrayOpen()}; }, 1, 0},
      {"format capacity", F::ReadFormatCapacities(), reply::FormatCapacities(0x23053, 1), 96,
       [](AtapiDevice& d) { return std::int64_t{d.FormatCapacity()}; }, 0x23053, 0},
      {"ATIP time", F::Toc(4), reply::Atip(0, false, {97, 26, 66}, {79, 59, 74}), 256,
       [](AtapiDevice& d) { return std::int64_t{d.AtipTime(1)}; }, 972666, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole reply goes first so that its bytes have passed through a query. If the next query
    // read past its four real bytes into what was left of them, it would give wholeValue again
    // instead of the fall-back.
    fake_.Answer(c.key, c.whole);
    EXPECT_EQ(c.query(device_), c.wholeValue);
    ScriptedReply header = ScriptedReply::Good(Bytes(c.whole.begin(), c.whole.begin() + 4));
    // Claims that all the bytes asked for arrived, though only the 4-byte header did. The count
    // alone cannot show the shortage here.
    header.transferred = c.asked;
    fake_.Answer(c.key, header);
    EXPECT_EQ(c.query(device_), c.fallback);
  }
}

TEST_F(MediaStatusTest, DiscAndTrackState) {
  struct Case {
    std::uint8_t status, session;
    bool empty, complete, sessionComplete;
  };
  // Status 0 is an empty disc and 2 a complete one; session state 3 is a complete session. The
  // last row has a closed session on a disc that is still open, so the two states must be read
  // separately.
  for (const Case& c : std::vector<Case>{{0, 0, true, false, false},
                                         {1, 1, false, false, false},
                                         {2, 3, false, true, true},
                                         {1, 3, false, false, true}}) {
    fake_.Answer(F::DiscInformation(), reply::DiscInformation(c.status, c.session, false, 0x0102));
    EXPECT_EQ(device_.IsDiscEmpty(), c.empty) << int{c.status};
    EXPECT_EQ(device_.IsDiscComplete(), c.complete) << int{c.status};
    EXPECT_EQ(device_.IsLastSessionComplete(), c.sessionComplete) << int{c.session};
  }
  // Uses the reply left by the last round of the loop. The number is split over two bytes of the
  // reply, and reading only the low one would give 2.
  EXPECT_EQ(device_.LastTrackNumber(), 0x0102U);

  // The track replies take the start, the next writable address (-1 when it is not valid), the
  // free blocks and the size, in that order.
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 2))
      .Answer(F::TrackInformation(2), reply::TrackInformation(0x3000, 0x3010, 0x1000, 0x2000))
      .Answer(F::TrackInformation(1), reply::TrackInformation(0, -1, 0, 0x3000));
  EXPECT_EQ(device_.LastTrackSize(), 0x2000U);
  EXPECT_EQ(device_.LastTrackFreeBlocks(), 0x1000U);
  EXPECT_EQ(device_.LastTrackNextWritable(), 0x3010);
  EXPECT_EQ(device_.NextWritableAddress(1), -1);  // address not valid
  EXPECT_EQ(device_.BlankTrackNumber(), 0U);      // track 2 is not blank

  // The same track is now marked blank, which is what makes BlankTrackNumber return its number.
  fake_.Answer(F::TrackInformation(2), reply::TrackInformation(0x3000, 0x3000, 0x1000, 0, true));
  EXPECT_EQ(device_.BlankTrackNumber(), 2U);

  fake_.Answer(F::DiscInformation(), reply::DiscInformation(2, 3, false, 2));
  script_->ClearCommands();
  EXPECT_EQ(device_.NextWritableAddress(2), -1);  // complete disc: no track asked
  EXPECT_EQ(CommandCount(0x52), 0U);

  fake_.Refuse(F::DiscInformation());
  EXPECT_EQ(device_.LastTrackNumber(), 0U);
  EXPECT_EQ(device_.BlankTrackNumber(), 0U);
}

TEST_F(MediaStatusTest, CdTrackCountCountsTheRecordedTracks) {
  // An open disc: three closed tracks and the blank fourth.
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 4))
      .Answer(F::TrackInformation(4), reply::TrackInformation(0x9000, 0x9000, 0x100, 0, true));
  // The last track number is 4, less one because that track is blank. For the closed disc below,
  // the last number 3 counts in full.
  EXPECT_EQ(device_.CdTrackCount(), 3U);
  // A closed disc: its last track is recorded.
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(2, 3, false, 3))
      .Answer(F::TrackInformation(3), reply::TrackInformation(0x6000, -1, 0, 0x3000));
  EXPECT_EQ(device_.CdTrackCount(), 3U);
  // A blank disc: only the blank first track.
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(0, 0, false, 1))
      .Answer(F::TrackInformation(1), reply::TrackInformation(0, 0, 0x50000, 0, true));
  EXPECT_EQ(device_.CdTrackCount(), 0U);
  fake_.Refuse(F::DiscInformation());
  EXPECT_EQ(device_.CdTrackCount(), 0U);
}

TEST_F(MediaStatusTest, StructureValues) {
  // The last two arguments are the end of the data area and the disc size field. The dual flag
  // gives the two layers.
  fake_.Answer(F::DiscStructure(0, 0), reply::DvdStructure(10, true, 0xFCFFFF, 1));
  EXPECT_EQ(device_.DataAreaStart(), 0x030000);  // format 10h refused, format 0 answers
  EXPECT_EQ(device_.DataAreaEnd(), 0xFCFFFF);
  EXPECT_EQ(device_.LayerCount(), 2);
  EXPECT_FALSE(device_.Is12cmDisc(true));  // size field 1: 80 mm

  fake_.Refuse(F::DiscStructure(0, 0));
  // Each value has its own fall-back when no structure can be read: -1 for the addresses, one
  // layer, and a 12 cm disc.
  EXPECT_EQ(device_.DataAreaStart(), -1);
  EXPECT_EQ(device_.DataAreaEnd(), -1);
  EXPECT_EQ(device_.LayerCount(), 1);
  EXPECT_TRUE(device_.Is12cmDisc(true));

  Bytes page = reply::ModePage(0x3C, 128);
  // Byte 25 is the low byte of the vendor disc type. The DVD structure is still refused, so the
  // two layers can only come from this page, which is used once the identity is the extended one.
  page[25] = 0x80;
  fake_.Answer(F::ModeSense(0x3C), page);
  UseExtendedIdentity();
  EXPECT_EQ(device_.LayerCount(), 2);
}

TEST_F(MediaStatusTest, FormatCapacityPicksTheDescriptorByType) {
  struct Case {
    const char* name;
    Bytes reply;
    std::uint32_t expected;
  };
  // The arguments are the block count and type byte of the current descriptor, then the
  // formattable ones as block count and format type. Types are preferred in the order 10h, 15h,
  // 26h, 00h wherever they stand in the list: 300 wins from the last place. An unformatted medium
  // (type 1) gives the current count even when a 10h entry is listed. In (0x10 << 2) | 2 the upper
  // six bits hold 10h, but in the current descriptor they do not count, so the result is 5.
  const std::vector<Case> cases = {
      {"unformatted", reply::FormatCapacities(0x23053, 1, {{0x11111, 0x10}}), 0x23053},
      {"type 10h first", reply::FormatCapacities(5, 2, {{100, 0x00}, {200, 0x15}, {300, 0x10}}),
       300},
      {"then 15h", reply::FormatCapacities(5, 2, {{100, 0x00}, {200, 0x15}}), 200},
      {"then 26h", reply::FormatCapacities(5, 2, {{100, 0x00}, {400, 0x26}}), 400},
      {"then 00h", reply::FormatCapacities(5, 2, {{7, 0x04}, {100, 0x00}}), 100},
      {"the current descriptor is no candidate",
       reply::FormatCapacities(5, (0x10 << 2) | 2, {{7, 0x04}}), 5},
      {"none of them", reply::FormatCapacities(5, 3, {{7, 0x04}, {8, 0x31}}), 5},
  };
  for (const Case& c : cases) {
    fake_.Answer(F::ReadFormatCapacities(), c.reply);
    EXPECT_EQ(device_.FormatCapacity(), c.expected) << c.name;
  }
  fake_.Refuse(F::ReadFormatCapacities());
  EXPECT_EQ(device_.FormatCapacity(), 0U);
}

TEST_F(MediaStatusTest, BdStructureValues) {
  Bytes info = reply::BdDiscInformation('R', false);
  // The field counts groups of 8 blocks, and the last address is the end of the last group and one
  // more: 1000h x 8 + 15 = 800Fh.
  reply::PutBe(info, 32, 0x1000, 4);
  Bytes definition(100, 0);
  // The definition structure counts in units of 32 blocks from 100000h, so a field of 2 gives
  // 100000h + 40h = 100040h.
  reply::PutBe(definition, 44, 2, 4);
  fake_.Answer(F::DiscStructure(1, 0), info).Answer(F::DiscStructure(1, 8), definition);
  EXPECT_EQ(device_.BdLastDataAddress(), 0x1000U * 8 + 15);
  EXPECT_EQ(device_.BdDdsAddress(), 0x100040U);
  EXPECT_EQ(device_.BdLayerField(), 1);

  // A read-only disc takes the fixed values. The definition structure is still answered with 2,
  // yet the address stays 100000h.
  fake_.Answer(F::DiscStructure(1, 0), reply::BdDiscInformation('O', true));
  EXPECT_EQ(device_.BdLastDataAddress(), 13267967U);
  EXPECT_EQ(device_.BdDdsAddress(), 0x100000U);
  EXPECT_EQ(device_.BdLayerField(), 2);
  fake_.Refuse(F::DiscStructure(1, 0));
  EXPECT_EQ(device_.BdLastDataAddress(), 13267967U);
  EXPECT_EQ(device_.BdLayerField(), 0);
}

// Sums and products of the drive's 32-bit fields that leave 32 bits would wrap
// to a small, believable address: they count as a failed read.
TEST_F(MediaStatusTest, FieldsWhoseArithmeticWouldWrapGiveTheFallback) {
  struct Case {
    std::uint32_t lastDataField;  // bytes 32-35 of the disc information, x 8 + 15
    std::uint32_t ddsField;       // bytes 44-47 of the definition structure, x 32 + 100000h
    std::uint32_t lastData;
    std::uint32_t dds;
  };
  // 1FFFFFFEh x 8 + 15 is exactly FFFFFFFFh, and one more would wrap to 7. For the other field,
  // 07FF7FFFh x 32 + 100000h is FFFFFFE0h, and one more would wrap to 0.
  const Case cases[] = {
      {0x1FFFFFFE, 0x07FF7FFF, 0xFFFFFFFF, 0xFFFFFFE0},  // the largest that fit
      {0x1FFFFFFF, 0x07FF8000, 13267967, 0x100000},      // one more wraps: the fall-back
      {0xFFFFFFFF, 0xFFFFFFFF, 13267967, 0x100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastDataField);
    Bytes info = reply::BdDiscInformation('R', false);
    reply::PutBe(info, 32, c.lastDataField, 4);
    Bytes definition(100, 0);
    reply::PutBe(definition, 44, c.ddsField, 4);
    fake_.Answer(F::DiscStructure(1, 0), info).Answer(F::DiscStructure(1, 8), definition);
    EXPECT_EQ(device_.BdLastDataAddress(), c.lastData);
    EXPECT_EQ(device_.BdDdsAddress(), c.dds);
  }

  // An open DVD+R whose last track starts at FFFFF000h and holds 1800h blocks:
  // the recorded size is not start + size (800h once wrapped) but what the
  // capacity and free blocks give; the capacity (next writable address FFFFF000h
  // plus 2000h free blocks) is none rather than the largest number.
  LoadDvd(10, false, 0x001B);
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 2))
      .Answer(F::TrackInformation(2), reply::TrackInformation(0xFFFFF000, -1, 0, 0x1800));
  EXPECT_EQ(device_.RecordedSize(), 0U);
  fake_.Answer(F::TrackInformation(2),
               reply::TrackInformation(0xFFFFF000, 0xFFFFF000, 0x2000, 0x1800, true));
  EXPECT_EQ(device_.DiscCapacity(), 0U);
  // One block short of wrapping: FFFFF000h + FFFh is FFFFFFFFh, the largest capacity that fits, so
  // it is returned and not taken for a failure.
  fake_.Answer(F::TrackInformation(2),
               reply::TrackInformation(0xFFFFF000, 0xFFFFF000, 0xFFF, 0x1800, true));
  EXPECT_EQ(device_.DiscCapacity(), 0xFFFFFFFFU);
}

TEST_F(MediaStatusTest, Overwritable) {
  LoadCd(2, false, 0x0009);
  EXPECT_FALSE(device_.IsOverwritable());  // a CD-R, no further question
  EXPECT_EQ(CommandCount(0x23), 0U);

  fake_ = FakeMmcDrive();
  LoadDvd(9, false, 0x001A);
  EXPECT_TRUE(device_.IsOverwritable());  // DVD+RW with a structure
  // Without the structure the answer rests on profile 0013h and on the track's fixed-packet flag,
  // the last argument below. Clearing that flag is enough to turn the result to false.
  fake_.Refuse(F::DiscStructure(0, 0)).Answer(F::Configuration(0, 0), reply::Profile(0x0013));
  fake_.Answer(F::TrackInformation(1), reply::TrackInformation(0, -1, 0, 0, false, true));
  EXPECT_TRUE(device_.IsOverwritable());  // restricted-overwrite DVD-RW, fixed packets
  fake_.Answer(F::TrackInformation(1), reply::TrackInformation(0, -1, 0, 0));
  EXPECT_FALSE(device_.IsOverwritable());
  // The low two bits of 0Ah are 2, the type of a formatted medium. This is now the only sign that
  // the disc can be overwritten, as the track reply no longer gives one.
  fake_.Answer(F::ReadFormatCapacities(), reply::FormatCapacities(0x1000, 0x0A));
  EXPECT_TRUE(device_.IsOverwritable());  // formatted medium
}

TEST_F(MediaStatusTest, CapacitiesOfRecordableDvds) {
  // An open DVD+R in a writer: written 0x1000, 0x200000 left.
  LoadDvd(10, false, 0x001B);
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 2))
      .Answer(F::TrackInformation(2),
              reply::TrackInformation(0x1000, 0x1000, 0x200000, 0x200000, true))
      .Answer(F::ReadFormatCapacities(), reply::FormatCapacities(0x201000, 2));
  // The next writable address plus the free blocks: 1000h + 200000h = 201000h.
  EXPECT_EQ(device_.DiscCapacity(), 0x201000U);
  EXPECT_EQ(device_.FreeBlocks(), 0x200000U);
  EXPECT_EQ(device_.RecordedSize(), 0x1000U);  // capacity less the free blocks

  // Written last track: its start and size.
  fake_.Answer(F::TrackInformation(2), reply::TrackInformation(0x1000, -1, 0, 0x5000));
  EXPECT_EQ(device_.RecordedSize(), 0x6000U);

  // Closed session on an open disc: the formatted capacity less the last track.
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 3, false, 2))
      .Answer(F::ReadCapacity(), reply::Capacity(0x5FFF));
  EXPECT_EQ(device_.FreeBlocks(), 0x201000U - 0x5000U);
  EXPECT_EQ(device_.DiscCapacity(), 0x201000U);
  // With the last session closed, the size is what READ CAPACITY reports, not the start and size
  // of the last track, which would be 6000h.
  EXPECT_EQ(device_.RecordedSize(), 0x5FFFU);
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(2, 3, false, 2));
  // A complete disc has no free blocks, although the format capacity and the track size are still
  // answered as before.
  EXPECT_EQ(device_.FreeBlocks(), 0U);
}

TEST_F(MediaStatusTest, CapacitiesOfBdAndCd) {
  LoadBd('R', false, 0x0041);
  Bytes definition(100, 0);
  // For this BD-R the capacity is read straight from bytes 40 to 43 of the definition structure.
  reply::PutBe(definition, 40, 12219392, 4);
  fake_.Answer(F::DiscStructure(1, 8), definition);
  UseDriveType(13);
  EXPECT_EQ(device_.DiscCapacity(), 12219392U);

  fake_ = FakeMmcDrive();
  fake_
      .Answer(F::DiscStructure(1, 0),
              reply::BdDiscInformation('O', true, 0x100000, 0xDB9FFF, 0x1EFFFFF))
      .Answer(F::Configuration(0, 0), reply::Profile(0x0040));
  // Layer 0 runs from 100000h to DB9FFFh, which is CBA000h blocks, and layer 1 holds as many. The
  // result is the last block number, 2 x CBA000h - 1 = 1973FFFh. The single-layer disc below
  // likewise gives end less start, without adding one.
  EXPECT_EQ(device_.DiscCapacity(), 0x1973FFFU);
  fake_.Answer(F::DiscStructure(1, 0), reply::BdDiscInformation('O', false, 0x100000, 0xDB9FFF));
  EXPECT_EQ(device_.DiscCapacity(), 0xDB9FFFU - 0x100000U);

  // A CD-R: the last possible lead-out start of its ATIP.
  fake_ = FakeMmcDrive();
  LoadCd(1, false, 0x0009);
  UseDriveType(kDvdWriter);
  EXPECT_EQ(device_.DiscCapacity(), 359849U);

  // A pressed CD without ATIP: the start of the lead-out in the TOC, less one.
  fake_ = FakeMmcDrive();
  // A 4-byte header and three descriptors of 8 bytes: tracks 1 and 2 and the lead-out, whose track
  // number is AAh. The number is at byte 2 of a descriptor and the address at bytes 4 to 7.
  Bytes toc = reply::Sized(4 + 8 * 3);
  toc[4 + 2] = 1;
  toc[12 + 2] = 2;
  toc[20 + 2] = 0xAA;
  reply::PutBe(toc, 20 + 4, 250000, 4);
  fake_.Answer(F::Configuration(0, 0), reply::Profile(0x0008)).Answer(F::Toc(0), toc);
  EXPECT_EQ(device_.DiscCapacity(), 249999U);
}

TEST_F(MediaStatusTest, RecordedSizeOnAReadOnlyDriveEndsWithoutRecursion) {
  // An open DVD-R in a DVD-ROM drive: the drive's readable capacity.
  UseDriveType(kDvdRomDrive);
  LoadDvd(2, false, 0x0010);
  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 1))
      .Answer(F::ReadCapacity(), reply::Capacity(0x8000));
  EXPECT_EQ(device_.DiscCapacity(), 0x8000U);
  EXPECT_EQ(CommandCount(0x25), 1U);
  // The bound catches a capacity query and a size query that keep calling each other; the single
  // READ CAPACITY (25h) shows that the value is fetched once.
  EXPECT_LT(script_->Commands().size(), 30U);
  // The counts below must cover RecordedSize alone.
  script_->ClearCommands();
  EXPECT_EQ(device_.RecordedSize(), 0x8000U);
  EXPECT_EQ(CommandCount(0x25), 1U);
  EXPECT_LT(script_->Commands().size(), 30U);
}

TEST_F(MediaStatusTest, DualLayerArithmetic) {
  // Layer 0 has 9 blocks here, 100000h to 100008h, so block 10 is the second one of layer 1. That
  // layer starts at the complement of the last layer 0 address, in 25 bits for type 3: 1EFFFF7h,
  // plus 1 gives 1EFFFF8h. Block 8 is still the last one of layer 0.
  EXPECT_EQ(AtapiDevice::DualLayerAddress(3, 0x100000, 10, 0x100008), 0x1EFFFF8U);
  EXPECT_EQ(AtapiDevice::DualLayerAddress(3, 0x100000, 8, 0x100008), 0x100008U);
  EXPECT_EQ(AtapiDevice::DualLayerAddress(0, 0x30000, 0x100, 0x22F3FF), 0x30100U);
  // Type 0 uses the complement in all 32 bits. Layer 0 holds 1FF400h blocks, so block 200000h is
  // C00h into layer 1, which starts at FFDD0C00h.
  EXPECT_EQ(AtapiDevice::DualLayerAddress(0, 0x30000, 0x200000, 0x22F3FF), 0xFFDD1800U);
  EXPECT_EQ(AtapiDevice::DualLayerCapacity(3, 0x100000, 0x1EFFFFF, 0xDB9FFF), 0x1973FFFU);
  // The end given is one before the start of layer 1, so that layer is empty and layer 0 alone
  // gives 1FF400h - 1. In the next line the end lies below the end of layer 0, so the result is
  // simply 20000Fh - 30000h.
  EXPECT_EQ(AtapiDevice::DualLayerCapacity(0, 0x30000, 0xFFDD0BFF, 0x22F3FF), 0x1FF3FFU);
  EXPECT_EQ(AtapiDevice::DualLayerCapacity(0, 0x30000, 0x20000F, 0x22F3FF), 0x1D000FU);
}

// Replies that claim more than the drive sent: the bytes beyond what arrived
// sit in the buffer (the fake copies them) but must not be read.
TEST_F(MediaStatusTest, FieldsBeyondWhatArrivedGiveTheFallback) {
  // The end address is in bytes 13 to 15, so 15 bytes leave out its last byte.
  AnswerShort(F::DiscStructure(0, 0), reply::DvdStructure(10, false), 15);
  EXPECT_EQ(device_.DataAreaEnd(), -1);

  // The high byte of the last track number is byte 11, just past what arrived. The result must be
  // 0, not the low byte 5 alone.
  AnswerShort(F::DiscInformation(), reply::DiscInformation(1, 1, false, 0x0305), 11);
  EXPECT_EQ(device_.LastTrackNumber(), 0U);

  fake_.Answer(F::DiscInformation(), reply::DiscInformation(1, 1, false, 1));
  // The next writable address fills bytes 12 to 15 and lacks its last byte, so the valid flag in
  // front of it is not enough.
  AnswerShort(F::TrackInformation(1), reply::TrackInformation(0, 0x4000, 0, 0), 15);
  EXPECT_EQ(device_.NextWritableAddress(1), -1);

  Bytes info = reply::BdDiscInformation('R', false);
  reply::PutBe(info, 32, 0x1000, 4);
  AnswerShort(F::DiscStructure(1, 0), info, 35);
  EXPECT_EQ(device_.BdLastDataAddress(), 13267967U);

  // The ATIP answer stops before the lead-out time: the disc information counts.
  AnswerShort(F::Toc(4), reply::Atip(0, false, {97, 26, 66}, {79, 59, 74}), 14);
  fake_.Refuse(F::DiscInformation());
  EXPECT_EQ(device_.AtipTime(0), 0U);

  // A TOC whose lead-out descriptor lies beyond the bytes that arrived.
  fake_ = FakeMmcDrive();
  Bytes toc = reply::Sized(4 + 8 * 6);
  toc[4 + 8 * 5 + 2] = 0xAA;
  reply::PutBe(toc, 4 + 8 * 5 + 4, 250000, 4);
  fake_.Answer(F::Configuration(0, 0), reply::Profile(0x0008)).Refuse(F::Toc(4));
  // The cut falls after the first half of the sixth descriptor: its number AAh at byte 46 is
  // there, but its address at bytes 48 to 51 is not.
  AnswerShort(F::Toc(0), toc, 4 + 8 * 5 + 4);
  EXPECT_EQ(device_.DiscCapacity(), 0U);

  // The second disc information unit of a BD-ROM DL did not arrive whole.
  fake_ = FakeMmcDrive();
  fake_.Answer(F::Configuration(0, 0), reply::Profile(0x0040));
  // The first unit of 64 bytes is whole and the second lacks one byte. The capacity is then 0, not
  // that of layer 0 alone.
  AnswerShort(F::DiscStructure(1, 0),
              reply::BdDiscInformation('O', true, 0x100000, 0xDB9FFF, 0x1EFFFFF), 4 + 64 + 63);
  EXPECT_EQ(device_.DiscCapacity(), 0U);

  // More formattable descriptors announced than arrived.
  AnswerShort(F::ReadFormatCapacities(), reply::FormatCapacities(5, 2, {{100, 0x00}, {300, 0x10}}),
              4 + 8 * 2 + 7);
  EXPECT_EQ(device_.FormatCapacity(), 100U);

  // The profile's bytes did not arrive: the earlier result stands.
  fake_ = FakeMmcDrive();
  LoadDvd(10, false, 0x0011);
  // The current profile is in bytes 6 and 7, so half of it is missing. Read anyway, 0011h would
  // turn the 23 of book type 10 into 19.
  AnswerShort(F::Configuration(0, 0), reply::Profile(0x0011), 7);
  EXPECT_EQ(device_.GetMediaType(120), 23);
}

}  // namespace
}  // namespace corvantis
