/*
 * A grid of text cells that the right-hand panels build on, with helpers that make their request
 * packets and read the answers. SetupTable measures the row and column definitions and allocates
 * the cells, then MoveTo fits the sizes to the area; SetStocks copies the records and clears the
 * cells, so it belongs after SetupTable. Cells lie row by row in m_cells, and the first character
 * of a text is a code that Draw uses for colour and marks and normally strips. Input methods
 * change the hot cell, the selection or the first row and then ask the host to repaint.
 */
#include "charts/rightpanels/DrawRTable.h"

#include <algorithm>
#include <cstring>

#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "charts/rightpanels/PanelRecords.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/Packets.h"

IMPLEMENT_DYNCREATE(CDrawRTable, CQvDrawObj)

namespace {

const COLORREF kBlack = 0;
const COLORREF kSelectRed = RGB(255, 0, 0);
const COLORREF kHotBlue = 0xFF0000;

// A filled triangle, 9 pixels wide, pointing up or down; shape 4 (the level mark) a small filled
// square. The panel's DC may be offset or scaled: the shapes are drawn as polygons in its own
// coordinates.
void DrawMarker(CDC* dc, int x, int y, COLORREF colour, int shape, BOOL up) {
  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush brush(colour);
  CBrush* oldBrush = dc->SelectObject(&brush);
  POINT points[4];
  int count = 3;
  if (shape == 4)
    points[0] = {x + 2, y + 2}, points[1] = {x + 2, y + 8}, points[2] = {x + 8, y + 8}, points[3] = {x + 8, y + 1}, count = 4;
  else if (up)
    points[0] = {x, y + 8}, points[1] = {x + 8, y + 8}, points[2] = {x + 4, y};
  else
    points[0] = {x, y + 2}, points[1] = {x + 8, y + 2}, points[2] = {x + 4, y + 10};
  dc->Polygon(points, count);
  // Both objects must leave the DC before their destructors run at the end of the function,
  // because GDI does not delete an object that is still selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

}  // namespace

// The result points into the setting instead of copying the colour. Definitions keep the pointer
// and read it while drawing, and SetStocks compares it to recognise a column. An item without a
// setting gives the static black, so the pointer is never null.
const COLORREF* PanelColour(int item) {
  ColorSetting* setting = GetPublicData()->GetColorItem(item);
  return setting ? &setting->color : &kBlack;
}

// The settings' font member is the fallback when there is no font item. Users of the result still
// test both the pointer and its font before selecting it.
CFontItem* PanelFont(int item) {
  CPublicData* settings = GetPublicData();
  CFontItem* font = settings->GetFontItem(item);
  return font ? font : settings->GetFontMember(item);
}

// One static string is refilled on each call and returned by reference, so a caller that wants to
// keep a value must copy it.
const CString& InvalidText() {
  static CString text;
  text = GetInvalidValueText();
  return text;
}

// ---- definitions

TableItemDef::TableItemDef() { pRowLineColour = pColumnLineColour = pLabelColour = &kBlack, pValueColour = PanelColour(5); }

// The colours are stored as given, null included. A null value colour has a meaning: Draw then
// chooses the colour from the first character of the cell. The text is cut to leave room for its
// terminating zero.
TableItemDef::TableItemDef(int size, LPCSTR text, WORD flags, WORD align, const COLORREF* label, const COLORREF* value,
                           BYTE tag)
    : wFlags(flags), byTag(tag), nSize(size), wAlign(align) {
  if (text) strncpy(szText, text, sizeof szText - 1);
  pRowLineColour = pColumnLineColour = &kBlack;
  pLabelColour = label;
  pValueColour = value;
}

// The setup only points at the caller's two vectors, so they must live until SetupTable has copied
// the definitions.
TableSetup PanelTableSetup(int fontItem, const std::vector<TableItemDef>& columns,
                           const std::vector<TableItemDef>& rows, CQvViewObj* host) {
  TableSetup setup;
  setup.nColumns = (int)columns.size();
  setup.pFont = PanelFont(fontItem);
  setup.pHorizontalEdge = PanelColour(17);
  setup.pVerticalEdge = PanelColour(18);
  setup.columns = &columns;
  setup.rows = &rows;
  setup.pHost = host;
  return setup;
}

// DrawFrame leaves out the line after an item of style 5; any other style, such as the 6 set here,
// gets one. Returns the item itself so that the call can be chained onto a constructor.
TableItemDef& TableItemDef::Separated() {
  nLineStyle = 6;
  pRowLineColour = PanelColour(17);
  pColumnLineColour = PanelColour(18);
  return *this;
}

// ---- measuring

class CDrawRTable::MeasureDC {
 public:
  MeasureDC(CQvViewObj* host, CFontItem* font) {
    // A null window makes GetDC return the screen's DC, so measuring also works before the table
    // has a host.
    m_window = host ? host->GetHostWindow() : nullptr;
    m_dc.Attach(::GetDC(m_window));
    if (font && font->font) m_old = m_dc.SelectObject(font->font);
    m_dc.GetTextMetrics(&metrics);
  }
  // The old font goes back first. Detach then takes the handle out of m_dc, since a DC from GetDC
  // must be released and not deleted by the CDC destructor.
  ~MeasureDC() {
    if (m_old) m_dc.SelectObject(m_old);
    ::ReleaseDC(m_window, m_dc.Detach());
  }
  CSize Extent(LPCSTR text) { return m_dc.GetTextExtent(text, (int)strlen(text)); }
  TEXTMETRIC metrics{};

