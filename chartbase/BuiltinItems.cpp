// The built-in vocabulary of the display settings: colour, font and option items with their ids,
// labels and default values, the cursors, sound files and default display switches.
#include "chartbase/PublicData.h"

#include "chartbase/CommonIndicators.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "uikit/QvDataTip.h"
#include "foundation/GdiTable.h"
#include "mfc/GdiObject.h"

namespace {

// A system colour read when the table is built.
constexpr COLORREF SYS = 0x80000000;

// One row of kColors, from which BuildColorItems makes a ColorSetting. Colours are COLORREF
// values, laid out 0x00BBGGRR, so 0x00FFFF is yellow and 0x3C3CFF a light red; a value copied from
// an RGB notation needs its red and blue bytes exchanged first.
struct ColorDef {
  // The number GetColorMember is asked for, as with 121 to 124 in BuildDefaultItems. Ids 97 to 119
  // also decide where the item is stored, so a new row should take one from that range only if it
  // belongs with the indicator lines.
  short id;
  // The flag lies above the 24 colour bits, so a plain colour can't be mistaken for an index: SYS
  // | COLOR_BTNFACE is 0x8000000F, and clearing the flag leaves index 15 for GetSysColor.
  COLORREF color;  // SYS | index for a system colour
  const char* name;
  // When false, Set gets a null list in place of m_colorItems. The item is still built and still
  // handed m_defaultColorItems.
  bool registered;
  // Passed to Set unchanged. In GDI numbering 0 is PS_SOLID and 2 is PS_DOT, while -1 matches no
  // pen style; the rows with -1 also leave the width at 0.
  int penStyle;
  int penWidth;
};

// Labels of the alternative menu look: never shown, the items are not registered.
const ColorDef kColors[] = {
    {2, 0x00FFFF, "菜单文本", false, -1, 0},
    {3, 0xFFFF00, "菜单标题文本", false, -1, 0},
    {4, 0x000000, "背景", true, -1, 0},
    {5, 0xE5E5E5, "固定文本", true, -1, 0},
    {6, 0x00FFFF, "名称文本", true, -1, 0},
    {7, 0x00FFFF, "代码文本", true, -1, 0},
    {8, 0x00FFFF, "图元内顶部标题文本", false, -1, 0},
    {9, 0x3C3CFF, "上涨", true, -1, 0},
    {10, 0x00E600, "下跌", true, -1, 0},
    {11, 0xFFFFFF, "平盘", true, -1, 0},
    {12, 0x00C4C4, "总手;手数", true, -1, 0},
    {13, 0x00C4C4, "现手", true, -1, 0},
    {14, 0x00C4C4, "成交额", true, -1, 0},
    {15, 0xFFFFFF, "日期/时间", true, -1, 0},
    {16, 0xFF54FF, "买卖差值", true, -1, 0},
    {17, 0x000080, "横线", true, -1, 0},
    {18, 0x000080, "竖线", true, -1, 0},
    {19, 0x000080, "分时图，网格横线", true, 0, 1},
    {20, 0x000080, "分时图，网格竖线", true, -1, 0},
    {21, 0x000080, "图形边框线", true, 0, 1},
    {22, 0x000080, "图形坐标刻度线", true, 0, 1},
    {23, 0x0000A8, "日线横坐标文本", true, -1, 0},
    {24, 0x0000A8, "日线纵坐标文本", true, -1, 0},
    {25, 0x00CCCC, "成交量纵坐标文本", true, -1, 0},
    {26, 0x00CCCC, "量比纵坐标文本", true, -1, 0},
    {27, 0x00CCCC, "买卖力道纵坐标文本", true, -1, 0},
    {28, 0x00CCCC, "ＡＤＬ纵坐标文本", true, -1, 0},
    {29, 0x00CCCC, "多空纵坐标文本", true, -1, 0},
    {30, 0xFFFFFF, "分时图, 价格线", true, -1, 0},
    {31, 0x000080, "分时图, 中间横线", true, 0, 2},
    {32, 0x54FFFF, "均线", true, -1, 0},
    {33, 0xFFFF00, "成交量跌", true, -1, 0},
    {34, 0x54FFFF, "成交量涨", true, -1, 0},
    {35, 0xFFFFFF, "量比指标", true, -1, 0},
    {36, 0xFFFFFF, "ＡＤＬ指标线", true, 0, 0},
    {37, 0xFFFFFF, "多空指标线", true, 0, 0},
    {38, 0xFFFFFF, "买卖力道之买量", true, -1, 0},
    {39, 0x54FFFF, "买卖力道之卖量", true, -1, 0},
    {40, 0x0000A8, "日线顶部横线", true, -1, 0},
    {41, 0x3C3CFF, "上涨线(阳线)", true, -1, 0},
    {42, 0xE6FF00, "下跌线(阴线)", true, -1, 0},
    {43, 0x000000, "上涨填充(阳线)", true, -1, 0},
    {44, 0xE6FF00, "下跌填充(阴线)", true, -1, 0},
    {46, 0xC0C000, "图形标题", false, -1, 0},
    {47, 0x00C000, "图形背景", false, -1, 0},
    {48, 0x000000, "Tab背景", true, -1, 0},
    {49, 0xE5E5E5, "Tab文本", true, -1, 0},
    {50, 0x000000, "Tab击活背景", true, -1, 0},
    {51, 0x3C3CFF, "Tab击活文本", true, -1, 0},
    {52, 0x000080, "Tab边框", true, 0, 1},
    {53, 0x000080, "Tab左右滚动条", true, -1, 0},
    {54, 0x6A240A, "移动标记背景", false, -1, 0},
    {55, 0x808080, "移动光标线", true, 0, 1},
    {56, 0xC0C0C0, "参数修改背景", true, -1, 0},
    {57, SYS | COLOR_BTNFACE, "对话框背景", false, -1, 0},
    {58, SYS | COLOR_BTNTEXT, "对话框前景", false, -1, 0},
    {59, SYS | COLOR_BTNFACE, "对话框静态文本背景", false, -1, 0},
    {60, SYS | COLOR_BTNTEXT, "对话框静态文本前景", false, -1, 0},
    {61, 0xFFFFFF, "编辑框背景", false, -1, 0},
    {62, SYS | COLOR_BTNTEXT, "编辑框前景", false, -1, 0},
    {63, 0xFFFFFF, "列表框背景", false, -1, 0},
    {64, SYS | COLOR_BTNTEXT, "列表框前景", false, -1, 0},
    {65, 0x000000, "滚动条背景", true, -1, 0},
    {66, 0x000080, "滚动条前景", true, -1, 0},
    {67, 0xFFFFFF, "按钮背景", false, -1, 0},
    {68, SYS | COLOR_BTNTEXT, "按钮前景", false, -1, 0},
    {69, 0xFFFFFF, "列表树背景", false, -1, 0},
    {70, SYS | COLOR_BTNTEXT, "列表树前景", false, -1, 0},
    {71, 0xFFFFFF, "列表控件背景", false, -1, 0},
    {72, SYS | COLOR_BTNTEXT, "列表控件前景", false, -1, 0},
    {73, 0xFF0000, "Tab菜单背景", true, -1, 0},
    {74, 0xFFFFFF, "Tab菜单前景", true, -1, 0},
    {75, 0x000000, "状态条文本", true, -1, 0},
    {76, 0x0080FF, "进 度 条", true, -1, 0},
    {77, 0xFF54FF, "跑马灯文本", false, -1, 0},
    {78, 0x000080, "报表横线", true, 0, 1},
    {79, 0x000080, "报表竖线", true, 0, 1},
    {80, 0x202020, "成本分布", true, -1, 0},
    {81, 0x0000FF, "火焰山", true, -1, 0},
    {82, 0xFF0000, "活跃度", true, -1, 0},
    {83, 0x000000, "资讯背景颜色", true, -1, 0},
    {84, 0x00FFFF, "资讯前景颜色", true, -1, 0},
    {85, 0x008000, "资讯标题背景颜色", false, -1, 0},
    {86, 0x00FF00, "资讯标题前景颜色", false, -1, 0},
    {87, 0x0000A8, "日线图，网格横线", true, 2, 0},
    {88, 0x0000A8, "日线图，网格竖线", true, 2, 0},
    {89, 0x000000, "加亮背景颜色", true, 2, 0},
    {90, 0x00FFFF, "加亮前景颜色", true, 2, 0},
    {91, 0xC0C0C0, "主标题线条", true, 2, 1},
    {92, 0xC8D0D4, "主标题文本填充", true, -1, 0},
    {93, 0x0000FF, "主标题条主文本", true, -1, 0},
    {94, 0xFF0000, "主标题条副文本", true, -1, 0},
    {95, 0x000000, "报表降序加亮", true, -1, 0},
    {96, 0x000000, "报表升序加亮", true, -1, 0},
    {97, 0xFFFFFF, "缺省指标线1", true, 0, 1},
    {98, 0x00EAEA, "缺省指标线2", true, 0, 1},
    {99, 0xAE00AE, "缺省指标线3", true, 0, 1},
    {100, 0xFFFF00, "缺省指标线4", true, 0, 1},
    {101, 0xFF0000, "缺省指标线5", true, 0, 1},
    {102, 0x00FF00, "缺省指标线6", true, 0, 1},
    {103, 0x808080, "缺省指标线7", true, 0, 1},
    {104, 0x008080, "缺省指标线8", true, 0, 1},
    {105, 0x000080, "缺省指标线9", true, 0, 1},
    {106, 0x808000, "缺省指标线10", true, 0, 1},
    {107, 0x800000, "缺省指标线11", true, 0, 1},
    {108, 0x008000, "缺省指标线12", true, 0, 1},
    {109, 0xFF0000, "缺省指标线13", true, 0, 1},
    {110, 0xC07B7B, "缺省指标线14", true, 0, 1},
    {111, 0x666666, "缺省指标线15", true, 0, 1},
    {112, 0x0000FF, "缺省指标线16", true, 0, 1},
    {113, 0x5BADFF, "缺省指标线17", true, 0, 1},
    {114, 0x32CD32, "缺省指标线18", true, 0, 1},
    {115, 0x71B33C, "缺省指标线19", true, 0, 1},
    {116, 0x00FFFF, "缺省指标线20", true, 0, 1},
    {117, 0x00FF00, "缺省指标线21", true, 0, 1},
    {118, 0x8B8368, "缺省指标线22", true, 0, 1},
    {119, 0xFFFFFF, "缺省指标线23", true, 0, 1},
    {120, SYS | COLOR_BTNFACE, "状态条背景", true, -1, 0},
    {121, SYS | COLOR_INFOBK, "tip提示标题背景", true, -1, 0},
    {122, SYS | COLOR_INFOTEXT, "tip提示标题前景", true, -1, 0},
    {123, SYS | COLOR_INFOBK, "tip提示文本背景", true, -1, 0},
    {124, SYS | COLOR_INFOTEXT, "tip提示文本前景", true, -1, 0},
    {125, 0xE5E5E5, "报表表头文本", true, -1, 0},
    {126, 0xE5E5E5, "报表固定文本", true, -1, 0},
    {127, 0xE5E5E5, "报表动态文本", true, -1, 0},
    {128, 0x00FFFF, "报表标题条文本", true, -1, 0},
    {129, 0x0000C0, "港股买盘标题背景", true, -1, 0},
    {130, 0xFF8080, "港股卖盘标题背景", true, -1, 0},
    {131, 0xE18080, "港股相关证券标题背景", true, -1, 0},
    {132, 0xE10000, "港股相关证券标题前景", true, -1, 0},
    {133, 0x0000FF, "可翻页箭头色", true, -1, 0},
    {134, 0x767676, "不可翻页箭头色", true, -1, 0},
    {135, 0x000080, "拆分边框色", true, 0, 1},
    {136, 0x000000, "经纪名色一", true, -1, 0},
    {137, 0xFF0000, "经纪名色二", true, -1, 0},
    {138, 0x0000FF, "经纪名色三", true, -1, 0},
    {139, 0x000000, "报表动态提示背景颜色", true, -1, 0},
    {140, 0x00FFFF, "报表动态提示前景颜色", true, -1, 0},
};

// One row of kFonts, from which BuildFontItems creates a GDI font and fills one element of
// m_fontMembers.
struct FontDef {
  // Not unique: two rows carry -1 and two carry 0, so those four can't be told apart by id.
  short id;
  const char* name;
  const char* face;
  int size;
  bool bold;
  // As for colours, false means a null list in place of m_fontItems; the font itself is created
  // either way.
  bool registered;
};

// The rows fill m_fontMembers in this order, which is not the order of the ids: 2002 stands before
// 2001. A member's position therefore can't be worked out from its id.
const FontDef kFonts[] = {
    {2000, "菜单文本字体", "楷体_GB2312", 14, true, false},
    {2002, "菜单标题字体", "楷体_GB2312", 35, true, false},
    {2001, "指数条", "宋体", 12, true, true},
    {2003, "固定文本", "宋体", 16, true, true},
    {2004, "名称标题文本", "宋体", 16, true, true},
    {2005, "报表字段文本", "宋体", 16, true, true},
    {2006, "报表固定文本", "宋体", 16, true, true},
    {2007, "报表动态文本", "System", 16, true, true},
    {2008, "Tab标签文本", "宋体", 12, false, true},
    {-1, "F10资讯Tab标签文本", "宋体", 16, false, false},
    {-1, "页面Tab标签文本", "宋体", 14, false, false},
    {2009, "资讯浏览", "宋体", 14, false, true},
    {2010, "横向坐标", "Arial", 12, false, true},
    {2011, "纵向坐标", "Arial", 12, false, true},
    {2012, "放大倍数", "Arial", 12, false, false},
    {2013, "图元顶部标题", "Arial", 12, false, true},
    {2014, "图元内文本", "Arial", 12, false, true},
    {2015, "浮动小窗口文本", "Arial", 14, false, false},
    {2016, "打印标题文本", "宋体", 14, false, true},
    {2017, "打印页脚文本", "宋体", 12, false, true},
    {2018, "报表动态提示文本", "Arial", 14, false, true},
    {2019, "报价代码字体", "system", 16, true, true},
    {2020, "标题代码字体", "system", 16, true, true},
    {0, "", "宋体", 16, true, false},
    {0, "", "宋体", 14, false, false},
    {2021, "TIP提示标题字体", "Arial", 12, true, true},
    {2022, "TIP提示文本字体", "Arial", 12, false, true},
    {2023, "右边小图表格字体", "System", 14, true, true},
    {2024, "表格大字报价字体", "Courier New", 19, true, false},
    {2025, "成本分布云文本", "System", 16, true, true},
    {2026, "港股龙虎榜字体", "System", 16, true, true},
    {2027, "港股买卖盘字体", "System", 16, true, true},
};

// One row of kOptions. It has no id field, because BuildOptionItems numbers the rows by their
// position.
struct OptionDef {
  const char* name;
  BYTE kind;
  // For a switch row this is a single bit of a switch word, such as 0x8 or 0x100000, and no two
  // switch rows share one. For a value row it is a plain number such as 0x6635, not a mask.
  int key;
  const char* text;  // null: the hot-key default
};

constexpr BYTE SW = COptionItem::KIND_SWITCH;
constexpr BYTE VAL = COptionItem::KIND_VALUE;
// Ctrl (modifier 2) + F11, as a hot-key control reports it.
constexpr int kQuickHideHotKey = 0x2007A;

// Row order sets the ids, counted up from 4000. Inserting or removing a row in the middle
// renumbers the rows after it and moves the row that kIdGapAfter refers to, so a new row disturbs
// least at the end.
const OptionDef kOptions[] = {
    {"分时图, 横坐标", SW, 0x8, "1"},
    {"分时图, 纵坐标", SW, 0x10, "0"},
    {"日线图, 最大最小值加亮显示", SW, 0x1, "0"},
    {"日线图, 横坐标", SW, 0x2, "1"},
    {"日线图, 纵坐标", SW, 0x4, "1"},
    {"日线图, 从右边开始缩放", SW, 0x20, "1"},
    {"日线图, 纵向从底部开始缩放", SW, 0x40, "1"},
    {"分时图, 纵坐标右边显示", SW, 0x800, "0"},
    {"日线图, 曲线任意拖放", SW, 0x1000, ""},
    {"日线图, 不同股票图形叠加", SW, 0x2000, ""},
    {"日线图, 可删除副图", SW, 0x4000, ""},
    {"日线图, 纵向年月日星期显示", SW, 0x8000, ""},
    {"日线图, 当前点需要数据提示", SW, 0x10000, ""},
    {"日线图, 显示除权详细文本", SW, 0x20000, ""},
    {"日线图, 自动除权", SW, 0x40000, ""},
    {"日线图, 向后除权", SW, 0x80000, ""},
    {"日线图, 纵坐标右边显示", SW, 0x100000, "0"},
    {"行情报价, 有行情更新时高亮显示", SW, 0x4000000, "1"},
    {"自动换页时间", VAL, 0x6635, "1"},
    {"涨速比较时间", VAL, 0x6636, ""},
    {"公告新闻保存", VAL, 0x6637, ""},
    {"买入交易费率", VAL, 0x6638, ""},
    {"卖出交易费率", VAL, 0x6639, ""},
    {"多日线天数", VAL, 0x663A, "10"},
    {"主力大单门限", VAL, 0x6641, "500"},
    {"登陆获取最快站点", VAL, 0x6642, "2"},
    {"预警时间间隔", VAL, 0x663B, ""},
    {"多分钟线5分钟数", VAL, 0x663C, "120"},
    {"日线资料存储", VAL, 0x663D, ""},
    {"分笔成交存储", VAL, 0x663E, ""},
    {"默认主图", VAL, 0x664A, "K线"},
    {"多图组合", VAL, 0x664B, "2*2"},
    {"报价分析表格线", VAL, 0x664C, "4,无表格线"},
    {"报表分析表格线", VAL, 0x664D, "4,无表格线"},
    {"财务分析系列表格线", VAL, 0x664E, "1,横向表格线"},
    {"未完成的收益测试", VAL, 0x664F, ""},
    {"多分时组合", VAL, 0x6650, "10"},
    {"中价计算方法", VAL, 0x6651, ""},
    {"计算条件选股, 交易系统时权息校正", VAL, 0x665F, ""},
    {"权息校正时调整成交量成交额", VAL, 0x6660, ""},
    {"自动从本地盘读取数据", VAL, 0x6661, "1"},
    {"开机自动启动预警", VAL, 0x6662, "1"},
    {"关闭系统时候显示提示", VAL, 0x6663, "1"},
    {"系统登录连接后自动更新:系统板块/除权数据/财务数据", VAL, 0x6664, "1"},
    {"快速隐藏时候显示提示", VAL, 0x6665, "1"},
    {"快速隐藏热键", VAL, 0x6674, nullptr},
    {"窗口风格", VAL, 0x6652, "1, 单窗口风格"},
    {"TIP提示文本显示最大行数", VAL, 0x663F, "10"},
    {"TIP提示自动激活等待时间", VAL, 0x6640, "800"},
    {"状态栏使用Windows标准风格", VAL, 0x6666, "0"},
    {"多分时组图中，不使用多图组合", VAL, 0x6667, "1"},
};
// No item takes the id after the last display switch.
constexpr int kIdGapAfter = 4017;

// Cursor slots and their resource ids; slot 0 is the system arrow.
const struct {
  // Index into m_cursors. The slots run with gaps: 3, 5, 6 and 11 have no row, and
  // BuildDefaultItems does not assign them.
  int slot;
  // Two slots may name the same resource, as 12 and 13 do with 28546.
  int resourceId;
} kCursors[] = {{1, 28559}, {2, 28558}, {4, 28541}, {7, 28542}, {8, 28543}, {9, 28544},
                {10, 28545}, {12, 28546}, {13, 28546}, {14, 28547}, {15, 28548}, {16, 28562}};

// The position is the index in m_soundFiles. The loop in BuildDefaultItems has its own literal 7,
// so the array size and that bound must change together.
const char* const kSoundFiles[7] = {"MenuComm.wav", "MenuPopup.wav", "OpenWin.wav", "CloseWin.wav",
                                    "ErrorOper.wav", "Alarm.wav", "DragEnd.wav"};

// Bits merged into DefaultSwitchBits[0] by BuildDefaultItems. They are set apart from the default
// texts in kOptions, so changing a row's text does not change this word.
constexpr DWORD kDefaultSwitches = 0x615310FA;

// Returns a new CFont that the caller owns, even when GDI gives no handle. In that case the object
// is simply empty, so the caller has to test the handle and not the pointer.
CFont* NewFont(const char* face, int size, bool bold) {
  HFONT handle = CreateFontSimple(face, size, bold ? 2 : 0);
  auto* font = new CFont;
  // From here the CFont owns the handle and deletes it with itself.
  if (handle != nullptr) font->Attach(handle);
  return font;
}

}  // namespace

