/*
 * Keeps one non-owning pointer to the installed calls; Install returns the previous one so a
 * caller can restore it.
 */
#include "shell/globals/WindowCalls.h"

#include <stdexcept>
#include <utility>

namespace {
WindowCalls* installed = nullptr;
}  // namespace

WindowCalls& WindowCalls::Get() {
  if (!installed) throw std::logic_error("no window calls installed");
  return *installed;
}

WindowCalls* WindowCalls::Install(WindowCalls* calls) { return std::exchange(installed, calls); }
