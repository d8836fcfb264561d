/*
 * Draws a stock's financial statements as a page of charts, one per finance item, under a strip
 * with the stock's name and code. SetStock keeps a copy of the stock and requests its statements;
 * DispatchAnswer accepts the reply whose serial matches, and OnFinanceAnswer cuts it into records,
 * keeps one per year and hands them to the charts through LayoutFigures. The charts are created
 * once and reused: scrolling moves m_firstItem, and LayoutFigures gives each its new item.
 * m_itemPointers points into the buffers of m_items, so the two must be emptied and refilled
 * together.
 */
#include "rightgrids/QvGraphicFinanceView.h"

#include "rightgrids/RightGridContainers.h"

#include <algorithm>
#include <cstring>

#include "chartbase/DrawingUtilities.h"
#include "grid/ctrl/GridLook.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RequesterIds.h"
#include "market/StockFind.h"
#include "pages/PageFrameLink.h"
#include "pages/QvDocManager.h"
#include "pageframe/QvChildFrame.h"
#include "chartbase/PublicData.h"
#include "resources/Resource.h"

namespace {

// Title and unit of one finance item. The multiplier belongs to the unit text, as 10000 to "万股",
// so the two must be changed together.
struct ChartItem {
  const char* title;
  int multiplier;
  const char* unit;
};

// Chart items 1 to 39, by id.
const ChartItem kItems[39] = {
    {"应收款", 1000, "千元"},       {"备用", 1000000, "百万"},     {"总股本", 10000, "万股"},
    {"国家股", 10000, "万股"},       {"发起人法人股", 10000, "万股"}, {"法人股", 10000, "万股"},
    {"B股", 10000, "万股"},          {"H股", 10000, "万股"},          {"流通A股", 10000, "万股"},
    {"职工股", 10000, "万股"},       {"A2转配股", 10000, "万股"},     {"总资产", 1000, "千元"},
    {"流动资产", 1000, "千元"},     {"固定资产", 1000, "千元"},     {"无形资产", 1000, "千元"},
    {"长期投资", 1000, "千元"},     {"流动负债", 1000, "千元"},     {"长期负债", 1000, "千元"},
    {"资本公积金", 1000, "千元"},   {"每股公积金", 1, "元"},         {"股东权益", 1000, "千元"},
    {"主营收入", 1000, "千元"},     {"主营利润", 1000, "千元"},     {"其他利润", 1000, "千元"},
    {"营业利润", 1000, "千元"},     {"投资收益", 1000, "千元"},     {"补贴收入", 1000, "千元"},
    {"营业外收支", 1000, "千元"},   {"上年损益调整", 1000, "千元"}, {"利润总额", 1000, "千元"},
    {"税后利润", 1000, "千元"},     {"净利润", 1000, "千元"},       {"未分配利润", 1000, "千元"},
    {"每股未分配", 1, "元"},         {"每股收益", 1, "元"},           {"每股净资产", 1, "元"},
    {"调整每股收益", 1, "元"},       {"股东权益比", 1, "％"},         {"资产收益率", 1, "％"},
};

// The item shown at each position.
const int kDisplayOrder[19] = {1, 22, 30, 23, 31, 32, 12, 19, 20, 35, 36, 37, 21, 26, 38, 39, 16, 17, 18};

// COLORREF holds blue, green, red from the high byte down, so 0x00C0C0 is a dark yellow.
// LayoutFigures picks by position modulo 11, so position 11 has the first colour again.
const COLORREF kBarColours[11] = {0x008000, 0xD46E3A, 0x00C0C0, 0xC00080, 0x808000, 0xFF00FF,
                                  0x008080, 0x808000, 0x4080FF, 0x090980, 0xFFFF00};

// Bytes per statement record in the answer; the first four hold its date.
constexpr int kItemSize = 160;
constexpr UINT kScrollBarId = 1001;
constexpr int kScrollBarWidth = 16;

}  // namespace

IMPLEMENT_DYNCREATE(CQvGraphicFinanceView, CViewCutPage)

