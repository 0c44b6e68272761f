/*
 * Builds the settings dialog, fills it from Module1 when it opens and copies the choices back when
 * the user leaves by one of its two buttons. The popups work with row numbers, not values, so the
 * stored numbers mean something only together with the lists that InitComArrays fills beforehand.
 * Event_Open sets Module1::ComNotExist and both buttons test it: without a serial port the
 * controls were not filled, so nothing is copied from them. SprachID is the language in use,
 * GL_Sprache the one last picked here.
 */
#include "shell/ContPan.h"

#include "fileformer/File_Checker.h"
#include "shell/Hauptfenster.h"
#include "shell/globals/Module1.h"

namespace {

// Creates a control inside a group box, in design order like Add.
template <class C, class... Args>
C* AddIn(fw::Window& window, fw::Control* container, Args&&... args) {
  C* control = window.Add<C>(std::forward<Args>(args)...);
  // Ties the control to the box and, through the box, to one page of the tab panel.
  control->SetContainer(container);
  return control;
}

// A stored index that is no row of the popup (a hand-edited terminal.cfg)
// shows row 0, so a later OK stores a row that exists.
void SelectStored(fw::PopupMenu* popup, int32_t index) {
  // The upper bound is the number of rows already added, so the popup must be filled first. With
  // the 14 baud rows, index 13 stays, while 14 and -1 both become 0.
  popup->SetListIndex(index >= 0 && index < popup->ListCount() ? index : 0);
}

// The row to store; a popup without rows gives 0 rather than -1.
int32_t ChosenRow(const fw::PopupMenu* popup) { return popup->ListIndex() < 0 ? 0 : popup->ListIndex(); }

// An empty framing setting gets its default in Module1 itself, so the next
// write keeps it even when the user changes nothing.
void ShowWithDefault(fw::EditField* field, fw::String& setting, const char* fallback) {
  // Only an empty text is replaced; a setting of one blank counts as text and stays.
  if (setting.empty()) setting = fallback;
  field->SetText(setting);
}

}  // namespace

void ContPan::Layout() {
  SetDesignSize(306, 395);
  SetFrame(fw::FrameKind::Dialog);
  // Stays in view only when no serial port is found; otherwise Event_Open replaces it with
  // ContPan_title.
  SetTitle("Controll Panell");
  SetCloseButton(true);
  SetMinimizeButton(false);
}

