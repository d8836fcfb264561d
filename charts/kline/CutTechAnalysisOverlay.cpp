// The K-line page's overlaid stocks, the percentage range, trend-merged bars, the marks of
// information items and index-file records on the bars, the main-chart kinds and the commands.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/kline/CutTechAnalysis.h"
#include "chartbase/FigureActions.h"

#include "charts/kline/KLineStatistics.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/CommonIndicators.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "foundation/RunLog.h"
#include "localdata/Records.h"
#include "market/HKStaticData.h"
#include "market/StockFind.h"
#include "pageframe/HostRoles.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewInfo.h"
#include "resources/Resource.h"

namespace {

// The memo index record: the title and the date of an entry.
constexpr int kMemoTitleAt = 5, kMemoTitleSize = 190, kMemoDateAt = 195;

// AddOverlayStock counts the main stock in, so with three overlays 3 + 1 reaches the limit and a
// fourth is refused.
constexpr int kMaxHolders = 4;  // the main stock and three overlays

}  // namespace

// Joins neighbouring bars that move the same way into one. Closes of 100, 110, 120 and 115 give
// the directions 0, 1, 1 and -1, so three bars remain: the first alone, the second and third
// joined, the last alone. The caller's vector is replaced, and an empty one stays empty.
void MergeTrendBars(std::vector<BarWords>& bars) {
  if (bars.empty()) return;
  std::vector<BarWords> runs;
  int runDirection = 2;  // none yet
  // Starting from the first bar's own close gives that bar direction 0.
  int previousClose = bars.front().v[4];
  for (const BarWords& b : bars) {
    const int close = b.v[4];
    // An equal close counts as direction 0, as does a previous close of zero or less, which also
    // keeps the division below from dividing by zero. A move from 10000 to 10004 is 4.0 and counts
    // as 1; one to 9990 is -10.0 and counts as -1.
    int direction = 0;
    if (previousClose > 0 && close != previousClose)
      direction = (close - previousClose) * 10000.0 / previousClose > 3.0 ? 1 : -1;
    // Compared with the bar just before, not with the start of the run.
    previousClose = close;
    if (runs.empty() || direction != runDirection) {
      runs.push_back(b);
      runDirection = direction;
      continue;
    }
    BarWords& run = runs.back();
    // The run's range grows to cover each bar joined to it, while words 5 and 6 add up.
    run.v[2] = std::max(run.v[2], b.v[2]);
    run.v[3] = std::min(run.v[3], b.v[3]);
    run.v[5] += b.v[5];
    // Added as unsigned, because a sum beyond the int range wraps there, whereas signed overflow
    // is undefined.
    run.v[6] = (int)((UINT)run.v[6] + (UINT)b.v[6]);
    // The close and the remaining values of the run's last bar; date and open of its first.
    run.v[4] = b.v[4];
    for (int k = 7; k < 10; ++k) run.v[k] = b.v[k];
  }
  bars.swap(runs);
}

// Gives the overlay exactly one bar for each main bar, so that one index means the same stamp in
// both. Main stamps 1, 2, 3 against overlay stamps 1, 3, 4 give 1, an empty bar, 3; the overlay's
// 4 is dropped. If either list is empty nothing changes.
void AlignOverlayBars(const std::vector<BarWords>& main, std::vector<BarWords>& overlay) {
  if (main.empty() || overlay.empty()) return;
  std::vector<BarWords> aligned(main.size());
  for (size_t i = 0; i < main.size(); ++i) {
    const UINT stamp = (UINT)main[i].v[0];
    // A binary search, which needs the overlay in ascending order of stamp, compared as unsigned.
    auto it = std::lower_bound(overlay.begin(), overlay.end(), stamp,
                               [](const BarWords& b, UINT s) { return (UINT)b.v[0] < s; });
    if (it != overlay.end() && (UINT)it->v[0] == stamp)
      aligned[i] = *it;
    else
      aligned[i] = BarWords{};  // a gap: no date, no values, not drawn
  }
  overlay.swap(aligned);
}

int CCutTechAnalysis::AskUser(LPCSTR text, LPCSTR caption, UINT type) {
  return ::MessageBox(m_pHost ? m_pHost->GetHostWindow() : nullptr, text, caption, type);
}

