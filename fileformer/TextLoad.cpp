#include "fileformer/TextLoad.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "fileformer/File_Checker.h"
#include "shell/globals/Module1.h"

namespace fileformer {

namespace {
constexpr int32_t kMaxLinesIndex = 10000;  // lines are read while their count is at most this
constexpr size_t kBinaryProbe = 8192;
}  // namespace

std::string ReadPreviewText(fw::TextInputStream& in, const std::function<void()>& eachLine) {
  std::string s;
  int32_t chars = 0;
  int32_t i = 0;
  while (!in.EndOfFile() && i <= kMaxLinesIndex && chars < kPreviewChars) {
    const std::string line = fw::Trim(in.ReadLine());
    s += line;
    s += "\r\n";
    chars += fw::Len(line) + 2;
    ++i;
    if (eachLine) eachLine();
  }
  return chars >= kPreviewChars ? fw::Left(s, kPreviewChars) : s;
}

bool NotATextFile(const fw::FolderItem& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file.AbsolutePath(), ec) || ec) return true;
  auto stream = file.OpenAsBinaryFile(false);
  if (!stream) return true;
  char probe[kBinaryProbe];
  const size_t n = stream->ReadBytes(probe, sizeof probe);
  stream->Close();
  return std::memchr(probe, '\0', n) != nullptr;
}

}  // namespace fileformer

void File_Checker::openTextBtn_Action() {
  const auto file = fw::GetOpenFolderItem("text/plain");
  if (!IsOpen()) return;  // closed while the dialog was up
  EndPreview();           // its text is replaced
  myEditField->SetText("");
  ListBox1->DeleteAllRows();
  if (!file) return;

  std::unique_ptr<fw::TextInputStream> in;
  if (!fileformer::NotATextFile(*file)) in = file->OpenAsTextFile();
  Status->SetText(file->AbsolutePath());
  const std::string opened = "File: " + file->Name() + " geöffnet.";
  Status_Anz->SetText(opened);
  Module1::PutInLog(opened);
  if (!in) {
    fw::MsgBox("The selected file is not a text file.");
    return;
  }
  In_File_Name = file->AbsolutePath();
  Nur_File_Name = file->Name();

  if (file->Length() > 0) {
    BT_Open_Port->SetEnabled(false);
    myEditField->SetText(fileformer::ReadPreviewText(*in, [] { fw::Yield(); }));
    Zeilen_Grp->SetEnabled(true);
    Spalten_Grp->SetEnabled(true);
    Filter_Grp->SetEnabled(true);
    Bt_Anwenden->SetEnabled(true);
    BT_Open_Port->SetEnabled(true);
  }
  const std::string closed = "File: " + file->Name() + " geschlossen.";
  Status_Anz->SetText(closed);
  Module1::PutInLog(closed);
  in->Close();
}
