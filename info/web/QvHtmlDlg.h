#pragma once
// The HTML dialog: tab pages over one web view. Its one page is the add-account form of the
// information service (the program's HTML resource 10045); the form's submission and the
// pages' express commands go to the information server as packets, and the data files the server
// returns for them are stored.
#include <string>
#include <vector>

#include "info/web/QvHtmlView.h"
#include "uikit/TevBaseDialog.h"

class CQvHtmlDlg;

enum : UINT { IDD_HTML_DIALOG = 10044, IDC_HTML_DIALOG_TABS = 10163, IDR_ADD_ACCOUNT_PAGE = 10045 };
enum : WORD { HTMLTAB_INDEX_REQUEST = 0x10, HTMLTAB_RESOURCE_PAGE = 0x40, HTMLTAB_RESOURCE_ID = 0x100 };
constexpr int kAddAccountPacketBytes = 190;
constexpr int kExpressSlotBytes = 260;
// Parts of an express parameter past this are not sent (a page cannot ask for any size of packet).
constexpr int kExpressMaxParts = 64;

// The data of one tab of the dialog.
struct HtmlDlgTabItem {
  WORD flags = 0;
  CString caption;
  CString target;
  void Run(CQvHtmlDlg* dialog, LPCSTR address) const;
};

// "name=value" parts of a command parameter (split at "&", then at the first "="); values are
// taken as they stand. hasValue is false for a part without "=".
struct HtmlCommandPart {
  CString name;
  CString value;
  bool hasValue = false;
};
std::vector<HtmlCommandPart> SplitHtmlCommandParameter(const CString& parameter);

#pragma pack(push, 1)
// The head of an express command packet (type 9); n 260-byte text slots and one zero slot follow.
struct ExpressCommandPacket {
  WORD type;
  BYTE serial;
  BYTE reserved[13];
  int count;
};
// A new account of the information service (type 0x0B30).
struct AddAccountPacket {
  WORD type;
  BYTE serial;
  BYTE reserved0[13];
  WORD one;
  BYTE department;
  BYTE reserved1[4];
  char user[16];      // not terminated when full
  char password[16];  // not terminated when full
  BYTE reserved2;
  BYTE limit;
  BYTE overtime;
  BYTE reserved3[4];
  char comment[128];
};
#pragma pack(pop)
static_assert(sizeof(ExpressCommandPacket) == 20);
static_assert(sizeof(AddAccountPacket) == kAddAccountPacketBytes);

// The packets (the serial byte comes from one counter of the process).
std::vector<BYTE> BuildExpressCommandPacket(const CString& parameter);
std::vector<BYTE> BuildAddAccountPacket(const CString& parameter);
// What the add-account form's page script would have refused, checked here (the browser control
// runs no script): the message for the first empty or mismatched field, empty when the form is good.
CString CheckAddAccountForm(const CString& parameter);

// Stores the files of an answer block of `size` bytes in the folder (kind 8 and 9 alike: a name
// the server gives is only a name inside the folder). The paths written, in order.
std::vector<CString> StoreHtmlDialogAnswer(const BYTE* block, size_t size, const CString& folder);

class CQvHtmlDlg : public CTevBaseDialog, public CHtmlCommandHost {
  DECLARE_DYNAMIC(CQvHtmlDlg)
 public:
  explicit CQvHtmlDlg(CWnd* parent);
  ~CQvHtmlDlg() override;

  BOOL OnInitDialog() override;
  CQvHtmlView* CreateView();
  CQvHtmlView* GetView() const { return m_pView; }
  void RunCurrentTab();
  CRect GetPageRect();
  int RunExpressCommand(LPCSTR parameter) override;
  void RunAddUserCommand(LPCSTR parameter) override;
  CTabCtrl& GetTabs() { return m_tabs; }

 protected:
  DECLARE_MESSAGE_MAP()
  void OnSize(UINT nType, int cx, int cy);
  void OnDestroy();
  void OnTabChange(NMHDR*, LRESULT* result);
  LRESULT OnDownloadData(WPARAM wParam, LPARAM lParam);

 private:
  void SendPacket(const std::vector<BYTE>& packet);
  CQvHtmlView* m_pView = nullptr;
  CTabCtrl m_tabs;
};

// Shows the one dialog of the process (created, visible by its template, when there is none).
CQvHtmlDlg* ShowHtmlDialog(int showCommand);
CQvHtmlDlg* GetHtmlDialog();
// The dialog's template and the add-account page, registered with the program's resources.
void RegisterHtmlDialogResources();
