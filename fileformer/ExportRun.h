#pragma once
// What the two export threads share: one export of either kind at a time,
// and the reading of the input file line by line.
#include <functional>
#include <memory>
#include <string>

#include "platform/fw.h"

class File_Checker;

namespace fileformer {

// Both exports work through the window's mode flag, its stream M and its
// progress fields, so a second export must not start while one runs.
bool ExportRunning(const File_Checker& w);
// Keeps the export's thread in w.ExportThread (until the next export replaces
// it) and starts it.
void StartExport(File_Checker& w, std::shared_ptr<fw::Thread> thread);

// The file chosen in the save dialog is the export's own input: writing it
// would destroy the text before it is read.
bool IsExportInput(const File_Checker& w, const fw::FolderItem& chosen);

// Reads the input file w.In_File_Name line by line: sets Save_laenge to its
// length, ist_vekplot_file to vekMode and Save_Status to 0, hands each line
// (without its line end) to perLine and yields after each; perLine answers
// false to stop early (a failed write). ist_vekplot_file is False again when
// this returns, also when the thread is ended in between. Answers false when
// the input is missing or cannot be opened (nothing read then).
bool ReadExportInput(File_Checker& w, bool vekMode, const std::function<bool(const std::string&)>& perLine);

}  // namespace fileformer
