// The meter side of a pseudo-terminal pair for serial tests.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/testing/harness.h"

namespace fw::testing {

PtyMeter::PtyMeter() {
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  // Raw both ways: the line discipline must not change a byte.
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  master_ = master;
  // While no slave is open the master reads EIO; keep one open until the
  // program has its own.
  slaveKeeper_ = slave;
  slavePath_ = name;
}

PtyMeter::~PtyMeter() { HangUp(); }

namespace {

// Bytes just written into the master may still be on their way into the
// slave's queue, where FIONREAD does not count them yet; a poll of the slave
// finds it empty and takes them in first.
void TakeInFlight(int slave) {
  pollfd p{slave, POLLIN, 0};
  poll(&p, 1, 0);
}

}  // namespace

void PtyMeter::Send(const std::string& bytes, std::stop_token stop) {
  if (master_ < 0) {
    ADD_FAILURE() << "PtyMeter::Send after hang-up";
    return;
  }
  using Clock = std::chrono::steady_clock;
  // The pty makes room also when its slave's queue takes bytes from its own
  // buffer, and wakes no writer for that (only the program's reads do); so
  // the wait for room is taken in short steps, each trying again.
  constexpr auto kGiveUp = std::chrono::milliseconds(2000);
  constexpr int kStepMs = 1;
  size_t done = 0;
  auto lastProgress = Clock::now();
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = Clock::now();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (stop.stop_requested()) return;
      if (Clock::now() - lastProgress > kGiveUp) {
        ADD_FAILURE() << "PtyMeter::Send: the program does not read";
        return;
      }
      TakeInFlight(slaveKeeper_);
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, kStepMs);
    } else {
      ADD_FAILURE() << "PtyMeter::Send: " << std::strerror(errno);
      return;
    }
  }
}

bool PtyMeter::SendPumping(const std::string& text, Harness& h) {
  // Well below what the pseudo-terminal holds while nobody reads.
  constexpr size_t kPiece = 1000;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    Send(text.substr(at, kPiece));
    if (!h.PumpUntil([&] { return Waiting() == 0; })) return false;
  }
  return true;
}

std::string PtyMeter::Received() {
  std::string out;
  if (master_ < 0) return out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EAGAIN: nothing more now; EIO: no slave open
    }
  }
  return out;
}

int PtyMeter::Waiting() const {
  if (slaveKeeper_ < 0) return 0;
  TakeInFlight(slaveKeeper_);
  int n = 0;
  if (ioctl(slaveKeeper_, FIONREAD, &n) != 0) return 0;
  return n;
}

void PtyMeter::LoseUnread() {
  char buf[4096];
  while (Waiting() > 0 && ::read(slaveKeeper_, buf, sizeof buf) > 0) {
  }
}

void PtyMeter::HangUp() {
  if (master_ >= 0) ::close(master_);
  if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
  master_ = slaveKeeper_ = -1;
}

}  // namespace fw::testing
