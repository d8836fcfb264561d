// A dialog with the common controls filled as the terminal fills them (a report list, a folder
// tree, a date picker, a hot-key control), for a person to look at and click
// (QV_DISPLAY=sdl shows it in a real window). Not run by the tests.
#include <cstdio>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/ColorDialog.h"
#include "mfc/FileDialog.h"
#include "mfc/FontDialog.h"
#include "win32/ShlObj.h"
#include <cstring>

namespace {

// Positions and sizes are in dialog units. OnInitDialog looks the controls up by the ids 100 to
// 104, so both places must change together. The two labels are not addressed by code and share the
// id -1.
const platform::DialogItem kItems[] = {
    {WC_LISTVIEW, 100, 7, 7, 200, 120, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_TREEVIEW, 101, 214, 7, 120, 120,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 136, 40, 10, SS_LEFT, "日期:"},
    {DATETIMEPICK_CLASS, 102, 48, 134, 120, 14, WS_TABSTOP, ""},
    {WC_STATIC, -1, 176, 136, 40, 10, SS_LEFT, "热键:"},
    {HOTKEY_CLASS, 103, 214, 134, 80, 14, WS_BORDER | WS_TABSTOP, ""},
    {RICHEDIT_CLASS, 104, 7, 152, 216, 40, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, ""},
    {WC_BUTTON, IDOK, 230, 176, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 284, 176, 50, 14, WS_TABSTOP, "取消"},
};

// The template creates the controls empty. OnInitDialog binds three of them to member wrappers and
// fills them, and reaches the date picker and the hot-key control by id with plain messages.
class CDemoDlg : public CDialog {
public:
  CListCtrl m_list;
  CTreeCtrl m_tree;
  CRichEditCtrl m_rich;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Binding comes first: a wrapper has no window until it is attached, and the calls through
    // m_list and m_tree below need one.
    m_list.SubclassDlgItem(100, this);
    m_tree.SubclassDlgItem(101, this);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, "代码", LVCFMT_LEFT, 60);
    m_list.InsertColumn(1, "名称", LVCFMT_LEFT, 90);
    m_list.InsertColumn(2, "最新价", LVCFMT_RIGHT, 60);
    m_list.InsertColumn(3, "涨跌幅", LVCFMT_RIGHT, 70);
    // The name in the last row is far longer than the others, so the 90 wide column has to deal
    // with text that does not fit.
    const char* rows[][4] = {{"600000", "浦发银行", "10.25", "+1.28%"}, {"600004", "白云机场", "14.02", "-0.35%"},
                             {"600006", "东风汽车", "5.61", "+0.18%"},  {"600007", "中国国贸", "19.80", "+2.01%"},
                             {"600008", "首创股份", "3.12", "-1.27%"},  {"000001", "深发展Ａ的一个很长的名字", "11.30", "0.00%"}};
    // InsertItem supplies the text of column 0 only, so the row must exist before SetItemText can
    // fill columns 1 to 3. The bounds 6 and 4 repeat the dimensions of the table above.
    for (int i = 0; i < 6; ++i) {
      m_list.InsertItem(i, rows[i][0]);
      for (int c = 1; c < 4; ++c) m_list.SetItemText(i, c, rows[i][c]);
    }
    m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    HTREEITEM desk = m_tree.InsertItem("桌面");
    HTREEITEM mine = m_tree.InsertItem("我的电脑", desk);
    HTREEITEM c = m_tree.InsertItem("本地磁盘 (C:)", mine);
    m_tree.InsertItem("Program Files", c);
    m_tree.InsertItem("数据", c);
    m_tree.InsertItem("本地磁盘 (D:)", mine);
    m_tree.InsertItem("网上邻居", desk);
    m_tree.InsertItem("回收站", desk);
    // Expanded only once the children are in, because an item without children has nothing to
    // open.
    m_tree.Expand(desk, TVE_EXPAND);
    m_tree.Expand(mine, TVE_EXPAND);
    m_tree.SelectItem(c);
    SendDlgItemMessage(102, DTM_SETFORMAT, 0, (LPARAM) "yyyy年MM月dd日 dddd");
    // The low byte is the virtual key code and the high byte holds the modifier flags.
    SendDlgItemMessage(103, HKM_SETHOTKEY, MAKEWORD(0x7A, HOTKEYF_CONTROL));
    m_rich.SubclassDlgItem(104, this);
    CRichEditCtrl* rich = &m_rich;
    rich->SendMessage(EM_AUTOURLDETECT, TRUE);
    const struct { const char* text; COLORREF colour; } lines[] = {
        {"09:30:00 开盘: 上证指数 3012.45 点\r\n", RGB(0, 0, 0)},
        {"09:31:12 浦发银行 涨停\r\n", RGB(255, 0, 0)},
        {"09:32:40 白云机场 跌 1.2%\r\n", RGB(0, 128, 0)},
        {"详情见 http://www.example.com/news 公告", RGB(0, 0, 0)}};
    for (const auto& l : lines) {
      rich->SendMessage(EM_SETSEL, -1, -1);
      // An end position past the text is clamped, which leaves an empty selection after the last
      // character. The colour set next belongs to that insertion point and the inserted text takes
      // it, so the format must come before EM_REPLACESEL.
      rich->SendMessage(EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
      CHARFORMAT cf{};
      cf.cbSize = sizeof cf;
      // The mask limits the change to the colour; the zeroed fields for size, face and effects are
      // ignored.
      cf.dwMask = CFM_COLOR;
      cf.crTextColor = l.colour;
      rich->SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
      rich->SendMessage(EM_REPLACESEL, 0, (LPARAM)l.text);
    }
    return TRUE;
  }
};

}  // namespace

