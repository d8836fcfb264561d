// Editing the document: deleting and inserting content, the formatting and paragraph commands,
// undo snapshots and the keys of design mode.
#include <algorithm>
#include <functional>

#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlEditing.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

namespace {

// Null is accepted and gives false. Lists, tables and cells are left out, so BlockOf never returns
// one of them as the paragraph to split or join.
bool IsParagraphLike(const HtmlNode* n) {
  static const wchar_t* const kTags[] = {L"P",  L"DIV", L"H1", L"H2",  L"H3",         L"H4",      L"H5",
                                         L"H6", L"LI",  L"PRE", L"DD", L"DT", L"ADDRESS", L"CENTER"};
  if (!n || !n->IsElement()) return false;
  for (const wchar_t* t : kTags)
    if (n->TagName() == t) return true;
  return false;
}

// Containers in which a caret may stand between blocks: the body and table cells.
bool IsFlowRoot(const HtmlNode* n) {
  // BLOCKQUOTE counts as well, so loose text in a quote gets its paragraph inside the quote and
  // BlockOf does not climb past it.
  return n && n->IsElement() && (n->Is(L"BODY") || n->Is(L"TD") || n->Is(L"TH") || n->Is(L"BLOCKQUOTE"));
}

// These elements have no children to look into, so HasContent counts them as content by their tag
// alone.
bool IsAtomic(const HtmlNode* n) {
  return n && n->IsElement() && (n->Is(L"IMG") || n->Is(L"BR") || n->Is(L"HR") || n->Is(L"INPUT"));
}

// An empty string is blank too. A no-break space is not, so a paragraph holding just that still
// counts as having text.
bool IsBlank(std::wstring_view s) {
  for (wchar_t c : s)
    if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') return false;
  return true;
}

// Whitespace between blocks is not a place for the caret.
bool IsIgnorableText(const HtmlNode* t) {
  // Other node kinds also answer true, so callers that want texts test the kind first.
  if (t->Kind() != HtmlNodeKind::Text) return true;
  const HtmlNode* p = t->ParentNode();
  if (p && p->IsElement() && IsRawTextTag(p->TagName())) return true;
  if (!IsBlank(t->Data())) return false;
  // Blank text directly in these containers is layout of the source. Inside a paragraph or an
  // inline element the same blank is a real space between words and remains a caret place.
  return !p || p->Is(L"BODY") || p->Is(L"TABLE") || p->Is(L"TBODY") || p->Is(L"TR") || p->Is(L"UL") ||
         p->Is(L"OL") || p->Is(L"HTML") || p->Is(L"THEAD") || p->Is(L"TFOOT") || p->Is(L"BLOCKQUOTE") ||
         p->Is(L"TD") || p->Is(L"TH");
}

// Document order below root, without recursion.
void Walk(HtmlNode* root, const std::function<void(HtmlNode*)>& visit) {
  // The stack holds borrowed pointers, so a visitor must not remove or move nodes; callers that
  // change the tree collect nodes first. Root itself is not visited.
  std::vector<HtmlNode*> stack;
  for (size_t i = root->ChildNodeCount(); i > 0; --i) stack.push_back(root->ChildNode(i - 1));
  while (!stack.empty()) {
    HtmlNode* n = stack.back();
    stack.pop_back();
    visit(n);
    // Pushed last to first, so that the first child comes off the stack next and the order stays
    // that of the document.
    for (size_t i = n->ChildNodeCount(); i > 0; --i) stack.push_back(n->ChildNode(i - 1));
  }
}

HtmlNode* NewElement(HtmlDocument* doc, std::wstring_view tag) { return doc->CreateElement(tag); }

// A text of blanks counts as content, a comment does not, and a table counts even when its cells
// are empty.
bool HasContent(const HtmlNode* n) {
  if (n->Kind() == HtmlNodeKind::Text) return !n->Data().empty();
  if (IsAtomic(n) || n->Is(L"TABLE")) return true;
  for (size_t i = 0; i < n->ChildNodeCount(); ++i)
    if (HasContent(n->ChildNode(i))) return true;
  return false;
}

// Contains includes the node itself, so two points in one text give that text node back; callers
// handle this case apart. Nodes of separate trees give null.
HtmlNode* CommonAncestor(HtmlNode* a, HtmlNode* b) {
  HtmlNode* c = a;
  while (c && !c->Contains(b)) c = c->ParentNode();
  return c;
}

}  // namespace

