#pragma once
// "指数条设置": the four lists of up to six stocks the index panels of the status bar rotate
// through, their "显示" switches and the rotation interval. Stocks come by dragging or through the
// stock picker; the lists are written into the status bar's settings on OK.
#include "uikit/TevBaseDialog.h"

class CUserDefineIndex;
class CStockInfo;
struct StockScope;

enum : UINT {
  IDD_INDEX_USER_DEFINE = 10166,
  IDC_INDEXBAR_ADD = 10066,
  IDC_INDEXBAR_DELETE = 10065,
  IDC_INDEXBAR_INTERVAL = 10036,
};

class CDlgIndexUserDef : public CTevBaseDialog {
 public:
  enum { kLists = 4, kLines = 6 };
  static const UINT kListIds[kLists];
  static const UINT kShowIds[kLists];

  // The settings the lists are read from and written into on OK.
  CDlgIndexUserDef(CWnd* parent, CUserDefineIndex* settings);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // A stock dropped or picked: added to the current list. 0 when nothing was taken.
  LRESULT AddStock(const StockScope* scope);
  void SetCurrentList(int list) { m_current = list; }
  CListBox& List(int list) { return m_lists[list]; }

  // Seconds between rotation steps; exchanged with the edit only when set.
  int* m_interval = nullptr;
  int m_show[kLists] = {};

 protected:
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  void PickStock();
  void DeleteSelected();
  DECLARE_MESSAGE_MAP()

  CUserDefineIndex* m_settings;
  CListBox m_lists[kLists];
  int m_current = -1;  // the list "添加", "删除" and drops act on
};

// The 6-character code of a stock record's code as a string.
CString GetCodeAt4(const CStockInfo* stock);
