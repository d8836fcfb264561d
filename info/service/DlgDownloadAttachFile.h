#pragma once
// 文件下载: fetches one information attachment (0x0507) or title list (0x0502) from the data
// server over a connection of its own, with the link state and a progress bar. An attachment is
// never run: its bytes are saved where the user says in the save dialog, under its own base name.
#include "uikit/TevBaseDialog.h"

#include <vector>

class CCommDataManager;

enum : UINT { IDD_ATTACH_DOWNLOAD = 10289, IDD_TITLE_DOWNLOAD = 30873 };
enum : int {
  IDC_ATTACH_OPEN = 10431,
  IDC_ATTACH_AUTO_OPEN = 10432,
  IDC_ATTACH_NAME = 10433,
  IDC_ATTACH_DETECTED = 10434,
  IDC_ATTACH_PROGRESS = 10247,
  IDC_ATTACH_ICON = 10444,
  IDC_ATTACH_LABEL = 10447,
};

class CDlgDownloadAttachFile : public CTevBaseDialog {
 public:
  CDlgDownloadAttachFile(CWnd* parent, CDlgDownloadAttachFile** ownerSlot, UINT templateId);
  ~CDlgDownloadAttachFile() override;
  BOOL OnInitDialog() override;
  void OnOK() override { SendAttachRequest(); }
  void OnCancel() override { CloseDownloadWindow(); }

  void SetCaption(const CString& text) { m_caption = text; }
  void SetNameLabel(const CString& text) { m_nameLabel = text; }
  void SetFileName(const CString& text) { m_fileName = text; }
  void SetNoOwnConnection(BOOL on) { m_bNoOwnConnection = on; }
  // The request packet, copied.
  void SetRequest(const BYTE* packet, int length);
  BOOL Create(CWnd* parent);

  void SendAttachRequest();
  void OpenKeptAttachment();
  void CloseDownloadWindow();
  // The attachment's bytes under the name the user chooses; FALSE when not saved.
  BOOL SaveAttachment(const BYTE* bytes, DWORD length);
  // The file name the save dialog proposes: the base name of the server's name, without anything
  // that could lead elsewhere.
  static CString SafeFileName(const CString& name);

  const CString& ProgressText() const { return m_progressText; }
  const CString& SavedPath() const { return m_savedPath; }
  DWORD KeptLength() const { return (DWORD)m_kept.size(); }

 protected:
  LRESULT OnDownloadCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnIgnoredMessage(WPARAM, LPARAM) { return 1; }
  void OnOpen() { OpenKeptAttachment(); }
  void OnTimer(UINT_PTR id);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  void SetProgressText(const CString& text);
  void StartAnswerTimer();
  void StopAnswerTimer();
  void EnableDownload(BOOL on);
  void OnComplete(const BYTE* answer, int received);

  UINT m_nTemplate;
  CDlgDownloadAttachFile** m_pOwnerSlot;
  CString m_caption, m_nameLabel;
  UINT_PTR m_nTimer = 0;
  BOOL m_bNoOwnConnection = FALSE;
  CCommDataManager* m_pManager = nullptr;
  CString m_fileName;
  std::vector<BYTE> m_request;
  BOOL m_bSendOnConnect = TRUE;
  std::vector<BYTE> m_kept;
  CString m_progressText, m_savedPath;
  CProgressCtrl m_progress;
  BOOL m_bRangeSet = FALSE;
};
