#include "evaluation/ExportTable.h"

#include <algorithm>

#include "platform/fw.h"

namespace evaluation {

int32_t ExportValueCount(int32_t start, int32_t stop) {
  const int32_t n = fw::CInt((static_cast<double>(stop) - start + 4) / 4);
  return std::max(n, 0);
}

size_t ExportLineCount(const ExportTable& table) {
  size_t lines = 0;
  for (const auto& series : table) lines = std::max(lines, series.size());
  return lines;
}

void AppendExportCells(const ExportTable& table, size_t r, size_t first, size_t last, std::string& line) {
  static const fw::FormatMask mask("-#.##");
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

}  // namespace evaluation
