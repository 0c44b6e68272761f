#pragma once
// The compact measurement file export: the "Vekplot" button starts a Vektrans
// thread that runs every input line through the removal list, the replacement
// and the splitter, which writes one float per accepted record.
#include <string>

#include "platform/fw.h"

namespace fileformer {

// The name the save dialog suggests: the input path without its last four
// characters (its extension), "_", the filter value, "_.vek". A "/" in the
// filter value would make a folder of it, so it becomes "_".
std::string VekSuggestedName(const std::string& inFileName, const std::string& filterText);

}  // namespace fileformer

class Vektrans : public fw::Thread {
 public:
  explicit Vektrans(fw::Window* owner) : fw::Thread(owner) {}
  void Event_Run() override;
};
