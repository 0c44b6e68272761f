// The headless harness: per-test environment, virtual time, scripted dialogs,
// modal callbacks and user actions that refuse what a user could not reach.
#include "platform/testing/harness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRect>
#include <QWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/keys.h"

#include "platform/gui/thread_internal.h"

namespace fw::testing {

namespace {

// What the harness shares with the free functions below. The modal hook, the clock and the dialog
// provider are reached without a Harness pointer, so they find the running test's data here. SetUp
// and TearDown each assign a fresh State, so nothing queued by one test is seen by the next.
struct State {
  // Answers are taken from the front, one per dialog. An entry without a value stands for a user
  // who cancels.
  std::deque<std::optional<std::string>> openAnswers, saveAnswers;
  std::vector<std::string> boxes;
  // Lists message boxes too, with kind "message", and is not emptied by ClearMessageBoxes, which
  // clears only boxes.
  std::vector<Harness::DialogRequest> requests;
  std::deque<std::function<void(Window&)>> modalCallbacks;
  std::unique_ptr<Application> app;
  std::time_t base = 0;      // the virtual clock's date at virtual ms baseMs
  // base and baseMs belong together: SetNow sets both, and VirtualDate adds only the time that has
  // passed since baseMs.
  int64_t baseMs = 0;
  std::string dir;
};
State& S() {
  static State s;
  return s;
}

// Places a relative path in the test's directory: "a.txt" with dir "/tmp/t" gives "/tmp/t/a.txt".
// An absolute path stays as it is, and an empty one stays empty instead of naming the directory.
std::string Resolve(const std::string& dir, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return dir + "/" + path;
}

// Shows nothing: each call is recorded first and then answered from the queue, so a dialog that
// had no answer waiting is still found in the requests.
class TestDialogs : public DialogProvider {
 public:
  void MessageBox(const std::string& text) override {
    S().boxes.push_back(text);
    S().requests.push_back({"message", "", text});
  }
  std::optional<FolderItem> OpenFile(const std::string& fileType) override {
    S().requests.push_back({"open", fileType, ""});
    return Answer(S().openAnswers, "open", fileType);
  }
  std::optional<FolderItem> SaveFile(const std::string& fileType, const std::string& suggestedName) override {
    S().requests.push_back({"save", fileType, suggestedName});
    return Answer(S().saveAnswers, "save", fileType);
  }

