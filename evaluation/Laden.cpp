/*
 * Tells a dump from other text by its first lines, copies a checked file's series table into the
 * globals of Module1, and cuts up header text and page lengths. PruefeTextanfang walks the lines
 * and leaves the verdict on the first non-blank one to IstDumpMarke. Only UebernimmReihen writes
 * shared state; the other functions work from their arguments alone.
 */
#include "evaluation/Laden.h"

#include <algorithm>

#include "shell/globals/Module1.h"

namespace evaluation {

bool IstDumpMarke(std::string_view line) { return fw::InStr(fw::Trim(line), "DUX2") > 0; }

TextProbe PruefeTextanfang(std::string_view head, bool whole) {
  using Befund = TextProbe::Befund;
  TextProbe probe;
  if (head.empty()) return probe;
  size_t at = 0;
  while (at < head.size()) {
    const size_t end = head.find_first_of("\r\n", at);
    // A line whose end lies beyond the bound can't be judged.
    if (end == std::string_view::npos && !whole) break;
    const size_t stop = end == std::string_view::npos ? head.size() : end;
    ++probe.Zeilen;
    if (!fw::Trim(head.substr(at, stop - at)).empty()) {
      probe.Ergebnis = IstDumpMarke(head.substr(at, stop - at)) ? Befund::Dump : Befund::KeinDump;
      return probe;
    }
    at = stop + 1;
    // CR LF counts as one line end: a blank line ended by CR LF and then the marker give Zeilen 2,
    // where counting the LF separately would give 3.
    if (end != std::string_view::npos && head[end] == '\r' && at < head.size() && head[at] == '\n') ++at;
  }
  // A blank last line without a line end leaves at one past the size, hence >=. A bounded head of
  // nothing but blank lines is still KeinDump.
  probe.Ergebnis = at >= head.size() && whole ? Befund::NurLeerzeilen : Befund::KeinDump;
  return probe;
}

int32_t UebernimmReihen(const acquisition::MessfileContent& content) {
  const int32_t n = static_cast<int32_t>(content.Series.size());
  Module1::F_Kopf = content.Header;
  Module1::MessreihenAnz = n;
  Module1::MessreihenWertanz.Redim(n - 1);
  Module1::Messreihen_Start.Redim(n - 1);
  Module1::Messreihen_Stop.Redim(n - 1);
  int32_t longest = 0;
  for (int32_t i = 0; i < n; ++i) {
    const acquisition::MessSeries& s = content.Series[static_cast<size_t>(i)];
    Module1::MessreihenWertanz(i) = s.Count;
    Module1::Messreihen_Start(i) = s.Start;
    Module1::Messreihen_Stop(i) = s.Stop;
    longest = std::max(longest, s.Count);
  }
  Module1::Messreihen.Redim(n, 0);
  return longest;
}

Kopfteile ZerlegeKopf(std::string_view kopf) {
  Kopfteile k;
  k.Einheit = acquisition::HeaderUnit(kopf);
  k.Start_Datum = fw::Mid(kopf, fw::InStr(kopf, "Start:") + 6, 8);
  k.Start_Messung = fw::Mid(kopf, fw::InStr(kopf, "(") + 1, 8);
  k.Stop_Datum = fw::Mid(kopf, fw::InStr(kopf, "Stop:") + 5, 8);
  k.Stop_Messung = fw::Mid(kopf, fw::InStr(kopf, ")") + 1, 8);
  return k;
}

int32_t GesenkteSeitenlaenge(int32_t messbuffDef, int32_t firstCount) {
  return firstCount > 0 && firstCount < messbuffDef ? firstCount : messbuffDef;
}

int32_t SeitenlaengeZeile(int32_t messbuffDef, int32_t rows) {
  // std::clamp needs an upper bound not below the lower one, so a popup without rows leaves here,
  // with -1 for no row.
  if (rows < 1) return -1;
  return std::clamp(messbuffDef, 1, rows) - 1;
}

}  // namespace evaluation
