#pragma once
// String replacement, the removal list and the filter-value membership test
// of the File Former, as plain functions; the window's Ersetze, filters and
// filter_not_exist (File_Checker_Text.cpp) add the progress display and the yields.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/lists.h"
#include "platform/runtime/text.h"

namespace fileformer {

// s with every occurrence of alt replaced by neu, searching on after each
// occurrence (they never overlap and the replacement is never searched).
// s unchanged when alt or neu is empty or alt does not occur; *replaced
// tells which, *count how many occurrences were replaced. between(st, len)
// runs between two occurrences: st is where the search goes on, len the
// length of s, both in characters.
std::string ReplaceAll(std::string_view s, std::string_view alt, std::string_view neu,
                       const std::function<void(int32_t st, int32_t len)>& between = {},
                       bool* replaced = nullptr, int32_t* count = nullptr);

// What one TextTransform::Apply did, for the status line and the title.
struct TransformSteps {
  bool filtered = false;     // a removal list was applied
  int32_t replacements = 0;  // occurrences of the text to replace
  bool anyReplaced = false;  // the text changed (removal or replacement)
  // The step text the window's own removal and replacement leave in the
  // status line for this text, nullptr for none: the replacement names its
  // step only between two occurrences, the removal list its own after every
  // entry.
  const char* StatusText() const {
    if (replacements >= 2) return "Zeichen Ersetzen";
    if (filtered) return "Zeichen Filtern";
    return nullptr;
  }
};

// The removal list and the replacement as read once from the window: the
// same steps as the window's filters and Ersetze, without their display.
struct TextTransform {
  std::vector<std::string> removal;  // entries, each replaced by a blank; none for an empty list
  std::string alt, neu;              // trimmed; nothing is replaced when either is empty
  // Set by Of: no removal list, and one byte (no blank) replaced by another.
  bool byteSwap = false;
  static TextTransform Of(std::string_view removalList, std::string alt, std::string neu);
  // Apply may change a text: a removal list or a replacement is given.
  bool Changes() const { return !removal.empty() || (!alt.empty() && !neu.empty()); }
  std::string Apply(std::string_view s, TransformSteps* steps = nullptr) const;
  // TrimView(Apply(field)) == value, without a copy in the usual case.
  [[gnu::always_inline]] bool ShownEquals(std::string_view field, std::string_view value) const {
    if (!byteSwap) return fw::TrimView(Apply(field)) == value;
    field = fw::TrimView(field);  // the swap touches no blank: trimming first gives the same
    if (field.size() != value.size()) return false;
    for (size_t i = 0; i < field.size(); ++i)
      if ((field[i] == alt[0] ? neu[0] : field[i]) != value[i]) return false;
    return true;
  }
  // fw::Val(Apply(field)), without a copy on the heap for a byte swap.
  double ValShown(std::string_view field) const;
  // Apply into out, whose room is kept (s must not lie inside out).
  void ApplyInto(std::string_view s, std::string& out, TransformSteps* steps = nullptr) const;
  // Apply, appended to out.
  void ApplyAppend(std::string_view s, std::string& out, TransformSteps* steps = nullptr) const;
};

// The entries of a removal list: the pieces before, between and after the
// commas, untrimmed (a, b gives "a" and " b"); empty pieces are kept.
// afterPiece runs after each entry that a comma ends.
std::vector<std::string> RemovalEntries(std::string_view list, const std::function<void()>& afterPiece = {});

// The progress of entry i of n entries: i / (n - 1); a single entry is done.
double EntryFraction(int32_t i, int32_t n);

// True when s equals none of the values held in a list kept with one spare
// last element (elements 0 .. UBound - 1). The upper bound is read again
// before each comparison; between runs after each value that differs.
bool NotHeld(const fw::List<std::string>& values, std::string_view s, const std::function<void()>& between = {});

}  // namespace fileformer
