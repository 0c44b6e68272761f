#pragma once
// The File Former window: a text file or a serial capture as input, string
// replacement, record and field splitting, a filter on one column, the
// preview grid and the two exports (compact measurement file, office text).
// The members are defined in the file named beside each declaration.
#include <cstdint>
#include <memory>
#include <string>

#include "fileformer/CompactFile.h"
#include "fileformer/PortCapture.h"
#include "platform/fw.h"

class File_Checker : public fw::Window {
 public:
  File_Checker();
  ~File_Checker() override;

  static File_Checker& Get() { return fw::ImplicitInstance<File_Checker>(); }

  // --- properties
  std::string Start_char;  // record start marker in use (trimmed Start_Ch)
  std::string Stop_char;   // record stop marker in use (trimmed Stop_Ch)
  std::string Trenn_char;  // field separator in use (trimmed Trenn_ch)
  int32_t Zellen_Anzahl = 0;
  std::string Text_Maske;    // the window title text
  std::string In_File_Name;  // absolute path of the input: text file or capture file
  // The input, held while it is the input: no output may be written onto it.
  fw::HeldFile HeldInput;
  std::string Port_String;   // the last received line until the preview thread takes it
  bool port_is_open = false;
  std::unique_ptr<fw::TextOutputStream> streamPort;  // the open capture file
  bool ist_vekplot_file = false;
  std::unique_ptr<fw::BinaryStream> M;  // the compact measurement file being written
  // The compact file took no more values (its data end would no longer be
  // exact), so the export cannot hold its whole input.
  bool M_Full = false;
  int64_t M_MaxValues = fileformer::kCompactMaxValues;  // tests lower it
  int32_t Save_Status = 0;
  int32_t Save_laenge = 0;
  bool Modus_anwenden = false;
  std::string Port_start;
  std::string Port_stop;
  fw::Date d;
  std::string Nur_File_Name;
  // Bytes the running or last capture wrote into its capture file: its lines
  // with the line end WriteLine adds; 0 again at each start.
  int64_t Port_string_Len = 0;
  std::unique_ptr<Timer_Ersatz> t_e;

  // --- controls, in creation order
  fw::PushButton* openTextBtn = nullptr;
  fw::PushButton* Bt_Anwenden = nullptr;
  fw::PushButton* BT_Vek_Save = nullptr;
  fw::EditField* myEditField = nullptr;
  fw::ListBox* ListBox1 = nullptr;
  fw::GroupBox* Spalten_Grp = nullptr;
  fw::StaticText* StaticText4 = nullptr;
  fw::GroupBox* Filter_Grp = nullptr;
  fw::StaticText* Status = nullptr;
  fw::GroupBox* Zeilen_Grp = nullptr;
  fw::StaticText* StaticText16 = nullptr;
  fw::StaticText* StaticText17 = nullptr;
  fw::StaticText* StaticText11 = nullptr;
  fw::EditField* Start_Ch = nullptr;
  fw::EditField* Stop_Ch = nullptr;
  fw::EditField* Filter_Ch = nullptr;
  fw::PushButton* BT_Open_Port = nullptr;
  std::unique_ptr<fw::SerialControl> SerialInterface;
  fw::GroupBox* Bez_File_Filter = nullptr;
  fw::StaticText* Bez_Sp_position = nullptr;
  fw::StaticText* Bez_Mit_Filter = nullptr;
  fw::StaticText* Bez_Aus_Spalte = nullptr;
  fw::PopupMenu* pop_Aus_Spalte = nullptr;
  fw::PopupMenu* pop_Mit_Filter = nullptr;
  fw::PopupMenu* pop_SP_Speichern = nullptr;
  fw::PushButton* BT_Office_save = nullptr;
  std::unique_ptr<fw::Timer> Timer1;
  fw::StaticText* Bez_File_als = nullptr;
  fw::StaticText* StaticText1 = nullptr;
  fw::StaticText* StaticText2 = nullptr;
  fw::EditField* alt_ersetz = nullptr;
  fw::StaticText* StaticText3 = nullptr;
  fw::EditField* neu_ersetz = nullptr;
  fw::Separator* Separator1 = nullptr;
  fw::EditField* S_Anzahl = nullptr;
  fw::EditField* Trenn_ch = nullptr;
  fw::EditField* Status_Anz = nullptr;
  fw::EditField* Status_Anz1 = nullptr;
  fw::EditField* Proz_Anz = nullptr;

