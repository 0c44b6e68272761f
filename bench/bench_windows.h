#pragma once
// What the benchmarks that drive a window share: answered dialogs, the
// program's globals as a fresh start leaves them, and the event loop run
// while a window's thread works.
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw.h"
#include "shell/globals/Module1.h"

namespace bench {

// Answers the window's dialogs: the file to open, the file to save; keeps
// the message boxes' texts.
class BenchDialogs final : public fw::DialogProvider {
 public:
  std::string open, save;
  std::vector<std::string> messages;
  void MessageBox(const std::string& text) override { messages.push_back(text); }
  std::optional<fw::FolderItem> OpenFile(const std::string&) override { return fw::FolderItem(open); }
  std::optional<fw::FolderItem> SaveFile(const std::string&, const std::string&) override {
    return fw::FolderItem(save);
  }
};

// The settings and log in `folder`, no serial port, the globals as the
// program starts with them.
inline void StartGlobals(const std::string& folder) {
  setenv("VEKPLOT_DIR", folder.c_str(), 1);
  setenv("VEKPLOT_SERIAL_PORTS", "", 1);
  Module1::InitializeGlobals();
  Module1::InitComArrays();
}

// Runs the event loop until done() holds, as the program's own loop runs
// while a window's thread works; done() is asked every pollMs.
inline void RunEventLoopUntil(const std::function<bool()>& done, int pollMs) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  poll.start(pollMs);
  loop.exec();
}

}  // namespace bench
