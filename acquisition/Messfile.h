#pragma once
// The measurement file (.vek): the one place that knows its layout. The
// measurement run and the dump conversion write it with MessfileWriter; the
// evaluation's load checks it with ReadMessfile; the chart's page sources of
// both windows, the evaluation's series statistics and its text export read
// values with ReadValues. (The File Former's compact file is a layout of its
// own, in fileformer/CompactFile.h.)
//
//   0          float32  data end offset E (0.0 / 1000.0 while being written)
//   4          uint8    header length L (0..59), then L bytes of header text
//   5 + L      bytes    filler "0" up to offset 63
//   64 .. E-4  float32  the values of all series, back to back
//   E          float32  series count N
//   E + 4      float32  N table entries: entry 0 the first value of series 0,
//                       entry k >= 1 the last value of series k - 1
//
// Every float32 is little-endian, as fw::BinaryStream reads and writes it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/files.h"

namespace acquisition {

inline constexpr int64_t kHeaderOffset = 4;
inline constexpr int64_t kHeaderBlockBytes = 60;  // length byte, text, filler
inline constexpr int32_t kMaxHeaderBytes = 59;
inline constexpr int64_t kValueAreaStart = 64;
inline constexpr char kHeaderFiller = '0';

// --- value offsets: every value is one float32

inline constexpr int64_t kValueBytes = 4;

// The byte offset of value index of a stretch of values whose value 0 lies
// at byte first.
constexpr int64_t ValueOffset(int64_t first, int64_t index) { return first + kValueBytes * index; }
// The whole values from byte first up to byte end (end itself not included);
// 0 when end lies at or before first.
constexpr int64_t ValuesBefore(int64_t first, int64_t end) { return end <= first ? 0 : (end - first) / kValueBytes; }
// The values from byte first through the value at byte last, both included;
// 0 when last lies before first.
constexpr int64_t ValuesThrough(int64_t first, int64_t last) {
  return last < first ? 0 : (last - first) / kValueBytes + 1;
}
// The file position of the value at byte offset: the file counted in values
// from its start, so the first value (byte 64) is at position 16.
constexpr int64_t FilePosition(int64_t offset) { return offset / kValueBytes; }

// --- limits and placeholders

// The last value count at which every offset is still exact in float32:
// E = 64 + 4 * 16,777,200 = 67,108,864 = 2^26.
inline constexpr int64_t kMaxValues = 16777200;
inline constexpr int64_t kMaxDataEnd = ValueOffset(kValueAreaStart, kMaxValues);
// A count stored as float32 is exact up to 2^24.
inline constexpr int64_t kMaxSeriesCount = 16777216;
// What offset 0 holds until the file is finished.
inline constexpr float kRunPlaceholder = 0.0f;
inline constexpr float kConversionPlaceholder = 1000.0f;

// --- header text

// "MM-DD-YY" (month first; YY the third and fourth characters of the year)
// and "HH:MM:SS", as a measurement run stamps its start and stop.
std::string DateText(const fw::Date& d);
std::string TimeText(const fw::Date& d);

// The longest leading part of whole characters that fits in 59 bytes.
std::string CutHeaderText(std::string_view text);

// "Start:" date "(" time "; " "Stop:" date ")" time ";" "Einheit:" unit, cut
// to what the file can store, so the text equals what a reader gets back.
std::string HeaderText(std::string_view startDate, std::string_view startTime, std::string_view stopDate,
                       std::string_view stopTime, std::string_view unit);

// The unit a text names: "nT" when it holds "nT" anywhere, otherwise "µT".
std::string UnitNamedIn(std::string_view text);

// The unit of a stored header text: named by the text after "Einheit:" when
// the header holds that marker (so a stamp can't pass for the unit),
// otherwise by the whole text.
std::string HeaderUnit(std::string_view header);

// --- writing

// Writes one measurement file on a stream the caller owns (the window keeps
// it, since the chart reads pages through the same stream): a run's file
// grows in place (fw::CreateGrowingBinaryFile), a conversion's is put in
// place when finished (fw::PendingFile). Values go to the data end whatever
// position a reader left behind.
class MessfileWriter {
 public:
  explicit MessfileWriter(fw::BinaryStream& stream) : stream_(&stream) {}

