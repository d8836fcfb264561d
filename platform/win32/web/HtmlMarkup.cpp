// Parsing text into the editable tree (through gumbo) and writing the tree back as HTML.
#include "win32/web/HtmlMarkup.h"

#include "win32/TextCodecDetail.h"

#include <gumbo.h>

#include <cwctype>

namespace platform::web {

// The layer's own conversions; input that does not convert is replaced, never dropped.
std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  detail::WideToUtf8(text, out);
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  detail::Utf8ToWide(text, out);
  return out;
}

// Only a to z change, whatever the locale. The tag tables below hold upper-case names, so a tag is
// folded here before it is looked up.
std::wstring UpperAscii(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
  return out;
}

std::wstring LowerAscii(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32);
  return out;
}

// The comparison is exact against upper-case names, so "br" gives false. BoundNesting folds its
// lower-case names with UpperAscii before asking.
bool IsVoidTag(std::wstring_view tag) {
  static const wchar_t* const kVoid[] = {L"AREA", L"BASE", L"BR", L"COL", L"EMBED", L"HR", L"IMG", L"INPUT",
                                         L"LINK", L"META", L"PARAM", L"SOURCE", L"TRACK", L"WBR", L"BASEFONT",
                                         L"FRAME", L"KEYGEN"};
  for (const wchar_t* v : kVoid)
    if (tag == v) return true;
  return false;
}

// SerializeNode writes the text of these elements unescaped, and ParseFragment does not accept
// them as a context. TEXTAREA and TITLE are not listed because their text is escaped when written;
// ParseFragment tests for those two itself.
bool IsRawTextTag(std::wstring_view tag) {
  return tag == L"SCRIPT" || tag == L"STYLE" || tag == L"XMP" || tag == L"PLAINTEXT" || tag == L"NOSCRIPT";
}

bool IsBlockTag(std::wstring_view tag) {
  static const wchar_t* const kBlock[] = {
      L"P",       L"DIV",   L"H1",    L"H2",     L"H3",  L"H4",    L"H5",    L"H6",    L"UL",      L"OL",
      L"LI",      L"TABLE", L"TR",    L"TD",     L"TH",  L"TBODY", L"THEAD", L"TFOOT", L"CAPTION", L"BLOCKQUOTE",
      L"PRE",     L"HR",    L"BODY",  L"HTML",   L"DL",  L"DT",    L"DD",    L"CENTER", L"ADDRESS", L"FORM"};
  for (const wchar_t* b : kBlock)
    if (tag == b) return true;
  return false;
}

namespace {

// Known tags take gumbo's own name. For the rest the name is cut out of the source text, so the
// UTF-8 buffer given to the parser must live until Copy is done.
std::wstring TagOf(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return UpperAscii(Utf8ToWide(gumbo_normalized_tagname(e.tag)));
  GumboStringPiece name = e.original_tag;
  gumbo_tag_from_original_text(&name);
  std::wstring tag = UpperAscii(Utf8ToWide(std::string_view(name.data, name.length)));
  // Keep names the serialiser can write back.
  std::wstring clean;
  // Digits, hyphen, colon and underscore stay, so a prefixed name such as O:P passes unchanged. If
  // nothing is left, the element becomes a SPAN and keeps its children.
  for (wchar_t c : tag)
    if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L':' || c == L'_') clean += c;
  return clean.empty() ? L"SPAN" : clean;
}

// A name gumbo does not know gives GUMBO_TAG_UNKNOWN, which ParseFragment turns into BODY.
GumboTag GumboTagOf(std::wstring_view tag) {
  std::string name = WideToUtf8(LowerAscii(tag));
  return gumbo_tag_enum(name.c_str());
}

// One Builder serves one parse. Its node count starts at zero each time and does not include what
// the tree held before.
struct Builder {
  HtmlTreeOps& ops;
  int nodes = 0;

  // Copies gumbo's children of source under target, depth-first without recursion; content
  // nested deeper than the limit is lifted up to the deepest element kept.
  void Copy(const GumboVector& sourceChildren, HtmlNode* target, int baseDepth) {
    struct Frame {
      const GumboVector* children;
      unsigned next;
      HtmlNode* into;
      int depth;
    };
    std::vector<Frame> stack{{&sourceChildren, 0, target, baseDepth}};
    while (!stack.empty()) {
      // This reference points into the stack and dies when a push_back below makes the vector
      // grow. That is why next is advanced, and into and depth are copied, before the switch.
      Frame& f = stack.back();
      if (f.next >= f.children->length) {
        stack.pop_back();
        continue;
      }
      auto* g = static_cast<const GumboNode*>(f.children->data[f.next++]);
      // Reaching the node limit ends the whole copy, not just this branch. What has been appended
      // so far stays in the tree.
      if (nodes >= HtmlDocumentLimits::kMaxNodes) return;
      HtmlNode* into = f.into;
      int depth = f.depth;
      switch (g->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
          const GumboElement& e = g->v.element;
          if (depth >= HtmlDocumentLimits::kMaxDepth) {
            // The element itself is skipped, but its children go to the same parent at the same
            // depth. At the limit, a B element around "x" therefore adds just the text "x".
            stack.push_back({&e.children, 0, into, depth});
            break;
          }
          HtmlNode* el = ops.NewElement(TagOf(e));
          for (unsigned i = 0; i < e.attributes.length; ++i) {
            auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            ops.AddAttribute(el, LowerAscii(Utf8ToWide(a->name)), Utf8ToWide(a->value));
          }
          ops.Append(into, el);
          ++nodes;
          stack.push_back({&e.children, 0, el, depth + 1});
          break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
          ops.Append(into, ops.NewText(Utf8ToWide(g->v.text.text)));
          ++nodes;
          break;
        case GUMBO_NODE_COMMENT:
          ops.Append(into, ops.NewComment(Utf8ToWide(g->v.text.text)));
          ++nodes;
          break;
        default:
          break;
      }
    }
  }
};

