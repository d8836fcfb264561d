/*
 * Keeps the menu tree as a static table and shows one level of it at a time as a list. A vector of
 * menu positions records the way down from the root, and ShowMenu rebuilds the title and the list
 * from the level that path reaches. Activate either extends the path, runs the command text stored
 * behind an entry's "?", or forwards the entry's id; Back shortens the path and reselects the
 * entry it came from. Row 0 of each level is a header, so list index and menu position differ by
 * one throughout. RunMenuCommand turns command text into a stock target, lets the user pick a
 * stock where the kind needs one, and hands the target to a newly opened page.
 */
#include "pages/ViewMenuPage.h"

#include <cstring>

#include "chartbase/DrawList.h"
#include "chartbase/PublicData.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "formula/StockItemInfo.h"
#include "market/StockFind.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"
#include "uikit/MemoryPaintDC.h"
#include "win32/Dialogs.h"
#include "resources/Resource.h"

namespace {

using platform::MenuEntry;
constexpr UINT S = MF_STRING, P = MF_POPUP, E = MF_END;
// Shared by all entries that carry a command string, so the id cannot tell them apart; the text
// after "?" does.
constexpr UINT kCommandEntry = 65535;
constexpr UINT kExit = 57665;
constexpr int kTitleFont = 2002;   // "菜单标题字体"
constexpr int kListFont = 2000;    // "菜单文本字体"
constexpr int kTitleColour = 3;    // "菜单标题文本"
constexpr int kTextColour = 2;

// A P row opens a level and an E row closes the innermost open one. The first S row of each level
// is its header and must stay first, because ShowMenu parses position 0 and lists from position 1.
const MenuEntry kMenu[] = {
    {P, 0, "主菜单"},
    {S, 0, "1;-1;curcenvcerhf;行情分析系统"},
    {P, 0, "１．大盘分析"},
    {S, 0, "2;10;curcenvcecolrhf;大盘分析"},
    {S, 28465, "　１．上证１８０指数"}, {S, 28466, "　２．上证走势"}, {S, 28467, "　３．上证领先指标"},
    {S, 28468, "　４．上证Ａ股走势"}, {S, 28469, "　５．上证Ｂ股走势"}, {S, 28470, "　６．上证ＡＤＬ指标"},
    {S, 28471, "　７．上证多空指标"}, {S, 28472, "　８．上证买卖力道"}, {S, 28473, "　９．上证分类指数走势"},
    {S, 28474, "１０．深证综指走势"}, {S, 28475, "１１．深证成指走势"}, {S, 28476, "１２．深证领先指标"},
    {S, 28477, "１３．深证Ａ股走势"}, {S, 28478, "１４．深证Ｂ股走势"}, {S, 28479, "１５．深证ＡＤＬ指标"},
    {S, 28480, "１６．深证多空指标"}, {S, 28481, "１７．深证买卖力道"}, {S, 28482, "１８．深证分类指数走势"},
    {S, 28483, "１９．上证深证走势"},
    {E, 0, nullptr},
    {P, 0, "２．报价分析"},
    {S, 0, "1;-1;curcenvcerhf;报价分析"},
    {S, kCommandEntry, "１．自选股?114;768"}, {S, kCommandEntry, "２．分类股?114;256"}, {S, kCommandEntry, "３．板块股?114;512"},
    {E, 0, nullptr},
    {P, 0, "３．即时分析"},
    {S, 0, "1;-1;curcenvcerhf;即时分析"},
    {S, kCommandEntry, "１．分时走势图?96;48"}, {S, kCommandEntry, "２．买卖力道?96;49"}, {S, kCommandEntry, "３．量比指标?96;50"},
    {E, 0, nullptr},
    {P, 0, "４．技术分析"},
    {S, 0, "1;-1;curcenvcerhf;技术分析"},
    {S, kCommandEntry, "１．　５分钟?36;1"}, {S, kCommandEntry, "２．１５分钟?36;2"}, {S, kCommandEntry, "３．３０分钟?36;3"},
    {S, kCommandEntry, "４．６０分钟?36;4"}, {S, kCommandEntry, "５．日　　线?36;5"}, {S, kCommandEntry, "７．周　　线?36;6"},
    {S, kCommandEntry, "８．月　　线?36;7"},
    {E, 0, nullptr},
    {P, 0, "５．多股同列"},
    {S, 0, "1;-1;curcenvcerhf;多股同列"},
    {S, kCommandEntry, "１．自选股?256;768"}, {S, kCommandEntry, "２．分类股?256;256"}, {S, kCommandEntry, "３．板块股?256;512"},
    {E, 0, nullptr},
    {P, 0, "６．特别报道"},
    {S, 0, "1;-1;curcenvcerhf;特别报道"},
    {S, kCommandEntry, "　１．涨跌幅排名?272;64"}, {S, kCommandEntry, "　２．成交价震幅排名?272;65"},
    {S, kCommandEntry, "　３．成交量排名?272;66"}, {S, kCommandEntry, "　４．成交量变化(量比)排名?272;67"},
    {S, kCommandEntry, "　５．资金流向排名?272;72"}, {S, kCommandEntry, "　６．买卖量差(委比)排名?272;73"},
    {S, kCommandEntry, "　７．综合指标排名?272;74"},
    {E, 0, nullptr},
    {P, 0, "７．公告信息"},
    {S, 0, "1;-1;curcenvcerhf;公告信息"},
    {S, kCommandEntry, "１．上海证交所信息?80;97"}, {S, kCommandEntry, "２．深圳证交所信息?80;98"},
    {S, kCommandEntry, "３．券商信息１?80;99"}, {S, kCommandEntry, "４．券商信息２?80;100"},
    {S, kCommandEntry, "５．金融资讯?80;101"}, {S, kCommandEntry, "６．紧急公告?80;102"},
    {E, 0, nullptr},
    {S, kExit, "８．退出系统"},
    {E, 0, nullptr},
};

// Reads by position because many entries share one id, which makes a lookup by command ambiguous.
// The text stays empty if the handle gives no CMenu.
CString ItemText(HMENU menu, int position) {
  CMenu* wrap = CMenu::FromHandle(menu);
  CString text;
  if (wrap) wrap->GetMenuString(position, text, MF_BYPOSITION);
  return text;
}

// Folds both failures, no link and a view of another class, into one null, so callers test a
// single pointer.
CViewCutPage* MenuPageViewOf(CFrameWnd* frame) {
  CPageFrameLink* link = GetPageFrameLink(frame);
  return link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
}

}  // namespace

