#pragma once
// A program folder per test and a page frame that records what the page layer asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "mfc/Afx.h"
#include "pages/PageFrameLink.h"
#include "pages/PageRecords.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "pages/ViewCutPage.h"
#include "testing/TempFolder.h"
#include "win32/TextCodec.h"

class CTestPageFrame : public CFrameWnd, public CPageFrameLink {
  DECLARE_DYNCREATE(CTestPageFrame)
 public:
  const PageSetting* GetPageSetting() override { return &m_page; }
  void SetPageDescriptor(const PageSetting* page, int) override {
    if (page) m_page.CopyFrom(*page);
  }
  void RefreshRequests() override { m_nRefreshes++; }
  void SerializeFrame(CArchive& ar) override {
    m_nFrameRecords++;
    if (!m_bKeepPlacement) return;
    if (ar.IsStoring())
      StoreFramePlacement(ar, m_placement);
    else
      LoadFramePlacement(ar, &m_placement);
  }
  CPtrArray* GetPageViews() override { return &m_views; }
  CView* GetCutPageView() override { return m_views.GetSize() ? (CView*)m_views[0] : nullptr; }
  int SendPageRequest(const BYTE* packet, int length, int kind) override {
    m_sent.push_back({std::string(reinterpret_cast<const char*>(packet), (size_t)length), kind});
    return 1;
  }
  void ShowPageRightBar(BOOL show, int) override { m_rightBar.push_back(show ? 1 : 0); }

  struct SentRequest {
    std::string bytes;
    int kind;
  };
  std::vector<SentRequest> m_sent;
  std::vector<int> m_rightBar;  // each time the view told the frame to show (1) or hide (0) its right bar
  PageSetting m_page;
  CPtrArray m_views;
  int m_nRefreshes = 0;
  int m_nFrameRecords = 0;
  BOOL m_bKeepPlacement = FALSE;
  FramePlacementRecord m_placement{};
};

// A page view whose current chart page is its own member; the page is no pane of the view's
// to delete.
template <class Page>
class CViewWithPage : public CViewCutPage {
 public:
  CViewWithPage() { m_pCurrentPane = &m_page; }
  ~CViewWithPage() override { DropPage(); }
  void ResetFigures() override {}
  void DropPage() {
    RemovePane(&m_page);
    m_pCurrentPane = nullptr;
  }
  Page m_page;
};

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramDirCaches(m_folder.WindowsPath().c_str());
    m_folder.MakeFolder("SelfDir");
    m_folder.MakeFolder("Setting");
    ReleasePageSettings();
  }
  void TearDown() override {
    for (CFrameWnd* frame : m_frames)
      if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    for (CQvDoc* doc : m_docs) delete doc;
    ReleasePageSettings();
    ResetProgramDirCaches();
    // The data roots, once read, name this test's folder, which goes with it.
    ResetLocalDataRoots();
  }

  // A document with a frame and `count` page views of the class, all in the frame's view list.
  CQvDoc* MakePage(int count, CRuntimeClass* viewClass = RUNTIME_CLASS(CViewCutPage),
                   CTestPageFrame** frameOut = nullptr) {
    CQvDoc* doc = new CQvDoc;
    doc->m_bAutoDelete = FALSE;
    m_docs.push_back(doc);
    CTestPageFrame* frame = new CTestPageFrame;
    frame->Create(nullptr, "页面", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480));
    m_frames.push_back(frame);
    for (int i = 0; i < count; i++) {
      CCreateContext context;
      context.m_pCurrentDoc = doc;
      CView* view = static_cast<CView*>(viewClass->CreateObject());
      view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame, AFX_IDW_PANE_FIRST + i,
                   &context);
      frame->m_views.Add(view);
    }
    if (frameOut) *frameOut = frame;
    return doc;
  }
  // A shown frame of the class with one view of the class in it, listed as its page view; the
  // view shows its own page.
  template <class Frame, class View>
  View* MakeFrameWithView(Frame** frameOut) {
    Frame* frame = new Frame;
    frame->Create(nullptr, "页面", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480));
    m_frames.push_back(frame);
    CCreateContext context;
    View* view = new View;
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame, AFX_IDW_PANE_FIRST, &context);
    view->AddPane(&view->m_page);
    frame->m_views.Add(view);
    *frameOut = frame;
    return view;
  }
  CViewCutPage* ViewOf(CQvDoc* doc, int index) {
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = nullptr;
    for (int i = 0; i <= index && pos; i++) view = doc->GetNextView(pos);
    return DYNAMIC_DOWNCAST(CViewCutPage, view);
  }
  std::string Win(const std::string& relative) const { return m_folder.Windows(relative); }
  // A sample data tree of the markets in the folder, its stocks found by code; FALSE when it
  // cannot be written.
  bool MakeSampleMarkets(int stocksPerMarket);
  // The folder-relative name as it lies on the host disk (names are UTF-8 there).
  static std::string Host(const std::string& relative) { return platform::GbkToUtf8(relative); }

  platform::TempFolder m_folder;
  std::vector<CFrameWnd*> m_frames;
  std::vector<CQvDoc*> m_docs;
};
