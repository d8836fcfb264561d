// The document's commands (formatting, paragraphs, lists, insertion, clipboard, undo), their
// states, and the keys of design mode.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "win32/MemoryApi.h"
#include "win32/TextCodec.h"
#include "win32/WinUser.h"
#include "win32/web/WebAddress.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlEditing.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

// Edits an HTML tree in place and reports which edits apply at the selection. Exec and KeyDown are
// the ways in for commands and keys, TypeText for characters. An edit typically takes the
// selection's ends in document order, splits texts or gathers blocks there, changes the tree
// inside an undo unit and selects the result again. Three pieces of state link one call to the
// next: m_pending holds formats waiting for typed text, m_typing lets consecutive typing share an
// undo unit, and g_typedSpaces remembers the last run of typed spaces. The clipboard functions at
// the end build and read the byte-offset header that copy and paste use.
bool AskHtmlAddress(HWND owner, bool picture, std::wstring& address);  // HtmlAddressDialog.cpp

namespace {

using Tags = std::vector<const wchar_t*>;

// The first tag of a toggle list is the one ToggleInline creates and stores in m_pending; the
// others are just recognised. Bold therefore writes B, but it also finds and removes STRONG.
const Tags kBoldTags{L"B", L"STRONG"};
const Tags kItalicTags{L"I", L"EM"};
const Tags kUnderlineTags{L"U"};
const Tags kStrikeTags{L"STRIKE", L"S"};
const Tags kLinkTags{L"A"};
// Serves two purposes: RemoveFormat strips these tags, and the space handling lets a line run
// through them. A is kept in its own list, so removing formatting leaves links in place.
const Tags kFormatTags{L"B",   L"STRONG", L"I",   L"EM",    L"U",  L"S",    L"STRIKE", L"FONT",
                       L"SPAN", L"SUB",   L"SUP", L"BIG", L"SMALL", L"TT", L"CODE", L"NOBR"};

bool TagIn(const HtmlNode* n, const Tags& tags) {
  if (!n->IsElement()) return false;
  for (const wchar_t* t : tags)
    if (n->TagName() == t) return true;
  return false;
}

// The border at which the climbs through inline ancestors end: the body, a cell, the root, or an
// element that is its own block. The cast is needed because BlockOf takes a non-const node.
bool IsStop(const HtmlNode* n) {
  return n->IsElement() && (n->Is(L"BODY") || n->Is(L"TD") || n->Is(L"TH") || n->Is(L"HTML") ||
                            HtmlEditing::BlockOf(const_cast<HtmlNode*>(n)) == n);
}

// The nearest inline ancestor of n (n included) with one of the tags, below its block.
HtmlNode* InlineAncestor(HtmlNode* n, const Tags& tags) {
  // The stop test comes before the tag test, so a stop element is not returned even if its tag is
  // in the list. A null n simply gives null.
  for (HtmlNode* a = n; a && !IsStop(a); a = a->ParentNode())
    if (TagIn(a, tags)) return a;
  return nullptr;
}

// The element whose formatting a point shows: the text's parent, or the element itself.
HtmlNode* FormatNode(HtmlPoint p) {
  if (!p.node) return nullptr;
  // A text node carries no tag or attributes of its own, so its formatting is read from its
  // parent.
  if (p.node->Kind() == HtmlNodeKind::Text) return p.node->ParentNode();
  HtmlNode* before = p.offset > 0 ? p.node->ChildNode(p.offset - 1) : nullptr;
  if (before && before->Kind() == HtmlNodeKind::Text) return p.node;
  return p.node;
}

bool SameAttributes(const HtmlNode* a, const HtmlNode* b) {
  // With equal counts, looking up a's attributes in b is enough, as long as names do not repeat.
  // HasAttribute is asked as well so that an attribute with an empty value does not match one that
  // is absent.
  if (a->Attributes().size() != b->Attributes().size()) return false;
  for (const HtmlAttribute& x : a->Attributes())
    if (b->GetAttribute(x.name) != x.value || !b->HasAttribute(x.name)) return false;
  return true;
}

// Puts text into a new element like model; joins it to an equal element just before it.
HtmlNode* WrapText(HtmlNode* text, const HtmlNode* model) {
  HtmlNode* parent = text->ParentNode();
  HtmlNode* before = text->PreviousSibling();
  // Joining keeps neighbouring texts in one element. When two sibling texts are wrapped in turn,
  // the first gets a new B, and the second finds that B just before it and moves in, giving one B
  // instead of two.
  if (before && before->IsElement() && before->TagName() == model->TagName() && SameAttributes(before, model)) {
    before->AppendChild(text);
    return before;
  }
  HtmlNode* wrap = model->CloneNode(false);
  parent->InsertBefore(wrap, text);
  wrap->AppendChild(text);
  // Drops the reference that came with the clone. The tree holds its own since InsertBefore, which
  // is why wrap can still be returned.
  wrap->Release();
  return wrap;
}

// Takes text out of every inline ancestor with one of the tags: each such ancestor is split
// around the text and the piece holding it unwrapped.
void UnwrapText(HtmlNode* text, const Tags& tags) {
  // One turn removes the nearest matching ancestor, so B inside STRONG takes two turns. For the
  // text b in <B>abc</B>, already split into three texts, the first split gives <B>a</B><B>bc</B>,
  // the second isolates <B>b</B>, and RemoveNode(false) drops that element but keeps its text. The
  // ancestor is looked up again after a split because the text may now sit in a different piece.
  for (int guard = 0; guard < HtmlDocumentLimits::kMaxDepth; ++guard) {
    HtmlNode* a = InlineAncestor(text->ParentNode(), tags);
    if (!a) return;
    HtmlEditing::SplitUpTo(a, {text->ParentNode(), text});
    a = InlineAncestor(text->ParentNode(), tags);
    if (!a) return;
    HtmlEditing::SplitUpTo(a, {text->ParentNode(), text->NextSibling()});
    a = InlineAncestor(text->ParentNode(), tags);
    if (!a) return;
    a->RemoveNode(false);
  }
}

// Passes over a matching tag that lacks the attribute. With a FONT that sets size inside a FONT
// that sets color, asking for color goes past the inner one and finds the outer.
HtmlNode* AncestorWithAttribute(HtmlNode* n, const wchar_t* tag, const wchar_t* attribute) {
  for (HtmlNode* a = n; a && !IsStop(a); a = a->ParentNode())
    if (a->Is(tag) && a->HasAttribute(attribute)) return a;
  return nullptr;
}

std::wstring VariantText(const VARIANT* v) {
  if (!v) return {};
  // The length comes from the BSTR itself, so a zero character inside the text does not cut it
  // short. A null BSTR falls through and reads as empty text, as unsupported types do.
  if (v->vt == VT_BSTR && v->bstrVal) return std::wstring(v->bstrVal, SysStringLen(v->bstrVal));
  if (v->vt == VT_I4) return std::to_wstring(v->lVal);
  return {};
}

void SetVariantText(VARIANT* out, std::wstring_view text) {
  if (!out) return;
  // Frees what the variant held before it is overwritten, so the caller must pass an initialised
  // VARIANT. The new string then belongs to the caller.
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
}

// Turns plain text into markup for pasting. Dropping the carriage return makes a Windows line end
// one break: "a<b\r\nc" becomes "a&lt;b<BR>c".
std::wstring EscapeHtmlText(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'&') out += L"&amp;";
    else if (c == L'<') out += L"&lt;";
    else if (c == L'>') out += L"&gt;";
    else if (c == L'\r') continue;
    else if (c == L'\n') out += L"<BR>";
    else out += c;
  }
  return out;
}

const wchar_t* AlignOf(UINT id) {
  switch (id) {
    case kHtmlCmdJustifyLeft: return L"left";
    case kHtmlCmdJustifyCenter: return L"center";
    case kHtmlCmdJustifyRight: return L"right";
    case kHtmlCmdJustifyFull: return L"justify";
  }
  return L"";
}

const Tags* ToggleTags(UINT id) {
  switch (id) {
    case kHtmlCmdBold: return &kBoldTags;
    case kHtmlCmdItalic: return &kItalicTags;
    case kHtmlCmdUnderline: return &kUnderlineTags;
    case kHtmlCmdStrikeThrough: return &kStrikeTags;
  }
  return nullptr;
}

// Covers the plain and the no-break space, the two forms BalanceSpaces switches between. Tabs and
// line ends are not counted, so a run stops at them.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\xA0'; }