// Lays another stock over the main chart. Returns 0 on success and -1 on refusal, so callers must
// not read the result as a truth value. The caller may supply the base bars; otherwise they are
// loaded. restored skips both the limit on the number of stocks and the question about
// percentages.
int CCutTechAnalysis::AddOverlayStock(CStockInfo* stock, const std::vector<BarWords>* bars, BOOL restored) {
  if (!stock || !m_pStock || !m_pMainFigure) return -1;
  if (m_shownBars.empty()) return -1;
  // The codes are compared byte by byte, so every byte of CodeInfo counts. The main stock cannot
  // be laid over itself, nor a stock twice.
  if (memcmp(&stock->m_code, &m_pStock->m_code, sizeof(CodeInfo)) == 0) return -1;
  for (const auto& o : m_overlays)
    if (memcmp(&o->code, &stock->m_code, sizeof(CodeInfo)) == 0) return -1;
  if (!restored && (int)m_overlays.size() + 1 >= kMaxHolders) {
    AskUser("超出最大叠加支数，不能再叠加！", "叠加提示", MB_OK | MB_ICONWARNING);
    return -1;
  }
  auto overlay = std::make_unique<KLineOverlay>();
  overlay->code = stock->m_code;
  // The lowest number no overlay carries.
  for (int n = 1; overlay->number == 0; ++n) {
    BOOL used = FALSE;
    for (const auto& o : m_overlays) used |= o->number == n;
    if (!used) overlay->number = n;
  }
  if (bars)
    overlay->base = *bars;
  else
    LoadBaseBars(overlay->code, m_nPeriod, overlay->base, m_nMultiKind);
  // The first overlay shows the main chart as K-lines, and the user may compare on percentages.
  if (m_overlays.empty()) {
    // Done before the new figure is added and before m_overlays grows, so the main figure alone is
    // switched here.
    if (m_pMainFigure->GetTechObj() && m_pMainFigure->GetTechObj()->GetKind() != 28724) SetMainChartKind("KLINE");
    if (!restored && !m_pMainFigure->IsPercentAxis() && AskUser("是否切换到百分比坐标?", "叠加提示", MB_YESNO | MB_ICONWARNING) == IDYES)
      m_pMainFigure->SetPercentAxis(TRUE);
  }
  CDrawTechKLine* figure = AddFigure("KLINE", 0, FALSE);
  // Drawn over the main figure on its own price scale.
  figure->m_bNoAxes = 1;
  // All stocks in the pane must share one kind of axis, so the overlay takes over the main
  // figure's.
  figure->SetPercentAxis(m_pMainFigure->IsPercentAxis());
  if (figure->GetTechObj()) figure->GetTechObj()->m_Label.displayName = stock->GetName();
  // Each overlay in its own colour, the stocks told apart at a glance.
  if (ColorSetting* colour = GetPublicData()->GetOverlayColorItem(overlay->number)) {
    figure->SetOverlayColour(colour->color);
    if (figure->GetTechObj()) figure->GetTechObj()->m_Label.color = colour->color;
  }
  // The link lets RemoveFigureObject drop the overlay together with its figure.
  overlay->figure = figure;
  m_overlays.push_back(std::move(overlay));
  // The entry must be in m_overlays by now, since the bars are fed from that list.
  RefreshFigures();
  return 0;
}

BOOL CCutTechAnalysis::IsOverlayFigure(const CDrawTechKLine* figure) const {
  for (const auto& o : m_overlays)
    if (o->figure == figure) return TRUE;
  return FALSE;
}

// Brings the page up to date after figures were added or removed. Relayout comes first because it
// sets the main figure, and the main bars are fed before the overlays, which take over their first
// bar and dates.
void CCutTechAnalysis::RefreshFigures() {
  ApplyValueFormats();
  Relayout();
  FeedFigures();
  FeedOverlays();
  if (m_pHost) m_pHost->OnChildMoved(this);
}

// Builds each overlay's bars with the same period and rights settings as the page, merges them in
// trend mode and only then aligns them to m_shownBars. Aligning last is what keeps the overlay's
// indexes equal to the main chart's.
void CCutTechAnalysis::FeedOverlays() {
  for (const auto& o : m_overlays) {
    o->shown.clear();
    BuildPeriodBars(o->code, m_nPeriod, m_nMultiDays, m_nExRights, o->base, o->shown, m_nMultiKind);
    if (m_nBarMode == KLINE_BARS_TREND) MergeTrendBars(o->shown);
    AlignOverlayBars(m_shownBars, o->shown);
    if (!o->figure) continue;
    if (o->shown.empty()) {
      // A stock without bars for this period keeps its place in m_overlays but has nothing to
      // draw.
      o->figure->SetBarCount(0);
      continue;
    }
    o->figure->SetKLineData(reinterpret_cast<const KLineRecord*>(o->shown.data()), (int)o->shown.size(), 0);
    if (m_pMainFigure) o->figure->SetFirstBar(m_pMainFigure->GetFirstBar());
    o->figure->SetCursorBar(m_nCursorBar);
  }
  if (m_overlays.empty()) return;
  CalcPercentRange();
  // The percentage range now spans every stock: each figure is scaled on it again.
  if (m_pMainFigure && m_pMainFigure->IsPercentAxis() && !m_panes.empty())
    for (CDrawTechKLine* f : m_panes.front()) f->RecalcRange();  // the bars first, then what is drawn over them
}