 private:
  HWND m_window = nullptr;
  CDC m_dc;
  CFont* m_old = nullptr;
};

// ---- construction

CDrawRTable::CDrawRTable() : m_pHorizontalEdge(&kBlack), m_pVerticalEdge(&kBlack) {}

CDrawRTable::CDrawRTable(const RECT* area) : CQvDrawObj(area), m_pHorizontalEdge(&kBlack), m_pVerticalEdge(&kBlack) {
  m_nStyle = 0;
}

CDrawRTable::~CDrawRTable() {
  // The held records are the table's own array, not the base's copy.
  m_pStock = nullptr;
  // Request heads carry an id obtained from this object's address, so the id is given up together
  // with the object.
  ReleaseRequesterId(this);
}

// ---- setup and fitting

int CDrawRTable::SetupTable(const TableSetup& s) {
  m_columnDefs.clear();
  m_rowDefs.clear();
  // Style bits are only added here, so bits set by a constructor survive; 0xFFFF stands for none
  // given.
  if (s.wStyleBits != 0xFFFF) m_nStyle |= s.wStyleBits;
  m_nColumns = std::max(0, s.nColumns);
  m_nRowsPerGroup = s.nRowsPerGroup;
  // At least one group, because the group count is a divisor in the fitting and drawing code.
  m_nGroups = std::max(1, s.nGroups);
  m_pFont = s.pFont;
  m_nEdgeStyle = s.nEdgeStyle;
  m_nEdgeWidthX = s.nEdgeWidthX;
  m_nEdgeWidthY = s.nEdgeWidthY;
  m_pHorizontalEdge = s.pHorizontalEdge ? s.pHorizontalEdge : &kBlack;
  m_pVerticalEdge = s.pVerticalEdge ? s.pVerticalEdge : &kBlack;
  if (s.pHost) m_pHost = s.pHost;
  MeasureDC dc(m_pHost, m_pFont);
  m_nLabelWidth = 0;
  if (s.rows)
    for (TableItemDef row : *s.rows) {
      // The terminating zero is measured as one character more, as the table always did.
      CString label = CString(row.szText) + " ";
      const CSize size = dc.Extent(label);
      // A row given smaller than the font, for instance with size 0, gets a height from its text:
      // a text 16 high gives 16 + 3 * 2 = 22 and a minimum of 17. Larger sizes stay as given.
      if (row.nSize < dc.metrics.tmHeight) {
        row.nSize = size.cy + (size.cy / 5) * 2;
        row.nMinSize = size.cy + 1;
      }
      if (m_nStyle & TABLE_LABELS) m_nLabelWidth = std::max(m_nLabelWidth, (int)size.cx);
      m_rowDefs.push_back(row);
    }
  const int n = (int)m_rowDefs.size();
  // Several row definitions mean one per line, shared out over the groups and rounded up: 7 rows
  // in 2 groups give (6 + 2) / 2 = 4 lines each. A single definition is instead repeated for all
  // lines.
  if (n > 1) {
    m_nStyle |= TABLE_FIXED_ROWS;
    m_nRowsPerGroup = (n - 1 + m_nGroups) / m_nGroups;
  }
  if (s.columns)
    for (TableItemDef column : *s.columns) {
      // The width always comes from the heading plus 8 pixels, whatever size was passed in; MoveTo
      // may then change it for percent, equal and stretch columns.
      column.nSize = dc.Extent(column.szText).cx + 8;
      m_columnDefs.push_back(column);
    }
  // With one repeated row the area decides the number of lines: 200 pixels at 22 each give 9.
  if (!(m_nStyle & TABLE_FIXED_ROWS) && n > 0 && m_rowDefs[0].nSize > 0)
    m_nRowsPerGroup = (m_rcArea.bottom - m_rcArea.top) / m_rowDefs[0].nSize;
  m_nRowsPerGroup = std::max(1, m_nRowsPerGroup);
  m_nHeaderHeight = (m_nStyle & TABLE_HEADER) && n > 0 ? m_rowDefs[0].nSize : 0;
  // Old texts are dropped. MoveTo must follow, because it relies on the label width, header height
  // and row count found above and may add cells.
  m_cells.assign((size_t)m_nRowsPerGroup * m_nGroups * m_nColumns, CString());
  RECT area = m_rcArea;
  MoveTo(&area, s.pHost ? s.pHost : m_pHost);
  return 1;
}

// Finds the cell area of the first group: edges and header come off the whole, the width is
// divided by the groups, and only then does the label column come off. With left and right edges
// of 1, two groups and labels 40 wide, 0 to 200 becomes 42 to 99.
RECT CDrawRTable::InnerRect(const RECT& outer) const {
  RECT r = outer;
  if (m_nStyle & TABLE_EDGE_LEFT) r.left += m_nEdgeWidthX;
  if (m_nStyle & TABLE_EDGE_TOP) r.top += m_nEdgeWidthY;
  if (m_nStyle & TABLE_EDGE_RIGHT) r.right -= m_nEdgeWidthX;
  if (m_nStyle & TABLE_EDGE_BOTTOM) r.bottom -= m_nEdgeWidthY;
  if (m_nStyle & TABLE_HEADER) r.top += m_nEdgeWidthY + m_nHeaderHeight;
  r.right = r.left + (r.right - r.left) / m_nGroups - m_nEdgeWidthX;
  if (m_nStyle & TABLE_LABELS) r.left += m_nLabelWidth + m_nEdgeWidthX;
  return r;
}

// Undoes InnerRect in reverse order, so a change to one needs the matching change in the other. In
// the same example 42 to 99 goes back to 1, then 1 + (98 + 1) * 2 = 199, and with the edges to 0
// to 200.
RECT CDrawRTable::OuterRect(const RECT& inner) const {
  RECT r = inner;
  if (m_nStyle & TABLE_LABELS) r.left -= m_nLabelWidth + m_nEdgeWidthX;
  r.right = r.left + ((r.right - r.left) + m_nEdgeWidthX) * m_nGroups;
  if (m_nStyle & TABLE_HEADER) r.top -= m_nEdgeWidthY + m_nHeaderHeight;
  if (m_nStyle & TABLE_EDGE_BOTTOM) r.bottom += m_nEdgeWidthY;
  if (m_nStyle & TABLE_EDGE_RIGHT) r.right += m_nEdgeWidthX;
  if (m_nStyle & TABLE_EDGE_TOP) r.top -= m_nEdgeWidthY;
  if (m_nStyle & TABLE_EDGE_LEFT) r.left -= m_nEdgeWidthX;
  return r;
}

// The rectangle is a wish: its top left corner is kept, but the size that reaches the base class
// is the one the rows and columns add up to. A null rectangle changes nothing.
int CDrawRTable::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!rect) return 0;
  const RECT inner = InnerRect(*rect);
  int cx = std::max(0, (int)(inner.right - inner.left));
  int cy = std::max(0, (int)(inner.bottom - inner.top));
  if (m_rowDefs.size() == 1) {
    TableItemDef& row = m_rowDefs[0];
    if (m_nStyle & TABLE_FIXED_ROWS) {
      if (row.wFlags & ITEM_PERCENT) row.nSize = m_nRowsPerGroup ? cy / m_nRowsPerGroup : cy;
    } else {
      // The 10 extra pixels let a last line count when it is only slightly cut off: 210 pixels
      // with rows of 22 give 220 / 22 = 10 lines instead of 9.
      int fit = row.nSize ? (cy + 10) / row.nSize : cy + 10;
      fit = std::max(1, fit);
      // Cells are added when more lines fit but not removed when fewer do, so texts survive a
      // temporary shrinking.
      if (fit > m_nRowsPerGroup) {
        const int grow = fit - std::max(m_nUsedRows, m_nRowsPerGroup);
        if (grow > 0) GrowRows(grow);
      }
      m_nRowsPerGroup = fit;
    }
    cy = std::max(cy, m_nRowsPerGroup * row.nSize);
  } else if (!m_rowDefs.empty()) {
    int tallest = 0;
    for (int g = 0; g < m_nGroups; ++g) {
      int height = 0;
      for (int i = g * m_nRowsPerGroup; i < (g + 1) * m_nRowsPerGroup && i < (int)m_rowDefs.size(); ++i) {
        TableItemDef& row = m_rowDefs[i];
        if (row.wFlags & ITEM_PERCENT) {
          const int size = row.Percent() * cy / 100;
          // A percent row that would come out at or below its minimum keeps its former size, while
          // an equal row below drops to the minimum.
          if (size > row.nMinSize) row.nSize = size;
        } else if (row.wFlags & ITEM_EQUAL) {
          const int size = cy / m_nRowsPerGroup;
          row.nSize = size > row.nMinSize ? size : row.nMinSize;
        }
        // Stretch rows are left out of the sum. The tallest group then sets the height of the
        // whole table.
        if (!(row.wFlags & ITEM_STRETCH)) height += row.nSize;
      }
      tallest = std::max(tallest, height);
    }
    cy = tallest;
  }
  int fixed = 0;
  TableItemDef* stretch = nullptr;
  for (TableItemDef& column : m_columnDefs) {
    if (column.wFlags & ITEM_PERCENT) {
      const int size = column.Percent() * cx / 100;
      if (size > column.nMinSize) column.nSize = size;
    } else if (column.wFlags & ITEM_EQUAL) {
      const int size = m_nColumns ? cx / m_nColumns : cx;
      if (size > column.nMinSize) column.nSize = size;
    }
    // If several columns are marked to stretch, the last one gets the spare width and the others
    // count as fixed.
    if (column.wFlags & ITEM_STRETCH) stretch = &column;
  }
  for (TableItemDef& column : m_columnDefs)
    if (&column != stretch) fixed += column.nSize;
  if (stretch) {
    // With 200 pixels available and 150 taken by the other columns, the stretch column gets 50, or
    // its minimum if that is larger. Without a stretch column the table becomes as wide as its
    // columns together.
    stretch->nSize = std::max(cx - fixed, stretch->nMinSize);
    cx = fixed + stretch->nSize;
  } else {
    cx = fixed;
  }
  // Only the width and height of this rectangle are used; its corner can be negative because the
  // edges and labels lie outside the cells.
  RECT fitted = OuterRect(RECT{0, 0, cx, cy});
  RECT moved{rect->left, rect->top, rect->left + (fitted.right - fitted.left), rect->top + (fitted.bottom - fitted.top)};
  return CQvDrawObj::MoveTo(&moved, notify);
}

