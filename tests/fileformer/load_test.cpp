/*
 * Checks how a text file gets into the File Former, at two levels. The first tests call the
 * preview reader directly on a file written for them and compare the text it returns. The others
 * start the program, queue an answer for the open dialog, press the open button and then look at
 * the preview field, the status texts, the log, the remembered input name and the enabled
 * controls. The answer has to be queued before the click, because the click is what asks for it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "fileformer/TextLoad.h"
#include "ff_support.h"

namespace {

class LoadTest : public FileFormerTest {
 protected:
  // Goes through a real file because the reader takes an opened text stream, not a string. Its
  // callback is counted into lastLines, so a test can also bound how far the reader went.
  std::string Preview(const std::string& content) {
    WriteFile(PathIn("p.txt"), content);
    auto in = fw::GetFolderItem(PathIn("p.txt")).OpenAsTextFile();
    EXPECT_NE(in, nullptr);
    int lines = 0;
    const std::string s = fileformer::ReadPreviewText(*in, [&] { ++lines; });
    lastLines = lines;
    return s;
  }
  int lastLines = 0;
};

TEST_F(LoadTest, PreviewTextTrimsEveryLineAndEndsItWithCrLf) {
  struct Case {
    const char* content;
    const char* preview;
  };
  const Case cases[] = {
      {"a ;b\r\n 1;2 \r\n", "a ;b\r\n1;2\r\n"},
      {"x\ny\n", "x\r\ny\r\n"},
      {"x\ry", "x\r\ny\r\n"},
      {"x\r\n\r\n\ty \n\n", "x\r\n\r\ny\r\n\r\n"},  // empty lines stay, also at the end
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Preview(c.content), c.preview);
  }
}

TEST_F(LoadTest, PreviewTextStopsAtTenThousandCharacters) {
  // 7000 characters and CR LF make 7002, which leaves 2998 of the 10000 for the second line; the
  // third adds nothing.
  const std::string longLine(7000, 'x');
  const std::string three = Preview(longLine + "\n" + longLine + "\n" + longLine + "\n");
  EXPECT_EQ(three, longLine + "\r\n" + std::string(2998, 'x'));
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "abcd\n";
  // With CR LF a line has six characters: 1666 lines give 9996, and the four letters of the next
  // one fill the limit.
  const std::string s = Preview(many);
  EXPECT_EQ(fw::Len(s), 10000);
  EXPECT_EQ(s.substr(s.size() - 6), "\r\nabcd");  // cut before the line end of line 1667
  // The file has 20000 lines, so this fails if the reader keeps going through the file after the
  // limit is reached.
  EXPECT_LE(lastLines, 10001);
  // Characters, not bytes: a cut never splits a character.
  std::string umlauts;
  for (int i = 0; i < 4000; ++i) umlauts += "äöüßx\n";
  // Here a line has seven characters: 1428 lines give 9996 and four letters still fit. The tail
  // compared is 10 bytes, two for CR LF and two for each letter in UTF-8.
  const std::string u = Preview(umlauts);
  EXPECT_EQ(fw::Len(u), 10000);
  EXPECT_EQ(u.substr(u.size() - 10), "\r\näöüß");
}

TEST_F(LoadTest, LoadingATextFileFillsThePreviewAndEnablesTheSettings) {
  StartProgram();
  File_Checker& w = OpenFormer();
  LoadText(w, "data.txt", "a ;b\r\n 1;2 \r\n");

  ASSERT_FALSE(DialogRequests().empty());
  EXPECT_EQ(DialogRequests().back().kind, "open");
  EXPECT_EQ(DialogRequests().back().fileType, "text/plain");
  EXPECT_EQ(w.myEditField->Text(), "a ;b\r\n1;2\r\n");
  EXPECT_EQ(w.Status->Text(), PathIn("data.txt"));
  EXPECT_EQ(w.Status_Anz->Text(), "File: data.txt geschlossen.");
  EXPECT_EQ(LastLog(2), (std::vector<std::string>{"File: data.txt geöffnet.", "File: data.txt geschlossen."}));
  EXPECT_EQ(w.In_File_Name, PathIn("data.txt"));
  EXPECT_EQ(w.Nur_File_Name, "data.txt");
  for (const fw::Control* c :
       std::vector<const fw::Control*>{w.Start_Ch, w.Stop_Ch, w.Trenn_ch, w.S_Anzahl, w.Filter_Ch, w.alt_ersetz,
                                       w.neu_ersetz, w.Bt_Anwenden, w.BT_Open_Port, w.openTextBtn}) {
    SCOPED_TRACE(c->Name());
    EXPECT_TRUE(Reachable(c));
  }
  EXPECT_FALSE(w.BT_Vek_Save->Enabled());
  EXPECT_FALSE(w.BT_Office_save->Enabled());
  EXPECT_TRUE(MessageBoxes().empty());

  // The field count takes any key, letters included.
  Type(w.S_Anzahl, "x");
  EXPECT_EQ(w.S_Anzahl->Text(), "3x");

  // A second load replaces the preview text whole.
  w.ListBox1->AddRow("1");
  LoadText(w, "second.txt", "z\n");
  EXPECT_EQ(w.myEditField->Text(), "z\r\n");
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_EQ(w.In_File_Name, PathIn("second.txt"));
}

TEST_F(LoadTest, WithoutAPortALoadedFileStillEnablesTheCaptureButton) {
  StartProgram({});
  ASSERT_TRUE(Module1::ComNotExist);
  File_Checker& w = OpenFormer();
  ASSERT_FALSE(w.BT_Open_Port->Enabled());
  LoadText(w, "data.txt", "1\n");
  EXPECT_TRUE(w.BT_Open_Port->Enabled());
}

TEST_F(LoadTest, AnEmptyFileBecomesTheInputAndEnablesNothing) {
  StartProgram();
  File_Checker& w = OpenFormer();
  LoadText(w, "empty.txt", "");
  EXPECT_EQ(w.myEditField->Text(), "");
  EXPECT_EQ(w.In_File_Name, PathIn("empty.txt"));
  EXPECT_EQ(LastLog(2), (std::vector<std::string>{"File: empty.txt geöffnet.", "File: empty.txt geschlossen."}));
  // The settings stay off although the file was accepted as input; the capture button is on
  // because this program has a port.
  EXPECT_FALSE(w.Bt_Anwenden->Enabled());
  EXPECT_FALSE(w.Zeilen_Grp->Enabled());
  EXPECT_TRUE(w.BT_Open_Port->Enabled());
}

TEST_F(LoadTest, CancelEmptiesThePreviewButKeepsTheInput) {
  StartProgram();
  File_Checker& w = OpenFormer();
  LoadText(w, "data.txt", "1;2\n");
  w.ListBox1->AddRow("1");
  const auto log = Log();
  const std::string status = w.Status_Anz->Text();
  AnswerNextOpenDialog(std::nullopt);
  Click(w.openTextBtn);
  EXPECT_EQ(w.myEditField->Text(), "");
  EXPECT_EQ(w.ListBox1->ListCount(), 0);
  EXPECT_EQ(w.In_File_Name, PathIn("data.txt"));
  EXPECT_EQ(w.Status_Anz->Text(), status);
  EXPECT_EQ(Log(), log);
  EXPECT_TRUE(w.Bt_Anwenden->Enabled());
}

TEST_F(LoadTest, UnreadableOrBinaryFilesAreNoTextFiles) {
  StartProgram();
  File_Checker& w = OpenFormer();
  LoadText(w, "good.txt", "1;2\n");
  // The literal is split after \x7F because the E of ELF would otherwise be read as another hex
  // digit. The length 13 is given because the text contains zero bytes, at which a plain literal
  // would end.
  WriteFile(PathIn("bin.dat"), std::string("\x7F" "ELF\x02\x01\x00\x00 1;2\n", 13));
  ASSERT_EQ(::mkfifo(PathIn("pipe").c_str(), 0600), 0);  // opening it for reading would wait for a writer
  const std::vector<std::string> bad = {"missing.txt", "bin.dat", "pipe", "."};  // "." is the test folder itself
  for (const std::string& name : bad) {
    SCOPED_TRACE(name);
    ClearMessageBoxes();
    const std::string path = name == "." ? Dir() : PathIn(name);
    const std::string shown = fw::FolderItem(path).Name();
    AnswerNextOpenDialog(path);
    Click(w.openTextBtn);
    EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"The selected file is not a text file."});
    EXPECT_EQ(w.Status->Text(), path);
    // A refused file gets as far as the "geöffnet" message: the status names the file just chosen,
    // while the input stays the last good one.
    EXPECT_EQ(w.Status_Anz->Text(), "File: " + shown + " geöffnet.");
    EXPECT_EQ(Log().back(), "File: " + shown + " geöffnet.");
    EXPECT_EQ(w.myEditField->Text(), "");
    EXPECT_EQ(w.In_File_Name, PathIn("good.txt"));
    EXPECT_EQ(w.Nur_File_Name, "good.txt");
  }
}

}  // namespace
