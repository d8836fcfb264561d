// The K-line page's figures: the pane count, hit tests, deleting, moving and dragging figures,
// the zoom steps and their history, the cross-hair toggles, tips and context menu ids.
#include <algorithm>
#include <climits>

#include "charts/kline/CutTechAnalysis.h"

#include "chartbase/MainDataObject.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/CutRMainManager.h"
#include "chartbase/FigureGroup.h"
#include "chartbase/FigureSplitter.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "localdata/Records.h"
#include "pages/PageMenus.h"
#include "globals/Messages.h"
#include "resources/Resource.h"

namespace {

// Keeps the stacked panes of the page in step with what the user does to them: dropping, deleting,
// zooming, pointing and opening menus. m_panes is the source of order, a list of panes each
// holding its figures from the leader up; Relayout derives the splitter bars, the main and axis
// figures and the groups from it, so a change to m_panes needs a Relayout or RefreshFigures after
// it. A drag runs through BeginFigureDrag, TrackFigureDrag and EndFigureDrag, which share
// m_nDragId and m_bDragMoved.
constexpr DWORD kCrossHairSwitch = 0x200;

BOOL InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

RECT AreaOf(const CDrawTechKLine* figure) {
  RECT r{0, 0, 0, 0};
  // The cast is needed because GetArea cannot be called on a const figure; the rectangle is filled
  // in a local copy.
  const_cast<CDrawTechKLine*>(figure)->GetArea(&r);
  return r;
}

}  // namespace

std::vector<CString> KnownPaneIndicators() {
  // Indicators a new pane takes, in order, as far as the formula store knows them.
  std::vector<CString> names;
  for (const char* name : {"VOL", "MACD", "KDJ", "RSI", "WR", "DMI", "BOLL", "OBV", "CCI", "ROC"})
    if (FindIndicatorFormula(name, FORMULA_KIND_TECH)) names.push_back(name);
  // The list can be shorter than the ten names above, so callers check its size before indexing.
  return names;
}

CDrawTechKLine* CCutTechAnalysis::FindFigureById(int id) const {
  for (const auto& pane : m_panes)
    for (CDrawTechKLine* f : pane)
      if ((int)f->GetId() == id) return f;
  return nullptr;
}

// Compares pointers and never reads through the argument, so a null or a figure already taken out
// gives -1.
int CCutTechAnalysis::FindPaneOf(const CDrawTechKLine* figure) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    for (CDrawTechKLine* f : m_panes[i])
      if (f == figure) return (int)i;
  return -1;
}

void CCutTechAnalysis::RebuildGroups() {
  // m_groupList holds plain pointers to groups that m_groups owns. The list is emptied before the
  // owners are cleared, otherwise it would point at destroyed groups.
  m_groupList.RemoveAll();
  m_groups.clear();
  for (const auto& pane : m_panes) {
    auto group = std::make_unique<CFigureGroup>(nullptr, m_pHost, this);
    for (CDrawTechKLine* f : pane) group->AddFigure((int)f->GetId(), 0);
    m_groupList.Add(group.get());
    m_groups.push_back(std::move(group));
  }
  for (const auto& pane : m_panes)
    for (CDrawTechKLine* f : pane)
      if (f->GetPainter()) f->GetPainter()->SetFigureLists(nullptr, &m_groupList);
}

void CCutTechAnalysis::Relayout() {
  // One splitter bar under every pane but the last.
  const int wanted = std::max(0, (int)m_panes.size() - 1);
  // Surplus bars go from the end. Each is taken out of m_bars before it is deleted, so the array
  // does not hold a dead pointer. With 4 panes and 5 bars, wanted is 3 and the last two bars go.
  while (GetBarCount() > wanted) {
    CQvDrawObj* bar = m_bars[GetBarCount() - 1];
    m_bars.RemoveAt(GetBarCount() - 1);
    bar->DeleteContents();
    delete bar;
  }
  while (GetBarCount() < wanted) {
    SplitterCreate create{RECT{0, 0, 0, 0}, m_pHost, this};
    AddBar(new CFigureSplitter(create));
  }
  if (m_panes.empty()) {
    m_pMainFigure = m_pAxisFigure = nullptr;
  } else {
    // Both are chosen by position, not by id: the first figure of the first pane and the last
    // figure of the last pane. Reordering m_panes can therefore change them.
    m_pMainFigure = m_panes.front().front();
    m_pAxisFigure = m_panes.back().back();
  }
  RebuildGroups();
  // An empty area means that the page has not been placed yet, so there is nothing to divide among
  // the panes.
  if (!::IsRectEmpty(&m_rcArea)) {
    const RECT area = m_rcArea;
    RecalcLayout(&area, m_pHost, 0);
  }
}