// Finds the highest and lowest percentage over the visible bars of all main-chart figures in the
// first pane. Each figure is measured against its own base, its first positive close in view. With
// a base of 2000, a high of 2100 gives 5 and a low of 1900 gives -5.
int CCutTechAnalysis::CalcPercentRange() {
  // The range from -50 to 50 stands when no figure has a usable bar.
  m_dPercentMax = 50.0;
  m_dPercentMin = -50.0;
  if (m_panes.empty()) return 0;
  BOOL any = FALSE;
  for (CDrawTechKLine* f : m_panes.front()) {
    if (!f->GetTechObj() || !f->GetTechObj()->IsMainChart()) continue;
    int count = 0;
    const KLineRecord* bars = f->GetBars(&count);
    // The overlays' bars lie on the main stock's dates: one window for all.
    const CDrawTechKLine* window = m_pMainFigure ? m_pMainFigure : f;
    // The end is limited by the figure's own bar count, so the window of the main figure cannot
    // run past its data.
    const int first = window->GetFirstBar(), end = std::min(count, first + window->GetVisibleCount());
    double base = 0;
    for (int i = first; bars && i < end && base <= 0; ++i) base = bars[i].nClose;
    // No positive close in view, or no bars at all: the figure has no say in the range. This also
    // keeps a null bars from reaching the loop below.
    if (base <= 0) continue;
    for (int i = first; i < end; ++i) {
      // The empty bars that AlignOverlayBars puts into gaps have no time; their zero prices would
      // read as -100 percent.
      if (bars[i].nTime == 0) continue;
      const double high = (bars[i].nHigh - base) * 100.0 / base, low = (bars[i].nLow - base) * 100.0 / base;
      // The first real bar replaces the default range instead of widening it.
      if (!any) m_dPercentMax = high, m_dPercentMin = low, any = TRUE;
      m_dPercentMax = std::max(m_dPercentMax, high);
      m_dPercentMin = std::min(m_dPercentMin, low);
    }
  }
  return 1;
}

// ---- marks

void CCutTechAnalysis::SetInfoMarks(const std::vector<KLineInfoMark>& items) {
  // The list is copied, and the bars refer to its items by position. MarkBars must follow each
  // change, or those positions would point at other items.
  m_infoMarks = items;
  MarkBars();
}

void CCutTechAnalysis::SetIndexFileDates(const std::vector<int>& dates) {
  m_indexDates = dates;
  MarkBars();
}

// Reads the stock's memo index, keeps date and title of each entry and marks the days that have
// one. Returns the number of entries; without a stock the list is emptied and the marks go with
// it.
int CCutTechAnalysis::LoadMemoMarks() {
  m_memos.clear();
  std::vector<int> dates;
  CPtrArray records;
  if (m_pStock) LoadIdxFile(&m_pStock->m_code, records);
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    const BYTE* record = static_cast<const BYTE*>(records[i]);
    int date;
    // The date lies at offset 195, which is not aligned for an int, so its bytes are copied out.
    memcpy(&date, record + kMemoDateAt, 4);
    const char* title = reinterpret_cast<const char*>(record + kMemoTitleAt);
    // A title that fills its whole field may have no terminating zero, so the length is limited to
    // the field.
    m_memos.emplace_back(date, CString(title, (int)strnlen(title, kMemoTitleSize)));
    dates.push_back(date);
    // The records loaded into the array belong to this loop, and both parts of interest have been
    // copied by now.
    delete[] record;
  }
  SetIndexFileDates(dates);
  return (int)m_memos.size();
}

CString CCutTechAnalysis::GetMemoText(int date) const {
  CString text, line;
  int n = 0;
  for (const auto& [day, title] : m_memos)
    if (day == date) {
      // The entries of one day are numbered from 1 in the order they were loaded.
      line.Format("%i、%s\r\n", ++n, (LPCSTR)title);
      text += line;
    }
  return text;
}

void CCutTechAnalysis::SetSelectionHints(const std::vector<int>& dates, const CString& conditions) {
  m_hintDates = dates;
  // MarkBars looks the dates up with a binary search, so they have to be sorted before it runs.
  std::sort(m_hintDates.begin(), m_hintDates.end());
  m_hintConditions = conditions;
  MarkBars();
}

// Fetches the hints for the current stock and returns how many days they cover. Unlike
// SetSelectionHints it does not mark the bars; the marks appear at the next MarkBars.
int CCutTechAnalysis::LoadSelectionHints() {
  std::vector<int> dates;
  CString conditions;
  if (!m_pStock || !Host<CJobHost>().GetSelectionHints(m_pStock->m_code, dates, conditions)) dates.clear();
  m_hintDates = std::move(dates);
  std::sort(m_hintDates.begin(), m_hintDates.end());
  m_hintConditions = conditions;
  return (int)m_hintDates.size();
}

CString CCutTechAnalysis::GetSelectionHintText(int bar) const {
  CString text;
  // The flag was set by MarkBars, so a bar without a hint gives an empty text.
  if (bar < 0 || bar >= (int)m_shownBars.size() || !(m_shownBars[bar].v[8] & BAR_MARK_STOCK_INFO)) return text;
  const int date = m_shownBars[bar].v[0];
  // The stamp is a day written as digits: 20240315 splits into 20240315 / 10000 = 2024, then
  // 202403 % 100 = 3, then 15.
  text.Format("%04d年%02d月%02d日 %s", date / 10000, date / 100 % 100, date % 100, (LPCSTR)m_hintConditions);
  return text;
}

