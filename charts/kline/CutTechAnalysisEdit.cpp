// The K-line page's bars as the data editor ("修改数据") reads and replaces them.
#include <cstring>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "chartbase/FigureActions.h"
#include "chartbase/QvViewObj.h"
#include "globals/Messages.h"

namespace {

// Hands the page's bars to the data editor as records and takes an edited list back in their
// place. Both directions copy raw bytes between BarWords and KLineRecord, so the two types must
// keep the same size and field order. The editor gets the page as a CKLineBarEditTarget pointer
// inside a message; what it returns goes to m_baseBars, and RebuildShownBars then follows.
std::vector<KLineRecord> AsRecordList(const std::vector<BarWords>& bars) {
  std::vector<KLineRecord> out(bars.size());
  if (!bars.empty()) memcpy(out.data(), bars.data(), bars.size() * sizeof(KLineRecord));
  return out;
}

}  // namespace

std::vector<KLineRecord> CCutTechAnalysis::GetEditBars() const { return AsRecordList(m_baseBars); }
std::vector<KLineRecord> CCutTechAnalysis::GetShownEditBars() const { return AsRecordList(m_shownBars); }

int CCutTechAnalysis::GetEditCursorBar() const {
  if (m_nCursorBar < 0 || m_nCursorBar >= (int)m_shownBars.size()) return -1;
  // The shown bars may be merged or of another count: the chart's own bar of the same time.
  const int stamp = m_shownBars[(size_t)m_nCursorBar].v[0];
  // A linear search by stamp; the first match wins, and -1 means that the shown bar's stamp has no
  // counterpart in m_baseBars.
  for (size_t i = 0; i < m_baseBars.size(); ++i)
    if (m_baseBars[i].v[0] == stamp) return (int)i;
  return -1;
}

void CCutTechAnalysis::ReplaceEditBars(const std::vector<KLineRecord>& bars, BOOL showAll) {
  m_baseBars.resize(bars.size());
  if (!bars.empty()) memcpy(m_baseBars.data(), bars.data(), bars.size() * sizeof(KLineRecord));
  if (showAll) {
    // A negative level counts as not yet chosen: the next ChangeZoom starts from level 9.
    m_nZoomLevel = -1;
    m_nCursorBar = -1;
  }
  UpdateLastBarTime();
  RebuildShownBars();
  if (m_pHost) m_pHost->OnChildMoved(this);
}

BOOL CCutTechAnalysis::SwitchEditStock(CStockInfo* stock) {
  if (!stock) return FALSE;
  SetStockRecord(stock);
  return TRUE;
}

int CCutTechAnalysis::OpenDataEditor() {
  HWND editor = KLineDataEditorWindow();
  if (editor && ::IsWindow(editor)) {
    ::SendMessage(editor, g_nMsgCompileData, 0, (LPARAM)static_cast<CKLineBarEditTarget*>(this));
    ::ShowWindow(editor, SW_SHOW);
    ::SetActiveWindow(editor);
    return 1;
  }
  return RunFigureAction(m_pHost, FIGURE_ACTION_EDIT_DATA, static_cast<CQvBase*>(this)) ? 1 : 0;
}

BOOL CCutTechAnalysis::SendBarToDataEditor(int x, int y) {
  HWND editor = KLineDataEditorWindow();
  if (!editor || !::IsWindowVisible(editor)) return FALSE;
  CDrawTechKLine* figure = FigureAt(x, y);
  const int bar = figure ? figure->HitTestBar(x) : -1;
  if (bar < 0 || bar >= (int)m_shownBars.size()) return FALSE;
  // The cursor moves before the message goes out, so an editor that asks back through
  // GetEditCursorBar finds the bar just hit.
  MoveCursor(bar, y);
  ::SendMessage(editor, g_nMsgCompileData, 0, (LPARAM)static_cast<CKLineBarEditTarget*>(this));
  return TRUE;
}
