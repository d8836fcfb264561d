/*
 * Defines the shared labels, font names, menu names and character tables, with two lookups over
 * them. GetAttachmentIcon picks an icon by a type number in text form, and FindFullWidthChar finds
 * a two-byte character's position in a full-width table. Tables are read by position, so
 * reordering entries changes what an index means.
 */
#include "globals/Tables.h"

#include <cstdlib>
#include <cstring>

// Blanks fill up the width: one star is 2 bytes plus 8 blanks, two stars are 4 plus 6.
const CString g_InfoLevelStars[5] = {
    "★        ", "★★      ", "★★★    ", "★★★★  ", "★★★★★",
};

const DownloadCategoryItem g_DownloadCategories[6] = {
    {0, "午盘数据"}, {1, "盘后数据"}, {2, "每日资讯"}, {3, "股本信息"}, {4, "板块信息"}, {5, "财务数据"},
};

const CString g_FinanceItemNames[39] = {
    "应收款",   "备用",     "总股本",     "国家股",     "发起人法人股", "法人股",     "B股",
    "H股",      "流通A股",  "职工股",     "A2转配股",   "总资产",       "流动资产",   "固定资产",
    "无形资产", "长期投资", "流动负债",   "长期负债",   "资本公积金",   "每股公积金", "股东权益",
    "主营收入", "主营利润", "其他利润",   "营业利润",   "投资收益",     "补贴收入",   "营业外收支",
    "上年损益调整", "利润总额", "税后利润", "净利润",   "未分配利润",   "每股未分配", "每股收益",
    "每股净资产", "调整每股收益", "股东权益比", "资产收益率",
};

const CString g_EditorFontNames[8] = {
    "Arial", "MS Sans Serif", "Times New Roman", "仿宋_GB2312", "黑体", "楷体_GB2312", "隶书", "宋体",
};

const MenuNameItem g_ShortcutMenuNames[9] = {
    {26018, "图表分析"},     {26019, "报表分析"},         {26020, "多图分析"},
    {26021, "主菜单"},       {26022, "信息浏览"},         {26030, "多图弹出菜单"},
    {26031, "技术分析弹出菜单"}, {26035, "分时走势弹出菜单"}, {26036, "大盘分析弹出菜单"},
};

const CString g_ChooseIndicatorPrompt = "请选择显示指标...";
const CString g_ProfileFileName = "Merowlind.ini";

const CString g_AttachmentIcons[5] = {
    "<IMG boder:none border=0 height=16 width=16 src=\"images\\图标TXT.bmp\">",
    "<IMG boder:none border=0 height=16 width=16 src=\"images\\图标HTM.bmp\">",
    "<IMG boder:none border=0 height=16 width=16 src=\"images\\图标PDF.bmp\">",
    "<IMG boder:none border=0 height=16 width=16 src=\"images\\图标DOC.bmp\">",
    "<IMG boder:none border=0 height=16 width=16 src=\"images\\图标XLS.bmp\">",
};

const CString& GetAttachmentIcon(LPCSTR typeText) {
  // atoi reads a text without leading digits as 0; strtol keeps a huge number from wrapping.
  long type = typeText ? std::strtol(typeText, nullptr, 10) : 0;
  // "3" gives the DOC icon and "7" the PDF one; null or "abc" counts as 0 and gives TXT.
  return g_AttachmentIcons[(type >= 0 && type <= 4) ? type : 2];
}

const CString g_MarketCategoryNames[5] = {"股票", "港股", "期货", "外盘", "外汇"};
// Parallel to the names above: index 3 is 0x5000. The values are not evenly spaced, so the index
// cannot be calculated from the word.
const WORD g_MarketCategoryWords[5] = {0x1000, 0x2000, 0x4000, 0x5000, 0x8000};

const CString g_InvalidValueText = " －";
const CString g_NoLoginHelpText =
    "非常抱歉，您本次登录没有通过验证，暂时无法使用该功能。\r\n如果想使用请尝试退出并重新登录。";

const CString g_GuiFaceName = "Tahoma";
const CString g_FallbackFaceName = "MS Sans Serif";
const CString g_VerticalFaceName = "Arial";

const char g_FullWidthPunctuation[] = "！＠＃＄％＾＆＊（）｜｛｝：；＇＂“”＜＞《》〈〉，．。／？－＋＝";
const char g_FullWidthOperators[] = "（，＆｜！－＝＜＞《》〈〉";
const char g_FullWidthDigits[] = "０１２３４５６７８９．。";
const char g_FullWidthLetters[] = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
const char g_AsciiSymbols[] = "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ ";

// Steps by whole characters: "２" lies at byte offset 4 of g_FullWidthDigits and gives 2. A null or
// one-byte ch gives -1. Do not pass g_AsciiSymbols, whose entries are single bytes.
int FindFullWidthChar(const char* table, const char* ch) {
  if (!table || !ch || !ch[0] || !ch[1]) return -1;
  size_t n = std::strlen(table);
  for (size_t i = 0; i + 1 < n; i += 2)
    if (table[i] == ch[0] && table[i + 1] == ch[1]) return (int)(i / 2);
  return -1;
}
