// Controls: change events by the system's rules, edit fields, reachability.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "platform/testing/harness.h"

namespace {

using fw::Rect;
using fw::testing::Harness;

class Panel : public fw::Window {
 public:
  fw::PopupMenu* popup = nullptr;
  fw::Slider* slider = nullptr;
  fw::ScrollBar* scroll = nullptr;
  fw::EditField* single = nullptr;
  fw::EditField* multi = nullptr;
  fw::TabPanel* tabs = nullptr;
  fw::GroupBox* group = nullptr;
  fw::PushButton* inGroup = nullptr;
  fw::PushButton* onTab1 = nullptr;
  fw::PushButton* outside = nullptr;
  fw::PushButton* hidden = nullptr;
  fw::ListBox* list = nullptr;
  fw::PushButton* inLate = nullptr;
  fw::GroupBox* lateGroup = nullptr;
  fw::EditField* status = nullptr;
  fw::StaticText* label = nullptr;
  fw::StaticText* beside = nullptr;
  fw::EditField* display = nullptr;
  fw::EditField* inGroupField = nullptr;
  // Filled by the handlers of popup and slider in the order they run. Tests compare the whole
  // list, so an extra or missing event fails them.
  std::vector<std::string> events;

 protected:
  void Layout() override { SetDesignSize(300, 200); }
  void CreateControls() override {
    tabs = Add<fw::TabPanel>("tabs", Rect{0, 0, 300, 150}, std::vector<std::string>{"Eins", "Zwei"});
    group = Add<fw::GroupBox>("group", Rect{5, 25, 140, 100}, "Gruppe:");
    group->SetContainer(tabs, 0);
    popup = Add<fw::PopupMenu>("popup", Rect{10, 40, 100, 20});
    popup->SetContainer(group);
    popup->Change = [this] { events.push_back("change " + std::to_string(popup->ListIndex()) + " " + popup->Text()); };
    inGroup = Add<fw::PushButton>("inGroup", Rect{10, 70, 100, 20}, "In");
    inGroup->SetContainer(group);
    onTab1 = Add<fw::PushButton>("onTab1", Rect{160, 40, 100, 20}, "Tab 2");
    onTab1->SetContainer(tabs, 1);
    slider = Add<fw::Slider>("slider", Rect{10, 160, 120, 16});
    slider->SetMinimum(1);
    slider->SetDesignValue(250);
    slider->SetMaximum(500);
    slider->ValueChanged = [this] { events.push_back("slider " + std::to_string(slider->Value())); };
    scroll = Add<fw::ScrollBar>("scroll", Rect{140, 160, 120, 16});
    scroll->SetMinimum(1);
    scroll->SetDesignValue(0);
    scroll->SetMaximum(1000);
    scroll->ValueChanged = [this] { events.push_back("scroll " + std::to_string(scroll->Value())); };
    single = Add<fw::EditField>("single", Rect{160, 70, 100, 20});
    single->SetContainer(tabs, 0);
    multi = Add<fw::EditField>("multi", Rect{160, 100, 100, 40});
    multi->SetMultiline(true);
    multi->SetContainer(tabs, 0);
    outside = Add<fw::PushButton>("outside", Rect{8, 218, 150, 22}, "Konfiguration");
    hidden = Add<fw::PushButton>("hidden", Rect{200, 170, 50, 20}, "Versteckt");
    hidden->SetVisible(false);
    list = Add<fw::ListBox>("list", Rect{270, 160, 30, 40});
    // A group box created after the control that lies in it.
    inLate = Add<fw::PushButton>("inLate", Rect{160, 180, 40, 15}, "L");
    lateGroup = Add<fw::GroupBox>("lateGroup", Rect{150, 176, 60, 22});
    inLate->SetContainer(lateGroup);
    status = Add<fw::EditField>("status", Rect{10, 178, 100, 22});
    status->SetMultiline(true);
    status->SetEnabled(false);
    label = Add<fw::StaticText>("label", Rect{200, 150, 68, 10}, "Start-Zeichen:");
    beside = Add<fw::StaticText>("beside", Rect{230, 180, 60, 14}, "Anzahl:");  // the list covers it from x 270
    // A display field: disabled itself, grey, only the program writes it.
    display = Add<fw::EditField>("display", Rect{215, 40, 80, 20});
    display->SetBackColor(fw::RGB(218, 218, 218));
    display->SetEnabled(false);
    display->SetContainer(tabs, 0);
    inGroupField = Add<fw::EditField>("inGroupField", Rect{10, 95, 60, 20});
    inGroupField->SetContainer(group);
  }
};

using ControlsTest = Harness;

// The darkest grey level inside a control as it is drawn, its frame left out.
int DarkestInside(const fw::Control* c) {
  const QImage shot = c->Widget()->grab().toImage();
  int darkest = 255;
  for (int y = 3; y < shot.height() - 3; ++y)
    for (int x = 3; x < shot.width() - 3; ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
  return darkest;
}

// Each assignment of the index runs Change, whether the index is new or not, while adding and
// deleting rows does not. The four SetListIndex calls and the one choice by the user therefore
// give exactly five events.
TEST_F(ControlsTest, PopupChangeFollowsTheRuleFromCodeAndFromTheUser) {
  auto& w = fw::ImplicitInstance<Panel>();
  auto* p = w.popup;
  p->AddRow("a");
  p->AddRow("b");
  EXPECT_EQ(p->ListIndex(), -1);  // adding rows selects nothing
  EXPECT_EQ(p->Text(), "");
  p->SetListIndex(1);
  p->SetListIndex(1);   // unchanged: runs all the same
  // The valid indexes are 0 and 1 here. Both 7 and -5 end as -1, so a handler must expect an index
  // without a row.
  p->SetListIndex(7);   // out of range: -1, and runs
  p->SetListIndex(-5);
  Choose(p, 0);         // the user
  p->AddRow("c");
  p->DeleteAllRows();   // never run Change
  EXPECT_EQ(p->ListIndex(), -1);
  EXPECT_EQ(p->ListCount(), 0);
  EXPECT_EQ(w.events, (std::vector<std::string>{"change 1 b", "change 1 b", "change -1 ", "change -1 ", "change 0 a"}));
  // Asking for a row that is gone gives an empty text.
  EXPECT_EQ(p->List(2), "");
}

// The value is clamped first and then compared with the old one, and an event follows only on a
// difference. From 250, setting 600 gives 500 and an event, 500 gives none, -3 gives 1 and an
// event, 1 gives none, and 42 gives the third.
TEST_F(ControlsTest, RangeControlsClampAndReportOnlyChanges) {
  auto& w = fw::ImplicitInstance<Panel>();
  EXPECT_EQ(w.slider->Value(), 250);
  EXPECT_EQ(w.scroll->Value(), 0);  // the design value stays as given
  struct Case {
    int set, expect;
  } cases[] = {{600, 500}, {500, 500}, {-3, 1}, {1, 1}, {42, 42}};
  for (const auto& c : cases) w.slider->SetValue(c.set);
  EXPECT_EQ(w.slider->Value(), 42);
  EXPECT_EQ(w.events, (std::vector<std::string>{"slider 500", "slider 1", "slider 42"}));
  w.events.clear();
  // Dragging follows the same rule: the first drag goes from 42 to the maximum of 500, the second
  // finds the value there already and reports nothing.
  Drag(w.slider, 9999);
  Drag(w.slider, 9999);
  EXPECT_EQ(w.events, (std::vector<std::string>{"slider 500"}));
  w.scroll->SetValue(5000);
  EXPECT_EQ(w.scroll->Value(), 1000);
}

TEST_F(ControlsTest, EditFieldsKeepTheTextCodeSetAndSeeKeysFirst) {
  auto& w = fw::ImplicitInstance<Panel>();
  for (auto* f : {w.single, w.multi}) {
    // Line ends set by code must come back as they were, even from the single-line field.
    f->SetText("Zeile 1\r\nZeile 2\r\n");
    EXPECT_EQ(f->Text(), "Zeile 1\r\nZeile 2\r\n");
    f->SetText("");
  }
  std::vector<std::string> seen;
  // The handler runs before the field changes, and returning true keeps the key from it. It holds
  // a reference to the local seen, so it must not be called after this test.
  w.single->KeyDown = [&](const std::string& key) {
    seen.push_back(key + "|" + w.single->Text());  // the text before the key
    return key == "x";                             // swallow x
  };
  Type(w.single, "axb\r");
  // For "axb\r" the x is seen but swallowed, so b still finds "a". Return is reported like other
  // keys yet adds nothing to a single-line field.
  EXPECT_EQ(seen, (std::vector<std::string>{"a|", "x|a", "b|a", "\r|ab"}));
  EXPECT_EQ(w.single->Text(), "ab");
  EXPECT_EQ(w.single->SelStart(), 2);
  // The handler is still set and returns false for the backspace, so the key gets through and
  // deletes the b.
  Key(w.single, "\b");
  EXPECT_EQ(w.single->Text(), "a");
  // A display field (disabled) shows the start of a text too long for it.
  w.single->SetEnabled(false);
  w.single->SetText("03-05-09/14:07:09 and more than the field can show");
  // The caret stays at 0 rather than after the text, because the field scrolls to the caret and
  // would otherwise show the end.
  EXPECT_EQ(w.single->SelStart(), 0);
  w.single->SetEnabled(true);
  // Return in a multi-line field is a line end.
  Type(w.multi, "ä\rö");
  EXPECT_EQ(w.multi->Text(), "ä\r\nö");
}

// A text set again, also the one the field shows, reads from its start and
// leaves nothing of the user's typing to undo.
TEST_F(ControlsTest, ATextSetAgainReadsFromItsStartAndLeavesNothingToUndo) {
  auto& w = fw::ImplicitInstance<Panel>();
  auto undoable = [](const fw::EditField* f) {
    if (auto* line = qobject_cast<QLineEdit*>(f->Widget())) return line->isUndoAvailable() || line->isModified();
    return static_cast<QPlainTextEdit*>(f->Widget())->document()->isUndoAvailable();
  };
  for (auto* f : {w.single, w.multi}) {
    SCOPED_TRACE(f->Name());
    f->SetText("abc");
    f->SetSelStart(2);
    f->SetText("abc");
    EXPECT_EQ(f->SelStart(), 0);
    Type(f, "x");
    Key(f, "\b");  // the text code set, with the typing still to undo
    ASSERT_EQ(f->Text(), "abc");
    EXPECT_TRUE(undoable(f));
    f->SetText("abc");
    EXPECT_FALSE(undoable(f));
    EXPECT_EQ(f->SelStart(), 0);
  }
}

TEST_F(ControlsTest, UnreachableControlsAreRefused) {
  auto& w = fw::ImplicitInstance<Panel>();
  w.outside->Action = [] { FAIL() << "pressed"; };
  w.hidden->Action = [] { FAIL() << "pressed"; };
  // EXPECT_NONFATAL_FAILURE passes when its statement fails with this text, so the refusal by
  // Click is the expected result. The Action handlers above catch a press that goes through in
  // spite of it.
  EXPECT_NONFATAL_FAILURE(Click(w.outside), "outside its window's visible area");
  EXPECT_NONFATAL_FAILURE(Click(w.hidden), "is hidden");
  EXPECT_NONFATAL_FAILURE(Click(w.onTab1), "is hidden");  // its tab is not shown
  EXPECT_TRUE(Reachable(w.inGroup));
  w.group->SetEnabled(false);
  EXPECT_NONFATAL_FAILURE(Click(w.inGroup), "is disabled");
  // The group's state has to reach the Qt widget too, or real mouse clicks would still work where
  // the test's Click is refused.
  EXPECT_FALSE(w.inGroup->Widget()->isEnabled());
  w.group->SetEnabled(true);
  w.tabs->SetValue(1);
  EXPECT_TRUE(Reachable(w.onTab1));
  EXPECT_FALSE(Reachable(w.inGroup));
  EXPECT_FALSE(w.popup->Widget()->isVisible());
  // Containers never cover what lies in them.
  const auto& kids = w.tabs->Widget()->parentWidget()->children();
  // Qt draws later siblings over earlier ones, so a container must come before its contents in the
  // parent's child list. lateGroup was created after inLate and has to be moved beneath it;
  // otherwise it would cover the button and take its clicks.
  EXPECT_LT(kids.indexOf(w.tabs->Widget()), kids.indexOf(w.group->Widget()));
  EXPECT_LT(kids.indexOf(w.group->Widget()), kids.indexOf(w.popup->Widget()));
  EXPECT_LT(kids.indexOf(w.lateGroup->Widget()), kids.indexOf(w.inLate->Widget()));
}

TEST_F(ControlsTest, ListBoxCells) {
  auto& w = fw::ImplicitInstance<Panel>();
  auto* l = w.list;
  l->SetColumnCount(3);
  l->SetHasHeading(true);
  l->SetHeading(1, "Wert");
  l->AddRow("r0");
  // AddRow fills column 0; the other columns are set through LastIndex, which is the row just
  // added. Cells not set and rows that do not exist both read as "".
  l->SetCell(l->LastIndex(), 2, "c2");
  l->AddRow("r1");
  EXPECT_EQ(l->ListCount(), 2);
  EXPECT_EQ(l->Cell(0, 0), "r0");
  EXPECT_EQ(l->Cell(0, 2), "c2");
  EXPECT_EQ(l->Cell(1, 2), "");
  EXPECT_EQ(l->Cell(5, 0), "");
  EXPECT_EQ(l->Heading(1), "Wert");
  l->DeleteAllRows();
  EXPECT_EQ(l->ListCount(), 0);
  EXPECT_EQ(l->LastIndex(), -1);
}

}  // namespace

namespace {

TEST_F(ControlsTest, AControlWhollyOutsideTheWindowIsNeverShownNorFocusedYetCodeUsesIt) {
  auto& w = fw::ImplicitInstance<Panel>();
  // Visible() keeps the flag from the design, while the Qt widget's own isVisible() tells what is
  // on the screen. The two differ for this button.
  EXPECT_TRUE(w.outside->Visible());  // as designed
  EXPECT_TRUE(w.outside->OutsideContentArea());
  EXPECT_FALSE(w.outside->Widget()->isVisible());
  w.outside->SetFocus();
  EXPECT_FALSE(w.outside->HasFocus());
  const std::vector<std::string> chain = FocusChain(w);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), "outside"), 0);
  // The counterpart to the check before it: a chain that was simply empty would fail here.
  EXPECT_EQ(std::count(chain.begin(), chain.end(), "single"), 1);
  int pressed = 0;
  w.outside->Action = [&] { ++pressed; };
  // Press runs the Action directly, without the reachability check that makes Click refuse this
  // same button.
  w.outside->Press();  // code may still press it
  EXPECT_EQ(pressed, 1);
  w.outside->SetCaption("Konfiguration 2");
  EXPECT_EQ(w.outside->Caption(), "Konfiguration 2");
}

