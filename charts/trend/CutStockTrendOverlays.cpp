// The stock intraday page's overlays: further stocks drawn over its price line on the shared
// percent scale, asked and fed by the page, dropped on it or chosen with Ctrl in the keyboard
// wizard, removed by Delete, by their label's menu and by the day modes.
#include <algorithm>
#include <cstring>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTOverlayTrend.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "market/Packets.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pages/ChartPageOps.h"

namespace {

// The overlays' colours follow the indicator line colours from the eighth on.
constexpr int kFirstOverlayColour = 7;

// A stock dropped on a chart page.
constexpr int kDropStock = 13;

// Compares the whole CodeInfo byte for byte. A null on either side is no match, so two nulls do
// not count as the same stock.
BOOL SameCode(const CStockInfo* a, const CStockInfo* b) {
  return a && b && memcmp(&a->m_code, &b->m_code, sizeof(CodeInfo)) == 0;
}

// Overlay 0 asks the settings for colour item 7, overlay 2 for item 9. Without settings, or
// without such an item, painter colour 30 stands in.
ColorSetting* OverlayColour(int number) {
  CPublicData* settings = GetPublicData();
  ColorSetting* colour = settings ? settings->GetOverlayColorItem(number + kFirstOverlayColour) : nullptr;
  return colour ? colour : PainterColor(30);
}

}  // namespace

// Without a main window the box is shown with no owner. The result is the button code from
// MessageBox.
int CCutStockTrend::TellUser(LPCSTR text, LPCSTR caption, UINT type) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
}

CDrawTOverlayTrend* CCutStockTrend::FindOverlay(const CStockInfo* stock) const {
  for (CDrawTOverlayTrend* o : m_overlays)
    if (SameCode(o->GetStock(), stock)) return o;
  return nullptr;
}

