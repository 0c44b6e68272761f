// Tab panels, group boxes and separators.
#include "platform/gui/controls.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QRegion>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <algorithm>
#include <utility>

#include "platform/gui/internal/core.h"
#include "platform/gui/internal/text_width.h"

namespace fw {

using detail::ToQt;

namespace detail {
namespace {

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
    // The bar takes its preferred height and the frame starts one pixel higher, so that the two
    // overlap. With a bar of 30 in a height of 200 the frame begins at 29 and is 171 high, ending
    // at 200. The max keeps the height from going negative when the panel is lower than its bar.
    int h = bar->sizeHint().height();
    bar->setGeometry(0, 0, width(), h);
    frame->setGeometry(0, h - 1, width(), std::max(0, height() - h + 1));
  }
};

// A group box's look: the frame with its top line at the design top and the
// title on that line, which stops short of the title. Mouse clicks go through
// it to what lies below, so a title that reaches over a neighbour never takes
// that neighbour's clicks.
class FrameBox : public QWidget {
 public:
  static constexpr int kTitleGap = 2;  // free line on each side of the title
  FrameBox() { setAttribute(Qt::WA_TransparentForMouseEvents); }
  QString title;
  int lineY = 0;    // the top line, from the widget's top
  QRect titleRect;  // in widget coordinates; empty without a title

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, lineY, width(), height() - lineY);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.frameShape = QFrame::StyledPanel;
    const QRect gap = titleRect.adjusted(-kTitleGap, 0, kTitleGap, 0);
    p.save();
    if (!titleRect.isEmpty()) p.setClipRegion(QRegion(rect()) - QRegion(gap));
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    p.restore();
    if (!titleRect.isEmpty())
      style()->drawItemText(&p, titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, frame.palette,
                            isEnabled(), title, QPalette::WindowText);
  }
};

}  // namespace
}  // namespace detail

// --- TabPanel

TabPanel::TabPanel(Window& owner, std::string name, Rect rect, std::vector<std::string> captions)
    : Control(owner, std::move(name), rect), captions_(std::move(captions)) {
  auto* w = new detail::TabWidget(nullptr);
  // The tabs are added and the first is selected before the connection below exists, so building
  // the panel does not set off ApplyAllStates.
  for (const auto& c : captions_) w->bar->addTab(ToQt(c));
  w->bar->setCurrentIndex(0);
  QObject::connect(w->bar, &QTabBar::currentChanged, w, [this](int tab) {
    // Qt reports -1 when the bar has no current tab; current_ then keeps its last value.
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

// captions_ and the bar hold the same texts and must change together, since Caption answers from
// captions_ alone.
void TabPanel::SetCaption(int tab, const std::string& caption) {
  if (tab < 0 || tab >= TabCount()) return;
  captions_[static_cast<size_t>(tab)] = caption;
  static_cast<detail::TabWidget*>(Widget())->bar->setTabText(tab, ToQt(caption));
}

int TabPanel::TabsHeight() const { return static_cast<detail::TabWidget*>(Widget())->bar->sizeHint().height(); }

// A tab out of range changes nothing. A valid one runs ApplyAllStates even if it is already the
// current tab.
void TabPanel::SetValue(int tab) {
  if (tab < 0 || tab >= TabCount()) return;
  current_ = tab;
  {
    auto* w = static_cast<detail::TabWidget*>(Widget());
    // Without the blocker the bar's signal would reach the constructor's lambda and ApplyAllStates
    // would run twice for one change.
    QSignalBlocker block(w->bar);
    w->bar->setCurrentIndex(tab);
  }
  detail::ApplyAllStates(owner_);
}

// --- GroupBox, Separator

GroupBox::GroupBox(Window& owner, std::string name, Rect rect, std::string caption)
    : Control(owner, std::move(name), rect), caption_(std::move(caption)) {
  auto* g = new detail::FrameBox();
  g->title = ToQt(caption_);
  SetWidget(g);
}

void GroupBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<detail::FrameBox*>(Widget())->title = ToQt(caption);
  ApplyFont();
}

void GroupBox::PlaceWidget() {
  auto* box = static_cast<detail::FrameBox*>(Widget());
  const QFontMetrics fm(box->font());
  const QString title = box->title.trimmed().isEmpty() ? QString() : box->title;
  titleRect_ = Rect{};
  int widgetTop = Top();
  if (!title.isEmpty()) {
    // The title starts one average character in, as its fit reckons.
    const int left = Left() + detail::AverageCharWidth(box->font()), width = detail::TextWidth(box->font(), title);
    const int height = fm.height();
    const int spanLeft = left - detail::FrameBox::kTitleGap, spanRight = left + width + detail::FrameBox::kTitleGap;
    int top = std::max(Top() - height / 2, 0);  // centred on the line, inside the window
    const auto tab = detail::TabOf(*this);
    for (const auto& other : Owner().Controls()) {
      const Control& c = *other;
      if (&c == this || !c.Visible() || c.OutsideContentArea() || detail::IsInside(c, *this)) continue;
      if (c.Left() + c.Width() <= spanLeft || spanRight <= c.Left()) continue;
      int bottom;
      if (detail::IsInside(*this, c)) {
        auto* tabs = dynamic_cast<const TabPanel*>(&c);
        if (!tabs) continue;  // an outer box's frame lies around this one
        bottom = c.Top() + tabs->TabsHeight();
      } else {
        if (c.Top() >= Top() || detail::TabOf(c) != tab) continue;
        bottom = c.Top() + c.Height();
      }
      top = std::max(top, bottom);
    }
    top = std::min(top, Top() + 1);
    titleRect_ = Rect{left, top, width, height};
    widgetTop = std::min(top, Top());
  }
  box->setGeometry(Left(), widgetTop, Width(), Top() + Height() - widgetTop);
  box->lineY = Top() - widgetTop;
  box->titleRect = title.isEmpty() ? QRect()
                                   : QRect(titleRect_.left - Left(), titleRect_.top - widgetTop, titleRect_.width,
                                           titleRect_.height);
  box->update();
}

Separator::Separator(Window& owner, std::string name, Rect rect) : Control(owner, std::move(name), rect) {
  auto* f = new QFrame();
  // The longer side gives the direction: 100 x 2 is a horizontal line, 2 x 100 a vertical one, and
  // a square counts as horizontal.
  f->setFrameShape(rect.width >= rect.height ? QFrame::HLine : QFrame::VLine);
  f->setFrameShadow(QFrame::Sunken);
  SetWidget(f);
}

}  // namespace fw
