#pragma once
// Cooperative threads: stackful fibers on the GUI thread. Run returns at once;
// the body starts at a later turn of the event loop. Yield inside a thread
// switches back to the main stack (in production only when the thread's time
// slice of a few ms is used up); Yield on the main stack runs each ready
// thread one step and dispatches no events. A modal box or dialog asked for in
// a thread runs on the main stack. A finished thread can be started again;
// Run while an earlier start has not run yet is ignored. A window's threads are
// ended (unwound) when the window closes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/gui/window_part.h"

namespace fw {

class Thread : public WindowPart {
 public:
  explicit Thread(Window* owner = nullptr);
  virtual ~Thread();

  void Run();
  bool IsRunning() const;  // started and not yet returned
  // The thread's work; the default calls Body.
  virtual void Event_Run();
  std::function<void()> Body;

  // Ends the thread: its stack is unwound at its next yield (or at once when
  // it is waiting). Called when the owner window closes.
  void Kill();

 private:
  friend struct ThreadScheduler;
  void EndWithWindow() override { Kill(); }
  struct Fiber;
  Fiber* fiber_ = nullptr;
};

namespace detail {
// The running stack's countdown of yields: only when it runs out does a
// yield ask the clock or the scheduler, so a loop that yields per value
// pays a decrement per value.
inline uint32_t yieldCountdown = 1;
void YieldCountedDown();
}  // namespace detail

// Yield to the other cooperative threads (see above).
inline void Yield() {
  if (--detail::yieldCountdown == 0) detail::YieldCountedDown();
}

// Items first .. last - 1, each followed by a Yield, with exactly the turns
// those yields would give: run(a, b) does the items a .. b - 1 between two
// turns at once, so a run holds no call per item. run itself must not yield.
template <class Run>
void YieldingRuns(size_t first, size_t last, Run&& run) {
  while (first < last) {
    const size_t end = first + std::min<size_t>(last - first, detail::yieldCountdown);
    run(first, end);
    detail::yieldCountdown -= static_cast<uint32_t>(end - first);
    if (detail::yieldCountdown == 0) detail::YieldCountedDown();
    first = end;
  }
}

// For a loop that counts its yields itself where a call each would cost too
// much and their number is not known ahead (so YieldingRuns does not fit):
// YieldsBeforeTurn() yields are left up to and including the next one that
// may switch; the loop counts them down, does at the last one what it shows
// there and takes that one with YieldTurn(). The turns are those that a
// Yield() each would give.
inline uint32_t YieldsBeforeTurn() { return detail::yieldCountdown; }
inline void YieldTurn() {
  detail::yieldCountdown = 1;
  Yield();
}

// True while code runs on a cooperative thread's stack.
bool InCooperativeThread();
// Runs fn on the main stack: directly there, or by switching to it from a thread.
void RunOnMainStack(const std::function<void()>& fn);

}  // namespace fw
