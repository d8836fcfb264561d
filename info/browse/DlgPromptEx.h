#pragma once
// The notice window with a caption of its creator's: one notice shown as a web page (an address,
// or HTML text written to "Notice.cfg" first) or as plain read-only text that the window sizes to,
// with a button to save the text.
#include "mfc/Afx.h"
#include "uikit/ChatRichEd.h"
#include "uikit/TevBaseDialog.h"

class CQvHtmlManView;

enum : UINT { IDD_PROMPT_EX = 30869 };

// 1 web address, 2 HTML text, 0 plain text.
int ClassifyNoticeText(const CString& text);

class CDlgPromptEx : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgPromptEx)
 public:
  // Makes the modeless window at once; `owner` (may be null) is cleared when the window goes.
  CDlgPromptEx(CWnd* parent, LPCSTR caption, LPCSTR text, CWnd** owner);

  // An empty notice is not shown.
  BOOL ShowWindow(int command);
  void SetNoticeText(LPCSTR text);

  const CString& GetNoticeText() const { return m_text; }
  CQvHtmlManView* GetPageView() const { return m_pPage; }
  CChatRichEd& GetTextBox() { return m_textBox; }
  // The size the last plain-text notice asked for.
  CSize GetTextWindowSize() const { return m_textSize; }
  LRESULT OnTitleChange(WPARAM wParam, LPARAM lParam);
  void OnSaveAs();

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnCancel(); }
  void OnCancel() override;
  void PostNcDestroy() override;
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);

 private:
  void ShowAsPage(int width, int height, CString title);
  void ShowAsText(const CString& text);

  CButton m_save;
  CChatRichEd m_textBox;
  CString m_caption;
  CString m_text;
  CWnd** m_owner;
  CQvHtmlManView* m_pPage = nullptr;
  CSize m_textSize{0, 0};
};

