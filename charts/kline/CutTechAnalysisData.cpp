// The K-line page's data road beyond the bars of the files: answers (K-line bars with paging,
// pushed quotes for the live last bar, formula data), bar texts, combinations, the page file and
// the text export.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "charts/kline/CutTechAnalysis.h"
#include "foundation/FileRoutines.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "companions/RecvSend/CommNotice.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "foundation/FileRoutines.h"
#include "foundation/InfoItems.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "localdata/Records.h"
#include "market/Packets.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "mfc/File.h"
#include "mfc/Time.h"

namespace {

const char* const kWeekdays[7] = {"一", "二", "三", "四", "五", "六", "日"};

// An information list beyond this many items is cut: the marks and the browser need no more.
constexpr size_t kMaxInfoItems = 4096;

int ReadInt(const BYTE* p) {
  int v;
  memcpy(&v, p, 4);
  return v;
}

// A quote's cumulated amount: an integer for futures (0x4000, 0x5000), a float otherwise.
double ReadQuoteAmount(const BYTE* p, WORD category) {
  if (category == 0x4000 || category == 0x5000) return ReadInt(p);
  float amount;
  memcpy(&amount, p, 4);
  return amount == amount ? amount : 0;
}

// A number with 亿 or 万 when large, as the bar information shows it.
CString ScaledText(double value, int decimals, double divisor, LPCSTR unit) {
  CString text;
  text.Format("%.*f%s", decimals, value / divisor, unit);
  return text;
}

}  // namespace

// ---- bar texts

CString CCutTechAnalysis::FormatBarTime(UINT stamp) const {
  CString text;
  if (stamp == 0) return text;
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2) {
    text.Format("%02u/%02u-%02u:%02u:%02u", stamp / 100000000u, stamp / 1000000u % 100, stamp / 10000u % 100,
                stamp / 100u % 100, stamp % 100);
    return text;
  }
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 1) {
    text.Format("%04u/%02u/%02u-%02u:%02u", stamp / 100000000u + 1990, stamp / 1000000u % 100, stamp / 10000u % 100,
                stamp / 100u % 100, stamp % 100);
    return text;
  }
  UINT year, month, day, hour = 0, minute = 0;
  if (stamp > 100000000u) {
    year = stamp / 100000000u + 1990, month = stamp / 1000000u % 100, day = stamp / 10000u % 100;
    hour = stamp / 100u % 100, minute = stamp % 100;
  } else {
    year = stamp / 10000u, month = stamp / 100u % 100, day = stamp % 100;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    text.Format("%u", stamp);
    return text;
  }
  const char* weekday = kWeekdays[WeekdayOf((int)year, (int)month, (int)day)];
  const BOOL days = m_nPeriod >= KPERIOD_DAY && m_nPeriod <= KPERIOD_MULTI;
  if (days || stamp <= 100000000u)
    text.Format("%04u/%02u/%02u,%s", year, month, day, weekday);
  else
    text.Format("%04u/%02u/%02u/%02u:%02u,%s", year, month, day, hour, minute, weekday);
  return text;
}