// Takes the figure out of every list and pointer that names it, then destroys it. It erases from
// m_panes and m_overlays, so a caller must not be iterating over either; the callers here collect
// the figures into a vector of their own first. Layout is left to the caller.
void CCutTechAnalysis::RemoveFigureObject(CDrawTechKLine* figure) {
  if (!figure) return;
  for (auto& pane : m_panes) pane.erase(std::remove(pane.begin(), pane.end(), figure), pane.end());
  // A pane left without figures goes too, which keeps the rule that front() and back() can be
  // called on each pane.
  m_panes.erase(std::remove_if(m_panes.begin(), m_panes.end(), [](const auto& p) { return p.empty(); }), m_panes.end());
  // Runs backwards so that RemoveAt does not shift entries still to be looked at.
  for (INT_PTR i = m_figures.GetSize() - 1; i >= 0; --i)
    if (m_figures[i] == figure) m_figures.RemoveAt(i);
  for (INT_PTR i = m_children.GetSize() - 1; i >= 0; --i)
    if (m_children[i] == figure) m_children.RemoveAt(i);
  // Figures drawn over this one lose their scale.
  for (const auto& pane : m_panes)
    for (size_t k = 0; k < pane.size(); ++k) {
      if (pane[k]->GetScaleLead() == figure) pane[k]->SetScaleLead(nullptr);
      // Removal may have changed the neighbours, so each title is chained again to the figure
      // before it; the first one in a pane follows nothing.
      pane[k]->SetTitleAfter(k > 0 ? pane[k - 1] : nullptr);
    }
  // Deleting an overlay's figure removes the overlaid stock.
  m_overlays.erase(std::remove_if(m_overlays.begin(), m_overlays.end(),
                                  [figure](const auto& o) { return o->figure == figure; }),
                   m_overlays.end());
  // Without overlays the bars return to the price axis.
  if (m_overlays.empty() && m_pMainFigure && m_pMainFigure != figure) m_pMainFigure->SetPercentAxis(FALSE);
  if (m_pHost) m_pHost->RemovePane(figure);
  // These four pointers do not own the figure. They are cleared before the delete below so that a
  // later hit test or menu command cannot use a destroyed object.
  if (m_pTipFigure == figure) m_pTipFigure = nullptr;
  if (m_pHotFigure == figure) m_pHotFigure = nullptr;
  if (m_pMainFigure == figure) m_pMainFigure = nullptr;
  if (m_pAxisFigure == figure) m_pAxisFigure = nullptr;
  figure->DeleteContents();
  delete figure;
}

void CCutTechAnalysis::RemoveFiguresOfOtherStocks() {
  // Collected first, because RemoveFigureObject erases the matching entry from m_overlays.
  std::vector<CDrawTechKLine*> gone;
  for (const auto& o : m_overlays)
    if (o->figure) gone.push_back(o->figure);
  for (CDrawTechKLine* f : gone) RemoveFigureObject(f);
  m_overlays.clear();
}

void CCutTechAnalysis::RemoveAllFigures() {
  RemoveFiguresOfOtherStocks();
  std::vector<CDrawTechKLine*> all;
  for (const auto& pane : m_panes) all.insert(all.end(), pane.begin(), pane.end());
  for (CDrawTechKLine* f : all) RemoveFigureObject(f);
  m_panes.clear();
  m_pMainFigure = m_pAxisFigure = nullptr;
}

