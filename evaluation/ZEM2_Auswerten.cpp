#include "evaluation/ZEM2_Auswerten.h"

#include "shell/Module1.h"

void ZEM2_Auswerten::Layout() {
  SetDesignSize(926, 469);
  SetFrame(fw::FrameKind::Document);
  SetTitle("ZEM-2 Messdaten Auswertung");
  SetCloseButton(true);
  SetMinimizeButton(true);
}

void ZEM2_Auswerten::CreateControls() {
  PuPrgEnde = Add<fw::PushButton>("PuPrgEnde", fw::Rect{25, 110, 88, 22}, "Verlassen");
  PuPrgEnde->Action = [this] { PuPrgEnde_Action(); };
}

void ZEM2_Auswerten::Event_Open() {
  Module1::PutInLog("Vekplot Auswertung ist gestartet.");
  SetTitle(Module1::Caption(Module1::ZEM2_Auswerten_title));
}

void ZEM2_Auswerten::PuPrgEnde_Action() {
  Module1::PutInLog("ZEM-2 Auswertung ist beendet.");
  Close();
}
