// The application object, the open-window list, and the dispatch bookkeeping
// that makes deferred window destruction safe.
#include "platform/gui/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "platform/gui/dialogs.h"
#include "platform/gui/internal/core.h"
#include "platform/gui/window.h"
#include "platform/runtime/text.h"

namespace fw {

namespace detail {

namespace {
// QApplication keeps references to argc and argv for its whole life, so they need static storage.
int argcStore = 1;
char argv0[] = "vekplot";
char* argvStore[] = {argv0, nullptr};

// Nesting depths of running handlers and of modal loops. A retired window is deleted only while
// both are zero, since otherwise a caller further up the stack may still be using it.
int dispatchDepth = 0;
int modalDepth = 0;
bool collectPosted = false;
// Closed windows waiting for deletion; CollectRetiredWindows deletes what it takes from here.
std::vector<Window*> retired;
std::function<void(const std::string&)> errorHandler;
std::function<void(Window&)> modalHook;
bool testMode = false;

// Defers the collection to a zero timer, so the deletion runs from the event loop and not inside
// the scope or close that asked for it. collectPosted keeps it to one pending timer.
void PostCollect() {
  // Tests destroy closed windows only when they pump explicitly.
  if (collectPosted || retired.empty() || testMode || !QCoreApplication::instance()) return;
  collectPosted = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    // Cleared before collecting, so a window retired from now on can post again.
    collectPosted = false;
    CollectRetiredWindows();
  });
}
}  // namespace

void EnsureQtApp() {
  if (!QCoreApplication::instance()) {
    // The program normally creates none itself; the tests' main does.
    new QApplication(argcStore, argvStore);
  }
  // The cast yields null for a plain QCoreApplication, which has no font or windows to configure;
  // configured then stays false for a later call.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    static bool configured = false;
    if (!configured) {
      configured = true;
      app->setQuitOnLastWindowClosed(false);  // hidden windows count as open
      QApplication::setFont(SystemFont());
    }
  }
}

QFont SystemFont() {
  QFont f(QStringLiteral("DejaVu Sans"));
  // Pixels rather than points, so the font size does not follow the screen's DPI.
  f.setPixelSize(12);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

QString ToQt(const std::string& s) {
  // Valid UTF-8 as such; a byte that does not start a valid sequence is shown
  // as the Latin-1 character of that byte (the runtime's one display rule).
  const std::string shown = DecodeForDisplay(s);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void QuietOffscreenMessages() {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtDebugMsg || type == QtInfoMsg || msg.startsWith(QLatin1String("This plugin does not support")) ||
        msg.startsWith(QLatin1String("QStandardPaths:")))
      return;
    std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
  });
}

QFont ControlFont(int pixels, bool bold, bool italic) {
  // Each made once: a font made afresh looks its font engine up again at its
  // first measure, and captions are fitted size by size. Kept to the end (not
  // destroyed after the application at exit).
  static auto* made = new std::map<std::tuple<int, bool, bool>, QFont>;
  const auto key = std::make_tuple(pixels, bold, italic);
  auto it = made->find(key);
  if (it == made->end()) {
    QFont f = SystemFont();
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    it = made->emplace(key, f).first;
  }
  return it->second;
}

// Not an exact inverse of ToQt for invalid UTF-8: a lone byte E9 is shown as the Latin-1 character
// and comes back as the two bytes C3 A9.
std::string FromQt(const QString& s) { return s.toUtf8().toStdString(); }

// Ordered front to back: index 0 is the front window, which FrontWindow relies on.
std::vector<Window*>& OpenWindows() {
  static std::vector<Window*> list;
  return list;
}
void RegisterOpenWindow(Window* w) {
  // Removing first keeps a window in the list once; registering it again just moves it to the
  // front.
  UnregisterOpenWindow(w);
  OpenWindows().insert(OpenWindows().begin(), w);
}
void UnregisterOpenWindow(Window* w) {
  auto& l = OpenWindows();
  l.erase(std::remove(l.begin(), l.end(), w), l.end());
}
void BringToFront(Window* w) {
  auto& l = OpenWindows();
  auto it = std::find(l.begin(), l.end(), w);
  if (it == l.end()) return;
  // Moves w to the front and keeps the order of the others: A, B, C with C raised becomes C, A, B.
  std::rotate(l.begin(), it, it + 1);
}

std::vector<Window*>& ModalWindows() {
  static std::vector<Window*> list;
  return list;
}
// The last entry is the innermost modal window; nullptr when there is none.
Window* TopModal() { return ModalWindows().empty() ? nullptr : ModalWindows().back(); }

void SetModalHook(std::function<void(Window&)> hook) {
  modalHook = std::move(hook);
  // Test mode follows the hook: setting an empty one ends it and lets PostCollect use its timer
  // again.
  testMode = static_cast<bool>(modalHook);
}
const std::function<void(Window&)>& ModalHook() { return modalHook; }
bool TestMode() { return testMode; }

int DispatchDepth() { return dispatchDepth; }
int ModalLoopDepth() { return modalDepth; }

