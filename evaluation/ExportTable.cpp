#include "evaluation/ExportTable.h"

#include <algorithm>
#include <span>

#include "acquisition/Messfile.h"
#include "platform/fw.h"

namespace evaluation {

int32_t ExportValueCount(int32_t start, int32_t stop) {
  constexpr double kBytes = acquisition::kValueBytes;
  const int32_t n = fw::CInt((static_cast<double>(stop) - start + kBytes) / kBytes);
  return std::max(n, 0);
}

size_t ExportLineCount(const ExportTable& table) {
  size_t lines = 0;
  for (const auto& series : table) lines = std::max(lines, series.size());
  return lines;
}

namespace {

const fw::FormatMask& CellMask() {
  static const fw::FormatMask mask("-#.##");
  return mask;
}

}  // namespace

void AppendExportCells(const ExportTable& table, size_t r, size_t first, size_t last, std::string& line) {
  const fw::FormatMask& mask = CellMask();
  for (size_t j = first; j < last; ++j) {
    const std::vector<float>& series = table[j];
    mask.AppendTo(r < series.size() ? series[r] : 0.0f, line);
    line += ';';
  }
}

void AppendExportLine(const ExportTable& table, size_t r, std::string& line, const std::function<void()>& afterCell) {
  for (size_t j = 0; j < table.size(); ++j) {
    AppendExportCells(table, r, j, j + 1, line);
    if (afterCell) afterCell();
  }
}

std::string ExportLine(const ExportTable& table, size_t r, const std::function<void()>& afterCell) {
  std::string line;
  AppendExportLine(table, r, line, afterCell);
  return line;
}

std::string ExportText(const ExportTable& table) {
  std::string text;
  const size_t lines = ExportLineCount(table);
  for (size_t r = 0; r < lines; ++r) {
    AppendExportLine(table, r, text);
    text += "\r\n";
  }
  return text;
}

ExportWriter::ExportWriter(const ExportTable& table, fw::TextOutputStream& out)
    : table_(table), out_(out), lines_(ExportLineCount(table)), full_(lines_) {
  for (const auto& series : table) {
    full_ = std::min(full_, series.size());
    columns_.push_back(series.data());
  }
}

// A cell the short way does not write: through a text of its own.
bool ExportWriter::WriteLong(float v) {
  scratch_.clear();
  CellMask().AppendTo(v, scratch_);
  scratch_ += ';';
  return out_.Write(scratch_);
}

namespace {

// Whole lines r .. r + n - 1 of columns that all hold them, every cell the
// short way, at p (room for n lines); answers the end, with n lowered to the
// lines written when a cell needs the long way.
template <size_t kSeries>
char* WriteWholeLines(const fw::FormatMask& mask, const float* const* columns, size_t series, size_t r, size_t& n,
                      char* p) {
  if constexpr (kSeries > 0) series = kSeries;  // a loop the compiler unrolls
  for (size_t line = 0; line < n; ++line) {
    char* o = p;
    for (size_t j = 0; j < series; ++j) {
      char* e = mask.WriteShort(columns[j][r + line], o);
      if (!e) {
        n = line;
        return p;
      }
      *e = ';';
      o = e + 1;
    }
    o[0] = '\r';
    o[1] = '\n';
    p = o + 2;
  }
  return p;
}

}  // namespace

bool ExportWriter::Write(size_t first, size_t last) {
  const fw::FormatMask& mask = CellMask();
  const size_t series = table_.size();
  const size_t width = series + 1;  // steps per line
  const size_t lineRoom = series * (fw::FormatMask::kShortText + 1) + 2;
  size_t r = first / width, c = first % width;
  std::span<char> room;
  char* p = nullptr;
  char* end = nullptr;
  for (size_t k = first; k < last;) {
    if (static_cast<size_t>(end - p) < lineRoom) {
      if (p) out_.Commit(static_cast<size_t>(p - room.data()));
      room = out_.Room(lineRoom);
      if (room.empty()) return false;
      p = room.data();
      end = p + room.size();
    }
    if (c == 0 && r < full_ && last - k >= width) {
      // Whole lines with every value there, the common case.
      const size_t wanted = std::min({(last - k) / width, full_ - r, static_cast<size_t>(end - p) / lineRoom});
      size_t n = wanted;
      switch (series) {
        case 1: p = WriteWholeLines<1>(mask, columns_.data(), series, r, n, p); break;
        case 2: p = WriteWholeLines<2>(mask, columns_.data(), series, r, n, p); break;
        case 4: p = WriteWholeLines<4>(mask, columns_.data(), series, r, n, p); break;
        default: p = WriteWholeLines<0>(mask, columns_.data(), series, r, n, p); break;
      }
      r += n;
      k += n * width;
      if (n == wanted) continue;  // otherwise line r goes cell by cell
    }
    if (c == series) {
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
    } else if (char* e = mask.WriteShort(Value(c, r), p)) {
      *e = ';';
      p = e + 1;
    } else {
      out_.Commit(static_cast<size_t>(p - room.data()));
      if (!WriteLong(Value(c, r))) return false;
      p = end = nullptr;  // the room is asked for again
    }
    ++k;
    if (++c == width) {
      c = 0;
      ++r;
    }
  }
  if (p) out_.Commit(static_cast<size_t>(p - room.data()));
  return !out_.WriteError();
}

}  // namespace evaluation
