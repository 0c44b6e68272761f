#pragma once
// The File Former's text file loading: the preview text built from the
// beginning of a text file.
#include <functional>
#include <string>

#include "platform/fw.h"

namespace fileformer {

// The longest preview text taken from a file, in characters.
constexpr int32_t kPreviewChars = 10000;

// The preview text of a text stream: each line trimmed and ended by CR LF, at
// most 10001 lines, cut to kPreviewChars characters (a cut may fall inside a
// line or its line end). eachLine runs after every line read (the caller
// yields there). Reading stops early once the text is long enough for the cut,
// which gives the same text.
std::string ReadPreviewText(fw::TextInputStream& in, const std::function<void()>& eachLine = {});

// Files the load does not read as text: missing ones, anything but a regular
// file (a folder, or a pipe or device whose opening could block), and binary
// files (a NUL byte near the start).
bool NotATextFile(const fw::FolderItem& file);

}  // namespace fileformer