// Writes the three kinds of marks into words 8 and 9 of the shown bars. It works on m_shownBars
// alone, so new shown bars or a changed list need another run.
void CCutTechAnalysis::MarkBars() {
  // Hints are looked up only for periods from KPERIOD_DAY to KPERIOD_MULTI.
  const BOOL days = m_nPeriod >= KPERIOD_DAY && m_nPeriod <= KPERIOD_MULTI;
  for (BarWords& b : m_shownBars) {
    b.v[8] &= ~(BAR_MARK_INFO | BAR_MARK_INDEX_FILE | BAR_MARK_STOCK_INFO);
    b.v[9] = 0;
    const UINT date = (UINT)b.v[0];
    for (size_t k = 0; k < m_infoMarks.size(); ++k)
      if ((UINT)m_infoMarks[k].date == date) {
        b.v[8] |= BAR_MARK_INFO | BAR_MARK_RECORD;
        b.v[9] = (int)k + 1;  // the mark record: the item's place, from 1
        // One bar can refer to one item; when several carry the same date, the first in the list
        // is kept.
        break;
      }
    for (int d : m_indexDates)
      if ((UINT)d == date) b.v[8] |= BAR_MARK_INDEX_FILE | BAR_MARK_RECORD;
    // Hints are dated by day: a minute bar's stamp is never one of them.
    if (days && std::binary_search(m_hintDates.begin(), m_hintDates.end(), (int)date))
      b.v[8] |= BAR_MARK_STOCK_INFO | BAR_MARK_RECORD;
  }
}

const KLineInfoMark* CCutTechAnalysis::GetBarInfoMark(int bar) const {
  if (bar < 0 || bar >= (int)m_shownBars.size()) return nullptr;
  const BarWords& b = m_shownBars[bar];
  // Undoes the counting from 1 in MarkBars: a stored 3 means item 2, and a stored 0 gives -1 and
  // so no item.
  const int at = b.v[9] - 1;
  if (!(b.v[8] & BAR_MARK_INFO) || at < 0 || at >= (int)m_infoMarks.size()) return nullptr;
  return &m_infoMarks[at];
}

BOOL CCutTechAnalysis::ShowInfoBrowser(const KLineInfoMark& mark) {
  if (!m_pStock || m_infoList.empty()) return FALSE;
  // The size of the list stands for not found. It also ends the loop at the first item of that
  // date, and it is passed on unchanged if there is none.
  size_t current = m_infoList.size();
  for (size_t i = 0; i < m_infoList.size() && current == m_infoList.size(); ++i)
    if (m_infoList[i].nDate == mark.date) current = i;
  return OpenInfoListInInfoPage(m_infoList, current, m_pStock->m_code, m_pStock->GetName() + "-盘后资讯",
                                "%s盘后资讯路径");
}

// Tries the information page first. If that does not open, the titles are listed in a tip,
// numbered from 1 and limited to 64.
void CCutTechAnalysis::OpenInfoItem(const KLineInfoMark& mark) {
  if (ShowInfoBrowser(mark)) return;
  m_titleTip.title = "盘后信息地雷";
  m_titleTip.text.Empty();
  CString line;
  for (size_t i = 0; i < mark.titles.size() && i < 64; ++i) {
    CString title = mark.titles[i];
    title.Trim();
    line.Format("%i、%s", (int)i + 1, (LPCSTR)title);
    if (i) m_titleTip.text += "\r\n";
    m_titleTip.text += line;
  }
  ShowPageTip();
  if (m_pHost) m_pHost->OnChildMoved(this);
}

// Shows what m_titleTip holds beside the mouse pointer. Without text there is no tip and the
// result is 0; a missing title gets the standard one.
int CCutTechAnalysis::ShowPageTip() {
  if (m_titleTip.title.IsEmpty()) m_titleTip.title = "盘后信息地雷";
  if (m_titleTip.text.IsEmpty()) return 0;
  POINT at{0, 0};
  ::GetCursorPos(&at);
  ShowDataTip(at.x + 16, at.y + 16, m_titleTip.title, m_titleTip.text);
  return 1;
}

// ---- main-chart kinds and commands

int CCutTechAnalysis::SetMainChartKind(LPCSTR name) {
  if (!m_pMainFigure) return 0;
  // The overlays follow the main figure, so all stocks are drawn in the same kind of chart.
  std::vector<CDrawTechKLine*> targets{m_pMainFigure};
  for (const auto& o : m_overlays)
    if (o->figure) targets.push_back(o->figure);
  int done = 0;
  for (CDrawTechKLine* f : targets) {
    // Each figure gets an object of its own, since SetTechObj hands it to that figure.
    CTechAnalysisObj* object = CreateTechObj(name, TRUE);
    // A name that creates nothing or no main chart leaves this figure with its present object, and
    // the other figures are still tried. Deleting a null pointer does nothing.
    if (!object || !object->IsMainChart()) {
      delete object;
      WriteErrorReport("DrawBaseLib", "CutTechAnalysisData", f == m_pMainFigure ? 3792 : 3809, "内存分配错误");
      continue;
    }
    // The label stays KLINE for every kind, whichever way the bars are drawn.
    object->m_Label.name = "KLINE";
    if (f == m_pMainFigure && m_pStock) object->m_Label.displayName = m_pStock->GetName();
    f->SetTechObj(object);
    f->Recompute();
    ++done;
  }
  if (m_pHost) m_pHost->OnChildMoved(this);
  return done > 0;
}

