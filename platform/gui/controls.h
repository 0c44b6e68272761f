#pragma once
// The controls of a window. Each is created in design order at window
// coordinates; group boxes and tab panels are logical containers that pass
// Enabled and Visible on. Events are plain function members that the window
// binds when it creates the control. Values set from code never raise Qt's
// signals; the layer raises the events itself:
// - setting a popup's ListIndex from code always runs Change, synchronously,
//   even when unchanged; an out-of-range index becomes -1 and still runs it;
//   AddRow and DeleteAllRows never run it;
// - setting a slider's or scroll bar's Value clamps to Minimum..Maximum and
//   runs ValueChanged only when the value changed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/graphics.h"
#include "platform/gui/window.h"

class QWidget;

namespace fw {

class Control {
 public:
  Control(Window& owner, std::string name, Rect rect);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Window& Owner() const { return owner_; }
  int Left() const { return rect_.left; }
  int Top() const { return rect_.top; }
  int Width() const { return rect_.width; }
  int Height() const { return rect_.height; }

  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // The group box or tab panel the control lies in (tabIndex for a tab panel).
  void SetContainer(Control* container, int tabIndex = -1);
  Control* Container() const { return container_; }
  int TabIndex() const { return tabIndex_; }
  // Visible and enabled including every container (and the shown tab).
  bool EffectivelyVisible() const;
  bool EffectivelyEnabled() const;
  // Wholly inside the window's content area.
  bool InVisibleArea() const;
  // Wholly outside it: such a control is never seen and takes no focus, keys
  // or mouse, as if it were invisible; code still sets and reads it.
  bool OutsideContentArea() const;

  // The window's help tag for the control; the tooltip shows it, or else what
  // the control offers of its own (a display field's text cut at its edge).
  void SetHelpTag(const std::string& text);
  const std::string& HelpTag() const { return helpTag_; }
  // What the tooltip shows; empty: none.
  virtual std::string ToolTip() const { return helpTag_; }
  void SetTextSize(int points);
  void SetBold(bool on);
  void SetItalic(bool on);
  // The pixel size the control's text is shown in: its own size (or the
  // default) where its caption fits its rectangle. Captions of one kind that
  // stand side by side, over each other or in one column of a group box or
  // tab share one size: where one of them would not fit at its own size, all
  // take the largest size at which each fits, not below 9 px.
  int TextPixelSize() const { return shownPx_; }
  // The caption the control shows in its rectangle, or nullptr for a control
  // that has none (fields, popups, lists, canvases).
  virtual const std::string* FittedCaption() const { return nullptr; }
  void SetFocus();
  bool HasFocus() const;

  // The control's Close event: runs when its window closes.
  std::function<void()> Close;

  QWidget* Widget() const { return widget_; }  // layer and harness only
  virtual void ApplyState();                   // layer: pushes visibility/enabled to Qt
  // Layer: the text sizes of the control and of the captions sharing its size,
  // after a change of caption, size, style or neighbours.
  void ApplyFont();
  void ApplyToolTip();  // layer: after a change of what the tooltip shows

 protected:
  // Pushes the state of the control and of every control inside it: a change
  // of its own Visible or Enabled reaches no other control.
  void ApplyStateWithin();
  void SetWidget(QWidget* widget);  // the subclass's Qt widget, placed at rect
  // Places the Qt widget once its font is set; by default at its rectangle.
  virtual void PlaceWidget();
  Window& owner_;

 private:
  std::string name_;
  Rect rect_;
  bool visible_ = true, enabled_ = true;
  Control* container_ = nullptr;
  int tabIndex_ = -1;
  int DesignTextPx() const;
  // The largest size up to the design size at which the caption fits, not
  // below the smallest size.
  int FittedTextPx() const;
  void ShowTextPx(int px);

  std::string helpTag_;
  QWidget* widget_ = nullptr;
  int textPx_ = 0, shownPx_ = 0;  // 0: the default size
  bool bold_ = false, italic_ = false;
};

class PushButton : public Control {
 public:
  PushButton(Window& owner, std::string name, Rect rect, std::string caption = "");
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string* FittedCaption() const override { return &caption_; }
  // The cancel button is pressed by Escape in its window, the default by Return.
  void SetCancel(bool on) { cancel_ = on; }
  bool IsCancel() const { return cancel_; }
  void SetDefault(bool on) { default_ = on; }
  bool IsDefault() const { return default_; }

  std::function<void()> Action;
  // Runs when the mouse button goes down; True swallows the click (no Action).
  std::function<bool(int x, int y)> MouseDown;

  // Layer and harness: a user's press (mouse-down, then Action).
  void Press(int x = 1, int y = 1);

 private:
  std::string caption_;
  bool cancel_ = false, default_ = false;
};

class StaticText : public Control {
 public:
  StaticText(Window& owner, std::string name, Rect rect, std::string text = "");
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void SetMultiline(bool on);
  bool Multiline() const;
  const std::string* FittedCaption() const override { return &text_; }

 protected:
  void PlaceWidget() override;

 private:
  std::string text_;
};

class EditField : public Control {
 public:
  EditField(Window& owner, std::string name, Rect rect, std::string text = "");
  // Keeps exactly the text code set, CR LF included.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void SetMultiline(bool on);
  void SetReadOnly(bool on);
  void SetBackColor(Color c);
  int SelStart() const;
  void SetSelStart(int pos);

  // Sees each key before the text changes (Return is Chr(13)); True swallows it.
  std::function<bool(const std::string& key)> KeyDown;
  std::function<void()> TextChange;

  // Layer and harness: a user's key press (KeyDown, then the text changes
  // unless the key was swallowed).
  void TypeKey(const std::string& key);

