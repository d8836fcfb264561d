/*
 * Holds the context menus of the special chart pages as constant tables and hands them to the
 * platform under their menu ids. Registration has to come before a page loads one of these menus
 * by id, so the star field page calls RegisterSpecialMenus just ahead of LoadMenu.
 */
#include "charts/special/SpecialMenus.h"

#include "charts/special/StarField.h"
#include "win32/Dialogs.h"

namespace {

using platform::MenuEntry;
using namespace platform::menu_flags;
// Ids 29179 and 29180 are the star field's presets, and 29190 and 29211 start its X and Y item
// ranges; StarField.cpp repeats these numbers, so both places must change together.
const MenuEntry kStarMenu[] = {
    {P, 0, "星空图"},
    {T, 29179, "价盘星空图"},
    {T, 29180, "涨盘星空图"},
    {S, 0, nullptr},
    {P, 0, "选择X轴"},
    {T, 29190, "X可选"},
    {E, 0, nullptr},
    {P, 0, "选择Y轴"},
    {T, 29211, "Y可选"},
    {E, 0, nullptr},
    {S, 0, nullptr},
    {T, 30009, "返回\tEsc"},
    {T, 30013, "分时走势\tF5"},
    {T, 30012, "技术分析"},
    {T, 30014, "个股资料\tF10"},
    {T, 29804, "备忘录..."},
    {T, 29232, "参数设置..."},
    {T, 30045, "所属板块...\tCtrl+R"},
    {T, 29998, "加入到板块...\tCtrl+Z"},
    {T, 29996, "全屏显示\tALT+ENTER"},
    {E, 0, nullptr},
};
// The Gann figures' menus: the page frame's commands around the other figure's.
const MenuEntry kSquareMenu[] = {
    {P, 0, "江恩正方"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30012, "技术分析\tF5"}, {T, GANN_HEXAGON_ID, "江恩六角"},
    {S, 0, nullptr}, {T, 30014, "个股资料\tF10"}, {T, 29804, "备忘录..."}, {S, 0, nullptr},
    {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {S, 0, nullptr},
    {T, 29996, "全屏显示\tALT+ENTER"}, {E, 0, nullptr},
};
const MenuEntry kHexagonMenu[] = {
    {P, 0, "江恩六角"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30012, "技术分析\tF5"}, {T, GANN_SQUARE_ID, "江恩正方"},
    {S, 0, nullptr}, {T, 30014, "个股资料\tF10"}, {T, 29804, "备忘录..."}, {S, 0, nullptr},
    {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {S, 0, nullptr},
    {T, 29996, "全屏显示\tALT+ENTER"}, {E, 0, nullptr},
};

}  // namespace

void RegisterSpecialMenus() {
  // The initialiser of the static runs on the first call only: the comma operators make the three
  // registrations in order and then yield true.
  static const bool registered = (platform::RegisterMenu(STAR_FIELD_MENU, kStarMenu),
                                  platform::RegisterMenu(GANN_SQUARE_MENU, kSquareMenu),
                                  platform::RegisterMenu(GANN_HEXAGON_MENU, kHexagonMenu), true);
  (void)registered;
}
