#include "evaluation/DumpConversion.h"

#include "acquisition/Messfile.h"
#include "evaluation/Load.h"
#include "platform/fw.h"

namespace evaluation {

namespace {

bool Has(std::string_view line, std::string_view part) { return fw::InStr(line, part) > 0; }

bool IsDateLine(std::string_view line) { return Has(line, ".") || Has(line, "-"); }
bool IsTimeLine(std::string_view line) { return Has(line, ":"); }

// A value line ends in " nT" or " µT": the number is the rest.
std::string ValueText(std::string_view line) { return fw::Trim(fw::Mid(line, 1, fw::Len(line) - 3)); }

class Parser {
 public:
  Parser(DumpLines& lines, int64_t maxValues, const std::function<void()>& yield)
      : lines_(lines), maxValues_(maxValues), yield_(yield) {}

  DumpContent Run() {
    if (const std::string d = lines_.ReadLine(); IsDateLine(d)) c_.StartDate = d;
    if (const std::string t = lines_.ReadLine(); IsTimeLine(t)) c_.StartTime = t;

    // A series marker line comes before the first value line; without one
    // the line is the first value line itself. Either way the unit is the
    // first non-empty value line's, so the dump alone decides which lines
    // are values; while it is blank the unit waits for the next one.
    std::string first = lines_.ReadLine();
    if (Has(first, "NEU") || Has(first, "ADD")) first = lines_.ReadLine();
    if (!fw::Trim(first).empty()) c_.Unit = acquisition::UnitNamedIn(first);

    // The first value line is only cut, never tested for the unit.
    if (const std::string v = ValueText(first); fw::IsNumeric(v)) Add(fw::Val(v));

    while (!c_.TooManyValues) {
      // The line that begins a pass is taken as it stands and never as "ENDE".
      std::string line = lines_.ReadLine();
      for (;;) {
        Examine(line);
        line = fw::Trim(lines_.ReadLine());
        Yield();
        if (c_.TooManyValues || line == "ENDE") break;
        if (lines_.EndOfFile()) {
          Examine(line);
          break;
        }
      }
      if (c_.TooManyValues) break;
      if (Has(line, "ENDE")) {
        if (const std::string d = lines_.ReadLine(); IsDateLine(d)) c_.StopDate = d;
        if (const std::string t = lines_.ReadLine(); IsTimeLine(t)) c_.StopTime = t;
      }
      Yield();
      if (lines_.EndOfFile()) break;
    }
    if (c_.Unit.empty()) c_.Unit = "µT";  // no value line at all
    return std::move(c_);
  }

 private:
  void Examine(std::string_view line) {
    if (Has(line, "ADD")) {
      // Ends the current series; before any value there is none to end.
      if (!c_.Values.empty()) c_.Marks.push_back(static_cast<int64_t>(c_.Values.size()) - 1);
      return;
    }
    if (c_.Unit.empty()) {
      if (fw::Trim(line).empty()) return;
      c_.Unit = acquisition::UnitNamedIn(line);
    }
    if (!Has(line, c_.Unit)) return;
    if (const std::string v = ValueText(line); fw::IsNumeric(v)) Add(fw::Val(v));
  }

  void Add(double v) {
    // Stored as the float it rounds to: a number beyond the float range
    // ("1e300") becomes an infinity, as the File Former stores it; the
    // statistics and the text export show infinities as they are.
    if (static_cast<int64_t>(c_.Values.size()) >= maxValues_) {
      c_.TooManyValues = true;
      return;
    }
    // The first series begins with the first value the dump gives.
    if (c_.Values.empty()) c_.Marks.push_back(0);
    c_.Values.push_back(static_cast<float>(v));
  }

  void Yield() {
    if (yield_) yield_();
  }

  DumpLines& lines_;
  int64_t maxValues_;
  const std::function<void()>& yield_;
  DumpContent c_;
};

}  // namespace

std::string StreamLines::ReadLine() {
  std::string_view line;
  return stream_->ReadLineWithin(static_cast<size_t>(kTextProbeBytes), &line) ? std::string(line) : std::string();
}
bool StreamLines::EndOfFile() { return stream_->EndOfFile(); }

DumpContent ParseDump(DumpLines& lines, int64_t maxValues, const std::function<void()>& yield) {
  return Parser(lines, maxValues, yield).Run();
}

std::string DumpOutputPath(std::string_view dumpPath) {
  const size_t slash = dumpPath.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? dumpPath : dumpPath.substr(slash + 1);
  if (fw::Len(name) < 3) return "";
  std::string out = fw::Left(dumpPath, fw::Len(dumpPath) - 3) + "vek";
  if (out == dumpPath) return "";
  return out;
}

std::string HeaderStamp(std::string_view stamp) {
  std::string s = fw::Left(fw::Trim(stamp), kStampChars);
  s.append(static_cast<size_t>(kStampChars - fw::Len(s)), ' ');
  return s;
}

namespace {

// Cuts a header stamp before its last character of more than one byte and
// fills it up with blanks again; false when it has no such character.
bool CutBeforeLastWideCharacter(std::string& stamp) {
  for (int32_t i = fw::Len(stamp); i >= 1; --i) {
    if (fw::Mid(stamp, i, 1).size() > 1) {
      stamp = HeaderStamp(fw::Left(stamp, i - 1));
      return true;
    }
  }
  return false;
}

}  // namespace

DumpHeader HeaderOfDump(const DumpContent& c) {
  DumpHeader h{HeaderStamp(c.StartDate), HeaderStamp(c.StartTime), HeaderStamp(c.StopDate), HeaderStamp(c.StopTime),
               ""};
  const size_t fixedBytes = acquisition::HeaderText("", "", "", "", c.Unit).size();
  const auto bytes = [&] {
    return fixedBytes + h.StartDate.size() + h.StartTime.size() + h.StopDate.size() + h.StopTime.size();
  };
  // From the header's end, as a text too long for the block was cut before,
  // but stamp by stamp and never into "Einheit:" and the unit.
  for (std::string* stamp : {&h.StopTime, &h.StopDate, &h.StartTime, &h.StartDate}) {
    while (bytes() > static_cast<size_t>(acquisition::kMaxHeaderBytes) && CutBeforeLastWideCharacter(*stamp)) continue;
  }
  h.Text = acquisition::HeaderText(h.StartDate, h.StartTime, h.StopDate, h.StopTime, c.Unit);
  return h;
}

}  // namespace evaluation
