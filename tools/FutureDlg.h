#pragma once
// "未来预测：": predicted bars for the K-line charts of the current page. The latest bar and the one
// before it are shown; prices, volume and amount are set as values or as percentages of the bar
// before; "下一天" appends a bar one period on. Bars go into the chart's data in memory only.
#include <vector>

#include "foundation/CodeInfo.h"
#include "localdata/Records.h"
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

class CViewCutPage;

enum : UINT { IDD_FUTURE_BARS = 11425 };
enum : int {
  IDC_FUTURE_STOCK = 1001,
  IDC_FUTURE_DATE = 1002,
  IDC_FUTURE_PREV = 1003,
  IDC_FUTURE_NEXT = 1004,
  IDC_FUTURE_APPLY = 1005,
  IDC_FUTURE_AMOUNT_UNIT = 1006,
  // Value edits, their percentage edits and up-down controls, in the order open, close, high,
  // low, volume, amount.
  IDC_FUTURE_VALUE_FIRST = 1010,
  IDC_FUTURE_PERCENT_FIRST = 1020,
  IDC_FUTURE_SPIN_FIRST = 1030,
};
enum FutureField { FUTURE_OPEN, FUTURE_CLOSE, FUTURE_HIGH, FUTURE_LOW, FUTURE_VOLUME, FUTURE_AMOUNT, FUTURE_FIELDS };

// The bars of one stock on a chart: what the dialog reads and where its bars go.
class CFutureBarHolder {
 public:
  virtual ~CFutureBarHolder() = default;
  virtual const CodeInfo& GetCode() const = 0;
  // 1..5 minute periods, 6 day, 7 week, 8 month, 9 multi-day, 10 180 minutes.
  virtual int GetPeriodKind() const = 0;
  virtual const KLineRecord* GetBars(int* count) const = 0;
  // Replaces the bar of the same date, else follows the last bar; FALSE for a bar that would not
  // keep the series in date order (or is dated 0). The chart recomputes and repaints.
  virtual BOOL PutBar(const KLineRecord& bar) = 0;
};

// Packed bar dates: (year - 1990) * 10^8 + MMDDHHMM for the minute kinds 1..5, YYYYMMDD for 6..9;
// 0 for another kind.
UINT EncodeBarDate(int kind, const SYSTEMTIME& t);
BOOL DecodeBarDate(int kind, UINT date, SYSTEMTIME* t);
// One bar of the kind later (minute bars within the trading hours); the date unchanged for a kind
// without a rule.
UINT NextBarDate(int kind, UINT date);
CString FormatBarDate(int kind, UINT date);
// The bar whose date is numerically nearest (the earlier on a tie); -1 without bars.
int FindNearestBar(const KLineRecord* bars, int count, UINT date);

// The amount in thousands of yuan as shown: the value divided by the unit's factor, its label and
// decimals ("千亿", "亿", "万", "千").
struct AmountUnit {
  int factor;
  short decimals;  // -1: the price decimals
  const char* label;
};
AmountUnit AmountUnitOf(int amount);
// The factor a unit label names (1 for any other text).
int AmountLabelFactor(LPCSTR label);
// The number of decimals an up-down step keeps: the characters after the first ".", else the length.
int PercentTextDecimals(LPCSTR text);
// The percentage text one up-down step gives.
CString StepPercentText(LPCSTR text, BOOL up);

class CFutureDlg : public CTevBaseDialog {
 public:
  // The holders of the page's K-line charts, in page order; the caller keeps them.
  CFutureDlg(const std::vector<CFutureBarHolder*>& holders, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The entries of the stock list (one per stock) and the chosen holder.
  int GetStockCount() const;
  CFutureBarHolder* GetHolder() const { return m_holder; }
  const KLineRecord& GetCurrentBar() const { return m_current; }
  const KLineRecord& GetReferenceBar() const { return m_reference; }
  BOOL IsModified() const { return m_modified; }
  // Shows the current bar (read = FALSE) or reads it from the edits.
  void ExchangeBar(BOOL read);
  // Puts the bar into the chart; FALSE when the chart refused it.
  BOOL StoreBar(const KLineRecord& bar);

  void OnSelChangeStock();
  void OnPrevBar();
  void OnNextBar();
  void OnApply();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnEditChange(int id);
  void OnSpinDelta(int spinId, int delta);

 private:
  bool IsOuterOrFutures() const;
  int Reference(int field) const;
  void SetEdit(int id, LPCSTR text);
  CString ValueText(int field, int value) const;
  int ReadValue(int field, LPCSTR text) const;

  std::vector<CFutureBarHolder*> m_holders;
  CFutureBarHolder* m_holder = nullptr;
  KLineRecord m_current{};
  KLineRecord m_reference{};
  UINT m_positionDate = (UINT)-1;
  BOOL m_modified = FALSE;
  int m_echoGuard = -1;
  int m_priceUnit = 1000;
  short m_decimals = 2;
  CComboBox m_stocks;
};

// 未来预测 of a page view: its K-line charts' stocks; FALSE when the view shows none.
BOOL RunFutureBarDialog(CViewCutPage* view, CWnd* parent);