// Brings the page to n panes and returns 1, or 0 when n is out of range or too few indicators are
// known. Removed panes go from the end; new ones take the indicator at their own position. Going
// from 1 to 3 panes adds names[0] and names[1]. A changed count also drops the overlaid stocks.
int CCutTechAnalysis::SetFigureCount(int n) {
  if (n < 1 || n > KLINE_MAX_PANES) return 0;
  if (n == (int)m_panes.size()) return 1;
  const std::vector<CString> names = KnownPaneIndicators();
  // The first pane shows the bars and needs no indicator, hence the one added to the number of
  // names.
  if ((int)names.size() + 1 < n) return 0;
  RemoveFiguresOfOtherStocks();
  while ((int)m_panes.size() > n) {
    // A copy of the pane: removing its last figure erases the pane itself from m_panes, which is
    // also what brings the loop to its end.
    std::vector<CDrawTechKLine*> pane = m_panes.back();
    for (CDrawTechKLine* f : pane) RemoveFigureObject(f);
  }
  for (int i = (int)m_panes.size(); i < n; ++i) {
    const int id = i == 0 ? FIGURE_MAIN : 0;
    AddFigure(i == 0 ? "KLINE" : names[i - 1], id, TRUE);
  }
  RefreshFigures();
  return 1;
}

// Finds the figure under the point and remembers it in m_pTipFigure. On a miss it returns null
// with bar at -1, and m_pTipFigure keeps its old value.
CDrawTechKLine* CCutTechAnalysis::HitTestFigure(int x, int y, int* bar) {
  if (bar) *bar = -1;
  // The figure found last time is tried first, so a point still inside it needs no search through
  // the panes. Figures drawn over others have m_bNoAxes set and do not answer.
  const BOOL keep = m_pTipFigure && !m_pTipFigure->m_bNoAxes && InRect(AreaOf(m_pTipFigure), x, y);
  if (!keep) {
    for (const auto& pane : m_panes)
      for (CDrawTechKLine* f : pane)
        if (f->IsShown() && !f->m_bNoAxes && InRect(AreaOf(f), x, y)) {
          m_pTipFigure = f;
          goto found;
        }
    return nullptr;
  }
found:
  if (bar) *bar = m_pTipFigure->HitTestBar(x);
  return m_pTipFigure;
}

// Deletes by id and returns 2 when a figure went, 0 otherwise. An id of -1 names nothing, and -2
// stands for the first selected figure other than the main one. Bit 2 of flags permits deleting
// the main figure.
int CCutTechAnalysis::DeleteFigure(int id, int flags) {
  // The figure about to go may be the hot one; callers that take the id from m_pHotFigure read it
  // before this call clears it.
  m_pHotFigure = nullptr;
  if (id == -1) return 0;
  CDrawTechKLine* figure = nullptr;
  if (id == -2) {
    for (const auto& pane : m_panes)
      for (CDrawTechKLine* f : pane)
        if (!figure && f->GetTechObj() && f->GetTechObj()->m_nSelected && f != m_pMainFigure) figure = f;
  } else {
    figure = FindFigureById(id);
  }
  if (!figure) return 0;
  // The main figure goes only when asked for by a whole rebuild.
  if ((figure == m_pMainFigure || (int)figure->GetId() == FIGURE_MAIN) && !(flags & 2)) return 0;
  RemoveFigureObject(figure);
  Relayout();
  return 2;
}

