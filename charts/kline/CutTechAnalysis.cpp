#include "charts/kline/CutTechAnalysis.h"

#include "chartbase/DragPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/KLineStatistics.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/DragPicture.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/FigureActions.h"
#include "globals/Messages.h"
#include "chartbase/FigureGroup.h"
#include "chartbase/FigureSplitter.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SettingsFiles.h"
#include "chartbase/RequesterIds.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/Packets.h"
#include "formula/Expression.h"
#include "formula/QvDataSource.h"
#include "foundation/PackedDate.h"
#include "market/MarketTable.h"
#include "market/QuoteRequests.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "foundation/RunLog.h"
#include "mfc/GdiObject.h"
#include "pages/PageMenus.h"

IMPLEMENT_DYNCREATE(CCutTechAnalysis, CCutBase)

namespace {

// "%04d/%02d" of a year and month written digit by digit: the time axis asks for a label at every
// month shown, and the formatter cost more than the label's drawing. Others go to the formatter.
void YearMonthLabel(CString& text, int year, int month) {
  if (year < 0 || year > 9999 || month < 0 || month > 99) {
    text.Format("%04d/%02d", year, month);
    return;
  }
  const char label[8] = {(char)('0' + year / 1000),     (char)('0' + year / 100 % 10), (char)('0' + year / 10 % 10),
                         (char)('0' + year % 10),       '/',                           (char)('0' + month / 10),
                         (char)('0' + month % 10),      '\0'};
  text = label;
}

static_assert(sizeof(KLineRecord) == sizeof(BarWords));

const KLineRecord* AsRecords(const BarWords* bars) { return reinterpret_cast<const KLineRecord*>(bars); }

COLORREF ColourOf(int id, COLORREF fallback) {
  ColorSetting* e = PainterColor(id);
  return e ? e->color : fallback;
}

CFont* LabelFont() {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings->GetFontItem(2010);
  if (!item) item = settings->GetFontMember(2010);
  return item ? item->font : nullptr;
}

// Keys with Ctrl or Shift held.
BOOL KeyHeld(int key) { return ::GetKeyState(key) < 0; }

}  // namespace

CString KLinePeriodName(int period, int multiDays) {
  static const char* const kNames[] = {"日线", "1分钟", "5分钟", "15分钟", "30分钟", "60分钟",
                                       "日线", "周线",  "月线",  "多日线", "180分"};
  CString name;
  if (period == KPERIOD_MULTI)
    name.Format("%d日线", multiDays < 1 ? 10 : multiDays);
  else
    name = kNames[period >= 1 && period <= 10 ? period : 0];
  return name;
}

int NextKLinePeriod(int period) {
  if (period >= 1 && period <= 4) return period + 1;
  if (period == 5) return 6;
  if (period >= 6 && period <= 8) return period + 1;
  if (period == 9) return 1;
  return 6;
}

int PreviousKLinePeriod(int period) {
  // F8's cycle backwards: 1 minute → multi-period → month → … → 5 minutes → 1 minute.
  for (int p = 1; p <= 9; ++p)
    if (NextKLinePeriod(p) == (period >= 1 && period <= 9 ? period : 6)) return p;
  return 6;
}

CCutTechAnalysis::CCutTechAnalysis() { InitMembers(); }

CCutTechAnalysis::CCutTechAnalysis(CQvViewObj* host, CStockInfo* stock, int paneCount, int period, BYTE hostMode)
    : CCutBase(nullptr, host) {
  InitMembers();
  m_byHostMode = hostMode;
  SetStyleBits(1);
  m_nPeriod = period >= 1 && period <= 9 ? period : KPERIOD_DAY;
  m_strPeriodName = KLinePeriodName(m_nPeriod, m_nMultiDays);
  if (stock) SetStock(stock);
  CreateDefaultPanes(paneCount >= 1 && paneCount <= 3 ? paneCount : 3);
  if (stock) {
    m_nPriceUnit = GetPriceUnitOfCode(&stock->m_code);
    ApplyValueFormats();
  }
  ChangePeriod(m_nPeriod);
}

CCutTechAnalysis::~CCutTechAnalysis() {
  // The data editor must not keep a chart that goes.
  if (HWND editor = KLineDataEditorWindow())
    ::SendMessage(editor, g_nMsgCompileData, 1, (LPARAM)static_cast<CKLineBarEditTarget*>(this));
  // The figures point at the bars and the data source: they go first.
  CCutBase::DeleteContents();
}

void CCutTechAnalysis::InitMembers() {
  SetDisplayName("[技术分析]");
  m_strPeriodName = "日线";
  m_pSource = std::make_unique<CQvDataSource>();
  m_pIndicatorSave = std::make_unique<AllindicatorSave>();
  m_pStatistics = std::make_unique<KLineStatistics>();
}

int CCutTechAnalysis::ApplyCombinationText(LPCSTR text) {
  KLineCombination panes;
  if (!ParseCombinationText(text, panes)) {
    WriteErrorReport("DrawBaseLib", "CutTechAnalysis", __LINE__, "指标组合损坏，使用缺省组合");
    return 0;
  }
  return ApplyCombination(0, &panes);
}

void CCutTechAnalysis::CreateDefaultPanes(int paneCount) {
  const WORD market = m_pStock ? m_pStock->m_code.wMarketType : 0;
  m_pMainFigure = AddFigure("KLINE", FIGURE_MAIN, TRUE);
  if (m_byHostMode == 1) return;
  if ((market & 0xF000) != 0x8000 && paneCount > 1) AddFigure("VOL", FIGURE_VOL, TRUE);
  if (paneCount > 2) {
    CDrawTechKLine* macd = AddFigure((market & 0xF000) == 0x4000 ? "OPI" : "MACD", FIGURE_MACD, TRUE);
    macd->SetSelected(1);
  }
  // The moving averages are drawn over the bars, on their scale.
  CDrawTechKLine* ma = AddFigure("MA", 0, FALSE);
  ma->SetScaleLead(m_pMainFigure);
  ma->m_bNoAxes = 1;
}

CDrawTechKLine* CCutTechAnalysis::AddFigure(LPCSTR name, int id, BOOL ownPane) {
  RECT empty{0, 0, 0, 0};
  const int level = m_nZoomLevel >= 0 ? m_nZoomLevel : m_pMainFigure ? m_pMainFigure->GetZoomLevel() : kOpeningZoomLevel;
  auto* figure = new CDrawTechKLine(&empty, name, level);
  // Every figure gets an id of its own; the page's fixed ids name the default figures.
  figure->SetFigureId(id ? id : m_nNextFigureId++);
  figure->SetHost(m_pHost);
  figure->SetDataSource(m_pSource.get());
  figure->SetPeriod(m_nPeriod);
  figure->SetWideBars(m_byHostMode == 1);
  CCutBase::AddFigure(figure);
  if (ownPane || m_panes.empty()) {
    if (!m_panes.empty()) {
      SplitterCreate create{RECT{0, 0, 0, 0}, m_pHost, this};
      AddBar(new CFigureSplitter(create));
    }
    m_panes.push_back({figure});
  } else {
    m_panes.front().push_back(figure);
  }
  if (ownPane) m_pAxisFigure = figure;
  if (m_pHost) m_pHost->AddPane(figure);
  RebuildGroups();
  if (!m_shownBars.empty()) {
    figure->SetKLineData(AsRecords(m_shownBars.data()), (int)m_shownBars.size(), 0);
  }
  return figure;
}