  // The running export (either kind; one at a time, see ExportRun.h) and the
  // running preview. Threads of this window: its close ends them. Declared
  // last so they go before the members they work on.
  std::shared_ptr<fw::Thread> ExportThread;
  std::shared_ptr<fw::Thread> PreviewThread;
  // Counts the builds of the filter popup; a build that is no longer the
  // newest leaves the popup alone.
  int32_t FilterBuild = 0;
  // Ends a running preview (new input replaces its text).    File_Checker_Preview.cpp
  void EndPreview();

  // --- handlers and methods
  void openTextBtn_Action();                       // File_Checker_Text.cpp
  void openTextBtn_Close();                        // File_Checker.cpp
  void Bt_Anwenden_Action();                       // File_Checker_Preview.cpp
  void BT_Vek_Save_Action();                       // File_Checker.cpp
  void BT_Open_Port_Action();                      // File_Checker_Port.cpp
  void SerialInterface_DataAvailable();            // File_Checker_Port.cpp
  void pop_Aus_Spalte_Change();                    // File_Checker_Preview.cpp
  void BT_Office_save_Action();                    // File_Checker.cpp
  bool S_Anzahl_KeyDown(const std::string& key);   // File_Checker.cpp
  // Ersetze: s with every alt replaced by neu.     File_Checker_Text.cpp
  std::string Ersetze(const std::string& s, const std::string& alt, const std::string& neu);
  // filter_not_exist: s is not yet in Module1::str_buffer.  File_Checker_Text.cpp
  bool filter_not_exist(const std::string& s);
  // split_line: one input line in, its office text out.   File_Checker_Text.cpp
  std::string split_line(const std::string& line);
  // filters: s with every entry of the removal list replaced by a blank.  File_Checker_Text.cpp
  std::string filters(const std::string& s);
  void close_port();                               // File_Checker_Port.cpp
  // The received text of the running capture not yet cut into lines (tests
  // look at it).
  const fileformer::CaptureRest& ReceivedRest() const { return received_; }
  // A failure, said where the window says its failures: the status line
  // (the text, then statusDetail when there is one), the log and, when
  // withBox, a message box. The progress field is emptied, so no share of
  // the work stands beside a failure as if it were done.  File_Checker.cpp
  void SayFailure(const std::string& text, bool withBox = false, const std::string& statusDetail = "");

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;  // File_Checker.cpp
  void Event_Close() override;

 private:
  void SerialInterface_Lost();  // File_Checker_Port.cpp
  // Holds the file In_File_Name names (none when it is empty).  File_Checker_Text.cpp
  void HoldInput();
  // Ends the capture (the stop's texts, or those of a write failure when
  // writeFailed or the capture file does not close cleanly).  File_Checker_Port.cpp
  void StopCapture(bool writeFailed);
  // Closes the serial port and the capture file without the stop's texts
  // (the window is going away).               File_Checker_Port.cpp
  void EndCaptureQuietly();
  // One line into the capture file, on disk at once, counted; false when it
  // did not get there.                        File_Checker_Port.cpp
  bool WriteCaptureLine(const std::string& line);
  // What the capture received and has not written yet goes into its file:
  // what still waits on the port, cut into lines, then the rest after the
  // last separator as a line of its own. The receive buffer is empty after;
  // false when a write failed.                File_Checker_Port.cpp
  bool WriteWhatRemains();
  // The received text of the running capture not yet cut into lines.
  fileformer::CaptureRest received_;
  // The port of the running or last capture, as the log names it.
  std::string capturePortName_;
  // The input is the file the last capture created (not a loaded text
  // file): a new capture may take its place, under its name too.
  bool inputIsCapture_ = false;
};
