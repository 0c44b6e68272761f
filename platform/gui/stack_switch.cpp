// Switching between the main stack and the fibers' own stacks.
#include "platform/gui/stack_switch.h"

#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(FW_ASAN_FIBERS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#if defined(FW_FAST_SWITCH)
// Runs code on separately mapped stacks within one OS thread: Prepare builds a first frame,
// SwitchIn enters or resumes it, and SwitchOut or Leave returns control to the SwitchIn call that
// is waiting. The routine below stores the old stack pointer through saveSp before loading loadSp,
// so each side can be resumed later from its own saved frame.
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

namespace fw::detail {

namespace {

#if defined(FW_ASAN_FIBERS)
constexpr size_t kStackSize = 1024 * 1024;  // instrumented frames are larger
#else
constexpr size_t kStackSize = 256 * 1024;
#endif

// The cast relies on the runtime's per-thread record starting with the two fields of EhGlobals, in
// that order.
EhGlobals* CurrentEhGlobals() { return reinterpret_cast<EhGlobals*>(abi::__cxa_get_globals()); }

}  // namespace

// Unmapping runs no destructors of suspended frames; the scheduler therefore deletes a fiber only
// when it is idle or pending.
FiberStack::~FiberStack() {
  if (mapping_) munmap(mapping_, mappingSize_);
}

// A swap undoes itself, so the pair in SwitchIn covers both directions and SwitchOut and Leave
// need none.
void FiberStack::SwapEh() { std::swap(*CurrentEhGlobals(), eh_); }

bool FiberStack::Prepare(void (*entry)()) {
  // A restart reuses the mapping; after a failed mmap the fields stay unset, so a later Prepare
  // tries again.
  if (!mapping_) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = kStackSize + page;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) return false;
    mprotect(p, page, PROT_NONE);  // guard page below the stack
    mapping_ = p;
    mappingSize_ = size;
    stackBottom_ = static_cast<char*>(p) + page;
    stackSize_ = kStackSize;
  }
#if defined(FW_ASAN_FIBERS)
  // Frames of an earlier run never returned; forget their redzones.
  __asan_unpoison_memory_region(stackBottom_, stackSize_);
#endif
#if defined(FW_FAST_SWITCH)
  // The frame fw_switch_stack pops: MXCSR and x87 control word, r15..r12,
  // rbx, rbp, then entry as the return address above a null one, so entry
  // starts with the stack aligned as after a call.
  auto top = reinterpret_cast<uintptr_t>(stackBottom_ + stackSize_) & ~uintptr_t{15};
  // Ten words, 80 bytes: bytes 0..15 hold the control words, words 2..7 the six registers, word 8
  // entry, word 9 the null. After ret the stack pointer is top - 8, which is 8 modulo 16.
  auto* frame = reinterpret_cast<uint64_t*>(top) - 10;
  std::memset(frame, 0, 10 * sizeof(uint64_t));
  uint32_t mxcsr;
  uint16_t fpucw;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  asm volatile("fnstcw %0" : "=m"(fpucw));
  std::memcpy(reinterpret_cast<char*>(frame) + 8, &mxcsr, 4);
  std::memcpy(reinterpret_cast<char*>(frame) + 12, &fpucw, 2);
  frame[8] = reinterpret_cast<uint64_t>(entry);
  sp_ = frame;
#else
  getcontext(&context_);
  context_.uc_stack.ss_sp = stackBottom_;
  context_.uc_stack.ss_size = stackSize_;
  context_.uc_link = nullptr;
  makecontext(&context_, entry, 0);
#endif
  eh_ = EhGlobals{nullptr, 0};
  return true;
}

void FiberStack::SwitchIn() {
#if !defined(FW_FAST_SWITCH)
  // Lives in this frame, which stays valid because SwitchIn cannot return before the fiber has
  // switched back through caller_.
  ucontext_t here;
  caller_ = &here;
#endif
  SwapEh();
#if defined(FW_ASAN_FIBERS)
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, stackBottom_, stackSize_);
#endif
#if defined(FW_FAST_SWITCH)
  fw_switch_stack(&callerSp_, sp_);
#else
  swapcontext(&here, &context_);
#endif
#if defined(FW_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  SwapEh();
}

void FiberStack::SwitchOut() {
#if defined(FW_ASAN_FIBERS)
  __sanitizer_start_switch_fiber(&fakeStack_, callerBottom_, callerSize_);
#endif
#if defined(FW_FAST_SWITCH)
  fw_switch_stack(&sp_, callerSp_);
#else
  swapcontext(&context_, caller_);
#endif
#if defined(FW_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(fakeStack_, &callerBottom_, &callerSize_);
#endif
}

void FiberStack::Entered() {
#if defined(FW_ASAN_FIBERS)
  // Null because a fresh stack has no fake stack to restore; the caller's bounds recorded here are
  // what SwitchOut and Leave announce.
  __sanitizer_finish_switch_fiber(nullptr, &callerBottom_, &callerSize_);
#endif
}

void FiberStack::Leave() {
#if defined(FW_ASAN_FIBERS)
  // Null instead of &fakeStack_ tells the sanitizer to release this stack's fake frames, as it is
  // left for good.
  __sanitizer_start_switch_fiber(nullptr, callerBottom_, callerSize_);
#endif
#if defined(FW_FAST_SWITCH)
  fw_switch_stack(&sp_, callerSp_);
#else
  setcontext(caller_);
#endif
  std::abort();  // never resumed: a new start builds a fresh stack frame
}

}  // namespace fw::detail
