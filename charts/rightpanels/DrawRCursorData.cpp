#include "charts/rightpanels/DrawRCursorData.h"

#include <algorithm>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "globals/Messages.h"
#include "mfc/DC.h"

namespace {

HWND g_cursorRelay = nullptr;

}  // namespace

void SetCursorRelayWindow(HWND window) { g_cursorRelay = window; }
HWND GetCursorRelayWindow() { return g_cursorRelay && ::IsWindow(g_cursorRelay) ? g_cursorRelay : nullptr; }

CDrawRCursorData::CDrawRCursorData(const RECT* area) : CDrawRTable(area) {
  m_nStyle |= TABLE_LABELS | TABLE_FIXED_ROWS | 0xF00 | TABLE_FILL | 0x2;
  // Values keep from the right frame what the labels keep from the left one.
  m_nValueMargin = 2;
  SetShown(0, nullptr);
}

void CDrawRCursorData::SetupLabels(CQvViewObj* host, int k) {
  if (host) m_pHost = host;
  const COLORREF* code = PanelColour(7);
  const BOOL bar = (k & CURSOR_KIND_BARS) || (k & 0x30);
  std::vector<TableItemDef> rows;
  m_labels.RemoveAll();
  auto item = [&](LPCSTR label, WORD valueFlags = 0x0A00, const COLORREF* value = nullptr) {
    if (m_bOneRowItems) {
      // The label drawn from the left of the row, its value right-aligned in the same row.
      rows.emplace_back(0, label, valueFlags, 2, code, value ? value : code);
    } else {
      rows.emplace_back(0, label, 0x0800, 2, code, code);
      rows.emplace_back(0, "", valueFlags, 2, code, value ? value : code);
    }
    m_labels.Add(label);
  };
  item("日期");
  if ((k & CURSOR_KIND_TIME) || k == CURSOR_KIND_TICKS) item("时间");
  item(bar ? "开盘" : (k & CURSOR_KIND_FUND) ? "市值" : (k & (CURSOR_KIND_TIME | CURSOR_KIND_TICKS)) ? "最新" : "指数");
  item(bar ? "最高" : (k & CURSOR_KIND_FUND) ? "净值" : (k & CURSOR_KIND_TICKS) ? "涨跌    " : "涨跌",
       k == CURSOR_KIND_BARS ? 0x0A00 : 0x2A00);
  if (bar) {
    item("最低");
    item("收盘");
  } else if (k & CURSOR_KIND_FUND) {
    item("成本");
  } else if (k & CURSOR_KIND_TIME) {
    item("均价");
  }
  if (!(k & CURSOR_KIND_BARS) || !(k & CURSOR_KIND_TICKS))
    item(bar ? "成交" : (k & CURSOR_KIND_FUND) ? "利率" : (k & CURSOR_KIND_TICKS) ? "跳动量" : (k & CURSOR_KIND_STOCK) ? "成交" : "手数");
  if ((k & CURSOR_KIND_TIME) && (k & CURSOR_KIND_HOLDING)) item("总持", 0x0A00, PanelColour(35));
  if (bar && !(k & CURSOR_KIND_TICKS)) item((k & CURSOR_KIND_HOLDING) ? "总持" : "金额");
  if (bar) item("涨跌");
  if (bar && !(k & (CURSOR_KIND_HOLDING | CURSOR_KIND_TICKS | CURSOR_KIND_NO_TURNOVER))) item("换手");
  if (bar && (k & CURSOR_KIND_NET_VALUE)) item("净值");
  if (bar && (k & CURSOR_KIND_RATE)) item("利率");
  if (bar) {
    item("振幅");
    item("数值");
  }
  m_nChartKind = k;
  std::vector<TableItemDef> columns{TableItemDef(0, "", 0x0100, 1, code, nullptr)};
  m_nUsedRows = (int)rows.size();
  TableSetup setup = PanelTableSetup(2011, columns, rows, m_pHost);
  setup.nGroups = 1;
  SetupTable(setup);
  // Each label sits on a row of its own, drawn across the table: no label column beside the
  // values, which then have the whole width.
  m_nLabelWidth = 0;
  RECT area = m_rcArea;
  MoveTo(&area, nullptr);
  // New rows have no values yet: the table waits for them hidden rather than showing its labels
  // over empty cells.
  SetShown(0, nullptr);
}

