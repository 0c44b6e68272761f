#include "shell/globals/WindowCalls.h"

#include <stdexcept>

namespace {
WindowCalls* installed = nullptr;
}  // namespace

WindowCalls& WindowCalls::Get() {
  if (!installed) throw std::logic_error("no window calls installed");
  return *installed;
}

void WindowCalls::Install(WindowCalls* calls) { installed = calls; }