TEST_F(ControlsTest, CaptionsShrinkToFitTheirRectangleButNotBelowNinePixels) {
  auto& w = fw::ImplicitInstance<Panel>();
  EXPECT_EQ(w.inGroup->TextPixelSize(), 11);  // the default size where the caption fits
  EXPECT_EQ(w.label->TextPixelSize(), 9);     // 86 pixels wide at 12 px, 64 at 9 px
  w.label->SetText("Start:");
  EXPECT_EQ(w.label->TextPixelSize(), 11);
  // The size set here is where shrinking starts from. "Start:" fits 68 pixels at 12, so nothing is
  // taken off.
  w.label->SetTextSize(12);
  EXPECT_EQ(w.label->TextPixelSize(), 12);
  w.label->SetText("Ein Text, der nirgends hineinpasst");
  // At the floor of 9 the text is still too wide. It stays at 9 and is cut, and CutCaptions lists
  // such controls.
  EXPECT_EQ(w.label->TextPixelSize(), 9);
  // The button's frame takes room too: "Versteckt" needs more than 50 pixels.
  EXPECT_EQ(CutCaptions(w), (std::vector<std::string>{"hidden: Versteckt at 9 px",
                                                      "label: Ein Text, der nirgends hineinpasst at 9 px"}));
  // A label's text ends where a control created after it stands beside it.
  EXPECT_LT(w.beside->TextPixelSize(), 11);
  // A label lower than its text reaches below its rectangle, never wider.
  EXPECT_EQ(w.label->Widget()->width(), 68);
  EXPECT_GE(w.label->Widget()->height(), 10);
}

