#pragma once
// Windows built from design values, and the implicit instance per class.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/graphics.h"
#include "platform/gui/window_part.h"

class QWidget;

namespace fw {

class Control;

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

enum class FrameKind { Document = 0, Dialog = 1 };

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Design values, set in Layout(). The content area has a fixed size; no
  // window of the system can be resized.
  void SetDesignSize(int width, int height);
  void SetFrame(FrameKind frame);
  void SetCloseButton(bool on);
  void SetMinimizeButton(bool on);
  void SetBackColor(Color c);  // windows without one keep the default background
  int Width() const { return width_; }
  int Height() const { return height_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  void Show();
  void Hide();
  bool IsVisible() const;
  // Idempotent; runs Event_Close and the controls' Close events, ends the
  // window's timers, threads and serial controls, leaves the open-window list
  // and frees the implicit instance. The object itself is destroyed later, when
  // no handler of it can still be running.
  void Close();
  bool IsOpen() const { return open_; }
  // Blocks the caller in a nested event loop until the window has closed;
  // returns at once when it closed itself in its open event.
  void ShowModal();
  bool IsModal() const { return modal_; }
  void SetFocus();
  void Refresh();  // repaints every canvas (their Paint events run)

  void AddMenuHandler(const std::string& itemName, MenuHandler handler);
  // Answers whether one of this window's handlers took the command.
  bool HandleMenuCommand(const std::string& itemName);

  // Creates a control of this window; controls are created in design order
  // and placed at window coordinates.
  template <class C, class... Args>
  C* Add(Args&&... args) {
    auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
    C* raw = control.get();
    AdoptControl(std::move(control));
    return raw;
  }
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  Control* FindControl(const std::string& name) const;

  QWidget* Widget() const { return widget_; }  // layer and harness only

  // Called when the window closes, after Event_Close; the implicit-instance
  // machinery uses it to forget the instance and retire the object.
  void SetClosedCallback(std::function<void()> callback) { onClosed_ = std::move(callback); }

  // The build steps that an accessor runs: Layout, CreateControls,
  // AddMenuHandlers, then the open event.
  void Build();

 protected:
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers() {}
  virtual void Event_Open() {}
  virtual void Event_Close() {}

 private:
  friend class WindowPart;
  void AdoptControl(std::unique_ptr<Control> control);
  void EndParts(WindowPart::Kind kind);

  std::function<void()> onClosed_;
  QWidget* widget_ = nullptr;
  std::string title_;
  int width_ = 100, height_ = 100;
  bool open_ = false, modal_ = false, built_ = false;
  std::map<std::string, MenuHandler> menuHandlers_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<WindowPart*> parts_;  // in creation order
  struct ModalLoop;
  ModalLoop* modalLoop_ = nullptr;
};

namespace detail {
// Hands a closed window to the layer, which destroys it when no handler can
// still be running.
void RetireWindow(Window* window);
}

template <class W>
W*& ImplicitSlot() {
  static W* current = nullptr;
  return current;
}

// The implicit instance of a window class: answers the open window of class W
// or creates one (design, controls, menu handlers, then the open event) before
// it answers. Inside the open event the accessor already answers the new
// window. A window that closed itself in its open event is still answered to
// that one caller (closed); the next call creates a new one.
template <class W>
W& ImplicitInstance() {
  W*& current = ImplicitSlot<W>();
  if (current) return *current;
  auto* w = new W();
  current = w;
  w->SetClosedCallback([w] {
    if (ImplicitSlot<W>() == w) ImplicitSlot<W>() = nullptr;
    detail::RetireWindow(w);
  });
  w->Build();
  return *w;
}

// The open window of class W, or nullptr; never creates one.
template <class W>
W* OpenInstance() {
  return ImplicitSlot<W>();
}

}  // namespace fw