RECT CDrawRTable::GetClientRect() const {
  RECT r = m_rcArea;
  int h = 20;
  if (m_pHost) {
    MeasureDC dc(m_pHost, m_pFont);
    h = dc.metrics.tmHeight;
  }
  // The height counts lines of the font's height, or 20 pixels without a host, and not the fitted
  // row sizes.
  r.bottom = r.top + m_nRowsPerGroup * h;
  return r;
}

int CDrawRTable::MeasureTextWidth(LPCSTR text) const {
  MeasureDC dc(m_pHost, m_pFont);
  return text ? (int)dc.Extent(text).cx : 0;
}

// New rows go to the end of the row-by-row array, so the indexes and texts of existing cells stay
// valid.
void CDrawRTable::GrowRows(int rows) {
  if (rows > 0) m_cells.resize(m_cells.size() + (size_t)rows * m_nColumns);
}

// ---- cells

int CDrawRTable::CellToIndex(int column, int row) const {
  // Row by row numbering: with 2 columns, column 1 of row 3 is cell 7. Positions outside the table
  // give -1, which the other cell methods accept as no cell.
  if (column < 0 || row < 0 || column >= m_nColumns) return -1;
  const long long index = (long long)row * m_nColumns + column;
  return index < (long long)m_cells.size() ? (int)index : -1;
}

void CDrawRTable::IndexToCell(int index, int* column, int* row) const {
  // The way back from an index; a bad one gives -1 for both parts, which GetCellRect refuses in
  // turn.
  if (index < 0 || index >= (int)m_cells.size() || m_nColumns <= 0) {
    *column = *row = -1;
    return;
  }
  *column = index % m_nColumns;
  *row = index / m_nColumns;
}

void CDrawRTable::SetCellText(int column, int row, LPCSTR text) {
  const int index = CellToIndex(column, row);
  if (index < 0) return;
  // A null text is stored as empty, and an empty cell is filled with the invalid-value text when
  // it is drawn. This method only notes the cell's rectangle in m_rcPrev, so the caller still has
  // to ask for a redraw.
  m_cells[index] = text ? text : "";
  RECT cell;
  const int shownRow = (m_nStyle & TABLE_LABELS) && row >= (int)m_rowDefs.size() ? 0 : row;
  if (GetCellRect(column, shownRow, &cell)) m_rcPrev = cell;
}

