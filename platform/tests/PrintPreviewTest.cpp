// Printing and print preview of a view: a two-page view prints each page once onto a PDF, and its
// preview shows page 1 scaled in the frame, turns to page 2 from its bar, and gives the frame back
// to the view when closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "win32/Printing.h"

namespace desk = platform::desktop;

namespace {

// Indexed by page number minus one. Neither colour is white, so a painted quarter stands out from
// the blank sheet.
const COLORREF kPageColour[] = {RGB(255, 0, 0), RGB(0, 0, 255)};

// Each page paints its top left quarter in its own colour, so a scaled page shows which it is.
class CTwoPageView : public CView {
  DECLARE_DYNCREATE(CTwoPageView)
public:
  std::vector<std::string> events;
  // Grows on each OnPrint call, whether the page goes to a file or is painted in a preview.
  std::vector<UINT> printedPages;
  // Stays false once a single page has been drawn on a context that does not report printing.
  bool allPrinting = true;
  // CView leaves OnDraw pure virtual, so it has to be defined; the pixels come from OnPrint
  // instead.
  void OnDraw(CDC*) override {}
  // The page count is set before DoPreparePrinting so that the dialog and the print loop know the
  // range. Its result is passed on because FALSE, as after a cancelled dialog, must stop the job.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    pInfo->SetMaxPage(2);
    return DoPreparePrinting(pInfo);
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { events.push_back("begin"); }
  void OnEndPrinting(CDC*, CPrintInfo*) override { events.push_back("end"); }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    printedPages.push_back(pInfo->m_nCurPage);
    allPrinting = allPrinting && pDC->IsPrinting();
    // The quarter is measured from the drawing rectangle rather than in fixed units, so it keeps
    // its proportion on paper and in a scaled preview.
    CRect page = pInfo->m_rectDraw;
    pDC->FillSolidRect(0, 0, page.Width() / 2, page.Height() / 2, kPageColour[(pInfo->m_nCurPage - 1) % 2]);
  }
  DECLARE_MESSAGE_MAP()
};
// The frame creates the view from its runtime class, which needs the dynamic creation support. The
// message map ties the print commands to the CView handlers, which MFC leaves to the derived view
// to do.
IMPLEMENT_DYNCREATE(CTwoPageView, CView)
BEGIN_MESSAGE_MAP(CTwoPageView, CView)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

int CountPdfPages(const std::string& pdf) {
  // The final [^s] keeps the page tree node out of the count: "/Type /Pages" does not match, while
  // "/Type /Page" followed by a line break does.
  std::regex page("/Type\\s*/Page[^s]");
  return (int)std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
}

struct PrintPreviewTest : ::testing::Test {
  wintest::CleanDesktop clean;
  ScratchFolder dir;
  // The tests do not delete the frame or the view: MFC objects of these classes delete themselves
  // when their windows are destroyed.
  CFrameWnd* frame = nullptr;
  CTwoPageView* view = nullptr;

  void SetUp() override {
    platform::RegisterControlClasses();
    platform::SetPrintFolder(dir.Path());
    frame = new CFrameWnd;
    CCreateContext context;
    // With a view class in the context, the frame creates the view itself and gives it the ID
    // AFX_IDW_PANE_FIRST, by which it is fetched below.
    context.m_pNewViewClass = RUNTIME_CLASS(CTwoPageView);
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 850, 650), nullptr,
                              nullptr, 0, &context));
    view = static_cast<CTwoPageView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    // Commands sent to the frame are routed to its active view, so without this the print commands
    // would not reach the view.
    frame->SetActiveView(view);
    desk::Pump();
  }
  // The print folder is set through a free function and not held by the fixture, so it is reset
  // here before the scratch folder goes away.
  void TearDown() override { platform::SetPrintFolder(""); }

  // Lists whatever the folder holds, without a check of the extension and in no fixed order, so a
  // stray file would also change the counts.
  std::vector<std::string> Pdfs() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) out.push_back(e.path().filename().string());
    return out;
  }
  // Null means that the active view is not a preview, so callers can tell from it whether the
  // frame is in preview.
  CPreviewView* Preview() {
    CView* active = frame->GetActiveView();
    return active != nullptr && active->IsKindOf(RUNTIME_CLASS(CPreviewView)) ? static_cast<CPreviewView*>(active)
                                                                              : nullptr;
  }
  // The colour at the middle of the shown page's top left quarter.
  COLORREF QuarterColour(CPreviewView* preview) {
    // Forces pending painting now; otherwise the pixel could still belong to the page shown
    // before.
    preview->UpdateWindow();
    CRect page = preview->m_rectPages[0];
    CClientDC dc(preview);
    return dc.GetPixel(page.left + page.Width() / 4, page.top + page.Height() / 4);
  }
  // Looks the bar up anew on each call, since it exists only during a preview. A failed ASSERT
  // ends this helper, not the calling test.
  void ClickBar(UINT id) {
    CWnd* bar = frame->GetDlgItem(AFX_IDW_PREVIEW_BAR);
    ASSERT_NE(bar, nullptr);
    HWND button = ::GetDlgItem(bar->m_hWnd, (int)id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(::IsWindowEnabled(button));
    desk::ClickClient(button, 5, 5);
    desk::Pump();
  }
};

