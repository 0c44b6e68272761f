// Timers on windows. One scheduler, two backends: QTimer in the program,
// virtual time in tests (fired by the harness, in time order).
#include "platform/gui/timer.h"

#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/gui/internal/core.h"
#include "platform/runtime/date.h"

namespace fw {

// The scheduler's view of a timer (Timer::Impl is private to the class).
struct TimerSlot {
  Timer* self = nullptr;
  QTimer* qt = nullptr;  // production backend
  bool virtualBackend = false;
  bool scheduled = false;
  int64_t due = 0;
  uint64_t seq = 0;
};
struct Timer::Impl : TimerSlot {};

namespace {
// Period 0: at most once per display frame. Every second frame of a 60 Hz
// display is live enough for a chart and halves the cost of a day-long run.
constexpr int kFrameMs = 33;
int EffectivePeriod(int period) { return period <= 0 ? kFrameMs : period; }

struct VirtualClock {
  bool on = false;
  int64_t now = 0;
  uint64_t seq = 0;
  std::vector<TimerSlot*> timers;  // scheduled ones
};
VirtualClock& Clock() {
  static VirtualClock c;
  return c;
}
}  // namespace


namespace detail {

void SetVirtualTime(bool on) {
  VirtualClock& c = Clock();
  c.on = on;
  c.now = 0;
  c.seq = 0;
}
bool VirtualTime() { return Clock().on; }
int64_t VirtualNowMs() { return Clock().now; }
int64_t ProgramNowMs() { return Clock().on ? Clock().now : MonotonicMs(); }

void AdvanceVirtualTime(int ms, const std::function<void()>& afterEach) {
  VirtualClock& c = Clock();
  const int64_t target = c.now + std::max(0, ms);
  for (;;) {
    TimerSlot* i = nullptr;
    for (TimerSlot* t : c.timers) {
      if (!t->scheduled || t->due > target) continue;
      if (!i || t->due < i->due || (t->due == i->due && t->seq < i->seq)) i = t;
    }
    if (!i) break;
    Timer* next = i->self;
    c.now = std::max(c.now, i->due);
    // The next turn is due one period on; a change made by the Action
    // restarts the countdown from now instead.
    i->due = c.now + EffectivePeriod(next->Period());
    i->seq = ++c.seq;
    next->Fire();
    if (afterEach) afterEach();
  }
  c.now = target;
}

}  // namespace detail

Timer::Timer(Window& owner, int mode, int period)
    : WindowPart(&owner, Kind::Timer), mode_(mode), period_(period), impl_(new Impl) {
  impl_->self = this;
  impl_->virtualBackend = Clock().on;
  if (!impl_->virtualBackend) {
    impl_->qt = new QTimer();
    impl_->qt->setTimerType(Qt::PreciseTimer);
    QObject::connect(impl_->qt, &QTimer::timeout, impl_->qt, [this] { Fire(); });
  }
  Restart();
}

Timer::~Timer() {
  LeaveWindow();
  auto& v = Clock().timers;
  v.erase(std::remove(v.begin(), v.end(), impl_), v.end());
  delete impl_->qt;
  delete impl_;
}

void Timer::SetMode(int mode) {
  mode_ = mode;
  Restart();
}

void Timer::SetPeriod(int ms) {
  period_ = ms;
  Restart();
}

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  Restart();
}

void Timer::Restart() {
  const bool active = Active();
  if (impl_->virtualBackend) {
    auto& v = Clock().timers;
    impl_->scheduled = active;
    if (active) {
      impl_->due = Clock().now + EffectivePeriod(period_);
      impl_->seq = ++Clock().seq;
      if (std::find(v.begin(), v.end(), impl_) == v.end()) v.push_back(impl_);
    } else {
      v.erase(std::remove(v.begin(), v.end(), impl_), v.end());
    }
    return;
  }
  if (active)
    impl_->qt->start(EffectivePeriod(period_));
  else
    impl_->qt->stop();
}

void Timer::Fire() {
  // Never re-entered: a turn that comes while the Action still runs (in a
  // nested event loop) is dropped.
  if (!Active() || running_ || !PartOwner() || !PartOwner()->IsOpen()) return;
  running_ = true;
  detail::Raise(Action);
  running_ = false;
}

void Timer::Stop() {
  alive_ = false;
  Restart();
}

}  // namespace fw
