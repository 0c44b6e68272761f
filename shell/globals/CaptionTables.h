#pragma once
// The serial, language and caption tables as data, for InitComArrays and for
// InitializeGlobals, which empties them again.
#include <array>
#include <span>

#include "shell/globals/Module1.h"

namespace Module1 {

// One caption table and its texts: German, English, French, Spanish.
struct CaptionTableDef {
  List<String>* table;
  std::array<const char*, 4> texts;
};

std::span<const CaptionTableDef> CaptionTableDefs();
void ClearCaptionTables();

}  // namespace Module1