int CCutTechAnalysis::BuildBarInfoTexts(const KLineBarInfo& info, CStringArray& out, CStringArray* labels) const {
  out.RemoveAll();
  if (labels) labels->RemoveAll();
  if (!m_pStock) return 0;
  // Each entry with the name the cursor box shows beside it.
  auto add = [&](LPCSTR label, const CString& text) {
    out.Add(text);
    if (labels) labels->Add(label);
  };
  const WORD market = m_pStock->m_code.wMarketType;
  const WORD category = market & 0xF000;
  const int decimals = std::clamp((int)m_nDecimals, 0, 6);
  const double unit = m_nPriceUnit > 0 ? m_nPriceUnit : 1000;
  const int reference = info.previousClose ? info.previousClose : info.close;
  int flags = category == 0x2000 ? 516 : 4;
  CString text;
  text.Format("%06u", info.stamp % 1000000u);
  add("时间", text);
  static const char* const kPriceLabels[] = {"开盘", "最高", "最低", "收盘"};
  const int prices[] = {info.open, info.high, info.low, info.close};
  for (int i = 0; i < 4; ++i) {
    text.Format("%.*f", decimals, prices[i] / unit);
    add(kPriceLabels[i], text);
  }
  if (category != 0x8000) {
    if (info.volume >= 1000000000u)
      add("成交量", ScaledText(info.volume, 2, 100000000.0, "亿"));
    else if (info.volume >= 1000000u)
      add("成交量", ScaledText(info.volume, 2, 10000.0, "万"));
    else
      text.Format("%u", info.volume), add("成交量", text);
  }
  // The amount is kept in thousands.
  if (category == 0x4000 || category == 0x5000) {
    text.Format("%d", info.amount);
    add("成交额", text);
    flags |= 0x100;
  } else if (category == 0x8000) {
    flags |= 0x40;
  } else if (info.amount > 99999999) {
    add("成交额", ScaledText(info.amount, decimals, 100000000.0, "千亿"));
  } else if (info.amount > 99999) {
    add("成交额", ScaledText(info.amount, decimals, 100000.0, "亿"));
  } else if (info.amount > 9) {
    add("成交额", ScaledText(info.amount, 0, 10.0, "万"));
  } else {
    text.Format("%d", info.amount);
    add("成交额", text);
  }
  if (info.close == 0 || reference == 0)
    text = "0";
  else if (market == 0x5900)
    text.Format("%.*f", decimals, (info.close - reference) / unit);
  else
    text.Format("%.2f%%", (info.close - reference) * 100.0 / reference);
  add(market == 0x5900 ? "涨跌" : "涨幅", text);
  const int kind = market & 0x000F;
  if (category == 0x1000) {
    // Turnover: the volume against the tradable shares of the finance record.
    CurrentFinance* finance = FindFinanceRecord(&m_pStock->m_code);
    const double capital = finance ? GetScaledShareField(finance, &m_pStock->m_code) : INVALID_FIELD_VALUE;
    if (capital == INVALID_FIELD_VALUE || !(capital > 0.0001)) {
      add("换手率", "0");
    } else {
      text.Format("%.2f", info.volume / capital * 100.0);
      add("换手率", TrimNumberText(text) + "%");
    }
    // Bonds and funds carry a value of their own in the eighth word (net value, interest).
    if (IsBondKindStock(market) || IsKind3Stock(market)) {
      flags |= kind == 3 ? 32 : 16;
      if (info.eighth == 0)
        text = "0.00";
      else
        text.Format("%.*f", decimals, std::max(0, info.eighth) / 1000.0);
      add(kind == 3 ? "利息" : "净值", text);
    }
  }
  if (info.previousClose) {
    text.Format("%.2f%%", (info.high - info.low) * 100.0 / info.previousClose);
    add("振幅", market == 0x5900 ? CString() : text);
  }
  add("", " " + m_titleTip.text);
  return flags;
}

int CCutTechAnalysis::ShowCursorData() {
  m_barInfoTexts.RemoveAll();
  m_barInfoLabels.RemoveAll();
  m_nBarInfoFlags = 0;
  const int count = (int)m_shownBars.size();
  if (m_byHostMode != 1 && m_byHostMode != 2 && m_nCursorBar >= 0 && m_nCursorBar < count) {
    const BarWords& b = m_shownBars[m_nCursorBar];
    KLineBarInfo info;
    info.stamp = (UINT)b.v[0];
    info.open = b.v[1], info.high = b.v[2], info.low = b.v[3], info.close = b.v[4], info.amount = b.v[5];
    info.volume = (DWORD)b.v[6] / (DWORD)std::max(1, m_nVolumeUnit);
    info.eighth = b.v[7];
    info.previousClose = m_nCursorBar > 0 ? m_shownBars[m_nCursorBar - 1].v[4] : 0;
    m_nBarInfoFlags = BuildBarInfoTexts(info, m_barInfoTexts, &m_barInfoLabels);
    // With the companion option the cost distribution follows the cursor.
    if (GetPublicData()->TestSwitch(0x400000)) SyncCursorBar(0, -1);
  }
  ShowDataBox();
  return m_nBarInfoFlags;
}

UINT CCutTechAnalysis::DataBoxTime(UINT stamp) const {
  // The box prints a date (above 12319999) whole and splits a month-day and hour-minute in two.
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2) return stamp / 100u % 100000000u;
  if (stamp <= 100000000u) return stamp;
  const BOOL days = m_nPeriod >= KPERIOD_DAY && m_nPeriod <= KPERIOD_MULTI && m_nMultiKind != 1;
  if (!days) return stamp % 100000000u;
  return (stamp / 100000000u + 1990) * 10000u + stamp / 10000u % 10000u;
}

