#pragma once
// The preview grid: the preview text cut into rows by the window's framing
// (BuildPreviewRows, plain), and the thread Anwenden that fills the grid and
// the column and filter popups from it (its run lives with the window, in
// File_Checker_Preview.cpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fw.h"

class File_Checker;

namespace fileformer {

// Read once when a preview starts.
struct PreviewSettings {
  std::string Start;      // record start marker, trimmed; "" = none
  std::string Stop;       // record stop marker, trimmed; "" = none
  std::string Separator;  // field separator, trimmed; "" = none
  int32_t Columns = 0;    // N data columns
};

// Where the rows go. SetCell gets the cut text; the window passes it through
// the removal list and the replacement before it shows it.
class PreviewTarget {
 public:
  virtual ~PreviewTarget() = default;
  virtual void AddRow(const std::string& number) = 0;
  virtual void SetCell(int32_t column, const std::string& text) = 0;  // in the row added last
  virtual std::string BlankCRs(const std::string& record) = 0;        // every CR replaced by a blank
  virtual void LineDone(int32_t p, int32_t len) = 0;                  // p: where the next line begins
  virtual void Pass() = 0;                                            // end of a loop pass: yield
};

// Lines end at CR; line, separator, record or field mode by which of the
// markers and the separator are given. Rows are numbered by the line they
// come from (see the row counter in Preview.cpp).
void BuildPreviewRows(std::string_view text, const PreviewSettings& settings, PreviewTarget& target);

// "Spalte" + the column number: the heading of data column j (from 1).
std::string ColumnHeading(int32_t j);

}  // namespace fileformer

// The preview thread: one per press of "Anwenden".
class Anwenden : public fw::Thread {
 public:
  explicit Anwenden(File_Checker& window);
  void Event_Run() override;

 private:
  File_Checker& w_;
};
