#pragma once
// A dialog that shows one of several page dialogs at a time over a placeholder control, with
// Back, Next and Finish buttons, as a wizard does.
#include "uikit/TevBaseDialog.h"

#define IDC_PAGE_BACK 12323
#define IDC_PAGE_NEXT 12324
#define IDC_PAGE_FINISH 12325

class CTevPageDialog;

// One page: a child dialog created the first time it is shown.
class CTevPageDialogPage : public CTevBaseDialog {
  DECLARE_DYNAMIC(CTevPageDialogPage)
public:
  explicit CTevPageDialogPage(UINT nIDTemplate = 0) : CTevBaseDialog(nIDTemplate) {}
  virtual BOOL OnInitPage() { return TRUE; }
  virtual void OnPageDestroy() {}
  // direction: 1 forward, 0 backward, -1 a jump; FALSE keeps the page.
  virtual BOOL OnKillPage(int direction) { (void)direction; return TRUE; }
  virtual void OnSetPage(CTevPageDialogPage* pPrevious, int direction) { (void)pPrevious; (void)direction; }
  virtual void OnShowPage() {}
  virtual BOOL OnQueryCancelPage() { return TRUE; }
  // -1 stays; another non-zero value is the key of the page to go to; 0 the neighbour.
  virtual int GetPrevPageKey() { return 0; }
  virtual int GetNextPageKey() { return 0; }
  virtual BOOL OnFinishPage() { return TRUE; }

  CTevPageDialog* m_pOwner = nullptr;
  BOOL m_bCreated = FALSE;
  BOOL m_bActive = FALSE;
  UINT m_nTemplateId = 0;  // also the page's key
};

class CTevPageDialog : public CTevBaseDialog {
public:
  CTevPageDialog();
  explicit CTevPageDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CTevPageDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CTevPageDialog() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  virtual void OnFinish();
  virtual void OnBack();
  virtual void OnNext();

  // The dialog owns the page from now on; it is created when first shown.
  void AddPage(CTevPageDialogPage* pPage, UINT nTemplateId);
  BOOL SetActivePage(CTevPageDialogPage* pPage, int direction);
  BOOL SetActivePageByKey(UINT key, int direction);
  BOOL SetActivePageByIndex(int index, int direction);
  BOOL ActivateNextPage();
  void ShowFirstPage();
  void ShowLastPage();
  void ShowFirstPageOnly();
  static BOOL ClosePage(CTevPageDialogPage* pPage);

  void SetPlaceholderId(UINT id) { m_nPlaceholderId = id; }
  void ClearPlaceholderId() { m_nPlaceholderId = 0; }
  void EnableFinish(BOOL bEnable) { EnableButton(IDC_PAGE_FINISH, bEnable); }
  void EnableBack(BOOL bEnable) { EnableButton(IDC_PAGE_BACK, bEnable); }
  void EnableNext(BOOL bEnable) { EnableButton(IDC_PAGE_NEXT, bEnable); }
  void SetTitle(LPCSTR text) { SetWindowText(text); }
  void SetTitle(UINT nID);
  void SetFinishText(LPCSTR text);
  void SetFinishText(UINT nID);

  CTevPageDialogPage* GetActivePage() const;
  int GetActiveIndex() const { return GetPageIndex(GetActivePage()); }
  int GetPageIndex(CTevPageDialogPage* pPage) const;
  int GetPageCount() const { return (int)m_pages.GetCount(); }
  CTevPageDialogPage* GetPage(int index) const;
  CTevPageDialogPage* GetFirstPage() const { return GetPage(0); }
  CTevPageDialogPage* GetLastPage() const { return GetPage(GetPageCount() - 1); }
  CTevPageDialogPage* GetPageByKey(UINT key) const;

  CPtrList m_pages;
  UINT m_nPlaceholderId;

protected:
  DECLARE_MESSAGE_MAP()
  void OnDestroy();
  void EnableButton(int id, BOOL bEnable);
  BOOL LeaveActivePage(int direction);
};
