// String replacement, the removal list and the filter-value membership test.
#include <utility>

#include "fileformer/Transform.h"
#include "preview_support.h"

namespace {

using Steps = std::vector<std::pair<int32_t, int32_t>>;

struct ReplaceCase {
  std::string s, alt, neu, want;
  bool replaced;
  Steps between;  // (st, len) shown between occurrences
};

TEST(ReplaceAll, ReplacesWithoutOverlapAndNeverSearchesTheReplacement) {
  const ReplaceCase cases[] = {
      {"1.5;2.5", ".", ",", "1,5;2,5", true, {{3, 7}}},
      {"aaa", "aa", "b", "ba", true, {}},
      {"aaa", "a", "aa", "aaaaaa", true, {{2, 3}, {3, 3}}},
      {"abc", "", "x", "abc", false, {}},   // nothing to replace
      {"abc", "b", "", "abc", false, {}},   // replacing by nothing is not possible
      {"abc", "x", "y", "abc", false, {}},  // no occurrence
      {"ab.", ".", ",", "ab,", true, {}},   // at the very end
      {".ab", ".", "--", "--ab", true, {}},
      {"", ".", ",", "", false, {}},
      {"µT·µT", "µ", "u", "uT·uT", true, {{2, 5}}},  // positions count characters
      {"x\r\ny", "\r", " ", "x \ny", true, {}},
      {"Aa", "a", "b", "Ab", true, {}},  // case-sensitive
  };
  for (const auto& c : cases) {
    Steps seen;
    bool replaced = !c.replaced;
    const std::string got =
        fileformer::ReplaceAll(c.s, c.alt, c.neu, [&](int32_t st, int32_t len) { seen.emplace_back(st, len); }, &replaced);
    EXPECT_EQ(got, c.want) << c.s << " / " << c.alt << " / " << c.neu;
    EXPECT_EQ(replaced, c.replaced) << c.s;
    EXPECT_EQ(seen, c.between) << c.s;
  }
}

TEST(RemovalEntries, SplitsAtEveryCommaWithoutTrimming) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a, b", {"a", " b"}},
      {"x,", {"x", ""}},
      {",,", {"", "", ""}},
      {"abc", {"abc"}},
      {"ä,€", {"ä", "€"}},
  };
  for (const auto& [list, want] : cases) {
    int pieces = 0;
    EXPECT_EQ(fileformer::RemovalEntries(list, [&] { ++pieces; }), want) << list;
    EXPECT_EQ(pieces, static_cast<int>(want.size()) - 1) << list;  // one yield per comma
  }
}

TEST(EntryFraction, RunsFromTheFirstToTheLastEntryAndASingleEntryIsDone) {
  EXPECT_EQ(fileformer::EntryFraction(0, 3), 0.0);
  EXPECT_EQ(fileformer::EntryFraction(1, 3), 0.5);
  EXPECT_EQ(fileformer::EntryFraction(2, 3), 1.0);
  EXPECT_EQ(fileformer::EntryFraction(0, 1), 1.0);  // no 0 / 0
}

TEST(NotHeld, ComparesTheHeldValuesButNeverTheFreeSlot) {
  fw::List<std::string> values;
  values.Reset();
  EXPECT_TRUE(fileformer::NotHeld(values, ""));
  EXPECT_TRUE(fileformer::NotHeld(values, "12"));
  values.AppendSpare("12");
  EXPECT_FALSE(fileformer::NotHeld(values, "12"));
  EXPECT_TRUE(fileformer::NotHeld(values, "13"));
  EXPECT_TRUE(fileformer::NotHeld(values, ""));  // the free slot is empty but never compared
  values(values.UBound()) = "x";
  EXPECT_TRUE(fileformer::NotHeld(values, "x"));

  // A reset between two comparisons ends the test with True.
  values.Reset();
  values.AppendSpare("a");
  values.AppendSpare("b");
  EXPECT_TRUE(fileformer::NotHeld(values, "b", [&] { values.Reset(); }));
}

using TransformWindowTest = FormerTest;

