#pragma once
// The Qt widgets behind windows and canvases. Layer and harness only.
#include <QMainWindow>
#include <QWidget>

#include "platform/gui/graphics.h"

namespace fw {
class Window;
class Canvas;
}

namespace fw::detail {

class WindowWidget : public QMainWindow {
 public:
  explicit WindowWidget(Window* owner);
  Window* owner;
  QWidget* content;
  int frame = 0;
  bool closeBox = true, minimizeBox = true;
  void ApplyFlags();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
};

class CanvasWidget : public QWidget {
 public:
  CanvasWidget(Canvas* canvas, QWidget* parent);
  Canvas* canvas;
  bool paintPending = true;  // Paint has yet to run (first show, invalidated)
  void RunPaint();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
};

}  // namespace fw::detail
