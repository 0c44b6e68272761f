#include "shell/Hauptfenster.h"

#include <iterator>
#include <string>
#include <vector>

#include "acquisition/ZEM2_Erfassen.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "fileformer/File_Checker.h"
#include "shell/ContPan.h"
#include "shell/globals/Module1.h"

namespace {

// Closes the open window of class W; "Beenden" must never create one.
template <class W>
void CloseOpenInstance() {
  if (W* w = fw::OpenInstance<W>()) w->Close();
}

}  // namespace

void Hauptfenster::Layout() {
  // No backdrop picture ships with the program; the plain background stands.
  SetDesignSize(349, 349);
  SetFrame(fw::FrameKind::Document);
  SetTitle("VEK-ZEM2");
  SetCloseButton(true);
  SetMinimizeButton(true);
}

void Hauptfenster::CreateControls() { _CreateControls0(); }

void Hauptfenster::_CreateControls0() {
  PbAuswerten = Add<fw::PushButton>("PbAuswerten", fw::Rect{20, 77, 123, 31}, "Mess-Auswertung");
  PbAuswerten->SetHelpTag("Auswertung von ZEM-2 Messdateien");
  PbAuswerten->SetCancel(true);
  PbAuswerten->Action = [this] { PbAuswerten_Action(); };

  PbErfassen = Add<fw::PushButton>("PbErfassen", fw::Rect{20, 38, 123, 34}, "Mess-Erfassung");
  PbErfassen->SetHelpTag("Erfassung ZEM-2 Messdaten ");
  PbErfassen->Action = [this] { PbErfassen_Action(); };

  PbEnde = Add<fw::PushButton>("PbEnde", fw::Rect{46, 112, 74, 27}, "Beenden");
  PbEnde->Action = [this] { PbEnde_Action(); };

  // Lies below the content area: never in view, never pressed.
  PbKonfig = Add<fw::PushButton>("PbKonfig", fw::Rect{8, 418, 150, 22}, "Konfiguration");
  PbKonfig->Action = [this] { PbKonfig_Action(); };
}

void Hauptfenster::AddMenuHandlers() {
  AddMenuHandler("Untitled", [this] { return _Untitled_Action(); });
}

void Hauptfenster::Event_Open() {
  Module1::ReadCfgFile();
  Module1::InitComArrays();
  // A hand-edited language index outside the tables would index past them.
  if (Module1::SprachID > Module1::SprachIDMax || Module1::SprachID < 0) Module1::SprachID = 0;
  // Qt's dialogs speak the program's language, their sizes and dates too.
  static const char* const kLanguages[] = {"de", "en", "fr", "es"};
  const auto lang = static_cast<size_t>(Module1::SprachID);
  fw::SetLanguage(lang < std::size(kLanguages) ? kLanguages[lang] : "de");

  SetTitle(Module1::Caption(Module1::Hauptfenster_Title));
  PbEnde->SetCaption(Module1::Caption(Module1::PbEnde_Caption));
  PbErfassen->SetCaption(Module1::Caption(Module1::PbErfassen_Caption));
  PbAuswerten->SetCaption(Module1::Caption(Module1::PbAuswerten_Caption));
  PbKonfig->SetCaption(Module1::Caption(Module1::PbKonfig_Caption));

  Module1::PutInLog("----------------------------");
  Module1::PutInLog("Programm Vekplot neu gestartet.");

  if (fw::SerialPortCount() > 0) {
    Module1::ComNotExist = false;
    PbErfassen->SetEnabled(true);
  } else {
    PbErfassen->SetEnabled(false);
    Module1::ComNotExist = true;
    fw::MsgBox("Keine Serieller Port vorhanden.");
  }
}

void Hauptfenster::PbAuswerten_Action() {
  Module1::PutInLog("Mess - Auswertung gestartet.");
  ZEM2_Auswerten::Get().ShowModal();
}

void Hauptfenster::PbErfassen_Action() {
  Module1::PutInLog("Mess-Erfassung gestartet.");
  ZEM2_Erfassen::Get().ShowModal();
}

void Hauptfenster::PbKonfig_Action() {
  Module1::PutInLog("Konfiguration ist gestartet.");
  ContPan::Get().ShowModal();
}

void Hauptfenster::PbEnde_Action() {
  if (fw::WindowCount() > 1) {
    // Titles first: closing a window reorders the list, which must not make
    // the pass skip the window that moves into the freed place.
    std::vector<std::string> titles;
    for (int i = 0; i < fw::WindowCount(); ++i)
      if (fw::Window* w = fw::WindowAt(i)) titles.push_back(w->Title());
    for (const std::string& title : titles) {
      if (title == "ZEM-2 Messdaten Erfassung")
        CloseOpenInstance<ZEM2_Erfassen>();
      else if (title == "ZEM-2 Messdaten Auswertung")
        CloseOpenInstance<ZEM2_Auswerten>();
      else if (title == "Controll Panell")
        CloseOpenInstance<ContPan>();
    }
  }
  // Its closing shows this window again, which is still open here.
  CloseOpenInstance<File_Checker>();

  Module1::PutInLog("Programm Vekplot beendet.");
  Module1::PutInLog("-----------------------");
  Close();
}

bool Hauptfenster::_Untitled_Action() { return false; }
