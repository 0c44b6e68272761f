// Tab panels, group boxes and separators.
#include "platform/gui/controls.h"

#include <QFrame>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <utility>

#include "platform/gui/internal/core.h"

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
  auto* g = new QGroupBox(ToQt(caption_));
  SetWidget(g);
}

void GroupBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  static_cast<QGroupBox*>(Widget())->setTitle(ToQt(caption));
  ApplyFont();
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
