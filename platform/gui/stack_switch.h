#pragma once
// Machine stacks of their own that code switches onto from the main stack and
// back: the cooperative threads run on them. Plain C++ and assembly, no Qt.
#include <cstddef>

// glibc's swapcontext saves and restores the signal mask with a system call
// at every switch, which costs more than a yield may; on x86-64 a few
// instructions save the callee-saved registers and swap stack pointers
// instead. Elsewhere, or with FW_UCONTEXT_SWITCH (the CMake option
// VEK_UCONTEXT_SWITCH), ucontext does the work.
#if defined(__x86_64__) && defined(__linux__) && !defined(FW_UCONTEXT_SWITCH)
#define FW_FAST_SWITCH 1
#else
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define FW_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_ASAN_FIBERS 1
#endif
#endif

namespace fw::detail {

// The C++ runtime keeps the exceptions being handled per OS thread; each stack
// keeps its own so a fiber that switches inside a catch block (or while
// another stack handles an exception) does not disturb the other's.
struct EhGlobals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

class FiberStack {
 public:
  FiberStack() = default;
  ~FiberStack();
  FiberStack(const FiberStack&) = delete;
  FiberStack& operator=(const FiberStack&) = delete;

  // Sets the stack up (mapping it the first time) so that the next SwitchIn
  // starts entry on it; answers false when there is no memory for it.
  bool Prepare(void (*entry)());
  // Main stack -> this stack; returns when it switches back.
  void SwitchIn();
  // This stack -> main stack; returns when switched in again.
  void SwitchOut();
  // The first thing entry does on this stack.
  void Entered();
  // The last thing entry does: back to the main stack for good.
  [[noreturn]] void Leave();

 private:
  void SwapEh();
#if defined(FW_FAST_SWITCH)
  void* sp_ = nullptr;        // the stack's saved stack pointer
  void* callerSp_ = nullptr;  // the main stack's, while this one runs
#else
  ucontext_t context_{};
  ucontext_t* caller_ = nullptr;
#endif
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  char* stackBottom_ = nullptr;
  size_t stackSize_ = 0;
  EhGlobals eh_{nullptr, 0};  // the other side's while this one runs
#if defined(FW_ASAN_FIBERS)
  void* fakeStack_ = nullptr;
  const void* callerBottom_ = nullptr;
  size_t callerSize_ = 0;
#endif
};

}  // namespace fw::detail
