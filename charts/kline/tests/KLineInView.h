#pragma once
// A K-line page in the terminal's page view, alone on a frame of its own at a given client size:
// it paints as the terminal paints it (the view's buffered paint, a logical unit a hundredth of an
// inch). The page's bars come as an answer made from the sample tree, as many as asked for.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "localdata/KLineFile.h"
#include "localdata/SampleData.h"
#include "market/Packets.h"
#include "mfc/Afx.h"
#include "pages/ViewCutPage.h"
#include "testing/ScreenPixels.h"

class CKLineHostView : public CViewCutPage {
 public:
  void ShowPage(CCutTechAnalysis* page) { m_pCurrentPane = page; }
  // FALSE: the paint clears the whole window before the panes, as it did before panes cleared
  // their own bands.
  void SetBandsToPanes(BOOL on) { m_bBandsToPanes = on; }
  // FALSE: the paint goes through the view's kept buffer and is copied to the window, as it did
  // before the view painted straight onto the window's pixels.
  void SetPaintsInPlace(BOOL on) { m_bPaintInPlace = on; }
  // The page is the scene's: the view lets its panes go without deleting them.
  void ResetFigures() override {
    RemoveAllPanes(1);
    m_pCurrentPane = nullptr;
  }
};

class KLineInView {
 public:
  // `bars` shown bars of the stock (0: the page's own zoom) in a client of width x height pixels.
  KLineInView(CStockInfo* stock, int width, int height, int bars = 0) : m_bars(bars) {
    m_frame = new CFrameWnd;
    m_frame->Create(nullptr, "K", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height));
    // The frame grown by its border, so its client (all the view's) is the size asked for.
    CRect outer, inner;
    m_frame->GetWindowRect(&outer);
    m_frame->GetClientRect(&inner);
    m_frame->MoveWindow(0, 0, width + outer.Width() - inner.Width(), height + outer.Height() - inner.Height());
    m_view = new CKLineHostView;
    CCreateContext context;
    m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), m_frame, AFX_IDW_PANE_FIRST,
                   &context);
    Show(stock);
  }
  ~KLineInView() {
    m_view->ResetFigures();
    delete m_page;
    m_frame->DestroyWindow();
  }
  // Another stock on a new page in the same view, its bars taken, as a stock switch shows it.
  void Show(CStockInfo* stock) {
    m_view->ResetFigures();
    delete m_page;
    m_page = new CCutTechAnalysis(m_view, stock, 3, KPERIOD_DAY);
    m_view->ShowPage(m_page);
    CRect area;
    m_view->GetHostPageRect(&area);
    m_page->RecalcLayout(&area, m_view, 0);
    // The bars of the default zoom, or as many as shown and a few for the averages to start on.
    SHORT length = 0;
    BYTE* request = m_page->MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
    auto* kline = reinterpret_cast<KLineRequest*>(request);
    if (kline && kline->head.wType == PACKET_KLINE && m_bars > 0)
      kline->block.wWantCount = (WORD)std::max<int>(kline->block.wWantCount, m_bars + 60);
    m_answer.clear();
    if (request) BuildKLineAnswer(reinterpret_cast<const RequestHead*>(request), m_answer);
    delete[] request;
    TakeAnswer();
  }
  void TakeAnswer() {
    if (m_answer.empty()) return;
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = m_answer.data();
    notice.nReceived = (int)m_answer.size();
    m_page->OnCommData(&notice, nullptr);
    if (m_bars <= 0) return;
    // An answer puts the page back to its default zoom: the scene zooms to its bars again.
    KLineZoomRecord fit;
    fit.kind = 1, fit.count = m_bars / 0.96f + 1, fit.value = (float)(m_page->GetShownCount() - 1);
    m_page->HandleKey(1025, (INT_PTR)&fit, 0);
  }
  // The whole view repainted as the window system asks it to.
  void Paint() {
    m_view->Invalidate(FALSE);
    m_view->UpdateWindow();
  }
  // The view's client pixels (0x00RRGGBB, rows top down) as its window shows them.
  std::vector<uint32_t> Pixels() { return ClientPixels(m_view->m_hWnd); }
  CCutTechAnalysis* Page() const { return m_page; }
  CKLineHostView* View() const { return m_view; }

 private:
  int m_bars;
  CFrameWnd* m_frame = nullptr;
  CKLineHostView* m_view = nullptr;
  CCutTechAnalysis* m_page = nullptr;
  std::vector<BYTE> m_answer;
};

// The first pixel where two pictures differ, as "x,y a/b"; empty when they are the same.
inline std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return std::to_string(i % width) + "," + std::to_string(i / width) + " " + std::to_string(a[i]) + "/" +
             std::to_string(b[i]);
  return "";
}
