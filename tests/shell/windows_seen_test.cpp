// Every window as a person sees and uses it: what Tab reaches, and captions
// that fit their rectangles, in every language.
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "acquisition/ZEM2_Erfassen.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "fileformer/File_Checker.h"
#include "shell/ContPan.h"
#include "shell/Hauptfenster.h"
#include "tests/shell/window_test_support.h"

namespace {

using Names = std::vector<std::string>;

class WindowsSeenTest : public ShellWindowTest {
 protected:
  // Every control Tab reaches lies wholly inside the window's visible area.
  void ExpectChainInside(fw::Window& w, const Names& chain) {
    for (const std::string& name : chain) {
      const fw::Control* c = w.FindControl(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_TRUE(c->InVisibleArea()) << name << " of \"" << w.Title() << "\"";
    }
  }

  // The windows of the system, each opened by its accessor and handed to the
  // check before it is closed again.
  void ForEachWindow(const std::function<void(fw::Window&)>& check) {
    check(Hauptfenster::Get());
    ContPan& panel = ContPan::Get();
    for (int tab = 0; tab < panel.Bez_Pannel->TabCount(); ++tab) {
      panel.Bez_Pannel->SetValue(tab);
      check(panel);
    }
    panel.Close();
    for (fw::Window* w : std::vector<fw::Window*>{&ZEM2_Erfassen::Get(), &ZEM2_Auswerten::Get(), &File_Checker::Get()}) {
      check(*w);
      w->Close();
    }
    Pump();
  }
};

TEST_F(WindowsSeenTest, TabReachesOnlyControlsInsideTheVisibleArea) {
  Hauptfenster& main = Hauptfenster::Get();
  // The configuration button below the window is no Tab stop.
  EXPECT_EQ(FocusChain(main), (Names{"PbAuswerten", "PbErfassen", "PbEnde"}));

  ContPan& panel = ContPan::Get();
  EXPECT_EQ(FocusChain(panel), (Names{"OK", "Bez_Pannel", "PmSprache"}));
  panel.Bez_Pannel->SetValue(1);
  EXPECT_EQ(FocusChain(panel),
            (Names{"Bez_Pannel", "pop_baud", "pop_bits", "pop_parity", "pop_stopbit", "pop_serialport", "OK"}));
  panel.Bez_Pannel->SetValue(2);
  EXPECT_EQ(FocusChain(panel), (Names{"Satzstart", "Satzstop", "Trennzeichen", "Text_Anz_Felder", "Text_Pos_inSatz",
                                      "BT_Fileformat", "OK", "Bez_Pannel"}));
  panel.Close();

  // From "Starten", which has the focus at the opening: after "Verlassen"
  // comes the port popup, never the device popup right of the window.
  ZEM2_Erfassen& acq = ZEM2_Erfassen::Get();
  const Names acqChain = FocusChain(acq);
  EXPECT_EQ(acqChain, (Names{"PuPrgEnde", "pop_serialport", "Horiz", "PosInMess", "SerielStart"}));
  ExpectChainInside(acq, acqChain);
  acq.Close();

  ZEM2_Auswerten& eval = ZEM2_Auswerten::Get();
  const Names evalChain = FocusChain(eval);
  EXPECT_EQ(evalChain, (Names{"PuPrgEnde", "POP_Messreihe", "GehZu", "Horiz", "PuLaden"}));
  ExpectChainInside(eval, evalChain);
  eval.Close();

  File_Checker& former = File_Checker::Get();
  const Names formerChain = FocusChain(former);
  EXPECT_EQ(formerChain, (Names{"openTextBtn", "myEditField", "ListBox1", "BT_Open_Port", "pop_Aus_Spalte",
                                 "pop_Mit_Filter", "pop_SP_Speichern", "Status_Anz", "Proz_Anz"}));
  ExpectChainInside(former, formerChain);
  for (const std::string& name : formerChain) EXPECT_NE(name, "Status_Anz1");
  former.Close();
  Pump();
}

TEST_F(WindowsSeenTest, ControlsOutsideTheVisibleAreaTakeNoKeysYetCodeSetsThem) {
  ZEM2_Erfassen& acq = ZEM2_Erfassen::Get();
  acq.pm_ger->SetFocus();
  EXPECT_FALSE(acq.pm_ger->HasFocus());
  EXPECT_FALSE(acq.pm_ger->Widget()->isVisible());
  EXPECT_EQ(acq.pm_ger->ListCount(), 5);
  EXPECT_EQ(acq.pm_ger->Text(), "3D-DUX");
  EXPECT_EQ(acq.start_commando, "");
  acq.Close();
  Pump();

  Hauptfenster& main = Hauptfenster::Get();
  EXPECT_FALSE(main.PbKonfig->Widget()->isVisible());
  main.PbKonfig->SetCaption("Konfiguration");
  EXPECT_EQ(main.PbKonfig->Caption(), "Konfiguration");
}

TEST_F(WindowsSeenTest, EveryCaptionFitsItsRectangleInEveryLanguage) {
  for (int32_t lang = 0; lang <= 3; ++lang) {
    SCOPED_TRACE("language " + std::to_string(lang));
    // The main window takes the language from terminal.cfg when it opens.
    Module1::SprachID = lang;
    Module1::WriteFileAktParam();
    ForEachWindow([&](fw::Window& w) { EXPECT_EQ(CutCaptions(w), Names{}) << w.Title(); });
    if (fw::Window* main = fw::OpenInstance<Hauptfenster>()) main->Close();
    Pump();
  }
}

TEST_F(WindowsSeenTest, CaptionsKeepTheirSizeWhereTheyFitAndShrinkOnlyWhereNot) {
  ForEachWindow([](fw::Window& w) {
    for (const auto& c : w.Controls()) {
      if (c->FittedCaption()) {
        EXPECT_GE(c->TextPixelSize(), 9) << c->Name();
      }
    }
  });
  ContPan& panel = ContPan::Get();
  EXPECT_EQ(panel.Bez_Baud->TextPixelSize(), 12);        // its design size fits
  EXPECT_EQ(panel.Bez_SerialPort1->TextPixelSize(), 9);  // "SerialPort:" in 50 pixels
  panel.Close();
  ZEM2_Erfassen& acq = ZEM2_Erfassen::Get();
  EXPECT_EQ(acq.SerielStart->TextPixelSize(), 11);  // the default size
  EXPECT_EQ(acq.Erf_StWertebereich->TextPixelSize(), 11);
  acq.Close();
  File_Checker& former = File_Checker::Get();
  EXPECT_EQ(former.StaticText16->TextPixelSize(), 9);  // "Start-Zeichen:" in 68 pixels
  // "Speichere die Spalte:" ends before the popup beside it (at 250, not 257).
  EXPECT_EQ(former.Bez_Sp_position->TextPixelSize(), 10);
  EXPECT_EQ(former.StaticText1->TextPixelSize(), 10);  // "Entfernen:" before its field
  // A caption set later fits as well, larger again where it can.
  former.StaticText16->SetText("Start:");
  EXPECT_EQ(former.StaticText16->TextPixelSize(), 11);
  EXPECT_EQ(CutCaptions(former), Names{});
  former.Close();
  Pump();
}

}  // namespace
