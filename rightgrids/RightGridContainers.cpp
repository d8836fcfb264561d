/*
 * Hosts the right panel's grids in plain child windows and feeds them the shown stock. The pane
 * host near the end makes a container for a pane command and hands it stocks; both lead to
 * EnsureGrid, which stores the stock, makes a grid if there is none, and in derived containers
 * fills it or asks for data. The command doubles as the container's control id, so a later stock
 * finds its way by that id alone. Grid keys and request queries come up through OnGridKey. A
 * container owns its grid but only borrows the stock pointer.
 */
#include "rightgrids/RightGridContainers.h"
#include "rightgrids/ViewFinanceAnalysis.h"
#include "rightgrids/GridRightPlacing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/MainFrm.h"
#include "globals/Messages.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"
#include "rightgrids/DragImageWnd.h"
#include "rightgrids/GridBlockReport.h"
#include "rightgrids/GridIntensityReport.h"
#include "rightgrids/GridPhaseReport.h"
#include "rightgrids/GridBuySellOrder.h"
#include "rightgrids/GridMajorIndexDetail.h"
#include "rightgrids/GridHisBuySellOrder.h"
#include "rightgrids/GridMassData.h"
#include "rightgrids/GridFinance.h"
#include "rightgrids/QvGraphicFinanceView.h"

// ---- the grid base

IMPLEMENT_DYNAMIC(CGridRightBase, CQvGridTable)

// The container owns its grid: the window's end does not delete it.
CGridRightBase::CGridRightBase() { m_bAutoDelete = 0; }
CGridRightBase::~CGridRightBase() = default;

// The stock is not kept in the grid but looked up in the parent window at each call, so the grid
// follows its container without being told. A parent of another class, or none, gives null.
CStockInfo* CGridRightBase::GetContainerStock() {
  auto* container = DYNAMIC_DOWNCAST(CDefRightBase, GetParent());
  return container ? container->GetStock() : nullptr;
}

CStockInfo* CGridRightBase::GetFocusStock() { return GetContainerStock(); }

void CGridRightBase::OnLButtonDblClk(UINT flags, CPoint point) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
  Default();
}

// These two keys climb one window at a time: the grid sends them to its container, whose OnKeyDown
// sends them on to its own parent. The early return keeps the table from acting on them too.
void CGridRightBase::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_ADD || key == VK_SUBTRACT) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, key, 0);
    return;
  }
  CQvGridTable::OnKeyDown(key, repeat, flags);
}

// The row is counted below the fixed rows, so with one fixed row a call for row 0 writes grid row
// 1. That grid row is returned, not the number passed in; -1 means a negative row or a failed
// insertion.
int CGridRightBase::PutCaptionRow(int row, LPCSTR caption, LPCSTR value) {
  if (row < 0) return -1;
  const int at = row + GetFixedRowCount();
  // A row after missing ones keeps its place: the rows between wait empty for their values.
  while (GetRowCount() <= at)
    if (InsertRow("", -1) < 0) return -1;
  SetCellText(at, 11080, caption, 0x15, nullptr);
  SetCellText(at, 11081, value, 0x15, nullptr);
  return at;
}

