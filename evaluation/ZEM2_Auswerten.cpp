#include "evaluation/ZEM2_Auswerten.h"

#include <algorithm>
#include <vector>

#include "acquisition/Messfile.h"
#include "evaluation/Laden.h"
#include "evaluation/Statistik.h"
#include "shell/globals/Module1.h"

namespace {

const char* const kDesignTitle = "ZEM-2 Messdaten Auswertung";
const char* const kOpenError = "Fehler beim Öffnen des Messfiles!";
const char* const kNotStarted = "File-Aswertung ist nicht gestartet.";
const char* const kClosed = "File-Aswertung  wurde geschlossen!";
// Why a chosen pipe, device, socket or folder is not opened.
const char* const kKeineDatei = "keine Datei";

// Values read from the file in one piece while the statistics run.
constexpr int64_t kStatChunk = 65536;

}  // namespace

// File Open is dealt with here; passing it on would show the application's
// dialog too.
ZEM2_Auswerten::ZEM2_Auswerten() : MeasurementWindow(true) {
  SetPageSource(chartPages);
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
  PosInMess->ValueChanged = [this] { PosInMess_ValueChanged(); };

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
  chart.PosInMess = PosInMess;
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
  Timer1->SetMode(0);
  for (int32_t i = 1; i <= Messbuff_max; ++i) Horiz->AddRow(fw::Str(i));
  PuLaden->SetFocus();
}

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
  Timer1->SetMode(0);
  BlankCanvas();
  FileMod = false;
  if (Messtream) Messtream->Close();
  ButtonsWithoutFile();
  Module1::PutInLog(kClosed);
  EditField1->SetText(kClosed);
  Get().SetTitle(kDesignTitle);
  StMesswert->SetText("");
  StMinMax->SetText("");
  StGradient1->SetText("");
  GehZu->SetText("");
  MinMax_Ber->SetText("");
  POP_Messreihe->DeleteAllRows();
  ControlBox->SetCaption("Messwerte:");
}

void ZEM2_Auswerten::PuPrgEnde_Action() { Leave("ZEM-2 Auswertung ist beendet."); }

// --- loading

void ZEM2_Auswerten::LoadFailed(const std::string& reason) {
  fw::MsgBox(reason.empty() ? std::string(kOpenError) : std::string(kOpenError) + " " + reason);
  EditField1->SetText(kNotStarted);
}

void ZEM2_Auswerten::PuLaden_Action() {
  if (MessMod || FileMod) return;
  Module1::MessreihenPos.Redim(0);
  TextProbeBytes = 0;

  const auto item = fw::GetOpenFolderItem("any");
  if (!item || !item->Exists()) {
    LoadFailed();
    return;
  }
  // A pipe, a device, a socket or a folder would block the read or never end.
  if (!item->IsRegularFile()) {
    LoadFailed(kKeineDatei);
    return;
  }
  const std::string loadedTitle = std::string(kDesignTitle) + " der " + item->Name();

  // The checked reader decides first whether this is a measurement file, so
  // a binary file is never read as lines of text; only a file that looks
  // like text is probed for a device dump.
  std::unique_ptr<fw::BinaryStream> bin = item->OpenAsBinaryFile(false);
  if (!bin) {
    LoadFailed();
    return;
  }
  acquisition::MessfileContent content = acquisition::ReadMessfile(*bin);
  if (bin->Length() > 0) Get().SetTitle(loadedTitle);
  const bool looksLikeText = content.Problem == acquisition::MessfileProblem::TextFile ||
                             content.Problem == acquisition::MessfileProblem::TooShort;
  if (looksLikeText) {
    // The marker line is looked for in the file's beginning only, so a
    // huge file without line ends is never read into memory.
    std::string head(static_cast<size_t>(std::min(bin->Length(), evaluation::kTextProbeBytes)), '\0');
    bin->SetPosition(0);
    head.resize(bin->ReadBytes(head.data(), head.size()));
    TextProbeBytes = static_cast<int64_t>(head.size());
    const evaluation::TextProbe found =
        evaluation::PruefeTextanfang(head, bin->Length() <= evaluation::kTextProbeBytes);
    bin->Close();
    bin.reset();
    using Befund = evaluation::TextProbe::Befund;
    if (found.Ergebnis == Befund::Leer || found.Ergebnis == Befund::NurLeerzeilen) {
      LoadFailed();
      return;
    }
    if (found.Ergebnis == Befund::KeinDump) {
      LoadFailed(content.Message());
      return;
    }
    std::unique_ptr<fw::TextInputStream> probe = item->OpenAsTextFile();
    if (!probe) {
      LoadFailed();
      return;
    }
    // Every line up to the marker lies within the probed beginning.
    for (int32_t i = 0; i < found.Zeilen; ++i) {
      probe->ReadLine();
      fw::Yield();
    }
    const bool converted = KonvertiereDump(*probe, *item);
    probe->Close();
    if (!converted) return;  // the conversion has told the user
    if (!Messtream || !Messtream->IsOpen()) {
      LoadFailed();
      return;
    }
    content = acquisition::ReadMessfile(*Messtream);
    if (!content.Ok()) {
      Messtream->Close();
      LoadFailed(content.Message());
      return;
    }
  } else if (!content.Ok()) {
    bin->Close();
    LoadFailed(content.Message());
    return;
  } else {
    Messtream = std::move(bin);
  }

  if (content.Series.size() > static_cast<size_t>(evaluation::kMaxReihen)) {
    Messtream->Close();
    LoadFailed(evaluation::kZuVieleReihen);
    return;
  }

  // The series table, from the checked content; an unfinished run file
  // gives its values as one series.
  MessreihenMaxWertanz = evaluation::UebernimmReihen(content);
  Messlenght = static_cast<int32_t>(content.DataEnd);

  Reihenstatistik();
  KopfZerlegen();

  EditField1->SetText("File-Aswertung ist gestartet.");
  FileMod = true;
  SeitenlaengeSetzen();

  PuLaden->SetEnabled(false);
  PuBeenden->SetEnabled(true);
  PuPrgEnde->SetEnabled(false);
  Pb3D->SetEnabled(false);
  PbText->SetEnabled(!ExportLaeuft());  // an export of the file before still runs

  Bauds2X_koord = 1;
  PosInMess->SetValue(PosInMess->Minimum());
  txtStart->SetText(Module1::Start_Datum + "/" + Module1::Start_Messung);
  txtStop->SetText(Module1::Stop_Datum + "/" + Module1::Stop_Messung);
  MesszeitAnzeigen();

  POP_Messreihe->DeleteAllRows();
  for (int32_t i = 0; i < Module1::MessreihenAnz; ++i) {
    POP_Messreihe->AddRow(fw::Str(i + 1));
    fw::Yield();
  }
  if (POP_Messreihe->ListCount() > 0) POP_Messreihe->SetListIndex(0);

  Akt_StartWert_Pos = 0;
  Akt_EndWert_Pos = 0;
  MulEinheit = 1;
  save_scroll = 0;

  GehZu->SetEnabled(true);
  GehZu->SetVisible(true);
  GehZu->SetText("");
  ControlBox->SetCaption("Messwerte: in " + Module1::Mess_Einheit);

  Timer1->SetMode(2);
  Timer1->SetPeriod(500);
}

