/*
 * Reads the window's split choices into settings and finds where records begin and end in a text.
 * A caller walks a TextScan by passing a start position to RecordEnd, then that end to
 * NextRecordStart, until the latter returns 0. SplitLine instead handles one line alone, with a
 * result and field slots of its own.
 */
#include "fileformer/Split.h"

#include <algorithm>
#include <vector>

#include "fileformer/SplitRecords.h"
#include "fileformer/TextScan.h"
#include "fileformer/Transform.h"

namespace fileformer {

int32_t FieldCount(std::string_view text) { return std::min(fw::CInt(fw::Val(text)), kMaxFieldCount); }

bool FieldCountAccepted(std::string_view text) {
  const int32_t n = fw::CInt(fw::Val(text));
  return n >= 1 && n <= kMaxFieldCount;
}

void ReadChoices(SplitSettings& set, int32_t filterColumn, const std::string& filterText, int32_t saveColumn,
                 const std::string& saveText) {
  set.NoFilter = filterText == "Kein" || filterColumn < 0;
  set.FilterColumn = filterColumn;
  set.FilterValue = fw::Trim(filterText);
  set.SaveColumn = saveColumn;
  set.AllColumns = saveText == "Alle(Office-Text)";
}

int32_t RecordEnd(TextScan& line, int32_t p, const std::string& start, const std::string& stop) {
  int32_t e = 0;
  if (!stop.empty()) {
    e = line.InStr(p + 1, stop);
  } else if (!start.empty()) {
    // The search begins after p so that the marker at p cannot end its own record: with start "#"
    // in "#a#b", p = 1 gives 3 and p = 3 gives 5, one past the end.
    e = line.InStr(p + 1, start);
  }
  return e == 0 ? line.Len() + 1 : e;
}

int32_t NextRecordStart(TextScan& line, int32_t e, const std::string& start, const std::string& stop,
                        int32_t* markerLen) {
  const std::string& marker = !start.empty() ? start : stop;
  if (marker.empty()) return 0;
  *markerLen = fw::Len(marker);
  return line.InStr(e, marker);
}

std::string SplitLine(std::string_view s, const SplitSettings& set, SplitTarget& target) {
  std::string r;
  std::vector<std::string_view> slots;
  SplitRecords(s, set, target, r, slots);
  return r;
}

}  // namespace fileformer
