/*
 * Sets up the shared file types and the dialog texts; each type is filled before it is registered,
 * and the texts given here are German whatever SprachID holds.
 */
#include "shell/FileTypes.h"

namespace FileTypes {

void Initialize() {
  pAny = fw::FileType{"any", "", "????", "????"};
  fw::RegisterFileType(pAny);
  pTextPlain = fw::FileType{"text/plain", "", "", ""};
  fw::RegisterFileType(pTextPlain);
  fw::SetDialogTexts({.openTitle = "Öffnen",
                      .saveTitle = "Sichern",
                      .textFiles = "Textdateien",
                      .allFiles = "Alle Dateien",
                      .messageBoxTitle = "Vekplot",  // the program's name, not an empty title bar
                      .unexpectedError = "Unerwarteter Fehler: "});
}

}  // namespace FileTypes