void CCutTechAnalysis::BuildDataBoxValues(CStringArray& out) const {
  out.RemoveAll();
  if (m_nCursorBar < 0 || m_nCursorBar >= (int)m_shownBars.size() || m_barInfoLabels.GetSize() < 2) return;
  // The box's rows in order; a value the bar has none of stays empty.
  static const char* const kRows[][2] = {{"时间", nullptr}, {"开盘", nullptr}, {"最高", nullptr}, {"最低", nullptr},
                                         {"收盘", nullptr}, {"成交量", nullptr}, {"成交额", nullptr}, {"涨幅", "涨跌"},
                                         {"换手率", nullptr}, {"净值", "利息"}};
  for (const auto& row : kRows) {
    CString value;
    for (INT_PTR i = 0; i < m_barInfoLabels.GetSize() && i < m_barInfoTexts.GetSize(); ++i)
      if (m_barInfoLabels[i] == row[0] || (row[1] && m_barInfoLabels[i] == row[1])) value = m_barInfoTexts[i];
    out.Add(value);
  }
  const BarWords& bar = m_shownBars[m_nCursorBar];
  out[0].Format("%u", DataBoxTime((UINT)bar.v[0]));
  // The box colours a value by its mark: prices against the previous close, the change by its sign.
  const int reference = m_nCursorBar > 0 ? m_shownBars[m_nCursorBar - 1].v[4] : bar.v[4];
  for (int i = 1; i <= 4; ++i)
    if (!out[i].IsEmpty()) out[i].Insert(0, bar.v[i] > reference ? '+' : bar.v[i] < reference ? '-' : ' ');
  if (!out[7].IsEmpty() && bar.v[4] > reference) out[7].Insert(0, '+');
}

void CCutTechAnalysis::ShowDataBox() {
  if (!m_pHost || !m_pStock) return;
  CStringArray values;
  if (m_bCrossHair) BuildDataBoxValues(values);
  // Hidden once when the cursor goes; a page that never showed it leaves another page's box alone.
  if (values.IsEmpty() && !m_bDataBoxShown) return;
  m_bDataBoxShown = !values.IsEmpty();
  m_pHost->ShowPageBox(&values, (DWORD)m_nBarInfoFlags, 0, m_pStock, 0);
}

// ---- answers

int CCutTechAnalysis::OnCommData(CommNotice* notice, CWnd*) {
  // New data may change what lies under a dragged line.
  m_dragState.clear();
  // The page frame hands the page its own answers first; the view's hand-out of the same answer
  // comes after.
  return WasRoutedTo(notice, this) ? 0 : TakeAnswer(notice);
}

// Only the page its view shows takes answers, as when the view handed them on.
HWND CCutTechAnalysis::GetAnswerWindow() {
  return m_pHost && m_pHost->GetCurrentPane() == this ? m_pHost->GetHostWindow() : nullptr;
}

int CCutTechAnalysis::TakeAnswer(CommNotice* notice) {
  if (m_byHostMode == 1 || !notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData) return 0;
  const BYTE* data = notice->pData;
  const int received = notice->nReceived;
  if (received < 16 || !IsCurrentAnswer(data)) return 0;
  WORD type;
  memcpy(&type, data, 2);
  if (type == PACKET_QUOTE_PUSH) {
    // A push: the main stock's record extends the live last bar.
    if (m_nPeriod == KPERIOD_MIN180 || m_bInverseRate || !m_pStock) return 0;
    const BYTE* record = nullptr;
    if (FindQuoteRecords(data, received, &record, m_pStock, nullptr, 0) < 0 || !record) return 0;
    return OnRealtimeBar(record, GetQuoteRecordSize(record));
  }
  if ((type == 0x0501 || type == 0x0502) && m_pStock && received >= 16 &&
      IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &m_pStock->m_code))
    return OnInfoListAnswer(data, received);
  if (!IsOwnAnswer(data)) return 0;
  switch (type) {
    case 0x020C:
      if (received < 20) return 0;
      m_nStartPos = ReadInt(data + 16);
      return 1;
    case PACKET_SITE_TIMER:
      m_nStartPos = -1;
      m_bPagePending = FALSE;
      return 1;
    case PACKET_STATISTICS:
      return OnFormulaDataAnswer(data, received);
    case PACKET_QUOTES: {
      // The day's cumulated volume and amount so far: the live bar counts pushes from here.
      const BYTE* record = nullptr;
      if (FindQuoteRecords(data, received, &record, m_pStock, nullptr, 0) < 0 || !record ||
          GetQuoteRecordSize(record) < 56)
        return 0;
      const WORD category = m_pStock ? (m_pStock->m_code.wMarketType & 0xF000) : 0;
      if (category == 0x8000) return 1;
      // The page's own quote is the day's latest: the live last bar takes it as it takes a push.
      if (m_nPeriod != KPERIOD_MIN180 && !m_bInverseRate && OnRealtimeBar(record, GetQuoteRecordSize(record)))
        return 1;
      memcpy(&m_live.lastVolume, record + 48, 4);
      m_live.lastAmount = ReadQuoteAmount(record + 52, category);
      m_live.counted = TRUE;
      return 1;
    }
    case PACKET_KLINE_BARS:
    case PACKET_KLINE:
    case PACKET_KLINE_FROM:
      return OnKLineAnswer(data, received, type);
    default:
      return 0;
  }
}

