// The stock intraday page's cursor, keys and mouse, time texts, title tabs, page commands and
// text export.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/trend/CutStockTrend.h"
#include "foundation/FileRoutines.h"
#include "charts/trend/DrawTOverlayTrend.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/FigureSplitter.h"
#include "chartbase/QvViewObj.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "mfc/File.h"
#include "mfc/GdiObject.h"
#include "mfc/Time.h"
#include "chartbase/NumberText.h"
#include "foundation/PackedDate.h"
#include "pageframe/HistoryWindow.h"
#include "chartbase/MainDataObject.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"
#include "resources/Resource.h"

namespace {

BOOL KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// Half the widest time tag under the cursor.
constexpr int kTagHalfWidth = 60;

CString PriceText(int value, int unit, int decimals) {
  CString text;
  text.Format("%.*f", decimals, (double)value / std::max(1, unit));
  return text;
}

// The sub-figure the End key (forward) or Home key (backward) goes to; an ETF's lines come
// after the volume ratio.
int StepSubKind(int kind, BOOL forward, BOOL futures, BOOL etf = FALSE) {
  if (forward) {
    switch (kind) {
      case TREND_SUB_VOLUME: return futures ? TREND_SUB_OPEN_INTEREST : TREND_SUB_BUY_SELL;
      case TREND_SUB_OPEN_INTEREST: return TREND_SUB_BUY_SELL;
      case TREND_SUB_BUY_SELL: return TREND_SUB_VOLUME_RATIO;
      case TREND_SUB_VOLUME_RATIO: return etf ? TREND_SUB_ETF : TREND_SUB_VOLUME;
      default: return TREND_SUB_VOLUME;
    }
  }
  switch (kind) {
    case TREND_SUB_VOLUME: return etf ? TREND_SUB_ETF : TREND_SUB_VOLUME_RATIO;
    case TREND_SUB_ETF: return TREND_SUB_VOLUME_RATIO;
    case TREND_SUB_BUY_SELL: return futures ? TREND_SUB_OPEN_INTEREST : TREND_SUB_VOLUME;
    case TREND_SUB_OPEN_INTEREST: return TREND_SUB_VOLUME;
    default: return TREND_SUB_BUY_SELL;
  }
}

}  // namespace

// ---- time texts

CString CCutStockTrend::GetTimeText(int index, int mode) const {
  CString text;
  if (index < 0 || !m_pStock) return text;
  const WORD market = m_pStock->m_code.wMarketType;
  int minute = index;
  if (TestStyle(TrendStyleTick)) {
    if (mode == 2) {
      text.Format("%i", index);
      return text;
    }
    if (index >= m_series.Count()) return text;
    minute = (int)m_series.Points()[index].InfoGroup;
  }
  int dayDate = 0;
  if (TestStyle(TrendStyleMultiDay) && !TestStyle(TrendStyleTick) && m_nPointsPerDay > 0) {
    // Several days: each day's points from its start; the previous days carry their dates.
    const int day = index / m_nPointsPerDay;
    minute = index % m_nPointsPerDay;
    if (day < (int)m_days.size()) dayDate = m_days[(size_t)day].head.Date;
    if (dayDate > 0 && mode == 2) {
      if (minute <= m_nPointsPerDay / 10) text.Format("%02d/%02d", dayDate / 100 % 100, dayDate % 100);
      return text;
    }
  }
  CTime t;
  if (!TradingMinuteToTime(t, market, minute, FALSE)) return text;
  int month = t.GetMonth(), day = t.GetDay();
  if (dayDate > 0) {
    month = dayDate / 100 % 100;
    day = dayDate % 100;
    if (mode == 1) {
      text.Format("%02d/%02d-%02d:%02d", month, day, t.GetHour(), t.GetMinute());
      return text;
    }
  }
  if (m_currentDay.head.Date > 19900101 && TestStyle(TrendStyleHistoryDay | TrendStyleEmbedded)) {
    month = m_currentDay.head.Date / 100 % 100;
    day = m_currentDay.head.Date % 100;
  }
  if (mode == 0)
    text.Format("%02d%02d%02d%02d", month, day, t.GetHour(), t.GetMinute());
  else if (mode == 1 && TestStyle(TrendStyleTick))
    text.Format("%02d/%02d-%02d:%02d", month, day, t.GetHour(), t.GetMinute());
  else
    text.Format("%02d:%02d", t.GetHour(), t.GetMinute());
  return text;
}

// ---- cursor

void CCutStockTrend::SetCursor(int index, int y) {
  if (TestStyle(TrendStyleEmbedded | TrendStyleHistoryDay) && index >= 0 && !m_pHost) return;
  const POINT before = m_crossHair;
  const int count = m_series.Count();
  if (index >= count) index = count - 1;
  m_nCursor = index;
  m_nCursorY = y;
  const BOOL scrolled = index >= 0 && KeepCursorInView(index);
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCursorPoint(index);
  if (index < 0) {
    m_crossHair = POINT{-1, -1};
    HideCursorValues();
  } else {
    const int x = m_pPrice->PointX(index);
    int lineY = y;
    if (lineY < 0) lineY = m_pPrice->ValueY(m_series.Points()[index].Value);
    const RECT top = m_pPrice->GetPlot(), bottom = GetLowerFigure()->GetPlot();
    m_crossHair = POINT{x, std::clamp(lineY, (int)top.top, (int)bottom.bottom - 1)};
    ShowCursorTip();
  }
  RepaintCursorStrips(before, m_crossHair);
  // The shown points moved under the cursor: the whole page is new.
  if (scrolled) RepaintPage();
}

