/*
 * Checks the tables kept in Module1's globals and the lookups that read them: serial settings,
 * captions in four languages, and device commands. InitComArrays and Set_Geraete fill the tables,
 * and InitializeGlobals empties them again and restores the other load values. The globals outlive
 * a single test, so the tests that depend on them set their own starting state. Caption picks a
 * text by SprachID, which must be set before the call, while Entry takes its index directly.
 */
#include <set>

#include "shell/globals/CaptionTables.h"
#include "shell_fixture.h"

namespace {

using Module1::List;
using Module1::String;

// The order is compared along with the content because entries are fetched by position; one value
// inserted in the middle would shift the meaning of each index after it.
TEST(SerialTables, EntriesByIndex) {
  Module1::InitializeGlobals();
  Module1::InitComArrays();
  EXPECT_EQ(Module1::Baud_Raten.Items(),
            (std::vector<int32_t>{300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800, 38400,
                                  57600}));
  EXPECT_EQ(Module1::Bits.Items(), (std::vector<String>{"5 Bit", "6 Bit", "7 Bit", "8 Bit"}));
  EXPECT_EQ(Module1::Parity.Items(), (std::vector<String>{"NP", "UP", "GP"}));
  EXPECT_EQ(Module1::Stop.Items(), (std::vector<String>{"1 St.", "1.5 St.", "2 St."}));
  EXPECT_EQ(Module1::Sprachen.Items(), (std::vector<String>{"Deutsch", "English", "Français", "España"}));
}

TEST(CaptionTables, FiftyTablesOfFourTextsFilledAndEmptiedAgain) {
  Module1::InitializeGlobals();
  const auto defs = Module1::CaptionTableDefs();
  // Collects the addresses of the tables, not their texts. A table listed twice would count once
  // here, so 50 means fifty separate lists.
  std::set<const List<String>*> distinct;
  for (const auto& def : defs) distinct.insert(def.table);
  EXPECT_EQ(distinct.size(), 50u);
  for (const auto& def : defs) EXPECT_EQ(def.table->Count(), 0);

  Module1::InitComArrays();
  Module1::InitComArrays();  // a second call leaves the same content
  // Filling must replace and not append: if the second call added its texts to the first, the
  // count would be 8.
  for (const auto& def : defs) EXPECT_EQ(def.table->Count(), 4);

  Module1::InitializeGlobals();
  for (const auto& def : defs) EXPECT_EQ(def.table->Count(), 0);
  EXPECT_EQ(Module1::Baud_Raten.Count(), 0);
}

// Points at one of the module's own lists, so a case sees whatever the list holds when it is run,
// not a copy made when the case was built.
struct CaptionCase {
  const List<String>* table;
  int32_t sprachId;
  const char* expected;
};

TEST(CaptionTables, SpotChecksInAllFourLanguages) {
  using namespace Module1;
  InitializeGlobals();
  InitComArrays();
  // Texts are compared exactly, including trailing spaces such as in "Texto " and the spellings as
  // they stand in the tables. Several rows use the same table with different indices, which would
  // reveal swapped languages.
  const std::vector<CaptionCase> cases = {
      {&Hauptfenster_Title, 1, "VEK ZEM-2"},
      {&PbErfassen_Caption, 1, "Meas. Collection"},
      {&PbAuswerten_Caption, 1, "Meas. Analysis"},
      {&PbEnde_Caption, 1, "End"},
      {&PbKonfig_Caption, 1, "Preferences"},
      {&PbErfassen_Caption, 0, "Mess-Erfassung"},
      {&PuLaden_caption, 0, "Öffnen"},
      {&Erf_StWertebereich_Text, 0, "Start Pos. d. Wertebereichs:"},
      {&Bez_Parameter, 2, "OK"},
      {&Bez_Schnittstellen, 2, "Général"},
      {&Bez_Allgemein, 2, "Général"},
      {&Erf_StAnzahl_text, 2, "Quantité :"},
      {&SerielStop_caption, 2, "Arrêter "},
      {&PushButton1_Caption, 2, "Changer de  µT/nT"},
      {&PushButton1_Caption, 1, "Switching  µT/nT"},
      {&StaticText4_text, 2, " Min/Max(Pos):"},
      {&Bez_Satztrennzeichen, 3, "OK"},
      {&Bez_Schnittstellen, 3, "General"},
      {&PbKonfig_Caption, 3, "Configuración "},
      {&PbText_caption, 3, "Texto "},
      {&ZEM2_Auswerten_title, 3, "VEK ZEM-2  Dimens. Aanálisiss"},
      {&Aus_StBereich_text, 3, "Rango"},
      {&Erf_StBereich_text, 3, "Rango:"},
      {&EditField1_text, 3, "El análisis de los datos comienza."},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.expected);
    // Caption has no language parameter; it reads this global, so it is set anew for each row.
    SprachID = c.sprachId;
    EXPECT_EQ(Caption(*c.table), c.expected);
  }
}

