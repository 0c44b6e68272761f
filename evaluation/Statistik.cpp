#include "evaluation/Statistik.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/runtime/text.h"

namespace evaluation {

namespace {

// Four lanes of floats (SSE on x86-64), for the block test below.
using Lanes = float __attribute__((vector_size(16)));

Lanes LoadLanes(const float* p) {
  Lanes l;
  std::memcpy(&l, p, sizeof l);
  return l;
}

float Largest(Lanes l) { return std::max({l[0], l[1], l[2], l[3]}); }

// Over one block: the largest and smallest of the values that may become a
// maximum or minimum (prev and all of the block but its last value) and the
// largest step. NaNs take part in nothing, as in the comparisons of Add.
struct BlockBounds {
  float hi, lo, step;
};

BlockBounds Bounds(float prev, const float* v, size_t n) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Lanes hi = {-kInf, -kInf, -kInf, -kInf}, lo = {kInf, kInf, kInf, kInf}, step = {0, 0, 0, 0};
  size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    const Lanes later = LoadLanes(v + i), earlier = LoadLanes(v + i - 1);
    hi = earlier > hi ? earlier : hi;
    lo = earlier < lo ? earlier : lo;
    Lanes d = later - earlier;
    d = d < 0 ? -d : d;
    step = d > step ? d : step;
  }
  BlockBounds b{Largest(hi), -Largest(-lo), Largest(step)};
  const auto take = [&b](float earlier, float later) {
    if (earlier > b.hi) b.hi = earlier;
    if (earlier < b.lo) b.lo = earlier;
    const float d = std::fabs(later - earlier);
    if (d > b.step) b.step = d;
  };
  take(prev, v[0]);
  for (; i < n; ++i) take(v[i - 1], v[i]);
  return b;
}

constexpr size_t kBlock = 1024;

}  // namespace

void ReihenRechner::Add(const float* values, size_t n) {
  if (n == 0) return;
  float mn = stat_.Min, mx = stat_.Max, grad = stat_.Grad, prev = prev_;
  int32_t mnPos = stat_.MinPos, mxPos = stat_.MaxPos, gradPos = stat_.GradPos;
  int32_t c = count_ - 1;  // the position of prev
  if (count_ == 0) {
    prev = values[0];
    ++values;
    --n;
    c = 0;
  }
  // The first value starts minimum and maximum once a second one is seen.
  if (c == 0 && n > 0) mn = mx = prev;
  // The value-by-value comparisons run only on blocks that hold a new
  // extreme or step; after the first values most blocks hold none, and the
  // test of a block runs four values at a time without branches.
  while (n > 0) {
    const size_t take = std::min(n, kBlock);
    const BlockBounds b = Bounds(prev, values, take);
    if (b.hi > mx || b.lo < mn || b.step > grad) {
      for (size_t i = 0; i < take; ++i, ++c) {
        const float v = values[i];
        if (mx < prev) {
          mx = prev;
          mxPos = c;
        }
        if (prev < mn) {
          mn = prev;
          mnPos = c;
        }
        const float step = std::fabs(prev - v);  // the same as the larger minus the smaller
        if (grad < step) {
          grad = step;
          gradPos = c + 1;
        }
        prev = v;
      }
    } else {
      prev = values[take - 1];
      c += static_cast<int32_t>(take);
    }
    values += take;
    n -= take;
  }
  stat_ = {mn, mx, grad, mnPos, mxPos, gradPos};
  prev_ = prev;
  count_ = c + 1;
}

Reihenstat Berechne(const float* values, int32_t n) {
  ReihenRechner r;
  if (n > 0) r.Add(values, static_cast<size_t>(n));
  return r.Result();
}

std::string MinMaxText(const Reihenstat& s) {
  return fw::Str(s.Min) + "(" + fw::Str(s.MinPos) + ")" + "/" + fw::Str(s.Max) + "(" + fw::Str(s.MaxPos) + ")";
}

std::string GradText(const Reihenstat& s) { return fw::Str(s.Grad) + "(" + fw::Str(s.GradPos) + ")"; }

Datumsform FormDesDatums(std::string_view datum) {
  return fw::Mid(datum, 3, 1) == "-" ? Datumsform::MonatZuerst : Datumsform::TagZuerst;
}

namespace {

struct Teile {
  std::string a, b, c;  // characters 1-2, 4-5, 7-8
};

Teile Zerlege(std::string_view s) { return {fw::Mid(s, 1, 2), fw::Mid(s, 4, 2), fw::Mid(s, 7, 2)}; }

bool Leer(const std::string& s) { return fw::Trim(s).empty(); }

int32_t Diff(const std::string& stop, const std::string& start) { return fw::CInt(fw::Val(stop) - fw::Val(start)); }

}  // namespace

std::string MesszeitText(std::string_view startDatum, std::string_view startZeit, std::string_view stopDatum,
                         std::string_view stopZeit, Datumsform form) {
  const Teile d0 = Zerlege(startDatum), d1 = Zerlege(stopDatum);
  const Teile t0 = Zerlege(startZeit), t1 = Zerlege(stopZeit);
  if (Leer(d0.a) || Leer(d0.b) || Leer(d0.c) || Leer(d1.a) || Leer(d1.b) || Leer(d1.c)) return "";
  if (Leer(t0.a) || Leer(t0.b) || Leer(t0.c) || Leer(t1.a) || Leer(t1.b) || Leer(t1.c)) return "";
  if (fw::Val(d1.c) < fw::Val(d0.c)) return "";

  const bool monatZuerst = form == Datumsform::MonatZuerst;
  const std::string& tag0 = monatZuerst ? d0.b : d0.a;
  const std::string& tag1 = monatZuerst ? d1.b : d1.a;
  const std::string& mon0 = monatZuerst ? d0.a : d0.b;
  const std::string& mon1 = monatZuerst ? d1.a : d1.b;

  int32_t J = Diff(d1.c, d0.c);
  int32_t M = Diff(mon1, mon0);
  if (M < 0) {
    M += 12;
    J -= 1;
  }
  int32_t T = Diff(tag1, tag0);
  if (T < 0) {
    T += 30;
    M -= 1;
  }
  int32_t St = Diff(t1.a, t0.a);
  int32_t Mi = Diff(t1.b, t0.b);
  int32_t S = Diff(t1.c, t0.c);
  if (S < 0) {
    S += 60;
    Mi -= 1;
  }
  if (Mi < 0) {
    Mi += 60;
    St -= 1;
  }
  if (St < 0) {
    St += 24;
    T -= 1;
  }
  return fw::Str(J) + " J.  " + fw::Str(M) + " Mon.  " + fw::Str(T) + " T.  " + fw::Str(St) + " St. " + fw::Str(Mi) +
         " Min. " + fw::Str(S) + " Sec. ";
}

}  // namespace evaluation
