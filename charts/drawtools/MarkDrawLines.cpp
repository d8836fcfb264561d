/*
 * Draws, moves and edits two kinds of mark on a chart: a text and a filled arrow. Draw refreshes
 * the pixel box from the stored values and then sets its right and bottom from the mark's own
 * size, so hit tests and drags work on the box last shown. A press inside the box keeps the mouse
 * point in m_ptAnchor, and MoveHandle shifts the box by the distance from it. A key on a text
 * opens an editor over the box; SetText takes the result and fits the box to it, and EndEdit
 * stores the lines.
 */
#include "charts/drawtools/MarkDrawLines.h"

#include <algorithm>
#include <cstring>

#include "chartbase/MinuteFigure.h"
#include "chartbase/QvViewObj.h"
#include "charts/drawtools/TrendDrawLines.h"
#include "mfc/Archive.h"
#include "mfc/DC.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"

// Doubles as the sign that nothing has been typed yet: BeginEdit opens an empty editor for it, and
// EndEdit stores nothing while it is still there.
const char DRAWLINE_TEXT_PROMPT[] = "请输入文本";

namespace {

constexpr int kEditorId = 101;

// Leading and trailing spaces go; one space stands in front.
CString ShownText(LPCSTR text) {
  CString shown = text;
  shown.Trim(" ");
  return " " + shown;
}

CSize MeasureText(CDC* dc, const CString& text) { return dc->GetTextExtent(text); }

}  // namespace

// ---- shared by text and arrows

HCURSOR CMarkDrawLine::GetHandleCursor(int code) {
  return (code >= 1 && code <= 8) || code < 0 ? ::LoadCursor(nullptr, IDC_SIZEALL) : nullptr;
}

// Returns -1 for a hit inside the box, the negative code that MoveHandle takes as a drag. The
// sides are sorted first because PtInRect finds nothing in a rectangle whose sides are swapped.
int CMarkDrawLine::HitTest(int x, int y, CQvViewObj* view, int click, INT_PTR flags) {
  const RECT area{std::min(m_rcArea.left, m_rcArea.right), std::min(m_rcArea.top, m_rcArea.bottom),
                  std::max(m_rcArea.left, m_rcArea.right), std::max(m_rcArea.top, m_rcArea.bottom)};
  if (::PtInRect(&area, POINT{x, y})) {
    m_ptAnchor = POINT{x, y};
    return -1;
  }
  return CUserDrawLine::HitTest(x, y, view, click, flags);
}

int CMarkDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR) {
  if (m_ptAnchor.x == -1 && m_ptAnchor.y == -1) return 0;
  if (!((code >= 1 && code <= 8) || code < 0)) return 0;
  RECT r = m_rcArea;
  ::OffsetRect(&r, x - m_ptAnchor.x, y - m_ptAnchor.y);
  // The anchor follows the mouse because the next offset is added to the box as already moved: a
  // press at x 100 dragged to 110 and then 115 shifts by 10 and then by 5.
  m_ptAnchor = POINT{x, y};
  return MoveTo(&r, view);
}

CLineSegment CMarkDrawLine::GetSegment(int i) { return RectEdgeSegment(*this, i, m_nStyle); }

// ---- arrows

CUpDownArrowLine::CUpDownArrowLine(const RECT* rect, CQvBase* figure, int command) : CMarkDrawLine(rect, figure) {
  InitTool(command == 30100 ? 30100 : 30099);
}

void CUpDownArrowLine::GetArrowPolygon(POINT points[7]) const {
  static const POINT kUp[7] = {{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}};
  static const POINT kDown[7] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
  const BOOL up = m_nCommand != 30100;
  const POINT* shape = up ? kUp : kDown;
  const int dy = up ? 4 : 2;
  // With the box at (50, 100) the up arrow's tip {6, 0} lands at (56, 104) and the down arrow's
  // tip {6, 9} at (56, 111).
  for (int i = 0; i < 7; ++i) points[i] = POINT{m_rcArea.left + shape[i].x, m_rcArea.top + dy + shape[i].y};
}