// Walks kColors once and splits the rows over two stores: ids 97 to 119 become heap objects in
// m_indicatorLineColors, the others fill the fixed array m_colorMembers from m_colorMembersUsed
// onwards.
void CPublicData::BuildColorItems() {
  for (const ColorDef& def : kColors) {
    // System colours are resolved here, once, so the item holds the colour Windows had at this
    // moment and not a link to the system setting.
    const COLORREF color = (def.color & SYS) ? GetSysColor((int)(def.color & ~SYS)) : def.color;
    CPtrArray* list = def.registered ? &m_colorItems : nullptr;
    // Both ends belong to the range, which makes 23 indicator line colours. They are added in
    // table order, so index 0 is id 97 and index 22 is id 119 when the array starts empty.
    if (def.id >= 97 && def.id <= 119) {
      auto* item = new ColorSetting;
      // Set receives the address of the item, so it is allocated on its own and keeps that address
      // however m_indicatorLineColors grows.
      item->Set(def.id, color, def.name, list, def.penStyle, def.penWidth, &m_defaultColorItems);
      m_indicatorLineColors.Add(item);
      continue;
    }
    // Goes on to the next row instead of leaving the loop: a full member array must not keep later
    // indicator line rows, which need no room in it, from being built.
    if (m_colorMembersUsed >= kColorMembers) continue;
    m_colorMembers[m_colorMembersUsed++].Set(def.id, color, def.name, list, def.penStyle, def.penWidth,
                                              &m_defaultColorItems);
  }
}