int CCutTechAnalysis::FillSelectionStatistics(KLineStatistics* record) const {
  if (!record || !m_selection.kind || !m_pMainFigure) return 0;
  record->startDate = record->endDate = -1;
  // The record names its last bar two before the one the statistics end on.
  const double capital = m_pSource ? m_pSource->GetCapitalValue().value : 0;
  // A capital of zero or less, or one at or above 2147483647, is passed on as 0.
  return FillStatistics(m_pMainFigure, record, (int)m_selection.count, m_selection.value - 2,
                        m_pStock ? &m_pStock->m_code : nullptr, capital > 0 && capital < 2147483647.0 ? capital : 0);
}

int CCutTechAnalysis::OnCommand(UINT id) {
  static const struct {
    UINT id;
    const char* kind;
  } kKinds[] = {{28724, "KLINE"}, {28725, "CLOSE"}, {28726, "BAR"}, {28727, "TWR"}, {28728, "CNDEQV"}, {28731, "XO"}};
  for (const auto& k : kKinds)
    if (k.id == id) return SetMainChartKind(k.kind);
  switch (id) {
    case ID_KLINE_DELETE_FIGURE: {
      // A hot figure whose id is 0 cannot be found by id, so the selected figure is deleted in its
      // place.
      const int gone = m_pHotFigure ? DeleteFigure((int)m_pHotFigure->GetId() ? (int)m_pHotFigure->GetId() : -2, 0)
                                    : DeleteFigure(-2, 0);
      // The combination is saved only if a figure really went.
      if (gone) SaveDefaultCombination();
      return 1;
    }
    case ID_KLINE_MAIN_INDICATOR:
      if (m_pMainFigure && m_pMainFigure->GetTechObj()) {
        m_pMainFigure->GetTechObj()->m_bHasData = !m_pMainFigure->GetTechObj()->m_bHasData;
        if (m_pHost) m_pHost->OnChildMoved(this);
      }
      return 1;
    case ID_KLINE_INVERSE_RATE:
      // "反汇率": the rate the other way round (the axis menu offers it for exchange rates).
      m_bInverseRate = !m_bInverseRate;
      // The rate is applied while the shown bars are built, so switching it needs a rebuild rather
      // than a repaint.
      RebuildShownBars();
      if (m_pHost) m_pHost->OnChildMoved(this);
      return 1;
    case FIGURE_ACTION_EDIT_DATA:
      return OpenDataEditor();
    case ID_KLINE_FLIP_AXIS: {
      // "坐标翻转": the figure of the menu (the main one by default) turns upside down.
      CDrawTechKLine* figure = m_pHotFigure ? m_pHotFigure : m_pMainFigure;
      if (!figure) return 0;
      figure->SetFlipped(!figure->IsFlipped());
      // Curves drawn over a flipped figure turn with it.
      for (const auto& pane : m_panes)
        if (pane.front() == figure)
          for (CDrawTechKLine* f : pane)
            if (f != figure) f->SetFlipped(figure->IsFlipped());
      m_rcPrev = m_rcArea;
      if (m_pHost) m_pHost->OnChildMoved(this);
      return 1;
    }
    case ID_KLINE_RANGE_STATISTICS: {
      // "阶段统计": the statistics of the selected range, kept for the interval statistics window.
      KLineStatistics statistics;
      statistics.startDate = statistics.endDate = -1;
      if (!FillSelectionStatistics(&statistics)) return 0;
      *m_pStatistics = statistics;
      return 1;
    }
    case ID_KLINE_AXIS_ORDINARY:
    case ID_KLINE_AXIS_PERCENT: {
      // "普通K线" and "百分比线": the price axis or the percentage axis of the main figure and its overlays.
      if (m_pMainFigure) m_pMainFigure->SetPercentAxis(id == ID_KLINE_AXIS_PERCENT);
      // The overlays are switched along with the main figure; a pane must not mix prices and
      // percentages.
      for (const auto& o : m_overlays)
        if (o->figure) o->figure->SetPercentAxis(id == ID_KLINE_AXIS_PERCENT);
      Relayout();
      return 0;
    }
    case ID_KLINE_CURSOR_LEFT:
    case ID_KLINE_CURSOR_RIGHT: {
      if (!m_pMainFigure) return 1;
      const int quarter = m_pMainFigure->GetVisibleCount() / 4;
      // Jumps a quarter of a page beyond the view. With first bar 100 and 80 visible the quarter
      // is 20: left goes to bar 80 and right to 200, each then limited to the bars that exist.
      const int bar = id == ID_KLINE_CURSOR_LEFT ? m_pMainFigure->GetFirstBar() - quarter
                                  : m_pMainFigure->GetFirstBar() + m_pMainFigure->GetVisibleCount() + quarter;
      MoveCursor(std::clamp(bar, 0, std::max(0, GetShownCount() - 1)), -1);
      return 1;
    }
    case KLINE_BARS_ORDINARY:
    case KLINE_BARS_TREND:
      // The command ids double as the values of m_nBarMode, which FeedOverlays compares with
      // KLINE_BARS_TREND.
      m_nBarMode = (int)id;
      RebuildShownBars();
      return 1;
    case ID_KLINE_DELETE_SIGNALS: {
      // The ids are gathered first because DeleteFigure changes m_panes while it works. Figures
      // with id 0 are left out.
      std::vector<int> ids;
      for (const auto& pane : m_panes)
        for (CDrawTechKLine* f : pane)
          if (f->GetTechObj() && (f->GetTechObj()->m_nType & 0x0C) && f->GetId()) ids.push_back((int)f->GetId());
      for (int figureId : ids) DeleteFigure(figureId, 0);
      DeleteFigure(-2, 0);
      return 1;
    }
    case ID_KLINE_ZOOM_RANGE: {
      // "放大": the selected range fills the figures; Esc returns.
      if (!m_selection.kind) return 0;
      // Copied before the selection is cleared. HandleKey gets the address of this local, which is
      // valid only during the call.
      const KLineZoomRecord range = m_selection;
      m_selection = KLineZoomRecord{};
      return HandleKey(1025, (INT_PTR)&range, 0);
    }
    case ID_KLINE_COPY_DATA: {
      // "复制数据": every bar with the figure's values.
      CDrawTechKLine* figure = m_pHotFigure ? m_pHotFigure : m_pMainFigure;
      if (!figure || !figure->GetTechObj() || figure->GetBarCount() <= 0) return 0;
      return figure->GetTechObj()->CopyRangeData(0, figure->GetBarCount() - 1, m_nPriceUnit, m_nDecimals);
    }
    case ID_KLINE_COPY_RANGE: {
      // "区间数据复制": the range's bars with the figure's values.
      CDrawTechKLine* figure = m_pHotFigure ? m_pHotFigure : m_pMainFigure;
      if (!m_selection.kind || !figure || !figure->GetTechObj()) return 0;
      // value is the last bar and count includes it: value 49 and count 10 give bars 40 to 49.
      const int last = (int)m_selection.value, first = last - (int)m_selection.count + 1;
      m_selection = KLineZoomRecord{};
      return figure->GetTechObj()->CopyRangeData(first, last, m_nPriceUnit, m_nDecimals);
    }
    case 30042:
      return HandleKey(VK_UP, 0, 0);
    case 30043:
      return HandleKey(VK_DOWN, 0, 0);
    case ID_DATA_MENU_FIRST:
    case ID_DATA_MENU_SECOND:
      return 0;
    default:
      return 0;
  }
}

