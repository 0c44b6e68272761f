#pragma once
// A timer control on a window: Mode 0 (off) or 2 (repeating), Period in ms,
// Enabled. Period 0 fires at most once per display frame (every second frame
// of 60 Hz, 33 ms). A change that leaves the timer active restarts its
// countdown. It runs from the window's creation, ends with the window and is
// never re-entered.
#include <functional>

#include "platform/gui/window.h"

namespace fw {

class Timer : public WindowPart {
 public:
  explicit Timer(Window& owner, int mode = 2, int period = 1000);
  ~Timer();

  int Mode() const { return mode_; }
  void SetMode(int mode);
  int Period() const { return period_; }
  void SetPeriod(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Active() const { return enabled_ && mode_ != 0 && alive_; }

  std::function<void()> Action;

  // Layer: the scheduler fires a due timer through this.
  void Fire();
  void Stop();  // the window closed

 private:
  void EndWithWindow() override { Stop(); }
  void OutliveWindow(bool wasOpen) override {
    if (wasOpen) Stop();
  }
  void Restart();
  int mode_, period_;
  bool enabled_ = true, alive_ = true, running_ = false;
  struct Impl;
  Impl* impl_ = nullptr;
};

}  // namespace fw
