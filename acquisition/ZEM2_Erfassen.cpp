#include "acquisition/ZEM2_Erfassen.h"

#include <algorithm>
#include <span>

#include "acquisition/Messfile.h"
#include "acquisition/ValueLine.h"
#include "shell/globals/MeterSerial.h"
#include "shell/globals/Module1.h"
#include "shell/globals/WindowCalls.h"

namespace {

const char* const kCrLf = "\r\n";
const char* const kFileError = "Fehler beim erstellen des Messfiles!";
const char* const kWriteError = "Fehler beim Schreiben des Messfiles! Messung gestoppt.";

// A meter in the middle of a line goes on sending within a few character
// times, even behind a USB adapter's latency; a quiet this long after the
// last byte it sent is between two lines, or silent. A meter that is never
// quiet is not waited for longer than the second bound.
constexpr int kQuietBeforeRunMs = 50;
constexpr int kLongestDiscardMs = 250;

// The stamp of a run, from one reading of the clock.
void Stamp(fw::String& date, fw::String& time) {
  // Two readings around midnight could join the old date to the new time.
  const fw::Date now = fw::Date::Now();
  date = acquisition::DateText(now);
  time = acquisition::TimeText(now);
}

}  // namespace

// File Open goes on to the application.
ZEM2_Erfassen::ZEM2_Erfassen() : MeasurementWindow(false) {
  SetPageSource(chartPages);
  // Holds only until a run starts; SerielStart_Action then sets the real offset of the first
  // value.
  Messtream_start_pos = 100;
}

ZEM2_Erfassen::~ZEM2_Erfassen() = default;

void ZEM2_Erfassen::Layout() {
  SetDesignSize(744, 470);
  SetTitle(" ZEM-2 Messdaten Erfassung");
  SetFrame(fw::FrameKind::Document);
  SetCloseButton(true);
  SetMinimizeButton(true);
  SetBackColor(fw::RGB(255, 255, 255));
}

