#pragma once
// 信息列表: the pushed information items of the user's ring file, newest first; a double click
// opens one in the information browser.
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_PROMPT_LIST = 10293 };
enum : int { IDC_PROMPT_LIST = 10427 };

class CPakPrompList : public CTevBaseDialog {
 public:
  explicit CPakPrompList(CWnd* parent = nullptr);
  ~CPakPrompList() override;
  BOOL OnInitDialog() override;
  void FillList();
  void OnDblclkList(NMHDR* notify, LRESULT* result);
  // The list file it reads (the quote user's ring file unless set).
  void SetFilePath(const CString& path) { m_path = path; }
  CListCtrl& List() { return m_list; }

  // Opens a featured-information column of the system group in the browser (the information
  // windows' own road); unset, the item is only registered.
  using FeaturedInfoOpener = void (*)(LPCSTR group, LPCSTR column);
  static void SetFeaturedInfoOpener(FeaturedInfoOpener opener);
  // The item name a pushed path gives: its base name without folder and extension, with nothing
  // that could make it a path, an ini section or a key of another (empty when nothing is left).
  static CString ItemNameOfPath(const CString& path);

 protected:
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FreeRecords();
  CListCtrl m_list;
  CString m_path;
};

// Runs the list modally over the owner.
void ShowPromptList(CWnd* owner);
