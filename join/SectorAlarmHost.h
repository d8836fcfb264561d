#pragma once
// The sector dialogs, the stock picker and the quote alarm as the page commands reach them: the
// one alarm list window of the program (owned by the main window, so closing a page does not
// stop the alarms), its settings sheet and sound, and the sector and range dialogs of the menus.
#include "pageframe/HostRoles.h"

class CQvChildFrame;
class CStockInfo;
class CTevBaseDialog;

namespace terminal {

class CSectorAlarmHost : public CAlarmHost, public CDataWindowHost {
 public:
  HWND EnsureAlarmListWindow() override;
  void ShowAlarmSettings(HWND parent) override;
  BOOL IsAlarmPopupOn() override;
  void PlayAlarmSound(LPCSTR path) override;
  void StopAlarmSound() override;
  void CollectWatchWindows(CPtrArray& windows) override;
  // The stocks of the open A/H comparison list.
  void CollectComparisonCodes(CPtrArray& codes) override;
  void DispatchToToolWindows(CommNotice* notice, WPARAM flag) override;
  // The one relay window of the program (the cursor value table writes to it too); none unless a
  // relay host set it.
  HWND GetRelayWindow() override;
  // The formula data source's list of external DLLs.
  void GetExternDllEntries(CStringArray& entries) override;
  // Jobs of the download-template window.
  BOOL AddDownloadJob(CPtrArray& packets, CShortArray& lengths, int value) override;
};

// The sector and picker dialogs of the page commands: whether the build has the command's
// dialog, and running it for the page.
BOOL HasSectorDialogCommand(UINT id);
BOOL RunSectorDialogCommand(UINT id, CQvChildFrame* frame);
// The one sector-membership window of the program: made on first use, then given the stock (the
// list stays when the stock is null), refilled and shown. Null when the window cannot be made.
CTevBaseDialog* ShowBlockIncludeDialog(CStockInfo* stock, CWnd* parent);
// "Compile Data" 1 (the sector choice for a window) and 2 (the range dialog for a window): the
// payload is used only when it is a live window of the program.
void RunSectorJobDialog(int kind, LPARAM payload);
// The sector manager choosing where a result grid saves its stocks.
void ShowAddToBlockDialog(CWnd* grid);
// The sector type dialog over the parent; TRUE with the chosen text on OK.
BOOL ChooseSectorClass(CWnd* parent, CString& chosen);
BOOL HasSectorWizard();
BOOL RunSectorWizard(CWnd* parent, LPCSTR sectorClass, LPCSTR sector);

// "板块指数设置": the sector index dialog over the page, run modally.
void RunSectorIndexSettings(CWnd* parent);

void BindSectorAlarmHost();
// The alarm list window, when there is one (for tests and screenshots).
CWnd* GetAlarmListDialog();

}  // namespace terminal
