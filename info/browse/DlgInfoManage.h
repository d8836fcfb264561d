#pragma once
// The information manager ("信息维护"): lists the items of one item file (520-byte items or 256-byte
// titles), shows the text of the chosen item from the information server, deletes chosen items or
// empties the file, and saves the shown text as a file.
#include "uikit/PageDragTracker.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevListCtrlBase.h"

class CViewInfo;
struct CommNotice;

enum : UINT {
  IDD_INFO_MANAGE = 10224,
  IDC_INFO_MANAGE_LIST = 10364,
  ID_MANAGE_DELETE = 33178,      // 删除当前数据
  ID_MANAGE_DELETE_ALL = 33179,  // 删除全部数据
  ID_MANAGE_SAVE_AS = 33180,     // 另存为...
};

class CDlgInfoManage : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgInfoManage)
 public:
  explicit CDlgInfoManage(CWnd* parent = nullptr);
  ~CDlgInfoManage() override;

  // What the window manages; set before the window is created.
  CString m_strItemFile;
  CString m_strSourceFile, m_strSourceKey, m_strTreeFile;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Reads the item file: its 520-byte items (returned, delete[] by the caller) or its titles
  // (appended to the list as new 256-byte copies). The count of either.
  static BYTE* ReadItemFile(LPCSTR path, int* count, CPtrArray* titles);
  void ShowItemFile(LPCSTR path);
  BOOL GetItemImage(int row, int* image);
  void RecalcLayout();
  void SaveItemAs(const void* record);
  CTevListCtrlBase& GetList() { return m_list; }
  CViewInfo* GetPageView() const { return m_pPage; }
  // The text the page shows, when it came from the server.
  const CString& GetShownText() const { return m_strShown; }

  void OnSize(UINT type, int cx, int cy);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  LRESULT OnSplitterMove(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  void OnToolCommand(UINT id);

 protected:
  DECLARE_MESSAGE_MAP()
  void ClearRecords();
  void ShowTitleRecords(CPtrArray& titles);
  void ShowPageText(LPCSTR text);
  // Asks "save as" for a file name; the test swaps it.
  virtual BOOL ChooseSaveFile(CString& path, LPCSTR suggested);
  virtual BOOL ConfirmDeleteAll();

  CTevListCtrlBase m_list;
  // Drags the divider between the list and the page.
  CPageDragTracker m_tracker;
  CViewInfo* m_pPage = nullptr;
  CPtrArray m_records;
  CButton m_buttons[3];
  CString m_strShown;
  int m_nSerial = -1;
};

// Opens the favourites file in a manager window; FALSE (after the message) when it does not exist.
BOOL ShowFavouritesManager(CWnd* parent);
void RegisterInfoManageTemplate();