void CCutStockTrend::AddCursorStrips(POINT at, std::vector<RECT>& out) const {
  if (at.x < 0) return;
  const RECT top = m_pPrice->GetPlot();
  CTrendFigure* lower = GetLowerFigure();
  RECT lowerArea, priceArea;
  lower->GetArea(&lowerArea);
  m_pPrice->GetArea(&priceArea);
  const RECT bottom = lower->GetPlot();
  out.push_back(RECT{at.x, top.top, at.x + 1, bottom.bottom});
  // The time tag under the lowest plot (at its widest) and the value tag.
  out.push_back(TimeTagRect(at.x, 2 * kTagHalfWidth));
  if (at.y >= 0) {
    out.push_back(RECT{top.left, at.y, top.right, at.y + 1});
    out.push_back(ValueTagRect(at.y));
  }
}

void CCutStockTrend::RepaintCursorStrips(POINT before, POINT after) {
  m_dirty.clear();
  AddCursorStrips(before, m_dirty);
  AddCursorStrips(after, m_dirty);
  // The legends show the cursor minute's values.
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (m_figures[i] && m_figures[i]->IsShown()) {
      RECT area;
      m_figures[i]->GetArea(&area);
      m_dirty.push_back(RECT{area.left, area.top, area.right, area.top + TREND_TITLE_HEIGHT});
    }
  // The page view paints the figures again into its buffer with the lines over them, so any
  // number of moves leaves exactly the picture of the last one.
  InvalidateDirty();
}

void CCutStockTrend::RepaintCursor(CDC* dc) {
  if (!dc || m_dirty.empty()) return;
  // Strips that mostly overlap (the tags of two near cursor places) are painted once, as their
  // bounds; a union much larger than the two is not made.
  auto area = [](const RECT& r) { return (long long)(r.right - r.left) * (r.bottom - r.top); };
  std::vector<RECT> strips;
  for (RECT r : m_dirty) {
    if (::IsRectEmpty(&r)) continue;
    for (size_t k = 0; k < strips.size();) {
      RECT common, both;
      ::UnionRect(&both, &strips[k], &r);
      if (::IntersectRect(&common, &strips[k], &r) && area(both) <= area(strips[k]) + area(r)) {
        ::UnionRect(&r, &r, &strips[k]);
        strips.erase(strips.begin() + (std::ptrdiff_t)k);
        k = 0;
      } else {
        ++k;
      }
    }
    strips.push_back(r);
  }
  // Each strip under a clip rectangle of its own: only the figures it crosses are painted again,
  // with the cursor lines over them.
  for (const RECT& strip : strips) {
    dc->SaveDC();
    dc->IntersectClipRect(&strip);
    for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
      auto* f = dynamic_cast<CTrendFigure*>(m_figures[i]);
      if (!f || !f->IsShown()) continue;
      RECT area, common;
      f->GetArea(&area);
      if (::IntersectRect(&common, &area, &strip)) f->Draw(dc, &strip);
    }
    DrawCursorLines(dc);
    dc->RestoreDC(-1);
  }
}

void CCutStockTrend::ShowCursorTip() {
  m_tipLines.RemoveAll();
  if (m_nCursor < 0 || m_nCursor >= m_series.Count() || !m_pStock) return;
  const int p = m_stock.prevClose;
  const int price = m_series.Points()[m_nCursor].Value;
  // An exchange index has no traded average price: its minute shows time, value, change and volume.
  const BOOL index = IsExchangeIndexType(m_stock.market);
  CString line = GetTimeText(m_nCursor, 1);
  m_tipLines.Add(line);
  m_tipLines.Add(PriceText(price, m_nPriceUnit, m_nDecimals));
  line.Format("%+.*f", m_nDecimals, price > 0 ? (double)(price - p) / m_nPriceUnit : 0.0);
  m_tipLines.Add(line);
  if (!IsForexMarket(m_stock.market) && !index)
    m_tipLines.Add(PriceText(m_series.Averages()[m_nCursor], m_nPriceUnit, m_nDecimals));
  line.Format("%d", m_series.Volumes()[m_nCursor] / (index ? 1 : std::max(1, m_nVolumeUnit)));
  m_tipLines.Add(line);
  ShowCursorValues();
}

void CCutStockTrend::ShowCursorValues() {
  // The page's side table beside the price scale: date, time, price, change, average, volume.
  if (TestStyle(TrendStyleEmbedded) || !m_pHost || m_tipLines.GetSize() < 3) return;
  const CString stamp = GetTimeText(m_nCursor, 0);
  if (stamp.GetLength() != 8) return;
  // Intraday minutes (a time row), volumes in shares' hands: 成交. An exchange index: its minute's
  // time in the first row, 指数, 涨跌 and 成交, as its tip has them.
  constexpr int kIntradayValues = 0x2 | 0x1, kIndexValues = 0x1;
  const int kind = IsExchangeIndexType(m_stock.market) ? kIndexValues : kIntradayValues;
  CStringArray values;
  if (kind == kIntradayValues) {
    values.Add(stamp.Mid(0, 2) + "/" + stamp.Mid(2, 2));
    values.Add(stamp.Mid(4, 2) + ":" + stamp.Mid(6, 2));
    for (INT_PTR i = 1; i < m_tipLines.GetSize(); ++i) values.Add(m_tipLines[i]);
  } else {
    values.Append(m_tipLines);
  }
  if (!GetSideTable()) {
    SetSideTableKind(kind);
    CreateSideTable(kind);
  } else if (GetSideTableKind() != kind) {
    // The page went from a stock to an index or back: the rows follow.
    SetSideTableKind(kind);
    GetSideTable()->Configure(kind);
  }
  // Placed first, then filled: the values size the table to hold them whole.
  if (!PlaceCursorValues(FALSE)) return;
  SetSideTable(0, 0, kind, &values, 0);
  PlaceCursorValues(TRUE);
}

