#pragma once
// Services of the page frame's module for its commands and other folders: package installations
// on a worker thread and the windows of the running jobs.
#include "mfc/Afx.h"

struct DownloadOperation;
struct InstallJob;

// Starts the installation on a worker of its own with a copy of the request; the window thread
// does not wait for it. While one runs the user is asked whether to stop it instead. 1 when a
// worker was started.
int StartPackageInstall(CWnd* frame, const InstallJob* request);
// The download engine's OperatorA ("Download.dll"), bound by the program; null without an engine.
using DownloadEngineCall = int (*)(DownloadOperation* operation);
void SetDownloadEngine(DownloadEngineCall call);
DownloadEngineCall GetDownloadEngine();
// Returns when every installation worker has ended (shutdown and tests).
void WaitForPackageInstall();
// The alarm list window of the "Compile Data" services (null when it is not a window).
HWND GetAlarmListWindow();
void SetAlarmListWindow(HWND window);
// The window that owns the running stock-selection job (set by the selection dialogs).
void SetJobOwnerWindow(HWND window);
HWND GetJobOwnerWindow();
// The window that takes the sector names of "Compile Data" 46 (set by 34).
HWND GetSectorNameReceiver();
// The window that shows the sector report (set by "Compile Data" 22).
HWND GetSectorReportWindow();
// The text "Compile Data" 47 last left.
const CString& GetCompileText();
// The jobs' windows and state start afresh (tests, shutdown).
void ResetJobState();
// The report jobs' part of it: result grid, sector report list, job sector list and condition set.
void ResetReportJobs();
// The progress window the sector statistics share with the installations' progress.
class CProgressWindowLink;
CProgressWindowLink*& SharedProgressWindow();
// The progress window of the running selection or analysis job (null when none shows).
CProgressWindowLink*& SelectionProgressWindow();
// The system settings sheet's page for a start value: a position below the page count, else the
// position of the page with that id, else the first page.
int GetSettingsSheetPosition(int start);
// Runs the sheet at that page (the settings layer's sheet through the command host).
class CQvChildFrame;
int ShowSystemSettingsSheet(CQvChildFrame* frame, int start);

#pragma pack(push, 1)
// What "TEV_DOWNLOADDATA_MSG" 8 carries: a kind byte and the text for the prompt window.
struct PromptTextRecord {
  BYTE byKind;
  LPCSTR pszText;
};
#pragma pack(pop)
// An error text for the user: in the active page's prompt window after "错误提示...", else (no
// page) in a message box. 1 when a page took it.
int ShowErrorPromptText(LPCSTR text);
