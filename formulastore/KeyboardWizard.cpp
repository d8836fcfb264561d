/*
 * Turns text typed on the keyboard into a ranked list of matches and shows it in a small popup.
 * FindWizardMatches compares the text with quick codes, function codes, registered page hot keys,
 * technical formulas and stocks, and a Collector drops duplicates and enforces the limit. The
 * popup runs that search again after each edit, resizes itself to the result, and on a choice
 * closes before it sends the owner a message with the command and a scope. Hot keys, market order
 * and the one open popup are static state, so the first two must be set before a search that
 * should use them.
 */
#include "formulastore/KeyboardWizard.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "chartbase/MainDataObject.h"
#include "formulastore/FormulaStore.h"
#include "formula/Expression.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "globals/Messages.h"

namespace ruzizev {

namespace {

// ---- what can be matched

struct QuickCode {
  // Typed without a leading zero: the key is formatted with %d, so 6 matches "6", while "06"
  // belongs to the function codes.
  int code;
  WORD market;
  const char* suffix;
};

// The quick codes the frame knows, with the market whose name captions them.
const QuickCode kQuickCodes[] = {
    {1, 0x1101, "行情"}, {2, 0x1102, "行情"}, {3, 0x1201, "行情"}, {4, 0x1202, "行情"},
    {5, 0x1103, "行情"}, {6, 0x1203, "行情"}, {7, 0x1208, "行情"}, {9, 0x1206, "行情"},
    {31, 0x120E, "涨幅排名"}, {60, 0x1141, "涨幅排名"}, {61, 0x1101, "涨幅排名"}, {62, 0x1102, "涨幅排名"},
    {63, 0x1201, "涨幅排名"}, {64, 0x1202, "涨幅排名"}, {65, 0x1103, "涨幅排名"}, {66, 0x1203, "涨幅排名"},
    {67, 0x1104, "涨幅排名"}, {68, 0x1204, "涨幅排名"}, {69, 0x1206, "涨幅排名"}, {80, 0x1141, "综合排名"},
    {81, 0x1101, "综合排名"}, {82, 0x1102, "综合排名"}, {83, 0x1201, "综合排名"}, {84, 0x1202, "综合排名"},
    {85, 0x1103, "综合排名"}, {86, 0x1203, "综合排名"}, {87, 0x1208, "综合排名"}, {89, 0x1206, "综合排名"},
};

// Two-digit function codes: the page keys F1 to F10 typed as numbers ("06" the own sector); a
// lone "0" is the frame's main-menu page, so it goes before the codes beginning with 0.
struct FunctionCode {
  // Kept as text because the leading zero counts. The comparison is by characters, so "1" finds
  // neither "01" nor "10" exactly, only "10" as a longer code that begins with it.
  const char* code;
  const char* caption;
};
const FunctionCode kFunctionCodes[] = {
    {"0", "主菜单"},    {"01", "成交明细"}, {"02", "分价表"},       {"03", "上证领先"},       {"04", "深证领先"},
    {"05", "日线/分时走势切换"}, {"06", "自选板块"}, {"07", "日线周期-操作"}, {"08", "日线周期+操作"},
    {"10", "个股资料"},
};

// Declared here because MarketCaption needs it before its definition below.
CString FixedText(const char* field, size_t size);

// "上海Ａ股", "深圳债券", "所有Ａ股": the exchange, then the kind as the market table names it.
CString MarketCaption(WORD market) {
  // Codes 0x1140 to 0x114F stand for both exchanges together, and the low digit picks the caption:
  // 0x1141 gives index 1, "所有Ａ股". Digits past the end of the table fall to "所有权证". This must come
  // before the exchange switch, which would read the same high byte as Shanghai.
  if ((market & 0xFFF0) == 0x1140) {
    static const char* const kAll[] = {"所有指数", "所有Ａ股", "所有Ｂ股", "所有债券", "所有基金"};
    const int kind = market & 0xF;
    return kind < (int)std::size(kAll) ? kAll[kind] : "所有权证";
  }
  // Stays empty for other high bytes, and the caption is then the kind alone.
  CString exchange;
  switch (market & 0xFF00) {
    case 0x1100: exchange = "上海"; break;
    case 0x1200: exchange = "深圳"; break;
    default: break;
  }
  CString kind;
  // The entry counts only when its type equals the market exactly, so a lookup that answers with
  // some other entry cannot lend its name. Otherwise the kind stays empty and the low digit
  // decides below.
  if (const StockTypeInfo* entry = GetStockTypeEntry(market); entry && entry->wType == market && entry->szName[0])
    kind = FixedText(entry->szName, sizeof entry->szName);
  // For 0x1202 without a usable table name, the low digit 2 gives "Ｂ股" and the result is "深圳Ｂ股".
  if (kind.IsEmpty()) {
    switch (market & 0xF) {
      case 0: kind = "指数"; break;
      case 1: kind = "Ａ股"; break;
      case 2: kind = "Ｂ股"; break;
      case 3: kind = "债券"; break;
      case 4: kind = "基金"; break;
      case 6: kind = "中小板"; break;
      case 8: kind = "创业板"; break;
      case 0xE: kind = "指数"; break;
      default: kind = "市场"; break;
    }
  }
  // A market name that already says its exchange ("上海基金") is not prefixed twice.
  if (!exchange.IsEmpty() && kind.Find(exchange) == 0) return kind;
  return exchange + kind;
}

struct HotKey {
  CString key;
  CString page;
};

// Registered keys in order of registration, which is also their order among the matches.
// RegisterWizardHotKey keeps each key once, ignoring case.
std::vector<HotKey>& HotKeys() {
  static std::vector<HotKey> keys;
  return keys;
}

// While this is empty every market has rank 0, and stocks are sorted by code alone.
std::vector<WORD>& MarketOrder() {
  static std::vector<WORD> order;
  return order;
}

// Ignores case. An empty prefix fits every text, so FindWizardMatches returns early on empty input
// rather than matching everything.
bool StartsWith(const CString& text, const CString& prefix) {
  return prefix.GetLength() <= text.GetLength() && _strnicmp(text, prefix, prefix.GetLength()) == 0;
}

// Up to `size` bytes of a fixed field that may lack its terminator, blanks cut off.
CString FixedText(const char* field, size_t size) {
  // The length is bounded by strnlen because a full field has no terminator, and reading on would
  // run into the bytes after it.
  CString text(field, (int)strnlen(field, size));
  text.TrimRight();
  return text;
}

// The position of the first entry that equals the type or its form without the kind, so one entry
// can rank a whole group. A type that is not listed gets the size of the list: with three entries
// that is 3, behind ranks 0 to 2.
int MarketRank(WORD type) {
  const auto& order = MarketOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == type || order[i] == MarketWithoutKind(type)) return (int)i;
  return (int)order.size();
}

// Gathers matches in the order of the Add calls, so the caller's sequence of searches is the
// ranking. Once the limit is reached later items are dropped silently, and a limit of zero or less
// accepts none.
class Collector {
 public:
  explicit Collector(int limit) : m_limit(std::max(0, limit)) {}
  bool Full() const { return (int)m_items.size() >= m_limit; }
  // An item is a duplicate when kind, key (ignoring case), target and stock code all agree; the
  // name is not compared. This lets the prefix searches meet the exact matches again without
  // listing them twice. Two stocks with the same pinyin key both stay, because their codes differ.
  void Add(WizardItem item) {
    if (Full()) return;
    for (const WizardItem& have : m_items)
      if (have.kind == item.kind && have.key.CompareNoCase(item.key) == 0 && have.target == item.target &&
          memcmp(&have.code, &item.code, sizeof item.code) == 0)
        return;
    m_items.push_back(std::move(item));
  }
  // Moves the list out, so the collector is finished after this call.
  std::vector<WizardItem> Take() { return std::move(m_items); }

