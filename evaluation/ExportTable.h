#pragma once
// The text export's table: every series of the loaded file as one semicolon
// table, one line per value index, one column per series. Plain logic; the
// export thread (KonvInText) reads and writes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fw {
class TextOutputStream;
}

namespace evaluation {

// The export's own table: the values of each series, in series order. Series
// may differ in length; a missing cell is 0.
using ExportTable = std::vector<std::vector<float>>;

// The number of values from first to last offset, both included; 0 for a
// series whose last offset lies before its first.
int32_t ExportValueCount(int32_t start, int32_t stop);
// Lines of the text: the value count of the longest series.
size_t ExportLineCount(const ExportTable& table);
// Line r: each series' value r with the mask "-#.##", followed by ";".
// afterCell runs after every cell (the thread yields there).
std::string ExportLine(const ExportTable& table, size_t r, const std::function<void()>& afterCell = {});
// Cells first .. last - 1 of line r appended to `line`.
void AppendExportCells(const ExportTable& table, size_t r, size_t first, size_t last, std::string& line);
// The same line appended to `line`, so one buffer serves every line.
void AppendExportLine(const ExportTable& table, size_t r, std::string& line,
                      const std::function<void()>& afterCell = {});
// The whole file as the export writes it: every line followed by CR LF.
std::string ExportText(const ExportTable& table);

// The same text formatted straight into a stream's buffer. The text is a row
// of steps, the ones the export thread yields after: each line's cells, one
// step each, then the line's end.
class ExportWriter {
 public:
  ExportWriter(const ExportTable& table, fw::TextOutputStream& out);
  size_t Steps() const { return lines_ * (table_.size() + 1); }
  // Steps first .. last - 1; false on a write error.
  bool Write(size_t first, size_t last);

 private:
  float Value(size_t j, size_t r) const { return r < table_[j].size() ? table_[j][r] : 0.0f; }
  bool WriteLong(float v);

  const ExportTable& table_;
  fw::TextOutputStream& out_;
  size_t lines_;
  size_t full_;  // lines below this have a value in every series
  std::vector<const float*> columns_;
  std::string scratch_;
};

}  // namespace evaluation