void ZEM2_Erfassen::_CreateControls0() {
  using fw::Rect;

  GraphCanvas = Add<fw::Canvas>("GraphCanvas", Rect{14, 12, 541, 323});
  GraphCanvas->Paint = [this](fw::Graphics& g) { GraphCanvas_Paint(g); };

  SerialInterface = Module1::NewMeterSerial(
      *this, [this] { SerialInterface_DataAvailable(); }, [this] { SerialInterface_Lost(); });

  EditField1 = Add<fw::EditField>("EditField1", Rect{14, 422, 541, 22});
  EditField1->SetMultiline(true);
  EditField1->SetReadOnly(true);
  EditField1->SetBackColor(fw::RGB(255, 255, 255));
  EditField1->SetEnabled(false);

  ControlBox = Add<fw::GroupBox>("ControlBox", Rect{572, 191, 152, 217}, "Messwerte:");
  ControlBox->SetTextSize(12);

  PushButton1 = Add<fw::PushButton>("PushButton1", Rect{586, 493, 115, 23}, "Umschaltung µT/nT");
  PushButton1->SetVisible(false);
  PushButton1->SetEnabled(false);
  PushButton1->Action = [this] { PushButton1_Action(); };

  StaticText1 = AddLabel("StaticText1", Rect{592, 210, 66, 14}, "Aktuell:", ControlBox);
  Erf_StAnzahl = AddLabel("Erf_StAnzahl", Rect{592, 262, 92, 14}, "Anzahl:", ControlBox);
  StMesswert = AddDisplay("StMesswert", Rect{592, 230, 100, 20}, ControlBox);
  StAnzMesswerte = AddDisplay("StAnzMesswerte", Rect{592, 280, 100, 20}, ControlBox);
  StAnzMesswerte1 = AddDisplay("StAnzMesswerte1", Rect{592, 330, 100, 20}, ControlBox);
  StaticText11 = AddLabel("StaticText11", Rect{592, 312, 92, 14}, "Zeit:", ControlBox);
  StaticText11->SetMultiline(true);

  StEinheit = AddLabel("StEinheit", Rect{713, 154, 43, 16}, "", nullptr);
  StEinheit->SetBold(true);
  StEinheit->SetVisible(false);
  StEinheit->SetEnabled(false);

  Timer1 = std::make_unique<fw::Timer>(*this, 2, 1000);
  Timer1->Action = [this] { Timer1_Action(); };

  GroupBox1 = Add<fw::GroupBox>("GroupBox1", Rect{14, 345, 541, 72}, "");

  Horiz = Add<fw::Slider>("Horiz", Rect{28, 393, 186, 16});
  Horiz->SetMinimum(1);
  Horiz->SetMaximum(500);
  Horiz->SetDesignValue(250);
  Horiz->SetLineStep(1);
  Horiz->SetPageStep(10);
  Horiz->SetLiveScroll(true);
  Horiz->SetContainer(GroupBox1);
  // Assigned after the limits and the start value. Until chartPages gets its slider pointer
  // further down, the handler finds null and does nothing.
  Horiz->ValueChanged = [this] { chartPages.Horiz_ValueChanged(*this); };

  Erf_StBereich = AddLabel("Erf_StBereich", Rect{31, 367, 83, 12}, "Wertebereich:", GroupBox1);
  Erf_StBereich->SetTextSize(12);
  Erf_StBereich->SetHelpTag("Anzahl der Werte:");
  Erf_StWertebereich =
      AddLabel("Erf_StWertebereich", Rect{253, 367, 165, 12}, "Start Pos. d. Wertebereichs:", GroupBox1);
  Erf_StWertebereich->SetTextSize(12);
  Erf_StWertebereich->SetHelpTag("Anzahl der Werte:");

  PosInMess = Add<fw::Slider>("PosInMess", Rect{247, 393, 270, 16});
  PosInMess->SetMinimum(1);
  PosInMess->SetMaximum(1000);
  PosInMess->SetDesignValue(50);
  PosInMess->SetLineStep(1);
  PosInMess->SetPageStep(10);
  PosInMess->SetLiveScroll(true);
  PosInMess->SetContainer(GroupBox1);
  PosInMess->ValueChanged = [this] { PosInMess_ValueChanged(); };
  PosInMess->KeyDown = [this](const std::string& key) { return PosInMess_KeyDown(key); };

  StPosition = AddDisplay("StPosition", Rect{415, 362, 58, 20}, GroupBox1);
  StWertebereich1 = AddDisplay("StWertebereich1", Rect{126, 362, 50, 20}, GroupBox1);
  StWertebereich1->KeyDown = [this](const std::string& key) { return StWertebereich1_KeyDown(key); };
  StComStatus = AddDisplay("StComStatus", Rect{572, 422, 152, 22}, nullptr);

  GroupBox3 = Add<fw::GroupBox>("GroupBox3", Rect{572, 12, 152, 164}, "Auswahl:");
  SerielStop = Add<fw::PushButton>("SerielStop", Rect{595, 106, 97, 25}, "Stoppen");
  SerielStop->SetContainer(GroupBox3);
  SerielStop->Action = [this] { SerielStop_Action(); };
  SerielStart = Add<fw::PushButton>("SerielStart", Rect{595, 76, 97, 25}, "Starten");
  SerielStart->SetContainer(GroupBox3);
  SerielStart->Action = [this] { SerielStart_Action(); };
  PuPrgEnde = Add<fw::PushButton>("PuPrgEnde", Rect{595, 137, 98, 24}, "Verlassen");
  PuPrgEnde->SetContainer(GroupBox3);
  PuPrgEnde->Action = [this] { PuPrgEnde_Action(); };

  pm_ger = Add<fw::PopupMenu>("pm_ger", Rect{785, 31, 97, 19});
  pm_ger->Change = [this] { pm_ger_Change(); };
  pop_serialport = Add<fw::PopupMenu>("pop_serialport", Rect{595, 44, 97, 20});
  pop_serialport->SetContainer(GroupBox3);
  pop_serialport->Change = [this] { pop_serialport_Change(); };

  stMessreiheNr = AddLabel("stMessreiheNr", Rect{592, 367, 82, 14}, "Messreihe-Nr.:", ControlBox);
  txtMessreiheNr = AddDisplay("txtMessreiheNr", Rect{670, 364, 22, 20}, ControlBox);

  // The chart works with these.
  chart.GraphCanvas = GraphCanvas;
  chart.PosInMess = PosInMess;
  // The window's unique_ptr keeps the timer; the chart only gets a plain pointer, so the timer
  // must not be replaced without setting this again.
  chart.Timer1 = Timer1.get();
  chartPages.HorizSlider = Horiz;
  chartPages.StMesswert = StMesswert;
  chartPages.StAnzMesswerte = StAnzMesswerte;
  chartPages.StAnzMesswerte1 = StAnzMesswerte1;
  chartPages.StPosition = StPosition;
  chartPages.StWertebereich1 = StWertebereich1;
  chartPages.txtMessreiheNr = txtMessreiheNr;
}

