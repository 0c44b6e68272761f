#pragma once
// Private plumbing of the GUI layer: the Qt application, text conversion, the
// open-window list, modal state and the test hooks. Layer and harness only.
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/internal/dispatch.h"

class QWidget;
class QMessageBox;
class QFileDialog;

namespace fw {
class Window;
class Control;
}

namespace fw::detail {

// Creates the QApplication when the program has none yet and applies the
// system's one font.
void EnsureQtApp();
// DejaVu Sans, 12 px: the one font of drawing surfaces.
QFont SystemFont();
// The font of control texts: DejaVu Sans at the given pixel size. The designs
// were made for a smaller system font, so controls default to 11 px; a
// caption that does not fit its rectangle shrinks, down to 9 px at most, and
// the captions standing with it take the same size (Control::TextPixelSize).
constexpr int kControlTextPx = 11;
constexpr int kSmallestTextPx = 9;
QFont ControlFont(int pixels, bool bold, bool italic);
// Whether the control's caption fits its design rectangle in the given font
// (a control without a caption always fits).
bool CaptionFits(const Control& control, const QFont& font);
// The tab a control lies on (its tab panel and tab index), or none.
std::pair<const Control*, int> TabOf(const Control& c);
// Whether c lies in container, directly or through other containers.
bool IsInside(const Control& c, const Control& container);
// Drops the offscreen platform's notes on every window operation it cannot
// do (tests and benchmarks).
void QuietOffscreenMessages();

QString ToQt(const std::string& utf8);  // invalid UTF-8 bytes shown as Latin-1
std::string FromQt(const QString& s);
// A text as a control shows it: a line end (CR, LF or CR LF) becomes a new
// line where the control has several lines, a space elsewhere.
std::string NormalizeForDisplay(const std::string& s, bool multiline);

// The open windows, front to back.
std::vector<Window*>& OpenWindows();
void RegisterOpenWindow(Window* w);    // at the front
void UnregisterOpenWindow(Window* w);
void BringToFront(Window* w);
// A window destroyed by its owner before its turn must not be destroyed again.
void ForgetRetired(Window* w);

// Modal windows, innermost last.
std::vector<Window*>& ModalWindows();
Window* TopModal();

// Test mode: ShowModal runs this hook instead of a nested event loop, and the
// layer leaves the order of the open-window list to its own calls.
void SetModalHook(std::function<void(Window&)> hook);
const std::function<void(Window&)>& ModalHook();
bool TestMode();

// The Qt message box that MsgBox shows: the text and one button "OK".
std::unique_ptr<QMessageBox> NewMessageBox(const std::string& text);

// The name filter of the Qt file dialogs for a file type name.
QString FileDialogFilter(const std::string& fileType);
// The Qt file dialog that the open (save false) or save dialog shows.
std::unique_ptr<QFileDialog> NewFileDialog(bool save, const std::string& fileType, const std::string& suggestedName);

// The content widget of a window: controls are its children.
QWidget* ContentWidget(const Window& w);
// Pushes visibility and enabled state of every control of the window to Qt.
void ApplyAllStates(const Window& w);
// Escape in a window: presses its cancel button when that can be reached.
bool PressCancelButton(Window& w);
// Runs the pending first or invalidated Paint of the window's canvases.
void PaintPendingCanvases(Window& w);
// The window's design flags (kept with its Qt widget).
bool HasCloseBox(const Window& w);

// Virtual time for tests: timers are then fired only by AdvanceVirtualTime.
void SetVirtualTime(bool on);
bool VirtualTime();
int64_t VirtualNowMs();
// Fires the due timers in time order; afterEach runs after every firing.
void AdvanceVirtualTime(int ms, const std::function<void()>& afterEach);
// The program's clock in ms for measuring how long something took: the
// monotonic clock, or the virtual one in tests (where a wait inside the layer
// takes no time).
int64_t ProgramNowMs();

}  // namespace fw::detail