BEGIN_MESSAGE_MAP(CQvGraphicFinanceView, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_VSCROLL()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CQvGraphicFinanceView::DisplayItem(int r) { return r >= 0 && r < 19 ? kDisplayOrder[r] : 0; }

const char* CQvGraphicFinanceView::ItemTitle(int id) { return id >= 1 && id <= 39 ? kItems[id - 1].title : ""; }

// Ids start at 1 and the table at 0: id 3 reads kItems[2], multiplier 10000 and "万股". An id
// outside 1 to 39 returns the unit as default-constructed.
FinanceFieldUnit CQvGraphicFinanceView::ItemUnit(int id) {
  FinanceFieldUnit unit;
  if (id >= 1 && id <= 39) {
    unit.multiplier = kItems[id - 1].multiplier;
    strncpy(unit.text, kItems[id - 1].unit, sizeof unit.text - 1);
  }
  return unit;
}

CQvGraphicFinanceView::CQvGraphicFinanceView() {
  // CreatePointFont counts in tenths of a point, so both fonts are 12 point.
  m_nameFont.CreatePointFont(120, "FixedSys");
  m_codeFont.CreatePointFont(120, "Arial");
}

CQvGraphicFinanceView::~CQvGraphicFinanceView() {
  for (CQvGraphicFinanceFigure* figure : m_figures) delete figure;
  // The list must be emptied before DeleteItems, which calls DeleteContents on the figures still
  // in it and would otherwise reach deleted ones.
  m_figures.clear();
  DeleteItems();
  delete m_stock;
}

int CQvGraphicFinanceView::OnCreate(LPCREATESTRUCT cs) {
  if (CViewCutPage::OnCreate(cs) == -1) return -1;
  // Created with no size; OnSize puts it at the right edge.
  m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, kScrollBarId);
  if (m_pageSize != m_itemCount) {
    // The window's own scroll bar stays hidden because the child bar m_scrollBar takes its place.
    ShowScrollBar(SB_VERT, FALSE);
    UpdateScrollBar();
    // There are as many charts as fit one page, not one per item; LayoutFigures reassigns them on
    // scrolling.
    for (int i = 0; i < m_pageSize; ++i) {
      auto* figure = new CQvGraphicFinanceFigure(this);
      figure->SetChartHost(this);
      m_figures.push_back(figure);
    }
  }
  return 0;
}

void CQvGraphicFinanceView::UpdateScrollBar() {
  // The bar may not exist yet, for example when a stock is set before the window is created.
  if (!::IsWindow(m_scrollBar.m_hWnd)) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = m_itemCount;
  info.nPage = 1;
  info.nPos = m_firstItem;
  m_scrollBar.SetScrollInfo(&info, TRUE);
}

void CQvGraphicFinanceView::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  ShowScrollBar(SB_VERT, FALSE);
  UpdateScrollBar();
  if (::IsWindow(m_scrollBar.m_hWnd)) {
    // In a window narrower than the bar the left edge stays at 0.
    m_scrollBar.MoveWindow(std::max(0, cx - kScrollBarWidth), 0, kScrollBarWidth, cy);
    m_scrollBar.ShowWindow(SW_SHOW);
  }
  LayoutFigures(nullptr);
}

// Takes the tallest of the three fonts and adds 30 pixels: heights of 16, 19 and 16 give 49.
// Embedded mode has no strip, so the charts start at the top.
int CQvGraphicFinanceView::GetTitleHeight() {
  if (m_embeddedMode || !m_hWnd) return 0;
  CClientDC dc(this);
  int height = 0;
  for (CFont* font : {&m_nameFont, &m_codeFont, GetFont()}) {
    // The view may have no font of its own; the text is then measured in the font the device
    // context already has.
    CFont* old = font && font->m_hObject ? dc.SelectObject(font) : nullptr;
    height = std::max(height, (int)dc.GetTextExtent("ABCDEFGH  01234567").cy);
    if (old) dc.SelectObject(old);
  }
  return height + 30;
}

RECT CQvGraphicFinanceView::FigureArea() {
  CRect client;
  GetClientRect(&client);
  client.right = std::max(client.left, client.right - kScrollBarWidth);
  client.top += GetTitleHeight();
  return client;
}

