// The controls over Qt widgets. Values set from code never raise Qt signals
// (blocked); the layer raises the events itself by the system's rules.
#include "platform/gui/controls.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/keys.h"
#include "platform/gui/internal/widgets.h"

namespace fw {

using detail::FromQt;
using detail::ToQt;

namespace detail {

// Key names as handlers see them: one character, Return as Chr(13), the
// arrows as Chr(28) to Chr(31), Backspace Chr(8), Delete Chr(127).
std::string KeyText(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Left: return "\x1c";
    case Qt::Key_Right: return "\x1d";
    case Qt::Key_Up: return "\x1e";
    case Qt::Key_Down: return "\x1f";
    case Qt::Key_Delete: return "\x7f";
    case Qt::Key_Home: return "\x01";
    case Qt::Key_End: return "\x04";
    case Qt::Key_PageUp: return "\x0b";
    case Qt::Key_PageDown: return "\x0c";
    default: return FromQt(e->text());
  }
}

std::unique_ptr<QKeyEvent> KeyEventFor(const std::string& key) {
  static const std::map<std::string, Qt::Key> special = {
      {"\r", Qt::Key_Return}, {"\n", Qt::Key_Return}, {"\b", Qt::Key_Backspace}, {"\t", Qt::Key_Tab},
      {"\x1b", Qt::Key_Escape}, {"\x1c", Qt::Key_Left}, {"\x1d", Qt::Key_Right}, {"\x1e", Qt::Key_Up},
      {"\x1f", Qt::Key_Down}, {"\x7f", Qt::Key_Delete}, {"\x01", Qt::Key_Home}, {"\x04", Qt::Key_End},
      {"\x0b", Qt::Key_PageUp}, {"\x0c", Qt::Key_PageDown}};
  auto it = special.find(key);
  if (it != special.end()) {
    QString text = (it->second == Qt::Key_Return) ? QStringLiteral("\r") : ToQt(key);
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, it->second, Qt::NoModifier, text);
  }
  QString text = ToQt(key);
  int code = Qt::Key_unknown;
  if (text.size() == 1) {
    QChar ch = text.at(0).toUpper();
    if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f) code = ch.unicode();
  }
  return std::make_unique<QKeyEvent>(QEvent::KeyPress, code, Qt::NoModifier, text);
}

namespace {

// Runs a control's KeyDown before the widget sees the key; True swallows it.
class KeyFilter : public QObject {
 public:
  KeyFilter(QObject* parent, std::function<bool(const std::string&)>* handler) : QObject(parent), handler_(handler) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !handler_ || !*handler_) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->key() == Qt::Key_Shift || ke->key() == Qt::Key_Control || ke->key() == Qt::Key_Alt ||
        ke->key() == Qt::Key_Meta)
      return false;
    std::string key = KeyText(ke);
    if (key.empty()) return false;
    return Raise(*handler_, key);
  }

 private:
  std::function<bool(const std::string&)>* handler_;
};

class ButtonWidget : public QPushButton {
 public:
  ButtonWidget(PushButton* b, QWidget* parent) : QPushButton(parent), button_(b) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      QPoint p = e->position().toPoint();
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

// A tab bar over a frame; the frame holds nothing (the controls on a tab stay
// children of the window's content, placed at window coordinates).
class TabWidget : public QWidget {
 public:
  explicit TabWidget(QWidget* parent) : QWidget(parent) {
    bar = new QTabBar(this);
    bar->setDrawBase(false);
    frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
  }
  QTabBar* bar;
  QFrame* frame;

 protected:
  void resizeEvent(QResizeEvent*) override {
    int h = bar->sizeHint().height();
    bar->setGeometry(0, 0, width(), h);
    frame->setGeometry(0, h - 1, width(), std::max(0, height() - h + 1));
  }
};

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

// --- canvas widget

CanvasWidget::CanvasWidget(Canvas* c, QWidget* parent) : QWidget(parent), canvas(c) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::RunPaint() {
  paintPending = false;
  Raise(canvas->Paint, canvas->Backing().GetGraphics());
  update();
}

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
  widget->setGeometry(rect_.left, rect_.top, rect_.width, rect_.height);
  if (!helpTag_.empty()) widget->setToolTip(ToQt(helpTag_));
  ApplyFont();
  ApplyState();
}

