// Serial ports: the port list, and a real round trip over a pseudo-terminal
// that plays the meter, including a hang-up.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fw.h"
#include "platform/gui/internal/core.h"
#include "platform/testing/harness.h"

namespace {

using fw::testing::Harness;
using fw::testing::PtyMeter;

class SerialWindow : public fw::Window {
 public:
  fw::SerialControl serial{*this};

 protected:
  void Layout() override { SetDesignSize(200, 100); }
};

class SerialTest : public Harness {
 protected:
  // Opens the window's serial control on the meter at 4800 baud, 8N1.
  fw::SerialControl& OpenOnMeter(PtyMeter& meter) {
    SetSerialPorts({meter.Path()});
    auto& s = fw::ImplicitInstance<SerialWindow>().serial;
    s.SetSerialPort(0);
    s.SetBaud(6);
    s.SetBits(3);
    s.SetParity(0);
    s.SetStop(0);
    EXPECT_TRUE(s.Open());
    return s;
  }
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(SerialTest, ThePortListFollowsTheEnvironment) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{}, {}},
      {{"/dev/ttyUSB1", "/dev/pts/7"}, {"/dev/ttyUSB1", "/dev/pts/7"}},  // as given, not sorted
      {{"/dev/a", "", "/dev/b"}, {"/dev/a", "/dev/b"}},                // an empty entry names nothing
  };
  for (const Case& c : cases) {
    SetSerialPorts(c.paths);
    ASSERT_EQ(fw::SerialPortCount(), static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(fw::SerialPortName(static_cast<int>(i)), c.names[i]);
      EXPECT_EQ(fw::SerialPortPath(static_cast<int>(i)), c.names[i]);
    }
    EXPECT_EQ(fw::SerialPortName(-1), "");
    EXPECT_EQ(fw::SerialPortName(static_cast<int>(c.names.size())), "");
  }
}

TEST_F(SerialTest, OpeningAPortOutsideTheListFails) {
  PtyMeter meter;
  SetSerialPorts({meter.Path()});
  auto& s = fw::ImplicitInstance<SerialWindow>().serial;
  for (int index : {-1, 1, 7}) {
    s.SetSerialPort(index);
    EXPECT_FALSE(s.Open()) << index;
    EXPECT_FALSE(s.IsOpen());
  }
  SetSerialPorts({});
  s.SetSerialPort(0);
  EXPECT_FALSE(s.Open());
  // Settings outside their tables fall back to the first entry; the port opens.
  SetSerialPorts({meter.Path()});
  s.SetBaud(99);
  s.SetBits(-1);
  s.SetParity(5);
  s.SetStop(3);
  EXPECT_TRUE(s.Open());
  EXPECT_TRUE(s.IsOpen());
  EXPECT_TRUE(s.Write("x"));
}

TEST_F(SerialTest, RoundTripAt4800BaudKeepsEveryByte) {
  PtyMeter meter;
  auto& s = OpenOnMeter(meter);
  ASSERT_TRUE(s.IsOpen());

  // Program -> meter.
  ASSERT_TRUE(s.Write("H\r\n"));
  EXPECT_TRUE(s.Flush());
  std::string atMeter;
  EXPECT_TRUE(PumpUntil([&] {
    atMeter += meter.Received();
    return atMeter.size() >= 3;
  }));
  EXPECT_EQ(atMeter, "H\r\n");

  // Meter -> program, in odd chunks, with bytes that are not UTF-8.
  const std::string line = std::string("12.5 \xB5T\r\n-0.25 nT\r\n\xFF\xFE", 20) + std::string("\0\x80\r\n", 4);
  std::string received;
  int events = 0;
  s.DataAvailable = [&] {
    ++events;
    received += s.ReadAll();
  };
  for (size_t pos = 0; pos < line.size(); pos += 7) {
    meter.Send(line.substr(pos, 7));
    PumpUntil([&] { return received.size() >= std::min(line.size(), pos + 7); }, 2000);
  }
  EXPECT_TRUE(PumpUntil([&] { return received.size() >= line.size(); }));
  EXPECT_EQ(received, line);
  EXPECT_GE(events, 1);
  EXPECT_EQ(s.ReadAll(), "");  // nothing twice

  // Closing the window closes its serial control.
  fw::ImplicitInstance<SerialWindow>().Close();
  EXPECT_FALSE(s.IsOpen());
}