// Divides the area into m_rows by m_columns cells and gives each chart its cell, item, unit, data
// and colour. A null rect means FigureArea. The result is 0 when done, 1 without a stock or when a
// chart is missing.
int CQvGraphicFinanceView::LayoutFigures(const RECT* rect) {
  const RECT area = rect ? *rect : FigureArea();
  // The lower limit of 1 keeps a zero column or row count from dividing by zero.
  const int cellWidth = (area.right - area.left) / std::max(1, m_columns);
  const int cellHeight = (area.bottom - area.top) / std::max(1, m_rows);
  if (!m_stock) return 1;
  int h = 0;
  for (int i = 0; i < m_rows && h < m_pageSize; ++i)
    for (int j = 0; j < m_columns && h < m_pageSize; ++j, ++h) {
      CQvGraphicFinanceFigure* figure = GetFigure(h);
      if (!figure) return 1;
      // In an area of 400 by 300 at the origin with 2 columns and 3 rows, chart 3 gets 200,100 to
      // 400,199. The pixel taken off the bottom separates the rows.
      RECT cell{area.left + j * cellWidth, area.top + i * cellHeight, area.left + (j + 1) * cellWidth,
                area.top + (i + 1) * cellHeight - 1};
      figure->MoveTo(&cell, nullptr);
      figure->SetTitleOwner(m_stock);
      figure->SetDisplayOption(1, FALSE);
      // Position in the display order: with m_firstItem 6, the chart in slot 2 shows position 8,
      // which is item 20, provided m_itemCount is above 8.
      const int r = h + m_firstItem;
      const int id = r < m_itemCount ? DisplayItem(r) : 0;
      if (r >= m_itemCount || id < 1 || id > 39) {
        // Below the last item the chart stays empty.
        figure->SetTitle("");
        figure->DeleteContents();
        figure->Redraw(this);
        continue;
      }
      // The field index starts at 0, the item ids at 1.
      figure->SetFieldIndex(id - 1);
      const FinanceFieldUnit unit = ItemUnit(id);
      figure->SetUnitInfo(&unit);
      figure->SetData(m_itemPointers);
      figure->SetTitle(ItemTitle(id));
      // The colour follows the item's position, not the slot, so an item keeps its colour while it
      // scrolls.
      figure->SetBarColors(-1, kBarColours[r % 11], (COLORREF)-1, (COLORREF)-1, FALSE);
      figure->Redraw(this);
    }
  return 0;
}

void CQvGraphicFinanceView::OnDraw(CDC* dc) { Draw(dc, 0); }

BOOL CQvGraphicFinanceView::UpdateCommand(CCmdUI* ui) {
  if (ui->m_nID != ID_EXPORT_FILE) return CViewCutPage::UpdateCommand(ui);
  // The picture is worth writing once a stock is shown; without the dialog there is no name.
  ui->Enable(GetPageLayerServices().runExportDialog != nullptr && m_stock != nullptr);
  return TRUE;
}

void CQvGraphicFinanceView::ExportData() {
  CString path;
  int kind = 0;
  // Leaves without a message when no file was chosen.
  if (!ChooseExportFile(4, MB_ICONEXCLAMATION, &path, &kind)) return;
  if (ExportPage(path, GetParent()) <= 0) AfxMessageBox("保存失败");
}

// Paints from back to front: the background fill would wipe out whatever was drawn before it, and
// the no-data text goes over the empty charts.
void CQvGraphicFinanceView::Draw(CDC* dc, int) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, GridColor("背景"));
  DrawTitleStrip(dc);
  for (CQvGraphicFinanceFigure* figure : m_figures) {
    figure->SetDisplayOption(m_figureOption, FALSE);
    if (m_stock) figure->SetTitleOwner(m_stock);
    figure->Draw(dc, nullptr);
  }
  DrawNoDataText(dc);
}

