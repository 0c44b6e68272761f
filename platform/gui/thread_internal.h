#pragma once
// The layer's side of the cooperative threads: the event loop (or the test
// harness) drives the scheduler through these.
#include <functional>
#include <string>

namespace fw {
class Thread;
}

namespace fw::detail {

// Runs the pending starts and the ready threads one step each (one round, on
// the main stack); answers whether any ran. An exception that escaped a
// thread body (other than the unwinding of Kill) is rethrown here, on the
// main stack, after the thread has ended, so the layer's handling of escaped
// errors applies (tests: it reaches the test body and fails the test). Called
// on a thread's stack it does nothing and answers false.
bool RunPendingThreads();
// Whether a start is pending or a thread is waiting to be resumed.
bool ThreadsPending();

// Test mode: every Yield switches (no time slices) and the scheduler posts
// nothing to the Qt event loop; the harness drives it with RunPendingThreads.
void SetDeterministicThreads(bool on);
bool DeterministicThreads();

// A window being destroyed forgets its threads (they keep running ownerless);
// Window::Close has already killed them.
void ForgetThreadOwner(Thread* thread);

// An error that escaped a thread body or a serial event: by default a message
// box naming it, then exit status 1; a test installs a handler that fails the
// test instead (nullptr restores the default).
void SetEscapedErrorHandler(std::function<void(const std::string&)> handler);
void ReportEscapedError(const std::string& what);
// Calls fn and reports what escapes it as above.
void CallReportingErrors(const std::function<void()>& fn);

}  // namespace fw::detail