// Finds the first text a caret may stand in, or the first childless paragraph or cell, whichever
// comes earlier. With neither, the result is the start of the element itself.
HtmlPoint HtmlEditing::FirstCaretPoint(HtmlNode* element) {
  HtmlPoint found{element, 0};
  bool done = false;
  Walk(element, [&](HtmlNode* n) {
    // Walk cannot be stopped early, so later nodes are merely passed over.
    if (done) return;
    if (n->Kind() == HtmlNodeKind::Text && !IsIgnorableText(n)) {
      found = {n, 0};
      done = true;
    } else if (n->IsElement() && (IsParagraphLike(n) || n->Is(L"TD") || n->Is(L"TH")) && n->ChildNodeCount() == 0) {
      found = {n, 0};
      done = true;
    }
  });
  return found;
}

// Turns a point into a gap between siblings: a container and the child after the gap, null at the
// container's end. "Hello" at 2 becomes "He" and "llo", with "llo" as next. At either end of a
// text nothing is split, so no empty text node arises.
HtmlEditing::Boundary HtmlEditing::SplitText(HtmlPoint p) {
  HtmlNode* n = p.node;
  if (n->Kind() != HtmlNodeKind::Text) return {n, n->ChildNode(p.offset)};
  HtmlNode* parent = n->ParentNode();
  if (p.offset == 0) return {parent, n};
  if (p.offset >= n->Data().size()) return {parent, n->NextSibling()};
  // The right half has to be copied out before SetData cuts the node down to its left half.
  HtmlNode* right = n->OwnerDocument()->CreateTextNode(std::wstring_view(n->Data()).substr(p.offset));
  n->SetData(std::wstring_view(n->Data()).substr(0, p.offset));
  parent->InsertBefore(right, n->NextSibling());
  right->Release();
  return {parent, right};
}

// The reverse of SplitText, preferring texts: the end of a text before the gap, then the start of
// one after it, and a child index when neither neighbour is a text.
HtmlPoint HtmlEditing::PointOf(Boundary b) {
  HtmlNode* before = b.next ? b.next->PreviousSibling() : b.container->LastChild();
  if (before && before->Kind() == HtmlNodeKind::Text) return {before, before->Data().size()};
  if (b.next && b.next->Kind() == HtmlNodeKind::Text) return {b.next, 0};
  return {b.container, b.next ? b.next->IndexInParent() : b.container->ChildNodeCount()};
}

// Splits every element from the boundary's container up to top (included) so that the boundary
// falls between top's pieces; the boundary in top's parent.
HtmlEditing::Boundary HtmlEditing::SplitUpTo(HtmlNode* top, Boundary at) {
  // With top outside the tree, or not above the boundary, nothing is split and the boundary comes
  // back as given.
  if (!top || !at.container || !top->Contains(at.container) || !top->ParentNode()) return at;
  HtmlNode* cur = at.container;
  HtmlNode* next = at.next;
  for (;;) {
    HtmlNode* parent = cur->ParentNode();
    Boundary up;
    // At the end or the start of cur the boundary just steps outside it, so no empty half is made.
    // An empty cur takes this first case, leaving the boundary behind it.
    if (!next) {
      up = {parent, cur->NextSibling()};
    } else if (next == cur->FirstChild()) {
      up = {parent, cur};
    } else {
      // A shallow clone after cur takes everything from next on. With P holding B "on|e", B
      // becomes "on" and "e", then P is split between the two Bs, and the result lies before the
      // second P.
      HtmlNode* clone = cur->CloneNode(false);
      parent->InsertBefore(clone, cur->NextSibling());
      while (next) {
        HtmlNode* move = next;
        // The sibling is read before the move, since afterwards it would be the clone's.
        next = next->NextSibling();
        clone->AppendChild(move);
      }
      clone->Release();
      up = {parent, cur->NextSibling()};
    }
    if (cur == top || !parent) return up;
    cur = up.container;
    next = up.next;
  }
}

