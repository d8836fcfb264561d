#pragma once
// The stock picker: stocks found by market category, system sector (a tree of block.def) or user
// sector, or typed into the keyboard wizard. The mode set by the caller says what a choice does.
#include "uikit/TevBaseDialog.h"
#include "uikit/TevListCtrlBase.h"

struct StockItemInfo;
class CStockInfo;

enum : UINT {
  IDD_SELECT_STOCK = 1099,
  IDC_PICK_TABS = 1100,
  IDC_PICK_GROUPS = 1038,
  IDC_PICK_STOCKS = 1037,
  IDC_PICK_TREE = 10306,
};

// Bits of the mode; the first present in this order decides.
enum : short {
  PICK_OVERLAY = 0x100,
  PICK_OPEN = 0x200,
  PICK_SEVERAL = 0x2000,
  PICK_SINGLE = 0x800,
  PICK_GROUP = 0x1000,
};

class CSelectStockDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CSelectStockDlg)
 public:
  explicit CSelectStockDlg(CWnd* parent = nullptr);
  ~CSelectStockDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The tab's content (0 categories, 1 system sectors, 2 user sectors, 3 the two market indices).
  void ShowTab(int tab);
  // What choosing the stock does in the mode; FALSE when the dialog stays open.
  BOOL ChooseStock(CStockInfo* stock);
  // The stocks of a group row of the group list.
  void ShowGroupRow(int row);
  int GetTabCount() const;

  CTevListCtrlBase m_stockList;
  CTevListCtrlBase m_groupList;
  CTabCtrl m_tabs;
  CTreeCtrl m_sectorTree;
  short m_nMode = 0;
  StockItemInfo* m_pResult = nullptr;
  WORD m_wMarketFilter = 0;
  CPtrArray* m_pResultArray = nullptr;
  CStringArray m_categories;

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnListNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnWizardChoice(WPARAM wParam, LPARAM lParam);
  void OnTabChange(NMHDR* header, LRESULT* result);
  void OnTreeSelection(NMHDR* header, LRESULT* result);
  void OnSize(UINT type, int cx, int cy);

 private:
  BOOL TreeAllowed() const;
  void FillCategories();
  void FillSectorNames(int kind, BOOL append);
  void FillStocks(const CPtrArray& stocks);
  void FillSectorStocks(const CString& name);
  void UpdateOk();
  void Layout();
  int TabIdAt(int index) const;
  CArray<int, int> m_tabIds;
};
