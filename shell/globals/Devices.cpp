/*
 * Holds the commands of the known meters as constant tables and copies them into the shared
 * Geraetetype table. Set_Geraete first sizes that table, then walks the devices in order, so a
 * device's place in kDevices becomes its first index. Name, baud index, commands and descriptions
 * share the table by using different axes. A reset of Geraetetype, as in InitializeGlobals, leaves
 * it without these entries until Set_Geraete runs again.
 */
#include <span>

#include "shell/globals/Module1.h"

namespace Module1 {

namespace {

// A command's place in its array gives its index in Geraetetype, so inserting a row renumbers the
// ones after it.
struct DeviceCommand {
  const char* command;
  const char* description;
};

// The descriptions stand as the devices' manuals word them ("  an." with two
// blanks, no full stop after command 5 of the 3D-DUX).
const DeviceCommand kDux[] = {
    {"ERS", "Status lesen."},
    {"EMX", "X A/D Messwert anzeigen."},
    {"EMY", "Y A/D Messwert anzeigen."},
    {"EMZ", "Z A/D Messwert anzeigen."},
    {"EMB", "VB A/D Messwert anzeigen"},
    {"ETV", "Zeigt Y,Y,Z in V/m und den Isotrop an."},
    {"x", "Laufende Ausgabe beenden."},
    {"ETX", "Zeigt Wert X in V/m  an."},
    {"ETY", "Zeigt Wert Y in V/m  an."},
    {"ETZ", "Zeigt Wert Z in V/m  an."},
    {"ETI", "Zeigt ISOTROP Y,Y,Z in V/m an."},
    {"EF1", "Schaltet 16,7 Hz Filter ein."},
    {"EF5", "Schaltet 50 Hz Filter ein."},
    {"EF9", "Schaltet 100 Hz Filter ein."},
    {"EFH", "Schaltet 2kHz Filter ein."},
    {"EFA", "Schaltet ALLPASS Filter ein."},
    {"EV1", "Messbereich einstellen(1000 V/m)."},
    {"EV2", "VB A/D Messwert anzeigen(100 V/m)."},
    {"EV3", "VB A/D Messwert anzeigen(10V/m)."},
    {"EKK", "Kanal kalibrieren."},
    {"ESN", "Seriennummer ändern."},
    {"ESS", "Seriennummer anzeigen."},
    {"ESK", "Kal-Faktoren anzeigen."},
    {"EB1", "TMPGG Ausgabe."},
    {"EB2", "Reset des BQ2010."},
    {"EB3", "Setze auf Maximal BQ2010."},
    {"EO1", "Strom einschalten."},
    {"EO0", "Strom ausschalten."},
    {"EC", "FFT-Analyse(1500 8 Bit Werte + Erfass. Zeit)."},
    {"EA", "HW-Chip(10/12-Bit) des A/D Wandlers einstellen."},
};

const DeviceCommand kSirrus[] = {
    {"*99Q", "Status lesen."},
    {"*99ID", "Device-ID."},
    {"*99#", "Seriennummer."},
    {"*99F", "Software Version."},
    {"*99H", "Hardware Version."},
    {"*99WE *99A", "ASCII ON."},
    {"*99WE *99B", "BINARY ON."},
    {"*99P", "Werte Anzeigen."},
    {"*99C", "Werte Anzeigen(in Schleife). Hängt bei großen Datenmängen!"},
    {"ESC", "Beende Werte Anzeigen."},
    {"*99WE *99SP", "Speichere Restore."},
    {"*99WE *99R=nnn", "Setze Sample rate vom Cmd-Feld(nnn=10,20,...,100,123,154)."},
    {"*99WE *99TN", "Set/Reset Mode ON."},
    {"*99WE *99TF", "Set/Reset Mode OFF."},
    {"*99WE *99T", "Set/Reset Mode Toggle."},
    {"*99]S", "Set Pulse."},
    {"*99]R", "Reset Pulse."},
    {"*99WE *99T", "Pulse Toggle."},
    {"*99WE *99!BR=S", "Setze Baudrate 9600."},
    {"*99WE *99!BR=F", "Setze Baudrate 19200."},
    {"*99WE *99ZN", "Lese ZERO ON."},
    {"*99WE *99ZF", "Lese ZERO OFF."},
    {"*99WE *99ZR", "Lese ZERO Toggle."},
    {"*99WE *99VN", "Lese Average ON."},
    {"*99WE *99VF", "Lese Average OFF."},
    {"*99WE *99V", "Lese Average Toggle."},
    {"*99WE *99D", "Setze Default."},
    {"*99WE *99RST", "Setze Restore."},
};

struct DeviceType {
  const char* name;
  // Kept as text because the table's cells are Strings.
  const char* baudIndex;  // nullptr: no default baud index
  std::span<const DeviceCommand> commands;
};

// Row r of the acquisition window's device popup is entry r.
const DeviceType kDevices[] = {
    {"3D-DUX", "4", kDux},  // 2400 baud
    {"3D-Sirrus", "8", kSirrus},  // 9600 baud
    {"Zenta-A", nullptr, {}},
    {"Zenta-B", nullptr, {}},
    {"Orbel", nullptr, {}},
};

}  // namespace

void Set_Geraete() {
  // These are highest indexes, not counts: 5, 1, 50 and 50 give 6 x 2 x 51 x 51 cells. Device row
  // 5 stays empty, and a device can have at most 50 commands; one more makes At throw.
  bez_max = 5;
  bit_max = 1;
  comm_max = 50;
  beschr_max = 50;
  Geraetetype.Redim(bez_max, bit_max, comm_max, beschr_max);

  int32_t d = 0;
  for (const DeviceType& device : kDevices) {
    Geraetetype.At(d, 0, 0, 0) = device.name;
    // Without a baud index the cell keeps the empty string from Redim.
    if (device.baudIndex) Geraetetype.At(d, 1, 0, 0) = device.baudIndex;
    // Starts at 1 because (d, 0, 0, 0) already holds the name. EMX, the second 3D-DUX command,
    // goes to (0, 0, 2, 0) and its description to (0, 0, 0, 2).
    int32_t n = 1;
    for (const DeviceCommand& cmd : device.commands) {
      Geraetetype.At(d, 0, n, 0) = cmd.command;
      Geraetetype.At(d, 0, 0, n) = cmd.description;
      ++n;
    }
    ++d;
  }
}

}  // namespace Module1