// The node itself may be the answer. The climb ends at a flow root or a table, so text standing
// directly in a cell does not find a paragraph around the table.
HtmlNode* HtmlEditing::BlockOf(HtmlNode* node) {
  for (HtmlNode* n = node; n; n = n->ParentNode()) {
    if (IsParagraphLike(n)) return n;
    if (IsFlowRoot(n) || n->Is(L"TABLE")) return nullptr;
  }
  return nullptr;
}

// Cuts the texts at both ends, removes the whole nodes between, then joins the two end paragraphs,
// and returns the place of the gap. An empty or reversed range changes nothing and returns start.
HtmlPoint HtmlEditing::DeleteContents(HtmlPoint start, HtmlPoint end) {
  if (ComparePoints(start, end) >= 0) return start;
  HtmlDocument* doc = start.node->OwnerDocument();
  HtmlDocument::ChangeScope change(start.node);
  // Within one text no split is needed: "Hello" from 1 to 3 becomes "Hlo" with the point still at
  // 1.
  if (start.node == end.node && start.node->Kind() == HtmlNodeKind::Text) {
    std::wstring data = start.node->Data();
    data.erase(start.offset, end.offset - start.offset);
    start.node->SetData(data);
    return start;
  }
  // Holds the nodes across the splits, which may replace points in texts.
  start.node->AddRef();
  end.node->AddRef();
  // The end goes first. Splitting the start adds a sibling, which would shift an end given as a
  // child index in the same parent; once the end is a boundary it names a node instead.
  Boundary e = SplitText(end);
  Boundary s = SplitText(start);
  start.node->Release();
  end.node->Release();
  // The nodes wholly inside, topmost first.
  std::vector<HtmlNode*> doomed;
  // Walks from the start boundary to the end boundary, with c and n as the current gap. For
  // "ab|cd" in one P, a whole P, then "ef|gh" in a third, it collects "cd", the middle P and "ef".
  HtmlNode* c = s.container;
  HtmlNode* n = s.next;
  for (int guard = 0; c && guard < 10 * HtmlDocumentLimits::kMaxNodes; ++guard) {
    if (c == e.container && n == e.next) break;
    // This container is used up: go on behind it, in its parent.
    if (!n) {
      n = c->NextSibling();
      c = c->ParentNode();
      continue;
    }
    // The end lies inside n, so n survives in part and is entered rather than collected.
    if (n->Contains(e.container)) {
      c = n;
      n = n->FirstChild();
      continue;
    }
    doomed.push_back(n);
    n = n->NextSibling();
  }
  // The start is kept as the node before it, which stays; the nodes named here live on.
  HtmlNode* sPrev = s.next ? s.next->PreviousSibling() : s.container->LastChild();
  HtmlNode* kept[] = {s.container, sPrev, e.container};
  for (HtmlNode* k : kept)
    if (k) k->AddRef();
  // Each node is held until its own removal is over, as the tree's reference may be the last one.
  for (HtmlNode* d : doomed) d->AddRef();
  for (HtmlNode* d : doomed) {
    d->RemoveNode(true);
    d->Release();
  }
  // The old next may have been among the removed nodes, so it is found again from the node before
  // the gap.
  s.next = sPrev ? sPrev->NextSibling() : s.container->FirstChild();
  // A deletion across paragraphs joins the end's paragraph to the start's.
  HtmlPoint at = PointOf(s);
  // The result point is already taken here, so it stays at the seam: joining "ab" and "gh" leaves
  // the caret after "ab".
  HtmlNode* sb = BlockOf(s.container);
  HtmlNode* eb = e.container->InDocument() ? BlockOf(e.container) : nullptr;
  // Nested blocks, such as an LI within another LI, are not joined, because that would move a
  // block's content into itself or pull it out of its parent.
  if (sb && eb && sb != eb && !sb->Contains(eb) && !eb->Contains(sb)) {
    // The end's content goes before what follows the gap. When that node is deeper than a direct
    // child of the start's paragraph, the content is appended instead.
    HtmlNode* keep = s.next;
    while (eb->FirstChild()) sb->InsertBefore(eb->FirstChild(), keep && keep->ParentNode() == sb ? keep : nullptr);
    // Wrappers left with nothing but the emptied paragraph go too: the last LI of a list takes its
    // UL along. Flow roots end the climb, so a cell or the body remains.
    HtmlNode* gone = eb;
    while (gone->ParentNode() && !HasContent(gone) && gone->ParentNode()->ChildNodeCount() == 1 &&
           !IsFlowRoot(gone->ParentNode()))
      gone = gone->ParentNode();
    gone->RemoveNode(true);
  }
  for (HtmlNode* k : kept)
    if (k) k->Release();
  return PointUsable(at) ? at : FirstCaretPoint(doc->Body());
}

