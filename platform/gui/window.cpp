// Windows built from design values: open and close, modal loops, menus.
#include "platform/gui/window.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <algorithm>
#include <utility>

#include "platform/gui/controls.h"
#include "platform/gui/internal/core.h"
#include "platform/gui/internal/widgets.h"

namespace fw {

// Carries a window from building to destruction on top of a Qt main window. Build lays it out,
// creates its controls, stacks the containers below their contents and opens it; Close raises the
// close events, ends the parts and hides the widget. The open_ flag gates most of these steps, and
// because program code run by an event may close the window, Build and ShowModal read it again
// afterwards. The Qt widget keeps a pointer back to its window, through which the close box,
// Escape and activation reach it. A modal window waits in a nested event loop that closing it
// quits.
struct Window::ModalLoop {
  QEventLoop loop;
};

namespace detail {

namespace {
// The application's menu bar, the same for every window; each command goes
// through the application's dispatch so the front window is asked first.
void BuildMenuBar(QMainWindow* w) {
  QMenuBar* bar = w->menuBar();
  if (!Application::Exists()) return;
  QMenu* current = nullptr;
  QString currentTitle;
  for (const MenuItem& item : Application::Instance().MenuBar()) {
    QString title = QString::fromStdString(item.menu);
    // Only neighbouring items share a menu: titles File, File, Edit, File give three menus, the
    // last a second File.
    if (!current || title != currentTitle) {
      current = bar->addMenu(title);
      currentTitle = title;
    }
    if (item.separatorBefore) current->addSeparator();
    QAction* a = current->addAction(QString::fromStdString(item.text));
    // The handler runs long after this loop, so it captures its own copy of the name. With w as
    // context, the connection ends with the widget.
    std::string name = item.command;
    QObject::connect(a, &QAction::triggered, w, [name] { Application::Instance().DoMenuCommand(name); });
  }
}
}  // namespace

WindowWidget::WindowWidget(Window* o) : owner(o) {
  content = new QWidget(this);
  setCentralWidget(content);
  BuildMenuBar(this);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // no window can be resized
  ApplyFlags();
}

void WindowWidget::ApplyFlags() {
  Qt::WindowFlags f = (frame == 1 ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint;
  if (closeBox) f |= Qt::WindowCloseButtonHint;
  if (minimizeBox) f |= Qt::WindowMinimizeButtonHint;
  // setWindowFlags hides a visible window, so the state is read before the call and the window
  // shown again after it.
  bool wasVisible = isVisible();
  setWindowFlags(f);
  if (wasVisible) show();
}

void WindowWidget::closeEvent(QCloseEvent* e) {
  // The close box: the window closes through its own path (events, deferred
  // destruction), never by Qt deleting anything.
  e->ignore();
  // closeBox is tested here too, since a close request can also come from the keyboard; a window
  // without the box ignores it.
  if (owner && owner->IsOpen() && closeBox) Invoke([this] { owner->Close(); });
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
  // Escape is consumed only when a button was really pressed; otherwise Qt handles the key as
  // usual.
  if (e->key() == Qt::Key_Escape && owner && PressCancelButton(*owner)) {
    e->accept();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

bool WindowWidget::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && owner && !TestMode()) BringToFront(owner);
  return QMainWindow::event(e);
}

QWidget* ContentWidget(const Window& w) { return static_cast<WindowWidget*>(w.Widget())->content; }

bool HasCloseBox(const Window& w) { return static_cast<WindowWidget*>(w.Widget())->closeBox; }

void ApplyAllStates(const Window& w) {
  for (const auto& c : w.Controls()) c->ApplyState();
}

bool PressCancelButton(Window& w) {
  for (const auto& c : w.Controls()) {
    auto* b = dynamic_cast<PushButton*>(c.get());
    if (b && b->IsCancel()) {
      // The first cancel button decides: if it is hidden, disabled or out of the visible area, no
      // later one is tried.
      if (!b->EffectivelyVisible() || !b->EffectivelyEnabled() || !b->InVisibleArea()) return false;
      b->Press();
      return true;
    }
  }
  return false;
}

void PaintPendingCanvases(Window& w) {
  for (const auto& c : w.Controls()) {
    if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
      auto* cw = static_cast<CanvasWidget*>(canvas->Widget());
      if (cw && cw->paintPending && canvas->EffectivelyVisible()) cw->RunPaint();
    }
  }
}

}  // namespace detail

WindowPart::WindowPart(Window* owner, Kind kind) : owner_(owner), kind_(kind) {
  if (owner_) owner_->parts_.push_back(this);
}

WindowPart::~WindowPart() { LeaveWindow(); }

// A second call does nothing, so the destructor may follow an earlier call or the window's own
// destruction, which has already cleared owner_.
void WindowPart::LeaveWindow() {
  if (!owner_) return;
  auto& list = owner_->parts_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  owner_ = nullptr;
}

Window::Window() {
  // Qt needs its application object before the first widget is made.
  detail::EnsureQtApp();
  widget_ = new detail::WindowWidget(this);
  SetDesignSize(width_, height_);
}

Window::~Window() {
  detail::ForgetRetired(this);
  const bool wasOpen = open_;
  if (open_) {
    // Destroyed while open (an object the program owns itself): leave the
    // lists without raising events on a half-destroyed object.
    open_ = false;
    detail::UnregisterOpenWindow(this);
  }
  auto& modals = detail::ModalWindows();
  modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
  if (modalLoop_) modalLoop_->loop.quit();
  // Parts that live on (a thread may) have no window from now on.
  for (WindowPart* part : std::exchange(parts_, {})) {
    part->owner_ = nullptr;
    part->OutliveWindow(wasOpen);
  }
  // The controls go while the content widget still exists; deleting widget_ first would delete its
  // child widgets too.
  controls_.clear();
  // The event handlers test owner, so events sent during the widget's teardown no longer reach
  // this object.
  static_cast<detail::WindowWidget*>(widget_)->owner = nullptr;
  delete widget_;
}

void Window::SetDesignSize(int width, int height) {
  // Sizes below 1 are raised: (0, -5) becomes 1 by 1.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  detail::ContentWidget(*this)->setFixedSize(width_, height_);
}

void Window::SetFrame(FrameKind frame) {
  auto* w = static_cast<detail::WindowWidget*>(widget_);
  // ApplyFlags compares this number with 1, so it depends on the value of FrameKind::Dialog.
  w->frame = static_cast<int>(frame);
  w->ApplyFlags();
}

void Window::SetCloseButton(bool on) {
  auto* w = static_cast<detail::WindowWidget*>(widget_);
  w->closeBox = on;
  w->ApplyFlags();
}

void Window::SetMinimizeButton(bool on) {
  auto* w = static_cast<detail::WindowWidget*>(widget_);
  w->minimizeBox = on;
  w->ApplyFlags();
}

void Window::SetBackColor(Color c) {
  QWidget* content = detail::ContentWidget(*this);
  QPalette p = content->palette();
  p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  content->setPalette(p);
  content->setAutoFillBackground(true);
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  widget_->setWindowTitle(detail::ToQt(title));
}

void Window::Show() {
  if (!open_) return;
  detail::BringToFront(this);
  widget_->show();
  widget_->raise();
  if (!detail::TestMode()) widget_->activateWindow();
  detail::PaintPendingCanvases(*this);
}

void Window::Hide() {
  if (!open_) return;
  widget_->hide();
}

bool Window::IsVisible() const { return open_ && widget_->isVisible(); }

void Window::Close() {
  if (!open_) return;
  // Cleared before any event runs, so a Close called from a close handler returns at once.
  open_ = false;
  {
    detail::DispatchScope scope;  // the object must outlive its own close events
    detail::Invoke([this] { Event_Close(); });
    for (const auto& c : controls_) detail::Raise(c->Close);
    for (auto kind : {WindowPart::Kind::Timer, WindowPart::Kind::Thread, WindowPart::Kind::Serial}) EndParts(kind);
    detail::UnregisterOpenWindow(this);
    widget_->hide();
    // This only asks the loop to end; ShowModal goes on once control is back in its exec.
    if (modalLoop_) modalLoop_->loop.quit();
    if (onClosed_) {
      // Moved out before the call, so it runs once and is not destroyed while running if the
      // member is set again.
      auto cb = std::move(onClosed_);
      onClosed_ = nullptr;
      cb();
    }
  }
  // The program ends when its last open window closes.
  if (WindowCount() == 0 && Application::Exists()) Application::Instance().Quit(0);
}

void Window::ShowModal() {
  if (!open_ || modal_) return;  // closed itself in its open event
  modal_ = true;
  detail::ModalWindows().push_back(this);
  // A hook takes the place of the event loop; modalLoop_ then stays null and Close has nothing to
  // quit.
  if (const auto& hook = detail::ModalHook()) {
    widget_->setWindowModality(Qt::ApplicationModal);
    Show();
    detail::ModalLoopScope loopScope;
    hook(*this);
  } else {
    bool wasVisible = widget_->isVisible();
    if (wasVisible) widget_->hide();  // modality takes effect at the next show
    widget_->setWindowModality(Qt::ApplicationModal);
    Show();
    ModalLoop loop;
    modalLoop_ = &loop;
    {
      detail::ModalLoopScope loopScope;
      // Show can run paint handlers that close the window. A quit before exec has no effect, so
      // entering the loop then would wait without end.
      if (open_) loop.loop.exec();
    }
    modalLoop_ = nullptr;
  }
  auto& modals = detail::ModalWindows();
  modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
  modal_ = false;
  widget_->setWindowModality(Qt::NonModal);
}

void Window::SetFocus() {
  if (!open_) return;
  detail::BringToFront(this);
  widget_->raise();
  if (!detail::TestMode()) widget_->activateWindow();
}

// Unlike PaintPendingCanvases, this paints hidden canvases and those with nothing pending as well.
void Window::Refresh() {
  for (const auto& c : controls_) {
    if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
      static_cast<detail::CanvasWidget*>(canvas->Widget())->RunPaint();
    }
  }
  widget_->update();
}