void RegisterMainMenuPage() {
  // Each page constructor comes through here; the flag lets the first one register the table and
  // turns later calls into no-ops.
  static bool done = false;
  if (done) return;
  done = true;
  platform::RegisterMenu(IDR_MAIN_MENU_PAGE, kMenu);
}

IMPLEMENT_DYNCREATE(CViewMenuPage, CQvBaseView)

BEGIN_MESSAGE_MAP(CViewMenuPage, CQvBaseView)
  ON_COMMAND_RANGE(ID_INDEX_TREND_FIRST, ID_INDEX_TREND_LAST, OnIndexCommand)
END_MESSAGE_MAP()

CViewMenuPage::CViewMenuPage() { RegisterMainMenuPage(); }

CViewMenuPage::~CViewMenuPage() {
  // The pane list holds untyped pointers and this page owns what they point to. They are deleted
  // through CQvBase first and the lists cleared afterwards, so no deleted pointer stays listed.
  for (POSITION pos = GetPaneList()->GetHeadPosition(); pos;) delete static_cast<CQvBase*>(GetPaneList()->GetNext(pos));
  ClearPaneLists();
}

// Splits off up to three fields ended by ";" and takes the rest as the title, which may therefore
// contain semicolons. "2;10;curcenvcecolrhf;大盘分析" gives rows 2, columns 10, flags 0xF100 and the
// title 大盘分析. Missing fields keep the defaults of MenuPageHeader.
MenuPageHeader CViewMenuPage::ParseHeader(const CString& text) {
  MenuPageHeader header;
  CStringArray fields;
  int start = 0;
  for (int i = 0; i < 3; i++) {
    const int semi = text.Find(';', start);
    // A field counts once its semicolon is found: "1;5" sets rows to 1 but leaves columns at -1.
    if (semi < 0) break;
    fields.Add(text.Mid(start, semi - start));
    start = semi + 1;
  }
  if (fields.GetSize() >= 1) header.rows = atoi(fields[0]);
  if (fields.GetSize() >= 2) header.columns = atoi(fields[1]);
  if (fields.GetSize() >= 3) {
    // The flag words are run together without separators, so each key is searched for anywhere in
    // the upper-cased field. "curcenvcerhf" holds CUR, CEN, VCE and RHF: 0x0100 + 0x2000 + 0x4000
    // + 0x8000 = 0xE100.
    CString word = fields[2];
    word.MakeUpper();
    static const struct {
      const char* key;
      int bit;
    } kKeys[] = {{"CUR", 0x0100}, {"INV", 0x0200}, {"CDF", 0x0400}, {"MUL", 0x0800},
                 {"COL", 0x1000}, {"CEN", 0x2000}, {"VCE", 0x4000}, {"RHF", 0x8000}};
    for (const auto& k : kKeys)
      if (word.Find(k.key) >= 0) header.flags |= k.bit;
    const CString title = text.Mid(start);
    // An empty title keeps the default of three blanks.
    if (!title.IsEmpty()) header.title = title;
  }
  return header;
}