TEST_F(SerialTest, DataAvailableIsNeverReentered) {
  PtyMeter meter;
  auto& s = OpenOnMeter(meter);
  int depth = 0, maxDepth = 0, events = 0;
  std::string received;
  s.DataAvailable = [&] {
    ++events;
    maxDepth = std::max(maxDepth, ++depth);
    received += s.ReadAll();
    if (events == 1) {
      // More bytes arrive while the handler runs a nested event loop.
      meter.Send("second");
      QElapsedTimer clock;
      clock.start();
      while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    --depth;
  };
  meter.Send("first");
  EXPECT_TRUE(PumpUntil([&] { return received == "firstsecond"; }));
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(events, 2);  // raised again after the first returned
}

// The quiet a discard reports runs from the last byte the control received
// (read by ReadAll or dropped by a discard), on the program's clock, across a
// Close and Open too. Here that clock is virtual: the discard's own wait
// takes no time on it.
TEST_F(SerialTest, ADiscardSaysHowLongTheLineHasBeenQuiet) {
  PtyMeter meter;
  auto& s = OpenOnMeter(meter);
  EXPECT_EQ(s.DiscardInput().quietMs, fw::DiscardedInput::kNeverReceived);
  std::string received;
  s.DataAvailable = [&] { received += s.ReadAll(); };
  meter.Send("12.5");
  ASSERT_TRUE(PumpUntil([&] { return received == "12.5"; }));
  EXPECT_EQ(s.DiscardInput().quietMs, 0);
  Advance(120);
  const fw::DiscardedInput quiet = s.DiscardInput(50, 250);
  EXPECT_EQ(quiet.count, 0);
  EXPECT_EQ(quiet.quietMs, 120);
  s.Close();
  Advance(30);
  EXPECT_EQ(s.DiscardInput().quietMs, 150);  // closed: nothing to drop
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.DiscardInput().quietMs, 150);
  meter.Send("\r");
  const fw::DiscardedInput stray = s.DiscardInput(50, 250);
  EXPECT_EQ(stray.count, 1);
  EXPECT_EQ(stray.tail, "\r");
  EXPECT_EQ(stray.quietMs, 0);
}

// On the real clock, as outside the tests, the discard's own wait is quiet
// on the line: what it dropped first has been followed by that much quiet.
TEST_F(SerialTest, OnTheRealClockTheDiscardsWaitCounts) {
  PtyMeter meter;
  auto& s = OpenOnMeter(meter);
  meter.Send("\r");
  fw::detail::SetVirtualTime(false);
  const fw::DiscardedInput stray = s.DiscardInput(50, 250);
  fw::detail::SetVirtualTime(true);
  EXPECT_EQ(stray.count, 1);
  EXPECT_GE(stray.quietMs, 50);
}

TEST_F(SerialTest, AHangUpClosesTheControlAndRaisesLostOnceWithoutSpinning) {
  PtyMeter meter;
  auto& s = OpenOnMeter(meter);
  int lost = 0;
  s.Lost = [&] {
    ++lost;
    EXPECT_FALSE(s.IsOpen());
  };
  std::string received;
  s.DataAvailable = [&] { received += s.ReadAll(); };
  meter.Send("1.0 uT\r\n");
  EXPECT_TRUE(PumpUntil([&] { return received == "1.0 uT\r\n"; }));

  meter.HangUp();
  EXPECT_TRUE(PumpUntil([&] { return lost > 0; }));
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(s.Write("x\r\n"));
  EXPECT_EQ(s.ReadAll(), "");

  // Half a second later: still one Lost, and the process was mostly idle.
  const double cpu0 = CpuSeconds();
  PumpUntil([] { return false; }, 500);
  EXPECT_LT(CpuSeconds() - cpu0, 0.25);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(s.IsOpen());
}

}  // namespace