// Elements a line of text runs through; any other element (a paragraph, a break, a picture, a
// cell) ends the line for the purpose of collapsing spaces.
bool IsLineInline(const HtmlNode* n) { return TagIn(n, kFormatTags) || TagIn(n, kLinkTags); }

// The non-empty text node next to a text node in its line, across inline elements only; null at
// the line's end.
HtmlNode* AdjacentLineText(HtmlNode* text, bool forward) {
  HtmlNode* n = text;
  for (;;) {
    HtmlNode* sibling = forward ? n->NextSibling() : n->PreviousSibling();
    while (!sibling) {
      HtmlNode* up = n->ParentNode();
      // Climbing out of a parent that is not inline would leave the line, so the line ends here.
      if (!up || !IsLineInline(up)) return nullptr;
      n = up;
      sibling = forward ? n->NextSibling() : n->PreviousSibling();
    }
    for (;;) {
      if (sibling->Kind() == HtmlNodeKind::Text) {
        if (!sibling->Data().empty()) return sibling;
        break;
      }
      if (sibling->Kind() == HtmlNodeKind::Comment) break;
      if (!IsLineInline(sibling)) return nullptr;
      HtmlNode* child = forward ? sibling->FirstChild() : sibling->LastChild();
      if (!child) break;
      sibling = child;
    }
    n = sibling;
  }
}

// The character beside a place of a text node in its line; 0 at the line's ends.
wchar_t LineCharBefore(HtmlNode* text, const std::wstring& data, size_t at) {
  // The text is passed in separately because callers work on an edited copy that is not yet
  // written back to the node. Neighbouring nodes are still read from the tree.
  if (at > 0) return data[at - 1];
  HtmlNode* previous = AdjacentLineText(text, false);
  return previous ? previous->Data().back() : L'\0';
}

wchar_t LineCharAfter(HtmlNode* text, const std::wstring& data, size_t at) {
  if (at < data.size()) return data[at];
  HtmlNode* next = AdjacentLineText(text, true);
  return next ? next->Data().front() : L'\0';
}

// Writes a run of spaces so that none collapses and the line can still break between words: a
// plain space after a visible character or a no-break space, never at the line's end or before a
// plain space; a no-break space elsewhere.
void BalanceSpaces(std::wstring& data, size_t from, size_t to, wchar_t before, wchar_t after) {
  // Three spaces between a and b become plain, no-break, plain. At the line's end the third stays
  // no-break, since nothing visible follows it, and at the line's start the first is no-break.
  // Characters are replaced one for one, so offsets into the text stay valid.
  wchar_t previous = before;
  for (size_t k = from; k < to; ++k) {
    const bool last = k + 1 == to;
    const bool plain = previous != L'\0' && previous != L' ' && !(last && (after == L'\0' || after == L' '));
    data[k] = plain ? L' ' : L'\xA0';
    previous = data[k];
  }
}

// After a deletion the spaces that meet at the caret are written again: a plain one left at the
// line's end or start, or beside another plain one, would collapse, and a no-break one between
// words would keep the line from breaking there.
void RebalanceSpacesAt(const HtmlPoint& at) {
  // A caret that stands between nodes has no text of its own to rewrite, so it is left alone.
  if (!at.node || at.node->Kind() != HtmlNodeKind::Text) return;
  std::wstring data = at.node->Data();
  // The run is widened to both sides of the caret. Deleting "two" from "one two three" leaves two
  // plain spaces around the caret, and they are rewritten as a plain one followed by a no-break
  // one.
  size_t from = std::min(at.offset, data.size()), to = from;
  while (from > 0 && IsSpace(data[from - 1])) --from;
  while (to < data.size() && IsSpace(data[to])) ++to;
  if (from == to) return;
  const std::wstring was = data;
  BalanceSpaces(data, from, to, LineCharBefore(at.node, data, from), LineCharAfter(at.node, data, to));
  // Writing back just on a difference avoids changing the document when the spaces were already
  // right.
  if (data != was) at.node->SetData(data);
}

// The run of spaces typed last, while it ends the line: its no-break space stood in for a plain
// one that would have collapsed, and turns plain again when a word is typed after it. It is
// trusted only while the document has not changed since.
struct TypedSpaces {
  // Compared by address to see whether the run belongs to the document being typed into; no
  // reference is held on it.
  const HtmlDocument* doc = nullptr;
  HtmlNode* node = nullptr;  // one reference
  size_t from = 0, to = 0;
  unsigned long version = 0;
  void Forget() {
    if (node) node->Release();
    node = nullptr;
    doc = nullptr;
  }
  void Keep(const HtmlDocument* d, HtmlNode* n, size_t f, size_t t, unsigned long v) {
    // The new reference is taken before the old one is dropped, so keeping the same node again
    // cannot release it in between.
    n->AddRef();
    Forget();
    doc = d, node = n, from = f, to = t, version = v;
  }
  ~TypedSpaces() { Forget(); }
};
// One run is remembered for all documents together, so typing in one replaces the run remembered
// for another. That is why doc is compared before the run is used.
TypedSpaces g_typedSpaces;

// Reads leading digits after optional spaces and stops at the first other character: "12px" gives
// 12, and text without digits gives 0. The limit is tested before another digit is added, so the
// value cannot exceed 999999 and cannot overflow.
int WideToInt(std::wstring_view text) {
  int value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == L' ') ++i;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 100000; ++i) value = value * 10 + (text[i] - L'0');
  return value;
}

}  // namespace

// The selection's ends in document order (a caret gives two equal points).
void HtmlDocument::SelectionPoints(HtmlPoint& start, HtmlPoint& end) const {
  // Selecting backwards leaves the focus before the anchor. Just the copies are swapped, so
  // m_anchor and m_focus keep their roles for Shift plus arrow keys. Without a selection the nodes
  // stay null, which callers test through start.node.
  start = m_anchor;
  end = m_focus;
  if (start.node && end.node && ComparePoints(start, end) > 0) std::swap(start, end);
}

void HtmlDocument::SelectPoints(HtmlPoint anchor, HtmlPoint focus) {
  // If either point is not usable, the old selection stays as it is.
  if (!PointUsable(anchor) || !PointUsable(focus)) return;
  // The points may be the selection's own, as when Shift extends from m_anchor. These temporary
  // references keep the nodes alive while ClearSelectionRefs lets go of the old ones.
  anchor.node->AddRef();
  focus.node->AddRef();
  ClearSelectionRefs();
  HoldPoint(m_anchor, anchor);
  HoldPoint(m_focus, focus);
  anchor.node->Release();
  focus.node->Release();
  Notify(false);
}

// A control selection is removed; a text selection is emptied. The caret where it was.
HtmlPoint HtmlDocument::DeleteSelection() {
  if (m_control) {
    // A copy with its own references, because the nodes leave the tree while the list is being
    // walked.
    std::vector<HtmlNode*> items = m_controls;
    HtmlPoint at;
    for (HtmlNode* n : items) n->AddRef();
    // The place of the first control is noted as parent and index before removal. Afterwards the
    // same index names whatever followed the control, and that is where the caret goes.
    if (!items.empty() && items.front()->ParentNode()) at = {items.front()->ParentNode(), items.front()->IndexInParent()};
    if (at.node) at.node->AddRef();
    for (HtmlNode* n : items) {
      n->RemoveNode(true);
      n->Release();
    }
    ClearSelectionRefs();
    HtmlPoint caret = at.node && PointUsable(at) ? HtmlEditing::PointOf({at.node, at.node->ChildNode(at.offset)})
                                                 : HtmlEditing::FirstCaretPoint(Body());
    if (at.node) at.node->Release();
    SelectPoints(caret, caret);
    return caret;
  }
  HtmlPoint start, end;
  SelectionPoints(start, end);
  // Without a selection an empty point is returned, so callers check PointUsable before going on.
  // A plain caret does pass through to DeleteContents, with equal ends.
  if (!start.node) return {};
  HtmlPoint at = HtmlEditing::DeleteContents(start, end);
  SelectPoints(at, at);
  return at;
}

