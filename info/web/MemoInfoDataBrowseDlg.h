#pragma once
// The memo book (备忘录): dated notes per stock, listed by title and date, edited in two rich edit
// views, one book per stock in "Memo\". One window at a time, made through the memo browser hooks.
#include <vector>

#include "foundation/CodeInfo.h"
#include "info/web/MemoBook.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevListCtrlBase.h"

class CRichEditViewExt;

class CMemoInfoDataBrowseDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CMemoInfoDataBrowseDlg)
 public:
  // Creates the window modeless, centred on the owner; the book of `code`, else 0x1201 "000001".
  CMemoInfoDataBrowseDlg(CWnd* owner, CTevBaseDialog** holder, const CodeInfo* code, unsigned int value);
  ~CMemoInfoDataBrowseDlg() override;

  void SetStock(const CodeInfo* code);
  // Starts a new unsaved entry with the content (the title from it when none is given).
  void AddNewMemo(LPCSTR title, LPCSTR content);
  void ShowList();
  void LoadIndex();
  void SaveCurrent(BOOL keepDate);
  BOOL SaveContent(const CString& content, MemoEntryRecord* entry);
  CString LoadContent(const MemoEntryRecord* entry) const;
  BOOL SaveIndex();
  void UpdateButtons(const MemoEntryRecord* entry);

  const CodeInfo& GetCode() const { return m_code; }
  CString GetBook() const { return MemoBookName(m_code.szCode); }
  CTevListCtrlBase& GetList() { return m_list; }
  CRichEditViewExt* GetContentEditor() const { return m_pContent; }
  CRichEditViewExt* GetSubjectEditor() const { return m_pSubject; }
  MemoEntryRecord* GetRowEntry(int row) const;
  BOOL IsCompact() const { return m_nCompact != 0; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override;

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT ShowEntry(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT nType, int cx, int cy);
  void OnSave();
  void OnMore();
  void OnNew();
  void OnDelete();
  void OnPrevious();
  void OnNext();
  void OnBookChange();
  void OnEditChange();
  void OnDateChange(NMHDR*, LRESULT* result);

 private:
  void Layout();
  void FillBooks();
  void AddBookToCombo(const CString& book);
  MemoEntryRecord* NewEntry();
  MemoEntryRecord* SelectedEntry() const;
  int SelectedRow() const;
  void SelectRow(int row);
  int AppendRow(MemoEntryRecord* entry);
  void SaveChangedCurrent();
  // Saves the editors into the entry (a new row when null).
  void SaveInto(MemoEntryRecord* entry, BOOL keepDate);
  BOOL IsRowEntry(const MemoEntryRecord* entry) const;
  int PickerDate(BOOL* valid = nullptr) const;
  void SetPickerDate(int date);
  CString EditorText(CRichEditViewExt* editor) const;
  void SetEditorText(CRichEditViewExt* editor, const CString& text);
  std::vector<const MemoEntryRecord*> RowEntries() const;

  CRichEditViewExt* m_pContent = nullptr;
  CRichEditViewExt* m_pSubject = nullptr;
  CTevListCtrlBase m_list;
  CDateTimeCtrl m_date;
  CComboBox m_books;
  CodeInfo m_code{};
  std::vector<MemoEntryRecord*> m_entries;  // owned; rows point into it
  short m_nCompact = 0;
  CString m_strKept;
  MemoEntryRecord* m_pShown = nullptr;  // the entry the editors show
  int m_nFullHeight = 0;
};

// The memo browser hooks of the information windows.
CTevBaseDialog* CreateMemoBrowserWindow(CWnd* parent, CTevBaseDialog** holder, const CodeInfo* code, unsigned int value);
void SetMemoBrowserStock(CTevBaseDialog* browser, const CodeInfo* code, unsigned int value);