CString CDrawRTable::GetCellText(int column, int row) const { return GetCellText(CellToIndex(column, row)); }

CString CDrawRTable::GetCellText(int index) const {
  return index >= 0 && index < (int)m_cells.size() ? m_cells[index] : CString();
}

BOOL CDrawRTable::GetCellRect(int column, int row, RECT* out) const {
  // The row is counted from the first row of the table, not of the view. Rows scrolled away or
  // beyond the last group return FALSE with an empty rectangle.
  SetRectEmpty(out);
  const int r = row - m_nFirstRow;
  if (column < 0 || column >= m_nColumns || column >= (int)m_columnDefs.size() || r < 0 ||
      r >= m_nRowsPerGroup * m_nGroups || m_rowDefs.empty())
    return FALSE;
  RECT inner = InnerRect(m_rcArea);
  const int groupWidth = (m_rcArea.right - m_rcArea.left) / m_nGroups;
  const int group = r / m_nRowsPerGroup, line = r % m_nRowsPerGroup;
  int left = inner.left + group * groupWidth;
  for (int c = 0; c < column; ++c) left += m_columnDefs[c].nSize;
  int top = inner.top;
  // A single definition gives all rows one size; with several, rows past the last definition take
  // the size of the last.
  auto rowSize = [&](int i) {
    if (!(m_nStyle & TABLE_FIXED_ROWS) || m_rowDefs.size() == 1) return m_rowDefs[0].nSize;
    return i < (int)m_rowDefs.size() ? m_rowDefs[i].nSize : m_rowDefs.back().nSize;
  };
  for (int i = group * m_nRowsPerGroup; i < group * m_nRowsPerGroup + line; ++i) top += rowSize(i);
  *out = RECT{left, top, left + m_columnDefs[column].nSize, top + rowSize(group * m_nRowsPerGroup + line)};
  return TRUE;
}

const TableItemDef* CDrawRTable::FormatItem(int index) const {
  if (m_nColumns <= 0) return nullptr;
  // In a table with labels the row definition decides alignment, flags and colour; otherwise the
  // column definition does.
  if (m_nStyle & TABLE_LABELS) {
    const int row = index / m_nColumns;
    if (m_rowDefs.empty()) return nullptr;
    return row < (int)m_rowDefs.size() ? &m_rowDefs[row] : &m_rowDefs.back();
  }
  const int column = index % m_nColumns;
  return column < (int)m_columnDefs.size() ? &m_columnDefs[column] : nullptr;
}

RECT CDrawRTable::PlaceCellText(const RECT& cell, int index, CDC* dc) {
  if (index < 0 || index >= (int)m_cells.size()) return cell;
  // Writes to the stored cell, not just to the drawn text, so later reads also find the
  // invalid-value text.
  if (m_cells[index].IsEmpty()) m_cells[index] = InvalidText();
  const TableItemDef* item = FormatItem(index);
  const WORD flags = item ? item->wFlags : 0;
  const CString& text = m_cells[index];
  const CString shown = (flags & ITEM_KEEP_MINUS) ? text : text.Mid(1);
  const CSize size = dc->GetTextExtent(shown, shown.GetLength());
  RECT r = cell;
  // With a cell 60 wide and a text of 40, 20 pixels are free: right alignment moves the left side
  // by 20, centring takes 10 from each side. An odd remainder goes to the right.
  const int free = (cell.right - cell.left) - size.cx;
  if (item && item->wAlign == 2) {
    r.left += free;
    // Draw puts the mark 2 pixels right of the text and its points reach 8 further, which uses up
    // exactly these 10 pixels.
    if (flags & ITEM_MARK_RIGHT) r.left -= 10, r.right -= 10;
  } else if (item && item->wAlign == 1) {
    r.left += free / 2;
    r.right -= free - free / 2;
  }
  const int spare = (cell.bottom - cell.top) - size.cy;
  // A text 16 high in a cell of 22 starts at 6 / 2 + 1 = 4; Draw shifts the cells it does not
  // measure by the same single pixel.
  r.top = cell.top + spare / 2 + 1;
  r.bottom = r.top + size.cy;
  return r;
}

// ---- stocks and requests

void CDrawRTable::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  // A null list or negative count leaves the table as it was, while a count of 0 empties it.
  if (!records || count < 0) return;
  if (host) m_pHost = host;
  m_stocks.assign(records, records + count);
  // Points into the table's own vector, so it must be set again after each assign, and it is
  // marked as not owned to keep others from freeing it.
  m_pStock = m_stocks.empty() ? nullptr : &m_stocks[0];
  m_bStockOwned = FALSE;
  m_cells.assign((size_t)m_nColumns * m_nRowsPerGroup * m_nGroups, CString());
  // A headed table is filled with names when its first column holds the very pointer of colour
  // item 6. Other tables keep their row count and wait for answers to fill the cells.
  if (!m_columnDefs.empty() && m_columnDefs[0].pValueColour == PanelColour(6) && (m_nStyle & TABLE_HEADER)) {
    m_nUsedRows = std::min(count, m_nRowsPerGroup * m_nGroups);
    for (int i = 0; i < m_nUsedRows; ++i) SetCellText(0, i, CString(records[i].m_szName, 16));
  }
  m_nFirstColumn = m_nFirstRow = 0;
  Redraw();
}

int CDrawRTable::HoldsCode(const CodeInfo* code) {
  CStockInfo* stock = GetStock();
  return stock && code ? IsSameCode(&stock->m_code, code) : 0;
}

BYTE* CDrawRTable::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                CArray<SHORT, SHORT>*) {
  // Set first, so that a table without a stock returns null together with a length of 0.
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  return stock ? NewCodeRequest(ANSWER_QUOTE, serial, this, stock->m_code, length) : nullptr;
}

namespace {

// The head every panel request starts with: type, serial, the asking object's id, the code.
RequestHead PanelRequestHead(WORD type, int serial, const void* requester, const CodeInfo& code) {
  RequestHead head{};
  head.wType = type;
  // Only the low byte of the serial travels: 300 is sent as 44.
  head.bySerial = (BYTE)serial;
  head.dwRequester = GetRequesterId(requester);
  head.code = code;
  return head;
}

}  // namespace