bool HtmlDocument::ToggleInline(const std::vector<const wchar_t*>& tags) {
  HtmlPoint start, end;
  SelectionPoints(start, end);
  if (!start.node) return false;
  if (ComparePoints(start, end) == 0) {
    // A caret: the next typed text takes the format, or leaves it.
    std::wstring tag = tags.front();
    // Pressing the command twice at a caret cancels out. In text that is not bold the first press
    // stores "+B" and the second erases it; inside bold text the entry is "-B". TypeText uses the
    // entries up, and moving the caret with the keys drops them.
    bool inside = InlineAncestor(FormatNode(start), tags) != nullptr;
    auto on = std::find(m_pending.begin(), m_pending.end(), L"+" + tag);
    auto off = std::find(m_pending.begin(), m_pending.end(), L"-" + tag);
    if (on != m_pending.end()) m_pending.erase(on);
    else if (off != m_pending.end()) m_pending.erase(off);
    else m_pending.push_back((inside ? L"-" : L"+") + tag);
    Notify(false);
    return true;
  }
  BeginUndoUnit();
  std::vector<HtmlNode*> texts;
  {
    ChangeScope change(start.node);
    // Splits the texts at the selection's ends, so that whole text nodes can be wrapped or
    // unwrapped from here on.
    texts = HtmlEditing::SplitRangeTexts(start, end);
    // The format is taken off just when every selected text already has it. A mixed selection gets
    // it everywhere first, and a second use of the command then removes it.
    bool all = !texts.empty();
    for (HtmlNode* t : texts)
      if (!InlineAncestor(t->ParentNode(), tags)) all = false;
    // A pattern that WrapText clones; it is not put into the tree itself and is released after the
    // loop.
    HtmlNode* model = CreateElement(tags.front());
    for (HtmlNode* t : texts) {
      if (all)
        UnwrapText(t, tags);
      else if (!InlineAncestor(t->ParentNode(), tags))
        WrapText(t, model);
    }
    model->Release();
  }
  EndUndoUnit();
  // The splits may have moved the old ends to other nodes, so the selection is set again from the
  // start of the first affected text to the end of the last.
  if (!texts.empty()) SelectPoints({texts.front(), 0}, {texts.back(), texts.back()->Data().size()});
  return true;
}

// Font face, colour, size and background go on FONT elements around the selected texts.
bool HtmlDocument::ApplyFont(const wchar_t* attribute, std::wstring_view value, bool styleBackground) {
  HtmlPoint start, end;
  SelectionPoints(start, end);
  if (!start.node || ComparePoints(start, end) == 0 || value.empty()) return false;
  // The value goes into an attribute or a style declaration, so characters that could end either
  // are refused. "red;width:9" fails on its semicolon and nothing is changed.
  for (wchar_t c : value)
    if (c == L'<' || c == L'>' || c == L'"' || c == L';') return false;
  std::vector<HtmlNode*> texts;
  BeginUndoUnit();
  {
    ChangeScope change(start.node);
    texts = HtmlEditing::SplitRangeTexts(start, end);
    HtmlNode* model = CreateElement(L"FONT");
    for (HtmlNode* t : texts) {
      HtmlNode* parent = t->ParentNode();
      // A FONT that holds just this text is reused, so choosing one size after another changes a
      // single element instead of nesting new ones. A FONT shared with other content is left
      // alone, because changing it would restyle that content too.
      HtmlNode* font = parent->Is(L"FONT") && parent->ChildNodeCount() == 1 ? parent : WrapText(t, model);
      if (styleBackground)
        font->SetStyleProperty(L"background-color", value);
      else
        font->SetAttribute(attribute, value);
    }
    model->Release();
  }
  EndUndoUnit();
  if (!texts.empty()) SelectPoints({texts.front(), 0}, {texts.back(), texts.back()->Data().size()});
  return true;
}

bool HtmlDocument::ApplyBlocks(UINT id) {
  HtmlPoint start, end;
  SelectionPoints(start, end);
  if (!start.node) return false;
  // The list and quote changes below remove and move nodes, so the selection's ends are held until
  // they have been tested and, where still usable, selected again.
  start.node->AddRef();
  end.node->AddRef();
  BeginUndoUnit();
  bool done = false;
  {
    ChangeScope change(start.node);
    std::vector<HtmlNode*> blocks = HtmlEditing::RangeBlocks(this, start, end);
    // MakeList takes blocks out of the tree while it still works through this list, so they need
    // references of their own.
    for (HtmlNode* b : blocks) b->AddRef();
    if (id == kHtmlCmdJustifyLeft || id == kHtmlCmdJustifyCenter || id == kHtmlCmdJustifyRight ||
        id == kHtmlCmdJustifyFull) {
      for (HtmlNode* b : blocks) b->SetAttribute(L"align", AlignOf(id));
      done = !blocks.empty();
    } else if (id == kHtmlCmdOrderList || id == kHtmlCmdUnorderList) {
      done = MakeList(blocks, id == kHtmlCmdOrderList ? L"OL" : L"UL");
    } else if (id == kHtmlCmdIndent) {
      if (!blocks.empty()) {
        // One quote is made in front of the first block, and the blocks that share its parent move
        // into it in order. Blocks with another parent, such as one inside a table cell, stay
        // where they are.
        HtmlNode* parent = blocks.front()->ParentNode();
        HtmlNode* quote = CreateElement(L"BLOCKQUOTE");
        parent->InsertBefore(quote, blocks.front());
        for (HtmlNode* b : blocks)
          if (b->ParentNode() == parent) quote->AppendChild(b);
        quote->Release();
        done = true;
      }
    } else if (id == kHtmlCmdOutdent) {
      for (HtmlNode* b : blocks) {
        HtmlNode* quote = nullptr;
        // The search for a quote ends at the body or a cell, so a quote around a whole table is
        // not broken up from inside one of its cells.
        for (HtmlNode* a = b->ParentNode(); a && !a->Is(L"BODY") && !a->Is(L"TD") && !a->Is(L"TH"); a = a->ParentNode())
          if (a->Is(L"BLOCKQUOTE")) {
            quote = a;
            break;
          }
        if (!quote) continue;
        // Two splits leave the block alone in its own piece of the quote, which is then unwrapped.
        // Taking the second of three paragraphs out gives a quote, the free paragraph and another
        // quote. The loop below looks for the quote again because the block may now be in a new
        // piece.
        HtmlEditing::SplitUpTo(quote, {b->ParentNode(), b});
        HtmlEditing::SplitUpTo(quote, {b->ParentNode(), b->NextSibling()});
        for (HtmlNode* a = b->ParentNode(); a; a = a->ParentNode())
          if (a->Is(L"BLOCKQUOTE")) {
            a->RemoveNode(false);
            break;
          }
        done = true;
      }
    }
    for (HtmlNode* b : blocks) b->Release();
  }
  EndUndoUnit();
  if (PointUsable(start) && PointUsable(end)) SelectPoints(start, end);
  start.node->Release();
  end.node->Release();
  return done;
}

// Blocks become the items of a list of that tag; blocks that already are all its items leave it.
bool HtmlDocument::MakeList(const std::vector<HtmlNode*>& blocks, const wchar_t* listTag) {
  if (blocks.empty()) return false;
  // Items leave the list just when every block is an LI directly in a list of the wanted tag.
  // Items of a UL are therefore converted when an ordered list is asked for.
  bool all = true;
  for (HtmlNode* b : blocks)
    if (!b->Is(L"LI") || !b->ParentNode() || !b->ParentNode()->Is(listTag)) all = false;
  if (all) {
    for (HtmlNode* li : blocks) {
      HtmlNode* list = li->ParentNode();
      // The list is split before and after the item, which leaves a list holding that item alone.
      // A paragraph takes over its content, is put in front of that small list, and the list is
      // then removed together with the emptied item.
      HtmlEditing::SplitUpTo(list, {list, li});
      HtmlEditing::SplitUpTo(li->ParentNode(), {li->ParentNode(), li->NextSibling()});
      HtmlNode* alone = li->ParentNode();
      HtmlNode* p = CreateElement(L"P");
      while (li->FirstChild()) p->AppendChild(li->FirstChild());
      alone->ParentNode()->InsertBefore(p, alone);
      p->Release();
      alone->RemoveNode(true);
    }
    return true;
  }
  HtmlNode* first = blocks.front();
  HtmlNode* anchor = first->Is(L"LI") && first->ParentNode() ? first->ParentNode() : first;
  HtmlNode* parent = anchor->ParentNode();
  if (!parent) return false;
  HtmlNode* list = CreateElement(listTag);
  parent->InsertBefore(list, anchor);
  for (HtmlNode* b : blocks) {
    // The children are moved, not copied, so a selection end inside one of them remains usable
    // when ApplyBlocks sets the selection again.
    HtmlNode* li = CreateElement(L"LI");
    while (b->FirstChild()) li->AppendChild(b->FirstChild());
    list->AppendChild(li);
    li->Release();
    // Read before the block is removed, since it has no parent afterwards. An old list that has
    // lost its last child goes too, so no empty list stays behind.
    HtmlNode* oldList = b->Is(L"LI") ? b->ParentNode() : nullptr;
    b->RemoveNode(true);
    if (oldList && oldList != list && oldList->Children().empty()) oldList->RemoveNode(true);
  }
  list->Release();
  return true;
}

