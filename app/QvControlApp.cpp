/*
 * Starts, runs and ends the application. ParseCommandLine turns the shell's text into a small
 * record, and ProcessShellCommand acts on that record by making a new page, opening a document or
 * printing. InitInstance has to settle the profile path before anything reads or writes a setting,
 * then builds the display items, and last restores the ex-rights mode, which ExitInstance writes
 * back. The mode and the profile path are process-wide values, reached through free functions as
 * well as from the application object.
 */
#include "app/QvControlApp.h"

#include "app/CompanionDlls.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/PublicData.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "mfc/DocTemplate.h"
#include "mfc/PrintInfo.h"
#include "mfc/RecentFileList.h"

namespace {

int g_nExRightsMode = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CQvControlApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
  ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15, OnOpenRecentFile)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CString& GetProfilePath() {
  // The bare name serves only until InitInstance assigns the full path through the returned
  // reference.
  static CString path("Merowlind.ini");
  return path;
}

CString GetUiStatePath() { return GetSpecialPath(4) + "Merow.UIstate"; }
LPCSTR GetUiProfileName() { return "Merowlind"; }

int GetExRightsMode() { return g_nExRightsMode; }
// Any value but -1 and 1 becomes 0, so a stored 5 means no adjustment.
void SetExRightsMode(int mode) { g_nExRightsMode = mode == -1 || mode == 1 ? mode : 0; }
BOOL SaveExRightsMode() {
  // Without an application object there is no profile to write, which counts as success.
  CWinApp* app = AfxGetApp();
  return !app || app->WriteProfileInt("system", "除权设置", g_nExRightsMode);
}

// ---- command line

void CQvCommandLineInfo::ParseCommandLine(LPCSTR commandLine) {
  CString line(commandLine ? commandLine : "");
  int at = 0;
  while (at < line.GetLength()) {
    while (at < line.GetLength() && line[at] == ' ') ++at;
    // Trailing spaces end the scan here, before the line is indexed past its last character.
    if (at >= line.GetLength()) break;
    CString token;
    if (line[at] == '"') {
      const int end = line.Find('"', at + 1);
      // A quote that is never closed takes the rest of the line as one token.
      token = end < 0 ? line.Mid(at + 1) : line.Mid(at + 1, end - at - 1);
      at = end < 0 ? line.GetLength() : end + 1;
    } else {
      const int end = line.Find(' ', at);
      token = end < 0 ? line.Mid(at) : line.Mid(at, end - at);
      at = end < 0 ? line.GetLength() : end;
    }
    // A lone "/" or "-" is too short for a flag and counts as a plain word. Flags match in any
    // letter case, and unknown ones are dropped.
    if (token.GetLength() > 1 && (token[0] == '/' || token[0] == '-')) {
      CString flag = token.Mid(1);
      if (flag.CompareNoCase("p") == 0) m_nShellCommand = FilePrint;
      else if (flag.CompareNoCase("pt") == 0) m_nShellCommand = FilePrintTo;
      else if (flag.CompareNoCase("dde") == 0) m_nShellCommand = FileDDE;
      else if (flag.CompareNoCase("regserver") == 0 || flag.CompareNoCase("register") == 0) m_nShellCommand = AppRegister;
      else if (flag.CompareNoCase("unregserver") == 0 || flag.CompareNoCase("unregister") == 0) m_nShellCommand = AppUnregister;
      else if (flag.CompareNoCase("nologo") == 0) m_bShowSplash = FALSE;
      else if (flag.CompareNoCase("embedding") == 0) m_bRunEmbedded = TRUE, m_bShowSplash = FALSE;
      else if (flag.CompareNoCase("automation") == 0) m_bRunAutomated = TRUE, m_bShowSplash = FALSE;
    } else if (m_strFileName.IsEmpty()) {
      m_strFileName = token;
      // Only the default command turns into an open, so "/p a.txt" and "a.txt /p" both end as
      // FilePrint.
      if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
      // The second plain word is a printer only when "pt" came before it; further plain words are
      // ignored.
      m_strPrinterName = token;
    }
  }
}

// ---- the application

CQvControlApp::CQvControlApp() : CWinApp(nullptr) {}

void (*g_pfnLoadStyleTemplates)() = nullptr;

