/*
 * Sorts a candidate file into measurement, text dump or refusal, and publishes a checked file's
 * series table in Module1. The result of ProbeTextStart feeds DecideLoad, which weighs it against
 * the parsed content and changes nothing itself. TakeSeriesTable is the only function here that
 * writes shared state; the others compute their results from their arguments alone.
 */
#include "evaluation/Load.h"

#include <algorithm>

#include "shell/globals/Module1.h"

namespace evaluation {

bool IsDumpMarker(std::string_view line) { return fw::InStr(fw::Trim(line), "DUX2") > 0; }

TextProbe ProbeTextStart(std::string_view head, bool whole) {
  using Finding = TextProbe::Finding;
  TextProbe probe;
  if (head.empty()) return probe;
  size_t at = 0;
  while (at < head.size()) {
    const size_t end = head.find_first_of("\r\n", at);
    // A line whose end lies beyond the bound can't be judged.
    if (end == std::string_view::npos && !whole) break;
    const size_t stop = end == std::string_view::npos ? head.size() : end;
    ++probe.Lines;
    if (!fw::Trim(head.substr(at, stop - at)).empty()) {
      probe.Result = IsDumpMarker(head.substr(at, stop - at)) ? Finding::Dump : Finding::NotDump;
      return probe;
    }
    at = stop + 1;
    // CR LF counts as one line end: "\r\nDUX2\n" gives Lines = 2, not 3.
    if (end != std::string_view::npos && head[end] == '\r' && at < head.size() && head[at] == '\n') ++at;
  }
  // Blank lines up to the bound of a partial head prove nothing about what follows, so that case
  // is NotDump.
  probe.Result = at >= head.size() && whole ? Finding::OnlyBlankLines : Finding::NotDump;
  return probe;
}

bool LooksLikeText(const acquisition::MessfileContent& content) {
  return content.Problem == acquisition::MessfileProblem::TextFile ||
         content.Problem == acquisition::MessfileProblem::TooShort;
}

bool MayBeDump(const acquisition::MessfileContent& content) {
  // A compact file is never taken as a dump, even if the probe found the marker.
  return !content.Ok() && content.Problem != acquisition::MessfileProblem::CompactFile;
}

LoadDecision DecideLoad(const acquisition::MessfileContent& content, const std::optional<TextProbe>& probe) {
  using Finding = TextProbe::Finding;
  if (MayBeDump(content) && probe) {
    if (probe->Result == Finding::Dump) return {LoadKind::Dump, ""};
    // Refused without a message, unlike the refusal below, which passes on the content's own.
    if (LooksLikeText(content) && (probe->Result == Finding::Empty || probe->Result == Finding::OnlyBlankLines))
      return {LoadKind::Refused, ""};
  }
  if (!content.Ok()) return {LoadKind::Refused, content.Message()};
  return {LoadKind::Measurement, ""};
}

int32_t TakeSeriesTable(const acquisition::MessfileContent& content) {
  const int32_t n = static_cast<int32_t>(content.Series.size());
  Module1::F_Kopf = content.Header;
  Module1::MessreihenAnz = n;
  // Redim takes the last index, so n - 1 makes n entries and no series leaves the table empty.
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

HeaderParts SplitHeader(std::string_view header) {
  HeaderParts k;
  k.Unit = acquisition::HeaderUnit(header);
  // InStr counts from 1: with "Start:" at position 1 the stamp begins at 7, just behind the
  // marker.
  k.StartDate = fw::Mid(header, fw::InStr(header, "Start:") + 6, 8);
  k.StartTime = fw::Mid(header, fw::InStr(header, "(") + 1, 8);
  k.StopDate = fw::Mid(header, fw::InStr(header, "Stop:") + 5, 8);
  k.StopTime = fw::Mid(header, fw::InStr(header, ")") + 1, 8);
  return k;
}

int32_t LoweredPageLength(int32_t messbuffDef, int32_t firstCount) {
  // A count of 0 or less leaves the setting alone; 500 with a first series of 120 becomes 120.
  return firstCount > 0 && firstCount < messbuffDef ? firstCount : messbuffDef;
}

int32_t PageLengthRow(int32_t messbuffDef, int32_t rows) {
  // Must precede the clamp, whose upper bound may not lie below its lower one.
  if (rows < 1) return -1;
  return std::clamp(messbuffDef, 1, rows) - 1;
}

}  // namespace evaluation