void CCutTechAnalysis::ApplyValueFormats() {
  // The main chart's title names the stock.
  if (m_pMainFigure && m_pMainFigure->GetTechObj() && m_pStock)
    m_pMainFigure->GetTechObj()->m_Label.displayName = m_pStock->GetName();
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* figure = dynamic_cast<CDrawTechKLine*>(m_figures[i]);
    if (!figure) continue;
    CTechAnalysisObj* object = figure->GetTechObj();
    if (object && object->m_Label.name.CompareNoCase("VOL") == 0)
      figure->SetValueFormat(m_nVolumeUnit, 0, FALSE);
    else if (object && object->IsMainChart())
      figure->SetValueFormat(m_nPriceUnit, m_nDecimals, TRUE);
    else
      figure->SetValueFormat(1, 2, FALSE);
    // Curves drawn over the bars are in money; the bars in price units.
    if (figure->GetScaleLead() && figure->GetScaleLead() != figure) figure->SetValueScale(m_nPriceUnit);
  }
}

// ---- stock, period, bars

int CCutTechAnalysis::SetStockRecord(CStockInfo* stock) {
  if (!stock) return 0;
  if (m_pStock && memcmp(m_pStock, stock, 26) == 0) return (int)m_shownBars.size();
  // A stock overlaid here is not drawn over itself: it is set aside while it is the main stock and
  // overlaid again over the next one.
  std::unique_ptr<CStockInfo> returning = std::move(m_pPendingOverlay);
  for (const auto& o : m_overlays) {
    if (memcmp(&o->code, &stock->m_code, sizeof(CodeInfo)) != 0) continue;
    CStockInfo* known = FindStockByCode(&stock->m_code, FALSE);
    m_pPendingOverlay = std::make_unique<CStockInfo>();
    m_pPendingOverlay->CopyFrom(known ? known : stock);
    const int id = o->figure ? (int)o->figure->GetId() : 0;
    if (id) DeleteFigure(id, 0);
    break;
  }
  m_predictedBars.clear();
  SetStock(stock);
  m_nPriceUnit = GetPriceUnitOfCode(&stock->m_code);
  m_nCursorBar = -1;
  // The marks belong to the stock: its information list comes again.
  m_bInfoListReceived = FALSE;
  m_infoMarks.clear();
  m_infoList.clear();
  m_indexDates.clear();
  m_memos.clear();
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) f->SetCursorBar(-1);
  if (!KeyHeld(VK_SHIFT)) m_nZoomLevel = -1;
  ApplyValueFormats();
  // The net-value figure has something to draw only for bonds and funds.
  if (CDrawTechKLine* net = FindFigureById(FIGURE_NET)) net->SetShown(IsBondKindStock(stock->m_code.wMarketType), nullptr);
  const int shown = ReloadBars();
  // Without bars yet nothing can be overlaid: the stock waits for the next change.
  if (returning && AddOverlayStock(returning.get(), nullptr, TRUE) != 0 && m_shownBars.empty() && !m_pPendingOverlay)
    m_pPendingOverlay = std::move(returning);
  return shown;
}

int CCutTechAnalysis::ChangePeriod(int period) {
  m_predictedBars.clear();
  m_nPeriod = period >= 1 && period <= 10 ? period : KPERIOD_DAY;
  m_nMultiKind = 0;
  if (m_nPeriod == KPERIOD_MULTI) {
    // The profile chooses days, minutes or seconds and how many of each bar holds.
    const CString ini = GetProfileIniPath();
    const int kind = (int)::GetPrivateProfileInt("多日线天数", "多周期类型", 0, ini);
    m_nMultiKind = kind == 1 || kind == 2 ? kind : 0;
    const char* key = m_nMultiKind == 2 ? "多秒钟" : m_nMultiKind == 1 ? "多分钟" : "多日线天数";
    const int fallback = m_nMultiKind ? 3 : 10;
    const int count = (int)::GetPrivateProfileInt("多日线天数", key, fallback, ini);
    m_nMultiDays = count >= 1 && count <= 1000 ? count : fallback;
  }
  m_strPeriodName = KLinePeriodName(period, m_nMultiDays);
  if (m_nMultiKind) m_strPeriodName.Format(m_nMultiKind == 2 ? "%d秒" : "%d分", m_nMultiDays);
  m_nVolumeUnit = 1;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) f->SetPeriod(m_nPeriod);
  return ReloadBars();
}

int CCutTechAnalysis::GetMainLineCommand() {
  const int kind = m_pMainFigure && m_pMainFigure->GetTechObj() ? m_pMainFigure->GetTechObj()->GetKind() : 0;
  return kind > 0 ? kind : 0;
}

int CCutTechAnalysis::GetMaGroupIndex() {
  if (m_panes.empty()) return -1;
  for (CDrawTechKLine* figure : m_panes[0]) {
    CTechAnalysisObj* object = figure ? figure->GetTechObj() : nullptr;
    if (!object) continue;
    CString name = object->m_Label.name;
    name.MakeUpper();
    if (name == "MA") return 0;
    if (name.GetLength() == 3 && name.Left(2) == "MA" && name[2] >= '1' && name[2] <= '9') return name[2] - '0';
  }
  return -1;
}

int CCutTechAnalysis::StepPeriod(int step) {
  const int period = step > 0 ? NextKLinePeriod(m_nPeriod) : PreviousKLinePeriod(m_nPeriod);
  if (step == 0 || period == m_nPeriod) return 0;
  ChangePeriod(period);
  return 1;
}

int CCutTechAnalysis::DropLocalData() {
  if (!m_pStock || m_baseBars.empty()) return 0;
  DeleteBaseBarsFile(m_pStock->m_code, m_nPeriod, m_nMultiKind);
  // Nothing is left locally: the bars come again with the page's next request.
  ReloadBars();
  return 1;
}

int CCutTechAnalysis::ReloadBars() {
  m_baseBars.clear();
  ++m_nBarGeneration;
  m_bRequested = FALSE;
  // Another stock or period: paging, the live bar and the marks start over.
  m_nStartPos = 0;
  m_bPagePending = FALSE;
  m_live = LiveBarState{};
  m_zoomStack.clear();
  if (m_pStock) LoadBaseBars(m_pStock->m_code, m_nPeriod, m_baseBars, m_nMultiKind);
  // The live bar counts its intervals over the stock type's trading sessions.
  if (m_pStock) {
    int count = 0;
    const TradingSession* sessions = GetTradingSessions(m_pStock->m_code.wMarketType, &count);
    for (int i = 0; sessions && i < count && i < 11; ++i) {
      if (sessions[i].nOpen < 0 || sessions[i].nClose <= sessions[i].nOpen || sessions[i].nClose > 24 * 60) break;
      m_live.sessions.open[i] = sessions[i].nOpen;
      m_live.sessions.close[i] = sessions[i].nClose;
      m_live.sessions.count = i + 1;
    }
  }
  m_live.multiKind = m_nPeriod == KPERIOD_MULTI ? m_nMultiKind : 0;
  m_live.multiLength = m_nMultiDays;
  m_tLastBar = 0;
  UpdateLastBarTime();
  // The stock's memos mark their days (read again with each stock: the memo book may have changed).
  if (m_pStock) LoadMemoMarks();
  // The user's lines of the stock come back on the main figure.
  if (m_pMainFigure && m_pStock) {
    m_pMainFigure->GetDrawnLines().DestroyAll();
    m_pMainFigure->GetDrawnLines().SaveOrLoadDrawLines(m_pStock, FALSE);
  }
  return RebuildShownBars();
}

int CCutTechAnalysis::RebuildShownBars() {
  m_shownBars.clear();
  if (m_pStock) BuildPeriodBars(m_pStock->m_code, m_nPeriod, m_nMultiDays, m_nExRights, m_baseBars, m_shownBars, m_nMultiKind);
  if (m_nBarMode == KLINE_BARS_TREND) MergeTrendBars(m_shownBars);
  if (m_bInverseRate) InvertRates(m_shownBars, m_nPriceUnit);
  ApplyPredictedBars();
  // A condition selection may have run since: its hints are read with the bars.
  LoadSelectionHints();
  MarkBars();
  HandOverShownBars();
  // A passive page shows its indicator's series in place of the bars.
  if (m_byHostMode == 1 && RebuildFinanceSeries()) return (int)m_shownBars.size();
  return (int)m_shownBars.size();
}

