#pragma once
// The demo's resizable control bars: an information tree at the left, an order bar at the bottom
// sharing its row with a news bar, a watch list at the right and a floating quote bar, each with a
// list of lines for content, so that docking, floating, resizing and containers can be tried.
#include <vector>

#include "docking/UiControlBar.h"
#include "mfc/Afx.h"

namespace barsdemo {

// A bar whose child paints a few lines of text.
class CTextBar : public CUiControlBar {
public:
  BOOL CreateTextBar(CFrameWnd* pFrame, UINT nID, LPCSTR text, std::vector<const char*> lines) {
    m_lines = std::move(lines);
    if (!Create(text, pFrame, nID, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC))
      return FALSE;
    m_list.CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                    CRect(0, 0, 10, 10), this, 1);
    for (const char* line : m_lines) m_list.SendMessage(LB_ADDSTRING, 0, (LPARAM)line);
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
  }
  CWnd m_list;
  std::vector<const char*> m_lines;
};

inline std::vector<CTextBar*>& Bars() {
  static std::vector<CTextBar*> bars;
  return bars;
}

// The bars menu's commands of the demo's bars: show or hide the bar, and its check mark.
inline bool OnBarCommand(CFrameWnd* pFrame, UINT nID, int nCode, void* pExtra) {
  if (nID < 0x7101 || nID > 0x7105) return false;
  if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra != nullptr) {
    CUiControlBar::UpdateFrameBarCmdUI(pFrame, (CCmdUI*)pExtra, true);
    return true;
  }
  if (nCode == CN_COMMAND) return CUiControlBar::FrameBarCheck(pFrame, nID, true);
  return false;
}

inline void AddBars(CFrameWnd* pFrame) {
  CUiControlBar::FrameEnableDocking(pFrame);
  auto make = [&](UINT id, LPCSTR text, std::vector<const char*> lines) {
    auto* bar = new CTextBar;
    bar->m_bAutoDelete = TRUE;
    bar->CreateTextBar(pFrame, id, text, std::move(lines));
    Bars().push_back(bar);
    return bar;
  };
  CTextBar* tree = make(0x7101, "资讯树", {"公司公告", "行业研究", "宏观经济", "港股资讯", "期货快讯"});
  CTextBar* order = make(0x7102, "委托", {"600000 浦发银行 买入 1000 股 9.86", "000001 平安银行 卖出 500 股 11.20"});
  CTextBar* news = make(0x7103, "新闻", {"09:31 沪指高开 0.3%", "09:45 券商板块走强", "10:02 北向资金净流入"});
  CTextBar* watch = make(0x7104, "自选股", {"600519 贵州茅台", "000858 五粮液", "601318 中国平安", "300750 宁德时代"});
  CTextBar* quote = make(0x7105, "行情", {"上证 3012.56 +0.42%", "深证 10123.40 +0.61%", "创业板 2011.30 -0.12%"});
  tree->m_sizeDockedVert = CSize(170, 300);
  tree->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, pFrame, false);
  watch->m_sizeDockedVert = CSize(160, 300);
  watch->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, pFrame, false);
  order->m_sizeDockedHorz = CSize(400, 110);
  order->DockIntoFrameBar(AFX_IDW_DOCKBAR_BOTTOM, 0, pFrame, false);
  // The news bar shares the order bar's row, at its right.
  news->m_sizeDockedHorz = CSize(300, 110);
  order->DockIntoDynBarPair(news, true, false, pFrame, false);
  CRect rc;
  pFrame->GetWindowRect(rc);
  quote->m_sizeFloated = CSize(220, 90);
  quote->FloatAt(rc.left + 300, rc.top + 150, CBRS_ALIGN_TOP);
  pFrame->RecalcLayout();
}

}  // namespace barsdemo