BYTE* NewCodeRequest(WORD type, int serial, const void* requester, const CodeInfo& code, SHORT* length) {
  PanelQuoteRequest request{};
  // The code goes out twice, once in the head and once as the only entry of the list that nCount
  // announces.
  request.head = PanelRequestHead(type, serial, requester, code);
  request.nCount = 1;
  request.code = code;
  if (length) *length = (SHORT)sizeof request;
  return NewPacket(request);
}

BYTE* NewHistoryTickRequest(int serial, const void* requester, const CodeInfo& code, int date, SHORT* length) {
  // Zeroed first, so fields that are not set below go out as 0.
  HistoryTickRequest request{};
  request.head = PanelRequestHead(ANSWER_HISTORY_TICKS, serial, requester, code);
  request.nCount = 3;
  request.code = code;
  request.nMinusOne = -1;
  request.nDate = date;
  if (length) *length = (SHORT)sizeof request;
  return NewPacket(request);
}

// Walks a list that starts at byte 20, each entry being an 8-byte code, a 4-byte count and that
// many ticks. The result points into the received data and is valid only as long as that is; when
// the code is not found, 0 is returned and the pointer is not touched.
int FindPushedTicks(const BYTE* data, int received, const CodeInfo& code, const BYTE** ticks) {
  if (!data || received < 20) return 0;
  int entries;
  memcpy(&entries, data + 16, 4);
  int offset = 20;
  for (int i = 0; i < entries && offset + 12 <= received; ++i) {
    int n;
    memcpy(&n, data + offset + 8, 4);
    // A count is cut to the whole ticks that were received, and a negative one becomes 0. The loop
    // condition keeps the upper limit from going below 0, which std::clamp requires.
    n = std::clamp(n, 0, (received - offset - 12) / (int)sizeof(TickItem));
    if (IsSameCode(reinterpret_cast<const CodeInfo*>(data + offset), &code)) {
      *ticks = data + offset + 12;
      return n;
    }
    offset += 12 + (int)sizeof(TickItem) * n;
  }
  return 0;
}

// The gate for answer handlers: after TRUE there is a stock, so GetStock() may be dereferenced,
// and at least 16 bytes, enough for the type at 0 and the code at 8. On FALSE the outputs are left
// unset.
BOOL CDrawRTable::TakeAnswer(const CommNotice* notice, const BYTE** data, int* received, WORD* type) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < 16 || !GetStock())
    return FALSE;
  if (!IsCurrentAnswer(notice->pData)) return FALSE;
  *data = notice->pData;
  *received = notice->nReceived;
  memcpy(type, notice->pData, 2);
  return TRUE;
}

const BYTE* CDrawRTable::FindOwnRecord(const BYTE* data, int received, int body) {
  const BYTE* record = nullptr;
  if (FindQuoteRecords(data, received, &record, GetStock(), nullptr, 0) < 0 || !record) return nullptr;
  // The quote part of a record starts at 32, so a record must hold 32 bytes plus the body the
  // caller wants to copy.
  return GetQuoteRecordSize(record) >= 32 + body ? record : nullptr;
}

void CDrawRTable::SetupValueColumn(const std::vector<TableItemDef>& rows, LPCSTR column, WORD columnFlags, WORD align,
                                   int groups, CQvViewObj* host) {
  std::vector<TableItemDef> columns{TableItemDef(0, column, columnFlags, align, PanelColour(5), nullptr)};
  // SetupTable does not set the number of used rows, and DrawFrame draws no labels beyond it, so
  // it is set here.
  m_nUsedRows = (int)rows.size();
  TableSetup setup = PanelTableSetup(2003, columns, rows, host);
  setup.wStyleBits = 0;
  setup.nGroups = groups;
  SetupTable(setup);
}

// The first row whose label matches byte for byte gets the text in column 0; an unknown label is
// ignored, so panels with different rows can share their filling code.
void CDrawRTable::PutLabelled(LPCSTR label, const CString& text) {
  for (size_t i = 0; i < m_rowDefs.size(); ++i)
    if (strcmp(m_rowDefs[i].szText, label) == 0) return SetCellText(0, (int)i, text);
}

// Copies the trade and quote blocks from either layout: a record in a list of quotes, or fixed
// offsets after a head. It relies on a successful TakeAnswer, and the buffers must hold a
// PanelTradeBlock and body bytes.
BOOL CDrawRTable::ReadLiveQuote(const BYTE* data, int received, WORD type, int body, void* trade, void* quote) {
  int tradeAt, quoteAt;
  switch (type) {
    case ANSWER_PUSH_QUOTES:
    case ANSWER_QUOTE: {
      const BYTE* record = FindOwnRecord(data, received, body);
      if (!record) return FALSE;
      memcpy(trade, record + 8, sizeof(PanelTradeBlock));
      memcpy(quote, record + 32, (size_t)body);
      return TRUE;
    }
    case ANSWER_TREND_HEAD:
      tradeAt = TREND_HEAD_TRADE, quoteAt = TREND_HEAD_QUOTE;
      break;
    case ANSWER_HISTORY_HEAD:
      tradeAt = HISTORY_HEAD_TRADE, quoteAt = HISTORY_HEAD_QUOTE;
      break;
    default:
      return FALSE;
  }
  // The length is checked before the copy, and a head for another stock is refused.
  if (quoteAt + body > received || !IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code))
    return FALSE;
  memcpy(trade, data + tradeAt, sizeof(PanelTradeBlock));
  memcpy(quote, data + quoteAt, (size_t)body);
  return TRUE;
}

// ---- drawing

void CDrawRTable::Redraw() {
  m_rcPrev = m_rcArea;
  if (m_pHost && IsShown()) m_pHost->RedrawObject(this);
}

void CDrawRTable::RedrawCell(int index) {
  int column, row;
  IndexToCell(index, &column, &row);
  RECT cell;
  // Without a rectangle, as for index -1, m_rcPrev keeps its former value while the host is still
  // asked to redraw.
  if (GetCellRect(column, row, &cell)) m_rcPrev = cell;
  if (m_pHost && IsShown()) m_pHost->RedrawObject(this);
}

