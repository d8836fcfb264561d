/*
 * Holds the code-name map's ownership rules and the small text, combo-box and number helpers.
 * SplitByString is a loop over SplitAtFirst, and the dialog-item reader passes its control on to
 * the window reader. The combo and window helpers clear their output before they test anything,
 * while the split functions leave theirs alone when they return 0.
 */
#include "info/service/ServiceText.h"

#include <cstdio>

void CodeNameMap::Clear() {
  POSITION pos = GetStartPosition();
  // RemoveAll frees only the map's own nodes, so the items have to be deleted first.
  while (pos) {
    int code;
    CodeNameItem* item = nullptr;
    GetNextAssoc(pos, code, item);
    delete item;
  }
  RemoveAll();
}

void CodeNameMap::Put(int code, CodeNameItem* item) {
  CodeNameItem* old = nullptr;
  // Putting the same pointer again must not delete it, or the map would keep a dangling item.
  if (Lookup(code, old) && old != item) delete old;
  SetAt(code, item);
}

CodeNameItem* CodeNameMap::Find(int code) const {
  CodeNameItem* item = nullptr;
  return Lookup(code, item) ? item : nullptr;
}

int SplitAtFirst(const CString& text, const CString& separator, CString& left, CString& right) {
  if (text.IsEmpty() || separator.IsEmpty()) return 0;
  const int at = text.Find(separator);
  if (at < 0) {
    left = text;
    right.Empty();
    return 1;
  }
  left = text.Left(at);
  right = text.Mid(at + separator.GetLength());
  return 1;
}

int SplitByString(const CString& text, CStringArray& parts, const CString& separator) {
  if (text.IsEmpty() || separator.IsEmpty()) return 0;
  parts.RemoveAll();
  CString rest = text;
  // "a|b|" gives "a" with rest "b|", then "b" with an empty rest, which ends the loop before a
  // trailing empty part is added.
  while (!rest.IsEmpty()) {
    CString left, right;
    SplitAtFirst(rest, separator, left, right);
    parts.Add(left);
    rest = right;
  }
  return (int)parts.GetSize();
}

int FindStringNoCase(const CStringArray& array, const CString& text, int start) {
  if (text.IsEmpty() || start < 0 || start >= array.GetSize()) return -1;
  for (int i = start; i < array.GetSize(); ++i)
    if (array[i].CompareNoCase(text) == 0) return i;
  return -1;
}

bool GetComboSelData(CComboBox* combo, DWORD_PTR& data, int index) {
  data = 0;
  if (!combo || !combo->GetSafeHwnd()) return false;
  if (index < 0) index = combo->GetCurSel();
  // GetCurSel gives -1 when nothing is selected, so the index is tested again.
  if (index < 0) return false;
  data = combo->GetItemData(index);
  return true;
}

bool FindComboItemByData(int position, int& code, const CodeNameMap* map) {
  code = -1;
  if (!map || map->IsEmpty()) return false;
  POSITION pos = map->GetStartPosition();
  while (pos) {
    int key;
    CodeNameItem* item = nullptr;
    map->GetNextAssoc(pos, key, item);
    if (item && item->m_nPosition == position) {
      code = key;
      return true;
    }
  }
  return false;
}

bool GetTrimmedWindowText(CWnd* window, CString& text) {
  text.Empty();
  if (!window || !window->GetSafeHwnd()) return false;
  window->GetWindowText(text);
  text.Trim();
  return !text.IsEmpty();
}

bool GetTrimmedDlgItemText(CWnd* dialog, int id, CString& text) {
  text.Empty();
  if (!dialog || !dialog->GetSafeHwnd()) return false;
  // An unknown id makes GetDlgItem return null, which GetTrimmedWindowText answers with false.
  return GetTrimmedWindowText(dialog->GetDlgItem(id), text);
}

int ParseUIntArray(const CStringArray& texts, DWORD* values) {
  if (!values || texts.IsEmpty()) return 0;
  for (int i = 0; i < texts.GetSize(); ++i) {
    unsigned value = 0;
    // The caller must provide one slot per text, since the buffer's size is not known here.
    values[i] = sscanf((LPCSTR)texts[i], "%u", &value) == 1 ? (DWORD)value : 0xFFFFFFFFu;
  }
  return 1;
}

CString ToBstrText(const CString& text) { return CString(text); }
