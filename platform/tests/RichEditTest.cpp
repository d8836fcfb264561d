// The rich edit control: positions count characters (a double-byte character and a paragraph end
// are one each), formats belong to characters, links tell the parent of clicks, text streams in
// and out, and the text limit never cuts a character in two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

class CRichHost : public CWnd {
public:
  std::vector<ENLINK> links;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = (NMHDR*)lParam;
    if (hdr->code == EN_LINK) links.push_back(*(ENLINK*)lParam);
    *pResult = 0;
    return TRUE;
  }
};

struct RichEditTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CRichHost host;
  CRichEditCtrl rich;
  void SetUp() override {
    platform::RegisterControlClasses();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr, nullptr));
    ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, CRect(10, 10, 410, 290), &host, 88));
  }
  bool HasColour(const CRect& area, COLORREF c) {
    rich.UpdateWindow();
    CClientDC dc(&rich);
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (dc.GetPixel(x, y) == c) return true;
    return false;
  }
};

TEST_F(RichEditTest, PositionsCountCharactersAndLines) {
  EXPECT_NE(::LoadLibrary("RICHED20.DLL"), nullptr);
  rich.SetWindowText("行情\r\n数据abc");
  EXPECT_EQ(rich.GetTextLength(), 13);  // bytes, with the paragraph end as CR LF
  rich.SetSel(1, 4);
  EXPECT_EQ(rich.GetSelText(), CString("情\r数"));
  EXPECT_EQ(rich.GetLineCount(), 2);
  EXPECT_EQ(rich.LineIndex(1), 3);
  EXPECT_EQ(rich.LineLength(3), 5);
  EXPECT_EQ(rich.LineFromChar(7), 1);
  CString range;
  EXPECT_EQ(rich.GetTextRange(3, 5, range), 4);
  EXPECT_EQ(range, CString("数据"));
  FINDTEXTEX ft{{0, -1}, "ABC", {0, 0}};
  EXPECT_EQ(rich.FindText(FR_DOWN, &ft), 5);
  EXPECT_EQ(ft.chrgText.cpMax, 8);
  EXPECT_EQ(rich.FindText(FR_DOWN | FR_MATCHCASE, &ft), -1);

  // Typing keeps double-byte characters whole; Backspace takes one away.
  rich.SetFocus();
  rich.SetSel(-1, -1);
  rich.SetSel(8, 8);
  desk::TypeText(u8"涨");
  desk::Pump();
  CString all;
  rich.GetWindowText(all);
  EXPECT_EQ(all, CString("行情\r\n数据abc涨"));
  desk::PressKey(VK_LEFT);
  desk::PressKey(VK_BACK);
  desk::Pump();
  rich.GetWindowText(all);
  EXPECT_EQ(all, CString("行情\r\n数据ab涨"));

  // The limit cuts at a character, never inside one.
  rich.SetWindowText("");
  rich.LimitText(3);
  rich.ReplaceSel("ab行情");
  rich.GetWindowText(all);
  EXPECT_EQ(all, CString("ab行"));
}

// A long path wraps after one of its separators, and Chinese text between its characters, never
// inside a folder's name nor before closing punctuation.
TEST_F(RichEditTest, LongPathsWrapAtTheirSeparators) {
  std::string path = "Z:";
  for (int i = 0; i < 12; ++i) path += "\\folder" + std::to_string(i) + "name";
  rich.SetWindowText(("文件“" + path + "\\KeyboardOrder.ini”已损坏，未读入，改用默认设置；原文件保留为“" + path +
                      "\\KeyboardOrder.ini.damaged”。").c_str());
  ASSERT_GT(rich.GetLineCount(), 3);
  for (int line = 1; line < rich.GetLineCount(); ++line) {
    const int start = rich.LineIndex(line);
    CString before, first;
    rich.GetTextRange(start - 1, start, before);
    rich.GetTextRange(start, start + 1, first);
    SCOPED_TRACE(testing::Message() << "line " << line << " after " << (LPCSTR)before << " starts " << (LPCSTR)first);
    const bool afterSeparator = before == "\\" || before == " ";
    const bool betweenChinese = before.GetLength() == 2 || first.GetLength() == 2;
    EXPECT_TRUE(afterSeparator || betweenChinese);
    for (const char* closing : {"，", "。", "；", "”"}) EXPECT_NE(first, CString(closing));
  }
}