bool HtmlDocument::InsertHtmlAtSelection(std::wstring_view html) {
  BeginUndoUnit();
  HtmlPoint at;
  {
    HtmlPoint start, end;
    SelectionPoints(start, end);
    // The node for the scope is chosen before DeleteSelection, which replaces the selection.
    // Deletion and insertion lie in one undo unit, so a single undo brings the replaced content
    // back.
    ChangeScope change(m_control && !m_controls.empty() ? m_controls.front() : start.node);
    HtmlPoint place = DeleteSelection();
    if (PointUsable(place)) at = HtmlEditing::InsertFragment(this, place, html);
  }
  EndUndoUnit();
  if (!PointUsable(at)) return false;
  SelectPoints(at, at);
  return true;
}

bool HtmlDocument::CopyToClipboard() {
  std::wstring html, text;
  // A control selection supplies markup and no text, so the plain-text format then receives an
  // empty string.
  if (m_control) {
    for (HtmlNode* n : m_controls) html += n->OuterHtml();
  } else {
    HtmlPoint start, end;
    SelectionPoints(start, end);
    // A caret has nothing to copy. Leaving here, before the clipboard is opened, keeps its present
    // content.
    if (!start.node || ComparePoints(start, end) == 0) return false;
    html = HtmlEditing::RangeHtml(start, end);
    text = HtmlEditing::RangeText(start, end);
  }
  std::string block = BuildClipboardHtml(WideToUtf8(html));
  std::string gbk = Utf8ToGbk(WideToUtf8(text));
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  auto put = [](UINT format, const std::string& bytes) {
    // One extra byte for the terminating zero, which CF_TEXT requires and which read in
    // PasteFromClipboard looks for.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (!memory) return;
    char* into = static_cast<char*>(GlobalLock(memory));
    memcpy(into, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds the system owns the memory, so it may be freed here just on
    // failure.
    if (!SetClipboardData(format, memory)) GlobalFree(memory);
  };
  put(RegisterClipboardFormat("HTML Format"), block);
  put(CF_TEXT, gbk);
  CloseClipboard();
  return true;
}

bool HtmlDocument::PasteFromClipboard() {
  UINT htmlFormat = RegisterClipboardFormat("HTML Format");
  std::wstring html;
  if (!OpenClipboard(nullptr)) return false;
  auto read = [](UINT format, std::string& out) {
    // This handle stays the clipboard's property: it is locked and unlocked, but not freed.
    HANDLE h = GetClipboardData(format);
    if (!h) return false;
    const char* p = static_cast<const char*>(GlobalLock(h));
    size_t size = GlobalSize(h);
    if (!p) return false;
    // The block can be larger than the data put into it, so the text ends at the first zero byte,
    // or at the block's end if there is none.
    size_t n = 0;
    while (n < size && p[n]) ++n;
    out.assign(p, std::min(n, size_t(HtmlDocumentLimits::kMaxTextChars)));
    GlobalUnlock(h);
    return true;
  };
  std::string bytes;
  // The markup format is preferred. Plain text is read just when that format cannot be read, not
  // when its fragment turns out to be empty.
  if (read(htmlFormat, bytes)) {
    html = Utf8ToWide(PageToUtf8(ClipboardHtmlFragment(bytes), ""));
    // The line ends around the fragment are the format's, not the content's.
    size_t b = html.find_first_not_of(L"\r\n");
    size_t e = html.find_last_not_of(L"\r\n");
    html = b == std::wstring::npos ? std::wstring() : html.substr(b, e - b + 1);
  } else if (read(CF_TEXT, bytes)) {
    html = EscapeHtmlText(Utf8ToWide(GbkToUtf8(bytes)));
  }
  CloseClipboard();
  // Returning before InsertHtmlAtSelection matters, because that call deletes the selection first.
  if (html.empty()) return false;
  return InsertHtmlAtSelection(html);
}

DWORD HtmlDocument::QueryStatus(UINT id) {
  const DWORD on = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
  HtmlPoint start, end;
  SelectionPoints(start, end);
  bool hasText = !m_control && start.node && ComparePoints(start, end) != 0;
  bool hasSelection = hasText || (m_control && !m_controls.empty());
  // The state is judged at one node: the first selected control, or the node at the start of the
  // selection. ToggleInline looks at every selected text, so a selection that begins in bold text
  // can show as bold and still be made bold by the command.
  HtmlNode* at = m_control ? (m_controls.empty() ? nullptr : m_controls.front()) : FormatNode(start);
  // Outside design mode the latch is still reported, but the command is not enabled.
  auto latched = [&](bool yes) { return (m_designMode ? on : OLECMDF_SUPPORTED) | (yes ? OLECMDF_LATCHED : 0); };
  if (const Tags* tags = ToggleTags(id)) {
    std::wstring tag = tags->front();
    bool in = at && InlineAncestor(at, *tags);
    // A pending entry outweighs the tree, so the button already shows what the next typed
    // character will look like.
    if (std::find(m_pending.begin(), m_pending.end(), L"+" + tag) != m_pending.end()) in = true;
    if (std::find(m_pending.begin(), m_pending.end(), L"-" + tag) != m_pending.end()) in = false;
    return latched(in);
  }
  switch (id) {
    case kHtmlCmdJustifyLeft:
    case kHtmlCmdJustifyCenter:
    case kHtmlCmdJustifyRight:
    case kHtmlCmdJustifyFull: {
      HtmlNode* block = at ? HtmlEditing::BlockOf(at) : nullptr;
      std::wstring align = block ? LowerAscii(block->GetAttribute(L"align")) : std::wstring();
      // A block without an align attribute counts as left-aligned.
      return latched(align == AlignOf(id) || (id == kHtmlCmdJustifyLeft && align.empty()));
    }
    case kHtmlCmdOrderList:
    case kHtmlCmdUnorderList: {
      HtmlNode* block = at ? HtmlEditing::BlockOf(at) : nullptr;
      bool in = block && block->Is(L"LI") && block->ParentNode() &&
                block->ParentNode()->Is(id == kHtmlCmdOrderList ? L"OL" : L"UL");
      return latched(in);
    }
    case kHtmlCmdEditMode: return on | (m_designMode ? OLECMDF_LATCHED : 0);
    case kHtmlCmdBrowseMode: return on | (m_designMode ? 0 : OLECMDF_LATCHED);
    case kHtmlCmdSelectAll: return on;
    case kHtmlCmdCopy: return hasSelection ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdCut:
    case kHtmlCmdDelete: return m_designMode && hasSelection ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdPaste: {
      bool any = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(RegisterClipboardFormat("HTML Format"));
      return m_designMode && any ? on : OLECMDF_SUPPORTED;
    }
    case kHtmlCmdUndo: return m_designMode && CanUndo() ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdRedo: return m_designMode && CanRedo() ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdFontName:
    case kHtmlCmdFontSize:
    case kHtmlCmdForeColor:
    case kHtmlCmdBackColor:
    case kHtmlCmdHyperlink:
    case kHtmlCmdRemoveFormat: return m_designMode && start.node ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdUnlink: return m_designMode && at && InlineAncestor(at, kLinkTags) ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdIndent:
    case kHtmlCmdOutdent:
    case kHtmlCmdHorizontalLine:
    case kHtmlCmdImage: return m_designMode ? on : OLECMDF_SUPPORTED;
    case kHtmlCmdKeepSelection:
    case kHtmlCmdAutoUrlDetect: return on;
  }
  return 0;
}

HRESULT HtmlDocument::Exec(UINT id, DWORD option, const VARIANT* in, VARIANT* out) {
  (void)option;  // no command here shows a dialog
  // A command ends the run of typing, so text typed after it does not join the undo unit from
  // before it.
  m_typing = false;
  // Value commands asked without a value give the value at the selection.
  bool query = (!in || in->vt == VT_EMPTY) && out;
  HtmlPoint start, end;
  SelectionPoints(start, end);
  // The node whose formatting a query reports, chosen in the same way as in QueryStatus.
  HtmlNode* at = m_control ? (m_controls.empty() ? nullptr : m_controls.front()) : FormatNode(start);
  // Commands in this first switch do their own check of design mode or need none, so copying,
  // selecting and asking for a value work while browsing. What comes after the switch requires
  // design mode.
  switch (id) {
    case kHtmlCmdFontName:
    case kHtmlCmdForeColor:
    case kHtmlCmdBackColor:
    case kHtmlCmdFontSize:
      if (query) {
        std::wstring value;
        if (id == kHtmlCmdBackColor) {
          // The nearest ancestor with a background wins. The climb goes on past blocks and cells
          // and ends before HTML.
          for (HtmlNode* a = at; a && !value.size() && !a->Is(L"HTML"); a = a->ParentNode())
            value = a->GetStyleProperty(L"background-color");
        } else {
          const wchar_t* attribute = id == kHtmlCmdFontName ? L"face" : id == kHtmlCmdForeColor ? L"color" : L"size";
          if (HtmlNode* font = at ? AncestorWithAttribute(at, L"FONT", attribute) : nullptr)
            value = font->GetAttribute(attribute);
        }
        if (id == kHtmlCmdFontSize) {
          VariantClear(out);
          out->vt = VT_I4;
          // No size found reads as 3, and other values are brought into 1 to 7, so a stored "9" is
          // reported as 7.
          out->lVal = value.empty() ? 3 : std::max(1, std::min(7, WideToInt(value)));
        } else {
          SetVariantText(out, value);
        }
        return S_OK;
      }
      if (!m_designMode) return E_FAIL;
      if (id == kHtmlCmdFontSize) {
        int size = in && in->vt == VT_I4 ? int(in->lVal) : WideToInt(VariantText(in));
        if (size < 1 || size > 7) return E_INVALIDARG;
        return ApplyFont(L"size", std::to_wstring(size), false) ? S_OK : E_FAIL;
      }
      // For the background command the attribute name passed here has no effect, since ApplyFont
      // then writes the style property instead.
      return ApplyFont(id == kHtmlCmdFontName ? L"face" : L"color", VariantText(in), id == kHtmlCmdBackColor)
                 ? S_OK
                 : E_FAIL;
    case kHtmlCmdEditMode:
      SetDesignMode(L"On");
      return S_OK;
    case kHtmlCmdBrowseMode:
      SetDesignMode(L"Off");
      return S_OK;
    case kHtmlCmdKeepSelection:
    case kHtmlCmdAutoUrlDetect:
      return S_OK;
    case kHtmlCmdSelectAll: {
      HtmlNode* body = Body();
      if (!body) return E_FAIL;
      SelectPoints({body, 0}, {body, body->ChildNodeCount()});
      return S_OK;
    }
    case kHtmlCmdCopy:
      return CopyToClipboard() ? S_OK : E_FAIL;
  }
  if (!m_designMode) return E_FAIL;
  if (const Tags* tags = ToggleTags(id)) return ToggleInline(*tags) ? S_OK : E_FAIL;
  switch (id) {
    case kHtmlCmdJustifyLeft:
    case kHtmlCmdJustifyCenter:
    case kHtmlCmdJustifyRight:
    case kHtmlCmdJustifyFull:
    case kHtmlCmdOrderList:
    case kHtmlCmdUnorderList:
    case kHtmlCmdIndent:
    case kHtmlCmdOutdent:
      return ApplyBlocks(id) ? S_OK : E_FAIL;
    case kHtmlCmdHorizontalLine:
      return InsertHtmlAtSelection(L"<HR>") ? S_OK : E_FAIL;
    case kHtmlCmdImage:
    case kHtmlCmdHyperlink: {
      std::wstring value = VariantText(in);
      bool image = id == kHtmlCmdImage;
      if (value.empty() && option != OLECMDEXECOPT_DONTPROMPTUSER) {
        // Without an address the user is asked for one; a link proposes the one it has.
        HtmlNode* link = at ? InlineAncestor(at, kLinkTags) : nullptr;
        value = link && !image ? link->GetAttribute(L"href") : std::wstring(image ? L"" : L"http://");
        // Value goes in as the proposed address and comes back as the answer. When the call
        // returns false the command ends as a success with the document unchanged.
        if (!AskHtmlAddress(GetActiveWindow(), image, value)) return S_OK;
      }
      if (value.empty()) return E_FAIL;
      HtmlNode* model = CreateElement(image ? L"IMG" : L"A");
      model->SetAttribute(image ? L"src" : L"href", value);
      HRESULT hr = S_OK;
      // Three cases follow. An image, or a link at a caret, is inserted as markup in place of the
      // selection. A link over selected text wraps that text. A link over selected controls fails.
      if (image || (!m_control && ComparePoints(start, end) == 0)) {
        // A link made at a caret has no text to wrap, so it shows its own address.
        if (!image) model->SetInnerText(value);
        hr = InsertHtmlAtSelection(model->OuterHtml()) ? S_OK : E_FAIL;
      } else if (!m_control) {
        BeginUndoUnit();
        std::vector<HtmlNode*> texts;
        {
          ChangeScope change(start.node);
          texts = HtmlEditing::SplitRangeTexts(start, end);
          for (HtmlNode* t : texts) {
            // Old links are taken off first, since links must not be nested and the new address
            // should replace the old one.
            UnwrapText(t, kLinkTags);
            WrapText(t, model);
          }
        }
        EndUndoUnit();
        if (!texts.empty()) SelectPoints({texts.front(), 0}, {texts.back(), texts.back()->Data().size()});
      } else {
        hr = E_FAIL;
      }
      model->Release();
      return hr;
    }
    case kHtmlCmdUnlink:
    case kHtmlCmdRemoveFormat: {
      const Tags& tags = id == kHtmlCmdUnlink ? kLinkTags : kFormatTags;
      if (!start.node || m_control) return E_FAIL;
      // With a caret there is no range to split, so the nearest matching element is unwrapped over
      // its whole length: a caret anywhere in a link removes that link.
      if (ComparePoints(start, end) == 0) {
        HtmlNode* a = at ? InlineAncestor(at, tags) : nullptr;
        if (!a) return id == kHtmlCmdRemoveFormat ? S_OK : E_FAIL;
        a->RemoveNode(false);
        return S_OK;
      }
      BeginUndoUnit();
      std::vector<HtmlNode*> texts;
      {
        ChangeScope change(start.node);
        texts = HtmlEditing::SplitRangeTexts(start, end);
        for (HtmlNode* t : texts) UnwrapText(t, tags);
      }
      EndUndoUnit();
      if (!texts.empty()) SelectPoints({texts.front(), 0}, {texts.back(), texts.back()->Data().size()});
      return S_OK;
    }
    case kHtmlCmdDelete:
      // With nothing selected this acts as the Delete key, whose virtual key code is 0x2E.
      if (SelectionType() == HtmlSelectionType::None) return KeyDown(0x2E, false, false) ? S_OK : E_FAIL;
      DeleteSelection();
      return S_OK;
    case kHtmlCmdCut:
      // The content is deleted just after the copy has succeeded, so a busy clipboard does not
      // lose it.
      if (SelectionType() == HtmlSelectionType::None || !CopyToClipboard()) return E_FAIL;
      DeleteSelection();
      return S_OK;
    case kHtmlCmdPaste:
      return PasteFromClipboard() ? S_OK : E_FAIL;
    case kHtmlCmdUndo:
      return Undo() ? S_OK : E_FAIL;
    case kHtmlCmdRedo:
      return Redo() ? S_OK : E_FAIL;
  }
  return E_NOTIMPL;
}

// Keys and typing.

namespace {

struct CaretStop {
  HtmlPoint point;
  HtmlNode* line;  // the block or flow root the stop belongs to
};

HtmlNode* LineOf(HtmlNode* n) {
  for (HtmlNode* a = n; a; a = a->ParentNode())
    if (IsStop(a)) return a;
  return nullptr;
}

// Every place the caret can stand in the body, in order; the end of one text and the start of
// the next in the same line are one place.
std::vector<CaretStop> CaretStops(HtmlNode* body) {
  // Lists the nodes in document order with a stack of its own instead of recursion. Children are
  // pushed last to first so that the first one is popped next.
  std::vector<CaretStop> stops;
  std::vector<HtmlNode*> stack{body};
  std::vector<HtmlNode*> order;
  while (!stack.empty()) {
    HtmlNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (size_t i = n->ChildNodeCount(); i > 0; --i) stack.push_back(n->ChildNode(i - 1));
  }
  for (HtmlNode* n : order) {
    if (n->Kind() == HtmlNodeKind::Text) {
      const HtmlNode* p = n->ParentNode();
      if (p && p->IsElement() && IsRawTextTag(p->TagName())) continue;
      bool blank = true;
      for (wchar_t c : n->Data())
        if (c != L' ' && c != L'\r' && c != L'\n' && c != L'\t') blank = false;
      HtmlNode* line = LineOf(n);
      // White space directly in the body or a cell usually comes from the layout of the source, so
      // it gives no place for the caret. Inside a paragraph it does count, unless the text is
      // empty.
      if (blank && line && (line->Is(L"BODY") || line->Is(L"TD") || line->Is(L"TH") || n->Data().empty())) continue;
      // With "ab" followed by "cd" in one line, "ab" gives offsets 0, 1 and 2, and "cd" starts at
      // 1, because the end of "ab" already stands for its start. Without this an arrow key would
      // seem to do nothing there.
      size_t from = !stops.empty() && stops.back().line == line ? 1 : 0;
      for (size_t k = from; k <= n->Data().size(); ++k) stops.push_back({{n, k}, line});
    } else if (n->IsElement() && (n->Is(L"IMG") || n->Is(L"BR") || n->Is(L"HR"))) {
      HtmlNode* line = LineOf(n->ParentNode());
      // The place before a picture or break is added just when the line has no stop yet; otherwise
      // the previous stop already is that place.
      if (stops.empty() || stops.back().line != line) stops.push_back({{n->ParentNode(), n->IndexInParent()}, line});
      stops.push_back({{n->ParentNode(), n->IndexInParent() + 1}, line});
    } else if (n->IsElement() && IsStop(n) && !n->Is(L"BODY") && n->ChildNodeCount() == 0) {
      stops.push_back({{n, 0}, n});
    }
  }
  // The list is therefore not empty when returned, which KeyDown relies on when it uses front()
  // and indexes the result.
  if (stops.empty()) stops.push_back({HtmlEditing::FirstCaretPoint(body), body});
  return stops;
}

// The stop at the point, or the last one before it.
size_t StopIndex(const std::vector<CaretStop>& stops, HtmlPoint p) {
  // A point before the first stop also gives 0, so a caller that needs an exact match must compare
  // the stop with the point itself.
  size_t best = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    int c = ComparePoints(stops[i].point, p);
    if (c == 0) return i;
    if (c < 0) best = i;
  }
  return best;
}

}  // namespace

