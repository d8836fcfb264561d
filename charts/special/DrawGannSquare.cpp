/*
 * Numbers the cells of a grid, gives each one a price, and draws, selects and describes them.
 * BuildNumberTable fills the table, EnsureLayout turns it into cells ordered by number, and
 * drawing and hit tests go from a position through the table to a cell. Changing the grid or its
 * layout clears m_bLayoutValid, so EnsureLayout must run before the cells are read again. Cell
 * rectangles leave out the pan, which DrawFigure and CellAt apply themselves.
 */
#include "charts/special/DrawGannSquare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartbase/FigureActions.h"
#include "chartbase/QvViewObj.h"
#include "foundation/RunLog.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "tools/GannParamDialogs.h"

BOOL g_bGannShowNumbers = FALSE;

namespace {

// Whether the prices fitted the cells at the last drawing of a square.
BOOL g_bPricesFit = TRUE;

void LogCellError(int line, LPCSTR text) {
  CString message;
  message.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", "DrawGannSquare", line, text);
  WriteRunLog(message);
}

}  // namespace

CDrawGannSquare::CDrawGannSquare(const RECT* area) : CDrawGannBase(area) {
  m_nId = 30074;
  SetDisplayName("[江恩正方]");
}

CDrawGannSquare::~CDrawGannSquare() { FreeCells(); }

// The vector owns its cells through plain pointers, so a pointer got from GetCell or CellAt is
// dead after the next rebuild.
void CDrawGannSquare::FreeCells() {
  for (GannCell* cell : m_cells) delete cell;
  m_cells.clear();
}

BOOL CDrawGannSquare::PricesFit() { return g_bPricesFit; }

// Prices too wide for the cells also switch the display to numbers, by the fit that the last
// DrawFigure measured.
BOOL CDrawGannSquare::ShowsNumbers() const { return g_bGannShowNumbers || !g_bPricesFit || m_byNumbersOnly; }

int CDrawGannSquare::SetColumns(int n) {
  // An odd count gives a single middle cell, 9 columns having theirs at index 4, and 25 is the
  // size of m_table. A refused count leaves grid and layout as they were.
  if (n < 1 || n > GANN_MAX_GRID || n % 2 == 0) return 0;
  m_nColumns = n, m_bLayoutValid = 0;
  return 1;
}

int CDrawGannSquare::SetRows(int m) {
  if (m < 1 || m > GANN_MAX_GRID || m % 2 == 0) return 0;
  m_nRows = m, m_bLayoutValid = 0;
  return 1;
}

void CDrawGannSquare::BuildNumberTable() {
  std::memset(m_table, 0, sizeof m_table);
  const int n = m_nColumns, m = m_nRows;
  if (m_byLayout == 1) {
    // Up each column from the bottom, the columns from left to right.
    int k = 1;
    // With 3 × 3 the left column reads 3, 2, 1 from top to bottom, and 4 starts the next one at
    // its bottom.
    for (int c = 0; c < n; ++c)
      for (int r = m - 1; r >= 0; --r) m_table[c][r] = k++;
    return;
  }
  const int f = n / 2, g = m / 2;
  int x = f, y = g;
  m_table[x][y] = 1;
  if (n * m == 1) return;
  ++x;
  // The side of the centre and the larger distance from it pick the next step, going right, up,
  // left and down in widening rings. With f = g = 4, number 2 lies at [5][4], 3 at [5][3], and 10
  // opens the second ring at [6][5]. Leaving the grid or meeting a filled cell ends the walk;
  // cells not reached keep 0.
  for (int k = 2; k <= n * m; ++k) {
    if (x < 0 || x >= n || y < 0 || y >= m || m_table[x][y] != 0) break;
    m_table[x][y] = k;
    if (x == n - 1 && y == m - 1) break;
    const int h = std::abs(x - f), l = std::abs(y - g);
    if (y < g) {
      if (x < f)
        h >= l ? ++y : --x;
      else
        l < h ? --y : --x;
    } else {
      if (x < f)
        l < h ? ++y : ++x;
      else
        l < h ? --y : ++x;
    }
  }
}