void CCutTechAnalysis::HandOverShownBars() {
  const int count = (int)m_shownBars.size();
  const BOOL days = m_nPeriod >= KPERIOD_DAY && m_nPeriod <= KPERIOD_MULTI;
  // The bars come adjusted already: the source loads no ex-rights of its own.
  m_pSource->SetFlags((m_pSource->GetFlags() & ~0x60003) | 0x90000 | (days ? SOURCE_HAS_DATES : SOURCE_HAS_TIMES));
  m_pSource->SetData(AsRecords(GetBars()), count, m_nVolumeUnit, 1, 0, m_nPriceUnit, m_nDecimals, 0, FALSE);
  if (m_nCursorBar >= count) m_nCursorBar = -1;
  FeedFigures();
  FeedOverlays();
  FitBarsToWidth();
}

void InvertRates(std::vector<BarWords>& bars, int unit) {
  // A rate r of the stock's unit becomes 1 / r of the same unit; the highest rate gives the lowest,
  // so high and low change places.
  const double square = (double)unit * unit;
  auto invert = [square](int price) {
    return price > 0 && price != 0x7FFFFFFF ? (int)std::min(square / price, 2147483646.0) : price;
  };
  for (BarWords& b : bars) {
    const int high = b.v[2], low = b.v[3];
    b.v[1] = invert(b.v[1]);
    b.v[2] = invert(low);
    b.v[3] = invert(high);
    b.v[4] = invert(b.v[4]);
  }
}

void CCutTechAnalysis::FeedFigures() {
  const int count = (int)m_shownBars.size();
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* figure = dynamic_cast<CDrawTechKLine*>(m_figures[i]);
    if (!figure) continue;
    if (count == 0) {
      figure->SetBarCount(0);
      continue;
    }
    if (!IsOverlayFigure(figure)) figure->SetKLineData(AsRecords(m_shownBars.data()), count, 0x0A01);
  }
}

// ---- the data road

BYTE* CCutTechAnalysis::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR, INT_PTR,
                                     CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  if (m_byHostMode == 1) return nullptr;
  const CodeInfo* target = code && code->wMarketType ? code : (m_pStock ? &m_pStock->m_code : nullptr);
  if (!target) return nullptr;
  int want, skip;
  const BOOL paging = m_bPagePending && m_nStartPos > 0;
  if (paging) {
    // Older bars: the count asked for the scroll back, before the bars already received.
    want = m_nRequestCount, skip = m_nStartPos;
  } else {
    if (m_nStartPos < 0) m_nStartPos = 0;
    m_bPagePending = FALSE;
    // Enough bars for the shown ones and the longest indicator warm-up.
    want = m_pMainFigure ? m_pMainFigure->GetExtraBars() : 0;
    if (want < 30) want = 80;
    skip = 0;
    m_nRequestCount = want;
  }
  const DWORD requester = GetRequesterId(this);
  RouteAnswersTo(requester, this);
  TakePushedAnswers(this);
  const std::vector<BYTE> bytes = MakeKLineRequest(*target, m_nPeriod, want, skip, (BYTE)serial, requester, m_nMultiKind, m_nMultiDays);
  if (bytes.empty()) return nullptr;
  BYTE* request = new BYTE[bytes.size()];
  memcpy(request, bytes.data(), bytes.size());
  if (packets && lengths) {
    packets->Add(request);
    lengths->Add((SHORT)bytes.size());
    // The stock's real-time quote: its answer and the pushes that follow it move the live last bar.
    if (!paging && m_pStock && target == &m_pStock->m_code) {
      CPtrArray stocks;
      stocks.Add(m_pStock);
      SHORT quoteLength = 0;
      if (BYTE* quote = BuildRealtimeRequest(&stocks, serial, &quoteLength, requester, nullptr)) {
        packets->Add(quote);
        lengths->Add(quoteLength);
      }
    }
    // Day charts ask once per stock for its after-hours information list (the marks on the bars).
    if (m_nPeriod == KPERIOD_DAY && !m_bInfoListReceived && m_pHost && m_pStock) {
      CStockInfo* stock = m_pStock;
      m_pHost->MakeInfoRequest(&stock, 0, serial, 105, packets, lengths);
    }
    // Overlays: the first request covers every bar the main stock paged in.
    for (const auto& o : m_overlays) {
      const int overlayWant = std::min(32000, o->firstSent ? want : want + std::max(0, m_nStartPos));
      const std::vector<BYTE> more =
          MakeKLineRequest(o->code, m_nPeriod, overlayWant, o->firstSent ? skip : 0, (BYTE)serial, GetRequesterId(this),
                           m_nMultiKind, m_nMultiDays);
      if (more.empty()) continue;
      o->firstSent = TRUE;
      BYTE* extra = new BYTE[more.size()];
      memcpy(extra, more.data(), more.size());
      packets->Add(extra);
      lengths->Add((SHORT)more.size());
    }
  }
  if (length) *length = (SHORT)bytes.size();
  m_bRequested = TRUE;
  return request;
}

// ---- layout

int CCutTechAnalysis::RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) {
  if (!rect) return 0;
  if (host) m_pHost = host;
  m_rcArea = *rect;
  if (CCutBase::RecalcLayout(rect, host, keep)) return 1;
  const int n = (int)m_panes.size();
  if (n == 0) return 1;
  const int height = rect->bottom - rect->top;
  std::vector<RECT> areas;
  if (n == 1) {
    areas.push_back(*rect);
  } else if (n == 2) {
    const int firstBottom = rect->top + height / 8 * 5;
    areas.push_back(RECT{rect->left, rect->top, rect->right, firstBottom});
    areas.push_back(RECT{rect->left, firstBottom + 1, rect->right, rect->bottom});
  } else {
    const int unit = n == 3 ? height / 9 : height / (n + 4);
    int top = rect->top;
    int bottom = top + (n == 3 ? 6 : 5) * unit;
    areas.push_back(RECT{rect->left, top, rect->right, bottom});
    for (int i = 1; i < n - 1; ++i) {
      top = bottom + 1;
      bottom = top + (n == 3 ? unit + unit / 4 : unit);
      areas.push_back(RECT{rect->left, top, rect->right, bottom});
    }
    areas.push_back(RECT{rect->left, bottom + 1, rect->right, rect->bottom});
  }
  if (n > 1 && (rect->bottom == 0 || rect->left == 0)) {
    // The pane borders the user last left, scaled to the new height. The reference height is the
    // saved text's own: a text of zeros (or a damaged one) scales nothing.
    std::vector<RECT> saved;
    if (ParseAreaText(ReadProfileAreaText(), saved) == n) {
      const long long reference = saved.back().bottom;
      std::vector<RECT> scaled = areas;
      BOOL sound = reference > 0;
      for (int i = 0; sound && i + 1 < n; ++i) {
        const long long border = rect->top + (long long)saved[i].bottom * height / reference;
        sound = border > scaled[i].top + 10 && border < rect->bottom - 10 * (n - 1 - i);
        if (!sound) break;
        scaled[i].bottom = (LONG)border;
        scaled[i + 1].top = (LONG)border + 1;
      }
      if (sound) areas = scaled;
    }
  }
  // The bottom pane carries the time axis.
  for (int i = 0; i < n; ++i) {
    for (size_t k = 0; k < m_panes[i].size(); ++k) m_panes[i][k]->SetTitleAfter(k > 0 ? m_panes[i][k - 1] : nullptr);
    for (CDrawTechKLine* f : m_panes[i]) f->PlaceWithTimeAxis(areas[i], i == n - 1);
  }
  for (int i = 0; i + 1 < n && i < CCutBase::GetBarCount(); ++i) {
    auto* bar = dynamic_cast<CFigureSplitterBase*>(CCutBase::GetBar(i));
    if (!bar) continue;
    bar->Reset();
    for (CDrawTechKLine* f : m_panes[i]) bar->AddFirst(f->GetId());
    for (CDrawTechKLine* f : m_panes[i + 1]) bar->AddSecond(f->GetId());
    RECT r{rect->left, areas[i].bottom - 2, rect->right, areas[i].bottom + 3};
    bar->CQvDrawObj::MoveTo(&r, nullptr);
  }
  m_pMainFigure = m_panes.front().front();
  m_pAxisFigure = m_panes.back().back();
  FitBarsToWidth();
  m_rcPrev = m_rcArea;
  return 1;
}