bool HtmlDocument::KeyDown(UINT vk, bool shift, bool ctrl) {
  if (!m_designMode) return false;
  HtmlNode* body = Body();
  if (!body) return false;
  // Ctrl with a key not listed here falls through, so Ctrl+Left moves like Left. A false result
  // from KeyDown means the key was not used.
  if (ctrl) {
    switch (vk) {
      case 'A': return SUCCEEDED(Exec(kHtmlCmdSelectAll, 0, nullptr, nullptr));
      case 'B': return SUCCEEDED(Exec(kHtmlCmdBold, 0, nullptr, nullptr));
      case 'I': return SUCCEEDED(Exec(kHtmlCmdItalic, 0, nullptr, nullptr));
      case 'U': return SUCCEEDED(Exec(kHtmlCmdUnderline, 0, nullptr, nullptr));
      case 'Z': return Undo();
      case 'Y': return Redo();
      case 'C': return SUCCEEDED(Exec(kHtmlCmdCopy, 0, nullptr, nullptr));
      case 'X': return SUCCEEDED(Exec(kHtmlCmdCut, 0, nullptr, nullptr));
      case 'V': return SUCCEEDED(Exec(kHtmlCmdPaste, 0, nullptr, nullptr));
    }
  }
  const UINT kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kHome = 0x24, kEnd = 0x23, kBack = 0x08,
             kDelete = 0x2E, kReturn = 0x0D;
  if (vk == kLeft || vk == kRight || vk == kUp || vk == kDown || vk == kHome || vk == kEnd) {
    std::vector<CaretStop> stops = CaretStops(body);
    HtmlPoint focus = m_focus;
    if (m_control && !m_controls.empty()) {
      HtmlNode* c = m_controls.front();
      // The caret leaves a selected control in front of it for Left and behind it for the other
      // keys.
      focus = {c->ParentNode(), c->IndexInParent() + (vk == kLeft ? 0 : 1)};
    }
    if (!PointUsable(focus)) focus = stops.front().point;
    size_t i = StopIndex(stops, focus);
    HtmlPoint start, end;
    SelectionPoints(start, end);
    bool collapsed = m_control || !start.node || ComparePoints(start, end) == 0;
    size_t j = i;
    if (vk == kLeft) {
      // Without Shift, Left first collapses a selection to its start, and Right likewise to its
      // end. From a caret between two stops, i is already the stop to the left, so Left goes there
      // and not one further.
      if (!shift && !collapsed) j = StopIndex(stops, start);
      else if (ComparePoints(stops[i].point, focus) == 0 && i > 0) j = i - 1;
    } else if (vk == kRight) {
      if (!shift && !collapsed) j = StopIndex(stops, end);
      else if (i + 1 < stops.size()) j = ComparePoints(stops[i].point, focus) < 0 ? i + 1 : i + 1;
    } else if (vk == kHome || vk == kEnd) {
      HtmlNode* line = stops[i].line;
      if (vk == kHome)
        while (j > 0 && stops[j - 1].line == line) --j;
      else
        while (j + 1 < stops.size() && stops[j + 1].line == line) ++j;
    } else {
      // Without layout at hand, a line up or down is the previous or next block's start.
      HtmlNode* line = stops[i].line;
      if (vk == kUp) {
        while (j > 0 && stops[j].line == line) --j;
        // The first loop ends on the last stop of the line above, and the second goes back to that
        // line's start. In the first line both end at the first stop.
        HtmlNode* prev = stops[j].line;
        while (j > 0 && stops[j - 1].line == prev) --j;
      } else {
        while (j + 1 < stops.size() && stops[j].line == line) ++j;
      }
    }
    m_typing = false;
    // A format chosen for the next text belongs to the place where it was chosen, so moving the
    // caret drops it.
    m_pending.clear();
    if (shift && !m_control)
      SelectPoints(m_anchor, stops[j].point);
    else
      SelectPoints(stops[j].point, stops[j].point);
    return true;
  }
  if (vk == kBack || vk == kDelete) {
    if (SelectionType() != HtmlSelectionType::None) {
      // Deleting and rewriting the spaces share one undo unit, so one undo reverses both. The
      // rewriting keeps the text's length, so the caret set by DeleteSelection stays right.
      BeginUndoUnit();
      HtmlPoint at = DeleteSelection();
      RebalanceSpacesAt(at);
      EndUndoUnit();
      m_typing = false;
      return true;
    }
    HtmlPoint focus = m_focus;
    if (!PointUsable(focus)) return false;
    std::vector<CaretStop> stops = CaretStops(body);
    size_t i = StopIndex(stops, focus);
    // Backspace and Delete work from one stop to its neighbour. A caret that is not exactly on a
    // stop is refused, since the distance to the neighbour would be wrong.
    bool exact = ComparePoints(stops[i].point, focus) == 0;
    HtmlPoint from = focus, to = focus;
    if (vk == kBack) {
      if (!exact || i == 0) return false;
      from = stops[i - 1].point;
      // When the neighbouring stop lies in another line there is no character between the two, so
      // the lines are joined instead.
      if (stops[i - 1].line != stops[i].line && !JoinLines(stops[i - 1].line, stops[i].line)) return false;
    } else {
      if (!exact || i + 1 >= stops.size()) return false;
      to = stops[i + 1].point;
      if (stops[i + 1].line != stops[i].line && !JoinLines(stops[i].line, stops[i + 1].line)) return false;
    }
    // JoinLines has already done the work and set the caret, so no deletion follows.
    if (stops[vk == kBack ? i - 1 : i].line != stops[vk == kBack ? i : i + 1].line) return true;
    m_typing = false;
    BeginUndoUnit();
    HtmlPoint at = HtmlEditing::DeleteContents(from, to);
    RebalanceSpacesAt(at);
    EndUndoUnit();
    SelectPoints(at, at);
    return true;
  }
  if (vk == 0x09 && !ctrl) {
    // Tab moves between the cells of a table, Shift+Tab back; outside a table it is no key here.
    HtmlNode* cell = m_focus.node;
    while (cell && !cell->Is(L"TD") && !cell->Is(L"TH")) cell = cell->ParentNode();
    if (!cell || m_control) return false;
    HtmlNode* table = cell->ParentNode();
    while (table && !table->Is(L"TABLE")) table = table->ParentNode();
    if (!table) return false;
    std::vector<HtmlNode*> cells;
    // Cells are gathered row by row, which gives the order in which Tab visits them.
    for (HtmlNode* row : table->TableRows())
      for (HtmlNode* c : row->RowCells()) cells.push_back(c);
    auto at = std::find(cells.begin(), cells.end(), cell);
    if (at == cells.end()) return false;
    // At the first or last cell the key is reported as used, but the caret stays where it is.
    if (shift ? at == cells.begin() : at + 1 == cells.end()) return true;
    HtmlNode* next = shift ? *(at - 1) : *(at + 1);
    m_typing = false;
    m_pending.clear();
    HtmlPoint p = HtmlEditing::FirstCaretPoint(next);
    SelectPoints(p, p);
    return true;
  }
  if (vk == kReturn) {
    m_typing = false;
    return shift ? InsertHtmlAtSelection(L"<BR>") : SplitLine();
  }
  return false;
}

