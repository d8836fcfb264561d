/*
 * Lists companies that have both A and H shares and shows their prices side by side. OnInitDialog
 * parses the comparison file into m_pairs, gives each pair a list row and starts a one-shot timer,
 * whose tick sends the quote requests. Answers come back through OnCommData, which filters them
 * for ApplyQuoteAnswer; that matches codes to pairs and fills in prices, and ShowPrices adds the
 * differences. g_openAHDialog points to the open dialog, so that CollectAHComparisonCodes can
 * reach its pairs.
 */
#include "settings/Stock2HKDlg.h"

#include <algorithm>
#include <cstring>

#include "chartbase/QvBase.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

BEGIN_MESSAGE_MAP(CStock2HKDlg, CTevBaseDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

namespace stock_2hk_detail {

constexpr UINT_PTR kQuoteTimer = 1;
constexpr WORD kQuoteRequest = 0x0201;
constexpr WORD kIndexQuotes = 0x0A02;
const char kNoPairsNote[] = "没有可比较的AH股：Setting\\HACompare.txt 中没有两边代码都已知的股票";

const platform::DialogItem kStock2HKItems[] = {
    {WC_LISTVIEW, IDC_STOCK_2HK_LIST, 4, 4, 346, 190, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
     ""},
    {WC_STATIC, IDC_STOCK_2HK_NOTE, 4, 200, 290, 10, SS_LEFT | SS_ENDELLIPSIS, ""},
    {WC_BUTTON, IDCANCEL, 300, 198, 50, 14, WS_TABSTOP, "关闭"},
};

UINT RegisterStock2HKTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_STOCK_2HK))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_STOCK_2HK, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 354, 216,
         "AH股比价", kStock2HKItems, (int)std::size(kStock2HKItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_STOCK_2HK;
}

// Set in OnInitDialog and cleared in OnDestroy and the destructor, but only by the dialog it
// points to, so an older dialog that closes does not clear a newer one.
CStock2HKDlg* g_openAHDialog = nullptr;

// A code of the file looked up in every market by its text: the stock whose code is exactly it.
const CStockInfo* FindAHStock(const CString& text) {
  if (text.IsEmpty() || text.GetLength() > 6) return nullptr;
  const CStockInfo* stock = FindStock(text, 0, FIND_CODE | FIND_NO_DEFAULT, FALSE);
  if (!stock) {
    // Shorter codes (Hong Kong's five digits) may be kept blank-padded to six.
    CString padded = text;
    while (padded.GetLength() < 6) padded += ' ';
    stock = FindStock(padded, 0, FIND_CODE | FIND_NO_DEFAULT, FALSE);
  }
  if (!stock) return nullptr;
  // The code found has to equal the text itself. "00001" found as "00001 " passes because the
  // blank is trimmed; a different code ends in null.
  CString code = GetCodeText(&stock->m_code);
  code.Trim();
  return code.CompareNoCase(text) == 0 ? stock : nullptr;
}

CString AHPriceText(const CodeInfo& code, int price) {
  // A unit below 1 is raised to 1, which rules out a division by zero. Price 12340 with unit 1000
  // and two decimals gives "12.34".
  const int unit = std::max(1, GetPriceUnitOfCode(&code));
  const int decimals = std::max(0, (int)GetDisplayPriceDecimals(&code));
  CString text;
  text.Format("%.*f", decimals, (double)price / unit);
  return text;
}

}  // namespace stock_2hk_detail
using namespace stock_2hk_detail;

// Appends to pairs and returns their total, entries already there included. Trim also drops a
// line's carriage return, and fields after the second are cut off: " aaa , hhh ,note" gives "aaa"
// and "hhh".
int ParseHACompareText(const CString& text, std::vector<AHPairRecord>& pairs) {
  int start = 0;
  const int length = text.GetLength();
  while (start < length) {
    int end = text.Find('\n', start);
    if (end < 0) end = length;
    CString line = text.Mid(start, end - start);
    start = end + 1;
    line.Trim();
    const int comma = line.Find(',');
    if (comma < 0) continue;
    CString aCode = line.Left(comma), hCode = line.Mid(comma + 1);
    const int more = hCode.Find(',');
    if (more >= 0) hCode = hCode.Left(more);
    aCode.Trim();
    hCode.Trim();
    const CStockInfo* a = FindAHStock(aCode);
    const CStockInfo* h = FindAHStock(hCode);
    if (!a || !h) continue;
    AHPairRecord pair;
    pair.a.CopyFrom(a);
    pair.h.CopyFrom(h);
    pairs.push_back(pair);
  }
  return (int)pairs.size();
}

