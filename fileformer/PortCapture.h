#pragma once
// The File Former's port capture: the cutting of received text into lines,
// the time texts of a capture, the growing preview text, and the thread that
// hands each received line to the preview (its run lives with the window, in
// File_Checker_Port.cpp).
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/fw.h"

namespace fileformer {

// The received text not yet cut into lines, with how far it has been
// searched, so a device that sends no separator for a long time costs no
// search over the whole text at every data event.
class CaptureRest {
 public:
  // Beyond this many bytes without a line end, the text so far becomes a
  // line of its own, ending before a character it would split: a device that
  // never sends its separator cannot make the rest grow without end.
  static constexpr size_t kLineLimit = 64 * 1024;

  void Append(std::string_view bytes) { text_ += bytes; }
  // Cuts every complete line, up to and including its separator, off the
  // front and hands it to perLine. The separator of one pass: CR LF when the
  // text holds one anywhere, otherwise the record stop marker (which may be
  // empty: found nowhere).
  void CutLines(std::string_view satzStop, const std::function<void(const std::string&)>& perLine);
  const std::string& Text() const { return text_; }
  void clear();
  bool operator==(std::string_view s) const { return text_ == s; }
  friend std::ostream& operator<<(std::ostream& os, const CaptureRest& r) { return os << r.text_; }

 private:
  std::string text_;
  size_t noCrLf_ = 0;   // no CR LF begins before this byte
  size_t noSep_ = 0;    // no sepFor_ begins before this byte
  std::string sepFor_;  // the separator noSep_ was found for
};

// Hour, minute and second without leading zeros: 09:05:07 gives "9:5:7".
std::string CaptureTimeText(const fw::Date& d);

// The preview text after one received (trimmed, non-empty) line: appended
// while the text is shorter than 10000 characters, else starting anew.
std::string AppendPreviewLine(const std::string& preview, const std::string& line);

}  // namespace fileformer

// Takes the line waiting in File_Checker::Port_String into the preview text.
// It has no yield point, so one run takes a line whole.
class Timer_Ersatz : public fw::Thread {
 public:
  explicit Timer_Ersatz(fw::Window* owner) : fw::Thread(owner) {}
  void Event_Run() override;
};
