// The controls over Qt widgets: what every control has (widget, font, state,
// caption fitting). Values set from code never raise Qt signals (blocked); the
// layer raises the events itself by the system's rules. The control families
// live in controls_*.cpp.
#include "platform/gui/controls.h"

#include <QFontMetrics>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/text_width.h"

namespace fw {

using detail::ToQt;

namespace detail {

std::string NormalizeForDisplay(const std::string& s, bool multiline) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += multiline ? '\n' : ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace detail

// --- Control

Control::Control(Window& owner, std::string name, Rect rect) : owner_(owner), name_(std::move(name)), rect_(rect) {}

Control::~Control() {
  // The widget may already be gone with its window's widget tree.
  QPointer<QWidget> w(widget_);
  delete w.data();
}

void Control::SetWidget(QWidget* widget) {
  widget_ = widget;
  widget->setParent(detail::ContentWidget(owner_));
  ApplyFont();
  ApplyState();
  ApplyToolTip();
}

void Control::PlaceWidget() { widget_->setGeometry(rect_.left, rect_.top, rect_.width, rect_.height); }

int Control::DesignTextPx() const { return textPx_ > 0 ? textPx_ : detail::kControlTextPx; }

int Control::FittedTextPx() const {
  int px = DesignTextPx();
  while (px > detail::kSmallestTextPx && !detail::CaptionFits(*this, detail::ControlFont(px, bold_, italic_))) --px;
  return px;
}

void Control::ShowTextPx(int px) {
  shownPx_ = px;
  widget_->setFont(detail::ControlFont(px, bold_, italic_));
  PlaceWidget();
  ApplyToolTip();
}

namespace {

bool Overlap(int a0, int aLength, int b0, int bLength) { return a0 < b0 + bLength && b0 < a0 + aLength; }

// Captions that share one size with each other: of one kind, seen, on the same
// tab of the same container, and standing side by side, over each other or,
// inside a group box or tab, in one column.
bool ShareTextSize(const Control& a, const Control& b) {
  if (typeid(a) != typeid(b) || !b.FittedCaption() || !b.Widget() || !b.Visible() || b.OutsideContentArea() ||
      a.Container() != b.Container() || a.TabIndex() != b.TabIndex())
    return false;
  const bool sideBySide = Overlap(a.Top(), a.Height(), b.Top(), b.Height());
  const bool oneColumn = a.Container() && Overlap(a.Left(), a.Width(), b.Left(), b.Width());
  return sideBySide || oneColumn;  // over each other is both
}

// The control and every caption that shares its size, directly or through
// others.
std::vector<Control*> TextSizeGroup(Control& control) {
  std::vector<Control*> group{&control};
  if (!control.FittedCaption() || !control.Visible() || control.OutsideContentArea()) return group;
  for (size_t i = 0; i < group.size(); ++i) {
    for (const auto& other : control.Owner().Controls()) {
      if (std::find(group.begin(), group.end(), other.get()) == group.end() && ShareTextSize(*group[i], *other))
        group.push_back(other.get());
    }
  }
  return group;
}

}  // namespace

void Control::ApplyFont() {
  if (!widget_) return;
  const std::vector<Control*> group = TextSizeGroup(*this);
  bool allFit = true;
  int shared = DesignTextPx();
  for (Control* c : group) {
    const int fitted = c->FittedTextPx();
    allFit = allFit && fitted == c->DesignTextPx();
    shared = std::min(shared, fitted);
  }
  for (Control* c : group) c->ShowTextPx(allFit ? c->DesignTextPx() : shared);
}

void Control::ApplyToolTip() {
  if (!widget_) return;
  const QString tip = ToQt(ToolTip());
  if (widget_->toolTip() != tip) widget_->setToolTip(tip);
}

void Control::ApplyStateWithin() {
  for (const auto& c : owner_.Controls())
    if (c.get() == this || detail::IsInside(*c, *this)) c->ApplyState();
}

void Control::SetVisible(bool on) {
  visible_ = on;
  ApplyStateWithin();  // a container passes it on
}

void Control::SetEnabled(bool on) {
  enabled_ = on;
  ApplyStateWithin();
}

void Control::SetContainer(Control* container, int tabIndex) {
  container_ = container;
  tabIndex_ = tabIndex;
  ApplyState();
}

bool Control::EffectivelyVisible() const {
  const Control* c = this;
  while (c) {
    if (!c->visible_) return false;
    const Control* p = c->container_;
    if (p && c->tabIndex_ >= 0) {
      if (auto* tabs = dynamic_cast<const TabPanel*>(p); tabs && tabs->Value() != c->tabIndex_) return false;
    }
    c = p;
  }
  return true;
}

bool Control::EffectivelyEnabled() const {
  for (const Control* c = this; c; c = c->container_)
    if (!c->enabled_) return false;
  return true;
}

bool Control::InVisibleArea() const {
  return rect_.left >= 0 && rect_.top >= 0 && rect_.left + rect_.width <= owner_.Width() &&
         rect_.top + rect_.height <= owner_.Height();
}

bool Control::OutsideContentArea() const {
  return rect_.left >= owner_.Width() || rect_.top >= owner_.Height() || rect_.left + rect_.width <= 0 ||
         rect_.top + rect_.height <= 0;
}

void Control::SetHelpTag(const std::string& text) {
  helpTag_ = text;
  ApplyToolTip();
}

void Control::SetTextSize(int points) {
  // Sizes are given in points of a 72 dpi screen, so one point is one pixel.
  textPx_ = std::max(points, 0);
  ApplyFont();
}

void Control::SetBold(bool on) {
  bold_ = on;
  ApplyFont();
}

void Control::SetItalic(bool on) {
  italic_ = on;
  ApplyFont();
}

void Control::SetFocus() {
  if (widget_ && !OutsideContentArea()) widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const {
  return widget_ && (widget_->hasFocus() || widget_->window()->focusWidget() == widget_);
}

void Control::ApplyState() {
  if (!widget_) return;
  widget_->setVisible(EffectivelyVisible() && !OutsideContentArea());
  widget_->setEnabled(EffectivelyEnabled());
}

std::pair<const Control*, int> detail::TabOf(const Control& c) {
  for (const Control* p = &c; p->Container(); p = p->Container())
    if (dynamic_cast<const TabPanel*>(p->Container())) return {p->Container(), p->TabIndex()};
  return {nullptr, -1};
}

bool detail::IsInside(const Control& c, const Control& container) {
  for (const Control* p = c.Container(); p; p = p->Container())
    if (p == &container) return true;
  return false;
}

namespace {

// The width a label's text can use: its rectangle, up to the first control on
// the same tab that stands in it further right (a field beside the label).
int LabelRoom(const Control& label) {
  int room = label.Width();
  const auto tab = detail::TabOf(label);
  for (const auto& other : label.Owner().Controls()) {
    const Control& c = *other;
    if (&c == &label || !c.Visible() || c.OutsideContentArea() || dynamic_cast<const GroupBox*>(&c) ||
        dynamic_cast<const TabPanel*>(&c) || detail::TabOf(c) != tab)
      continue;
    const bool besideIt = c.Top() < label.Top() + label.Height() && label.Top() < c.Top() + c.Height();
    if (besideIt && c.Left() > label.Left() && c.Left() < label.Left() + room) room = c.Left() - label.Left();
  }
  return room;
}

}  // namespace

bool detail::CaptionFits(const Control& control, const QFont& font) {
  const std::string* caption = control.FittedCaption();
  if (!caption || caption->empty() || !control.Widget()) return true;
  const QFontMetrics fm(font);
  const QStyle* style = control.Widget()->style();
  if (auto* label = dynamic_cast<const StaticText*>(&control)) {
    const int w = LabelRoom(*label);
    const QString shown = ToQt(NormalizeForDisplay(*caption, label->Multiline()));
    if (!label->Multiline()) return TextWidth(font, shown) <= w;
    // Wrapped: no word wider than the label, no more lines than it holds.
    const QRect r = WrappedTextBounds(font, w, shown);
    return r.width() <= w && r.height() <= std::max(control.Height(), fm.height());
  }
  const int w = control.Width();
  const int advance = TextWidth(font, ToQt(NormalizeForDisplay(*caption, false)));
  if (dynamic_cast<const PushButton*>(&control)) {
    const int chrome = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin) + style->pixelMetric(QStyle::PM_DefaultFrameWidth));
    return advance + chrome <= w;
  }
  // A group box's title is indented from both of its edges.
  return advance + 2 * AverageCharWidth(font) <= w;
}

}  // namespace fw
