#include "fileformer/File_Checker.h"

#include "shell/Hauptfenster.h"
#include "shell/Module1.h"

void File_Checker::Layout() {
  SetDesignSize(399, 654);
  SetFrame(fw::FrameKind::Document);
  SetTitle("Vekplot File Former");
  SetCloseButton(true);
  SetMinimizeButton(true);
}

void File_Checker::CreateControls() {
  openTextBtn = Add<fw::PushButton>("openTextBtn", fw::Rect{47, 8, 134, 33}, "Text File Öffnen");
  openTextBtn->SetTextSize(12);
  openTextBtn->Close = [this] { openTextBtn_Close(); };
  BT_Open_Port = Add<fw::PushButton>("BT_Open_Port", fw::Rect{200, 8, 134, 33}, "Port Öffnen");
  BT_Open_Port->SetTextSize(12);
  Status_Anz = Add<fw::EditField>("Status_Anz", fw::Rect{14, 624, 294, 19});
}

void File_Checker::Event_Open() {
  if (Module1::ComNotExist) {
    BT_Open_Port->SetEnabled(false);
    Status_Anz->SetText("File Former gestartet. Kein serieller Port vorhanden. ");
  } else {
    BT_Open_Port->SetEnabled(true);
    Status_Anz->SetText("File Former gestartet. Port: " +
                        fw::Str(Module1::Entry(Module1::Baud_Raten, Module1::GL_Baud_Raten)) + "," +
                        Module1::Entry(Module1::Bits, Module1::GL_Bits) + "," +
                        Module1::Entry(Module1::Parity, Module1::GL_Parity) + "," +
                        Module1::Entry(Module1::Stop, Module1::GL_Stop) + ";");
  }
  Module1::PutInLog("File Former gestartet.");
}

// The main window was hidden while the File Former was in front.
void File_Checker::openTextBtn_Close() { Hauptfenster::Get().Show(); }
