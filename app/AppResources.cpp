#include "app/AppResources.h"

#include "app/MainFrm.h"
#include <vector>

#include "resources/Resource.h"
#include "uikit/UikitBitmaps.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"
#include "win32/StringTable.h"

namespace {

// The main menu. Market entries of the first popup carry the trailing blank the filters trim; they
// open the report of their market class through the page frame's market-report commands.
const platform::MenuEntry kMainMenu[] = {
    {MF_POPUP, 0, "系统(&F)"},
    {MF_STRING, ID_FILE_OPEN, "打开页面(&O)..."},
    {MF_STRING, ID_FILE_NEW_FRAME, "新建行情窗口(&N)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EXPORT_FILE, "导出文件(&E)..."},
    {MF_STRING, ID_FILE_PRINT_SETUP, "打印设置(&R)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 30004, "连接主站(&C)..."},
    {MF_STRING, 30005, "断开连接(&D)"},
    {MF_STRING, 30057, "修改密码..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 30025, "数据下载(&L)..."},
    {MF_STRING, 30026, "数据维护(&M)..."},
    {MF_STRING, 30021, "自动升级(&U)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_SETTINGS_SHEET, "系统设置(&S)..."},
    {MF_STRING, ID_COLOR_SETTINGS, "色彩设置..."},
    {MF_STRING, ID_FONT_SETTINGS, "字体设置..."},
    {MF_STRING, ID_FONT_ZOOM_OUT, "字体缩小"},
    {MF_STRING, ID_FONT_ZOOM_IN, "字体放大"},
    {MF_STRING, ID_EXTERNAL_PROGRAM_SETTINGS, "外部程序设置(&E)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "退出系统(&X)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "报价(&Q)"},
    {MF_STRING, 28768, "沪深排名 "},
    {MF_STRING, 28770, "国内期货 "},
    {MF_STRING, 28770, "股指期货 "},
    {MF_STRING, 28769, "香港股市 "},
    {MF_STRING, 28769, "港股综合排名 "},
    {MF_STRING, 28771, "国际市场 "},
    {MF_STRING, 28772, "外汇市场 "},
    {MF_SEPARATOR, 0, nullptr},
    // The page frame puts the profile's rankings (and a separator) in the place of this item.
    {MF_STRING, 27221, "排名"},
    {MF_STRING, ID_SECTOR_HOT_SPOTS, "板块热点追踪"},
    {MF_END, 0, nullptr},
    // Sectors, stock picking and the quote alarm.
    {MF_POPUP, 0, "工具(&T)"},
    {MF_STRING, 29878, "选择股票...\tCtrl+S"},
    {MF_STRING, 30023, "设置自选(&B)..."},
    {MF_STRING, 29810, "板块组合计算(&U)..."},
    {MF_STRING, 29890, "常用板块..."},
    {MF_STRING, 33960, "板块指数设置..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 29812, "预警开关(&O)"},
    {MF_STRING, 29813, "预警设置...(&S)"},
    {MF_STRING, 29814, "预警列表...(&L)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 29815, "股市计算器(&C)..."},
    {MF_STRING, 29818, "期货计算器(&C)..."},
    {MF_STRING, 30059, "浮动盈亏计算器(&U)..."},
    {MF_STRING, 29991, "港股经纪追踪..."},
    {MF_STRING, 29809, "联动分析..."},
    {MF_STRING, 30060, "港股期权..."},
    {MF_STRING, ID_FUTURES_DIALOG, "未来预测..."},
    {MF_STRING, ID_REPLAY, "历史播放器..."},
    {MF_STRING, ID_SERVER_MONITOR, "服务器数据监控..."},
    {MF_STRING, ID_SERVER_CURVE_MONITOR, "服务器曲线监控..."},
    {MF_STRING, ID_SERVER_SCREENING, "系统选股..."},
    {MF_STRING, ID_RESEARCH_SEARCH, "研究报告查询..."},
    {MF_STRING, ID_AH_COMPARISON, "AH股比价..."},
    {MF_STRING, ID_ARBITRAGE_ANALYSIS, "套利分析(&T)..."},
    {MF_STRING, ID_CHANGE_ICON, "更改图标...\tCtrl+Alt+Shift+6"},
    {MF_END, 0, nullptr},
    // The analysis reports, each on the report-analysis page.
    {MF_POPUP, 0, "报表分析(&R)"},
    {MF_STRING, 29870, "指标排列报表(&U)"},
    {MF_STRING, 29896, "热门板块分析(&R)"},
    {MF_STRING, 29897, "强弱分析报表(&Q)"},
    {MF_POPUP, 0, "区间分析"},
    {MF_STRING, 29913, "区间分析-涨跌幅度"},
    {MF_STRING, 29914, "区间分析-换手率排名"},
    {MF_STRING, 29915, "区间分析-量比幅度"},
    {MF_STRING, 29916, "区间分析-震荡幅度"},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "资讯(&I)"},
    {MF_STRING, 28508, "资讯树\tCtrl+F1"},
    {MF_STRING, 28509, "资讯检索"},
    {MF_STRING, 28510, "资讯收藏夹"},
    {MF_STRING, 28511, "高级资讯"},
    {MF_STRING, 28506, "信息维护..."},
    {MF_STRING, 28512, "实时解盘"},
    {MF_STRING, 28694, "发表地雷"},
    {MF_STRING, ID_SYSTEM_INFO_MENU, "服务端没有定制项目"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "扩展(&E)"},
    {MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "服务(&S)"},
    {MF_STRING, ID_SERVICE_TREE_MENU, "用户服务"},
    {MF_STRING, ID_INFO_PROVIDER_SETTINGS, "预约功能申请..."},
    {MF_END, 0, nullptr},
    // The open pages by name: the page frame's list replaces the placeholder. The arranging
    // commands sit one level down, so the frame window's own numbered list (page frames carry no
    // caption) is not added next to it.
    {MF_POPUP, 0, "窗口(&W)"},
    {MF_POPUP, 0, "排列窗口(&A)"},
    {MF_STRING, ID_WINDOW_CASCADE, "层叠(&C)"},
    {MF_STRING, ID_WINDOW_TILE_HORZ, "水平平铺(&H)"},
    {MF_STRING, ID_WINDOW_TILE_VERT, "垂直平铺(&V)"},
    {MF_END, 0, nullptr},
    {MF_STRING, ID_OPEN_SPLIT_PAGE, "拆分页面(&P)"},
    {MF_STRING, ID_PAGE_NEW, "新建页面(&N)..."},
    {MF_STRING, ID_PAGE_OPEN, "打开/删除页面(&O)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 29796, "主工具条(&T)"},
    {MF_STRING, 29799, "状态条(&S)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, ID_OPEN_PAGE_LIST, "没有打开的页面"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "帮助(&H)"},
    {MF_STRING, ID_HELP_TOPICS, "帮助主题"},
    {MF_STRING, ID_APP_AGREEMENT, "客户协议..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "关于...(&A)"},
    {MF_END, 0, nullptr},
};

const platform::StringEntry kStrings[] = {
    {IDR_MAINFRAME, "QvCorvanex证券分析系统"},
    {IDS_VERSION_TEXT, "7.07.11.59"},
    // The About box: product, legal notice, heading of the version list, support.
    {26108, "QvCorvanex证券分析系统 7.07.11.59"},
    {26109, "本软件受著作权法保护，未经许可不得复制或传播。"},
    {26112, "版本信息:"},
    {26110, "技术支持：请与您的证券公司联系"},
};

// The main tool bar: the main button strip's commands, 16 x 15 images.
const WORD kMainToolBar[] = {1, 16, 15, 11, 29878, 30013, 29849, 29862, 29981, 29974, 29864, 29874, 29869, 29870, 30006};

// Its image strip: one coloured glyph a button on the grey that the bar takes as transparent.
std::vector<BYTE> MainToolBarImages() {
  const int count = kMainToolBar[3], cx = 16, cy = 15;
  static const COLORREF kColours[] = {RGB(200, 30, 30), RGB(30, 120, 200), RGB(20, 150, 60), RGB(160, 60, 170)};
  return PackedDib(cx * count, cy, [&](int x, int y) -> COLORREF {
    const int cell = x / cx, px = x % cx, py = y;
    if (px < 2 || px > 13 || py < 2 || py > 12) return RGB(192, 192, 192);
    // A frame with a bar chart of the cell's own heights inside.
    const BOOL edge = px == 2 || px == 13 || py == 2 || py == 12;
    const int bar = (px - 3) / 3, height = 2 + (cell * 3 + bar * 5) % 8;
    if (edge) return RGB(64, 64, 64);
    if ((px - 3) % 3 != 2 && 12 - py <= height) return kColours[(cell + bar) % 4];
    return RGB(255, 255, 255);
  });
}

// The command that writes the version file: no menu entry, the keyboard only.
constexpr WORD kMakeVersionFile = 26106;

// The shortcuts the menus show, and the two key chords that only the keyboard reaches.
const ACCEL kMainAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'R', ID_SECTOR_MEMBERSHIP},
    {FVIRTKEY | FCONTROL, 'Z', ID_ADD_TO_SECTOR},
    {FVIRTKEY | FCONTROL, 'F', ID_FORMULA_MANAGER},
    {FVIRTKEY | FCONTROL, 'S', ID_SELECT_STOCK},
    {FVIRTKEY | FCONTROL, VK_F5, ID_FINANCE_CHART_FIRST},
    {FVIRTKEY | FCONTROL, 'P', ID_BID_ASK_DETAIL},
    {FVIRTKEY | FCONTROL | FSHIFT | FALT, VK_F11, kMakeVersionFile},
    {FVIRTKEY | FCONTROL | FSHIFT | FALT, '6', ID_CHANGE_ICON},
};

}  // namespace

namespace app {

HACCEL LoadMainAccelerators() {
  return ::CreateAcceleratorTable(const_cast<ACCEL*>(kMainAccelerators),
                                  (int)(sizeof kMainAccelerators / sizeof kMainAccelerators[0]));
}

void RegisterAppResources() {
  // Every market class's variant shows the same entries; the filters prune them per class.
  for (UINT id : {(UINT)IDR_MAINFRAME, IDR_MAIN_MENU_BASE + 1, IDR_MAIN_MENU_BASE + 2, IDR_MAIN_MENU_BASE + 3,
                  IDR_MAIN_MENU_BASE + 5})
    platform::RegisterMenu(id, kMainMenu);
  platform::RegisterStrings(kStrings);
  RegisterUikitBitmaps();  // makes bitmap resources loadable by id
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), RT_TOOLBAR) == nullptr)
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), kMainToolBar, sizeof kMainToolBar);
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), RT_BITMAP) == nullptr) {
    static const std::vector<BYTE> images = MainToolBarImages();
    platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDR_MAIN_TOOLBAR), images.data(), images.size());
  }
}

}  // namespace app
