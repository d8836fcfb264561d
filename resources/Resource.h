#pragma once
// Ids of the program's resources that the windows load by number, and of its commands.
#include <cstddef>

enum : unsigned {
  IDD_CATCH_SCREEN = 9,       // screen capture
  IDD_SYSTEM_SET = 294,       // basic options page
  IDD_FLOAT_WND = 465,        // real-time commentary window
  IDD_VERINFO_PICTURE = 7108, // About as a full picture
  IDD_PROMPT = 10015,         // notice pop-up
  IDD_MEMO_BROWSE = 10093,    // memo book browser
  IDD_SET_LINE_STYLE = 10098, // pen style and width of a colour entry
  IDD_PREVIEW_BAR = 26100,    // print preview bar
  IDD_VERINFO = 26106,        // About with the module versions
  IDD_FOLDER_HOOK = 26114,    // folder chooser
};

enum : int {
  IDC_LINE_STYLE = 1001,
  IDC_LINE_WIDTH = 1002,
  IDC_FLOAT_LIST = 1001,
  IDC_CAPTURE_OK = 1006,
  IDC_MEMO_TIME_LABEL = 2000,
  IDC_MEMO_SUBJECT = 2001,
  IDC_PROMPT_TEXT = 1309,
  IDC_PROMPT_SAVE = 10060,
  IDC_CAPTURE_TIP = 10036,
  IDC_CAPTURE_TITLE = 10037,
  IDC_CAPTURE_SOURCE = 10038,
  IDC_MEMO_LIST = 10158,
  IDC_CAPTURE_PROMPT = 10186,
  IDC_MEMO_DELETE = 10190,
  IDC_MEMO_NEW = 10191,
  IDC_MEMO_PREVIOUS = 10193,
  IDC_MEMO_NEXT = 10194,
  IDC_MEMO_SAVE = 10241,
  IDC_MEMO_DATE = 10259,
  IDC_MEMO_CONTENT = 10260,
  IDC_MEMO_MORE = 10261,
  IDC_MEMO_BOOKS = 10264,
  IDC_MEMO_AUTOSAVE = 10265,
  IDC_PRINT_TITLE = 26101,
  IDC_PRINT_LEFT = 26102,
  IDC_PRINT_TOP = 26103,
  IDC_PRINT_RIGHT = 26104,
  IDC_PRINT_BOTTOM = 26105,
  IDC_VERINFO_LIST = 26107,
  IDC_VERINFO_PRODUCT = 26108,
  IDC_VERINFO_NOTICE = 26109,
  IDC_VERINFO_EMAIL = 26110,
  IDC_VERINFO_WEB = 26111,
  IDC_VERINFO_HEADING = 26112,
  IDC_FOLDER_TREE = 26115,
  IDC_FOLDER_PATH = 26116,
};