BOOL CQvControlApp::InitInstance() {
  // The framework's profile name is a heap string: the old one is freed, and _strdup makes a copy
  // that does not depend on the CString's buffer.
  free(const_cast<char*>(m_pszProfileName));
  CString& profile = GetProfilePath();
  profile = GetSpecialPath(4) + "Merowlind.ini";
  m_pszProfileName = _strdup(profile);
  m_strUiStatePath = GetUiStatePath();
  m_strUiProfile = GetUiProfileName();
  {
    CResourceDll resources;
    resources.Prepare(GetProgramDir());
  }
  CPublicData* settings = GetPublicData();
  // The order matters: defaults first, then the saved style over them, then the user's templates
  // on top.
  settings->BuildDefaultItems();
  settings->LoadCurrentStyle();
  if (g_pfnLoadStyleTemplates) g_pfnLoadStyleTemplates();
  SetExRightsMode((int)GetProfileInt("system", "除权设置", 0));
  return TRUE;
}

int CQvControlApp::Run() {
  try {
    return CWinApp::Run();
  } catch (...) {
    // An exception during closing is not logged, yet it still leads to exit code 1.
    if (!g_bAppClosing)
      WriteRunLog(FormatErrorReport("Corvanex", ".\\TevControl", 578, "CQvControlApp::Run()!"));
  }
  // An exception ended the loop: the exit code says the run failed.
  return 1;
}

BOOL CQvControlApp::PreTranslateMessage(MSG* pMsg) {
  // F12 works on its key-down; its key-up reaches no window.
  if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_F12) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

BOOL CQvControlApp::OnIdle(LONG lCount) { return CWinApp::OnIdle(lCount) ? 1 : 0; }

int CQvControlApp::ExitInstance() {
  SaveExRightsMode();
  return CWinApp::ExitInstance();
}

void CQvControlApp::AddDocTemplate(CDocTemplate* pTemplate) { CWinApp::AddDocTemplate(pTemplate); }

BOOL CQvControlApp::ProcessShellCommand(CQvCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CQvCommandLineInfo::FileNew:
      if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
      // Success is judged by the main window, not by the handler: without one the remembered
      // document is forgotten and a new page is tried once more.
      if (!m_pMainWnd) {
        WriteProfileString("System", "LastOpenDoc", nullptr);
        OnFileNew();
      }
      return m_pMainWnd != nullptr;
    case CQvCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CQvCommandLineInfo::FilePrint:
    case CQvCommandLineInfo::FilePrintTo:
      // Set before the document opens, so its frame comes up hidden. SendMessage then returns only
      // after the print command was handled, and FALSE tells the caller not to go on running.
      m_nCmdShow = SW_HIDE;
      OpenDocumentFile(rCmdInfo.m_strFileName);
      if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      return FALSE;
    case CQvCommandLineInfo::FileDDE:
      m_nCmdShow = SW_HIDE;
      return TRUE;
    case CQvCommandLineInfo::AppRegister:
      return TRUE;
    case CQvCommandLineInfo::AppUnregister:
      return FALSE;
    default:
      return TRUE;
  }
}

void CQvControlApp::ShowTipAtStartup() {
  // The tip-of-the-day dialog comes with the settings dialogs.
}

void CQvControlApp::ShowTipOfTheDay() {}

BOOL CQvControlApp::ForwardToHtmlPage(UINT, void*) { return FALSE; }

void CQvControlApp::OnFileNew() {
  // A null value deletes the entry instead of storing an empty one.
  WriteProfileString("System", "LastOpenDoc", nullptr);
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CQvControlApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CQvControlApp::OnFilePrintSetup() {
  CPrintDialog dialog(TRUE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                      m_pMainWnd);
  dialog.DoModal();
}

void CQvControlApp::OnOpenRecentFile(UINT id) {
  CRecentFileList* list = AfxGetRecentFileList();
  // The menu ids are consecutive, so the first id plus 3 is entry 3. The message map covers 16 ids
  // while the list may be shorter, hence the range check.
  const int index = (int)id - ID_FILE_MRU_FILE1;
  if (!list || index < 0 || index >= list->GetSize() || (*list)[index].IsEmpty()) return;
  // A file that no longer opens leaves the list.
  if (!OpenDocumentFile((*list)[index])) list->Remove(index);
}

void CQvControlApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

CFrameWnd* OpenTemplatePage(short templateId, int create, void* parameter, int a, int b) {
  try {
    if (!AfxGetApp() || !AfxGetApp()->m_pDocManager || !GetPageTemplateLink().activatePageOfTemplate) return nullptr;
    CFrameWnd* frame = GetPageTemplateLink().activatePageOfTemplate(templateId, create, parameter, a, b);
    // A frame whose window is already gone is reported as null, just like a refusal or an
    // exception.
    return frame && ::IsWindow(AfxHwndOf(frame)) ? frame : nullptr;
  } catch (...) {
    return nullptr;
  }
}