// The remainder of the division goes to the leftmost columns, one pixel each, so the widths add up
// exactly: a client 103 wide leaves 101 pixels, and two columns get 51 and 50.
void CGridRightBase::FitColumnsToWidth() {
  const int columns = GetColumnCount();
  if (columns <= 0 || !::IsWindow(m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  const int width = std::max(0, client.Width() - 2);
  for (int c = 0; c < columns; ++c) SetColumnWidth(c, width / columns + (c < width % columns ? 1 : 0));
  InvalidateGrid();
}

BYTE* NewCodeRequest(WORD type, BYTE serial, DWORD requester, const CodeInfo& code, SHORT units, int size) {
  // The trailing parentheses zero the block, so the bytes not written below stay 0. The minimum of
  // 28 is where the second copy of the code ends (20 + 8), so a smaller size cannot make the
  // copies run past the block.
  BYTE* packet = new BYTE[(size_t)std::max(size, 28)]();
  memcpy(packet, &type, 2);
  packet[2] = serial;
  memcpy(packet + 4, &requester, 4);
  memcpy(packet + 8, &code, 8);
  memcpy(packet + 16, &units, 2);
  memcpy(packet + 20, &code, 8);
  return packet;
}

// ---- the container base

IMPLEMENT_DYNCREATE(CDefRightBase, CWnd)
IMPLEMENT_DYNCREATE(CDefBuySellOrder, CDefRightBase)
IMPLEMENT_DYNCREATE(CDefFinance, CDefRightBase)
IMPLEMENT_DYNCREATE(CDefRightChartValue, CDefRightBase)

BEGIN_MESSAGE_MAP(CDefRightBase, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_REGISTERED_MESSAGE(g_nMsgParent, OnParentMessage)
END_MESSAGE_MAP()

CDefRightBase::CDefRightBase() = default;

// The derived part is already gone here, so this runs the base version of DestroyGrid even if a
// derived class overrides it.
CDefRightBase::~CDefRightBase() { DestroyGrid(); }

BOOL CDefRightBase::Create(CWnd* parent, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

// A grid whose window has already gone is only deleted. Clearing the pointer makes a second call
// do nothing and lets EnsureGrid make a new grid.
void CDefRightBase::DestroyGrid() {
  if (!m_grid) return;
  if (::IsWindow(m_grid->m_hWnd)) m_grid->DestroyWindow();
  delete m_grid;
  m_grid = nullptr;
}

int CDefRightBase::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The grid is a child of this window, so it cannot be made before the window exists. A null
  // result does not fail the creation; EnsureGrid tries again with the next stock.
  m_grid = CreateGrid();
  return 0;
}

void CDefRightBase::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  MoveGrid(client);
}

void CDefRightBase::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  DrawBackground(&dc, client);
}

// The height is held at 0 for a client less than two pixels high, where bottom - top would be
// negative. The columns are fitted after the move because their widths come from the grid's new
// client area.
void CDefRightBase::MoveGrid(const RECT& rect) {
  if (!m_grid || !::IsWindow(m_grid->m_hWnd)) return;
  const int top = rect.top + 2;
  m_grid->MoveWindow(rect.left, top, rect.right - rect.left, std::max(0, (int)rect.bottom - top), TRUE);
  if (auto* grid = dynamic_cast<CGridRightBase*>(m_grid)) grid->FitColumnsToWidth();
}

// Takes over the new grid: if its window cannot be made, the grid is deleted and null returned, so
// callers may pass a fresh object without keeping it. The table starts with no rows except one
// fixed row, which PutCaptionRow adds to its row numbers.
CQvGridTable* CDefRightBase::MakeGrid(CQvGridTable* grid, UINT id, int columns) {
  if (!grid->Create(CRect(0, 0, 0, 0), this, id, 0x50810000)) {
    delete grid;
    return nullptr;
  }
  CQvGridCreateParam param;
  param.flags = CQvGridCreateParam::FROM_COLUMN_SET;
  param.rows = 0;
  param.columns = columns;
  param.fixedRows = 1;
  param.fixedColumns = 0;
  grid->Initialize(&param);
  CRect client;
  GetClientRect(&client);
  MoveGrid(client);
  return grid;
}

// A null stock keeps the one set before. The result is the grid pointer as a number, 0 while there
// is no grid; CDefFinance returns other values, so callers of the virtual method cannot rely on
// getting a pointer.
INT_PTR CDefRightBase::EnsureGrid(CStockInfo* stock) {
  if (stock && stock != m_stock) m_stock = stock;
  if (!m_grid && ::IsWindow(m_hWnd)) m_grid = CreateGrid();
  return (INT_PTR)m_grid;
}

INT_PTR CDefRightBase::OnPaneCommand(int id, CStockInfo* stock) {
  if (id > 40028 && id <= 40035 && stock) return EnsureGrid(stock);
  return 0;
}

BOOL CDefRightBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // The view's pane command: the grid follows the view's stock again.
  if (id > 40028 && id <= 40035 && lParam == 0) {
    // A container the panel's tab strip made before any stock was shown takes the view's.
    CStockInfo* stock = m_stock;
    // If the parent is no such view either, the stock stays null and OnPaneCommand does nothing,
    // yet the command still counts as handled.
    if (!stock)
      if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, GetParent())) stock = view->GetStock();
    OnPaneCommand(id, stock);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// lParam points to ints of which the third is the key. They are read only after wParam has matched
