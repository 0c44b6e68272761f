/*
 * Builds the evaluation window, puts it into its state without a file, and handles closing a file,
 * leaving, choosing a series and starting the text export. _CreateControls0 has to run before
 * Event_Open, which uses the control pointers it sets. From then on the handlers go by FileMod:
 * the load sets it, PuBeenden_Action clears it, and PbText_Action does nothing without it. The
 * series tables in Module1 and the six statistics lists are filled by the load and only read here,
 * by POP_Messreihe_Change for display and by PbText_Action, which copies the series bounds for the
 * export thread.
 */
#include "evaluation/ZEM2_Auswerten.h"

#include <algorithm>
#include <vector>

#include "evaluation/ExportTable.h"
#include "evaluation/KonvInText.h"
#include "evaluation/SeriesStatistics.h"
#include "shell/globals/Module1.h"

namespace {

const char* const kClosed = "File-Aswertung  wurde geschlossen!";
constexpr const char* kExportRunning = "Text Konvertierung läuft.";

}  // namespace

// File Open is dealt with here; passing it on would show the application's
// dialog too.
ZEM2_Auswerten::ZEM2_Auswerten() : MeasurementWindow(true) {
  // chartPages is a member of this class and does not exist yet while the base constructor runs,
  // so it can be handed over only here in the body.
  SetPageSource(chartPages);
  // Bounds of the page length: Event_Open gives Horiz one row per length up to 500, and
  // SetPageLength clamps Messbuff_akt into 1 to 500 during a load.
  Messbuff_max = 500;
  Messbuff_min = 1;
}

ZEM2_Auswerten::~ZEM2_Auswerten() = default;

void ZEM2_Auswerten::Layout() {
  SetDesignSize(926, 469);
  SetFrame(fw::FrameKind::Document);
  SetTitle(kDesignTitle);
  SetCloseButton(true);
  SetMinimizeButton(true);
}