// Parses the HTML in a scratch DIV, then moves its children to the point. Returns the caret place
// after the inserted content.
HtmlPoint HtmlEditing::InsertFragment(HtmlDocument* doc, HtmlPoint at, std::wstring_view html) {
  HtmlDocument::ChangeScope change(at.node);
  at.node->AddRef();
  Boundary b = SplitText(at);
  at.node->Release();
  HtmlNode* holder = NewElement(doc, L"DIV");
  holder->SetInnerHtml(html);  // outside the tree: no undo step of its own
  bool blocks = false;
  for (size_t i = 0; i < holder->ChildNodeCount(); ++i) {
    HtmlNode* k = holder->ChildNode(i);
    // One block at the top level is enough; purely inline content goes into the paragraph without
    // splitting it.
    if (k->IsElement() && (IsBlockTag(k->TagName()) || k->Is(L"TABLE"))) blocks = true;
  }
  // Blocks do not go inside a paragraph: the paragraph is split around them.
  HtmlNode* block = BlockOf(b.container);
  if (blocks && block && block->ParentNode()) {
    // An H1 put at "one|two" gives P "one", the H1, P "two". In an empty paragraph the boundary
    // falls behind it, and the check below then removes it, so the blocks take its place.
    b = SplitUpTo(block, b);
    // An empty first half goes; the second half stays as a place to type after the blocks.
    HtmlNode* before = b.next ? b.next->PreviousSibling() : b.container->LastChild();
    if (before && IsParagraphLike(before) && !HasContent(before)) before->RemoveNode(true);
  }
  HtmlNode* last = nullptr;
  // Each move takes the child out of the holder, which ends the loop; inserting before the same
  // b.next keeps the order.
  while (holder->FirstChild()) {
    last = holder->FirstChild();
    b.container->InsertBefore(last, b.next);
  }
  holder->Release();
  if (!last) return PointOf(b);
  if (last->Kind() == HtmlNodeKind::Text) return {last, last->Data().size()};
  // After blocks the caret goes to the start of the paragraph that follows them, usually the
  // split-off second half.
  if (blocks && b.next && IsParagraphLike(b.next)) return FirstCaretPoint(b.next);
  return PointOf({last->ParentNode(), last->NextSibling()});
}

bool HtmlEditing::Replace(HtmlDocument* doc, HtmlPoint start, HtmlPoint end, std::wstring_view html,
                          HtmlPoint* after) {
  // Tested before the deletion, so text that is too long leaves the range as it was.
  if (html.size() > HtmlDocumentLimits::kMaxTextChars) return false;
  // This outer scope brackets both halves, so deletion and insertion make one undo step.
  HtmlDocument::ChangeScope change(start.node);
  HtmlPoint at = DeleteContents(start, end);
  if (!PointUsable(at)) return false;
  HtmlPoint out = InsertFragment(doc, at, html);
  if (after) *after = out;
  return true;
}