TEST_F(ControlsTest, FieldsShowTheStartOfALongTextAndLowOnesScrollByWheelOnly) {
  auto& w = fw::ImplicitInstance<Panel>();
  const std::string longText = "File Former gestartet. Kein serieller Port vorhanden. ";
  w.single->SetText(longText);  // an enabled field the user could type into
  EXPECT_EQ(w.single->SelStart(), 0);
  w.status->SetText("Zeile 1\r\nZeile 2\r\nZeile 3\r\nZeile 4");
  EXPECT_EQ(w.status->SelStart(), 0);
  // The cast relies on status being multi-line; Widget() gives a QPlainTextEdit for such a field.
  auto* low = static_cast<QPlainTextEdit*>(w.status->Widget());
  EXPECT_EQ(low->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(static_cast<QPlainTextEdit*>(w.multi->Widget())->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  low->resize(100, 22);
  QCoreApplication::processEvents();
  // There must be something to scroll: with a maximum of 0 the bar could not move and the wheel
  // check at the end would fail for the wrong reason. The processEvents call before it lets the
  // layout settle after the resize.
  ASSERT_GT(low->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(low->verticalScrollBar()->value(), 0);
  // The wheel scrolls it, although the field is disabled.
  QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  // Goes to the viewport, where Qt delivers wheel events of a scroll area. The delta of -120 is
  // one notch downwards.
  QCoreApplication::sendEvent(low->viewport(), &down);
  EXPECT_GT(low->verticalScrollBar()->value(), 0);
}

TEST_F(ControlsTest, DisplayFieldsAndStatusLinesReadInTheTextColourOthersDisabledLookGrey) {
  auto& w = fw::ImplicitInstance<Panel>();
  for (auto* f : {w.display, w.status, w.inGroupField}) f->SetText("8888");
  w.group->SetEnabled(false);  // its field and button now look disabled
  EXPECT_LT(DarkestInside(w.display), 60);
  EXPECT_LT(DarkestInside(w.status), 60);
  EXPECT_GT(DarkestInside(w.inGroupField), 120);
  EXPECT_GT(DarkestInside(w.inGroup), 120);
  // Read, never edited or focused.
  w.display->SetFocus();
  EXPECT_FALSE(w.display->HasFocus());
  const std::vector<std::string> chain = FocusChain(w);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), "display"), 0);
  EXPECT_NONFATAL_FAILURE(Type(w.display, "1"), "is disabled");
  // Enabled again it is an ordinary field.
  w.display->SetEnabled(true);
  EXPECT_TRUE(w.display->Widget()->isEnabled());
  w.display->SetEnabled(false);
  EXPECT_LT(DarkestInside(w.display), 60);
}

