#include "fileformer/Transform.h"

#include "fileformer/File_Checker.h"
#include "fileformer/TextScan.h"
#include "shell/globals/Module1.h"

namespace fileformer {

std::string ReplaceAll(std::string_view s, std::string_view alt, std::string_view neu,
                       const std::function<void(int32_t, int32_t)>& between, bool* replaced) {
  if (replaced) *replaced = false;
  if (fw::Len(alt) < 1 || fw::Len(neu) < 1) return std::string(s);
  TextScan text(s);
  int32_t a = text.InStr(1, alt);
  if (a == 0) return std::string(s);
  const int32_t len = text.Len();
  const int32_t altLen = fw::Len(alt);
  std::string r;
  r.reserve(s.size());
  int32_t st = 1;
  for (;;) {
    r += text.Mid(st, a - st);
    r += neu;
    st = a + altLen;
    a = text.InStr(st, alt);
    if (a == 0) break;
    if (between) between(st, len);
  }
  r += text.Mid(st);
  if (replaced) *replaced = true;
  return r;
}

std::vector<std::string> RemovalEntries(std::string_view list, const std::function<void()>& afterPiece) {
  std::vector<std::string> entries;
  TextScan text(list);
  int32_t d = 1;
  for (;;) {
    const int32_t e = text.InStr(d, ",");
    if (e == 0) {
      entries.push_back(text.Mid(d));
      break;
    }
    entries.push_back(text.Mid(d, e - d));
    d = e + 1;
    if (afterPiece) afterPiece();
  }
  return entries;
}

double EntryFraction(int32_t i, int32_t n) { return n > 1 ? static_cast<double>(i) / (n - 1) : 1.0; }

bool NotHeld(const fw::List<std::string>& values, std::string_view s, const std::function<void()>& between) {
  for (int32_t i = 0; i < values.UBound(); ++i) {
    if (values(i) == s) return false;
    if (between) between();
  }
  return true;
}

}  // namespace fileformer

std::string File_Checker::Ersetze(const std::string& s, const std::string& alt, const std::string& neu) {
  bool replaced = false;
  std::string r = fileformer::ReplaceAll(
      s, alt, neu,
      [this](int32_t st, int32_t len) {
        if (!Modus_anwenden) {
          Status_Anz->SetText("Zeichen Ersetzen");
          Proz_Anz->SetText(fw::Format(static_cast<double>(st) / len, "# .#%"));
        }
        fw::Yield();
      },
      &replaced);
  if (replaced) SetTitle(Text_Maske);
  return r;
}

std::string File_Checker::filters(const std::string& s) {
  const std::string f = fw::Trim(Filter_Ch->Text());
  if (f.empty()) return s;
  const std::vector<std::string> entries = fileformer::RemovalEntries(f, fw::Yield);
  const int32_t n = static_cast<int32_t>(entries.size());
  std::string r = s;
  for (int32_t i = 0; i < n; ++i) {
    r = Ersetze(r, entries[static_cast<size_t>(i)], " ");
    Status_Anz->SetText("Zeichen Filtern");
    Proz_Anz->SetText(fw::Format(fileformer::EntryFraction(i, n), "# .#%"));
    fw::Yield();
  }
  return r;
}

bool File_Checker::filter_not_exist(const std::string& s) {
  return fileformer::NotHeld(Module1::str_buffer, s, fw::Yield);
}
