// The evaluation window's load: the file decision, the dump conversion step,
// the series table, statistics, header, page length and duration.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "acquisition/Messfile.h"
#include "evaluation/DumpConversion.h"
#include "evaluation/Load.h"
#include "evaluation/SeriesStatistics.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "shell/globals/Module1.h"

namespace {

const char* const kOpenError = "Fehler beim Öffnen des Messfiles!";
const char* const kNotStarted = "File-Aswertung ist nicht gestartet.";
// Why a chosen pipe, device, socket or folder is not opened.
const char* const kNotAFile = "keine Datei";
constexpr const char* kCreateError = "Fehler beim Erstellen der Bin-Datei.";
constexpr const char* kWriteError = "Fehler beim Schreiben der Bin-Datei.";

// Values read from the file in one piece while the statistics run.
constexpr int64_t kStatChunk = 65536;

}  // namespace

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
    LoadFailed(kNotAFile);
    return;
  }
  const std::string loadedTitle = std::string(kDesignTitle) + " der " + item->Name();

  // The checked reader decides first whether this is a measurement file (or
  // the File Former's compact file); every other file is probed for a device
  // dump, whatever bytes its first line holds.
  std::unique_ptr<fw::BinaryStream> bin = item->OpenAsBinaryFile(false);
  if (!bin) {
    LoadFailed();
    return;
  }
  acquisition::MessfileContent content = acquisition::ReadMessfile(*bin);
  if (bin->Length() > 0) Get().SetTitle(loadedTitle);
  std::optional<evaluation::TextProbe> found;
  if (evaluation::MayBeDump(content)) {
    // The marker line is looked for in the file's beginning only, so a
    // huge file without line ends is never read into memory.
    std::string head(static_cast<size_t>(std::min(bin->Length(), evaluation::kTextProbeBytes)), '\0');
    bin->SetPosition(0);
    head.resize(bin->ReadBytes(head.data(), head.size()));
    TextProbeBytes = static_cast<int64_t>(head.size());
    found = evaluation::ProbeTextStart(head, bin->Length() <= evaluation::kTextProbeBytes);
    bin->Close();
    bin.reset();
  }
  const evaluation::LoadDecision decision = evaluation::DecideLoad(content, found);
  if (decision.Kind == evaluation::LoadKind::Refused) {
    if (bin) bin->Close();
    LoadFailed(decision.Reason);
    return;
  }
  if (decision.Kind == evaluation::LoadKind::Dump) {
    std::unique_ptr<fw::TextInputStream> probe = item->OpenAsTextFile();
    if (!probe) {
      LoadFailed();
      return;
    }
    // Every line up to the marker lies within the probed beginning.
    for (int32_t i = 0; i < found->Lines; ++i) {
      probe->ReadLine();
      fw::Yield();
    }
    const bool converted = ConvertDump(*probe, *item);
    probe->Close();
    if (!converted) {
      // The conversion has said why in its box; nothing is loaded.
      EditField1->SetText(kNotStarted);
      return;
    }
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
  } else {
    Messtream = std::move(bin);
  }

  if (content.Series.size() > static_cast<size_t>(evaluation::kMaxSeries)) {
    Messtream->Close();
    LoadFailed(evaluation::kTooManySeries);
    return;
  }

  // The series table, from the checked content; an unfinished run file
  // gives its values as one series.
  MessreihenMaxWertanz = evaluation::TakeSeriesTable(content);
  Messlenght = static_cast<int32_t>(content.DataEnd);

  ComputeSeriesStatistics();
  TakeHeaderParts();

  EditField1->SetText("File-Aswertung ist gestartet.");
  FileMod = true;
  LoadedFile = fw::HeldFile(decision.Kind == evaluation::LoadKind::Dump
                                ? fw::FolderItem(evaluation::DumpOutputPath(item->AbsolutePath()))
                                : *item);
  SetPageLength();

  PuLaden->SetEnabled(false);
  PuBeenden->SetEnabled(true);
  PuPrgEnde->SetEnabled(false);
  Pb3D->SetEnabled(false);
  PbText->SetEnabled(!ExportRunning());  // an export of the file before still runs

  Bauds2X_koord = 1;
  PosInMess->SetValue(PosInMess->Minimum());
  chartPages.ForgetGoTo();
  txtStart->SetText(Module1::Start_Datum + "/" + Module1::Start_Messung);
  txtStop->SetText(Module1::Stop_Datum + "/" + Module1::Stop_Messung);
  ShowDuration();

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

// --- the dump conversion step

