// Paging a loaded file through the window's own controls (Home, End, the page
// keys, a dragged thumb, "Geh zu Pos."), on a file of 12,000 values and on
// the largest the format holds: every page shown, its values and its
// statistics, and the series fields, against the test's own arithmetic.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "eval_support.h"
#include "tests/support/page_starts.h"

namespace {

using W = ZEM2_Auswerten;

static_assert(std::endian::native == std::endian::little, "the files are written as the host stores floats");

// A file of one series whose value k is k + 1 where it holds data and 0 in
// its holes, which the file system keeps as holes: the largest file takes
// 64 MB but writes a few.
struct TestFile {
  int64_t count = 0;
  std::vector<std::pair<int64_t, int64_t>> data;  // stretches [first, end) that hold values

  float At(int64_t k) const {
    for (const auto& [a, b] : data)
      if (k >= a && k < b) return static_cast<float>(k + 1);
    return 0.0f;
  }
};

TestFile Small() { return {12000, {{0, 12000}}}; }

// Data at both ends and round the middle, where the pages gone to lie.
TestFile Largest() {
  const int64_t n = acquisition::kMaxValues, m = int64_t{1} << 20;
  return {n, {{0, m}, {n / 2 - m / 2, n / 2 + m / 2}, {n - m, n}}};
}

// The file as a run finishes it: data end offset, header block, values,
// series table of one entry.
void WriteTestFile(const std::string& path, const TestFile& f) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const int64_t end = acquisition::ValueOffset(acquisition::kValueAreaStart, f.count);
  std::string block(static_cast<size_t>(acquisition::kValueAreaStart), acquisition::kHeaderFiller);
  const float dataEnd = static_cast<float>(end);
  std::memcpy(block.data(), &dataEnd, 4);
  const std::string header = RunHeader();
  block[4] = static_cast<char>(header.size());
  std::memcpy(block.data() + 5, header.data(), header.size());
  ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 0), static_cast<ssize_t>(block.size()));
  for (const auto& [a, b] : f.data) {
    std::vector<float> v;
    for (int64_t k = a; k < b; ++k) v.push_back(f.At(k));
    const auto bytes = static_cast<ssize_t>(v.size() * 4);
    ASSERT_EQ(::pwrite(fd, v.data(), static_cast<size_t>(bytes), acquisition::ValueOffset(acquisition::kValueAreaStart, a)),
              bytes);
  }
  const float table[2] = {1.0f, static_cast<float>(acquisition::kValueAreaStart)};
  ASSERT_EQ(::pwrite(fd, table, sizeof table, end), static_cast<ssize_t>(sizeof table));
  ::close(fd);
}

struct Stats {
  bool any = false;
  float min = 0, max = 0, step = 0;
  int64_t minPos = 0, maxPos = 0, stepPos = 0;  // the step at its later value
};

// Minimum and maximum from the first number on, the last value included;
// the largest step between neighbours; strict comparisons.
Stats PlainStats(const std::vector<float>& v, int64_t first) {
  Stats s;
  for (size_t j = 0; j < v.size(); ++j) {
    const int64_t at = first + static_cast<int64_t>(j);
    if (!std::isnan(v[j]) && (!s.any || v[j] < s.min)) s.min = v[j], s.minPos = at;
    if (!std::isnan(v[j]) && (!s.any || v[j] > s.max)) s.max = v[j], s.maxPos = at;
    s.any = s.any || !std::isnan(v[j]);
    if (j > 0 && std::fabs(v[j] - v[j - 1]) > s.step) s.step = std::fabs(v[j] - v[j - 1]), s.stepPos = at;
  }
  return s;
}

std::string MinMax(const Stats& s) {
  return fw::Str(static_cast<double>(s.min)) + "(" + fw::StrInt64(s.minPos) + ")/" +
         fw::Str(static_cast<double>(s.max)) + "(" + fw::StrInt64(s.maxPos) + ")";
}

class PagingTest : public EvalTest {
 protected:
  static constexpr int32_t kPage = 20;  // Module1::Messbuff_def: 21 values a page

  TestFile file_;
  bool sawFirst_ = false, sawLast_ = false;

  W& LoadFile(const TestFile& f) {
    file_ = f;
    WriteTestFile(PathIn("seite.vek"), f);
    W& w = W::Get();
    Load(w, "seite.vek");
    EXPECT_TRUE(w.FileMod);
    EXPECT_TRUE(MessageBoxes().empty());
    return w;
  }

  // After the next refresh: the page starts at `start`, is full, shows the
  // file's values and the page statistics of them.
  void CheckPage(W& w, int64_t start, const char* what) {
    SCOPED_TRACE(what);
    Advance(500);
    ASSERT_EQ(w.Akt_StartWert_Pos, start);
    ASSERT_EQ(w.Akt_EndWert_Pos, kPage);  // never an empty page, never one cut short
    ASSERT_LE(start + kPage, file_.count - 1);
    std::vector<float> v;
    for (int32_t b = 0; b <= kPage; ++b) {
      v.push_back(file_.At(start + b));
      ASSERT_EQ(Module1::Messreihen(0, b), v.back()) << "value " << start + b;
    }
    sawFirst_ = sawFirst_ || start == 0;
    sawLast_ = sawLast_ || start + kPage == file_.count - 1;
    const Stats s = PlainStats(v, start);
    EXPECT_EQ(w.MinMax_Ber->Text(), MinMax(s));
    // The page's step stands at its later value plus 1.
    EXPECT_EQ(w.StGradient1->Text(), fw::Str(s.step) + "(" + fw::Str(static_cast<float>(s.stepPos + 1)) + ")");
  }