void CViewMenuPage::SplitEntry(const CString& text, CString& display, CString& command) {
  const int mark = text.ReverseFind('?');
  display = mark < 0 ? text : text.Left(mark);
  command = mark < 0 ? CString() : text.Mid(mark + 1);
}

HMENU CViewMenuPage::MenuAtPath() const {
  // The loaded menu has a single top popup at position 0; its contents are the root level, so an
  // empty path yields that popup and not the menu itself.
  HMENU menu = m_root.GetSafeHmenu() ? ::GetSubMenu(m_root.GetSafeHmenu(), 0) : nullptr;
  for (INT_PTR i = 0; menu && i < m_path.GetSize(); i++) {
    // Path elements are menu positions, header included: a path of 3 leads to ３．即时分析.
    HMENU next = ::GetSubMenu(menu, (int)m_path[i]);
    if (!next) break;
    menu = next;
  }
  return menu;
}

void CViewMenuPage::OnInitialUpdate() {
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  if (CDocument* doc = GetDocument()) doc->SetTitle("主菜单");
  // Loaded once; a repeated initial update reuses the handle and just returns to the root. m_root
  // owns the whole tree, and m_hCurrent is a borrowed handle into it.
  if (!m_root.GetSafeHmenu()) m_root.LoadMenu(IDR_MAIN_MENU_PAGE);
  m_path.RemoveAll();
  m_hCurrent = MenuAtPath();
  ShowMenu(0);
}

CDrawList* CViewMenuPage::GetList() {
  CPtrList* panes = GetPaneList();
  // The page holds one pane, the list. Before the first ShowMenu there is none, so callers must
  // expect null.
  return panes->GetCount() == 1 ? dynamic_cast<CDrawList*>(static_cast<CQvBase*>(panes->GetHead())) : nullptr;
}