// Puts one figure before, after or over another. Returns 1 when the panes changed and 0 when the
// move is refused or has no effect. With insert the figure gets a pane of its own, or whole panes
// trade places; without it the figure joins the target's pane.
int CCutTechAnalysis::MoveFigure(int dragged, int target, BOOL insert) {
  if (dragged == target || dragged == -1 || target == -1 || m_panes.empty()) return 0;
  CDrawTechKLine* figure = FindFigureById(dragged);
  if (!figure) return 0;
  int targetPane;
  // Two special targets, as returned by HitTestFigureDrop: -100 is the top of the first pane and
  // -200 the bottom of the last. Both force an insert.
  if (target == -100 || target == -200) {
    targetPane = target == -100 ? 0 : (int)m_panes.size() - 1;
    insert = TRUE;
  } else {
    CDrawTechKLine* t = FindFigureById(target);
    if (!t) return 0;
    targetPane = FindPaneOf(t);
  }
  const int from = FindPaneOf(figure);
  if (from < 0 || targetPane < 0) return 0;
  const BOOL mainChart = figure->GetTechObj() && figure->GetTechObj()->IsMainChart();
  if (insert) {
    // A curve that is neither a main chart nor its pane's leader can leave alone. With panes {K,
    // MA} and {VOL}, dropping MA before VOL gives {K}, {MA}, {VOL}.
    if (m_panes[from].size() > 1 && !mainChart && figure != m_panes[from].front()) {
      // Out of its pane into one of its own before the target (after it for -200).
      auto& src = m_panes[from];
      src.erase(std::find(src.begin(), src.end(), figure));
      // The figure no longer shares a pane, so it drops the borrowed scale and shows its axes
      // again.
      figure->SetScaleLead(nullptr);
      figure->m_bNoAxes = 0;
      const int at = target == -200 ? (int)m_panes.size() : targetPane;
      m_panes.insert(m_panes.begin() + at, std::vector<CDrawTechKLine*>{figure});
    } else if (from != targetPane) {
      // A leader takes its whole pane along. The two panes trade places and the ones between stay:
      // moving pane 1 to 3 turns 0 1 2 3 into 0 3 2 1.
      std::swap(m_panes[from], m_panes[targetPane]);
    } else {
      return 0;
    }
  } else {
    // The bars keep their own pane: other figures are drawn over them, not they over others.
    if (from == targetPane || figure == m_pMainFigure) return 0;
    // Merged: drawn over the target pane's first figure, on its own scale.
    auto& src = m_panes[from];
    src.erase(std::find(src.begin(), src.end(), figure));
    if (src.empty()) m_panes.erase(m_panes.begin() + from);
    // Erasing an emptied pane above shifts the later ones down, so the target's index is looked up
    // again.
    targetPane = FindPaneOf(FindFigureById(target));
    if (targetPane < 0) return 0;
    figure->m_bNoAxes = 1;
    m_panes[targetPane].push_back(figure);
  }
  // Whatever now leads a pane must carry the axes, even if it was drawn over another figure
  // before.
  for (auto& pane : m_panes) pane.front()->m_bNoAxes = 0;
  Relayout();
  return 1;
}

// Tells where a dragged figure would land: the id of a pane's leader, -100 or -200 for the outer
// edges, the dragged id itself over its own pane, or -1 for no drop. insert is set when the place
// calls for a pane of its own.
int CCutTechAnalysis::HitTestFigureDrop(int x, int y, int dragged, BOOL* insert) {
  if (insert) *insert = FALSE;
  if (!FindFigureById(dragged)) return -1;
  const int n = (int)m_panes.size();
  for (int i = 0; i < n; ++i) {
    CDrawTechKLine* first = m_panes[i].front();
    const RECT r = AreaOf(first);
    if (!InRect(r, x, y)) continue;
    // Strips 20 pixels high at either end of the pane. With top 100 and bottom 300, y from 100 to
    // 119 is the top strip and from 280 to 299 the bottom one.
    const BOOL top = y < r.top + 20, bottom = y >= r.bottom - 20;
    // Checked before the edges, so a pane leader hovering over its own strips is not taken for an
    // insert.
    if ((int)first->GetId() == dragged) return dragged;
    if (i == 0 && top) {
      if (insert) *insert = TRUE;
      return -100;
    }
    if (i == n - 1 && bottom && n > 1) {
      if (insert) *insert = TRUE;
      return -200;
    }
    // Between two panes: a pane of its own before this one.
    if (top && i > 0 && insert) *insert = TRUE;
    return (int)first->GetId();
  }
  return -1;
}

void CCutTechAnalysis::BeginFigureDrag(int id, int x, int y) {
  if (!IsShown() || !FindFigureById(id)) return;
  m_nDragId = id;
  m_dragStart = POINT{x, y};
  m_bDragMoved = FALSE;
}

void CCutTechAnalysis::TrackFigureDrag(int x, int y) {
  if (m_nDragId && (x != m_dragStart.x || y != m_dragStart.y)) m_bDragMoved = TRUE;
}

