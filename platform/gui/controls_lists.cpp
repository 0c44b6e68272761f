// Popup menus and list boxes.
#include "platform/gui/controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

#include "platform/gui/internal/core.h"

namespace fw {

using detail::ToQt;

// --- PopupMenu

PopupMenu::PopupMenu(Window& owner, std::string name, Rect rect) : Control(owner, std::move(name), rect) {
  auto* c = new QComboBox();
  // Qt sends activated for a user's choice, not for setCurrentIndex, and also when the user picks
  // the current row again. Such a choice takes the same path as one made by code.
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

// The selection goes with the rows, but Change is not raised, unlike in SetListIndex.
void PopupMenu::DeleteAllRows() {
  rows_.clear();
  index_ = -1;
  auto* c = static_cast<QComboBox*>(Widget());
  QSignalBlocker block(c);
  c->clear();
}

void PopupMenu::SetListIndex(int index) {
  // Each index outside the rows becomes -1, which is also Qt's value for no selection. With 3
  // rows, 2 is the last valid index and 3 clears the choice.
  if (index < 0 || index >= ListCount()) index = -1;
  index_ = index;
  {
    auto* c = static_cast<QComboBox*>(Widget());
    QSignalBlocker block(c);
    c->setCurrentIndex(index);
  }
  // Raised after both index_ and the combo box are set, so a handler that reads Text gets the new
  // row. It comes even when the index is the same as before.
  detail::Raise(Change);
}

// With nothing selected index_ is -1, for which List answers an empty string.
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
  // One empty heading, to match the single column the tree starts with.
  headings_.assign(1, "");
  SetWidget(t);
}

// Keeps the rule the other methods lean on: headings_ and each row of cells_ have exactly columns_
// entries, so a check against columns_ is enough before indexing. At least one column must stay,
// because AddRow writes to row[0]. Going from 3 columns to 2 drops the third entry of headings_
// and of each stored row.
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

// The text is stored and set on the header item even while the header is hidden, so it is there
// once SetHasHeading shows it.
void ListBox::SetHeading(int column, const std::string& text) {
  if (column < 0 || column >= columns_) return;
  headings_[static_cast<size_t>(column)] = text;
  static_cast<QTreeWidget*>(Widget())->headerItem()->setText(column, ToQt(text));
}

void ListBox::AddRow(const std::string& firstCell) {
  // The row gets its full width at once, with the cells after the first empty, so SetCell can fill
  // them later without resizing.
  std::vector<std::string> row(static_cast<size_t>(columns_));
  row[0] = firstCell;
  cells_.push_back(std::move(row));
  auto* item = new QTreeWidgetItem();
  item->setText(0, ToQt(firstCell));
  // The tree takes ownership of the item. Items are appended in the same order as cells_, so one
  // row number serves for both.
  static_cast<QTreeWidget*>(Widget())->addTopLevelItem(item);
}

// Columns and headings stay as they are.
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

}  // namespace fw