 private:
  int m_limit;
  std::vector<WizardItem> m_items;
};

// Leaves the target empty: for this kind Choose sends the key itself, as it does for function
// codes.
WizardItem QuickItem(const QuickCode& q) {
  WizardItem item;
  item.kind = WizardKind::QuickCode;
  item.key.Format("%d", q.code);
  item.name = MarketCaption(q.market) + q.suffix;
  return item;
}

WizardItem FunctionItem(const FunctionCode& f) {
  WizardItem item;
  item.kind = WizardKind::QuickCode;
  item.key = f.code;
  item.name = f.caption;
  return item;
}

// The formula's name serves as both the matched key and the target sent on choice; the description
// is only shown.
WizardItem IndicatorItem(const CExpression* formula) {
  WizardItem item;
  item.kind = WizardKind::Indicator;
  item.key = formula->GetName();
  item.name = formula->GetDescription();
  item.target = formula->GetName();
  return item;
}

WizardItem HotKeyItem(const HotKey& hotKey) {
  WizardItem item;
  item.kind = WizardKind::PageHotKey;
  item.key = hotKey.key;
  item.name = hotKey.page;
  item.target = hotKey.page;
  return item;
}

}  // namespace

void RegisterWizardHotKey(LPCSTR hotKey, LPCSTR pageName) {
  if (!hotKey || !*hotKey || !pageName || !*pageName) return;
  // Bounded like every typed text: a key longer than the wizard's line is never typed.
  const CString key = CString(hotKey, (int)strnlen(hotKey, 32));
  const CString page = CString(pageName, (int)strnlen(pageName, 256));
  for (HotKey& have : HotKeys())
    if (have.key.CompareNoCase(key) == 0) {
      // A key registered again takes the new page and keeps its place in the list. This path also
      // works when the list is full, since the cap applies only to new keys.
      have.page = page;
      return;
    }
  if (HotKeys().size() < 4096) HotKeys().push_back({key, page});
}