int CCutTechAnalysis::ShownZoomLevel() const {
  if (!m_pMainFigure) return -1;
  const int level = m_pMainFigure->GetZoomLevel();
  if (level != 0) return level;
  // Bars fitted into the width step from the table's level of their width: wider is in, narrower out.
  int near = 1;
  for (int l = 1; l < KLINE_ZOOM_LEVELS; ++l)
    if (ZoomBarWidth(l, m_byHostMode == 1) <= m_pMainFigure->GetBarWidth()) near = l;
  return near;
}

void CCutTechAnalysis::FitBarsToWidth() {
  // The user's own zoom stays; an opening page (and a new stock or period) fills its width.
  if (m_nZoomLevel >= 0 || !m_pMainFigure || m_byHostMode == 1) return;
  const int count = (int)m_shownBars.size();
  const RECT plot = m_pMainFigure->GetPlotRect();
  const int width = plot.right - plot.left - 2;
  if (count <= 0 || width <= 0) return;
  const int opening = (int)(width / ZoomBarWidth(kOpeningZoomLevel, FALSE) * 0.96);
  // Enough bars for the opening width; fewer are fitted into the width (level 0), but never
  // wider than the widest bars.
  int level = kOpeningZoomLevel;
  if (count < opening) level = width / count <= ZoomBarWidth(KLINE_ZOOM_LEVELS - 1, FALSE) ? 0 : KLINE_ZOOM_LEVELS - 1;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i]);
    if (!f || f->GetZoomLevel() == level) continue;
    f->SetZoomLevel(level);
    f->SetFirstBar(f->GetBarCount() - f->GetVisibleCount());
    f->SetCursorBar(m_nCursorBar);
  }
}

// ---- cursor and zoom

CQvMinuteFigure* CCutTechAnalysis::GetTopFigure() { return m_pMainFigure; }
CQvMinuteFigure* CCutTechAnalysis::GetBottomFigure() { return m_pAxisFigure; }
CQvMinuteFigure* CCutTechAnalysis::GetCurrentFigure() { return m_pTipFigure; }

void CCutTechAnalysis::MoveCursor(int bar, int y) {
  const int count = (int)m_shownBars.size();
  if (bar >= count) bar = count - 1;
  m_nCursorBar = bar;
  if (y >= 0) m_nCursorY = y;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) {
      f->SetCursorBar(bar);
      if (m_pMainFigure && f != m_pMainFigure) f->SetFirstBar(m_pMainFigure->GetFirstBar());
    }
  ShowCursorData();
}

int CCutTechAnalysis::HandleKey(UINT code, INT_PTR a, INT_PTR b) {
  switch (code) {
    case VK_PRIOR:
    case VK_NEXT: {
      CStockInfo* next = m_pHost && m_pStock ? m_pHost->StepStock(m_pStock, code == VK_NEXT) : nullptr;
      if (next) SetStockRecord(next);  // a passive page rebuilds its series with the bars
      return 1;
    }
    case VK_LEFT:
      RequestOlderBars();
      return 1;
    case VK_UP:
      if (m_nZoomLevel < 0) m_nZoomLevel = ShownZoomLevel();
      ChangeZoom(+1);
      return 1;
    case VK_DOWN:
      if (m_nZoomLevel < 0) m_nZoomLevel = ShownZoomLevel();
      // Zooming out past the oldest bar asks for older ones.
      if (ChangeZoom(-1) && m_pMainFigure && m_pMainFigure->GetFirstBar() == 0) RequestOlderBars();
      return 1;
    case VK_F8: {
      const int period = (a == b && b != 0) ? (int)b : NextKLinePeriod(m_nPeriod);
      ChangePeriod(period);
      return 1;
    }
    case VK_F7:
      ChangePeriod(PreviousKLinePeriod(m_nPeriod));
      return 1;
    case 1024: {
      // A zoom record from a figure: kinds 3 and 4 widen or narrow, 5 forgets the zoom history.
      const auto* record = reinterpret_cast<const KLineZoomRecord*>(a);
      if (!record) return 1;
      if (record->kind == 3 || record->kind == 4) ApplyZoomRecord(record->kind, record->count, record->value);
      if (record->kind == 5) ClearZoomStack();
      return 1;
    }
    case 1025: {
      // A selection zoom: the view before it goes on the history, Esc brings it back.
      const auto* record = reinterpret_cast<const KLineZoomRecord*>(a);
      if (!record || (record->kind != 1 && record->kind != 2)) return 1;
      if (m_pMainFigure)
        m_zoomStack.push_back(KLineZoomState{m_pMainFigure->GetFirstBar(),
                                             m_nZoomLevel >= 0 ? m_nZoomLevel : m_pMainFigure->GetZoomLevel(),
                                             m_pMainFigure->GetBarWidth()});
      ApplyZoomRecord(record->kind, record->count, record->value);
      return 1;
    }
    case 1026:
      if (a == b && b != 0) SetFigureCount((int)b);
      return 1;
    default:
      return 0;
  }
}

int CCutTechAnalysis::OnKeyInput(UINT key, UINT repeat, UINT flags) {
  return OnKeyDown(key, repeat, flags, m_pHost) ? 1 : HandleKey(key, 0, 0);
}

int CCutTechAnalysis::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  if (m_pTipFigure && m_pTipFigure->OnKeyDown(key, repeat, flags, host)) return 1;
  if (key == VK_ESCAPE && m_nDragId) {
    // Esc cancels a figure drag: the figure stays where it was.
    EndFigureDrag(m_dragStart.x, m_dragStart.y, TRUE);
    return 1;
  }
  CDrawTechKLine* main = m_pMainFigure;
  if (!main) return 0;
  const int count = (int)m_shownBars.size();
  const int firstBefore = main->GetFirstBar();
  const int visibleEnd = std::min(count, main->GetFirstBar() + main->GetVisibleCount());
  int result = 1;
  switch (key) {
    case VK_ESCAPE:
      GetPublicData()->RemoveSwitches(0x200, 0);
      if (!m_zoomStack.empty()) {
        ChangeZoom(-1);
      } else if (m_nCursorBar >= 0 || m_bCrossHair) {
        m_bCrossHair = FALSE;
        MoveCursor(-1, -1);
      } else {
        result = 0;
      }
      break;
    case VK_END:
      if (m_nCursorBar >= 0)
        MoveCursor(KeyHeld(VK_SHIFT) ? count - 1 : visibleEnd - 1, -1);
      else
        result = 0;
      break;
    case VK_HOME:
      if (m_nCursorBar >= 0)
        MoveCursor(KeyHeld(VK_SHIFT) ? 0 : main->GetFirstBar(), -1);
      else
        result = 0;
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      if (count == 0) return 0;
      if (m_nCursorBar < 0 || !m_bCrossHair) {
        m_bCrossHair = TRUE;
        GetPublicData()->AddSwitches(0x200, 0);
        MoveCursor(visibleEnd - 1, -1);
        break;
      }
      const int step = KeyHeld(VK_CONTROL) ? std::max(1, main->GetVisibleCount() / 4) : 1;
      if (key == VK_LEFT) {
        if (m_nCursorBar == 0) {
          // At the oldest bar: older ones are asked for.
          RequestOlderBars();
          return 0;
        }
        MoveCursor(std::max(0, m_nCursorBar - step), -1);
      } else {
        MoveCursor(std::min(count - 1, m_nCursorBar + step), -1);
      }
      break;
    }
    case VK_RETURN:
      return OnEnterKey();
    case VK_MULTIPLY:
    case VK_OEM_PERIOD:
      CycleIndicator(1);
      break;
    case VK_DIVIDE:
    case VK_OEM_2:
      CycleIndicator(-1);
      break;
    case VK_DELETE: {
      if (!m_overlays.empty()) RemoveFiguresOfOtherStocks();
      std::vector<int> ids;
      for (const auto& pane : m_panes)
        for (CDrawTechKLine* f : pane)
          if (f->GetTechObj() && (f->GetTechObj()->m_nType & 0x0E) && f != main) ids.push_back((int)f->GetId());
      for (int id : ids) DeleteFigure(id, 0);
      DeleteFigure(-2, 0);
      break;
    }
    default:
      return 0;
  }
  if (key >= VK_END && key <= VK_DOWN && m_nCursorBar >= 0 && m_nCursorBar < count) {
    // The horizontal line goes to the close of the cursor's bar.
    m_nCursorY = main->ValueToY(m_shownBars[m_nCursorBar].v[4]);
    FillTip(main, m_nCursorBar, m_nCursorY);
  }
  if (main->GetFirstBar() != firstBefore) m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->OnChildMoved(this);
  return result;
}

