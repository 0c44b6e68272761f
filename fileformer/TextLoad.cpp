/*
 * Screens a file by its type and first bytes, and builds bounded preview text from an already
 * opened stream.
 */
#include "fileformer/TextLoad.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fileformer {

namespace {
constexpr int32_t kMaxLinesIndex = 10000;  // lines are read while their count is at most this
constexpr size_t kBinaryProbe = 8192;
}  // namespace

std::string ReadPreviewText(fw::TextInputStream& in, const std::function<void()>& eachLine) {
  std::string s;
  int32_t chars = 0;
  int32_t i = 0;
  while (!in.EndOfFile() && i <= kMaxLinesIndex && chars < kPreviewChars) {
    const std::string line = fw::Trim(in.ReadLine());
    s += line;
    s += "\r\n";
    chars += fw::Len(line) + 2;
    ++i;
    if (eachLine) eachLine();
  }
  // The count includes both line end characters, as s does: 9990 characters plus a line of 20 make
  // 10012, and the cut drops 12.
  return chars >= kPreviewChars ? fw::Left(s, kPreviewChars) : s;
}

bool NotATextFile(const fw::FolderItem& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file.AbsolutePath(), ec) || ec) return true;
  auto stream = file.OpenAsBinaryFile(false);
  if (!stream) return true;
  char probe[kBinaryProbe];
  const size_t n = stream->ReadBytes(probe, sizeof probe);
  stream->Close();
  // A read of no bytes finds no NUL, so an empty file counts as text.
  return std::memchr(probe, '\0', n) != nullptr;
}

}  // namespace fileformer
