#pragma once
// Cutting text into records and fields: one export line (SplitLine, behind
// the window's split_line) and the preview text (in Preview.h). Plain
// functions; what they read from and write to the window goes through the
// small interfaces below.
#include <cstdint>
#include <string>
#include <string_view>

namespace fileformer {

// The column count typed into the window: Val, then CInt. Capped at
// kMaxFieldCount so a mistyped count cannot make the grid or the field slots
// take all memory; a count below 1 stays as it is (no data column).
inline constexpr int32_t kMaxFieldCount = 256;
int32_t FieldCount(std::string_view text);

class TextScan;

// The record framing that the preview and the exports share: a record ends
// at the stop marker, else at the next start marker, searched from after its
// start, else at the end of the line (len + 1); the next record begins at
// the start marker, else at the stop marker that ended the record, searched
// from that end (*markerLen its length), else there is none (0).
int32_t RecordEnd(TextScan& line, int32_t p, const std::string& start, const std::string& stop);
int32_t NextRecordStart(TextScan& line, int32_t e, const std::string& start, const std::string& stop,
                        int32_t* markerLen);

// What a line's splitting reads once per call.
struct SplitSettings {
  std::string Start;        // record start marker, trimmed; "" = none
  std::string Stop;         // record stop marker, trimmed; "" = none
  std::string Separator;    // field separator, trimmed; "" = none
  int32_t Columns = 0;      // n: field slots 0 .. n
  std::string FilterValue;  // trimmed filter popup text
};

// The export's side of one line's splitting: the choices, read anew for
// every record (the save column for every column tested), the value output,
// the progress and the yields.
class SplitTarget {
 public:
  virtual ~SplitTarget() = default;
  virtual bool MeasurementMode() = 0;
  virtual bool NoFilter() = 0;         // the filter popup reads "Kein"
  virtual int32_t FilterColumn() = 0;  // a field slot; outside 0 .. n it reads as empty
  virtual int32_t SaveColumn() = 0;
  virtual bool AllColumns() = 0;       // the save popup reads "Alle(Office-Text)"
  virtual void WriteValue(float value) = 0;
  virtual void RecordDone(int32_t e) = 0;      // after every record, e its end position
  virtual void LineCounted(int32_t len) = 0;  // the line was processed (not for an empty line or one without its start marker)
  virtual void Pass() = 0;                     // end of a loop pass: yield
};

// One line in, its office text out (records each ended by CR LF; in
// measurement mode the accepted records' values go to WriteValue instead).
std::string SplitLine(std::string_view line, const SplitSettings& settings, SplitTarget& target);

}  // namespace fileformer
