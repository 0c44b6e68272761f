/*
 * Translates character positions to byte offsets, then searches or copies from there. InStr and
 * Mid both go through Seek, which moves the shared marks, so even a read changes the object.
 */
#include "fileformer/TextScan.h"

#include "platform/runtime/text.h"

namespace fileformer {

TextScan::TextScan(std::string_view text) : text_(text), len_(fw::Len(text)) {}

size_t TextScan::Seek(int32_t pos) {
  if (pos < 1) pos = 1;
  if (pos > len_) return text_.size();
  const bool fromHi = pos >= hi_.pos;
  const Mark base = fromHi ? hi_ : (pos >= lo_.pos ? lo_ : Mark{1, 0});
  const Mark next{pos, base.byte + fw::Left(text_.substr(base.byte), pos - base.pos).size()};
  // A seek behind hi_ replaces only lo_, so hi_ keeps the furthest position reached and lo_ never
  // passes it.
  if (fromHi) {
    lo_ = hi_;
    hi_ = next;
  } else {
    lo_ = next;
  }
  return next.byte;
}

int32_t TextScan::InStr(int32_t start, std::string_view find) {
  if (find.empty()) return 0;
  if (start < 1) start = 1;
  const int32_t hit = fw::InStr(1, text_.substr(Seek(start)), find);
  return hit == 0 ? 0 : start + hit - 1;
}

std::string TextScan::Mid(int32_t start, int32_t count) {
  if (count <= 0) return std::string();
  return fw::Mid(text_.substr(Seek(start)), 1, count);
}

}  // namespace fileformer
