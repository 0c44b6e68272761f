#pragma once
// Message boxes and file dialogs, behind one provider so tests can script them.
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/files.h"

namespace fw {

class DialogProvider {
 public:
  virtual ~DialogProvider();
  virtual void MessageBox(const std::string& text) = 0;
  // An open dialog filtered by a registered file type name; nullopt on cancel.
  virtual std::optional<FolderItem> OpenFile(const std::string& fileType) = 0;
  // A save dialog with a file type and a suggested name; nullopt on cancel.
  virtual std::optional<FolderItem> SaveFile(const std::string& fileType, const std::string& suggestedName) = 0;
};

// Installs the provider (the Qt one by default); answers the previous one.
std::unique_ptr<DialogProvider> SetDialogProvider(std::unique_ptr<DialogProvider> provider);
DialogProvider& Dialogs();

// The texts the layer's own dialogs show around what the program asks: the
// dialogs' titles, the names of their file filters, the message boxes' title
// and the box of an error that escaped a handler. Handed in by the program;
// until then they are plain English.
struct DialogTexts {
  std::string openTitle = "Open";
  std::string saveTitle = "Save";
  std::string textFiles = "Text files";
  std::string allFiles = "All files";
  std::string messageBoxTitle;
  std::string unexpectedError = "Unexpected error: ";
};
void SetDialogTexts(DialogTexts texts);
const DialogTexts& CurrentDialogTexts();

// A modal box with one text. From a cooperative thread it runs on the main stack.
void MsgBox(const std::string& text);
std::optional<FolderItem> GetOpenFolderItem(const std::string& fileType);
std::optional<FolderItem> GetSaveFolderItem(const std::string& fileType, const std::string& suggestedName);

// File types registered by name. "any" and unregistered names mean all files;
// "text/plain" means text files plus all files.
struct FileType {
  std::string name;
  std::string extensions;
  std::string macType;
  std::string macCreator;
};
void RegisterFileType(const FileType& type);
const FileType* FindFileType(const std::string& name);

}  // namespace fw
