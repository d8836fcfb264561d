#pragma once
// 买卖盘明细: every bid/ask snapshot of one stock on one trading day, one row each with the trade
// (time, price, volume, bought or sold) and the five levels a side, four lines a cell as in the
// right panel's "盘". Today by default, any earlier day by the page's date commands; today's page
// takes the station's pushes as they come.
#include <vector>

#include "grid/reports/GridDetail.h"

#pragma pack(push, 1)
// One snapshot, as the 0x0602 answer carries it.
struct HisBookRecord {
  SHORT minute;      // trading minutes since the open
  SHORT hand;        // shares per hand; 0 means 100
  int volume;        // cumulative shares of the day
  int price;         // trade price, price units
  int previousClose;
  int buy[10];       // five levels: price, volume
  int sell[10];
};
#pragma pack(pop)
static_assert(sizeof(HisBookRecord) == 96);

enum : int {
  ID_BID_ASK_CHOOSE_DATE = 26217,
  ID_BID_ASK_PREVIOUS_DAY = 26234,
  ID_BID_ASK_NEXT_DAY = 26235,
  BID_ASK_REQUEST_SIZE = 36,
};

class CGridHisBuySellOrder : public CGridTrendDetail {
  DECLARE_DYNCREATE(CGridHisBuySellOrder)

 public:
  explicit CGridHisBuySellOrder(CWnd* owner = nullptr);
  ~CGridHisBuySellOrder() override;

  void ApplyRowList() override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                      CPtrArray* packets, CShortArray* lengths) override;
  void OnAnswer(const CommNotice* notice) override;
  void SetupColumns(LPCSTR name) override;
  int SetScope(const ReportScope& scope, int flags = 0) override;
  BOOL FillDetailRow(int row, int index, int unit, int decimals, int reference) override;
  void SortDetailRecords(int columnId) override;
  void ShowContextMenu(int x, int y, const CQvCellId& cell) override;
  void AddPageMenuItems(CMenu* popup, BOOL backMenu) override;
  BOOL DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                        CQvColumnDef* def, CFont* font, CFont* numberFont, const GridHighlightStyle* highlight,
                        CQvGridItem* item) override;

  // Asks for the shown day unless the data shown is of the stock and day asked for last.
  void Reload();
  // 26217 choose a date, 26234 the day before, 26235 the day after (never past the market's day).
  BOOL OnDateCommand(int id);
  // A pushed quote record of `length` bytes as a snapshot of today; dropped when it repeats the last.
  void OnPushSnapshot(const BYTE* record, int length);
  // The four-line cells of row `row` from record `n` (1-based); 1 when written.
  int FillSnapshotRow(int row, int n, int unit, int decimals);

  int GetHistoryDate() const { return m_historyDate; }
  void SetHistoryDate(int date) { m_historyDate = date; }
  int GetMarketDate() const;
  int GetRecordCount() const { return (int)m_records.size(); }
  const HisBookRecord* GetRecord(int i) const {
    return i >= 0 && i < (int)m_records.size() ? &m_records[(size_t)i] : nullptr;
  }
  // The page's caption: "今日买卖盘明细" or "2024年12月30日买卖盘明细".
  CString GetCaption() const;
  CString GetTitleText() override { return GetCaption(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()

  std::vector<HisBookRecord> m_records;
  std::vector<BYTE> m_lastRequest;  // the last request sent; empty before the first
  int m_historyDate = 0;
  DWORD m_firstVolume = 0;
};
