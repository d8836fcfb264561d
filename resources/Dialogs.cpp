// The program's dialog templates, in dialog units. Where the windows that use them move or size
// their controls at run time, the places here are only where they start.
#include <string>

#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "win32/Resources.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// Class names and styles of the common controls, as the resource compiler writes them.
constexpr const char* kListView = "SysListView32";
constexpr const char* kTreeView = "SysTreeView32";
constexpr const char* kDatePicker = "SysDateTimePick32";
constexpr const char* kHotKey = "msctls_hotkey32";
constexpr const char* kRichEdit = "RichEdit20A";
constexpr DWORD kListReport = 0x0001, kListSingleSel = 0x0004, kListShowSelAlways = 0x0008;
constexpr DWORD kTreeButtons = 0x0001, kTreeLines = 0x0002, kTreeLinesAtRoot = 0x0004, kTreeShowSelAlways = 0x0020;

constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr DWORD kPage = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kNumber = kEdit | ES_NUMBER;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr const char* kSong = "宋体";

// Screen capture: the window covers the screen; the edits and the prompt follow the selection.
const DialogItem kCatchScreen[] = {
    {WC_EDIT, IDC_CAPTURE_TITLE, 7, 7, 120, 12, kEdit, ""},
    {WC_EDIT, IDC_CAPTURE_TIP, 51, 22, 117, 74, ES_MULTILINE | ES_READONLY | WS_BORDER, ""},
    {WC_EDIT, IDC_CAPTURE_SOURCE, 7, 102, 120, 12, kEdit, ""},
    {WC_STATIC, IDC_CAPTURE_PROMPT, 7, 120, 120, 10, SS_LEFT, "请输入图片标题和来源,按确定保存"},
    {WC_BUTTON, IDC_CAPTURE_OK, 130, 118, 50, 14, BS_DEFPUSHBUTTON | kTab, "确定"},
};

// Basic options: every control is bound to an option item by its id.
const DialogItem kSystemSet[] = {
    {WC_BUTTON, -1, 7, 7, 125, 30, BS_GROUPBOX, "自动换页"},
    {WC_STATIC, -1, 14, 20, 60, 8, SS_LEFT, "自动换页(秒):"},
    {WC_EDIT, 26165, 78, 18, 46, 12, kNumber, ""},
    {WC_BUTTON, -1, 137, 7, 125, 30, BS_GROUPBOX, "多图(行*列)"},
    {WC_STATIC, -1, 144, 20, 40, 8, SS_LEFT, "多图组合:"},
    {WC_COMBOBOX, 26187, 188, 18, 66, 100, kDropList, nullptr},
    {WC_BUTTON, -1, 7, 42, 255, 30, BS_GROUPBOX, "智能提示框"},
    {WC_STATIC, -1, 14, 55, 72, 8, SS_LEFT, "文本显示最大行数:"},
    {WC_EDIT, 26175, 88, 53, 36, 12, kNumber, ""},
    {WC_STATIC, -1, 137, 55, 80, 8, SS_LEFT, "自动显示等待(毫秒):"},
    {WC_EDIT, 26176, 218, 53, 36, 12, kNumber, ""},
    {WC_BUTTON, -1, 7, 77, 255, 30, BS_GROUPBOX, "快速隐藏"},
    {WC_STATIC, -1, 14, 90, 40, 8, SS_LEFT, "激活热键："},
    {kHotKey, 26228, 56, 88, 80, 12, WS_BORDER | kTab, ""},
    {WC_BUTTON, 26213, 144, 89, 110, 10, BS_AUTOCHECKBOX | kTab, "隐藏时候显示提示"},
    {WC_BUTTON, -1, 7, 112, 255, 86, BS_GROUPBOX, "表格"},
    {WC_STATIC, -1, 14, 125, 72, 8, SS_LEFT, "报表分析报表:"},
    {WC_COMBOBOX, 26189, 90, 123, 160, 100, kDropList, nullptr},
    {WC_STATIC, -1, 14, 143, 72, 8, SS_LEFT, "报价分析报表:"},
    {WC_COMBOBOX, 26188, 90, 141, 160, 100, kDropList, nullptr},
    {WC_STATIC, -1, 14, 161, 72, 8, SS_LEFT, "明细表报表:"},
    {WC_COMBOBOX, 26190, 90, 159, 160, 100, kDropList, nullptr},
    {WC_STATIC, -1, 14, 179, 72, 8, SS_LEFT, "窗口风格使用:"},
    {WC_COMBOBOX, 26194, 90, 177, 160, 100, kDropList, nullptr},
};