TEST(CheckedLookups, OutsideTheTableTakesEntryZero) {
  using namespace Module1;
  InitializeGlobals();
  // With empty tables there is no entry zero to fall back on, so the lookups give an empty text or
  // 0.
  EXPECT_EQ(Caption(PbEnde_Caption), "");  // before the tables are filled
  EXPECT_EQ(Entry(Baud_Raten, 0), 0);
  InitComArrays();
  // Four texts have the indices 0 to 3, so 4 is the first one outside. The extreme values show
  // that the range check holds at both ends of the type.
  for (int32_t id : {-1, 4, 7, INT32_MIN, INT32_MAX}) {
    SprachID = id;
    EXPECT_EQ(Caption(PbEnde_Caption), "Beenden") << id;
  }
  EXPECT_EQ(Entry(Baud_Raten, 13), 57600);
  // The table has 14 rates, so 13 is the last valid index and 14 falls back to entry 0, which is
  // 300.
  EXPECT_EQ(Entry(Baud_Raten, 14), 300);
  EXPECT_EQ(Entry(Bits, -1), "5 Bit");
  EXPECT_EQ(Entry(Parity, 3), "NP");
  EXPECT_EQ(Entry(Stop, 2), "2 St.");
}

TEST(CheckedLookups, PortIndexClampedToTheList) {
  // Too high an index becomes the last port and a negative one the first: 3 of 3 gives 2, and -1
  // of 3 gives 0. With no ports there is no valid index, and the result is -1 whatever was asked
  // for.
  const std::vector<std::array<int32_t, 3>> cases = {
      // portId, portCount, index
      {0, 3, 0}, {2, 3, 2}, {3, 3, 2}, {INT32_MAX, 3, 2}, {-1, 3, 0}, {INT32_MIN, 1, 0}, {0, 0, -1}, {5, 0, -1}};
  for (const auto& [id, count, index] : cases)
    EXPECT_EQ(Module1::ClampedPortIndex(id, count), index) << id << " of " << count;
}

