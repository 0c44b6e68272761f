// The meter side of a pseudo-terminal pair for serial tests.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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

void PtyMeter::Send(const std::string& bytes) {
  if (master_ < 0) {
    ADD_FAILURE() << "PtyMeter::Send after hang-up";
    return;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 2000) <= 0) {
        ADD_FAILURE() << "PtyMeter::Send: the program does not read";
        return;
      }
    } else {
      ADD_FAILURE() << "PtyMeter::Send: " << std::strerror(errno);
      return;
    }
  }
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
  int n = 0;
  if (slaveKeeper_ < 0 || ioctl(slaveKeeper_, FIONREAD, &n) != 0) return 0;
  return n;
}

void PtyMeter::HangUp() {
  if (master_ >= 0) ::close(master_);
  if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
  master_ = slaveKeeper_ = -1;
}

}  // namespace fw::testing
