#pragma once
// The file types that dialogs and file creation name by their text.
#include "platform/fw.h"

namespace FileTypes {

inline fw::FileType pAny;        // "any": measurement files
inline fw::FileType pTextPlain;  // "text/plain": the File Former's text files

// Fills both types and registers them, "any" first, and hands the dialogs
// their German titles and filter names.
void Initialize();

}  // namespace FileTypes
