// Push buttons and static texts.
#include "platform/gui/controls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "platform/gui/internal/core.h"

namespace fw {

using detail::ToQt;

namespace detail {
namespace {

// Offers a left press to the control's MouseDown before Qt handles it; other mouse buttons go
// straight to Qt.
class ButtonWidget : public QPushButton {
 public:
  ButtonWidget(PushButton* b, QWidget* parent) : QPushButton(parent), button_(b) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      QPoint p = e->position().toPoint();
      // Returning before the base handler keeps the button from going down, so the release emits
      // no clicked signal.
      if (Raise(button_->MouseDown, p.x(), p.y())) {
        e->accept();  // swallowed: no click, no Action
        return;
      }
    }
    QPushButton::mousePressEvent(e);
  }

 private:
  PushButton* button_;
};

}  // namespace
}  // namespace detail

// --- PushButton

PushButton::PushButton(Window& owner, std::string name, Rect rect, std::string caption)
    : Control(owner, std::move(name), rect), caption_(std::move(caption)) {
  auto* b = new detail::ButtonWidget(this, nullptr);
  b->setText(ToQt(caption_));
  b->setAutoDefault(false);
  // Action is read at each click, so the window can bind or replace it after construction.
  QObject::connect(b, &QPushButton::clicked, b, [this] { detail::Raise(Action); });
  // Comes last: it fits the font to caption_, through this class's FittedCaption.
  SetWidget(b);
}

void PushButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QPushButton*>(Widget())->setText(ToQt(caption));
  // The fit measures caption_, so it must already be new here; neighbours sharing the size may
  // change too.
  ApplyFont();
}

void PushButton::Press(int x, int y) {
  detail::DispatchScope scope;
  if (detail::Raise(MouseDown, x, y)) return;
  detail::Raise(Action);
}

// --- StaticText

StaticText::StaticText(Window& owner, std::string name, Rect rect, std::string text)
    : Control(owner, std::move(name), rect), text_(std::move(text)) {
  auto* l = new QLabel();
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // By default QLabel would render text that looks like HTML as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setText(ToQt(detail::NormalizeForDisplay(text_, false)));
  SetWidget(l);
}

void StaticText::SetText(const std::string& text) {
  text_ = text;
  auto* l = static_cast<QLabel*>(Widget());
  l->setText(ToQt(detail::NormalizeForDisplay(text_, l->wordWrap())));
  ApplyFont();
}

void StaticText::SetMultiline(bool on) {
  auto* l = static_cast<QLabel*>(Widget());
  l->setWordWrap(on);
  // Rebuilt from text_, which keeps its own line breaks: "a\r\nb" shows as "a b" on one line, as
  // "a\nb" when wrapped.
  l->setText(ToQt(detail::NormalizeForDisplay(text_, on)));
  ApplyFont();
}

// The label's wrap flag is the only store of this state, and CaptionFits reads it, so SetMultiline
// sets it before ApplyFont.
bool StaticText::Multiline() const { return static_cast<QLabel*>(Widget())->wordWrap(); }

// Runs after ShowTextPx has set the font, so the height measured is the current one: a rectangle
// 10 high with a font 15 high gives a label 15 high, while Height() stays 10.
void StaticText::PlaceWidget() {
  // A label lower than its text still shows whole letters: it may reach below
  // its rectangle, never wider.
  Widget()->setGeometry(Left(), Top(), Width(), std::max(Height(), QFontMetrics(Widget()->font()).height()));
}

}  // namespace fw
