#include "evaluation/Statistik.h"

#include "platform/runtime/text.h"

namespace evaluation {

Reihenstat Berechne(const float* values, int32_t n) {
  ReihenRechner r;
  for (int32_t i = 0; i < n; ++i) r.Add(values[i]);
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
