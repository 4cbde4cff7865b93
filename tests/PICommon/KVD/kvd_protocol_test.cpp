// The KVD exchange rules against a simulated device on a pseudo-terminal.
#include "OVHwPhyKvd.h"
#include "KvdSimulator.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_BASE();

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

struct Link {
  explicit Link(const kvdsim::Config& c = kvdsim::Config(), unsigned id = 3002, char command = 'a')
      : sim(c), kvd(id, sim.Path(), 115200, command, 1.5, 8, 0, 0) {
    EXPECT_EQ(kvd.Open(), 0);
  }
  kvdsim::KvdSimulator sim;
  OVHwPhyKvd kvd;
};

// Polls until `n` packets were taken or a second passed; each press/release in order.
std::vector<std::string> TakePackets(OVHwPhyKvd& kvd, size_t n) {
  std::vector<std::string> out;
  const double end = Now() + 1000;
  while (out.size() < n && Now() < end) {
    if (int r = kvd.Read()) {
      int port, key, stamp;
      bool pressed;
      kvd.ReadCurrentResponseAndRemoveFromBuffer(port, key, pressed, stamp);
      EXPECT_EQ(r, pressed ? 1 : 2);
      out.push_back((pressed ? "p" : "r") + std::to_string(key) + "@" + std::to_string(port) + "/" +
                    std::to_string(stamp));
    } else {
      usleep(200);
    }
  }
  return out;
}

}  // namespace

TEST(KvdProtocol, InquiriesAnswerNumbersLetterCodesZeroOrNothing) {
  struct Case {
    const char* answer;
    bool silent;
    int expected;
  } cases[] = {{"2", false, 2}, {"S", false, 83}, {"0", false, 0}, {"2", true, OVHwPhyKvd::kNoAnswer}};
  for (const Case& c : cases) {
    kvdsim::Config config;
    config.product = c.answer;
    config.silent = c.silent;
    Link link(config);
    const double start = Now();
    EXPECT_EQ(link.kvd.GetKvdInquiry("_d2", 1), c.expected) << c.answer;
    const double took = Now() - start;
    if (c.silent) {  // about 10 ms for the device, then 100 ms of reading
      EXPECT_GE(took, 105);
      EXPECT_LT(took, 250);
    }
  }
}

TEST(KvdProtocol, ALateReplyToAnEarlierCommandIsNotTakenForTheAnswer) {
  Link link;
  link.sim.Send("ok");  // the reply to "a01" that came after its read
  // Waiting at the program's end before it asks: a busy machine can hand bytes over late.
  ASSERT_TRUE(link.sim.WaitQueued(2, 2000));
  EXPECT_EQ(link.kvd.GetKvdInquiry("_d2", 1), 2);
}

TEST(KvdProtocol, ProbeDropsZeroBytesAndLongRepliesStayTerminated) {
  kvdsim::Config config;
  config.zeroBytesInProbe = true;
  config.mode = '1';
  Link link(config);
  char reply[200];
  EXPECT_EQ(link.kvd.PerformKVDCommandThatIgnoresNullBytesInResponse("____c1", 6, reply, sizeof reply, 6), 6);
  EXPECT_STREQ(reply, "_kvd1\n");

  link.sim.Send(std::string(250, 'x'));
  usleep(20000);
  EXPECT_EQ(link.kvd.SendKVDCommand("e5", 0, reply, sizeof reply, 300), 200);
  EXPECT_EQ(reply[199], 0);
  EXPECT_EQ(reply[198], 'x');

  // Expected 0: one read only, right after the 10 ms answer time, never the 100 ms a reply is
  // waited for. A busy machine stretches some tries; one of a few shows the single read.
  double quickest = 1e9;
  for (int i = 0; i < 10 && quickest >= 40; ++i) {
    const double start = Now();
    link.kvd.SendKVDCommand("e5", 2, reply, sizeof reply, 0);
    quickest = std::min(quickest, Now() - start);
  }
  EXPECT_LT(quickest, 40);
}

TEST(KvdProtocol, LineMasksAreInvertedExceptForTheUninvertedModel) {
  struct Case {
    unsigned id;
    unsigned char afterSet, afterClearAll;
  } cases[] = {{3002, 0xF8, 0xFF}, {3051, 0x07, 0x00}};
  for (const Case& c : cases) {
    Link link(kvdsim::Config(), c.id, 'm');
    EXPECT_TRUE(link.kvd.SetDigitalOutputLines(0x02, false));
    EXPECT_TRUE(link.kvd.SetDigitalOutputLines(0x05, true));
    EXPECT_EQ(link.kvd.GetRaisedLines(), 0x07);
    EXPECT_TRUE(link.kvd.ClearDigitalOutputLines(0xFF, true));
    EXPECT_EQ(link.kvd.GetRaisedLines(), 0);
    ASSERT_TRUE(link.sim.WaitFor("mh", 3, 500));
    auto lines = link.sim.LineCommands();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].command, std::string("mh") + char(c.afterSet) + '\0') << c.id;
    EXPECT_EQ(lines[2].command, std::string("mh") + char(c.afterClearAll) + '\0') << c.id;
    // Lowering without keeping the others raises them.
    EXPECT_TRUE(link.kvd.ClearDigitalOutputLines(0x01, false));
    EXPECT_EQ(link.kvd.GetRaisedLines(), 0xFE);
  }
}