int CCutTechAnalysis::EndFigureDrag(int x, int y, BOOL cancel) {
  const int id = m_nDragId;
  // Cleared first, so the drag is over whichever way the method returns.
  m_nDragId = 0;
  TrackFigureDrag(x, y);
  // Esc drops the drag where it began: nothing moves, nothing is deleted.
  if (!id || cancel || !m_bDragMoved) return 0;
  m_bDragMoved = FALSE;
  // Dropping outside the page deletes the figure. DeleteFigure still refuses the main figure, and
  // then the result is 0.
  if (!InRect(m_rcArea, x, y)) return DeleteFigure(id, 0) ? 1 : 0;
  BOOL insert = FALSE;
  const int target = HitTestFigureDrop(x, y, id, &insert);
  if (target == -1 || target == id) return 0;
  MoveFigure(id, target, insert);
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

// Picks a context menu by precedence: the passive host mode, then a selected range, then the time
// axis strip at the bottom, then a figure under the point, and last the general menu.
int CCutTechAnalysis::GetMenuIdAt(int x, int y) {
  if (m_byHostMode == 1) return 26034;
  if (m_selection.kind) return 26005;  // "放大", "阶段统计", "区间数据复制" of the range
  if (m_pAxisFigure) {
    const RECT area = AreaOf(m_pAxisFigure);
    const int strip = m_pAxisFigure->GetTimeAxisHeight();
    if (strip > 0 && x >= area.left && x < area.right && y >= area.bottom - strip && y < area.bottom) return 26033;
  }
  if (FigureAt(x, y) && m_pHost && m_pHost->IsKind(1)) return m_pHost->TestStyle(0x1000000) ? 24410 : 31900;
  return 24400;
}

// Gives -1 when the point is on neither the time axis strip nor a figure's title.
int CCutTechAnalysis::GetFigureMenuIdAt(int x, int y) {
  if (m_byHostMode == 1) return -1;
  if (m_pAxisFigure) {
    const RECT area = AreaOf(m_pAxisFigure);
    const int strip = m_pAxisFigure->GetTimeAxisHeight();
    if (strip > 0 && x >= area.left && x < area.right && y >= area.bottom - strip && y < area.bottom)
      return IDR_KLINE_PERIOD_MENU;
  }
  CDrawTechKLine* figure = TitleFigureAt(x, y);
  if (!figure) return -1;
  if (IsOverlayFigure(figure)) return IDR_KLINE_OVERLAY_MENU;
  return figure == m_pMainFigure ? IDR_KLINE_MAIN_MENU : IDR_KLINE_INDICATOR_MENU;
}

CDrawTechKLine* CCutTechAnalysis::TitleFigureAt(int x, int y) const {
  CDrawTechKLine* front = FigureAt(x, y);
  // Titles lie above the plot, so a point at or below the plot's top has no title.
  if (!front || y >= front->GetPlotRect().top) return nullptr;
  // The pane's titles run left to right, one after another: x lies in the title with the
  // nearest end to its right; past the last one the pane's own figure answers.
  std::vector<CDrawTechKLine*> titled;
  // A copy, so the overlay figures added below do not end up in m_panes.
  for (const auto& pane : m_panes)
    if (pane.front() == front) titled = pane;
  if (front == m_pMainFigure)
    for (const auto& o : m_overlays)
      if (o->figure) titled.push_back(o->figure);
  CDrawTechKLine* found = front;
  // Example: with titles ending at 80, 150 and 230, an x of 100 rules out the first and picks the
  // one ending at 150. An x of 240 leaves found at the pane's leader.
  int nearest = INT_MAX;
  for (CDrawTechKLine* f : titled)
    if (f->GetTitleRight() > x && f->GetTitleRight() < nearest) {
      nearest = f->GetTitleRight();
      found = f;
    }
  return found;
}

int CCutTechAnalysis::ShowFigureMenu(int id) {
  // Not every host can track a menu; for one that cannot, the result is 0 and nothing is shown.
  auto* host = dynamic_cast<CChartMenuHost*>(m_pHost);
  if (!host) return 0;
  RegisterPageMenus();
  // The CMenu destroys its menu when this method returns, so the host has to be done with it by
  // then.
  CMenu menu;
  if (!menu.LoadMenu((UINT)id)) return 0;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return 0;
  if (id == IDR_KLINE_MAIN_MENU || id == IDR_KLINE_OVERLAY_MENU) {
    const int line = GetMainLineCommand();
    if (line >= 28724 && line <= 28728) popup->CheckMenuRadioItem(28724, 28728, line, MF_BYCOMMAND);
  }
  if (id == IDR_KLINE_AXIS_MENU) MarkAxisMenu(popup);
  // 180-minute bars exist for foreign exchange only.
  if (id == IDR_KLINE_PERIOD_MENU && !(m_pStock && (m_pStock->m_code.wMarketType & 0xF000) == 0x8000))
    for (int i = 0; i < (int)popup->GetMenuItemCount(); i++)
      if (popup->GetMenuItemID(i) == 29853) {
        // After the deletion the next item sits at the same position i. If that is a separator it
        // goes too, or the menu would show two in a row. The loop then stops, as its positions no
        // longer hold.
        popup->DeleteMenu(i, MF_BYPOSITION);
        if (i < (int)popup->GetMenuItemCount() && (popup->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR))
          popup->DeleteMenu(i, MF_BYPOSITION);
        break;
      }
  return host->TrackContextMenu(&menu);
}

void CCutTechAnalysis::MarkAxisMenu(CMenu* popup) const {
  const BOOL forex = m_pStock && (m_pStock->m_code.wMarketType & 0xF000) == 0x8000;
  // Runs from the end because deleting by position shifts the items that follow.
  for (int i = popup->GetMenuItemCount() - 1; i >= 0; --i) {
    const UINT item = popup->GetMenuItemID(i);
    // The inverse rate is for exchange rates only.
    if (item == ID_KLINE_INVERSE_RATE && !forex) popup->DeleteMenu(i, MF_BYPOSITION);
    // The equal-ratio, equal-division, logarithmic and golden-section scales are not drawn yet.
    if (item >= 28744 && item <= 28747) popup->EnableMenuItem(item, MF_BYCOMMAND | MF_GRAYED);
  }
  const BOOL percent = m_pMainFigure && m_pMainFigure->IsPercentAxis();
  popup->CheckMenuRadioItem(ID_KLINE_AXIS_ORDINARY, ID_KLINE_AXIS_PERCENT, percent ? ID_KLINE_AXIS_PERCENT : ID_KLINE_AXIS_ORDINARY, MF_BYCOMMAND);
  if (m_bInverseRate) popup->CheckMenuItem(ID_KLINE_INVERSE_RATE, MF_BYCOMMAND | MF_CHECKED);
  // The flip mark belongs to the figure the menu was opened on, with the main figure as the
  // fallback; ID_KLINE_FLIP_AXIS in OnCommand chooses the same way.
  const CDrawTechKLine* figure = m_pHotFigure ? m_pHotFigure : m_pMainFigure;
  if (figure && figure->IsFlipped()) popup->CheckMenuItem(ID_KLINE_FLIP_AXIS, MF_BYCOMMAND | MF_CHECKED);
}

CString CCutTechAnalysis::GetZoomMenuText() const { return m_zoomStack.empty() ? "返回(&B)" : "取消放大(&B)"; }

// ---- zoom

int CCutTechAnalysis::ChangeZoom(int delta, BOOL force) {
  // Stepping out while saved views exist returns to the last one instead of changing the level by
  // one. It gives 0 although the view changed.
  if (delta < 0 && !m_zoomStack.empty()) {
    const KLineZoomState last = m_zoomStack.back();
    m_zoomStack.pop_back();
    ApplyZoomRecord(0, (float)last.zoomLevel, (float)last.firstBar);
    return 0;
  }
  if (!m_pMainFigure) return 0;
  int level;
  // No level chosen yet: the first step goes to level 9 whatever delta is.
  if (m_nZoomLevel < 0) {
    level = 9;
    force = TRUE;
  } else {
    level = m_nZoomLevel + delta;
    if (level >= KLINE_ZOOM_LEVELS) return 0;
    if (level < 0) {
      // One step below level 0 stays at 0 but still lays the figures out again. Larger steps, and
      // a page in host mode 1, are refused.
      if (level != -1 || m_byHostMode == 1) return 0;
      level = 0;
      force = TRUE;
    }
  }
  if (!force && level == m_nZoomLevel) return 0;
  m_nZoomLevel = level;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i]);
    if (!f) continue;
    f->SetZoomLevel(level);
    // Zooming keeps the newest bars in view unless the cursor holds another place.
    if (m_nCursorBar < 0) f->SetFirstBar(f->GetBarCount() - f->GetVisibleCount());
    f->SetCursorBar(m_nCursorBar);
  }
  // The new bar widths show at once.
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

