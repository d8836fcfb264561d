#pragma once
// The two-column table ("字段", "数据") of the right panel. In the finance container the container
// writes the stock's finance figures into it; in the chart-value container it asks for the stock's
// day statistics (0x0606) and limit prices (0x0207) and shows 18 value rows, kept current by the
// pushed quotes of the stock.
#include "rightgrids/RightGridContainers.h"

// The first 68 bytes of a 0x0606 answer, as they come.
#pragma pack(push, 1)
struct TradingValueRecord {
  BYTE head[16];
  int minuteCount;  // trading minutes passed; -1 none known, 0 or below replaced from the market
  DWORD volume;     // shares
  float amount;     // yuan
  int price;        // price units
  DWORD tradeCount;
  int avg10, avg20, avg50;
  int high1m, low1m, high1y, low1y;
  int reserved;
};
#pragma pack(pop)
static_assert(sizeof(TradingValueRecord) == 68);

class CGridFinance : public CGridRightBase {
  DECLARE_DYNAMIC(CGridFinance)

 public:
  CGridFinance();
  ~CGridFinance() override;

  void SetupColumns(LPCSTR name) override;
  // The header row names the columns "字段" and "数据".
  void Initialize(CQvGridCreateParam* param) override;
  // The captions take what their longest needs, the values the rest.
  void FitColumnsToWidth() override;
  BOOL DrawHeaderCaption(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item,
                         CQvGridColumn* column) override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut, CPtrArray* packets,
                      CShortArray* lengths) override;
  void OnAnswer(const CommNotice* notice) override;
  BOOL IsVScrollWanted() override { return FALSE; }
  BOOL IsHScrollWanted() override { return FALSE; }
  void OnChar(UINT, UINT, UINT) override {}
  void OnFixedRowClick(const CQvCellId&, int) override {}
  CString GetTabName() const override { return "财务报表"; }

  // A 0x0207 or 0x0606 answer of `total` bytes (the chart-value role only).
  void OnAnswerRecords(const BYTE* answer, int total);
  // A pushed quote record of the container's stock: one more trade.
  void OnPushRecord(const BYTE* record, int length);
  void FillLimitPrices(const BYTE* body);
  void FillTradingValues(TradingValueRecord* record);
  // Forgets the values of the last stock.
  void ClearValues();
  const TradingValueRecord* GetTradingValues() const { return m_tradingValues; }
  // Whether the grid serves a chart-value container (answers and pushes are taken only there).
  BOOL InChartValueRole();

 protected:
  void PriceFormat(int* unit, int* decimals);
  TradingValueRecord* m_tradingValues = nullptr;
};
