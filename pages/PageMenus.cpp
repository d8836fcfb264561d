/*
 * Supplies the right-button menus of the page views: static entry tables, their registration under
 * resource ids, and helpers that search, fill, flatten and show a loaded menu. RegisterPageMenus
 * hands the tables to the platform, and MenuIdForMarket picks the id of a market variant. The
 * Build functions add entries that depend on the formulas and the user's profile. They have to run
 * before TrackMenuAtCursor, which removes popups that are still empty and then shows the menu at
 * the cursor. The macros splice runs of entries shared by several tables, so editing one changes
 * each menu built from it.
 */
#include "pages/PageMenus.h"

#include <cstring>

#include "chartbase/CommonIndicators.h"
#include "chartbase/FormulaEnvironment.h"
#include "formula/Expression.h"
#include "foundation/IniAccess.h"

#include "win32/Dialogs.h"

namespace {

using platform::MenuEntry;

using namespace platform::menu_flags;

// The table menus: one popup each; the variants differ in the information item and the tail.
#define TABLE_MENU_HEAD(info)                                                                             \
  {P, 0, "表格"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30013, "分时走势\tF5"},                     \
      {T, 30012, "技术分析\tF5"}, {S, 0, nullptr}, {T, 30014, info}, {T, 29804, "备忘录..."}, {S, 0, nullptr}, \
      {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {T, 30039, "批量加入板块..."}
// Carries the closing entry of the popup that TABLE_MENU_HEAD leaves open, so it has to come last
// in a table.
#define TABLE_MENU_TAIL \
  {S, 0, nullptr}, {T, 30033, "设置显示字段..."}, {S, 0, nullptr}, {T, 29996, "全屏显示\tALT+ENTER"}, {E, 0, nullptr}

// The short variant has no tail and therefore closes the popup itself.
const MenuEntry kTable1[] = {TABLE_MENU_HEAD("个股资料\tF10"), {E, 0, nullptr}};
const MenuEntry kTable2[] = {TABLE_MENU_HEAD("个股资料\tF10"), TABLE_MENU_TAIL};
const MenuEntry kTable3[] = {TABLE_MENU_HEAD("合约资料\tF10"), TABLE_MENU_TAIL};
const MenuEntry kTable5[] = {TABLE_MENU_HEAD("外汇资料\tF10"), TABLE_MENU_TAIL};
#undef TABLE_MENU_HEAD
#undef TABLE_MENU_TAIL

const MenuEntry kIndexTable[] = {
    {P, 0, "表格"},          {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30013, "分时走势\tF5"},
    {T, 30012, "技术分析\tF5"}, {S, 0, nullptr},        {T, 30014, "个股资料\tF10"}, {S, 0, nullptr},
    {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {E, 0, nullptr},
};
// The caption spells its mnemonic with full-width brackets, unlike the "\tEsc" form in kBackEsc,
// so an exact text search for one does not find the other.
const MenuEntry kBack[] = {{P, 0, "返回"}, {T, 30009, "返回（&B）"}, {E, 0, nullptr}};
const MenuEntry kTrendTabs[] = {{P, 0, "分时"}, {T, 28403, "分时走势"}, {T, 28404, "量比指标"}, {T, 28405, "买卖力道"}, {E, 0, nullptr}};
const MenuEntry kStockTabs[] = {{P, 0, "个股"},           {T, 30013, "分时走势"},    {T, 30012, "技术分析"},
                                {T, 30014, "个股资料"},    {T, 28696, "网上F10"},     {T, 30045, "所属板块..."},
                                {T, 29804, "备忘录..."},   {T, 29998, "到板块..."},   {E, 0, nullptr}};
const MenuEntry kBackEsc[] = {{P, 0, "返回"}, {T, 30009, "返回\tEsc"}, {E, 0, nullptr}};
const MenuEntry kRightPanel[] = {
    {P, 0, "右侧"},          {T, 40001, "明细"},        {T, 40002, "分价图"},   {T, 40003, "走势图"},
    {T, 40004, "大盘指数"},  {T, 40034, "相关数值"},    {T, 40030, "财务数据"}, {T, 40031, "买卖盘"},
    {T, 40033, "大单"},      {T, 40032, "除权/配股"}, {T, 40008, "成本分布"},  {E, 0, nullptr},
};

// A complete popup with its own closing entry, which is why it can be nested inside the popup of
// kIndex and also stand at the top level of kIndexFigure.
#define INDEX_ANALYSIS                                                                                       \
  {P, 0, "大盘分析"}, {T, 28465, "上证１８０指数"}, {T, 28466, "上证走势"}, {T, 28467, "上证领先指标"},        \
      {T, 28468, "上证Ａ股走势"}, {T, 28469, "上证Ｂ股走势"}, {T, 28470, "上证ＡＤＬ指标"},                     \
      {T, 28471, "上证多空指标"}, {T, 28472, "上证买卖力道"}, {T, 28473, "上证分类指数走势"}, {S, 0, nullptr}, \
      {T, 28474, "深证综指走势"}, {T, 28475, "深证成指走势"}, {T, 28476, "深证领先指标"},                       \
      {T, 28477, "深证Ａ股走势"}, {T, 28478, "深证Ｂ股走势"}, {T, 28479, "深证ＡＤＬ指标"},                     \
      {T, 28480, "深证多空指标"}, {T, 28481, "深证买卖力道"}, {T, 28482, "深证分类指数走势"}, {S, 0, nullptr}, \
      {T, 28483, "上证深证走势"}, {E, 0, nullptr}

const MenuEntry kIndex[] = {
    {P, 0, "大盘"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30012, "技术分析\tF5"}, INDEX_ANALYSIS,
    {S, 0, nullptr}, {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {E, 0, nullptr},
};
// Has no enclosing popup, unlike kIndex: after the analysis popup the remaining entries stand at
// the top level.
const MenuEntry kIndexFigure[] = {
    INDEX_ANALYSIS, {S, 0, nullptr}, {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"},
};
#undef INDEX_ANALYSIS

const MenuEntry kTrendFigure[] = {
    {T, 29881, "10%分时图坐标"}, {T, 29804, "备忘录..."}, {S, 0, nullptr}, {T, 30045, "所属板块...\tCtrl+R"},
    {T, 29998, "加入到板块...\tCtrl+Z"}, {S, 0, nullptr}, {T, 29879, "叠加股票\t键盘精灵+Ctrl"},
    {T, 29882, "删除叠加\tDel"}, {S, 0, nullptr}, {P, 0, "查看"}, {T, 28403, "分时走势"}, {T, 28404, "量比指标"},
    {T, 28405, "买卖力道"}, {T, 28406, "总持指标"}, {E, 0, nullptr},
};
// Several popups and plain commands side by side, without an enclosing popup. The single "MA"
// entry uses 29233, the same id BuildMaGroupMenu gives to its first group, so the two must not
// stay in one popup together.
const MenuEntry kKLineFigure[] = {
    {P, 0, "常用指标"}, {T, 28826, "设置常用指标"}, {E, 0, nullptr},
    {P, 0, "均线组切换"}, {T, 29233, "MA"}, {E, 0, nullptr},
    {P, 0, "指标图选择"}, {T, 29883, "设置..."}, {E, 0, nullptr},
    {P, 0, "主图线型"}, {T, 28724, "Ｋ线图"}, {T, 28726, "柱状线"}, {T, 28725, "折线图"}, {T, 28727, "宝塔线"}, {E, 0, nullptr},
    {P, 0, "分析周期"}, {T, 29844, "1分钟图"}, {T, 29845, "5分钟图"}, {T, 29846, "15分钟图"}, {T, 29847, "30分钟图"},
    {T, 29848, "60分钟图"}, {S, 0, nullptr}, {T, 29849, "日线图"}, {T, 29850, "周线图"}, {T, 29851, "月线图"},
    {T, 29852, "多日线图"}, {E, 0, nullptr},
    {S, 0, nullptr}, {T, 30042, "放大"}, {T, 30043, "缩小"}, {T, 28742, "左移"}, {T, 28743, "右移"}, {S, 0, nullptr},
    {T, 30040, "导出图表"}, {T, 57607, "打印"}, {T, 57609, "打印预览"}, {T, 28722, "删除指标"},
};
const MenuEntry kPlainFigure[] = {
    {T, 29804, "备忘录..."}, {S, 0, nullptr}, {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"},
};

// The chart pages' own menus (intraday 24300 and K-line 24400, by market class): the page's
// commands around the figure popups that the K-line page fills in.
#define CHART_MENU_TAIL(info)                                                                              \
  {T, 29856, "多股票组合"}, {T, 29857, "多周期组合"}, {S, 0, nullptr}, {T, 30014, info},                        \
      {T, 29804, "备忘录..."}, {S, 0, nullptr}, {T, 30045, "所属板块...\tCtrl+R"},                              \
      {T, 29998, "加入到板块...\tCtrl+Z"}, {T, 29997, "加入到自选板块\tIns"}, {S, 0, nullptr},                  \
      {T, 29996, "全屏显示\tALT+ENTER"}, {E, 0, nullptr}
// The one-day command 29858 lies outside the run of the others. From 2 to 10 days the id is 29935
// plus the number of days, so 10 days is 29945, with Alt+0 standing for ten.
#define TREND_MENU(info)                                                                                     \
  {P, 0, "分时"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30012, "技术分析\tF5"}, {S, 0, nullptr},         \
      {T, 29881, "10%分时图坐标"}, {P, 0, "多日分时组合"}, {T, 29858, "当日分时\tAlt+1"}, {T, 29937, "最近2日\tAlt+2"}, \
      {T, 29938, "最近3日\tAlt+3"}, {T, 29939, "最近4日\tAlt+4"}, {T, 29940, "最近5日\tAlt+5"},                    \
      {T, 29941, "最近6日\tAlt+6"}, {T, 29942, "最近7日\tAlt+7"}, {T, 29943, "最近8日\tAlt+8"},                    \
      {T, 29944, "最近9日\tAlt+9"}, {T, 29945, "最近10日\tAlt+0"}, {E, 0, nullptr}, {T, 30065, "区间统计"},      \
      {T, 28716, "阶段统计"}, {T, 28408, "大单..."},                                                             \
      {P, 0, "查看"},                                                                                         \
      {T, 28403, "分时走势"}, {T, 28404, "量比指标"}, {T, 28405, "买卖力道"}, {T, 28406, "总持指标"},               \
      {E, 0, nullptr}, {S, 0, nullptr}, CHART_MENU_TAIL(info)
// The three popups in the middle are deliberately without entries. Any that is not filled before
// the menu is shown gets dropped by DropEmptyPopups, so no dead popup appears.
#define KLINE_MENU(info)                                                                                    \
  {P, 0, "K线"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30013, "分时走势\tF5"},                          \
      {T, 29797, "画线工具条\tCtrl+X"}, {T, 30074, "江恩正方"}, {T, 30075, "江恩六角"}, {T, 30024, "星空图"},    \
      {S, 0, nullptr}, {P, 0, "常用指标"}, {E, 0, nullptr}, {P, 0, "均线组切换"}, {E, 0, nullptr}, {P, 0, "指标图选择"},           \
      {E, 0, nullptr}, {S, 0, nullptr}, CHART_MENU_TAIL(info)

// The variants differ just in the caption of command 30014, so a handler sees the same ids
// whatever the market.
const MenuEntry kTrend1[] = {TREND_MENU("个股资料\tF10")};
const MenuEntry kTrend3[] = {TREND_MENU("合约资料\tF10")};
const MenuEntry kTrend5[] = {TREND_MENU("外汇资料\tF10")};
const MenuEntry kKLine1[] = {KLINE_MENU("个股资料\tF10")};
const MenuEntry kKLine3[] = {KLINE_MENU("合约资料\tF10")};
const MenuEntry kKLine5[] = {KLINE_MENU("外汇资料\tF10")};
#undef KLINE_MENU
#undef TREND_MENU
#undef CHART_MENU_TAIL

// The K-line page's menus of its figures, its time axis and a selected range.
const MenuEntry kKLineRange[] = {
    {P, 0, "区间"}, {T, 28714, "放大"}, {T, 28716, "阶段统计"}, {T, 28739, "区间数据复制"}, {E, 0, nullptr},
};
// Command ids are shared between these menus while captions vary: 28722 is "删除" here, "删除叠加" in
// kKLineOverlay and "删除指标" in kKLineFigure. Identify such a command by id, not by text.
const MenuEntry kKLineIndicator[] = {
    {P, 0, "指标"},           {T, 28719, "复制数据"},     {T, 28722, "删除"},         {S, 0, nullptr},
    {T, 28720, "指标用法注释"}, {T, 28721, "调整指标参数"}, {T, 28723, "修改指标公式"}, {T, 28735, "快速新建公式"},
    {E, 0, nullptr},
};
// A bare run of commands without a caption or closing entry, to be placed inside a popup that is
// already open.
#define MAIN_LINE_TYPES                                                                                   \
  {T, 28724, "Ｋ线图"}, {T, 28725, "收盘价线"}, {T, 28726, "美国线"}, {T, 28727, "宝塔线"}, {T, 28728, "压缩线"}
const MenuEntry kKLineMain[] = {
    {P, 0, "主图"}, MAIN_LINE_TYPES, {T, 28731, "圈叉线"}, {T, 28730, "删除"}, {S, 0, nullptr},
    {T, 28719, "复制数据"}, {T, 28729, "修改数据"}, {E, 0, nullptr},
};
const MenuEntry kKLineOverlay[] = {
    {P, 0, "叠加"}, {T, 28719, "复制数据"}, {S, 0, nullptr}, {T, 28722, "删除叠加"}, {S, 0, nullptr},
    MAIN_LINE_TYPES, {E, 0, nullptr},
};
#undef MAIN_LINE_TYPES
const MenuEntry kKLineAxis[] = {
    {P, 0, "坐标"},          {T, 28732, "普通K线"},     {T, 28733, "百分比线"}, {T, 28744, "等比K线"},
    {T, 28745, "等分K线"},    {T, 28746, "对数K线"},     {T, 28747, "黄金分割K线"}, {T, 28734, "反汇率"},
    {S, 0, nullptr},         {T, 28736, "坐标翻转"},    {E, 0, nullptr},
};
// These captions include mnemonics, while kKLineFigure has the same ids without them. An exact
// search for "1分钟图" matches there but not here, where the text is "1分钟图(&1)"; a containing search
// matches both.
const MenuEntry kKLinePeriod[] = {
    {P, 0, "周期"},           {T, 30013, "分时走势\tF5"}, {S, 0, nullptr},          {T, 30038, "TICK图(&0)"},
    {T, 29844, "1分钟图(&1)"}, {T, 29845, "5分钟图(&5)"},  {T, 29846, "15分钟图(&Q)"}, {T, 29847, "30分钟图(&3)"},
    {T, 29848, "60分钟图(&6)"}, {S, 0, nullptr},          {T, 29853, "180分钟线"},    {S, 0, nullptr},
    {T, 29849, "日线图(&D)"},  {T, 29850, "周线图(&W)"},   {T, 29851, "月线图(&M)"},   {T, 29852, "多日图(&U)"},
    {E, 0, nullptr},
};
// A page showing a series instead of prices: copying, zooming and printing it.
const MenuEntry kKLineSeries[] = {
    {P, 0, "序列"},  {T, 28719, "复制数据"}, {S, 0, nullptr}, {T, 30042, "放大"}, {T, 30043, "缩小"},
    {S, 0, nullptr}, {T, 30040, "导出图表"}, {T, 57607, "打印"}, {E, 0, nullptr},
};
// A K-line figure hosted in a table page: back (or, in a linked chart, the technical page), the
// stock's other pages and its sectors.
#define HOSTED_KLINE_TAIL                                                                                  \
  {S, 0, nullptr}, {T, 30013, "分时走势\tF5"}, {T, 30014, "个股资料\tF10"}, {T, 29804, "备忘录..."},          \
      {S, 0, nullptr}, {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"},                  \
      {T, 29997, "加入到自选板块\tIns"}, {E, 0, nullptr}
// The two hosted menus differ in their first command: this one goes back, while kKLineHosted opens
// the technical page.
const MenuEntry kKLineTable[] = {{P, 0, "K线"}, {T, 30009, "返回\tEsc"}, HOSTED_KLINE_TAIL};
const MenuEntry kKLineHosted[] = {{P, 0, "K线"}, {T, 30012, "技术分析\tF5"}, HOSTED_KLINE_TAIL};
#undef HOSTED_KLINE_TAIL

// Works by position because separators and popup items have no command id to look up. The result
// still includes a shortcut part such as "\tF5", since trimming affects just the two ends.
CString ItemText(CMenu* menu, int position) {
  CString text;
  menu->GetMenuString(position, text, MF_BYPOSITION);
  text.Trim();
  return text;
}

}  // namespace

// The static flag makes repeated calls harmless, so a caller need not know whether another page
// has registered the menus already.
void RegisterPageMenus() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::RegisterMenu(IDR_TABLE_MENU + 1, kTable1);
  platform::RegisterMenu(IDR_TABLE_MENU + 2, kTable2);
  platform::RegisterMenu(IDR_TABLE_MENU + 3, kTable3);
  platform::RegisterMenu(IDR_TABLE_MENU + 5, kTable5);
  platform::RegisterMenu(IDR_INDEX_TABLE_MENU, kIndexTable);
  platform::RegisterMenu(IDR_BACK_MENU, kBack);
  platform::RegisterMenu(IDR_BACK_ESC_MENU, kBackEsc);
  platform::RegisterMenu(IDR_TREND_TAB_MENU, kTrendTabs);
  platform::RegisterMenu(IDR_STOCK_TAB_MENU, kStockTabs);
  platform::RegisterMenu(IDR_RIGHT_PANEL_MENU, kRightPanel);
  platform::RegisterMenu(IDR_INDEX_MENU, kIndex);
  platform::RegisterMenu(IDR_TREND_FIGURE_MENU, kTrendFigure);
  platform::RegisterMenu(IDR_KLINE_FIGURE_MENU, kKLineFigure);
  platform::RegisterMenu(IDR_INDEX_FIGURE_MENU, kIndexFigure);
  platform::RegisterMenu(IDR_PLAIN_FIGURE_MENU, kPlainFigure);
  // The base id and variants 1 and 2 share one table, so a type that MenuIdForMarket does not
  // recognise still finds a chart menu under the base id. Variant 4 is left out because
  // MenuIdForMarket does not produce it.
  for (UINT variant : {0u, 1u, 2u}) {
    platform::RegisterMenu(IDR_TREND_MENU + variant, kTrend1);
    platform::RegisterMenu(IDR_KLINE_MENU + variant, kKLine1);
  }
  platform::RegisterMenu(IDR_TREND_MENU + 3, kTrend3);
  platform::RegisterMenu(IDR_KLINE_MENU + 3, kKLine3);
  platform::RegisterMenu(IDR_TREND_MENU + 5, kTrend5);
  platform::RegisterMenu(IDR_KLINE_MENU + 5, kKLine5);
  platform::RegisterMenu(IDR_KLINE_RANGE_MENU, kKLineRange);
  platform::RegisterMenu(IDR_KLINE_INDICATOR_MENU, kKLineIndicator);
  platform::RegisterMenu(IDR_KLINE_MAIN_MENU, kKLineMain);
  platform::RegisterMenu(IDR_KLINE_OVERLAY_MENU, kKLineOverlay);
  platform::RegisterMenu(IDR_KLINE_AXIS_MENU, kKLineAxis);
  platform::RegisterMenu(IDR_KLINE_PERIOD_MENU, kKLinePeriod);
  platform::RegisterMenu(IDR_KLINE_SERIES_MENU, kKLineSeries);
  platform::RegisterMenu(IDR_KLINE_TABLE_MENU, kKLineTable);
  // The hosted menu is the same for each variant; it is registered under all the offsets
  // MenuIdForMarket can return.
  for (UINT variant : {0u, 1u, 2u, 3u, 5u}) platform::RegisterMenu(IDR_KLINE_HOSTED_MENU + variant, kKLineHosted);
}

// The top four bits of the type decide, and the rest is ignored. For example, 0x4501 masks to
// 0x4000, so a base of 24300 gives 24303. An offset returned here needs a table registered for it
// in RegisterPageMenus.
UINT MenuIdForMarket(UINT baseId, WORD marketType) {
  switch (marketType & 0xF000) {
    case 0x1000: return baseId + 1;
    case 0x2000: return baseId + 2;
    case 0x4000:
    case 0x5000: return baseId + 3;
    case 0x8000: return baseId + 5;
    default: return baseId;
  }
}

// Compares without case in exact mode but with case in containing mode. Shortcut text counts: "返回"
// equals no item captioned "返回\tEsc", yet is contained in it.
int FindMenuItemByText(CMenu* menu, LPCSTR text, BOOL exact, BOOL searchPopups) {
  if (!menu || !text) return -1;
  const int count = menu->GetMenuItemCount();
  for (int i = 0; i < count; i++) {
    // A popup's contents are tried before its own caption, so a match inside wins over the popup
    // item. The position returned belongs to that inner menu: a hit at entry 2 of the popup at
    // position 5 gives 2, and the caller is not told which popup it was.
    if (searchPopups)
      if (CMenu* sub = menu->GetSubMenu(i)) {
        const int inside = FindMenuItemByText(sub, text, exact, TRUE);
        if (inside >= 0) return inside;
      }
    const CString item = ItemText(menu, i);
    if (exact ? item.CompareNoCase(text) == 0 : item.Find(text) >= 0) return i;
  }
  return -1;
}

// Looks at this level only and stops at the first caption that matches, giving null if that item
// is a command and not a popup.
CMenu* FindSubMenuByText(CMenu* menu, LPCSTR text) {
  if (!menu || !text) return nullptr;
  for (int i = 0; i < (int)menu->GetMenuItemCount(); i++)
    if (ItemText(menu, i).CompareNoCase(text) == 0) return menu->GetSubMenu(i);
  return nullptr;
}

// The array is emptied first, so without an application or profile name the caller gets 0 and no
// stale names.
int ReadIndicatorGroupNames(CStringArray& names) {
  names.RemoveAll();
  CWinApp* app = AfxGetApp();
  if (!app || !app->m_pszProfileName) return 0;
  ReadProfileSectionKeys("我的收藏夹", names, app->m_pszProfileName);
  return (int)names.GetSize();
}

// Fills the id range 28827 to 28856, at most 30 entries.
void BuildIndicatorMenu(CMenu* menu) {
  if (!menu) return;
  const int count = GetFormulaMapCount();
  if (count <= 0) return;
  // The cast selects the text overload of AppendMenu; a bare nullptr would fit the bitmap overload
  // as well.
  menu->AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  UINT id = 28827;
  for (int i = 0; i < count && id <= 28856; i++) {
    const CString name = GetFormulaNameAt(i);
    CExpression* formula = name.IsEmpty() ? nullptr : FindFormula(name, FORMULA_KIND_TECH);
    // A name without a technical formula is skipped and uses up no id. Ids therefore stay
    // consecutive but are not 28827 plus the list index: if entry 1 is skipped, entry 2 gets
    // 28828.
    if (!formula) continue;
    CString text;
    text.Format("%s %s", (LPCSTR)name, (LPCSTR)formula->GetDescription());
    menu->AppendMenu(MF_STRING | (i > 0 && i % 15 == 0 ? MF_MENUBREAK : 0), id++, text);
  }
}

// Fills the id range 28858 to 28877, at most 20 entries; empty names take no id.
void BuildIndicatorComboMenu(CMenu* menu) {
  if (!menu) return;
  CStringArray names;
  ReadIndicatorGroupNames(names);
  BOOL hasDefault = FALSE;
  for (INT_PTR i = 0; i < names.GetSize(); i++) hasDefault |= names[i] == "缺省";
  if (!hasDefault) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pszProfileName) WriteProfileStringValue("我的收藏夹", "缺省", "VOL;MACD", app->m_pszProfileName);
    // Reads the section again so that the key just written is listed in its place in the file and
    // appears in this very menu.
    ReadIndicatorGroupNames(names);
  }
  if (names.GetSize()) menu->AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  UINT id = 28858;
  for (INT_PTR i = 0; i < names.GetSize() && id <= 28877; i++) {
    if (names[i].IsEmpty()) continue;
    menu->AppendMenu(MF_STRING | (i > 0 && i % 15 == 0 ? MF_MENUBREAK : 0), id++, names[i]);
  }
}

// Expects a fresh popup holding at most the placeholder. A second call on the same popup would
// remove just one earlier entry and append the groups again.
void BuildMaGroupMenu(CMenu* menu, int checked) {
  if (!menu) return;
  // Has to precede the appending: the placeholder may carry 29233 too, and the check by command id
  // below could then hit it instead of the first group.
  menu->DeleteMenu(0, MF_BYPOSITION);
  int added = 0;
  for (int i = 0; i < 10; i++) {
    CString key = "ma", text = "均线组";
    if (i) {
      key.Format("ma%d", i);
      text.Format("均线组%d", i);
    }
    // A missing group leaves a gap in the ids, so the id always tells the group: without "ma1",
    // "ma2" is still 29235. A checked group that has no formula is skipped here and nothing gets
    // marked.
    if (!FindFormula(key, FORMULA_KIND_TECH)) continue;
    menu->AppendMenu(MF_STRING, 29233 + i, text);
    if (i == checked) menu->CheckMenuRadioItem(29233 + i, 29233 + i, 29233 + i, MF_BYCOMMAND);
    added++;
  }
  // The id 29244 lies beyond the last group id, 29242, so it cannot be taken for a group.
  if (!added) menu->AppendMenu(MF_STRING, 29244, "无均线");
}

namespace {

// Counts levels from 1 for the top menu; the contents of popups below level 8 are left out, which
// bounds the recursion.
constexpr int kMaxMenuDepth = 8;

// Appends one record per item, depth first, so the contents of a popup follow its own record
// directly. The parent number is a position within the enclosing level, so popups on different
// levels can share it and the order of the records is needed to tell them apart.
void CollectMenuLevel(CMenu* menu, SHORT parent, int depth, CArray<ContextMenuItem, const ContextMenuItem&>& out) {
  const int count = menu->GetMenuItemCount();
  for (int i = 0; i < count; i++) {
    ContextMenuItem item;
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    CMenu* popup = menu->GetSubMenu(i);
    if (state & MF_SEPARATOR) {
      std::strcpy(item.text, "-");
      item.parent = parent;
    } else {
      CString text;
      menu->GetMenuString(i, text, MF_BYPOSITION);
      // Copies at most 63 bytes; the last byte stays zero from the record's initializer, so longer
      // captions are cut but still terminated.
      std::strncpy(item.text, text, sizeof item.text - 1);
      item.command = popup ? -1 : (int)menu->GetMenuItemID(i);
      item.parent = popup ? (SHORT)-1 : parent;
      item.state = popup ? 0 : (int)(state & 0xFFFF);
    }
    out.Add(item);
    // Adds 1 to the position because 0 already means the top menu: commands in the popup at
    // position 2 get parent 3.
    if (popup && depth < kMaxMenuDepth) CollectMenuLevel(popup, (SHORT)(i + 1), depth + 1, out);
  }
}

}  // namespace

void CollectMenuItems(CMenu* menu, CArray<ContextMenuItem, const ContextMenuItem&>& out) {
  out.RemoveAll();
  if (menu) CollectMenuLevel(menu, 0, 1, out);
}

// Changes the menu it is given. Inner popups are handled first, so a popup that held nothing but
// empty popups goes as well, and so does one with separators alone.
int DropEmptyPopups(CMenu* menu) {
  if (!menu) return 0;
  int entries = 0;
  // Runs backwards so that a deletion does not shift the positions still to be visited.
  for (int i = menu->GetMenuItemCount() - 1; i >= 0; i--) {
    // The popup test has to come before the separator test: for a popup item GetMenuState returns
    // the item count in the high byte, and a count of 8 would read as MF_SEPARATOR.
    if (CMenu* popup = menu->GetSubMenu(i)) {
      if (DropEmptyPopups(popup) == 0) {
        menu->DeleteMenu(i, MF_BYPOSITION);
        continue;
      }
    } else if (menu->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) {
      continue;
    }
    entries++;
  }
  return entries;
}

// Empty popups are removed even when the menu is then not shown. Without TPM_RETURNCMD the chosen
// command reaches the owner as a WM_COMMAND message, so the result does not tell which item was
// picked.
BOOL TrackMenuAtCursor(CMenu* popup, CWnd* owner) {
  if (!popup || !owner || DropEmptyPopups(popup) == 0) return FALSE;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  return popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
}