void CViewMenuPage::ShowMenu(int selection) {
  if (!m_hCurrent) m_hCurrent = MenuAtPath();
  if (!m_hCurrent) return;
  CString headerText = ItemText(m_hCurrent, 0);
  if (headerText.GetLength() > 127) headerText = headerText.Left(127);
  const MenuPageHeader header = ParseHeader(headerText);
  m_strCaption = header.title;
  // Destroys the list of the former level, so a pointer from GetList is dead once ShowMenu has
  // run.
  for (POSITION pos = GetPaneList()->GetHeadPosition(); pos;) delete static_cast<CQvBase*>(GetPaneList()->GetNext(pos));
  ClearPaneLists();
  CRect client;
  GetClientRect(&client);
  SetScrollSizes(MM_TEXT, client.Size());
  Invalidate();
  CRect area;
  GetPageRect(&area);
  CPublicData* settings = GetPublicData();
  CFontItem* titleFont = settings ? settings->GetFontItem(kTitleFont) : nullptr;
  int titleHeight = 20;
  // Measuring needs a window; without one, or without the font, the height stays at 20.
  if (titleFont && titleFont->font && m_hWnd) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(titleFont->font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    titleHeight = tm.tmHeight + tm.tmExternalLeading;
    dc.SelectObject(old);
  }
  // DrawAfter starts the title band 10 pixels below the page top with the same font height, so the
  // list begins where the band ends: a height of 16 puts it 26 pixels down.
  area.top += titleHeight + 10;
  ColorSetting* text = settings ? settings->GetColorItem(kTextColour) : nullptr;
  // The menu colours are not always among the registered items: their defaults then apply.
  m_listColour = text ? text->color : RGB(255, 255, 0);
  // The layer draws no icons, so the current item is marked by the list's frame instead of the
  // pointer icon of "CUR".
  // The list figure counts the header's first field across: "1;-1" is one column of entries,
  // "2;10" two columns of ten.
  DrawListCreate create{area, header.rows, header.columns, settings ? settings->GetFontItem(kListFont) : nullptr,
                        &m_listColour, header.flags & ~DRAWLIST_ICON};
  // The list receives the address of m_listColour; being a member, the colour stays valid for as
  // long as the page keeps the list.
  CDrawList* list = new CDrawList(create);
  // From here on the page owns the list and deletes it at the next ShowMenu or in the destructor.
  AddPane(list);
  CStringArray items;
  const int count = ::GetMenuItemCount(m_hCurrent);
  // Skips the header at position 0, so list index i stands for menu position i + 1.
  for (int i = 1; i < count; i++) {
    CString display, command;
    SplitEntry(ItemText(m_hCurrent, i), display, command);
    items.Add(display);
  }
  list->SetItems(items, this);
  // Out-of-range values are ignored, and 0 leaves the new list in its starting state.
  if (selection > 0 && selection < list->GetCount()) {
    // The list selects through its toggle; a single-choice list keeps no selection set.
    list->ToggleSelect(selection, this);
    list->ClearSelection(this);
  }
}

// Returns 0 if no entry could be found and 1 otherwise, even when the entry's command opened no
// page.
int CViewMenuPage::Activate() {
  CDrawList* list = GetList();
  if (!list || !m_hCurrent) return 0;
  const int index = list->GetCurrentIndex();
  if (index < 0) return 0;
  const int position = index + 1;
  if (position >= ::GetMenuItemCount(m_hCurrent)) return 0;
  // Popups are tested first because GetMenuItemID gives -1 for them instead of a usable id.
  if (HMENU popup = ::GetSubMenu(m_hCurrent, position)) {
    // Path and handle change together: Back rebuilds the handle from the path, so a position
    // missing here would bring it to the wrong level. ShowMenu deletes the list used above, hence
    // the immediate return.
    m_path.Add((UINT)position);
    m_hCurrent = popup;
    ShowMenu(0);
    return 1;
  }
  const UINT id = ::GetMenuItemID(m_hCurrent, position);
  if (id == 0) return 1;
  CFrameWnd* frame = ::GetActivePageFrameWnd();
  // This range is checked before the text, so an entry with such an id goes to the frame even if
  // it carries a command.
  if (id >= 28795 && id <= 28825) {
    if (frame) frame->SendMessage(WM_COMMAND, id, 0);
    return 1;
  }
  CString display, command;
  SplitEntry(ItemText(m_hCurrent, position), display, command);
  if (!command.IsEmpty()) {
    RunMenuCommand(command);
    return 1;
  }
  if (id == kExit) {
    if (frame) frame->SendMessage(WM_COMMAND, id, 0);
    return 1;
  }
  // What remains runs by its own id, such as 28466 for ２．上证走势.
  OnIndexCommand(id);
  return 1;
}

// Drops the last position before MenuAtPath runs, so the handle resolves to the parent level.
// Coming back from position 4, 技术分析, calls ShowMenu(3), the list index of that same entry.
int CViewMenuPage::Back() {
  if (m_path.GetSize() == 0) return 0;
  const UINT entered = m_path[m_path.GetSize() - 1];
  m_path.RemoveAt(m_path.GetSize() - 1);
  m_hCurrent = MenuAtPath();
  ShowMenu((int)entered - 1);
  return 1;
}

