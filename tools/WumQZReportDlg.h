#pragma once
// 港股期权: the quote sheet of Hong Kong index and stock options. One row a strike: the calls left,
// the strike in the middle, the puts right, in one of six column sets; the contract month and
// the underlying are chosen above the sheet. Modeless, one at a time.
#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"
#include "tools/WumReportList.h"
#include "uikit/TevBaseDialog.h"

class CStockInfo;

enum : UINT { IDD_HK_OPTIONS = 30859 };
enum : int {
  IDC_QZ_LIST = 1001, IDC_QZ_SELL_LABEL = 1002, IDC_QZ_BUY_LABEL = 1003, IDC_QZ_LINE = 1004, IDC_QZ_UNDERLYING = 1006,
  IDC_QZ_SET = 1007, IDC_QZ_MONTH = 1008, IDC_QZ_SHOW = 1009, IDC_QZ_PICK = 10003, IDC_QZ_KIND = 10351,
};

constexpr int OPTION_RECORD_SIZE = 83;
constexpr WORD PACKET_OPTION_SERIES = 0x020E;  // the option series of an underlying

#pragma pack(push, 1)
// One option of the block: the fields the sheet reads; the other bytes ride along.
struct OptionRecord {
  int key;  // ÷ 100 = contract month YYYYMM; equal keys share a row
  char carried1[10];
  char kind;  // 'P' put, anything else call
  float strike;
  char carried2[4];
  float set1First, set1Second, setsSecond;
  char carried3[4];
  float set0Second, bid, ask, bidQuantity, askQuantity, setsFirst;
  char carried4[17];
  SHORT carried5;
  BYTE carried6;
};
struct OptionMonth {
  int key, first, last;
};
#pragma pack(pop)
static_assert(sizeof(OptionRecord) == OPTION_RECORD_SIZE);
static_assert(sizeof(OptionMonth) == 12);

class CWumQZReportDlg : public CTevBaseDialog {
 public:
  CWumQZReportDlg(CWnd* parent, CWumQZReportDlg** holder);
  ~CWumQZReportDlg() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void LoadOptionBlock(const BYTE* block, int length);
  void ShowSheet(int set);
  void AddUnderlying(CStockInfo* stock, WORD marketType);
  // Asks the server for the options of the chosen underlying.
  void RequestOptions();

  int GetOptionCount() const { return (int)m_options.GetSize(); }
  int GetMonthCount() const { return (int)m_months.GetSize(); }
  const OptionMonth& GetMonth(int i) const { return m_months[i]; }
  int GetRecentCount() const { return (int)m_recent.GetSize(); }
  BYTE GetKind() const { return m_kind; }
  CWumReportList& GetList() { return m_list; }

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnKindSwitch();
  void OnPick();
  void OnShow();
  void OnUnderlyingChange();
  void OnSize(UINT type, int cx, int cy);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  LRESULT OnListScroll(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  void FillUnderlyings();
  void Layout();

 private:
  CWumQZReportDlg** m_holder;
  BYTE m_kind = 0;  // 0 index options (market 0x2300), 1 stock options (the recent underlyings)
  CodeInfo m_code = {};
  CPtrArray m_recent, m_indexUnderlyings;
  CArray<OptionRecord, const OptionRecord&> m_options;
  CArray<OptionMonth, const OptionMonth&> m_months;
  CByteArray m_block;
  CWumReportList m_list;
  BYTE m_serial = 0;
};

// Command 30060: the one sheet, made when there is none, centred over the frame and shown.
CWnd* ShowHKOptionsDialog(CWnd* frame);
CWumQZReportDlg* GetHKOptionsDialog();
