/*
 * Describes settings pages as static tables of controls and hands them to the platform layer, so
 * that a page can be created from its resource id. Item arrays hold class, id, place, style and
 * text of the controls; one table joins them to page ids, captions and the font.
 * RegisterSettingsTemplates has to run before a page with one of these ids is created.
 */
#include "settings/SettingsTemplates.h"

#include "settings/SystemSetProSheet.h"
#include "win32/Dialogs.h"

namespace settings_templates_detail {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr const char* kListView = "SysListView32";
// A page lives inside the sheet, hence WS_CHILD, and its template caption becomes the text of its
// tab. DS_SETFONT makes the template's font name and size count.
constexpr DWORD kPage = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// ES_NUMBER refuses typed characters other than digits but sets no range, so limits have to be
// checked when the page is stored.
constexpr DWORD kNumber = kEdit | ES_NUMBER;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Owner-drawn without LBS_HASSTRINGS: the list box keeps one data value per item and no text.
// kDragList below has that flag, so there the strings can be read back from the control.
constexpr DWORD kSettingsList =
    WS_VSCROLL | WS_TABSTOP | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NOTIFY;
constexpr DWORD kDragList = WS_VSCROLL | WS_TABSTOP | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                            LBS_HASSTRINGS | LBS_NOTIFY;
constexpr const char* kSong = "宋体";

// The ids here are option keys, and CSystemSetPage tells a control's kind from the range its id
// falls in: 26165 to 26185 for edits, 26207 to 26227 for check boxes. So 26170 is handled as an
// edit and 26211 as a check box, and a new control needs an id from the range of its kind. Labels
// and group boxes take -1 because no code looks them up.
const DialogItem kAdvanced[] = {
    {WC_BUTTON, -1, 7, 7, 255, 44, BS_GROUPBOX, "多周期K线"},
    {WC_STATIC, -1, 16, 21, 110, 8, SS_LEFT, "多日线(天):"},
    {WC_EDIT, 26170, 130, 19, 50, 12, kNumber, ""},
    {WC_STATIC, -1, 16, 35, 110, 8, SS_LEFT, "多分钟线(分钟,5的倍数):"},
    {WC_EDIT, 26172, 130, 33, 50, 12, kNumber, ""},
    {WC_BUTTON, -1, 7, 56, 255, 86, BS_GROUPBOX, "其他"},
    {WC_BUTTON, 26211, 16, 70, 236, 10, kCheck, "关闭系统时候显示提示"},
    {WC_BUTTON, 26209, 16, 84, 236, 10, kCheck, "自动从本地盘读取数据"},
    {WC_BUTTON, 26212, 16, 98, 236, 10, kCheck, "系统登录连接后自动更新:系统板块/除权数据/财务数据"},
    {WC_BUTTON, 26215, 16, 112, 236, 10, kCheck, "多分时组图中，不使用多图组合"},
    {WC_BUTTON, 26214, 16, 126, 236, 10, kCheck, "状态栏使用Windows标准风格"},
    {WC_BUTTON, -1, 7, 147, 125, 44, BS_GROUPBOX, "区域分析"},
    {WC_STATIC, -1, 14, 160, 110, 8, SS_LEFT, "主力大单成交门限值"},
    {WC_EDIT, 26177, 14, 173, 60, 12, kNumber, ""},
    {WC_STATIC, -1, 78, 175, 12, 8, SS_LEFT, "手"},
    {WC_BUTTON, -1, 137, 147, 125, 44, BS_GROUPBOX, "自动获取最快站点"},
    {WC_STATIC, -1, 144, 160, 110, 8, SS_LEFT, "单服务器测试时间"},
    {WC_EDIT, 26178, 144, 173, 60, 12, kNumber, ""},
    {WC_STATIC, -1, 208, 175, 12, 8, SS_LEFT, "秒"},
};

// Serves both the colour and the font page. The combo box height of 120 includes the opened list;
// closed, the box is one line high.
const DialogItem kColourPage[] = {
    {WC_STATIC, -1, 7, 9, 36, 8, SS_LEFT, "选择方案"},
    {WC_COMBOBOX, IDC_TEMPLATE_COMBO, 45, 7, 100, 120, kDropList, nullptr},
    {WC_BUTTON, IDC_TEMPLATE_SAVE, 151, 6, 54, 14, kTab, "保存方案(&S)"},
    {WC_BUTTON, IDC_TEMPLATE_DELETE, 208, 6, 54, 14, kTab, "删除方案(&D)"},
    {WC_LISTBOX, IDC_SETTINGS_LIST, 7, 25, 255, 155, kSettingsList, ""},
    {WC_BUTTON, IDC_TEMPLATE_SAVE_AS, 151, 185, 54, 14, kTab, "另存为(&A)..."},
    {WC_BUTTON, IDC_TEMPLATE_DEFAULTS, 208, 185, 54, 14, kTab, "恢复缺省(&R)"},
    {WC_STATIC, IDC_TEMPLATE_NOTE, 7, 188, 140, 8, SS_LEFT, ""},
};

const DialogItem kExternalPage[] = {
    {WC_STATIC, -1, 7, 7, 60, 8, SS_LEFT, "菜单文本:"},
    {WC_LISTBOX, IDC_EXTERNAL_LIST, 7, 18, 190, 88, WS_VSCROLL | WS_BORDER | kTab | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ""},
    {WC_BUTTON, IDC_EXTERNAL_ADD, 205, 18, 57, 14, kTab, "添加(&A)"},
    {WC_BUTTON, IDC_EXTERNAL_DELETE, 205, 36, 57, 14, kTab, "删除(&R)"},
    {WC_BUTTON, IDC_EXTERNAL_UP, 205, 54, 57, 14, kTab, "上移(&U)"},
    {WC_BUTTON, IDC_EXTERNAL_DOWN, 205, 72, 57, 14, kTab, "下移(&D)"},
    {WC_STATIC, -1, 7, 116, 44, 8, SS_LEFT, "标题："},
    {WC_EDIT, IDC_EXTERNAL_TITLE, 52, 114, 210, 12, kEdit, ""},
    {WC_STATIC, -1, 7, 132, 44, 8, SS_LEFT, "命令行："},
    {WC_EDIT, IDC_EXTERNAL_COMMAND, 52, 130, 150, 12, kEdit, ""},
    {WC_BUTTON, IDC_EXTERNAL_BROWSE, 205, 129, 57, 14, kTab, "浏览(&B)"},
    {WC_STATIC, -1, 7, 148, 44, 8, SS_LEFT, "起始位置："},
    {WC_EDIT, IDC_EXTERNAL_FOLDER, 52, 146, 210, 12, kEdit, ""},
    {WC_STATIC, -1, 7, 164, 44, 8, SS_LEFT, "参数："},
    {WC_EDIT, IDC_EXTERNAL_PARAMETERS, 52, 162, 210, 12, kEdit, ""},
    {WC_STATIC, -1, 7, 180, 44, 8, SS_LEFT, "标识："},
    {WC_EDIT, IDC_EXTERNAL_IDENTIFIER, 52, 178, 210, 12, kEdit, ""},
};

const DialogItem kIndicatorsPage[] = {
    {WC_STATIC, -1, 7, 7, 100, 8, SS_LEFT, "所有指标："},
    {WC_LISTBOX, IDC_INDICATORS_ALL, 7, 18, 112, 180, kDragList, ""},
    {WC_BUTTON, IDC_INDICATORS_ADD, 123, 40, 56, 14, kTab, "添加(&A) ->"},
    {WC_BUTTON, IDC_INDICATORS_ADD_ALL, 123, 58, 56, 14, kTab, "全部添加(&B)->"},
    {WC_BUTTON, IDC_INDICATORS_REMOVE, 123, 90, 56, 14, kTab, "<- 删除(&R)"},
    {WC_BUTTON, IDC_INDICATORS_REMOVE_ALL, 123, 108, 56, 14, kTab, "<- 全部删除(&S)"},
    {WC_BUTTON, IDC_INDICATORS_UP, 123, 150, 56, 14, kTab, "上移(&U)"},
    {WC_BUTTON, IDC_INDICATORS_DOWN, 123, 168, 56, 14, kTab, "下移(&D)"},
    {WC_STATIC, -1, 183, 7, 79, 8, SS_LEFT, "所选择的指标："},
    {WC_LISTBOX, IDC_INDICATORS_CHOSEN, 183, 18, 79, 180, kDragList, ""},
};

const DialogItem kKeyboardPage[] = {
    {WC_STATIC, -1, 7, 9, 50, 8, SS_LEFT, "当前使用的："},
    {WC_COMBOBOX, IDC_KEYBOARD_TEMPLATES, 58, 7, 78, 120, kDropList, nullptr},
    {WC_BUTTON, IDC_KEYBOARD_SAVE, 140, 6, 36, 14, kTab, "保存(&S)"},
    {WC_BUTTON, IDC_KEYBOARD_DELETE, 179, 6, 36, 14, kTab, "删除(&D)"},
    {WC_BUTTON, IDC_KEYBOARD_SAVE_AS, 218, 6, 44, 14, kTab, "另存为(&V)..."},
    {WC_STATIC, IDC_KEYBOARD_LIST_LABEL, 7, 26, 60, 8, SS_LEFT, "键列表："},
    {kListView, IDC_KEYBOARD_LIST, 7, 37, 255, 142, 0x0001 | 0x0004 | 0x0008 | WS_BORDER | kTab, ""},
    {WC_BUTTON, IDC_KEYBOARD_EDIT, 212, 184, 50, 14, kTab, "设置..."},
};

// Takes the array by reference, so N comes from its type and passing a pointer does not compile.
template <size_t N>
constexpr int Count(const DialogItem (&)[N]) { return (int)N; }

// All pages are 269 wide, which leaves a margin of 7 on both sides of the 255 units the content
// spans. The rows point to the arrays above, which live as long as the program.
const DialogTemplate kTemplates[] = {
    {IDD_SETTINGS_ADVANCED, kPage, 0, 0, 269, 205, "高级参数设置", kAdvanced, Count(kAdvanced), kSong, 9},
    {IDD_SETTINGS_COLORS, kPage, 0, 0, 269, 205, "色彩设置", kColourPage, Count(kColourPage), kSong, 9},
    {IDD_SETTINGS_FONTS, kPage, 0, 0, 269, 205, "字体设置", kColourPage, Count(kColourPage), kSong, 9},
    {IDD_SETTINGS_EXTERNAL, kPage, 0, 0, 269, 205, "外部程序", kExternalPage, Count(kExternalPage), kSong, 9},
    {IDD_SETTINGS_COMMON_INDICATORS, kPage, 0, 0, 269, 205, "定义常用指标", kIndicatorsPage, Count(kIndicatorsPage),
     kSong, 9},
    {IDD_SETTINGS_KEYBOARD, kPage, 0, 0, 269, 205, "自定义键盘", kKeyboardPage, Count(kKeyboardPage), kSong, 9},
};

}  // namespace settings_templates_detail

void RegisterSettingsTemplates() {
  // The static is initialised on the first call alone, and the comma expression makes the
  // registration part of that, so the sheet and its pages can all call this without registering
  // twice.
  static const bool registered = (platform::RegisterDialogTemplates(settings_templates_detail::kTemplates), true);
  (void)registered;
}