void CDrawRTable::DrawPane(CDC* dc, const RECT& area) { Draw(dc, &area); }

// Paints what lies under the values: background, edges, headings with column lines, then labels
// with row lines. Each edge shrinks the local area, so the later parts are placed inside it. The
// font and the transparent mode come from Draw.
void CDrawRTable::DrawFrame(CDC* dc) {
  RECT area = m_rcArea;
  if (m_nStyle & TABLE_FILL) dc->FillSolidRect(&area, *PanelColour(4));
  if (m_nStyle & (TABLE_EDGE_LEFT | TABLE_EDGE_RIGHT)) {
    CPen pen(m_nEdgeStyle == 6 ? PS_INSIDEFRAME : PS_SOLID, m_nEdgeWidthX, *m_pVerticalEdge);
    CPen* old = dc->SelectObject(&pen);
    if (m_nStyle & TABLE_EDGE_LEFT) {
      dc->MoveTo(area.left, area.top), dc->LineTo(area.left, area.bottom);
      area.left += m_nEdgeWidthX;
    }
    if (m_nStyle & TABLE_EDGE_RIGHT) {
      dc->MoveTo(area.right - 1, area.top), dc->LineTo(area.right - 1, area.bottom);
      area.right -= m_nEdgeWidthX;
    }
    dc->SelectObject(old);
  }
  if (m_nStyle & (TABLE_EDGE_TOP | TABLE_EDGE_BOTTOM)) {
    CPen pen(m_nEdgeStyle == 6 ? PS_INSIDEFRAME : PS_SOLID, m_nEdgeWidthY, *m_pHorizontalEdge);
    CPen* old = dc->SelectObject(&pen);
    if (m_nStyle & TABLE_EDGE_TOP) {
      // LineTo leaves out its end point, so right + 1 makes the line cover the pixel at
      // area.right.
      dc->MoveTo(area.left, area.top), dc->LineTo(area.right + 1, area.top);
      area.top += m_nEdgeWidthY;
    }
    if (m_nStyle & TABLE_EDGE_BOTTOM) {
      dc->MoveTo(area.left, area.bottom - 1), dc->LineTo(area.right + 1, area.bottom - 1);
      area.bottom -= m_nEdgeWidthY;
    }
    dc->SelectObject(old);
  }
  const int groupWidth = (area.right - area.left) / m_nGroups;
  RECT header{area.left, area.top, area.left + groupWidth, area.top + m_nHeaderHeight};
  if (m_nStyle & TABLE_LABELS) header.left += m_nLabelWidth + m_nEdgeWidthX;
  for (int g = 0; g < m_nGroups; ++g) {
    if (g > 0 && (m_nStyle & TABLE_GROUP_BAND)) {
      const int x = area.left + g * groupWidth;
      RECT band{x - m_nEdgeWidthX, area.top, x, area.bottom};
      // Bands are filled with whatever brush the caller left selected in the DC.
      dc->FillRect(&band, dc->GetCurrentBrush());
      OffsetRect(&header, groupWidth, 0);
    }
    RECT cell = header;
    for (size_t c = 0; c < m_columnDefs.size(); ++c) {
      const TableItemDef& column = m_columnDefs[c];
      cell.right = cell.left + column.nSize;
      if (m_nHeaderHeight > 0) {
        if (column.pLabelColour) dc->SetTextColor(*column.pLabelColour);
        const UINT align = column.wAlign == 2 ? DT_RIGHT : column.wAlign == 1 ? DT_CENTER : DT_LEFT;
        dc->DrawText(column.szText, (int)strlen(column.szText), &cell, align | DT_SINGLELINE | DT_VCENTER);
      }
      // The last column has no line after it, and neither does one of style 5.
      if (c + 1 < m_columnDefs.size() && column.nLineStyle != 5) {
        CPen pen(PS_SOLID, column.nLineWidth, *column.pColumnLineColour);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(cell.right, header.top), dc->LineTo(cell.right, area.bottom);
        dc->SelectObject(old);
      }
      cell.left = cell.right;
    }
  }
  int rowsTop = area.top + m_nHeaderHeight;
  if ((m_nStyle & TABLE_HEADER) && (m_nStyle & TABLE_BANDS)) {
    RECT band{area.left, rowsTop, area.right, rowsTop + m_nEdgeWidthY};
    dc->FillRect(&band, dc->GetCurrentBrush());
    rowsTop += m_nEdgeWidthY;
  }
  if (m_rowDefs.empty()) return;
  CPen linePen;
  CPen* oldLinePen = nullptr;
  // Neither a real colour nor a real width, so the first line always creates the pen.
  COLORREF lineColour = (COLORREF)-1;
  int lineWidth = -1;
  for (int g = 0; g < m_nGroups; ++g) {
    const int left = area.left + g * groupWidth;
    if ((m_nStyle & TABLE_LABELS) && (m_nStyle & TABLE_BANDS)) {
      RECT band{left + m_nLabelWidth, rowsTop, left + m_nLabelWidth + m_nEdgeWidthX, area.bottom};
      dc->FillRect(&band, dc->GetCurrentBrush());
    }
    int top = rowsTop;
    int drawn = 0;
    // Stops at the group's line count or at the last used row, whichever comes first; rows past
    // the definitions repeat the last one.
    for (int i = m_nFirstRow + g * m_nRowsPerGroup; drawn < m_nRowsPerGroup && i < m_nUsedRows; ++i, ++drawn) {
      const TableItemDef& row = i < (int)m_rowDefs.size() ? m_rowDefs[i] : m_rowDefs.back();
      const int size = (m_nStyle & TABLE_FIXED_ROWS) && m_rowDefs.size() > 1 ? row.nSize : m_rowDefs[0].nSize;
      RECT label{left + 2, top, left + groupWidth, top + size};
      if (row.szText[0]) {
        if (row.pLabelColour) dc->SetTextColor(*row.pLabelColour);
        dc->DrawText(row.szText, (int)strlen(row.szText), &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      }
      if (drawn + 1 < m_nRowsPerGroup && row.nLineStyle != 5 && i + 1 < m_nUsedRows) {
        // One pen for the run of lines of one colour and width.
        if (*row.pRowLineColour != lineColour || row.nLineWidth != lineWidth) {
          // The pen must be out of the DC before it can be deleted and created anew.
          if (linePen.m_hObject) dc->SelectObject(oldLinePen), linePen.DeleteObject();
          lineColour = *row.pRowLineColour, lineWidth = row.nLineWidth;
          linePen.CreatePen(PS_SOLID, lineWidth, lineColour);
          oldLinePen = dc->SelectObject(&linePen);
        }
        dc->MoveTo(left + 2, top + size - 2), dc->LineTo(left + groupWidth + 4, top + size - 2);
      }
      top += size;
    }
  }
  if (linePen.m_hObject) dc->SelectObject(oldLinePen);
}

void CDrawRTable::Draw(CDC* dc, const RECT* clip) {
  if (!dc || !IsShown()) return;
  CFont* entry = nullptr;
  if (m_pFont && m_pFont->font) entry = dc->SelectObject(m_pFont->font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->GetTextColor();
  DrawFrame(dc);
  // The table's own font serves headings and labels only; the values are drawn in the font that
  // the DC arrived with.
  if (entry) dc->SelectObject(entry);
  dc->SetTextColor(0);
  WalkShownCells([&](int index, int column, int row, const RECT& cell, const TableItemDef& shownItem) {
    const TableItemDef* item = &shownItem;
    RECT meet;
    // Cells outside the clip are passed over, and an empty one there is not filled in yet.
    if (clip && !IntersectRect(&meet, &cell, clip)) return true;
    // Only a cell with a marker, a frame or a selection needs its text measured; the others
    // are aligned by the drawing itself.
    const BOOL measured = (item->wFlags & (ITEM_MARK_LEFT | ITEM_MARK_RIGHT)) || index == m_nHotCell ||
                          ((m_nStyle & TABLE_SELECTABLE) && column == m_nSelColumn && row == m_nSelRow);
    RECT place = cell;
    if (measured) {
      place = PlaceCellText(cell, index, dc);
    } else {
      if (m_cells[index].IsEmpty()) m_cells[index] = InvalidText();
      OffsetRect(&place, 0, 1);
    }
    if (item->wAlign == 2) OffsetRect(&place, -m_nValueMargin, 0);
    const CString& stored = m_cells[index];
    // The stored text starts with its code: "+1.20" gives '+', which chooses colour and mark and
    // is stripped before drawing.
    const char code = stored.IsEmpty() ? ' ' : stored[0];
    COLORREF colour;
    // The mark points the way of the sign whatever colour the item draws in.
    const int up = code != '-';
    // A colour set in the definition wins. Otherwise the code decides, for example item 9 for '+'
    // and item 10 for '-', with item 11 for codes not listed.
    if (item->pValueColour) {
      colour = *item->pValueColour;
    } else {
      switch (code) {
        case '+': colour = *PanelColour(9); break;
        case '-': colour = *PanelColour(10); break;
        case '~': colour = *PanelColour(136); break;
        case '`': colour = *PanelColour(137); break;
        case '^': colour = *PanelColour(138); break;
        default: colour = *PanelColour(11); break;
      }
      // A broker colour the settings left at the background's (black on black) would hide its
      // entries: they take the fixed text's colour.
      if (colour == *PanelColour(4) && (code == '~' || code == '`' || code == '^')) colour = *PanelColour(5);
    }
    dc->SetTextColor(colour);
    if ((item->wFlags & ITEM_MARK_LEFT) && stored != InvalidText())
      DrawMarker(dc, place.left - 10, place.top + ((place.bottom - place.top) - 10) / 2, colour, 0, up);
    // With ITEM_KEEP_MINUS "-1.20" stays as it is and "+1.20" becomes "1.20"; without it the first
    // character goes whatever it is.
    const CString shown = (item->wFlags & ITEM_KEEP_MINUS) ? (code == '+' ? stored.Mid(1) : stored) : stored.Mid(1);
    if (index == m_nHotCell) {
      const CSize size = dc->GetTextExtent(shown, shown.GetLength());
      CBrush blue(kHotBlue);
      // The frame hugs the text at the right side of the cell: for a right edge at 100 and a text
      // of 40 it runs from 59 to 101.
      RECT frame{cell.right - size.cx - 1, cell.top + 2, cell.right + 1, cell.bottom + 1};
      dc->FrameRect(&frame, &blue);
    }
    const UINT align = item->wAlign == 2 ? DT_RIGHT : item->wAlign == 1 ? DT_CENTER : DT_LEFT;
    // A measured place is exactly as high as its text, so vertical centring is needed only for the
    // others.
    dc->DrawText(shown, shown.GetLength(), &place, align | DT_SINGLELINE | DT_NOCLIP | (measured ? 0 : DT_VCENTER));
    if ((item->wFlags & ITEM_MARK_RIGHT) && !shown.IsEmpty() && shown[0] != ' ') {
      const COLORREF markColour = code == '+' ? *PanelColour(9) : code == '-' ? *PanelColour(10) : *PanelColour(11);
      // Signed values get a triangle in the sign's direction, other values the small square of
      // shape 4.
      DrawMarker(dc, place.right + 2, place.top + 2, markColour, code == '+' || code == '-' ? 0 : 4, code != '-');
    }
    if ((m_nStyle & TABLE_SELECTABLE) && column == m_nSelColumn && row == m_nSelRow) {
      CBrush red(kSelectRed);
      RECT frame = place;
      InflateRect(&frame, 1, 1);
      dc->FrameRect(&frame, &red);
    }
    return true;
  });
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
}

// ---- input

int CDrawRTable::HitTestCell(int x, int y, CQvViewObj*, CString* text, RECT* rect) {
  const POINT point{x, y};
  int hit = -1;
  // Uses the same walk as Draw, so hits agree with what is painted. The text handed out still has
  // its leading code, and on a miss neither output is written.
  WalkShownCells([&](int index, int, int, const RECT& cell, const TableItemDef&) {
    if (!PtInRect(&cell, point)) return true;
    if (text) *text = m_cells[index];
    if (rect) *rect = cell;
    hit = index;
    return false;
  });
  return hit;
}

int CDrawRTable::OnMouseMove(UINT, int x, int y, CWnd*) {
  if ((m_nStyle & TABLE_NO_INPUT) || !m_pHost || !IsShown()) return 0;
  const int hit = HitTestCell(x, y, m_pHost, nullptr, nullptr);
  if (hit < 0) {
    if (m_nHotCell >= 0) {
      m_nHotCell = -1;
      Redraw();
    }
    return 0;
  }
  // Repaints only when the pointer enters another cell, not on each move within one.
  if (hit != m_nHotCell) {
    m_nHotCell = hit;
    Redraw();
  }
  if (HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND)) ::SetCursor(hand);
  return 1;
}

int CDrawRTable::SelectCell(int index, CQvViewObj*) {
  if (!(m_nStyle & TABLE_SELECTABLE)) return -1;
  // The former cell is redrawn while its position is still known; after that the selection moves,
  // or is cleared for an index outside the table.
  RedrawCell(CellToIndex(m_nSelColumn, m_nSelRow));
  if (index < 0 || index >= (int)m_cells.size()) {
    m_nSelColumn = m_nSelRow = -1;
    return -1;
  }
  IndexToCell(index, &m_nSelColumn, &m_nSelRow);
  RedrawCell(index);
  return index;
}

void CDrawRTable::SetScrollPos(int column, int row) {
  // Both positions are limited to the table. No repaint is requested here, so callers follow with
  // Redraw.
  m_nFirstColumn = std::clamp(column, 0, std::max(0, m_nColumns));
  m_nFirstRow = std::clamp(row, 0, std::max(0, m_nUsedRows));
  m_rcPrev = m_rcArea;
}

int CDrawRTable::OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) {
  // Without rows or a selection the key is not handled. Left and right move by a whole group and
  // up and down by one row.
  if (m_cells.empty() || m_nUsedRows <= 0 || m_nSelRow < 0 || m_nSelColumn < 0) return 0;
  int row = m_nSelRow;
  switch (key) {
    case VK_LEFT:
      if (m_nGroups >= 2 && row - m_nRowsPerGroup >= 0) row -= m_nRowsPerGroup;
      break;
    case VK_UP:
      if (row == 0) return 0;
      --row;
      break;
    case VK_RIGHT:
      if (m_nGroups >= 2) {
        row += m_nRowsPerGroup;
        // Past the last used row the move wraps to the same line of the first group: row 3 with 10
        // lines per group goes to 13, and with 12 rows in use 13 % 10 gives 3 again.
        if (row >= m_nUsedRows) row %= m_nRowsPerGroup;
      }
      break;
    case VK_DOWN:
      if (row + 1 < m_nUsedRows) ++row;
      break;
    default:
      return 0;
  }
  m_nSelRow = row;
  SetScrollPos(m_nFirstColumn, std::max(0, row - m_nRowsPerGroup * m_nGroups + 1) < m_nFirstRow ? row : m_nFirstRow);
  Redraw();
  return 1;
}

