#pragma once
// One piece of a marked text: the first characters of the piece as its key, and the piece.
#include "mfc/Afx.h"

class CInfoTextEntry : public CObject {
public:
  CInfoTextEntry() = default;
  CInfoTextEntry(LPCSTR key, LPCSTR text) : m_strKey(key), m_strText(text) {}

  CString m_strKey;
  CString m_strText;
};

void AddInfoTextEntry(CObArray& entries, LPCSTR key, LPCSTR text);
// Deletes every object, last first, then empties the array.
void DeleteObjectArray(CObArray& objects);