void CCutStockTrend::HideCursorValues() {
  m_tipLines.RemoveAll();
  if (GetSideTable()) PlaceSideTable(0, nullptr);
}

BOOL CCutStockTrend::PlaceCursorValues(BOOL filled) {
  CQvDrawObj* table = GetSideTable() ? GetSideTable()->GetSideObject() : nullptr;
  if (!table) return FALSE;
  // In the price plot's top corner, clear of the scale's labels and the cursor's value tag; the
  // corner away from the cursor, so the table never hides the minute it describes.
  constexpr int kGap = 2, kFirstWidth = 50;
  const RECT plot = m_pPrice->GetPlot();
  RECT now;
  table->GetArea(&now);
  const int width = now.right > now.left ? now.right - now.left : kFirstWidth;
  // A short pane (the hot-spot page's index charts) lays the table out to stand inside the plot.
  const int room = plot.bottom - plot.top - 2 * kGap;
  const int height = GetSideTable()->FitToHeight(room);
  if (height > room || height <= 2) {
    table->SetShown(0, nullptr);
    return FALSE;
  }
  const BOOL right = m_crossHair.x >= 0 && m_crossHair.x <= plot.left + kGap + width + kGap;
  const int left = right ? plot.right - kGap - width : plot.left + kGap;
  const RECT to{left, plot.top + kGap, left + width, plot.top + kGap + height};
  if (filled && ::EqualRect(&to, &now)) return TRUE;
  table->MoveTo(&to, m_pHost);
  table->SetShown(1, nullptr);
  return TRUE;
}

RECT CCutStockTrend::TimeTagRect(int x, int width) const {
  CTrendFigure* lower = GetLowerFigure();
  RECT area;
  lower->GetArea(&area);
  const RECT bottom = lower->GetPlot();
  RECT tag{x - width / 2, bottom.bottom + 1, x - width / 2 + width, area.bottom};
  if (tag.left < bottom.left) ::OffsetRect(&tag, bottom.left - tag.left, 0);
  if (tag.right > bottom.right) ::OffsetRect(&tag, bottom.right - tag.right, 0);
  return tag;
}

RECT CCutStockTrend::ValueTagRect(int y) const {
  RECT area;
  m_pPrice->GetArea(&area);
  return RECT{area.left, y - 8, m_pPrice->GetPlot().left - 1, y + 8};
}

void CCutStockTrend::DrawCursorLines(CDC* dc) {
  if (!dc || m_nCursor < 0 || m_crossHair.x < 0) return;
  const RECT top = m_pPrice->GetPlot(), bottom = GetLowerFigure()->GetPlot();
  ColorSetting* entry = PainterColor(55);
  CPen pen(PS_SOLID, 1, entry ? entry->color : RGB(128, 128, 128));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(m_crossHair.x, top.top + 1);
  dc->LineTo(m_crossHair.x, bottom.bottom);
  if (m_crossHair.y >= 0) {
    dc->MoveTo(top.left + 1, m_crossHair.y);
    dc->LineTo(top.right, m_crossHair.y);
  }
  dc->SelectObject(old);
  // The time tag under the lowest figure and the value tag in the left scale band.
  CTrendFigure* lower = GetLowerFigure();
  RECT lowerArea;
  lower->GetArea(&lowerArea);
  const CString time = GetTimeText(m_nCursor, 1);
  const int w = std::min(dc->GetTextExtent(time).cx + 8, 2 * kTagHalfWidth);
  // Each label stays inside its box: a cursor move repaints the boxes alone.
  auto drawTag = [&](CChartTipLabel& label, const RECT& box, const CString& text) {
    if (box.bottom <= box.top || box.right <= box.left) return;
    dc->SaveDC();
    dc->IntersectClipRect(&box);
    label.SetText(text);
    label.CQvDrawObj::MoveTo(&box, nullptr);
    label.SetShown(1, nullptr);
    label.Draw(dc, nullptr);
    dc->RestoreDC(-1);
  };
  drawTag(m_timeLabel, TimeTagRect(m_crossHair.x, w), time);
  if (m_crossHair.y >= top.top && m_crossHair.y < top.bottom) {
    const CString value = PriceText((int)std::lround(m_pPrice->ValueAtY(m_crossHair.y)), m_nPriceUnit, m_nDecimals);
    drawTag(m_valueLabel, ValueTagRect(m_crossHair.y), value);
  }
}

void CCutStockTrend::Draw(CDC* dc, const RECT*) { DrawCursorLines(dc); }

CTrendFigure* CCutStockTrend::FigureAt(int x, int y) const {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* f = dynamic_cast<CTrendFigure*>(m_figures[i]);
    if (!f || !f->IsShown()) continue;
    RECT r;
    f->GetArea(&r);
    if (::PtInRect(&r, POINT{x, y})) return f;
  }
  return nullptr;
}

int CCutStockTrend::OnMouseMove(UINT, int x, int y, CWnd*) {
  ShowInfoMineTip(x, y);
  if (m_nCursor < 0) return 0;
  CTrendFigure* f = FigureAt(x, y);
  if (!f) return 0;
  const RECT plot = f->GetPlot();
  if (y < plot.top || y >= plot.bottom) return 0;
  const int index = f->PointAtX(x);
  if (index < 0) return 0;
  SetCursor(index, y);
  return 1;
}

