#pragma once
// "板块向导": maintains one sector in two steps. Step 1 picks a sector of a class (or names a new
// one), step 2 composes its stocks; 完成 writes the sector file whole and registers a new sector
// in its class's definition file.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevButton.h"
#include "uikit/TevListCtrlBase.h"

class CStockInfo;

// Step 1: the sector classes and their sectors.
class PAKBlockPPageBlock : public CTevBaseDialog {
 public:
  PAKBlockPPageBlock();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  void FillClassList();
  void FillBlockList(CString sectorClass);
  void ListBlockFiles();
  void OnNewBlock();
  LRESULT OnListNotify(WPARAM event, LPARAM text);

  CStringArray m_fileTitles;
  CString m_strBlockName;
  CString m_strBlockClass;
  int m_bNewBlock = 0;
  CTevListCtrlBase m_classes;
  CTevListCtrlBase m_blocks;

 protected:
  DECLARE_MESSAGE_MAP()
};

// Step 2: the stocks found in the market tables and the stocks of the sector.
class PAKBlockPPageT : public CTevBaseDialog {
 public:
  PAKBlockPPageT();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  void FillCategoryList();
  void FillMarketList(int market);
  void FillFieldList();
  void OnCategoryChanged();
  void OnMarketChanged();
  void OnFilter();
  void LoadBlockStocks(const CString& name);
  void OnAdd() { MoveBetween(m_found, m_selected, FALSE); }
  void OnAddAll() { MoveBetween(m_found, m_selected, TRUE); }
  void OnRemove() { MoveBetween(m_selected, m_found, FALSE); }
  void OnRemoveAll() { MoveBetween(m_selected, m_found, TRUE); }
  void MoveItem(CListBox& list, BOOL up);
  // The text a stock is listed under: its code, a blank and its name.
  static CString StockText(const CStockInfo* stock);

  CComboBox m_categories;
  CComboBox m_markets;
  CComboBox m_fields;
  CTevEdit m_filter;
  CListBox m_selected;
  CListBox m_found;

 protected:
  DECLARE_MESSAGE_MAP()
  void FillFoundList(int type, BOOL filtered, int field, const CString& text);
  void Refill(BOOL filtered);
  void MoveBetween(CListBox& from, CListBox& to, BOOL all);
  void OnUp() { MoveItem(m_selected, TRUE); }
  void OnDown() { MoveItem(m_selected, FALSE); }
};

class PAKBlockWIZDlg : public CTevBaseDialog {
 public:
  explicit PAKBlockWIZDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  void CreatePages();
  void AddPage(CWnd* page, LPCSTR title);
  void ShowPage(int index);
  void UpdateButtons();
  void OnBack();
  BOOL OnNext();
  // Writes the sector (when it has stocks) and closes; FALSE when the name cannot be a sector.
  BOOL OnFinish();

  int m_nMargin = 10;
  int m_nCurrent = 0;
  int m_nLast = 0;
  CString m_strBlockName;
  CString m_strBlockClass;
  PAKBlockPPageBlock m_blockPage;
  PAKBlockPPageT m_stockPage;
  CPtrArray m_pages;
  CStringArray m_titles;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnFinishClicked() { OnFinish(); }
  void OnNextClicked() { OnNext(); }
};