void CViewMenuPage::OnIndexCommand(UINT id) {
  CFrameWnd* frame = OpenTemplatePageFrame(-1, 1, (INT_PTR)id, nullptr);
  if (!frame) return;
  // SendMessage returns after the frame has handled the command, so the view looked up next is the
  // one the command left in place.
  frame->SendMessage(WM_COMMAND, id, 0);
  if (CViewCutPage* view = MenuPageViewOf(frame)) view->SetFocus();
}

int CViewMenuPage::KeyToObjects(UINT key, UINT repeat, UINT flags) {
  // The list moves its current item with the arrow keys.
  if (CDrawList* list = GetList())
    if (list->OnKeyDown(key, repeat, flags, this)) return 1;
  const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
  // OnScroll takes the horizontal code in the low byte and the vertical one in the high byte; 0xFF
  // leaves that axis unmoved.
  auto scroll = [&](int vertical, int horizontal) { return OnScroll(MAKEWORD(horizontal, vertical), 0, TRUE); };
  switch (key) {
    case VK_RETURN:
      // Without an active page frame Enter counts as handled and runs nothing.
      if (!::GetActivePageFrameWnd()) return 1;
      return Activate();
    case VK_ESCAPE:
      return Back();
    case VK_PRIOR: return scroll(SB_PAGEUP, 0xFF);
    case VK_NEXT: return scroll(SB_PAGEDOWN, 0xFF);
    // End alone moves to the right edge; with Ctrl it moves to the bottom and the left edge.
    case VK_END: return ctrl ? scroll(SB_BOTTOM, SB_TOP) : scroll(0xFF, SB_BOTTOM);
    case VK_HOME: return ctrl ? scroll(SB_TOP, SB_TOP) : scroll(0xFF, SB_TOP);
    case VK_LEFT:
    case VK_UP: return scroll(SB_LINEUP, SB_LINEUP);
    case VK_RIGHT: return scroll(0xFF, SB_LINEDOWN);
    case VK_DOWN: return scroll(SB_LINEDOWN, 0xFF);
    default: return 0;
  }
}

void CViewMenuPage::OnKeyDownView(UINT key, UINT repeat, UINT flags) {
  // These keys belong to a chart page, so one is opened and the key replayed there; the base class
  // does not see it. F12 below, in contrast, goes to the frame and to the base class too.
  if (key == VK_F3 || key == VK_F4 || key == VK_F6) {
    if (CViewCutPage* view = MenuPageViewOf(OpenTemplatePageFrame(-1, 1, 0, nullptr))) view->SendMessage(WM_KEYDOWN, key, 0);
    return;
  }
  if (key == VK_F12)
    if (CFrameWnd* frame = ::GetActivePageFrameWnd()) frame->SendMessage(WM_COMMAND, 28912, 0);
  CQvBaseView::OnKeyDownView(key, repeat, flags);
}

void CViewMenuPage::OnLButtonDown(UINT flags, CPoint point) {
  CQvBaseView::OnLButtonDown(flags, point);
  if (CDrawList* list = GetList()) list->HitTestHandle(point.x, point.y, this, FALSE);
}

void CViewMenuPage::OnDraw(CDC* target) {
  // The list works in client pixels: the page is painted in MM_TEXT through a memory buffer.
  const int saved = target->SaveDC();
  // Scrolling shifts the origin of the DC; resetting it makes the coordinates match the client
  // pixels used by the list and its hit test.
  target->SetMapMode(MM_TEXT);
  target->SetWindowOrg(0, 0);
  target->SetViewportOrg(0, 0);
  {
    // The inner block ends the buffer's lifetime before RestoreDC, so anything its destructor does
    // to the target still happens under the mapping set above.
    CMemoryPaintDC dc(target);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, CQvViewObj::GetBackgroundColor());
    DrawAfter(&dc, client);
    if (CDrawList* list = GetList()) list->Draw(&dc, &client);
  }
  target->RestoreDC(saved);
}

void CViewMenuPage::DrawAfter(CDC* dc, const RECT&) {
  CPublicData* settings = GetPublicData();
  CFontItem* font = settings ? settings->GetFontItem(kTitleFont) : nullptr;
  ColorSetting* colour = settings ? settings->GetColorItem(kTitleColour) : nullptr;
  CFont* old = font && font->font ? dc->SelectObject(font->font) : nullptr;
  TEXTMETRIC tm{};
  // Read after the font is selected, so the band height follows the title font, or the DC's
  // present font when none is configured.
  dc->GetTextMetrics(&tm);
  CRect band;
  GetPageRect(&band);
  band.top += 10;
  band.bottom = band.top + tm.tmHeight + tm.tmExternalLeading;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour ? colour->color : RGB(255, 255, 0));
  dc->DrawText(m_strCaption, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
}