int CCutTechAnalysis::OnEnterKey() {
  const int count = (int)m_shownBars.size();
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (KeyHeld(VK_SHIFT)) {
    if (window) ::SendMessage(window, WM_COMMAND, 29875, 0);
    return 1;
  }
  if (KeyHeld(VK_CONTROL)) {
    const KLineInfoMark* mark = GetBarInfoMark(m_nCursorBar);
    if (!mark || mark->titles.empty()) return 0;
    OpenInfoItem(*mark);
    return 2;
  }
  StockScope* scope = GetCurrentStockScope();
  CString text = scope ? scope->GetDisplayName() : CString();
  text.Trim();
  if (!text.IsEmpty()) {
    // Typed text names an indicator first, a stock second; what it named is done, the entry goes.
    int result = 0;
    CTechAnalysisObj* kind = CreateTechObj(text, TRUE);
    const BOOL mainChart = kind && kind->IsMainChart();
    delete kind;
    if (mainChart) {
      // A main-chart kind's name ("CLOSE", "BAR" ...) switches the bars' kind.
      result = SetMainChartKind(text);
    } else if (CExpression* formula = FindIndicatorFormula(text, FORMULA_KIND_TECH)) {
      // Formulas drawn over the bars join the main figure; the others replace the selected one's.
      const BOOL overBars = formula->HasStyle(8);
      result = ApplyIndicator(formula->GetName(), overBars ? m_pMainFigure : nullptr, overBars);
    } else {
      // By code, then by pinyin key, then by name.
      CStockInfo* stock = FindStockByTextAnyMarket(text, 1);
      if (!stock) stock = FindStockByTextAnyMarket(text, 4);
      if (!stock) stock = FindStockByTextAnyMarket(text, 2);
      if (stock && (!m_pStock || !IsSameCode(&stock->m_code, &m_pStock->m_code))) {
        SetStockRecord(stock);
        result = 1;
      }
    }
    scope->Clear();
    return result;
  }
  // Day charts: the cursor's day opens its intraday chart; the last bar is today's own.
  if (m_nPeriod < KPERIOD_DAY || m_nPeriod > KPERIOD_MULTI || count == 0) return 0;
  if (m_nCursorBar >= 0 && m_nCursorBar < count - 1) {
    m_nHistoryDate = m_shownBars[m_nCursorBar].v[0];
    // The chart host opens pages on its window's commands; the history chart is 40003.
    if (window) ::SendMessage(window, WM_COMMAND, 40003, (LPARAM)m_nHistoryDate);
    // The host opens the history window on that day with the cursor's offset.
    if (m_pHost && m_pStock) {
      OpenWindowParam record{};
      int step = m_nCursorBar - (count - 1);
      record.nCommand = FIGURE_ACTION_HISTORY;
      record.nDate = m_nHistoryDate;
      record.pStep = &step;
      record.pStock = m_pStock;
      RunFigureAction(m_pHost, FIGURE_ACTION_HISTORY, &record);
    }
    return 40003;
  }
  return -40003;
}

CDrawTechKLine* CCutTechAnalysis::FigureAt(int x, int y) const {
  for (const auto& pane : m_panes) {
    CDrawTechKLine* f = pane.front();
    RECT r;
    f->GetArea(&r);
    if (f->IsShown() && ::PtInRect(&r, POINT{x, y})) return f;
  }
  return nullptr;
}

int CCutTechAnalysis::RouteToDrawnLines(UINT message, UINT flags, int x, int y) {
  if (message == WM_LBUTTONDOWN) {
    m_pLineFigure = nullptr;
    CDrawTechKLine* figure = FigureAt(x, y);
    const RECT plot = figure ? figure->GetPlotRect() : RECT{};
    if (!figure || !::PtInRect(&plot, POINT{x, y})) return 0;
    if (figure->HitTestHandle(x, y, m_pHost, 1, 0) != DRAWN_LINES_TOOK_EVENT) return 0;
    m_pLineFigure = figure;
    if (m_pDragPicture) m_pDragPicture->Drop();
    figure->GetDrawnLines().SetLeftOut(figure->GetDrawnLines().GetSelected());
    // The whole figure once, for the picture; then each move only where the line was and is.
    figure->RepaintFigure();
    return 1;
  }
  if (message == WM_RBUTTONUP) {
    CDrawTechKLine* figure = FigureAt(x, y);
    if (!figure || !figure->GetDrawnLines().IsPointOnSelectedLine(x, y)) return 0;
    ShowFigureMenu(DRAWN_LINE_MENU);
    return 1;
  }
  if (!m_pLineFigure) return 0;
  if (message == WM_MOUSEMOVE && (flags & MK_LBUTTON)) {
    m_pLineFigure->MoveHandle(DRAWN_LINES_TOOK_EVENT, x, y, m_pHost, 0);
    return 1;
  }
  ::ClipCursor(nullptr);
  if (m_pHost) m_pHost->SetDrawTool(0);
  if (m_pLineFigure == m_pMainFigure) m_pMainFigure->GetDrawnLines().SaveOrLoadDrawLines(m_pStock, TRUE);
  EndLineDrag();
  m_pLineFigure = nullptr;
  return message == WM_LBUTTONUP;
}

int CCutTechAnalysis::OnLButtonDown(UINT flags, int x, int y, CWnd*) {
  if (RouteToDrawnLines(WM_LBUTTONDOWN, flags, x, y)) return 1;
  CDrawTechKLine* figure = FigureAt(x, y);
  if (!figure) return 0;
  m_pTipFigure = figure;
  const RECT plot = figure->GetPlotRect();
  // A press on a figure's title starts dragging it to another place.
  if (y < plot.top && figure != m_pMainFigure) {
    BeginFigureDrag((int)figure->GetId(), x, y);
    return 1;
  }
  // A press on the value axis drags the figure's scale.
  if (figure->IsOnValueAxis(x, y)) {
    m_pScaleFigure = figure;
    m_ptPress = POINT{x, y};
    figure->BeginScaleDrag();
    return 1;
  }
  const int bar = figure->HitTestBar(x);
  if (bar < 0) return 0;
  // A press that moves on pans the bars (see OnMouseMove).
  m_ptPress = POINT{x, y};
  m_nPressFirst = m_pMainFigure ? m_pMainFigure->GetFirstBar() : 0;
  m_bPanning = FALSE;
  // An information mine in the top strip of the main figure opens its item, no cross-hair.
  if (figure == m_pMainFigure && y >= plot.top && y < plot.top + 17) {
    const KLineInfoMark* mark = GetBarInfoMark(bar);
    if (mark && !mark->titles.empty()) {
      OpenInfoItem(*mark);
      return 1;
    }
  }
  if (m_bCrossHair) {
    m_bCrossHair = FALSE;
    GetPublicData()->RemoveSwitches(0x200, 0);
    // Every figure keeps the pressed bar as its cursor bar.
    MoveCursor(-1, -1);
    for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
      if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) f->SetCursorBar(bar);
  } else {
    m_bCrossHair = TRUE;
    GetPublicData()->AddSwitches(0x200, 0);
    MoveCursor(bar, y);
    FillTip(figure, bar, y);
  }
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