// Sorts a forwarded message by its id: an indicator named in a dragged record, an entry of the
// indicator menu, or a page command. Other ids give 0 without touching the page; a handled one
// ends with a notice to the host.
int CCutTechAnalysis::ForwardToChildren(WPARAM wParam, LPARAM lParam) {
  const UINT id = (UINT)wParam;
  int result = 0;
  if ((id == 0x1003 || id == 0x1004) && lParam) {
    // An indicator named by the scope's title, for the selected figure.
    const auto* record = reinterpret_cast<const DragDataRecord*>(lParam);
    const auto* scope = record->size >= (int)sizeof(DragDataRecord) ? reinterpret_cast<const StockScope*>(record->value) : nullptr;
    // Without a title there is no indicator name to apply.
    if (!scope || !scope->HasTitle()) return 0;
    Drop drop;
    drop.formula = CString(scope->title, (int)strnlen(scope->title, sizeof scope->title));
    result = ApplyDrop((int)id, drop);
    if (result) SaveDefaultCombination();
  } else if (lParam == 0 && id >= 28827 && id <= 28856) {
    Drop drop;
    // The menu ids run in step with the formula list: 28827 is entry 0 and 28856 entry 29.
    drop.formula = GetFormulaNameAt((int)id - 28827);
    result = drop.formula.IsEmpty() ? 0 : ApplyDrop(0x1002, drop);
    if (result) SaveDefaultCombination();
  } else if (lParam == 0 && ((id >= 28413 && id <= 28463) || (id >= 28713 && id <= 28751) || id == 30042 || id == 30043)) {
    result = OnCommand(id);
    Relayout();
  } else {
    return 0;
  }
  if (m_pHost) m_pHost->OnChildMoved(this);
  return result;
}

// ---- indicator switching

CDrawTechKLine* CCutTechAnalysis::GetSelectedFigure() const {
  CDrawTechKLine* first = nullptr;
  for (const auto& pane : m_panes)
    for (CDrawTechKLine* f : pane) {
      if (f == m_pMainFigure || !f->IsShown()) continue;
      if (IsOverlayFigure(f)) continue;
      if (f->GetTechObj() && f->GetTechObj()->m_nSelected) return f;
      if (!first) first = f;
    }
  return first;
}