// Rectangles count from the window's corner, not from the group box: Bez_Right ends at 332 + 14 =
// 346, which is the bottom edge of its box, 46 + 300.
void ContPan::CreateControls() {
  OK = Add<fw::PushButton>("OK", fw::Rect{74, 365, 148, 22}, "OK");
  OK->MouseDown = [this](int x, int y) { return OK_MouseDown(x, y); };

  Bez_Pannel = Add<fw::TabPanel>("Bez_Pannel", fw::Rect{0, 14, 297, 345},
                                 std::vector<std::string>{"Allgemeine", "Schnittstellen", "Messdaten"});

  // First tab: language.
  Bez_Einstellungen = Add<fw::GroupBox>("Bez_Einstellungen", fw::Rect{12, 46, 274, 300}, "Einstellungen:");
  // The number is the tab page, counted from 0 in the order of the names given above; SetCaption
  // in Event_Open uses the same numbers.
  Bez_Einstellungen->SetContainer(Bez_Pannel, 0);
  Cp_StSprache = AddIn<fw::StaticText>(*this, Bez_Einstellungen, "Cp_StSprache", fw::Rect{32, 82, 61, 20}, "Sprache:");
  Cp_StSprache->SetTextSize(12);
  PmSprache = AddIn<fw::PopupMenu>(*this, Bez_Einstellungen, "PmSprache", fw::Rect{32, 114, 140, 20});
  PmSprache->Change = [this] { PmSprache_Change(); };
  Bez_Right = AddIn<fw::StaticText>(*this, Bez_Einstellungen, "Bez_Right", fw::Rect{19, 332, 260, 14}, "Vekplot Rev. 0.1");
  Bez_Right->SetTextSize(10);
  Bez_Right->SetItalic(true);
  Bez_Right->SetMultiline(true);

  // Second tab: serial port.
  Bez_Parameter = Add<fw::GroupBox>("Bez_Parameter", fw::Rect{17, 50, 187, 290}, "Parameter:");
  Bez_Parameter->SetContainer(Bez_Pannel, 1);
  // Makes the labels of this page in one size. The popups are added between the calls, so labels
  // and popups keep their design order.
  auto label12 = [this](const char* name, fw::Rect r, const char* text) {
    auto* label = AddIn<fw::StaticText>(*this, Bez_Parameter, name, r, text);
    label->SetTextSize(12);
    return label;
  };
  Bez_Baud = label12("Bez_Baud", fw::Rect{46, 77, 50, 16}, "Baud:");
  pop_baud = AddIn<fw::PopupMenu>(*this, Bez_Parameter, "pop_baud", fw::Rect{46, 97, 120, 20});
  Bez_Bits = label12("Bez_Bits", fw::Rect{46, 118, 50, 16}, "Bits:");
  pop_bits = AddIn<fw::PopupMenu>(*this, Bez_Parameter, "pop_bits", fw::Rect{46, 136, 120, 20});
  Bez_Parity = label12("Bez_Parity", fw::Rect{46, 159, 50, 16}, "Parity:");
  pop_parity = AddIn<fw::PopupMenu>(*this, Bez_Parameter, "pop_parity", fw::Rect{46, 176, 120, 20});
  Bez_Stopbit = label12("Bez_Stopbit", fw::Rect{46, 208, 50, 16}, "Stop:");
  pop_stopbit = AddIn<fw::PopupMenu>(*this, Bez_Parameter, "pop_stopbit", fw::Rect{46, 226, 120, 20});
  Bez_SerialPort = label12("Bez_SerialPort", fw::Rect{46, 258, 50, 16}, "SerialPort:");
  Bez_SerialPort1 = label12("Bez_SerialPort1", fw::Rect{46, 257, 50, 16}, "SerialPort:");
  pop_serialport = AddIn<fw::PopupMenu>(*this, Bez_Parameter, "pop_serialport", fw::Rect{46, 277, 120, 20});

  // Third tab: record framing.
  Bez_Kennung = Add<fw::GroupBox>("Bez_Kennung", fw::Rect{13, 39, 271, 295}, "Kennungen:");
  Bez_Kennung->SetContainer(Bez_Pannel, 2);
  using Label = fw::StaticText;
  using Field = fw::EditField;
  Bez_Satzstart = AddIn<Label>(*this, Bez_Kennung, "Bez_Satzstart", fw::Rect{21, 67, 63, 20}, "Satz Start:");
  Satzstart = AddIn<Field>(*this, Bez_Kennung, "Satzstart", fw::Rect{96, 67, 84, 22});
  Bez_Satzstop = AddIn<Label>(*this, Bez_Kennung, "Bez_Satzstop", fw::Rect{21, 99, 63, 20}, "Satz Stop:");
  Satzstop = AddIn<Field>(*this, Bez_Kennung, "Satzstop", fw::Rect{96, 99, 84, 22});
  Bez_Satztrennzeichen =
      AddIn<Label>(*this, Bez_Kennung, "Bez_Satztrennzeichen", fw::Rect{21, 131, 63, 20}, "Trennzeichen:");
  Trennzeichen = AddIn<Field>(*this, Bez_Kennung, "Trennzeichen", fw::Rect{96, 131, 84, 22});
  anz_felder = AddIn<Label>(*this, Bez_Kennung, "anz_felder", fw::Rect{21, 163, 63, 20}, "Anz. Felder:");
  Text_Anz_Felder = AddIn<Field>(*this, Bez_Kennung, "Text_Anz_Felder", fw::Rect{96, 163, 84, 22});
  Bez_Pos_inSatz = AddIn<Label>(*this, Bez_Kennung, "Bez_Pos_inSatz", fw::Rect{21, 197, 63, 20}, "Pos. im Satz:");
  Text_Pos_inSatz = AddIn<Field>(*this, Bez_Kennung, "Text_Pos_inSatz", fw::Rect{96, 197, 84, 22});
  BT_Fileformat = AddIn<fw::PushButton>(*this, Bez_Kennung, "BT_Fileformat", fw::Rect{84, 239, 109, 22}, "File Form");
  BT_Fileformat->MouseDown = [this](int x, int y) { return BT_Fileformat_MouseDown(x, y); };
}

