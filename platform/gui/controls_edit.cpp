// Edit fields, on one line or many.
#include "platform/gui/controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/keys.h"
#include "platform/gui/internal/text_width.h"

namespace fw {

using detail::FromQt;
using detail::ToQt;

namespace detail {
namespace {

// Text the user typed: line ends become CR LF, the system's line end.
std::string FromDisplay(const QString& s) {
  std::string u = FromQt(s), out;
  out.reserve(u.size());
  for (char c : u) {
    if (c == '\n')
      out += "\r\n";
    else if (c != '\r')
      out += c;
  }
  return out;
}

}  // namespace
}  // namespace detail

// --- EditField

namespace {

// Scrolls a field that has no scroll arrows by the mouse wheel; it sees the
// wheel before the field, so a field that is disabled scrolls as well.
class WheelScroller : public QObject {
 public:
  WheelScroller(QObject* parent, QScrollBar* bar) : QObject(parent), bar_(bar) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    const int notches = static_cast<QWheelEvent*>(e)->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    bar_->setValue(bar_->value() - notches * bar_->singleStep() * QApplication::wheelScrollLines());
    return true;
  }

 private:
  QScrollBar* bar_;
};

QWidget* MakeEditor(bool multiline, bool readOnly, const std::string& text, int height,
                    std::function<void(const QString&)> userChanged,
                    std::function<bool(const std::string&)>* keyHandler) {
  QWidget* w;
  if (multiline) {
    auto* e = new QPlainTextEdit();
    e->setReadOnly(readOnly);
    e->setTabChangesFocus(true);  // Tab moves on, as in every other field
    e->setPlainText(ToQt(detail::NormalizeForDisplay(text, true)));
    e->moveCursor(QTextCursor::Start);
    // A field lower than two lines (a status line) has no room for scroll
    // arrows: it scrolls with the wheel only.
    const int inner = height - 2 * (e->frameWidth() + static_cast<int>(e->document()->documentMargin()));
    if (inner < 2 * e->fontMetrics().lineSpacing()) {
      e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      e->viewport()->installEventFilter(new WheelScroller(e, e->verticalScrollBar()));
    }
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, userChanged] { userChanged(e->toPlainText()); });
    w = e;
  } else {
    auto* e = new QLineEdit();
    e->setReadOnly(readOnly);
    e->setText(ToQt(detail::NormalizeForDisplay(text, false)));
    e->setCursorPosition(0);
    QObject::connect(e, &QLineEdit::textChanged, e, [userChanged](const QString& t) { userChanged(t); });
    w = e;
  }
  w->installEventFilter(new detail::KeyFilter(w, keyHandler));
  return w;
}
}  // namespace

EditField::EditField(Window& owner, std::string name, Rect rect, std::string text)
    : Control(owner, std::move(name), rect), text_(std::move(text)) {
  SetMultiline(false);
}

void EditField::SetText(const std::string& text) {
  QWidget* w = Widget();
  QSignalBlocker block(w);
  if (multiline_) {
    // The new text's cursor stands at its start and is shown there.
    static_cast<QPlainTextEdit*>(w)->setPlainText(ToQt(detail::NormalizeForDisplay(text, true)));
  } else {
    auto* line = static_cast<QLineEdit*>(w);
    // A line as code left it, untouched by the user since, is kept: setting
    // it again would only lay it out anew (it has no undo steps and is not
    // modified either way).
    if (text != text_ || userEdited_) line->setText(ToQt(detail::NormalizeForDisplay(text, false)));
    // A text set by code is read from its start, also where it is longer than
    // the field.
    line->setCursorPosition(0);
  }
  text_ = text;
  userEdited_ = false;
  ApplyToolTip();
}

void EditField::ApplyState() {
  Control::ApplyState();
  QWidget* w = Widget();
  if (!w) return;
  // A display field reads like any text; only the disabled look of a field
  // that cannot be used for now stays grey.
  const QPalette::ColorGroup look = IsDisplay() ? QPalette::Active : QPalette::Disabled;
  const QColor text = QApplication::palette(w).color(look, QPalette::Text);
  // Setting a palette resolves it against the widget's inherited one, which
  // is costly; most calls find the colour in place.
  const QPalette& now = w->palette();
  if (!now.isBrushSet(QPalette::Disabled, QPalette::Text) || now.color(QPalette::Disabled, QPalette::Text) != text) {
    QPalette p = now;
    p.setColor(QPalette::Disabled, QPalette::Text, text);
    w->setPalette(p);
  }
  ApplyToolTip();
}

