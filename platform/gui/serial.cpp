// Serial ports over Qt SerialPort. Reads arrive through readyRead on the GUI
// thread; a hang-up or read failure closes the port at once, so a dead device
// never leaves a notifier firing.
#include "platform/gui/serial.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/dispatch.h"

namespace fw {

namespace {

struct PortEntry {
  std::string name, path;
};

// VEKPLOT_SERIAL_PORTS names the ports exactly (an empty value: none), each
// shown by its path; otherwise the machine's ports, sorted by name.
std::vector<PortEntry> Ports() {
  std::vector<PortEntry> ports;
  if (const char* env = std::getenv("VEKPLOT_SERIAL_PORTS")) {
    std::string list = env;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) {
        std::string path = list.substr(start, end - start);
        ports.push_back({path, path});
      }
      start = end + 1;
    }
    return ports;
  }
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.push_back({info.portName().toStdString(), info.systemLocation().toStdString()});
  std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) { return a.name < b.name; });
  return ports;
}

// The serial tables; an index outside a table takes its first entry.
constexpr int kBaudRates[] = {300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800, 38400, 57600};
constexpr QSerialPort::DataBits kDataBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                               QSerialPort::Data8};
constexpr QSerialPort::Parity kParities[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity};
constexpr QSerialPort::StopBits kStopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                               QSerialPort::TwoStop};

template <class T, size_t N>
T Entry(const T (&table)[N], int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : table[0];
}

constexpr int kFlushTimeoutMs = 2000;

}  // namespace

int SerialPortCount() { return static_cast<int>(Ports().size()); }

std::string SerialPortName(int index) {
  auto ports = Ports();
  return index >= 0 && index < static_cast<int>(ports.size()) ? ports[index].name : std::string();
}

std::string SerialPortPath(int index) {
  auto ports = Ports();
  return index >= 0 && index < static_cast<int>(ports.size()) ? ports[index].path : std::string();
}

struct SerialControl::Impl {
  QSerialPort* port = nullptr;
  int busy = 0;             // calls into the port in progress
  bool inHandler = false;   // DataAvailable is running
  bool again = false;       // more bytes came while it ran
  qint64 taken = 0;         // bytes ReadAll answered during the handler
  bool discarding = false;  // DiscardInput is running
  bool lostMeanwhile = false;  // the device went away while it ran
  // When the last byte was received (ProgramNowMs), if one was.
  std::optional<int64_t> lastByteMs;
  void Received(qint64 bytes) {
    if (bytes > 0) lastByteMs = detail::ProgramNowMs();
  }
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // A port must not be deleted from inside one of its own signals.
  void DropPort() {
    if (!port) return;
    QObject::disconnect(port, nullptr, nullptr, nullptr);
    port->close();
    if (busy > 0)
      port->deleteLater();
    else
      delete port;
    port = nullptr;
  }
};

SerialControl::SerialControl(Window& owner) : WindowPart(&owner, Kind::Serial), impl_(new Impl) {}

SerialControl::~SerialControl() {
  LeaveWindow();
  *impl_->alive = false;
  impl_->DropPort();
  delete impl_;
}

void SerialControl::SetSerialPort(int portIndex) { port_ = portIndex; }

