#pragma once
// Cutting text into records and fields: one export line (SplitLine, behind
// the window's split_line) and the preview text (in Preview.h). Plain
// functions; what they read from and write to the window goes through the
// small interfaces below.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fileformer {

// The column count typed into the window: Val, then CInt, capped at
// kMaxFieldCount. The preview and the exports take only counts of 1 to
// kMaxFieldCount (FieldCountAccepted), so a mistyped count cannot make the
// grid or the field slots take all memory.
inline constexpr int32_t kMaxFieldCount = 256;
int32_t FieldCount(std::string_view text);
bool FieldCountAccepted(std::string_view text);
// The status text for a count outside 1 .. kMaxFieldCount.
inline constexpr const char kFieldCountRefused[] = "Anzahl der Spalten muss zwischen 1 und 256 liegen.";

class TextScan;

// The record framing that the preview and the exports share: a record ends
// at the stop marker, else at the next start marker, searched from after its
// start, else at the end of the line (len + 1); the next record begins at
// the start marker, else at the stop marker that ended the record, searched
// from that end (*markerLen its length), else there is none (0).
int32_t RecordEnd(TextScan& line, int32_t p, const std::string& start, const std::string& stop);
int32_t NextRecordStart(TextScan& line, int32_t e, const std::string& start, const std::string& stop,
                        int32_t* markerLen);

struct TextTransform;

// What the splitting of a line reads: taken once when an export starts.
struct SplitSettings {
  std::string Start;        // record start marker, trimmed; "" = none
  std::string Stop;         // record stop marker, trimmed; "" = none
  std::string Separator;    // field separator, trimmed; "" = none
  int32_t Columns = 0;      // n: field slots 0 .. n
  std::string FilterValue;  // trimmed filter popup text
  // The export's choices.
  bool Measurement = false;  // values to WriteValue instead of office text
  bool NoFilter = true;      // the filter popup reads "Kein", or no filter column is chosen
  int32_t FilterColumn = 0;  // a field slot; outside 0 .. n it reads as empty
  int32_t SaveColumn = 0;
  bool AllColumns = false;  // the save popup reads "Alle(Office-Text)"
  // When set, a field is compared with the filter value as the preview shows
  // it (after this removal and replacement, trimmed), and a value saved in
  // measurement mode is read from the field after them.
  const TextTransform* FilterView = nullptr;
};

// Takes the filter and save choices from the window's popups.
void ReadChoices(SplitSettings& settings, int32_t filterColumn, const std::string& filterText,
                 int32_t saveColumn, const std::string& saveText);

// The export's side of one line's splitting: the value output, the progress
// and the yields. Positions count bytes.
class SplitTarget {
 public:
  virtual ~SplitTarget() = default;
  virtual void WriteValue(float value) = 0;
  virtual void RecordDone(int32_t e) = 0;      // after every record, e its end position (from 1)
  virtual void LineCounted(int32_t len) = 0;  // the line was processed (not for an empty line or one without its start marker)
  virtual void Pass() = 0;                     // end of a loop pass: yield
};

// One line in, its office text out (records each ended by CR LF; in
// measurement mode the accepted records' values go to WriteValue instead).
// Every record starts with empty fields.
std::string SplitLine(std::string_view line, const SplitSettings& settings, SplitTarget& target);
// The same, appending to out; slots is room for the fields. The exports keep
// both for all their lines. Target: a SplitTarget (SplitRecords.h).
template <class Target>
void SplitRecords(std::string_view line, const SplitSettings& settings, Target& target, std::string& out,
                  std::vector<std::string_view>& slots);

}  // namespace fileformer