// Plain text of the range: texts are clipped at the two ends, a block adds a line break before its
// text, and a cell with a sibling before it adds a tab.
std::wstring HtmlEditing::RangeText(HtmlPoint start, HtmlPoint end) {
  std::wstring out;
  if (!start.node || !end.node || ComparePoints(start, end) >= 0) return out;
  HtmlNode* top = CommonAncestor(start.node, end.node);
  if (!top) return out;
  if (top->Kind() == HtmlNodeKind::Text) return top->Data().substr(start.offset, end.offset - start.offset);
  Walk(top, [&](HtmlNode* n) {
    if (n->Kind() == HtmlNodeKind::Text) {
      if (IsIgnorableText(n) && !IsBlank(n->Data())) return;
      if (n->ParentNode() && n->ParentNode()->IsElement() && IsRawTextTag(n->ParentNode()->TagName())) return;
      if (ComparePoints({n, n->Data().size()}, start) <= 0 || ComparePoints({n, 0}, end) >= 0) return;
      size_t b = n == start.node ? start.offset : 0;
      size_t e = n == end.node ? end.offset : n->Data().size();
      if (IsIgnorableText(n)) return;
      out += n->Data().substr(b, e - b);
    } else if (n->IsElement()) {
      HtmlPoint p{n->ParentNode(), n->IndexInParent()};
      // An element counts by the place just before it. The paragraph the range starts in lies
      // before start and adds no break, so "one" and "two" in two paragraphs give "one\r\ntwo".
      if (ComparePoints(p, start) < 0 || ComparePoints(p, end) >= 0) return;
      // A block adds no second break right after one, so empty paragraphs do not show as blank
      // lines; a BR adds its own each time.
      if (n->Is(L"BR") || (IsBlockTag(n->TagName()) && !out.empty() && out.back() != L'\n' && !n->Is(L"TD") &&
                           !n->Is(L"TH") && !n->Is(L"TBODY") && !n->Is(L"TABLE")))
        out += L"\r\n";
      else if ((n->Is(L"TD") || n->Is(L"TH")) && n->PreviousSibling() && !out.empty())
        out += L'\t';
    }
  });
  // No-break spaces are turned into ordinary ones for plain text.
  for (wchar_t& ch : out)
    if (ch == L'\xA0') ch = L' ';
  return out;
}

namespace {

// A copy of the part of n inside start..end (null when none of it is).
HtmlNode* CloneInside(HtmlNode* n, HtmlPoint start, HtmlPoint end, int depth) {
  // The result is a new reference the caller releases. Texts and comments that merely touch the
  // range at an edge give null.
  if (n->Kind() == HtmlNodeKind::Text || n->Kind() == HtmlNodeKind::Comment) {
    size_t len = n->Data().size();
    if (ComparePoints({n, len}, start) <= 0 || ComparePoints({n, 0}, end) >= 0) return nullptr;
    size_t b = n == start.node ? start.offset : 0;
    size_t e = n == end.node ? end.offset : len;
    HtmlNode* c = n->CloneNode(false);
    c->SetData(n->Data().substr(b, e - b));
    return c;
  }
  HtmlPoint before{n->ParentNode(), n->IndexInParent()};
  HtmlPoint after{n->ParentNode(), n->IndexInParent() + 1};
  if (ComparePoints(after, start) <= 0 || ComparePoints(before, end) >= 0) {
    // Outside, unless a point lies inside it.
    if (!n->Contains(start.node) && !n->Contains(end.node)) return nullptr;
  }
  // Wholly inside, so a deep copy does; an element the range cuts is copied as a shell and filled
  // from its children below.
  if (ComparePoints(before, start) >= 0 && ComparePoints(after, end) <= 0) return n->CloneNode(true);
  if (depth > HtmlDocumentLimits::kMaxDepth + 8) return nullptr;
  HtmlNode* c = n->CloneNode(false);
  for (size_t i = 0; i < n->ChildNodeCount(); ++i) {
    HtmlNode* part = CloneInside(n->ChildNode(i), start, end, depth + 1);
    if (part) {
      c->AppendChild(part);
      part->Release();
    }
  }
  return c;
}

}  // namespace

// Serialises clones of the part inside the range, so the tree itself is not split or changed.
std::wstring HtmlEditing::RangeHtml(HtmlPoint start, HtmlPoint end) {
  if (!start.node || !end.node || ComparePoints(start, end) >= 0) return {};
  HtmlNode* top = CommonAncestor(start.node, end.node);
  if (!top) return {};
  std::wstring out;
  if (top->Kind() == HtmlNodeKind::Text) {
    HtmlNode* part = CloneInside(top, start, end, 0);
    out = part ? part->OuterHtml() : std::wstring();
    if (part) part->Release();
    // Moved up to the parent, so that the loop below starts with the element right around the
    // text.
    top = top->ParentNode();
  } else {
    for (size_t i = 0; i < top->ChildNodeCount(); ++i) {
      HtmlNode* part = CloneInside(top->ChildNode(i), start, end, 0);
      if (!part) continue;
      out += part->OuterHtml();
      part->Release();
    }
  }
  // The inline formatting around a selection inside one line goes with it.
  for (HtmlNode* a = top; a && a->IsElement() && !IsParagraphLike(a) && !IsFlowRoot(a) && !IsBlockTag(a->TagName());
       a = a->ParentNode()) {
    HtmlNode* shell = a->CloneNode(false);
    std::wstring open = shell->OuterHtml();
    shell->Release();
    size_t close = open.rfind(L"</");
    if (close == std::wstring::npos) break;
    out = open.substr(0, close) + out + open.substr(close);
  }
  return out;
}

