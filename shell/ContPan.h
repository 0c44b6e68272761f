/*
 * Declares the settings window as control pointers plus the handlers bound to them. Layout and
 * CreateControls build it, Event_Open fills it from Module1, and the two MouseDown handlers copy
 * the choices back if a serial port exists. ShellWindowCalls reads pop_serialport directly, so
 * that pointer has to stay public.
 */
#pragma once
// The control panel: language, serial and record framing settings, kept in
// Module1 and saved to terminal.cfg whenever the panel closes.
#include "platform/fw.h"

class ContPan : public fw::Window {
 public:
  static ContPan& Get() { return fw::ImplicitInstance<ContPan>(); }

  // The control pointers are null until CreateControls assigns them, and the handlers use them
  // without a check.
  fw::PushButton* OK = nullptr;
  fw::TabPanel* Bez_Pannel = nullptr;
  fw::GroupBox* Bez_Einstellungen = nullptr;
  fw::StaticText* Cp_StSprache = nullptr;
  fw::PopupMenu* PmSprache = nullptr;
  fw::StaticText* Bez_Right = nullptr;
  fw::GroupBox* Bez_Parameter = nullptr;
  fw::StaticText* Bez_Baud = nullptr;
  fw::PopupMenu* pop_baud = nullptr;
  fw::StaticText* Bez_Bits = nullptr;
  fw::PopupMenu* pop_bits = nullptr;
  fw::StaticText* Bez_Parity = nullptr;
  fw::PopupMenu* pop_parity = nullptr;
  fw::StaticText* Bez_Stopbit = nullptr;
  fw::PopupMenu* pop_stopbit = nullptr;
  fw::StaticText* Bez_SerialPort = nullptr;
  fw::StaticText* Bez_SerialPort1 = nullptr;
  fw::PopupMenu* pop_serialport = nullptr;
  fw::GroupBox* Bez_Kennung = nullptr;
  fw::StaticText* Bez_Satzstart = nullptr;
  fw::EditField* Satzstart = nullptr;
  fw::StaticText* Bez_Satzstop = nullptr;
  fw::EditField* Satzstop = nullptr;
  fw::StaticText* Bez_Satztrennzeichen = nullptr;
  fw::EditField* Trennzeichen = nullptr;
  fw::StaticText* anz_felder = nullptr;
  fw::EditField* Text_Anz_Felder = nullptr;
  fw::StaticText* Bez_Pos_inSatz = nullptr;
  fw::EditField* Text_Pos_inSatz = nullptr;
  fw::PushButton* BT_Fileformat = nullptr;

  bool OK_MouseDown(int x, int y);
  bool BT_Fileformat_MouseDown(int x, int y);
  void PmSprache_Change();
  void MsgAppsRestart();

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  void Event_Close() override;

 private:
  void StoreSerialSettings();
  // With withFieldCount false, Module1::Feld_Anzahl keeps its value while the other four framing
  // texts are stored.
  void StoreFraming(bool withFieldCount);
};
