/*
 * Turns a stock's day bars into a picture of how holding costs spread over price. The pane passes
 * requests, answers, moves and paints on to its single figure, so CreateFigure has to run before
 * those calls have an effect. An answer replaces the bars and the share capital together. A paint
 * then fits the plot above the scheme's texts, picks the bar of the followed day, finds the price
 * range and computes the distribution afresh. Changing the stock empties the bars, and the figure
 * shows its no-data text until a new answer arrives.
 */
#include "charts/rightpanels/CutRCostPane.h"

#include <algorithm>
#include <cstring>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DC.h"

namespace {

// Bars the figure asks for: enough for one turnover of most stocks.
constexpr int kCostDayBars = 360;
constexpr int kCostDayPeriod = 6;
// Without the share capital the distribution reaches back half a year of bars.
constexpr int kCostFallbackBars = 120;
constexpr int kCostTitleHeight = 16;

// The rows are read in place without conversion, so BarWords and KLineRecord must keep the same
// size and layout.
const KLineRecord* CostBarRecords(const BarWords* bars) { return reinterpret_cast<const KLineRecord*>(bars); }

}  // namespace

// Null as well when the slot holds a companion that is not a CDrawRCostFigure.
CDrawRCostFigure* GetCostPaneFigure(int variant) {
  return dynamic_cast<CDrawRCostFigure*>(GetCostCompanion(variant));
}

// ---- the figure

CDrawRCostFigure::CDrawRCostFigure() : CDrawTechKLine(nullptr, -1, 0) { SetDisplayName("[个股-右小图成]"); }

CDrawRCostFigure::~CDrawRCostFigure() { ReleaseRequesterId(this); }

// Bars and capital change in one call because the walk back compares volumes with the capital. A
// count of zero or less leaves no bars. Nothing is repainted here; OnCommData does that after the
// call.
void CDrawRCostFigure::SetDayBars(const BarWords* bars, int count, double shareCapital) {
  m_bars.assign(bars, bars + std::max(0, count));
  m_dCapital = shareCapital;
}

// The pointer goes stale at the next SetDayBars.
const KLineRecord* CDrawRCostFigure::GetDayBars() const { return m_bars.empty() ? nullptr : CostBarRecords(m_bars.data()); }

// An index outside the bars, such as -1, means the newest bar. Fails only when no bars are held.
BOOL CDrawRCostFigure::GetCostRange(int bar, double* low, double* high) const {
  const int n = (int)m_bars.size();
  if (n == 0) return FALSE;
  const int a = bar < 0 || bar >= n ? n - 1 : bar;
  const KLineRecord* r = CostBarRecords(m_bars.data());
  // Back to the bar where one turnover of the circulating shares is reached, as the calculation
  // walks; the rows then span exactly the prices traded on the way.
  int from = std::max(0, a - kCostFallbackBars);
  // The capital counts in units of 10,000 shares. With a capital of 5000 the walk needs a volume
  // of 50,000,000: three bars of 20,000,000 ending at index 100 stop it at index 98, which still
  // belongs to the range. If the bars run out first, the range starts at bar 0.
  if (m_dCapital >= 0) {
    double sum = 0;
    for (from = a; from > 0; --from) {
      sum += r[from].nVolume;
      if (sum >= m_dCapital * 10000.0) break;
    }
  }
  double lo = r[a].nLow, hi = r[a].nHigh;
  for (int i = from; i <= a; ++i) {
    // An earlier bar with a low of zero would otherwise stretch the range down to 0.
    if (r[i].nLow > 0) lo = std::min(lo, (double)r[i].nLow);
    hi = std::max(hi, (double)r[i].nHigh);
  }
  // A flat range would leave no height to spread the rows over, so it is widened by one price
  // step.
  if (!(hi > lo)) hi = lo + 1;
  // A little room above and below so the extreme rows are not on the frame.
  const double pad = (hi - lo) * 0.03;
  *low = lo - pad;
  *high = hi + pad;
  return TRUE;
}

// Uses the same bar and price range as the scale that Draw sets up, so the rows match the axis.
// The row count follows the height of m_rcPlot, which is why Draw calls FitTextRoom first.
BOOL CDrawRCostFigure::Compute(int bar, CostCalcResult* result) {
  const int n = (int)m_bars.size();
  if (n == 0 || !result) return FALSE;
  CostCalcInput input;
  input.bars = CostBarRecords(m_bars.data());
  input.count = n;
  input.index = bar < 0 || bar >= n ? n - 1 : bar;
  if (!GetCostRange(input.index, &input.valueMin, &input.valueMax)) return FALSE;
  input.plotHeight = m_rcPlot.bottom - m_rcPlot.top;
  input.shareCapital = m_dCapital;
  *result = CostCalcResult{};
  // Has to follow the reset of the result, which would wipe it.
  result->fallbackLookback = kCostFallbackBars;
  return CalcCostDistribution(input, result);
}

// The day is stored even while the figure is hidden, so the next paint uses it; only a shown
// figure is repainted at once.
void CDrawRCostFigure::FollowDay(int date) {
  if (date == m_nShownDay) return;
  m_nShownDay = date;
  m_rcPrev = m_rcArea;
  if (m_pHost && IsShown()) m_pHost->RedrawObject(this);
}

