#pragma once
// The information pop-up: a small window at the main window's bottom-right corner that shows a
// pushed information message (0x0906) or a caller's notice; clicking the text opens what it points
// to. Pushed messages are also kept in the ring file "PrompList.dat".
#include "info/browse/Records.h"
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

struct CommNotice;

enum : UINT { IDD_INFO_PROMPT = 139, IDC_PROMPT_SETTINGS = 1007, IDC_PROMPT_CLOSE = 1008, IDC_INFO_PROMPT_TEXT = 1011 };
// Slots of the message list file at most, whatever the file says.
constexpr int PROMPT_LIST_MAX = 1000;

class CDlgAutoInfoPrompt : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgAutoInfoPrompt)
 public:
  CDlgAutoInfoPrompt(CWnd* parent, CTevBaseDialog** slot);
  ~CDlgAutoInfoPrompt() override;

  void SetSource(const CString& title, const CString& code);
  void SetRecord(const InfoPromptRecord& record);
  void PlaceWindow();
  // Header and text of what is on display.
  void GetShownText(CString& header, CString& text) const;
  // 1 text, 8 close box, 7 settings link, 0 elsewhere.
  int HitTest(CPoint point) const;
  BOOL SaveToPromptList(const CString& folder);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnClickText();

 private:
  InfoPromptRecord m_record{};
  int m_nSourceMode = 0;
  int m_nMessage = 0;
  CString m_title, m_code;
  CFont m_font;
  CRect m_close, m_settings, m_text;
};

CDlgAutoInfoPrompt* ShowInfoPromptWindow(CWnd* parent, BOOL create);
// A caller's notice with a title and a stock code.
void SetInfoPromptSource(const CString& title, const CString& code);
void SetInfoPromptRecord(const InfoPromptRecord& record);
// The pushed message of an answer, shown (and kept) by the pop-up; TRUE when it was one.
BOOL TakePushedPrompt(CommNotice* notice);
// Two letters a byte (low nibble first) of the bytes taken as signed values.
CString TextEncodeHexLetters(const BYTE* bytes, int count);