TEST_F(RichEditTest, FormatsBelongToCharactersAndTheInsertionPoint) {
  rich.SetWindowText("红色黑色");
  rich.SetSel(0, 2);
  CHARFORMAT cf{};
  cf.dwMask = CFM_COLOR | CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(255, 0, 0);
  ASSERT_TRUE(rich.SetSelectionCharFormat(cf));
  CHARFORMAT got{};
  rich.GetSelectionCharFormat(got);
  EXPECT_TRUE(got.dwMask & CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
  EXPECT_TRUE(got.dwEffects & CFE_BOLD);
  rich.SetSel(1, 3);  // half red, half automatic: the colour is not common to the selection
  rich.GetSelectionCharFormat(got);
  EXPECT_FALSE(got.dwMask & CFM_COLOR);

  // A format set on an empty selection is the one typed text takes.
  rich.SetSel(4, 4);
  cf.dwMask = CFM_COLOR;
  cf.dwEffects = 0;
  cf.crTextColor = RGB(0, 0, 255);
  rich.SetSelectionCharFormat(cf);
  rich.ReplaceSel("蓝");
  rich.SetSel(4, 5);
  rich.GetSelectionCharFormat(got);
  EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));

  rich.SetSel(0, 0);
  rich.HideSelection(TRUE, FALSE);
  CRect first(0, 0, 60, 20);
  EXPECT_TRUE(HasColour(first, RGB(255, 0, 0)));
  rich.SetBackgroundColor(FALSE, RGB(64, 64, 64));
  EXPECT_TRUE(HasColour(CRect(300, 200, 302, 202), RGB(64, 64, 64)));
}

TEST_F(RichEditTest, DetectedLinksTellTheParentOfClicks) {
  rich.SetAutoURLDetect(TRUE);
  rich.SetEventMask(ENM_LINK);
  rich.SetWindowText("见 http://www.qv.com 详情");
  // Find where the link's middle is drawn: the caret goes there.
  rich.SetSel(8, 8);
  rich.SetFocus();
  desk::Pump();
  POINT caret;
  ::GetCaretPos(&caret);
  desk::ClickClient(rich.m_hWnd, caret.x + 2, caret.y + 4);
  desk::Pump();
  auto down = std::find_if(host.links.begin(), host.links.end(), [](const ENLINK& l) { return l.msg == WM_LBUTTONDOWN; });
  ASSERT_NE(down, host.links.end());
  EXPECT_EQ(down->chrg.cpMin, 2);
  EXPECT_EQ(down->chrg.cpMax, 19);
  // Plain text is no link.
  host.links.clear();
  desk::ClickClient(rich.m_hWnd, 3, caret.y + 4);
  desk::Pump();
  EXPECT_TRUE(host.links.empty());
}

TEST_F(RichEditTest, TextStreamsInAndOut) {
  struct Buffer {
    std::string data;
    size_t at = 0;
  } in{"第一行\r\n第二行"}, out;
  EDITSTREAM es{(DWORD_PTR)&in, 0, [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
                  auto* b = (Buffer*)cookie;
                  LONG n = (LONG)std::min<size_t>((size_t)cb, b->data.size() - b->at);
                  memcpy(buf, b->data.data() + b->at, (size_t)n);
                  b->at += (size_t)n;
                  *pcb = n;
                  return 0;
                }};
  EXPECT_EQ(rich.StreamIn(SF_TEXT, es), 7);
  EXPECT_EQ(rich.GetLineCount(), 2);
  EDITSTREAM os{(DWORD_PTR)&out, 0, [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
                  ((Buffer*)cookie)->data.append((const char*)buf, (size_t)cb);
                  *pcb = cb;
                  return 0;
                }};
  rich.StreamOut(SF_TEXT, os);
  EXPECT_EQ(out.data, in.data);
  in.at = 0;
  EXPECT_EQ(rich.StreamIn(SF_RTF, es), 0);
  EXPECT_EQ(rich.GetLineCount(), 2);
}

}  // namespace