int CCutTechAnalysis::OnInfoListAnswer(const BYTE* data, int received) {
  CPtrArray items;
  if (!ParseInfoListAnswer(INFO_KIND_AFTER, COMM_STAGE_COMPLETE, data, received, &items, nullptr, FALSE)) return 0;
  // The after-hours items by date, each date with its titles, as the bars' marks.
  std::vector<KLineInfoMark> marks;
  std::vector<InfoItem> list;
  for (INT_PTR i = 0; i < items.GetSize() && list.size() < kMaxInfoItems; ++i) {
    const InfoItem* item = static_cast<const InfoItem*>(items[i]);
    if (!item || item->nDate == 0) continue;
    if (marks.empty() || marks.back().date != item->nDate) marks.push_back(KLineInfoMark{item->nDate, {}});
    marks.back().titles.push_back(CString(item->szTitle, (int)strnlen(item->szTitle, sizeof item->szTitle)));
    list.push_back(*item);
  }
  FreeInfoItems(items);
  m_bInfoListReceived = TRUE;
  m_infoList = std::move(list);
  SetInfoMarks(marks);
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

int CCutTechAnalysis::OnKLineAnswer(const BYTE* data, int received, WORD type) {
  CodeInfo code{};
  std::vector<BarWords> fresh;
  int start = -2;
  if (!ParseKLineAnswer(data, received, &code, fresh, &start) || !m_pStock) return 0;
  KLineOverlay* overlay = nullptr;
  if (memcmp(&code, &m_pStock->m_code, sizeof code) != 0) {
    for (const auto& o : m_overlays)
      if (memcmp(&o->code, &code, sizeof code) == 0) overlay = o.get();
    if (!overlay) return 0;
  } else {
    // Paging: the answer tells how many of the newest bars were sent so far.
    m_bPagePending = FALSE;
    if (type == PACKET_KLINE_FROM)
      m_nStartPos = start;
    else if (m_nStartPos >= 0)
      m_nStartPos += (int)fresh.size();
  }
  TrimServerDayBars(fresh);
  // Minute and second bars stamped before the opening belong to the next day.
  const BOOL seconds = m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2;
  if (!fresh.empty() && (seconds || (UINT)fresh.front().v[0] > 100000000u)) {
    CTime open;
    if (TradingMinuteToTime(open, code.wMarketType, 0, FALSE)) {
      const MarketInfo* market = GetMarketInfoOfMarket(code.wMarketType);
      const int year = market && market->nDate > 19900000 ? market->nDate / 10000 : open.GetYear();
      RestampEarlyBars(fresh, open.GetHour() * 100 + open.GetMinute(), seconds, year);
    }
  }
  if (overlay) {
    MergeBaseBars(overlay->base, fresh);
    FeedOverlays();
  } else {
    MergeBaseBars(m_baseBars, fresh);
    ++m_nBarGeneration;
    UpdateLastBarTime();
    RebuildShownBars();
  }
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

int CCutTechAnalysis::OnFormulaDataAnswer(const BYTE* data, int received) {
  if (!data || received < 24) return 0;
  WORD key;
  memcpy(&key, data + 16, 2);
  const int length = ReadInt(data + 20);
  if (length <= 0 || key < 1 || key > 99) return 0;
  // The body length is the sender's word: it must lie within the bytes received.
  if (length > received - 24) {
    WriteErrorReport("DrawBaseLib", "CutTechAnalysisData", __LINE__, "公式数据长度错误");
    return 0;
  }
  const int count = std::min(length / (int)sizeof(KLineRecord), 32767);
  std::vector<KLineRecord> records((size_t)count);
  if (count > 0) memcpy(records.data(), data + 24, (size_t)count * sizeof(KLineRecord));
  KLineBufferAnswer buffer{records.empty() ? nullptr : records.data(), (short)count};
  m_pSource->SetKLinesFor(key, &buffer);
  for (const auto& pane : m_panes)
    for (CDrawTechKLine* f : pane) {
      if (!IsOverlayFigure(f)) f->Recompute();
    }
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

int CCutTechAnalysis::OnRealtimeBar(const BYTE* record, int size) {
  // The stock part of a quote record: open, high, low, latest, volume and amount after the 32-byte head.
  if (!record || size < 32 + 24 || !m_pStock) return 0;
  LiveQuote q;
  const BYTE* p = record + 32;
  q.open = ReadInt(p), q.high = ReadInt(p + 4), q.low = ReadInt(p + 8), q.price = ReadInt(p + 12);
  memcpy(&q.volume, p + 16, 4);
  const WORD market = m_pStock->m_code.wMarketType;
  q.amount = ReadQuoteAmount(p + 20, market & 0xF000);
  if (q.price <= 0) return 0;
  // The quote counts shares, the bars lots; an index's amount comes in hundreds.
  if ((market & 0xF000) == 0x1000 && IsIndexKind(market)) {
    q.amountFactor = 100;
  } else if ((market & 0xF000) == 0x8000) {
    q.trades = false;
  } else {
    SHORT lot = 0;
    if (size >= 32 + 106) memcpy(&lot, p + 104, 2);
    q.volumeUnit = std::max(1, GetHandSize(&m_pStock->m_code, lot));
    // Shanghai's kind 0xA carries its lot in the whole 32-bit value.
    if ((market & 0xFFF0) == 0x1100 && (market & 0xF) == 0xA && size >= 32 + 108) q.volumeUnit = std::max(1, ReadInt(p + 104));
  }
  q.time = LiveQuoteTime();
  // The live bar is a base bar: day bars under the day-based periods, minute bars under the others.
  // The multi-period in minutes builds on one-minute bars; in seconds the server's bars are its own.
  int basePeriod = m_nPeriod >= KPERIOD_DAY && m_nPeriod <= KPERIOD_MULTI ? KPERIOD_DAY
                   : m_nPeriod == KPERIOD_MIN1                             ? KPERIOD_MIN1
                                                                           : KPERIOD_MIN5;
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 1) basePeriod = KPERIOD_MIN1;
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2) basePeriod = KPERIOD_MULTI;
  BarWords work{};
  if (!m_baseBars.empty()) {
    work = m_baseBars.back();
    work.v[8] &= ~0xFFFF;
    work.v[9] = 0;
  }
  KLineRecord* bar = reinterpret_cast<KLineRecord*>(&work);
  const int fresh = UpdateLastBarFromQuote(bar, q, basePeriod, &m_live);
  if (fresh || m_baseBars.empty()) {
    m_baseBars.push_back(work);
  } else {
    BarWords& last = m_baseBars.back();
    BarWords compare = last;
    compare.v[8] &= ~0xFFFF;
    compare.v[9] = 0;
    if (memcmp(&compare, &work, sizeof work) == 0) return 0;  // nothing new: no redraw
    last = work;
  }
  // The cursor stays on the same bar counted from the end.
  const int fromEnd = m_nCursorBar >= 0 ? GetShownCount() - m_nCursorBar : -1;
  RebuildShownBars();
  if (fromEnd > 0) MoveCursor(std::max(0, GetShownCount() - fromEnd), -1);
  if (m_pHost) m_pHost->OnChildMoved(this);
  return 1;
}

__time64_t CCutTechAnalysis::LiveQuoteTime() const {
  if (m_tLiveNow) return m_tLiveNow;
  const __time64_t now = CTime::GetCurrentTime().GetTime();
  // The quote belongs to the market's trading day, whatever the calendar says (a weekend, a
  // station serving another day): that day at the clock's time of day.
  const MarketInfo* market = m_pStock ? GetMarketInfoOfMarket(m_pStock->m_code.wMarketType) : nullptr;
  const int date = market ? market->nDate : 0;
  const CTime clock(now);
  if (date < 19900101 || date > 20991231) return now;
  const CTime day(date / 10000, date / 100 % 100, date % 100, clock.GetHour(), clock.GetMinute(), clock.GetSecond());
  return day.GetTime() > 0 ? day.GetTime() : now;
}

__time64_t CCutTechAnalysis::UpdateLastBarTime() {
  const int count = (int)m_baseBars.size();
  if (count < 2 || !m_pStock) return m_tLastBar;
  // Day bars and two bars: the last one; minute and second bars: the one before it (the last
  // may still be growing).
  const BOOL days = m_nPeriod > KPERIOD_MIN60 && m_nPeriod != KPERIOD_MIN180 && !(m_nPeriod == KPERIOD_MULTI && m_nMultiKind);
  const UINT stamp = (UINT)m_baseBars[days || count == 2 ? count - 1 : count - 2].v[0];
  __time64_t t = 0;
  if (m_nPeriod == KPERIOD_MULTI && m_nMultiKind == 2) {
    // MMDDHHMMSS carries no year: the market's date gives it.
    const MarketInfo* market = GetMarketInfoOfMarket(m_pStock->m_code.wMarketType);
    const int date = market && market->nDate > 19900000 ? market->nDate : (int)ToBarTime(m_tLiveNow ? m_tLiveNow : CTime::GetCurrentTime().GetTime(), 6);
    const int hhmmss = (int)(stamp % 1000000u);
    if (date / 10000 >= 1971 && hhmmss / 10000 < 24 && hhmmss / 100 % 100 < 60 && hhmmss % 100 < 60) {
      struct tm local {};
      local.tm_year = date / 10000 - 1900, local.tm_mon = date / 100 % 100 - 1, local.tm_mday = date % 100;
      local.tm_hour = hhmmss / 10000, local.tm_min = hhmmss / 100 % 100, local.tm_sec = hhmmss % 100;
      local.tm_isdst = -1;
      const time_t value = mktime(&local);
      t = value == (time_t)-1 ? 0 : (__time64_t)value;
    }
  } else {
    t = BarTimeToTime(stamp, days ? KPERIOD_DAY : KPERIOD_MIN1);
  }
  if (t > 0) {
    m_tLastBar = t;
    m_live.lastTime = t;
  }
  return m_tLastBar;
}

int CCutTechAnalysis::GetHistoryPagingCount() {
  const int count = HistoryPagingCount(m_nPeriod, m_nMultiDays, m_nStartPos, m_nRequestCount, m_bPagePending);
  if (count > 0) m_bPagePending = TRUE;
  return count;
}

int CCutTechAnalysis::RequestOlderBars() {
  if (m_byHostMode == 1 || !m_pStock) return 0;
  const int count = GetHistoryPagingCount();
  if (count <= 0) return 0;
  m_nRequestCount = count;
  m_bRequested = FALSE;
  if (m_pHost) {
    CPtrArray packets;
    CShortArray lengths;
    SHORT length = 0;
    const int serial = NextRequestSerial(1);
    BYTE* request = MakeRequests(nullptr, serial, &length, 0, 0, &packets, &lengths);
    if (request) SendRequestBatch(serial, &packets, &lengths, nullptr, 1, this);
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  }
  return 1;
}

// ---- combinations

KLineCombination CCutTechAnalysis::GetCombination() const {
  KLineCombination panes;
  for (const auto& pane : m_panes) {
    KLinePaneSpec spec;
    for (CDrawTechKLine* f : pane) {
      if (!IsOverlayFigure(f) && f->GetTechObj() && !f->GetTechObj()->m_Label.name.IsEmpty())
        spec.push_back(f->GetTechObj()->m_Label.name);
    }
    if (!spec.empty()) panes.push_back(spec);
  }
  return panes;
}

CString CCutTechAnalysis::GetCombinationText() const { return BuildCombinationText(GetCombination()); }

int CCutTechAnalysis::ApplyCombination(int mode, const KLineCombination* list) {
  if (!list) return 0;
  KLineCombination panes = *list;
  if (panes.empty() || panes.front().empty() || panes.front().front().CompareNoCase("KLINE") != 0)
    panes.insert(panes.begin(), KLinePaneSpec{"KLINE", "MA"});
  if ((int)panes.size() > KLINE_MAX_PANES) panes.resize(KLINE_MAX_PANES);
  (void)mode;
  RemoveAllFigures();
  for (size_t j = 0; j < panes.size(); ++j) {
    CDrawTechKLine* first = nullptr;
    for (size_t k = 0; k < panes[j].size() && (int)k < KLINE_MAX_PANE_FIGURES; ++k) {
      const CString& name = panes[j][k];
      const int id = j == 0 && k == 0 ? FIGURE_MAIN : name == "净值" ? FIGURE_NET : 0;
      CDrawTechKLine* f = AddFigure(name, id, k == 0);
      // The net-value figure has something to draw only for bonds and funds.
      if (id == FIGURE_NET && m_pStock) f->SetShown(IsBondKindStock(m_pStock->m_code.wMarketType), nullptr);
      if (k == 0) {
        first = f;
      } else {
        // Drawn over the pane's first figure: the price scale over the bars, an own scale elsewhere.
        if (j == 0) f->SetScaleLead(first);
        f->m_bNoAxes = 1;
      }
    }
  }
  m_pMainFigure = m_panes.empty() ? nullptr : m_panes.front().front();
  if (m_pAxisFigure && m_pAxisFigure->GetTechObj()) m_pAxisFigure->SetSelected(1);
  m_zoomStack.clear();
  m_bMainOnly = FALSE;
  RefreshFigures();
  return 1;
}

BOOL CCutTechAnalysis::SaveLayoutText() {
  std::vector<RECT> areas;
  for (const auto& pane : m_panes) {
    RECT r;
    pane.front()->GetArea(&r);
    areas.push_back(r);
  }
  if (!areas.empty()) WriteProfileAreaText(BuildAreaText(areas));
  const CString text = GetCombinationText();
  if (text.IsEmpty()) return FALSE;
  m_pIndicatorSave->m_strText = text;
  return TRUE;
}

int CCutTechAnalysis::SaveDefaultCombination() {
  if (!m_pIndicatorSave) return 0;
  const CString before = m_pIndicatorSave->m_strText;
  if (!SaveLayoutText()) return 0;
  CString text = m_pIndicatorSave->m_strText;
  // The panes the main-only view hides stay in the saved text.
  if (m_bMainOnly && before.Find(';') >= 0) text += before.Mid(before.Find(';') + 1);
  return WriteProfileCombination(text) ? 1 : 0;
}

int CCutTechAnalysis::OnLButtonDblClk(UINT, int x, int y, CWnd*) {
  if (SendBarToDataEditor(x, y)) return 1;
  if (!m_bMainOnly) {
    SaveDefaultCombination();
    KLineCombination panes = GetCombination();
    if (panes.size() > 1) panes.resize(1);
    const CString full = m_pIndicatorSave->m_strText;
    ApplyCombination(0, &panes);
    m_pIndicatorSave->m_strText = full;
    m_bMainOnly = TRUE;
  } else {
    KLineCombination panes;
    if (!ParseCombinationText(m_pIndicatorSave->m_strText, panes) &&
        !ParseCombinationText(ReadProfileCombination(), panes))
      panes = {{"KLINE", "MA"}, {"VOL"}, {"MACD"}};
    ApplyCombination(0, &panes);
    m_bMainOnly = FALSE;
  }
  return 1;
}

void CCutTechAnalysis::Serialize(CArchive& ar) {
  CCutBase::Serialize(ar);
  if (ar.IsStoring()) {
    KLinePageRecord record;
    record.variant = 0;
    record.period = m_nPeriod;
    record.periodName = m_strPeriodName;
    record.zoomLevel = m_nZoomLevel;
    for (const auto& pane : m_panes) {
      std::vector<KLinePageFigureRecord> figures;
      for (CDrawTechKLine* f : pane) {
        if (IsOverlayFigure(f) || !f->GetTechObj()) continue;
        figures.push_back(KLinePageFigureRecord{f->GetTechObj()->m_Label.name, f->GetTechObj()->GetKind() & 0xFF,
                                                (int)f->GetId() >= FIGURE_MAIN ? (int)f->GetId() : 0});
      }
      record.panes.push_back(figures);
    }
    StoreKLinePageRecord(ar, record);
    const CString text = GetCombinationText();
    if (!text.IsEmpty()) WriteProfileCombination(text);
    return;
  }
  // The whole record is read before anything changes: a damaged one leaves the page as it was.
  KLinePageRecord record;
  LoadKLinePageRecord(ar, record);
  m_nPeriod = record.period >= 1 && record.period <= 10 ? record.period : KPERIOD_DAY;
  m_strPeriodName = KLinePeriodName(m_nPeriod, m_nMultiDays);
  m_nZoomLevel = record.zoomLevel >= 0 && record.zoomLevel < KLINE_ZOOM_LEVELS ? record.zoomLevel : -1;
  const KLineCombination panes = CombinationOfRecord(record);
  ApplyCombination(0, &panes);
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CDrawTechKLine*>(m_figures[i])) f->SetPeriod(m_nPeriod);
}

