// Sliders and scroll bars.
#include "platform/gui/controls.h"

#include <QAbstractSlider>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <utility>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/keys.h"

namespace fw {

// --- RangeControl

namespace {
// The cast holds because the constructor makes either a QSlider or a QScrollBar, and both derive
// from QAbstractSlider.
QAbstractSlider* SliderOf(const Control& c) { return static_cast<QAbstractSlider*>(c.Widget()); }
}  // namespace

RangeControl::RangeControl(Window& owner, std::string name, Rect rect, Kind kind)
    : Control(owner, std::move(name), rect), kind_(kind) {
  // The longer side gives the direction; a square control is horizontal.
  Qt::Orientation o = rect.width >= rect.height ? Qt::Horizontal : Qt::Vertical;
  QAbstractSlider* s;
  if (kind_ == Kind::Slider)
    s = new QSlider(o);
  else
    s = new QScrollBar(o);
  s->setRange(min_, max_);
  s->setValue(value_);
  s->setSingleStep(lineStep_);
  s->setPageStep(pageStep_);
  // Connected after the starting range and value are set, so these do not come back through Drag
  // as a user's move.
  QObject::connect(s, &QAbstractSlider::valueChanged, s, [this](int v) { Drag(v); });
  s->installEventFilter(new detail::KeyFilter(s, &KeyDown));
  SetWidget(s);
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