TEST_F(TransformWindowTest, ErsetzeShowsProgressBetweenOccurrencesUnlessThePreviewIsStarting) {
  File_Checker& w = Former();
  w.Status_Anz->SetText("vorher");
  w.Proz_Anz->SetText("");
  w.SetTitle("anders");
  EXPECT_EQ(w.Ersetze("1.5;2.5", ".", ","), "1,5;2,5");
  EXPECT_EQ(w.Status_Anz->Text(), "Zeichen Ersetzen");
  EXPECT_EQ(w.Proz_Anz->Text(), "42.9%");  // 3 / 7
  EXPECT_EQ(w.Title(), "Vekplot File Former");

  w.Status_Anz->SetText("vorher");
  w.Proz_Anz->SetText("");
  w.Modus_anwenden = true;
  EXPECT_EQ(w.Ersetze("1.5;2.5", ".", ","), "1,5;2,5");
  EXPECT_EQ(w.Status_Anz->Text(), "vorher");
  EXPECT_EQ(w.Proz_Anz->Text(), "");
  w.Modus_anwenden = false;

  // One occurrence shows nothing; no occurrence does not touch the title.
  EXPECT_EQ(w.Ersetze("1.5", ".", ","), "1,5");
  EXPECT_EQ(w.Status_Anz->Text(), "vorher");
  w.SetTitle("anders");
  EXPECT_EQ(w.Ersetze("15", ".", ","), "15");
  EXPECT_EQ(w.Title(), "anders");
}

TEST_F(TransformWindowTest, FiltersReplacesEachListedStringByABlankInListOrder) {
  File_Checker& w = Former();
  const struct {
    std::string list, s, want;
  } cases[] = {
      {"a,b,c", "abcd", "   d"},
      {"a, b", "a b", "  "},  // the a first, then " b" as a whole
      {"x,", "xyx", " y "},    // the empty entry removes nothing
      {" ;  ", "1;2", "1 2"},   // the list is trimmed as a whole
      {"b,ab", "abb", "a  "},  // the ab is gone before its entry comes
      {"°", "12°C", "12 C"},
  };
  for (const auto& c : cases) {
    w.Filter_Ch->SetText(c.list);
    EXPECT_EQ(w.filters(c.s), c.want) << c.list;
  }

  // Empty or blank-only: unchanged, nothing shown.
  w.Status_Anz->SetText("vorher");
  for (const char* list : {"", "   "}) {
    w.Filter_Ch->SetText(list);
    EXPECT_EQ(w.filters("a.b"), "a.b");
  }
  EXPECT_EQ(w.Status_Anz->Text(), "vorher");

  w.Filter_Ch->SetText("q");
  EXPECT_EQ(w.filters("aqa"), "a a");
  EXPECT_EQ(w.Status_Anz->Text(), "Zeichen Filtern");
  EXPECT_EQ(w.Proz_Anz->Text(), "100%");  // a single entry is the last one
}

TEST_F(TransformWindowTest, FiltersShowsTheEntryFractionsInTurnFromItsThread) {
  File_Checker& w = Former();
  w.Filter_Ch->SetText("a,b,c");
  std::vector<std::string> shown;
  std::string result;
  fw::Thread t(&w);
  t.Body = [&] { result = w.filters("abcd"); };
  t.Run();
  while (t.IsRunning()) {
    fw::Yield();  // one step of the thread
    const std::string p = w.Proz_Anz->Text();
    if (!p.empty() && (shown.empty() || shown.back() != p)) shown.push_back(p);
  }
  EXPECT_EQ(result, "   d");
  EXPECT_EQ(shown, (std::vector<std::string>{"0%", "50%", "100%"}));
  EXPECT_EQ(w.Status_Anz->Text(), "Zeichen Filtern");
}

TEST_F(TransformWindowTest, FilterNotExistReadsTheSharedList) {
  File_Checker& w = Former();
  Module1::str_buffer.Reset();
  EXPECT_TRUE(w.filter_not_exist("12"));
  EXPECT_TRUE(w.filter_not_exist(""));
  Module1::str_buffer.AppendSpare("12");
  EXPECT_FALSE(w.filter_not_exist("12"));
  EXPECT_TRUE(w.filter_not_exist("13"));
}

}  // namespace