int CCutStockTrend::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  // A press on a splitter bar drags it; the figures then keep the new split.
  if (CFigureSplitter* bar = SplitterAt(x, y)) {
    if (bar->OnLButtonDown(flags, x, y, window)) {
      m_rcPrev = m_rcArea;
      RecalcLayout(&m_rcArea, m_pHost, 1);
      RepaintPage();
    }
    return 1;
  }
  if (HitTestOverlayLabels(x, y)) return 1;
  // A press on an information mark opens its first item.
  const int mine = InfoMineAt(x, y);
  if (mine >= 0 && OpenInfoMine(mine)) return 1;
  CTrendFigure* f = FigureAt(x, y);
  if (!f) return 0;
  m_pHotFigure = f;
  const int index = f->PointAtX(x);
  if (index < 0 || m_series.Count() == 0) return 0;
  // A press shows the cursor at the minute, a second one hides it.
  if (m_nCursor >= 0)
    SetCursor(-1, -1);
  else
    SetCursor(index, y);
  return 1;
}

int CCutStockTrend::OnLButtonDblClk(UINT, int, int, CWnd*) {
  if (m_nSubKind == TREND_SUB_NONE) {
    m_nSubKind = m_nSavedKind;
  } else {
    m_nSavedKind = m_nSubKind;
    m_nSubKind = TREND_SUB_NONE;
  }
  Relayout();
  return 1;
}

// ---- keys

void CCutStockTrend::SetKindAndLayout(int kind, BOOL request) { SetSubFigureType(kind, request); }

int CCutStockTrend::OnKeyInput(UINT key, UINT repeat, UINT flags) { return OnKeyDown(key, repeat, flags, m_pHost); }

int CCutStockTrend::OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) {
  const int count = m_series.Count();
  const int shownEnd = std::min(count, m_pPrice->GetFirstShown() + m_pPrice->GetShownPoints());
  const BOOL ctrl = KeyHeld(VK_CONTROL);
  const WORD market = m_stock.market;
  const BOOL subKeys = !TestStyle(TrendStyleTick) && (market >> 12) != 8 && (market >> 12) != 5;
  switch (key) {
    case VK_RETURN:
      // Shift+Enter is 信息地雷: the host window opens or closes the page's information bar.
      if (KeyHeld(VK_SHIFT)) {
        if (HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr) ::SendMessage(window, WM_COMMAND, ID_INFO_TAB_BAR, 0);
        return 1;
      }
      // Ctrl+Enter opens the information of the cursor's minute.
      if (!ctrl || m_nCursor < 0) return 0;
      return OpenInfoMine(m_nCursor) ? 2 : 0;
    case VK_ESCAPE:
      if (m_nCursor < 0) return 0;
      SetCursor(-1, -1);
      return 1;
    case VK_LEFT:
      if (count == 0) return 1;
      if (m_nCursor < 0)
        SetCursor(std::max(0, shownEnd - 1), -1);
      else
        SetCursor(std::max(0, m_nCursor - (ctrl ? std::max(1, m_pPrice->GetShownPoints() / 4) : 1)), -1);
      return 1;
    case VK_RIGHT:
      if (count == 0) return 1;
      if (m_nCursor < 0)
        SetCursor(std::max(0, shownEnd - 1), -1);
      else
        SetCursor(std::min(count - 1, m_nCursor + (ctrl ? std::max(1, m_pPrice->GetShownPoints() / 4) : 1)), -1);
      return 1;
    case VK_END:
    case VK_HOME:
      if (m_nCursor >= 0) {
        if (key == VK_END)
          SetCursor(ctrl ? count - 1 : std::max(0, shownEnd - 1), -1);
        else
          SetCursor(ctrl ? 0 : m_pPrice->GetFirstShown(), -1);
        return 1;
      }
      [[fallthrough]];
    case VK_MULTIPLY:
    case VK_DIVIDE:
    case 190:
    case 191: {
      if (!subKeys) return 1;
      const BOOL forward = key == VK_END || key == VK_MULTIPLY || key == 190;
      const int kind = m_nSubKind == TREND_SUB_NONE ? m_nSavedKind : m_nSubKind;
      const int next = StepSubKind(kind, forward, (market >> 12) == 4, IsEtfMarket(market));
      if (next == TREND_SUB_ETF)
        ShowEtfLines(TRUE);
      else
        SetKindAndLayout(next, TRUE);
      return 1;
    }
    case VK_PRIOR:
    case VK_NEXT: {
      if (TestStyle(TrendStyleHistoryDay)) {
        StepHistoryDay(key == VK_NEXT ? 1 : -1);
        return 1;
      }
      CStockInfo* next = m_pHost && m_pStock ? m_pHost->StepStock(m_pStock, key == VK_NEXT) : nullptr;
      if (!next) return 1;
      // Several days stay several days of the next stock (the switch returns to one day).
      const int prevDays = TestStyle(TrendStyleMultiDay) ? m_nPrevDays : 0;
      if (SetStockRecord(next) <= 0) return 1;
      if (prevDays > 0) {
        ShowSeveralDays(prevDays);
        m_bAskCurrentDay = TRUE;
      }
      OnDelayTimer();
      return 1;
    }
    case VK_DOWN:
      // One more previous day (up to ten days shown).
      if (TestStyle(TrendStyleHistoryDay | TrendStyleEmbedded) || !m_pStock) return 0;
      if (!TestStyle(TrendStyleMultiDay)) m_nPrevDays = 0;
      if (m_nPrevDays > 8) return 1;
      ShowSeveralDays(m_nPrevDays + 1);
      OnDelayTimer();
      return 1;
    case VK_UP:
      // One day fewer; from two days back to the one day.
      if (!TestStyle(TrendStyleMultiDay)) return 0;
      if (m_nPrevDays >= 2) {
        ShowSeveralDays(m_nPrevDays - 1);
      } else {
        ShowOneDay();
        OnDelayTimer();
      }
      return 1;
    case VK_DELETE:
      if (m_overlays.empty()) return 0;
      RemoveOverlay(OVERLAYS_ALL, nullptr, TRUE);
      return 1;
    case VK_TAB:
      // Tab switches between the minutes and one point per trade.
      if (TestStyle(TrendStyleHistoryDay)) return 1;
      RemoveOverlay(OVERLAYS_ALL, nullptr, FALSE);
      if (TestStyle(TrendStyleMultiDay)) {
        // From several days to the one day's ticks.
        m_days.clear();
        m_nPrevDays = 0;
        ClearStyleBits(TrendStyleMultiDay | TrendStyleTick);
      }
      if (TestStyle(TrendStyleTick))
        ClearStyleBits(TrendStyleTick);
      else
        SetStyleBits(TrendStyleTick);
      m_nSubKind = TREND_SUB_VOLUME;
      RebuildForStock();
      OnDelayTimer();
      return 1;
    default:
      return 0;
  }
}