// For kind 0, count is a zoom level and value a first bar, both passed as float; whole numbers up
// to 16777216 survive that exactly. Other kinds go to each figure unchanged and leave m_nZoomLevel
// alone.
void CCutTechAnalysis::ApplyZoomRecord(int kind, float count, float value) {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i]);
    if (!f) continue;
    if (kind == 0) {
      // A saved view: its level and first bar.
      f->SetZoomLevel((int)count);
      f->SetFirstBar((int)value);
    } else {
      f->ApplyZoomRequest(kind, count, value);
    }
  }
  if (kind == 0) m_nZoomLevel = (int)count;
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->OnChildMoved(this);
}

// Each call undoes one thing: the latest saved view if there is one, with 1 as the result,
// otherwise the cursor and the cross-hair, with 0.
int CCutTechAnalysis::CancelCursorOrZoom() {
  if (!m_zoomStack.empty()) {
    ChangeZoom(-1);
    return 1;
  }
  MoveCursor(-1, -1);
  m_bCrossHair = FALSE;
  GetPublicData()->RemoveSwitches(kCrossHairSwitch, 0);
  return 0;
}

int CCutTechAnalysis::ToggleCrossHair() {
  if (m_bCrossHair) {
    MoveCursor(-1, -1);
    m_bCrossHair = FALSE;
    GetPublicData()->RemoveSwitches(kCrossHairSwitch, 0);
  } else {
    m_bCrossHair = TRUE;
    // The cross-hair starts without a bar, so no old cursor position shows up with it.
    m_nCursorBar = -1;
    GetPublicData()->AddSwitches(kCrossHairSwitch, 0);
  }
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

// ---- tips

BOOL CCutTechAnalysis::FillTip(CDrawTechKLine* figure, int bar, int y) {
  // Emptied before the checks, so a failed call leaves no text of an earlier bar behind.
  m_titleTip = KLineTip{};
  if (!figure || bar < 0 || bar >= figure->GetBarCount()) return FALSE;
  CString title, body, date;
  if (!figure->GetDataText(title, body, date, bar, y)) return FALSE;
  m_titleTip.title = title;
  m_titleTip.text = body;
  int count = 0;
  const KLineRecord* bars = figure->GetBars(&count);
  m_titleTip.date = bars && bar < count ? FormatBarTime((UINT)bars[bar].nTime) : CString();
  m_titleTip.value = figure->GetValueText(y);
  // The marks of the bar are asked for only when the figure gave no text of its own.
  if (m_titleTip.text.IsEmpty()) figure->GetMarkTip(bar, figure->GetBarX(bar), y, m_titleTip.title, m_titleTip.text);
  return TRUE;
}

// ---- cursor shapes, drop targets, the companion pane, updates

int CCutTechAnalysis::GetCursorIdAt(UINT, int x, int y) {
  // A running drag decides the cursor before anything else; until the pointer has moved it keeps
  // the plain drag shape.
  if (m_nDragId) {
    if (!m_bDragMoved) return 28542;
    BOOL insert = FALSE;
    const int target = InRect(m_rcArea, x, y) ? HitTestFigureDrop(x, y, m_nDragId, &insert) : -1;
    if (target == -1) return 28545;  // no drop here
    if (target == m_nDragId) return 28542;
    return insert ? 28544 : 28543;
  }
  if (!m_pAxisFigure || (m_pHost && m_pHost->TestStyle(0x8000))) return -1;
  const RECT area = AreaOf(m_pAxisFigure);
  const int strip = m_pAxisFigure->GetTimeAxisHeight();
  // The last 100 pixels on the right of the strip are left out.
  if (strip > 0 && x >= area.left && x < area.right - 100 && y >= area.bottom - strip && y < area.bottom) return 28563;
  return -1;
}

// Finds the child under a dragged item and frames it when draw is set. Returns the child's id,
// -100 near the top, -200 near the bottom or -1 for nothing. last is the previous answer, so that
// a changed target notifies the host.
int CCutTechAnalysis::TrackDropTarget(int x, int y, BOOL draw, int last, CDC* dc) {
  int target = -1;
  RECT highlight{0, 0, 0, 0};
  BOOL whole = FALSE;
  if (y - m_rcArea.top < 20) {
    target = -100;
  } else if (y > m_rcArea.bottom - 24) {
    target = -200;
  } else {
    // Figures and splitter bars (groups excepted); a selected child ends the search whole.
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
      CQvBase* child = m_children[i];
      if (!child || child->TestState(4)) continue;
      RECT r;
      child->GetArea(&r);
      if (!InRect(r, x, y)) continue;
      // The search goes on after a hit, so among overlapping children the last one wins unless a
      // selected one stops the loop.
      target = (int)child->GetId();
      highlight = r;
      if (child->TestState(1)) {
        whole = TRUE;
        break;
      }
    }
  }
  if (target != -1 && draw && dc && !::IsRectEmpty(&highlight)) {
    RECT frame = highlight;
    frame.left += 70;
    frame.right -= 2;
    if (!whole) frame.bottom -= 20;
    ColorSetting* background = PainterColor(4);
    const COLORREF colour = background ? background->GetInvertedColor() : RGB(255, 255, 255);
    dc->Draw3dRect(&frame, colour, colour);
    m_rcDropHighlight = frame;
  } else if (m_pHost) {
    // Nothing to frame: the top and bottom targets leave highlight empty, and so does a miss.
    m_pHost->OnChildMoved(this);
  }
  if (target != last && m_pHost) m_pHost->OnChildMoved(this);
  return target;
}

