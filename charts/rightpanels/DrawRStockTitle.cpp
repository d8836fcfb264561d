/*
 * A one-line strip that shows a stock's code and name and, for one market category, a framed box
 * of four letters. SetStocks forgets the letters, OnCommData copies them from incoming answers
 * into m_dwInfoCode and asks for a repaint, and Draw paints the box and leaves its rectangle in
 * m_rcIcon. OnLButtonDown tests clicks against that rectangle to explain the letters in a tip, and
 * turns clicks near the right end into commands for the window behind the data object.
 */
#include "charts/rightpanels/DrawRStockTitle.h"

#include <cstring>

#include "companions/RecvSend/CommNotice.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/PanelRecords.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/MarketType.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CDrawRStockTitle, CDrawRTable)

namespace {

const COLORREF kLetterBlue = 0xFF0000;
const char* const kPositions[4] = {"第一位", "第二位", "第三位", "第四位"};
// Where the first tip of the letters was shown; later tips keep it.
POINT g_tipAnchor{-1, -1};

// The letters lie in the number from its low byte up: for 0x2E2E5844, i = 0 gives 0x44 'D', i = 1
// gives 'X' and the other two give '.'.
char Letter(DWORD code, int i) { return (char)((code >> (8 * i)) & 0xFF); }

}  // namespace

CDrawRStockTitle::CDrawRStockTitle() { m_nStyle |= TABLE_LABELS | TABLE_FIXED_ROWS; }

CDrawRStockTitle::CDrawRStockTitle(const RECT* area) : CDrawRTable(area) {
  m_nStyle |= TABLE_LABELS | TABLE_FIXED_ROWS;
}

void CDrawRStockTitle::Setup(CQvViewObj* host) {
  std::vector<TableItemDef> columns{TableItemDef(0, "股票名称", 0x0900, 2, PanelColour(6), nullptr)};
  std::vector<TableItemDef> rows{TableItemDef(0, "股票代码", 0x8A00, 0, PanelColour(6), PanelColour(7))};
  m_nUsedRows = 1;
  TableSetup setup = PanelTableSetup(2004, columns, rows, host);
  SetupTable(setup);
  if (host) {
    RECT client{};
    host->GetClientArea(&client);
    // SetupTable has just measured the label width from the row's text, so this half-width split
    // must come after it. Without a host the measured width stays.
    m_nLabelWidth = (client.right - client.left) / 2;
  }
}

void CDrawRStockTitle::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  CDrawRTable::SetStocks(records, count, host);
  m_dwInfoCode = 0;
  // An empty rectangle contains no point, so the old stock's box cannot be clicked before Draw has
  // placed a new one.
  SetRectEmpty(&m_rcIcon);
  if (m_rowDefs.empty()) return;
  if (CStockInfo* stock = GetStock()) {
    strncpy(m_rowDefs[0].szText, GetCodeText(&stock->m_code), sizeof m_rowDefs[0].szText - 1);
    // The name may fill its 16 bytes without a terminating zero, so its length is bounded here and
    // again in Draw.
    SetCellText(0, 0, CString(stock->m_szName, strnlen(stock->m_szName, 16)));
  } else {
    m_rowDefs[0].szText[0] = 0;
    SetCellText(0, 0, "");
  }
  m_nUsedRows = 1;
  Redraw();
}