void ClearWizardHotKeys() { HotKeys().clear(); }

void SetWizardMarketOrder(const std::vector<WORD>& order) { MarketOrder() = order; }

// Runs exact matches of every sort first, then longer keys that begin with the text, each time in
// a fixed order. Blanks around the text are ignored, and empty text gives an empty list.
std::vector<WizardItem> FindWizardMatches(const CString& typedArg, const CFormulaNameMap* formulas, int limit) {
  CString typed = typedArg;
  typed.Trim();
  Collector out(limit);
  if (typed.IsEmpty()) return out.Take();
  // Listed once and used by both the exact and the prefix search below.
  const std::vector<CExpression*> indicators = ListFormulas(formulas, FORMULA_KIND_TECH);

  // Exact names first: "61" is the ranking page before the stocks whose code starts with 61.
  for (const QuickCode& q : kQuickCodes)
    if (QuickItem(q).key == typed) out.Add(QuickItem(q));
  for (const FunctionCode& f : kFunctionCodes)
    if (typed == f.code) out.Add(FunctionItem(f));
  for (const HotKey& h : HotKeys())
    if (h.key.CompareNoCase(typed) == 0) out.Add(HotKeyItem(h));
  for (const CExpression* f : indicators)
    if (f->GetName().CompareNoCase(typed) == 0) out.Add(IndicatorItem(f));

  CPtrArray stocks;
  CollectStocksOfClass(&stocks, 0);
  std::vector<const CStockInfo*> ordered;
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
    if (stocks[i]) ordered.push_back(static_cast<const CStockInfo*>(stocks[i]));
  // Orders by market rank, then by the bytes of the code. Stocks equal in both keep the order in
  // which they were collected, so the list does not shuffle between keystrokes.
  std::stable_sort(ordered.begin(), ordered.end(), [](const CStockInfo* a, const CStockInfo* b) {
    const int ra = MarketRank(a->m_code.wMarketType), rb = MarketRank(b->m_code.wMarketType);
    if (ra != rb) return ra < rb;
    return memcmp(a->m_code.szCode, b->m_code.szCode, sizeof a->m_code.szCode) < 0;
  });
  // The key is whichever text matched, the code or the pinyin; the stock's full code travels along
  // to identify it when chosen.
  auto stockItem = [](const CStockInfo* stock, const CString& key) {
    WizardItem item;
    item.kind = WizardKind::Stock;
    item.key = key;
    item.name = FixedText(stock->m_szName, sizeof stock->m_szName);
    item.code = stock->m_code;
    return item;
  };
  // Stocks whose code or pinyin key is the typed text itself come before the longer keys it
  // begins ("dsy" is 大实业 before 大实业Ａ's "DSYA").
  for (const bool exact : {true, false}) {
    // Within each pass the codes come before the pinyin keys. The second pass also finds the exact
    // matches again, and Add discards them. Stopping when full only saves the rest of the scan.
    for (const CStockInfo* stock : ordered) {
      if (out.Full()) break;
      const CString code = FixedText(stock->m_code.szCode, sizeof stock->m_code.szCode);
      if (exact ? code.CompareNoCase(typed) == 0 : StartsWith(code, typed)) out.Add(stockItem(stock, code));
    }
    for (const CStockInfo* stock : ordered) {
      if (out.Full()) break;
      const CString pinyin = FixedText(stock->m_szPinyin, sizeof stock->m_szPinyin);
      if (!pinyin.IsEmpty() && (exact ? pinyin.CompareNoCase(typed) == 0 : StartsWith(pinyin, typed)))
        out.Add(stockItem(stock, pinyin));
    }
  }
  // These come last and get only the room the stocks leave. Typing "6" puts quick code 6 at the
  // top, but 60 to 69 follow the stocks whose code starts with 6 and may not fit within the limit.
  for (const QuickCode& q : kQuickCodes)
    if (StartsWith(QuickItem(q).key, typed)) out.Add(QuickItem(q));
  for (const FunctionCode& f : kFunctionCodes)
    if (StartsWith(f.code, typed)) out.Add(FunctionItem(f));
  for (const HotKey& h : HotKeys())
    if (StartsWith(h.key, typed)) out.Add(HotKeyItem(h));
  for (const CExpression* f : indicators)
    if (StartsWith(f->GetName(), typed)) out.Add(IndicatorItem(f));
  return out.Take();
}

