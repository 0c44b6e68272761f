/*
 * Gives the shared globals their load values and guards indexed access to the tables among them.
 * The device table keeps its four-index cells in one flat vector, which Redim sizes and CellIndex
 * addresses for both accessors. Table lookups fall back to entry 0, then to an empty text or 0, so
 * a bad index from the settings still yields a value.
 */
#include "shell/globals/Module1.h"

#include <stdexcept>

#include "shell/globals/CaptionTables.h"

namespace Module1 {

namespace {
// Misses return a reference, so the empty text must outlive the call.
const String kEmpty;
}

// --- device table

void DeviceTable::Redim(int32_t d, int32_t k, int32_t c, int32_t e) {
  // Arguments are highest indices, not counts: Redim(2, 0, 1, 3) makes 3 * 1 * 2 * 4 = 24 cells.
  // One negative argument leaves the table without cells.
  nd_ = d < 0 ? 0 : d + 1;
  nk_ = k < 0 ? 0 : k + 1;
  nc_ = c < 0 ? 0 : c + 1;
  ne_ = e < 0 ? 0 : e + 1;
  // Replaces every cell: old texts are lost and references from At become invalid.
  cells_.assign(static_cast<size_t>(nd_) * static_cast<size_t>(nk_) * static_cast<size_t>(nc_) *
                    static_cast<size_t>(ne_),
                String());
}

namespace {
// Position of a cell in the flat storage, or false when the cell lies outside.
bool CellIndex(int32_t d, int32_t k, int32_t c, int32_t e, int32_t nd, int32_t nk, int32_t nc, int32_t ne,
               size_t& index) {
  if (d < 0 || d >= nd || k < 0 || k >= nk || c < 0 || c >= nc || e < 0 || e >= ne) return false;
  // The last index runs fastest: with counts 3, 1, 2, 4, cell (2, 0, 1, 3) lies at ((2 * 1 + 0) *
  // 2 + 1) * 4 + 3 = 23.
  index = ((static_cast<size_t>(d) * static_cast<size_t>(nk) + static_cast<size_t>(k)) * static_cast<size_t>(nc) +
           static_cast<size_t>(c)) *
              static_cast<size_t>(ne) +
          static_cast<size_t>(e);
  return true;
}
}  // namespace

const String& DeviceTable::operator()(int32_t d, int32_t k, int32_t c, int32_t e) const {
  size_t index = 0;
  if (!CellIndex(d, k, c, e, nd_, nk_, nc_, ne_, index)) return kEmpty;
  return cells_[index];
}

String& DeviceTable::At(int32_t d, int32_t k, int32_t c, int32_t e) {
  size_t index = 0;
  // A write has no harmless substitute cell, so it throws where a read gives "".
  if (!CellIndex(d, k, c, e, nd_, nk_, nc_, ne_, index)) throw std::out_of_range("Geraetetype cell outside the table");
  return cells_[index];
}

// --- load values

void InitializeGlobals() {
  SprachID = 0;
  GL_Baud_Raten = 0;
  GL_Bits = 0;
  GL_Parity = 0;
  GL_Stop = 0;
  SerialPortId = 0;
  Satz_Start.clear();
  Satz_Stop.clear();
  Feld_Trenn.clear();
  Pos_inSatz.clear();
  Feld_Anzahl.clear();
  Messbuff_def = 0;
  widthSquares_def = 0;
  Baud4800_ms = 0;

  GL_Sprache = 0;

  Baud_Raten = {};
  Bits = {};
  Parity = {};
  Stop = {};
  Sprachen = {};
  SprachIDMax = 3;
  ClearCaptionTables();

  // Leaves one empty cell at (0, 0, 0, 0).
  Geraetetype = DeviceTable();
  bez_max = bit_max = comm_max = beschr_max = 0;

  ComNotExist = false;
  cfgfile = "terminal.cfg";
  logfile = "terminal.log";
  LogWriteFailureSaid = false;
  CfgWriteFailureSaid = false;

  Start_Datum.clear();
  Start_Messung.clear();
  Stop_Datum.clear();
  Stop_Messung.clear();
  Mess_Einheit.clear();
  F_Kopf.clear();
  MessreihenPos = {};
  MessreihenAnz = 0;
  MessreihenWertanz = {};
  Messreihen_Start = {};
  Messreihen_Stop = {};
  Messreihen = fw::Table2D<float>();  // one cell (0, 0) holding 0.0

  GraffBuffer.reset();
  str_buffer = {};
}

// --- checked lookups

const String& Entry(const List<String>& table, int32_t index) {
  if (table.Has(index)) return table(index);
  if (table.Has(0)) return table(0);
  return kEmpty;
}

int32_t Entry(const List<int32_t>& table, int32_t index) {
  if (table.Has(index)) return table(index);
  if (table.Has(0)) return table(0);
  return 0;
}

const String& Caption(const List<String>& table) { return Entry(table, SprachID); }

void SayOnce(bool& said, const String& text) {
  if (said) return;
  said = true;
  fw::MsgBox(text);
}

int32_t ClampedPortIndex(int32_t portId, int32_t portCount) {
  // Tested first, since without ports a negative id would otherwise give row 0.
  if (portCount <= 0) return -1;
  if (portId < 0) return 0;
  if (portId >= portCount) return portCount - 1;
  return portId;
}

}  // namespace Module1