namespace {

// A figure's indicator bound to a formula of another kind than the technical indicators its
// constructor binds by name.
BOOL BindFormula(CDrawTechKLine* figure, LPCSTR name, int kind) {
  // For technical indicators the figure's constructor has already bound the name, so it is enough
  // to check that an object exists.
  if (kind == FORMULA_KIND_TECH) return figure->GetTechObj() != nullptr;
  CTechAnalysisObj* object = CreateTechObj(name, FALSE);
  object->m_pFigure = figure;
  if (!object->PrepareFormula(name, kind)) {
    // The figure has not seen the new object yet, so it is deleted here and the figure keeps the
    // one it had.
    delete object;
    return FALSE;
  }
  figure->SetTechObj(object);
  figure->Recompute();
  return TRUE;
}

}  // namespace

// Puts an indicator on a figure: with add as a further curve in the target's pane, otherwise in
// place of the target's present one. Without a target the selected figure is taken. Returns 1 on
// success and 0 when the name is unknown, the target is missing or the change is refused.
int CCutTechAnalysis::ApplyIndicator(LPCSTR name, CDrawTechKLine* target, BOOL add, int kind) {
  if (!name || !*name || !FindIndicatorFormula(name, kind)) return 0;
  if (!target) target = GetSelectedFigure();
  if (!target) return 0;
  const int pane = FindPaneOf(target);
  if (pane < 0) return 0;
  if (add) {
    // Nothing is drawn over a figure that shows MIKE.
    if (target->GetTechObj() && target->GetTechObj()->m_Label.name.CompareNoCase("MIKE") == 0) return 0;
    CDrawTechKLine* f = AddFigure(name, 0, FALSE);
    // AddFigure puts it over the first pane: it belongs over the target's.
    auto& first = m_panes.front();
    first.erase(std::find(first.begin(), first.end(), f));
    m_panes[pane].push_back(f);
    f->m_bNoAxes = 1;
    // Over the bars the curve shares the price scale. In the other panes it keeps a scale of its
    // own.
    if (pane == 0) f->SetScaleLead(m_pMainFigure);
    BindFormula(f, name, kind);
  } else {
    // The bars themselves cannot be replaced by an indicator; ApplyDrop therefore asks for add
    // when the target is the main figure.
    if (target == m_pMainFigure) return 0;
    CTechAnalysisObj* object = CreateTechObj(name, FALSE);
    object->m_pFigure = target;
    // The formula is prepared before the exchange, so a failure leaves the target as it was.
    if (!object->PrepareFormula(name, kind)) {
      delete object;
      return 0;
    }
    target->SetTechObj(object);
    target->Recompute();
  }
  for (const auto& p : m_panes)
    for (CDrawTechKLine* f : p)
      if (f->GetTechObj()) f->GetTechObj()->m_nSelected = 0;
  // The selection is stored in the indicator object, not in the figure. It is set after the
  // exchange above, or it would be lost with the old object.
  if (target->GetTechObj()) target->GetTechObj()->m_nSelected = 1;
  RefreshFigures();
  // A passive page shows the series its indicator gives.
  if (m_byHostMode == 1) RebuildFinanceSeries();
  SaveDefaultCombination();
  return 1;
}