// ---- text export

BOOL CCutTechAnalysis::BuildExportText(CString& text) const {
  text.Empty();
  if (!m_pStock || !m_pMainFigure) return FALSE;
  CString line;
  line.Format("股票名:%s\t股票代码:%s\r\n", (LPCSTR)m_pStock->GetName(), (LPCSTR)m_pStock->GetCode());
  text += line;
  text += "日期\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t";
  std::vector<CTechAnalysisObj*> indicators;
  for (const auto& pane : m_panes)
    for (CDrawTechKLine* f : pane) {
      CTechAnalysisObj* o = f->GetTechObj();
      if (!o || o->IsMainChart()) continue;
      if (IsOverlayFigure(f)) continue;
      indicators.push_back(o);
      for (int i = 0; i < o->GetLineCount(); ++i)
        if (FormulaLine* l = o->GetOutputLine(i)) text += l->name + "\t";
    }
  text += "\r\n";
  const int count = GetShownCount();
  const int first = std::clamp(m_pMainFigure->GetFirstBar(), 0, count);
  const int end = std::min(count, first + m_pMainFigure->GetVisibleCount());
  auto barLine = [&](const BarWords& b, double unit) {
    // Stamps are unsigned (minute stamps pass 2^31); amounts are kept in thousands: in 万 here.
    CString row;
    row.Format("%u\t%-.3f\t%-.3f\t%-.3f\t%-.3f\t%-u\t%-.3f\t", (UINT)b.v[0], b.v[1] / unit, b.v[2] / unit, b.v[3] / unit,
               b.v[4] / unit, (UINT)b.v[6], b.v[5] / 10.0);
    return row;
  };
  const double unit = m_nPriceUnit > 0 ? m_nPriceUnit : 1000;
  for (int i = first; i < end; ++i) {
    text += barLine(m_shownBars[i], unit);
    for (CTechAnalysisObj* o : indicators)
      for (int k = 0; k < o->GetLineCount(); ++k) {
        FormulaLine* l = o->GetOutputLine(k);
        const double v = l && l->values && i < l->count ? l->values[i].value : 2147483647.0;
        if (v == 2147483647.0 || v == -2147483648.0)
          text += "\t";
        else
          line.Format("%-.3f\t", v), text += line;
      }
    text += "\r\n";
  }
  if (!m_overlays.empty()) {
    text += "\r\n以下为叠加股票行情数据";
    for (const auto& o : m_overlays) {
      CStockInfo* stock = FindStockByCode(&o->code, FALSE);
      if (!stock) continue;
      line.Format("\r\n股票名:%s\t股票代码:%s\r\n", (LPCSTR)stock->GetName(), (LPCSTR)stock->GetCode());
      text += line;
      text += "日期\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t\r\n";
      const double own = GetPriceUnitOfCode(&o->code) > 0 ? GetPriceUnitOfCode(&o->code) : 1000;
      for (int i = first; i < end && i < (int)o->shown.size(); ++i) text += barLine(o->shown[i], own) + "\r\n";
    }
  }
  return TRUE;
}

int CCutTechAnalysis::Export(CString path, int kind, CWnd* window) {
  if (kind == 2) return CCutBase::Export(path, kind, window);
  CString text;
  if (!BuildExportText(text)) {
    ::AfxMessageBox("保存失败");
    return 0;
  }
  // Written whole: a file that cannot be made or filled keeps what it held.
  if (!WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) {
    ::AfxMessageBox("保存失败");
    return 0;
  }
  return 1;
}
