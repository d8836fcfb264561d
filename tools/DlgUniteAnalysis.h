#pragma once
// 联动分析: the A, B and H shares of one company side by side: codes, names, prices and the part
// each class holds of the company's share capital. The companies come from
// "Setting\UniteAnalyseStock.ini", the columns from "Setting\UniteAnalyseColName.def". One per run,
// hidden when closed.
#include <map>

#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "uikit/TevBaseDialog.h"

class CStockInfo;

enum : UINT { IDD_UNITE_ANALYSIS = 7010 };
enum : int {
  IDC_UNITE_LIST = 10158,
  UNITE_COLUMN_FIRST = 11223, UNITE_COLUMN_LAST = 11323, UNITE_COLUMN_DELETE = 11271,
  UNITE_A_GROUP = 11223, UNITE_B_GROUP = 11237, UNITE_H_GROUP = 11251,  // 14 ids a class
  UNITE_A_OVER_B = 11265, UNITE_A_OVER_H = 11266, UNITE_TOTAL_SHARES = 11267,
};

struct UniteStockItem {
  CStockInfo* A = nullptr;
  CStockInfo* B = nullptr;
  CStockInfo* H = nullptr;
};

struct UniteColumnDef {
  SHORT id = -1;
  CString title;
};

struct UniteRowText {
  CStringArray texts;
  UniteStockItem* item = nullptr;
  int index = 0;
};

// A list whose header the owner may replace by its own (flat, owner-known) header control.
class CHeaderListCtrl : public CListCtrl {
 public:
  ~CHeaderListCtrl() override;
  // Replaces the list's header window by a header control that knows its owner (owner flag 1:
  // this list).
  BOOL SubclassHeader(BOOL ownerIsList);

 private:
  CHeaderCtrl* m_header = nullptr;
};

class CDlgUniteAnalysis : public CTevBaseDialog {
 public:
  explicit CDlgUniteAnalysis(CWnd* parent);
  ~CDlgUniteAnalysis() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  // Answers the page frame hands on: the latest prices of the codes asked for.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  void OnColumnCommand(UINT id);

  BOOL LoadStockItems();
  void SaveColumns();
  void LoadColumns();
  void BuildColumns();
  void RequestQuotes();
  void FillColumn(int column);
  void FillList();
  void FreeItems();
  // The quote request of every code shown: 28 + 24 x n bytes.
  CByteArray& BuildQuoteRequest(CByteArray& packet) const;

  int GetItemCount() const { return (int)m_items.GetSize(); }
  const UniteStockItem* GetItem(int i) const { return static_cast<UniteStockItem*>(m_items[i]); }
  int GetColumnCount() const { return (int)m_columns.GetSize(); }
  const UniteColumnDef* GetColumn(int i) const { return static_cast<UniteColumnDef*>(m_columns[i]); }
  const UniteRowText* GetRow(int i) const { return static_cast<UniteRowText*>(m_rows[i]); }
  CListCtrl& GetList() { return m_list; }
  void SetCurrentColumn(int column) { m_currentColumn = column; }
  // The latest price of a stock from the answers, 0 before one came.
  double GetLatestPrice(const CStockInfo* stock) const;

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void OnDblClk(NMHDR* header, LRESULT* result);
  void OnColumnClick(NMHDR* header, LRESULT* result);
  // A right click offers the column commands for the column under the pointer.
  void OnRightClick(NMHDR* header, LRESULT* result);
  int ColumnAt(int x) const;
  void DeleteColumn(int column);
  void ReplaceColumn(int column, UniteColumnDef* def);
  void AppendColumn(UniteColumnDef* def);
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM self);

 private:
  CPtrArray m_items, m_columns, m_rows;
  int m_currentColumn = 0;
  CString m_stockFile, m_columnFile;
  BYTE m_sortColumn = 255;
  int m_sortAscending = 0;
  CHeaderListCtrl m_list;
  SHORT m_requestSerial = 0;
  std::map<const CStockInfo*, double> m_prices;  // latest prices in yuan (or the market's money)
};

// The name of a column id (and of the delete command), as the column menu shows it.
CString UniteColumnName(int id);

// Command 29809: the one dialog, made over `frame` at the first call, shown.
CWnd* ShowUniteAnalysisDialog(CWnd* frame);
CDlgUniteAnalysis* GetUniteAnalysisDialog();
void DestroyUniteAnalysisDialog();
