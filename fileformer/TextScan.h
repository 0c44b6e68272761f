#pragma once
// Positional reading of one text by the runtime's rules (positions count
// characters from 1, as fw::InStr and fw::Mid count them), with the character
// to byte mapping remembered between calls, so a scan that moves forward
// through a long text costs time in proportion to its length instead of
// walking from the start at every call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fileformer {

class TextScan {
 public:
  // The text must outlive the scan.
  explicit TextScan(std::string_view text);
  std::string_view Text() const { return text_; }
  int32_t Len() const { return len_; }
  // As fw::InStr(start, text, find) and fw::Mid(text, start, count).
  int32_t InStr(int32_t start, std::string_view find);
  std::string Mid(int32_t start, int32_t count = INT32_MAX);

 private:
  struct Mark {
    int32_t pos;  // the character that begins at byte
    size_t byte;
  };
  // Byte offset of character pos (the text's size past its end).
  size_t Seek(int32_t pos);

  std::string_view text_;
  int32_t len_;
  // Two marks, lo_ <= hi_: a scan that steps back a little (to the start of
  // the piece it has just searched through) finds lo_ behind it.
  Mark lo_{1, 0}, hi_{1, 0};
};

}  // namespace fileformer