TEST(DeviceTable, NamesBaudIndicesAndCommands) {
  using Module1::Geraetetype;
  Module1::InitializeGlobals();
  // Reading before the table is filled must give an empty text.
  EXPECT_EQ(Geraetetype(0, 0, 0, 0), "");
  EXPECT_EQ(Module1::bez_max, 0);

  Module1::Set_Geraete();
  Module1::Set_Geraete();  // every opening fills it the same way
  // The maxima are the highest valid indices, not counts: bez_max 5 stands for six devices, which
  // is why the loop below runs up to and including it and ends with an empty name.
  EXPECT_EQ(Module1::bez_max, 5);
  EXPECT_EQ(Module1::bit_max, 1);
  EXPECT_EQ(Module1::comm_max, 50);
  EXPECT_EQ(Module1::beschr_max, 50);

  std::vector<String> names;
  for (int32_t d = 0; d <= Module1::bez_max; ++d) names.push_back(Geraetetype(d, 0, 0, 0));
  EXPECT_EQ(names, (std::vector<String>{"3D-DUX", "3D-Sirrus", "Zenta-A", "Zenta-B", "Orbel", ""}));

  EXPECT_EQ(Geraetetype(0, 1, 0, 0), "4");
  // The table holds only texts, so a number in it has to go through Val and CInt before it can be
  // used.
  EXPECT_EQ(fw::CInt(fw::Val(Geraetetype(0, 1, 0, 0))), 4);
  EXPECT_EQ(Geraetetype(1, 1, 0, 0), "8");
  EXPECT_EQ(Geraetetype(2, 1, 0, 0), "");

  // The third index selects a command and the fourth its description, with 0 for the one not
  // wanted: {0, 0, 1, 0} gives "ERS" and {0, 0, 0, 1} gives "Status lesen.". Unfilled cells inside
  // the table, such as command 31 of device 0, read as empty just like those outside, such as 51
  // where comm_max is 50.
  const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, const char*>> cells = {
      {0, 0, 1, 0, "ERS"},
      {0, 0, 0, 1, "Status lesen."},
      {0, 0, 0, 5, "VB A/D Messwert anzeigen"},
      {0, 0, 7, 0, "x"},
      {0, 0, 0, 8, "Zeigt Wert X in V/m  an."},
      {0, 0, 0, 21, "Seriennummer ändern."},
      {0, 0, 28, 0, "EO0"},
      {0, 0, 30, 0, "EA"},
      {0, 0, 0, 30, "HW-Chip(10/12-Bit) des A/D Wandlers einstellen."},
      {0, 0, 31, 0, ""},
      {0, 0, 0, 31, ""},
      {1, 0, 1, 0, "*99Q"},
      {1, 0, 10, 0, "ESC"},
      {1, 0, 12, 0, "*99WE *99R=nnn"},
      {1, 0, 15, 0, "*99WE *99T"},
      {1, 0, 18, 0, "*99WE *99T"},
      {1, 0, 0, 9, "Werte Anzeigen(in Schleife). Hängt bei großen Datenmängen!"},
      {1, 0, 28, 0, "*99WE *99RST"},
      {1, 0, 29, 0, ""},
      {2, 0, 1, 0, ""},
      {4, 0, 0, 1, ""},
      {1, 1, 1, 0, ""},
      // outside the table
      {6, 0, 0, 0, ""},
      {-1, 0, 0, 0, ""},
      {0, 2, 0, 0, ""},
      {0, 0, 51, 0, ""},
      {0, 0, 0, 51, ""},
      {0, 0, 0, -1, ""},
  };
  for (const auto& [d, k, c, e, text] : cells)
    EXPECT_EQ(Geraetetype(d, k, c, e), text) << d << "," << k << "," << c << "," << e;
}

// Everything is first moved away from its load value; on untouched globals the checks would pass
// even if InitializeGlobals did nothing.
TEST(Globals, InitializeGivesTheLoadValues) {
  using namespace Module1;
  InitComArrays();
  Set_Geraete();
  SprachID = 3;
  Messbuff_def = 5;
  Satz_Start = "(";
  ComNotExist = true;
  cfgfile = "other.cfg";
  SprachIDMax = 9;
  MessreihenPos.Reset();
  Messreihen.Redim(3, 4);
  Mess_Einheit = "nT";
  str_buffer.Reset();

  InitializeGlobals();
  EXPECT_EQ(SprachID, 0);
  EXPECT_EQ(Messbuff_def, 0);
  EXPECT_EQ(Satz_Start, "");
  EXPECT_FALSE(ComNotExist);
  // Not all load values are empty or zero: the two file names and SprachIDMax have to come back as
  // set values.
  EXPECT_EQ(cfgfile, "terminal.cfg");
  EXPECT_EQ(logfile, "terminal.log");
  EXPECT_EQ(SprachIDMax, 3);
  EXPECT_EQ(MessreihenPos.Count(), 0);
  // Upper bounds of 0 still leave one cell, so element (0, 0) can be read and must be 0.
  EXPECT_EQ(Messreihen.RowUBound(), 0);
  EXPECT_EQ(Messreihen.ColUBound(), 0);
  EXPECT_EQ(Messreihen(0, 0), 0.0f);
  EXPECT_EQ(Mess_Einheit, "");
  EXPECT_EQ(str_buffer.Count(), 0);
  EXPECT_EQ(GraffBuffer, nullptr);
  EXPECT_EQ(Geraetetype(0, 0, 0, 0), "");
  EXPECT_EQ(bez_max, 0);
  EXPECT_EQ(Sprachen.Count(), 0);
}

}  // namespace
