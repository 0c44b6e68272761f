#pragma once
// The meter's text dump: a "DUX2" line, start date and time, an optional
// series marker ("NEU"/"ADD"), value lines such as "12.5 nT", "ADD" lines
// between series and "ENDE" with the stop date and time. The parser turns the
// lines after the marker line into stamps, unit, values and series marks;
// plain logic, testable without a window. The evaluation window writes the
// result as a measurement file (ZEM2_Auswerten::ConvertDump).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class TextInputStream;
}

namespace evaluation {

// A stamp the dump did not supply.
inline constexpr std::string_view kNoStamp = "Kein    ";
// The header reader takes eight characters of each stamp.
inline constexpr int32_t kStampChars = 8;

// Where the parser gets its lines: past the end ReadLine gives "".
class DumpLines {
 public:
  virtual ~DumpLines() = default;
  virtual std::string ReadLine() = 0;
  virtual bool EndOfFile() = 0;
};

// The lines of an open text stream. A line longer than the text probe's
// bound (kTextProbeBytes) is no value line and comes as "", passed over
// without being held, so a dump without line ends cannot fill the memory.
class StreamLines : public DumpLines {
 public:
  explicit StreamLines(fw::TextInputStream& stream) : stream_(&stream) {}
  std::string ReadLine() override;
  bool EndOfFile() override;

 private:
  fw::TextInputStream* stream_;
};

// The lines of a list (tests, and texts already in memory).
class ListLines : public DumpLines {
 public:
  explicit ListLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::string ReadLine() override { return next_ < lines_.size() ? lines_[next_++] : std::string(); }
  bool EndOfFile() override { return next_ >= lines_.size(); }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

struct DumpContent {
  // Whole dump lines, "Kein    " where the dump gave none.
  std::string StartDate{kNoStamp}, StartTime{kNoStamp};
  std::string StopDate{kNoStamp}, StopTime{kNoStamp};
  std::string Unit;  // "nT" or "µT"
  std::vector<float> Values;
  // The value index of each series position entry, in the order recorded:
  // 0 for the first value, then for every "ADD" line the index of the last
  // value before it.
  std::vector<int64_t> Marks;
  // More values than the limit: parsing stopped, the dump can't be stored.
  bool TooManyValues = false;
};

// Parses the lines that follow the marker line. The unit is the first
// non-empty value line's ("µT" when there is none), never one held from an
// earlier file. yield runs at the end of every pass of the value loop.
DumpContent ParseDump(DumpLines& lines, int64_t maxValues, const std::function<void()>& yield = {});

// The measurement file beside the dump: its path without the last three
// characters, then "vek". "" when there is none: the result would be the
// dump itself (its name ends in "vek"), or the name is too short to lose
// three characters without reaching into the folder.
std::string DumpOutputPath(std::string_view dumpPath);

// A stamp as the header carries it: the line trimmed, then cut or padded
// with blanks to eight characters, the width the header reader takes; so a
// long dump line cannot push the other stamps and the unit out of the
// header's 59 bytes, and a short one cannot shift the parts behind it.
std::string HeaderStamp(std::string_view stamp);

// The header of the measurement file a dump gives, and its four stamps as
// the header carries them.
struct DumpHeader {
  std::string StartDate, StartTime, StopDate, StopTime;
  std::string Text;
};
// Each stamp as HeaderStamp makes it. Where a stamp's characters take more
// than a byte each ("1.Mär.26" is nine bytes), the header could outgrow its
// 59 bytes and lose its unit; then stamps are cut before their last such
// character and filled up with blanks again, the stop time first, until the
// header fits. So "Einheit:" and the unit always stay, and the reader's eight
// characters after each marker are still exactly the stamp (a duration part
// that is cut away reads as blank: no duration rather than a wrong one).
DumpHeader HeaderOfDump(const DumpContent& content);

}  // namespace evaluation
