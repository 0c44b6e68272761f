// The main of every window test program: one QApplication on the offscreen
// platform for all tests, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/gui/internal/core.h"
#include "platform/runtime/files.h"

int main(int argc, char** argv) {
  // First, as the program's start-up does: the tests see its writers as its
  // users do (a write past a file size limit fails, and is said).
  fw::IgnoreWriteSignals();
  fw::detail::QuietOffscreenMessages();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  fw::detail::EnsureQtApp();
  return RUN_ALL_TESTS();
}
