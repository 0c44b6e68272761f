// Sliders and scroll bars.
#include "platform/gui/controls.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <utility>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/keys.h"

namespace fw {

// --- RangeControl

namespace {
QAbstractSlider* SliderOf(const Control& c) { return static_cast<QAbstractSlider*>(c.Widget()); }

// Qt's scroll bars take no focus of their own: they show none and swap Left
// and Right on a horizontal one. Here a focused one shows the focus frame that
// Tab brings, and Right moves on, as Down, Page Down and End do.
class ScrollBarWidget : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QScrollBar::paintEvent(e);
    if (!hasFocus()) return;
    QPainter p(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }

  void keyPressEvent(QKeyEvent* e) override {
    const bool arrow = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right;
    if (orientation() == Qt::Horizontal && arrow && e->modifiers() == Qt::NoModifier) {
      triggerAction((e->key() == Qt::Key_Right) != isRightToLeft() ? SliderSingleStepAdd : SliderSingleStepSub);
      e->accept();
      return;
    }
    QScrollBar::keyPressEvent(e);
  }
};
}  // namespace

RangeControl::RangeControl(Window& owner, std::string name, Rect rect, Kind kind)
    : Control(owner, std::move(name), rect), kind_(kind) {
  Qt::Orientation o = rect.width >= rect.height ? Qt::Horizontal : Qt::Vertical;
  QAbstractSlider* s;
  if (kind_ == Kind::Slider) {
    s = new QSlider(o);
    s->setFocusPolicy(Qt::StrongFocus);
  } else {
    s = new ScrollBarWidget(o);
    s->setFocusPolicy(Qt::NoFocus);
  }
  s->setRange(min_, max_);
  s->setValue(value_);
  s->setSingleStep(lineStep_);
  s->setPageStep(pageStep_);
  QObject::connect(s, &QAbstractSlider::valueChanged, s, [this](int v) { Drag(v); });
  s->installEventFilter(new detail::KeyFilter(s, &KeyDown));
  SetWidget(s);
}

void RangeControl::SetAcceptFocus(bool on) { Widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }

bool RangeControl::AcceptsFocus() const { return Widget()->focusPolicy() != Qt::NoFocus; }

void RangeControl::SetLineStep(int v) {
  lineStep_ = v;
  SliderOf(*this)->setSingleStep(v);
}

void RangeControl::SetPageStep(int v) {
  pageStep_ = v;
  SliderOf(*this)->setPageStep(v);
}

void RangeControl::SetLiveScroll(bool on) {
  liveScroll_ = on;
  SliderOf(*this)->setTracking(on);
}

void RangeControl::SetMinimum(int v) {
  min_ = v;
  QSignalBlocker block(Widget());
  SliderOf(*this)->setMinimum(v);
  SliderOf(*this)->setValue(value_);
}

void RangeControl::SetMaximum(int v) {
  max_ = v;
  // Qt clamps its own value to the new range; the blocker keeps that from reaching Drag and
  // overwriting value_. With value_ at 50, a maximum of 10 shows 10, and a later maximum of 100
  // shows 50 again.
  QSignalBlocker block(Widget());
  SliderOf(*this)->setMaximum(v);
  SliderOf(*this)->setValue(value_);
}

void RangeControl::SetValue(int v) {
  // The limits may be set in reverse, and std::clamp needs them in order. With a minimum of 100
  // and a maximum of 0, 150 becomes 100.
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (v == value_) return;
  value_ = v;
  {
    // Blocked so that the slider does not call Drag, and with it this method, again.
    QSignalBlocker block(Widget());
    SliderOf(*this)->setValue(v);
  }
  detail::Raise(ValueChanged);
}

// Stores the value as given, without clamping it and without raising ValueChanged.
void RangeControl::SetDesignValue(int v) {
  value_ = v;
  QSignalBlocker block(Widget());
  SliderOf(*this)->setValue(v);
}

void RangeControl::Drag(int value) {
  // The user's move goes through the same rule as code: clamped, and an event
  // only for a change.
  SetValue(value);
}

}  // namespace fw
