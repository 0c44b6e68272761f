// Cooperative threads: stackful fibers that all run on the GUI thread, and
// their scheduler. Only the main stack runs the Qt event loop and nested event
// loops; a fiber switches back to the main stack (stack_switch.h) at its
// yields and for modal work.
#include "platform/gui/thread.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/dispatch.h"
#include "platform/gui/stack_switch.h"
#include "platform/gui/thread_internal.h"
#include "platform/gui/window.h"
#include "platform/runtime/date.h"

namespace fw {

namespace {

constexpr int64_t kSliceMs = 4;  // a thread's time slice in production
constexpr uint32_t kMaxCheckInterval = 1u << 16;

// A time slice that reads the clock only every `interval` yields; the
// interval adapts so that checks happen about once a millisecond. Threads
// and the main stack each keep one; the running stack's countdown lives in
// detail::yieldCountdown, and `countdown` keeps it while the stack waits.
struct SliceClock {
  int64_t sliceStart = 0, lastCheck = 0;
  uint32_t countdown = 1, interval = 1;

  void Start(int64_t now) {
    sliceStart = lastCheck = now;
    countdown = interval;
  }
  // Every yield asks and switches: the deterministic mode of the tests.
  void EveryYield() { countdown = interval = 1; }
  // When the countdown has run out: whether the slice is used up; if not,
  // the countdown starts again.
  bool UsedUp(int64_t now) {
    if (now - sliceStart >= kSliceMs) return true;
    if (now == lastCheck)
      interval = std::min(interval * 2, kMaxCheckInterval);
    else if (now - lastCheck > 1)
      interval = std::max(interval / 2, 1u);
    lastCheck = now;
    countdown = interval;
    return false;
  }
};

// Thrown by Yield in a killed thread; caught at the fiber's entry, so the
// thread's stack unwinds and its destructors run.
struct CancelUnwind {};

}  // namespace

struct Thread::Fiber {
  enum class State { Idle, Pending, Ready, Running, OnMain };
  Thread* self = nullptr;
  State state = State::Idle;
  bool cancel = false;
  bool orphan = false;  // its Thread object is gone; free it when it ends
  uint64_t round = 0;   // the scheduler round it is due in
  detail::FiberStack stack;
  const std::function<void()>* mainCall = nullptr;
  std::exception_ptr mainCallError;
  std::exception_ptr error;
  SliceClock slice;
};

struct ThreadScheduler {
  using Fiber = Thread::Fiber;
  using State = Fiber::State;

  static inline std::vector<Fiber*> fibers;  // in creation order
  static inline Fiber* current = nullptr;    // the fiber running now
  static inline int deterministicOverride = -1;  // -1: follow the virtual clock
  static inline bool posted = false;
  static inline uint64_t rounds = 0;
  // Yields on the main stack run the threads once per slice, so a loop there
  // that yields per value pays a countdown, not a clock read, per value.
  static inline SliceClock mainSlice{INT64_MIN / 2, INT64_MIN / 2, 1, 1};

  static void CountDownFrom(uint32_t n) { detail::yieldCountdown = n; }

  static Fiber* Create(Thread* self) {
    auto* f = new Fiber;
    f->self = self;
    fibers.push_back(f);
    return f;
  }

  static void Destroy(Fiber* f) {
    fibers.erase(std::remove(fibers.begin(), fibers.end(), f), fibers.end());
    delete f;
  }

  static void StartSlice(Fiber* f) {
    if (Deterministic())
      f->slice.EveryYield();
    else
      f->slice.Start(MonotonicMs());
  }

  // Main stack -> fiber; returns when the fiber switches back.
  static void SwitchIn(Fiber* f) {
    f->state = State::Running;
    mainSlice.countdown = detail::yieldCountdown;
    current = f;
    StartSlice(f);
    CountDownFrom(f->slice.countdown);
    f->stack.SwitchIn();
    current = nullptr;
    CountDownFrom(mainSlice.countdown);
  }

  // Fiber -> main stack; returns when the scheduler resumes the fiber.
  static void SwitchOut(Fiber* f) { f->stack.SwitchOut(); }

  static void Entry() {
    Fiber* f = current;
    f->stack.Entered();
    try {
      if (!f->cancel && f->self) f->self->Event_Run();
    } catch (const CancelUnwind&) {
    } catch (...) {
      f->error = std::current_exception();
    }
    f->state = State::Idle;
    f->stack.Leave();
  }

  // Resumes f until it yields, ends, or asks for its main-stack call again.
  static void Resume(Fiber* f) {
    if (f->state == State::Pending && !f->stack.Prepare(&ThreadScheduler::Entry)) {
      f->state = State::Idle;
      detail::ReportEscapedError("no memory for a thread's stack");
      return;
    }
    for (;;) {
      SwitchIn(f);
      if (f->state != State::OnMain) break;
      try {
        (*f->mainCall)();
      } catch (...) {
        f->mainCallError = std::current_exception();
      }
    }
    if (f->state == State::Idle) {
      std::exception_ptr error = std::exchange(f->error, nullptr);
      if (f->orphan) Destroy(f);
      if (error) detail::Invoke([&error] { std::rethrow_exception(error); });
    }
  }

  // Tests run with virtual time, and their threads then switch at every yield.
  static bool Deterministic() {
    return deterministicOverride >= 0 ? deterministicOverride == 1 : detail::VirtualTime();
  }

  static bool Registered(Fiber* f) { return std::find(fibers.begin(), fibers.end(), f) != fibers.end(); }

  static bool Due(const Fiber* f) { return f->state == State::Pending || f->state == State::Ready; }

