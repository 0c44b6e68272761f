// The number rules: CInt, FitsInSingle, Str, Val, IsNumeric, StartsWithNumber, Format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/runtime/text.h"

using namespace fw;

namespace {
// Pins the conversions between numbers and text to exact results. The first tests walk tables of
// values at the edges: ties, range limits, infinities and NaN. The later ones feed fixed-seed
// pseudo-random values to the short routes of Format and FormatMask and demand the same bytes as a
// slower reference, either printf or a mask that forces the general route. A change to a rounding
// or formatting rule therefore has to keep both routes in step.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(Numbers, CInt) {
  // Values outside the range stop at the nearest limit, so 3e9 gives 2147483647, and NaN gives 0.
  // The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int before the
  // minus sign applies.
  struct Case { double v; int32_t want; } cases[] = {
      {0.0, 0}, {1.4, 1}, {1.6, 2}, {-1.6, -2},
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},  // ties to even
      {2147483647.0, 2147483647}, {2147483646.5, 2147483646}, {2147483647.4, 2147483647},
      {3e9, 2147483647}, {-3e9, -2147483647 - 1}, {-2147483648.4, -2147483647 - 1},
      {kInf, 2147483647}, {-kInf, -2147483647 - 1}, {kNaN, 0}, {-kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CInt(c.v), c.want) << c.v;
  EXPECT_EQ(Ceil(1.2), 2.0);
  EXPECT_EQ(Ceil(-1.2), -1.0);
  EXPECT_EQ(Abs(-3.5), 3.5);
}

TEST(Numbers, FitsInSingle) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // The largest float itself still fits, the bound being inclusive. Infinities are refused
  // although a float can hold them, so a true result also means the value is finite.
  struct Case { double v; bool want; } cases[] = {
      {0.0, true}, {-1.5, true}, {1e38, true}, {kMax, true}, {-kMax, true},
      {1e39, false}, {-1e300, false}, {kInf, false}, {-kInf, false}, {kNaN, false},
  };
  for (const auto& c : cases) EXPECT_EQ(FitsInSingle(c.v), c.want) << c.v;
}