// Prices 10 and 12.5 give "2.50" and "25.00". A price of 0 means not yet quoted, and as the A
// price it would also be the divisor.
BOOL FormatAHDifference(float a, float h, CString& difference, CString& percent) {
  difference.Empty();
  percent.Empty();
  if (a == 0 || h == 0) return FALSE;
  difference.Format("%.2f", (double)h - (double)a);
  percent.Format("%.2f", ((double)h - (double)a) / (double)a * 100.0);
  return TRUE;
}

std::vector<BYTE> BuildAHQuoteRequest(const std::vector<AHPairRecord>& pairs, BOOL hSide, BYTE serial,
                                      DWORD requester) {
  const int count = (int)std::min(pairs.size(), (size_t)MAX_CODE_LIST_CODES);
  // Type at 0, serial at 2, requester at 4, code count at 16, then codes in steps of 8 bytes from
  // 20 on. Three codes make 52 bytes: they fill 20 to 43, and the last 8 stay zero. A CodeInfo has
  // to fit the 8-byte step.
  std::vector<BYTE> request(28 + 8 * (size_t)count, 0);
  memcpy(request.data(), &kQuoteRequest, 2);
  request[2] = serial;
  memcpy(request.data() + 4, &requester, 4);
  const SHORT listed = (SHORT)count;
  memcpy(request.data() + 16, &listed, 2);
  for (int i = 0; i < count; ++i) {
    const CodeInfo& code = hSide ? pairs[i].h.m_code : pairs[i].a.m_code;
    memcpy(request.data() + 20 + 8 * i, &code, sizeof code);
  }
  return request;
}

void CollectAHComparisonCodes(CPtrArray& codes) {
  CStock2HKDlg* open = CStock2HKDlg::GetOpen();
  if (!open) return;
  for (const AHPairRecord& pair : open->GetPairs()) {
    // Adds the stocks looked up anew, not pointers into m_pairs, which go away with the dialog.
    if (CStockInfo* a = FindStockByCode(&pair.a.m_code, FALSE)) codes.Add(a);
    if (CStockInfo* h = FindStockByCode(&pair.h.m_code, FALSE)) codes.Add(h);
  }
}

CStock2HKDlg::CStock2HKDlg(CWnd* parent, void* data) : CTevBaseDialog(RegisterStock2HKTemplate(), parent), m_pData(data) {}

CStock2HKDlg::~CStock2HKDlg() {
  if (g_openAHDialog == this) g_openAHDialog = nullptr;
}

CStock2HKDlg* CStock2HKDlg::GetOpen() { return g_openAHDialog; }

BOOL CStock2HKDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  g_openAHDialog = this;
  RegisterCommDataWindow(this);
  m_list.SubclassDlgItem(IDC_STOCK_2HK_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  static const char* const kColumns[] = {"A股", "H股", "公司", "H股(港元)", "A股(港元)", "差價(港元)", "差價(%)"};
  // The captions have to stand in the order of the AH_COL values, since cells are written by those
  // numbers; the H price comes before the A price.
  for (int i = 0; i < (int)std::size(kColumns); ++i) m_list.InsertColumn(i, kColumns[i], LVCFMT_RIGHT, 72);
  m_pairs.clear();
  if (GetActivePageFrame()) {
    std::vector<BYTE> bytes;
    if (ReadWholeFile(GetSpecialPath(SF_SETTING) + "HACompare.txt", bytes))
      ParseHACompareText(CString((const char*)bytes.data(), (int)bytes.size()), m_pairs);
  }
  for (AHPairRecord& pair : m_pairs) {
    // The row number ties the pair to its list line from here on, so sorting or removing rows
    // would need it updated.
    pair.row = m_list.InsertItem(m_list.GetItemCount(), GetCodeText(&pair.a.m_code).Trim());
    m_list.SetItemText(pair.row, AH_COL_H, GetCodeText(&pair.h.m_code).Trim());
    m_list.SetItemText(pair.row, AH_COL_NAME, pair.a.GetName());
  }
  if (!m_pairs.empty()) SetTimer(kQuoteTimer, 800, nullptr);
  // An empty list says why, in words, rather than standing blank.
  else SetDlgItemText(IDC_STOCK_2HK_NOTE, kNoPairsNote);
  return TRUE;
}

void CStock2HKDlg::OnDestroy() {
  UnregisterCommDataWindow(this);
  if (g_openAHDialog == this) g_openAHDialog = nullptr;
  CTevBaseDialog::OnDestroy();
}

void CStock2HKDlg::OnTimer(UINT_PTR id) {
  if (id != kQuoteTimer) return CTevBaseDialog::OnTimer(id);
  // Killed at its first tick, so the timer sends the request once, about 800 ms after the dialog
  // opens.
  KillTimer(kQuoteTimer);
  RequestQuotes();
}

