#include "fileformer/File_Checker.h"

#include <memory>

#include "fileformer/ExportRun.h"
#include "fileformer/OfficeExport.h"
#include "fileformer/PortCapture.h"
#include "fileformer/VekExport.h"
#include "shell/globals/MeterSerial.h"
#include "shell/globals/Module1.h"
#include "shell/globals/WindowCalls.h"

// Constructor and destructor are defined here because the header only forward-declares
// Timer_Ersatz: destroying the unique_ptr t_e needs the complete type, which an inline default in
// the header would not have.
File_Checker::File_Checker() = default;
File_Checker::~File_Checker() = default;

void File_Checker::Layout() {
  SetDesignSize(399, 654);
  SetFrame(fw::FrameKind::Document);
  SetTitle("Vekplot File Former");
  SetCloseButton(true);
  SetMinimizeButton(true);
}

// The rectangles of grouped controls count from the window, not from their group: Spalten_Grp is
// 180 wide and starts at 205, and its StaticText4 stands at 217. Moving a group therefore means
// changing the rectangle of each control in it as well.
void File_Checker::CreateControls() {
  using fw::Rect;
  auto button = [&](const char* name, Rect r, const char* caption, bool size12) {
    auto* b = Add<fw::PushButton>(name, r, caption);
    if (size12) b->SetTextSize(12);
    return b;
  };
  // A null group leaves the control directly on the window, as for Status; the field helper below
  // does the same.
  auto label = [&](const char* name, Rect r, const char* text, fw::Control* group) {
    auto* l = Add<fw::StaticText>(name, r, text);
    if (group) l->SetContainer(group);
    return l;
  };
  auto field = [&](const char* name, Rect r, fw::Control* group) {
    auto* f = Add<fw::EditField>(name, r);
    if (group) f->SetContainer(group);
    return f;
  };
  // Sets the container without a null check, unlike label and field, so a popup made here needs a
  // group.
  auto popup = [&](const char* name, Rect r, fw::Control* group) {
    auto* p = Add<fw::PopupMenu>(name, r);
    p->SetContainer(group);
    return p;
  };

  openTextBtn = button("openTextBtn", Rect{47, 8, 134, 33}, "Text File Öffnen", true);
  openTextBtn->Action = [this] { openTextBtn_Action(); };
  openTextBtn->Close = [this] { openTextBtn_Close(); };
  Bt_Anwenden = button("Bt_Anwenden", Rect{14, 293, 134, 26}, "Anwenden", true);
  Bt_Anwenden->Action = [this] { Bt_Anwenden_Action(); };
  BT_Vek_Save = button("BT_Vek_Save", Rect{23, 543, 85, 31}, "Vekplot", true);
  BT_Vek_Save->Action = [this] { BT_Vek_Save_Action(); };
  myEditField = field("myEditField", Rect{13, 66, 372, 143}, nullptr);
  myEditField->SetMultiline(true);
  ListBox1 = Add<fw::ListBox>("ListBox1", Rect{14, 376, 378, 130});
  Spalten_Grp = Add<fw::GroupBox>("Spalten_Grp", Rect{205, 208, 180, 73}, "Spalten");
  StaticText4 = label("StaticText4", Rect{217, 231, 68, 10}, "Trennzeichen:", Spalten_Grp);
  Filter_Grp = Add<fw::GroupBox>("Filter_Grp", Rect{204, 285, 188, 79}, "Filter:");
  Status = label("Status", Rect{14, 47, 365, 10}, "File:", nullptr);
  Zeilen_Grp = Add<fw::GroupBox>("Zeilen_Grp", Rect{14, 208, 180, 73}, "Zeilen");
  StaticText16 = label("StaticText16", Rect{23, 231, 68, 10}, "Start-Zeichen:", Zeilen_Grp);
  StaticText17 = label("StaticText17", Rect{23, 256, 68, 10}, "End-Zeichen:", Zeilen_Grp);
  StaticText11 = label("StaticText11", Rect{217, 251, 43, 10}, " Anzahl:", Spalten_Grp);
  Start_Ch = field("Start_Ch", Rect{97, 226, 84, 19}, Zeilen_Grp);
  Stop_Ch = field("Stop_Ch", Rect{97, 251, 84, 19}, Zeilen_Grp);
  Filter_Ch = field("Filter_Ch", Rect{267, 299, 114, 20}, Filter_Grp);
  BT_Open_Port = button("BT_Open_Port", Rect{200, 8, 134, 33}, "Port Öffnen", true);
  BT_Open_Port->Action = [this] { BT_Open_Port_Action(); };

  // Both callbacks are handed over when the interface is made, unlike the buttons, whose handlers
  // are assigned afterwards. The lambdas can reach SerialInterface_Lost although it is private,
  // because they are written inside a member.
  SerialInterface = Module1::NewMeterSerial(
      *this, [this] { SerialInterface_DataAvailable(); }, [this] { SerialInterface_Lost(); });

  Bez_File_Filter = Add<fw::GroupBox>("Bez_File_Filter", Rect{124, 512, 268, 100}, "File Filter");
  Bez_Sp_position = label("Bez_Sp_position", Rect{138, 529, 119, 18}, "Speichere die Spalte:", Bez_File_Filter);
  Bez_Mit_Filter = label("Bez_Mit_Filter", Rect{158, 556, 80, 18}, "aussortiert nach:", Bez_File_Filter);
  Bez_Aus_Spalte = label("Bez_Aus_Spalte", Rect{200, 583, 73, 18}, "aus der Spalte:", Bez_File_Filter);
  pop_Aus_Spalte = popup("pop_Aus_Spalte", Rect{278, 579, 93, 22}, Bez_File_Filter);
  // Of the three popups only this one reacts to a change. The choices in the other two are simply
  // read by TakeExportSettings when an export starts.
  pop_Aus_Spalte->Change = [this] { pop_Aus_Spalte_Change(); };
  pop_Mit_Filter = popup("pop_Mit_Filter", Rect{250, 552, 121, 22}, Bez_File_Filter);
  pop_SP_Speichern = popup("pop_SP_Speichern", Rect{250, 525, 121, 22}, Bez_File_Filter);
  // The last argument is false, so this caption keeps the default text size, unlike the other
  // buttons at 12.
  BT_Office_save = button("BT_Office_save", Rect{23, 579, 85, 32}, "Office-Text", false);
  BT_Office_save->Action = [this] { BT_Office_save_Action(); };

  Timer1 = std::make_unique<fw::Timer>(*this, 2, 1000);  // no handler: it has no role

  Bez_File_als = label("Bez_File_als", Rect{13, 517, 95, 20}, "Speichern als ...", nullptr);
  StaticText1 = label("StaticText1", Rect{210, 300, 61, 17}, "Entfernen:", Filter_Grp);
  StaticText2 = label("StaticText2", Rect{210, 334, 49, 17}, "Ersetzen:", Filter_Grp);
  alt_ersetz = field("alt_ersetz", Rect{261, 333, 41, 20}, Filter_Grp);
  StaticText3 = label("StaticText3", Rect{305, 333, 29, 17}, "durch", Filter_Grp);
  neu_ersetz = field("neu_ersetz", Rect{340, 331, 41, 20}, Filter_Grp);
  Separator1 = Add<fw::Separator>("Separator1", Rect{134, 553, 104, 2});
  Separator1->SetContainer(Bez_File_Filter);
  S_Anzahl = field("S_Anzahl", Rect{288, 251, 76, 19}, Spalten_Grp);
  S_Anzahl->KeyDown = [this](const std::string& key) { return S_Anzahl_KeyDown(key); };
  Trenn_ch = field("Trenn_ch", Rect{288, 221, 76, 18}, Spalten_Grp);
  Status_Anz = field("Status_Anz", Rect{14, 624, 294, 19}, nullptr);
  // Lies below the design height of 654 and so outside the window as laid out; the texts meant for
  // the user go to Status_Anz.
  Status_Anz1 = field("Status_Anz1", Rect{-83, 1058, 286, 19}, nullptr);
  // Receives the percentage from WindowExportTarget::ShowLast. It stays as it is while Save_laenge
  // is 0, since there is nothing to divide by.
  Proz_Anz = field("Proz_Anz", Rect{320, 624, 49, 19}, nullptr);
}

