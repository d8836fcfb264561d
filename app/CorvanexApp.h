#pragma once
// The application object: the start-up sequence (user agreement, ending another running instance,
// registration of the quote control, the main window, the page templates, the command line and the
// publication of the main window for companion programs) and the end (the process ends itself).
#include "app/QvControlApp.h"
#include "market/CommSiteSettings.h"

class CDocTemplate;

class CCorvanexApp : public CQvControlApp, public CCommSiteSettings {
public:
  CCorvanexApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  CString FileName() override;

  void OnAppAgreement();
  void OnAppAbout();
  void OnFileNewFrame();
  void OnUpdateFileNewFrame(CCmdUI* pCmdUI);
  void OnUpdateFileOpen(CCmdUI* pCmdUI);
  void OnUpdateAppAgreement(CCmdUI* pCmdUI);

  CDocTemplate* m_pQuoteTemplate = nullptr;
  BYTE m_bAgreementPassed = 0;

  DECLARE_MESSAGE_MAP()
};

// The news-express switch of the profile, read once at start-up.
extern int g_nNewsExpressInfoOpen;

// The application's reader of "Communication.ini", or null without the application.
CCommSiteSettings* GetAppCommSettings();

// Shows the agreement: 1 when the user agrees. The settings dialogs put in their own dialog.
extern int (*g_pfnShowAgreementDialog)(LPCSTR title, LPCSTR body, BOOL viewOnly);
// TRUE when another process runs this program on the same data folder (it holds the folder's
// lock, "Merowlind.lock", which this start otherwise takes and holds until its end); the start then
// ends without writing anything (tests put in their own).
extern BOOL (*g_pfnOtherInstanceRuns)(DWORD processId);
// Tells the user that the program runs already (g_szAlreadyRunning, in a message box).
extern void (*g_pfnTellAlreadyRunning)();
extern const char g_szAlreadyRunning[];
// The check of a start, before it writes anything: TRUE (the user told) when it must end.
BOOL StartEndsForOtherInstance();
// The start-up routine made that check already (before the formula store writes): the next
// InitInstance takes its answer instead of walking the program folder a second time.
void NoteStartChecked();
// Tells the user, once a run, that the data folder cannot be written (read only or full), so
// nothing changed this run is kept (g_szFolderUnwritable, in a message box).
extern void (*g_pfnTellFolderUnwritable)();
extern const char g_szFolderUnwritable[];
// At close, a settings file that could not be written (full or read-only disk; its old file is
// kept): a run-log line, the user told (g_szExitSaveFailed, in a message box) and the program's
// exit code EXIT_SAVE_FAILED.
void TellExitSaveFailed();
extern void (*g_pfnTellExitSaveFailed)();
extern const char g_szExitSaveFailed[];
constexpr int EXIT_SAVE_FAILED = 2;
// Runs the version dialog of the template modally (tests put in their own).
extern void (*g_pfnRunAboutDialog)(UINT templateId, CWnd* owner);
// The About box's template: the picture layout when the settings folder holds "about.bmp".
UINT GetAboutDialogTemplate();
// The agreement step on the settings folder's "Agreement.txt"; TRUE when start-up may go on.
BOOL RunAgreementStep(BOOL alreadyPassed);
// The caption and body of an agreed agreement text (the view-only form); FALSE when it holds none.
BOOL SplitAgreedText(const CString& text, CString* title, CString* body);
// TRUE when "Agreement.txt" holds an agreed text for 客户协议 to show.
BOOL HasAgreedAgreement();

// Registry work of the start-up.
HKEY OpenMachineProductKey(LPCSTR company, LPCSTR product);
HKEY CreateMachineProductSubKey(LPCSTR company, LPCSTR product, LPCSTR subKey);
BOOL WriteMachineProductValue(LPCSTR company, LPCSTR product, LPCSTR subKey, LPCSTR valueName, LPCSTR text);
void RegisterQuoteControl();
// Publishes the main window's handle, executable and caption for companion programs.
BOOL RegisterClientWindow(LPCSTR caption);
// Offers a stock to the linked units of a page view (command 13 or 34): the view's linked-units
// operation with sending on, its result; 0 without a target, a record, or for a view without
// linked units. The last three values are unused.
class CStockInfo;
int SendToLinkedDataWindow(CWnd* target, int command, CStockInfo* stock, int, int, LPCSTR);

// One page template of the program: template id, frame class and view class by name.
struct PageTemplateEntry {
  short id;
  LPCSTR frameClass;
  LPCSTR viewClass;
};
const PageTemplateEntry* GetPageTemplateTable(int* count);
// Makes and registers the templates whose classes are in the program; returns how many.
int RegisterPageTemplates(CQvControlApp* app, CDocTemplate** quoteTemplate);
