#pragma once
// The layer's side of the cooperative threads: the event loop (or the test
// harness) drives the scheduler through these.
#include <optional>

namespace fw::detail {

// Runs the pending starts and the ready threads one step each (one round, on
// the main stack); answers whether any ran. An exception that escaped a
// thread body (other than the unwinding of Kill) is reported on the main
// stack like an error escaping a handler (message box and exit status 1;
// tests: the test fails). Called on a thread's stack it does nothing and
// answers false.
bool RunPendingThreads();
// Whether a start is pending or a thread is waiting to be resumed.
bool ThreadsPending();

// Test mode: every Yield switches (no time slices) and the scheduler posts
// nothing to the Qt event loop; the harness drives it with RunPendingThreads.
// By default it follows the layer's virtual time (on in the harness); a test
// of the production slicing sets it explicitly, nullopt restores the default.
void SetDeterministicThreads(std::optional<bool> on);
bool DeterministicThreads();

}  // namespace fw::detail