TEST_F(PrintPreviewTest, PrintingATwoPageViewPrintsEachPageOnce) {
  // SendMessage returns only when the command has been handled, so the pages and the file can be
  // checked at once.
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(view->printedPages, (std::vector<UINT>{1, 2}));
  EXPECT_TRUE(view->allPrinting);
  EXPECT_EQ(view->events, (std::vector<std::string>{"begin", "end"}));
  std::vector<std::string> files = Pdfs();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(CountPdfPages(dir.Read(files[0])), 2);

  // Through the print dialog: Enter accepts all pages.
  view->printedPages.clear();
  // The key is queued before the command because SendMessage does not return until the modal
  // dialog closes; the dialog's own loop then picks the key up.
  desk::PressKey(VK_RETURN);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(view->printedPages, (std::vector<UINT>{1, 2}));
  EXPECT_EQ(Pdfs().size(), 2u);

  // Cancelling the dialog prints nothing.
  view->printedPages.clear();
  desk::PressKey(VK_ESCAPE);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_TRUE(view->printedPages.empty());
  EXPECT_EQ(Pdfs().size(), 2u);
}

TEST_F(PrintPreviewTest, PreviewShowsPagesScaledTurnsThemAndGivesTheFrameBack) {
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  desk::Pump();
  CPreviewView* preview = Preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(view->IsWindowVisible());
  // The preview takes over the pane ID of the hidden view, the one the frame's layout fits to its
  // client area.
  EXPECT_EQ(preview->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  CRect page = preview->m_rectPages[0], client;
  preview->GetClientRect(&client);
  EXPECT_GT(page.Height(), client.Height() / 2);  // the whole sheet, scaled to the window
  EXPECT_LE(page.bottom, client.bottom);
  // A4 measures 8.27 by 11.69 inches.
  EXPECT_NEAR((double)page.Width() / page.Height(), 827.0 / 1169.0, 0.01);
  EXPECT_EQ(QuarterColour(preview), kPageColour[0]);
  CClientDC dc(preview);
  // This point lies in the middle of the bottom right quarter, which OnPrint leaves unpainted, so
  // it shows the white sheet.
  EXPECT_EQ(dc.GetPixel(page.right - page.Width() / 4, page.bottom - page.Height() / 4), RGB(255, 255, 255));
  EXPECT_EQ(view->printedPages.back(), 1u);
  EXPECT_TRUE(view->allPrinting);

  CWnd* bar = frame->GetDlgItem(AFX_IDW_PREVIEW_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_PREV)));
  ClickBar(AFX_ID_PREVIEW_NEXT);
  ASSERT_EQ(Preview(), preview);
  EXPECT_EQ(preview->m_nCurrentPage, 2u);
  EXPECT_EQ(QuarterColour(preview), kPageColour[1]);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NEXT)));

  // Two pages side by side, then back to one.
  ClickBar(AFX_ID_PREVIEW_PREV);
  ClickBar(AFX_ID_PREVIEW_NUMPAGE);
  EXPECT_EQ(preview->m_nPages, 2u);
  EXPECT_FALSE(preview->m_rectPages[1].IsRectEmpty());
  EXPECT_GT(preview->m_rectPages[1].left, preview->m_rectPages[0].right);

  ClickBar(AFX_ID_PREVIEW_ZOOMIN);
  EXPECT_EQ(preview->m_nZoomState, (UINT)CPreviewView::ZOOM_MIDDLE);
  // page still holds the width of the single page measured before the bar was used.
  EXPECT_GT(preview->m_rectPages[0].Width(), page.Width());

  // Drops the "begin" recorded when the preview started, so that what remains is what closing
  // adds.
  view->events.clear();
  // The handle is saved because closing destroys the window and the preview object with it; the
  // pointer must not be used afterwards.
  HWND hPreview = preview->m_hWnd;
  ClickBar(AFX_ID_PREVIEW_CLOSE);
  EXPECT_FALSE(::IsWindow(hPreview));
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_TRUE(view->IsWindowVisible());
  EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PREVIEW_BAR), nullptr);
  EXPECT_EQ(view->events, (std::vector<std::string>{"end"}));
  CRect viewRect, frameClient;
  view->GetWindowRect(&viewRect);
  frame->GetClientRect(&frameClient);
  // One rectangle is in screen coordinates and the other in client coordinates, so only their
  // sizes can be compared.
  EXPECT_EQ(viewRect.Size(), frameClient.Size());
  EXPECT_TRUE(Pdfs().empty());  // a preview prints nothing
}