void CCutStockTrend::StepZoom(int step) {
  const int z = std::max(1, GetMarketTrendConstant(m_pStock));
  const int n = m_series.Capacity() > 0 ? m_series.Capacity() : m_nPointsPerDay;
  const int level = m_nZoomLevel < 0 ? 0 : m_nZoomLevel + step;
  if (level < 0 || level >= (n + z - 1) / z) return;
  ApplyZoom(level, z);
}

void CCutStockTrend::ApplyZoom(int level, int step) {
  const int n = m_series.Capacity() > 0 ? m_series.Capacity() : m_nPointsPerDay;
  m_nZoomLevel = level;
  const int shown = std::max(1, std::min(n, n - step * level));
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) {
      if (f->GetCapacity() != n) f->SetCapacity(n);
      f->SetShownPoints(0, shown);
    }
  if (m_nCursor >= 0) KeepCursorInView(m_nCursor);
}

BOOL CCutStockTrend::KeepCursorInView(int index) {
  if (!m_pPrice || index < 0) return FALSE;
  const int shown = m_pPrice->GetShownPoints();
  int first = m_pPrice->GetFirstShown();
  if (index < first)
    first = index;
  else if (index >= first + shown)
    first = index - shown + 1;
  else
    return FALSE;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetShownPoints(first, shown);
  return TRUE;
}

// ---- title tabs

CString CCutStockTrend::GetTitleText() const {
  if (!m_pStock) return CString();
  CString text;
  text.Format("%s %s", (LPCSTR)m_pStock->GetName(), (LPCSTR)m_pStock->GetCode());
  return text;
}

void CCutStockTrend::BuildTitleTabs(std::vector<TitleTab>& tabs) const {
  ColorSetting* back = PainterColor(4);
  tabs.push_back({GetTitleText(), back ? back->GetInvertedColor() : RGB(255, 255, 255)});
  CString mode = "分时";
  if (TestStyle(TrendStyleMultiDay)) mode.Format("最近%d日分时", m_nPrevDays + 1);
  if (TestStyle(TrendStyleTick)) mode = "TICK图";
  tabs.push_back({mode, TrendColour(30, RGB(255, 255, 255))});
  if (!IsForexMarket(m_stock.market)) {
    tabs.push_back({"均线", TrendColour(32, RGB(255, 255, 84))});
    tabs.push_back({"成交量", TrendColour(25, RGB(204, 204, 0))});
  } else {
    tabs.push_back({"跳动量", TrendColour(25, RGB(204, 204, 0))});
  }
  if (m_nSubKind == TREND_SUB_BUY_SELL) tabs.push_back({"买卖力道", TrendColour(27, RGB(204, 204, 0))});
  if (m_nSubKind == TREND_SUB_VOLUME_RATIO) tabs.push_back({"量比指标", TrendColour(26, RGB(204, 204, 0))});
  if (m_nSubKind == TREND_SUB_OPEN_INTEREST) tabs.push_back({"总持指标", TrendColour(25, RGB(204, 204, 0))});
}

std::vector<CCutStockTrend::TitleTab> CCutStockTrend::BuildCompactLegend() const {
  std::vector<TitleTab> items;
  if (!m_pStock) return items;
  ColorSetting* back = PainterColor(4);
  items.push_back({m_pStock->GetName(), back ? back->GetInvertedColor() : RGB(255, 255, 255)});
  const int p = m_stock.prevClose, u = std::max(1, m_nPriceUnit), d = m_nDecimals;
  int last, current;
  memcpy(&last, m_currentDay.head.Quote + 12, 4);
  memcpy(&current, m_currentDay.Trade + 4, 4);
  const COLORREF k = last > p ? TrendColour(9, RGB(255, 60, 60))
                              : last < p && last ? TrendColour(10, RGB(0, 230, 0)) : TrendColour(11, RGB(255, 255, 255));
  const COLORREF hands = TrendColour(13, RGB(0, 196, 196));
  CString text;
  if (last == 0) {
    text.Format(" 价:%.*f", d, (double)p / u);
    items.push_back({text, k});
    items.push_back({" -", k});
    items.push_back({" -%", k});
    items.push_back({" 现手:-", hands});
    return items;
  }
  text.Format(" 价:%.*f", d, (double)last / u);
  items.push_back({text, k});
  text.Format(" %+.*f", d, ((double)last - p) / u);
  items.push_back({text, k});
  if (p > 0) {
    text.Format(" %+.2f%%", ((double)last - p) * 100.0 / p);
    items.push_back({text, k});
  }
  const int hand = std::max(1, GetHandSizeEx(&m_pStock->m_code, m_currentDay.head.Quote));
  if (current > 0)
    text.Format(" 现手:%u", (unsigned)current / (unsigned)hand);
  else
    text = " 现手:-";
  items.push_back({text, hands});
  return items;
}

