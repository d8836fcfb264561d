#pragma once
// Text cutting, string-array lookups, combo-box helpers and the code-name lists that the service
// client and the information windows share. Texts are GBK; comparisons are byte-wise unless said.
#include "mfc/Afx.h"

// One entry of a code-name list: where a combo box shows it, its name, a value and a text.
class CodeNameItem {
 public:
  CodeNameItem() = default;
  CodeNameItem(int position, const CString& name, int value, const CString& text)
      : m_nPosition(position), m_strName(name), m_nValue(value), m_strText(text) {}
  static CodeNameItem* CodeNameItem4(int position, const CString& name, int value, const CString& text) {
    return new CodeNameItem(position, name, value, text);
  }
  int m_nPosition = 0;
  CString m_strName;
  int m_nValue = 0;
  CString m_strText;
};

// Code (the map's key) to its item; the map owns the items.
class CodeNameMap : public CMap<int, int, CodeNameItem*, CodeNameItem*> {
 public:
  CodeNameMap() : CMap(10) {}
  ~CodeNameMap() { Clear(); }
  CodeNameMap(const CodeNameMap&) = delete;
  CodeNameMap& operator=(const CodeNameMap&) = delete;
  void Clear();
  // Adds or replaces the item of a code.
  void Put(int code, CodeNameItem* item);
  CodeNameItem* Find(int code) const;
};

// Left and right of the first separator (right empty when there is none); 0 for an empty text or
// separator, with the outputs untouched.
int SplitAtFirst(const CString& text, const CString& separator, CString& left, CString& right);
// The parts between separators; an empty part between two stays, a separator at the end adds none.
int SplitByString(const CString& text, CStringArray& parts, const CString& separator);
// The first index from `start` whose element equals the text without regard to case; -1 when none.
int FindStringNoCase(const CStringArray& array, const CString& text, int start);
// The item data of a row (index < 0: the selection); false without a combo or a selection.
bool GetComboSelData(CComboBox* combo, DWORD_PTR& data, int index);
// The code of the first item (in the map's order) whose position is `position`.
bool FindComboItemByData(int position, int& code, const CodeNameMap* map);
// A control's or window's text without surrounding white space; true when not empty.
bool GetTrimmedDlgItemText(CWnd* dialog, int id, CString& text);
bool GetTrimmedWindowText(CWnd* window, CString& text);
// Each text as an unsigned decimal into the slot of its index (no number: all ones); 0 for a
// missing buffer or an empty array.
int ParseUIntArray(const CStringArray& texts, DWORD* values);
CString ToBstrText(const CString& text);