// this container's own grid, because other senders use the same message with other data. The
// result is 1 when the key went to the page's view, else 0.
LRESULT CDefRightBase::OnGridKey(WPARAM wParam, LPARAM lParam) {
  if (!m_grid || wParam != (WPARAM)m_grid || lParam == 0) return 0;
  const int key = reinterpret_cast<const int*>(lParam)[2];
  // The four arrow keys have consecutive codes, left, up, right, down, so one range covers them.
  if (key >= VK_LEFT && key <= VK_DOWN) return 0;
  auto* frame = dynamic_cast<CQvChildFrame*>(GetActiveChildFrame());
  CView* view = frame ? frame->GetCutPageView() : nullptr;
  if (!view || !::IsWindow(view->m_hWnd)) return 0;
  view->SendMessage(WM_KEYDOWN, (WPARAM)key, 0);
  return 1;
}

// Up and down move the focus just outside the visible rows and scroll one line: with rows 5 to 14
// showing, down goes to row 15 and up to row 4. INT_MAX is left as it is because adding 1 would
// overflow.
void CDefRightBase::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if ((key == VK_ADD || key == VK_SUBTRACT) && GetParent()) GetParent()->SendMessage(WM_KEYDOWN, key, 0);
  if (m_grid && ::IsWindow(m_grid->m_hWnd) && m_grid->IsWindowVisible() && (key == VK_UP || key == VK_DOWN)) {
    CQvCellRange range;
    m_grid->GetVisibleNonFixedRange(range);
    int row;
    if (key == VK_DOWN)
      row = range.maxRow == INT_MAX ? range.maxRow : range.maxRow + 1;
    else
      row = std::max(0, range.minRow - 1);
    const int column = std::max(0, range.minCol);
    m_grid->SetFocusCell(row, column);
    m_grid->ScrollCellsBy(row, column, 0, 0);
    m_grid->SendMessage(WM_VSCROLL, key == VK_DOWN ? SB_LINEDOWN : SB_LINEUP, 0);
    m_grid->InvalidateGrid();
    return;
  }
  Default();
}

void CDefRightBase::OnLButtonDblClk(UINT flags, CPoint point) {
  if (CWnd* parent = GetParent()) {
    // Mouse messages carry client coordinates of the window that receives them, so the point is
    // mapped through the screen to the parent's client area.
    CPoint at = point;
    ClientToScreen(&at);
    parent->ScreenToClient(&at);
    parent->SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(at.x, at.y));
  }
  Default();
}

// ---- bid/ask

CQvGridTable* CDefBuySellOrder::CreateGrid() {
  if (m_grid) return m_grid;
  CQvGridTable* grid = MakeGrid(new CGridBuySellOrder, 1001, 4);
  if (grid) grid->SetFixedRowCount(0);
  return grid;
}

// wParam is tested before the query's fields are read, since for a key message lParam points to
// something else. A null serial pointer counts as serial 0 and a null stock pointer as no stock.
LRESULT CDefBuySellOrder::OnGridKey(WPARAM wParam, LPARAM lParam) {
  const auto* query = reinterpret_cast<const PaneRequestQuery*>(lParam);
  if (m_grid && query && wParam == PANE_BID_ASK && query->pane == PANE_BID_ASK) {
    auto* grid = static_cast<CGridBuySellOrder*>(m_grid);
    const int serial = query->serial ? *query->serial : 0;
    return (LRESULT)grid->BuildSnapshotRequest(query->stock ? *query->stock : nullptr, (BYTE)serial, query->size);
  }
  return CDefRightBase::OnGridKey(wParam, lParam);
}

// The base runs first because it may set the stock and make the grid that the request needs.
INT_PTR CDefBuySellOrder::EnsureGrid(CStockInfo* stock) {
  const INT_PTR grid = CDefRightBase::EnsureGrid(stock);
  if (m_grid && m_stock) m_grid->RequestNow(0, 0, 0, 0);
  return grid;
}

// ---- finance

namespace {

// The finance table's ids, in display order.
const int kFinanceRows[] = {11151, 11157, 11199, 11182, 11183, 11190, 11194, 11152, 11153, 11154,
                            11155, 11156, 11158, 11159, 11172, 11173, 11174, 11175, 11176, 11177,
                            11178, 11179, 11180, 11181, 11184, 11185, 11186, 11187, 11188, 11189,
                            11191, 11192, 11193, 11195, 11196, 11197, 11198};

// 11180 is left out because it is a per-share figure, shown in 元 like the other ids that belong to
// no group.
bool IsAmountId(int id) { return (id >= 11172 && id <= 11179) || (id >= 11181 && id <= 11193); }

}  // namespace

