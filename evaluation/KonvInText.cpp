#include "evaluation/KonvInText.h"

#include <algorithm>
#include <optional>

#include "evaluation/ExportTable.h"
#include "evaluation/ZEM2_Auswerten.h"
#include "shell/globals/Module1.h"

namespace {

constexpr const char* kFinished = "Text Konvertierung beendet.";
constexpr const char* kCancelled = "Text Konvertierung abgebrochen.";
constexpr const char* kNotCreated = "Die Textdatei konnte nicht erstellt werden.";
constexpr const char* kReadError = "Fehler beim Lesen des Messfiles.";
constexpr const char* kFileClosed = "Text Konvertierung abgebrochen: das Messfile wurde geschlossen.";
constexpr const char* kWriteError = "Fehler beim Schreiben der Textdatei.";
// Values read from the file in one piece, between two yields.
constexpr int64_t kStretch = 4096;

// On every way out of a run, also when closing the window ends it: the text
// file is closed (by the window's close, when that ends the run), an
// unfinished one goes again (its temporary file; an older file of the chosen
// name stays as it was), an open window shows how the run ended and takes
// "Text" again, and a run ended by closing the window says so in the log.
// The window is touched only while it is still the evaluation window.
class ExportEnd {
 public:
  explicit ExportEnd(ZEM2_Auswerten* window) : window_(window) {}
  ExportEnd(const ExportEnd&) = delete;
  ExportEnd& operator=(const ExportEnd&) = delete;

  // The text file, written beside the chosen one until it is complete.
  fw::PendingFile& Target(const fw::FolderItem& chosen) { return pending_.emplace(chosen); }
  // The run ends on a failure the user is told of, and the log keeps, as
  // every writer's.
  void Failed(const char* text) {
    status_ = text;
    Module1::PutInLog(text);
    fw::MsgBox(text);
  }
  // The file is written, closed and in place.
  void Written() {
    status_ = kFinished;
    written_ = true;
  }

  ~ExportEnd() {
    const bool ours = fw::OpenInstance<ZEM2_Auswerten>() == window_;
    if (ours && window_->fileStream) {
      window_->fileStream->Close();
      window_->fileStream.reset();
    }
    if (pending_) pending_->Abandon();
    if (!ours || !window_->IsOpen()) {
      if (!written_) Module1::PutInLog(kCancelled);
      return;
    }
    window_->EditField1->SetText(status_);
    window_->PbText->SetEnabled(window_->FileMod);
  }

 private:
  ZEM2_Auswerten* window_;
  std::optional<fw::PendingFile> pending_;
  const char* status_ = kCancelled;
  bool written_ = false;
};

}  // namespace

KonvInText::KonvInText(ZEM2_Auswerten& window, fw::BinaryStream* source, std::vector<acquisition::MessSeries> series)
    : fw::Thread(&window), window_(&window), source_(source), series_(std::move(series)) {}

// Ends a run still waiting at a yield while the members it started from exist.
KonvInText::~KonvInText() { Kill(); }

void KonvInText::Event_Run() {
  // The run keeps what it works on on its own stack, so ending it never
  // reaches into a thread object or window that is already gone.
  ZEM2_Auswerten* const w = window_;
  fw::BinaryStream* const source = source_;
  const std::vector<acquisition::MessSeries> series = std::move(series_);
  ExportEnd end(w);

  const std::optional<fw::FolderItem> item = fw::GetSaveFolderItem("text/plain", "Messung_.txt");
  if (!item) return;
  // Refused when it is no plain file (a pipe would hold the window, a
  // device swallow the text) or a file the program holds: the loaded
  // measurement file itself, under any of its names.
  fw::PendingFile& target = end.Target(*item);
  w->fileStream = target.CreateTextFile();
  if (!w->fileStream) return end.Failed(kNotCreated);

  evaluation::ExportTable table(series.size());
  for (size_t i = 0; i < series.size(); ++i) {
    const acquisition::MessSeries& s = series[i];
    std::vector<float>& column = table[i];
    column.resize(static_cast<size_t>(std::max<int64_t>(s.Count, 0)));
    for (int64_t k = 0; k < s.Count;) {
      // Closing the file closes the window's stream; a new load replaces it.
      if (!w->FileMod || w->Messtream.get() != source || !source->IsOpen()) return end.Failed(kFileClosed);
      const int64_t take = std::min<int64_t>(kStretch, s.Count - k);
      // Sets the position, reads straight into the column and puts the
      // position back, without a yield; then the yields of its values.
      if (!acquisition::ReadValues(*source, acquisition::ValueOffset(s.Start, k), take, column.data() + k))
        return end.Failed(kReadError);
      fw::YieldingRuns(0, static_cast<size_t>(take), [](size_t, size_t) {});
      k += take;
    }
    fw::Yield();
  }

  // A yield after each cell and each line, taken in runs of them; a write
  // error ends the run at the next stretch.
  evaluation::ExportWriter writer(table, *w->fileStream);
  const size_t steps = writer.Steps();
  bool written = true;
  for (size_t s = 0; s < steps && written; s += static_cast<size_t>(kStretch)) {
    fw::YieldingRuns(s, std::min(s + static_cast<size_t>(kStretch), steps), [&](size_t a, size_t b) {
      written = written && writer.Write(a, b);
    });
  }
  if (!written) return end.Failed(kWriteError);
  // The stream buffers: the end of the text may fail only now.
  const bool closed = w->fileStream->Close();
  w->fileStream.reset();
  if (!closed || !target.Commit()) return end.Failed(kWriteError);
  end.Written();
}