TEST_F(ControlsTest, ADisplayFieldsCutTextIsItsTooltipWhileCutUnlessItHasAHelpTag) {
  auto& w = fw::ImplicitInstance<Panel>();
  auto tip = [](const fw::Control* c) { return c->Widget()->toolTip().toStdString(); };
  const std::string minMax = "-5241.521(11367654)/5241.521(1)";
  w.display->SetText(minMax);  // 80 pixels show only its start
  EXPECT_TRUE(w.display->TextCut());
  EXPECT_EQ(tip(w.display), minMax);
  w.display->SetText("12.5");
  EXPECT_EQ(tip(w.display), "");
  // A status line whose one line fits has none; one cut after its first line
  // has it, its line ends shown as the field shows them.
  w.status->SetText("Gestartet.");
  EXPECT_FALSE(w.status->TextCut());
  EXPECT_EQ(tip(w.status), "");
  w.status->SetText("Messdaten Auswertung gestartet.\r\nMessfile geladen.");
  EXPECT_EQ(tip(w.status), "Messdaten Auswertung gestartet.\nMessfile geladen.");
  // A field the user can type into scrolls instead.
  w.single->SetText(minMax + minMax);
  EXPECT_EQ(tip(w.single), "");
  // The window's own help tag stands, cut or not.
  w.display->SetHelpTag("Anzahl der Werte:");
  w.display->SetText(minMax);
  EXPECT_EQ(tip(w.display), "Anzahl der Werte:");
}

