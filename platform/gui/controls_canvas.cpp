// The canvas: a drawing surface with its own backing picture.
#include "platform/gui/controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gui/internal/dispatch.h"
#include "platform/gui/internal/widgets.h"

namespace fw {

namespace detail {

// Qt need not clear the widget before a paint event, because paintEvent copies the backing image
// over it.
CanvasWidget::CanvasWidget(Canvas* c, QWidget* parent) : QWidget(parent), canvas(c) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The flag falls before the handler runs, so an Invalidate made inside Paint sets it again and is
// not lost. The handler draws into the backing picture, never straight to the screen.
void CanvasWidget::RunPaint() {
  paintPending = false;
  Raise(canvas->Paint, canvas->Backing().GetGraphics());
  update();
}

// A pending Paint runs first, before the painter opens on the widget, so the image copied below
// already holds the new drawing.
void CanvasWidget::paintEvent(QPaintEvent*) {
  if (paintPending) RunPaint();
  QPainter p(this);
  p.drawImage(0, 0, canvas->Backing().Image());
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  QPoint pt = e->position().toPoint();
  canvas->PressMouse(pt.x(), pt.y());
}

}  // namespace detail

// --- Canvas

Canvas::Canvas(Window& owner, std::string name, Rect rect)
    : Control(owner, std::move(name), rect),
      // Drawn at the screen's pixels, so it is as sharp as the controls beside it.
      backing_(std::make_unique<Picture>(std::max(1, rect.width), std::max(1, rect.height), ScreenPixelRatio())) {
  SetWidget(new detail::CanvasWidget(this, nullptr));
}

Canvas::~Canvas() = default;

Graphics& Canvas::GetGraphics() {
  // Whoever draws now wants it seen: blit at the next repaint.
  if (Widget()) Widget()->update();
  return backing_->GetGraphics();
}

// Only marks the canvas: several calls before the next paint event lead to one Paint. GetGraphics,
// by contrast, asks for a new copy of the picture without raising Paint.
void Canvas::Invalidate() {
  auto* w = static_cast<detail::CanvasWidget*>(Widget());
  w->paintPending = true;
  w->update();
}

void Canvas::PressMouse(int x, int y) { detail::Raise(MouseDown, x, y); }

}  // namespace fw
