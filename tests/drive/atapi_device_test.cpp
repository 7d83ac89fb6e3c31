/*
 * Drives the device class through a scripted transport and checks both what it sends and what it
 * makes of the answers. A test queues replies, issues commands, then reads the recorded commands
 * and the device's sense, refusal and transfer state. Replies are used up in order, so the number
 * pushed must match the number of commands that reach the transport. Time comes from a manual
 * clock, so waits of several seconds are measured exactly without being lived through. The later
 * tests cover the mode for a 32-bit program on 64-bit Windows, where commands without data travel
 * as small reads, and the probe that decides whether that is needed.
 */
#include "drive/atapi_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "drive/event_hook.h"
#include "scripted_device.h"

namespace corvantis {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The clock counts nanoseconds; this converts the milliseconds in the wait table.
constexpr std::int64_t kMs = 1'000'000;

class AtapiDeviceTest : public ScriptedDeviceTest {};

TEST_F(AtapiDeviceTest, SenseMatchersFollowTheLastCommand) {
  // The arguments are sense key, additional code and qualifier. The checks below change one of
  // them at a time; SenseKeyAscMatch leaves the qualifier out.
  script_->Push(ScriptedReply::CheckCondition(2, 0x04, 0x08));
  EXPECT_FALSE(device_.TestUnitReady());
  EXPECT_TRUE(device_.SenseMatches(2, 0x04, 0x08));
  EXPECT_FALSE(device_.SenseMatches(2, 0x04, 0x07));
  EXPECT_FALSE(device_.SenseMatches(3, 0x04, 0x08));
  EXPECT_TRUE(device_.SenseKeyAscMatch(2, 0x04));
  EXPECT_FALSE(device_.SenseKeyAscMatch(2, 0x3A));
  EXPECT_TRUE(device_.SenseKeyIs(2));
  EXPECT_FALSE(device_.SenseKeyIs(6));

  // A successful command rewrites the sense too: key 0 from then on.
  script_->Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.TestUnitReady());
  EXPECT_TRUE(device_.SenseMatches(0, 0, 0));
  EXPECT_FALSE(device_.SenseKeyIs(2));
  EXPECT_EQ(device_.SenseText(), "000000");
}

TEST_F(AtapiDeviceTest, SenseTextAndProgress) {
  script_->Push(ScriptedReply::CheckCondition(2, 0x3A, 0x00));
  EXPECT_FALSE(device_.TestUnitReady());
  EXPECT_EQ(device_.SenseText(), "023A00");

  // The last argument is the progress value, counted in 65536ths: 0xC000 is 49152, or 75 percent.
  // SenseText leaves it out.
  script_->Push(ScriptedReply::CheckCondition(2, 0x04, 0x07, 0xC000));
  EXPECT_FALSE(device_.TestUnitReady());
  EXPECT_EQ(device_.SenseText(), "020407");
  EXPECT_EQ(device_.ProgressIndicator(), 0xC000);
}

TEST_F(AtapiDeviceTest, CommandCarriesTheTimeoutInWholeSeconds) {
  // The fraction is cut off, not rounded: 180.9 becomes 180, where rounding would give 181.
  device_.SetCommandTimeout(180.9F);
  script_->Push(ScriptedReply::Good());
  device_.TestUnitReady();
  EXPECT_EQ(OnlyCommand().timeoutSeconds, 180U);
  EXPECT_EQ(OnlyCommand().cdb, CommandBlock{});  // TEST UNIT READY: twelve zero bytes
  EXPECT_FALSE(OnlyCommand().hadBuffer);
}