  // The position whose page start lies nearest, by trying every position.
  static int64_t Distance(int64_t count, int32_t pos, int64_t start) {
    return std::llabs(SpreadPageStart(count, kPage, pos) - start);
  }
  int64_t NearestDistance(int64_t start) const {
    int64_t best = INT64_MAX;
    for (int32_t q = 1; q <= 1000; ++q) best = std::min(best, Distance(file_.count, q, start));
    return best;
  }

  void PageThrough(const TestFile& f) {
    W& w = LoadFile(f);
    const int64_t n = f.count, last = n - 1 - kPage;

    // The series fields: over every value, the last (its largest) included.
    std::vector<float> all(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) all[static_cast<size_t>(k)] = f.At(k);
    const Stats series = PlainStats(all, 0);
    ASSERT_EQ(series.maxPos, n - 1);
    EXPECT_EQ(w.StMesswert->Text(), fw::StrInt64(n));
    EXPECT_EQ(w.StMinMax->Text(), fw::Str(series.min) + "(" + fw::StrInt64(series.minPos) + ")/" + fw::Str(series.max) +
                                      "(" + fw::StrInt64(series.maxPos) + ")");
    EXPECT_EQ(w.StGradient->Text(), fw::Str(series.step) + "(" + fw::StrInt64(series.stepPos) + ")");

    CheckPage(w, 0, "after the load");
    struct Step {
      const char* what;
      const char* key;  // or a thumb dragged to `pos`
      int32_t pos;
    };
    const Step steps[] = {
        {"End", "\x04", 1000},        {"Page Up", "\x0b", 980},   {"Home", "\x01", 1},
        {"Page Down", "\x0c", 21},    {"Page Down", "\x0c", 41},  {"Right", "\x1d", 42},
        {"thumb to the middle", nullptr, 500}, {"thumb to the end", nullptr, 1000},
    };
    for (const Step& s : steps) {
      if (s.key)
        Key(w.PosInMess, s.key);
      else
        Drag(w.PosInMess, s.pos);
      ASSERT_EQ(w.PosInMess->Value(), s.pos) << s.what;
      CheckPage(w, SpreadPageStart(n, kPage, s.pos), s.what);
    }
    EXPECT_EQ(w.Akt_StartWert_Pos, last);

    // Go to the first, a middle and the last value, and values that are none.
    for (const int64_t p : {int64_t{0}, n / 2 + 3, last + 5, n - 1}) {
      SCOPED_TRACE(testing::Message() << "Geh zu Pos. " << p);
      w.GehZu->SetText("");
      Type(w.GehZu, fw::StrInt64(p) + "\r");
      const int64_t start = std::min(p, last);
      const int32_t q = w.PosInMess->Value();
      EXPECT_EQ(Distance(n, q, start), NearestDistance(start)) << "position " << q;
      CheckPage(w, start, "the page gone to");
      EXPECT_LE(w.Akt_StartWert_Pos, p);
      EXPECT_GE(w.Akt_StartWert_Pos + w.Akt_EndWert_Pos, p);
      // Paging on steps from the position shown.
      Key(w.PosInMess, q < 1000 ? "\x0c" : "\x0b");
      const int32_t on = q < 1000 ? std::min(q + 20, 1000) : 980;
      ASSERT_EQ(w.PosInMess->Value(), on);
      CheckPage(w, SpreadPageStart(n, kPage, on), "paged on");
    }
    for (const std::string& none : {std::string("-1"), fw::StrInt64(n), std::string("abc")}) {
      SCOPED_TRACE(none);
      const int32_t q = w.PosInMess->Value();
      w.GehZu->SetText("");
      Type(w.GehZu, none + "\r");
      EXPECT_EQ(w.PosInMess->Value(), q);
      CheckPage(w, SpreadPageStart(n, kPage, q), "nothing gone to");
    }
    EXPECT_TRUE(sawFirst_);
    EXPECT_TRUE(sawLast_);
  }
};

TEST_F(PagingTest, EveryValueOfTwelveThousandIsPagedAndGoneTo) { PageThrough(Small()); }

TEST_F(PagingTest, EveryValueOfTheLargestFileIsPagedAndGoneTo) { PageThrough(Largest()); }

// Pages that start with a value that is no number, an infinity or a zero of
// either sign: the page statistics start from the page's first number, as the
// series statistics do.
TEST_F(PagingTest, PagesStartingWithNaNInfinityOrZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> v;
  for (int k = 0; k < 200; ++k) v.push_back(static_cast<float>(k));
  v[0] = nan, v[50] = inf, v[100] = -0.0f, v[150] = 0.0f;
  WriteMessfile(PathIn("sonder.vek"), RunHeader(), {v});
  W& w = W::Get();
  Load(w, "sonder.vek");
  ASSERT_TRUE(w.FileMod);
  EXPECT_EQ(w.StMinMax->Text(), "0(100)/inf(50)");  // the -0 at 100 (Str shows no sign on a zero)
  struct Case {
    const char* go;
    const char *minmax, *step;
  };
  const Case cases[] = {
      {"0", "1(1)/20(20)", "1(3)"},                 // NaN first: from the 1 at position 1
      {"50", "51(51)/inf(50)", "inf(52)"},           // inf first
      {"100", "0(100)/120(120)", "101(102)"},       // -0 first
      {"150", "0(150)/170(170)", "151(152)"},       // +0 first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    w.GehZu->SetText("");
    Type(w.GehZu, std::string(c.go) + "\r");
    Advance(500);
    ASSERT_EQ(w.Akt_StartWert_Pos, fw::CInt(fw::Val(c.go)));
    EXPECT_EQ(w.MinMax_Ber->Text(), c.minmax);
    EXPECT_EQ(w.StGradient1->Text(), c.step);
  }
}

}  // namespace