bool EditField::TextCut() const {
  QWidget* w = Widget();
  const QString shown = ToQt(detail::NormalizeForDisplay(text_, multiline_));
  if (multiline_) {
    auto* e = static_cast<QPlainTextEdit*>(w);
    const int margin = static_cast<int>(e->document()->documentMargin());
    const int room = w->width() - 2 * (e->frameWidth() + margin);
    const QRect needed = detail::WrappedTextBounds(w->font(), std::max(room, 1), shown);
    // The lines start below the top margin and show whole down to the
    // frame: the bottom margin is only room the text may take.
    return needed.width() > room || needed.height() > w->height() - 2 * e->frameWidth() - margin;
  }
  // The frame and the line edit's own margin of two pixels on each side.
  const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
  const QMargins text = static_cast<QLineEdit*>(w)->textMargins();
  const int room = w->width() - 2 * frame - 2 * 2 - text.left() - text.right();
  return detail::TextWidth(w->font(), shown) > room;
}

std::string EditField::ToolTip() const {
  if (!HelpTag().empty()) return HelpTag();
  if (IsDisplay() && !Text().empty() && TextCut()) return detail::NormalizeForDisplay(Text(), multiline_);
  return "";
}

void EditField::SetMultiline(bool on) {
  if (Widget() && on == multiline_) return;
  multiline_ = on;
  QWidget* old = Widget();
  QWidget* w = MakeEditor(
      on, readOnly_, text_, Height(),
      [this](const QString& shown) {
        text_ = detail::FromDisplay(shown);
        userEdited_ = true;
        detail::Raise(TextChange);
      },
      &KeyDown);
  SetWidget(w);
  if (old) {
    w->setFont(old->font());
    w->setPalette(old->palette());
    w->setAutoFillBackground(old->autoFillBackground());
    delete old;
  }
}

void EditField::SetReadOnly(bool on) {
  readOnly_ = on;
  if (multiline_)
    static_cast<QPlainTextEdit*>(Widget())->setReadOnly(on);
  else
    static_cast<QLineEdit*>(Widget())->setReadOnly(on);
}

void EditField::SetBackColor(Color c) {
  QWidget* w = Widget();
  QPalette p = w->palette();
  p.setColor(QPalette::Base, QColor(c.r, c.g, c.b));
  w->setPalette(p);
}

int EditField::SelStart() const {
  QString shown;
  int pos;
  if (multiline_) {
    auto* e = static_cast<QPlainTextEdit*>(Widget());
    shown = e->toPlainText();
    pos = e->textCursor().position();
  } else {
    auto* e = static_cast<QLineEdit*>(Widget());
    shown = e->text();
    pos = e->cursorPosition();
  }
  // Characters (code points), not UTF-16 units.
  return static_cast<int>(shown.left(pos).toUcs4().size());
}

void EditField::SetSelStart(int pos) {
  QString shown = multiline_ ? static_cast<QPlainTextEdit*>(Widget())->toPlainText()
                             : static_cast<QLineEdit*>(Widget())->text();
  auto ucs = shown.toUcs4();
  int n = std::clamp(pos, 0, static_cast<int>(ucs.size()));
  int units = static_cast<int>(QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), n).size());
  if (multiline_) {
    auto* e = static_cast<QPlainTextEdit*>(Widget());
    QTextCursor c = e->textCursor();
    c.setPosition(units);
    e->setTextCursor(c);
  } else {
    static_cast<QLineEdit*>(Widget())->setCursorPosition(units);
  }
}

void EditField::TypeKey(const std::string& key) {
  // The real path: the key event goes to the editor, whose filter raises
  // KeyDown first; Qt then edits the text and the layer stores it.
  auto ev = detail::KeyEventFor(key);
  detail::DispatchScope scope;
  QCoreApplication::sendEvent(Widget(), ev.get());
}

}  // namespace fw