void Control::ApplyFont() {
  if (!widget_) return;
  int px = textPx_ > 0 ? textPx_ : detail::kControlTextPx;
  while (px > detail::kSmallestTextPx && !detail::CaptionFits(*this, detail::ControlFont(px, bold_, italic_))) --px;
  shownPx_ = px;
  const QFont font = detail::ControlFont(px, bold_, italic_);
  widget_->setFont(font);
  if (dynamic_cast<StaticText*>(this)) {
    // A label lower than its text still shows whole letters: it may reach
    // below its rectangle, never wider.
    widget_->resize(rect_.width, std::max(rect_.height, QFontMetrics(font).height()));
  }
}

void Control::SetVisible(bool on) {
  visible_ = on;
  detail::ApplyAllStates(owner_);  // a container passes it on
}

void Control::SetEnabled(bool on) {
  enabled_ = on;
  detail::ApplyAllStates(owner_);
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
  if (widget_) widget_->setToolTip(ToQt(text));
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

// --- PushButton

PushButton::PushButton(Window& owner, std::string name, Rect rect, std::string caption)
    : Control(owner, std::move(name), rect), caption_(std::move(caption)) {
  auto* b = new detail::ButtonWidget(this, nullptr);
  b->setText(ToQt(caption_));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] { detail::Raise(Action); });
  SetWidget(b);
}

void PushButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QPushButton*>(Widget())->setText(ToQt(caption));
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
  l->setText(ToQt(detail::NormalizeForDisplay(text_, on)));
  ApplyFont();
}

bool StaticText::Multiline() const { return static_cast<QLabel*>(Widget())->wordWrap(); }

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
  text_ = text;
  QWidget* w = Widget();
  QSignalBlocker block(w);
  if (multiline_) {
    auto* e = static_cast<QPlainTextEdit*>(w);
    e->setPlainText(ToQt(detail::NormalizeForDisplay(text, true)));
    e->moveCursor(QTextCursor::Start);
  } else {
    auto* line = static_cast<QLineEdit*>(w);
    line->setText(ToQt(detail::NormalizeForDisplay(text, false)));
  }
  // A text set by code is read from its start, also where it is longer than
  // the field.
  if (!multiline_) static_cast<QLineEdit*>(w)->setCursorPosition(0);
}