int main(int argc, char** argv) {
  platform::desktop::SetScreenSize(760, 480);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "controlsdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  // The template names its controls by window class, so the classes must be registered before the
  // dialog is created.
  platform::RegisterControlClasses();
  if (argc > 1 && std::strcmp(argv[1], "color") == 0) {  // the colour dialog alone
    CColorDialog colors(RGB(255, 0, 0), CC_FULLOPEN);
    INT_PTR r = colors.DoModal();
    // A COLORREF keeps red in its low byte, so the starting colour, pure red, prints as 0000ff.
    std::printf("result=%d colour=%06lx\n", (int)r, (unsigned long)colors.GetColor());
    platform::desktop::StopSdl();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "font") == 0) {  // the font dialog
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "宋体");
    // A negative height asks for the character height without internal leading, here 16 pixels.
    lf.lfHeight = -16;
    CFontDialog fonts(&lf);
    INT_PTR r = fonts.DoModal();
    std::printf("result=%d size=%d\n", (int)r, fonts.GetSize());
    platform::desktop::StopSdl();
    return 0;
  }
  if (argc > 1 && (std::strcmp(argv[1], "open") == 0 || std::strcmp(argv[1], "save") == 0)) {  // the file dialogs
    if (argc > 2) SetCurrentDirectory(argv[2]);
    CFileDialog files(std::strcmp(argv[1], "open") == 0, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||");
    INT_PTR r = files.DoModal();
    std::printf("result=%d path=%s\n", (int)r, (const char*)files.GetPathName());
    platform::desktop::StopSdl();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "folder") == 0) {  // the folder browser, opened at a path
    BROWSEINFO bi{};
    bi.lpszTitle = "请选择数据的保存目录:";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    // The lambda captures nothing, so it converts to a plain function pointer and the start path
    // travels through lParam. The selection can only be set once the dialog reports itself
    // initialised; TRUE says that the value is a path string and not an item list.
    bi.lpfn = [](HWND dlg, UINT msg, LPARAM, LPARAM start) -> int {
      if (msg == BFFM_INITIALIZED && start) SendMessage(dlg, BFFM_SETSELECTION, TRUE, start);
      return 0;
    };
    bi.lParam = argc > 2 ? (LPARAM)argv[2] : 0;
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    // Zeroed so that a cancelled dialog, which returns no item list, prints an empty path.
    char path[MAX_PATH] = {};
    if (chosen) SHGetPathFromIDList(chosen, path);
    CoTaskMemFree(chosen);
    std::printf("result=%s\n", path);
    platform::desktop::StopSdl();
    return 0;
  }
  platform::DialogTemplate dialog{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                                  0, 0, 342, 198, "通用控件", kItems, (int)(sizeof kItems / sizeof kItems[0]), "宋体", 9};
  CDemoDlg dlg;
  // The template is a local of main and stays alive until DoModal has returned.
  dlg.InitModalIndirect(&dialog);
  INT_PTR result = dlg.DoModal();
  std::printf("result=%d\n", (int)result);
  platform::desktop::StopSdl();
  return 0;
}