TEST_F(AtapiDeviceTest, TransferredBytesAreWhatMovedNeverMore) {
  // Five bytes arrive although 96 were asked for. The big-endian read at offset 1 then takes the
  // bytes 2, 3, 4 and 5.
  script_->Push(ScriptedReply::Good(Bytes{1, 2, 3, 4, 5}));
  EXPECT_TRUE(device_.Inquiry(false, false, 0, 96));
  EXPECT_EQ(device_.LastTransferred(), 5U);
  EXPECT_EQ(device_.GetBe32(1), 0x02030405U);

  ScriptedReply boasting = ScriptedReply::Good();
  // The transport claims a million bytes for a 36-byte request; the count is capped at the
  // requested length, so callers do not read past it.
  boasting.transferred = 1'000'000;
  script_->Push(boasting);
  EXPECT_TRUE(device_.Inquiry(false, false, 0, 36));
  EXPECT_EQ(device_.LastTransferred(), 36U);
}

TEST_F(AtapiDeviceTest, TransfersNeverOverrunTheBuffers) {
  const CommandBlock read{0x28};
  // The second reply stays queued through both refused commands, because neither reaches the
  // transport, and serves the read at the end.
  script_->Push(ScriptedReply::Good()).Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.ExecuteCommand(read, DataDirection::DataIn, 0x30000));
  EXPECT_EQ(device_.InBufferCapacity(), 0x30000U);

  // Data to send is never grown away: a length beyond the buffer is refused.
  const CommandBlock write{0xAA};
  EXPECT_FALSE(device_.ExecuteCommand(write, DataDirection::DataOut, 0x20001));
  EXPECT_EQ(script_->Commands().size(), 1U);
  EXPECT_EQ(device_.LastOutcome().refusal, SystemRefusal::Unsupported);
  EXPECT_NE(device_.LastRefusalReason().find("command AAh was not sent"), std::string::npos);

  // Beyond what any buffer may grow to: refused, nothing sent.
  EXPECT_FALSE(device_.ExecuteCommand(read, DataDirection::DataIn, 0xFFFFFFFF));
  EXPECT_EQ(script_->Commands().size(), 1U);
  // The refused growth leaves no input buffer at all, so it is made again before the next read.
  EXPECT_EQ(device_.InBufferCapacity(), 0U);
  EXPECT_EQ(device_.GetBe32(0), 0U);  // an absent buffer reads as zeros
  EXPECT_TRUE(device_.EnsureInBuffer(AtapiDevice::kDefaultBufferSize));
  EXPECT_TRUE(device_.ExecuteCommand(read, DataDirection::DataIn, 2048));
}

struct RefusalCase {
  SystemRefusal refusal;
  const char* reason;
};

TEST_F(AtapiDeviceTest, RefusalsFailWithAReasonInPlainWords) {
  const std::vector<RefusalCase> cases = {
      {SystemRefusal::CommandFiltered,
       "the system refused command DFh: the operating system does not let this program send it "
       "to the drive /dev/test0"},
      {SystemRefusal::NoPermission,
       "the system refused command DFh: this user has no permission to use the drive /dev/test0"},
      {SystemRefusal::NoDevice,
       "the system refused command DFh: the drive /dev/test0 is gone (removed, switched off or "
       "never there)"},
      {SystemRefusal::TimedOut,
       "command DFh failed: the drive /dev/test0 did not answer within 60 seconds"},
      {SystemRefusal::TransportError,
       "command DFh failed: the controller or driver of the drive /dev/test0 reported an error "
       "(error 5)"},
      {SystemRefusal::Unsupported,
       "the system refused command DFh: the connection to the drive /dev/test0 cannot carry this "
       "request"},
  };
  // Only the first byte, the operation code, appears in the messages, written as DFh.
  const CommandBlock vendor{0xDF, 0x1A};
  for (const auto& c : cases) {
    // Error number 5 goes with each refusal, but only the transport error shows it in its text.
    ScriptedReply reply = ScriptedReply::Refused(c.refusal, 5);
    reply.outcome.ok = true;  // a backend that contradicts itself still fails
    script_->Push(reply);
    EXPECT_FALSE(device_.ExecuteCommand(vendor, DataDirection::NoData, 0));
    EXPECT_EQ(device_.LastRefusalReason(), c.reason);
    EXPECT_EQ(device_.LastOutcome().refusal, c.refusal);
  }

  // The transport's own advice replaces the general wording.
  script_->SetRefusalAdvice("load the sg module");
  script_->Push(ScriptedReply::Refused(SystemRefusal::CommandFiltered, 1));
  EXPECT_FALSE(device_.ExecuteCommand(vendor, DataDirection::NoData, 0));
  EXPECT_EQ(device_.LastRefusalReason(), "the system refused command DFh: load the sg module");

  // A command that reaches the drive clears the reason, even when it fails there.
  script_->Push(ScriptedReply::CheckCondition(5, 0x20, 0));
  EXPECT_FALSE(device_.ExecuteCommand(vendor, DataDirection::NoData, 0));
  EXPECT_EQ(device_.LastRefusalReason(), "");
}

