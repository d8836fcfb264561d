// Style sheets of the editable document: rules parsed from a STYLE element's text and written
// back into it, and the declarations of inline styles.
#include <algorithm>

#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

namespace {

std::wstring TrimCss(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] <= L' ')) ++b;
  while (e > b && (s[e - 1] <= L' ')) --e;
  return std::wstring(s.substr(b, e - b));
}

}  // namespace

// "a: b; c: d" into pairs with lower-case names; empty names and values are dropped.
std::vector<std::pair<std::wstring, std::wstring>> ParseDeclarations(std::wstring_view text) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    wchar_t quote = 0;
    int paren = 0;
    // Finds the semicolon that ends this declaration, passing over those in quotes or parentheses:
    // "background: url(a;b); color: red" gives two declarations, not three. An unclosed quote or
    // parenthesis draws the rest of the text into the current value.
    for (; end < text.size(); ++end) {
      wchar_t c = text[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == L'"' || c == L'\'') {
        quote = c;
      } else if (c == L'(') {
        ++paren;
      } else if (c == L')') {
        if (paren > 0) --paren;
      } else if (c == L';' && paren == 0) {
        break;
      }
    }
    std::wstring_view decl = text.substr(i, end - i);
    size_t colon = decl.find(L':');
    if (colon != std::wstring_view::npos) {
      std::wstring name = LowerAscii(TrimCss(decl.substr(0, colon)));
      std::wstring value = TrimCss(decl.substr(colon + 1));
      if (!name.empty() && !value.empty()) {
        // A repeated name keeps its first place but takes the last value: "a: 1; b: 2; A: 3"
        // becomes a = 3, b = 2.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == name; });
        if (it != out.end())
          it->second = value;
        else
          out.emplace_back(name, value);
      }
    }
    i = end + 1;
  }
  return out;
}

// Names go out in upper case and ParseDeclarations lowers them again, so lookups by lower-case key
// still work after a round trip.
std::wstring WriteDeclarations(const std::vector<std::pair<std::wstring, std::wstring>>& decls) {
  std::wstring out;
  for (const auto& [name, value] : decls) {
    if (!out.empty()) out += L"; ";
    out += UpperAscii(name);
    out += L": ";
    out += value;
  }
  return out;
}

namespace {

std::wstring FindDeclaration(const std::vector<std::pair<std::wstring, std::wstring>>& decls,
                             std::wstring_view name) {
  std::wstring key = LowerAscii(name);
  for (const auto& p : decls)
    if (p.first == key) return p.second;
  return {};
}

// Sets or (with an empty value) removes; false when the text could break out of the declaration.
bool PutDeclaration(std::vector<std::pair<std::wstring, std::wstring>>& decls, std::wstring_view name,
                    std::wstring_view value) {
  std::wstring key = LowerAscii(TrimCss(name));
  std::wstring v = TrimCss(value);
  if (key.empty()) return false;
  for (wchar_t c : key)
    if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-')) return false;
  // "red; x: y" is refused whole, not cut. A brace would end the rule around it, and "<" could
  // begin the tag that closes the STYLE element. The test goes by character, so quotes and
  // parentheses make no difference.
  for (wchar_t c : v)
    if (c == L';' || c == L'{' || c == L'}' || c == L'<') return false;
  auto it = std::find_if(decls.begin(), decls.end(), [&](const auto& p) { return p.first == key; });
  if (v.empty()) {
    if (it != decls.end()) decls.erase(it);
  } else if (it != decls.end()) {
    it->second = v;
  } else {
    decls.emplace_back(key, v);
  }
  return true;
}

}  // namespace

std::wstring HtmlNode::GetStyleProperty(std::wstring_view cssName) const {
  return FindDeclaration(ParseDeclarations(GetAttribute(L"style")), cssName);
}

// The whole attribute is parsed and rewritten, so untouched declarations also take the form
// WriteDeclarations gives them. A refused name or value leaves the attribute as it was; removing
// the last declaration removes the attribute too.
void HtmlNode::SetStyleProperty(std::wstring_view cssName, std::wstring_view value) {
  auto decls = ParseDeclarations(GetAttribute(L"style"));
  if (!PutDeclaration(decls, cssName, value)) return;
  if (decls.empty())
    RemoveAttribute(L"style");
  else
    SetAttribute(L"style", WriteDeclarations(decls));
}

// Rules.

HtmlStyleRule::HtmlStyleRule(HtmlStyleSheet* sheet, std::wstring selector, std::wstring declarations)
    : m_sheet(sheet), m_selector(std::move(selector)), m_decls(ParseDeclarations(declarations)) {}

