// A base dialog of the control kit for a person to try (QV_DISPLAY=sdl shows it in a real window):
// skinned push buttons, a sheet-tab strip whose clicked tab rises, a data tip pinned beside a
// button or shown when the mouse rests on "确定", the program's message box, a headered stock list
// and the chat window (pause and resume with the buttons below it).
#include <cstdio>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "mfc/Afx.h"
#include "uikit/ChatRichEd.h"
#include "uikit/HeaderedListCtrl.h"
#include "uikit/QvDataTip.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevMessageBox.h"
#include "uikit/TevTabCtrl.h"

namespace {

// Runs one modal dialog from a template held in memory: main registers kTemplates, and DoModal
// then builds the window for IDD_DEMO. Three static items in the template only mark places;
// OnInitDialog reads their rectangles, hides them and creates the tab strip, list and chat window
// there with ids 100 higher. Clicks arrive in OnCommand, which handles the demo's own buttons and
// leaves the rest to the base class. The control objects are members of the dialog, so they last
// as long as its window.
enum { IDD_DEMO = 7901, IDC_TABS = 1001, IDC_TIP = 1002, IDC_ASK = 1003, IDC_NOTE = 1004, IDC_SHOW = 1005, IDC_LIST = 1006, IDC_CHAT = 1007, IDC_PAUSE = 1008, IDC_RESUME = 1009 };

// IDC_TABS, IDC_LIST and IDC_CHAT are placeholders. Their rectangles are measured from the created
// windows, so moving a row here moves the real control too.
const platform::DialogItem kItems[] = {
    {WC_STATIC, IDC_NOTE, 7, 7, 226, 24, SS_LEFT, "点击下方的标签页、按钮；鼠标停在“确定”上会显示提示。"},
    {WC_STATIC, IDC_TABS, 7, 34, 226, 13, SS_LEFT, ""},
    {WC_BUTTON, IDC_SHOW, 7, 54, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "显示成交明细"},
    {WC_BUTTON, IDC_TIP, 7, 72, 60, 14, WS_TABSTOP, "数据提示"},
    {WC_BUTTON, IDC_ASK, 72, 72, 60, 14, WS_TABSTOP, "询问..."},
    {WC_STATIC, IDC_LIST, 7, 92, 110, 90, SS_LEFT, ""},
    {WC_STATIC, IDC_CHAT, 123, 92, 110, 72, SS_LEFT, ""},
    {WC_BUTTON, IDC_PAUSE, 123, 168, 40, 14, WS_TABSTOP, "暂停"},
    {WC_BUTTON, IDC_RESUME, 168, 168, 40, 14, WS_TABSTOP, "继续"},
    {WC_BUTTON, IDOK, 128, 190, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 183, 190, 50, 14, WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kTemplates[] = {
    {IDD_DEMO, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
     0, 0, 240, 211, "控件演示", kItems, (int)std::size(kItems), "宋体", 9, WS_EX_CONTEXTHELP},
};

// Sheet tabs in the system's report colours; the chosen tab is the raised one.
class CDemoTabs : public CTevDrawTabCtrl {
public:
  // These are members because the getters below return their addresses, which must stay valid
  // after the call.
  COLORREF text = RGB(192, 192, 192), tab = RGB(0, 0, 0), back = RGB(0, 0, 0), selText = RGB(255, 255, 0),
           selTab = RGB(0, 0, 128), sixth = 0;
  COLORREF* GetTextColor() override { return &text; }
  COLORREF* GetTabColor() override { return &tab; }
  COLORREF* GetBackColor() override { return &back; }
  COLORREF* GetSelTextColor() override { return &selText; }
  COLORREF* GetSelTabColor() override { return &selTab; }
  COLORREF* GetColor6() override { return &sixth; }
  // The pen is made inside the caller's CPen, whose destructor deletes it.
  void GetPen(CPen& pen) override { pen.CreatePen(PS_SOLID, 1, RGB(192, 0, 0)); }
  // Sets the pressed state on one tab and clears it on the others, so at most one is raised:
  // Raise(2) sets tab 2 and clears 0, 1, 3 and 4. An index that matches no tab, such as -1, lowers
  // them all.
  void Raise(int index) {
    for (int i = 0; i < GetItemCount(); ++i) SetItemState(i, TCIS_BUTTONPRESSED, i == index ? TCIS_BUTTONPRESSED : 0);
    Invalidate();
  }
  LRESULT OnSelChange(NMHDR*) override {
    Raise(GetCurSel());
    return 0;
  }
};

class CDemoDlg : public CTevBaseDialog {
public:
  CDemoDlg() : CTevBaseDialog(IDD_DEMO) {}
  CDemoTabs m_tabs;
  CHeaderedListCtrl m_list;
  CChatRichEd m_chat;
  int m_nLine = 0;

  // Returns the placeholder's rectangle in the dialog's client coordinates, as a child's Create
  // expects, and hides the placeholder as a side effect. The id must exist in the template, since
  // the pointer from GetDlgItem is used unchecked.
  CRect PlaceOf(int id) {
    CRect rc;
    GetDlgItem(id)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    GetDlgItem(id)->ShowWindow(SW_HIDE);
    return rc;
  }

  BOOL OnInitDialog() override {
    CTevBaseDialog::OnInitDialog();
    CRect rc;
    GetDlgItem(IDC_TABS)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    GetDlgItem(IDC_TABS)->ShowWindow(SW_HIDE);
    // The hidden placeholder keeps id 1001, so the strip takes 1101 and GetDlgItem can tell them
    // apart.
    m_tabs.Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, rc, this, IDC_TABS + 100);
    m_tabs.SetFont(GetFont());
    const char* names[] = {"沪深A股", "上证指数", "深证成指", "中小板", "自选股"};
    for (int i = 0; i < 5; ++i) m_tabs.InsertItem(i, names[i]);
    m_tabs.SetCurSel(0);
    // Selecting a tab from code sends no change notification, so OnSelChange does not run and the
    // first tab must be raised here.
    m_tabs.Raise(0);

    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, PlaceOf(IDC_LIST), this, IDC_LIST + 100);
    m_list.AttachHeader(this);
    m_list.SetFont(GetFont());
    m_list.InsertColumn(0, "代码", LVCFMT_LEFT, 52);
    m_list.InsertColumn(1, "名称", LVCFMT_LEFT, 60);
    m_list.InsertColumn(2, "溢价", LVCFMT_RIGHT, 50);
    const char* rows[][3] = {{"601398", "工商银行", "12.5%"}, {"600028", "中国石化", "48.1%"}, {"601318", "中国平安", "-3.2%"}};
    for (int i = 0; i < 3; ++i) {
      // The row has to exist before SetItemText can fill its columns 1 and 2.
      m_list.InsertItem(i, rows[i][0]);
      m_list.SetItemText(i, 1, rows[i][1]);
      m_list.SetItemText(i, 2, rows[i][2]);
    }

    m_chat.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, PlaceOf(IDC_CHAT), this,
                  IDC_CHAT + 100);
    m_chat.AddLine("系统消息：欢迎使用行情终端\r\n");
    m_chat.AddLine("600000 浦发银行 涨停\r\n");
    // The tip text of the OK button, under this dialog's key, as a user would have written it.
    CString key;
    // SendMessage returns only after the handler has run, so passing the address of a local is
    // fine and the key can be used on the next line. The entry name "1" is the value of IDOK.
    SendMessage(g_nMsgOpenDataTip, 0, (LPARAM)&key);
    ::WritePrivateProfileString(key, "1", "保存设置并关闭窗口", GetSpecialPath(SF_SETTING) + "DialogTip.cfg");
    return TRUE;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    switch (LOWORD(wParam)) {
      case IDC_TIP: {
        CRect rc;
        GetDlgItem(IDC_TIP)->GetWindowRect(&rc);
        // The rectangle stays in screen coordinates; the tip starts at the button's left edge, 4
        // pixels below its bottom.
        ShowDialogTip(rc.left, rc.bottom + 4, "成交明细",
                      "最新价 12.35  涨幅 +2.15%\r\n成交量 18.6万手\r\n点击锁定按钮可固定提示", TIP_AT_POINT | TIP_PINNED,
                      this, 0);
        return TRUE;
      }
      case IDC_PAUSE:
        m_chat.Pause();
        m_chat.AddLine("暂停期间的消息\r\n");
        return TRUE;
      case IDC_RESUME:
        m_chat.Resume();
        return TRUE;
      case IDC_ASK: {
        int r = TevMessageBox(m_hWnd, "确实要删除选中的自选股吗？", "提示",
                              MB_YESNO | MB_ICONQUESTION | TMB_CHECK_ASK, 0, FALSE, "删除自选股");
        std::printf("ask=%#x\n", r);
        std::fflush(stdout);
        return TRUE;
      }
    }
    // OK and Cancel are among the commands passed on; without this call they would not close the
    // dialog.
    return CTevBaseDialog::OnCommand(wParam, lParam);
  }
};

}  // namespace

int main() {
  platform::desktop::SetScreenSize(640, 480);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "uikitdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  platform::RegisterDialogTemplates(kTemplates);
  CDemoDlg dlg;
  INT_PTR result = dlg.DoModal();
  std::printf("result=%d\n", (int)result);
  // Done after the dialog has ended but before the display stops, as a pinned tip may still be
  // held.
  ReleaseDataTip();
  platform::desktop::StopSdl();
  return 0;
}