void Window::AddMenuHandler(const std::string& itemName, MenuHandler handler) {
  // A second handler for the same name replaces the first.
  menuHandlers_[itemName] = std::move(handler);
}

bool Window::HandleMenuCommand(const std::string& itemName) {
  auto it = menuHandlers_.find(itemName);
  if (it == menuHandlers_.end()) return false;
  // Called through a copy, so the handler may replace its own entry while it runs.
  MenuHandler handler = it->second;
  return detail::Raise(handler);
}

Control* Window::FindControl(const std::string& name) const {
  // With duplicate names the control created first is found.
  for (const auto& c : controls_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

void Window::EndParts(WindowPart::Kind kind) {
  // The parts of that kind there are now; ending one may change the list.
  std::vector<WindowPart*> ending;
  for (WindowPart* part : parts_)
    if (part->kind_ == kind) ending.push_back(part);
  for (WindowPart* part : ending) part->EndWithWindow();
}

void Window::AdoptControl(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

namespace {
// Counts the enclosing containers: 0 at the top level, 2 for a control in a group box on a tab
// panel.
int ContainerDepth(const Control* c) {
  int d = 0;
  for (const Control* p = c->Container(); p; p = p->Container()) ++d;
  return d;
}
}  // namespace

void Window::Build() {
  if (built_) return;
  // Set before the steps run, so a nested Build from one of them does nothing.
  built_ = true;
  detail::DispatchScope scope;  // an accessor's caller holds the window until it returns
  detail::Invoke([this] { Layout(); });
  detail::Invoke([this] { CreateControls(); });
  // A caption's room depends on the controls created after it.
  for (const auto& c : controls_) c->ApplyFont();
  // Group boxes and tab panels are logical containers: put each below its
  // contents, inner containers first, so none covers what lies in it.
  std::vector<Control*> containers;
  for (const auto& c : controls_)
    if (dynamic_cast<GroupBox*>(c.get()) || dynamic_cast<TabPanel*>(c.get())) containers.push_back(c.get());
  // Say a label, its group box and the tab panel around both were created in that order, at 0, 1,
  // 2. The box (depth 1) goes first, giving box, label, panel; then the panel moves under the box,
  // giving panel, box, label.
  std::stable_sort(containers.begin(), containers.end(),
                   [](Control* a, Control* b) { return ContainerDepth(a) > ContainerDepth(b); });
  QWidget* content = detail::ContentWidget(*this);
  for (Control* box : containers) {
    QWidget* lowest = nullptr;
    int lowestIndex = 1 << 30;
    // Qt keeps children in stacking order, lowest first. The reference shows the live list, so
    // each pass sees the moves made before it.
    const auto& kids = content->children();
    for (const auto& c : controls_) {
      if (!detail::IsInside(*c, *box) || !c->Widget()) continue;
      int idx = static_cast<int>(kids.indexOf(c->Widget()));
      // The index is -1 for a widget that is not a direct child of the content area. A container
      // with nothing found keeps its place.
      if (idx >= 0 && idx < lowestIndex) {
        lowestIndex = idx;
        lowest = c->Widget();
      }
    }
    if (lowest && box->Widget() && kids.indexOf(box->Widget()) > lowestIndex) box->Widget()->stackUnder(lowest);
  }
  detail::Invoke([this] { AddMenuHandlers(); });
  // Set before the open event because Show, Hide, SetFocus and Close do nothing on a window that
  // is not open.
  open_ = true;
  detail::RegisterOpenWindow(this);
  detail::ApplyAllStates(*this);
  detail::Invoke([this] { Event_Open(); });
  // The open event may have closed the window; if not, the states are applied again to take in
  // what it changed.
  if (open_) {
    detail::ApplyAllStates(*this);
    Show();
  }
}

}  // namespace fw