std::wstring HtmlStyleRule::GetProperty(std::wstring_view cssName) const { return FindDeclaration(m_decls, cssName); }

// m_sheet is null once the sheet has dropped the rule or died; the change then stays in the rule's
// own list.
void HtmlStyleRule::SetProperty(std::wstring_view cssName, std::wstring_view value) {
  if (!PutDeclaration(m_decls, cssName, value)) return;
  if (m_sheet) m_sheet->WriteBack();
}

std::wstring HtmlStyleRule::CssText() const { return WriteDeclarations(m_decls); }

// Sheets.

HtmlStyleSheet::HtmlStyleSheet(HtmlNode* owner, std::wstring href) : m_owner(owner), m_href(std::move(href)) {
  if (m_owner) m_owner->AddRef();
}

HtmlStyleSheet::~HtmlStyleSheet() {
  // Rules are reference counted and may outlive the sheet, so the back pointer is cleared before
  // the release; otherwise a later SetProperty would call into a freed sheet.
  for (HtmlStyleRule* r : m_rules) {
    r->m_sheet = nullptr;
    r->Release();
  }
  if (m_owner) m_owner->Release();
}

// Reads the STYLE element's text again when it changed since the last read; rules of the old
// text let go of the sheet.
void HtmlStyleSheet::Parse() {
  // A sheet owned by a LINK never gets past this test, so its rule list stays empty.
  if (!m_owner || !m_owner->Is(L"STYLE")) return;
  std::wstring text;
  for (size_t i = 0; i < m_owner->ChildNodeCount(); ++i)
    if (m_owner->ChildNode(i)->Kind() == HtmlNodeKind::Text) text += m_owner->ChildNode(i)->Data();
  // Unchanged text keeps its rule objects, so pointers handed out by Rule stay attached from call
  // to call.
  if (text == m_parsedFrom && (!m_rules.empty() || text.empty())) return;
  for (HtmlStyleRule* r : m_rules) {
    r->m_sheet = nullptr;
    r->Release();
  }
  m_rules.clear();
  m_parsedFrom = text;
  // Comments and the "<!-- -->" wrapping of old pages are not rules.
  std::wstring clean;
  // A comment that is never closed swallows the rest of the text. Of the "<!-- -->" wrapping only
  // the marks go; what lies between them is kept.
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, L"/*") == 0) {
      size_t e = text.find(L"*/", i + 2);
      i = e == std::wstring::npos ? text.size() : e + 2;
    } else if (text.compare(i, 4, L"<!--") == 0) {
      i += 4;
    } else if (text.compare(i, 3, L"-->") == 0) {
      i += 3;
    } else {
      clean += text[i++];
    }
  }
  size_t i = 0;
  while (i < clean.size() && m_rules.size() < 4096) {
    size_t open = clean.find(L'{', i);
    if (open == std::wstring::npos) break;
    size_t close = clean.find(L'}', open);
    // A block without its closing brace runs to the end of the text; i then passes the end and the
    // loop stops.
    if (close == std::wstring::npos) close = clean.size();
    std::wstring selector = TrimCss(std::wstring_view(clean).substr(i, open - i));
    std::wstring body = clean.substr(open + 1, close - open - 1);
    i = close + 1;
    if (selector.empty() || selector.front() == L'@') continue;
    // "A, B { x }" is one rule per selector, as the object model shows it.
    size_t s = 0;
    // "h1, .x" gives "H1" and ".X", each with its own copy of the declarations, so changing one
    // leaves the other alone. An empty piece, as in "a,,b", is passed over.
    while (s <= selector.size()) {
      size_t comma = selector.find(L',', s);
      if (comma == std::wstring::npos) comma = selector.size();
      std::wstring one = TrimCss(std::wstring_view(selector).substr(s, comma - s));
      if (!one.empty()) m_rules.push_back(new HtmlStyleRule(this, UpperAscii(one), body));
      s = comma + 1;
    }
  }
}

void HtmlStyleSheet::WriteBack() {
  if (!m_owner || !m_owner->Is(L"STYLE")) return;
  // Taken before the children go, because CssText calls Parse: with the text nodes already
  // removed, it would see changed text and throw the rules away.
  std::wstring text = CssText();
  HtmlDocument* doc = m_owner->OwnerDocument();
  HtmlDocument::ChangeScope change(m_owner);
  while (m_owner->ChildNodeCount() > 0) m_owner->ChildNode(0)->RemoveNode(true);
  if (!text.empty()) {
    HtmlNode* t = doc->CreateTextNode(text);
    m_owner->AppendChild(t);
    t->Release();
  }
  // Marks the new text as already read. Otherwise the next Parse would take it for an outside
  // edit, rebuild the rules and detach the objects callers hold.
  m_parsedFrom = text;
}

