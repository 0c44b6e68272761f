#pragma once
// The File Former's port capture: the cutting of received text into lines,
// the time texts of a capture, the growing preview text, and the thread that
// hands each received line to the preview.
#include <string>
#include <string_view>

#include "platform/fw.h"

namespace fileformer {

// The received text not yet cut into lines. One for the whole program run: a
// rest left when a capture stops begins the first line of the next capture,
// in this window or a later one.
std::string& CaptureBuffer();

// The separator of one data event: CR LF when the buffer holds one anywhere,
// otherwise the record stop marker (which may be empty: found nowhere).
std::string CaptureSeparator(std::string_view buffer, std::string_view satzStop);

// Cuts the first line, up to and including sep, off the buffer; false (and
// nothing changed) when sep does not occur.
bool CutCaptureLine(std::string& buffer, std::string_view sep, std::string& line);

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
