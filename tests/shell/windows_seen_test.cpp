// Every window as a person sees and uses it: what Tab reaches, and captions
// that fit their rectangles, in every language.
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QMainWindow>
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
  EXPECT_EQ(evalChain, (Names{"PuPrgEnde", "PosInMess", "POP_Messreihe", "GehZu", "Horiz", "PuLaden"}));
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

// Captions standing side by side, over each other or in one column of a group
// share one size in every language: their own where all of them fit at it,
// else the largest at which each fits.
TEST_F(WindowsSeenTest, NeighbouringCaptionsShareOneSizeInEveryLanguage) {
  struct Shared {
    Names names;
    int designPx;
  };
  const std::vector<Shared> panelTab1{{{"Bez_Baud", "Bez_Bits", "Bez_Parity", "Bez_Stopbit", "Bez_SerialPort",
                                        "Bez_SerialPort1"},
                                       12}};
  const std::vector<Shared> panelTab2{
      {{"Bez_Satzstart", "Bez_Satzstop", "Bez_Satztrennzeichen", "anz_felder", "Bez_Pos_inSatz"}, 11}};
  const std::vector<Shared> acquisition{{{"StaticText1", "Erf_StAnzahl", "StaticText11", "stMessreiheNr"}, 11},
                                        {{"Erf_StBereich", "Erf_StWertebereich"}, 12},
                                        {{"SerielStart", "SerielStop", "PuPrgEnde"}, 11}};
  const std::vector<Shared> evaluation{{{"lbStart", "lbStop", "lbMessung", "StaticText4", "Stat_Grad",
                                         "Aus_StGesamtAnz", "Aus_StBereich1", "Aus_StBereich", "Ausw_StGehZuPos",
                                         "StaticText5", "Ausw_StMinMaxPos"},
                                        11},
                                       {{"PuLaden", "PuBeenden", "PuPrgEnde"}, 11}};
  const std::vector<Shared> fileFormer{{{"StaticText16", "StaticText17"}, 11},
                                       {{"StaticText4", "StaticText11"}, 11},
                                       {{"StaticText1", "StaticText2", "StaticText3"}, 11},
                                       {{"Bez_Sp_position", "Bez_Mit_Filter", "Bez_Aus_Spalte"}, 11},
                                       {{"openTextBtn", "BT_Open_Port"}, 12}};
  auto expectShared = [&](const fw::Window& w, const std::vector<Shared>& groups) {
    for (const Shared& group : groups) {
      const int px = w.FindControl(group.names.front())->TextPixelSize();
      bool cutOneLarger = false;
      for (const std::string& name : group.names) {
        const fw::Control& c = *w.FindControl(name);
        EXPECT_EQ(c.TextPixelSize(), px) << name << " beside " << group.names.front() << " in " << w.Title();
        cutOneLarger = cutOneLarger || !CaptionFitsAt(c, px + 1);
      }
      EXPECT_GE(px, 9) << group.names.front();
      EXPECT_TRUE(px == group.designPx || cutOneLarger) << group.names.front() << " could be larger in " << w.Title();
    }
  };
  for (int32_t lang = 0; lang <= 3; ++lang) {
    SCOPED_TRACE("language " + std::to_string(lang));
    Module1::SprachID = lang;
    Module1::WriteFileAktParam();
    // A window whose captions all fit keeps the default size.
    Hauptfenster& main = Hauptfenster::Get();
    for (const auto* b : {main.PbErfassen, main.PbAuswerten, main.PbEnde})
      EXPECT_EQ(b->TextPixelSize(), 11) << b->Name();
    ContPan& panel = ContPan::Get();
    panel.Bez_Pannel->SetValue(1);
    expectShared(panel, panelTab1);
    panel.Bez_Pannel->SetValue(2);
    expectShared(panel, panelTab2);
    panel.Close();
    ZEM2_Erfassen& acq = ZEM2_Erfassen::Get();
    expectShared(acq, acquisition);
    EXPECT_EQ(acq.SerielStart->TextPixelSize(), 11);
    acq.Close();
    ZEM2_Auswerten& eval = ZEM2_Auswerten::Get();
    expectShared(eval, evaluation);
    eval.Close();
    File_Checker& ff = File_Checker::Get();
    expectShared(ff, fileFormer);
    ff.Close();
    main.Close();
    Pump();
  }

  // German: the two SerialPort labels coincide, as the design lays one over the other.
  Module1::SprachID = 0;
  Module1::WriteFileAktParam();
  ContPan& panel = ContPan::Get();
  EXPECT_EQ(panel.Bez_SerialPort1->TextPixelSize(), 9);  // "SerialPort:" in 50 pixels
  EXPECT_EQ(panel.Bez_SerialPort->TextPixelSize(), 9);
  panel.Close();
  ZEM2_Auswerten& eval = ZEM2_Auswerten::Get();
  EXPECT_EQ(eval.lbStart->TextPixelSize(), eval.lbStop->TextPixelSize());
  eval.Close();
  File_Checker& former = File_Checker::Get();
  EXPECT_EQ(former.StaticText16->TextPixelSize(), 9);  // "Start-Zeichen:" in 68 pixels
  EXPECT_EQ(former.StaticText17->TextPixelSize(), 9);
  // A caption set later is fitted with its neighbours, larger again where they can.
  former.StaticText16->SetText("Start:");
  EXPECT_GT(former.StaticText16->TextPixelSize(), 9);
  EXPECT_EQ(former.StaticText17->TextPixelSize(), former.StaticText16->TextPixelSize());
  EXPECT_EQ(CutCaptions(former), Names{});
  former.Close();
  Pump();
}