void CQvGraphicFinanceView::DrawNoDataText(CDC* dc) {
  // An index, a fund or a stock the station keeps no statements of: words, not blank charts.
  if (!m_stock || m_embeddedMode || !m_items.empty()) return;
  CRect area = FigureArea();
  const CString text = kNoFinanceData;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(m_nameColor);
  CFont* old = dc->SelectObject(&m_codeFont);
  dc->DrawText(text, text.GetLength(), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(old);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

void CQvGraphicFinanceView::DrawTitleStrip(CDC* dc) {
  if (!m_stock || m_embeddedMode) return;
  CRect client;
  GetClientRect(&client);
  client.right = std::max(client.left, client.right - kScrollBarWidth);
  CRect strip(client.left, client.top, client.right, client.top + GetTitleHeight());
  // A colour with a nonzero high byte, such as CLR_NONE, leaves the background as it is.
  if (!(m_stripColor & 0xFF000000)) dc->FillSolidRect(strip, m_stripColor);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  const int middle = (strip.left + strip.right) / 2;
  CFont* old = dc->SelectObject(&m_nameFont);
  dc->SetTextColor(m_nameColor);
  const CString name = m_stock->GetName(), code = m_stock->GetCode();
  // Name and code meet at the middle with a gap of 4 pixels: in a strip 400 wide the name ends at
  // 198 and the code starts at 202.
  CRect left(strip.left, strip.top, middle - 2, strip.bottom);
  dc->DrawText(name, name.GetLength(), &left, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(&m_codeFont);
  dc->SetTextColor(m_codeColor);
  CRect right(middle + 2, strip.top, strip.right, strip.bottom);
  dc->DrawText(code, code.GetLength(), &right, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  // The font saved by the first selection is the one to put back; the second selection replaced
  // m_nameFont, so its result is not needed.
  dc->SelectObject(old);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

// Switches the page to another stock and requests its statements. A null stock changes nothing.
void CQvGraphicFinanceView::SetStock(const CStockInfo* stock, int flag) {
  if (!stock) return;
  // The page's own stock: what its commands and the saved page list read.
  GetItem()->code = stock->m_code;
  m_ownStock = TRUE;
  // Must come before the caption and the request: the caption depends on the mode, and
  // RequestFinance sends nothing in embedded mode.
  if (flag == 1) m_embeddedMode = 0;
  if (!m_stock) m_stock = new CStockInfo;
  // The page works on its own copy, which the destructor deletes.
  m_stock->CopyFrom(stock);
  CString caption;
  const CString name = m_stock->GetName(), code = m_stock->GetCode();
  if (!name.IsEmpty()) caption += name;
  // The space goes in only after a name, so a stock with just a code does not start with a blank.
  if (!code.IsEmpty()) caption += (caption.IsEmpty() ? "" : " ") + code;
  if (!caption.IsEmpty()) caption += " - ";
  caption += m_embeddedMode ? "财务图示" : "多股财务图";
  m_caption = caption;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(caption);
  RequestFinance();
  // The main window's bars follow the page as for any page: the right bar a chart left open goes
  // (it would stay linked to nothing and show no quote).
  if (m_hWnd) OnPageSwitched(0);
}

// The pointers refer to the item buffers, so both lists and the charts' contents are emptied in
// one go.
void CQvGraphicFinanceView::DeleteItems() {
  m_items.clear();
  m_itemPointers.RemoveAll();
  for (CQvGraphicFinanceFigure* figure : m_figures) figure->DeleteContents();
}

int CQvGraphicFinanceView::RequestFinance() {
  // The previous stock's figures go at once, not when the answer comes, so they cannot stand under
  // the new name.
  DeleteItems();
  m_firstItem = 0;
  LayoutFigures(nullptr);
  UpdateScrollBar();
  if (m_embeddedMode || !m_stock) return 0;
  // Overwriting the serial makes DispatchAnswer drop answers to earlier requests.
  m_serial = RequestFinanceStatements(this, m_stock->m_code);
  return 1;
}

BYTE RequestFinanceStatements(CWnd* requester, const CodeInfo& code) {
  // The serial is cut to one byte, the width at which DispatchAnswer compares it.
  const BYTE serial = (BYTE)NextRequestSerial(1);
  BYTE* packet = NewCodeRequest(0x0802, serial, GetRequesterId(requester), code, 1, 28);
  CPtrArray packets, codes;
  CShortArray lengths;
  packets.Add(packet);
  lengths.Add(28);
  SendRequestBatch(serial, &packets, &lengths, &codes, 0, requester->GetParentFrame());
  // The request buffers are still owned here after sending; they are freed through the list, which
  // stores them as untyped pointers, hence the cast.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  return serial;
}

LRESULT CQvGraphicFinanceView::DispatchAnswer(WPARAM, CommNotice* notice) {
  // Below 20 bytes the answer lacks its complete header, from which the count at offset 16 is read
  // later.
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nTotal < 20) return 0;
  const BYTE* packet = notice->pData;
  WORD type;
  memcpy(&type, packet, 2);
  if (type == 0x0802 && packet[2] == m_serial) OnFinanceAnswer(packet, notice->nTotal);
  return 0;
}

// Keeps the last record of each run of a year, relying on records that come in date order:
// 20220331, 20221231, 20230331, 20230630 leave 20221231 and 20230630.
void CQvGraphicFinanceView::KeepYearEnds(std::vector<std::vector<BYTE>>& items) {
  std::vector<std::vector<BYTE>> kept;
  int runYear = 0;
  for (auto& item : items) {
    int date = 0;
    memcpy(&date, item.data(), 4);
    // A later year starts a run; the same or an earlier one stays in the run and replaces its end.
    if (kept.empty() || date / 10000 > runYear) {
      runYear = date / 10000;
      kept.push_back(std::move(item));
    } else {
      kept.back() = std::move(item);
    }
  }
  items = std::move(kept);
}

void CQvGraphicFinanceView::OnFinanceAnswer(const BYTE* packet, int total) {
  SHORT count;
  memcpy(&count, packet + 16, 2);
  // An answer without records leaves the page as RequestFinance emptied it.
  if (count < 1) return;
  DeleteItems();
  m_firstItem = 0;
  if (m_embeddedMode) return;
  // Never more items than came.
  const int whole = std::min<int>(count, (total - 20) / kItemSize);
  for (int i = 0; i < whole; ++i)
    m_items.emplace_back(packet + 20 + (size_t)i * kItemSize, packet + 20 + (size_t)(i + 1) * kItemSize);
  // The years are thinned out before the addresses are taken, since this step drops records and
  // replaces the list.
  KeepYearEnds(m_items);
  for (auto& item : m_items) m_itemPointers.Add(item.data());
  LayoutFigures(nullptr);
  UpdateScrollBar();
  if (m_hWnd) Invalidate();
}

void CQvGraphicFinanceView::ScrollItems(int code, int position) {
  int first = m_firstItem;
  switch (code) {
    // A line is one row of charts, so the columns stay aligned; a page is the full set of charts.
    case SB_LINEUP: first -= m_columns; break;
    case SB_LINEDOWN: first += m_columns; break;
    case SB_PAGEUP: first -= m_pageSize; break;
    case SB_PAGEDOWN: first += m_pageSize; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: first = position; break;
    case SB_TOP: first = 0; break;
    case SB_BOTTOM: first = m_itemCount - 1; break;
    default: return;
  }
  // Keeps at least one item in view: with 19 items and 6 charts, a page down from 15 aims at 21
  // and stops at 18. It also catches the bar's end position, which equals m_itemCount. The count
  // must be at least 1 for the clamp to be valid.
  m_firstItem = std::clamp(first, 0, m_itemCount - 1);
  LayoutFigures(nullptr);
  UpdateScrollBar();
  if (m_hWnd) Invalidate();
}

void CQvGraphicFinanceView::OnVScroll(UINT code, UINT position, CScrollBar*) { ScrollItems((int)code, (int)position); }

BOOL CQvGraphicFinanceView::OnMouseWheel(UINT, short delta, CPoint) {
  // A notch of 120 turns a whole page, and one of the two loops runs at most: -240 goes two pages
  // down, while a delta of 60 divides to 0 and does nothing.
  for (int notch = delta / 120; notch > 0; --notch) ScrollItems(SB_PAGEUP, 0);
  for (int notch = delta / 120; notch < 0; ++notch) ScrollItems(SB_PAGEDOWN, 0);
  return TRUE;
}

int CQvGraphicFinanceView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_PRIOR: ScrollItems(SB_PAGEUP, 0); return 1;
    case VK_NEXT: ScrollItems(SB_PAGEDOWN, 0); return 1;
    case VK_HOME: ScrollItems(SB_TOP, 0); return 1;
    case VK_END: ScrollItems(SB_BOTTOM, 0); return 1;
    case VK_UP: ScrollItems(SB_LINEUP, 0); return 1;
    case VK_DOWN: ScrollItems(SB_LINEDOWN, 0); return 1;
    case VK_F2: case VK_F3: case VK_F4: case VK_F5: OpenChartPage(key); return 1;
    default: return CViewCutPage::OnKeyDown(key, repeat, flags);
  }
}

void CQvGraphicFinanceView::OpenChartPage(UINT key) {
  // The technical page (template -1) takes the stock and the key, as if pressed there.
  CQvDocManager* manager = GetPageDocManager();
  // The casts give null for a missing or different frame or view, which the check below turns into
  // a quiet return.
  auto* frame = dynamic_cast<CQvChildFrame*>(manager ? manager->ActivatePageOfTemplate(-1, 1, 0, nullptr, 0) : nullptr);
  auto* view = frame ? dynamic_cast<CViewCutPage*>(frame->GetDataView()) : nullptr;
  if (!view || !m_stock || !::IsWindow(view->m_hWnd)) return;
  StockItemInfo item;
  item.Clear();
  item.code = m_stock->m_code;
  // The stock has to be changed before the key is sent, so that the key acts on this stock.
  view->ChangeStock(&item, 1, 1, 0, 0);
  view->SendMessage(WM_KEYDOWN, key, 0);
}

void CQvGraphicFinanceView::OnLButtonUp(UINT flags, CPoint point) {
  CPublicData* settings = GetPublicData();
  // Outside context help, or with no chart or settings to ask, this is an ordinary click for the
  // base class.
  if (!InContextHelp() || m_figures.empty() || !settings) return CViewCutPage::OnLButtonUp(flags, point);
  // The help of the finance charts: the text kept for the first chart's name.
  CString name = m_figures.front()->GetDisplayName();
  // The title serves as the key when the chart has no display name.
  if (name.IsEmpty()) m_figures.front()->GetTitle(name);
  CPoint screen = point;
  ClientToScreen(&screen);
  ShowDataTip(screen.x, screen.y, name, settings->GetHelpID(name));
  // Help ends after one click; the next is an ordinary one again.
  settings->RemoveSwitches(kContextHelpSwitch, 0);
}

void CQvGraphicFinanceView::OnMouseMove(UINT flags, CPoint point) {
  CQvGraphicFinanceFigure* hit = nullptr;
  // The loop does not stop at a hit, so where charts overlap the later one counts.
  for (CQvGraphicFinanceFigure* figure : m_figures)
    if (figure->HitTestColumn(point) != -2) hit = figure;
  // With no column under the mouse, the last chart is asked for a tip.
  if (!hit) hit = m_figures.empty() ? nullptr : m_figures.back();
  CString tip;
  if (hit && hit->GetTipText(tip, point) && !tip.IsEmpty()) {
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowDataTip(screen.x, screen.y, "财务图示提示", tip, 0x20000);
  }
  CViewCutPage::OnMouseMove(flags, point);
}

SHORT CQvGraphicFinanceView::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  CStockInfo* stock = item ? FindStockByCode(&item->code, FALSE) : nullptr;
  // An unknown code returns 0 and leaves the present stock on the page.
  if (!stock) return 0;
  SetStock(stock, 1);
  return 1;
}

void CQvGraphicFinanceView::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // A stock set before the first update is kept and not requested a second time.
  if (m_stock) return;
  if (CStockInfo* stock = GetStock()) SetStock(stock, 1);
  // Has to follow SetStock, which sets the flag to TRUE; a stock taken from GetStock does not
  // count as the page's own.
  m_ownStock = FALSE;
}
