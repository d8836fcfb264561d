#include "app/AppResources.h"

#include "app/MainFrm.h"
#include "win32/Dialogs.h"
#include "win32/StringTable.h"

namespace {

// The main menu. Market entries of the first popup carry the trailing blank the filters trim.
const platform::MenuEntry kMainMenu[] = {
    {MF_POPUP, 0, "系统(&F)"},
    {MF_STRING, ID_FILE_OPEN, "打开页面(&O)..."},
    {MF_STRING, ID_FILE_NEW_FRAME, "新建行情窗口(&N)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_PRINT_SETUP, "打印设置(&R)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "退出系统(&X)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "报价(&Q)"},
    {MF_STRING, 29801, "沪深排名 "},
    {MF_STRING, 29802, "国内期货 "},
    {MF_STRING, 29803, "股指期货 "},
    {MF_STRING, 29804, "香港股市 "},
    {MF_STRING, 29805, "港股综合排名 "},
    {MF_STRING, 29806, "国际市场 "},
    {MF_STRING, 29807, "外汇市场 "},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "资讯(&I)"},
    {MF_STRING, 28508, "资讯树\tCtrl+F1"},
    {MF_STRING, 28509, "资讯检索"},
    {MF_STRING, 28510, "资讯收藏夹"},
    {MF_STRING, 28512, "实时解盘"},
    {MF_STRING, ID_SYSTEM_INFO_MENU, "服务端没有定制项目"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "扩展(&E)"},
    {MF_STRING, ID_MAIN_MENU_ADDITIONS, "无定义"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "服务(&S)"},
    {MF_STRING, ID_SERVICE_TREE_MENU, "用户服务"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "窗口(&W)"},
    {MF_STRING, ID_WINDOW_CASCADE, "层叠(&C)"},
    {MF_STRING, ID_WINDOW_TILE_HORZ, "水平平铺(&H)"},
    {MF_STRING, ID_WINDOW_TILE_VERT, "垂直平铺(&V)"},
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
};

}  // namespace

namespace app {

void RegisterAppResources() {
  // Every market class's variant shows the same entries; the filters prune them per class.
  for (UINT id : {(UINT)IDR_MAINFRAME, IDR_MAIN_MENU_BASE + 1, IDR_MAIN_MENU_BASE + 2, IDR_MAIN_MENU_BASE + 3,
                  IDR_MAIN_MENU_BASE + 5})
    platform::RegisterMenu(id, kMainMenu);
  platform::RegisterStrings(kStrings);
}

}  // namespace app
