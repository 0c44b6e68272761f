/*
 * Holds the window texts in four languages and the serial port choices as constant data and copies
 * them into Module1's lists. InitComArrays does the copying, and ClearCaptionTables empties the
 * caption lists through the same table of pointers, so a caption added to kCaptionTables is
 * covered by both. Hauptfenster::Event_Open calls InitComArrays before it asks for its first
 * caption, and the control panel takes its popup rows from these lists.
 */
#include "shell/globals/CaptionTables.h"

namespace Module1 {

namespace {

// The texts stand exactly as the windows show them: some end or begin with a
// blank, some hold two blanks in a row.
const CaptionTableDef kCaptionTables[] = {
    // main window
    {&Hauptfenster_Title, {"VEK ZEM-2", "VEK ZEM-2", "VEK ZEM-2", "VEK ZEM-2"}},
    {&PbEnde_Caption, {"Beenden", "End", "Fin", "Fin"}},
    {&PbErfassen_Caption, {"Mess-Erfassung", "Meas. Collection", "Mens. Collecte", "Dimens. Colección"}},
    {&PbAuswerten_Caption, {"Mess-Auswertung", "Meas. Analysis", "Mens. Analysis", "Dimens. Evaluar"}},
    {&PbKonfig_Caption, {"Konfiguration", "Preferences", "Configuration", "Configuración "}},

    // control panel
    {&ContPan_title,
     {"VEK-ZEM2 Control Panel", "VEK-ZEM2 Control Panel", "VEK-ZEM2 Control Panel", "VEK-ZEM2 Control Panel"}},
    {&Bez_Allgemein, {"Allgemeine", "Genera", "Général", "General"}},
    {&Bez_Schnittstellen, {"Schnitstelle", "Ports", "Général", "General"}},
    {&Bez_Messdaten, {"Messdaten", "Meas data", "Meas data", "Valor data"}},
    {&Cp_StSprache_text, {"Sprache", "Language", "Langue", "Lenguaje"}},
    {&OK_Caption, {"OK", "OK", "OK", "OK"}},
    {&Bez_Parameter, {"Parameter", "Parameter", "OK", "OK"}},
    {&Bez_Einstellungen, {"Einstellungen", "Preferences", "OK", "OK"}},
    {&Bez_Kennung, {"Merkmale", "Identification", "OK", "OK"}},
    {&Bez_Baud, {"Baud", "Baud", "Baud", "Baud"}},
    {&Bez_Bits, {"Bits", "Bits", "Bits", "Bits"}},
    {&Bez_Parity, {"Parity", "Parity", "Parity", "Parity"}},
    {&Bez_Stopbit, {"Stop", "Stop", "Stop", "Stop"}},
    {&Bez_SerialPort, {"SerialPort", "SerialPort", "SerialPort", "SerialPort"}},
    {&Bez_Satzstart, {"Satz Start", "Field start", "OK", "OK"}},
    {&Bez_Satzstop, {"Satz Stop", "Field stop", "OK", "OK"}},
    {&Bez_Satztrennzeichen, {"Trennzeichen", "Separator", "OK", "OK"}},

    // acquisition window
    {&ZEM2_Erfassen_Title, {"VEK ZEM-2 Erfassung", "VEK ZEM-2 Erfassung", "VEK ZEM-2 Erfassung", "VEK ZEM-2 Erfassung"}},
    {&ControlBox_caption, {"Messwerte:", "Meas.Values:", "Mens. Valeur:", "Valor Registrado:"}},
    {&Erf_StaticText1_text, {"Aktuell:", "Current:", "Actuel:", "Corriente:"}},
    {&Erf_StAnzahl_text, {"Anzahl:", "Quantity:", "Quantité :", "Cantidad:"}},
    {&StaticText11_text, {"Zeit:", "Time:", "Temps:", "Vez:"}},
    {&PushButton1_Caption, {"Umschaltung µT/nT", "Switching  µT/nT", "Changer de  µT/nT", "Cambio  µT/nT"}},
    {&Erf_StBereich_text, {"Wertebereich:", "Range:", "Aller:", "Rango:"}},
    {&SerielStart_caption, {"Starten", "Start", "Commencer", "Salida"}},
    {&SerielStop_caption, {"Stoppen", "Stop", "Arrêter ", "Parada"}},
    {&Erf_PuPrgEnde_caption, {"Verlassen", "Complete", "Terminé", "Terminar"}},
    {&Erf_StWertebereich_Text,
     {"Start Pos. d. Wertebereichs:", "Start pos. in Range:", "Start pos. à Aller:", "Salida pos. Rango:"}},
    {&Erf_EditField1_text,
     {"Messdaten Erfassung gestartet.", "Data acquisition started.", "Mesure de démarrer la collecte de données.",
      "De adquisición de datos se inició."}},

    // evaluation window (ControlBox_caption and PushButton1_Caption above serve it too)
    {&ZEM2_Auswerten_title,
     {"VEK ZEM-2  Auswertung", "VEK ZEM-2  Analysis", "VEK ZEM-2  Mens. Analysis", "VEK ZEM-2  Dimens. Aanálisiss"}},
    {&ControlBox1_caption, {"Datei", "File", "File", "File"}},
    {&PuLaden_caption, {"Öffnen", "Open", "Ouvert", "Abierto"}},
    {&PuBeenden_caption, {"Schliessen", "Close", "Proche", "Cerrar"}},
    {&Aus_PuPrgEnde_caption, {"Verlassen", "Complete", "Terminé", "Terminar"}},
    {&GroupBox2_caption, {"Ausgabe", "Export", "Export", "Export"}},
    {&Pb3D_caption, {"3D-Grafik", "3D-Diagram", "3D-Diagramme", "3D-Grafik"}},
    {&PbText_caption, {"Text", "Text", "Texto", "Texto "}},
    {&Aus_StGesamtAnz_text, {"Anz.:", "Total:", "Total:", "Total:"}},
    {&StaticText4_text, {" Min/Max(Pos):", " Min/Max(Pos):", " Min/Max(Pos):", " Min/Max(Pos):"}},
    {&StaticText6_Text, {"Z-Gradient(Pos):", "Z-Gradient(Pos):", "Z-Gradient(Pos):", "Z-Gradient(Pos):"}},
    {&Aus_StBereich_text, {"Bereich:", "Range:", "Aller:", "Rango"}},
    {&Ausw_StGehZuPos_Text, {"Geh zu Pos.:", "Go to Pos.:", "Se à Pos.:", "Ir a Pos."}},
    {&StaticText5_text, {"Min/Max(Pos):", "Min/Max(Pos):", "Min/Max(Pos):", "Min/Max(Pos):"}},
    {&Ausw_StMinMaxPos_text, {"Z-Gradient(Pos):", "Z-Gradient(Pos):", "Z-Gradient(Pos):", "Z-Gradient(Pos):"}},
    {&EditField1_text,
     {"Messdaten Auswertung gestartet.", "Data analysis starts.", "Démarrage de l'analyse des données de mesure.",
      "El análisis de los datos comienza."}},
};

// The position counts, because terminal.cfg stores the index: GL_Baud_Raten = 8 means 9600. A rate
// inserted before that one would make an existing file select another speed; a rate added at the
// end leaves saved indices valid.
const int32_t kBaudRaten[] = {300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800, 38400, 57600};
// Stored by index too, like the parity and stop lists below: GL_Bits = 3 is "8 Bit".
const char* const kBits[] = {"5 Bit", "6 Bit", "7 Bit", "8 Bit"};
const char* const kParity[] = {"NP", "UP", "GP"};
const char* const kStop[] = {"1 St.", "1.5 St.", "2 St."};
// Same order as the four texts of each caption table, the cases in ContPan::MsgAppsRestart and the
// dialog languages in Hauptfenster::Event_Open; all of them are indexed by the language number.
const char* const kSprachen[] = {"Deutsch", "English", "Français", "España"};

// Sizes the list to the given entries and stores them in index order.
template <class T, class Src, size_t N>
void Fill(List<T>& list, const Src (&entries)[N]) {
  // Redim takes the last index, not the count: the 14 baud rates give Redim(13). N comes from the
  // array itself, so a new entry needs no number changed here.
  list.Redim(static_cast<int32_t>(N) - 1);
  for (size_t i = 0; i < N; ++i) list(static_cast<int32_t>(i)) = entries[i];
}

}  // namespace

// The span views a constant table that lives for the whole run, so a caller may keep it. The
// entries are const, but the lists they point to can still be changed through them.
std::span<const CaptionTableDef> CaptionTableDefs() { return kCaptionTables; }

void ClearCaptionTables() {
  // Reaches only the lists named in kCaptionTables; the serial lists and Sprachen keep their
  // entries.
  for (const CaptionTableDef& def : kCaptionTables) *def.table = {};
}

void InitComArrays() {
  Fill(Baud_Raten, kBaudRaten);
  Fill(Bits, kBits);
  Fill(Parity, kParity);
  Fill(Stop, kStop);

  // The highest language index, not the number of languages: 3 gives four entries in each list.
  const int32_t maxId = SprachIDMax;
  Sprachen.Redim(maxId);
  // Both bounds are needed: maxId keeps the writes inside the list just sized, and 4 keeps the
  // reads inside kSprachen. With maxId 1, only "Deutsch" and "English" are copied.
  for (int32_t i = 0; i <= maxId && i < 4; ++i) Sprachen(i) = kSprachen[i];
  for (const CaptionTableDef& def : kCaptionTables) {
    def.table->Redim(maxId);
    // The position in each list is the language number, so entry 1 of PbEnde_Caption is "End".
    for (int32_t i = 0; i <= maxId && i < 4; ++i) (*def.table)(i) = def.texts[static_cast<size_t>(i)];
  }
}

}  // namespace Module1