// Splits the texts at both ends so that formatting can treat whole nodes, and returns those inside
// the range, borrowed and in document order. "Hello" from 1 to 4 becomes "H", "ell", "o" and gives
// "ell".
std::vector<HtmlNode*> HtmlEditing::SplitRangeTexts(HtmlPoint& start, HtmlPoint& end) {
  std::vector<HtmlNode*> texts;
  if (ComparePoints(start, end) >= 0) return texts;
  start.node->AddRef();
  end.node->AddRef();
  // End before start: with both in one text, the left piece stays in the node and the start's
  // offset still fits it.
  Boundary e = SplitText(end);
  Boundary s = SplitText(start);
  start.node->Release();
  end.node->Release();
  // Child indices are taken after both splits, since each split may shift them.
  HtmlPoint sp{s.container, s.next ? s.next->IndexInParent() : s.container->ChildNodeCount()};
  HtmlPoint ep{e.container, e.next ? e.next->IndexInParent() : e.container->ChildNodeCount()};
  HtmlNode* top = CommonAncestor(s.container, e.container);
  Walk(top, [&](HtmlNode* n) {
    if (n->Kind() != HtmlNodeKind::Text || IsIgnorableText(n)) return;
    HtmlPoint b{n->ParentNode(), n->IndexInParent()};
    HtmlPoint a{n->ParentNode(), n->IndexInParent() + 1};
    if (ComparePoints(b, sp) >= 0 && ComparePoints(a, ep) <= 0) texts.push_back(n);
  });
  // The caller's points are set anew because the splits made the old offsets stale; without texts
  // they keep the same two places.
  if (!texts.empty()) {
    start = {texts.front(), 0};
    end = {texts.back(), texts.back()->Data().size()};
  } else {
    start = PointOf(s);
    end = PointOf(e);
  }
  return texts;
}