BOOL CStock2HKDlg::RequestQuotes() {
  if (!GetActivePageFrame() || m_pairs.empty()) return FALSE;
  const BYTE serial = (BYTE)NextRequestSerial(1);
  const DWORD requester = GetRequesterId(this);
  CPtrArray packets;
  CShortArray lengths;
  for (BOOL hSide : {TRUE, FALSE}) {
    const std::vector<BYTE> request = BuildAHQuoteRequest(m_pairs, hSide, serial, requester);
    BYTE* packet = new BYTE[request.size()];
    memcpy(packet, request.data(), request.size());
    packets.Add(packet);
    lengths.Add((SHORT)request.size());
  }
  // Can add the status bar's packets to both arrays, whose entries belong together by index. The
  // loop below frees every packet with delete[], so added ones have to come from new BYTE[] as
  // well.
  MakeStatusBarRequests(packets, lengths);
  SendRequestBatch(serial, &packets, &lengths, nullptr, 0, this);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  return TRUE;
}

LRESULT CStock2HKDlg::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nEvent != 32 || notice->nStage != 4 || !notice->pData || notice->nReceived < 20) return 0;
  if (!IsCurrentAnswer(notice->pData)) return 0;
  WORD type;
  DWORD requester;
  memcpy(&type, notice->pData, 2);
  memcpy(&requester, notice->pData + 4, 4);
  const DWORD self = FindRequesterId(this);
  // A quote answer has to carry this dialog's requester id, and testing self first keeps an id of
  // 0 from matching. Index quotes are taken whatever requester they carry.
  if (!(type == kQuoteRequest && self && requester == self) && type != kIndexQuotes) return 0;
  ApplyQuoteAnswer(notice->pData, notice->nReceived);
  return 0;
}

int CStock2HKDlg::ApplyQuoteAnswer(const BYTE* answer, int received) {
  int used = 0;
  ForEachQuoteRecord(answer, received, [&](const BYTE* record, int size, int) {
    // The price occupies bytes 44 to 47, so a shorter record cannot hold one.
    if (size < 48) return true;
    CodeInfo code;
    memcpy(&code, record, sizeof code);
    int price;
    memcpy(&price, record + 44, 4);
    const WORD category = MarketCategory(code.wMarketType);
    if (price == 0x7FFFFFFF || (category != 0x1000 && category != 0x2000)) return true;
    // The loop goes on after a match, because a stock may stand in several pairs; used counts each
    // pair side updated.
    for (AHPairRecord& pair : m_pairs) {
      const bool aSide = category == 0x1000 && IsSameCode(&pair.a.m_code, &code);
      const bool hSide = category == 0x2000 && IsSameCode(&pair.h.m_code, &code);
      if (!aSide && !hSide) continue;
      // The stored float is read back from this text, so the difference is worked out from the
      // rounded prices on show.
      const CString text = AHPriceText(code, price);
      if (pair.row >= 0 && ::IsWindow(m_list.m_hWnd))
        m_list.SetItemText(pair.row, aSide ? AH_COL_A_PRICE : AH_COL_H_PRICE, text);
      (aSide ? pair.aPrice : pair.hPrice) = (float)atof(text);
      ++used;
    }
    return true;
  });
  // A and H prices are asked for in separate packets, so a row may get its difference only with a
  // later answer.
  for (AHPairRecord& pair : m_pairs) ShowPrices(pair);
  return used;
}

void CStock2HKDlg::ShowPrices(AHPairRecord& pair) {
  CString difference, percent;
  if (pair.row < 0 || !::IsWindow(m_list.m_hWnd)) return;
  if (!FormatAHDifference(pair.aPrice, pair.hPrice, difference, percent)) return;
  m_list.SetItemText(pair.row, AH_COL_DIFF, difference);
  m_list.SetItemText(pair.row, AH_COL_PERCENT, percent);
}

CStockInfo* CStock2HKDlg::StockAtPoint(CPoint point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  // SubItemHitTest also reports the column, which tells the A code from the H code.
  if (m_list.SubItemHitTest(&hit) < 0 || hit.iItem < 0) return nullptr;
  for (AHPairRecord& pair : m_pairs) {
    if (pair.row != hit.iItem) continue;
    if (hit.iSubItem == AH_COL_A) return FindStockByCode(&pair.a.m_code, FALSE);
    if (hit.iSubItem == AH_COL_H) return FindStockByCode(&pair.h.m_code, FALSE);
  }
  return nullptr;
}

BOOL CStock2HKDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_STOCK_2HK_LIST && header->code == NM_CLICK) {
    // The click point is taken from the cursor, so it has to be turned from screen into list
    // coordinates.
    CPoint point;
    ::GetCursorPos(&point);
    m_list.ScreenToClient(&point);
    if (CStockInfo* stock = StockAtPoint(point)) Host<CPageRegistryHost>().OpenStockPage(stock);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CTevBaseDialog::OnNotify(wParam, lParam, pResult);
}