void CDrawGannSquare::EnsureLayout() {
  if (m_bLayoutValid || ::IsRectEmpty(&m_rcArea)) return;
  // Set before the work, so a layout that ends early below is not tried again at each call.
  m_bLayoutValid = 1;
  BuildNumberTable();
  FreeCells();
  const RECT z = GetZoomedRect();
  const int w = (z.right - z.left) / m_nColumns, h = (z.bottom - z.top) / m_nRows;
  // Keeps the percentages from dividing by zero. Rising from 10 by 0.5, number 3 gets the price
  // 11.000 and 10 percent.
  const double base = m_fStartPrice == 0 ? 1.0 : m_fStartPrice;
  for (int k = 1; k <= m_nColumns * m_nRows; ++k) {
    int column = -1, row = -1;
    for (int c = 0; c < m_nColumns && column < 0; ++c)
      for (int r = 0; r < m_nRows; ++r)
        if (m_table[c][r] == k) {
          column = c, row = r;
          break;
        }
    // A missing number ends the layout; going on would break the rule that m_cells[k - 1] holds
    // number k, on which GetCell relies.
    if (column < 0) {
      LogCellError(615, "GetDescStr() get rect error");
      return;
    }
    auto* cell = new GannCell{};
    cell->number = k;
    // Leaves two pixels free at the left and top: with w = 40 and z.left = 0, column 1 runs from
    // 42 to 80.
    cell->rect.left = column * w + z.left + 2;
    cell->rect.top = row * h + z.top + 2;
    cell->rect.right = cell->rect.left + w - 2;
    cell->rect.bottom = cell->rect.top + h - 2;
    if (!m_byNumbersOnly) {
      const double price = m_byDescending ? m_fStartPrice - (k - 1) * (double)m_fStep : m_fStartPrice + (k - 1) * (double)m_fStep;
      snprintf(cell->price, sizeof cell->price, "%.3f", price);
      cell->percentage = (float)((price - base) * 100 / base);
      cell->degrees = (float)((k - 1) * 0.36);
    }
    m_cells.push_back(cell);
  }
}

const GannCell* CDrawGannSquare::CellAt(POINT point) const {
  RECT z = GetZoomedRect();
  ::OffsetRect(&z, m_ptPan.x, m_ptPan.y);
  if (!::PtInRect(&z, point) || m_nColumns <= 0 || m_nRows <= 0) return nullptr;
  const double w = (z.right - z.left) / (double)m_nColumns, h = (z.bottom - z.top) / (double)m_nRows;
  const int column = std::clamp((int)((point.x - z.left) / w), 0, m_nColumns - 1);
  const int row = std::clamp((int)((point.y - z.top) / h), 0, m_nRows - 1);
  return GetCell(m_table[column][row]);
}

int CDrawGannSquare::ClickAt(POINT point) {
  const GannCell* cell = CellAt(point);
  if (cell && cell->number > 0 && cell->number <= (int)m_cells.size()) m_nSelected = cell->number;
  Redraw();
  return 1;
}

BOOL CDrawGannSquare::GetPointInfo(CString& title, CString& text, POINT point) {
  const GannCell* cell = CellAt(point);
  if (!cell) return CDrawGannBase::GetPointInfo(title, text, point);
  title = "江恩工具";
  text.Format("编号：%d\r\n数据：%s\r\n度数：%.2f\r\n百分比：%.2f%%", cell->number, cell->price, cell->degrees,
              cell->percentage);
  return TRUE;
}

CString CDrawGannSquare::GetTitleText() {
  CString format, text;
  // Formatted twice: with two decimals the first pass turns %%.%df into %.2f, and the second fills
  // in the values.
  format.Format("江恩正方   起始价格:%%.%df   变换系数:%%.3f   格数:%%d   %%s   %%s   ", (int)m_nDecimals);
  text.Format(format, (double)m_fStartPrice, (double)m_fStep, m_nColumns, m_byDescending ? "支撑位" : "阻力位",
              m_byLayout ? "普通排列" : "逆时针螺旋排列");
  text += ShowsNumbers() ? "显示编号" : "显示价格";
  return text;
}