// The second line's content goes to the end of the first; false when they are not two
// paragraphs side by side in the same container.
bool HtmlDocument::JoinLines(HtmlNode* first, HtmlNode* second) {
  // Lines that lie inside one another, such as a cell and a paragraph in it, cannot be joined:
  // moving the content would put a node into itself or empty the outer one.
  if (!first || !second || first == second || first->Contains(second) || second->Contains(first)) return false;
  if (!HtmlEditing::BlockOf(first) || !HtmlEditing::BlockOf(second)) return false;
  // The number of children before the move, which afterwards is the index of the first child that
  // was moved over.
  size_t caret = first->ChildNodeCount();
  BeginUndoUnit();
  {
    ChangeScope change(first);
    HtmlNode* lastBefore = first->LastChild();
    while (second->FirstChild()) first->AppendChild(second->FirstChild());
    HtmlNode* gone = second;
    // Wrappers that held nothing but the second line are removed with it, up to the nearest stop
    // element, which stays.
    while (gone->ParentNode() && gone->ParentNode()->ChildNodeCount() == 1 && !IsStop(gone->ParentNode()))
      gone = gone->ParentNode();
    gone->RemoveNode(true);
    // The caret goes to the seam: the end of the text that was last in the first line, or else the
    // place before the first moved child.
    HtmlPoint at = lastBefore && lastBefore->Kind() == HtmlNodeKind::Text
                       ? HtmlPoint{lastBefore, lastBefore->Data().size()}
                       : HtmlEditing::PointOf({first, first->ChildNode(caret)});
    SelectPoints(at, at);
  }
  EndUndoUnit();
  return true;
}