// The parser takes time in the square of the nesting, so start tags nested deeper than the
// tree could keep anyway are dropped from the text first. Tags that close their own kind
// (paragraphs, list items, cells) and void tags do not nest.
std::string BoundNesting(std::string utf8) {
  static const char* const kFlat[] = {"p",  "li", "dt",    "dd",    "option", "optgroup", "tr",
                                      "td", "th", "thead", "tbody", "tfoot",  "colgroup"};
  static const char* const kRaw[] = {"script", "style", "textarea", "title", "xmp", "plaintext", "noscript"};
  // This cut is looser than the tree's own: markup nested between one and four times kMaxDepth
  // passes here and is flattened by Copy instead.
  const int kLimit = 4 * HtmlDocumentLimits::kMaxDepth;
  std::string out;
  out.reserve(utf8.size());
  int depth = 0;
  size_t i = 0;
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  while (i < utf8.size()) {
    if (utf8[i] != '<') {
      out += utf8[i++];
      continue;
    }
    // A comment is copied whole, so tags written inside it do not count as nesting. An unclosed
    // one takes the rest of the text.
    if (utf8.compare(i, 4, "<!--") == 0) {
      size_t e = utf8.find("-->", i + 4);
      e = e == std::string::npos ? utf8.size() : e + 3;
      out.append(utf8, i, e - i);
      i = e;
      continue;
    }
    bool closing = i + 1 < utf8.size() && utf8[i + 1] == '/';
    size_t n = i + (closing ? 2 : 1);
    // A less-than sign that starts no tag, as in "a < b" or before a doctype's exclamation mark,
    // is copied as one character and the scan goes on behind it.
    if (n >= utf8.size() || !isAlpha(utf8[n])) {
      out += utf8[i++];
      continue;
    }
    size_t nameEnd = n;
    while (nameEnd < utf8.size() && (isAlpha(utf8[nameEnd]) || (utf8[nameEnd] >= '0' && utf8[nameEnd] <= '9'))) ++nameEnd;
    std::string name = utf8.substr(n, nameEnd - n);
    for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
    size_t end = utf8.find('>', nameEnd);
    end = end == std::string::npos ? utf8.size() : end + 1;
    bool flat = IsVoidTag(UpperAscii(Utf8ToWide(name))) || (end >= 2 && utf8[end - 2] == '/');
    for (const char* f : kFlat)
      if (name == f) flat = true;
    bool keep = true;
    if (closing) {
      if (!flat && depth > 0) --depth;
    } else if (!flat) {
      // Only the start tag's own text is dropped. Its content is still scanned and copied, and
      // depth stays at kLimit.
      if (depth >= kLimit) keep = false;
      else ++depth;
    }
    if (keep) out.append(utf8, i, end - i);
    i = end;
    if (!closing && keep) {
      for (const char* r : kRaw)
        if (name == r) {
          // Raw text runs to its own end tag.
          std::string close = std::string("</") + r;
          size_t e = i;
          for (;;) {
            e = utf8.find("</", e);
            if (e == std::string::npos) break;
            bool match = true;
            // The end tag is matched without regard to case; the bound on e + k ends the match at
            // the end of the text.
            for (size_t k = 0; k < close.size() && match; ++k)
              match = e + k < utf8.size() && tolower(static_cast<unsigned char>(utf8[e + k])) == close[k];
            if (match) break;
            e += 2;
          }
          // Without an end tag the raw text reaches to the end of the input.
          if (e == std::string::npos) e = utf8.size();
          out.append(utf8, i, e - i);
          i = e;
          if (!flat && depth > 0) --depth;
          break;
        }
    }
  }
  return out;
}

}  // namespace

// The input is cut by wide characters before conversion. If gumbo returns nothing, root stays as
// it was. The output is freed after Copy, which reads names and texts from it.
void ParseDocument(std::wstring_view html, HtmlNode* root, HtmlTreeOps& ops) {
  std::string utf8 = BoundNesting(WideToUtf8(html.substr(0, HtmlDocumentLimits::kMaxTextChars)));
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
  if (!out) return;
  Builder b{ops};
  b.Copy(out->document->v.document.children, root, 0);
  gumbo_destroy_output(&kGumboDefaultOptions, out);
}