// Creates the fonts of kFonts and fills m_fontMembers with them, from m_fontMembersUsed onwards.
void CPublicData::BuildFontItems() {
  for (const FontDef& def : kFonts) {
    // Every font row needs a member, so once the array is full the rest of the table can be left,
    // unlike in BuildColorItems.
    if (m_fontMembersUsed >= kFontMembers) break;
    CFont* font = NewFont(def.face, def.size, def.bold);
    // NewFont gives an object even on failure. An empty one is deleted and null goes on in its
    // place, so a font that could not be created still gets its item with id and name, and users
    // of the item must expect a null font.
    if (AfxHandleOf(font) == nullptr) {
      delete font;
      font = nullptr;
    }
    m_fontMembers[m_fontMembersUsed++].Set(def.id, font, def.name, def.registered ? &m_fontItems : nullptr,
                                            &m_defaultFontItems);
  }
}

// Adds the rows of kOptions as option items and gives them consecutive ids from 4000, with one id
// left out after kIdGapAfter.
void CPublicData::BuildOptionItems() {
  int id = 4000;
  for (const OptionDef& def : kOptions) {
    CString text;
    // A null text stands for the hot key and differs from the empty text other rows have as their
    // default. The hot key is written in decimal: 0x2007A becomes "131194".
    if (def.text != nullptr)
      text = def.text;
    else
      text.Format("%i", kQuickHideHotKey);
    // A row that gives no item uses up no id, so the next row is tried with the same number.
    if (AddOptionItem((short)id, def.name, def.key, &m_optionItems, def.kind, text, &m_optionMap) == nullptr)
      continue;
    // With every row added, the eighteenth, the last switch, gets 4017. The step is then 2, and
    // the first value row gets 4019 instead of 4018.
    id += id == kIdGapAfter ? 2 : 1;
  }
}

