#pragma once
// The main window: the start of every run, the buttons to the measurement
// windows and "Beenden", which ends the run.
#include "platform/fw.h"

class Hauptfenster : public fw::Window {
 public:
  static Hauptfenster& Get() { return fw::ImplicitInstance<Hauptfenster>(); }

  fw::PushButton* PbAuswerten = nullptr;
  fw::PushButton* PbErfassen = nullptr;
  fw::PushButton* PbEnde = nullptr;
  fw::PushButton* PbKonfig = nullptr;

  void PbAuswerten_Action();
  void PbErfassen_Action();
  void PbEnde_Action();
  void PbKonfig_Action();
  bool _Untitled_Action();

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override;
  void Event_Open() override;

 private:
  void _CreateControls0();
};