int CCutStockTrend::DrawTitleLegend(CDC* dc, CDrawTStockTrend* figure, int x) {
  if (!dc || !figure || !m_pStock) return x;
  std::vector<TitleTab> tabs;
  if (figure == m_pEtf) {
    // The ETF figure names its lines in their colours, in id order.
    m_etfLines.ForEach([&](SHORT, const EtfLine& line) {
      if (line.Colour) tabs.push_back({line.Colour->name, line.Colour->color});
    });
    return DrawTabsAndValues(dc, figure, x, tabs);
  }
  // A page embedded in a pane says in one line how its stock stands.
  if (TestStyle(TrendStyleEmbedded) && figure == m_pPrice) {
    RECT area;
    figure->GetArea(&area);
    dc->SetBkMode(TRANSPARENT);
    for (const TitleTab& item : BuildCompactLegend()) {
      const int width = dc->GetTextExtent(item.text).cx;
      if (x + width > area.right - 2) break;
      dc->SetTextColor(item.colour);
      dc->TextOut(x, area.top + 3, item.text, item.text.GetLength());
      x += width;
    }
    return x;
  }
  BuildTitleTabs(tabs);
  x = DrawTabsAndValues(dc, figure, x, tabs);
  // A past day names itself after the values.
  if (figure == m_pPrice && TestStyle(TrendStyleHistoryDay) && !m_strTitle.IsEmpty()) {
    RECT area;
    figure->GetArea(&area);
    x += 12;
    dc->SetTextColor(TrendColour(15, RGB(192, 192, 192)));
    dc->TextOut(x, area.top + 3, m_strTitle, m_strTitle.GetLength());
    x += dc->GetTextExtent(m_strTitle).cx;
  }
  return x;
}

int CCutStockTrend::DrawTabsAndValues(CDC* dc, CDrawTStockTrend* figure, int x, const std::vector<TitleTab>& tabs) {
  RECT area;
  figure->GetArea(&area);
  dc->SetBkMode(TRANSPARENT);
  // What does not fit whole in the strip is left out rather than cut (a narrow pane's title).
  const int limit = area.right - 2;
  for (const TitleTab& tab : tabs) {
    const int width = dc->GetTextExtent(tab.text).cx;
    if (x + width > limit) return x;
    dc->SetTextColor(tab.colour);
    dc->TextOut(x, area.top + 3, tab.text, tab.text.GetLength());
    x += width + 8;
  }
  // The overlays by name in their colours; a press on a name selects the overlay.
  if (figure == m_pPrice)
    for (CDrawTOverlayTrend* o : m_overlays) {
      const CString name = o->GetStock() ? o->GetStock()->GetName() : CString();
      const int width = dc->GetTextExtent(name).cx;
      if (x + width > limit) return x;
      dc->SetTextColor(o->GetLineColour());
      dc->TextOut(x, area.top + 3, name, name.GetLength());
      if (o->IsSelected()) {
        CPen underline(PS_SOLID, 1, o->GetLineColour());
        CPen* old = dc->SelectObject(&underline);
        dc->MoveTo(x, area.top + TREND_TITLE_HEIGHT - 2);
        dc->LineTo(x + width, area.top + TREND_TITLE_HEIGHT - 2);
        dc->SelectObject(old);
      }
      o->SetLabelBox(x, width);
      x += width + 8;
    }
  // The values of the cursor minute (the last minute without a cursor).
  const int count = m_series.Count();
  const int at = m_nCursor >= 0 && m_nCursor < count ? m_nCursor : count - 1;
  if (at >= 0 && figure != m_pEtf) {
    const int price = m_series.Points()[at].Value, p = m_stock.prevClose;
    const COLORREF k = price > p ? TrendColour(9, RGB(255, 60, 60)) : price < p ? TrendColour(10, RGB(0, 230, 0))
                                                                               : TrendColour(11, RGB(255, 255, 255));
    const CString values = GetTitleValues(figure);
    if (x + dc->GetTextExtent(values).cx > limit) return x;
    dc->SetTextColor(k);
    dc->TextOut(x, area.top + 3, values, values.GetLength());
    x += dc->GetTextExtent(values).cx;
  }
  return x;
}

CString CCutStockTrend::GetTitleValues(const CDrawTStockTrend* figure) const {
  const int count = m_series.Count();
  const int at = m_nCursor >= 0 && m_nCursor < count ? m_nCursor : count - 1;
  if (at < 0 || figure == nullptr) return CString();
  const int price = m_series.Points()[at].Value, p = m_stock.prevClose;
  CString values;
  values.Format("%s 价:%s", (LPCSTR)GetTimeText(at, 1), (LPCSTR)PriceText(price, m_nPriceUnit, m_nDecimals));
  if (figure->GetAverage() && !IsExchangeIndexType(m_stock.market)) {
    values += " 均:";
    values += PriceText(figure->GetAverage()[at], m_nPriceUnit, m_nDecimals);
  }
  if (p > 0) {
    CString change;
    change.Format(" %+.*f %+.2f%%", m_nDecimals, (double)(price - p) / m_nPriceUnit, (price - p) * 100.0 / p);
    values += change;
  }
  return values;
}

// ---- menus and commands

