#pragma once
// The office text export: the "Office-Text" button ends a running capture and
// starts a Texttrans thread that writes, for every input line, the splitter's
// office text after the removal list and the replacement.
#include <string>

#include "platform/fw.h"

namespace fileformer {

// The filter column lies past the field slots of a record (the column count
// was lowered after the preview): the office export does not start then.
bool FilterColumnPastSlots(const std::string& columnCountText, int filterColumn);

}  // namespace fileformer

class Texttrans : public fw::Thread {
 public:
  explicit Texttrans(fw::Window* owner) : fw::Thread(owner) {}
  void Event_Run() override;
};