// Event_Open replaces many of the captions set here with those from Module1; controls it does not
// name, such as lbStart and Aus_StBereich1, keep the text given here.
void ZEM2_Auswerten::_CreateControls0() {
  using fw::Rect;
  const fw::Color white = fw::RGB(255, 255, 255);

  GraphCanvas = Add<fw::Canvas>("GraphCanvas", Rect{154, 9, 530, 392});
  GraphCanvas->Paint = [this](fw::Graphics& g) { GraphCanvas_Paint(g); };
  GraphCanvas->MouseDown = [this](int x, int y) { return chartPages.GraphCanvas_MouseDown(*this, x, y); };

  Timer1 = std::make_unique<fw::Timer>(*this, 2, 1000);
  Timer1->Action = [this] { Timer1_Action(); };

  EditField1 = Add<fw::EditField>("EditField1", Rect{6, 434, 911, 22}, "");
  EditField1->SetMultiline(true);
  EditField1->SetReadOnly(true);
  EditField1->SetBackColor(white);
  EditField1->SetEnabled(false);

  ControlBox = Add<fw::GroupBox>("ControlBox", Rect{692, 2, 225, 423}, "Messwerte");
  ControlBox->SetTextSize(12);
  Ausw_StMinMaxPos = AddLabel("Ausw_StMinMaxPos", Rect{720, 278, 87, 14}, "Z-Gradient(Pos):", ControlBox);
  StMinMax = AddDisplay("StMinMax", Rect{782, 81, 126, 20}, ControlBox);
  StGradient1 = AddDisplay("StGradient1", Rect{720, 296, 181, 20}, ControlBox);

  // Hidden and disabled, but it has to exist: Event_Open sets its caption through this pointer
  // without a null test.
  PushButton1 = Add<fw::PushButton>("PushButton1", Rect{728, 534, 170, 20}, "Umschaltung µT/nT");
  PushButton1->SetVisible(false);
  PushButton1->SetEnabled(false);

  Ausw_StGehZuPos = AddLabel("Ausw_StGehZuPos", Rect{728, 190, 59, 21}, "Geh zu Pos.:", ControlBox);
  GehZu = Add<fw::EditField>("GehZu", Rect{799, 191, 102, 20}, "");
  GehZu->SetBackColor(white);
  GehZu->SetContainer(ControlBox);
  GehZu->KeyDown = [this](const std::string& key) { return chartPages.GehZu_KeyDown(*this, key); };
  StMesswert = AddDisplay("StMesswert", Rect{799, 56, 107, 20}, ControlBox);
  Horiz = Add<fw::PopupMenu>("Horiz", Rect{799, 159, 100, 20});
  Horiz->SetContainer(ControlBox);
  Horiz->Change = [this] { chartPages.Horiz_Change(*this); };
  Aus_StBereich = AddLabel("Aus_StBereich", Rect{728, 163, 42, 12}, "Bereich:", ControlBox);
  Aus_StBereich->SetHelpTag("Anzahl der Werte:");
  StaticText4 = AddLabel("StaticText4", Rect{706, 81, 71, 19}, "Min/Max(Pos):", ControlBox);
  Aus_StGesamtAnz = AddLabel("Aus_StGesamtAnz", Rect{768, 58, 31, 17}, "Anz.:", ControlBox);
  Aus_StGesamtAnz->SetHelpTag("Anzahl der Werte:");
  StaticText5 = AddLabel("StaticText5", Rect{720, 228, 74, 19}, "Min/Max(Pos):", ControlBox);
  Separator1 = Add<fw::Separator>("Separator1", Rect{699, 137, 202, 2});
  Separator1->SetContainer(ControlBox);
  Stat_Grad = AddLabel("Stat_Grad", Rect{697, 108, 81, 14}, "Z-Gradient(Pos):", ControlBox);
  StGradient = AddDisplay("StGradient", Rect{782, 105, 126, 20}, ControlBox, " ");
  MinMax_Ber = AddDisplay("MinMax_Ber", Rect{720, 251, 179, 20}, ControlBox);

  ControlBox1 = Add<fw::GroupBox>("ControlBox1", Rect{6, 3, 137, 150}, " ");
  ControlBox1->SetTextSize(12);
  PuLaden = Add<fw::PushButton>("PuLaden", Rect{25, 35, 88, 22}, "Öffnen");
  PuLaden->SetContainer(ControlBox1);
  PuLaden->Action = [this] { PuLaden_Action(); };
  PuBeenden = Add<fw::PushButton>("PuBeenden", Rect{25, 69, 88, 22}, "Schliessen");
  PuBeenden->SetContainer(ControlBox1);
  PuBeenden->Action = [this] { PuBeenden_Action(); };
  PuPrgEnde = Add<fw::PushButton>("PuPrgEnde", Rect{25, 110, 88, 22}, "Verlassen");
  PuPrgEnde->SetContainer(ControlBox1);
  PuPrgEnde->Action = [this] { PuPrgEnde_Action(); };

  PosInMess = Add<fw::ScrollBar>("PosInMess", Rect{149, 406, 531, 17});
  PosInMess->SetMinimum(1);
  PosInMess->SetMaximum(1000);
  PosInMess->SetDesignValue(0);
  PosInMess->SetLineStep(1);
  PosInMess->SetPageStep(20);
  PosInMess->SetLiveScroll(false);
  PosInMess->SetAcceptFocus(true);  // the keyboard pages through a loaded file
  PosInMess->ValueChanged = [this] { chartPages.PosInMess_ValueChanged(*this); };

  AmplitudeLabel11 = AddLabel("AmplitudeLabel11", Rect{854, -115, 165, 12}, "Start Pos. d. Wertebereichs:", nullptr);
  AmplitudeLabel11->SetTextSize(12);
  AmplitudeLabel11->SetHelpTag("Anzahl der Werte:");

  GroupBox2 = Add<fw::GroupBox>("GroupBox2", Rect{11, 168, 132, 257}, "Ausgabe");
  PbText = Add<fw::PushButton>("PbText", Rect{33, 210, 87, 24}, "Text");
  PbText->SetContainer(GroupBox2);
  PbText->Action = [this] { PbText_Action(); };
  Pb3D = Add<fw::PushButton>("Pb3D", Rect{25, 649, 86, 24}, "3D-Grafik");
  Pb3D->SetVisible(false);
  Pb3D->SetEnabled(false);
  Ausw_StMinMaxPos1 = AddLabel("Ausw_StMinMaxPos1", Rect{956, 427, 94, 14}, "Min/Max Pos.:", nullptr);
  Ausw_StMinMaxPos1->SetVisible(false);
  Ausw_StMinMaxPos1->SetEnabled(false);

  txtStart = AddDisplay("txtStart", Rect{701, 356, 102, 20}, ControlBox);
  lbMessung = AddLabel("lbMessung", Rect{706, 376, 49, 19}, "Messzeit:", ControlBox);
  lbStop = AddLabel("lbStop", Rect{815, 337, 49, 14}, "Stopzeit:", ControlBox);
  txtStop = AddDisplay("txtStop", Rect{809, 356, 103, 20}, ControlBox);
  lbStart = AddLabel("lbStart", Rect{701, 334, 48, 19}, "Startzeit:", ControlBox);
  txtMessZeit = AddDisplay("txtMessZeit", Rect{701, 396, 211, 20}, ControlBox);

  Timer2 = std::make_unique<fw::Timer>(*this, 2, 1000);
  Timer2->Action = [this] { chartPages.Timer2_Action(*this); };

  POP_Messreihe = Add<fw::PopupMenu>("POP_Messreihe", Rect{838, 27, 63, 20});
  POP_Messreihe->SetContainer(ControlBox);
  POP_Messreihe->Change = [this] { POP_Messreihe_Change(); };
  Aus_StBereich1 = AddLabel("Aus_StBereich1", Rect{766, 31, 56, 12}, "Messreihe:", ControlBox);
  Aus_StBereich1->SetHelpTag("Anzahl der Werte:");
  Separator2 = Add<fw::Separator>("Separator2", Rect{701, 330, 202, 5});
  Separator2->SetContainer(ControlBox);

  // The chart works with these.
  chart.GraphCanvas = GraphCanvas;
  // The chart gets copies of the pointers, so this block has to stay behind the creation of the
  // controls; one created further down would be passed on as null.
  chart.PosInMess = PosInMess;
  // The window's unique_ptr keeps owning the timer. The chart holds a raw pointer, which would
  // dangle if Timer1 were replaced later; the same goes for Timer2 below.
  chart.Timer1 = Timer1.get();
  chartPages.HorizPopup = Horiz;
  chartPages.POP_Messreihe = POP_Messreihe;
  chartPages.MinMax_Ber = MinMax_Ber;
  chartPages.StGradient1 = StGradient1;
  chartPages.GehZu = GehZu;
  chartPages.Timer2 = Timer2.get();
}

