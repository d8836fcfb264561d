#pragma once
// The rolling-news editor: an operator adds ticker entries one at a time (title, content and an
// optional address); each becomes a numbered block appended to the text of the owning window.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_SEND_NEWS_EDITOR = 10221,
  IDC_NEWS_TITLE = 10036,
  IDC_NEWS_CONTENT = 10037,
  IDC_NEWS_URL = 10038,
  IDC_NEWS_STATUS = 1002,
};

// What the editor needs of its owner: the text the blocks go to, shown in its control 1002.
class CNewsTextOwner {
 public:
  virtual ~CNewsTextOwner() = default;
  virtual void AppendNewsBlock(const CString& block) = 0;
};

class CDlgSendNewsEditer : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgSendNewsEditer)
 public:
  // With a self-delete slot the window is made at once, modeless, over the owner's window.
  CDlgSendNewsEditer(CWnd* ownerWindow, CNewsTextOwner* owner, CTevBaseDialog** slot);

  // The block of entry n.
  static CString BuildBlock(int number, const CString& title, const CString& content, const CString& url);
  // Adds the entry in the edits, as the add button does.
  void OnAdd();
  const CString& GetStatus() const { return m_status; }
  int GetNextNumber() const { return m_next; }

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override { OnAdd(); }
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  CString m_title, m_content, m_url, m_status;
  int m_next = 1;
  CNewsTextOwner* m_owner;
};