void CDrawGannSquare::DrawFigure(CDC* dc) {
  const RECT z = GetZoomedRect();
  const int cellWidth = (z.right - z.left) / std::max(1, m_nColumns);
  // The widest text decides between the shared cell font and a narrow one.
  CString widest;
  const int last = m_nColumns * m_nRows;
  if (g_bGannShowNumbers || m_byNumbersOnly)
    widest.Format("%d", last);
  else
    widest.Format("%.3f", m_byDescending ? (double)m_fStartPrice : m_fStartPrice + (last - 1) * (double)m_fStep);
  TakeCellFont(FALSE);
  CFont* old = m_pCellFont ? dc->SelectObject(m_pCellFont) : nullptr;
  if (cellWidth < dc->GetTextExtent(widest).cx) {
    // The caller's font goes back first, so that old holds it again and the end of the method
    // restores that one rather than a cell font.
    if (old) dc->SelectObject(old);
    TakeCellFont(TRUE);
    old = m_pCellFont ? dc->SelectObject(m_pCellFont) : nullptr;
  }
  // Measured only when prices are wanted, against the inner cell width; ShowsNumbers reads the
  // result in the loop below.
  if (!g_bGannShowNumbers && !m_byNumbersOnly) g_bPricesFit = cellWidth - 2 >= dc->GetTextExtent(widest).cx;
  const COLORREF oldColour = dc->SetTextColor(m_textColour);
  CPen frame(PS_SOLID, 1, m_frameColour);
  CPen* oldPen = dc->SelectObject(&frame);
  const int f = m_nColumns / 2, g = m_nRows / 2;
  for (int c = 0; c < m_nColumns; ++c)
    for (int r = 0; r < m_nRows; ++r) {
      const GannCell* cell = GetCell(m_table[c][r]);
      if (!cell) continue;
      // The first match wins, so a selected centre cell keeps the centre colour, and a selected
      // cell on the cross shows as selected.
      COLORREF fill = m_backColour;
      if (c == f && r == g)
        fill = m_centreColour;
      else if (cell->number == m_nSelected)
        fill = m_selectedColour;
      else if (c == f || r == g)
        fill = m_crossColour;
      else if (std::abs(c - f) == std::abs(r - g))
        fill = m_diagonalColour;
      RECT box = cell->rect;
      ::OffsetRect(&box, m_ptPan.x, m_ptPan.y);
      RECT meet;
      if (!::IntersectRect(&meet, &box, &m_rcArea)) continue;
      dc->FillSolidRect(&box, fill);
      CString text;
      if (ShowsNumbers())
        text.Format("%d", cell->number);
      else
        text = cell->price;
      dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      CBrush* oldBrush = (CBrush*)dc->SelectStockObject(NULL_BRUSH);
      dc->Rectangle(&box);
      dc->SelectObject(oldBrush);
    }
  dc->SelectObject(oldPen);
  dc->SetTextColor(oldColour);
  if (old) dc->SelectObject(old);
}

// ---- the parameter dialog

void CDrawGannSquare::FillParameters(GannSquareParam* record) const {
  record->startPrice = m_fStartPrice;
  record->step = m_fStep;
  record->gridCount = m_nColumns;
  record->layout = m_byLayout;
  record->descending = m_byDescending;
  record->showNumbers = g_bGannShowNumbers ? 1 : 0;
}

int CDrawGannSquare::TakeParameters(const GannSquareParam& record) {
  int changed = 0;
  // Compared after narrowing to float, as it is stored, so a value from FillParameters that comes
  // back untouched is no change.
  if ((float)record.startPrice != m_fStartPrice) m_fStartPrice = (float)record.startPrice, changed = 1;
  if ((float)record.step != m_fStep) m_fStep = (float)record.step, changed = 1;
  // An empty grid text reads 0: no grid of that size exists, the square keeps its own.
  if (record.gridCount != m_nColumns && SetColumns(record.gridCount)) SetRows(record.gridCount), changed = 1;
  if ((record.layout != 0) != (m_byLayout != 0)) m_byLayout = record.layout ? 1 : 0, changed = 1;
  if ((record.descending != 0) != (m_byDescending != 0)) m_byDescending = record.descending ? 1 : 0, changed = 1;
  if ((record.showNumbers != 0) != (g_bGannShowNumbers != 0)) g_bGannShowNumbers = record.showNumbers ? 1 : 0, changed = 1;
  if (changed) {
    m_bLayoutValid = 0;
    Redraw();
  }
  return changed;
}

// No host, an unconfirmed dialog and a confirmed record without differences all return 0.
int CDrawGannSquare::EditParameters() {
  GannSquareParam record;
  FillParameters(&record);
  // The page view runs the dialog; the figure takes the record only when it was confirmed.
  return m_pHost && m_pHost->OpenParamDialog(FIGURE_PARAM_GANN_SQUARE, &record) ? TakeParameters(record) : 0;
}