void File_Checker::Event_Open() {
  // Owned by the window, so the layer ends it when the window closes.
  t_e = std::make_unique<Timer_Ersatz>(this);
  Timer1->SetMode(0);
  // The same text as the title set in Layout. WindowExportTarget::LineDone sets the title from
  // this member after the first replacement, so leaving it empty would blank the title there.
  Text_Maske = "Vekplot File Former";

  // Kept as text: PressExport checks it with FieldCountAccepted at the press, and the run converts
  // it with FieldCount.
  S_Anzahl->SetText("3");
  Stop_Ch->SetText(Module1::Satz_Stop);
  Start_Ch->SetText(Module1::Satz_Start);
  Trenn_ch->SetText(Module1::Feld_Trenn);
  // With this pair a decimal point becomes a comma, so "12.5" goes out as "12,5". The user can
  // overwrite both fields before an export.
  alt_ersetz->SetText(".");
  neu_ersetz->SetText(",");
  Port_String = "";

  // There is no input yet to split or export, and PressExport does not check for one itself, so
  // the disabled buttons are what holds an export back. EndExport enables only the two export
  // buttons; the groups and Bt_Anwenden are not its concern.
  for (fw::Control* c : {static_cast<fw::Control*>(Zeilen_Grp), static_cast<fw::Control*>(Spalten_Grp),
                         static_cast<fw::Control*>(Filter_Grp), static_cast<fw::Control*>(Bt_Anwenden),
                         static_cast<fw::Control*>(BT_Vek_Save), static_cast<fw::Control*>(BT_Office_save)})
    c->SetEnabled(false);

  // The port settings are looked up in the lists of Module1 only when a port exists; without one
  // the status says so and the port button stays disabled.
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

void File_Checker::Event_Close() {
  // The layer ends the window's threads after this. The capture file keeps
  // every line received; an export's unfinished file goes as its thread
  // unwinds, and its stream is closed here.
  EndCaptureQuietly();
  M.reset();
  HeldInput.Release();
}

// The main window was hidden while the File Former was in front. One that
// has gone (the program is ending) is not opened anew.
void File_Checker::openTextBtn_Close() { WindowCalls::Get().ShowMainWindow(); }

// Any key is taken; the readers convert the text with Val.
bool File_Checker::S_Anzahl_KeyDown(const std::string&) { return false; }

void File_Checker::SayFailure(const std::string& text, bool withBox, const std::string& statusDetail) {
  Status_Anz->SetText(statusDetail.empty() ? text : text + " " + statusDetail);
  Proz_Anz->SetText("");
  Module1::PutInLog(text);
  // Last: the status line and the log say it already while the box is up.
  if (withBox) fw::MsgBox(text);
}

// --- the two exports (their threads: OfficeExport.cpp, VekExport.cpp)

void File_Checker::BT_Office_save_Action() {
  // The capture file may be the input: it must not grow while it is read.
  fileformer::PressExport(
      *this, [this] { return std::make_shared<Texttrans>(this); }, "Text-Office speichern gestartet.", true);
}

// The false leaves an open port as it is, where the office export has it closed. The lambda runs
// only once the press is accepted, so a press during a running export or with a refused field
// count makes no Vektrans. The thread gets this window's pointer, and the window keeps the thread
// in ExportThread.
void File_Checker::BT_Vek_Save_Action() {
  fileformer::PressExport(
      *this, [this] { return std::make_shared<Vektrans>(this); }, "Vekplot speichern gestartet.", false);
}