void ZEM2_Erfassen::AddMenuHandlers() {
  MeasurementWindow::AddMenuHandlers();
  AddMenuHandler("HelpManual", [this] { return _HelpManual_Action(); });
  AddMenuHandler("HelpInfo", [this] { return _HelpInfo_Action(); });
}

void ZEM2_Erfassen::Event_Open() {
  const int32_t n = fw::SerialPortCount();
  // While this is set, pm_ger_Change returns at once, so filling the device list and choosing its
  // first row doesn't change the serial settings.
  start_mod = true;
  if (n < 1) {
    // RunPageSource::ReadPage answers false while this is set, so the chart doesn't try to show a
    // page.
    Module1::ComNotExist = true;
    fw::MsgBox("Keine Serieller Port vorhanden.");
    Get().Close();
    start_mod = false;
    return;
  }
  for (int32_t i = 0; i < n; ++i) pop_serialport->AddRow(fw::SerialPortName(i));
  pop_serialport->SetListIndex(Module1::ClampedPortIndex(Module1::SerialPortId, n));
  Timer1->SetEnabled(false);

  using Module1::Caption;
  Get().SetTitle(Caption(Module1::ZEM2_Erfassen_Title));
  ControlBox->SetCaption(Caption(Module1::ControlBox_caption));
  StaticText1->SetText(Caption(Module1::Erf_StaticText1_text));
  Erf_StAnzahl->SetText(Caption(Module1::Erf_StAnzahl_text));
  StaticText11->SetText(Caption(Module1::StaticText11_text));
  PushButton1->SetCaption(Caption(Module1::PushButton1_Caption));
  Erf_StBereich->SetText(Caption(Module1::Erf_StBereich_text));
  SerielStart->SetCaption(Caption(Module1::SerielStart_caption));
  SerielStop->SetCaption(Caption(Module1::SerielStop_caption));
  PuPrgEnde->SetCaption(Caption(Module1::Erf_PuPrgEnde_caption));
  Erf_StWertebereich->SetText(Caption(Module1::Erf_StWertebereich_Text));
  EditField1->SetText(Caption(Module1::Erf_EditField1_text));

  Module1::ComNotExist = false;
  FileMod = false;
  MessMod = false;

  Module1::Set_Geraete();
  for (int32_t d = 0; d <= Module1::bez_max; ++d) {
    const fw::String& name = Module1::Geraetetype(d, 0, 0, 0);
    if (!name.empty()) pm_ger->AddRow(name);
  }
  pm_ger->SetListIndex(0);

  SerielStart->SetEnabled(true);
  SerielStop->SetEnabled(false);
  PuPrgEnde->SetEnabled(true);

  FitChartToCanvas();
  Messbuffer.Redim(0);
  Messbuff_max = Horiz->Maximum();
  // With the slider going from 1 to 500, a run starts with a page of at least 11 and at most 500
  // values.
  Messbuff_min = Horiz->Minimum() + 10;
  StEinheit->SetText("µT");
  SerielStart->SetFocus();
  start_mod = false;
}

void ZEM2_Erfassen::Event_Close() {
  // A run must never be left with an unfinished file: closing the window (close
  // box, or the chart closing it) finishes the run first.
  if (MessMod) SerielStop_Action();
  MeasurementWindow::Event_Close();
  Messfile_OK = false;
}

