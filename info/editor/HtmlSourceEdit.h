#pragma once
// The rich-edit child window in which the editor shows its document as HTML source.
#include "mfc/Afx.h"

class CHtmlSourceEdit : public CWnd {
 public:
  CHtmlSourceEdit() = default;
  ~CHtmlSourceEdit() override;
  // Loads the newer rich-edit library, else the older one; false when neither loads.
  BOOL Create(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);

 protected:
  HMODULE m_hRichEdit10 = nullptr;
  HMODULE m_hRichEdit20 = nullptr;
};
