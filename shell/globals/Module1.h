#pragma once
// The global module: settings kept in terminal.cfg, the serial, language,
// caption and device tables, the state of the machine, the measurement globals
// and the one chart picture. Every subsystem reads and writes these directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw.h"

namespace Module1 {

using fw::List;
using fw::String;

// A four-index String table (device, kind, command, description).
class DeviceTable {
 public:
  void Redim(int32_t d, int32_t k, int32_t c, int32_t e);
  // Cells outside the table read as "".
  const String& operator()(int32_t d, int32_t k, int32_t c, int32_t e) const;
  String& At(int32_t d, int32_t k, int32_t c, int32_t e);

 private:
  int32_t nd_ = 1, nk_ = 1, nc_ = 1, ne_ = 1;
  std::vector<String> cells_ = std::vector<String>(1);
};

// --- settings kept in terminal.cfg
inline int32_t SprachID = 0;
inline int32_t GL_Baud_Raten = 0;
inline int32_t GL_Bits = 0;
inline int32_t GL_Parity = 0;
inline int32_t GL_Stop = 0;
inline int32_t SerialPortId = 0;
inline String Satz_Start;
inline String Satz_Stop;
inline String Feld_Trenn;
inline String Pos_inSatz;
inline String Feld_Anzahl;
inline int32_t Messbuff_def = 0;
inline int32_t widthSquares_def = 0;
inline int32_t Baud4800_ms = 0;

// --- the control panel's working value
inline int32_t GL_Sprache = 0;

// --- serial and language tables
inline List<int32_t> Baud_Raten;
inline List<String> Bits;
inline List<String> Parity;
inline List<String> Stop;
inline List<String> Sprachen;
inline int32_t SprachIDMax = 3;

// --- caption tables, one text per language (indexed by SprachID)
// main window
inline List<String> Hauptfenster_Title, PbEnde_Caption, PbErfassen_Caption, PbAuswerten_Caption, PbKonfig_Caption;
// control panel
inline List<String> ContPan_title, Bez_Allgemein, Bez_Schnittstellen, Bez_Messdaten, Cp_StSprache_text, OK_Caption,
    Bez_Parameter, Bez_Einstellungen, Bez_Kennung, Bez_Baud, Bez_Bits, Bez_Parity, Bez_Stopbit, Bez_SerialPort,
    Bez_Satzstart, Bez_Satzstop, Bez_Satztrennzeichen;
// acquisition window
inline List<String> ZEM2_Erfassen_Title, ControlBox_caption, Erf_StaticText1_text, Erf_StAnzahl_text,
    StaticText11_text, PushButton1_Caption, Erf_StBereich_text, SerielStart_caption, SerielStop_caption,
    Erf_PuPrgEnde_caption, Erf_StWertebereich_Text, Erf_EditField1_text;
// evaluation window (ControlBox_caption and PushButton1_Caption are shared)
inline List<String> ZEM2_Auswerten_title, ControlBox1_caption, PuLaden_caption, PuBeenden_caption,
    Aus_PuPrgEnde_caption, GroupBox2_caption, Pb3D_caption, PbText_caption, Aus_StGesamtAnz_text, StaticText4_text,
    StaticText6_Text, Aus_StBereich_text, Ausw_StGehZuPos_Text, StaticText5_text, Ausw_StMinMaxPos_text,
    EditField1_text;

// --- device table
inline DeviceTable Geraetetype;
inline int32_t bez_max = 0, bit_max = 0, comm_max = 0, beschr_max = 0;

// --- state of the machine and file names
inline bool ComNotExist = false;
inline String cfgfile = "terminal.cfg";
inline String logfile = "terminal.log";
// Whether this start has said that the log or the settings could not be
// written: said once, not at every entry that fails the same way.
inline bool LogWriteFailureSaid = false;
inline bool CfgWriteFailureSaid = false;

// --- measurement globals
inline String Start_Datum, Start_Messung, Stop_Datum, Stop_Messung;
inline String Mess_Einheit;
inline String F_Kopf;
inline List<int32_t> MessreihenPos;
inline int32_t MessreihenAnz = 0;
inline List<int32_t> MessreihenWertanz;
inline List<int32_t> Messreihen_Start;
inline List<int32_t> Messreihen_Stop;
inline fw::Table2D<float> Messreihen;

// --- the chart picture of both measurement windows, and the File Former's list
inline std::shared_ptr<fw::Picture> GraffBuffer;
inline List<String> str_buffer;

// Gives every variable its value at load (start-up, and each test's start).
void InitializeGlobals();

// --- operations
void InitComArrays();  // serial tables, languages, caption tables
void Set_Geraete();    // device table
void PutInLog(const String& text);
void ReadCfgFile();
void HoleParameter(const String& text);
void SetParam(const String& key, const String& value);
bool ParamOK();
void SetCfgDefParam();
String SetCfgDefLine();
String SetCfgAktLine();
void WriteFileParam();
void WriteFileAktParam();

// --- checked lookups: an index outside its table takes entry 0
const String& Entry(const List<String>& table, int32_t index);
int32_t Entry(const List<int32_t>& table, int32_t index);
// The caption of a table in the current language.
const String& Caption(const List<String>& table);
// A failure that would recur at every write, said in a box the first time
// only: nothing when *said, else *said set (before the box, as a handler
// that runs while the box is up may fail the same way) and text shown.
void SayOnce(bool& said, const String& text);
// SerialPortId clamped to a list of portCount ports: beyond the list the last
// port, below 0 the first; -1 without ports.
int32_t ClampedPortIndex(int32_t portId, int32_t portCount);

}  // namespace Module1