void ZEM2_Erfassen::pop_serialport_Change() { Module1::SerialPortId = pop_serialport->ListIndex(); }

void ZEM2_Erfassen::pm_ger_Change() {
  if (start_mod) return;
  // The panel's port selection when a panel is open; never open one for it.
  if (const std::optional<int32_t> row = WindowCalls::Get().OpenPanelPortRow())
    Module1::SerialPortId = *row;
  else
    Module1::SerialPortId = Module1::ClampedPortIndex(Module1::SerialPortId, fw::SerialPortCount());
  const int32_t row = pm_ger->ListIndex();
  if (Module1::Geraetetype(row, 0, 0, 0) == "3D-DUX") {
    // The device table holds this as text; the result is a position in Baud_Raten, not a rate.
    Module1::GL_Baud_Raten = fw::CInt(fw::Val(Module1::Geraetetype(row, 1, 0, 0)));
    Module1::GL_Bits = 3;
    Module1::GL_Parity = 0;
    Module1::GL_Stop = 0;
    start_commando = "H";
    stop_commando = "x";
    Module1::Satz_Start = "(";
    Module1::Satz_Stop = ")";
    Module1::Feld_Trenn = ";";
    Module1::Feld_Anzahl = "3";
  }
}

void ZEM2_Erfassen::PuPrgEnde_Action() { Leave("ZEM-2 Erfassung ist beendet."); }

void ZEM2_Erfassen::SerielStart_Action() {
  if (FileMod || MessMod) return;
  Module1::GL_Baud_Raten = 6;
  Module1::GL_Bits = 3;
  Module1::GL_Parity = 0;
  Module1::GL_Stop = 0;
  Module1::MessreihenPos.Reset();

  // A stored port index outside today's list takes the nearest port.
  const int32_t port = Module1::ClampedPortIndex(Module1::SerialPortId, fw::SerialPortCount());
  const fw::String portName = fw::SerialPortName(port);
  StComStatus->SetText(portName + ", " + fw::Str(Module1::Entry(Module1::Baud_Raten, Module1::GL_Baud_Raten)) +
                       ", " + Module1::Entry(Module1::Bits, Module1::GL_Bits) + ", " +
                       Module1::Entry(Module1::Parity, Module1::GL_Parity) + ", " +
                       Module1::Entry(Module1::Stop, Module1::GL_Stop));

  const auto item = fw::GetSaveFolderItem("any", "MessdatenXX.vek");
  if (!item) {
    Messfile_OK = false;
    fw::MsgBox(kFileError);
    return;
  }
  writer_.reset();
  // Refused before it is opened: no plain file (a device, also behind a
  // link, would swallow the run), or a file the program holds.
  Messtream = fw::CreateGrowingBinaryFile(*item);
  if (!Messtream) {
    Messfile_OK = false;
    fw::MsgBox(kFileError);
    return;
  }
  runFile_ = fw::HeldFile(*item);
  Messfile_OK = true;
  MessMod = true;

  writer_ = std::make_unique<acquisition::MessfileWriter>(*Messtream);
  const bool placed = writer_->Start();
  Messtream_start_pos = static_cast<int32_t>(Messtream->Position());
  // A file that takes not even its header (a full disk) gives no run.
  if (!placed || !Messtream->Flush()) {
    Messtream->Close();
    runFile_.Release();
    Messfile_OK = false;
    MessMod = false;
    fw::MsgBox(kFileError);
    return;
  }
  Module1::MessreihenPos.AppendSpare(Messtream_start_pos);

  Stamp(Module1::Start_Datum, Module1::Start_Messung);

  SerialInterface->SetSerialPort(port);
  SerialInterface->SetBaud(Module1::GL_Baud_Raten);
  SerialInterface->SetBits(Module1::GL_Bits);
  SerialInterface->SetParity(Module1::GL_Parity);
  SerialInterface->SetStop(Module1::GL_Stop);
  // What the last run saw of a line tells only about the meter it came from.
  if (portName != SerialPortNum_Erfassung) received_.Clear();
  SerialPortNum_Erfassung = portName;

  runUnit_.clear();
  if (port >= 0 && SerialInterface->Open()) {
    // What the meter sent while no run was recording is not this run's, nor
    // is the rest of a line it was sending meanwhile: the run begins with the
    // first line whose first byte comes after this.
    TakeDiscarded(SerialInterface->DiscardInput(kQuietBeforeRunMs, kLongestDiscardMs));
    EditField1->SetText("Serieller Port " + portName + " ist geöffnet!");
  } else {
    EditField1->SetText("Messauswertung ist nicht gestartet. Kann seriellen Port " + portName + " nicht öffnen!");
    MessMod = false;
    // The file stays on disk unfinished; its stream is not left open.
    Messtream->Close();
    runFile_.Release();
    Messfile_OK = false;
    return;
  }

  Messbuff_akt = Module1::Messbuff_def;
  Horiz->SetValue(Messbuff_akt);
  if (Messbuff_max < Messbuff_akt)
    Messbuff_akt = Messbuff_max;
  else if (Messbuff_akt < Messbuff_min)
    Messbuff_akt = Messbuff_min;

  SerielStop->SetEnabled(true);
  SerielStart->SetEnabled(false);
  PuPrgEnde->SetEnabled(false);

  Timer1->SetEnabled(true);
  Timer1->SetMode(2);
  Timer1->SetPeriod(0);

  SetBauds2X_koord();
  PosInMess->SetValue(PosInMess->Maximum());
  StMesswert->SetText("");
  StAnzMesswerte->SetText("");

  AktWert = 0.0f;
  Akt_EndWert_Pos = 0;
  Akt_StartWert_Pos = 0;

  SerialInterface->Write(start_commando + kCrLf);
}

