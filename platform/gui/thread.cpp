// Cooperative threads: stackful fibers that all run on the GUI thread. Only the main stack runs the Qt event loop and nested event loops;
// a fiber switches back to the main stack at its yields and for modal work.
#include "platform/gui/thread.h"

#include <QCoreApplication>
#include <QTimer>
#include <cxxabi.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/dispatch.h"
#include "platform/gui/thread_internal.h"
#include "platform/gui/window.h"
#include "platform/runtime/date.h"

#if defined(__SANITIZE_ADDRESS__)
#define FW_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_ASAN_FIBERS 1
#endif
#endif
#if defined(FW_ASAN_FIBERS)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/asan_interface.h>
#endif

// Stack switching. glibc's swapcontext saves and restores the signal mask
// with a system call at every switch, which costs more than a yield may; on
// x86-64 a few instructions save the callee-saved registers and swap stack
// pointers instead. Elsewhere ucontext does the work.
#if defined(__x86_64__) && defined(__linux__) && !defined(FW_UCONTEXT_SWITCH)
#define FW_FAST_SWITCH 1
extern "C" void fw_switch_stack(void** saveSp, void* loadSp);
asm(R"(
  .text
  .globl fw_switch_stack
  .type fw_switch_stack,@function
fw_switch_stack:
  .cfi_startproc
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $16, %rsp
  stmxcsr 8(%rsp)
  fnstcw 12(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr 8(%rsp)
  fldcw 12(%rsp)
  addq $16, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .cfi_endproc
  .size fw_switch_stack,.-fw_switch_stack
  .section .note.GNU-stack,"",@progbits
  .text
)");
#endif

namespace fw {

namespace {

constexpr int64_t kSliceMs = 4;  // a thread's time slice in production
#if defined(FW_ASAN_FIBERS)
constexpr size_t kStackSize = 1024 * 1024;  // instrumented frames are larger
#else
constexpr size_t kStackSize = 256 * 1024;
#endif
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

// The C++ runtime keeps the exceptions being handled per OS thread; each stack
// keeps its own so a fiber that switches inside a catch block (or while
// another stack handles an exception) does not disturb the other's.
struct EhGlobals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};
EhGlobals* CurrentEhGlobals() { return reinterpret_cast<EhGlobals*>(abi::__cxa_get_globals()); }

}  // namespace

struct Thread::Fiber {
  enum class State { Idle, Pending, Ready, Running, OnMain };
  Thread* self = nullptr;
  State state = State::Idle;
  bool cancel = false;
  bool orphan = false;  // its Thread object is gone; free it when it ends
  uint64_t round = 0;   // the scheduler round it is due in
#if defined(FW_FAST_SWITCH)
  void* sp = nullptr;        // the fiber's saved stack pointer
  void* callerSp = nullptr;  // the main stack's, while the fiber runs
#else
  ucontext_t context{};
  ucontext_t* caller = nullptr;
#endif
  void* mapping = nullptr;
  size_t mappingSize = 0;
  char* stackBottom = nullptr;
  size_t stackSize = 0;
  EhGlobals eh{nullptr, 0};  // the other side's while this one runs
  const std::function<void()>* mainCall = nullptr;
  std::exception_ptr mainCallError;
  std::exception_ptr error;
  SliceClock slice;
#if defined(FW_ASAN_FIBERS)
  void* fakeStack = nullptr;
  const void* callerBottom = nullptr;
  size_t callerSize = 0;
#endif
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
    if (f->mapping) munmap(f->mapping, f->mappingSize);
    delete f;
  }

  static void SwapEh(Fiber* f) {
    EhGlobals* g = CurrentEhGlobals();
    std::swap(*g, f->eh);
  }

  static void StartSlice(Fiber* f) {
    if (Deterministic())
      f->slice.EveryYield();
    else
      f->slice.Start(MonotonicMs());
  }

  // Main stack -> fiber; returns when the fiber switches back.
  static void SwitchIn(Fiber* f) {
#if !defined(FW_FAST_SWITCH)
    ucontext_t here;
    f->caller = &here;
#endif
    f->state = State::Running;
    mainSlice.countdown = detail::yieldCountdown;
    current = f;
    StartSlice(f);
    CountDownFrom(f->slice.countdown);
    SwapEh(f);
#if defined(FW_ASAN_FIBERS)
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, f->stackBottom, f->stackSize);
#endif
#if defined(FW_FAST_SWITCH)
    fw_switch_stack(&f->callerSp, f->sp);
#else
    swapcontext(&here, &f->context);
#endif
#if defined(FW_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    SwapEh(f);
    current = nullptr;
    CountDownFrom(mainSlice.countdown);
  }

  // Fiber -> main stack; returns when the scheduler resumes the fiber.
  static void SwitchOut(Fiber* f) {
#if defined(FW_ASAN_FIBERS)
    __sanitizer_start_switch_fiber(&f->fakeStack, f->callerBottom, f->callerSize);
#endif
#if defined(FW_FAST_SWITCH)
    fw_switch_stack(&f->sp, f->callerSp);
#else
    swapcontext(&f->context, f->caller);
#endif
#if defined(FW_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(f->fakeStack, &f->callerBottom, &f->callerSize);
#endif
  }

  static void Entry() {
    Fiber* f = current;
#if defined(FW_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(nullptr, &f->callerBottom, &f->callerSize);
#endif
    try {
      if (!f->cancel && f->self) f->self->Event_Run();
    } catch (const CancelUnwind&) {
    } catch (...) {
      f->error = std::current_exception();
    }
    f->state = State::Idle;
#if defined(FW_ASAN_FIBERS)
    __sanitizer_start_switch_fiber(nullptr, f->callerBottom, f->callerSize);
#endif
#if defined(FW_FAST_SWITCH)
    fw_switch_stack(&f->sp, f->callerSp);
#else
    setcontext(f->caller);
#endif
    std::abort();  // never resumed: a new start builds a fresh stack frame
  }

  static bool PrepareStart(Fiber* f) {
    if (!f->mapping) {
      const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      const size_t size = kStackSize + page;
      void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
      if (p == MAP_FAILED) return false;
      mprotect(p, page, PROT_NONE);  // guard page below the stack
      f->mapping = p;
      f->mappingSize = size;
      f->stackBottom = static_cast<char*>(p) + page;
      f->stackSize = kStackSize;
    }
#if defined(FW_ASAN_FIBERS)
    // Frames of an earlier run never returned; forget their redzones.
    __asan_unpoison_memory_region(f->stackBottom, f->stackSize);
#endif
#if defined(FW_FAST_SWITCH)
    // The frame fw_switch_stack pops: MXCSR and x87 control word, r15..r12,
    // rbx, rbp, then Entry as the return address above a null one, so Entry
    // starts with the stack aligned as after a call.
    auto top = reinterpret_cast<uintptr_t>(f->stackBottom + f->stackSize) & ~uintptr_t{15};
    auto* frame = reinterpret_cast<uint64_t*>(top) - 10;
    std::memset(frame, 0, 10 * sizeof(uint64_t));
    uint32_t mxcsr;
    uint16_t fpucw;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    asm volatile("fnstcw %0" : "=m"(fpucw));
    std::memcpy(reinterpret_cast<char*>(frame) + 8, &mxcsr, 4);
    std::memcpy(reinterpret_cast<char*>(frame) + 12, &fpucw, 2);
    frame[8] = reinterpret_cast<uint64_t>(&ThreadScheduler::Entry);
    f->sp = frame;
#else
    getcontext(&f->context);
    f->context.uc_stack.ss_sp = f->stackBottom;
    f->context.uc_stack.ss_size = f->stackSize;
    f->context.uc_link = nullptr;
    makecontext(&f->context, &ThreadScheduler::Entry, 0);
#endif
    f->eh = EhGlobals{nullptr, 0};
    return true;
  }

  // Resumes f until it yields, ends, or asks for its main-stack call again.
  static void Resume(Fiber* f) {
    if (f->state == State::Pending && !PrepareStart(f)) {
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
