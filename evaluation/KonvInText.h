#pragma once
// The text export of the evaluation window: every series of the loaded file
// as one semicolon table, one line per value index, one column per series.
// The table building is plain logic; the thread reads and writes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/Messfile.h"
#include "platform/fw.h"

class ZEM2_Auswerten;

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

}  // namespace evaluation

// One run of the export, created anew for each press of "Text" with the
// window as its owner, so closing the window ends it. The chart refresh
// moves the window's stream and refills Module1::Messreihen every 500 ms,
// also while the export waits at a yield; so the export keeps its values in
// a table of its own and reads the stream in stretches that each set the
// position, read and put the position back with no yield in between.
class KonvInText : public fw::Thread {
 public:
  // series: the loaded file's series as the export counts them, and source
  // the window's stream of that file, both taken when the export starts.
  KonvInText(ZEM2_Auswerten& window, fw::BinaryStream* source, std::vector<acquisition::MessSeries> series);
  ~KonvInText() override;

  void Event_Run() override;

 private:
  ZEM2_Auswerten* window_;
  fw::BinaryStream* source_;
  std::vector<acquisition::MessSeries> series_;
};