void ZEM2_Auswerten::Event_Open() {
  Module1::PutInLog("Vekplot Auswertung ist gestartet.");

  using Module1::Caption;
  Get().SetTitle(Caption(Module1::ZEM2_Auswerten_title));
  ControlBox1->SetCaption(Caption(Module1::ControlBox1_caption));
  PuLaden->SetCaption(Caption(Module1::PuLaden_caption));
  PuBeenden->SetCaption(Caption(Module1::PuBeenden_caption));
  PuPrgEnde->SetCaption(Caption(Module1::Aus_PuPrgEnde_caption));
  GroupBox2->SetCaption(Caption(Module1::GroupBox2_caption));
  Pb3D->SetCaption(Caption(Module1::Pb3D_caption));
  PbText->SetCaption(Caption(Module1::PbText_caption));
  ControlBox->SetCaption(Caption(Module1::ControlBox_caption));
  Aus_StGesamtAnz->SetText(Caption(Module1::Aus_StGesamtAnz_text));
  StaticText4->SetText(Caption(Module1::StaticText4_text));
  Stat_Grad->SetText(Caption(Module1::StaticText6_Text));
  Aus_StBereich->SetText(Caption(Module1::Aus_StBereich_text));
  Ausw_StGehZuPos->SetText(Caption(Module1::Ausw_StGehZuPos_Text));
  StaticText5->SetText(Caption(Module1::StaticText5_text));
  Ausw_StMinMaxPos->SetText(Caption(Module1::Ausw_StMinMaxPos_text));
  PushButton1->SetCaption(Caption(Module1::PushButton1_Caption));
  EditField1->SetText(Caption(Module1::EditField1_text));

  FileMod = false;
  MessMod = false;
  ButtonsWithoutFile();

  FitChartToCanvas();
  // Stays at 0 until a load succeeds, which ends by setting mode 2 and a period of 500.
  Timer1->SetMode(0);
  // Row index i - 1 carries length i: row 0 reads "1" and row 499 reads "500". The rows must be
  // there before a load, because SetPageLength picks one of them by the list's count.
  for (int32_t i = 1; i <= Messbuff_max; ++i) Horiz->AddRow(fw::Str(i));
  PuLaden->SetFocus();
}

void ZEM2_Auswerten::Event_Close() {
  MeasurementWindow::Event_Close();
  // Ends the hold that keeps the program's own outputs from being written onto the measurement
  // file.
  LoadedFile.Release();
  // A running export's text file goes with the window: its run, ended now or
  // once the box it waits for returns, no longer touches this window.
  fileStream.reset();
}