DispatchScope::DispatchScope() { ++dispatchDepth; }
DispatchScope::~DispatchScope() {
  // Reaching zero only asks for a collection. The collector checks both depths itself, so a
  // request made while a modal loop still runs deletes nothing, and the end of that loop asks
  // again.
  if (--dispatchDepth == 0) PostCollect();
}
ModalLoopScope::ModalLoopScope() { ++modalDepth; }
ModalLoopScope::~ModalLoopScope() {
  if (--modalDepth == 0) PostCollect();
}

// Returns how many windows still wait: 0 after a full collection, more when a handler or modal
// loop is active.
int CollectRetiredWindows() {
  // Destroying a window runs no handler, yet loop in case a destructor
  // retires another one.
  while (dispatchDepth == 0 && modalDepth == 0 && !retired.empty()) {
    Window* w = retired.back();
    // Taken off the list before the delete, so the list never holds a window whose destructor is
    // running.
    retired.pop_back();
    delete w;
  }
  return static_cast<int>(retired.size());
}

// Drops a window from the list without deleting it, so that one destroyed elsewhere is not deleted
// a second time by the collector.
void ForgetRetired(Window* w) { retired.erase(std::remove(retired.begin(), retired.end(), w), retired.end()); }

void RetireWindow(Window* window) {
  // A second entry for the same window would lead to a second delete.
  if (!window || std::find(retired.begin(), retired.end(), window) != retired.end()) return;
  retired.push_back(window);
  PostCollect();
}

void SetEscapedErrorHandler(std::function<void(const std::string&)> handler) { errorHandler = std::move(handler); }

// Returns to the caller only when a handler is set; without one the process ends with status 1
// after the message.
void ReportEscapedError(const std::string& what) {
  if (errorHandler) {
    errorHandler(what);
    return;
  }
  MsgBox(CurrentDialogTexts().unexpectedError + what);
  std::exit(1);
}

}  // namespace detail

namespace {
std::vector<Application*>& Instances() {
  static std::vector<Application*> list;
  return list;
}
// True while Run is inside exec(); Quit reads it to decide whether there is a loop to end.
bool loopRunning = false;
}  // namespace

Application::Application() : Application(detail::argcStore, detail::argvStore) {}

Application::Application(int& argc, char** argv) {
  // An existing Qt application is reused and the arguments are then ignored. Otherwise argc and
  // argv must outlive it.
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  detail::EnsureQtApp();
  Instances().push_back(this);
}

Application::~Application() {
  auto& l = Instances();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

Application& Application::Instance() {
  if (Instances().empty()) {
    // The constructor adds the fallback to Instances(), so back() below finds it. It is never
    // destroyed, and an Application made later stands behind it and becomes the current one.
    static Application* fallback = new Application();  // code that runs before the program made its own
    (void)fallback;
  }
  return *Instances().back();
}

bool Application::Exists() { return !Instances().empty(); }

void Application::AddMenuHandler(const std::string& itemName, MenuHandler handler) {
  handlers_[itemName] = std::move(handler);
}

// Offers the command to the front window first, then to the handler registered here, then to the
// quitting menu items. A handler for which Raise gives false lets the command go on to the next
// stage.
bool Application::DoMenuCommand(const std::string& itemName) {
  if (Window* front = FrontWindow()) {
    if (front->HandleMenuCommand(itemName)) return true;
  }
  auto it = handlers_.find(itemName);
  if (it != handlers_.end()) {
    MenuHandler handler = it->second;  // a handler may replace its own entry
    if (detail::Raise(handler)) return true;
  }
  for (const MenuItem& item : menuBar_)
    if (item.quits && item.command == itemName) Quit(0);
  return false;
}

int Application::Run() {
  detail::EnsureQtApp();
  if (quitRequested_) return 0;
  loopRunning = true;
  int status = QCoreApplication::exec();
  loopRunning = false;
  return status;
}

void Application::Quit(int status) {
  quitRequested_ = true;
  // QCoreApplication::exit has no effect before the loop runs, so an early Quit is kept in
  // quitRequested_ and makes Run return at once.
  if (loopRunning) QCoreApplication::exit(status);
}

bool SetLanguage(const std::string& isoCode) {
  detail::EnsureQtApp();
  QLocale::setDefault(QLocale(detail::ToQt(isoCode)));
  static QTranslator* current = nullptr;
  // The old translator goes first, so if the load below fails no translator from here is
  // installed, while the default locale has already changed.
  if (current) {
    QCoreApplication::removeTranslator(current);
    delete current;
    current = nullptr;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + detail::ToQt(isoCode),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // Qt does not take ownership of an installed translator; current keeps it alive until the next
  // language change.
  current = translator.release();
  QCoreApplication::installTranslator(current);
  return true;
}

int WindowCount() { return static_cast<int>(detail::OpenWindows().size()); }

Window* WindowAt(int index) {
  auto& l = detail::OpenWindows();
  // Gives nullptr outside the list, and so also makes FrontWindow return nullptr when no window is
  // open.
  if (index < 0 || index >= static_cast<int>(l.size())) return nullptr;
  return l[static_cast<size_t>(index)];
}

Window* FrontWindow() { return WindowAt(0); }

}  // namespace fw