// Enter: the paragraph splits at the caret; an empty list item leaves its list.
bool HtmlDocument::SplitLine() {
  HtmlPoint start, end;
  SelectionPoints(start, end);
  if (!start.node) return false;
  BeginUndoUnit();
  HtmlPoint caret;
  {
    ChangeScope change(start.node);
    HtmlPoint at = DeleteSelection();
    if (!PointUsable(at)) {
      EndUndoUnit();
      return false;
    }
    at.node->AddRef();
    // Asks for the block around a single point. The block may be newly made around loose text,
    // which is why the caret is tested against it again below.
    std::vector<HtmlNode*> blocks = HtmlEditing::RangeBlocks(this, at, at);
    HtmlNode* block = blocks.empty() ? nullptr : blocks.front();
    if (!block || !block->ParentNode()) {
      at.node->Release();
      EndUndoUnit();
      return false;
    }
    // An item that holds a picture but no text does not count as empty, so Enter splits it like
    // any other.
    if (block->Is(L"LI") && block->InnerText().empty() && block->ElementsByTag(L"IMG").empty()) {
      at.node->Release();
      // Out of the list as a paragraph of its own.
      HtmlNode* list = block->ParentNode();
      // As in MakeList, the item is isolated in a list of its own, and that list is replaced by a
      // paragraph. Items before and after it keep their lists.
      HtmlEditing::SplitUpTo(list, {list, block});
      HtmlEditing::SplitUpTo(block->ParentNode(), {block->ParentNode(), block->NextSibling()});
      HtmlNode* alone = block->ParentNode();
      HtmlNode* p = CreateElement(L"P");
      alone->ParentNode()->InsertBefore(p, alone);
      alone->RemoveNode(true);
      caret = {p, 0};
      p->Release();
    } else {
      // A caret that stood beside loose text now wrapped in a paragraph splits at the end of it.
      HtmlPoint inside = PointUsable(at) && block->Contains(at.node) ? at : HtmlPoint{block, block->ChildNodeCount()};
      HtmlEditing::Boundary b = HtmlEditing::SplitText(inside);
      at.node->Release();
      // Noted before the split. If the boundary's next node is still this one, nothing was cut off
      // behind the caret and the caret was at the block's end.
      HtmlNode* oldNext = block->NextSibling();
      HtmlEditing::Boundary split = HtmlEditing::SplitUpTo(block, b);
      HtmlNode* parent = split.container;
      if (split.next == block) {
        // At the start: an empty paragraph goes before.
        HtmlNode* empty = block->CloneNode(false);
        // The empty copy goes in front and the block keeps its content, so the caret moves down
        // together with the text. A copy without children keeps the block's tag and attributes,
        // such as its alignment.
        parent->InsertBefore(empty, block);
        empty->Release();
        caret = HtmlEditing::FirstCaretPoint(block);
      } else if (split.next == oldNext) {
        // At the end: a new empty one follows; a heading is followed by a paragraph.
        bool heading = block->TagName().size() == 2 && block->TagName()[0] == L'H' && block->TagName()[1] >= L'1' &&
                       block->TagName()[1] <= L'6';
        HtmlNode* fresh = heading ? CreateElement(L"P") : block->CloneNode(false);
        parent->InsertBefore(fresh, split.next);
        caret = {fresh, 0};
        fresh->Release();
      } else {
        // The caret was in the middle: from "ab|cd" the split leaves "ab" in the first block, and
        // the caret goes to the start of "cd" in the second.
        caret = HtmlEditing::FirstCaretPoint(split.next);
      }
    }
  }
  EndUndoUnit();
  if (PointUsable(caret)) SelectPoints(caret, caret);
  return true;
}

