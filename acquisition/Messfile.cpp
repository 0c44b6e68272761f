/*
 * Writes measurement files and reads them back after checking their layout. A writer goes through
 * Start, Append and Finish in that order; its value count alone determines the data end, so a
 * reader may move the shared stream in between. ReadMessfile classifies the first 64 bytes,
 * handles the file of an unstopped run itself and passes what remains to ReadFinished, which
 * checks the stored numbers before using them as offsets or sizes. The series offsets it returns
 * feed ReadSeries and ReadValues, which put the stream position back.
 */
#include "acquisition/Messfile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/runtime/text.h"

namespace acquisition {

namespace {

// The swap is its own inverse, so the same function serves reading and writing. Outside a template
// the discarded branch must still compile, so the compiler has to know the builtin on
// little-endian hosts too.
uint32_t LittleEndian(uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  else return __builtin_bswap32(v);
}

float FloatAt(const unsigned char* p) {
  uint32_t bits;
  // Copying the bytes avoids the alignment and aliasing rules a cast to float* would break.
  std::memcpy(&bits, p, 4);
  return std::bit_cast<float>(LittleEndian(bits));
}

// Raw little-endian float32 bytes to host floats, in place.
void FromFileOrder(float* v, size_t n) {
  if constexpr (std::endian::native != std::endian::little) {
    for (size_t i = 0; i < n; ++i) v[i] = std::bit_cast<float>(LittleEndian(std::bit_cast<uint32_t>(v[i])));
  } else {
    (void)v;
    (void)n;
  }
}

// Offsets and counts are stored as float32 and must be exact whole numbers.
bool IsWholeMultipleOf4(float f) { return std::isfinite(f) && f == std::floor(f) && std::fmod(f, 4.0f) == 0.0f; }

std::string TwoDigits(int32_t v) { return (v < 10 ? "0" : "") + fw::Str(v); }

const std::string& PlaceholderHeaderText() {
  static const std::string text(kMaxHeaderBytes, kHeaderFiller);
  return text;
}

// head holds the file's first 64 bytes.
bool HasPlaceholderHeader(const unsigned char* head) {
  // The length byte must be 59 and bytes 5 to 63 all filler; a single differing byte means a real
  // header was written.
  return head[kHeaderOffset] == kMaxHeaderBytes &&
         std::all_of(head + kHeaderOffset + 1, head + kValueAreaStart, [](unsigned char b) { return b == kHeaderFiller; });
}

// Only used to name the reason for a file that failed the checks anyway.
bool LooksLikeText(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    // Bytes from 0x80 up pass, so text with umlauts still counts as text, while one NUL byte rules
    // it out.
    if (b == 0x7F || (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f')) return false;
  }
  // An empty file is not text, so it is reported as too short.
  return n > 0;
}

// The checks of a finished file; fills c on success.
MessfileProblem ReadFinished(fw::BinaryStream& stream, int64_t length, const unsigned char* head, MessfileContent& c) {
  const float storedEnd = c.StoredDataEnd;
  // The order of checks matters: converting a NaN or an out-of-range float to an integer is
  // undefined, so finiteness and limits come before the cast to int64_t.
  if (!std::isfinite(storedEnd)) return MessfileProblem::DataEndNotNumber;
  if (!IsWholeMultipleOf4(storedEnd) || storedEnd < kValueAreaStart || storedEnd > kMaxDataEnd)
    return MessfileProblem::DataEndInvalid;
  const int64_t end = static_cast<int64_t>(storedEnd);
  if (end + 4 > length) return MessfileProblem::DataEndPastFile;
  // At most 59 keeps the header copy below inside head: it starts at byte 5, and 5 + 59 = 64.
  const unsigned headerLength = head[kHeaderOffset];
  if (headerLength > static_cast<unsigned>(kMaxHeaderBytes)) return MessfileProblem::HeaderInvalid;

  unsigned char countBytes[4];
  stream.SetPosition(end);
  if (stream.ReadBytes(countBytes, 4) != 4) return MessfileProblem::ReadError;
  const float storedCount = FloatAt(countBytes);
  if (!std::isfinite(storedCount) || storedCount < 0.0f || storedCount != std::floor(storedCount) ||
      storedCount > static_cast<float>(kMaxSeriesCount))
    return MessfileProblem::SeriesCountInvalid;
  const int64_t n = static_cast<int64_t>(storedCount);
  // Compared before the table is allocated, so a false count can't request more memory than the
  // file's own size. With E = 84 and two entries the file must be 84 + 4 + 8 = 96 bytes long.
  if (length != end + 4 + 4 * n) return MessfileProblem::LengthMismatch;

  // The table is now known to be exactly the rest of the file.
  std::vector<float> entries(static_cast<size_t>(n));
  const size_t tableBytes = static_cast<size_t>(4 * n);
  // The stream already stands at E + 4 after the count was read, so no seek is needed.
  if (n > 0 && stream.ReadBytes(entries.data(), tableBytes) != tableBytes) return MessfileProblem::ReadError;
  FromFileOrder(entries.data(), entries.size());
  for (float e : entries)
    if (!IsWholeMultipleOf4(e) || e < kValueAreaStart || e > storedEnd) return MessfileProblem::EntryInvalid;

  std::vector<MessSeries> series;
  series.reserve(entries.size());
  int32_t maxCount = 0;
  // The last value starts 4 bytes before E. For a file without values this gives 60, which makes
  // its one series empty.
  const int64_t lastValue = ValueOffset(end, -1);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Series 0 starts at entry 0, series k >= 1 just after entry k; each
    // ends at the next entry, the last one at the data end.
    const int64_t first = ValueOffset(static_cast<int64_t>(entries[i]), i == 0 ? 0 : 1);
    // Example with E = 84 and entries {64, 72}: series 0 runs from 64 to 72 with 3 values, series
    // 1 from 76 to 80 with 2. A repeated entry, as in {64, 72, 72}, gives an empty series with
    // start 76 and stop 72.
    const int64_t last = i + 1 < entries.size() ? static_cast<int64_t>(entries[i + 1]) : lastValue;
    const int64_t count = ValuesThrough(first, last);
    // An entry may equal E and still pass the entry check, but a non-empty series ending there
    // would take the series count for a value.
    if (count > 0 && last > lastValue) return MessfileProblem::SeriesPastDataEnd;
    series.push_back({static_cast<int32_t>(first), static_cast<int32_t>(last), static_cast<int32_t>(count)});
    maxCount = std::max(maxCount, static_cast<int32_t>(count));
  }

  // c is filled after the last check, so a failure never leaves it half set.
  c.Finished = true;
  c.DataEnd = end;
  c.Header.assign(reinterpret_cast<const char*>(head) + kHeaderOffset + 1, headerLength);
  c.Series = std::move(series);
  c.MaxCount = maxCount;
  return MessfileProblem::None;
}

}  // namespace

// --- header text

namespace {
// Shared by HeaderText and HeaderUnit. If it changes, headers already stored no longer match and
// their unit is searched in the whole text.
constexpr std::string_view kUnitMarker = "Einheit:";
}  // namespace

std::string DateText(const fw::Date& d) {
  // Mid counts from 1, so the year 2024 gives "24".
  return TwoDigits(d.Month) + "-" + TwoDigits(d.Day) + "-" + fw::Mid(fw::Str(d.Year), 3, 2);
}

std::string TimeText(const fw::Date& d) {
  return TwoDigits(d.Hour) + ":" + TwoDigits(d.Minute) + ":" + TwoDigits(d.Second);
}

std::string CutHeaderText(std::string_view text) {
  if (text.size() <= static_cast<size_t>(kMaxHeaderBytes)) return std::string(text);
  // The first 59 bytes hold at most this many characters; drop the last one
  // while it reaches past byte 59.
  int32_t chars = fw::Len(text.substr(0, kMaxHeaderBytes));
  std::string cut = fw::Left(text, chars);
  while (cut.size() > static_cast<size_t>(kMaxHeaderBytes)) cut = fw::Left(text, --chars);
  return cut;
}

// With 8-byte dates and times everything before the unit takes 56 bytes. "µT" is 3 bytes in UTF-8
// and fills the 59 exactly, so one more byte of fixed text would cut the unit.
std::string HeaderText(std::string_view startDate, std::string_view startTime, std::string_view stopDate,
                       std::string_view stopTime, std::string_view unit) {
  std::string text = "Start:";
  text += startDate;
  text += "(";
  text += startTime;
  text += "; Stop:";
  text += stopDate;
  text += ")";
  text += stopTime;
  text += ";";
  text += kUnitMarker;
  text += unit;
  return CutHeaderText(text);
}

std::string UnitNamedIn(std::string_view text) { return fw::InStr(text, "nT") > 0 ? "nT" : "µT"; }

// A header cut right after the marker, or the placeholder header, names no unit and therefore
// yields "µT".
std::string HeaderUnit(std::string_view header) {
  const size_t marker = header.find(kUnitMarker);
  return UnitNamedIn(marker == std::string_view::npos ? header : header.substr(marker + kUnitMarker.size()));
}

// --- writing

bool MessfileWriter::Start(float placeholder) {
  count_ = 0;
  finished_ = false;
  stream_->SetPosition(0);
  stream_->WriteSingle(placeholder);
  // The length byte and 59 characters fill bytes 4 to 63, which leaves the stream at 64, where the
  // first value belongs.
  stream_->WritePString(PlaceholderHeaderText());
  return stream_->Flush();
}

bool MessfileWriter::Append(float value) {
  if (finished_ || Full()) return false;
  const int64_t end = DataEnd();
  // Seeks only when a reader has left the stream elsewhere; in a plain run of appends the position
  // already matches.
  if (stream_->Position() != end) stream_->SetPosition(end);
  stream_->WriteSingle(value);
  ++count_;
  return !stream_->WriteError();
}

bool MessfileWriter::Append(std::span<const float> values) {
  if (finished_) return false;
  // Neither Append lets count_ pass kMaxValues, so the difference is never negative. With room for
  // 10 values and 25 given, 10 are written and the result is false; ValueCount tells how many went
  // in.
  const size_t fits = static_cast<size_t>(std::min<int64_t>(kMaxValues - count_, static_cast<int64_t>(values.size())));
  if (fits > 0) {
    stream_->SetPosition(DataEnd());
    if constexpr (std::endian::native == std::endian::little) {
      stream_->WriteBytes(values.data(), fits * kValueBytes);
    } else {
      // The caller's values are const, so they are swapped in a fixed buffer, 1024 at a time,
      // without a heap allocation.
      std::array<uint32_t, 1024> chunk;
      for (size_t done = 0; done < fits;) {
        const size_t take = std::min(chunk.size(), fits - done);
        for (size_t i = 0; i < take; ++i) chunk[i] = LittleEndian(std::bit_cast<uint32_t>(values[done + i]));
        stream_->WriteBytes(chunk.data(), take * kValueBytes);
        done += take;
      }
    }
    count_ += static_cast<int64_t>(fits);
  }
  return fits == values.size() && !stream_->WriteError();
}

bool MessfileWriter::Finish(std::string_view headerText, std::span<const int32_t> entries) {
  if (finished_) return false;
  // Set before the first write, so even a failed Finish ends the writer: later Append and Finish
  // calls return false and can't overwrite a partly written table.
  finished_ = true;
  const int64_t end = DataEnd();
  // The table first: on a disk that fills up now, the placeholder at offset 0
  // stays and the file remains the readable unfinished file of its values,
  // instead of a data end whose table is missing.
  stream_->SetPosition(end);
  stream_->WriteSingle(static_cast<float>(entries.size()));
  // Offsets above 2^24 still convert exactly, because they are multiples of 4 no larger than 2^26.
  for (int32_t e : entries) stream_->WriteSingle(static_cast<float>(e));
  // Without this flush the data end could reach the disk ahead of the table it points to.
  if (!stream_->Flush()) return false;
  stream_->SetPosition(0);
  stream_->WriteSingle(static_cast<float>(end));
  // Only length byte and text: the filler behind a shorter text stays.
  stream_->WritePString(CutHeaderText(headerText));
  return stream_->Flush();
}

bool MessfileWriter::Finish(std::string_view headerText) {
  // If no value was appended, E is also 64 and a reader gets one series with count 0.
  const int32_t oneSeries[] = {static_cast<int32_t>(kValueAreaStart)};
  return Finish(headerText, oneSeries);
}

// --- reading

const char* ProblemText(MessfileProblem problem) {
  // The limits in these sentences are typed out, so a change to kMaxDataEnd, kMaxSeriesCount or
  // kMaxHeaderBytes has to be repeated here. There is no default label, which lets compilers warn
  // about an enumerator without a text.
  switch (problem) {
    case MessfileProblem::None: return "Messfile in Ordnung.";
    case MessfileProblem::TooShort: return "Die Datei ist kürzer als 64 Bytes und daher kein Messfile.";
    case MessfileProblem::TextFile: return "Die Datei ist eine Textdatei und kein Messfile.";
    case MessfileProblem::CompactFile:
      return "Die Datei ist ein kompaktes Messfile des File Formers (1.0 bei Offset 4) ohne Kopf und Messreihentabelle.";
    case MessfileProblem::UnfinishedConversion:
      return "Die Datei ist eine nicht beendete Umwandlung (Platzhalter 1000.0 bei Offset 0).";
    case MessfileProblem::NotMeasurementFile:
      return "Die Datei ist kein Messfile: Offset 0 hält 0.0, aber der Kopf ist nicht der Platzhalter.";
    case MessfileProblem::DataEndNotNumber: return "Das Datenende bei Offset 0 ist keine endliche Zahl.";
    case MessfileProblem::DataEndInvalid:
      return "Das Datenende ist kein ganzes Vielfaches von 4 zwischen 64 und 67108864.";
    case MessfileProblem::DataEndPastFile: return "Das Datenende liegt hinter dem Ende der Datei.";
    case MessfileProblem::HeaderInvalid: return "Das Längenbyte des Kopftextes ist größer als 59.";
    case MessfileProblem::SeriesCountInvalid:
      return "Die Anzahl der Messreihen ist keine ganze Zahl zwischen 0 und 16777216.";
    case MessfileProblem::LengthMismatch:
      return "Die Länge der Datei passt nicht zu Datenende und Messreihentabelle.";
    case MessfileProblem::EntryInvalid:
      return "Ein Eintrag der Messreihentabelle ist kein ganzes Vielfaches von 4 im Wertebereich.";
    case MessfileProblem::SeriesPastDataEnd: return "Eine Messreihe reicht über das Datenende hinaus.";
    case MessfileProblem::ReadError: return "Die Datei konnte nicht gelesen werden.";
  }
  return "Unbekannter Fehler im Messfile.";
}

MessfileContent ReadMessfile(fw::BinaryStream& stream) {
  MessfileContent c;
  const int64_t savedPosition = stream.Position();
  // Every exit goes through here, so the position is restored on failure too. A failed result
  // carries the problem and the raw float at offset 0, and no partly checked header or series.
  // Success moves c out, so nothing may use c afterwards.
  const auto done = [&](MessfileProblem p) {
    stream.SetPosition(savedPosition);
    if (p != MessfileProblem::None) {
      MessfileContent failed;
      failed.Problem = p;
      failed.StoredDataEnd = c.StoredDataEnd;
      return failed;
    }
    return std::move(c);
  };

  const int64_t length = stream.Length();
  unsigned char head[kValueAreaStart];
  const size_t headBytes = static_cast<size_t>(std::clamp<int64_t>(length, 0, kValueAreaStart));
  stream.SetPosition(0);
  if (stream.ReadBytes(head, headBytes) != headBytes) return done(MessfileProblem::ReadError);
  // Too short for the layout: named as a text when it looks like one.
  const auto tooShort = [&] {
    return done(LooksLikeText(head, headBytes) ? MessfileProblem::TextFile : MessfileProblem::TooShort);
  };
  // Both floats examined next, at offsets 0 and 4, need 8 bytes; below that, part of head would be
  // uninitialised.
  if (length < 8) return tooShort();
  c.StoredDataEnd = FloatAt(head);

  // The File Former's layout holds the float 1.0 where ours has the header
  // length byte and the first header characters.
  if (FloatAt(head + kHeaderOffset) == 1.0f) return done(MessfileProblem::CompactFile);
  // Checked after the compact layout, so a compact file shorter than 64 bytes still gets its own
  // message.
  if (length < kValueAreaStart) return tooShort();

  if (c.StoredDataEnd == kRunPlaceholder) {
    // A run that was never stopped: no table; the values written so far are
    // everything from 64 to the last whole value.
    if (!HasPlaceholderHeader(head)) return done(MessfileProblem::NotMeasurementFile);
    // A last value cut off in the middle is ignored: a length of 75 gives 2 whole values and a
    // data end of 72.
    const int64_t whole = ValuesBefore(kValueAreaStart, length);
    const int64_t end = ValueOffset(kValueAreaStart, whole);
    if (end > kMaxDataEnd) return done(MessfileProblem::DataEndInvalid);
    const int32_t count = static_cast<int32_t>(whole);
    c.Finished = false;
    c.DataEnd = end;
    c.Header = PlaceholderHeaderText();
    c.Series = {{static_cast<int32_t>(kValueAreaStart), static_cast<int32_t>(ValueOffset(end, -1)), count}};
    c.MaxCount = count;
    return done(MessfileProblem::None);
  }
  // 1000.0 is also the data end of a finished file of 234 values; only the
  // unfinished conversion still has the placeholder header.
  if (c.StoredDataEnd == kConversionPlaceholder && HasPlaceholderHeader(head))
    return done(MessfileProblem::UnfinishedConversion);

  MessfileProblem p = ReadFinished(stream, length, head, c);
  if (p != MessfileProblem::None) {
    // The first four characters of a text read as some arbitrary float, so the numeric problem
    // found would mislead the user; the likelier cause replaces it.
    if (LooksLikeText(head, headBytes)) p = MessfileProblem::TextFile;
    else if (c.StoredDataEnd == kConversionPlaceholder) p = MessfileProblem::UnfinishedConversion;
  }
  return done(p);
}

bool ReadValues(fw::BinaryStream& stream, int64_t first, int64_t count, float* out) {
  if (first < 0 || count < 0) return false;
  const int64_t length = stream.Length();
  // Counting the values that fit, instead of multiplying count by 4, keeps a huge count from
  // overflowing. With first at 64 and a length of 100, up to 9 values are allowed.
  if (first > length || count > ValuesBefore(first, length)) return false;
  if (count == 0) return true;
  const int64_t savedPosition = stream.Position();
  stream.SetPosition(first);
  const size_t bytes = static_cast<size_t>(count * kValueBytes);
  const size_t got = stream.ReadBytes(out, bytes);
  // Restored before the result is checked, so a short read can't make a run go on at the wrong
  // place.
  stream.SetPosition(savedPosition);
  if (got != bytes) return false;
  FromFileOrder(out, static_cast<size_t>(count));
  return true;
}

bool ReadValues(fw::BinaryStream& stream, int64_t first, int64_t count, std::vector<float>& out) {
  out.clear();
  if (first < 0 || count < 0) return false;
  // The range is checked before the room is taken.
  const int64_t length = stream.Length();
  // Repeats the check of the pointer version, because resize comes before that call and would
  // otherwise allocate for an impossible count.
  if (first > length || count > ValuesBefore(first, length)) return false;
  out.resize(static_cast<size_t>(count));
  if (!ReadValues(stream, first, count, out.data())) {
    out.clear();
    return false;
  }
  return true;
}

bool ReadSeries(fw::BinaryStream& stream, const MessSeries& series, std::vector<float>& out) {
  // An empty series is a success with no values, so false is left to mean a bad range or a failed
  // read.
  if (series.Count <= 0) {
    out.clear();
    return true;
  }
  return ReadValues(stream, series.Start, series.Count, out);
}

}  // namespace acquisition