void ZEM2_Erfassen::SerielStop_Action() { EndRun(""); }

void ZEM2_Erfassen::EndRun(const fw::String& reason) {
  if (FileMod || !MessMod) return;
  MessMod = false;
  if (!reason.empty()) Module1::PutInLog(reason);
  BlankCanvas();

  SerielStart->SetEnabled(true);
  SerielStop->SetEnabled(false);
  PuPrgEnde->SetEnabled(true);

  // A meter that went away has closed the port already.
  if (SerialInterface->IsOpen()) {
    SerialInterface->Write(stop_commando + kCrLf);
    SerialInterface->Flush();
    // Not the run's any more, but where the meter's text stands for the next.
    // A port loses what arrives while it is closed, so a line the meter is
    // still sending is taken to its end here; otherwise the next run would
    // take its own first line for that line's rest and drop it. Between two
    // lines the port closes at once.
    TakeDiscarded(SerialInterface->DiscardInput());
    if (!received_.AtLineStart())
      TakeDiscarded(SerialInterface->DiscardInput(kQuietBeforeRunMs, kLongestDiscardMs, kCrLf));
  }
  SerialInterface->Close();
  Module1::PutInLog("Serieller Port " + SerialPortNum_Erfassung + " wurde geschlossen!" + kCrLf);
  EditField1->SetText("Messauswertung  wurde geschlossen!");

  bool finished = false;
  std::optional<float> lastValue;
  if (Messtream && Messtream->IsOpen()) {
    Stamp(Module1::Stop_Datum, Module1::Stop_Messung);
    // The header names the unit that was recorded; a run without values
    // names the unit of the last loaded file.
    const std::string& unit = runUnit_.empty() ? Module1::Mess_Einheit : runUnit_;
    Module1::F_Kopf = acquisition::HeaderText(Module1::Start_Datum, Module1::Start_Messung, Module1::Stop_Datum,
                                              Module1::Stop_Messung, unit);
    // Only a file that took every write so far is finished; one that failed
    // keeps what reached the disk.
    const auto& positions = Module1::MessreihenPos.Items();
    finished = Messfile_OK && writer_ && !writer_->WriteError() &&
               writer_->Finish(Module1::F_Kopf, std::span<const int32_t>(positions.data(), positions.size() - 1));
    lastValue = LastValueInFile(finished);
    finished = Messtream->Close() && finished;
  }
  // "Anzahl" and "Aktuell" end with what the file holds, not with what the
  // last refresh showed: values may have come after it, and after a failed
  // write the file holds fewer than were received.
  StAnzMesswerte->SetText(fw::StrInt64(ValuesInFile(finished)));
  if (lastValue) {
    AktWert = *lastValue;
    chartPages.ShowCurrentValue(*this, *lastValue);
  }
  Messfile_OK = false;
  runFile_.Release();
  if (finished) {
    Module1::PutInLog("Messfile geschlossen.");
    Module1::PutInLog("Messauswertung beendet.");
    // A run that ended by itself keeps saying why.
    if (!reason.empty()) EditField1->SetText(reason);
  } else {
    // A write failed (during the run or now): the file keeps what reached
    // the disk, the unfinished file of its values, and the run says so
    // instead of its closing texts.
    EditField1->SetText(kWriteError);
    Module1::PutInLog(kWriteError);
  }
  Timer1->SetMode(0);
  if (!finished) fw::MsgBox(kWriteError);
}