TEST_F(AtapiDeviceTest, WithoutATransportCommandsFailAtOnce) {
  // Leaves a "no medium" sense behind, so the zero sense expected below shows that a command
  // without a transport clears it and does not keep the drive's last answer.
  script_->Push(ScriptedReply::CheckCondition(2, 0x3A, 0));
  device_.TestUnitReady();
  EXPECT_NE(device_.DetachTransport(), nullptr);
  EXPECT_FALSE(device_.HasTransport());
  EXPECT_FALSE(device_.Inquiry(false, false, 0, 96));
  EXPECT_EQ(device_.LastOutcome().refusal, SystemRefusal::NotOpen);
  EXPECT_EQ(device_.LastRefusalReason(), "the system refused command 12h: no drive is open");
  EXPECT_TRUE(device_.SenseMatches(0, 0, 0));
  EXPECT_FALSE(device_.WaitUntilReady(120, 300));
}

// The replies are used first, and after them rest, if given, answers each further command. The
// commands count includes the last one, so it is one more than the number of pauses.
struct WaitCase {
  const char* name;
  std::vector<ScriptedReply> replies;  // then the responder answers with `rest`
  std::optional<ScriptedReply> rest;
  int timeoutSeconds;
  bool ready;
  std::size_t commands;
  std::int64_t waitedMs;
  const char* senseAfter;
};

TEST_F(AtapiDeviceTest, WaitUntilReadySequences) {
  const auto becoming = ScriptedReply::CheckCondition(2, 0x04, 0x01);
  const auto attention = ScriptedReply::CheckCondition(6, 0x28, 0x00);
  const auto noMedium = ScriptedReply::CheckCondition(2, 0x3A, 0x00);
  const auto good = ScriptedReply::Good();
  // With pauses of 300 ms, three "becoming ready" answers make 900 ms and four commands. The limit
  // is checked between pauses, so a 2 s time-out ends at the first multiple past it: seven pauses,
  // 2100 ms, eight commands. For 1 s it is four pauses, 1200 ms and five commands. A time-out of 0
  // means no limit: 20 pauses give 6000 ms.
  const std::vector<WaitCase> cases = {
      {"ready at once", {good}, {}, 120, true, 1, 0, "000000"},
      {"becoming ready", {becoming, becoming, becoming, good}, {}, 120, true, 4, 900, "000000"},
      {"unit attention, then ready", {attention, good}, {}, 120, true, 2, 300, "000000"},
      {"unit attention, then no medium", {attention, noMedium}, {}, 120, false, 2, 300, "023A00"},
      {"never ready: time-out", {}, becoming, 2, false, 8, 2100, "020401"},
      {"unit attention forever: time-out", {}, attention, 1, false, 5, 1200, "062800"},
      {"no time-out waits as long as it takes", std::vector<ScriptedReply>(20, becoming), good, 0,
       true, 21, 6000, "000000"},
      {"other failure ends the wait",
       {ScriptedReply::CheckCondition(5, 0x24, 0)},
       {},
       120,
       false,
       1,
       0,
       "052400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script_->ClearCommands();
    for (const auto& reply : c.replies) script_->Push(reply);
    if (c.rest) {
      // The reply is copied into the responder, which may be called many times.
      script_->SetResponder([reply = *c.rest](const RecordedCommand&) { return reply; });
    } else {
      // Without this, the responder of an earlier case would answer surplus commands and hide them
      // from the unexpected count below.
      script_->SetResponder(nullptr);
    }
    const std::int64_t before = clock_.NowNanoseconds();
    EXPECT_EQ(device_.WaitUntilReady(c.timeoutSeconds, 300), c.ready);
    EXPECT_EQ(script_->Commands().size(), c.commands);
    EXPECT_EQ(clock_.NowNanoseconds() - before, c.waitedMs * kMs);
    EXPECT_EQ(device_.SenseText(), c.senseAfter);
    EXPECT_EQ(script_->UnexpectedCount(), 0U);
    for (const auto& command : script_->Commands()) EXPECT_EQ(command.cdb, CommandBlock{});
  }
}

TEST_F(AtapiDeviceTest, WaitUntilReadyKeepsTheEventsFlowing) {
  int dispatched = 0;
  SetEventHook([&dispatched] { ++dispatched; });
  script_->Push(ScriptedReply::CheckCondition(2, 0x04, 0x01)).Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.WaitUntilReady(120, 300));
  // The hook refers to a local counter, so it must be removed before the test returns.
  SetEventHook(nullptr);
  // Once before the pause, and at least once per 10 ms slice of the 300 ms pause.
  EXPECT_GE(dispatched, 31);
}

