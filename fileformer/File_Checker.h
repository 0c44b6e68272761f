#pragma once
// The File Former window, for now only its frame: it opens with its status
// line, logs, and shows the main window again when it closes.
#include "platform/fw.h"

class File_Checker : public fw::Window {
 public:
  static File_Checker& Get() { return fw::ImplicitInstance<File_Checker>(); }

  fw::PushButton* openTextBtn = nullptr;
  fw::PushButton* BT_Open_Port = nullptr;
  fw::EditField* Status_Anz = nullptr;

  void openTextBtn_Close();

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
};