// Memo book browser: the subject edit and the content frame are stand-ins that the window
// hides and covers with its own editors.
const DialogItem kMemoBrowse[] = {
    {kListView, IDC_MEMO_LIST, 7, 7, 120, 200, kListReport | kListSingleSel | kListShowSelAlways | WS_BORDER | kTab, ""},
    {WC_COMBOBOX, IDC_MEMO_BOOKS, 134, 7, 120, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, nullptr},
    {WC_BUTTON, IDC_MEMO_AUTOSAVE, 262, 8, 90, 10, BS_AUTOCHECKBOX | kTab, "自动保存(&U)"},
    {WC_STATIC, IDC_MEMO_TIME_LABEL, 134, 25, 24, 8, SS_LEFT, "时间:"},
    {kDatePicker, IDC_MEMO_DATE, 160, 23, 110, 14, kTab, ""},
    {WC_EDIT, IDC_MEMO_SUBJECT, 134, 41, 219, 14, kEdit, ""},
    {WC_STATIC, IDC_MEMO_CONTENT, 134, 59, 219, 148, SS_ETCHEDFRAME, ""},
    {WC_BUTTON, IDC_MEMO_PREVIOUS, 7, 212, 20, 14, kTab, "前"},
    {WC_BUTTON, IDC_MEMO_NEXT, 30, 212, 20, 14, kTab, "后"},
    {WC_BUTTON, IDC_MEMO_MORE, 55, 212, 72, 14, kTab, "更多记录(&H)"},
    {WC_BUTTON, IDC_MEMO_NEW, 134, 212, 50, 14, kTab, "新建(&N)"},
    {WC_BUTTON, IDC_MEMO_SAVE, 188, 212, 50, 14, kTab, "保存(&S)"},
    {WC_BUTTON, IDC_MEMO_DELETE, 242, 212, 50, 14, kTab, "删除(&D)"},
    {WC_BUTTON, IDCANCEL, 303, 212, 50, 14, kTab, "关闭(&C)"},
};

// Line style: both combos draw their items as samples of a pen.
const DialogItem kSetLineStyle[] = {
    {WC_STATIC, -1, 10, 12, 24, 8, SS_LEFT, "风格:"},
    {WC_COMBOBOX, IDC_LINE_STYLE, 38, 10, 100, 80, kDropList | CBS_OWNERDRAWFIXED, nullptr},
    {WC_STATIC, -1, 10, 30, 24, 8, SS_LEFT, "宽度:"},
    {WC_COMBOBOX, IDC_LINE_WIDTH, 38, 28, 100, 80, kDropList | CBS_OWNERDRAWFIXED, nullptr},
    {WC_BUTTON, IDOK, 24, 48, 50, 14, BS_DEFPUSHBUTTON | kTab, "确定"},
    {WC_BUTTON, IDCANCEL, 80, 48, 50, 14, kTab, "取消"},
};

