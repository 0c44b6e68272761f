#include "shell/FileTypes.h"

namespace FileTypes {

void Initialize() {
  pAny = fw::FileType{"any", "", "????", "????"};
  fw::RegisterFileType(pAny);
  pTextPlain = fw::FileType{"text/plain", "", "", ""};
  fw::RegisterFileType(pTextPlain);
}

}  // namespace FileTypes
