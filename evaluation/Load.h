#pragma once
// The steps of loading a measurement file that need no window: telling a
// device dump by its first line, deciding what a chosen file is taken as, taking a checked file's series table into
// Module1, splitting the header text and the page length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "acquisition/Messfile.h"

namespace evaluation {

// The first line that is not empty after Trim marks a device text dump when
// it contains "DUX2" anywhere.
bool IsDumpMarker(std::string_view line);

// How much of a file's beginning is looked at for a dump's marker line: a
// longer first line, or a file without line ends, is no dump, and the probe
// never holds more than this.
inline constexpr int64_t kTextProbeBytes = 64 * 1024;

// What the beginning of a file says about a dump. Lines end at CR LF, CR or
// LF, as the text streams read them.
struct TextProbe {
  enum class Finding {
    Empty,          // no byte at all
    OnlyBlankLines,  // only lines that are empty after Trim
    Dump,           // the first non-empty line holds "DUX2"
    NotDump,       // another first line, or none ended within the bound
  };
  Finding Result = Finding::Empty;
  // The lines up to and including the marker line, so a text stream read
  // that often stands just after it.
  int32_t Lines = 0;
};
// head: the file's first bytes, at most kTextProbeBytes; whole: head is all
// of the file, so a last line without a line end is complete.
TextProbe ProbeTextStart(std::string_view head, bool whole);

// What a chosen file is taken as: a measurement file, a device text dump that
// is converted first, or nothing (the load ends with the open error and the
// reason, if any).
enum class LoadKind { Measurement, Dump, Refused };
struct LoadDecision {
  LoadKind Kind = LoadKind::Refused;
  std::string Reason;  // of a refused file; "" for none
  bool operator==(const LoadDecision&) const = default;
};
// Whether the checked reader found a file that may be text.
bool LooksLikeText(const acquisition::MessfileContent& content);
// Whether a file's beginning is probed for a dump's marker line: every file
// but a measurement file and the File Former's compact file, whose layouts
// the reader knows. A dump's first line may hold a control byte, which makes
// the file no text to the reader.
bool MayBeDump(const acquisition::MessfileContent& content);
// The decision from the checked reader's content of a regular file and, for
// one that may be a dump, the probe of its beginning: a dump is converted
// (whatever else its marker line holds), an empty or blank text is refused
// without a reason, any other file with the reader's.
LoadDecision DecideLoad(const acquisition::MessfileContent& content, const std::optional<TextProbe>& probe);

// The most series a file may have to be loaded. Every chart refresh holds a
// page of every series and draws each, and the series popup has a row for
// each: a file's table alone (4 bytes a series) must not make that grow
// without bound.
inline constexpr int32_t kMaxSeries = 10000;
// Why such a file is refused.
inline constexpr const char* kTooManySeries = "Die Datei hat mehr als 10000 Messreihen.";

// Module1's series table from a checked file: MessreihenAnz, MessreihenWertanz,
// Messreihen_Start, Messreihen_Stop and F_Kopf; Messreihen sized for the
// series of one value. Answers the longest series' count.
int32_t TakeSeriesTable(const acquisition::MessfileContent& content);

// The unit and the four stamps cut from a header text: eight characters
// after "Start:", "(", "Stop:" and ")" (from character 6, 1, 5 or 1 when a
// marker is missing); the unit as acquisition::HeaderUnit reads it.
struct HeaderParts {
  std::string Unit, StartDate, StartTime, StopDate, StopTime;
  bool operator==(const HeaderParts&) const = default;
};
HeaderParts SplitHeader(std::string_view header);

// The page length setting after a load whose first series holds firstCount
// values (no series: firstCount < 0): lowered to a shorter first series.
int32_t LoweredPageLength(int32_t messbuffDef, int32_t firstCount);

// The page length popup row for a setting: the row of n is n - 1; settings
// beyond the popup's rows take its last row, those below 1 its first.
int32_t PageLengthRow(int32_t messbuffDef, int32_t rows);

}  // namespace evaluation
