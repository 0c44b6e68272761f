#include "evaluation/ZEM2_Auswerten.h"

#include "shell/ContPan.h"
#include "shell/Module1.h"

ZEM2_Auswerten::ZEM2_Auswerten() : MessChart(ChartKind::Evaluation) {
  Messbuff_max = 500;
  Messbuff_min = 1;
}

ZEM2_Auswerten::~ZEM2_Auswerten() = default;

void ZEM2_Auswerten::Layout() {
  SetDesignSize(926, 469);
  SetFrame(fw::FrameKind::Document);
  SetTitle("ZEM-2 Messdaten Auswertung");
  SetCloseButton(true);
  SetMinimizeButton(true);
}

void ZEM2_Auswerten::CreateControls() { _CreateControls0(); }

void ZEM2_Auswerten::_CreateControls0() {
  PuPrgEnde = Add<fw::PushButton>("PuPrgEnde", fw::Rect{25, 110, 88, 22}, "Verlassen");
  PuPrgEnde->Action = [this] { PuPrgEnde_Action(); };
}

void ZEM2_Auswerten::AddMenuHandlers() {
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
  AddMenuHandler("FileQuit", [this] { return _FileQuit_Action(); });
  AddMenuHandler("OptionContol", [this] { return _OptionContol_Action(); });
}

void ZEM2_Auswerten::Event_Open() {
  Module1::PutInLog("Vekplot Auswertung ist gestartet.");
  SetTitle(Module1::Caption(Module1::ZEM2_Auswerten_title));
}

void ZEM2_Auswerten::Event_Close() {}
void ZEM2_Auswerten::CloseChartWindow() {}
void ZEM2_Auswerten::ButtonsWithoutFile() {}
void ZEM2_Auswerten::LoadFailed() {}
void ZEM2_Auswerten::PuLaden_Action() {}
void ZEM2_Auswerten::PuBeenden_Action() {}
void ZEM2_Auswerten::POP_Messreihe_Change() {}
bool ZEM2_Auswerten::LeseMessfile(std::string&) { return false; }
void ZEM2_Auswerten::Reihenstatistik() {}
void ZEM2_Auswerten::KopfZerlegen() {}
void ZEM2_Auswerten::SeitenlaengeSetzen() {}
void ZEM2_Auswerten::MesszeitAnzeigen() {}

void ZEM2_Auswerten::PuPrgEnde_Action() {
  Module1::PutInLog("ZEM-2 Auswertung ist beendet.");
  Close();
}

bool ZEM2_Auswerten::_FileOpen_Action() {
  (void)fw::GetOpenFolderItem("myfiletype");  // the choice is not used
  return false;
}

bool ZEM2_Auswerten::_FileQuit_Action() { return true; }

bool ZEM2_Auswerten::_OptionContol_Action() {
  ContPan::Get().ShowModal();
  return true;
}