long HtmlStyleSheet::RuleCount() {
  Parse();
  return long(m_rules.size());
}

// No reference is added for the caller, and the sheet releases the rule when a later Parse finds
// other text; a caller that keeps the pointer must hold a reference.
HtmlStyleRule* HtmlStyleSheet::Rule(long index) {
  Parse();
  return index >= 0 && index < long(m_rules.size()) ? m_rules[size_t(index)] : nullptr;
}

long HtmlStyleSheet::AddRule(std::wstring_view selector, std::wstring_view style, long index) {
  if (!m_owner || !m_owner->Is(L"STYLE")) return -1;
  std::wstring sel = TrimCss(selector);
  if (sel.empty()) return -1;
  for (wchar_t c : sel)
    if (c == L'{' || c == L'}' || c == L';' || c == L'<') return -1;
  // Must come before the insert: index then counts the rules of the current text, and the Parse
  // inside WriteBack finds no change that would discard the new rule.
  Parse();
  auto* rule = new HtmlStyleRule(this, UpperAscii(sel), L"");
  for (const auto& [name, value] : ParseDeclarations(style)) PutDeclaration(rule->m_decls, name, value);
  // Out of range means the end: with three rules, -1 and 9 both insert at 3, and 3 is returned.
  if (index < 0 || index > long(m_rules.size())) index = long(m_rules.size());
  m_rules.insert(m_rules.begin() + index, rule);
  WriteBack();
  return index;
}

bool HtmlStyleSheet::RemoveRule(long index) {
  Parse();
  if (index < 0 || index >= long(m_rules.size())) return false;
  // Detached first, since someone may still hold the rule and its later changes must not reach
  // this sheet.
  m_rules[size_t(index)]->m_sheet = nullptr;
  m_rules[size_t(index)]->Release();
  m_rules.erase(m_rules.begin() + index);
  WriteBack();
  return true;
}

std::wstring HtmlStyleSheet::CssText() {
  Parse();
  std::wstring out;
  for (HtmlStyleRule* r : m_rules) {
    if (!out.empty()) out += L"\r\n";
    out += r->m_selector + L" { " + r->CssText() + L" }";
  }
  return out;
}

// The document's sheets: one object per STYLE or LINK element, kept while the element is.
long HtmlDocument::StyleSheetCount() {
  std::vector<HtmlStyleSheet*> now;
  for (HtmlNode* n : m_root->ElementsByTag(L"*")) {
    bool style = n->Is(L"STYLE");
    bool link = n->Is(L"LINK") && LowerAscii(n->GetAttribute(L"rel")) == L"stylesheet";
    if (!style && !link) continue;
    HtmlStyleSheet* sheet = nullptr;
    // Moves a known sheet out of its slot and leaves null there, so its rules survive the recount.
    // Comparing pointers is enough: the sheet's reference keeps the element alive, so its address
    // is not reused.
    for (HtmlStyleSheet*& s : m_sheets)
      if (s && s->m_owner == n) std::swap(sheet, s);
    if (!sheet) sheet = new HtmlStyleSheet(n, link ? n->GetAttribute(L"href") : L"");
    now.push_back(sheet);
  }
  // Slots still filled belong to elements that left the tree or no longer count as a style sheet.
  for (HtmlStyleSheet* s : m_sheets)
    if (s) s->Release();
  m_sheets = std::move(now);
  return long(m_sheets.size());
}

HtmlStyleSheet* HtmlDocument::StyleSheet(long index) {
  long count = StyleSheetCount();
  return index >= 0 && index < count ? m_sheets[size_t(index)] : nullptr;
}

HtmlStyleSheet* HtmlDocument::CreateStyleSheet() {
  HtmlNode* head = Head();
  if (!head) return nullptr;
  HtmlNode* style = CreateElement(L"STYLE");
  head->AppendChild(style);
  style->Release();
  // The new sheet is searched for, not taken as the last one, since a STYLE in the body comes
  // later in document order. The tree's reference keeps the style pointer good after the release
  // above.
  long count = StyleSheetCount();
  for (long i = 0; i < count; ++i)
    if (m_sheets[size_t(i)]->m_owner == style) return m_sheets[size_t(i)];
  return nullptr;
}

}  // namespace platform::web
