#pragma once
// The serial control of a window that reads the meter.
#include <functional>
#include <memory>

#include "platform/fw.h"

namespace Module1 {

// A serial control owned by `owner`, with the meter's settings it starts from
// (baud row 6, bits row 3, no parity, one stop bit, no handshake), calling
// dataAvailable when text arrives and lost when the port goes away.
std::unique_ptr<fw::SerialControl> NewMeterSerial(fw::Window& owner, std::function<void()> dataAvailable,
                                                  std::function<void()> lost);

}  // namespace Module1