TEST_F(ControlsTest, ARangeControlThatTakesFocusIsATabStopAndAnswersTheKeys) {
  auto& w = fw::ImplicitInstance<Panel>();
  auto stops = [&] {
    const std::vector<std::string> chain = FocusChain(w);
    return std::vector<std::ptrdiff_t>{std::count(chain.begin(), chain.end(), "slider"),
                                       std::count(chain.begin(), chain.end(), "scroll")};
  };
  EXPECT_EQ(stops(), (std::vector<std::ptrdiff_t>{1, 0}));  // a scroll bar takes no focus unless told
  EXPECT_NONFATAL_FAILURE(Key(w.scroll, "\x04"), "takes no keyboard focus");
  w.scroll->SetAcceptFocus(true);
  EXPECT_EQ(stops(), (std::vector<std::ptrdiff_t>{1, 1}));
  w.scroll->SetPageStep(20);
  // Right, Page Down, End (twice), Left, Page Up, Home: each change once.
  for (const char* key : {"\x1d", "\x0c", "\x04", "\x04", "\x1c", "\x0b", "\x01"}) Key(w.scroll, key);
  EXPECT_TRUE(w.scroll->HasFocus());
  // Reached by Tab, it shows that it has the focus.
  const QImage focused = w.scroll->Widget()->grab().toImage();
  w.slider->SetFocus();
  EXPECT_NE(w.scroll->Widget()->grab().toImage(), focused);
  EXPECT_EQ(w.events, (std::vector<std::string>{"scroll 2", "scroll 22", "scroll 1000", "scroll 999", "scroll 979",
                                                "scroll 1"}));
  w.events.clear();
  Key(w.slider, "\x04");
  EXPECT_EQ(w.events, (std::vector<std::string>{"slider 500"}));
}

}  // namespace
