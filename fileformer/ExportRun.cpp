#include "fileformer/ExportRun.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "fileformer/File_Checker.h"

namespace fileformer {

bool ExportRunning(const File_Checker& w) { return w.ExportThread && w.ExportThread->IsRunning(); }

void StartExport(File_Checker& w, std::shared_ptr<fw::Thread> thread) {
  w.ExportThread = std::move(thread);  // the previous one has returned (ExportRunning was false)
  w.ExportThread->Run();
}

bool IsExportInput(const File_Checker& w, const fw::FolderItem& chosen) {
  if (w.In_File_Name.empty()) return false;
  if (chosen.AbsolutePath() == w.In_File_Name) return true;
  std::error_code ec;  // a link or another spelling of the same file
  return std::filesystem::equivalent(chosen.AbsolutePath(), w.In_File_Name, ec) && !ec;
}

bool ReadExportInput(File_Checker& w, bool vekMode, const std::function<bool(const std::string&)>& perLine) {
  const fw::FolderItem input = fw::GetFolderItem(w.In_File_Name);
  if (!input.IsValid() || !input.Exists()) return false;
  auto in = input.OpenAsTextFile();
  if (!in) return false;
  // Save_laenge is an Int32; a longer file shows its progress against the cap.
  const int64_t length = input.Length();
  w.Save_laenge = static_cast<int32_t>(std::min<int64_t>(length, std::numeric_limits<int32_t>::max()));
  w.ist_vekplot_file = vekMode;
  w.Save_Status = 0;
  struct ModeReset {
    File_Checker& w;
    ~ModeReset() { w.ist_vekplot_file = false; }
  } reset{w};
  while (!in->EndOfFile()) {
    if (!perLine(in->ReadLine())) break;
    fw::Yield();
  }
  in->Close();
  return true;
}

}  // namespace fileformer