void CDrawRStockTitle::Draw(CDC* dc, const RECT* clip) {
  CStockInfo* stock = GetStock();
  if (!dc || !IsShown() || m_rowDefs.empty() || !stock) return;
  CFontItem* codeFont = PanelFont(2020);
  CFontItem* nameFont = PanelFont(2004);
  CFont* entry = codeFont && codeFont->font ? dc->SelectObject(codeFont->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->SetTextColor(*m_rowDefs[0].pValueColour);
  RECT strip{clip ? clip->left : m_rcArea.left, m_rcArea.top, clip ? clip->right : m_rcArea.right, m_rcArea.bottom};
  strip.left = std::max(strip.left, m_rcArea.left);
  strip.right = std::min(strip.right, m_rcArea.right);
  InflateRect(&strip, -4, 0);
  RECT fill = m_rcArea;
  dc->FillSolidRect(&fill, *PanelColour(4));
  const CString code = GetCodeText(&stock->m_code);
  dc->DrawText(code, code.GetLength(), &strip, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  // Measured while the code's font is still selected; the name starts 4 pixels after this width.
  const int codeWidth = dc->GetTextExtent(code, code.GetLength()).cx;
  if (nameFont && nameFont->font) dc->SelectObject(nameFont->font);
  const CString name(stock->m_szName, (int)strnlen(stock->m_szName, 16));
  RECT nameRect = strip;
  nameRect.left += codeWidth + 4;
  dc->SetTextColor(m_columnDefs.empty() || !m_columnDefs[0].pLabelColour ? *PanelColour(6) : *m_columnDefs[0].pLabelColour);
  dc->DrawText(name, name.GetLength(), &nameRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  const int nameRight = nameRect.left + dc->GetTextExtent(name, name.GetLength()).cx;
  // Cleared on each paint and set again only when a box is drawn, so the clickable area matches
  // what is on screen.
  SetRectEmpty(&m_rcIcon);
  if (MarketCategory(stock->m_code.wMarketType) == 0x1000 && m_dwInfoCode) {
    char letters[4];
    for (int i = 0; i < 4; ++i) letters[i] = Letter(m_dwInfoCode, i) == '.' ? ' ' : Letter(m_dwInfoCode, i);
    // Dots count as blanks: a code of four dots, 0x2E2E2E2E, is not zero and yet gets no box.
    if (memcmp(letters, "    ", 4) != 0) {
      CString text;
      text.Format(" %c%c%c%c", letters[0], letters[1], letters[2], letters[3]);
      const CSize size = dc->GetTextExtent(text, text.GetLength());
      RECT box{nameRight + 4, m_rcArea.top, nameRight + 4 + size.cx + 4, m_rcArea.bottom};
      dc->SetTextColor(kLetterBlue);
      dc->DrawText(text, text.GetLength(), &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
      m_rcIcon = box;
      InflateRect(&m_rcIcon, -2, -2);
      dc->Draw3dRect(&m_rcIcon, kLetterBlue, kLetterBlue);
    }
  }
  if (entry) dc->SelectObject(entry);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
}

// Each letter is looked up as a key in the section of its own position, so one letter can have a
// different text in each place. Dots and zero bytes are skipped without shifting the rest: with
// "D.F." the D is read from the first section and the F from the third.
CString CDrawRStockTitle::ExplainInfoCode(DWORD code, LPCSTR iniPath) {
  CString text;
  for (int i = 0; i < 4; ++i) {
    const char letter = Letter(code, i);
    if (letter == '.' || letter == 0) continue;
    CString key(letter), value;
    ReadProfileString(kPositions[i], key, value, iniPath);
    text += "[" + key + "] " + value + "\r\n";
  }
  return text;
}

int CDrawRStockTitle::OnLButtonDown(UINT panelKind, int x, int y, CWnd*) {
  if (TestStyle(TABLE_NO_INPUT)) return 0;
  const POINT point{x, y};
  if (m_dwInfoCode && PtInRect(&m_rcIcon, point)) {
    const CString text = ExplainInfoCode(m_dwInfoCode, GetSpecialPath(SF_SETTING) + "sjsxxn.ini");
    if (g_tipAnchor.x < 0) g_tipAnchor = point;
    ShowDataTip(x, y, "信息提示", text, 0x01010000);
    return 1;
  }
  if (panelKind != 40008 || !PtInRect(&m_rcArea, point)) return 0;
  static const int kButtons[4] = {27, 59, 58, 57};
  // Four 16-pixel buttons are counted from the right edge. A click 40 pixels from it gives 40 / 16
  // = 2 and sends 58; from 64 pixels on the click is not handled.
  const int fromRight = m_rcArea.right - x;
  if (fromRight < 0 || fromRight >= 64) return 0;
  // The right panel's bar belongs to no page frame: its strip asks the application's data object,
  // that is the page in front.
  CMainDataObject* data = GetMainDataObject(m_pHost);
  if (!data || !data->GetOwnerWindow()) data = GetMainDataObject(nullptr);
  if (CWnd* window = data ? data->GetOwnerWindow() : nullptr) window->SendMessage(WM_COMMAND, 29858, kButtons[fromRight / 16]);
  return 1;
}

// Returns 1 once a code was read for this stock, changed or not, and 0 when the answer does not
// apply. A table with TABLE_NO_INPUT ignores these live answers.
int CDrawRStockTitle::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (!TakeAnswer(notice, &data, &received, &type)) return 0;
  const BOOL live = !TestStyle(TABLE_NO_INPUT);
  auto ownHead = [&]() { return IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code); };
  DWORD code = m_dwInfoCode;
  switch (type) {
    case ANSWER_PUSH_QUOTES:
    case ANSWER_QUOTE: {
      if (!live) return 0;
      const BYTE* record = nullptr;
      if (FindQuoteRecords(data, received, &record, GetStock(), nullptr, 0) < 0 || !record) return 0;
      // A record's trade block starts at offset 8, so 28 is byte 20 of that block; the two head
      // answers below read the same byte 20 from their own trade offsets.
      memcpy(&code, record + 28, 4);
      break;
    }
    case ANSWER_TREND_HEAD:
      if (!live || !ownHead() || received < TREND_HEAD_TRADE + 24) return 0;
      memcpy(&code, data + TREND_HEAD_TRADE + 20, 4);
      break;
    case ANSWER_HISTORY_HEAD:
      if (!live || !ownHead() || received < HISTORY_HEAD_TRADE + 24) return 0;
      memcpy(&code, data + HISTORY_HEAD_TRADE + 20, 4);
      break;
    default:
      return 0;
  }
  // An unchanged code costs no repaint.
  if (code == m_dwInfoCode) return 1;
  m_dwInfoCode = code;
  Redraw();
  return 1;
}