// Returns the new overlay, the one already there for this stock, or null when refused. The result
// does not tell new from old, so a caller that needs to know must ask FindOverlay first.
CDrawTOverlayTrend* CCutStockTrend::AddOverlay(CStockInfo* stock) {
  if (!stock || !m_pPrice || !TakesOverlays()) return nullptr;
  // A stock is never overlaid on itself; one already overlaid stays as it is.
  if (SameCode(m_pStock, stock)) return nullptr;
  // Checked before the limit, so a full page still hands back an overlay it has, without a
  // warning.
  if (CDrawTOverlayTrend* existing = FindOverlay(stock)) return existing;
  // One place stays free for a stock that is to come back.
  const BOOL pending = m_bPendingOverlay && SameCode(&m_pendingOverlay, stock);
  // While another stock is pending, the page is full at kMaxOverlays - 1. The pending stock itself
  // may still take the last place.
  const int limit = m_bPendingOverlay && !pending ? kMaxOverlays - 1 : kMaxOverlays;
  if (GetOverlayCount() >= limit) {
    TellUser("超出最大叠加支数，不能再叠加！", "叠加提示", MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  if (m_byAxisMode == TREND_AXIS_PRICE) CDrawTStockTrend::SwitchAxisMode(&m_dAxisScale, &m_byAxisMode, TREND_AXIS_PERCENT);
  auto* overlay = new CDrawTOverlayTrend;
  overlay->SetPage(this);
  overlay->SetOwner(this);
  overlay->SetHost(m_pHost);
  overlay->SetStock(stock);
  // The count is read before the push_back below, so number and colour match the overlay's index
  // in m_overlays. RenumberOverlays restores that match after a removal.
  overlay->SetOverlayNumber(GetOverlayCount());
  overlay->SetColour(OverlayColour(GetOverlayCount()));
  overlay->SetCapacity(m_series.Capacity());
  CCutBase::AddFigure(overlay);
  if (m_pHost) m_pHost->AddPane(overlay);
  m_overlays.push_back(overlay);
  // PlaceOverlays walks m_overlays, so the new overlay must already be in the list to get its area
  // and shown points.
  PlaceOverlays();
  m_nZoomLevel = -1;
  StepZoom(0);
  FeedFigures(0);
  RepaintPage();
  return overlay;
}

// The stock is read only for OVERLAY_OF_STOCK and may be null otherwise. Overlays that stay keep
// their order.
void CCutStockTrend::RemoveOverlay(int which, const CStockInfo* stock, BOOL request) {
  // Removing all also forgets the pending stock, or ApplyPendingOverlay would bring it back.
  if (which == OVERLAYS_ALL) m_bPendingOverlay = FALSE;
  if (m_overlays.empty()) {
    if (m_byAxisMode == TREND_AXIS_PERCENT) CDrawTStockTrend::SwitchAxisMode(&m_dAxisScale, &m_byAxisMode, TREND_AXIS_PRICE);
    return;
  }
  std::vector<CDrawTOverlayTrend*> kept;
  for (CDrawTOverlayTrend* o : m_overlays) {
    const BOOL goes = which == OVERLAYS_ALL || (which == OVERLAY_SELECTED && o->IsSelected()) ||
                      (which == OVERLAY_OF_STOCK && SameCode(o->GetStock(), stock));
    if (!goes) {
      kept.push_back(o);
      continue;
    }
    // The selection is set by number for the whole class. It is cleared before the delete, as a
    // later overlay may inherit that number.
    if (o->IsSelected()) CDrawTOverlayTrend::SetSelected(-1);
    if (m_pHost) m_pHost->RemovePane(o);
    // The page holds its figures in two lists.
    for (INT_PTR i = m_figures.GetSize() - 1; i >= 0; --i)
      if (m_figures[i] == o) m_figures.RemoveAt(i);
    for (INT_PTR i = m_children.GetSize() - 1; i >= 0; --i)
      if (m_children[i] == o) m_children.RemoveAt(i);
    // The page owns its overlays. The delete comes only after the host and both figure lists have
    // let go of the pointer.
    delete o;
  }
  m_overlays.swap(kept);
  RenumberOverlays();
  // The price scale comes back with the last overlay gone.
  if (m_overlays.empty() && m_byAxisMode == TREND_AXIS_PERCENT)
    CDrawTStockTrend::SwitchAxisMode(&m_dAxisScale, &m_byAxisMode, TREND_AXIS_PRICE);
  if (m_byAxisMode == TREND_AXIS_PRICE && m_pPrice) m_dAxisScale = m_pPrice->GetStep();
  FeedFigures(0);
  RepaintPage();
  if (request && !TestStyle(TrendStyleTick | TrendStyleMultiDay)) OnDelayTimer();
}

// With overlays 0, 1 and 2 and the middle one removed, the last becomes 1 and takes colour item 8.
// Its selected state is read before the number changes, and the selection then moves to 1 with it.
void CCutStockTrend::RenumberOverlays() {
  for (size_t i = 0; i < m_overlays.size(); ++i) {
    const BOOL selected = m_overlays[i]->IsSelected();
    m_overlays[i]->SetOverlayNumber((int)i);
    m_overlays[i]->SetColour(OverlayColour((int)i));
    if (selected) CDrawTOverlayTrend::SetSelected((int)i);
  }
}

// Must run while m_pStock is still the old stock. If the page shows A with B overlaid, a call for
// B stores a copy of A and removes B; ApplyPendingOverlay later adds A.
void CCutStockTrend::RememberOverlay(const CStockInfo* stock) {
  CDrawTOverlayTrend* overlay = FindOverlay(stock);
  if (!overlay) return;
  // The page's own stock before the switch comes back as an overlay afterwards.
  if (m_pStock) {
    m_pendingOverlay.CopyFrom(m_pStock);
    m_bPendingOverlay = TRUE;
  }
  RemoveOverlay(OVERLAY_OF_STOCK, stock, FALSE);
}

void CCutStockTrend::ApplyPendingOverlay() {
  if (!m_bPendingOverlay) return;
  CStockInfo stock;
  stock.CopyFrom(&m_pendingOverlay);
  CDrawTOverlayTrend* overlay = AddOverlay(&stock);
  // Cleared even when the add was refused, so the stock is not tried again and its reserved place
  // is free.
  m_bPendingOverlay = FALSE;
  if (overlay) RepaintPage();
}

// Copies the price line's visibility, area and range of shown points to each overlay, so that they
// stay in step with it.
void CCutStockTrend::PlaceOverlays() {
  if (!m_pPrice) return;
  RECT area;
  m_pPrice->GetArea(&area);
  for (CDrawTOverlayTrend* o : m_overlays) {
    o->SetShown(m_pPrice->IsShown(), nullptr);
    o->MoveTo(&area, nullptr);
    o->SetShownPoints(m_pPrice->GetFirstShown(), m_pPrice->GetShownPoints());
  }
}

// Each overlay gets the address of the page's one axis scale, not a scale of its own.
void CCutStockTrend::FeedOverlays(int start) {
  for (CDrawTOverlayTrend* o : m_overlays) o->Feed(start, &m_dAxisScale);
}

// Where labels overlap, the overlay added first wins.
CDrawTOverlayTrend* CCutStockTrend::HitTestOverlayLabels(int x, int y) {
  for (CDrawTOverlayTrend* o : m_overlays)
    if (o->HitTestLabel(x, y)) {
      RepaintPage();
      return o;
    }
  return nullptr;
}

int CCutStockTrend::OnPageMessage(WPARAM, LPARAM lParam) {
  const FigureMessage* message = reinterpret_cast<const FigureMessage*>(lParam);
  if (!message || message->kind != kDropStock || !message->payload) return 0;
  if (TestStyle(TrendStyleTick | TrendStyleMultiDay | TrendStyleHistoryDay | TrendStyleEmbedded)) return 0;
  CStockInfo* stock = static_cast<CStockInfo*>(message->payload);
  // Asked before AddOverlay, which also returns an existing overlay. A stock dropped twice still
  // answers 1 but does not run OnDelayTimer again.
  const BOOL known = FindOverlay(stock) != nullptr;
  CDrawTOverlayTrend* overlay = AddOverlay(stock);
  if (!overlay) return 0;
  if (!known) OnDelayTimer();
  return 1;
}

// Returns 1 only when an overlay took a trend answer. A quote push gives 0 even when overlays used
// it, as the page needs it too.
int CCutStockTrend::TakeOverlayData(const BYTE* data, int received) {
  if (m_overlays.empty() || received < (int)sizeof(RequestHead)) return 0;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(data);
  if (head->wType == PACKET_QUOTE_PUSH) {
    if (TestStyle(TrendStyleTick | TrendStyleMultiDay | TrendStyleHistoryDay)) return 0;
    int first = -1;
    for (CDrawTOverlayTrend* o : m_overlays) {
      const BYTE* record = nullptr;
      if (FindQuoteRecords(data, received, &record, o->GetStock(), nullptr, 0) < 0 || !record) continue;
      if (record < data || record >= data + received) continue;
      // The size is cut to the bytes received: a 100-byte record starting 40 bytes before the end
      // is read as 40.
      const int size = std::min<int>(GetQuoteRecordSize(record), (int)(data + received - record));
      RealtimeRecord r;
      if (!ReadRealtimeRecord(record, size, &r)) continue;
      const int changed = o->TakeRealtime(r);
      if (changed < 0) continue;
      // Feeding starts one point before the change: 57 feeds from 56, and 0 stays 0.
      o->Feed(std::max(0, changed - 1), &m_dAxisScale);
      first = first < 0 ? changed : std::min(first, changed);
    }
    // The page takes the push as well (its own stock's record); the overlays' lines are redrawn
    // with the page.
    if (first >= 0) RepaintPage();
    return 0;
  }
  if (head->wType != PACKET_OVERLAY_TREND) return 0;
  for (CDrawTOverlayTrend* o : m_overlays) {
    if (!o->GetStock() || memcmp(&head->code, &o->GetStock()->m_code, sizeof(CodeInfo)) != 0) continue;
    // An answer that is not this overlay's own lets the search go on, while one that cannot be
    // taken ends it with 0.
    if (!o->IsOwnAnswer(data)) continue;
    // A page series without capacity yet falls back to the points of one day.
    if (!o->TakeTrendAnswer(data, received, m_series.Capacity() > 0 ? m_series.Capacity() : m_nPointsPerDay)) return 0;
    o->SetCapacity(m_series.Capacity() > 0 ? m_series.Capacity() : m_nPointsPerDay);
    PlaceOverlays();
    FeedFigures(0);
    RepaintPage();
    return 1;
  }
  return 0;
}
