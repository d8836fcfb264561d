// Points, ranges and the selection of the editable document.
#include <algorithm>

#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlEditing.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

// Document order of points: the node's child-index path followed by the offset.
std::vector<size_t> PointPath(HtmlPoint p) {
  // The offset goes in first and the child indexes follow from the node upwards, so the reversal
  // leaves the outermost index first and the offset last. The top node has no parent and adds no
  // index. Offset 3 in the first child of the top node's third child gives 2, 0, 3.
  std::vector<size_t> path{p.offset};
  for (const HtmlNode* n = p.node; n && n->ParentNode(); n = n->ParentNode()) path.push_back(n->IndexInParent());
  std::reverse(path.begin(), path.end());
  return path;
}

int ComparePoints(HtmlPoint a, HtmlPoint b) {
  if (a.node == b.node) return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
  // The vectors compare item by item, and a path that is a prefix of another counts as smaller. So
  // a place before child 1 (path 1) comes ahead of any place inside that child (1, 0), and the
  // place behind it (path 2) follows them all.
  std::vector<size_t> pa = PointPath(a), pb = PointPath(b);
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// The limit is itself a valid offset: behind the last character of a text, or behind the last
// child of any other node.
size_t PointLimit(const HtmlNode* n) {
  return n->Kind() == HtmlNodeKind::Text ? n->Data().size() : n->ChildNodeCount();
}

bool PointUsable(HtmlPoint p) {
  return p.node && p.node->InDocument() && p.node->Kind() != HtmlNodeKind::Comment &&
         p.offset <= PointLimit(p.node);
}

void HoldPoint(HtmlPoint& slot, HtmlPoint value) {
  // The new node is referenced before the old one is released, so a slot moved within the same
  // node never drops that node's last reference. An empty value just clears the slot.
  if (value.node) value.node->AddRef();
  if (slot.node) slot.node->Release();
  slot = value;
}

// Ranges.

HtmlRange::HtmlRange(HtmlDocument* doc, bool control) : m_doc(doc), m_control(control) { m_doc->AddRef(); }

HtmlRange::~HtmlRange() {
  // The points and items give back their references while the document is still held; its own
  // reference goes last.
  HoldPoint(m_start, {});
  HoldPoint(m_end, {});
  for (HtmlNode* n : m_items) n->Release();
  m_doc->Release();
}

bool HtmlRange::SetStart(HtmlPoint point) {
  if (m_control || !PointUsable(point) || point.node->OwnerDocument() != m_doc) return false;
  HoldPoint(m_start, point);
  // Start never lies behind end: a start set past the end drags the end along. With 2 to 5 in one
  // text, a start at 8 leaves 8 to 8. The first point set on an empty range fills both ends.
  if (!m_end.node || ComparePoints(m_start, m_end) > 0) HoldPoint(m_end, point);
  return true;
}

bool HtmlRange::SetEnd(HtmlPoint point) {
  if (m_control || !PointUsable(point) || point.node->OwnerDocument() != m_doc) return false;
  HoldPoint(m_end, point);
  if (!m_start.node || ComparePoints(m_start, m_end) > 0) HoldPoint(m_start, point);
  return true;
}

bool HtmlRange::IsCollapsed() const { return m_control ? m_items.empty() : ComparePoints(m_start, m_end) == 0; }

void HtmlRange::Collapse(bool toStart) {
  if (m_control) return;
  if (toStart)
    HoldPoint(m_end, m_start);
  else
    HoldPoint(m_start, m_end);
}

std::wstring HtmlRange::Text() const {
  if (m_control) return {};
  return HtmlEditing::RangeText(m_start, m_end);
}

std::wstring HtmlRange::HtmlText() const {
  if (m_control) {
    std::wstring out;
    for (HtmlNode* n : m_items) out += n->OuterHtml();
    return out;
  }
  return HtmlEditing::RangeHtml(m_start, m_end);
}

HtmlNode* HtmlRange::ParentElement() const {
  if (m_control) return m_items.empty() ? nullptr : m_items.front()->ParentElement();
  if (!m_start.node || !m_end.node) return nullptr;
  // Climbs from the start's node to the first one that contains the end, then on to an element if
  // that is a text or another kind of node. Null when the climb runs out of parents.
  HtmlNode* common = m_start.node;
  while (common && !common->Contains(m_end.node)) common = common->ParentNode();
  // A range that holds exactly one element (an image, say) names its parent, as a caret does.
  while (common && !common->IsElement()) common = common->ParentNode();
  return common;
}

bool HtmlRange::MoveToElementText(HtmlNode* element) {
  if (m_control || !element || !element->IsElement() || element->OwnerDocument() != m_doc || !element->InDocument())
    return false;
  HoldPoint(m_start, {element, 0});
  // Offsets in an element count children, so an element with three children is covered from 0 to
  // 3.
  HoldPoint(m_end, {element, element->ChildNodeCount()});
  return true;
}

bool HtmlRange::PasteHtml(std::wstring_view html) {
  // Both points are checked again because the tree may have changed since they were set. When the
  // replacement fails, the range keeps its points; otherwise it collapses to the place Replace
  // reports.
  if (m_control || !PointUsable(m_start) || !PointUsable(m_end)) return false;
  HtmlPoint after;
  if (!HtmlEditing::Replace(m_doc, m_start, m_end, html, &after)) return false;
  HoldPoint(m_start, after);
  HoldPoint(m_end, after);
  return true;
}

HtmlNode* HtmlRange::ControlItem(long index) const {
  // The sign is tested before the cast, as a negative index would turn into a huge size_t. The
  // pointer is lent without a new reference.
  return index >= 0 && index < long(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

bool HtmlRange::AddControl(HtmlNode* element) {
  if (!m_control || !element || !element->IsElement() || element->OwnerDocument() != m_doc) return false;
  // A duplicate succeeds without being stored again, so each item holds one reference, matching
  // the single Release in the destructor.
  if (std::find(m_items.begin(), m_items.end(), element) != m_items.end()) return true;
  element->AddRef();
  m_items.push_back(element);
  return true;
}

void HtmlRange::Select() {
  m_doc->m_typing = false;
  if (m_control) {
    m_doc->ClearSelectionRefs();
    m_doc->m_control = true;
    for (HtmlNode* n : m_items)
      if (n->InDocument()) {
        // The document takes references of its own, so the selection outlives this range.
        n->AddRef();
        m_doc->m_controls.push_back(n);
      }
    // If none of the items is in the tree any more, this puts the caret at the start of the body.
    m_doc->FixSelection();
  } else {
    // Checked before the old selection is dropped, so a stale range leaves that selection in
    // place.
    if (!PointUsable(m_start) || !PointUsable(m_end)) return;
    m_doc->ClearSelectionRefs();
    HoldPoint(m_doc->m_anchor, m_start);
    HoldPoint(m_doc->m_focus, m_end);
  }
  m_doc->Notify(false);
}

// The document's selection.

void HtmlDocument::ClearSelectionRefs() {
  HoldPoint(m_anchor, {});
  HoldPoint(m_focus, {});
  for (HtmlNode* n : m_controls) n->Release();
  m_controls.clear();
  m_control = false;
}

void HtmlDocument::SetCaretToStart() {
  ClearSelectionRefs();
  HtmlNode* body = Body();
  // Without a body the selection stays empty, with null nodes. Telling the host of the change is
  // left to the callers.
  if (!body) return;
  HoldPoint(m_anchor, HtmlEditing::FirstCaretPoint(body));
  HoldPoint(m_focus, m_anchor);
}

// After a change: a selection whose nodes left the tree goes back to the start of the body.
void HtmlDocument::FixSelection() {
  if (m_control) {
    auto gone = std::remove_if(m_controls.begin(), m_controls.end(), [](HtmlNode* n) {
      if (n->InDocument()) return false;
      // The reference is given back here, since erase below drops just the pointers.
      n->Release();
      return true;
    });
    m_controls.erase(gone, m_controls.end());
    if (!m_controls.empty()) return;
    SetCaretToStart();
    return;
  }
  if (PointUsable(m_anchor) && PointUsable(m_focus)) return;
  // PointUsable also fails on an offset beyond a shortened text, such as 8 in a text cut to 5. A
  // usable anchor becomes the caret; if the anchor is lost, the caret goes to the start even when
  // the focus is still good.
  if (PointUsable(m_anchor)) {
    HoldPoint(m_focus, m_anchor);
    return;
  }
  SetCaretToStart();
}

HtmlSelectionType HtmlDocument::SelectionType() const {
  if (m_control) return m_controls.empty() ? HtmlSelectionType::None : HtmlSelectionType::Control;
  if (!m_anchor.node || ComparePoints(m_anchor, m_focus) == 0) return HtmlSelectionType::None;
  return HtmlSelectionType::Text;
}

HtmlRange* HtmlDocument::CreateRange() {
  if (m_control && !m_controls.empty()) {
    auto* r = new HtmlRange(this, true);
    for (HtmlNode* n : m_controls) r->AddControl(n);
    return r;
  }
  auto* r = new HtmlRange(this, false);
  HtmlPoint a = m_anchor, f = m_focus;
  if (!PointUsable(a) || !PointUsable(f)) {
    HtmlNode* body = Body();
    a = f = body ? HtmlEditing::FirstCaretPoint(body) : HtmlPoint{m_root, 0};
  }
  // The focus lies before the anchor when the selection was extended backwards, while a range
  // needs its start first.
  if (ComparePoints(a, f) > 0) std::swap(a, f);
  HoldPoint(r->m_start, a);
  HoldPoint(r->m_end, f);
  return r;
}

HtmlRange* HtmlDocument::CreateTextRange() {
  auto* r = new HtmlRange(this, false);
  HtmlNode* body = Body();
  HtmlPoint p = body ? HtmlEditing::FirstCaretPoint(body) : HtmlPoint{m_root, 0};
  HoldPoint(r->m_start, p);
  HoldPoint(r->m_end, p);
  return r;
}

HtmlRange* HtmlDocument::CreateControlRange() { return new HtmlRange(this, true); }

void HtmlDocument::SetCaret(HtmlPoint point) {
  if (!PointUsable(point) || point.node->OwnerDocument() != this) return;
  // Keeps the node alive while ClearSelectionRefs gives back the references the old selection may
  // hold on it.
  point.node->AddRef();
  ClearSelectionRefs();
  HoldPoint(m_anchor, point);
  HoldPoint(m_focus, point);
  point.node->Release();
  m_pending.clear();
  m_typing = false;  // typing somewhere else is a step of its own
  Notify(false);
}

namespace {

// 0 for what ends a word (spaces, punctuation), 1 for letters, digits and '_', 2 for wide
// characters, which run on without spaces between their words.
int WordClass(wchar_t c) {
  if (c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return 1;
  // Letters, digits and '_' have already returned 1, so what remains below 0x80 is spaces,
  // punctuation and control characters.
  if (c < 0x80 || c == 0xA0 || c == 0x3000) return 0;
  if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20)) return 0;
  if (c < 0x2E80) return 1;  // accented and other alphabetic letters
  return 2;
}

}  // namespace

bool HtmlDocument::SelectWordAt(HtmlPoint point) {
  if (!PointUsable(point) || point.node->OwnerDocument() != this || point.node->Kind() != HtmlNodeKind::Text)
    return false;
  const std::wstring& text = point.node->Data();
  size_t at = std::min(point.offset, text.size());
  // The character after the place, or before it at a word's end.
  if (at == text.size() || (WordClass(text[at]) == 0 && at > 0 && WordClass(text[at - 1]) != 0)) {
    // An empty text has no character on either side. In "ab cd", offset 2 is on the space behind
    // "b", so it steps back and selects 0 to 2; offset 5 selects "cd".
    if (at == 0) return false;
    --at;
  }
  const int kind = WordClass(text[at]);
  if (kind == 0) return false;
  // The run is half open and stops where the class changes, so Latin letters next to wide
  // characters are selected apart from them.
  size_t from = at, to = at + 1;
  while (from > 0 && WordClass(text[from - 1]) == kind) --from;
  while (to < text.size() && WordClass(text[to]) == kind) ++to;
  // SetCaret must come first: it drops an element selection and sets the anchor, from which
  // ExtendSelection then moves just the focus.
  SetCaret({point.node, from});
  ExtendSelection({point.node, to});
  return true;
}

void HtmlDocument::ExtendSelection(HtmlPoint focus) {
  if (!PointUsable(focus) || focus.node->OwnerDocument() != this) return;
  if (m_control || !m_anchor.node) {
    SetCaret(focus);
    return;
  }
  HoldPoint(m_focus, focus);
  m_typing = false;
  Notify(false);
}

void HtmlDocument::SelectElement(HtmlNode* element) {
  if (!element || !element->IsElement() || !element->InDocument() || element->OwnerDocument() != this) return;
  ClearSelectionRefs();
  // Set after ClearSelectionRefs, which resets the flag.
  m_control = true;
  element->AddRef();
  m_controls.push_back(element);
  m_typing = false;
  Notify(false);
}

void HtmlDocument::ClearSelection() {
  SetCaretToStart();
  Notify(false);
}

// The copy carries no reference; a caller that keeps the point must hold its node.
HtmlPoint HtmlDocument::Anchor() const { return m_anchor; }
HtmlPoint HtmlDocument::Focus() const { return m_focus; }

}  // namespace platform::web
