#pragma once
// The base of the program's application object: where the settings live (the profile file, the UI
// state file and the UI profile name), the display schemes and the ex-rights mode at start, the
// guarded message loop, the F12 key-up filter, shell command processing and page opening.
#include "mfc/Afx.h"
#include "mfc/WinApp.h"

class CFrameWnd;

// The command line as the shell hands it over.
class CQvCommandLineInfo {
public:
  enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing };
  void ParseCommandLine(LPCSTR commandLine);

  ShellCommand m_nShellCommand = FileNew;
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  CString m_strFileName;
  CString m_strPrinterName;
};

class CQvControlApp : public CWinApp {
public:
  CQvControlApp();
  BOOL InitInstance() override;
  int Run() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;
  void AddDocTemplate(class CDocTemplate* pTemplate);
  BOOL ProcessShellCommand(CQvCommandLineInfo& rCmdInfo);
  void ShowTipAtStartup();
  void ShowTipOfTheDay();
  virtual BOOL ForwardToHtmlPage(UINT message, void* record);

  void OnFileNew();
  void OnFileOpen();
  // The platform's printer set-up.
  void OnFilePrintSetup();
  void OnOpenRecentFile(UINT nID);
  void OnAppExit();

  CString m_strUiStatePath;  // Setting\Merow.UIstate
  CString m_strUiProfile;    // "Merowlind"

  DECLARE_MESSAGE_MAP()
};

// Loads the user's colour, font and keyboard templates once the display settings are built; set by
// the settings layer, nothing happens without it.
extern void (*g_pfnLoadStyleTemplates)();

// The full path of the application profile (Setting\Merowlind.ini once the application started).
CString& GetProfilePath();
// The UI-state file and the docking framework's profile name.
CString GetUiStatePath();
LPCSTR GetUiProfileName();

// The charts' ex-rights mode: -1 forward, 1 backward, 0 none.
int GetExRightsMode();
void SetExRightsMode(int mode);
// Writes the mode to "system"/"除权设置" of the profile.
BOOL SaveExRightsMode();

// Opens or activates a page of a registered template; the page frame or null. Never throws.
CFrameWnd* OpenTemplatePage(short templateId, int create, void* parameter, int a, int b);