// Print preview bar: the framework's preview commands, then the margins and the title.
const DialogItem kPreviewBar[] = {
    {WC_BUTTON, 0xE304, 4, 8, 32, 14, kTab, "打印"},
    {WC_BUTTON, 0xE302, 38, 8, 32, 14, kTab, "下一页"},
    {WC_BUTTON, 0xE303, 72, 8, 32, 14, kTab, "前一页"},
    {WC_BUTTON, 0xE305, 106, 8, 32, 14, kTab, "放大"},
    {WC_BUTTON, 0xE306, 140, 8, 32, 14, kTab, "缩小"},
    {WC_BUTTON, 0xE300, 174, 8, 32, 14, kTab, "关闭"},
    {WC_STATIC, -1, 212, 4, 30, 8, SS_LEFT, "左边距:"},
    {WC_EDIT, IDC_PRINT_LEFT, 242, 2, 28, 12, kNumber, ""},
    {WC_STATIC, -1, 276, 4, 30, 8, SS_LEFT, "上边距:"},
    {WC_EDIT, IDC_PRINT_TOP, 306, 2, 28, 12, kNumber, ""},
    {WC_STATIC, -1, 212, 18, 30, 8, SS_LEFT, "右边距:"},
    {WC_EDIT, IDC_PRINT_RIGHT, 242, 16, 28, 12, kNumber, ""},
    {WC_STATIC, -1, 276, 18, 30, 8, SS_LEFT, "下边距:"},
    {WC_EDIT, IDC_PRINT_BOTTOM, 306, 16, 28, 12, kNumber, ""},
    {WC_STATIC, -1, 340, 4, 80, 8, SS_LEFT, "我自己输入打印标题:"},
    {WC_EDIT, IDC_PRINT_TITLE, 340, 16, 146, 12, kEdit, ""},
};

// About: product, notice and the versions of the program's modules.
const DialogItem kVerInfo[] = {
    {WC_STATIC, -1, 10, 10, 20, 20, SS_ICON, "#10111"},  // the program icon
    {WC_STATIC, IDC_VERINFO_PRODUCT, 40, 10, 230, 10, SS_LEFT, ""},
    {WC_STATIC, IDC_VERINFO_NOTICE, 40, 24, 230, 20, SS_LEFT, ""},
    {WC_STATIC, IDC_VERINFO_HEADING, 10, 50, 100, 8, SS_LEFT, ""},
    {kListView, IDC_VERINFO_LIST, 10, 62, 260, 90, kListReport | kListSingleSel | WS_BORDER | kTab, ""},
    {WC_STATIC, IDC_VERINFO_EMAIL, 10, 158, 200, 10, SS_LEFT | SS_NOTIFY, ""},
    {WC_STATIC, IDC_VERINFO_WEB, 10, 172, 200, 10, SS_LEFT | SS_NOTIFY, ""},
    {WC_BUTTON, IDOK, 220, 178, 50, 14, BS_DEFPUSHBUTTON | kTab, "关闭"},
};

// Notice pop-up: the notice read-only in a rich text box that wraps it at its width, saved as
// text or closed.
const DialogItem kPrompt[] = {
    {kRichEdit, IDC_PROMPT_TEXT, 0, 0, 223, 151, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, ""},
    {WC_BUTTON, IDC_PROMPT_SAVE, 117, 154, 50, 14, kTab, "另存为..."},
    {WC_BUTTON, IDOK, 170, 154, 50, 14, BS_DEFPUSHBUTTON | kTab, "关闭"},
};

// Folder chooser: a shell folder tree and the path chosen in it.
const DialogItem kFolderHook[] = {
    {kTreeView, IDC_FOLDER_TREE, 7, 7, 186, 120,
     kTreeButtons | kTreeLines | kTreeLinesAtRoot | kTreeShowSelAlways | WS_BORDER | kTab, ""},
    {WC_EDIT, IDC_FOLDER_PATH, 7, 132, 186, 14, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, ""},
    {WC_BUTTON, IDOK, 86, 152, 50, 14, BS_DEFPUSHBUTTON | kTab, "确定"},
    {WC_BUTTON, IDCANCEL, 143, 152, 50, 14, kTab, "取消"},
};

template <size_t N>
constexpr int Count(const DialogItem (&)[N]) { return (int)N; }