void CCutStockTrend::BuildEtfMenu(CMenu& menu) const {
  static const char* const kLevels[5] = {"买盘价一", "买盘价二", "买盘价三", "买盘价四", "买盘价五"};
  static const char* const kAskLevels[5] = {"卖盘价一", "卖盘价二", "卖盘价三", "卖盘价四", "卖盘价五"};
  const struct {
    const char* title;
    int first;
    const char* const* names;
  } groups[] = {{"股份买盘价走势", ETF_LINE_BASKET_BID1, kLevels},
                {"股份卖盘价走势", ETF_LINE_BASKET_ASK1, kAskLevels},
                {"ETF 买盘价走势", ETF_LINE_FUND_BID1, kLevels},
                {"ETF 卖盘价走势", ETF_LINE_FUND_ASK1, kAskLevels}};
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_BACK, "返回\tESC");
  auto checked = [&](int id) { return m_etfLines.HasLine((SHORT)id) ? MF_CHECKED : MF_UNCHECKED; };
  for (const auto& g : groups) {
    CMenu sub;
    sub.CreatePopupMenu();
    for (int k = 0; k < 5; ++k) sub.AppendMenu(MF_STRING | checked(g.first + k), (UINT_PTR)(g.first + k), g.names[k]);
    menu.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), g.title);
  }
  CMenu iopv;
  iopv.CreatePopupMenu();
  iopv.AppendMenu(MF_STRING | checked(ETF_LINE_IOPV), ETF_LINE_IOPV, "IOPV曲线");
  menu.AppendMenu(MF_POPUP, (UINT_PTR)iopv.Detach(), "IOPV");
}

void CCutStockTrend::OnEtfMenuCommand(UINT id) {
  if (id == ID_BACK) {
    if (CFrameWnd* frame = GetActivePageFrameWnd()) frame->SendMessage(WM_COMMAND, ID_BACK, 0);
    return;
  }
  if (id > 0 && id < ETF_LINE_COUNT) ToggleEtfLine((SHORT)id);
}

int CCutStockTrend::GetContextMenuId(UINT, int x, int y) {
  if (TestStyle(TrendStyleNoMenu | TrendStyleEmbedded)) return -1;
  // The ETF lines have a menu of their own: the lines to draw.
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (m_nSubKind == TREND_SUB_ETF && window) {
    CMenu menu;
    BuildEtfMenu(menu);
    POINT at;
    ::GetCursorPos(&at);
    const UINT chosen =
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, CWnd::FromHandle(window));
    if (chosen) OnEtfMenuCommand(chosen);
    return kPageShowedOwnMenu;
  }
  // On an overlay's name: that overlay is selected and its own menu offers to remove it.
  if (HitTestOverlayLabels(x, y))
    if (auto* host = dynamic_cast<CChartMenuHost*>(m_pHost)) {
      CMenu menu, popup;
      menu.CreateMenu();
      popup.CreatePopupMenu();
      popup.AppendMenu(MF_STRING, ID_KLINE_DELETE_FIGURE, "删除叠加\t(Del键删除所有叠加)");
      menu.AppendMenu(MF_POPUP, (UINT_PTR)popup.Detach(), "叠加");
      host->TrackContextMenu(&menu);
      return kPageShowedOwnMenu;
    }
  return 24300;
}

int CCutStockTrend::TestCommand(CQvViewObj*, int test, int) {
  // 阶段统计 takes the minutes the page shows.
  if (test == ID_KLINE_RANGE_STATISTICS) return m_series.Count() > 0;
  if (test != ID_KLINE_DELETE_FIGURE) return 0;
  for (CDrawTOverlayTrend* o : m_overlays)
    if (o->IsSelected()) return 1;
  return 0;
}

void CCutStockTrend::UpdateMenuChecks(CMenu* menu) {
  if (!menu) return;
  // Open interest is a futures figure.
  if ((m_stock.market >> 12) != 4) menu->DeleteMenu(28406, MF_BYCOMMAND);
  static const struct {
    int kind;
    UINT id;
  } kKinds[] = {{TREND_SUB_VOLUME, 28403}, {TREND_SUB_BUY_SELL, 28405}, {TREND_SUB_VOLUME_RATIO, 28404},
                {TREND_SUB_OPEN_INTEREST, 28406}};
  for (const auto& k : kKinds)
    menu->CheckMenuItem(k.id, MF_BYCOMMAND | (k.kind == m_nSubKind ? MF_CHECKED : MF_UNCHECKED));
  const UINT days = TestStyle(TrendStyleMultiDay) && m_nPrevDays > 0 ? 29936 + (UINT)m_nPrevDays : 29858;
  for (UINT id : {29858u, 29937u, 29938u, 29939u, 29940u, 29941u, 29942u, 29943u, 29944u, 29945u, 29946u, 29947u})
    menu->CheckMenuItem(id, MF_BYCOMMAND | (id == days ? MF_CHECKED : MF_UNCHECKED));
  menu->CheckMenuItem(29881, MF_BYCOMMAND | (m_byAxisMode == TREND_AXIS_TEN_PERCENT ? MF_CHECKED : MF_UNCHECKED));
}

int CCutStockTrend::OnCommand(UINT id, INT_PTR extra) {
  switch (id) {
    case ID_TREND_VIEW_PRICE: SetSubFigureType(TREND_SUB_VOLUME, TRUE); return 1;
    case ID_TREND_VIEW_VOLUME_RATIO: SetSubFigureType(TREND_SUB_VOLUME_RATIO, TRUE); return 1;
    case ID_TREND_VIEW_BUY_SELL: SetSubFigureType(TREND_SUB_BUY_SELL, TRUE); return 1;
    case ID_TREND_VIEW_OPEN_INTEREST: SetSubFigureType(TREND_SUB_OPEN_INTEREST, TRUE); return 1;
    case ID_KLINE_RANGE_STATISTICS: {
      // The statistics of the shown minutes, kept for the interval statistics window.
      IntervalStatsRecord stats{-1, -1, -1, -1};
      if (!ComputeIntervalStats(&stats)) return 0;
      m_lastStats = stats;
      return 1;
    }
    case ID_KLINE_DELETE_FIGURE:
      if (m_overlays.empty()) return 0;
      RemoveOverlay(OVERLAY_SELECTED, nullptr, TRUE);
      return 1;
    case ID_QUOTE_AXIS_10_PERCENT:
      if (extra == (INT_PTR)id) return m_byAxisMode == TREND_AXIS_TEN_PERCENT;
      CDrawTStockTrend::SwitchAxisMode(&m_dAxisScale, &m_byAxisMode, extra ? (int)extra : 2);
      if (m_byAxisMode == TREND_AXIS_PRICE) m_dAxisScale = m_pPrice->GetStep();
      RepaintPage();
      return 1;
    default:
      return 0;
  }
}

