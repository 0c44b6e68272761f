#pragma once
// The application object: menu handlers by item name, menu dispatch, the list
// of open windows and quitting.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fw {

class Window;

using MenuHandler = std::function<bool()>;

// An item of the menu bar that every window shows; the items of one menu
// follow each other. Choosing an item hands its command to DoMenuCommand.
struct MenuItem {
  std::string menu;     // the title of the menu it lies in
  std::string command;  // the item name its handlers are bound to
  std::string text;     // what the item reads
  bool separatorBefore = false;
  bool quits = false;  // nobody takes the command: the program ends
};

class Application {
 public:
  Application();
  // The program's own: Qt takes its options (-platform, -style, ...) from the
  // command line, and argc and argv must outlive the application object.
  Application(int& argc, char** argv);
  virtual ~Application();
  // The one application object (created by the program or the test harness).
  static Application& Instance();
  static bool Exists();

  // The menu bar of the windows made from now on; the program hands it in at
  // start, and a window made before has none.
  void SetMenuBar(std::vector<MenuItem> items) { menuBar_ = std::move(items); }
  const std::vector<MenuItem>& MenuBar() const { return menuBar_; }

  void AddMenuHandler(const std::string& itemName, MenuHandler handler);
  // Offers the command to the front window's handlers, then to the
  // application's; a handler answering True stops it. A command nobody takes
  // gets the default handling: the menu bar's quitting item ends the program.
  // Answers whether a handler took it.
  bool DoMenuCommand(const std::string& itemName);
  virtual void Event_EnableMenuItems() {}

  // Runs the event loop until Quit (or the last open window closes); answers
  // the exit status.
  int Run();
  void Quit(int status = 0);
  bool QuitRequested() const { return quitRequested_; }

 private:
  std::map<std::string, MenuHandler> handlers_;
  std::vector<MenuItem> menuBar_;
  bool quitRequested_ = false;
};

// The program's language, an ISO code such as "de", "en", "fr" or "es": Qt's
// own texts ("Suchen in:", the replace question of the save dialog), loaded
// from Qt's translations (qtbase_<code>.qm), and the locale in which Qt's
// dialogs show sizes, file types and dates. Answers whether the texts were
// found; without them Qt's texts stay English.
bool SetLanguage(const std::string& isoCode);

// Open windows, front to back (hidden windows count as open).
int WindowCount();
Window* WindowAt(int index);  // nullptr outside 0..WindowCount()-1
Window* FrontWindow();

}  // namespace fw