// A program may host the preview in a frame of its own, as the page views do, and close it by
// closing that frame.
class CMarginPreview : public CPreviewView {
  DECLARE_DYNCREATE(CMarginPreview)
};
// Needed for CreateObject on the runtime class in the test below.
IMPLEMENT_DYNCREATE(CMarginPreview, CPreviewView)

TEST_F(PrintPreviewTest, APreviewInItsOwnFrameClosesWithTheFrame) {
  CFrameWnd* printFrame = new CFrameWnd;
  ASSERT_TRUE(printFrame->Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 80, 700, 600)));
  auto* preview = static_cast<CPreviewView*>(RUNTIME_CLASS(CMarginPreview)->CreateObject());
  CCreateContext context;
  context.m_pCurrentFrame = printFrame;
  // The empty rectangle is enough here: RecalcLayout later sizes the window, which it finds by its
  // pane ID.
  ASSERT_TRUE(preview->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), printFrame, AFX_IDW_PANE_FIRST,
                              &context));
  // This route bypasses OnFilePrintPreview, so the test supplies the preview state itself, before
  // SetPrintView starts the job.
  preview->m_pPreviewState = new CPrintPreviewState;
  ASSERT_TRUE(preview->SetPrintView(view));
  printFrame->SetActiveView(preview);
  printFrame->RecalcLayout();
  desk::Pump();
  EXPECT_EQ(QuarterColour(preview), kPageColour[0]);
  EXPECT_TRUE(view->IsWindowVisible());  // the printed view's own frame is left alone

  // The page count switch: only zoomed out, and only for a document of more than one page.
  struct Case {
    UINT zoom;
    UINT maxPage;
    BOOL enabled;
  };
  const Case cases[] = {{CPreviewView::ZOOM_OUT, 2, TRUE}, {CPreviewView::ZOOM_OUT, 1, FALSE},
                        {CPreviewView::ZOOM_MIDDLE, 2, FALSE}};
  for (const Case& c : cases) {
    preview->m_nZoomState = c.zoom;
    preview->m_pPreviewInfo->SetMaxPage(c.maxPage);
    struct Probe : CCmdUI {
      // Starts as neither TRUE nor FALSE. DoUpdate gets FALSE so that it does not disable the item
      // when no handler exists; a missing handler then leaves -1 and fails the check.
      BOOL enabled = -1;
      void Enable(BOOL bOn) override { enabled = bOn; }
      void SetText(LPCSTR) override {}
    } probe;
    probe.m_nID = AFX_ID_PREVIEW_NUMPAGE;
    probe.DoUpdate(preview, FALSE);
    EXPECT_EQ(probe.enabled, c.enabled) << c.zoom << " " << c.maxPage;
  }

  // Saved first, because the frame object is gone once WM_CLOSE has been handled.
  HWND hFrame = printFrame->m_hWnd;
  printFrame->PostMessage(WM_CLOSE);
  desk::Pump();
  EXPECT_FALSE(::IsWindow(hFrame));
  EXPECT_EQ(frame->GetActiveView(), view);
}

}  // namespace
