#pragma once
// The A/H comparison: the companies of "HACompare.txt" listed both as A shares and as H shares,
// each row with both prices and their difference, refreshed from real-time quotes while open.
#include <vector>

#include "market/StockList.h"
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "uikit/TevBaseDialog.h"

struct CommNotice;

enum : UINT { IDD_STOCK_2HK = 30863, IDC_STOCK_2HK_LIST = 1000, IDC_STOCK_2HK_NOTE = 1001 };
// Columns of the list.
enum : int { AH_COL_A = 0, AH_COL_H, AH_COL_NAME, AH_COL_H_PRICE, AH_COL_A_PRICE, AH_COL_DIFF, AH_COL_PERCENT };

// One kept line: copies of both stocks, their last prices (0 until quoted) and the list row.
struct AHPairRecord {
  CStockInfo a;
  CStockInfo h;
  float aPrice = 0;
  float hPrice = 0;
  int row = -1;
};

// The pairs of a comparison file's text (lines "A code,H code"): lines with fewer than two fields
// and codes the market tables do not know are left out.
int ParseHACompareText(const CString& text, std::vector<AHPairRecord>& pairs);
// The difference columns of a row: H - A and (H - A) / A * 100 as "%.2f"; FALSE (both empty)
// while either price is 0.
BOOL FormatAHDifference(float a, float h, CString& difference, CString& percent);
// The real-time quote request (0x0201) for the A or H codes of the pairs.
std::vector<BYTE> BuildAHQuoteRequest(const std::vector<AHPairRecord>& pairs, BOOL hSide, BYTE serial,
                                      DWORD requester);
// The codes of the open comparison list (CStockInfo pointers), for the status bar's index requests.
void CollectAHComparisonCodes(CPtrArray& codes);

class CStock2HKDlg : public CTevBaseDialog {
 public:
  explicit CStock2HKDlg(CWnd* parent = nullptr, void* data = nullptr);
  ~CStock2HKDlg() override;

  BOOL OnInitDialog() override;
  // Takes a complete answer: the quotes of this dialog's requests and the pushed index quotes.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  // Walks a quote answer's records into the pairs and refreshes the rows; the records used.
  int ApplyQuoteAnswer(const BYTE* answer, int received);
  // Sends the two quote requests (and the status bar's); FALSE without a page frame or pairs.
  BOOL RequestQuotes();
  // The stock whose code cell is at the list point (column 0: A, column 1: H), else null.
  CStockInfo* StockAtPoint(CPoint point);
  // The dialog open now, if any.
  static CStock2HKDlg* GetOpen();

  const std::vector<AHPairRecord>& GetPairs() const { return m_pairs; }
  CListCtrl m_list;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void ShowPrices(AHPairRecord& pair);

  std::vector<AHPairRecord> m_pairs;
  void* m_pData;
};