void ContPan::Event_Open() {
  const int n = fw::SerialPortCount();
  // Without a port the panel keeps the texts from CreateControls, with empty popups and empty
  // fields. The flag set here stops the buttons from storing those.
  if (n < 1) {
    Module1::ComNotExist = true;
    fw::MsgBox("Keine Serieller Port vorhanden.");
    return;
  }
  // Clears a flag left from an earlier check, so that the buttons store again once a port is
  // there.
  Module1::ComNotExist = false;

  using Module1::Caption;
  Bez_Pannel->SetCaption(0, Caption(Module1::Bez_Allgemein));
  Bez_Pannel->SetCaption(1, Caption(Module1::Bez_Schnittstellen));
  Bez_Pannel->SetCaption(2, Caption(Module1::Bez_Messdaten));
  SetTitle(Caption(Module1::ContPan_title));
  Cp_StSprache->SetText(Caption(Module1::Cp_StSprache_text));
  OK->SetCaption(Caption(Module1::OK_Caption));
  Bez_Parameter->SetCaption(Caption(Module1::Bez_Parameter));
  Bez_Einstellungen->SetCaption(Caption(Module1::Bez_Einstellungen));
  Bez_Kennung->SetCaption(Caption(Module1::Bez_Kennung));
  Bez_Baud->SetText(Caption(Module1::Bez_Baud));
  Bez_Bits->SetText(Caption(Module1::Bez_Bits));
  Bez_Parity->SetText(Caption(Module1::Bez_Parity));
  Bez_Stopbit->SetText(Caption(Module1::Bez_Stopbit));
  Bez_SerialPort->SetText(Caption(Module1::Bez_SerialPort));
  Bez_Satzstart->SetText(Caption(Module1::Bez_Satzstart));
  Bez_Satzstop->SetText(Caption(Module1::Bez_Satzstop));
  Bez_Satztrennzeichen->SetText(Caption(Module1::Bez_Satztrennzeichen));

  ShowWithDefault(Satzstart, Module1::Satz_Start, "(");
  ShowWithDefault(Satzstop, Module1::Satz_Stop, ")");
  ShowWithDefault(Trennzeichen, Module1::Feld_Trenn, ";");
  ShowWithDefault(Text_Pos_inSatz, Module1::Pos_inSatz, "1");
  ShowWithDefault(Text_Anz_Felder, Module1::Feld_Anzahl, "1");

  // Rows go in by table order and before the selection, so row number and table index agree:
  // GL_Baud_Raten = 8 shows 9600.
  for (int32_t rate : Module1::Baud_Raten.Items()) pop_baud->AddRow(fw::Str(rate));
  SelectStored(pop_baud, Module1::GL_Baud_Raten);
  for (const auto& text : Module1::Bits.Items()) pop_bits->AddRow(text);
  SelectStored(pop_bits, Module1::GL_Bits);
  for (const auto& text : Module1::Parity.Items()) pop_parity->AddRow(text);
  SelectStored(pop_parity, Module1::GL_Parity);
  for (const auto& text : Module1::Stop.Items()) pop_stopbit->AddRow(text);
  SelectStored(pop_stopbit, Module1::GL_Stop);

  // Row i is port i of the count taken at the top; this row number is what SerialPortId holds.
  for (int i = 0; i < n; ++i) pop_serialport->AddRow(fw::SerialPortName(i));
  pop_serialport->SetListIndex(Module1::ClampedPortIndex(Module1::SerialPortId, n));

  for (const auto& text : Module1::Sprachen.Items()) PmSprache->AddRow(text);
  SelectStored(PmSprache, Module1::SprachID);
}

