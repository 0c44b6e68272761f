#pragma once
// The text export's thread of the evaluation window: reads every series of
// the loaded file and writes them as the semicolon table of ExportTable.h.
#include <vector>

#include "acquisition/Messfile.h"
#include "platform/fw.h"

class ZEM2_Auswerten;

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