// Relies on the bars running from oldest to newest and on dates written as year, month, day in one
// number. With bars of 20240102, 20240103 and 20240105, the day 20240104 gives index 1.
int CDrawRCostFigure::ShownBar() const {
  if (m_nShownDay <= 0 || m_bars.empty()) return -1;
  const KLineRecord* r = CostBarRecords(m_bars.data());
  int bar = -1;
  for (int i = 0; i < (int)m_bars.size() && (int)r[i].nTime <= m_nShownDay; ++i) bar = i;
  // A day before every bar held: the oldest one.
  return bar < 0 ? 0 : bar;
}

// Asks for the figure's own stock and ignores the code passed in. The packet is allocated with
// new[] and handed to the caller. Only the low byte of the serial goes into the request.
BYTE* CDrawRCostFigure::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                     CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  if (!stock || !stock->m_code.wMarketType) return nullptr;
  const std::vector<BYTE> request =
      MakeKLineRequest(stock->m_code, kCostDayPeriod, kCostDayBars, 0, (BYTE)serial, GetRequesterId(this));
  if (request.empty()) return nullptr;
  BYTE* packet = new BYTE[request.size()];
  memcpy(packet, request.data(), request.size());
  if (length) *length = (SHORT)request.size();
  return packet;
}

int CDrawRCostFigure::OnCommData(CommNotice* notice, CWnd*) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < (int)sizeof(RequestHead))
    return 0;
  RequestHead head;
  memcpy(&head, notice->pData, sizeof head);
  CStockInfo* stock = GetStock();
  // An id of 0 means this figure has none, so it must not match an answer whose requester is also
  // 0.
  if (!stock || head.dwRequester != FindRequesterId(this) || !FindRequesterId(this)) return 0;
  CodeInfo code{};
  std::vector<BarWords> bars;
  // Drops an answer for a stock that was replaced while the request was under way.
  if (!ParseKLineAnswer(notice->pData, notice->nReceived, &code, bars) || !IsSameCode(&code, &stock->m_code)) return 0;
  double shares = GetScaledShareField(FindFinanceRecord(&stock->m_code), &stock->m_code);
  // A missing, zero, negative or too large share count becomes -1, which makes GetCostRange use
  // the fixed number of bars instead of a turnover.
  if (shares == INVALID_FIELD_VALUE || !(shares > 0) || shares >= 2147483647.0) shares = -1;
  SetDayBars(bars.data(), (int)bars.size(), shares);
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->RedrawObject(this);
  return 1;
}

// The base class lays out the plot first and this then shortens it. With an area bottom of 300 and
// a text room of 60 the plot is asked to end at 240. The rectangle is read back from the painter
// so that both hold the same one.
void CDrawRCostFigure::RecalAxisScalePos() {
  CDrawTechKLine::RecalAxisScalePos();
  if (!m_pPainter || m_nTextRoom <= 0 || ::IsRectEmpty(&m_rcArea)) return;
  // The texts of the layered schemes sit in the area's bottom rows, under the picture.
  const int top = m_rcArea.top + KLINE_TITLE_HEIGHT;
  m_pPainter->SetPlotRect(RECT{m_rcArea.left, top, m_rcArea.right, std::max(top, (int)m_rcArea.bottom - m_nTextRoom)});
  m_rcPlot = m_pPainter->GetPlotRect();
  if (m_rcPlot.bottom < m_rcPlot.top) m_rcPlot.bottom = m_rcPlot.top;
}

// The height of the texts depends on the scheme and the DC, so it is measured at paint time; the
// plot is laid out again only when the room differs.
BOOL CDrawRCostFigure::FitTextRoom(CDC* dc) {
  const int block = CChartPainter::CostTextBlockHeight(dc);
  // A gap of two pixels between the lowest row and the highest box.
  const int room = block > 0 ? block + CChartPainter::CostRowsBelowPlot() + 2 : 0;
  if (room == m_nTextRoom) return FALSE;
  m_nTextRoom = room;
  RecalAxisScalePos();
  return TRUE;
}