bool SerialControl::Open() {
  Close();
  const std::string path = SerialPortPath(port_);
  if (path.empty()) return false;
  auto* port = new QSerialPort;
  port->setPortName(QString::fromStdString(path));
  if (!port->open(QIODevice::ReadWrite)) {
    delete port;
    return false;
  }
  bool ok = port->setBaudRate(Entry(kBaudRates, baud_)) && port->setDataBits(Entry(kDataBits, bits_)) &&
            port->setParity(Entry(kParities, parity_));
  if (ok && !port->setStopBits(Entry(kStopBits, stop_))) {
    // POSIX has no 1.5 stop bits: the UART sends 1.5 for 5 data bits when
    // told 2, so take 2.
    ok = Entry(kStopBits, stop_) == QSerialPort::OneAndHalfStop && port->setStopBits(QSerialPort::TwoStop);
  }
  if (!ok) {
    delete port;
    return false;
  }
  // Flow control and the modem lines are unsupported on some devices (a
  // pseudo-terminal has no DTR); such failures do not stop the port.
  port->setFlowControl(xon_ ? QSerialPort::SoftwareControl
                            : cts_ ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
  port->setDataTerminalReady(dtr_);
  port->clearError();
  impl_->port = port;

  Impl* impl = impl_;
  std::shared_ptr<bool> alive = impl_->alive;
  QObject::connect(port, &QSerialPort::readyRead, port, [this, impl, alive] {
    if (impl->discarding) return;  // DiscardInput takes these bytes itself
    if (impl->inHandler) {
      impl->again = true;
      return;
    }
    impl->inHandler = true;
    ++impl->busy;
    for (;;) {
      impl->again = false;
      const qint64 waiting = impl->port->bytesAvailable();
      impl->taken = 0;
      detail::Raise(DataAvailable);
      if (!*alive) return;
      // Qt does not emit readyRead inside its own emission, so bytes that came
      // while the handler ran (a nested event loop, Flush) show only here.
      if (!impl->port) break;
      const bool more = impl->again || impl->port->bytesAvailable() > waiting - impl->taken;
      if (!more || impl->port->bytesAvailable() == 0) break;
    }
    --impl->busy;
    impl->inHandler = false;
  });
  QObject::connect(port, &QSerialPort::errorOccurred, port, [this, impl, alive](QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    if (!impl->port) return;
    ++impl->busy;
    impl->DropPort();
    if (impl->discarding) {
      impl->lostMeanwhile = true;
      --impl->busy;
      return;
    }
    detail::Raise(Lost);
    if (*alive) --impl->busy;
  });
  return true;
}

bool SerialControl::IsOpen() const { return impl_->port && impl_->port->isOpen(); }

bool SerialControl::Write(const std::string& bytes) {
  if (!IsOpen()) return false;
  const qint64 n = impl_->port->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (n != static_cast<qint64>(bytes.size())) return false;
  ++impl_->busy;
  impl_->port->flush();  // hand what the device takes now to it at once
  --impl_->busy;
  return true;
}

bool SerialControl::Flush() {
  if (!IsOpen()) return false;
  std::shared_ptr<bool> alive = impl_->alive;
  QDeadlineTimer deadline(kFlushTimeoutMs);
  ++impl_->busy;
  // Waiting may deliver received bytes or a hang-up; both can end the port.
  while (impl_->port && impl_->port->bytesToWrite() > 0 && !deadline.hasExpired()) {
    if (!impl_->port->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
    if (!*alive) return false;
  }
  if (!*alive) return false;
  --impl_->busy;
  return impl_->port && impl_->port->bytesToWrite() == 0;
}

void SerialControl::Close() { impl_->DropPort(); }

std::string SerialControl::ReadAll() {
  if (!impl_->port) return {};
  const QByteArray data = impl_->port->readAll();
  impl_->taken += data.size();
  impl_->Received(data.size());
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

DiscardedInput SerialControl::DiscardInput(int quietMs, int atMostMs, std::string_view upTo) {
  DiscardedInput dropped;
  auto quiet = [this] {
    return impl_->lastByteMs ? detail::ProgramNowMs() - *impl_->lastByteMs : DiscardedInput::kNeverReceived;
  };
  if (!impl_->port) {
    dropped.quietMs = quiet();
    return dropped;
  }
  auto drop = [this, &dropped](const QByteArray& data) {
    impl_->Received(data.size());
    if (data.isEmpty()) return;
    dropped.count += data.size();
    dropped.tail.append(data.constData(), static_cast<size_t>(data.size()));
    if (dropped.tail.size() > DiscardedInput::kTailBytes)
      dropped.tail.erase(0, dropped.tail.size() - DiscardedInput::kTailBytes);
  };
  // Read, never flushed: a flush after the last read would throw away bytes
  // nobody saw, and the caller could no longer tell where the text stands.
  impl_->discarding = true;
  ++impl_->busy;
  QElapsedTimer clock;
  clock.start();
  auto reachedEnd = [&] { return !upTo.empty() && std::string_view(dropped.tail).ends_with(upTo); };
  drop(impl_->port->readAll());
  while (!reachedEnd()) {
    const qint64 left = std::max<qint64>(0, atMostMs - clock.elapsed());
    const int wait = static_cast<int>(std::min<qint64>(left, std::max(quietMs, 0)));
    if (!impl_->port->waitForReadyRead(wait) || !impl_->port) break;
    drop(impl_->port->readAll());
    if (clock.elapsed() >= atMostMs) break;
  }
  --impl_->busy;
  impl_->discarding = false;
  dropped.quietMs = quiet();
  if (impl_->lostMeanwhile) {
    impl_->lostMeanwhile = false;
    std::shared_ptr<bool> alive = impl_->alive;
    QTimer::singleShot(0, [this, alive] {
      if (*alive) detail::Raise(Lost);
    });
  }
  return dropped;
}

}  // namespace fw