 private:
  static std::optional<FolderItem> Answer(std::deque<std::optional<std::string>>& q, const char* kind,
                                          const std::string& fileType) {
    // A dialog nobody expected fails the test but is answered like a cancelled one, so the code
    // that asked goes on along a path it must handle anyway.
    if (q.empty()) {
      ADD_FAILURE() << "a " << kind << " dialog (file type \"" << fileType << "\") was shown with no answer queued";
      return std::nullopt;
    }
    auto a = q.front();
    q.pop_front();
    if (!a) return std::nullopt;
    return FolderItem(Resolve(S().dir, *a));
  }
};

// SetUp installs this as the modal hook. It uses up one WhileModal callback per modal window, in
// the order queued, and closes the window itself if there is no callback or the callback left it
// open, so that one failure doesn't leave a modal window in front of the others.
void RunModalCallback(Window& w) {
  auto& q = S().modalCallbacks;
  if (q.empty()) {
    ADD_FAILURE() << "window \"" << w.Title() << "\" was shown modally with no WhileModal callback queued";
    w.Close();
    return;
  }
  // Taken off the queue before it runs: the callback may show another modal window, which comes
  // back here and must find the next entry at the front, not this one again.
  auto cb = std::move(q.front());
  q.pop_front();
  cb(w);
  if (w.IsOpen()) {
    ADD_FAILURE() << "modal window \"" << w.Title() << "\" is still open after its WhileModal callback";
    w.Close();
  }
}

// Whole seconds only: with the base at 10:00:00 and 2500 virtual ms gone since, 2500 / 1000 gives
// 2 and the date reads 10:00:02. gmtime_r is the counterpart of the timegm in SetNow, so the
// machine's time zone doesn't shift the result.
Date VirtualDate() {
  std::time_t t = S().base + static_cast<std::time_t>((detail::VirtualNowMs() - S().baseMs) / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return DateFromTm(tm);
}

// A user clicks into a field behind its text before typing; a text set by
// code shows its start, with the caret before it.
void PlaceCaretForTyping(EditField* field) {
  // A field that already has the focus keeps its caret, so a second Type goes on where the first
  // one ended or where the test put the selection.
  if (!field->HasFocus()) field->SetSelStart(Len(field->Text()));
}

// c may be null, since Reachable reports a missing control through here as well.
void Refuse(const char* action, const Control* c, const std::string& why) {
  ADD_FAILURE() << action << " refused: control \"" << (c ? c->Name() : std::string("(null)")) << "\" " << why;
}

}  // namespace

void Harness::SetUp() {
  State& s = S();
  s = State{};
  std::string tmpl = (std::filesystem::temp_directory_path() / "vekplot-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated copy of
  // the template.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // On failure this returns from SetUp at once, before dir_ is set; TearDown therefore checks dir_
  // before removing anything.
  ASSERT_NE(mkdtemp(buf.data()), nullptr);
  dir_ = buf.data();
  s.dir = dir_;
  setenv("VEKPLOT_DIR", dir_.c_str(), 1);
  // No serial port unless the test gives one, whatever the machine has.
  setenv("VEKPLOT_SERIAL_PORTS", "", 1);
  detail::EnsureQtApp();
  detail::SetVirtualTime(true);
  detail::SetDeterministicThreads(true);
  // Comes after SetVirtualTime, because SetNow ties the date to the current virtual millisecond.
  SetNow(Date{2024, 1, 15, 10, 0, 0});
  SetClock([] { return VirtualDate(); });
  SetDialogProvider(std::make_unique<TestDialogs>());
  detail::SetModalHook(RunModalCallback);
  detail::SetEscapedErrorHandler([](const std::string& what) { ADD_FAILURE() << "error escaped a handler: " << what; });
  Graphics::SetRecordStrings(true);
  // Created last, so that the application's start already sees the test's directory, clock,
  // dialogs and hooks.
  s.app = std::make_unique<Application>();
}

void Harness::TearDown() {
  State& s = S();
  // Always closes the first window, as the list changes under the loop. The guard ends it when a
  // window stays open or closing one keeps opening others.
  for (int guard = 0; WindowCount() > 0 && guard < 1000; ++guard) WindowAt(0)->Close();
  // These checks are EXPECT, not ASSERT: a failed one must not skip the cleanup below, or the
  // hooks and the virtual clock would stay on for the next test.
  EXPECT_TRUE(detail::ModalWindows().empty()) << "a modal window is still shown at the end of the test";
  EXPECT_TRUE(s.modalCallbacks.empty()) << s.modalCallbacks.size() << " WhileModal callback(s) never ran";
  EXPECT_TRUE(s.openAnswers.empty()) << s.openAnswers.size() << " open-dialog answer(s) never asked for";
  EXPECT_TRUE(s.saveAnswers.empty()) << s.saveAnswers.size() << " save-dialog answer(s) never asked for";
  Pump();
  detail::CollectRetiredWindows();
  // Qt holds back deleteLater until control returns to the right event loop, which may not happen
  // in a test. Asking for this event type by name carries the deletions out now, before the
  // widgets are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Qt lists every widget until it is deleted, so the leak check can't see a
  // widget that was never freed; every window is closed now, so none is left.
  const QWidgetList left = QApplication::topLevelWidgets();
  EXPECT_TRUE(left.isEmpty()) << left.size() << " widget(s) outlived the test, the first a "
                              << (left.isEmpty() ? "" : left.first()->metaObject()->className());
  detail::SetModalHook(nullptr);
  detail::SetEscapedErrorHandler(nullptr);
  SetDialogProvider(nullptr);
  SetClock(nullptr);
  detail::SetVirtualTime(false);
  detail::SetDeterministicThreads(false);
  s.app.reset();
  unsetenv("VEKPLOT_DIR");
  unsetenv("VEKPLOT_SERIAL_PORTS");
  // With an error_code, remove_all reports a failure there instead of throwing, so a file that
  // can't be removed doesn't fail the test.
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  s = State{};
}

std::string Harness::PathIn(const std::string& name) const { return dir_ + "/" + name; }

void Harness::SetSerialPorts(const std::vector<std::string>& paths) {
  std::string v;
  // Joins with colons: {"/dev/a", "/dev/b"} becomes "/dev/a:/dev/b". An empty list gives the empty
  // value that SetUp starts with.
  for (size_t i = 0; i < paths.size(); ++i) v += (i ? ":" : "") + paths[i];
  setenv("VEKPLOT_SERIAL_PORTS", v.c_str(), 1);
}

// Changes the date only; the virtual millisecond count is left alone. tm counts years from 1900
// and months from 0, so January 2024 is stored as 124 and 0.
void Harness::SetNow(const Date& d) {
  std::tm tm{};
  tm.tm_year = d.Year - 1900;
  tm.tm_mon = d.Month - 1;
  tm.tm_mday = d.Day;
  tm.tm_hour = d.Hour;
  tm.tm_min = d.Minute;
  tm.tm_sec = d.Second;
  S().base = timegm(&tm);  // plain calendar arithmetic, no daylight saving
  S().baseMs = detail::VirtualNowMs();
}

namespace {
// Posted events, thread starts and pending paints; closed windows stay until
// an explicit Pump, so a test may still ask a window it just closed.
void RunPending() {
  // Several rounds, because a thread or a paint may post events that an earlier step of the same
  // round would have handled. The number is fixed so that a handler which posts itself again can't
  // hold the test here forever.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    detail::RunPendingThreads();
    // Goes over a copy of the list: a paint handler may open or close windows, which would upset a
    // loop over the list itself.
    for (Window* w : std::vector<Window*>(detail::OpenWindows()))
      if (w->IsVisible()) detail::PaintPendingCanvases(*w);
  }
}
}  // namespace

void Harness::Advance(int ms) {
  detail::AdvanceVirtualTime(ms, [] { detail::RunPendingThreads(); });
  RunPending();
}

// Retired windows are collected here, so a test must not use a pointer to a closed window after
// this call.
void Harness::Pump() {
  RunPending();
  detail::CollectRetiredWindows();
}

// Waits in real time, not virtual time, for things that come from outside the test's control. The
// condition is tested before anything is processed, so one that already holds returns at once.
bool Harness::PumpUntil(const std::function<bool()>& cond, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // bounds each wait when no event comes (and the timeout)
  wake.start(5);
  while (!cond()) {
    // Asked once more at the timeout, since the last round of events may have made it true.
    if (clock.elapsed() > timeoutMs) return cond();
    // Blocks until an event arrives: waiting costs no CPU.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    detail::RunPendingThreads();
  }
  return true;
}

void Harness::AnswerNextOpenDialog(std::optional<std::string> path) { S().openAnswers.push_back(std::move(path)); }
void Harness::AnswerNextSaveDialog(std::optional<std::string> path) { S().saveAnswers.push_back(std::move(path)); }
// A reference to the live list: it grows with later boxes and is emptied by ClearMessageBoxes, so
// copy it to keep an earlier state.
const std::vector<std::string>& Harness::MessageBoxes() const { return S().boxes; }
void Harness::ClearMessageBoxes() { S().boxes.clear(); }
const std::vector<Harness::DialogRequest>& Harness::DialogRequests() const { return S().requests; }
void Harness::WhileModal(std::function<void(Window&)> callback) { S().modalCallbacks.push_back(std::move(callback)); }

// Goes from the window inwards and gives the first reason that applies. The null test has to stay
// first, as all the others use c.
bool Harness::Reachable(const Control* c, std::string* why) const {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!c) return fail("does not exist");
  const Window& w = c->Owner();
  if (!w.IsOpen()) return fail("is in a closed window");
  if (!w.IsVisible()) return fail("is in a hidden window");
  if (Window* m = detail::TopModal(); m && m != &w) return fail("is in a window behind a modal one");
  if (!c->EffectivelyVisible()) return fail("is hidden (itself, its container or its tab)");
  if (!c->EffectivelyEnabled()) return fail("is disabled (itself or its container)");
  if (!c->InVisibleArea()) return fail("lies outside its window's visible area");
  return true;
}

// Returns from the calling function, so it fits only Harness methods that return void. The
// do-while makes it one statement, and the block keeps its why apart from the caller's names.
#define VEK_REQUIRE_REACHABLE(action, control)   \
  do {                                            \
    std::string why;                              \
    if (!Reachable(control, &why)) {              \
      Refuse(action, control, why);               \
      return;                                     \
    }                                             \
  } while (0)

// Sends real Tab keys and notes where the focus lands, so handlers run and the focus has moved
// afterwards. The chain starts with the stop after the present focus: with A, B and C and the
// focus on A it reads B, C, A.
std::vector<std::string> Harness::FocusChain(Window& window) {
  QWidget* top = window.Widget();
  auto nameOf = [&](QWidget* focus) {
    // The focus may sit on a widget inside the control's own, so ancestors count. A widget that
    // belongs to no control is listed by its class name in parentheses.
    for (const auto& c : window.Controls())
      if (c->Widget() && (c->Widget() == focus || c->Widget()->isAncestorOf(focus))) return c->Name();
    return "(" + std::string(focus->metaObject()->className()) + ")";
  };
  std::vector<std::string> chain;
  QWidget* first = nullptr;
  QWidget* last = nullptr;
  // The limit covers a focus order that runs into a circle without coming back to the first stop.
  for (int step = 0; step < 1000; ++step) {
    QWidget* from = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    {
      detail::DispatchScope scope;
      QCoreApplication::sendEvent(from, &tab);
    }
    QWidget* now = top->focusWidget();
    if (!now || now == first || now == last) break;  // round, or Tab went nowhere
    if (!first) first = now;
    last = now;
    chain.push_back(nameOf(now));
  }
  RunPending();
  return chain;
}

std::vector<std::string> Harness::CutCaptions(const Window& window) const {
  std::vector<std::string> cut;
  for (const auto& c : window.Controls()) {
    const std::string* caption = c->FittedCaption();
    if (!caption || !c->Widget()) continue;
    const QFont& font = c->Widget()->font();
    // Two ways to fail: the font was shrunk below the smallest allowed size, or the caption
    // doesn't fit even at the size shown.
    if (font.pixelSize() < detail::kSmallestTextPx || !detail::CaptionFits(*c, font))
      cut.push_back(c->Name() + ": " + *caption + " at " + std::to_string(font.pixelSize()) + " px");
  }
  return cut;
}

// Measures with a font made for the purpose, keeping the shown one's bold and italic; the control
// itself doesn't change. It must have a widget.
bool Harness::CaptionFitsAt(const Control& control, int pixels) const {
  const QFont& shown = control.Widget()->font();
  return detail::CaptionFits(control, detail::ControlFont(pixels, shown.bold(), shown.italic()));
}

namespace {

// The area a control takes on screen: a label may reach below its rectangle,
// a group box's widget above it (its title), so a box counts by its frame.
QRect AreaOf(const Control& c) {
  if (dynamic_cast<const GroupBox*>(&c)) return QRect(c.Left(), c.Top(), c.Width(), c.Height());
  return c.Widget()->geometry();
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// Strict on both sides, which is what lets edges coincide in LineThrough.
bool Between(int low, int v, int high) { return low < v && v < high; }

// Whether one of the frame's four lines runs through the inside of area (its
// border rows and columns may coincide with a line).
bool LineThrough(const QRect& frame, const QRect& area) {
  // QRect's bottom and right are the last pixels inside. An area at top 10 with height 20 covers
  // rows 10 to 29: a frame line in row 20 crosses it if the columns overlap, one in row 10 or 29
  // does not. A frame lying wholly around the area gives false.
  const bool acrossRows =
      (Between(area.top(), frame.top(), area.bottom()) || Between(area.top(), frame.bottom(), area.bottom())) &&
      frame.left() < area.right() && area.left() < frame.right();
  const bool acrossColumns =
      (Between(area.left(), frame.left(), area.right()) || Between(area.left(), frame.right(), area.right())) &&
      frame.top() < area.bottom() && area.top() < frame.bottom();
  return acrossRows || acrossColumns;
}

}  // namespace

// Tests each visible group box against every other visible control. Two boxes whose frames cross
// each other are listed twice, once under each name.
std::vector<std::string> Harness::CrossedFrames(const Window& window) const {
  std::vector<std::string> crossed;
  auto seen = [](const Control& c) { return c.Widget() && c.Visible() && !c.OutsideContentArea(); };
  for (const auto& b : window.Controls()) {
    auto* box = dynamic_cast<const GroupBox*>(b.get());
    if (!box || !seen(*box)) continue;
    const QRect frame = ToQRect(Rect{box->Left(), box->Top(), box->Width(), box->Height()});
    const QRect title = ToQRect(box->TitleRect());
    for (const auto& other : window.Controls()) {
      const Control& c = *other;
      if (&c == box || !seen(c)) continue;
      // A control inside the box can't cross its frame from outside; here only a tab panel's row
      // of tabs is checked, against the box's title.
      if (detail::IsInside(*box, c)) {
        auto* tabs = dynamic_cast<const TabPanel*>(&c);
        if (tabs && title.intersects(QRect(c.Left(), c.Top(), c.Width(), tabs->TabsHeight())))
          crossed.push_back(box->Name() + ": " + c.Name());
        continue;
      }
      // Controls on different tabs are not on screen together, so they may share the same place.
      if (detail::TabOf(c) != detail::TabOf(*box)) continue;
      const QRect area = AreaOf(c);
      auto* otherBox = dynamic_cast<const GroupBox*>(&c);
      // The other box's title can reach above its frame, and AreaOf leaves it out, so it is tested
      // separately.
      const bool overTitle = otherBox && LineThrough(frame, ToQRect(otherBox->TitleRect()));
      if (LineThrough(frame, area) || title.intersects(area) || overTitle)
        crossed.push_back(box->Name() + ": " + c.Name());
    }
  }
  return crossed;
}

void Harness::Click(PushButton* button) {
  VEK_REQUIRE_REACHABLE("Click", button);
  button->Press(1, 1);
  RunPending();
}

void Harness::MouseDown(Canvas* canvas, int x, int y) {
  VEK_REQUIRE_REACHABLE("MouseDown", canvas);
  // Coordinates count from 0 within the canvas: at a width of 200, x may be 0 to 199.
  if (x < 0 || y < 0 || x >= canvas->Width() || y >= canvas->Height()) {
    Refuse("MouseDown", canvas, "was pressed outside the canvas");
    return;
  }
  canvas->PressMouse(x, y);
  RunPending();
}

void Harness::Choose(PopupMenu* popup, int row) {
  VEK_REQUIRE_REACHABLE("Choose", popup);
  if (row < 0 || row >= popup->ListCount()) {
    Refuse("Choose", popup, "has no such row");
    return;
  }
  popup->Choose(row);
  RunPending();
}

void Harness::Drag(RangeControl* control, int value) {
  VEK_REQUIRE_REACHABLE("Drag", control);
  control->Drag(value);
  RunPending();
}

void Harness::Type(EditField* field, const std::string& text) {
  VEK_REQUIRE_REACHABLE("Type", field);
  PlaceCaretForTyping(field);
  // One key per character, as the runtime counts them; CR LF is one Return.
  const int32_t n = Len(text);
  // Mid counts from 1. "a\r\nb" sends three keys, "a", Return and "b": at the CR the extra step
  // passes over the LF. A LF without a CR before it is sent as a key of its own.
  for (int32_t i = 1; i <= n; ++i) {
    const std::string key = Mid(text, i, 1);
    if (key == "\r" && Mid(text, i + 1, 1) == "\n") ++i;
    field->TypeKey(key);
  }
  RunPending();
}

void Harness::Key(Control* control, const std::string& key) {
  VEK_REQUIRE_REACHABLE("Key", control);
  // An edit field takes the key through TypeKey, as in Type; other controls get a real Qt key
  // event.
  if (auto* field = dynamic_cast<EditField*>(control)) {
    PlaceCaretForTyping(field);
    field->TypeKey(key);
  } else {
    // Keys reach a control only through the focus, which a user gives it by
    // Tab or a click.
    if (control->Widget()->focusPolicy() == Qt::NoFocus) {
      Refuse("Key", control, "takes no keyboard focus");
      return;
    }
    control->SetFocus();
    auto ev = detail::KeyEventFor(key);
    detail::DispatchScope scope;
    // sendEvent handles the event before it returns and doesn't take ownership, so ev frees it.
    QCoreApplication::sendEvent(control->Widget(), ev.get());
  }
  RunPending();
}

void Harness::PressEscape(Window& window) {
  if (!window.IsOpen() || !window.IsVisible()) {
    ADD_FAILURE() << "PressEscape refused: window \"" << window.Title() << "\" is not open and shown";
    return;
  }
  // Without a modal window TopModal gives null and any open, visible window will do; otherwise
  // only the topmost modal one takes the key.
  if (Window* m = detail::TopModal(); m && m != &window) {
    ADD_FAILURE() << "PressEscape refused: window \"" << window.Title() << "\" is behind a modal window";
    return;
  }
  detail::PressCancelButton(window);
  RunPending();
}

void Harness::Menu(const std::string& itemName) {
  Application::Instance().DoMenuCommand(itemName);
  RunPending();
}

void Harness::CloseBox(Window& window) {
  if (!window.IsOpen() || !window.IsVisible()) {
    ADD_FAILURE() << "CloseBox refused: window \"" << window.Title() << "\" is not open and shown";
    return;
  }
  if (!detail::HasCloseBox(window)) {
    ADD_FAILURE() << "CloseBox refused: window \"" << window.Title() << "\" has no close box";
    return;
  }
  if (Window* m = detail::TopModal(); m && m != &window) {
    ADD_FAILURE() << "CloseBox refused: window \"" << window.Title() << "\" is behind a modal window";
    return;
  }
  detail::Invoke([&] { window.Close(); });
  RunPending();
}

// Binary, so CR LF comes back as written. A file that is missing gives an empty string, just as an
// empty one does.
std::string Harness::ReadFile(const std::string& path) const {
  std::ifstream in(Resolve(dir_, path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces what the file held. The stream closes on return, so the code under test can read the
// content at once. The folder must exist already, as ofstream creates none.
void Harness::WriteFile(const std::string& path, const std::string& content) const {
  std::ofstream out(Resolve(dir_, path), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace fw::testing
