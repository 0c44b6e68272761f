/*
 * Builds the meter's serial control in one place, so its windows start from the same settings;
 * opening the port is left to the caller, who owns the returned object.
 */
#include "shell/globals/MeterSerial.h"

namespace Module1 {

std::unique_ptr<fw::SerialControl> NewMeterSerial(fw::Window& owner, std::function<void()> dataAvailable,
                                                  std::function<void()> lost) {
  auto serial = std::make_unique<fw::SerialControl>(owner);
  serial->SetBaud(6);
  serial->SetBits(3);
  serial->SetParity(0);
  serial->SetStop(0);
  serial->SetXON(false);
  serial->SetCTS(false);
  serial->SetDTR(false);
  serial->DataAvailable = std::move(dataAvailable);
  serial->Lost = std::move(lost);
  return serial;
}

}  // namespace Module1
