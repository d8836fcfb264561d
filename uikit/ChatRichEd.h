#pragma once
// The read-only rich text window of chat and message lines, each with its time stamp; output can
// be paused, holding lines back until it resumes.
#include "mfc/Afx.h"

class CChatRichEd : public CRichEditCtrl {
  DECLARE_DYNAMIC(CChatRichEd)
public:
  // A window of this size is cut by its oldest lines.
  static constexpr long kTrimAbove = 125000;
  static constexpr long kTrimBy = 50000;
  static constexpr long kTextLimit = 1024 * 1024;

  CChatRichEd();
  ~CChatRichEd() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void AddLine(LPCSTR lpszText);
  void AppendLine(LPCSTR lpszText);
  void ClearAll();
  void Pause();
  void Resume();
  BOOL IsPaused() const { return m_bPaused; }
  INT_PTR GetHeldBackCount() const { return m_heldBack.GetCount(); }
  void SetTimeStamp(bool bOn) { m_bTimeStamp = bOn; }
  const CHARFORMAT& GetLineFormat() const { return m_charFormat; }

protected:
  DECLARE_MESSAGE_MAP()
  void OnLink(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSize(UINT nType, int cx, int cy);

  CStringList m_heldBack;
  BOOL m_bPaused;
  bool m_bTimeStamp;
  CHARFORMAT m_charFormat;
};
