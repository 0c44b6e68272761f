#include "shell/globals/Module1.h"

namespace Module1 {

void PutInLog(const String& text) {
  const String crlf = fw::Chr(13) + fw::Chr(10);
  const String entry = fw::Date::Now().LogText() + "  -  " + text + crlf;

  const fw::FolderItem file = fw::GetFolderItem(logfile);
  String content;
  if (file.Exists()) {
    String old;
    if (!fw::ReadWholeFile(file, old)) {
      // Rewriting now would replace the whole log by this one entry; the old
      // entries are worth more than the new one, so the entry is dropped.
      fw::MsgBox("Fehler! Log-Datei konnte nicht erstellt werden!");
      return;
    }
    content = entry + old;
  } else {
    content = crlf + entry;
  }
  // One line-writing call: the content and one more line end. Written beside
  // the log and renamed over it, so a crash or a full disk keeps the old log.
  // One that cannot be written (a full disk) is said once a start, not at
  // every entry.
  if (!fw::ReplaceFileAtomically(file, content + crlf))
    SayOnce(LogWriteFailureSaid, "Fehler! Log-Datei konnte nicht geschrieben werden!");
}

}  // namespace Module1
