#pragma once
// The machine's serial ports and the serial control. The port list is the
// machine's (sorted by name); when VEKPLOT_SERIAL_PORTS is set it is exactly
// the colon-separated device paths it names, empty meaning no port.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/window.h"

namespace fw {

int SerialPortCount();
std::string SerialPortName(int index);  // "" outside the list
std::string SerialPortPath(int index);  // the device path behind the name

// What DiscardInput threw away: how many bytes, and the last of them (all of
// them when there were no more than kTailBytes), so a caller can tell where in
// the device's text the bytes that follow begin; and how long the line had
// been quiet when it returned.
struct DiscardedInput {
  static constexpr size_t kTailBytes = 2;
  int64_t count = 0;
  std::string tail;
  // Since the last byte the control received, on the program's clock (in
  // tests the virtual one, on which the discard's own wait takes no time);
  // kNeverReceived for a control that has received nothing yet.
  static constexpr int64_t kNeverReceived = INT64_MAX;
  int64_t quietMs = kNeverReceived;
};

// The serial settings are indices: baud 0..13 (300 ... 57600 as in the serial
// tables), bits 0..3 (5..8), parity 0..2 (none, odd, even), stop 0..2 (1, 1.5, 2).
class SerialControl : public WindowPart {
 public:
  explicit SerialControl(Window& owner);
  ~SerialControl();

  void SetSerialPort(int portIndex);
  int SerialPort() const { return port_; }
  void SetBaud(int index) { baud_ = index; }
  void SetBits(int index) { bits_ = index; }
  void SetParity(int index) { parity_ = index; }
  void SetStop(int index) { stop_ = index; }
  int Baud() const { return baud_; }
  int Bits() const { return bits_; }
  int Parity() const { return parity_; }
  int Stop() const { return stop_; }
  void SetXON(bool on) { xon_ = on; }
  void SetCTS(bool on) { cts_ = on; }
  void SetDTR(bool on) { dtr_ = on; }

  bool Open();  // answers success
  bool IsOpen() const;
  bool Write(const std::string& bytes);
  bool Flush();  // sends pending output
  void Close();
  // The bytes received since the last read, unchanged.
  std::string ReadAll();
  // Drops what was received and not read yet, in the device's queue and in
  // the control's own buffer; then goes on dropping what arrives until the
  // line has been quiet for quietMs, or (when upTo is given, of at most
  // kTailBytes) until the bytes dropped end with upTo, but no longer than
  // atMostMs in all. Every byte is either dropped here or read later, in
  // order. DataAvailable is not raised meanwhile; a device that goes away
  // meanwhile raises Lost afterwards, from the event loop. The bytes received
  // before (by ReadAll, or an earlier discard) count for the quiet it reports,
  // across a Close and Open as well.
  DiscardedInput DiscardInput(int quietMs = 0, int atMostMs = 0, std::string_view upTo = {});

  // Raised on the GUI thread when bytes are waiting; never re-entered.
  std::function<void()> DataAvailable;
  // Raised once when the device went away (hang-up or read error); the control
  // is closed by then.
  std::function<void()> Lost;

 private:
  void EndWithWindow() override { Close(); }
  int port_ = 0, baud_ = 6, bits_ = 3, parity_ = 0, stop_ = 0;
  bool xon_ = false, cts_ = false, dtr_ = false;
  struct Impl;
  Impl* impl_ = nullptr;
};

}  // namespace fw