int CCutTechAnalysis::OnLButtonUp(UINT flags, int x, int y, CWnd*) {
  if (RouteToDrawnLines(WM_LBUTTONUP, flags, x, y)) return 1;
  const BOOL dragged = m_bPanning || m_pScaleFigure;
  m_ptPress = POINT{-1, -1};
  m_bPanning = FALSE;
  m_pScaleFigure = nullptr;
  if (m_nDragId) return EndFigureDrag(x, y, FALSE);
  return dragged ? 1 : 0;
}

int CCutTechAnalysis::PanBars(int x) {
  if (!m_pMainFigure || m_pMainFigure->GetBarWidth() <= 0) return 0;
  if (!m_bPanning) {
    if (std::abs(x - m_ptPress.x) < kPanSlop) return 0;
    // A drag, not a click: the press's cross-hair goes, the bars follow the mouse.
    m_bPanning = TRUE;
    m_bCrossHair = FALSE;
    GetPublicData()->RemoveSwitches(0x200, 0);
    MoveCursor(-1, -1);
  }
  const int bars = (int)std::lround((m_ptPress.x - x) / m_pMainFigure->GetBarWidth());
  const int first = m_nPressFirst + bars;
  int changed = 0;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) changed |= f->SetFirstBar(first);
  // Dragged past the oldest bar: older ones are asked for.
  if (first < 0) RequestOlderBars();
  if (changed) {
    m_rcPrev = m_rcArea;
    if (m_pHost) m_pHost->OnChildMoved(this);
  }
  return 1;
}

int CCutTechAnalysis::OnRButtonDown(UINT, int x, int y, CWnd*, INT_PTR) {
  m_pHotFigure = FigureAt(x, y);
  m_selection = KLineZoomRecord{};
  m_nSelectStartX = -1;
  if (!m_pHotFigure) return 0;
  const RECT plot = m_pHotFigure->GetPlotRect();
  if (::PtInRect(&plot, POINT{x, y})) m_nSelectStartX = x;
  return 0;
}

int CCutTechAnalysis::OnRButtonUp(UINT flags, int x, int y, CWnd*, INT_PTR) {
  if (RouteToDrawnLines(WM_RBUTTONUP, flags, x, y)) return 1;
  // The value axis has its menu of axis kinds.
  if (CDrawTechKLine* figure = FigureAt(x, y); figure && m_byHostMode != 1 && figure->IsOnValueAxis(x, y)) {
    m_nSelectStartX = -1;
    m_pHotFigure = figure;
    ShowFigureMenu(IDR_KLINE_AXIS_MENU);
    return 1;
  }
  const int start = m_nSelectStartX;
  m_nSelectStartX = -1;
  KLineZoomRecord r;
  if (start >= 0 && m_pHotFigure && x != start && m_pHotFigure->MakeSelectionZoom(start, x, &r.kind, &r.count, &r.value)) {
    m_selection = r;
    ShowFigureMenu(IDR_KLINE_RANGE_MENU);
    return 1;
  }
  const int own = GetFigureMenuIdAt(x, y);
  if (own < 0) return 0;
  // The figure of the title takes the menu's commands.
  if (CDrawTechKLine* titled = TitleFigureAt(x, y)) m_pHotFigure = titled;
  ShowFigureMenu(own);
  return 1;
}