const int* GetFinanceRowIds(int* count) {
  if (count) *count = (int)std::size(kFinanceRows);
  return kFinanceRows;
}

// Each threshold equals the larger divisor, so a figure in 亿 is never below 1 in size. For id
// 11172, 99999 is divided by 10 and shows as 9999.9万, while 100000 shows as 1亿.
FinanceUnit FormatFinanceUnit(int id, double value) {
  if (id >= 11151 && id <= 11159) return std::fabs(value) >= 10000 ? FinanceUnit{10000, "亿"} : FinanceUnit{1, "万"};
  if (IsAmountId(id)) return std::fabs(value) >= 100000 ? FinanceUnit{100000, "亿"} : FinanceUnit{10, "万"};
  if (id == 11198 || id == 11199) return {1, "％"};
  return {1, "元"};
}

// The number is printed with five decimals and then shortened as text. For id 11172, 123456 /
// 100000 gives 1.23456 and shows as 1.23亿. Sizes up to 0.01 skip the cut, so 0.005 stays whole;
// what prints as zero becomes empty, without a unit.
CString FormatFinanceValue(int id, double value) {
  if (value == 0) return CString();
  const FinanceUnit unit = FormatFinanceUnit(id, value);
  const double x = value / unit.divisor;
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%16.5f", x);
  CString text(buffer);
  text.TrimLeft(' ');
  // The point protects the zeros of a whole number: 100.00000 becomes "100." and loses only the
  // point below.
  text.TrimRight('0');
  if (text == "0." || text == "-0.") {
    text.Empty();
  } else if (!text.IsEmpty() && text[text.GetLength() - 1] == '.') {
    text = text.Left(text.GetLength() - 1);
  } else if (x * 100 > 1 || x * 100 < -1) {
    // Cut, not rounded: 12.3456 shows 12.34.
    const int point = text.Find('.');
    if (point >= 0 && text.GetLength() > point + 3) text = text.Left(point + 3);
    // The cut can leave two zeros behind: 12.00345 becomes 12.00 and then 12.
    if (text.GetLength() >= 3 && text.Right(3) == ".00") text = text.Left(text.GetLength() - 3);
  }
  if (text.IsEmpty()) return text;
  if (value < 0) text = " " + text;
  return text + unit.unit;
}

// An id without a caption leaves row unchanged, so the next id takes the place and the list has no
// gap. Without a record the row is still written, with an empty value, which wipes the figure of
// the stock shown before.
int AddFinanceRow(CGridRightBase* grid, const float* values, int id, int& row) {
  if (row < 0 || !grid) return -1;
  CString caption = GetColumnCaption(id);
  if (caption.IsEmpty() || caption == "无") return -1;
  if (id == 11151) caption = "总股本";
  if (id == 11172) caption = "总资产";
  if (id == 11180) caption = "每股公积金";
  double value = 0;
  if (values && values[0] != 0) {
    CurrentFinance finance;
    memcpy(&finance, values, sizeof finance);
    value = GetExtraFieldValue(&finance, id);
    // The program's missing-value markers count as no value.
    if (std::fabs(value) >= 2147483647.0 || std::isnan(value)) value = 0;
  }
  grid->PutCaptionRow(row, caption, FormatFinanceValue(id, value));
  return ++row;
}

CQvGridTable* CDefFinance::CreateGrid() {
  if (m_grid) return m_grid;
  return MakeGrid(new CGridFinance, 1002, 2);
}

// Rewrites the rows from the top at each call, so no separate clearing is needed. Returns 0
// without a stock or with a grid of another class, the stock pointer while there is no grid, and 1
// when the rows were written.
INT_PTR CDefFinance::EnsureGrid(CStockInfo* stock) {
  CDefRightBase::EnsureGrid(stock);
  if (!m_stock) return 0;
  if (!m_grid) return (INT_PTR)m_stock;
  auto* grid = DYNAMIC_DOWNCAST(CGridFinance, m_grid);
  if (!grid) return 0;
  // The record is copied bytewise into the float array and back out in AddFinanceRow, so both must
  // have the same size.
  static_assert(sizeof m_financeValues == sizeof(CurrentFinance));
  if (const CurrentFinance* finance = FindFinanceRecord(&m_stock->m_code))
    memcpy(m_financeValues, finance, sizeof m_financeValues);
  else
    memset(m_financeValues, 0, sizeof m_financeValues);
  int row = 0;
  for (int id : kFinanceRows) AddFinanceRow(grid, m_financeValues, id, row);
  grid->ResetScrollBars();
  grid->InvalidateGrid();
  return 1;
}