// Passes the cursor's day to the panels beside the page and returns the bar used, or -1. overlay
// counts from 1, and 0 or a number out of range means the main stock.
int CCutTechAnalysis::SyncCursorBar(int overlay, int index) {
  if (!m_pHost || m_nPeriod != KPERIOD_DAY) return -1;
  const std::vector<BarWords>* bars = &m_shownBars;
  if (overlay > 0 && overlay <= (int)m_overlays.size()) bars = &m_overlays[overlay - 1]->shown;
  if (bars->empty() || !m_pMainFigure) return -1;
  // An index of -1 stands for the cursor's bar. If that is also out of range the newest bar is
  // taken: with 120 bars and no cursor the result is 119.
  if (index == -1) index = m_nCursorBar;
  if (index < 0 || index >= (int)bars->size()) index = (int)bars->size() - 1;
  m_nSyncedBar = index;
  // The cost distribution drawn in the main figure follows the bar; the right-side panels refresh.
  if (GetPublicData()->TestSwitch(0x400000)) m_pMainFigure->RepaintFigure();
  if (CCutRMainManager* right = m_pHost->GetRightManager())
    if (CCutBase* panel = right->GetBottomPanel()) panel->Refresh();
  // The cost figures beside the page (the right bar's panel) show the bar's day.
  for (int variant : {0, 1})
    if (CCostCompanion* companion = GetCostCompanion(variant)) companion->FollowDay((*bars)[(size_t)index].v[0]);
  return index;
}

void CCutTechAnalysis::OnUpdateData(void* data, void* view, INT_PTR more) {
  // The message id arrives in the view pointer and is never used as an address here.
  const UINT id = (UINT)(UINT_PTR)view;
  // Changed formulas: the bars and the overlays' bars are built and fed again.
  if (m_pStock && (id == g_nMsgCompileUpdateData || id == g_nMsgCompileUpdateData - 1)) RebuildShownBars();
  if (data || m_pHost) {
    CCutBase::OnUpdateData(data, view, more);
  } else {
    for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
      if (m_figures[i]) m_figures[i]->OnUpdateData(nullptr, view, more);
    // Without data and host the base class is bypassed, so the figures are updated directly.
    m_rcPrev = m_rcArea;
  }
}
