/*
 * Edits the definition of one report tab, the semicolon-separated line in m_definition, through
 * three combo boxes. On opening, the line is parsed into a page kind, a market name and a menu
 * text, which the fill methods then use to preselect their rows, so m_definition and m_caption
 * must be set before the dialog opens. Choosing another page kind refills the menu box, because
 * the kind decides which menus are offered. OK rebuilds the whole line from the selections and the
 * unchanged caption; nothing before that writes m_definition.
 */
#include "tabs/TabPropertySet.h"

#include <iterator>

#include "market/MarketTable.h"
#include "tabs/ReportTabs.h"
#include "tabs/SectorMenus.h"
#include "tabs/TabManageSet.h"
#include "win32/Dialogs.h"

namespace {

enum : UINT { IDD_TAB_PROPERTY = 30868, IDC_PAGE_KIND = 10008, IDC_MARKET_KIND = 10407, IDC_POPUP_MENU = 10010 };

const platform::DialogItem kPropertyItems[] = {
    {"Static", -1, 10, 12, 40, 8, 0, "页面标志:"},
    {"ComboBox", IDC_PAGE_KIND, 55, 10, 80, 100, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ""},
    {"Static", -1, 10, 37, 40, 8, 0, "市场类别:"},
    {"ComboBox", IDC_MARKET_KIND, 55, 35, 80, 120, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ""},
    {"Static", -1, 10, 62, 40, 8, 0, "弹出菜单:"},
    {"ComboBox", IDC_POPUP_MENU, 55, 60, 80, 120, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ""},
    {"Button", IDOK, 20, 105, 45, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "确认"},
    {"Button", IDCANCEL, 80, 105, 45, 14, WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kPropertyTemplates[] = {
    {IDD_TAB_PROPERTY, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 145, 130, "设置Tab属性",
     kPropertyItems, (int)(sizeof kPropertyItems / sizeof kPropertyItems[0]), "宋体", 9},
};

struct Row {
  int value;
  const char* text;
};
const Row kPageKinds[] = {{300, "自选股"}, {200, "板块股"}, {8100, "分类股"}};
// The values are the mask's hex digits read as a decimal number: mask 0x80 is listed as 80 and
// mask 0x100 as 100.
const Row kMenuMasks[] = {{10, "外汇"}, {8, "外盘"},  {4, "期货"},   {2, "港股"},         {1, "沪深股票"},
                          {20, "板块"}, {40, "自选股"}, {80, "排名"}, {100, "自定义菜单"}, {200, "市场一级"}};

}  // namespace

BEGIN_MESSAGE_MAP(PakTabPropertySet, CTevBaseDialog)
  ON_CBN_SELCHANGE(IDC_PAGE_KIND, OnPageKindChanged)
  ON_CBN_SELCHANGE(IDC_POPUP_MENU, OnMenuMaskChanged)
END_MESSAGE_MAP()

PakTabPropertySet::PakTabPropertySet(CWnd* parent) : CTevBaseDialog(IDD_TAB_PROPERTY, parent) {
  // The first dialog constructed registers the template; later ones find it and skip this.
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_TAB_PROPERTY))) platform::RegisterDialogTemplates(kPropertyTemplates);
}

void PakTabPropertySet::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_PAGE_KIND, m_pageKinds);
  DDX_TevControl(pDX, IDC_MARKET_KIND, m_markets);
  DDX_TevControl(pDX, IDC_POPUP_MENU, m_menus);
}

BOOL PakTabPropertySet::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Parsing comes before the fills, which read m_marketName, m_nPageKind and m_menuText to choose
  // their rows.
  ParseDefinition();
  FillMarketList();
  FillPageKindList();
  FillMenuMaskList(m_nPageKind);
  SetWindowText(m_caption + "属性设置");
  return TRUE;
}

// Both tables are searched by number, so the text must be decimal digits; an unknown key or number
// gives an empty string.
CString PakTabPropertySet::LookupText(LPCSTR key, LPCSTR value) const {
  const bool menus = strcmp(key, "弹出菜单掩码") == 0;
  if (!menus && strcmp(key, "页面tag") != 0) return CString();
  const int number = atoi(value ? value : "");
  const Row* rows = menus ? kMenuMasks : kPageKinds;
  const int count = menus ? (int)std::size(kMenuMasks) : (int)std::size(kPageKinds);
  for (int i = 0; i < count; ++i)
    if (rows[i].value == number) return rows[i].text;
  return CString();
}

