#pragma once
// How often a text occurs: in a text (occurrences that do not overlap), or as
// a whole line of a list (a log's messages).
#include <algorithm>
#include <string>
#include <vector>

inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

inline int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}