// Builds a target from "kind;parameter", picks a stock if needed, opens a page and passes the
// target on. "36;5" gives category 36 and flags 5, asks for a stock with mode 0x800 and opens
// template -1. Returns 0 for an empty command, an unknown kind, a failed pick or no page.
int CViewMenuPage::RunMenuCommand(LPCSTR command) {
  if (!command || !*command) return 0;
  if (!::GetActivePageFrameWnd()) return 0;
  const CString text(command);
  const int semi = text.Find(';');
  const int kind = atoi(semi < 0 ? text : text.Left(semi));
  // "80;" counts as having no parameter, the same as "80"; kinds then use their default flags or,
  // for 80, give up.
  const BOOL hasParameter = semi >= 0 && !text.Mid(semi + 1).IsEmpty();
  const int parameter = hasParameter ? atoi(text.Mid(semi + 1)) : 0;
  StockItemInfo target{};
  target.category = kind;
  int pickMode = 0;
  int templateId = -1;
  switch (kind) {
    case 36:
    case 96:
      target.flags = hasParameter ? (DWORD)parameter : 0x30;
      pickMode = 0x800;
      break;
    case 105:
      pickMode = 0x800;
      break;
    case 130:
      target.flags = hasParameter ? (DWORD)(parameter | 0x8000) : 0x8100;
      target.code.wMarketType = 0x1101;
      pickMode = 0x1000;
      templateId = 26201;
      break;
    case 132:
      target.flags = hasParameter ? (DWORD)(parameter | 0x100) : 0x84;
      target.code.wMarketType = 0x1101;
      templateId = 29856;
      break;
    case 256:
      // The parameter is combined with 0x8000: "256;768" gives 0x300 | 0x8000 = 0x8300.
      target.flags = hasParameter ? (DWORD)(parameter | 0x8000) : 0x8100;
      target.code.wMarketType = 0x1101;
      pickMode = 0x1000;
      templateId = 29856;
      break;
    case 272:
      target.flags = hasParameter ? (DWORD)(parameter | 0x100) : 0x140;
      target.code.wMarketType = 0x1101;
      pickMode = 0x1000;
      // The low byte chooses the template: "272;74" makes 0x14A, whose 0x4A selects 29856, while
      // "272;64" makes 0x140 and selects 26201.
      templateId = (target.flags & 0xFF) == 0x4A ? 29856 : 26201;
      break;
    case 80:
      if (!hasParameter) return 0;
      target.flags = (DWORD)parameter;
      templateId = 28491;
      break;
    default:
      // These kinds name a reference index, so the code is looked up and no stock is picked.
      if (kind >= 16 && kind <= 34) {
        CStockInfo* index = GetReferenceIndexStock(kind);
        if (!index) return 0;
        target.code = index->m_code;
        break;
      }
      return 0;
  }
  // The pick reads and fills the target, so market type and flags are set before it; failure
  // leaves before a page is opened.
  if (pickMode && !PickStock(pickMode, &target)) return 0;
  // Blanks the code characters and keeps the rest of the picked target.
  if (kind == 256) std::memset(&target.code.szCode, 0, sizeof target.code.szCode);
  CViewCutPage* view = MenuPageViewOf(OpenTemplatePageFrame(templateId, 1, 0, nullptr));
  // With this template the target goes to the page's root view if it has one, otherwise to the
  // view found.
  if (view && (templateId == 29856)) view = view->GetPageRootView() ? view->GetPageRootView() : view;
  // Falls back to template -1 if the requested one gave no suitable view.
  if (!view) view = MenuPageViewOf(OpenTemplatePageFrame(-1, 1, 0, nullptr));
  if (!view) return 0;
  view->SetItem(&target);
  view->ChangeStock(&target, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (kind != 80) view->Redraw();
  view->AfterTargetTaken();
  return 1;
}
