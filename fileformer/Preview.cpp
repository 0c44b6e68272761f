#include "fileformer/Preview.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "fileformer/Split.h"
#include "fileformer/TextScan.h"

namespace fileformer {

namespace {

const char kCR[] = "\r";

// The rows of one line. R, the row counter, advances at the end of every
// line (the caller), after every row of separator mode and, when the line is
// the whole text but its last character, after every record: so rows carry
// the number of their line, except in a text of one line.
void LineRows(const std::string& lineText, int32_t textLen, const PreviewSettings& set, int32_t& R,
              PreviewTarget& target) {
  TextScan line(lineText);
  const int32_t ll = line.Len();
  const bool hasStart = !set.Start.empty(), hasStop = !set.Stop.empty(), hasSep = !set.Separator.empty();

  int32_t a = 1, lm = 0;
  if (hasStart) {
    a = line.InStr(1, set.Start);
    lm = fw::Len(set.Start);
    if (a == 0) return;
  }
  if (!hasStart && !hasStop && !hasSep) {
    target.AddRow(fw::Str(R + 1));
    target.SetCell(1, lineText);
    return;
  }
  do {
    const int32_t e2 = RecordEnd(line, a, set.Start, set.Stop);

    std::string record = fw::Trim(line.Mid(a + lm, e2 - a - lm));
    if (!record.empty()) {
      record = target.BlankCRs(record);
      if (!hasSep) {
        target.AddRow(fw::Str(R + 1));
        target.SetCell(1, record);
      } else {
        TextScan rec(record);
        const int32_t sepLen = fw::Len(set.Separator);  // the next field begins after the whole separator
        const bool fieldMode = hasStart || hasStop;
        if (fieldMode) target.AddRow(fw::Str(R + 1));
        int32_t f = 1, k = 0;
        for (;;) {
          const int32_t g = rec.InStr(f, set.Separator);
          if (g == 0) break;
          const std::string piece = fw::Trim(rec.Mid(f, g - f));
          if (fieldMode) {
            if (!piece.empty()) target.SetCell(k + 1, piece);
            f = g + sepLen;
            ++k;
            target.Pass();
            if (k >= set.Columns) break;
          } else {
            if (!piece.empty()) {
              target.AddRow(fw::Str(R + 1));
              target.SetCell(1, piece);
              ++R;
            }
            f = g + sepLen;
            target.Pass();
          }
        }
      }
    }

    a = NextRecordStart(line, e2, set.Start, set.Stop, &lm);
    if (ll == textLen - 1) ++R;
    target.Pass();
  } while (a != 0 && a <= ll - 1);
}

}  // namespace

void BuildPreviewRows(std::string_view text, const PreviewSettings& settings, PreviewTarget& target) {
  TextScan s(text);
  const int32_t len = s.Len();
  if (len == 0) return;
  int32_t p = 0, R = 0;
  do {
    // The last character of a text without a final CR belongs to no line.
    int32_t e = s.InStr(p + 1, kCR);
    if (e == 0) e = len;
    const int32_t from = p == 0 ? 1 : p;
    // From p on: a line after a CR LF begins with the LF (and the CR itself),
    // which the trimming removes.
    const std::string line = fw::Trim(s.Mid(from, e - from));
    if (!line.empty()) LineRows(line, len, settings, R, target);
    p = e + 1;
    ++R;
    target.LineDone(p, len);
    target.Pass();
  } while (p <= len - 1);
}

std::string ColumnHeading(int32_t j) { return "Spalte" + fw::Trim(fw::Str(j)); }

}  // namespace fileformer