  static bool RunRound() {
    if (current) return false;
    const uint64_t round = ++rounds;
    for (Fiber* f : fibers)
      if (Due(f)) f->round = round;
    bool ran = false;
    // Resuming may create or destroy fibers, so search anew after each one.
    for (;;) {
      auto it = std::find_if(fibers.begin(), fibers.end(), [round](Fiber* f) { return f->round == round; });
      if (it == fibers.end()) break;
      Fiber* f = *it;
      f->round = 0;
      if (!Due(f)) continue;
      ran = true;
      Resume(f);
    }
    return ran;
  }

  static bool AnyDue() { return std::any_of(fibers.begin(), fibers.end(), Due); }

  // Production: ask the event loop for a turn that runs the threads.
  static void Post() {
    if (posted || Deterministic()) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    posted = true;
    QTimer::singleShot(0, app, &ThreadScheduler::EventLoopTurn);
  }

  static void EventLoopTurn() {
    posted = false;
    if (Deterministic()) return;
    RunRound();
    if (AnyDue()) Post();
  }

  static void YieldFromThread(Fiber* f) {
    if (f->cancel) {
      CountDownFrom(1);
      if (std::uncaught_exceptions() > 0) return;  // already unwinding
      throw CancelUnwind{};
    }
    if (!Deterministic() && !f->slice.UsedUp(MonotonicMs())) {
      CountDownFrom(f->slice.countdown);
      return;
    }
    f->state = State::Ready;
    Post();
    SwitchOut(f);
    if (f->cancel && std::uncaught_exceptions() == 0) throw CancelUnwind{};
  }

  // The main stack's countdown has run out.
  static void YieldOnMain() {
    if (Deterministic()) {
      mainSlice.EveryYield();
      CountDownFrom(1);
      RunRound();
      return;
    }
    if (mainSlice.UsedUp(MonotonicMs())) {
      CountDownFrom(1);  // main-stack work that a thread asks for within the round counts afresh
      RunRound();
      mainSlice.Start(MonotonicMs());
    }
    CountDownFrom(mainSlice.countdown);
  }

  static void CallOnMain(Fiber* f, const std::function<void()>& fn) {
    f->mainCall = &fn;
    f->state = State::OnMain;
    SwitchOut(f);
    f->mainCall = nullptr;
    if (std::exception_ptr e = std::exchange(f->mainCallError, nullptr)) std::rethrow_exception(e);
    if (f->cancel && std::uncaught_exceptions() == 0) throw CancelUnwind{};
  }

  // Unwinds a thread waiting at a yield; from a thread, via the main stack.
  static void Unwind(Fiber* f) {
    if (current) {
      RunOnMainStack([f] {
        if (Registered(f) && f->state == State::Ready) Resume(f);
      });
      return;
    }
    if (f->state == State::Ready) Resume(f);
  }
};

// --- Thread

Thread::Thread(Window* owner) : WindowPart(owner, Kind::Thread) {}

Thread::~Thread() {
  LeaveWindow();
  if (!fiber_) return;
  Kill();
  using State = Fiber::State;
  if (fiber_->state == State::Idle || fiber_->state == State::Pending) {
    ThreadScheduler::Destroy(fiber_);
  } else {
    // Running its own destructor, or waiting for its main-stack call: it
    // unwinds when it next gets control, and the scheduler frees it then.
    fiber_->self = nullptr;
    fiber_->orphan = true;
    fiber_->cancel = true;
  }
  fiber_ = nullptr;
}

void Thread::Run() {
  if (!fiber_) fiber_ = ThreadScheduler::Create(this);
  // A start that has not run yet, or a run in progress: ignored.
  if (fiber_->state != Fiber::State::Idle) return;
  fiber_->cancel = false;
  fiber_->state = Fiber::State::Pending;
  ThreadScheduler::Post();
}

bool Thread::IsRunning() const { return fiber_ && fiber_->state != Fiber::State::Idle; }

void Thread::Event_Run() {
  if (Body) Body();
}

void Thread::Kill() {
  Fiber* f = fiber_;
  if (!f) return;
  using State = Fiber::State;
  switch (f->state) {
    case State::Idle:
      return;
    case State::Pending:
      f->state = State::Idle;
      return;
    case State::Running:  // the thread kills itself: at its next yield
      f->cancel = true;
      detail::yieldCountdown = 1;
      return;
    case State::OnMain:  // when its main-stack call returns
      f->cancel = true;
      return;
    case State::Ready:
      f->cancel = true;
      ThreadScheduler::Unwind(f);
      return;
  }
}

// --- free functions

void detail::YieldCountedDown() {
  if (auto* f = ThreadScheduler::current)
    ThreadScheduler::YieldFromThread(f);
  else
    ThreadScheduler::YieldOnMain();
}

bool InCooperativeThread() { return ThreadScheduler::current != nullptr; }

void RunOnMainStack(const std::function<void()>& fn) {
  if (auto* f = ThreadScheduler::current)
    ThreadScheduler::CallOnMain(f, fn);
  else
    fn();
}

namespace detail {

bool RunPendingThreads() { return ThreadScheduler::RunRound(); }
bool ThreadsPending() { return ThreadScheduler::AnyDue(); }
void SetDeterministicThreads(std::optional<bool> on) {
  ThreadScheduler::deterministicOverride = on ? (*on ? 1 : 0) : -1;
  // A count from the other mode does not carry over.
  ThreadScheduler::mainSlice.EveryYield();
  detail::yieldCountdown = 1;
  if (ThreadScheduler::AnyDue()) ThreadScheduler::Post();
}
bool DeterministicThreads() { return ThreadScheduler::Deterministic(); }

}  // namespace detail

}  // namespace fw