// Moves the view and not the selection. Up and down return 0 at the ends, so one used row always
// stays in view when moving down.
int CDrawRTable::ScrollByKey(UINT key) {
  if (m_cells.empty() || m_nUsedRows <= 0 || m_nFirstRow < 0) return 0;
  const int r = m_nFirstRow;
  int n = r;
  switch (key) {
    case VK_LEFT:
      if (m_nGroups < 2) return 0;
      n = r - m_nRowsPerGroup < 0 ? r : r - m_nRowsPerGroup;
      break;
    case VK_UP:
      if (r - 1 < 0) return 0;
      n = r - 1;
      break;
    case VK_RIGHT:
      if (m_nGroups < 2) return 0;
      n = r + m_nRowsPerGroup;
      if (n > m_nUsedRows && m_nRowsPerGroup > 0) n %= m_nRowsPerGroup;
      break;
    case VK_DOWN:
      if (r + 1 >= m_nUsedRows) return 0;
      n = r + 1;
      break;
    default:
      return 0;
  }
  SetScrollPos(m_nFirstColumn, n);
  Redraw();
  return 1;
}

int CDrawRTable::ScrollByWheel(SHORT delta, int x, int y) {
  const POINT point{x, y};
  if (!PtInRect(&m_rcArea, point)) return 0;
  // Windows reports 120 per wheel notch: -240 becomes two steps down, and a movement below 120
  // gives none though it still counts as handled.
  const int notches = delta / 120;
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) ScrollByKey(notches > 0 ? VK_UP : VK_DOWN);
  return 1;
}

