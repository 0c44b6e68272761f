#pragma once
// The steps of loading a measurement file that need no window: telling a
// device dump by its first line, taking a checked file's series table into
// Module1, splitting the header text and the page length.
#include <cstdint>
#include <string>
#include <string_view>

#include "acquisition/Messfile.h"

namespace evaluation {

// The first line that is not empty after Trim marks a device text dump when
// it contains "DUX2" anywhere.
bool IstDumpMarke(std::string_view line);

// How much of a file's beginning is looked at for a dump's marker line: a
// longer first line, or a file without line ends, is no dump, and the probe
// never holds more than this.
inline constexpr int64_t kTextProbeBytes = 64 * 1024;

// What the beginning of a file says about a dump. Lines end at CR LF, CR or
// LF, as the text streams read them.
struct TextProbe {
  enum class Befund {
    Leer,           // no byte at all
    NurLeerzeilen,  // only lines that are empty after Trim
    Dump,           // the first non-empty line holds "DUX2"
    KeinDump,       // another first line, or none ended within the bound
  };
  Befund Ergebnis = Befund::Leer;
  // The lines up to and including the marker line, so a text stream read
  // that often stands just after it.
  int32_t Zeilen = 0;
};
// head: the file's first bytes, at most kTextProbeBytes; whole: head is all
// of the file, so a last line without a line end is complete.
TextProbe PruefeTextanfang(std::string_view head, bool whole);

// The most series a file may have to be loaded. Every chart refresh holds a
// page of every series and draws each, and the series popup has a row for
// each: a file's table alone (4 bytes a series) must not make that grow
// without bound.
inline constexpr int32_t kMaxReihen = 10000;
// Why such a file is refused.
inline constexpr const char* kZuVieleReihen = "Die Datei hat mehr als 10000 Messreihen.";

// Module1's series table from a checked file: MessreihenAnz, MessreihenWertanz,
// Messreihen_Start, Messreihen_Stop and F_Kopf; Messreihen sized for the
// series of one value. Answers the longest series' count.
int32_t UebernimmReihen(const acquisition::MessfileContent& content);

// The unit and the four stamps cut from a header text: eight characters
// after "Start:", "(", "Stop:" and ")" (from character 6, 1, 5 or 1 when a
// marker is missing); the unit as acquisition::HeaderUnit reads it.
struct Kopfteile {
  std::string Einheit, Start_Datum, Start_Messung, Stop_Datum, Stop_Messung;
  bool operator==(const Kopfteile&) const = default;
};
Kopfteile ZerlegeKopf(std::string_view kopf);

// The page length setting after a load whose first series holds firstCount
// values (no series: firstCount < 0): lowered to a shorter first series.
int32_t GesenkteSeitenlaenge(int32_t messbuffDef, int32_t firstCount);

// The page length popup row for a setting: the row of n is n - 1; settings
// beyond the popup's rows take its last row, those below 1 its first.
int32_t SeitenlaengeZeile(int32_t messbuffDef, int32_t rows);

}  // namespace evaluation
