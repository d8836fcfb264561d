#pragma once
// The information index page of the advanced information module: a list of information titles
// (date, time, title) whose opened line's text shows in the module's browser page. Lines can be
// added to the favourites, deleted from their item file, and selected all at once.
#include "chartbase/AnswerRoutes.h"
#include "pages/ViewCutPage.h"
#include "uikit/TevListCtrlBase.h"

struct InfoItem;
struct InfoItemRecord;
class CStockInfo;

class CViewInfoIndex : public CViewCutPage {
  DECLARE_DYNCREATE(CViewInfoIndex)
 public:
  CViewInfoIndex();
  ~CViewInfoIndex() override;

  // Fills the list: from 520-byte items (first), else 256-byte titles, else date-keyed entries.
  void ShowItems(LPCSTR file, const void* select, const CodeInfo* stockCode, CPtrArray* dateEntries,
                 CPtrArray* titles, LPCSTR windowTitle, LPCSTR path, LPCSTR kindText, LPCSTR pathFile,
                 const InfoItemRecord* items, int itemCount, char localFlag);
  // Asks for the text of the current line; the module's browser page shows the answer.
  void OpenSelected();
  // The module's browser page (flags of the find), or null.
  CViewCutPage* GetInfoBrowerView(int flags);
  // The line text of a title: date, time and title; the title alone without a date.
  static CString FormatIndexLine(int date, int time, LPCSTR title);

  CTevListCtrlBase& GetList() { return m_list; }
  const CString& GetWindowTitle() const { return m_strTitle; }
  const CString& GetPath() const { return m_strPath; }
  char GetLocalFlag() const { return m_cLocal; }

  // The list covers the page; an empty list gives way to the words saying why it is empty.
  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override {}
  LRESULT DispatchAnswer(WPARAM, CommNotice*) override { return (LRESULT)-1; }
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override;
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  void RefreshContent(int a, int b) override;
  void OnContextMenuView(CWnd*, CPoint point) override;
  void OnRButtonUp(UINT, CPoint point) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnInfoModuleOperate(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenRecord(WPARAM wParam, LPARAM lParam);
  void OnAddFavourites();
  void OnDeleteSelected();
  void OnSelectAll();
  void OnUpdateAddFavourites(CCmdUI* ui);
  void OnUpdateDeleteSelected(CCmdUI* ui);

 protected:
  DECLARE_MESSAGE_MAP()
  void FreeRecords();
  // The module's browser page takes the text answers of the lines opened here, by its requester id
  // (the module's frame hands its pages no answers of their own).
  class CBrowserRoute : public CAnswerReceiver {
   public:
    HWND page = nullptr;
    void OnRoutedAnswer(CommNotice* notice) override;
    HWND GetAnswerWindow() override { return page; }
  } m_browserRoute;
  void TellTrees(CFrameWnd* frame, WPARAM operation, LPARAM argument);
  BOOL AppendLine(const void* record, int size, int image, int date, int time, LPCSTR title, const void* select,
                  BOOL* selected);
  void Place();
  int LineImage(int line);
  // The 520-byte item of a line (a title-only line gets the stock and the page's link).
  InfoItemRecord MakeItem(int line);

  CTevListCtrlBase m_list;
  const void* m_pCurrent = nullptr;
  CPtrArray m_records;
  CodeInfo m_stockCode{};
  BOOL m_bHasStock = FALSE;
  CString m_strFile, m_strPath, m_strKind, m_strPathFile, m_strTitle;
  char m_cLocal = '-';
};