TEST(KvdProtocol, FailedLineWriteReportsFalseAndKeepsTheLines) {
  kvdsim::KvdSimulator sim;
  OVHwPhyKvd kvd(3002, sim.Path(), 115200, 'a', 1.5, 8, 0, 0);  // never opened
  EXPECT_FALSE(kvd.SetDigitalOutputLines(0x03, false));
  EXPECT_EQ(kvd.GetRaisedLines(), 0);
}

TEST(KvdProtocol, RaisedLinesAreReadBackFromTheDevice) {
  kvdsim::Config config;
  config.initialLines = 0xF5;  // lines 1 and 3 high on an inverting device
  Link link(config);
  link.kvd.SyncObjectStateToActualLinesState();
  EXPECT_EQ(link.kvd.GetRaisedLines(), 0x0A);
}

TEST(KvdProtocol, PacketsDecodeAndInvalidOnesAreSkipped) {
  Link link;
  std::string bytes = kvdsim::KvdSimulator::KeyPacket(0, 0, true, 0x030201);  // key bits 0: key 8
  bytes += std::string("k\x04\x01\x02\x03\x00", 6);                           // port bits 2-3 set
  bytes += std::string("k\x30\x01\x02\x03\x09", 6);                           // last byte not 0
  bytes += kvdsim::KvdSimulator::KeyPacket(3, 2, false, 7);
  link.sim.Send(bytes);
  auto got = TakePackets(link.kvd, 2);
  EXPECT_EQ(got, (std::vector<std::string>{"p8@0/197121", "r2@3/7"}));
  EXPECT_EQ(link.kvd.Read(), 0);
}

// Junk between packets, packets split across reads, and many packets held at once: every press
// and release arrives once, in order, and the keys-down count comes back to 0.
TEST(KvdProtocol, JunkAndSplitPacketsGiveEveryPacketOnceInOrder) {
  Link link;
  using S = kvdsim::KvdSimulator;
  const std::string p1 = S::KeyPacket(0, 1, true, 1), r1 = S::KeyPacket(0, 1, false, 2);
  const std::string p2 = S::KeyPacket(0, 2, true, 3), r2 = S::KeyPacket(0, 2, false, 4);
  link.sim.Send("zz" + p1.substr(0, 3));
  usleep(5000);
  link.kvd.Read();
  link.sim.Send(p1.substr(3) + "xyz\x01\xff" + p2 + "q" + r1);
  usleep(5000);
  link.sim.Send(r2.substr(0, 4));
  usleep(5000);
  link.sim.Send(r2.substr(4));
  auto got = TakePackets(link.kvd, 4);
  EXPECT_EQ(got, (std::vector<std::string>{"p1@0/1", "p2@0/3", "r1@0/2", "r2@0/4"}));
  EXPECT_EQ(link.kvd.GetNumberOfKeysDown(), 0);
  EXPECT_EQ(link.kvd.Read(), 0);
  EXPECT_EQ(link.kvd.GetByteCount(), 0);
}

TEST(KvdProtocol, AFullBufferDropsItsOldestBytes) {
  Link link;
  link.sim.Send(std::string(1500, 'x') + kvdsim::KvdSimulator::KeyPacket(0, 3, true, 9));
  usleep(20000);
  auto got = TakePackets(link.kvd, 1);
  EXPECT_EQ(got, (std::vector<std::string>{"p3@0/9"}));
  EXPECT_LE(link.kvd.GetByteCount(), int(OVHwPhyKvd::kBufferSize));
}

TEST(KvdProtocol, PacedWriteTakesItsInterBytePauses) {
  Link link;
  // A busy machine stretches some writes; the quickest of up to twenty shows the pacing itself.
  double quickest = 1e9;
  for (int i = 0; i < 20 && (i < 5 || quickest >= 20); ++i) {
    const double start = Now();
    link.kvd.SetDigitalOutputLines(1, false);
    const double took = Now() - start;
    EXPECT_GE(took, 4.4);  // three pauses of 1.5 ms, none after the last byte
    quickest = std::min(quickest, took);
  }
  EXPECT_LT(quickest, 20);
}