// Each titled frame's top line is the row of its design top, its title on that
// line (or, where the room above is taken, just below it); no frame runs
// through a control or under a title.
TEST_F(WindowsSeenTest, GroupBoxFramesStandAtTheirDesignTopAndCrossNothing) {
  int checked = 0;
  for (int32_t lang = 0; lang <= 3; ++lang) {
    SCOPED_TRACE("language " + std::to_string(lang));
    Module1::SprachID = lang;
    Module1::WriteFileAktParam();
    ForEachWindow([&](fw::Window& w) {
      EXPECT_EQ(CrossedFrames(w), Names{}) << w.Title();
      const QImage shot = static_cast<QMainWindow*>(w.Widget())->centralWidget()->grab().toImage();
      for (const auto& c : w.Controls()) {
        auto* box = dynamic_cast<const fw::GroupBox*>(c.get());
        if (!box || !box->EffectivelyVisible() || box->TitleRect().width == 0) continue;
        ++checked;
        const fw::Rect title = box->TitleRect();
        EXPECT_LE(title.top, box->Top() + 1) << box->Name();
        EXPECT_GE(title.top + title.height, box->Top()) << box->Name();
        const QRgb frame = shot.pixel(box->Left(), box->Top() + box->Height() / 2);
        int lineBelow = 0, points = 0;
        for (int x = box->Left() + 1; x < box->Left() + box->Width() - 1; ++x) {
          if (x >= title.left - 3 && x < title.left + title.width + 3) continue;
          ++points;
          EXPECT_EQ(shot.pixel(x, box->Top()), frame) << box->Name() << " at x " << x << " in " << w.Title();
          if (shot.pixel(x, box->Top() + 1) == frame) ++lineBelow;
        }
        EXPECT_LT(lineBelow, points) << box->Name() << ": a second line right below";
        // Letters darker than the background (the grey of a disabled box too).
        const int background = qGray(shot.pixel(title.left, title.top));
        int titlePixels = 0;
        for (int y = title.top; y < title.top + title.height; ++y)
          for (int x = title.left; x < title.left + title.width; ++x)
            if (qGray(shot.pixel(x, y)) < background - 30) ++titlePixels;
        EXPECT_GT(titlePixels, 0) << box->Name() << ": no title drawn";
      }
    });
    if (fw::Window* main = fw::OpenInstance<Hauptfenster>()) main->Close();
    Pump();
  }
  EXPECT_EQ(checked, 4 * 12);
}

}  // namespace