// Menu, tool-bar and key commands (WM_COMMAND ids), by the menu text where there is one.
enum : unsigned {
  // Sectors and stock lists.
  ID_BLOCK_COMMAND_FIRST = 26201,     // sector commands of the page frame, to 28401
  ID_SECTOR_NOTHING = 26227,          // a spare of the sector menus: no action
  ID_SECTOR_ADD_FIRST = 26257,        // first of the add-to-sector items: no action
  ID_ADD_SYSTEM_SECTOR_FIRST = 26565, // system sectors of the add-to-sector menu
  ID_ADD_SYSTEM_SECTOR_LAST = 26575,
  ID_SERVER_SCREENING = 27189,        // the server's stock-screening dialog
  ID_SYSTEM_STOCK_POOL = 27190,       // the server's system stock pool
  ID_SCREEN_CAPTURE = 27191,          // 截图(&E)...
  ID_DEFAULT_PAGE = 27192,
  ID_REPORT_FIELD_GROUPS = 27220,     // the report's field-group dialog
  ID_CHOOSE_STOCKS = 27331,           // 选择股票
  ID_BLOCK_COMMAND_LAST = 28401,
  // The grid's header menu.
  ID_GRID_HEADER_FIRST = 27432,
  ID_GRID_SORT_DESCENDING = 27433,
  ID_GRID_SORT_ASCENDING = 27434,
  ID_GRID_LINES_ROWS = 27435,         // 横向表格线
  ID_GRID_LINES_COLUMNS = 27436,      // 纵向表格线
  ID_GRID_LINES_BOTH = 27437,         // 纵横表格线
  ID_GRID_LINES_NONE = 27438,         // 无表格线
  ID_GRID_ALIGN_LEFT = 27439,
  ID_GRID_ALIGN_RIGHT = 27440,
  ID_GRID_ALIGN_CENTRE = 27441,
  ID_GRID_PRINT = 27470,
  ID_GRID_HEADER_LAST = 27474,
  // Index and trend commands of the pages, 28464 to 28489.
  ID_INDEX_TREND_FIRST = 28464,
  ID_INDEX_TREND_LAST = 28489,
  // The intraday page's 查看 menu.
  ID_TREND_VIEW_PRICE = 28403,        // 分时走势
  ID_TREND_VIEW_VOLUME_RATIO = 28404, // 量比指标
  ID_TREND_VIEW_BUY_SELL = 28405,     // 买卖力道
  ID_TREND_VIEW_OPEN_INTEREST = 28406,  // 总持指标
  // Information commands, 28490 to 28691.
  ID_INFO_COMMAND_FIRST = 28490,
  ID_BROWSER = 28490,                 // 浏览器 (Ctrl+F10)
  ID_FORUM_PAGE = 28497,              // 论坛资讯浏览 (also its page template)
  ID_TRADING_BAR = 28500,             // 交易系统
  ID_INFO_PROVIDER = 28502,           // 更换当前资讯商
  ID_CHAT_FIRST = 28503,              // 聊天精灵, one per way in
  ID_CHAT_SECOND = 28504,
  ID_CHAT_LAST = 28505,
  ID_SHOW_INFO_TREE = 28508,          // 资讯树 (Ctrl+F1)
  ID_INFO_SEARCH = 28509,             // 资讯检索
  ID_INFO_FAVOURITES = 28510,         // 资讯收藏夹
  ID_LIVE_COMMENTARY = 28512,         // 实时解盘
  ID_SINGLE_LINK_2 = 28579,           // the profile's second single link
  ID_INFO_SETTINGS = 28585,           // the settings sheet at its information page
  ID_SINGLE_LINK = 28586,             // the profile's single link
  ID_INFO_COMMAND_LAST = 28691,
  ID_INFO_TREE_FIRST = 28692,         // items of the information tree
  ID_INFO_TREE_LAST = 28712,
  // The K-line page's menus.
  ID_KLINE_COMMAND_FIRST = 28713,
  ID_KLINE_ZOOM_RANGE = 28714,        // 放大
  ID_KLINE_RANGE_STATISTICS = 28716,  // 阶段统计
  ID_KLINE_COPY_DATA = 28719,         // 复制数据
  ID_KLINE_INDICATOR_NOTES = 28720,   // 指标用法注释
  ID_KLINE_INDICATOR_PARAMS = 28721,  // 调整指标参数
  ID_KLINE_DELETE_FIGURE = 28722,     // 删除 / 删除叠加
  ID_KLINE_EDIT_FORMULA = 28723,      // 修改指标公式
  ID_KLINE_MAIN_INDICATOR = 28730,    // 删除 of the main chart's menu
  ID_KLINE_POINT_FIGURE = 28731,      // 圈叉线
  ID_KLINE_AXIS_ORDINARY = 28732,     // 普通K线
  ID_KLINE_AXIS_PERCENT = 28733,      // 百分比线
  ID_KLINE_INVERSE_RATE = 28734,      // 反汇率
  ID_KLINE_NEW_FORMULA = 28735,       // 快速新建公式
  ID_KLINE_FLIP_AXIS = 28736,         // 坐标翻转
  ID_KLINE_COPY_RANGE = 28739,        // 区间数据复制
  ID_KLINE_CURSOR_LEFT = 28742,       // 左移
  ID_KLINE_CURSOR_RIGHT = 28743,      // 右移
  ID_BARS_ORDINARY = 28748,
  ID_BARS_TREND_MERGED = 28749,
  ID_KLINE_DELETE_SIGNALS = 28750,    // 删除指示
  ID_KLINE_TOGGLE_INDICATORS = 28751, // 显隐指标
  ID_KLINE_COMMAND_LAST = 28751,
  ID_MARKET_REPORT_SHANGHAI = 28768,  // the report of one market of each class
  ID_MARKET_REPORT_HONGKONG = 28769,
  ID_MARKET_REPORT_FUTURES = 28770,
  ID_MARKET_REPORT_OUTER = 28771,
  ID_MARKET_REPORT_FOREX = 28772,
  ID_DATA_MENU_FIRST = 29249,         // menus 110 and 111 of the data view
  ID_DATA_MENU_SECOND = 29250,
  // Page commands of the page frame, 29794 to 30294.
  ID_PAGE_COMMAND_FIRST = 29794,
  ID_VIEW_MAIN_TOOLBAR = 29796,       // 主工具条(&T)
  ID_VIEW_DRAW_TOOLBAR = 29797,       // 画线工具条\tCtrl+X
  ID_VIEW_TICKER = 29798,             // 跑马灯(&D)
  ID_VIEW_STATUS = 29799,             // 状态条(&S)
  ID_CROSSHAIR = 29801,               // 十字光标
  ID_PAGE_TAB_BAR = 29802,            // 页面管理条
  ID_AUTO_SWITCH = 29803,             // 自动换页 / 停止自动换页
  ID_SWITCH_TYPE = 29806,             // 类型切换 of the tool bar
  ID_ALARM_SWITCH = 29812,            // 预警开关(&O)
  ID_ALARM_SETTINGS = 29813,          // 预警设置...(&S)
  ID_ALARM_LIST = 29814,              // 预警列表...(&L)
  ID_BOX_CLICK_FIRST = 29820,         // a double-click into the page's box, one per button
  ID_BOX_CLICK_SECOND = 29821,
  ID_BOX_CLICK_THIRD = 29822,
  ID_BOX_CLICK_LAST = 29823,
  ID_PAGE_REFRESH = 29843,            // F5 on the multi-stock page
  ID_MULTI_STOCK = 29856,             // 多股票组合\tCtrl+M
  ID_MULTI_PERIOD = 29857,            // 多周期组合(&M)
  ID_SELECT_CONDITION = 29864,        // 条件选股
  ID_SELECT_CUSTOM = 29865,           // 定制选股
  ID_SELECT_INDICATOR = 29866,        // 指标选股
  ID_SELECT_SMART = 29867,            // 智能选股
  ID_SELECT_PLUGIN = 29868,           // 插件选股
  ID_REPORT_INDICATOR_RANK = 29870,   // 指标排列报表(&U)
  ID_REPORT_INDICATOR_ADD = 29871,    // the same, with indicators added
  ID_TRADING_SYSTEM_REVIEW = 29872,   // 交易系统评价
  ID_TRADING_SYSTEM_BEST = 29873,     // 交易系统优选
  ID_STOCK_PAGE_DOMESTIC = 29877,     // offered for domestic codes only, as 30074 and 30075
  ID_QUOTE_AXIS_10_PERCENT = 29881,   // 10%分时图坐标
  ID_DEFINE_PAGE = 29883,             // 定义画面...
  ID_FUNCTION_GROUP_BAR = 29884,      // 关闭收藏 of the tool bar
  ID_SETTINGS_SHEET = 29885,          // the settings sheet at its first page
  ID_OWN_SECTORS = 29887,             // 自选板块(&B)...
  ID_CLASS_SECTORS = 29888,           // 分类股
  ID_SYSTEM_SECTORS = 29889,          // 系统板块...
  ID_MENU_PAGE_TREND = 29891,         // 分时走势图
  ID_MENU_PAGE_BUY_SELL = 29892,      // 买卖力道
  ID_MENU_PAGE_VOLUME_RATIO = 29893,  // 量比指标
  ID_REINITIALISE_DATA = 29894,       // 重新初始化数据(&R)
  ID_REPORT_HOT_SECTORS = 29896,      // 热门板块分析(&R)
  ID_REPORT_STRENGTH = 29897,         // 强弱分析报表(&Q)
  ID_INTERVAL_CHANGE = 29913,         // 区间分析: 涨跌幅度
  ID_INTERVAL_TURNOVER = 29914,       // 区间分析: 换手率排名
  ID_INTERVAL_VOLUME_RATIO = 29915,   // 区间分析: 量比幅度
  ID_INTERVAL_SWING = 29916,          // 区间分析: 震荡幅度
  ID_INTERVAL_FORMULA = 29917,        // 区间分析 by the list's first formula
  ID_ANALYSIS_FORMULA = 29919,        // the analysis report's indicator
  ID_ANALYSIS_DATE_RANGE = 29920,     // 时间股票设置
  ID_ANALYSIS_STRENGTH = 29921,       // 设定强度参数
  ID_ADJUST_FORWARD = 29925,          // 前复权\tF11
  ID_ADJUST_BACKWARD = 29926,         // 后复权
  ID_ADJUST_NONE = 29928,             // 不复权
  ID_ADJUST_CYCLE = 29929,            // F11: none, forward, backward
  ID_TRANSPORT_OPTION = 29933,        // the quotes connection's transport option
  ID_RIGHT_BAR = 29974,               // 显示右边信息栏 / 隐藏右边信息栏
  ID_PAN_PAGE = 29981,                // 平移画面
  ID_BOX_INSERT_LEFT = 29982,         // 左插入
  ID_BOX_INSERT_ABOVE = 29983,        // 上插入
  ID_BOX_INSERT_RIGHT = 29984,        // 右插入
  ID_BOX_INSERT_BELOW = 29985,        // 下插入
  ID_BOX_REMOVE = 29986,              // 删除单元
  ID_BOX_ZOOM = 29987,                // 放大/缩小单元
  ID_FONT_SETTINGS = 29993,           // 字体设置...
  ID_FULL_SCREEN = 29996,             // 全屏显示\tALT+ENTER
  ID_TOGGLE_OWN_SECTOR = 29997,       // the current stock into or out of the own sector
  ID_FORWARD_TABLE = 29999,           // the page's table command
  ID_PAGE_COMMAND_LAST = 30294,
  ID_DRAWING_TOOL_FIRST = 30081,      // the drawing tools of the page views
  ID_DRAWING_TOOL_LAST = 30111,
  ID_FINANCE_CHART_FIRST = 30648,
  ID_FINANCE_CHART_LAST = 30654,
  ID_SERVICE_TREE_FIRST = 41122,      // items of the broker service tree
  ID_SERVICE_TREE_LAST = 41222,
  ID_BLOCK_FILE_FIRST = 41223,        // sector files of the sector menus
  ID_BLOCK_FILE_LAST = 41437,
};

namespace resources {

// Makes the program's dialog templates (and their initial control data) known to the layer.
// Only pointers are stored, so it costs next to nothing at start-up; calling again is harmless.
void RegisterProgramResources();

}  // namespace resources

namespace platform {
struct DialogTemplate;
}
namespace resources {
// The registered dialog templates, for checks over all of them.
const platform::DialogTemplate* ProgramDialogTemplates(size_t* count);
}  // namespace resources
