// The stock intraday page's information mines: the day's news items of the stock (its intraday
// information list, from the information server or the local information files) marked on the
// minutes they were published, their titles shown when the mouse comes onto a mark, the first
// item opened by a press on it or by Ctrl+Enter on the cursor's minute.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "charts/trend/CutStockTrend.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "market/MarketTable.h"
#include "pages/ViewInfo.h"
#include "market/Packets.h"

namespace {

// A list longer than this is cut: the marks and the tips need no more.
constexpr size_t kMaxInfoItems = 4096;
// The band at the top of the price plot where the marks sit.
constexpr int kMarkBand = 17;
// A mark is found this many minutes either side of the pointed one.
constexpr int kMarkBefore = 3, kMarkAfter = 2;

}  // namespace

int CCutStockTrend::TakeInfoListAnswer(const BYTE* data, int received) {
  if (!m_pStock || received < (int)sizeof(RequestHead)) return 0;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(data);
  if (head->wType != 0x0501 && head->wType != 0x0502) return 0;
  const CodeInfo* other = GetInfoCode();
  if (!IsSameCode(&head->code, &m_pStock->m_code) && !(other && IsSameCode(&head->code, other))) return 0;
  CPtrArray items;
  if (!ParseInfoListAnswer(INFO_KIND_TREND, COMM_STAGE_COMPLETE, data, received, &items, nullptr, FALSE)) return 0;
  std::vector<InfoItem> list;
  for (INT_PTR i = 0; i < items.GetSize() && list.size() < kMaxInfoItems; ++i)
    if (const InfoItem* item = static_cast<const InfoItem*>(items[i])) list.push_back(*item);
  FreeInfoItems(items);
  SetInfoItems(list);
  return 1;
}

void CCutStockTrend::SetInfoItems(const std::vector<InfoItem>& items) {
  m_infoList.assign(items.begin(), items.begin() + (std::ptrdiff_t)std::min(items.size(), kMaxInfoItems));
  m_bInfoListReceived = TRUE;
  MarkInfoMineMinutes();
  RepaintPage();
}

void CCutStockTrend::MarkInfoMineMinutes() {
  m_mineGroups.clear();
  MinutePoint* points = m_series.Points();
  const int count = m_series.Count();
  if (!points || count <= 0 || !m_pStock) return;
  for (int i = 0; i < count; ++i) {
    points[i].Flags &= ~1;
    if (!TestStyle(TrendStyleTick)) points[i].InfoGroup = 0;
  }
  // Only the minutes of a day: the ticks keep their minute in the group field.
  if (TestStyle(TrendStyleTick)) return;
  for (size_t k = 0; k < m_infoList.size(); ++k) {
    const InfoItem& item = m_infoList[k];
    // The second key is the time of publication, HHMMSS.
    const int m = TimeToTradingMinute(m_stock.market, item.nKey2 / 100);
    if (m < 0 || m >= count) continue;
    const CString stamp = GetTimeText(m, 0);  // MMDDHHMM
    if (stamp.IsEmpty() || item.nDate % 10000 != atoi(stamp) / 10000) continue;
    MinutePoint& point = points[m];
    if (!(point.Flags & 1)) {
      m_mineGroups.emplace_back();
      point.Flags |= 1;
      point.InfoGroup = (DWORD)m_mineGroups.size();
    }
    m_mineGroups[point.InfoGroup - 1].push_back((int)k);
  }
}

int CCutStockTrend::InfoMineAt(int x, int y) const {
  if (!m_pPrice || m_mineGroups.empty() || TestStyle(TrendStyleTick)) return -1;
  const RECT plot = m_pPrice->GetPlot();
  if (x < plot.left || x >= plot.right || y < plot.top || y >= plot.top + kMarkBand) return -1;
  const int k = m_pPrice->PointAtX(x);
  const int count = m_series.Count();
  if (k < 0 || count <= 0) return -1;
  const MinutePoint* points = m_series.Points();
  auto marked = [&](int i) { return (points[i].Flags & 1) && points[i].InfoGroup > 0; };
  // The pointed minute when it has a mark, else the first mark near it.
  if (k < count && marked(k)) return k;
  for (int i = std::max(0, k - kMarkBefore); i <= std::min(count - 1, k + kMarkAfter); ++i)
    if (marked(i)) return i;
  return -1;
}

CString CCutStockTrend::InfoMineText(int minute) const {
  CString text;
  if (minute < 0 || minute >= m_series.Count()) return text;
  const MinutePoint& point = m_series.Points()[minute];
  if (!(point.Flags & 1) || point.InfoGroup == 0 || point.InfoGroup > m_mineGroups.size()) return text;
  int n = 0;
  for (int k : m_mineGroups[point.InfoGroup - 1]) {
    const InfoItem& item = m_infoList[(size_t)k];
    CString title(item.szTitle, (int)strnlen(item.szTitle, sizeof item.szTitle));
    title.Trim();
    CString line;
    line.Format("%i、%s", ++n, (LPCSTR)title);
    if (!text.IsEmpty()) text += "\r\n";
    text += line;
  }
  return text;
}

BOOL CCutStockTrend::ShowInfoMineTip(int x, int y) {
  const int minute = InfoMineAt(x, y);
  if (minute < 0) {
    m_nTipMinute = -1;
    return FALSE;
  }
  // Shown once when the mouse comes onto the mark.
  if (minute == m_nTipMinute) return TRUE;
  const CString text = InfoMineText(minute);
  if (text.IsEmpty()) return FALSE;
  m_nTipMinute = minute;
  POINT at{x, y};
  ::GetCursorPos(&at);
  ShowDataTip(at.x + 16, at.y + 16, "个股信息地雷", text);
  return TRUE;
}

BOOL CCutStockTrend::OpenInfoMine(int minute) {
  if (InfoMineText(minute).IsEmpty() || !m_pStock) return FALSE;
  // The first item of the minute's group.
  const size_t current = (size_t)m_mineGroups[m_series.Points()[minute].InfoGroup - 1].front();
  return OpenInfoListInInfoPage(m_infoList, current, m_pStock->m_code, m_pStock->GetName() + "-分时资讯",
                                "%s分时资讯路径");
}
