#pragma once
// What the evaluation tests share: a fresh Module1 per test, the log as
// text, measurement files written by the acquisition's own writer, and the
// load of a file through the open button.
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/Messfile.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "platform/testing/harness.h"
#include "shell/ShellWindowCalls.h"
#include "shell/globals/Module1.h"
#include "tests/support/count.h"
#include "tests/support/window_calls.h"

class EvalTest : public fw::testing::Harness {
 protected:
  // The control panel and the main window answer the window's calls.
  InstalledWindowCalls<ShellWindowCalls> windowCalls_;

  void SetUp() override {
    Harness::SetUp();
    Module1::InitializeGlobals();
    Module1::InitComArrays();
    SetSerialPorts({"/dev/ttyVEK0"});
    Module1::widthSquares_def = 15;
    Module1::Messbuff_def = 20;
  }
  void TearDown() override {
    if (auto* w = fw::OpenInstance<ZEM2_Auswerten>()) w->Close();
    Pump();
    Harness::TearDown();
  }

  std::string Log() const { return ReadFile(PathIn("terminal.log")); }

  // Chooses path in the open dialog and presses "Öffnen".
  void Load(ZEM2_Auswerten& w, const std::string& path) {
    AnswerNextOpenDialog(path);
    Click(w.PuLaden);
  }
};

// A finished measurement file of one or more series, written as a run (and,
// for several series, as a dump conversion) writes it: entry 0 is 64, entry
// k the last value of series k - 1.
inline void WriteMessfile(const std::string& path, const std::string& header,
                          const std::vector<std::vector<float>>& series) {
  auto s = fw::FolderItem(path).CreateBinaryFile("any");
  acquisition::MessfileWriter w(*s);
  w.Start();
  std::vector<int32_t> entries;
  for (size_t i = 0; i < series.size(); ++i) {
    entries.push_back(static_cast<int32_t>(i == 0 ? acquisition::kValueAreaStart : w.DataEnd() - 4));
    w.Append(series[i]);
  }
  w.Finish(header, entries);
  s->Close();
}

// The file of a run that was never stopped: placeholder header, 0.0 at offset 0.
inline void WriteUnfinished(const std::string& path, const std::vector<float>& values) {
  auto s = fw::FolderItem(path).CreateBinaryFile("any");
  acquisition::MessfileWriter w(*s);
  w.Start();
  w.Append(values);
  s->Close();
}

// The header of a run from 01-03-09 23:50:10 to 01-04-09 00:10:05 (month first).
inline std::string RunHeader(const std::string& unit = "µT") {
  return acquisition::HeaderText("01-03-09", "23:50:10", "01-04-09", "00:10:05", unit);
}