int CCutStockTrend::ForwardToChildren(WPARAM wParam, LPARAM lParam) {
  const UINT id = (UINT)wParam;
  if ((id == 0x1003 || id == 0x1004) && lParam) {
    // An indicator named by the dropped scope's title.
    const auto* record = reinterpret_cast<const DragDataRecord*>(lParam);
    const auto* scope = record->size >= (int)sizeof(DragDataRecord) ? reinterpret_cast<const StockScope*>(record->value) : nullptr;
    if (!scope || !scope->HasTitle()) return 0;
    const CString name(scope->title, (int)strnlen(scope->title, sizeof scope->title));
    return DropIndicator(INDICATOR_DROP_FORMULA, name, 1);
  }
  if (id == 29858) {
    ShowOneDay();
    return 1;
  }
  if (id >= 29937 && id <= 29947) {
    ShowSeveralDays((int)id - 29936);
    return 1;
  }
  if (lParam == 0 && wParam) return OnCommand(id, 0);
  return 0;
}

// ---- export

BOOL CCutStockTrend::BuildExportText(int kind, CString& text) const {
  if (!m_pStock) return FALSE;
  text.Format(kind != 0 ? "股票名称:\t%s\t股票代码:\t%s\r\n\r\n" : "股票名称:%s\t股票代码:%s\r\n\r\n",
              (LPCSTR)m_pStock->GetName(), (LPCSTR)m_pStock->GetCode());
  text += "时间\t最新价\t涨跌幅\t均价\t量\t\r\n";
  const int p = m_stock.prevClose;
  const int volumeUnit = IsExchangeIndexType(m_stock.market) ? 1 : std::max(1, m_nVolumeUnit);
  // Numbers keep their minus sign: a fall must read as one.
  auto clean = [](CString value) {
    value.TrimLeft(" +");
    return value;
  };
  for (int i = 0; i < m_series.Count(); ++i) {
    const int price = m_series.Points()[i].Value;
    CString change;
    change.Format("%.*f", m_nDecimals, price > 0 ? (double)(price - p) / m_nPriceUnit : 0.0);
    CString volume;
    volume.Format("%d", m_series.Volumes()[i] / volumeUnit);
    CString line;
    line.Format("%s\t%s\t%s\t%s\t%s\t\r\n", (LPCSTR)GetTimeText(i, 0),
                (LPCSTR)clean(PriceText(price, m_nPriceUnit, m_nDecimals)), (LPCSTR)clean(change),
                (LPCSTR)clean(PriceText(m_series.Averages()[i], m_nPriceUnit, m_nDecimals)), (LPCSTR)clean(volume));
    text += line;
  }
  return TRUE;
}

int CCutStockTrend::Export(CString path, int kind, CWnd* window) {
  if (kind == 2) return CCutBase::Export(path, kind, window);
  CString text;
  if (!BuildExportText(kind, text) || !WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) {
    AfxMessageBox("保存失败");
    return -1;
  }
  return 1;
}

// ---- day modes

CString FormatDayTitle(int date) {
  if (date < 19000101) return CString();
  const CTime day = PackedDateToTime((UINT)date);
  CString text;
  text.Format("%04d/%02d/%02d %s", date / 10000, date / 100 % 100, date % 100, (LPCSTR)GetWeekdayText(day.GetDayOfWeek()));
  return text;
}

void CCutStockTrend::SetHistoryDay(int dayOffset) {
  const int date = dayOffset <= 0 ? -(1 - dayOffset) : dayOffset;
  const BOOL changed = !TestStyle(TrendStyleHistoryDay) || date != m_nHistoryDate;
  SetStyleBits(TrendStyleHistoryDay);
  m_nHistoryDate = date;
  m_currentDay.head.Date = m_nHistoryDate;
  // A day counted back from the current one is named when its minutes say which it was.
  m_strTitle = FormatDayTitle(date);
  if (m_pPrice) m_pPrice->SetDisplayName("[历史分时走势]");
  // A page that asked already (the history window's day pane shown again) drops what it held and
  // asks for the day.
  if (changed && m_bRequested && m_pStock && m_pHost) {
    m_series.Clear();
    FeedFigures(0);
    RepaintPage();
    OnDelayTimer();
  }
}

void CCutStockTrend::StepHistoryDay(int step) {
  // The history window steps its day (and the chart that opened it its cursor): the page hands it
  // the key when it is the window's day pane.
  CHisFrameWnd* history = GetHistoryMainWnd(FALSE);
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (!history || !window || !::IsWindow(history->m_hWnd) || !::IsChild(history->m_hWnd, window)) return;
  history->SendMessage(WM_KEYDOWN, step < 0 ? VK_PRIOR : VK_NEXT, 0);
}

void CCutStockTrend::SetPrevDays(int n) { m_nPrevDays = std::clamp(n, 0, 9); }