  // A field disabled itself is a display field: the user reads it but cannot
  // edit or focus it, so its text keeps the normal text colour. A field that
  // is disabled only through its container looks disabled.
  bool IsDisplay() const { return !Enabled(); }
  // The text does not fit the field and so is cut at its edge.
  bool TextCut() const;
  void ApplyState() override;
  // A display field whose text is cut offers the whole text.
  std::string ToolTip() const override;

 private:
  std::string text_;
  bool multiline_ = false, readOnly_ = false;
  bool userEdited_ = false;  // the user has changed the text since code set it
};

class PopupMenu : public Control {
 public:
  PopupMenu(Window& owner, std::string name, Rect rect);
  void AddRow(const std::string& text);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(rows_.size()); }
  int ListIndex() const { return index_; }
  void SetListIndex(int index);  // always runs Change (see above)
  std::string Text() const;      // the selected row's text, "" without one
  std::string List(int row) const;

  std::function<void()> Change;

  // Layer and harness: a user's choice of a row.
  void Choose(int row);

 private:
  std::vector<std::string> rows_;
  int index_ = -1;
};

class ListBox : public Control {
 public:
  ListBox(Window& owner, std::string name, Rect rect);
  int ColumnCount() const { return columns_; }
  void SetColumnCount(int n);
  bool HasHeading() const { return hasHeading_; }
  void SetHasHeading(bool on);
  std::string Heading(int column) const;
  void SetHeading(int column, const std::string& text);
  void AddRow(const std::string& firstCell);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(cells_.size()); }
  int LastIndex() const { return ListCount() - 1; }
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, const std::string& text);

 private:
  int columns_ = 1;
  bool hasHeading_ = false;
  std::vector<std::string> headings_;
  std::vector<std::vector<std::string>> cells_;
};

// Slider and scroll bar share their behaviour.
class RangeControl : public Control {
 public:
  enum class Kind { Slider, ScrollBar };
  RangeControl(Window& owner, std::string name, Rect rect, Kind kind);
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  int Value() const { return value_; }
  void SetMinimum(int v);
  void SetMaximum(int v);
  // Clamps to Minimum..Maximum; runs ValueChanged only when the value changed.
  void SetValue(int v);
  // The design value as created: stored as given, even outside the range.
  void SetDesignValue(int v);
  // The steps of the arrows and of Page Up/Down or a click beside the thumb.
  void SetLineStep(int v);
  void SetPageStep(int v);
  int LineStep() const { return lineStep_; }
  int PageStep() const { return pageStep_; }
  // Without live scroll a drag changes the value when the thumb is let go.
  void SetLiveScroll(bool on);
  // A control that takes keyboard focus is a Tab stop and answers the arrow
  // keys, Page Up/Down, Home and End. Sliders take it, scroll bars not unless
  // their window says so.
  void SetAcceptFocus(bool on);
  bool AcceptsFocus() const;

  std::function<void()> ValueChanged;
  std::function<bool(const std::string& key)> KeyDown;

  // Layer and harness: a user moving the control.
  void Drag(int value);

 private:
  Kind kind_;
  int min_ = 0, max_ = 100, value_ = 0, lineStep_ = 1, pageStep_ = 10;
  bool liveScroll_ = true;
};

class Slider : public RangeControl {
 public:
  Slider(Window& owner, std::string name, Rect rect) : RangeControl(owner, std::move(name), rect, Kind::Slider) {}
};

class ScrollBar : public RangeControl {
 public:
  ScrollBar(Window& owner, std::string name, Rect rect) : RangeControl(owner, std::move(name), rect, Kind::ScrollBar) {}
};

class TabPanel : public Control {
 public:
  TabPanel(Window& owner, std::string name, Rect rect, std::vector<std::string> captions);
  int TabCount() const { return static_cast<int>(captions_.size()); }
  std::string Caption(int tab) const;
  void SetCaption(int tab, const std::string& caption);
  int Value() const { return current_; }  // the shown tab
  void SetValue(int tab);
  // The height of the tabs above the panel's frame; the frame's top line is
  // the last row of it.
  int TabsHeight() const;

 private:
  std::vector<std::string> captions_;
  int current_ = 0;
};

class GroupBox : public Control {
 public:
  GroupBox(Window& owner, std::string name, Rect rect, std::string caption = "");
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string* FittedCaption() const override { return &caption_; }
  // The frame's top line lies at the design top, the title on it; where the
  // room above the line is taken (by the window's edge, a control or another
  // frame) the title moves down as far as it must, at most to just below the
  // line. In window coordinates; an empty or blank title has none.
  Rect TitleRect() const { return titleRect_; }

 protected:
  void PlaceWidget() override;

 private:
  std::string caption_;
  Rect titleRect_;
};

class Separator : public Control {
 public:
  Separator(Window& owner, std::string name, Rect rect);
};

// A canvas keeps its own backing image, so code can draw on it at any time.
// Paint runs with the backing image's surface when the canvas is first shown
// and whenever the window is refreshed.
class Canvas : public Control {
 public:
  Canvas(Window& owner, std::string name, Rect rect);
  ~Canvas() override;
  Graphics& GetGraphics();
  Picture& Backing() { return *backing_; }

  std::function<void(Graphics& g)> Paint;
  std::function<bool(int x, int y)> MouseDown;

  void Invalidate();  // runs Paint again before the next show of the canvas
  // Layer and harness: a user's mouse-down at canvas coordinates.
  void PressMouse(int x, int y);

 private:
  std::unique_ptr<Picture> backing_;
};

}  // namespace fw