void EditField::SetMultiline(bool on) {
  if (Widget() && on == multiline_) return;
  multiline_ = on;
  QWidget* old = Widget();
  QWidget* w = MakeEditor(
      on, readOnly_, text_, Height(),
      [this](const QString& shown) {
        text_ = detail::FromDisplay(shown);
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

// --- PopupMenu

PopupMenu::PopupMenu(Window& owner, std::string name, Rect rect) : Control(owner, std::move(name), rect) {
  auto* c = new QComboBox();
  QObject::connect(c, &QComboBox::activated, c, [this](int row) { Choose(row); });
  SetWidget(c);
}

void PopupMenu::AddRow(const std::string& text) {
  rows_.push_back(text);
  auto* c = static_cast<QComboBox*>(Widget());
  QSignalBlocker block(c);
  c->addItem(ToQt(text));
  c->setCurrentIndex(index_);  // Qt selects a first row by itself; the popup does not
}

void PopupMenu::DeleteAllRows() {
  rows_.clear();
  index_ = -1;
  auto* c = static_cast<QComboBox*>(Widget());
  QSignalBlocker block(c);
  c->clear();
}

void PopupMenu::SetListIndex(int index) {
  if (index < 0 || index >= ListCount()) index = -1;
  index_ = index;
  {
    auto* c = static_cast<QComboBox*>(Widget());
    QSignalBlocker block(c);
    c->setCurrentIndex(index);
  }
  detail::Raise(Change);
}

std::string PopupMenu::Text() const { return List(index_); }

std::string PopupMenu::List(int row) const {
  if (row < 0 || row >= ListCount()) return "";
  return rows_[static_cast<size_t>(row)];
}

void PopupMenu::Choose(int row) { SetListIndex(row); }

// --- ListBox

ListBox::ListBox(Window& owner, std::string name, Rect rect) : Control(owner, std::move(name), rect) {
  auto* t = new QTreeWidget();
  t->setRootIsDecorated(false);
  t->setColumnCount(1);
  t->setHeaderHidden(true);
  t->setUniformRowHeights(true);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headings_.assign(1, "");
  SetWidget(t);
}

void ListBox::SetColumnCount(int n) {
  columns_ = std::max(1, n);
  headings_.resize(static_cast<size_t>(columns_));
  for (auto& row : cells_) row.resize(static_cast<size_t>(columns_));
  auto* t = static_cast<QTreeWidget*>(Widget());
  t->setColumnCount(columns_);
  for (int i = 0; i < columns_; ++i) t->headerItem()->setText(i, ToQt(headings_[static_cast<size_t>(i)]));
}

void ListBox::SetHasHeading(bool on) {
  hasHeading_ = on;
  static_cast<QTreeWidget*>(Widget())->setHeaderHidden(!on);
}

std::string ListBox::Heading(int column) const {
  if (column < 0 || column >= columns_) return "";
  return headings_[static_cast<size_t>(column)];
}

void ListBox::SetHeading(int column, const std::string& text) {
  if (column < 0 || column >= columns_) return;
  headings_[static_cast<size_t>(column)] = text;
  static_cast<QTreeWidget*>(Widget())->headerItem()->setText(column, ToQt(text));
}

void ListBox::AddRow(const std::string& firstCell) {
  std::vector<std::string> row(static_cast<size_t>(columns_));
  row[0] = firstCell;
  cells_.push_back(std::move(row));
  auto* item = new QTreeWidgetItem();
  item->setText(0, ToQt(firstCell));
  static_cast<QTreeWidget*>(Widget())->addTopLevelItem(item);
}

void ListBox::DeleteAllRows() {
  cells_.clear();
  static_cast<QTreeWidget*>(Widget())->clear();
}

std::string ListBox::Cell(int row, int column) const {
  if (row < 0 || row >= ListCount() || column < 0 || column >= columns_) return "";
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void ListBox::SetCell(int row, int column, const std::string& text) {
  if (row < 0 || row >= ListCount() || column < 0 || column >= columns_) return;
  cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
  if (auto* item = static_cast<QTreeWidget*>(Widget())->topLevelItem(row)) item->setText(column, ToQt(text));
}

// --- RangeControl

namespace {
QAbstractSlider* SliderOf(const Control& c) { return static_cast<QAbstractSlider*>(c.Widget()); }
}  // namespace

RangeControl::RangeControl(Window& owner, std::string name, Rect rect, Kind kind)
    : Control(owner, std::move(name), rect), kind_(kind) {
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
  QSignalBlocker block(Widget());
  SliderOf(*this)->setMaximum(v);
  SliderOf(*this)->setValue(value_);
}

void RangeControl::SetValue(int v) {
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (v == value_) return;
  value_ = v;
  {
    QSignalBlocker block(Widget());
    SliderOf(*this)->setValue(v);
  }
  detail::Raise(ValueChanged);
}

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

// --- TabPanel

TabPanel::TabPanel(Window& owner, std::string name, Rect rect, std::vector<std::string> captions)
    : Control(owner, std::move(name), rect), captions_(std::move(captions)) {
  auto* w = new detail::TabWidget(nullptr);
  for (const auto& c : captions_) w->bar->addTab(ToQt(c));
  w->bar->setCurrentIndex(0);
  QObject::connect(w->bar, &QTabBar::currentChanged, w, [this](int tab) {
    if (tab >= 0) {
      current_ = tab;
      detail::ApplyAllStates(owner_);
    }
  });
  SetWidget(w);
}

std::string TabPanel::Caption(int tab) const {
  if (tab < 0 || tab >= TabCount()) return "";
  return captions_[static_cast<size_t>(tab)];
}

void TabPanel::SetCaption(int tab, const std::string& caption) {
  if (tab < 0 || tab >= TabCount()) return;
  captions_[static_cast<size_t>(tab)] = caption;
  static_cast<detail::TabWidget*>(Widget())->bar->setTabText(tab, ToQt(caption));
}

void TabPanel::SetValue(int tab) {
  if (tab < 0 || tab >= TabCount()) return;
  current_ = tab;
  {
    auto* w = static_cast<detail::TabWidget*>(Widget());
    QSignalBlocker block(w->bar);
    w->bar->setCurrentIndex(tab);
  }
  detail::ApplyAllStates(owner_);
}

// --- GroupBox, Separator

GroupBox::GroupBox(Window& owner, std::string name, Rect rect, std::string caption)
    : Control(owner, std::move(name), rect), caption_(std::move(caption)) {
  auto* g = new QGroupBox(ToQt(caption_));
  SetWidget(g);
}

void GroupBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QGroupBox*>(Widget())->setTitle(ToQt(caption));
  ApplyFont();
}

namespace {

// The tab a control lies on (its tab panel and tab index), or none.
std::pair<const Control*, int> TabOf(const Control& c) {
  for (const Control* p = &c; p->Container(); p = p->Container())
    if (dynamic_cast<const TabPanel*>(p->Container())) return {p->Container(), p->TabIndex()};
  return {nullptr, -1};
}

// The width a label's text can use: its rectangle, up to the first control on
// the same tab that stands in it further right (a field beside the label).
int LabelRoom(const Control& label) {
  int room = label.Width();
  const auto tab = TabOf(label);
  for (const auto& other : label.Owner().Controls()) {
    const Control& c = *other;
    if (&c == &label || !c.Visible() || c.OutsideContentArea() || dynamic_cast<const GroupBox*>(&c) ||
        dynamic_cast<const TabPanel*>(&c) || TabOf(c) != tab)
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
    if (!label->Multiline()) return fm.horizontalAdvance(shown) <= w;
    // Wrapped: no word wider than the label, no more lines than it holds.
    const QRect r = fm.boundingRect(QRect(0, 0, w, 1 << 20), Qt::TextWordWrap, shown);
    return r.width() <= w && r.height() <= std::max(control.Height(), fm.height());
  }
  const int w = control.Width();
  const int advance = fm.horizontalAdvance(ToQt(NormalizeForDisplay(*caption, false)));
  if (dynamic_cast<const PushButton*>(&control)) {
    const int chrome = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin) + style->pixelMetric(QStyle::PM_DefaultFrameWidth));
    return advance + chrome <= w;
  }
  // A group box's title is indented from both of its edges.
  return advance + 2 * fm.averageCharWidth() <= w;
}

Separator::Separator(Window& owner, std::string name, Rect rect) : Control(owner, std::move(name), rect) {
  auto* f = new QFrame();
  f->setFrameShape(rect.width >= rect.height ? QFrame::HLine : QFrame::VLine);
  f->setFrameShadow(QFrame::Sunken);
  SetWidget(f);
}

// --- Canvas

Canvas::Canvas(Window& owner, std::string name, Rect rect)
    : Control(owner, std::move(name), rect),
      backing_(std::make_unique<Picture>(std::max(1, rect.width), std::max(1, rect.height))) {
  SetWidget(new detail::CanvasWidget(this, nullptr));
}

Canvas::~Canvas() = default;

Graphics& Canvas::GetGraphics() {
  // Whoever draws now wants it seen: blit at the next repaint.
  if (Widget()) Widget()->update();
  return backing_->GetGraphics();
}

void Canvas::Invalidate() {
  auto* w = static_cast<detail::CanvasWidget*>(Widget());
  w->paintPending = true;
  w->update();
}

void Canvas::PressMouse(int x, int y) { detail::Raise(MouseDown, x, y); }

}  // namespace fw
