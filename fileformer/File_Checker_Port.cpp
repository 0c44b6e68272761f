// The File Former window's serial capture: opening and closing the port, the
// received lines into the capture file, and the thread that shows them.
#include <cstdint>
#include <string>

#include "fileformer/ExportRun.h"
#include "fileformer/File_Checker.h"
#include "fileformer/PortCapture.h"
#include "shell/globals/Module1.h"

namespace {

std::string CaptureNotCreated(const std::string& name) { return "Fehler beim Erstellen des Port-Files " + name + "!"; }
std::string CaptureWriteFailed(const std::string& name) { return "Fehler beim Schreiben des Port-Files " + name + "!"; }

// The CR LF that WriteLine adds after each line.
constexpr int64_t kLineEndBytes = 2;

}  // namespace

void Timer_Ersatz::Event_Run() {
  // Never opens a File Former of its own: the window's close ends this thread.
  File_Checker* w = fw::OpenInstance<File_Checker>();
  if (!w) return;
  w->Port_String = fw::Trim(w->Port_String);
  if (w->Port_String.empty()) return;
  w->myEditField->SetText(fileformer::AppendPreviewLine(w->myEditField->Text(), w->Port_String));
  w->Port_String = "";
  w->myEditField->SetSelStart(fw::Len(w->myEditField->Text()));
  w->myEditField->SetFocus();
}

void File_Checker::BT_Open_Port_Action() {
  if (Module1::ComNotExist) {
    Status_Anz->SetText("Installieren Sie eine serielle Schnittstelle. Z.B. USB zu Com Adapter.");
    BT_Open_Port->SetEnabled(false);
    return;
  }
  if (port_is_open) {
    close_port();
    return;
  }

  const auto file = fw::GetSaveFolderItem("any", "Port_Open_.txt");
  if (!file || !IsOpen()) return;
  // A new capture may take the place of the capture before it, under its
  // name too, unless an export still reads that file. Any other file the
  // program holds (a loaded text file among them), and a target that is no
  // plain file, is refused before anything is created. An existing plain
  // file is written anew in place, through a link to it too.
  const bool replacesLastCapture = inputIsCapture_ && !fileformer::ExportRunning(*this);
  if (replacesLastCapture) HeldInput.Release();
  streamPort = fw::CreateGrowingTextFile(*file);
  if (!streamPort) {
    if (replacesLastCapture) HoldInput();
    SayFailure(CaptureNotCreated(file->Name()));
    return;
  }
  In_File_Name = file->AbsolutePath();
  Nur_File_Name = file->Name();
  inputIsCapture_ = true;
  HoldInput();
  const std::string started = "Open-Port File: " + Nur_File_Name + " gestartet.";
  Status_Anz->SetText(started);
  Module1::PutInLog(started);

  // A port gone from the machine's list (or never chosen) does not open.
  const int32_t port = Module1::SerialPortId;
  const bool known = port >= 0 && port < fw::SerialPortCount();
  const std::string portName = known ? fw::SerialPortName(port) : "Nr. " + fw::Str(port);
  SerialInterface->SetSerialPort(port);
  SerialInterface->SetBaud(Module1::GL_Baud_Raten);
  SerialInterface->SetBits(Module1::GL_Bits);
  SerialInterface->SetParity(Module1::GL_Parity);
  SerialInterface->SetStop(Module1::GL_Stop);

  EndPreview();  // its text is replaced
  myEditField->SetText("");
  ListBox1->DeleteAllRows();
  Port_String = "";
  // Nothing of an earlier capture goes into this one's file or its count.
  received_.clear();
  Port_string_Len = 0;

  if (known && SerialInterface->Open()) {
    port_is_open = true;
    capturePortName_ = portName;
    BT_Open_Port->SetCaption("Port Stoppen");
    Module1::PutInLog("Serieller Port " + portName + " ist geöffnet!" + "\r\n");
    d = fw::Date::Now();
    Port_start = fileformer::CaptureTimeText(d);
    Proz_Anz->SetText(Port_start);
    openTextBtn->SetEnabled(false);
    Zeilen_Grp->SetEnabled(true);
    Spalten_Grp->SetEnabled(true);
    Filter_Grp->SetEnabled(true);
    Bt_Anwenden->SetEnabled(true);
    myEditField->SetFocus();
    return;
  }

  streamPort->Close();
  streamPort.reset();
  const std::string closed = "Open-Port File: " + Nur_File_Name + " geschlossen.";
  Status_Anz->SetText(closed);
  Module1::PutInLog("Kann seriellen Port " + portName + " nicht öffnen!" + "\r\n");
  Module1::PutInLog(closed);
}