// The paragraph-like blocks the range touches; inline content standing directly in the body or a
// cell is put into a paragraph of its own first.
std::vector<HtmlNode*> HtmlEditing::RangeBlocks(HtmlDocument* doc, HtmlPoint start, HtmlPoint end) {
  std::vector<HtmlNode*> blocks;
  auto add = [&](HtmlNode* b) {
    if (b && std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
  };
  auto wrapLoose = [&](HtmlNode* n) -> HtmlNode* {
    // Returns the paragraph around n, or makes one. In a body holding "a", B and then a P, a text
    // in B yields a new P with "a" and B, before the old one.
    HtmlNode* block = BlockOf(n);
    if (block) return block;
    // The run of inline siblings around n inside its flow root.
    HtmlNode* child = n;
    while (child->ParentNode() && !IsFlowRoot(child->ParentNode())) child = child->ParentNode();
    HtmlNode* root = child->ParentNode();
    // A list or a table directly in the flow root is no inline content and is not wrapped.
    if (!root || (child->IsElement() && (IsBlockTag(child->TagName()) || child->Is(L"TABLE")))) return nullptr;
    HtmlNode* first = child;
    while (first->PreviousSibling() && !(first->PreviousSibling()->IsElement() &&
                                         (IsBlockTag(first->PreviousSibling()->TagName()))))
      first = first->PreviousSibling();
    HtmlNode* p = NewElement(doc, L"P");
    root->InsertBefore(p, first);
    HtmlNode* k = first;
    while (k && !(k->IsElement() && IsBlockTag(k->TagName()))) {
      HtmlNode* next = k->NextSibling();
      p->AppendChild(k);
      k = next;
    }
    p->Release();
    return p;
  };
  if (ComparePoints(start, end) == 0) {
    add(wrapLoose(start.node->Kind() == HtmlNodeKind::Text ? start.node
                  : start.node->ChildNode(start.offset)   ? start.node->ChildNode(start.offset)
                                                          : start.node));
    // The caret stands in an empty body or cell, say, where there is nothing to wrap, so an empty
    // paragraph is made at that place.
    if (blocks.empty() && IsFlowRoot(start.node)) {
      HtmlNode* p = NewElement(doc, L"P");
      start.node->InsertBefore(p, start.node->ChildNode(start.offset));
      p->Release();
      add(p);
    }
    return blocks;
  }
  std::vector<HtmlNode*> touched;
  HtmlNode* top = CommonAncestor(start.node, end.node);
  // Walk does not visit its root, so a lone text has to be reached through its parent.
  if (top->Kind() == HtmlNodeKind::Text) top = top->ParentNode();
  touched.push_back(start.node);
  Walk(top, [&](HtmlNode* n) {
    if (n->Kind() == HtmlNodeKind::Text && IsIgnorableText(n)) return;
    if (!(n->Kind() == HtmlNodeKind::Text || IsAtomic(n) || IsParagraphLike(n))) return;
    HtmlPoint b{n->ParentNode(), n->IndexInParent()};
    HtmlPoint a{n->ParentNode(), n->IndexInParent() + 1};
    if (ComparePoints(a, start) > 0 && ComparePoints(b, end) < 0) touched.push_back(n);
  });
  // Wrapping moves nodes, so it starts after the walk is over, with each node held. The start node
  // may be listed twice; add drops the duplicate block.
  for (HtmlNode* n : touched) n->AddRef();
  for (HtmlNode* n : touched) {
    if (n->InDocument()) add(IsParagraphLike(n) ? n : wrapLoose(n));
    n->Release();
  }
  // Keep only the innermost of nested blocks.
  std::vector<HtmlNode*> inner;
  // An LI and a P within it may both be touched; a command then works on the P alone.
  for (HtmlNode* b : blocks) {
    bool hasInner = false;
    for (HtmlNode* o : blocks)
      if (o != b && b->Contains(o)) hasInner = true;
    if (!hasInner) inner.push_back(b);
  }
  return inner;
}

// Undo snapshots.

HtmlDocument::Snapshot HtmlDocument::TakeSnapshot() const {
  // Undo keeps the whole document as HTML, not a difference. Node pointers would not outlive a
  // rebuild, so the selection is kept as child indices.
  Snapshot s;
  s.html = Html();
  if (m_control) {
    s.control = true;
    if (!m_controls.empty()) {
      // Of a control selection the first element alone is kept, as its parent and its index there.
      s.anchorPath = PointPath({m_controls.front()->ParentNode(), m_controls.front()->IndexInParent()});
    }
  } else if (m_anchor.node && m_focus.node) {
    s.anchorPath = PointPath(m_anchor);
    s.focusPath = PointPath(m_focus);
  }
  return s;
}

namespace {

// The last number is the offset, the ones before it lead down from root: 0, 1, 0, 5 means child 0,
// its child 1, that one's child 0, offset 5. An empty path, a missing child or an offset past the
// limit gives a null point.
HtmlPoint PointFromPath(HtmlNode* root, const std::vector<size_t>& path) {
  if (path.empty()) return {};
  HtmlNode* n = root;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    n = n->ChildNode(path[i]);
    if (!n) return {};
  }
  HtmlPoint p{n, path.back()};
  return p.offset <= PointLimit(n) ? p : HtmlPoint{};
}

}  // namespace

void HtmlDocument::Restore(const Snapshot& s) {
  m_restoring = true;
  Rebuild(s.html);
  m_restoring = false;
  // Resolved after the rebuild, because the path has to lead to nodes of the new tree.
  HtmlPoint a = PointFromPath(m_root, s.anchorPath);
  // If the path no longer leads to an element, the snapshot is tried as a text selection, which
  // needs both points usable.
  if (s.control && a.node && a.node->ChildNode(a.offset) && a.node->ChildNode(a.offset)->IsElement()) {
    ClearSelectionRefs();
    m_control = true;
    HtmlNode* el = a.node->ChildNode(a.offset);
    // The selection owns one reference to each of its elements.
    el->AddRef();
    m_controls.push_back(el);
  } else {
    HtmlPoint f = PointFromPath(m_root, s.focusPath);
    if (PointUsable(a) && PointUsable(f)) {
      ClearSelectionRefs();
      HoldPoint(m_anchor, a);
      HoldPoint(m_focus, f);
    }
  }
  // Inline tags waiting for the next typed text belonged to the caret before the restore.
  m_pending.clear();
  Notify(true);
}

}  // namespace platform::web
