// The memo book: its files (index records, content files, damaged indexes, titles) and the browser
// window (saving, closing and opening again, deleting, switching entries, entries made in one second).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "testing/ModalWatch.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "info/web/MemoInfoDataBrowseDlg.h"
#include "info/web/RichEditViewExt.h"
#include "market/tests/MarketFixture.h"
#include "resources/Resource.h"

namespace {

// Each test starts with a market of two stocks, 600000 and 600036, and with m_code set to the
// first. m_slot holds the open browser window. Its address goes to the code that creates the
// window, so the fixture has to outlive it.
class MemoBookTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    resources::RegisterProgramResources();
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 0}, {0x1101, "600036", "招商银行", "ZSYH", 0}});
    FillCode(m_code, 0x1101, "600000");
  }
  void TearDown() override {
    // A failed step leaves no window pointing at this fixture.
    if (m_slot) m_slot->DestroyWindow();
    // Messages still queued are handled here, while the test market set up by the base class still
    // exists.
    platform::desktop::Pump();
    MarketTest::TearDown();
  }
  // Returns null when no window was made, so callers assert on the result before using it.
  // SetStock loads the book explicitly, and the pump lets posted messages finish before a test
  // looks at the list.
  CMemoInfoDataBrowseDlg* Open(const CodeInfo* code) {
    CMemoInfoDataBrowseDlg* dialog = static_cast<CMemoInfoDataBrowseDlg*>(CreateMemoBrowserWindow(nullptr, &m_slot, code, 0));
    m_slot = dialog;
    if (dialog) dialog->SetStock(code);
    platform::desktop::Pump();
    return dialog;
  }
  // Sends the same command as the window's own cancel, so unsaved entries go through the normal
  // closing path. A dialog pointer obtained from Open must not be used afterwards.
  void Close() {
    if (m_slot) m_slot->SendMessage(WM_COMMAND, IDCANCEL, 0);
    platform::desktop::Pump();
  }
  static CString Text(CWnd* editor) {
    CString text;
    editor->GetWindowText(text);
    return text;
  }
  // Replaces the whole text of the editor; nothing is appended.
  static void Type(CWnd* editor, LPCSTR text) { editor->SetWindowText(text); }
  // Reads the index from disk instead of asking the window, so a test sees what was really saved.
  std::vector<MemoEntryRecord> Index(LPCSTR book) {
    std::vector<MemoEntryRecord> records;
    LoadMemoIndex(book, records);
    return records;
  }

  CodeInfo m_code{};
  CTevBaseDialog* m_slot = nullptr;
};

// A title is the content up to the first return, limited to 64 bytes: the 70 digits in the table
// come back as their first 64.
TEST_F(MemoBookTest, TitlesDatesAndBookNamesFromTheirTexts) {
  struct Case {
    const char* content;
    const char* title;
  } const titles[] = {
      {"abc\r\nmore text", "abc"},
      {"\r\nfirst line empty", "\r\nfirst line empty"},  // a leading return is kept, as it stands
      {"no return at all", "no return at all"},
      {"0123456789012345678901234567890123456789012345678901234567890123456789", "0123456789012345678901234567890123456789012345678901234567890123"},
  };
  for (const Case& c : titles) EXPECT_EQ(MemoTitleFromContent(c.content), CString(c.title)) << c.content;
  // 63 ASCII bytes and a two-byte character: the character does not fit and is not split.
  const std::string wide = std::string(63, 'x') + "股";
  // 63 bytes plus 2 would make 65, one over the limit, so the title stops at 63.
  EXPECT_EQ(MemoTitleFromContent(wide.c_str()), CString(std::string(63, 'x').c_str()));
  EXPECT_EQ(FormatMemoDate(20240105), CString("2024/01/05"));
  EXPECT_EQ(FormatMemoDate(0), CString(""));
  struct Book {
    const char* code;
    const char* name;
  } const books[] = {{"600000", "600000"}, {"60  00", "60"}, {"", "default"}, {"..\\x", ""}, {"a/b", ""}, {"12:4", ""}};
  // A code is cut at its first space, so "60  00" becomes "60", and an empty one becomes
  // "default". Codes holding a backslash, slash or colon yield an empty name, because the name is
  // used for a folder.
  for (const Book& b : books) EXPECT_EQ(MemoBookName(b.code), CString(b.name)) << b.code;
}

TEST_F(MemoBookTest, AnIndexOfSevenHundredBytesListsTwoEntriesAndKeepsTheTornTail) {
  MemoEntryRecord records[2]{};
  SetMemoTitle(records[0], "一");
  SetMemoTitle(records[1], "二");
  records[0].created = 100;
  records[1].created = 200;
  std::string bytes((const char*)records, sizeof records);
  bytes += std::string(30, '\x7f');
  // Two records and 30 stray bytes make 700, which fixes the record size at 335 bytes. A changed
  // record layout would stop the test here.
  ASSERT_EQ(bytes.size(), 700u);
  // No window has saved anything in this test, so the book's folder is made by hand before the
  // index is written.
  CreatePathFolders(MemoBookFolder("600000"), TRUE);
  ASSERT_TRUE(WriteFileWhole(MemoIndexPath("600000"), bytes.data(), bytes.size()));
  const std::vector<MemoEntryRecord> loaded = Index("600000");
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(GetMemoTitle(loaded[1]), CString("二"));
  std::vector<BYTE> kept;
  // The copy set aside holds the file as it was, readable records included, and not just the 30
  // bytes of the tail.
  ASSERT_TRUE(ReadWholeFile(MemoIndexPath("600000") + ".damaged", kept));
  EXPECT_EQ(kept.size(), 700u);
}

