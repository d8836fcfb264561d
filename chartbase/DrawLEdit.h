#pragma once
// The edit box that opens over a drawn text line so that the user can type its text in place.
#include "mfc/Controls.h"

// What the edit needs of the text line it belongs to.
class CDrawLEditOwner {
 public:
  virtual ~CDrawLEditOwner() = default;
  virtual void SetText(LPCSTR text, CWnd* parent) = 0;
  // Stores the figure's drawn lines.
  virtual void FinishEditing() = 0;
};

class CDrawLEdit : public CEdit {
  DECLARE_DYNCREATE(CDrawLEdit)

 public:
  CDrawLEdit() = default;
  explicit CDrawLEdit(CDrawLEditOwner* owner) : m_pOwner(owner) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CDrawLEditOwner* m_pOwner = nullptr;

 protected:
  void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()
};