bool HtmlDocument::TypeText(std::wstring_view typed) {
  if (!m_designMode) return false;
  // Control characters, Tab and Enter among them, are dropped. If nothing else was typed, the call
  // changes nothing and returns false.
  std::wstring text;
  for (wchar_t c : typed)
    if (c >= L' ' && c != 0x7F) text += c;
  if (text.empty()) return false;
  bool joining = m_typing && !m_undo.empty();
  // Continued typing is added to the last undo unit. The depth is raised by hand instead of
  // through BeginUndoUnit, so no new unit is started; the EndUndoUnit below balances either way.
  if (joining) {
    ++m_unitDepth;
    m_unitRecorded = true;
  } else {
    BeginUndoUnit();
  }
  HtmlPoint caret;
  struct {
    HtmlNode* node = nullptr;
    size_t from = 0, to = 0;
  } typedRun;
  {
    HtmlPoint start, end;
    SelectionPoints(start, end);
    ChangeScope change(m_control && !m_controls.empty() ? m_controls.front() : start.node);
    HtmlPoint at = SelectionType() == HtmlSelectionType::None ? start : DeleteSelection();
    if (PointUsable(at)) {
      if (at.node->Is(L"BODY") || at.node->Is(L"TD") || at.node->Is(L"TH")) {
        // Typing straight into the body or a cell starts a paragraph there.
        std::vector<HtmlNode*> blocks = HtmlEditing::RangeBlocks(this, at, at);
        if (!blocks.empty() && blocks.front()->ChildNodeCount() == 0) at = {blocks.front(), 0};
      }
      HtmlNode* textNode = nullptr;
      size_t offset = 0;
      // With formats pending, the typed text needs a node of its own; otherwise the format would
      // spread over the text around it.
      if (at.node->Kind() == HtmlNodeKind::Text && m_pending.empty()) {
        textNode = at.node;
        offset = at.offset;
      } else {
        HtmlEditing::Boundary b = HtmlEditing::SplitText(at);
        HtmlNode* before = b.next ? b.next->PreviousSibling() : b.container->LastChild();
        // A caret just behind a text continues that text instead of adding another node beside it.
        if (m_pending.empty() && before && before->Kind() == HtmlNodeKind::Text) {
          textNode = before;
          offset = before->Data().size();
        } else {
          textNode = CreateTextNode(L"");
          b.container->InsertBefore(textNode, b.next);
          textNode->Release();
          HtmlNode* model = nullptr;
          for (const std::wstring& p : m_pending) {
            std::wstring tag = p.substr(1);
            Tags tags{tag.c_str()};
            if (p[0] == L'+') {
              model = CreateElement(tag);
              WrapText(textNode, model);
              model->Release();
            } else {
              // The full lists are used here, so "-B" also takes the text out of a STRONG element.
              UnwrapText(textNode, tag == L"B" ? kBoldTags : tag == L"I" ? kItalicTags : tag == L"U" ? kUnderlineTags
                                                                                                  : kStrikeTags);
            }
          }
          m_pending.clear();
        }
      }
      std::wstring data = textNode->Data();
      data.insert(offset, text);
      const size_t typedEnd = offset + text.size();
      // Typed spaces are plain between words, so the line can break there; only a space that
      // would collapse (at the line's start or end, after another space) is a no-break space.
      for (size_t i = offset; i < typedEnd;) {
        if (!IsSpace(data[i])) {
          ++i;
          continue;
        }
        size_t from = i, to = i;
        while (from > 0 && IsSpace(data[from - 1])) --from;
        while (to < data.size() && IsSpace(data[to])) ++to;
        // A space typed after "one" at the line's end becomes a no-break space, as nothing follows
        // it yet. When "t" is typed next, the code below makes it plain and gives "one t".
        BalanceSpaces(data, from, to, LineCharBefore(textNode, data, from), LineCharAfter(textNode, data, to));
        i = to;
      }
      textNode->SetData(data);
      TypedSpaces& typed = g_typedSpaces;
      if (!IsSpace(text.front()) && typed.doc == this && typed.version == m_version &&
          typed.node->OwnerDocument() == this && typed.node->InDocument()) {
        // A word typed right after the run of spaces typed last: the run no longer ends the line.
        std::wstring run = typed.node->Data();
        // The typed word must follow the run directly: either at the run's end in the same node,
        // or at the start of the next text in the line when the run ends its own node.
        const bool adjacent = typed.node == textNode ? typed.to == offset
                                                     : typed.to == run.size() && offset == 0 &&
                                                           AdjacentLineText(typed.node, true) == textNode;
        bool spaces = typed.to <= run.size() && typed.from < typed.to;
        for (size_t k = typed.from; spaces && k < typed.to; ++k) spaces = IsSpace(run[k]);
        if (adjacent && spaces) {
          // The first typed character is passed as what follows, so the run is written as spaces
          // between words and no longer as the line's end.
          BalanceSpaces(run, typed.from, typed.to, LineCharBefore(typed.node, run, typed.from), text.front());
          typed.node->SetData(run);
          // Keeps the local copy the same as the node, since it is read again below.
          if (typed.node == textNode) data = run;
        }
      }
      // The remembered run is dropped whether or not it matched. A new one is kept further down if
      // this text ends in a space.
      typed.Forget();
      if (IsSpace(data[typedEnd - 1])) {
        size_t from = typedEnd - 1;
        while (from > 0 && IsSpace(data[from - 1])) --from;
        typedRun = {textNode, from, typedEnd};
      }
      caret = {textNode, typedEnd};
    }
  }
  EndUndoUnit();
  // Recorded after the undo unit has ended, with the version as it stands once this typing is
  // finished. If m_version differs at the next call, the run is not used.
  if (typedRun.node) g_typedSpaces.Keep(this, typedRun.node, typedRun.from, typedRun.to, m_version);
  m_typing = true;
  if (!PointUsable(caret)) return false;
  caret.node->AddRef();
  ClearSelectionRefs();
  HoldPoint(m_anchor, caret);
  HoldPoint(m_focus, caret);
  caret.node->Release();
  Notify(false);
  return true;
}

// "HTML Format": a header of four offsets, each eight digits, then the fragment between its
// two marker comments. StartFragment is the first byte after the start marker.
std::string BuildClipboardHtml(std::string_view fragment) {
  // Offsets count bytes. The header takes 97 bytes, so StartHTML is 00000097, and the start marker
  // ends at 132, which is StartFragment. For the fragment "<B>x</B>" the end marker begins at 144.
  // The line ends next to the markers thus lie inside the fragment, and PasteFromClipboard trims
  // them.
  std::string text =
      "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\nStartFragment:00000000\r\n"
      "EndFragment:00000000\r\n<html><body>\r\n<!--StartFragment -->\r\n";
  text += fragment;
  text += "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
  auto fill = [&](const char* key, size_t value) {
    // The first occurrence is the header's, since the fragment comes later. The zeros reserve
    // exactly eight places, so filling in one number does not shift the offsets of the others.
    size_t at = text.find(key) + strlen(key);
    char digits[16];
    snprintf(digits, sizeof digits, "%08u", unsigned(value));
    text.replace(at, 8, digits, 8);
  };
  const char* kStartMarker = "<!--StartFragment -->";
  fill("StartHTML:", text.find("<html>"));
  fill("EndHTML:", text.size());
  fill("StartFragment:", text.find(kStartMarker) + strlen(kStartMarker));
  // Searched from the end, because the fragment might contain the same comment; the last one is
  // the marker added above.
  fill("EndFragment:", text.rfind("<!--EndFragment-->"));
  return text;
}

namespace {

// The number after "key:" in the header, or -1.
long ClipboardHeaderNumber(std::string_view block, std::string_view key) {
  // The header ends at the first "<", so a key that appears in the content is not taken for a
  // header line.
  size_t head = block.find("<");
  std::string_view header = block.substr(0, head == std::string_view::npos ? block.size() : head);
  size_t at = header.find(key);
  if (at == std::string_view::npos) return -1;
  at += key.size();
  long value = 0;
  int digits = 0;
  while (at < header.size() && header[at] >= '0' && header[at] <= '9' && digits < 10) {
    value = value * 10 + (header[at++] - '0');
    ++digits;
  }
  // Without digits the result is -1. A header value written as "-1" gives the same, because the
  // minus sign is not a digit.
  return digits ? value : -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // The casts matter because tolower is undefined for negative values, which bytes of 0x80 and
  // above would be where char is signed.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (tolower(static_cast<unsigned char>(text[i])) != tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

}  // namespace

// Writers differ on StartFragment: the first byte of the fragment, or the start of the marker
// comment before it; both read the same here, and so do both ends of EndFragment.
std::string ClipboardHtmlFragment(std::string_view block) {
  long start = ClipboardHeaderNumber(block, "StartFragment:");
  long end = ClipboardHeaderNumber(block, "EndFragment:");
  std::string_view fragment;
  // The offsets are used just when they are in order and lie within the block. Otherwise the
  // marker comments are searched for, and without both of them in the right order the result is
  // empty.
  if (start >= 0 && end >= start && size_t(end) <= block.size()) {
    fragment = block.substr(size_t(start), size_t(end - start));
  } else {
    size_t s = block.find("<!--StartFragment");
    size_t e = block.find("<!--EndFragment");
    if (s == std::string_view::npos || e == std::string_view::npos || e < s) return {};
    fragment = block.substr(s, e - s);
  }
  size_t lead = 0;
  while (lead < fragment.size() && (fragment[lead] == ' ' || fragment[lead] == '\r' || fragment[lead] == '\n')) ++lead;
  // If the offset pointed at the marker comment, the fragment begins after its "-->". White space
  // before the marker is skipped for this test, but stays in the fragment when no marker follows.
  if (StartsWithNoCase(fragment.substr(lead), "<!--StartFragment")) {
    size_t close = fragment.find("-->", lead);
    fragment = close == std::string_view::npos ? std::string_view() : fragment.substr(close + 3);
  }
  // If EndFragment pointed behind the end marker, the marker is still in the fragment and is cut
  // off here with whatever follows it.
  size_t endMarker = fragment.rfind("<!--EndFragment");
  if (endMarker != std::string_view::npos) fragment = fragment.substr(0, endMarker);
  return std::string(fragment);
}

}  // namespace platform::web
