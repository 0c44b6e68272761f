#pragma once
// The acquisition window: port and device choice, Start and Stop of a
// measurement run, the reception of the meter's value lines into the
// measurement file, and the live chart of the growing file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/Messfile.h"
#include "acquisition/ReceiveBuffer.h"
#include "acquisition/RunPageSource.h"
#include "chart/MeasurementWindow.h"
#include "platform/fw.h"

class ZEM2_Erfassen : public MeasurementWindow {
 public:
  ZEM2_Erfassen();
  ~ZEM2_Erfassen() override;

  static ZEM2_Erfassen& Get() { return fw::ImplicitInstance<ZEM2_Erfassen>(); }

  // The run stops by itself and finishes its file at this many values, the
  // last count at which every offset stays exact as a float32 (tests lower it).
  int64_t MaxValues = acquisition::kMaxValues;

  // The chart's pages of the growing file, with this window's own chart controls.
  RunPageSource chartPages;

  // --- the window's own state
  bool Messfile_OK = false;
  std::string SerialPortNum_Erfassung;
  std::string start_commando;
  std::string stop_commando;
  bool start_mod = false;

  // --- controls, in creation order
  fw::Canvas* GraphCanvas = nullptr;
  std::unique_ptr<fw::SerialControl> SerialInterface;
  fw::EditField* EditField1 = nullptr;
  fw::GroupBox* ControlBox = nullptr;
  fw::PushButton* PushButton1 = nullptr;
  fw::StaticText* StaticText1 = nullptr;
  fw::StaticText* Erf_StAnzahl = nullptr;
  fw::EditField* StMesswert = nullptr;
  fw::EditField* StAnzMesswerte = nullptr;
  fw::EditField* StAnzMesswerte1 = nullptr;
  fw::StaticText* StaticText11 = nullptr;
  fw::StaticText* StEinheit = nullptr;
  std::unique_ptr<fw::Timer> Timer1;
  fw::GroupBox* GroupBox1 = nullptr;
  fw::Slider* Horiz = nullptr;
  fw::StaticText* Erf_StBereich = nullptr;
  fw::StaticText* Erf_StWertebereich = nullptr;
  fw::Slider* PosInMess = nullptr;
  fw::EditField* StPosition = nullptr;
  fw::EditField* StWertebereich1 = nullptr;
  fw::EditField* StComStatus = nullptr;
  fw::GroupBox* GroupBox3 = nullptr;
  fw::PushButton* SerielStop = nullptr;
  fw::PushButton* SerielStart = nullptr;
  fw::PushButton* PuPrgEnde = nullptr;
  fw::PopupMenu* pm_ger = nullptr;
  fw::PopupMenu* pop_serialport = nullptr;
  fw::StaticText* stMessreiheNr = nullptr;
  fw::EditField* txtMessreiheNr = nullptr;

  // --- handlers
  void SerialInterface_DataAvailable();
  void PushButton1_Action() {}
  bool StWertebereich1_KeyDown(const std::string&) { return false; }
  void SerielStop_Action();
  void SerielStart_Action();
  void PuPrgEnde_Action();
  void pm_ger_Change();
  void pop_serialport_Change();
  void Event_EnableMenuItems() {}
  bool _HelpManual_Action() { return false; }
  bool _HelpInfo_Action() { return false; }

  // The text that waits for its line end (tests look at it).
  const acquisition::ReceiveBuffer& ReceivedText() const { return received_; }

 protected:
  void Layout() override;
  void _CreateControls0() override;
  // The window's commands and the help items.
  void AddMenuHandlers() override;
  void Event_Open() override;
  // A run still recording is finished first.
  void Event_Close() override;

 private:
  void SerialInterface_Lost();
  // Where the meter's text stands after Start or Stop dropped what it sent.
  void TakeDiscarded(const fw::DiscardedInput& dropped);
  // Ends a run whose file can no longer be written.
  void AbortOnWriteError();
  // Ends a run whose file holds MaxValues.
  void StopWithFullFile();
  // Stop's work; a run that ends by itself names its reason (logged first,
  // and left in the status line once the file is finished).
  void EndRun(const fw::String& reason);
  // The values of the run's file once it ended, finished or not.
  int64_t ValuesInFile(bool finished) const;
  // The last of them, read back from the file while its stream is open.
  std::optional<float> LastValueInFile(bool finished) const;

  acquisition::ReceiveBuffer received_;
  // The unit of the run's first recorded line; empty until one is recorded.
  std::string runUnit_;
  // Writes the run's file through Messtream, which the chart reads as well.
  std::unique_ptr<acquisition::MessfileWriter> writer_;
  // The run's file while the run writes it: no output may be written onto it.
  fw::HeldFile runFile_;
};
