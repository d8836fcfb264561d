// The text input dialog's import and export, the rolling-news editor's entry blocks and the login
// pop-up without an address.
#include <gtest/gtest.h>

#include <string>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DLGInputInfo.h"
#include "info/browse/DlgHtmlNews.h"
#include "info/browse/DlgSendNewsEditer.h"
#include "market/tests/MarketFixture.h"

namespace {

// Keeps the blocks in the order the editor hands them over, so one comparison covers their text,
// numbering and sequence.
struct Owner : CNewsTextOwner {
  CString text;
  void AppendNewsBlock(const CString& block) override { text += block; }
};

class SmallDialogsTest : public MarketTest {};

TEST_F(SmallDialogsTest, InputTextImportStopsAtAZeroByteAndExportWritesTheBoxWithoutTerminator) {
  CDLGInputInfo dialog(nullptr);
  dialog.m_caption = "退回资讯原因";
  // The label member is left unset on purpose: the check after creation expects the template's own
  // label text to survive.
  dialog.m_text = "[退回理由]\r\n";
  ASSERT_TRUE(dialog.Create(IDD_INPUT_INFO, nullptr));
  CString caption, label;
  dialog.GetWindowText(caption);
  dialog.GetDlgItemText(IDC_INPUT_LABEL, label);
  EXPECT_EQ(caption, CString("退回资讯原因"));
  EXPECT_EQ(label, CString("静态")) << "an empty label keeps the template's";
  const CString source = GetSpecialPath(SF_SETTING) + "reason.txt";
  {
    // The inner scope closes the file before the dialog opens it for the import.
    CFile file(source, CFile::modeCreate | CFile::modeWrite);
    // The literal has a zero byte in its middle. Taking sizeof less one drops only the terminator,
    // so that zero and the bytes after it do reach the file.
    const char bytes[] = "前\0后";
    file.Write(bytes, sizeof bytes - 1);
  }
  ASSERT_TRUE(dialog.ImportFile(source));
  CString text;
  dialog.GetDlgItemText(IDC_INPUT_TEXT, text);
  EXPECT_EQ(text, CString("前"));
  EXPECT_EQ(dialog.m_label, CString("reason.txt"));
  // An empty file changes nothing.
  const CString empty = GetSpecialPath(SF_SETTING) + "empty.txt";
  { CFile file(empty, CFile::modeCreate | CFile::modeWrite); }
  EXPECT_FALSE(dialog.ImportFile(empty));
  EXPECT_EQ(dialog.m_label, CString("reason.txt"));
  const CString target = GetSpecialPath(SF_SETTING) + "out.txt";
  dialog.SetDlgItemText(IDC_INPUT_TEXT, "abc");
  ASSERT_TRUE(dialog.ExportFile(target));
  CFile written(target, CFile::modeRead);
  // Three bytes for "abc"; a length of 4 would mean the terminator had been written too.
  EXPECT_EQ(written.GetLength(), 3u);
  dialog.DestroyWindow();
}

TEST_F(SmallDialogsTest, NewsEditorNumbersItsBlocksAndRefusesEntriesWithoutTitleOrContent) {
  Owner owner;
  CTevBaseDialog* slot = nullptr;
  // The constructor stores the new editor in the slot, which is the test's only way to reach it.
  new CDlgSendNewsEditer(nullptr, &owner, &slot);
  auto* editor = static_cast<CDlgSendNewsEditer*>(slot);
  ASSERT_NE(editor, nullptr);
  for (int i = 1; i <= 3; ++i) {
    editor->SetDlgItemText(IDC_NEWS_TITLE, ("标题" + std::to_string(i)).c_str());
    editor->SetDlgItemText(IDC_NEWS_CONTENT, "内容");
    // Only the second round fills the address box. The third block is expected with an empty url,
    // so adding a block must clear the boxes.
    if (i == 2) editor->SetDlgItemText(IDC_NEWS_URL, "http://a/b");
    editor->OnAdd();
  }
  EXPECT_EQ(owner.text, CString("[1]\r\ntitle=标题1\r\ncontent=内容\r\nurl=\r\n"
                                "[2]\r\ntitle=标题2\r\ncontent=内容\r\nurl=http://a/b\r\n"
                                "[3]\r\ntitle=标题3\r\ncontent=内容\r\nurl=\r\n"));
  EXPECT_EQ(editor->GetStatus(), CString("滚动新闻序号从1开始, 目前序号4"));
  // The content box is empty after the last add, so a title alone is refused and the next number
  // stays at 4.
  editor->SetDlgItemText(IDC_NEWS_TITLE, "只有标题");
  editor->OnAdd();
  EXPECT_EQ(editor->GetStatus(), CString("标题和内容不能为空!"));
  EXPECT_EQ(editor->GetNextNumber(), 4);
  editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
  platform::desktop::Pump();
  EXPECT_EQ(slot, nullptr) << "closing clears the owner's pointer";
}

TEST_F(SmallDialogsTest, LoginPopupWithoutAddressClosesAtOnce) {
  auto* popup = new CDlgHtmlNews(nullptr);
  // The handle is copied out so that the last check need not touch the pop-up object once messages
  // have run.
  const HWND hwnd = popup->m_hWnd;
  ASSERT_TRUE(::IsWindow(hwnd));
  EXPECT_TRUE(popup->GetAddress().IsEmpty());
  // The window still exists right after construction and goes away only while the queue is pumped.
  platform::desktop::Pump();
  EXPECT_FALSE(::IsWindow(hwnd));
}

}  // namespace