TEST_F(MemoBookTest, AMemoWrittenSurvivesClosingAndOpeningTheBookAgain) {
  CMemoInfoDataBrowseDlg* dialog = Open(&m_code);
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(WM_COMMAND, IDC_MEMO_NEW, 0);
  Type(dialog->GetSubjectEditor(), "年报");
  Type(dialog->GetContentEditor(), "营收增长\r\n利润持平");
  dialog->SendMessage(WM_COMMAND, IDC_MEMO_SAVE, 0);
  // A second entry, left without a subject: its title comes from the content.
  dialog->SendMessage(WM_COMMAND, IDC_MEMO_NEW, 0);
  Type(dialog->GetContentEditor(), "分红\r\n每十股派一元");
  // The second entry got no save command. Closing has to write it, or the index read below would
  // hold one record.
  Close();
  ASSERT_EQ(m_slot, nullptr);

  const std::vector<MemoEntryRecord> index = Index("600000");
  ASSERT_EQ(index.size(), 2u);
  EXPECT_NE(index[0].created, index[1].created) << "entries made within one second share no content file";
  dialog = Open(&m_code);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GetList().GetItemCount(), 2);
  EXPECT_EQ(dialog->GetList().GetItemText(0, 0), CString("年报"));
  EXPECT_EQ(dialog->GetList().GetItemText(1, 0), CString("分红"));
  // No row was chosen yet: opening a book shows the content of its first entry.
  EXPECT_EQ(Text(dialog->GetContentEditor()), CString("营收增长\r\n利润持平"));
  dialog->GetList().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  platform::desktop::Pump();
  EXPECT_EQ(Text(dialog->GetContentEditor()), CString("分红\r\n每十股派一元"));
  // Another stock's book is another folder.
  CodeInfo other{};
  FillCode(other, 0x1101, "600036");
  dialog->SetStock(&other);
  EXPECT_EQ(dialog->GetList().GetItemCount(), 0);
  Close();
}

// The edit of the first entry is never saved by command; choosing another row has to store it
// under the entry being left.
TEST_F(MemoBookTest, EditsGoToTheEntryTheyWereMadeInWhenAnotherRowIsChosen) {
  CMemoInfoDataBrowseDlg* dialog = Open(&m_code);
  ASSERT_NE(dialog, nullptr);
  for (const char* title : {"甲", "乙"}) {
    dialog->SendMessage(WM_COMMAND, IDC_MEMO_NEW, 0);
    Type(dialog->GetSubjectEditor(), title);
    Type(dialog->GetContentEditor(), (std::string(title) + "的内容").c_str());
    dialog->SendMessage(WM_COMMAND, IDC_MEMO_SAVE, 0);
  }
  auto select = [&](int row) {
    dialog->GetList().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    platform::desktop::Pump();
  };
  select(0);
  Type(dialog->GetContentEditor(), "甲改过了");
  select(1);
  EXPECT_EQ(Text(dialog->GetContentEditor()), CString("乙的内容"));
  select(0);
  EXPECT_EQ(Text(dialog->GetContentEditor()), CString("甲改过了"));
  CString second;
  // Reads the second entry's file by its created value. The editor alone could look right while
  // the edit had landed in the wrong file.
  ASSERT_TRUE(LoadMemoContent("600000", dialog->GetRowEntry(1)->created, second));
  EXPECT_EQ(second, CString("乙的内容"));
  Close();
}

TEST_F(MemoBookTest, EmptyContentIsStoredAsThePromptAndAnEmptiedBookLeavesNoFolder) {
  CMemoInfoDataBrowseDlg* dialog = Open(&m_code);
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(WM_COMMAND, IDC_MEMO_NEW, 0);
  Type(dialog->GetSubjectEditor(), "只有标题");
  dialog->SendMessage(WM_COMMAND, IDC_MEMO_SAVE, 0);
  CString content;
  ASSERT_TRUE(LoadMemoContent("600000", dialog->GetRowEntry(0)->created, content));
  EXPECT_EQ(content, CString("请输入"));
  // A new entry never saved is not written to the index.
  dialog->SendMessage(WM_COMMAND, IDC_MEMO_NEW, 0);
  ASSERT_EQ(dialog->GetList().GetItemCount(), 2);
  // The list shows two rows, but the index takes only the saved one.
  ASSERT_TRUE(dialog->SaveIndex());
  EXPECT_EQ(Index("600000").size(), 1u);
  Close();

  dialog = Open(&m_code);
  ASSERT_NE(dialog, nullptr);
  // Closing with the new entry selected saved it, as the prompt text.
  ASSERT_EQ(dialog->GetList().GetItemCount(), 2);
  // This entry had neither subject nor content, so its title is derived from the prompt stored as
  // its content.
  EXPECT_EQ(dialog->GetList().GetItemText(1, 0), CString("请输入"));
  {
    platform::ModalWatch watch;
    // Answers yes to each delete confirmation. The click is posted, so the step returns before the
    // box handles it.
    watch.step = [](HWND modal, const std::string&, int) {
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDYES));
      return true;
    };
    // Row 0 is right both times: after the first deletion the remaining entry moves up to it.
    for (int i = 0; i < 2; ++i) {
      dialog->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      dialog->SendMessage(WM_COMMAND, IDC_MEMO_DELETE, 0);
    }
  }
  EXPECT_EQ(dialog->GetList().GetItemCount(), 0);
  Close();
  EXPECT_EQ(::GetFileAttributes(MemoBookFolder("600000")), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