// Fills the settings object with its built-in defaults and returns TRUE. The item tables come
// first because the tip items further down are looked up in them; the cursors, sounds and switches
// in between do not depend on the tables.
BOOL CPublicData::BuildDefaultItems() {
  GetFormulaNameMap();
  SyncBlockDefinitions();

  BuildColorItems();
  BuildFontItems();
  BuildOptionItems();

  m_defBigCode = GetProfileStringByResIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_DEFBIGCODE, "1A0001");
  // Covers a profile entry that is present but empty, for which the default passed to the call
  // above may not apply.
  if (m_defBigCode.IsEmpty()) m_defBigCode = "1A0001";
  // The arrow belongs to Windows, hence the null module; the other cursors come from the program's
  // resources. LoadCursor hands out shared cursors, which must not be destroyed.
  m_cursors[0] = LoadCursor(nullptr, IDC_ARROW);
  for (const auto& c : kCursors) m_cursors[c.slot] = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(c.resourceId));
  for (int i = 0; i < 7; i++) {
    // Releases the string of an earlier run before the slot is overwritten. The slot must hold
    // null or a CString made with new; deleting null does nothing.
    delete m_soundFiles[i];
    m_soundFiles[i] = new CString(kSoundFiles[i]);
  }
  m_smallValues[0] = 20;
  m_smallValues[1] = 3;
  // Merged with OR, so bits already set in the shared default word stay set. This has to come
  // before the copies below, or m_switches[0] would miss these bits.
  DefaultSwitchBits[0] |= kDefaultSwitches;
  m_switches[0] = DefaultSwitchBits[0];
  m_switches[1] = DefaultSwitchBits[1];

  // These pointers lead to items built above, so they must be fetched after BuildColorItems and
  // BuildFontItems.
  m_reportTipBackItem = GetColorMember(COLOR_ITEM_REPORT_TIP_BACK);
  m_reportTipTextItem = GetColorMember(COLOR_ITEM_REPORT_TIP_TEXT);
  m_reportTipFontItem = GetFontMember(2018);
  // The tip keeps the colours by address, so only the process's own settings may hand them over:
  // a scratch settings object would leave it pointing at freed items.
  if (this == GetPublicData()) {
    CFontItem* textFont = GetFontMember(2022);
    CFontItem* titleFont = GetFontMember(2021);
    // The order matters: background and foreground of the tip text first, then background and
    // foreground of the tip title. The pointers go to ForwardToDataTip in this same order.
    ColorSetting* colors[4] = {GetColorMember(123), GetColorMember(124), GetColorMember(121), GetColorMember(122)};
    COLORREF* values[4] = {};
    // Takes the address of the colour inside the item, not a copy of its value. An item that was
    // not found passes null.
    for (int i = 0; i < 4; i++) values[i] = colors[i] ? &colors[i]->color : nullptr;
    ForwardToDataTip(textFont ? textFont->font : nullptr, titleFont ? titleFont->font : nullptr, values[0], values[1],
                     values[2], values[3]);
  }
  return TRUE;
}
