#pragma once
// What the two export tests share: the File Former with a text file loaded
// through its open dialog, the framing and the popups of a preview set
// directly, an export pumped to its end or cut short by closing the window.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ff_support.h"
#include "fileformer/ExportRun.h"
#include "tests/support/count.h"
#include "tests/support/dialog_hooks.h"
#include "tests/support/output_targets.h"

class ExportTest : public FileFormerTest {
 protected:
  void SetUp() override {
    FileFormerTest::SetUp();
    StartProgram();
  }

  // The window with "input.txt" loaded, the framing "(" ")" ";" and three
  // columns, the save column defaultSave_, no filter, both exports enabled.
  File_Checker& Prepare(const std::string& content) {
    File_Checker& w = OpenFormer();
    LoadText(w, "input.txt", content);
    Framing("(", ")", ";", 3);
    Columns(defaultSave_, 2, "Kein");
    w.BT_Vek_Save->SetEnabled(true);
    w.BT_Office_save->SetEnabled(true);
    return w;
  }

  // The window as Prepare leaves it with an empty text, then a capture from
  // the meter into "Port_Open_.txt" started, its file the input now.
  File_Checker& PrepareCapture(const fw::testing::PtyMeter& meter) {
    StartProgram({meter.Path()});
    File_Checker& w = Prepare("");
    AnswerNextSaveDialog(std::string("Port_Open_.txt"));
    Click(w.BT_Open_Port);
    return w;
  }

  void Framing(const std::string& start, const std::string& stop, const std::string& sep, int n) {
    File_Checker& w = File_Checker::Get();
    w.Start_Ch->SetText(start);
    w.Stop_Ch->SetText(stop);
    w.Trenn_ch->SetText(sep);
    w.S_Anzahl->SetText(std::to_string(n));
    columns_ = n;
  }

  // The popups as a preview of columns_ columns leaves them, then the given
  // choices: the save column (columns_ for "Alle(Office-Text)"), the filter
  // column and the filter value ("Kein" for none).
  void Columns(int save, int filterColumn, const std::string& filterValue) {
    File_Checker& w = File_Checker::Get();
    w.pop_SP_Speichern->DeleteAllRows();
    w.pop_Aus_Spalte->DeleteAllRows();
    for (int j = 1; j <= columns_; ++j) {
      w.pop_SP_Speichern->AddRow("Spalte" + std::to_string(j));
      w.pop_Aus_Spalte->AddRow("Spalte" + std::to_string(j));
    }
    w.pop_SP_Speichern->AddRow("Alle(Office-Text)");
    w.pop_SP_Speichern->SetListIndex(save);
    w.pop_Aus_Spalte->SetListIndex(filterColumn);  // rebuilds the filter values
    w.pop_Mit_Filter->DeleteAllRows();
    if (filterValue != "Kein") w.pop_Mit_Filter->AddRow(filterValue);
    w.pop_Mit_Filter->AddRow("Kein");
    w.pop_Mit_Filter->SetListIndex(filterValue != "Kein" ? 0 : w.pop_Mit_Filter->ListCount() - 1);
  }

  // Presses the export button, answers its save dialog and pumps the export
  // to its end.
  void Export(fw::PushButton* button, const std::optional<std::string>& answer) {
    AnswerNextSaveDialog(answer);
    Click(button);
    Finish();
  }
  void Finish() {
    const std::weak_ptr<fw::Thread> running = ExportThread();
    for (int i = 0; i < 100000 && Running(running); ++i) Pump();
    ASSERT_FALSE(Running(running));
  }

  // The export thread of the open File Former. Held weakly: a closed window
  // goes with its threads, and the test must still see that none runs.
  static std::weak_ptr<fw::Thread> ExportThread() {
    File_Checker* w = fw::OpenInstance<File_Checker>();
    return w ? w->ExportThread : nullptr;
  }
  static bool Running(const std::weak_ptr<fw::Thread>& thread) {
    const std::shared_ptr<fw::Thread> t = thread.lock();
    return t && t->IsRunning();
  }

  // Starts the export of 200 records (the values 1 to 200 in the first
  // column, saved) into `answer` and closes the window while it runs.
  void CloseWhileExporting(fw::PushButton* File_Checker::*button, const std::string& answer) {
    std::string input;
    for (int i = 1; i <= 200; ++i) input += "(" + std::to_string(i) + ";1;1;)\r\n";
    File_Checker& w = Prepare(input);
    Columns(0, 2, "Kein");
    AnswerNextSaveDialog(answer);
    Click(w.*button);
    for (int i = 0; i < 30; ++i) Pump();
    const std::weak_ptr<fw::Thread> running = w.ExportThread;
    ASSERT_TRUE(Running(running));
    ASSERT_EQ(PendingFilesOf(Dir(), answer).size(), 1u);  // written beside the target meanwhile
    ASSERT_EQ(OpenFilesOf(Dir(), answer).size(), 1u);
    CloseBox(w);
    EXPECT_FALSE(Running(running));
    // Closed with the window, not only once the window object goes.
    EXPECT_TRUE(OpenFilesOf(Dir(), answer).empty());
    Pump();
    EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);  // not opened anew by the thread
  }

  // Presses the export button and closes the window while its save dialog is
  // up; the dialog then answers `answer`.
  void CloseDuringSaveDialog(fw::PushButton* File_Checker::*button, const std::string& answer) {
    File_Checker& w = Prepare("(1;2;3;)\r\n");
    {
      const BeforeNextDialog close(BeforeNextDialog::Kind::Save, [] { File_Checker::Get().Close(); });
      AnswerNextSaveDialog(answer);
      Click(w.*button);
      // Not Pump: the closed window stays, as the threads see it, until asked.
      const std::weak_ptr<fw::Thread> running = w.ExportThread;
      for (int i = 0; i < 1000 && Running(running); ++i) Advance(1);
      ASSERT_FALSE(Running(running));
    }
    EXPECT_EQ(w.M, nullptr);
    EXPECT_TRUE(OpenFilesOf(Dir(), answer).empty());
    Pump();
    EXPECT_FALSE(Exists(answer));
    EXPECT_TRUE(PendingFilesIn(Dir()).empty());
    EXPECT_EQ(fw::OpenInstance<File_Checker>(), nullptr);  // not opened anew by the thread
  }

  // The log since the last loading of the input file.
  std::vector<std::string> ExportLog() const {
    std::vector<std::string> all = Log();
    auto loaded = std::find_if(all.rbegin(), all.rend(), [](const std::string& m) { return m.rfind("File: ", 0) == 0; });
    return std::vector<std::string>(loaded.base(), all.end());
  }

  // The save dialogs shown so far (the loading's open dialog left out).
  std::vector<DialogRequest> SaveDialogs() const {
    std::vector<DialogRequest> saves;
    for (const DialogRequest& r : DialogRequests())
      if (r.kind == "save") saves.push_back(r);
    return saves;
  }

  bool Exists(const std::string& name) const { return fw::GetFolderItem(PathIn(name)).Exists(); }

  int columns_ = 3;
  int defaultSave_ = 0;  // the save column Prepare chooses
};