int CCutTechAnalysis::OnMouseMove(UINT flags, int x, int y, CWnd*) {
  if (RouteToDrawnLines(WM_MOUSEMOVE, flags, x, y)) return 1;
  if (m_nDragId) {
    TrackFigureDrag(x, y);
    return 1;
  }
  if (!(flags & MK_LBUTTON)) {
    m_ptPress = POINT{-1, -1};
    m_pScaleFigure = nullptr;
    m_bPanning = FALSE;
  }
  if (m_pScaleFigure) {
    m_pScaleFigure->DragScale(y - m_ptPress.y);
    m_rcPrev = m_rcArea;
    if (m_pHost) m_pHost->OnChildMoved(this);
    return 1;
  }
  if (m_ptPress.x >= 0 && PanBars(x)) return 1;
  if (!m_bCrossHair) {
    // Hovering: over a mark of the bars its tip shows in the floating data tip; elsewhere the
    // smart tip of the indicator under the mouse.
    CDrawTechKLine* figure = FigureAt(x, y);
    if (figure && figure == m_pMainFigure) {
      const int bar = figure->HitTestBar(x);
      CString title, text;
      if (bar >= 0 && figure->GetMarkTip(bar, x, y, title, text) && !text.IsEmpty()) {
        m_titleTip.title = title;
        m_titleTip.text = text;
        m_bMarkTip = ShowPageTip();
        return 0;
      }
    }
    // Off the marks their tip goes.
    if (m_bMarkTip) {
      m_bMarkTip = FALSE;
      m_titleTip.title.Empty();
      m_titleTip.text.Empty();
      HideDataTip();
    }
    CExpression* formula = figure && figure->GetTechObj() ? figure->GetTechObj()->FindFormula() : nullptr;
    if (!formula) return 0;
    m_titleTip.title.Format("%s 智能提示", (LPCSTR)formula->GetName());
    m_titleTip.text.Format("%s", (LPCSTR)formula->GetNotes());
    return 0;
  }
  int bar = -1;
  CDrawTechKLine* figure = HitTestFigure(x, y, &bar);
  if (!figure || bar < 0) return 0;
  const int barBefore = m_nCursorBar, yBefore = m_nCursorY;
  MoveCursor(bar, y);
  FillTip(figure, bar, y);
  // The cross-hair runs through every pane and its tags sit on the axes: the whole page repaints,
  // as for the keys, or the panes the mouse is not over keep the old line.
  if ((m_nCursorBar != barBefore || m_nCursorY != yBefore) && m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

// ---- drawing

void CCutTechAnalysis::Draw(CDC* dc, const RECT*) {
  DrawCrossHairLines(dc);
  DrawTimeAxis(dc);
}

void CCutTechAnalysis::DrawAll(CDC* dc) {
  if (!dc) return;
  const BOOL picture = PaintsFromDragPicture(dc);
  if (!picture) {
    // Pane by pane, each pane's figures in order: titles follow one another.
    for (const auto& pane : m_panes)
      for (CDrawTechKLine* f : pane) f->Draw(dc, nullptr);
    Draw(dc, nullptr);
  }
  FinishDragPaint(dc, picture);
}

// ---- the picture under a dragged line

std::vector<double> CCutTechAnalysis::DragPictureState() const {
  // What moves the pixels under the line: the page's place, each figure's bars and scale.
  std::vector<double> state{(double)m_rcArea.left, (double)m_rcArea.top, (double)m_rcArea.right,
                            (double)m_rcArea.bottom, (double)m_bCrossHair};
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) {
      double low = 0, high = 0;
      f->GetShownRange(&low, &high);
      state.insert(state.end(), {(double)f->IsShown(), (double)f->GetFirstBar(), (double)f->GetVisibleCount(),
                                 (double)f->GetBarCount(), (double)f->GetCursorBar(), low, high});
    }
  return state;
}

BOOL CCutTechAnalysis::PaintsFromDragPicture(CDC* dc) {
  CDrawnLine* line = m_pLineFigure ? m_pLineFigure->GetDrawnLines().GetSelected() : nullptr;
  if (!line || !m_pDragPicture || !m_pDragPicture->Serves(dc, m_rcArea)) return FALSE;
  return DragPictureState() == m_dragState;
}

void CCutTechAnalysis::FinishDragPaint(CDC* dc, BOOL fromPicture) {
  CDrawnLine* line = m_pLineFigure ? m_pLineFigure->GetDrawnLines().GetSelected() : nullptr;
  if (!line || !dc) return;
  if (fromPicture) {
    m_pDragPicture->Restore(dc);
  } else if (!m_pDragPicture || !m_pDragPicture->IsKept() || DragPictureState() != m_dragState) {
    // A paint beyond a picture that still holds keeps that picture; a changed page is taken anew.
    if (!m_pDragPicture) m_pDragPicture = std::make_unique<CDragPicture>();
    m_pDragPicture->Keep(dc, CDragPicture::PaintedPart(dc, m_rcArea));
    m_dragState = DragPictureState();
  }
  m_pLineFigure->DrawOneLine(dc, line);
}

void CCutTechAnalysis::EndLineDrag() {
  if (m_pLineFigure) {
    m_pLineFigure->GetDrawnLines().SetLeftOut(nullptr);
    // The line goes back to its place among the others.
    m_pLineFigure->RepaintFigure();
  }
  if (m_pDragPicture) m_pDragPicture->Drop();
}

int CCutTechAnalysis::GetNextTimeLabel(int index, CString& text) const {
  const int count = (int)m_shownBars.size();
  if (index < 0 || index >= count) return -1;
  const KLineRecord* bars = AsRecords(m_shownBars.data());
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind) {
    // Minutes (year code) and seconds (MMDDHHMMSS) of the multi-period: their own time of day.
    const UINT divisor = m_nMultiKind == 2 ? 100u : 1u;
    auto timeOfDay = [&](int i) { return (UINT)bars[i].nTime / divisor % 10000u; };
    const UINT reference = index > 0 ? timeOfDay(index - 1) : 10000u;
    for (int i = index; i < count; ++i) {
      if (bars[i].nTime == 0 || timeOfDay(i) == reference) continue;
      text.Format("%02u:%02u", timeOfDay(i) / 100, timeOfDay(i) % 100);
      return i;
    }
    return -1;
  }
  const BOOL minutes = m_nPeriod < KPERIOD_DAY || m_nPeriod == KPERIOD_MIN180;
  int refYear = 1980, refMonth = 1, refTimeOfDay = 65;
  if (m_nPeriod == KPERIOD_DAY) {
    // A date of the calendar has its year and month in its digits; a day past its month's end and
    // dates out of the clock's range go through the clock as before. The axis asks this for
    // every bar shown.
    auto yearMonth = [&](int i, int& year, int& month) {
      const UINT packed = (UINT)bars[i].nTime % 100000000u;
      const UINT y = packed / 10000, m = packed / 100 % 100, d = packed % 100;
      if (y > 1970 && y <= 2037 && m >= 1 && m <= 12 && d >= 1 && (d <= 28 || (int)d <= DaysInMonth((int)y, (int)m))) {
        year = (int)y, month = (int)m;
        return true;
      }
      const CTime t = PackedDateToTime(packed);
      if (t.GetTime() <= 0) return false;
      year = t.GetYear(), month = t.GetMonth();
      return true;
    };
    if (index > 0 && !yearMonth(index - 1, refYear, refMonth)) {
      const CTime t = PackedDateToTime((UINT)bars[index - 1].nTime);
      refYear = t.GetYear(), refMonth = t.GetMonth();
    }
    for (int i = index; i < count; ++i) {
      int year, month;
      if (!yearMonth(i, year, month) || (month == refMonth && year == refYear)) continue;
      YearMonthLabel(text, year, month);
      return i;
    }
    return -1;
  }
  if (index > 0) {
    const CTime t = PackedDateToTime((UINT)bars[index - 1].nTime);
    refYear = t.GetYear(), refMonth = t.GetMonth();
    refTimeOfDay = t.GetHour() * 100 + t.GetMinute();
  }
  for (int i = index; i < count; ++i) {
    const CTime t = PackedDateToTime((UINT)bars[i].nTime);
    if (t.GetTime() <= 0) continue;
    if (m_nPeriod == KPERIOD_DAY) {
      if (t.GetMonth() == refMonth && t.GetYear() == refYear) continue;
      YearMonthLabel(text, t.GetYear(), t.GetMonth());
      return i;
    }
    if (!minutes) {
      if (t.GetYear() == refYear) continue;
      text.Format("%04d", t.GetYear());
      return i;
    }
    if (t.GetHour() * 100 + t.GetMinute() == refTimeOfDay) continue;
    text.Format("%02d:%02d", t.GetHour(), t.GetMinute());
    return i;
  }
  return -1;
}

int CCutTechAnalysis::GetNextPeriodStart(int index) const {
  const int count = (int)m_shownBars.size();
  if (index < 0 || index >= count) return -1;
  const BOOL minutes = m_nPeriod < KPERIOD_DAY || m_nPeriod == KPERIOD_MIN180 || (m_nPeriod == KPERIOD_MULTI && m_nMultiKind);
  if (!minutes) {
    CString text;
    return GetNextTimeLabel(index, text);
  }
  // Minute stamps carry the date above their last four digits (seconds: above the last six).
  const UINT divisor = m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2 ? 1000000u : 10000u;
  // The first bar begins nothing: the chart's edge marks it.
  const UINT reference = (UINT)m_shownBars[index > 0 ? index - 1 : 0].v[0] / divisor;
  for (int i = index; i < count; ++i) {
    const UINT stamp = (UINT)m_shownBars[i].v[0];
    if (stamp != 0 && stamp / divisor != reference) return i;
  }
  return -1;
}