// The load swaps the first three states when it succeeds, so a loaded file has to be closed with
// PuBeenden before another can be opened or PuPrgEnde can be pressed.
void ZEM2_Auswerten::ButtonsWithoutFile() {
  PuLaden->SetEnabled(true);
  PuPrgEnde->SetEnabled(true);
  PuBeenden->SetEnabled(false);
  Pb3D->SetEnabled(false);
  PbText->SetEnabled(false);
}

// --- closing the file and leaving

void ZEM2_Auswerten::PuBeenden_Action() {
  if (MessMod || !FileMod) return;
  // The timer is stopped before the canvas is blanked and the stream closed, so the chart is not
  // driven on over a file that is going away.
  Timer1->SetMode(0);
  BlankCanvas();
  FileMod = false;
  // The stream is closed but the pointer stays set, so a non-null Messtream does not mean that a
  // file is loaded; FileMod tells that.
  if (Messtream) Messtream->Close();
  LoadedFile.Release();
  ButtonsWithoutFile();
  Module1::PutInLog(kClosed);
  EditField1->SetText(kClosed);
  Get().SetTitle(kDesignTitle);
  StMesswert->SetText("");
  StMinMax->SetText("");
  StGradient1->SetText("");
  GehZu->SetText("");
  MinMax_Ber->SetText("");
  // Only the rows go. The statistics lists keep the closed file's values until the next load
  // resizes them.
  POP_Messreihe->DeleteAllRows();
  ControlBox->SetCaption("Messwerte:");
}

void ZEM2_Auswerten::PuPrgEnde_Action() { Leave("ZEM-2 Auswertung ist beendet."); }

// Shows what the load has already worked out for the chosen series, without reading the file
// again. The load comes through here too when it selects row 0.
void ZEM2_Auswerten::POP_Messreihe_Change() {
  const int32_t k = POP_Messreihe->ListIndex();
  // Rows and lists both count from 0, so the row labelled "1" reads entry 0. Testing Wert_Min
  // covers all six statistics lists, which ComputeSeriesStatistics sizes alike; MessreihenWertanz
  // is a separate global and needs its own test.
  if (k < 0 || !Wert_Min.Has(k) || !Module1::MessreihenWertanz.Has(k)) return;
  evaluation::SeriesStats s;
  s.Min = Wert_Min(k);
  s.Max = Wert_Max(k);
  s.Gradient = ZGrad(k);
  s.MinPos = Wert_Min_Pos(k);
  s.MaxPos = Wert_Max_Pos(k);
  s.GradientPos = ZGrad_Pos(k);
  StMesswert->SetText(fw::Str(Module1::MessreihenWertanz(k)));
  StMinMax->SetText(evaluation::MinMaxText(s));
  StGradient->SetText(evaluation::GradientText(s));
}

// --- the text export

bool ZEM2_Auswerten::ExportRunning() const { return TextExport && TextExport->IsRunning(); }

void ZEM2_Auswerten::PbText_Action() {
  // One export at a time: the window has one text file.
  if (ExportRunning()) return;

  if (!FileMod || !Messtream) return;

  // The series of the file loaded now.
  std::vector<acquisition::MessSeries> series;
  // The shortest of the three bounds the loop, so neither table is read past its end: a count of 3
  // with 3 starts and 2 stops exports 2 series. A count of 0 or less gives an empty list.
  const int32_t n = std::min({Module1::MessreihenAnz, Module1::Messreihen_Start.Count(),
                              Module1::Messreihen_Stop.Count()});
  for (int32_t i = 0; i < n; ++i) {
    const int32_t start = Module1::Messreihen_Start(i), stop = Module1::Messreihen_Stop(i);
    series.push_back({start, stop, evaluation::ExportValueCount(start, stop)});
  }
  // Assigning drops the window's share in the previous, finished export. The series list is a copy
  // of its own, so later changes to the Module1 tables do not alter it.
  TextExport = std::make_shared<KonvInText>(*this, Messtream.get(), std::move(series));
  EditField1->SetText(kExportRunning);
  // Taken again when the run ends, so a press meanwhile is seen to do nothing.
  PbText->SetEnabled(false);
  // Started last: if the text and the button were set after this call, they could overwrite what a
  // quickly finished run had already put there.
  TextExport->Run();
}