const DialogTemplate kTemplates[] = {
    {IDD_CATCH_SCREEN, WS_POPUP | DS_SETFONT, 0, 0, 186, 136, "", kCatchScreen, Count(kCatchScreen), kSong, 9},
    {IDD_SYSTEM_SET, kPage, 0, 0, 269, 205, "基本参数设置", kSystemSet, Count(kSystemSet), kSong, 9},
    {IDD_FLOAT_WND, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 96, 128, "实时解盘", nullptr,
     0, kSong, 9},
    {IDD_VERINFO_PICTURE, WS_POPUP | WS_BORDER | DS_SETFONT, 0, 0, 320, 200, "", nullptr, 0, kSong, 9},
    {IDD_MEMO_BROWSE, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 360, 232, "备忘录浏览器",
     kMemoBrowse, Count(kMemoBrowse), kSong, 9},
    {IDD_SET_LINE_STYLE, kModal | DS_CENTER, 0, 0, 150, 68, "设置线条风格", kSetLineStyle, Count(kSetLineStyle), kSong, 9},
    {IDD_PREVIEW_BAR, WS_CHILD | DS_SETFONT, 0, 0, 490, 30, "", kPreviewBar, Count(kPreviewBar), kSong, 9},
    {IDD_VERINFO, kModal, 0, 0, 280, 198, "关于...", kVerInfo, Count(kVerInfo), kSong, 9},
    {IDD_PROMPT, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 224, 171, "提示：", kPrompt, Count(kPrompt), kSong, 9},
    {IDD_FOLDER_HOOK, kModal, 0, 0, 200, 172, "选择目录", kFolderHook, Count(kFolderHook), kSong, 9},
};

// Initial lists of combo boxes, as the resource compiler lays them out: per entry the control
// id, the message in its 16-bit numbering, the length with the terminator, the text.
struct InitEntry {
  WORD control;
  const char* text;
};
constexpr WORD kInitComboAdd = 0x0403;

const InitEntry kSystemSetInit[] = {
    {26187, "1*2"}, {26187, "1*3"}, {26187, "1*4"}, {26187, "2*1"}, {26187, "2*2"},
    {26187, "3*1"}, {26187, "3*2"}, {26187, "3*3"}, {26187, "3*4"}, {26187, "4*1"},
    {26187, "4*2"}, {26187, "4*3"}, {26187, "4*4"},
    {26188, "1,横向表格线"}, {26188, "2,纵向表格线"}, {26188, "3,纵横表格线"}, {26188, "4,无表格线"},
    {26189, "1,横向表格线"}, {26189, "2,纵向表格线"}, {26189, "3,纵横表格线"}, {26189, "4,无表格线"},
    {26190, "1,横向表格线"}, {26190, "2,纵向表格线"}, {26190, "3,纵横表格线"}, {26190, "4,无表格线"},
    {26194, "1,单窗口风格"}, {26194, "2,多窗口风格"},
};

std::string PackDialogInit(const InitEntry* entries, size_t count) {
  std::string out;
  auto put = [&out](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  };
  for (size_t i = 0; i < count; ++i) {
    const std::string text = entries[i].text;
    put(entries[i].control, 2);
    put(kInitComboAdd, 2);
    put((unsigned)text.size() + 1, 4);
    out += text;
    out += '\0';
  }
  put(0, 2);
  return out;
}

}  // namespace

namespace resources {

void RegisterProgramResources() {
  platform::RegisterDialogTemplates(kTemplates);
  static const std::string systemSetInit = PackDialogInit(kSystemSetInit, std::size(kSystemSetInit));
  platform::RegisterResource(nullptr, RT_DLGINIT, MAKEINTRESOURCE(IDD_SYSTEM_SET), systemSetInit.data(),
                             systemSetInit.size());
}

const platform::DialogTemplate* ProgramDialogTemplates(size_t* count) {
  *count = std::size(kTemplates);
  return kTemplates;
}

}  // namespace resources