// Carries out a drop or an indicator command. operation 4096 loads a whole combination. For types
// 4, 11, 12 and 13 operation is a figure's id; for type 14 it says how the target is found.
// Returns 1 when something was applied.
int CCutTechAnalysis::ApplyDrop(int operation, const Drop& drop, int x, int y) {
  if (operation == 4096) {
    if (!ApplyCombinationText(drop.combination)) return 0;
    SaveDefaultCombination();
    m_bMainOnly = FALSE;
    return 1;
  }
  HWND own = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (drop.type == 4 || drop.type == 11 || drop.type == 12 || drop.type == 13) {
    // Only the page's own window names figures by id.
    if (!own || drop.source != own) return 0;
    CDrawTechKLine* target = FindFigureById(operation);
    if (!target) return 0;
    // AddOverlayStock returns 0 for success, which is turned into 1 here.
    if (drop.type == 13) return AddOverlayStock(drop.stock) == 0 ? 1 : 0;
    if (drop.type == 4) return 0;  // nothing to bind
    return ApplyIndicator(drop.formula, target, drop.type == 11, drop.formulaKind);
  }
  if (drop.type != 14 || m_panes.empty() || !m_pMainFigure) return 0;
  const int kind = drop.formulaKind;
  CExpression* formula = FindIndicatorFormula(drop.formula, kind);
  if (!formula) return 0;
  // The formula's own name is used from here on, not the spelling of the drop.
  const CString name = formula->GetName();
  if ((kind & (FORMULA_KIND_EXPLORER | FORMULA_KIND_SYSTEM | FORMULA_KIND_KCOLOR)) || formula->HasStyle(8)) {
    // Indications and curves over the bars belong to the main pane; the same one again goes.
    for (CDrawTechKLine* f : std::vector<CDrawTechKLine*>(m_panes.front())) {
      CTechAnalysisObj* o = f->GetTechObj();
      if (f == m_pMainFigure || IsOverlayFigure(f) || !o) continue;
      // A formula with style 8 matches by name alone, so different ones can lie side by side. The
      // other kinds match by type bits, so a new one takes the place of the present one of its
      // kind.
      const BOOL sameKind = formula->HasStyle(8) ? o->m_Label.name.CompareNoCase(name) == 0 : (o->m_nType & kind) != 0;
      if (!sameKind) continue;
      if (o->m_Label.name.CompareNoCase(name) == 0) {
        // In host mode 1 the series comes from the indicator, so dropping the same one again does
        // not remove it.
        if (m_byHostMode == 1) return 0;
        DeleteFigure((int)f->GetId(), 0);
        SaveDefaultCombination();
        return 1;
      }
      return ApplyIndicator(name, f, FALSE, kind);
    }
    return ApplyIndicator(name, m_pMainFigure, TRUE, kind);
  }
  CDrawTechKLine* target = nullptr;
  if (operation == 1) {
    // A point over no figure, such as a splitter bar, leaves the target null and leads to a pane
    // of its own further down.
    target = FindFigureById(TrackDropTarget(x, y, FALSE, -1));
  } else if (!(m_panes.size() <= 1 && formula->HasStyle(16))) {
    target = GetSelectedFigure();
    // Unless the indicator is to be added, a figure of the main pane is not the one to replace;
    // the leader of the last pane is taken.
    if (operation != 0x1004 && target && (target == m_pMainFigure || FindPaneOf(target) == 0))
      target = m_panes.back().front();
  }
  if (target && IsOverlayFigure(target)) target = nullptr;
  if (::GetKeyState(VK_CONTROL) < 0 || !target) {
    // A pane of its own, from the main figure's first shown bar.
    CDrawTechKLine* f = AddFigure(name, 0, TRUE);
    if (!BindFormula(f, name, kind)) {
      // The pane was added just for this formula, so it goes again when the formula cannot be
      // bound.
      DeleteFigure((int)f->GetId(), 0);
      return 0;
    }
    RefreshFigures();
    f->SetFirstBar(m_pMainFigure->GetFirstBar());
    SaveDefaultCombination();
    return 1;
  }
  // Adding is forced on the main figure, because ApplyIndicator refuses to replace it.
  return ApplyIndicator(name, target, operation == 0x1004 || target == m_pMainFigure, kind);
}

// In host mode 1, turns the first output line of an indicator into the page's shown bars. The
// first figure with values is the source; overlays and main charts do not count. Returns 0 and
// leaves the bars alone when there is none.
int CCutTechAnalysis::RebuildFinanceSeries() {
  if (m_byHostMode != 1) return 0;
  CDrawTechKLine* source = nullptr;
  FormulaLine* line = nullptr;
  for (const auto& pane : m_panes)
    for (CDrawTechKLine* f : pane) {
      CTechAnalysisObj* o = f->GetTechObj();
      // Once a source is found the remaining figures are skipped.
      if (source || IsOverlayFigure(f) || !o || o->IsMainChart()) continue;
      FormulaLine* first = o->GetOutputLine(0);
      if (first && first->values && first->count > 0) source = f, line = first;
    }
  if (!source) return 0;
  std::vector<BarWords> series;
  const int count = std::min(line->count, 32000);
  series.reserve(count);
  for (int i = 0; i < count; ++i) {
    const double v = line->values[i].value;
    BarWords bar{};
    // The value is the bar's stamp, kept within the stamps' range.
    bar.v[0] = v == v && v > 0 && v < 2147483647.0 ? (int)v : 0;
    for (int k = 1; k <= 4; ++k) bar.v[k] = 0x7FFFFFFF;
    series.push_back(bar);
  }
  // Only the shown bars are exchanged; m_baseBars stays as it is.
  m_shownBars.swap(series);
  source->m_bNoAxes = 0;
  source->SetScaleLead(nullptr);
  FeedFigures();
  if (m_pMainFigure && m_pMainFigure != source) m_pMainFigure->m_bNoAxes = 1;
  // ChangeZoom adds 1 to this, so the series opens at level 3.
  m_nZoomLevel = 2;
  ChangeZoom(1, TRUE);
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

// Replaces the selected indicator with its neighbour in the list of known ones, step places on.
int CCutTechAnalysis::CycleIndicator(int step) {
  CDrawTechKLine* target = GetSelectedFigure();
  if (!target || !target->GetTechObj()) return 0;
  const std::vector<CString> names = KnownPaneIndicators();
  if (names.empty()) return 0;
  int at = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].CompareNoCase(target->GetTechObj()->m_Label.name) == 0) at = (int)i;
  const int n = (int)names.size();
  // Adding n before the second remainder keeps the result from being negative: with 10 names, at 0
  // and step -1, -1 + 10 gives 9, the last name. An indicator outside the list starts at the
  // first.
  const int next = at < 0 ? 0 : ((at + step) % n + n) % n;
  return ApplyIndicator(names[next], target, FALSE);
}
