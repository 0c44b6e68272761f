// Message boxes and file dialogs behind one provider; the Qt provider here.
#include "platform/gui/dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QRegularExpression>
#include <map>

#include "platform/gui/internal/core.h"

#include "platform/gui/thread.h"

namespace fw {

namespace {

// Built on first use, so a type can be registered at any point, even while other static objects
// are being set up.
std::map<std::string, FileType>& Types() {
  static std::map<std::string, FileType> types;
  return types;
}

}  // namespace

// "text/plain": text files plus all files; "any" and every other name: all
// files; a type registered with extensions: those, plus all files.
QString detail::FileDialogFilter(const std::string& fileType) {
  QString filter;
  // "any" skips the lookup, so registering a type under that name has no effect here. A registered
  // "text/plain" with extensions comes before the built-in list below.
  const FileType* t = fileType == "any" ? nullptr : FindFileType(fileType);
  if (t && !t->extensions.empty()) {
    QString patterns;
    // Extensions may be parted by semicolons, commas or spaces, with or without a leading dot. A
    // type named Data with "txt; .csv" gives "Data (*.txt *.csv);;" and then the all-files entry;
    // ";;" is what Qt expects between filters.
    for (const QString& ext : detail::ToQt(t->extensions).split(QRegularExpression(QStringLiteral("[;, ]+")),
                                                                 Qt::SkipEmptyParts)) {
      QString e = ext.startsWith('.') ? ext.mid(1) : ext;
      patterns += (patterns.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("*.") + e;
    }
    // A list made up of separators alone yields no pattern, and only the all-files entry remains.
    if (!patterns.isEmpty()) filter = detail::ToQt(t->name) + QStringLiteral(" (") + patterns + QStringLiteral(");;");
  } else if (fileType == "text/plain") {
    filter = detail::ToQt(CurrentDialogTexts().textFiles) + QStringLiteral(" (*.txt *.text *.csv *.log);;");
  }
  return filter + detail::ToQt(CurrentDialogTexts().allFiles) + QStringLiteral(" (*)");
}

// The box is built but not shown, and the caller owns it; the Qt provider runs it with exec.
std::unique_ptr<QMessageBox> detail::NewMessageBox(const std::string& text) {
  auto box = std::make_unique<QMessageBox>();
  box->setWindowTitle(detail::ToQt(CurrentDialogTexts().messageBoxTitle));
  box->setText(detail::ToQt(text));
  box->setStandardButtons(QMessageBox::Ok);
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ok->setText(QStringLiteral("OK"));  // the same in every language, no mnemonic
  ok->setIcon(QIcon());               // a plain button, whatever the style adds
  return box;
}

bool SetDialogLanguage(const std::string& isoCode) {
  detail::EnsureQtApp();
  // Kept between calls because Qt does not own an installed translator: the next call has to
  // remove and delete it.
  static QTranslator* current = nullptr;
  // The old language goes before the new one is tried, so a failed load leaves no translator of
  // this function installed rather than the previous language.
  if (current) {
    QCoreApplication::removeTranslator(current);
    delete current;
    current = nullptr;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + detail::ToQt(isoCode),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // Ownership passes to the static pointer only after a successful load; on failure the unique_ptr
  // frees the translator.
  current = translator.release();
  QCoreApplication::installTranslator(current);
  return true;
}

namespace {

// Each method opens its ModalLoopScope before the dialog and holds it until the method returns, so
// the scope covers the dialog's whole nested event loop.
class QtDialogProvider : public DialogProvider {
 public:
  void MessageBox(const std::string& text) override {
    detail::ModalLoopScope modal;
    detail::NewMessageBox(text)->exec();
  }
  std::optional<FolderItem> OpenFile(const std::string& fileType) override {
    detail::ModalLoopScope modal;
    QString path = QFileDialog::getOpenFileName(nullptr, detail::ToQt(CurrentDialogTexts().openTitle), QString(), detail::FileDialogFilter(fileType));
    // Qt answers an empty path when the user cancels.
    if (path.isEmpty()) return std::nullopt;
    return FolderItem(detail::FromQt(path));
  }
  std::optional<FolderItem> SaveFile(const std::string& fileType, const std::string& suggestedName) override {
    detail::ModalLoopScope modal;
    // Qt takes the suggested name in its directory argument, where a bare file name becomes the
    // preselected name.
    QString path = QFileDialog::getSaveFileName(nullptr, detail::ToQt(CurrentDialogTexts().saveTitle), detail::ToQt(suggestedName),
                                                detail::FileDialogFilter(fileType));
    if (path.isEmpty()) return std::nullopt;
    return FolderItem(detail::FromQt(path));
  }
};

// Stays null until Dialogs or SetDialogProvider first fills it.
std::unique_ptr<DialogProvider>& Current() {
  static std::unique_ptr<DialogProvider> provider;
  return provider;
}

}  // namespace

DialogProvider::~DialogProvider() = default;

namespace {
DialogTexts& Texts() {
  static DialogTexts texts;
  return texts;
}
}  // namespace

void SetDialogTexts(DialogTexts texts) { Texts() = std::move(texts); }
// Answers a reference to the one shared object, so a later SetDialogTexts changes what a kept
// reference shows. Copy the texts if they must stay the same.
const DialogTexts& CurrentDialogTexts() { return Texts(); }

// A null provider brings in a new Qt one, so Current is never null afterwards. The answer is null
// if no provider was in place yet; handing it back later is fine, as null then selects the Qt
// provider.
std::unique_ptr<DialogProvider> SetDialogProvider(std::unique_ptr<DialogProvider> provider) {
  std::unique_ptr<DialogProvider> previous = std::move(Current());
  Current() = provider ? std::move(provider) : std::make_unique<QtDialogProvider>();
  return previous;
}

DialogProvider& Dialogs() {
  // The Qt provider is made on first need, so a program that installs its own beforehand never
  // creates it.
  if (!Current()) Current() = std::make_unique<QtDialogProvider>();
  return *Current();
}

// Boxes asked for on a cooperative thread run on the main stack, which alone
// runs nested event loops.
void MsgBox(const std::string& text) { RunOnMainStack([&] { Dialogs().MessageBox(text); }); }

std::optional<FolderItem> GetOpenFolderItem(const std::string& fileType) {
  std::optional<FolderItem> result;
  // The lambda fills the local result by reference and it is read right after, so this depends on
  // RunOnMainStack returning only once the lambda has finished.
  RunOnMainStack([&] { result = Dialogs().OpenFile(fileType); });
  return result;
}

std::optional<FolderItem> GetSaveFolderItem(const std::string& fileType, const std::string& suggestedName) {
  std::optional<FolderItem> result;
  RunOnMainStack([&] { result = Dialogs().SaveFile(fileType, suggestedName); });
  return result;
}

// Registering a name again replaces the earlier entry, and a pointer already obtained from
// FindFileType then shows the new values.
void RegisterFileType(const FileType& type) { Types()[type.name] = type; }

// The pointer leads into the map itself. It stays valid while more types are added, since std::map
// does not move its entries and none are erased.
const FileType* FindFileType(const std::string& name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : &it->second;
}

}  // namespace fw