TEST(Numbers, Str) {
  EXPECT_EQ(Str(int32_t{0}), "0");
  EXPECT_EQ(Str(int32_t{-42}), "-42");
  EXPECT_EQ(Str(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(StrInt64(int64_t{1} << 40), "1099511627776");

  // Whole numbers below 1e15 keep all their digits, others get seven significant ones: 16777200
  // stays as it is, while 12345678.9 becomes 1.234568e+07. Negative zero loses its sign.
  struct Case { double v; std::string want; } cases[] = {
      {0.0, "0"}, {-0.0, "0"}, {1.0, "1"}, {-7.0, "-7"}, {16777200.0, "16777200"},
      {999999999999999.0, "999999999999999"},  // whole and below 1e15: plain digits
      {1e15, "1e+15"}, {-2.5e20, "-2.5e+20"},
      {12.34, "12.34"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333"}, {123456.789, "123456.8"},
      {1234567.5, "1234568"}, {12345678.9, "1.234568e+07"}, {0.0001, "0.0001"}, {1e-5, "1e-05"},
      {kNaN, "nan"}, {kInf, "inf"}, {-kInf, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.v), c.want) << c.v;
  EXPECT_EQ(Str(12.34f), "12.34");  // widened, then 7 significant digits
  EXPECT_EQ(Str(0.1f), "0.1");
  EXPECT_EQ(Str(-3.0f), "-3");
  EXPECT_EQ(Str(1.5e-3f), "0.0015");
}

TEST(Numbers, ValAndIsNumeric) {
  struct Case { std::string s; double val; bool numeric; } cases[] = {
      {"", 0, false}, {"-", 0, false}, {"+", 0, false}, {"ER", 0, false}, {".", 0, false},
      {"12", 12, true}, {"  12", 12, true}, {"12  ", 12, true}, {"\t-3", -3, true},
      {"+4.5", 4.5, true}, {"12.", 12, true}, {".5", 0.5, true}, {"-.5", -0.5, true},
      {"1,5", 1.5, true}, {"-1,25", -1.25, true},      // decimal comma
      {"1.5.3", 1.5, false}, {"1,5,3", 1.5, false}, {"1.5,3", 1.5, false},  // one mark only
      {"12abc", 12, false}, {"12.5 nT", 12.5, false}, {"- 5", 0, false},
      {"1e3", 1000, true}, {"1E-2", 0.01, true}, {"2,5e+2", 250, true},
      {"1e", 1, false}, {"1e+", 1, false}, {"e5", 0, false},
      {"1e999", kInf, true}, {"-1e999", -kInf, true}, {"1e-999", 0, true},
      {"0e999", 0, true}, {"0.000", 0, true},
      {"3000000000", 3e9, true}, {"-123456789012345678901234567890", -1.2345678901234568e29, true},
      {"inf", 0, false}, {"nan", 0, false}, {"0x10", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.s), c.val) << '"' << c.s << '"';
    EXPECT_EQ(IsNumeric(c.s), c.numeric) << '"' << c.s << '"';
  }
  // Whether Val read a number, whatever follows it.
  for (const char* t : {"12abc", "  -3 nT", "0", "0.000", ".5x", "1e", "1,5,3"}) EXPECT_TRUE(StartsWithNumber(t)) << t;
  for (const char* t : {"", "-", "+", ".", "ER", "- 5", "e5", "inf", "x1"}) EXPECT_FALSE(StartsWithNumber(t)) << t;
  EXPECT_EQ(Val("0.1"), 0.1);  // parsed as double, correctly rounded
  EXPECT_EQ(static_cast<float>(Val("12.34")), 12.34f);
}

TEST(Numbers, Format) {
  // A '#' slot drops a needless zero and a '0' slot keeps it: 7.2 gives "7.2" with "#.0#", and 7
  // gives "7.0". A percent mask multiplies by 100 before rounding, so 0.0004 becomes 0.04 and then
  // "0%". 12.345 rounds up and 2.675 down because their binary values lie just above and just
  // below the tie.
  struct Case { double v; std::string mask, want; } cases[] = {
      {1.5, "-#.##", "1.5"}, {-2.25, "-#.##", "-2.25"}, {0, "-#.##", "0"},
      {12.345, "-#.##", "12.35"}, {2.675, "-#.##", "2.67"},  // printf rounding of the binary value
      {0.125, "-#.##", "0.12"}, {0.375, "-#.##", "0.38"},    // exact ties go to even
      {1.999, "-#.##", "2"}, {-0.001, "-#.##", "0"},         // no "-0"
      {-0.5, "-#.##", "-0.5"}, {1234567.891, "-#.##", "1234567.89"}, {1e20, "-#.##", "100000000000000000000"},
      {0.453, "# .#%", "45.3%"}, {0.5, "# .#%", "50%"}, {1, "# .#%", "100%"}, {0, "# .#%", "0%"},
      {0.0004, "# .#%", "0%"}, {0.9996, "# .#%", "100%"}, {kNaN, "# .#%", "100%"},  // 0/0 progress
      {-0.25, "# .#%", "-25%"},
      {3.1, "0.00", "3.10"}, {3, "00.0", "03.0"}, {7.25, "#.0#", "7.25"}, {7.2, "#.0#", "7.2"}, {7, "#.0#", "7.0"},
      {5, "#x", "5x"}, {5, "", "5"},
      {kNaN, "-#.##", "nan"}, {kInf, "-#.##", "inf"}, {-kInf, "-#.##", "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.v, c.mask), c.want) << c.v << " " << c.mask;
  // A NaN from a division may carry a sign bit that kNaN lacks; it must not show up as a minus.
  EXPECT_EQ(Format(0.0 / 0.0, "# .#%"), "100%");
}

// The fast rounding path must agree with printf on the binary value.
TEST(Numbers, FormatRoundsLikePrintf) {
  uint64_t seed = 12345;
  // The low bits of such a generator repeat after short periods, so the lowest eleven are dropped
  // before the remainders are taken.
  auto next = [&seed] { seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; return seed >> 11; };
  for (int i = 0; i < 200000; ++i) {
    // Powers from 1e-3 to 1e8.
    const double scale = std::pow(10.0, static_cast<double>(next() % 12) - 3);
    double v = static_cast<double>(next() % 2000000) / 1000.0 * scale;  // many ties near .xx5
    // Every third value has at most three decimals and lies below 100, which brings up exact ties
    // such as 0.125 as well as near ones such as 2.675.
    if (i % 3 == 0) v = static_cast<double>(next() % 100000) / 1000.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // printf always writes two decimals where '#' slots drop zeros, so the text is trimmed: "2.50"
    // to "2.5", and "100.00" to "100." and then "100". The point stops the trimming before it
    // reaches the zeros of the integer part.
    std::string want = buf;
    while (want.back() == '0') want.pop_back();
    if (want.back() == '.') want.pop_back();
    ASSERT_EQ(Format(v, "-#.##"), want) << v;
  }
}

// The export writes its Singles the short way into a buffer: the same bytes
// as the general engine, for float bit patterns over the whole range (ties
// such as 0.125 and 0.875 among them), and no text where the value is too
// large or not finite.
TEST(Numbers, ShortWayOfSinglesMatchesTheGeneralEngine) {
  std::vector<float> values = {0.0f, -0.0f, 0.125f, -0.125f, 0.375f, 0.625f, 0.875f, -0.875f, 2.675f, 99.995f,
                               1e-45f, -1e-45f, 3.9e13f, 4.1e13f, 3.4e38f, 16777216.0f, 123456.78f};
  uint32_t bits = 7;
  for (int i = 0; i < 100000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float f;
    // Copies the bit pattern unchanged into a float, so NaNs, infinities and denormals turn up
    // among the values too.
    std::memcpy(&f, &bits, sizeof f);
    values.push_back(f);
    // Hundredths from -10000.00 to 10000.00.
    values.push_back(static_cast<float>(static_cast<int32_t>(bits % 2000001) - 1000000) / 100.0f);  // meter-like
  }
  const FormatMask mask("-#.##");
  for (const float v : values) {
    char buf[FormatMask::kShortText];
    // The text runs from buf to the returned pointer; a null pointer means the value was not taken
    // and the caller needs the general way.
    const char* end = mask.WriteShort(v, buf);
    // The limit is 4e13, which 3.9e13 and 4.1e13 above straddle. The comparison is negated because
    // a NaN fails every "<" and so ends up among the refused values.
    const bool large = !(std::fabs(static_cast<double>(v)) * 100 < 4e15);
    ASSERT_EQ(end == nullptr, large) << v;
    if (end) {
      // The '0' slot forces the general route without changing the text. The cast gives both ends
      // of the range the same type, as the string constructor requires.
      ASSERT_EQ(std::string(static_cast<const char*>(buf), end), Format(static_cast<double>(v), "-0.##")) << v;
    }
  }
}

// Masks of '#' slots only take a shorter way from the rounded integer; a
// '0' integer slot that changes nothing sends the same value the long way,
// so the two must agree byte for byte. FormatMask appends the same text.
TEST(Numbers, PlainMasksMatchTheGeneralEngine) {
  struct Pair { const char* plain; const char* general; } pairs[] = {
      {"-#.##", "-0.##"}, {"#.##", "0.##"}, {"##.###", "#0.###"}, {"-#", "-0"}, {"#.", "0."}, {"-.#", "-0.#"},
  };
  std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 1e-300, -1e-300, 4e13, -4e13, 3.999999999e13,
                                1e15, 1e20, -1e300, 16777216.0, 2.675, -2.675, 0.125, 99.995, -99.995,
                                kNaN, kInf, -kInf};
  uint64_t seed = 99;
  auto next = [&seed] { seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; return seed >> 11; };
  for (int i = 0; i < 100000; ++i) {
    // Powers from 1e-6 to 1e13, so the products reach about 2e16 and fall on both sides of 4e13.
    const double scale = std::pow(10.0, static_cast<double>(next() % 20) - 6);
    double v = static_cast<double>(next() % 2000000) / 1000.0 * scale * (next() % 2 ? 1 : -1);
    if (i % 2 == 0) v = static_cast<float>(v);  // the export's values are Singles
    values.push_back(v);
  }
  for (const Pair& p : pairs) {
    const FormatMask mask(p.plain);
    for (double v : values) {
      const std::string want = Format(v, p.general);
      ASSERT_EQ(Format(v, p.plain), want) << v << " " << p.plain;
      // Starts with some text so that overwriting instead of appending would be noticed.
      std::string appended = "x;";
      mask.AppendTo(v, appended);
      ASSERT_EQ(appended, "x;" + want) << v << " " << p.plain;
    }
  }
  // Masks with a percent sign, '0' slots, a literal or nothing at all: a prepared FormatMask must
  // agree with Format for these as well.
  for (const char* m : {"# .#%", "0.00", "#x", ""}) {
    const FormatMask mask(m);
    for (double v : {0.453, -2.25, 1e20, 7.0, kNaN}) {
      std::string appended;
      mask.AppendTo(v, appended);
      EXPECT_EQ(appended, Format(v, m)) << v << " " << m;
    }
  }
}