  // Offset 0 = placeholder, then the placeholder header (length byte 59 and
  // 59 × "0"); the data end is then 64. False when the writes failed.
  bool Start(float placeholder = kRunPlaceholder);

  // Appends one value at the data end. False once the file holds kMaxValues
  // (nothing is written then; the caller decides how to go on), after
  // Finish, or when a write to the file has failed.
  bool Append(float value);
  // Appends as many values as still fit; true when all of them did and
  // nothing failed.
  bool Append(std::span<const float> values);

  bool Full() const { return count_ >= kMaxValues; }
  int64_t ValueCount() const { return count_; }
  int64_t DataEnd() const { return ValueOffset(kValueAreaStart, count_); }
  bool WriteError() const { return stream_->WriteError(); }

  // N and the entries at E, flushed; only then E at offset 0 and the header
  // text at offset 4 (cut to 59 bytes; the filler behind a shorter text
  // stays), flushed. A table that fails to reach the disk leaves offset 0
  // untouched. The one-entry form is a measurement run's table {64}. False
  // when any write of the file failed. The caller closes the stream.
  bool Finish(std::string_view headerText, std::span<const int32_t> entries);
  bool Finish(std::string_view headerText);

 private:
  fw::BinaryStream* stream_;
  int64_t count_ = 0;
  bool finished_ = false;
};

// --- reading

enum class MessfileProblem {
  None,
  TooShort,              // fewer than 64 bytes
  TextFile,              // a text, not a binary measurement file
  CompactFile,           // the File Former's compact layout (1.0 at offset 4)
  UnfinishedConversion,  // 1000.0 at offset 0: a dump conversion that never ended
  NotMeasurementFile,    // 0.0 at offset 0 without the placeholder header
  DataEndNotNumber,      // NaN or infinite at offset 0
  DataEndInvalid,        // not a whole multiple of 4 in 64 .. 67,108,864
  DataEndPastFile,       // no room for the series count behind E
  HeaderInvalid,         // header length byte above 59
  SeriesCountInvalid,    // N NaN, infinite, negative, not whole or above 2^24
  LengthMismatch,        // the file is not exactly E + 4 + 4N bytes long
  EntryInvalid,          // an entry not a whole multiple of 4 in 64 .. E
  SeriesPastDataEnd,     // a series whose last value would lie at or past E
  ReadError,             // the stream did not give the bytes it claims to hold
};

// A German sentence for the user, naming the reason.
const char* ProblemText(MessfileProblem problem);

// One measurement series as byte offsets of its first and last value (the
// last inclusive). Count is (Stop - Start) / 4 + 1, and 0 when Start lies
// beyond Stop; a well-formed empty series has Stop = Start - 4.
struct MessSeries {
  int32_t Start = 0;
  int32_t Stop = 0;
  int32_t Count = 0;
  bool operator==(const MessSeries&) const = default;
};

struct MessfileContent {
  MessfileProblem Problem = MessfileProblem::None;
  bool Ok() const { return Problem == MessfileProblem::None; }
  const char* Message() const { return ProblemText(Problem); }

  // False for the file of a run that was never stopped (0.0 at offset 0): it
  // has no table, and its whole values from 64 on are given as one series
  // so that they stay recoverable; a load that keeps to the stored table
  // shows no series for it.
  bool Finished = false;
  float StoredDataEnd = 0.0f;  // the float at offset 0 as stored
  int64_t DataEnd = 0;         // E; for an unfinished file the end of its whole values
  std::string Header;          // the header text as stored (F_Kopf)
  std::vector<MessSeries> Series;
  int32_t MaxCount = 0;  // the largest series count
};

// Reads and checks the layout: data end, header, table and every series,
// before anything is trusted. Reads nothing outside the file and allocates
// no more than the file holds. The stream's position is put back.
MessfileContent ReadMessfile(fw::BinaryStream& stream);

// count values from byte offset first into out (little-endian float32, read
// in one piece). False, with out empty, when the range is not wholly inside
// the file. The stream's position is put back, so a run can go on appending.
bool ReadValues(fw::BinaryStream& stream, int64_t first, int64_t count, std::vector<float>& out);
// The same into room for count values (left unspecified on failure).
bool ReadValues(fw::BinaryStream& stream, int64_t first, int64_t count, float* out);
bool ReadSeries(fw::BinaryStream& stream, const MessSeries& series, std::vector<float>& out);

}  // namespace acquisition
