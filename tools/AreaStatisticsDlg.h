#pragma once
// 区间统计 in two kinds. The K-line kind sums a range of a K-line page's bars (prices, volume,
// amount, weighted average, change, amplitude, turnover); day bars take their range from two date
// pickers. The tick kind asks the server (or the local store) for the stock's trades of the day
// and shows, over the whole day or a range of clock times, the prices, the average, the volumes at
// the bid and elsewhere, the large orders by side with their list, and a pie of the volume
// classes. The large-order threshold can be changed in place.
#include <vector>

#include "localdata/Records.h"
#include "market/Records.h"
#include "tools/AreaStatistics.h"
#include "uikit/TevBaseDialog.h"

// The range an opener hands over: K-line start and end, tick start and end (HHMM); -1 unset.
struct StatRangeRecord {
  int klineStart = -1, klineEnd = -1, tickStart = -1, tickEnd = -1;
};

enum : int {
  IDD_AREA_STATISTICS_KLINE = 10220,
  IDC_AREA_KLINE_START_PICK = 10355,
  IDC_AREA_KLINE_END_PICK = 10356,
  IDC_AREA_KLINE_START_TEXT = 10357,
  IDC_AREA_KLINE_END_TEXT = 10358,
  IDC_AREA_KLINE_COUNT = 10359,
  IDD_AREA_STATISTICS_TICKS = 21039,
  IDC_AREA_FIRST_VALUE = 21040,  // 18 value fields: 21040-21057
  IDC_AREA_PIE = 21058,
  IDC_AREA_STAGE_RANK = 10070,
  IDC_AREA_TABS = 10421,
  IDC_AREA_MODIFY = 10422,
  IDC_AREA_THRESHOLD = 10423,
  IDC_AREA_LARGE_LIST = 10424,
};
constexpr int kAreaTickValueCount = 18;
// Ticks an answer may hand the dialog: a whole day of trades with room to spare.
constexpr int kAreaMaxTicks = 200000;

class CAreaStatisticsDlg : public CTevBaseDialog {
 public:
  // The tick kind for a stock (null: the dialog shows nothing).
  CAreaStatisticsDlg(const CStockInfo* stock, CWnd* parent);
  // The K-line kind over a page's bars (borrowed, not freed); dayBased: the times are dates.
  CAreaStatisticsDlg(const CStockInfo* stock, const KLineRecord* bars, int count, BOOL dayBased, CWnd* parent);
  BOOL IsKLineKind() const { return m_nTemplate == IDD_AREA_STATISTICS_KLINE; }
  ~CAreaStatisticsDlg() override;

  void SetRange(const StatRangeRecord& range);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Builds the 36-byte trade request and sends it through the active page frame; 0 when it
  // could not be sent.
  int RequestTicks();
  // The request's bytes (for the page frame, and for tests).
  std::vector<BYTE> BuildTickRequest(int serial) const;
  // A whole answer for this dialog: 1 when its trades were taken.
  int TakeAnswer(const BYTE* data, int received);

  // The texts of the 18 value fields for the records held; empty when there is nothing to show.
  std::vector<CString> BuildTickTexts();
  const TickStatistics& Statistics() const { return m_stats; }
  // The K-line kind's range and the texts of its ten value fields.
  const KLineRangeStatistics& GetKLineRange() const { return m_kline; }
  std::vector<CString> BuildKLineTexts();
  const std::vector<TickItem>& Ticks() const { return m_ticks; }
  int Threshold() const { return m_nThreshold; }
  // Reads the threshold edit and builds the large-trade list again.
  void ApplyThreshold();

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnModify();
  // 阶段排名: the dialog ends and the stage sort opens over its range.
  void OnStageRank();
  void OnTabChange(NMHDR* header, LRESULT* result);
  void OnStartPicked(NMHDR* header, LRESULT* result);
  void OnEndPicked(NMHDR* header, LRESULT* result);
  // The K-line kind's fields from its range; day-based series take the range from the pickers.
  void RefreshKLine();
  void SetPicker(int id, int date);
  int PickedDate(int id) const;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  // Fills the value fields and, when asked for, the large-trade list.
  void Refresh();
  void FillLargeList();
  // YYYYMMDD of the day the trades belong to: the market's trading date.
  int TradingDayOfTicks() const;
  void DrawPie(CDC* dc);

  int m_nTemplate = IDD_AREA_STATISTICS_TICKS;
  const KLineRecord* m_pBars = nullptr;
  int m_nBarCount = 0;
  BOOL m_bDayBased = FALSE;
  int m_nKLineStart = 0, m_nKLineEnd = 0;  // packed bar times, 0 or less: the whole series
  BOOL m_bPickersSet = FALSE;
  KLineRangeStatistics m_kline;
  BOOL m_bHasStock = FALSE;
  CStockInfo m_stock;
  int m_nThreshold = 500;  // lots
  int m_nMinutesPerDay = 0;
  int m_nTradingStart = 0, m_nTradingEnd = 0;  // HHMM
  int m_nTickStart = 0, m_nTickEnd = 0;        // HHMM, 0 or less: the whole day
  std::vector<TickItem> m_ticks;
  TickStatistics m_stats;
  BOOL m_bRefillList = TRUE;
  CListCtrl m_list;
  CTabCtrl m_tabs;
  int m_nSerial = 0;
};