int CDrawRCursorData::WidthForValues(const CStringArray& values) const {
  // A label is drawn from 2 pixels in; beside its value it keeps a gap.
  constexpr int kLabelIndent = 2, kLabelGap = 6;
  int widest = 0;
  for (INT_PTR i = 0; i < values.GetSize() && i < m_labels.GetSize(); ++i) {
    int w = MeasureTextWidth(values[i]);
    // The change row carries an up or down mark left of its value.
    if (m_rowDefs[(size_t)ValueRow(i)].wFlags & ITEM_MARK_LEFT) w += 10;
    if (m_bOneRowItems) w += MeasureTextWidth(m_labels[i]) + kLabelIndent + kLabelGap;
    widest = std::max(widest, w);
  }
  for (INT_PTR i = 0; i < m_labels.GetSize(); ++i)
    widest = std::max(widest, MeasureTextWidth(m_labels[i]) + kLabelIndent);
  const RECT outer = OuterRect(RECT{0, 0, widest + 8 + m_nValueMargin, 0});
  return outer.right - outer.left;
}

CString CDrawRCursorData::BuildRelayText(const CStringArray& values) const {
  CString text;
  const INT_PTR n = std::min(m_labels.GetSize(), values.GetSize());
  for (INT_PTR i = 0; i < n; ++i) {
    if (values[i].IsEmpty()) continue;
    CString pair;
    pair.Format("|%s=%s", (LPCSTR)m_labels[i], (LPCSTR)values[i]);
    text += pair;
  }
  return text;
}

void CDrawRCursorData::SetValues(const CStringArray& values, CQvViewObj* host, CDC* dc) {
  if (!host) return;
  m_pHost = host;
  for (INT_PTR i = 0; i < values.GetSize() && i < m_labels.GetSize(); ++i) {
    // The cells keep the tables' colour code in front of the text: the sign of a change (for its
    // mark), a blank for the others; the text itself is shown whole.
    const CString& v = values[i];
    const char code = !v.IsEmpty() && (v[0] == '+' || v[0] == '-') ? v[0] : ' ';
    SetCellText(0, ValueRow(i), v.IsEmpty() ? v : CString(code) + v);
  }
  const int w = WidthForValues(values);
  RECT area = m_rcArea;
  if (HWND relay = GetCursorRelayWindow()) {
    // The pairs go to the relay window; the table itself stays as it is.
    SetShown(0, nullptr);
    const CString text = BuildRelayText(values);
    if (!text.IsEmpty()) ::SendMessage(relay, g_nMsgCompileData, (WPARAM)text.GetLength(), (LPARAM)(LPCSTR)text);
    return;
  }
  if (area.right - area.left != w) {
    if ((m_nChartKind & CURSOR_KIND_BARS) && GetPublicData()->TestSwitch(0x100000))
      area.left = area.right - w;
    else
      area.right = area.left + w;
    MoveTo(&area, nullptr);
  }
  if (dc)
    Draw(dc, &m_rcArea);
  else
    host->RedrawObject(this);
  m_rcPrev = m_rcArea;
}

void CDrawRCursorData::Fill(INT_PTR, void* data) {
  if (data) SetValues(*static_cast<const CStringArray*>(data), m_pHost, nullptr);
}

int CDrawRCursorData::GetTableHeight() {
  int h = 2;
  for (int i = 0; i < m_nUsedRows && i < (int)m_rowDefs.size(); ++i) h += m_rowDefs[(size_t)i].nSize;
  return h;
}

int CDrawRCursorData::FitToHeight(int height) {
  // Rows of the text's own height: the table takes no more room than its texts need.
  const int items = (int)m_labels.GetSize();
  const int row = m_rowDefs.empty() ? 0 : m_rowDefs[0].nMinSize;
  if (items == 0 || row <= 0) return GetTableHeight();
  const BOOL oneRow = 2 * items * row + 2 > height;
  if (oneRow != m_bOneRowItems) {
    m_bOneRowItems = oneRow;
    SetupLabels(m_pHost, m_nChartKind);
  }
  const int rows = (int)m_rowDefs.size();
  m_nUsedRows = std::clamp((height - 2) / row, 0, rows);
  // The rows left out take no room either (their cells keep their texts).
  m_nRowsPerGroup = std::max(1, m_nUsedRows);
  RECT area = m_rcArea;
  area.bottom = area.top;
  MoveTo(&area, nullptr);
  return GetTableHeight();
}

void CDrawRCursorData::Draw(CDC* dc, const RECT* clip) {
  if (IsShown()) CDrawRTable::Draw(dc, clip);
}

void RegisterCursorDataTable() {
  SetPageSideTableFactory([]() -> CPageSideTable* { return new CDrawRCursorData(); });
}