OSInfo Wow64() {
  OSInfo os;
  os.ForceWow64(true);
  return os;
}

class NoDataWorkaroundTest : public ScriptedDeviceTest {
 protected:
  // Makes the device believe it runs as a 32-bit program on 64-bit Windows, on whatever system the
  // tests are built.
  NoDataWorkaroundTest() : ScriptedDeviceTest(Wow64()) {}

  // A MODE SENSE(10) reply of the capabilities page with the lock bit as given.
  static ScriptedReply Capabilities(bool locked) {
    // The header takes 8 bytes and the page 22. Byte 1 holds the length of what follows the two
    // length bytes, 30 - 2 = 28; byte 9 holds the page length after its own two bytes, 0x14 = 20.
    Bytes reply(30, 0);
    reply[1] = 28;
    reply[8] = 0x2A;
    reply[9] = 0x14;
    // This is byte 6 of the page: bit 0 says the drive can lock, bit 1 whether it is locked now.
    // Only bit 1 differs between the two values.
    reply[14] = locked ? 0x03 : 0x01;
    // Expect ties the reply to an operation code; a reply used for another command is recorded as
    // a mismatch.
    return ScriptedReply::Good(reply).Expect(0x5A);
  }
  static ScriptedReply Lock() { return ScriptedReply::Good().Expect(0x1E); }
};

TEST_F(NoDataWorkaroundTest, CommandsWithoutDataTravelAsSmallReads) {
  EXPECT_TRUE(device_.IsWow64());
  EXPECT_TRUE(device_.NoDataWorkaround());
  script_->Push(ScriptedReply::Good()).Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.TestUnitReady());
  const RecordedCommand& tur = script_->Commands()[0];
  EXPECT_EQ(tur.direction, DataDirection::DataIn);
  EXPECT_EQ(tur.length, 16U);
  EXPECT_TRUE(tur.hadBuffer);
  // The 16 bytes are only a carrier, so the caller still sees nothing transferred.
  EXPECT_EQ(device_.LastTransferred(), 0U);

  // A data-out command without data keeps its direction.
  EXPECT_TRUE(device_.ExecuteCommand(CommandBlock{0x55}, DataDirection::DataOut, 0));
  EXPECT_EQ(script_->Commands()[1].direction, DataDirection::DataOut);
  EXPECT_EQ(script_->Commands()[1].length, 16U);
}