bool ZEM2_Auswerten::ConvertDump(fw::TextInputStream& probe, const fw::FolderItem& dump) {
  const std::string outPath = evaluation::DumpOutputPath(dump.AbsolutePath());
  if (outPath.empty()) {
    fw::MsgBox(kCreateError);
    return false;
  }
  const fw::FolderItem out(outPath);
  // Held while it is read, so the output is refused when it is the dump under
  // another name (a link to it, or another letter case on a volume that
  // ignores it); refused too when it is no plain file, or a file the program
  // holds. Written under a temporary name and put in place only when
  // finished, so a failure leaves an older file of the name as it was.
  const fw::HeldFile reading(dump);
  fw::PendingFile pending(out);
  std::unique_ptr<fw::BinaryStream> stream = pending.CreateBinaryFile();
  if (!stream) {
    fw::MsgBox(kCreateError);
    return false;
  }
  // The pending file removes its temporary file when the conversion ends
  // without committing it.
  const auto failed = [&](const char* text = kWriteError) {
    if (stream) stream->Close();
    stream.reset();
    fw::MsgBox(text);
    return false;
  };

  acquisition::MessfileWriter writer(*stream);
  if (!writer.Start(acquisition::kConversionPlaceholder)) return failed();

  evaluation::StreamLines lines(probe);
  const evaluation::DumpContent c =
      evaluation::ParseDump(lines, acquisition::kMaxValues, [] { fw::Yield(); });
  if (c.TooManyValues) return failed(kCreateError);  // more than the file can hold
  if (!writer.Append(c.Values)) return failed();

  fw::List<int32_t> entries;
  entries.Reset();
  for (int64_t mark : c.Marks)
    entries.AppendSpare(static_cast<int32_t>(acquisition::ValueOffset(acquisition::kValueAreaStart, mark)));
  const evaluation::DumpHeader header = evaluation::HeaderOfDump(c);
  const std::span<const int32_t> recorded(entries.Items().data(), static_cast<size_t>(entries.UBound()));
  if (!writer.Finish(header.Text, recorded) || !stream->Close()) return failed();
  stream.reset();
  if (!pending.Commit()) return failed();

  std::unique_ptr<fw::BinaryStream> readBack = out.OpenAsBinaryFile(false);
  if (!readBack) return failed(kCreateError);

  // Only a finished file changes the globals and the window.
  Module1::Start_Datum = header.StartDate;
  Module1::Start_Messung = header.StartTime;
  Module1::Stop_Datum = header.StopDate;
  Module1::Stop_Messung = header.StopTime;
  Module1::Mess_Einheit = c.Unit;
  Module1::F_Kopf = header.Text;
  Module1::MessreihenPos = std::move(entries);
  Messtream = std::move(readBack);
  return true;
}

// --- the series table, header, page length and duration

void ZEM2_Auswerten::TakeHeaderParts() {
  const evaluation::HeaderParts k = evaluation::SplitHeader(Module1::F_Kopf);
  Module1::Mess_Einheit = k.Unit;
  Module1::Start_Datum = k.StartDate;
  Module1::Start_Messung = k.StartTime;
  Module1::Stop_Datum = k.StopDate;
  Module1::Stop_Messung = k.StopTime;
}

void ZEM2_Auswerten::SetPageLength() {
  const int32_t first = Module1::MessreihenAnz > 0 ? Module1::MessreihenWertanz(0) : -1;
  Module1::Messbuff_def = evaluation::LoweredPageLength(Module1::Messbuff_def, first);
  Messbuff_akt = Module1::Messbuff_def;
  // Runs Horiz_Change, which takes the row's number as the page length.
  Horiz->SetListIndex(evaluation::PageLengthRow(Module1::Messbuff_def, Horiz->ListCount()));
  if (Messbuff_akt > Messbuff_max)
    Messbuff_akt = Messbuff_max;
  else if (Messbuff_akt < Messbuff_min)
    Messbuff_akt = Messbuff_min;
}

// --- series statistics and duration

void ZEM2_Auswerten::ComputeSeriesStatistics() {
  const int32_t n = std::max(0, Module1::MessreihenAnz);
  Wert_Min.Redim(n - 1);
  Wert_Max.Redim(n - 1);
  ZGrad.Redim(n - 1);
  Wert_Min_Pos.Redim(n - 1);
  Wert_Max_Pos.Redim(n - 1);
  ZGrad_Pos.Redim(n - 1);
  // One piece of room for every read, taken once and never cleared: the
  // reads fill it, and it stays in the cache between read and statistics.
  int64_t longest = 0;
  for (int32_t k = 0; k < n; ++k) longest = std::max<int64_t>(longest, Module1::MessreihenWertanz(k));
  const auto chunk = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(std::min(kStatChunk, longest)));
  for (int32_t k = 0; k < n; ++k) {
    evaluation::SeriesStatsCalculator r;
    const int64_t first = Module1::Messreihen_Start(k);
    const int64_t count = Module1::MessreihenWertanz(k);
    for (int64_t done = 0; done < count;) {
      const int64_t take = std::min(kStatChunk, count - done);
      // The table was checked against the file; a read that fails anyway
      // ends this series with what it has seen.
      if (!Messtream || !acquisition::ReadValues(*Messtream, acquisition::ValueOffset(first, done), take, chunk.get()))
        break;
      fw::YieldingRuns(0, static_cast<size_t>(take), [&](size_t a, size_t b) { r.Add(chunk.get() + a, b - a); });
      done += take;
    }
    const evaluation::SeriesStats s = r.Result();
    Wert_Min(k) = s.Min;
    Wert_Max(k) = s.Max;
    ZGrad(k) = s.Gradient;
    Wert_Min_Pos(k) = s.MinPos;
    Wert_Max_Pos(k) = s.MaxPos;
    ZGrad_Pos(k) = s.GradientPos;
    fw::Yield();
  }
}

void ZEM2_Auswerten::ShowDuration() {
  txtMessZeit->SetText(evaluation::DurationText(Module1::Start_Datum, Module1::Start_Messung, Module1::Stop_Datum,
                                                Module1::Stop_Messung, evaluation::DateOrderOf(Module1::Start_Datum)));
}
