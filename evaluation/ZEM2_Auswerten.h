#pragma once
// The evaluation window: loads a measurement file (or converts a device text
// dump into one first), lists its series with their statistics, shows the
// duration, drives the chart over the loaded file and exports it as text.
//
// The members are defined in two files: ZEM2_Auswerten.cpp (window, closing,
// leaving, statistics display, the text export button) and
// ZEM2_Auswerten_Load.cpp (the load with its dump conversion step). The plain
// logic they use lives apart: Load.h, SeriesStatistics.h, DumpConversion.h,
// ExportTable.h; the export's thread is KonvInText.
#include <cstdint>
#include <memory>
#include <string>

#include "chart/MeasurementWindow.h"
#include "evaluation/SeriesPageSource.h"
#include "platform/fw.h"

class ZEM2_Auswerten : public MeasurementWindow {
 public:
  ZEM2_Auswerten();
  ~ZEM2_Auswerten() override;

  static ZEM2_Auswerten& Get() { return fw::ImplicitInstance<ZEM2_Auswerten>(); }

  // The title the window's design gives it, also while no file is loaded.
  static constexpr const char* kDesignTitle = "ZEM-2 Messdaten Auswertung";

  // The chart's pages of the loaded series, with this window's own chart controls.
  SeriesPageSource chartPages;

  // --- series statistics of the loaded file, one entry per series
  fw::List<float> Wert_Min, Wert_Max;
  fw::List<int32_t> Wert_Min_Pos, Wert_Max_Pos;
  fw::List<float> ZGrad;
  fw::List<int32_t> ZGrad_Pos;

  // The loaded measurement file, held while it is loaded: no output of the
  // program may be written onto it.
  fw::HeldFile LoadedFile;

  // Bytes the last load's text probe read from the file's beginning.
  int64_t TextProbeBytes = 0;

  // --- the text export's output file
  std::unique_ptr<fw::TextOutputStream> fileStream;
  // The export thread while one runs.
  std::shared_ptr<fw::Thread> TextExport;
  bool ExportRunning() const;

  // --- controls, in creation order
  fw::Canvas* GraphCanvas = nullptr;
  std::unique_ptr<fw::Timer> Timer1;
  fw::EditField* EditField1 = nullptr;
  fw::GroupBox* ControlBox = nullptr;
  fw::StaticText* Ausw_StMinMaxPos = nullptr;
  fw::EditField* StMinMax = nullptr;
  fw::EditField* StGradient1 = nullptr;
  fw::PushButton* PushButton1 = nullptr;
  fw::StaticText* Ausw_StGehZuPos = nullptr;
  fw::EditField* GehZu = nullptr;
  fw::EditField* StMesswert = nullptr;
  fw::PopupMenu* Horiz = nullptr;
  fw::StaticText* Aus_StBereich = nullptr;
  fw::StaticText* StaticText4 = nullptr;
  fw::StaticText* Aus_StGesamtAnz = nullptr;
  fw::StaticText* StaticText5 = nullptr;
  fw::Separator* Separator1 = nullptr;
  fw::StaticText* Stat_Grad = nullptr;
  fw::EditField* StGradient = nullptr;
  fw::EditField* MinMax_Ber = nullptr;
  fw::GroupBox* ControlBox1 = nullptr;
  fw::PushButton* PuLaden = nullptr;
  fw::PushButton* PuBeenden = nullptr;
  fw::PushButton* PuPrgEnde = nullptr;
  fw::ScrollBar* PosInMess = nullptr;
  fw::StaticText* AmplitudeLabel11 = nullptr;
  fw::GroupBox* GroupBox2 = nullptr;
  fw::PushButton* PbText = nullptr;
  fw::PushButton* Pb3D = nullptr;
  fw::StaticText* Ausw_StMinMaxPos1 = nullptr;
  fw::EditField* txtStart = nullptr;
  fw::StaticText* lbMessung = nullptr;
  fw::StaticText* lbStop = nullptr;
  fw::EditField* txtStop = nullptr;
  fw::StaticText* lbStart = nullptr;
  fw::EditField* txtMessZeit = nullptr;
  std::unique_ptr<fw::Timer> Timer2;
  fw::PopupMenu* POP_Messreihe = nullptr;
  fw::StaticText* Aus_StBereich1 = nullptr;
  fw::Separator* Separator2 = nullptr;

  // --- handlers (the chart's are MessChart's: Timer1_Action, GraphCanvas_Paint,
  // and chartPages': Timer2_Action, GraphCanvas_MouseDown, GehZu_KeyDown,
  // Horiz_Change, PosInMess_ValueChanged)
  void PuLaden_Action();
  void PuBeenden_Action();
  void PuPrgEnde_Action();
  void PbText_Action();
  void POP_Messreihe_Change();

  // --- steps of the load
  // Converts the device text dump `dump` whose text stream `probe` stands
  // just after its marker line into a measurement file beside it, and leaves
  // that file open read-only in Messtream. False after its own message box
  // (the load then ends).
  bool ConvertDump(fw::TextInputStream& probe, const fw::FolderItem& dump);
  // Fills the six statistics lists from Messtream.
  void ComputeSeriesStatistics();
  // Splits F_Kopf into the unit and the four stamps.
  void TakeHeaderParts();
  // Lowers Module1.Messbuff_def to a short first series and selects the page length.
  void SetPageLength();
  // The duration text into txtMessZeit.
  void ShowDuration();

 protected:
  void Layout() override;
  void _CreateControls0() override;
  void Event_Open() override;
  void Event_Close() override;

 private:
  // The button states of a window without a file.
  void ButtonsWithoutFile();
  // Ends a load that found no measurement stream; `reason` names why a
  // file was refused.
  void LoadFailed(const std::string& reason = "");
};