struct ProbeCase {
  const char* name;
  std::vector<ScriptedReply> replies;
  bool needed;
  // PREVENT ALLOW MEDIUM REMOVAL byte 4 of each lock command, in order.
  std::vector<std::uint8_t> lockBytes;
};

TEST_F(NoDataWorkaroundTest, ProbeTogglesTheLockAndRestoresIt) {
  // In the second case the drive starts locked: 0x00 changes nothing, the persistent unlock 0x02
  // does, and 0x03 restores the lock. If the state never follows, as in the third case, nothing is
  // sent to restore it. Without the page, a single unlock decides: failing with zero sense means
  // the command never got through, while real sense data shows that the drive answered.
  const std::vector<ProbeCase> cases = {
      {"lock follows at once: not needed",
       {Capabilities(false), Lock(), Capabilities(true), Lock()},
       false,
       {0x01, 0x00}},
      {"lock follows only when persistent: not needed",
       {Capabilities(true), Lock(), Capabilities(true), Lock(), Capabilities(false), Lock()},
       false,
       {0x00, 0x02, 0x03}},
      {"lock never follows: needed",
       {Capabilities(false), Lock(), Capabilities(false), Lock(), Capabilities(false)},
       true,
       {0x01, 0x03}},
      {"no page, lock fails without sense: needed",
       {ScriptedReply::CheckCondition(5, 0x24, 0), ScriptedReply::CheckCondition(0, 0, 0)},
       true,
       {0x00}},
      {"no page, lock fails with sense: not needed",
       {ScriptedReply::CheckCondition(5, 0x24, 0), ScriptedReply::CheckCondition(5, 0x20, 0)},
       false,
       {0x00}},
      {"lock refused: not needed",
       {Capabilities(false), ScriptedReply::CheckCondition(5, 0x24, 0)},
       false,
       {0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script_->ClearCommands();
    // Starting from true shows that the probe itself switches the workaround off in the cases
    // where it is not needed.
    device_.SetNoDataWorkaround(true);
    for (const auto& reply : c.replies) script_->Push(reply);
    EXPECT_EQ(device_.ProbeNoDataCommands(), c.needed);
    EXPECT_EQ(device_.NoDataWorkaround(), c.needed);
    // Replies left over would mean the probe stopped earlier than the case describes.
    EXPECT_EQ(script_->PendingReplies(), 0U);
    std::vector<std::uint8_t> lockBytes;
    for (const auto& command : script_->Commands()) {
      if (command.cdb[0] == 0x5A) {
        EXPECT_EQ(command.cdb[1], 0x08);  // block descriptors disabled
        EXPECT_EQ(command.cdb[2], 0x2A);
        EXPECT_EQ(command.length, 240U);
      } else {
        ASSERT_EQ(command.cdb[0], 0x1E);
        // The probe's own commands go without data.
        EXPECT_EQ(command.direction, DataDirection::NoData);
        EXPECT_FALSE(command.hadBuffer);
        lockBytes.push_back(command.cdb[4]);
      }
    }
    EXPECT_EQ(lockBytes, c.lockBytes);
  }
  // Looked at once for all cases, as the mismatches are not cleared in the loop.
  EXPECT_TRUE(script_->Mismatches().empty());
}

TEST(NoDataProbeTest, OutsideThe32On64LayerTheProbeSendsNothing) {
  ManualClock clock;
  AtapiDevice device(clock);
  auto transport = std::make_unique<ScriptedTransport>();
  // Taken before the move, which leaves the unique_ptr empty. The device owns the transport from
  // then on, so the pointer is good while the device keeps it.
  const ScriptedTransport* script = transport.get();
  device.AttachTransport(std::move(transport));
  EXPECT_FALSE(device.IsWow64());
  EXPECT_FALSE(device.ProbeNoDataCommands());
  EXPECT_TRUE(script->Commands().empty());
}

}  // namespace
}  // namespace corvantis
