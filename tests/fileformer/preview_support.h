#pragma once
// What the text transformation, splitting and preview tests share: a File
// Former window on a machine without serial ports, its framing fields set
// directly, threads run to their end, and the log read back oldest first.
#include <string>
#include <vector>

#include "fileformer/File_Checker.h"
#include "platform/gui/thread_internal.h"
#include "platform/testing/harness.h"
#include "shell/globals/Module1.h"
#include "tests/shell/window_test_support.h"  // LogMessages
#include "tests/support/window_calls.h"

class FormerTest : public fw::testing::Harness {
 protected:
  // No main window: closing the File Former only records that it asked for one.
  InstalledWindowCalls<RecordingWindowCalls> windowCalls_;

  void SetUp() override {
    Harness::SetUp();
    Module1::InitializeGlobals();
    Module1::InitComArrays();
    SetSerialPorts({});
    Module1::ComNotExist = true;
  }
  void TearDown() override {
    if (auto* w = fw::OpenInstance<File_Checker>()) w->Close();
    Pump();
    Harness::TearDown();
  }

  // The window as a loaded text leaves it: the preview text and the settings
  // usable.
  File_Checker& Former(const std::string& text = "") {
    File_Checker& w = File_Checker::Get();
    w.myEditField->SetText(text);
    for (fw::Control* c : {static_cast<fw::Control*>(w.Zeilen_Grp), static_cast<fw::Control*>(w.Spalten_Grp),
                           static_cast<fw::Control*>(w.Filter_Grp), static_cast<fw::Control*>(w.Bt_Anwenden)})
      c->SetEnabled(true);
    return w;
  }
  static void Framing(File_Checker& w, const std::string& start, const std::string& stop, const std::string& sep,
                      const std::string& count) {
    w.Start_Ch->SetText(start);
    w.Stop_Ch->SetText(stop);
    w.Trenn_ch->SetText(sep);
    w.S_Anzahl->SetText(count);
  }

  // Runs the cooperative threads until none is left to run.
  static void RunThreads() {
    for (int i = 0; i < 1000000 && fw::detail::ThreadsPending(); ++i) fw::detail::RunPendingThreads();
    ASSERT_FALSE(fw::detail::ThreadsPending());
  }

  // The messages of terminal.log, oldest first.
  std::vector<std::string> Log() const { return LogMessages(ReadFile(PathIn("terminal.log"))); }
};
