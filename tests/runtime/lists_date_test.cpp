// Lists, tables and dates.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/runtime/date.h"
#include "platform/runtime/lists.h"

using namespace fw;

// Checks the bounds rules of List and Table2D, where sizes are given as upper bounds and bad
// indexes throw, and the date text under a replaceable clock.
TEST(Lists, SpareLastElement) {
  List<float> l;
  EXPECT_EQ(l.UBound(), -1);
  l.Reset();
  EXPECT_EQ(l.UBound(), 0);  // nothing collected yet
  // Fills the spare element and adds a new one behind it, so two values give three elements and an
  // upper bound of 2.
  l.AppendSpare(4.0f);
  l.AppendSpare(8.0f);
  EXPECT_EQ(l.UBound(), 2);  // the upper bound is the number of values collected
  EXPECT_EQ(l(0), 4.0f);
  EXPECT_EQ(l(1), 8.0f);
  EXPECT_EQ(l(2), 0.0f);  // the spare
  // The argument is an upper bound, not a count: -1 empties the list and 4 makes five elements.
  l.Redim(-1);
  EXPECT_EQ(l.Count(), 0);
  l.Redim(4);
  EXPECT_EQ(l.UBound(), 4);
  EXPECT_TRUE(l.Has(4));
  EXPECT_FALSE(l.Has(5));
  EXPECT_THROW(l(5), std::out_of_range);
  EXPECT_THROW(l[-1], std::out_of_range);
}

TEST(Lists, Table2DRedim) {
  Table2D<float> t;
  EXPECT_EQ(t.RowUBound(), 0);
  EXPECT_EQ(t.ColUBound(), 0);
  t.Redim(2, 3);
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 3; ++c) t(r, c) = static_cast<float>(r * 10 + c);
  t.RedimPreserve(3, 1);  // rows grow, columns shrink: the overlap stays
  EXPECT_EQ(t.RowUBound(), 3);
  EXPECT_EQ(t.ColUBound(), 1);
  EXPECT_EQ(t(2, 1), 21.0f);
  EXPECT_EQ(t(0, 0), 0.0f);
  EXPECT_EQ(t(1, 0), 10.0f);
  EXPECT_EQ(t(3, 1), 0.0f);
  EXPECT_EQ(t.Get(0, 3), 0.0f);  // outside reads as default
  EXPECT_THROW(t(0, 2), std::out_of_range);
  t.Redim(1, 1);  // clears
  EXPECT_EQ(t(1, 1), 0.0f);
  t.Redim(-1, 5);
  EXPECT_FALSE(t.Has(0, 0));
}

TEST(DateTest, FixedClockAndLogText) {
  SetClock([] { return Date{2024, 3, 7, 9, 5, 2}; });
  const Date d = Date::Now();
  EXPECT_EQ(d.Year, 2024);
  EXPECT_EQ(d.Second, 2);
  EXPECT_EQ(d.LogText(), "2024-03-07 09:05:02");
  // The clock is shared by the whole process; without this, later code would keep reading the
  // fixed date.
  SetClock(nullptr);
  const Date now = Date::Now();
  EXPECT_GE(now.Year, 2024);
  EXPECT_GE(now.Month, 1);
  EXPECT_LE(now.Month, 12);
  EXPECT_EQ(now.LogText().size(), 19u);
  const int64_t a = MonotonicMs();
  EXPECT_GE(MonotonicMs(), a);
}
