// Printing a page view: one sheet numbered 1 of 1, the frame's caption as the title when the
// print settings give none, and the page's image inverted onto the sheet.
#include "PagesFixture.h"
#include "mfc/PrintInfo.h"
#include "win32/RecordingDC.h"

namespace {

const platform::DrawCall* FindText(const std::vector<platform::DrawCall>& calls, const std::string& text) {
  for (const platform::DrawCall& call : calls)
    if (call.kind == platform::DrawKind::Text && call.text == text) return &call;
  return nullptr;
}

TEST_F(PagesTest, APagePrintsAsPageOneOfOneUnderItsFrameCaption) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CViewCutPage* view = ViewOf(doc, 0);
  GetPrintSettings() = PrintSettings();
  platform::RecordingDC sheet(800, 1000);
  CDC dc;
  dc.Attach(sheet.Handle());
  dc.m_bPrinting = TRUE;
  CPrintInfo info;
  info.m_rectDraw = CRect(0, 0, 800, 1000);
  info.m_nCurPage = 1;
  view->OnPrint(&dc, &info);
  dc.Detach();
  EXPECT_NE(FindText(sheet.Calls(), "第 1 页,共 1 页"), nullptr);
  EXPECT_NE(FindText(sheet.Calls(), "页面"), nullptr);  // the frame's caption
  EXPECT_GT(view->GetPrintMetrics().charWidth, 0);
  EXPECT_GT(view->GetPrintMetrics().viewportX, 0);
  bool stretched = false;
  for (const platform::DrawCall& call : sheet.Calls())
    if (call.kind == platform::DrawKind::Blit && call.flags == SRCCOPY) stretched = true;
  EXPECT_TRUE(stretched);

  // A title in the print settings replaces the caption.
  GetPrintSettings().title = "我的页面";
  platform::RecordingDC second(800, 1000);
  CDC dc2;
  dc2.Attach(second.Handle());
  view->OnPrint(&dc2, &info);
  dc2.Detach();
  EXPECT_NE(FindText(second.Calls(), "我的页面"), nullptr);
  GetPrintSettings() = PrintSettings();
}

TEST(PrintTexts, FooterTexts) {
  EXPECT_EQ(FormatPrintPageText(1, 1), CString("第 1 页,共 1 页"));
  SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
  EXPECT_EQ(FormatPrintTime(t), CString("2026/03/04-05:06:07"));
}

}  // namespace