// ---- the popup

namespace {

constexpr int kMaxTyped = 16;  // the longest key: pinyin keys have 16 bytes
constexpr int kMinWidth = 232;
constexpr int kMaxWidth = 420;
// A private message the popup posts to itself from OnKillFocus.
constexpr UINT kCloseLater = WM_APP + 0x5A;

// Lives on the heap and deletes itself when its window is destroyed, so no member may be touched
// after DestroyWindow or Close returns.
class CKeyboardWizardWnd : public CWnd {
 public:
  CKeyboardWizardWnd(HWND owner, CFormulaNameMap* formulas) : m_owner(owner), m_formulas(formulas) {}

  // The text and placement must be stored before Refill, which searches, measures and moves the
  // window; the size given to CreateEx is only provisional. Showing the window afterwards avoids a
  // flash at the wrong place.
  BOOL Open(const CString& text, const RECT& ownerRect, WORD flags) {
    m_ownerRect = ownerRect;
    m_flags = flags;
    m_typed = text.Left(kMaxTyped);
    // Double-click messages arrive only with CS_DBLCLKS. The class has no background brush, so
    // OnPaint has to fill the whole client area itself.
    const LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "键盘精灵", WS_POPUP | WS_BORDER, 0, 0, kMinWidth, 100,
                  m_owner, nullptr))
      return FALSE;
    Refill();
    ShowWindow(SW_SHOW);
    SetFocus();
    return TRUE;
  }

  static CKeyboardWizardWnd* s_open;

 protected:
  // The last call for the window. The static pointer is cleared before the object goes, so
  // GetKeyboardWizardPopup never reaches a deleted popup, and only if it still points to this one.
  void PostNcDestroy() override {
    if (s_open == this) s_open = nullptr;
    delete this;
  }

  void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CFont* oldFont = dc.SelectObject(Font());
    dc.SetBkMode(TRANSPARENT);
    // The same row height serves Refill for the window's size and HitRow for the mouse. A change
    // to the layout of two header rows and then one row per match must be made in all three.
    const int row = RowHeight();
    // Caption strip, then the typed line, then the matches.
    CRect caption(client.left, client.top, client.right, client.top + row);
    dc.FillSolidRect(&caption, ::GetSysColor(COLOR_ACTIVECAPTION));
    dc.SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
    CRect captionText = caption;
    captionText.DeflateRect(4, 0);
    dc.DrawText("键盘精灵", &captionText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect input(client.left, caption.bottom, client.right, caption.bottom + row);
    dc.FillSolidRect(&input, ::GetSysColor(COLOR_WINDOW));
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    CRect inputText = input;
    inputText.DeflateRect(4, 0);
    dc.DrawText(m_typed + "_", &inputText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect list(client.left, input.bottom, client.right, client.bottom);
    dc.FillSolidRect(&list, ::GetSysColor(COLOR_WINDOW));
    CPen line(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc.SelectObject(&line);
    dc.MoveTo(client.left, input.bottom - 1);
    dc.LineTo(client.right, input.bottom - 1);
    dc.SelectObject(oldPen);
    if (m_items.empty()) {
      dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
      CRect none(list.left + 4, list.top, list.right - 4, list.top + row);
      dc.DrawText("无匹配项,回车直接输入", &none, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    for (int i = 0; i < (int)m_items.size(); ++i) {
      CRect r(list.left, list.top + i * row, list.right, list.top + (i + 1) * row);
      const bool chosen = i == m_selected;
      if (chosen) dc.FillSolidRect(&r, ::GetSysColor(COLOR_HIGHLIGHT));
      dc.SetTextColor(::GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const WizardItem& item = m_items[i];
      CRect keyRect(r.left + 4, r.top, r.left + 4 + m_keyWidth, r.bottom);
      dc.DrawText(LineKey(item), &keyRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      CRect tagRect(r.right - 4 - m_tagWidth, r.top, r.right - 4, r.bottom);
      dc.DrawText(KindTag(item.kind), &tagRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      // The name takes what is left between the key and tag columns. It is the part shortened with
      // an ellipsis when the width limit leaves too little room.
      CRect nameRect(keyRect.right + 8, r.top, tagRect.left - 8, r.bottom);
      dc.DrawText(item.name, &nameRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(oldFont);
  }

  void OnKeyDown(UINT key, UINT, UINT) {
    switch (key) {
      case VK_UP:
        // Adding the size before subtracting keeps the remainder from going negative: with five
        // items, going up from 0 gives (0 + 5 - 1) % 5 = 4. An empty list would divide by zero,
        // hence the check.
        if (!m_items.empty()) m_selected = (m_selected + (int)m_items.size() - 1) % (int)m_items.size();
        Invalidate();
        return;
      case VK_DOWN:
        if (!m_items.empty()) m_selected = (m_selected + 1) % (int)m_items.size();
        Invalidate();
        return;
      case VK_BACK:
        // Deleting the last remaining byte closes the popup instead of showing an empty line. The
        // return matters, because the object no longer exists after Close.
        if (m_typed.GetLength() <= 1) {
          Close();
          return;
        }
        m_typed = BackOneCharacter(m_typed);
        Refill();
        return;
      case VK_RETURN:
        Choose();
        return;
      case VK_ESCAPE:
        Close();
        return;
      default:
        return;
    }
  }

  void OnChar(UINT ch, UINT, UINT) {
    // Control characters come with their key-downs, handled there.
    if (ch < 0x20 || ch == 0x7F || m_typed.GetLength() >= kMaxTyped) return;
    m_typed.AppendChar((char)ch);
    Refill();
  }

  void OnKillFocus(CWnd* next) {
    CWnd::OnKillFocus(next);
    // Closed after the focus change has settled, never inside it.
    if (m_hWnd) PostMessage(kCloseLater);
  }

  LRESULT OnCloseLater(WPARAM, LPARAM) {
    // The focus is looked at again because it may have come back before the posted message
    // arrived. Unlike Close, this does not hand the focus to the owner, as the user has already
    // moved elsewhere.
    if (::GetFocus() != m_hWnd) DestroyWindow();
    return 0;
  }

  void OnLButtonDown(UINT, CPoint point) {
    const int index = HitRow(point);
    if (index >= 0) {
      m_selected = index;
      Invalidate();
    }
  }

  void OnLButtonDblClk(UINT, CPoint point) {
    // The first click of the pair has already selected a row through OnLButtonDown, and Choose
    // takes that selection. The test here only ignores double-clicks outside the matches.
    if (HitRow(point) >= 0) Choose();
  }

  DECLARE_MESSAGE_MAP()

 private:
  static CFont* Font() { return CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)); }
  // A stock's line shows its code, whatever matched: two stocks of one name stay apart.
  static CString LineKey(const WizardItem& item) {
    return item.kind == WizardKind::Stock ? FixedText(item.code.szCode, sizeof item.code.szCode) : item.key;
  }
  static LPCSTR KindTag(WizardKind kind) {
    switch (kind) {
      case WizardKind::Stock: return "";
      case WizardKind::QuickCode: return "快捷";
      case WizardKind::PageHotKey: return "页面";
      case WizardKind::Indicator: return "指标";
    }
    return "";
  }
  // Drops the last character, both bytes of a GBK character.
  static CString BackOneCharacter(const CString& text) {
    // Walks from the start because the second byte of a GBK pair can also be 0x81 or above, so
    // looking back from the end cannot tell where a character begins. For "a" plus one two-byte
    // character the cut goes 0, then 1, and "a" remains.
    int cut = 0;
    for (int i = 0; i < text.GetLength();) {
      cut = i;
      i += ((BYTE)text[i] >= 0x81 && i + 1 < text.GetLength()) ? 2 : 1;
    }
    return text.Left(cut);
  }

  int RowHeight() {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(Font());
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    return std::max<int>(16, tm.tmHeight + 6);
  }

  int HitRow(CPoint point) {
    const int row = RowHeight();
    // The caption and the typed line take the first two rows. With rows of 20, a click at y = 65
    // gives (65 - 40) / 20 = 1, the second match; space below the last match gives -1.
    const int top = 2 * row;
    if (point.y < top) return -1;
    const int index = (point.y - top) / row;
    return index < (int)m_items.size() ? index : -1;
  }

  // Must follow every change of the typed text: it searches again, selects the first match, or -1
  // when there is none, and fits the window to the result.
  void Refill() {
    m_items = FindWizardMatches(m_typed, m_formulas, kWizardLines);
    m_selected = m_items.empty() ? -1 : 0;
    // Columns wide enough for every text: nothing is cut or overlaps.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(Font());
    m_keyWidth = dc.GetTextExtent("888888").cx;
    m_tagWidth = dc.GetTextExtent("指标").cx;
    // The floor that lets the "no match" line fit. That line spans all three columns, so the key
    // and tag widths and the two gaps of 8 between the columns are taken off.
    int nameWidth = dc.GetTextExtent("无匹配项,回车直接输入").cx - m_keyWidth - m_tagWidth - 16;
    for (const WizardItem& item : m_items) {
      m_keyWidth = std::max<int>(m_keyWidth, dc.GetTextExtent(LineKey(item)).cx);
      nameWidth = std::max<int>(nameWidth, dc.GetTextExtent(item.name).cx);
    }
    const int typedWidth = dc.GetTextExtent(m_typed + "_").cx + 8;
    dc.SelectObject(old);
    const int row = RowHeight();
    // Sums the margins, columns and gaps used in OnPaint, plus 2 for the border. A key of 36, a
    // name of 100 and a tag of 24 give 4+36+8+100+8+24+4+2 = 186, which is raised to the minimum
    // of 232.
    int width = std::max({kMinWidth, 4 + m_keyWidth + 8 + nameWidth + 8 + m_tagWidth + 4 + 2, typedWidth});
    width = std::min(width, kMaxWidth);
    // An empty result still needs one row, for the "no match" line.
    const int lines = std::max<int>(1, (int)m_items.size());
    const int height = (2 + lines) * row + 2;
    Place(width, height);
    Invalidate();
  }

  // Uses only the corner of the computed rectangle. SWP_NOACTIVATE keeps a resize while typing
  // from disturbing the activation.
  void Place(int width, int height) {
    const RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const RECT at = PlaceKeyboardWizard(m_ownerRect, m_flags, CSize(width, height), screen);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, at.left, at.top, width, height, SWP_NOACTIVATE);
  }

  void Close() {
    // Copied to a local because DestroyWindow deletes this object, and m_owner with it.
    const HWND owner = m_owner;
    DestroyWindow();
    if (::IsWindow(owner)) ::SetFocus(owner);
  }

  // Tells the owner the choice; the popup is gone before the owner acts on it.
  void Choose() {
    StockScope scope;
    // Stays the command for stocks, for quick and function codes, which travel as a name such as
    // "61", and for unmatched text, which is sent as typed.
    WPARAM command = WIZARD_GO_TO_STOCK;
    if (m_selected >= 0 && m_selected < (int)m_items.size()) {
      const WizardItem& item = m_items[m_selected];
      switch (item.kind) {
        case WizardKind::Stock: scope.SetCode(&item.code); break;
        case WizardKind::QuickCode: scope.SetName(item.key); break;
        case WizardKind::PageHotKey:
          command = WIZARD_OPEN_PAGE;
          scope.SetName(item.target);
          break;
        case WizardKind::Indicator:
          command = WIZARD_INDICATOR;
          scope.SetName(item.target);
          break;
      }
    } else {
      scope.SetName(m_typed);
    }
    // Taken before Close for the same reason as there: after it only locals may be used.
    // SendMessage waits for the owner, so the scope on the stack remains valid while the message
    // is handled.
    const HWND owner = m_owner;
    Close();
    if (::IsWindow(owner)) ::SendMessage(owner, g_nMsgCompileDragData, command, (LPARAM)&scope);
  }

  HWND m_owner;
  // Not owned, and read again at each Refill, so the map has to outlive the popup.
  CFormulaNameMap* m_formulas;
  RECT m_ownerRect{};
  WORD m_flags = 0;
  CString m_typed;
  std::vector<WizardItem> m_items;
  int m_selected = -1;
  int m_keyWidth = 0;
  int m_tagWidth = 0;
};

CKeyboardWizardWnd* CKeyboardWizardWnd::s_open = nullptr;

BEGIN_MESSAGE_MAP(CKeyboardWizardWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_MESSAGE(kCloseLater, OnCloseLater)
END_MESSAGE_MAP()

}  // namespace

// Prefers the place below the owner when a low flag bit is set, otherwise the owner's top edge; if
// that runs off the bottom it tries above the owner. For a bar from y = 1050 to 1080 on a 1080
// high screen and a popup 142 high, below would end at 1222, so it goes to 1050 - 142 = 908.
RECT PlaceKeyboardWizard(const RECT& owner, WORD flags, SIZE size, const RECT& screen) {
  const LONG width = std::min<LONG>(size.cx, screen.right - screen.left);
  const LONG height = std::min<LONG>(size.cy, screen.bottom - screen.top);
  LONG x = owner.left;
  LONG y = (flags & 0x0F) ? owner.bottom : owner.top;
  if (y + height > screen.bottom) {
    if (owner.top - height >= screen.top) {
      y = owner.top - height;
    } else {
      // No room below or above (a page that fills the screen): the owner's lower right corner.
      x = std::min(owner.right, screen.right) - width;
      y = std::min(owner.bottom, screen.bottom) - height;
    }
  }
  // The size was first limited to the screen's, so this clamp can keep all four edges inside it.
  x = std::max(screen.left, std::min(x, screen.right - width));
  y = std::max(screen.top, std::min(y, screen.bottom - height));
  return {x, y, x + width, y + height};
}

HWND OpenKeyboardWizardPopup(const CString& text, const RECT& ownerRect, WORD flags, HWND owner,
                             CFormulaNameMap* formulas) {
  if (!::IsWindow(owner)) return nullptr;
  // Only one popup exists at a time; the earlier one is destroyed before its replacement is
  // created.
  CloseKeyboardWizardPopup();
  auto* popup = new CKeyboardWizardWnd(owner, formulas);
  if (!popup->Open(text, ownerRect, flags)) {
    delete popup;
    return nullptr;
  }
  CKeyboardWizardWnd::s_open = popup;
  return popup->m_hWnd;
}

HWND GetKeyboardWizardPopup() {
  return CKeyboardWizardWnd::s_open ? CKeyboardWizardWnd::s_open->m_hWnd : nullptr;
}

void CloseKeyboardWizardPopup() {
  if (CKeyboardWizardWnd::s_open && ::IsWindow(CKeyboardWizardWnd::s_open->m_hWnd))
    CKeyboardWizardWnd::s_open->DestroyWindow();
  // PostNcDestroy has already cleared this when the window was destroyed above; the assignment
  // covers a pointer whose window no longer exists.
  CKeyboardWizardWnd::s_open = nullptr;
}

}  // namespace ruzizev
