// The main of every window test program: one QApplication on the offscreen
// platform for all tests, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/internal/core.h"

namespace {
// The offscreen platform reports every window operation it cannot do.
void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtDebugMsg || type == QtInfoMsg || msg.startsWith(QLatin1String("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}
}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietOffscreen);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  fw::detail::EnsureQtApp();
  return RUN_ALL_TESTS();
}