// Paints in two passes with the title between them: the frame and scales come first, even without
// data, then the distribution over them. Both passes set the same range, unit and decimals, or the
// rows would not line up with the scale.
void CDrawRCostFigure::Draw(CDC* dc, const RECT*) {
  if (!dc || !m_pPainter || !IsShown() || ::IsRectEmpty(&m_rcArea)) return;
  FitTextRoom(dc);
  CChartDC chartDc(dc);
  CChartPainter& p = *m_pPainter;
  CStockInfo* stock = GetStock();
  const int unit = stock ? std::max(1, GetPriceUnitOfCode(&stock->m_code)) : 1000;
  const int decimals = stock ? GetDisplayDecimals(&stock->m_code) : 2;
  double low = 0, high = 0;
  const int shown = ShownBar();
  const BOOL data = GetCostRange(shown, &low, &high);
  p.BeginPaint(&chartDc);
  p.SetValueRange(data ? low : 0, data ? high : 0, -1.0, 0, unit, decimals, -1);
  p.DrawFrameAndScales(FALSE);
  p.EndPaint();
  const COLORREF oldText = dc->SetTextColor(PainterColor(46) ? PainterColor(46)->color : RGB(192, 192, 192));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  RECT title{m_rcArea.left + 4, m_rcArea.top, m_rcArea.right, m_rcArea.top + kCostTitleHeight};
  CString caption = "成本分布";
  if (!data) {
    dc->DrawText(caption, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    RECT plot = m_rcPlot;
    dc->DrawText("无数据", &plot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    // ShownBar gives -1 for the newest bar, which has to become a real index before it is used
    // here.
    const KLineRecord& last = GetDayBars()[shown < 0 ? m_bars.size() - 1 : (size_t)shown];
    caption.Format("成本分布 %04d-%02d-%02d", last.nTime / 10000, last.nTime / 100 % 100, last.nTime % 100);
    dc->DrawText(caption, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
  if (!data) return;
  // Must come before GetCostColorSteps is read below, so that the steps belong to the current
  // scheme.
  RebuildColorSteps();
  CostCalcResult result;
  if (!Compute(shown, &result)) return;
  p.BeginPaint(&chartDc);
  p.SetValueRange(low, high, -1.0, 0, unit, decimals, -1);
  p.DrawCostDistribution(&result, GetCostColorSteps(), m_rcArea, m_dCapital);
  p.EndPaint();
}

// ---- the pane

CCutRCostPane::CCutRCostPane(const RECT* area, const CStockInfo* stock, CQvViewObj* host, int variant)
    : CCutBase(area, host), m_nVariant(variant) {
  SetDisplayName("[个股-右小图成]");
  if (stock) {
    CStockInfo copy = *stock;
    CQvDrawObj::SetStock(&copy);
  }
}

CCutRCostPane::~CCutRCostPane() {
  // Only this variant's slot: the other pane may still show its figure.
  if (m_pFigure && GetCostCompanion(m_nVariant) == m_pFigure) SetCostCompanion(m_nVariant, nullptr);
  // The lists only refer to the figure, so they are emptied before it is deleted and the base
  // destructor finds no dangling pointer.
  m_figures.RemoveAll();
  m_children.RemoveAll();
  delete m_pFigure;
}

// The argument is ignored; the pane's variant decides. Later calls return the same figure, which
// the pane owns.
CDrawRCostFigure* CCutRCostPane::CreateFigure(int) {
  if (m_pFigure) return m_pFigure;
  if (m_nVariant != 0 && m_nVariant != 1) return nullptr;
  m_pFigure = new CDrawRCostFigure;
  // The figure draws from the pane's rows: no data-buffer pointers of its own.
  m_pFigure->SetHost(m_pHost);
  m_pFigure->SetOwner(this);
  if (CStockInfo* stock = GetStock()) m_pFigure->SetStock(stock);
  m_figures.Add(m_pFigure);
  m_children.Add(m_pFigure);
  return m_pFigure;
}

// Registration happens here and not in CreateFigure, so a figure that was never fetched through
// this call is not in the slot.
CQvBase* CCutRCostPane::GetFigure(BOOL figure) {
  if (m_pFigure) SetCostCompanion(m_nVariant, m_pFigure);
  if (figure) return m_pFigure;
  return this;
}

int CCutRCostPane::RecalcLayout(const RECT* area, CQvViewObj* host, int) {
  if (host) m_pHost = host;
  if (!area || !m_pFigure) return 0;
  RECT r = *area;
  // The variant beside the holders' figures takes the upper two thirds.
  if (m_nVariant == 1) r.bottom = r.top + (r.bottom - r.top) / 3 * 2;
  // The host may have changed since the figure was made, so it is passed on before the move.
  m_pFigure->SetHost(m_pHost);
  m_pFigure->MoveTo(&r, nullptr);
  return 1;
}

int CCutRCostPane::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 0);
}

// The old stock's bars must not be drawn under the new one. They are cleared even when the same
// stock is set again, so a fresh request is needed after each call.
void CCutRCostPane::SetStock(CStockInfo* stock) {
  CQvDrawObj::SetStock(stock);
  if (m_pFigure && stock) {
    m_pFigure->SetStock(stock);
    m_pFigure->SetDayBars(nullptr, 0, -1);
  }
}

BYTE* CCutRCostPane::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b,
                                  CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  return m_pFigure ? m_pFigure->MakeRequests(code, serial, length, a, b, packets, lengths) : nullptr;
}

int CCutRCostPane::OnCommData(CommNotice* notice, CWnd* view) {
  return m_pFigure ? m_pFigure->OnCommData(notice, view) : 0;
}

void CCutRCostPane::Draw(CDC* dc, const RECT* clip) {
  if (m_pFigure && IsShown()) {
    // The figure's own Draw returns at once while it is hidden, so it has to follow the pane's
    // state first.
    m_pFigure->SetShown(1, nullptr);
    m_pFigure->Draw(dc, clip);
  }
}
