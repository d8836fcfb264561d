/*
 * Turns typed codes, names or pinyin keys into stock records and sends them to the active page
 * frame from a small modeless window. ShowResearchReportSearch keeps the one live window in g_tip
 * and brings it up again on later calls. Search reads the edit box, has FindTypedStocks resolve
 * the words, sends the array and shows the outcome in the status line, leaving the window open.
 * PostNcDestroy clears the slot and frees the object.
 */
#include "info/service/PakTip.h"

#include <algorithm>

#include "globals/Messages.h"
#include "market/StockFind.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Resources.h"

namespace {

CPakTip* g_tip = nullptr;

// Called from the constructor's base initializer, so the template is in place before Create needs
// it; one already found under this id is kept.
UINT RegisterPakTipTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_PAK_TIP))) {
    static const platform::DialogItem items[] = {
        {WC_STATIC, -1, 7, 8, 172, 10, SS_LEFT, "股票代码或名称(空格或逗号分隔):"},
        {WC_EDIT, (int)IDC_TIP_CODES, 7, 20, 172, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
        {WC_STATIC, (int)IDC_TIP_STATUS, 7, 40, 110, 10, SS_LEFT, ""},
        {WC_BUTTON, IDOK, 122, 38, 28, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "查询"},
        {WC_BUTTON, IDCANCEL, 152, 38, 28, 14, BS_PUSHBUTTON | WS_TABSTOP, "关闭"},
    };
    static const platform::DialogTemplate templates[] = {
        {IDD_PAK_TIP, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 186, 58, "研究报告查询", items,
         (int)std::size(items), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_PAK_TIP;
}

}  // namespace

void FindTypedStocks(const CString& text, CPtrArray& stocks, int limit) {
  // Words end at ASCII separators; a double-byte character is stepped over whole.
  const CString& rest = text;
  int at = 0;
  while (at < rest.GetLength() && stocks.GetSize() < limit) {
    while (at < rest.GetLength() && strchr(" ,;\t\r\n", rest[at])) ++at;
    int end = at;
    while (end < rest.GetLength() && !strchr(" ,;\t\r\n", rest[end])) end += (BYTE)rest[end] >= 0x81 ? 2 : 1;
    // A lead byte that ends the text steps past the end: in a text of 5 bytes, end goes from 4 to
    // 6 and is brought back to 5.
    end = std::min(end, rest.GetLength());
    if (end > at) {
      const CString word = rest.Mid(at, end - at);
      // A code, else a name, else a pinyin key (a search reads one kind of key at a time).
      CStockInfo* stock = nullptr;
      for (int kind : {FIND_CODE, FIND_NAME, FIND_PINYIN})
        if (!stock) stock = FindStockByTextAnyMarket(word, kind);
      bool known = false;
      // Records are compared by pointer, so a code and a name of the same stock add one entry.
      // Entries the caller left in the array count here and toward the limit.
      for (INT_PTR i = 0; i < stocks.GetSize(); ++i) known = known || stocks[i] == stock;
      if (stock && !known) stocks.Add(stock);
    }
    at = end;
  }
}

IMPLEMENT_DYNAMIC(CPakTip, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CPakTip, CTevBaseDialog)
END_MESSAGE_MAP()

CPakTip::CPakTip(CWnd* parent, CPakTip** slot) : CTevBaseDialog(RegisterPakTipTemplate(), parent), m_slot(slot) {
  if (m_slot) *m_slot = this;
  // A null slot is how the caller learns that no window was made.
  if (!Create(IDD_PAK_TIP, parent) && m_slot) *m_slot = nullptr;
}

BOOL CPakTip::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (CWnd* codes = GetDlgItem(IDC_TIP_CODES)) {
    codes->SendMessage(EM_LIMITTEXT, 200, 0);
    GotoDlgCtrl(codes);
  }
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose the
  // control.
  return FALSE;
}

BOOL CPakTip::Search() {
  CString typed;
  GetDlgItemText(IDC_TIP_CODES, typed);
  CPtrArray stocks;
  FindTypedStocks(typed, stocks);
  if (stocks.IsEmpty()) {
    SetDlgItemText(IDC_TIP_STATUS, "找不到股票");
    return FALSE;
  }
  // SendMessage returns only when the handler is done, so the local array outlives the call; a
  // receiver must not keep its address.
  CQvChildFrame* frame = GetActivePageFrame();
  // Sub-code 111 of the page frame's services: the research reports of these stocks.
  const LRESULT answer =
      frame ? frame->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 111, (LPARAM)&stocks) : -1;
  CString status;
  if (answer == -1) status = "无法查询";
  else status.Format("查询 %d 只股票", (int)stocks.GetSize());
  SetDlgItemText(IDC_TIP_STATUS, status);
  return answer != -1;
}

CString CPakTip::GetStatus() const {
  CString status;
  GetDlgItemText(IDC_TIP_STATUS, status);
  return status;
}

void CPakTip::PostNcDestroy() {
  // The slot is cleared only while it still names this window, so a newer one stored there
  // survives.
  if (m_slot && *m_slot == this) *m_slot = nullptr;
  delete this;
}

CPakTip* ShowResearchReportSearch(CWnd* parent) {
  if (!g_tip || !::IsWindow(g_tip->m_hWnd)) {
    auto* tip = new CPakTip(parent, &g_tip);
    if (!g_tip) {
      delete tip;
      return nullptr;
    }
    g_tip->CenterWindow();
  }
  g_tip->ShowWindow(SW_SHOW);
  g_tip->SetForegroundWindow();
  return g_tip;
}