// ---- chart values

CQvGridTable* CDefRightChartValue::CreateGrid() {
  if (m_grid) return m_grid;
  return MakeGrid(new CGridFinance, 1002, 2);
}

// The old pointer is noted first because the base call may replace it. The request goes out for a
// repeated stock too; only the clearing depends on a change.
INT_PTR CDefRightChartValue::EnsureGrid(CStockInfo* stock) {
  const CStockInfo* before = m_stock;
  const INT_PTR grid = CDefRightBase::EnsureGrid(stock);
  if (auto* finance = DYNAMIC_DOWNCAST(CGridFinance, m_grid)) {
    // A new stock's rows start from nothing until its answers come.
    if (before != m_stock) finance->ClearValues();
    if (m_stock) finance->RequestNow(0, 0, 0, 0);
  }
  return grid;
}

// The record's stock is overwritten with the grid's focus stock. The result is the address
// BuildRequests returns, while lengths and packets go out through the record's own pointers.
LRESULT CDefRightChartValue::OnGridKey(WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<PaneRequestRecord*>(lParam);
  if (!m_grid || !record || wParam != PANE_CHART_VALUES || record->command != PANE_CHART_VALUES)
    return CDefRightBase::OnGridKey(wParam, lParam);
  record->stock = m_grid->GetFocusStock();
  const int serial = record->serial ? *record->serial : 0;
  return (LRESULT)m_grid->BuildRequests(nullptr, (BYTE)serial, record->length, 0, nullptr, record->packets,
                                        record->lengths);
}

// ---- the view's panes

namespace {

class CRightGridPanes : public CRightPaneHost {
 public:
  BOOL HasRightPane(int command) override {
    return command == PANE_FINANCE || command == PANE_BID_ASK || command == PANE_CHART_VALUES ||
           command == PANE_RIGHTS_ISSUE || command == PANE_LARGE_ORDERS;
  }
  CWnd* CreateRightPane(int command, CWnd* parent) override {
    CDefRightBase* pane = nullptr;
    switch (command) {
      case PANE_FINANCE: pane = new CDefFinance; break;
      case PANE_BID_ASK: pane = new CDefBuySellOrder; break;
      case PANE_CHART_VALUES: pane = new CDefRightChartValue; break;
      case PANE_RIGHTS_ISSUE: pane = new CDefRightPlacing; break;
      case PANE_LARGE_ORDERS: pane = new CDefMassData; break;
      default: return nullptr;
    }
    // The command becomes the control id, which SetRightPaneStock reads back to form the pane
    // command. On failure the object is deleted here, so the caller gets a created window or null.
    if (!parent || !pane->Create(parent, (UINT)command)) {
      delete pane;
      return nullptr;
    }
    return pane;
  }
  void SetRightPaneStock(CWnd* window, CStockInfo* stock) override {
    if (auto* pane = DYNAMIC_DOWNCAST(CDefRightBase, window)) pane->OnPaneCommand((int)pane->GetDlgCtrlID(), stock);
  }
};

// Static, because RegisterRightGrids hands out its address for later use.
CRightGridPanes g_panes;

}  // namespace

// Has to run before a pane is made or one of these classes is looked up by name, since a lookup
// finds only classes already registered.
void RegisterRightGrids() {
  BindHost<CRightPaneHost>(&g_panes);
  // The finance chart page's view is found by its class name.
  AfxClassInit(RUNTIME_CLASS(CQvGraphicFinanceView));
  AfxClassInit(RUNTIME_CLASS(CViewFinanceAnalysis));
  // The analysis page makes the sector report by its class name.
  AfxClassInit(RUNTIME_CLASS(CGridBlockReport));
  AfxClassInit(RUNTIME_CLASS(CGridIntensityReport));
  AfxClassInit(RUNTIME_CLASS(CGridPhaseReport));
  AfxClassInit(RUNTIME_CLASS(CGridMajorIndexDetail));
  AfxClassInit(RUNTIME_CLASS(CGridHisBuySellOrder));
  // The large-order window of the tool dialogs makes its grid by the class name.
  AfxClassInit(RUNTIME_CLASS(CGridMassData));
  RegisterDragImageWindow();
}
