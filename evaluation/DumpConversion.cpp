#include "evaluation/DumpConversion.h"

#include "acquisition/Messfile.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "shell/globals/Module1.h"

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
    if (const std::string d = lines_.ReadLine(); IsDateLine(d)) c_.StartDatum = d;
    if (const std::string t = lines_.ReadLine(); IsTimeLine(t)) c_.StartMessung = t;

    // A series marker line comes before the first value line; without one
    // the line is the first value line itself. Either way the unit is the
    // first non-empty value line's, so the dump alone decides which lines
    // are values; while it is blank the unit waits for the next one.
    std::string first = lines_.ReadLine();
    if (Has(first, "NEU") || Has(first, "ADD")) first = lines_.ReadLine();
    if (!fw::Trim(first).empty()) c_.Einheit = acquisition::UnitNamedIn(first);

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
        if (const std::string d = lines_.ReadLine(); IsDateLine(d)) c_.StopDatum = d;
        if (const std::string t = lines_.ReadLine(); IsTimeLine(t)) c_.StopMessung = t;
      }
      Yield();
      if (lines_.EndOfFile()) break;
    }
    if (c_.Einheit.empty()) c_.Einheit = "µT";  // no value line at all
    return std::move(c_);
  }

 private:
  void Examine(std::string_view line) {
    if (Has(line, "ADD")) {
      // Ends the current series; before any value there is none to end.
      if (!c_.Values.empty()) c_.Marks.push_back(static_cast<int64_t>(c_.Values.size()) - 1);
      return;
    }
    if (c_.Einheit.empty()) {
      if (fw::Trim(line).empty()) return;
      c_.Einheit = acquisition::UnitNamedIn(line);
    }
    if (!Has(line, c_.Einheit)) return;
    if (const std::string v = ValueText(line); fw::IsNumeric(v)) Add(fw::Val(v));
  }

  void Add(double v) {
    // A number a float32 cannot hold (a garbled "1e300") is no value, as for
    // the meter's live lines: the file could only store it as an infinity.
    if (!fw::FitsInSingle(v)) return;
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

std::string StreamLines::ReadLine() { return stream_->ReadLine(); }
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
  std::string s = fw::Left(fw::Trim(stamp), kStempelZeichen);
  s.append(static_cast<size_t>(kStempelZeichen - fw::Len(s)), ' ');
  return s;
}

}  // namespace evaluation

namespace {

constexpr const char* kErstellFehler = "Fehler beim Erstellen der Bin-Datei.";

}  // namespace

bool ZEM2_Auswerten::KonvertiereDump(fw::TextInputStream& probe, const fw::FolderItem& dump) {
  const std::string outPath = evaluation::DumpOutputPath(dump.AbsolutePath());
  const fw::FolderItem out(outPath);
  // The same file under another name (a link to the dump, or another letter
  // case on a volume that ignores it) would be replaced while it is read.
  if (outPath.empty() || fw::SameFile(out, dump)) {
    fw::MsgBox(kErstellFehler);
    return false;
  }
  // Written under a temporary name and put in place only when finished, so
  // a failure leaves an older file of the name as it was.
  fw::PendingFile pending(out);
  std::unique_ptr<fw::BinaryStream> stream = pending.CreateBinaryFile();
  if (!stream) {
    fw::MsgBox(kErstellFehler);
    return false;
  }
  // The pending file removes its temporary file when the conversion ends
  // without committing it.
  const auto failed = [&] {
    if (stream) stream->Close();
    stream.reset();
    fw::MsgBox(kErstellFehler);
    return false;
  };

  acquisition::MessfileWriter writer(*stream);
  if (!writer.Start(acquisition::kConversionPlaceholder)) return failed();

  evaluation::StreamLines lines(probe);
  const evaluation::DumpContent c =
      evaluation::ParseDump(lines, acquisition::kMaxValues, [] { fw::Yield(); });
  if (c.TooManyValues || !writer.Append(c.Values)) return failed();

  fw::List<int32_t> entries;
  entries.Reset();
  for (int64_t mark : c.Marks)
    entries.AppendSpare(static_cast<int32_t>(acquisition::kValueAreaStart + 4 * mark));
  const std::string startDatum = evaluation::HeaderStamp(c.StartDatum);
  const std::string startMessung = evaluation::HeaderStamp(c.StartMessung);
  const std::string stopDatum = evaluation::HeaderStamp(c.StopDatum);
  const std::string stopMessung = evaluation::HeaderStamp(c.StopMessung);
  const std::string kopf = acquisition::HeaderText(startDatum, startMessung, stopDatum, stopMessung, c.Einheit);
  const std::span<const int32_t> recorded(entries.Items().data(), static_cast<size_t>(entries.UBound()));
  if (!writer.Finish(kopf, recorded) || !stream->Close()) return failed();
  stream.reset();
  if (!pending.Commit()) return failed();

  std::unique_ptr<fw::BinaryStream> readBack = out.OpenAsBinaryFile(false);
  if (!readBack) return failed();

  // Only a finished file changes the globals and the window.
  Module1::Start_Datum = startDatum;
  Module1::Start_Messung = startMessung;
  Module1::Stop_Datum = stopDatum;
  Module1::Stop_Messung = stopMessung;
  Module1::Mess_Einheit = c.Einheit;
  Module1::F_Kopf = kopf;
  Module1::MessreihenPos = std::move(entries);
  Messtream = std::move(readBack);
  return true;
}
