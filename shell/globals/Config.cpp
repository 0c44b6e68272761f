#include <string_view>
#include <variant>
#include <vector>

#include "shell/globals/Module1.h"

namespace Module1 {

namespace {

String CrLf() { return fw::Chr(13) + fw::Chr(10); }

// Each line followed by CR LF, the last one too.
String JoinLines(const std::vector<String>& lines) {
  const String crlf = CrLf();
  String text;
  for (const String& line : lines) text += line + crlf;
  return text;
}

// A value written between "=" and "*" must not end its entry early: it is cut
// at its first "*". A "$" before that "*" lies inside the entry, where the
// reader never looks for one, so it stays (a record may well start with "$").
// Reading the value back gives exactly this text (less its edge blanks).
String EntryValue(const String& value) { return value.substr(0, value.find('*')); }

// The page length the reader accepts; a session value outside it (a short
// measurement lowers it) would make the next start discard the whole file.
int32_t StorablePageLength(int32_t pageLength) {
  if (pageLength < 11) return 11;
  if (pageLength > 299) return 299;
  return pageLength;
}

// A settings text is a few hundred bytes; a larger file is not one.
constexpr size_t kMaxSettingsBytes = 1 << 20;

struct SettingKey {
  const char* key;
  std::variant<int32_t*, String*> variable;
};

// In the order the reader tests them; the first match takes the entry.
const SettingKey kKeys[] = {
    {"Baud4800_ms", &Baud4800_ms},
    {"Messbuff_def", &Messbuff_def},
    {"widthSquares_def", &widthSquares_def},
    {"SprachID", &SprachID},
    {"GL_Baud_Raten", &GL_Baud_Raten},
    {"GL_Bits", &GL_Bits},
    {"GL_Parity", &GL_Parity},
    {"GL_Stop", &GL_Stop},
    {"SerialPortId", &SerialPortId},
    {"Satz_Start", &Satz_Start},
    {"Satz_Stop", &Satz_Stop},
    {"Feld_Trenn", &Feld_Trenn},
    {"Pos_inSatz", &Pos_inSatz},
    {"Feld_Anzahl", &Feld_Anzahl},
};

}  // namespace

void HoleParameter(const String& text) {
  // "$", "*" and "=" are single bytes that never occur inside a UTF-8
  // sequence, so byte offsets find the same segments as character positions.
  const std::string_view all(text);
  size_t pos = 0;
  while (true) {
    const size_t dollar = all.find('$', pos);
    if (dollar == std::string_view::npos) return;
    const size_t star = all.find('*', dollar);
    if (star == std::string_view::npos) return;
    const std::string_view segment = all.substr(dollar, star - dollar);
    pos = star + 1;
    const size_t equals = segment.find('=');
    if (equals == std::string_view::npos) continue;
    SetParam(fw::Trim(segment.substr(1, equals - 1)), fw::Trim(segment.substr(equals + 1)));
  }
}

void SetParam(const String& key, const String& value) {
  for (const SettingKey& k : kKeys) {
    if (key != k.key) continue;
    if (auto* number = std::get_if<int32_t*>(&k.variable))
      **number = fw::CInt(fw::Val(value));
    else
      *std::get<String*>(k.variable) = value;
    return;
  }
}

bool ParamOK() {
  return Baud4800_ms > 0 && Messbuff_def >= 11 && Messbuff_def <= 299 && widthSquares_def >= 2 &&
         widthSquares_def <= 39;
}

void SetCfgDefParam() {
  Baud4800_ms = 1;
  Messbuff_def = 20;
  widthSquares_def = 15;
}

String SetCfgDefLine() {
  return JoinLines({
      "#",
      "#Konfigationsdatei",
      "#",
      "# Allgemeine Hilfsvariablen",
      "# Angenommen 10 ms pro ein Messwert",
      "$Baud4800_ms = 1*",
      "#Wert Array fuer Standard-Anzahl der Werte des Anzeigebereiches",
      "$Messbuff_def = 500*",
      "#Gitter Groesse default",
      "$widthSquares_def = 15*",
      "#Konfigurationspannel",
      "$ContPan.ChkControl1.value =true*",
      "$SprachID =0*",
      "#Satz_Start",
      "$Satz_Start=(*",
      "#Satz_Stop",
      "$Satz_Stop=)*",
      "#Feld_Trenn",
      "$Feld_Trenn=;*",
      "#Pos_inSatz",
      "$Pos_inSatz=1*",
  });
}

String SetCfgAktLine() {
  // The blanks inside each literal are part of the file's look: some keys are
  // followed by " = ", some by " =".
  return JoinLines({
      "#",
      "#Konfigationsdatei",
      "#",
      "# Allgemeine Hilfsvariablen",
      "# Angenommen 1 ms pro ein Messwert",
      "$Baud4800_ms = " + fw::Str(Baud4800_ms) + "*",
      "#Wert Array fuer Standard-Anzahl der Werte des Anzeigebereiches",
      "$Messbuff_def = " + fw::Str(StorablePageLength(Messbuff_def)) + "*",
      "#Gitter Groesse default",
      "$widthSquares_def =" + fw::Str(widthSquares_def) + "*",
      "#Konfigurationspannel",
      "$SprachID =" + fw::Str(SprachID) + "*",
      "#Baud_Raten",
      "$GL_Baud_Raten =" + fw::Str(GL_Baud_Raten) + "*",
      "#Bits",
      "$GL_Bits =" + fw::Str(GL_Bits) + "*",
      "#Parity",
      "$GL_Parity =" + fw::Str(GL_Parity) + "*",
      "#Stop",
      "$GL_Stop = " + fw::Str(GL_Stop) + "*",
      "#Serial Port Id",
      "$SerialPortId = " + fw::Str(SerialPortId) + "*",
      "#Satz_Start",
      "$Satz_Start =" + EntryValue(Satz_Start) + "*",
      "#Satz_Stop",
      "$Satz_Stop =" + EntryValue(Satz_Stop) + "*",
      "#Feld_Trenn",
      "$Feld_Trenn = " + EntryValue(Feld_Trenn) + "*",
      "#Pos_inSatz",
      "$Pos_inSatz = " + EntryValue(Pos_inSatz) + "*",
      "# Feld_Anzahl",
      "$ Feld_Anzahl = " + EntryValue(Feld_Anzahl) + "*",
  });
}

namespace {
// One line-writing call (the text and one more line end), written beside the
// file and renamed over it so a crash or a full disk never truncates it.
// Settings that cannot be written are said once a start: the panel writes
// them at OK and again when it closes.
void WriteSettingsText(const String& text) {
  if (!fw::ReplaceFileAtomically(fw::GetFolderItem(cfgfile), text + CrLf()))
    SayOnce(CfgWriteFailureSaid, "Fehler! Cfg-Datei konnte nicht geschrieben werden!");
}
}  // namespace

void WriteFileParam() {
  SetCfgDefParam();
  WriteSettingsText(SetCfgDefLine());
}

void WriteFileAktParam() { WriteSettingsText(SetCfgAktLine()); }

void ReadCfgFile() {
  const fw::FolderItem file = fw::GetFolderItem(cfgfile);
  if (!file.Exists()) {
    // The file just written is not read: the other settings keep their load
    // values for this run.
    WriteFileParam();
    return;
  }
  String text;
  if (!fw::ReadWholeFile(file, text, kMaxSettingsBytes)) {
    fw::MsgBox("Fehler! Cfg-Datei konnte nicht gelesen werden!");
    // The windows need a page length and a grid square they can draw with;
    // the file itself stays as it is.
    SetCfgDefParam();
    return;
  }
  HoleParameter(text);
  if (!ParamOK()) WriteFileParam();
}

}  // namespace Module1