void ZEM2_Erfassen::TakeDiscarded(const fw::DiscardedInput& dropped) {
  // After the quiet the meter is between two lines or silent: what was
  // dropped, and a line begun before it, is no part of a line to come, so
  // the next line is taken whole. Without it the dropped bytes tell whether
  // a line was on its way.
  if (dropped.quietMs >= kQuietBeforeRunMs)
    received_.Clear();
  else
    received_.Discarded(dropped.count, dropped.tail);
}

void ZEM2_Erfassen::SerialInterface_DataAvailable() {
  const std::string data = SerialInterface->ReadAll();
  bool appended = false, stop = false;
  received_.Feed(data, [&](std::string_view line) {
    const auto value = acquisition::ValueOfLine(line);
    if (!value || !Messfile_OK || stop || !writer_) return;
    const bool first = writer_->ValueCount() == 0;
    // Append refuses a full file and one whose writes failed.
    if (!writer_->Append(static_cast<float>(*value))) {
      stop = true;
      return;
    }
    if (first) runUnit_ = acquisition::UnitNamedIn(line);
    appended = true;
    if (writer_->ValueCount() >= MaxValues) stop = true;
  });
  if ((appended || stop) && (!Messtream->Flush() || writer_->WriteError())) {
    AbortOnWriteError();
    return;
  }
  if (stop) StopWithFullFile();
}

void ZEM2_Erfassen::StopWithFullFile() {
  // The run ends by itself, and says why, so it does not look like a Stop.
  EndRun("Messfile ist voll mit " + fw::StrInt64(writer_->ValueCount()) + " Messwerten!");
}

int64_t ZEM2_Erfassen::ValuesInFile(bool finished) const {
  if (!writer_) return 0;
  const int64_t written = writer_->ValueCount();
  if (finished || !Messtream) return written;
  // A file whose writes failed holds only what reached the disk.
  return std::min(acquisition::ValuesBefore(acquisition::kValueAreaStart, Messtream->Length()), written);
}

std::optional<float> ZEM2_Erfassen::LastValueInFile(bool finished) const {
  const int64_t n = ValuesInFile(finished);
  if (n == 0 || !Messtream || !Messtream->IsOpen()) return std::nullopt;
  float value = 0.0f;
  if (!acquisition::ReadValues(*Messtream, acquisition::ValueOffset(acquisition::kValueAreaStart, n - 1), 1, &value))
    return std::nullopt;
  return value;
}

void ZEM2_Erfassen::AbortOnWriteError() {
  // Nothing more can be written: end the run; Stop names the write failure
  // and leaves the file with what reached the disk.
  Messfile_OK = false;
  SerielStop_Action();
}

void ZEM2_Erfassen::SerialInterface_Lost() {
  // The meter went away: take what arrived before and say so; the run stays
  // until Stop, which finishes the file with the values received.
  if (!MessMod) return;
  const fw::String text = "Serieller Port " + SerialPortNum_Erfassung + " wurde getrennt!";
  EditField1->SetText(text);
  Module1::PutInLog(text);
  // Comes last because the remaining values can fill the file or fail to be written;
  // SerielStop_Action then runs and puts its own text in place of this one.
  SerialInterface_DataAvailable();
}
