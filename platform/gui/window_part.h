#pragma once
// The parts of a window besides its controls.
namespace fw {

class Window;

// What a window owns besides its controls: its timers, threads and serial
// controls. A part joins its window when made and leaves it when destroyed;
// when the window closes it ends its parts kind by kind: the timers, then the
// threads, then the serial controls.
class WindowPart {
 public:
  WindowPart(const WindowPart&) = delete;
  WindowPart& operator=(const WindowPart&) = delete;

 protected:
  enum class Kind { Timer, Thread, Serial };
  WindowPart(Window* owner, Kind kind);  // nullptr: a part of no window
  virtual ~WindowPart();
  // The window, or nullptr once it is gone.
  Window* PartOwner() const { return owner_; }
  // Leaves the window's parts at once (a destructor does so first, before it
  // ends anything).
  void LeaveWindow();

 private:
  friend class Window;
  // The window closed.
  virtual void EndWithWindow() = 0;
  // The window is destroyed while the part lives on; it was still open when
  // wasOpen is true. The part has no window afterwards.
  virtual void OutliveWindow(bool wasOpen) { (void)wasOpen; }
  Window* owner_;
  Kind kind_;
};

}  // namespace fw