void ZEM2_Auswerten::KopfZerlegen() {
  const evaluation::Kopfteile k = evaluation::ZerlegeKopf(Module1::F_Kopf);
  Module1::Mess_Einheit = k.Einheit;
  Module1::Start_Datum = k.Start_Datum;
  Module1::Start_Messung = k.Start_Messung;
  Module1::Stop_Datum = k.Stop_Datum;
  Module1::Stop_Messung = k.Stop_Messung;
}

void ZEM2_Auswerten::SeitenlaengeSetzen() {
  const int32_t first = Module1::MessreihenAnz > 0 ? Module1::MessreihenWertanz(0) : -1;
  Module1::Messbuff_def = evaluation::GesenkteSeitenlaenge(Module1::Messbuff_def, first);
  Messbuff_akt = Module1::Messbuff_def;
  // Runs Horiz_Change, which takes the row's number as the page length.
  Horiz->SetListIndex(evaluation::SeitenlaengeZeile(Module1::Messbuff_def, Horiz->ListCount()));
  if (Messbuff_akt > Messbuff_max)
    Messbuff_akt = Messbuff_max;
  else if (Messbuff_akt < Messbuff_min)
    Messbuff_akt = Messbuff_min;
}

// --- series statistics and duration

void ZEM2_Auswerten::Reihenstatistik() {
  const int32_t n = std::max(0, Module1::MessreihenAnz);
  Wert_Min.Redim(n - 1);
  Wert_Max.Redim(n - 1);
  ZGrad.Redim(n - 1);
  Wert_Min_Pos.Redim(n - 1);
  Wert_Max_Pos.Redim(n - 1);
  ZGrad_Pos.Redim(n - 1);
  std::vector<float> chunk;
  for (int32_t k = 0; k < n; ++k) {
    evaluation::ReihenRechner r;
    const int64_t first = Module1::Messreihen_Start(k);
    const int64_t count = Module1::MessreihenWertanz(k);
    for (int64_t done = 0; done < count;) {
      const int64_t take = std::min(kStatChunk, count - done);
      // The table was checked against the file; a read that fails anyway
      // ends this series with what it has seen.
      if (!Messtream || !acquisition::ReadValues(*Messtream, first + 4 * done, take, chunk)) break;
      fw::YieldingRuns(0, chunk.size(), [&](size_t a, size_t b) { r.Add(chunk.data() + a, b - a); });
      done += take;
    }
    const evaluation::Reihenstat& s = r.Result();
    Wert_Min(k) = s.Min;
    Wert_Max(k) = s.Max;
    ZGrad(k) = s.Grad;
    Wert_Min_Pos(k) = s.MinPos;
    Wert_Max_Pos(k) = s.MaxPos;
    ZGrad_Pos(k) = s.GradPos;
    fw::Yield();
  }
}

void ZEM2_Auswerten::MesszeitAnzeigen() {
  txtMessZeit->SetText(evaluation::MesszeitText(Module1::Start_Datum, Module1::Start_Messung, Module1::Stop_Datum,
                                                Module1::Stop_Messung, evaluation::FormDesDatums(Module1::Start_Datum)));
}

void ZEM2_Auswerten::POP_Messreihe_Change() {
  const int32_t k = POP_Messreihe->ListIndex();
  if (k < 0 || !Wert_Min.Has(k) || !Module1::MessreihenWertanz.Has(k)) return;
  evaluation::Reihenstat s;
  s.Min = Wert_Min(k);
  s.Max = Wert_Max(k);
  s.Grad = ZGrad(k);
  s.MinPos = Wert_Min_Pos(k);
  s.MaxPos = Wert_Max_Pos(k);
  s.GradPos = ZGrad_Pos(k);
  StMesswert->SetText(fw::Str(Module1::MessreihenWertanz(k)));
  StMinMax->SetText(evaluation::MinMaxText(s));
  StGradient->SetText(evaluation::GradText(s));
}