void CUpDownArrowLine::Draw(CDC* dc, const RECT* clip) {
  if (!m_pFigure || !dc) return;
  RefreshAreaFromValues();
  if (!IntersectsRect(clip)) return;
  m_rcArea.right = m_rcArea.left + 12;
  m_rcArea.bottom = m_rcArea.top + 18;
  POINT points[7];
  GetArrowPolygon(points);
  HBRUSH brush = ::CreateSolidBrush(m_pen.colour);
  HGDIOBJ oldBrush = ::SelectObject(dc->m_hDC, brush);
  HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, ::GetStockObject(NULL_PEN));
  const int oldFill = dc->SetPolyFillMode(ALTERNATE);
  dc->Polygon(points, 7);
  dc->SetPolyFillMode(oldFill);
  ::SelectObject(dc->m_hDC, oldPen);
  ::SelectObject(dc->m_hDC, oldBrush);
  ::DeleteObject(brush);
  if (IsSelected()) DrawHandles(dc, 1, clip);
}

// ---- text

CTextDrawLine::CTextDrawLine(const RECT* rect, CQvBase* figure) : CMarkDrawLine(rect, figure) {
  InitTool(30098);
  std::strcpy(m_szText, DRAWLINE_TEXT_PROMPT);
}

CTextDrawLine::~CTextDrawLine() {
  if (m_pEditor) {
    // The mark owns its editor. The owner pointer is cleared first so that it does not lead to a
    // half-destroyed mark while the window closes.
    m_pEditor->m_pOwner = nullptr;
    if (::IsWindow(m_pEditor->m_hWnd)) m_pEditor->DestroyWindow();
    delete m_pEditor;
  }
}

void CTextDrawLine::Draw(CDC* dc, const RECT* clip) {
  if (!m_pFigure || !dc) return;
  RefreshAreaFromValues();
  if (!IntersectsRect(clip)) return;
  CFont* oldFont = nullptr;
  SelectChartFont(dc, &oldFont);
  const CSize size = MeasureText(dc, CString(m_szText));
  m_rcArea.right = m_rcArea.left + size.cx + 16;
  m_rcArea.bottom = m_rcArea.top + size.cy;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  HPEN pen = CreateLinePen(m_pen);
  HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen);
  DrawShape(dc);
  if (IsSelected()) DrawHandles(dc, 1, clip);
  ::SelectObject(dc->m_hDC, oldPen);
  ::DeleteObject(pen);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

void CTextDrawLine::DrawShape(CDC* dc) {
  // A band shows the box: text does not undo itself as XOR lines do.
  if (m_bBanding) {
    DrawFrame(dc);
    return;
  }
  const CLineSegment top = GetSegment(1);
  if (top.IsEmpty()) return;
  const COLORREF old = dc->SetTextColor(m_pen.colour);
  dc->TextOut(top.m_x1, top.m_y1 + 1, ShownText(m_szText));
  dc->SetTextColor(old);
}

void CTextDrawLine::DrawFrame(CDC* dc) {
  for (int i = 1; i <= 7; i += 2) DrawSegment(dc, GetSegment(i));
}

void CTextDrawLine::DrawRubberBand(CDC* dc, int penStyle, BOOL withHandles) {
  CUserDrawLine::DrawRubberBand(dc, penStyle, withHandles);
  if (m_pFigure && dc && withHandles && IsSelected()) DrawHandles(dc, 1, nullptr);
}

int CTextDrawLine::MoveTo(const RECT* rect, CMoveNotifyTarget* view) { return MoveToCapturing(rect, view, FALSE); }

int CTextDrawLine::OnKeyDown(UINT key, UINT, UINT, CQvViewObj* view) {
  RECT r = m_rcArea;
  const int s = m_nKeyStep;
  switch (key) {
    case VK_LEFT: ::OffsetRect(&r, -s, 0); break;
    case VK_UP: ::OffsetRect(&r, 0, -s); break;
    case VK_RIGHT: ::OffsetRect(&r, s, 0); break;
    case VK_DOWN: ::OffsetRect(&r, 0, s); break;
    default:
      BeginEdit(key, view);
      return 1;
  }
  MoveTo(&r, view);
  return 1;
}

