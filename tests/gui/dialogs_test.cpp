// Scripted dialogs, file types and the menu bar's routing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <string>
#include <vector>

#include "platform/gui/internal/core.h"
#include "platform/testing/harness.h"

namespace {

using fw::testing::Harness;
using DialogsTest = Harness;

// A message box goes into the same request list as the file dialogs, so after one box, one save
// and one open dialog the list holds three entries: the box at 0, the save at 1, the open at 2.
TEST_F(DialogsTest, BoxesAreRecordedAndDialogsAnsweredFromTheScript) {
  fw::MsgBox("Keine Serieller Port vorhanden.");
  EXPECT_EQ(MessageBoxes(), (std::vector<std::string>{"Keine Serieller Port vorhanden."}));
  AnswerNextSaveDialog("MessdatenXX.vek");
  // An answer of nullopt stands for cancel; the open call below then returns an empty result.
  AnswerNextOpenDialog(std::nullopt);
  auto saved = fw::GetSaveFolderItem("any", "MessdatenXX.vek");
  ASSERT_TRUE(saved);
  // The scripted bare file name comes back as a path inside the test's own directory.
  EXPECT_EQ(saved->AbsolutePath(), PathIn("MessdatenXX.vek"));
  EXPECT_FALSE(fw::GetOpenFolderItem("myfiletype"));
  // Fatal on a wrong count, since the checks below index into the list.
  ASSERT_EQ(DialogRequests().size(), 3u);
  EXPECT_EQ(DialogRequests()[1].kind, "save");
  EXPECT_EQ(DialogRequests()[1].suggestedName, "MessdatenXX.vek");
  EXPECT_EQ(DialogRequests()[2].fileType, "myfiletype");
  // A dialog nobody scripted fails the test and answers cancel.
  std::optional<fw::FolderItem> r{fw::FolderItem("/x")};
  // r starts with a value, so finding it empty afterwards shows that the call returned cancel. The
  // macro catches the expected failure, which would otherwise fail this test.
  EXPECT_NONFATAL_FAILURE(r = fw::GetOpenFolderItem("any"), "no answer queued");
  EXPECT_FALSE(r);
}

TEST_F(DialogsTest, FileTypesByName) {
  fw::RegisterFileType({"any", "", "????", "????"});
  fw::RegisterFileType({"text/plain", "", "", ""});
  // Fatal, because the next line dereferences the result.
  ASSERT_NE(fw::FindFileType("any"), nullptr);
  EXPECT_EQ(fw::FindFileType("any")->macCreator, "????");
  EXPECT_EQ(fw::FindFileType("myfiletype"), nullptr);  // accepted by the dialogs all the same
  // What the Qt dialogs offer, with the filter names the program hands in.
  fw::DialogTexts german;
  german.textFiles = "Textdateien";
  german.allFiles = "Alle Dateien";
  // These texts are set through a free function and not on a dialog, so the end of the test puts
  // the defaults back.
  fw::SetDialogTexts(german);
  const QString all = QStringLiteral("Alle Dateien (*)");
  EXPECT_EQ(fw::detail::FileDialogFilter("any"), all);
  EXPECT_EQ(fw::detail::FileDialogFilter("myfiletype"), all);
  const QString text = fw::detail::FileDialogFilter("text/plain");
  EXPECT_TRUE(text.startsWith(QStringLiteral("Textdateien (*.txt"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(";;") + all)) << text.toStdString();
  fw::RegisterFileType({"vek", ".vek", "", ""});
  // The type's name serves as the filter's label, and the registered ".vek" becomes "*.vek"
  // without a second dot. Qt separates filters by ";;".
  EXPECT_EQ(fw::detail::FileDialogFilter("vek"), QStringLiteral("vek (*.vek);;") + all);
  fw::RegisterFileType({"any", "vek", "????", "????"});  // "any" stays all files, whatever it lists
  EXPECT_EQ(fw::detail::FileDialogFilter("any"), all);
  // Registers "any" with an empty extension list again, as at the start of the test.
  fw::RegisterFileType({"any", "", "????", "????"});
  fw::SetDialogTexts(fw::DialogTexts());
}

// Text shown by Qt: valid UTF-8 as it is, an invalid byte as its Latin-1
// character, a NUL kept.
TEST(QtText, InvalidBytesShowAsLatin1) {
  // The length 9 is needed because the string holds a NUL. FF is no UTF-8 and becomes U+00FF, C3
  // A4 is a valid ä, and ED A0 80 would encode a surrogate, which UTF-8 forbids, so its three
  // bytes become U+00ED, U+00A0 and U+0080. Up to there the expected text takes 11 bytes of UTF-8:
  // one for the a and two for each of the five others.
  EXPECT_EQ(fw::detail::ToQt(std::string("a\xff\xc3\xa4\xed\xa0\x80\0z", 9)),
            QString::fromUtf8("a\xc3\xbf\xc3\xa4\xc3\xad\xc2\xa0\xc2\x80", 11) + QChar(0) + QChar('z'));
  // The literal is split before the e, which would otherwise be read as a further hex digit of
  // \x9f.
  EXPECT_EQ(fw::detail::FromQt(fw::detail::ToQt("Gr\xc3\xb6\xc3\x9f" "e")), "Gr\xc3\xb6\xc3\x9f" "e");
}

// A window with no controls of its own, enough to carry the menu bar.
class Plain : public fw::Window {};

TEST_F(DialogsTest, TheMenuBarRoutesItsItemsThroughTheDispatch) {
  fw::Application::Instance().SetMenuBar({
      {.menu = "Ablage", .command = "FileOpen", .text = "Öffnen..."},
      {.menu = "Ablage", .command = "OptionContol", .text = "Einstellungen..."},
      {.menu = "Ablage", .command = "FileQuit", .text = "Beenden", .separatorBefore = true, .quits = true},
      {.menu = "Hilfe", .command = "HelpManual", .text = "Handbuch"},
      {.menu = "Hilfe", .command = "HelpInfo", .text = "Info"},
  });
  std::vector<std::string> chosen;
  // The quit item gets no handler here. Each lambda copies name, because the loop variable
  // changes, and shares chosen by reference.
  for (const char* name : {"FileOpen", "HelpInfo", "OptionContol", "HelpManual"})
    fw::Application::Instance().AddMenuHandler(name, [&chosen, name] {
      chosen.push_back(name);
      return false;
    });
  auto& w = fw::ImplicitInstance<Plain>();
  auto* bar = static_cast<QMainWindow*>(w.Widget())->menuBar();
  std::vector<QAction*> items;
  // Separators are actions too; unskipped, the one before "Beenden" would add to the five items.
  for (QAction* menu : bar->actions())
    for (QAction* a : menu->menu()->actions())
      if (!a->isSeparator()) items.push_back(a);
  ASSERT_EQ(items.size(), 5u);
  // "Beenden" is held back at first, so that the four other items can be seen to leave the quit
  // request unset.
  for (QAction* a : items)
    if (a->text() != QString::fromUtf8("Beenden")) a->trigger();
  EXPECT_EQ(chosen.size(), 4u);
  EXPECT_FALSE(fw::Application::Instance().QuitRequested());
  for (QAction* a : items)
    if (a->text() == QString::fromUtf8("Beenden")) a->trigger();
  EXPECT_TRUE(fw::Application::Instance().QuitRequested());
}

}  // namespace

// Qt's own dialog texts follow the language setting; the box button reads OK.
TEST_F(DialogsTest, QtDialogsSpeakTheChosenLanguage) {
  ASSERT_TRUE(fw::SetLanguage("de"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Speichern"));
  auto box = fw::detail::NewMessageBox("Keine Serieller Port vorhanden.");
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->buttons().front()->text(), QStringLiteral("OK"));
  EXPECT_EQ(box->text(), QStringLiteral("Keine Serieller Port vorhanden."));
  ASSERT_TRUE(fw::SetLanguage("en"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  EXPECT_FALSE(fw::SetLanguage("xx"));  // no such translation: Qt's English texts
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// The file dialog's columns as it shows them for a file: size, type, date.
std::vector<std::string> FileColumns(QFileDialog& dialog, const QString& path, Harness& harness) {
  // The dialog shows its files through a proxy model, so the file system model has to be fetched
  // from behind it. A dialog without a proxy cannot be passed in.
  auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
  EXPECT_NE(files, nullptr);
  if (!files) return {};
  const QModelIndex source = files->index(path);
  // QFileSystemModel gathers file details in the background; the type stays empty until they
  // arrive, so events are pumped until then.
  harness.PumpUntil([&] { return !files->type(source).isEmpty(); });
  std::vector<std::string> shown;
  // Column 0 is the name. The index is mapped back to the proxy so that the text read is the one
  // the proxy hands to the view.
  for (int column = 1; column <= 3; ++column)
    shown.push_back(dialog.proxyModel()->mapFromSource(source.siblingAtColumn(column)).data().toString().toStdString());
  return shown;
}

// Sizes, types and dates follow the language, not the machine's locale.
TEST_F(DialogsTest, FileDialogColumnsFollowTheLanguage) {
  const QString path = fw::detail::ToQt(PathIn("Messung_.txt"));
  WriteFile("Messung_.txt", std::string(232, 'x'));
  // Taken from the file itself and formatted below with the case's locale, so the expected date
  // does not depend on when the test runs.
  const QDateTime changed = QFileInfo(path).lastModified();
  struct Case {
    const char* language;
    const char* size;
    const char* type;
  } cases[] = {{"de", "232 Bytes", "Einfaches Textdokument"}, {"en", "232 bytes", "plain text document"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    fw::SetLanguage(c.language);
    // Built after the language is set, with a new dialog for each case.
    auto dialog = fw::detail::NewFileDialog(false, "any", "");
    dialog->setDirectory(fw::detail::ToQt(Dir()));
    const std::vector<std::string> shown = FileColumns(*dialog, path, *this);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], c.size);
    EXPECT_EQ(shown[1], c.type);
    EXPECT_EQ(shown[2], QLocale(QString::fromUtf8(c.language)).toString(changed, QLocale::ShortFormat).toStdString());
  }
  fw::SetLanguage("de");
  // 1290 / 1024 is about 1.26; the default locale now writes it with a decimal comma.
  EXPECT_EQ(QLocale().formattedDataSize(1290).toStdString(), "1,26 KiB");
  // The dialog shown: its size and type columns hold their texts whole.
  WriteFile("Werte.vek", std::string(47616, '0'));  // "46,5 KiB"
  auto shown = fw::detail::NewFileDialog(false, "any", "");
  shown->setDirectory(fw::detail::ToQt(Dir()));
  shown->show();
  auto* view = shown->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  // Both calls are made for their waiting alone: the widths can be judged only once the details of
  // both files are loaded.
  FileColumns(*shown, fw::detail::ToQt(PathIn("Werte.vek")), *this);
  FileColumns(*shown, path, *this);
  QCoreApplication::processEvents();
  const QModelIndex root = view->rootIndex();
  // The two rows are the two files written above.
  ASSERT_EQ(view->model()->rowCount(root), 2);
  for (int row = 0; row < 2; ++row)
    for (int column : {1, 2}) {
      const QModelIndex at = view->model()->index(row, column, root);
      QStyleOptionViewItem option;
      option.initFrom(view);
      option.font = view->font();
      // The width the view's delegate asks for to draw this cell in the view's font; a narrower
      // column would cut the text.
      const int needed = view->itemDelegate()->sizeHint(option, at).width();
      EXPECT_GE(view->header()->sectionSize(column), needed) << at.data().toString().toStdString();
    }
  shown->close();
  // The save dialog offers the suggested name.
  auto save = fw::detail::NewFileDialog(true, "any", "MessdatenXX.vek");
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  // The object name belongs to Qt's own widget dialog; a native one would have no such child.
  auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text().toStdString(), "MessdatenXX.vek");
}