// Keeps row numbers, not texts: "8 Bit" becomes GL_Bits = 3. The language goes to GL_Sprache only;
// SprachID, which the settings file holds, is changed in OK_MouseDown.
void ContPan::StoreSerialSettings() {
  Module1::GL_Baud_Raten = ChosenRow(pop_baud);
  Module1::GL_Bits = ChosenRow(pop_bits);
  Module1::GL_Parity = ChosenRow(pop_parity);
  Module1::GL_Sprache = ChosenRow(PmSprache);
  Module1::GL_Stop = ChosenRow(pop_stopbit);
  Module1::SerialPortId = ChosenRow(pop_serialport);
}

void ContPan::StoreFraming(bool withFieldCount) {
  // Taken exactly as typed: the record framing may well be blanks.
  Module1::Satz_Start = Satzstart->Text();
  Module1::Satz_Stop = Satzstop->Text();
  Module1::Feld_Trenn = Trennzeichen->Text();
  Module1::Pos_inSatz = Text_Pos_inSatz->Text();
  // The File Form button passes false, so a field count typed before pressing it is not taken
  // over.
  if (withFieldCount) Module1::Feld_Anzahl = Text_Anz_Felder->Text();
}

bool ContPan::OK_MouseDown(int, int) {
  // With no port, each popup would give 0 and each field an empty text, which would overwrite the
  // settings loaded from the file.
  if (!Module1::ComNotExist) {
    StoreSerialSettings();
    StoreFraming(true);
    // With SprachID 0 and row 1 picked, GL_Sprache is 1, so SprachID becomes 1 and the message
    // appears. A restart is needed because the main window sets its captions only when it opens.
    if (Module1::SprachID != Module1::GL_Sprache) {
      Module1::SprachID = Module1::GL_Sprache;
      MsgAppsRestart();
    }
    // Comes after the language change, because SetCfgAktLine writes SprachID and not GL_Sprache.
    Module1::WriteFileAktParam();
  }
  Module1::PutInLog("Konfiguration ist beendet.");
  Close();
  return false;
}

bool ContPan::BT_Fileformat_MouseDown(int, int) {
  // Only OK changes the active language; this way out keeps it.
  if (!Module1::ComNotExist) {
    StoreSerialSettings();
    StoreFraming(false);
  }
  Module1::PutInLog("File Checker gestartet.");
  File_Checker::Get().Show();
  Close();
  // Hidden rather than closed, so that ShellWindowCalls::ShowMainWindow can still find the window
  // and show it again. The focus is set last, once the panel is closed and the main window is out
  // of view.
  Hauptfenster::Get().Hide();
  File_Checker::Get().SetFocus();
  return false;
}

// Picking a row changes nothing by itself; the popup is read when a button is pressed.
void ContPan::PmSprache_Change() {}

void ContPan::MsgAppsRestart() {
  // In the newly chosen language, which the panel already shows selected.
  switch (PmSprache->ListIndex()) {
    // The case numbers follow the order of kSprachen in CaptionTables.cpp; a language added there
    // needs its own case here, or no message appears.
    case 0: fw::MsgBox("Programm neu starten."); break;
    case 1: fw::MsgBox("Program to restart."); break;
    case 2: fw::MsgBox("Redémarrer le programme."); break;
    case 3: fw::MsgBox("Programa para reiniciar."); break;
    default: break;
  }
}

// Also covers the close box: edits not taken over by a button are dropped, but defaults that
// ShowWithDefault put into Module1 are saved. Without a port the settings are written as they
// stand.
void ContPan::Event_Close() { Module1::WriteFileAktParam(); }