void ParseFragment(std::wstring_view html, std::wstring_view contextTag, HtmlNode* into, HtmlTreeOps& ops,
                   int depth) {
  std::string utf8 = BoundNesting(WideToUtf8(html.substr(0, HtmlDocumentLimits::kMaxTextChars)));
  GumboOptions options = kGumboDefaultOptions;
  GumboTag context = GumboTagOf(contextTag);
  // Context elements that would swallow the fragment as text, or do not know it, read as BODY.
  if (context == GUMBO_TAG_UNKNOWN || context == GUMBO_TAG_HTML || IsRawTextTag(contextTag) ||
      context == GUMBO_TAG_TEXTAREA || context == GUMBO_TAG_TITLE)
    context = GUMBO_TAG_BODY;
  // The context decides which tags survive: a TD start tag is kept when parsed as content of TR
  // but ignored as content of BODY.
  options.fragment_context = context;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* out = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  if (!out) return;
  // A fragment parse puts its nodes below one HTML element.
  const GumboVector* children = &out->document->v.document.children;
  if (out->root && out->root->type == GUMBO_NODE_ELEMENT) children = &out->root->v.element.children;
  Builder b{ops};
  // The depth passed in is that of the place of insertion, so kMaxDepth bounds the finished tree
  // and not just the fragment.
  b.Copy(*children, into, depth);
  gumbo_destroy_output(&options, out);
}

namespace {

// Text and attribute values need different escapes: angle brackets are replaced only in text,
// double quotes only in attributes. The ampersand and the no-break space are replaced in both, so
// they read back as the same characters.
void EscapeText(std::wstring_view text, std::wstring& out, bool attribute) {
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += attribute ? L"<" : L"&lt;"; break;
      case L'>': out += attribute ? L">" : L"&gt;"; break;
      case L'"': out += attribute ? L"&quot;" : L"\""; break;
      case L'\xA0': out += L"&nbsp;"; break;
      default: out += c;
    }
  }
}

// WriteAttributes copies an unquoted value without escaping it, so a character that EscapeText
// would change in an attribute has to give true here. An empty value needs quotes too, or the next
// thing written would be read as the value. So "100%" goes bare and "a b" is quoted.
bool NeedsQuotes(std::wstring_view value) {
  if (value.empty()) return true;
  for (wchar_t c : value)
    if (c <= L' ' || c == L'"' || c == L'\'' || c == L'=' || c == L'<' || c == L'>' || c == L'`' || c == L'&' ||
        c == 0xA0)
      return true;
  return false;
}

void WriteAttributes(const HtmlNode* n, std::wstring& out) {
  for (const HtmlAttribute& a : n->Attributes()) {
    out += L' ';
    out += a.name;
    out += L'=';
    if (NeedsQuotes(a.value)) {
      out += L'"';
      EscapeText(a.value, out, true);
      out += L'"';
    } else {
      out += a.value;
    }
  }
}

}  // namespace

// Iterative, so that no tree can exhaust the stack.
void SerializeNode(const HtmlNode* node, bool outer, std::wstring& out) {
  struct Frame {
    const HtmlNode* node;
    size_t next;
  };
  std::vector<Frame> stack;
  // Writes what comes before a node's children and tells whether to walk them. Texts, comments and
  // void elements are finished by this call alone.
  auto open = [&](const HtmlNode* n) -> bool {  // true when the node has content to walk
    switch (n->Kind()) {
      case HtmlNodeKind::Text: {
        const HtmlNode* p = n->ParentNode();
        // Script and style text is read back without decoding entities, so escaping it would
        // change the script.
        if (p && p->IsElement() && IsRawTextTag(p->TagName()))
          out += n->Data();
        else
          EscapeText(n->Data(), out, false);
        return false;
      }
      case HtmlNodeKind::Comment:
        out += L"<!--";
        out += n->Data();
        out += L"-->";
        return false;
      case HtmlNodeKind::Document:
        return true;
      case HtmlNodeKind::Element:
        out += L'<';
        out += n->TagName();
        WriteAttributes(n, out);
        out += L'>';
        return !IsVoidTag(n->TagName());
    }
    return false;
  };
  auto close = [&](const HtmlNode* n) {
    if (n->IsElement() && !IsVoidTag(n->TagName())) {
      out += L"</";
      out += n->TagName();
      out += L'>';
    }
  };
  if (outer) {
    // A text, comment or void element has nothing more to write once it is opened.
    if (!open(node)) return;
  }
  stack.push_back({node, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->ChildNodeCount()) {
      const HtmlNode* done = f.node;
      stack.pop_back();
      // An empty stack after the pop means that done is the starting node, whose end tag belongs
      // only to the outer form.
      if (!stack.empty() || outer) close(done);
      continue;
    }
    // next moves on before the push below, which can move the frames and leave f dangling.
    const HtmlNode* child = f.node->ChildNode(f.next++);
    if (open(child)) stack.push_back({child, 0});
  }
}

}  // namespace platform::web