void File_Checker::SerialInterface_DataAvailable() {
  received_.Append(SerialInterface->ReadAll());
  // The stop marker is read anew at every event: a new one from the control
  // panel applies to a running capture at once.
  bool writeFailed = false;
  received_.CutLines(Module1::Satz_Stop, [this, &writeFailed](const std::string& line) {
    // Each line on disk at once. One that does not get there ends the
    // capture: the file keeps the lines before it, whole.
    if (writeFailed) return;
    if (!WriteCaptureLine(line)) {
      writeFailed = true;
      return;
    }
    Port_String = line;
    t_e->Run();
    fw::Yield();
  });
  t_e->Run();
  if (writeFailed && port_is_open) StopCapture(true);
}

bool File_Checker::WriteCaptureLine(const std::string& line) {
  if (!streamPort || !streamPort->WriteLine(line) || !streamPort->Flush()) return false;
  Port_string_Len += static_cast<int64_t>(line.size()) + kLineEndBytes;
  return true;
}

bool File_Checker::WriteWhatRemains() {
  received_.Append(SerialInterface->ReadAll());
  bool written = true;
  received_.CutLines(Module1::Satz_Stop, [this, &written](const std::string& line) {
    written = written && WriteCaptureLine(line);
  });
  // The rest has no separator; it ends the file as a line of its own, so
  // every byte received is in the file of the capture that received it.
  if (written && !received_.Text().empty()) written = WriteCaptureLine(received_.Text());
  received_.clear();
  return written;
}

void File_Checker::SerialInterface_Lost() {
  // The device went away (hang-up): keep what came before, then end the
  // capture as a stop does and say why it ended; the capture file stays.
  if (!port_is_open) return;
  SerialInterface_DataAvailable();
  if (!port_is_open) return;
  const std::string gone = "Serieller Port " + capturePortName_ + " wurde getrennt!";
  Module1::PutInLog(gone);
  close_port();
  Status_Anz->SetText(gone);
}

void File_Checker::close_port() { StopCapture(false); }

void File_Checker::StopCapture(bool writeFailed) {
  port_is_open = false;
  BT_Open_Port->SetCaption("Port Starten");
  // After a failed write nothing more is written: the file ends on the
  // whole lines before it.
  if (!writeFailed) writeFailed = !WriteWhatRemains();
  received_.clear();
  // Closed first, so "geschlossen." is said only of a file that is whole.
  if (streamPort) {
    if (!streamPort->Close()) writeFailed = true;
    streamPort.reset();
  }
  d = fw::Date::Now();
  Port_stop = fileformer::CaptureTimeText(d);
  const std::string count = fw::StrInt64(Port_string_Len) + " Byte; " + Port_start + "/" + Port_stop;
  if (writeFailed) {
    SayFailure(CaptureWriteFailed(Nur_File_Name), false, count);
  } else {
    Module1::PutInLog("Open-Port File: " + Nur_File_Name + " geschlossen.");
    Status_Anz->SetText(Nur_File_Name + ": " + count);
  }
  SerialInterface->Flush();
  SerialInterface->Close();
  openTextBtn->SetEnabled(true);
}

void File_Checker::EndCaptureQuietly() {
  bool written = true;
  if (port_is_open) {
    written = WriteWhatRemains();
    port_is_open = false;
    SerialInterface->Close();
  }
  if (streamPort) {
    written = streamPort->Close() && written;
    streamPort.reset();
    // The window goes: the log is the one place left to say it.
    if (!written) Module1::PutInLog(CaptureWriteFailed(Nur_File_Name));
  }
}