int CDrawRTable::Activate(int kind, CQvViewObj* host) {
  // A nonzero kind acts like pressing Enter in the host's window; SendMessage returns only after
  // the window has dealt with it.
  if (kind && host)
    if (HWND window = host->GetHostWindow()) ::SendMessage(window, WM_KEYDOWN, VK_RETURN, 0);
  return 0;
}

// ---- number texts

namespace paneltext {

CString Long(int value, int base, int divisor, int decimals, BYTE flags) {
  char text[64];
  FormatLongText(value, base, divisor, (short)decimals, text, flags);
  return text;
}

CString Double(double value, int base, int divisor, int decimals, BYTE flags) {
  char text[64];
  FormatDoubleText(value, base, divisor, (short)decimals, text, flags);
  return text;
}

CString Unsigned(DWORD value, int divisor, int decimals) {
  char text[64];
  FormatUnsignedText(value, 0, divisor, (short)decimals, text, 0);
  return text;
}

CString Hands(double hands, int wanDecimals) {
  // Large amounts are shortened: up to 10000 they stay whole, above that they are divided by
  // 10000, so 125000 with one decimal is 12.5 before the unit. The next unit starts only at
  // 100000001, so exactly 100000000 is still shown as 10000 of the smaller one.
  if (hands >= 100000001.0) return Double(hands, 0, 100000000, 2) + "亿";
  if (hands <= 10000.0) return Double(hands, 0, 1, 0);
  return Double(hands, 0, 10000, wanDecimals) + "万";
}

}  // namespace paneltext