void CTextDrawLine::BeginEdit(UINT key, CQvViewObj* view) {
  // Tab, Escape, Page Up to Help (33 to 47) and F1 to F24 (112 to 135) open no editor.
  if (key == VK_TAB || key == VK_ESCAPE || (key >= 33 && key <= 47) || (key >= 112 && key <= 135)) return;
  HWND window = view ? view->GetHostWindow() : nullptr;
  if (!window || !::IsWindow(window)) return;
  CWnd* parent = CWnd::FromHandle(window);
  CClientDC dc(parent);
  CFont* oldFont = nullptr;
  SelectChartFont(&dc, &oldFont);
  const CSize space = dc.GetTextExtent(" ", 1);
  if (oldFont) dc.SelectObject(oldFont);
  const int length = (int)strnlen(m_szText, sizeof m_szText);
  // With 6-pixel spaces, a 10-byte text and a box 80 wide the candidates are 60, 108 and 80, so
  // the editor opens 108 wide.
  const int width = std::max({space.cx * length, space.cx * 18, (int)(m_rcArea.right - m_rcArea.left)});
  const RECT box{m_rcArea.left, m_rcArea.top, m_rcArea.left + width, m_rcArea.top + space.cy};
  if (!m_pEditor) {
    m_pEditor = new CDrawLEdit(this);
    if (!m_pEditor->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, box, parent, kEditorId)) {
      delete m_pEditor;
      // Back to null, so that the next key tries to create the editor again.
      m_pEditor = nullptr;
      return;
    }
    if (CFont* font = ChartTextFont()) m_pEditor->SetFont(font);
  }
  if (!m_pEditor->IsWindowVisible()) m_pEditor->ShowWindow(SW_SHOW);
  m_pEditor->MoveWindow(&box);
  // Key 1 leaves whatever the editor already holds.
  if (key != 1) m_pEditor->SetWindowText(CString(m_szText).CompareNoCase(DRAWLINE_TEXT_PROMPT) == 0 ? "" : m_szText);
  m_pEditor->SetFocus();
  m_pEditor->SetSel(0, -1);
  // Drops the selection made just before, so typing adds to the text instead of replacing it.
  m_pEditor->SetSel(-1, -1);
  if (auto* frame = dynamic_cast<CQvChildFrame*>(GetActivePageFrameWnd())) frame->SwallowNextChar();
}

void CTextDrawLine::SetText(LPCSTR text, CWnd*) { SetText(text); }

void CTextDrawLine::SetText(LPCSTR text) {
  if (!text || !*text) return;
  // SerializeTool writes the whole buffer, so the rest of a longer earlier text must be cleared.
  // At most 255 bytes are copied, which leaves a closing zero.
  std::memset(m_szText, 0, sizeof m_szText);
  std::strncpy(m_szText, text, sizeof m_szText - 1);
  CQvViewObj* host = m_pFigure ? m_pFigure->GetLineHost() : nullptr;
  HWND window = host ? host->GetHostWindow() : nullptr;
  // Without a live host window the size stays 0 by 0 and the box becomes 16 wide and 0 high, until
  // Draw measures the text again.
  CSize size(0, 0);
  if (window && ::IsWindow(window)) {
    CClientDC dc(CWnd::FromHandle(window));
    CFont* oldFont = nullptr;
    SelectChartFont(&dc, &oldFont);
    size = dc.GetTextExtent(ShownText(m_szText));
    if (oldFont) dc.SelectObject(oldFont);
  }
  const RECT box{m_rcArea.left, m_rcArea.top, m_rcArea.left + size.cx + 16, m_rcArea.top + size.cy};
  MoveTo(&box, host);
}

void CTextDrawLine::EndEdit() {
  // Any text but the prompt is stored, whether or not it has changed.
  if (std::strcmp(m_szText, DRAWLINE_TEXT_PROMPT) == 0 || !m_pFigure) return;
  m_pFigure->GetDrawnLines().SaveOrLoadDrawLines(m_pFigure->GetHostStock(), TRUE);
}

void CTextDrawLine::SerializeTool(CArchive& ar) {
  if (ar.IsStoring()) {
    // This int comes before the text in the archive, and loading has to read past it.
    ar << 0;
    ar.Write(m_szText, sizeof m_szText);
    return;
  }
  int spare = 0;
  ar >> spare;
  if (ar.Read(m_szText, sizeof m_szText) != sizeof m_szText) AfxThrowArchiveException(CArchiveException::endOfFile);
  // The bytes come from a file and may lack a closing zero.
  m_szText[sizeof m_szText - 1] = 0;
}

void CTextDrawLine::CopyToolFrom(const CUserDrawLine& source) {
  std::memcpy(m_szText, static_cast<const CTextDrawLine&>(source).m_szText, sizeof m_szText);
}