void CCutTechAnalysis::DrawTimeAxis(CDC* dc) {
  CDrawTechKLine* axis = m_pAxisFigure;
  CDrawTechKLine* main = m_pMainFigure;
  if (!dc || !axis || !main || !axis->GetPainter()) return;
  CChartPainter* p = axis->GetPainter();
  RECT area;
  axis->GetArea(&area);
  const RECT plot = axis->GetPlotRect();
  const int stripTop = plot.bottom, stripBottom = area.bottom;
  CFont* font = LabelFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->SetTextColor(ColourOf(23, RGB(168, 0, 0)));
  ColorSetting* tick = PainterColor(22);
  CPen pen(tick && tick->penStyle >= 0 ? tick->penStyle : PS_SOLID, tick ? std::max(1, tick->penWidth) : 1,
           tick ? tick->color : RGB(128, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  const int step = std::max(1, (int)(dc->GetTextExtent("12345", 5).cx / std::max(0.01f, axis->GetBarWidth())));
  const int end = std::min(axis->GetBarCount(), axis->GetFirstBar() + axis->GetVisibleCount());
  const int rightLimit = plot.right;
  int previousX = -100000, previousWidth = 0;
  bool first = true;
  for (int bar = axis->GetFirstBar(); bar < end;) {
    CString text;
    const int at = GetNextTimeLabel(bar, text);
    if (at < 0 || at >= end) break;
    const int x = axis->GetBarX(at);
    if (x < 0) break;
    const int width = dc->GetTextExtent(text).cx;
    if (x + 2 + width > rightLimit) break;
    if (first || x >= previousX + previousWidth + 4) {
      dc->MoveTo(x, stripTop);
      dc->LineTo(x, stripTop + 5);
      dc->TextOut(x + 2, stripTop, text, text.GetLength());
      previousX = x + 2;
      previousWidth = width;
      first = false;
    }
    bar = at + step;
  }
  dc->SelectObject(oldPen);
  // The date tag of the cursor.
  if (m_nCursorBar >= 0 && m_nCursorBar < (int)m_shownBars.size()) {
    const int x = axis->GetBarX(m_nCursorBar);
    if (x >= 0) {
      CString date;
      // Minute stamps pass the signed range from 2012 on.
      const UINT stamp = (UINT)m_shownBars[m_nCursorBar].v[0];
      if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2)
        date.Format("%02u/%02u %02u:%02u:%02u", stamp / 100000000u, stamp / 1000000 % 100, stamp / 10000 % 100,
                    stamp / 100 % 100, stamp % 100);
      else if (stamp <= 100000000u)
        date.Format("%04u/%02u/%02u", stamp / 10000, stamp / 100 % 100, stamp % 100);
      else
        date.Format("%02u/%02u %02u:%02u", stamp / 1000000 % 100, stamp / 10000 % 100, stamp / 100 % 100, stamp % 100);
      const int w = dc->GetTextExtent(date).cx + 10;
      RECT tag{x - w / 2, stripTop + 1, x - w / 2 + w, stripBottom - 1};
      if (tag.right > plot.right) ::OffsetRect(&tag, plot.right - tag.right, 0);
      if (tag.left < plot.left) ::OffsetRect(&tag, plot.left - tag.left, 0);
      ColorSetting* fill = PainterColor(54);
      ColorSetting* frame = PainterColor(4);
      dc->FillSolidRect(&tag, fill ? fill->GetInvertedColor() : RGB(10, 36, 106));
      dc->Draw3dRect(&tag, frame ? frame->GetInvertedColor() : RGB(255, 255, 255),
                     frame ? frame->GetInvertedColor() : RGB(255, 255, 255));
      // The tag's own colour reads well on its inverse.
      const COLORREF before = dc->SetTextColor(fill ? fill->color : RGB(255, 255, 255));
      dc->DrawText(date, &tag, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      dc->SetTextColor(before);
    }
  }
  // The period label box at the end of the strip.
  if (m_byHostMode != 1) {
    const BOOL left = (p->style & 0x10) != 0;
    RECT box = left ? RECT{area.left, stripTop, plot.left, stripBottom}
                    : RECT{plot.right, stripTop, area.right - 1, stripBottom};
    if (box.right > box.left && box.bottom > box.top) {
      dc->FillSolidRect(&box, RGB(255, 255, 0));
      RECT framed = box;
      framed.top -= 1;
      dc->Draw3dRect(&framed, ColourOf(17, RGB(128, 0, 0)), ColourOf(18, RGB(128, 0, 0)));
      dc->SetTextColor(RGB(0x1E, 0x1E, 0x1E));
      dc->DrawText(m_strPeriodName, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  dc->SetTextColor(oldText);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

void CCutTechAnalysis::DrawCrossHairLines(CDC* dc) {
  if (!dc || !m_bCrossHair || m_nCursorBar < 0 || !m_pMainFigure || !m_pAxisFigure) return;
  const int x = m_pMainFigure->GetBarX(m_nCursorBar);
  if (x < 0) return;
  ColorSetting* entry = PainterColor(55);
  CPen pen(entry && entry->penStyle >= 0 ? entry->penStyle : PS_SOLID, entry ? std::max(1, entry->penWidth) : 1,
           entry ? entry->color : RGB(128, 128, 128));
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  RECT mainArea, axisArea;
  m_pMainFigure->GetArea(&mainArea);
  m_pAxisFigure->GetArea(&axisArea);
  dc->MoveTo(x, mainArea.top + KLINE_TITLE_HEIGHT + 1);
  dc->LineTo(x, axisArea.bottom - m_pAxisFigure->GetTimeAxisHeight());
  if (m_byHostMode == 0 && m_nCursorY >= 0) {
    const RECT plot = m_pMainFigure->GetPlotRect();
    dc->MoveTo(plot.left, m_nCursorY);
    dc->LineTo(plot.right, m_nCursorY);
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
  // The price at the cursor's height, tagged on the value axis beside the plot.
  const RECT plot = m_pMainFigure->GetPlotRect();
  if (m_byHostMode != 0 || m_nCursorY <= plot.top || m_nCursorY >= plot.bottom) return;
  const CString value = m_pMainFigure->GetValueText(m_nCursorY);
  if (value.IsEmpty()) return;
  const BOOL left = m_pMainFigure->GetPainter() && (m_pMainFigure->GetPainter()->style & 0x10);
  const int height = dc->GetTextExtent(value).cy + 4;
  RECT tag = left ? RECT{mainArea.left + 1, m_nCursorY - height / 2, plot.left - 1, m_nCursorY - height / 2 + height}
                  : RECT{plot.right + 1, m_nCursorY - height / 2, mainArea.right - 1, m_nCursorY - height / 2 + height};
  if (tag.right <= tag.left) return;
  ColorSetting* fill = PainterColor(54);
  ColorSetting* frame = PainterColor(4);
  dc->FillSolidRect(&tag, fill ? fill->GetInvertedColor() : RGB(10, 36, 106));
  dc->Draw3dRect(&tag, frame ? frame->GetInvertedColor() : RGB(255, 255, 255), frame ? frame->GetInvertedColor() : RGB(255, 255, 255));
  const COLORREF before = dc->SetTextColor(fill ? fill->color : RGB(255, 255, 255));
  dc->DrawText(value, &tag, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(before);
}

RECT CCutTechAnalysis::GetPeriodLabelRect() const {
  if (!m_pAxisFigure) return RECT{0, 0, 0, 0};
  RECT r;
  m_pAxisFigure->GetArea(&r);
  ::OffsetRect(&r, 0, -2);
  const BOOL left = m_pAxisFigure->GetPainter() && (m_pAxisFigure->GetPainter()->style & 0x10);
  return left ? RECT{r.left, r.bottom - 20, r.left + 100, r.bottom} : RECT{r.right - 101, r.bottom - 20, r.right - 1, r.bottom};
}

CString CCutTechAnalysis::GetCursorInfoText() const {
  CString text;
  if (m_nCursorBar < 0 || m_nCursorBar >= (int)m_shownBars.size()) return text;
  const KLineRecord& b = AsRecords(m_shownBars.data())[m_nCursorBar];
  const double unit = m_nPriceUnit > 0 ? m_nPriceUnit : 1000;
  text.Format("%u %.*f %.*f %.*f %.*f %u", (UINT)b.nTime, m_nDecimals, b.nOpen / unit, m_nDecimals, b.nHigh / unit, m_nDecimals,
              b.nLow / unit, m_nDecimals, b.nClose / unit, (unsigned)(b.nVolume / (DWORD)std::max(1, m_nVolumeUnit)));
  return text;
}

// ---- page table

namespace {

CCutBase* CreateDefaultKLinePage() { return new CCutTechAnalysis; }

CCutBase* CreateKLinePage(const PaneCreateArgs& args) {
  auto* page = new CCutTechAnalysis(args.pHost, args.pStock, 3, args.byPeriod ? args.byPeriod : KPERIOD_DAY);
  // The user's last combination, one pane per entry; a damaged one leaves the default panes.
  if (args.pIndicators && args.pIndicators->GetSize() > 0) {
    CString text;
    for (INT_PTR i = 0; i < args.pIndicators->GetSize(); ++i) text += args.pIndicators->GetAt(i) + ";";
    page->ApplyCombinationText(text);
  }
  return page;
}

void ReuseKLinePage(CCutBase* pane, const PaneCreateArgs& args) {
  auto* page = dynamic_cast<CCutTechAnalysis*>(pane);
  if (!page) return;
  if (args.byPeriod && args.byPeriod != page->GetPeriod()) page->ChangePeriod(args.byPeriod);
  if (args.pStock) page->SetStockRecord(args.pStock);
}

}  // namespace

void RegisterKLinePage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultKLinePage;
  entry.create = CreateKLinePage;
  entry.reuse = ReuseKLinePage;
  RegisterPaneClass(PANE_TECH_ANALYSIS, entry);
}
