#pragma once
// What the File Former tests share: a program started with its main window
// (which reads terminal.cfg and finds the serial ports), the serial settings
// 6, 3, 0, 0 and the framing "(", ")", ";", the log read back oldest first,
// and loading a text file through the open dialog. Log() and CountOf come
// from the shell window tests.
#include <string>
#include <vector>

#include "fileformer/File_Checker.h"
#include "fileformer/PortCapture.h"
#include "shell/Hauptfenster.h"
#include "shell/globals/Module1.h"
#include "tests/shell/window_test_support.h"

class FileFormerTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    SetNow(fw::Date{2009, 3, 5, 9, 5, 7});
  }
  void TearDown() override {
    if (auto* w = fw::OpenInstance<File_Checker>()) w->Close();
    if (auto* m = fw::OpenInstance<Hauptfenster>()) m->Close();
    Pump();
    Harness::TearDown();
  }

  // The main window opens as at program start; the File Former opens as the
  // control panel's "File Form" button opens it.
  void StartProgram(const std::vector<std::string>& ports = {"/dev/ttyVEK0"}) {
    SetSerialPorts(ports);
    Hauptfenster::Get();
    ClearMessageBoxes();
    Module1::GL_Baud_Raten = 6;
    Module1::GL_Bits = 3;
    Module1::GL_Parity = 0;
    Module1::GL_Stop = 0;
    Module1::SerialPortId = 0;
    Module1::Satz_Start = "(";
    Module1::Satz_Stop = ")";
    Module1::Feld_Trenn = ";";
  }
  File_Checker& OpenFormer() {
    File_Checker& w = File_Checker::Get();
    w.Show();
    return w;
  }

  // Writes a file into the test folder and loads it with "Text File Öffnen".
  void LoadText(File_Checker& w, const std::string& name, const std::string& content) {
    WriteFile(PathIn(name), content);
    AnswerNextOpenDialog(PathIn(name));
    Click(w.openTextBtn);
  }

  // The last n messages of the log, oldest first.
  std::vector<std::string> LastLog(size_t n) const {
    const auto log = Log();
    return std::vector<std::string>(log.end() - static_cast<long>(std::min(n, log.size())), log.end());
  }
  std::string RawLog() const { return ReadFile(PathIn("terminal.log")); }
};
