// The main of every window test program: one QApplication on the offscreen
// platform for all tests, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/gui/internal/core.h"

int main(int argc, char** argv) {
  fw::detail::QuietOffscreenMessages();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  fw::detail::EnsureQtApp();
  return RUN_ALL_TESTS();
}