void PakTabPropertySet::ParseDefinition() {
  ReportTabFields parsed;
  if (!ParseReportTabValue(m_definition, parsed)) return;
  // Field 2 is decimal here, unlike the bar's reading.
  int start = m_definition.Find(';');
  // For "82;8100;..." the first semicolon is at 2, so Mid(3) starts at "8100;" and atoi stops at
  // the next semicolon, giving 8100.
  m_nPageKind = atoi(CString(m_definition).Mid(start + 1));
  m_pageKindText.Format("%d", m_nPageKind);
  if (parsed.market) {
    // The low four bits are the index of the stock type and the rest is the market: 0x1001 is type
    // 1 of market 0x1000. An index past the market's types leaves the name empty.
    const MarketInfo* info = GetMarketInfo((WORD)(parsed.market & 0xFFF0));
    const int index = parsed.market & 0xF;
    if (info && index < info->nTypeCount) m_marketName = KindNameOfMarket(info, index);
  }
  if (parsed.count > 4) {
    CString key;
    // Printing in hex restores the digits the mask table uses: 0x40 becomes "40", which finds row
    // 40.
    key.Format("%x", parsed.key);
    m_menuText = LookupText("弹出菜单掩码", key);
  }
}

void PakTabPropertySet::FillMarketList() {
  m_markets.ResetContent();
  CStringArray names;
  CDWordArray types;
  ListTabStockTypes(0, names, types);
  int chosen = -1;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    // A repeated name adds no second row: the first keeps its type as item data and is still
    // chosen when the name is the tab's market.
    const int listed = m_markets.GetCount() ? m_markets.FindString(0, names[i]) : -1;
    if (listed >= 0) {
      if (names[i] == m_marketName) chosen = listed;
      continue;
    }
    const int at = m_markets.InsertString(m_markets.GetCount(), names[i]);
    m_markets.SetItemData(at, types[i]);
    if (names[i] == m_marketName) chosen = at;
  }
  // When the tab's market is not listed, the first row is preselected, and OK would save that one.
  if (m_markets.GetCount() > 0) m_markets.SetCurSel(chosen >= 0 ? chosen : 0);
}

void PakTabPropertySet::FillPageKindList() {
  m_pageKinds.ResetContent();
  int chosen = 0;
  for (const Row& row : kPageKinds) {
    const int at = m_pageKinds.AddString(row.text);
    m_pageKinds.SetItemData(at, (DWORD_PTR)row.value);
    if (row.value == m_nPageKind) chosen = at;
  }
  m_pageKinds.SetCurSel(chosen);
}

void PakTabPropertySet::FillMenuMaskList(int pageKind) {
  m_menus.ResetContent();
  // The blank row stays at index 0 and means no menu; OnOK relies on this when it tests for an
  // index above 0.
  m_menus.SetItemData(m_menus.AddString(""), 0);
  int chosen = 0;
  for (const Row& row : kMenuMasks) {
    const bool sector = row.value == 20, own = row.value == 40;
    // Kind 200 is offered only mask 20 and kind 300 only mask 40; other kinds get every mask
    // except those two.
    if (pageKind == 200 ? !sector : pageKind == 300 ? !own : (sector || own)) continue;
    const int at = m_menus.AddString(row.text);
    m_menus.SetItemData(at, (DWORD_PTR)row.value);
    if (m_menuText == row.text) chosen = at;
  }
  m_menus.SetCurSel(chosen);
}

void PakTabPropertySet::OnPageKindChanged() {
  const int i = m_pageKinds.GetCurSel();
  if (m_pageKinds.GetCount() > 0 && i >= 0) FillMenuMaskList((int)m_pageKinds.GetItemData(i));
}

void PakTabPropertySet::OnMenuMaskChanged() {
  if (m_markets.GetCount() > 0 && m_markets.GetCurSel() < 0) MessageBox("请选择市场类别!", "提示", MB_OK);
}

void PakTabPropertySet::OnOK() {
  const int kind = m_pageKinds.GetCurSel();
  if (m_pageKinds.GetCount() == 0 || kind < 0) {
    MessageBox("请选择页面标志!", "提示", MB_OK);
    return;
  }
  // Without a stock type the tab would have no market: asked for rather than saved half-made.
  const int market = m_markets.GetCurSel();
  if (m_markets.GetCount() == 0 || market < 0) {
    MessageBox("请选择市场类别!", "提示", MB_OK);
    return;
  }
  // Both checks have passed by now, so a refused OK leaves the old definition whole. Kind 200,
  // type 0x1001 and mask 20 give "82;200;1001;", the caption, then ";20;".
  m_definition.Format("82;%d;", (int)m_pageKinds.GetItemData(kind));
  m_definition += TabMarketText((int)m_markets.GetItemData(market)) + ";" + m_caption + ";";
  const int menu = m_menus.GetCurSel();
  // With the blank row chosen the line ends after the caption, and ParseDefinition then looks up
  // no menu unless it counts more than four fields.
  if (m_menus.GetCount() > 0 && menu > 0) {
    CString mask;
    mask.Format("%d;", (int)m_menus.GetItemData(menu));
    m_definition += mask;
  }
  EndDialog(IDOK);
}
