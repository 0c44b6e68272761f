#pragma once
// Lists that their writers resize, indexed from 0, and 2-D tables.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fw {

// A resizable list with the framework's "upper bound" vocabulary. Redim(-1)
// empties it. A list that collects values one by one keeps one spare last
// element: Reset() gives it exactly one element, AppendSpare(v) stores v at the
// upper bound and grows by one, so UBound() is the number of values collected.
template <class T>
class List {
 public:
  List() = default;
  int32_t UBound() const { return static_cast<int32_t>(items_.size()) - 1; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Redim(int32_t upperBound) { items_.resize(upperBound < 0 ? 0 : static_cast<size_t>(upperBound) + 1); }
  void Reset() { items_.assign(1, T{}); }
  void AppendSpare(const T& v) {
    if (items_.empty()) items_.resize(1);
    items_.back() = v;
    items_.emplace_back();
  }
  T& operator()(int32_t i) { return items_.at(static_cast<size_t>(i)); }
  const T& operator()(int32_t i) const { return items_.at(static_cast<size_t>(i)); }
  T& operator[](int32_t i) { return items_.at(static_cast<size_t>(i)); }
  const T& operator[](int32_t i) const { return items_.at(static_cast<size_t>(i)); }
  bool Has(int32_t i) const { return i >= 0 && i < Count(); }
  std::vector<T>& Items() { return items_; }
  const std::vector<T>& Items() const { return items_; }

 private:
  std::vector<T> items_;
};

// A 2-D table indexed (row, column) from 0, with upper bounds like List.
template <class T>
class Table2D {
 public:
  Table2D() { Redim(0, 0); }
  int32_t RowUBound() const { return rows_ - 1; }
  int32_t ColUBound() const { return cols_ - 1; }
  // Resize clearing every cell.
  void Redim(int32_t rowUBound, int32_t colUBound) {
    rows_ = rowUBound < 0 ? 0 : rowUBound + 1;
    cols_ = colUBound < 0 ? 0 : colUBound + 1;
    cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), T{});
  }
  // Resize keeping the cells that both sizes share.
  void RedimPreserve(int32_t rowUBound, int32_t colUBound) {
    Table2D<T> next;
    next.Redim(rowUBound, colUBound);
    for (int32_t r = 0; r < rows_ && r < next.rows_; ++r)
      for (int32_t c = 0; c < cols_ && c < next.cols_; ++c) next.At(r, c) = At(r, c);
    *this = std::move(next);
  }
  bool Has(int32_t r, int32_t c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
  T& operator()(int32_t r, int32_t c) { return cells_.at(Index(r, c)); }
  const T& operator()(int32_t r, int32_t c) const { return cells_.at(Index(r, c)); }
  // A cell outside the table reads as the default value.
  T Get(int32_t r, int32_t c) const { return Has(r, c) ? cells_[Index(r, c)] : T{}; }

 private:
  T& At(int32_t r, int32_t c) { return cells_[Index(r, c)]; }
  size_t Index(int32_t r, int32_t c) const {
    if (!Has(r, c)) return cells_.size();  // makes .at() throw
    return static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c);
  }
  int32_t rows_ = 0, cols_ = 0;
  std::vector<T> cells_;
};

}  // namespace fw
