#pragma once
// Bookkeeping of the layer's event dispatch, shared by every part of the GUI
// layer (windows, controls, timers, threads, serial controls). No Qt here.
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

namespace fw {
class Window;
}

namespace fw::detail {

// Counts the handlers the layer has raised and that are still on the stack.
// Closed windows are destroyed only when no handler runs and no modal loop
// (modal window, message box, file dialog) is open, so a window can close
// itself from any of its own handlers or timers.
int DispatchDepth();
int ModalLoopDepth();

class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

// Wrap every nested event loop (modal window, message box, dialog).
class ModalLoopScope {
 public:
  ModalLoopScope();
  ~ModalLoopScope();
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// Destroys the retired windows now when that is safe (no handler, no modal
// loop); answers how many are still waiting.
int CollectRetiredWindows();

// An error that escaped a handler: a message box naming it and exit status 1;
// the test harness replaces this so the test fails instead.
void ReportEscapedError(const std::string& what);
void SetEscapedErrorHandler(std::function<void(const std::string&)> handler);

// Runs application code the way the layer raises events: counted for
// deferred destruction, errors reported by rule.
template <class F>
auto Invoke(F&& body) {
  using R = decltype(body());
  DispatchScope scope;
  if constexpr (std::is_void_v<R>) {
    try {
      body();
    } catch (const std::exception& e) {
      ReportEscapedError(e.what());
    } catch (...) {
      ReportEscapedError("unknown error");
    }
  } else {
    try {
      return body();
    } catch (const std::exception& e) {
      ReportEscapedError(e.what());
    } catch (...) {
      ReportEscapedError("unknown error");
    }
    return R{};
  }
}

// An event handler (std::function); an empty one answers the default value.
template <class R, class... A, class... Args>
R Raise(const std::function<R(A...)>& handler, Args&&... args) {
  if (!handler) return R{};
  return Invoke([&]() -> R { return handler(std::forward<Args>(args)...); });
}

}  // namespace fw::detail
