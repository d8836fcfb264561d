// The editable document's tree: nodes, their attributes and HTML, tables, loading and the undo
// record of tree changes.
#include "win32/web/HtmlDocument.h"

#include <algorithm>

#include "win32/web/HtmlMarkup.h"
#include "win32/web/WebAddress.h"

namespace platform::web {

// Holds a page as a tree of reference-counted nodes and turns markup into nodes and back. The
// parsers build nodes through HtmlTree, which links and unlinks without recording anything. The
// editing methods of HtmlNode therefore open a ChangeScope first and only then touch the tree. For
// a node in the document, the outermost scope may store a snapshot for undo before the edit, and
// when it closes it raises the version, repairs the selection and calls the change handler. A
// parent owns one reference to each child, while parent pointers and the document's list of live
// nodes own none.
ULONG RefCounted::Release() {
  ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// The tree's private operations: node creation for the parser and linking without undo.
struct HtmlTree final : HtmlTreeOps {
  explicit HtmlTree(HtmlDocument* doc) : doc(doc) {}
  HtmlDocument* doc;

  HtmlNode* NewElement(std::wstring tag) override { return new HtmlNode(doc, HtmlNodeKind::Element, std::move(tag)); }
  HtmlNode* NewText(std::wstring text) override {
    auto* n = new HtmlNode(doc, HtmlNodeKind::Text, L"#text");
    n->m_data = std::move(text);
    return n;
  }
  HtmlNode* NewComment(std::wstring text) override {
    auto* n = new HtmlNode(doc, HtmlNodeKind::Comment, L"#comment");
    n->m_data = std::move(text);
    return n;
  }
  void AddAttribute(HtmlNode* element, std::wstring name, std::wstring value) override {
    for (const HtmlAttribute& a : element->m_attrs)
      if (a.name == name) return;  // the first of a repeated name counts, as parsers do
    element->m_attrs.push_back({std::move(name), std::move(value)});
  }
  void Append(HtmlNode* parent, HtmlNode* child) override { Link(parent, child, parent->m_children.size()); }

  // Puts a node that has no parent (one reference handed over) at index of parent's children.
  static void Link(HtmlNode* parent, HtmlNode* child, size_t index) {
    // The old parent is not looked at, so a node that is still linked must go through Unlink
    // first, or two child lists would share one reference.
    child->m_parent = parent;
    // An index past the end is clamped, which makes the insertion an append.
    index = std::min(index, parent->m_children.size());
    parent->m_children.insert(parent->m_children.begin() + ptrdiff_t(index), child);
  }
  // Takes a node out of its parent; the caller gets the tree's reference.
  static HtmlNode* Unlink(HtmlNode* child) {
    HtmlNode* parent = child->m_parent;
    if (!parent) return child;
    auto& kids = parent->m_children;
    kids.erase(std::find(kids.begin(), kids.end(), child));
    child->m_parent = nullptr;
    return child;
  }
  static int Depth(const HtmlNode* n) {
    int depth = 0;
    for (; n && n->m_parent; n = n->m_parent) ++depth;
    return depth;
  }
  // The parent pointer is cleared before the release because a child that is also held elsewhere
  // survives it and must not point at a parent it no longer belongs to.
  static void ClearChildren(HtmlNode* n) {
    for (HtmlNode* c : n->m_children) {
      c->m_parent = nullptr;
      c->Release();
    }
    n->m_children.clear();
  }
  // Parses html as content of context and links the nodes at index of parent; how many.
  size_t InsertParsed(HtmlNode* parent, size_t index, std::wstring_view html, std::wstring_view contextTag) {
    HtmlNode* holder = NewElement(L"DIV");
    // The depth passed on is that of the new children under parent, so the parser can count
    // nesting from the real position and not from the temporary holder.
    ParseFragment(html, contextTag, holder, *this, Depth(parent) + 1);
    size_t count = holder->m_children.size();
    // Nodes leave the holder from the back and all go in at the same index, each pushing the
    // earlier ones right. With A, B, C and index 2, C lands at 2, then B, then A, which leaves A,
    // B, C at 2 to 4.
    while (!holder->m_children.empty()) {
      HtmlNode* c = Unlink(holder->m_children.back());
      Link(parent, c, index);
    }
    holder->Release();
    return count;
  }
};

// Each node with a document enters the front of that document's live list, whether or not it is
// ever linked into the tree. The list lets the document find nodes that outlive it.
HtmlNode::HtmlNode(HtmlDocument* doc, HtmlNodeKind kind, std::wstring tag)
    : m_doc(doc), m_kind(kind), m_tag(std::move(tag)) {
  if (!m_doc) return;
  m_liveNext = m_doc->m_live;
  if (m_liveNext) m_liveNext->m_livePrev = this;
  m_doc->m_live = this;
}

HtmlNode::~HtmlNode() {
  // Leaving the live list needs a valid document. A node whose document is gone has a null m_doc
  // and skips this step.
  if (m_doc) {
    (m_livePrev ? m_livePrev->m_liveNext : m_doc->m_live) = m_liveNext;
    if (m_liveNext) m_liveNext->m_livePrev = m_livePrev;
  }
  // Children are released without recursion through deep trees: a child about to go hands its
  // own children over first.
  std::vector<HtmlNode*> pending(m_children.begin(), m_children.end());
  m_children.clear();
  while (!pending.empty()) {
    HtmlNode* c = pending.back();
    pending.pop_back();
    c->m_parent = nullptr;
    // A count of 1 means the release below is the last one, so the grandchildren join the pending
    // list here. A child with other holders keeps its own children and lives on as the top of a
    // detached subtree.
    if (c->RefCount() == 1) {
      pending.insert(pending.end(), c->m_children.begin(), c->m_children.end());
      c->m_children.clear();
    }
    c->Release();
  }
}

HtmlNode* HtmlNode::ParentElement() const {
  return m_parent && m_parent->IsElement() ? m_parent : nullptr;
}
HtmlNode* HtmlNode::FirstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
HtmlNode* HtmlNode::LastChild() const { return m_children.empty() ? nullptr : m_children.back(); }

// Searches the parent's children one by one, so the cost grows with the number of siblings, and
// both sibling lookups pay it. A node without a parent gives 0, the same as a first child.
size_t HtmlNode::IndexInParent() const {
  if (!m_parent) return 0;
  const auto& kids = m_parent->m_children;
  return size_t(std::find(kids.begin(), kids.end(), this) - kids.begin());
}

HtmlNode* HtmlNode::PreviousSibling() const {
  if (!m_parent) return nullptr;
  size_t i = IndexInParent();
  return i > 0 ? m_parent->m_children[i - 1] : nullptr;
}

HtmlNode* HtmlNode::NextSibling() const {
  if (!m_parent) return nullptr;
  size_t i = IndexInParent();
  return i + 1 < m_parent->m_children.size() ? m_parent->m_children[i + 1] : nullptr;
}

// A node counts as containing itself. InsertBefore relies on this to refuse putting a node into
// itself as well as into its own descendants.
bool HtmlNode::Contains(const HtmlNode* other) const {
  for (; other; other = other->m_parent)
    if (other == this) return true;
  return false;
}

// Climbs from this node to the document's root, so a node that was created or removed but not
// linked gives false even though it still has a document.
bool HtmlNode::InDocument() const { return m_doc && m_doc->m_root && m_doc->m_root->Contains(this); }

std::vector<HtmlNode*> HtmlNode::Children() const {
  std::vector<HtmlNode*> out;
  for (HtmlNode* c : m_children)
    if (c->IsElement()) out.push_back(c);
  return out;
}

// Walks the descendants in document order, leaving this node out. Children are pushed in reverse
// so that the first is popped first: for A holding B, followed by C, the result is A, B, C. The
// pointers carry no references of their own, so a caller that keeps them across edits must add
// some.
std::vector<HtmlNode*> HtmlNode::ElementsByTag(std::wstring_view tag) const {
  std::vector<HtmlNode*> out;
  std::wstring want = UpperAscii(tag);
  std::vector<const HtmlNode*> stack(m_children.rbegin(), m_children.rend());
  while (!stack.empty()) {
    const HtmlNode* n = stack.back();
    stack.pop_back();
    if (!n->IsElement()) continue;
    if (want == L"*" || n->m_tag == want) out.push_back(const_cast<HtmlNode*>(n));
    stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
  }
  return out;
}

void HtmlNode::SetData(std::wstring_view data) {
  if (m_kind != HtmlNodeKind::Text && m_kind != HtmlNodeKind::Comment) return;
  // Equal text returns before the scope opens, so it adds no undo step and sends no notification.
  if (m_data == data) return;
  HtmlDocument::ChangeScope change(this);
  m_data = data;
}

// Only the asked name is lowered, so the stored names must already be lowercase for a match.
bool HtmlNode::HasAttribute(std::wstring_view name) const {
  std::wstring key = LowerAscii(name);
  for (const HtmlAttribute& a : m_attrs)
    if (a.name == key) return true;
  return false;
}

// A missing attribute and one with an empty value both give an empty string; HasAttribute tells
// them apart.
std::wstring HtmlNode::GetAttribute(std::wstring_view name) const {
  std::wstring key = LowerAscii(name);
  for (const HtmlAttribute& a : m_attrs)
    if (a.name == key) return a.value;
  return {};
}

void HtmlNode::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (!IsElement() || name.empty()) return;
  std::wstring key = LowerAscii(name);
  // Control characters, spaces, quotes and tag punctuation cannot be part of a name in markup, so
  // such a name is ignored. The check comes before the scope, so a refused name leaves no undo
  // step.
  for (wchar_t c : key)
    if (c <= L' ' || c == L'"' || c == L'\'' || c == L'>' || c == L'/' || c == L'=' || c == L'<') return;
  HtmlDocument::ChangeScope change(this);
  for (HtmlAttribute& a : m_attrs)
    if (a.name == key) {
      a.value = value;
      return;
    }
  m_attrs.push_back({key, std::wstring(value)});
}

bool HtmlNode::RemoveAttribute(std::wstring_view name) {
  std::wstring key = LowerAscii(name);
  for (auto it = m_attrs.begin(); it != m_attrs.end(); ++it)
    if (it->name == key) {
      // The scope opens only once the attribute is found, so removing a missing one records
      // nothing. Returning right after the erase matters, since the iterator is no longer valid.
      HtmlDocument::ChangeScope change(this);
      m_attrs.erase(it);
      return true;
    }
  return false;
}

std::wstring HtmlNode::OuterHtml() const {
  std::wstring out;
  SerializeNode(this, true, out);
  return out;
}

std::wstring HtmlNode::InnerHtml() const {
  std::wstring out;
  SerializeNode(this, false, out);
  return out;
}

// Collects the text with an explicit stack, so deep trees do not use up the call stack. A row with
// cells a and b gives a, a tab, then b. Text directly inside raw text tags is left out, and so are
// HEAD and TITLE elements below this node.
std::wstring HtmlNode::InnerText() const {
  std::wstring out;
  struct Frame {
    const HtmlNode* n;
    size_t next;
  };
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.n->m_children.size()) {
      const HtmlNode* done = f.n;
      stack.pop_back();
      // A closing block adds a line break only if there is text and it does not already end in
      // one, so nested blocks that close together give one break. The starting node adds none.
      if (!stack.empty() && done->IsElement() && (IsBlockTag(done->m_tag) && done->m_tag != L"TD" &&
                                                  done->m_tag != L"TH" && done->m_tag != L"TABLE" &&
                                                  done->m_tag != L"TBODY"))
        if (!out.empty() && out.back() != L'\n') out += L"\r\n";
      continue;
    }
    // The position advances before the push further down, because push_back can move the frames
    // and leave f dangling.
    const HtmlNode* c = f.n->m_children[f.next++];
    if (c->m_kind == HtmlNodeKind::Text) {
      if (!(c->m_parent && c->m_parent->IsElement() && IsRawTextTag(c->m_parent->m_tag))) out += c->m_data;
    } else if (c->IsElement()) {
      if (c->m_tag == L"BR") out += L"\r\n";
      else if (c->m_tag == L"TD" || c->m_tag == L"TH") {
        if (c->PreviousSibling()) out += L'\t';
      }
      if (c->m_tag != L"HEAD" && c->m_tag != L"TITLE") stack.push_back({c, 0});
    }
  }
  while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
  return out;
}

// Void elements are refused because they can have no content. The scope opens before the old
// children go, so an undo snapshot still contains them.
bool HtmlNode::SetInnerHtml(std::wstring_view html) {
  if (!IsElement() || IsVoidTag(m_tag)) return false;
  HtmlDocument::ChangeScope change(this);
  HtmlTree tree(m_doc);
  HtmlTree::ClearChildren(this);
  tree.InsertParsed(this, 0, html, m_tag);
  return true;
}

bool HtmlNode::SetInnerText(std::wstring_view text) {
  if (!IsElement() || IsVoidTag(m_tag)) return false;
  HtmlDocument::ChangeScope change(this);
  HtmlTree tree(m_doc);
  HtmlTree::ClearChildren(this);
  if (!text.empty()) tree.Append(this, tree.NewText(std::wstring(text)));
  return true;
}

// A direct child of the document node is refused, so the HTML element cannot be replaced this way.
bool HtmlNode::SetOuterHtml(std::wstring_view html) {
  if (!IsElement() || !m_parent || m_parent->m_kind == HtmlNodeKind::Document) return false;
  HtmlNode* parent = m_parent;
  HtmlDocument::ChangeScope change(parent);
  size_t at = IndexInParent();
  HtmlTree tree(m_doc);
  tree.InsertParsed(parent, at, html, parent->m_tag);
  // The parsed nodes went in ahead of this one, so this node is now simply taken out. The release
  // may delete it, so no member may be used afterwards; the scope was opened on the parent.
  HtmlTree::Unlink(this)->Release();
  return true;
}

bool HtmlNode::InsertAdjacentHtml(HtmlWhere where, std::wstring_view html) {
  if (!IsElement()) return false;
  // The two outside positions insert into the parent and need one that is not the document node.
  // The two inside positions insert into this element, which must not be void.
  bool outside = where == HtmlWhere::BeforeBegin || where == HtmlWhere::AfterEnd;
  if (outside && (!m_parent || m_parent->m_kind == HtmlNodeKind::Document)) return false;
  if (!outside && IsVoidTag(m_tag)) return false;
  HtmlNode* parent = outside ? m_parent : this;
  HtmlDocument::ChangeScope change(parent);
  size_t at = where == HtmlWhere::BeforeBegin ? IndexInParent()
              : where == HtmlWhere::AfterEnd  ? IndexInParent() + 1
              : where == HtmlWhere::AfterBegin ? 0
                                               : m_children.size();
  HtmlTree tree(m_doc);
  tree.InsertParsed(parent, at, html, parent->m_tag);
  return true;
}

HtmlNode* HtmlNode::InsertBefore(HtmlNode* child, HtmlNode* before) {
  if (!child || child->m_doc != m_doc || child->Contains(this) || m_kind == HtmlNodeKind::Text ||
      m_kind == HtmlNodeKind::Comment)
    return nullptr;
  if (before && before->m_parent != this) return nullptr;
  if (child == before) return child;
  // The tree stays within its nesting bound, counting the height of what comes in.
  {
    // Measures the height of the incoming subtree, a lone node counting 1, and stops early once
    // the bound is passed. Depth(this) plus this height is the depth its deepest node would get:
    // under a node at depth 3, a subtree of height 2 reaches 5.
    int height = 0;
    std::vector<std::pair<const HtmlNode*, int>> stack{{child, 1}};
    while (!stack.empty() && height <= HtmlDocumentLimits::kMaxDepth + 2) {
      auto [n, h] = stack.back();
      stack.pop_back();
      height = std::max(height, h);
      for (const HtmlNode* c : n->m_children) stack.push_back({c, h + 1});
    }
    if (HtmlTree::Depth(this) + height > HtmlDocumentLimits::kMaxDepth + 2) return nullptr;
  }
  HtmlDocument::ChangeScope change(this);
  // A move also changes the old parent, which may be in the document while this node is not, or
  // the other way round. If both are, the second scope only nests in the first, so the move is one
  // change.
  HtmlDocument::ChangeScope change2(child->m_parent ? child->m_parent : this);
  // This reference keeps the child alive while the old parent's is released, and then becomes the
  // one the new parent owns.
  child->AddRef();
  HtmlNode* old = child->m_parent;
  if (old) HtmlTree::Unlink(child)->Release();
  // The index is taken after the unlink, since a move within one parent shifts it. Moving a before
  // c in a, b, c leaves b, c, so c is at 1 and the result is b, a, c.
  size_t at = before ? before->IndexInParent() : m_children.size();
  HtmlTree::Link(this, child, at);
  return child;
}

HtmlNode* HtmlNode::AppendChild(HtmlNode* child) { return InsertBefore(child, nullptr); }

bool HtmlNode::RemoveNode(bool deep) {
  if (!m_parent || m_kind == HtmlNodeKind::Document) return false;
  HtmlNode* parent = m_parent;
  HtmlDocument::ChangeScope change(parent);
  size_t at = IndexInParent();
  if (!deep) {
    while (!m_children.empty()) {
      HtmlNode* c = HtmlTree::Unlink(m_children.front());
      // The children follow this node in their order. With this node at 1 and children x and y, x
      // goes to 2 and y to 3; removing this node then moves them to 1 and 2.
      HtmlTree::Link(parent, c, ++at);
    }
  }
  HtmlTree::Unlink(this)->Release();
  return true;
}

// The copy has the same document but no parent, so it is built without undo, and the caller
// receives its one reference. A shallow copy takes the attributes and data but no children.
HtmlNode* HtmlNode::CloneNode(bool deep) const {
  HtmlTree tree(m_doc);
  auto copyOne = [&](const HtmlNode* n) {
    auto* c = new HtmlNode(m_doc, n->m_kind, n->m_tag);
    c->m_data = n->m_data;
    c->m_attrs = n->m_attrs;
    return c;
  };
  HtmlNode* top = copyOne(this);
  if (!deep) return top;
  std::vector<std::pair<const HtmlNode*, HtmlNode*>> stack{{this, top}};
  while (!stack.empty()) {
    auto [from, to] = stack.back();
    stack.pop_back();
    for (const HtmlNode* c : from->m_children) {
      HtmlNode* copy = copyOne(c);
      tree.Append(to, copy);
      stack.push_back({c, copy});
    }
  }
  return top;
}

// Tables.

std::vector<HtmlNode*> HtmlNode::TableRows() const {
  std::vector<HtmlNode*> rows;
  if (!Is(L"TABLE")) return rows;
  // THEAD first, then bodies and direct rows in order, TFOOT last, as tables order them.
  auto take = [&](const wchar_t* section) {
    for (HtmlNode* c : m_children)
      if (c->Is(section))
        for (HtmlNode* r : c->m_children)
          if (r->Is(L"TR")) rows.push_back(r);
  };
  take(L"THEAD");
  for (HtmlNode* c : m_children) {
    if (c->Is(L"TR")) rows.push_back(c);
    if (c->Is(L"TBODY"))
      for (HtmlNode* r : c->m_children)
        if (r->Is(L"TR")) rows.push_back(r);
  }
  take(L"TFOOT");
  return rows;
}

std::vector<HtmlNode*> HtmlNode::RowCells() const {
  std::vector<HtmlNode*> cells;
  if (!Is(L"TR")) return cells;
  for (HtmlNode* c : m_children)
    if (c->Is(L"TD") || c->Is(L"TH")) cells.push_back(c);
  return cells;
}

HtmlNode* HtmlNode::InsertRow(long index) {
  std::vector<HtmlNode*> rows = TableRows();
  if (index < -1 || index > long(rows.size())) return nullptr;
  HtmlTree tree(m_doc);
  HtmlNode* row = tree.NewElement(L"TR");
  HtmlNode* placed;
  if (rows.empty()) {
    HtmlNode* body = nullptr;
    // The loop does not stop at a match, so with several empty bodies the last one receives the
    // row.
    for (HtmlNode* c : m_children)
      if (c->Is(L"TBODY")) body = c;
    // Opened before a body may be added, so the new body and its row are covered by one snapshot.
    HtmlDocument::ChangeScope change(this);
    if (!body) {
      body = tree.NewElement(L"TBODY");
      tree.Append(this, body);
    }
    placed = body->AppendChild(row);
  } else if (index == -1 || index == long(rows.size())) {
    HtmlNode* last = rows.back();
    // The row joins the section of the last row, which is the TFOOT if that has rows. When the
    // last row has no next sibling, the null makes this an append.
    placed = last->m_parent->InsertBefore(row, last->NextSibling());
  } else {
    HtmlNode* at = rows[size_t(index)];
    placed = at->m_parent->InsertBefore(row, at);
  }
  // A successful insertion took its own reference, so this gives up only the creator's. If the
  // insertion was refused, this frees the row and placed is null.
  row->Release();
  return placed;
}

bool HtmlNode::DeleteRow(long index) {
  std::vector<HtmlNode*> rows = TableRows();
  if (rows.empty()) return false;
  if (index == -1) index = long(rows.size()) - 1;
  if (index < 0 || index >= long(rows.size())) return false;
  return rows[size_t(index)]->RemoveNode(true);
}

// Both -1 and the cell count append at the end of the row. With 2 cells, 0 and 1 insert before a
// cell, while 3 is refused.
HtmlNode* HtmlNode::InsertCell(long index) {
  if (!Is(L"TR")) return nullptr;
  std::vector<HtmlNode*> cells = RowCells();
  if (index < -1 || index > long(cells.size())) return nullptr;
  HtmlTree tree(m_doc);
  HtmlNode* cell = tree.NewElement(L"TD");
  HtmlNode* before = index == -1 || index == long(cells.size()) ? nullptr : cells[size_t(index)];
  HtmlNode* placed = InsertBefore(cell, before);
  cell->Release();
  return placed;
}

bool HtmlNode::DeleteCell(long index) {
  std::vector<HtmlNode*> cells = RowCells();
  if (cells.empty()) return false;
  if (index == -1) index = long(cells.size()) - 1;
  if (index < 0 || index >= long(cells.size())) return false;
  return cells[size_t(index)]->RemoveNode(true);
}

// Climbs to the nearest table and gives the place among its rows. A row that is not in one of the
// table's sections or directly under it gives -1.
long HtmlNode::RowIndex() const {
  if (!Is(L"TR")) return -1;
  for (HtmlNode* p = m_parent; p; p = p->m_parent)
    if (p->Is(L"TABLE")) {
      std::vector<HtmlNode*> rows = p->TableRows();
      auto it = std::find(rows.begin(), rows.end(), this);
      return it == rows.end() ? -1 : long(it - rows.begin());
    }
  return -1;
}

long HtmlNode::CellIndex() const {
  if (!(Is(L"TD") || Is(L"TH")) || !m_parent) return -1;
  std::vector<HtmlNode*> cells = m_parent->RowCells();
  auto it = std::find(cells.begin(), cells.end(), this);
  return it == cells.end() ? -1 : long(it - cells.begin());
}

// Collections.

HtmlCollection::HtmlCollection(std::vector<HtmlNode*> items) : m_items(std::move(items)) {
  for (HtmlNode* n : m_items) n->AddRef();
}
HtmlCollection::~HtmlCollection() {
  for (HtmlNode* n : m_items) n->Release();
}
HtmlNode* HtmlCollection::Item(long index) const {
  return index >= 0 && index < long(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

// The document.

HtmlDocument::HtmlDocument() {
  m_root = new HtmlNode(this, HtmlNodeKind::Document, L"#document");
}

HtmlDocument::~HtmlDocument() {
  // The tree goes while the document is still whole, because each dying node unhooks itself from
  // m_live. What remains in the list afterwards has other holders.
  ClearSelectionRefs();
  for (HtmlStyleSheet* s : m_sheets) s->Release();
  m_root->Release();
  // Nodes still held elsewhere live on outside any document.
  while (HtmlNode* n = m_live) {
    m_live = n->m_liveNext;
    // Without a document, the destructor of such a node later leaves the list alone, so it never
    // reaches into this freed object.
    n->m_doc = nullptr;
    n->m_livePrev = n->m_liveNext = nullptr;
  }
}

HtmlDocument* HtmlDocument::Create() {
  // The constructor makes only the root. The empty rebuild adds the HTML, HEAD and BODY elements.
  auto* doc = new HtmlDocument;
  doc->Rebuild(L"");
  return doc;
}

// Replaces the tree by the parse of html, keeping the undo record.
void HtmlDocument::Rebuild(std::wstring_view html) {
  ClearSelectionRefs();
  for (HtmlStyleSheet* s : m_sheets) s->Release();
  m_sheets.clear();
  HtmlTree tree(this);
  HtmlTree::ClearChildren(m_root);
  ParseDocument(html, m_root, tree);
  // Parsers always give HTML, HEAD and BODY; a tree cut by the limits still gets them.
  HtmlNode* htmlEl = DocumentElement();
  if (!htmlEl) {
    htmlEl = tree.NewElement(L"HTML");
    tree.Append(m_root, htmlEl);
  }
  if (!Head()) {
    HtmlNode* head = tree.NewElement(L"HEAD");
    // Index 0 puts the head before a body that may already be there.
    HtmlTree::Link(htmlEl, head, 0);
  }
  if (!Body()) tree.Append(htmlEl, tree.NewElement(L"BODY"));
  SetCaretToStart();
  // The rebuild opens no ChangeScope, so it has to raise the version itself. Notifying is left to
  // the caller.
  ++m_version;
}

void HtmlDocument::LoadHtml(std::wstring_view html) {
  m_undo.clear();
  m_redo.clear();
  Rebuild(html);
  Notify(true);
}

void HtmlDocument::LoadBytes(std::string_view bytes) {
  LoadHtml(Utf8ToWide(PageToUtf8(bytes.substr(0, HtmlDocumentLimits::kMaxTextChars), "")));
}

// Reads until the stream returns something other than S_OK or gives no bytes. A read error or too
// much data returns before LoadBytes, so the current document stays as it was.
HRESULT HtmlDocument::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
    if (FAILED(hr)) return hr;
    // Appended before the result is tested, so bytes that come with a final S_FALSE are kept.
    bytes.append(chunk, got);
    if (bytes.size() > HtmlDocumentLimits::kMaxTextChars) return E_OUTOFMEMORY;
    if (hr != S_OK || got == 0) break;
  }
  LoadBytes(bytes);
  return S_OK;
}

std::wstring HtmlDocument::Html() const { return m_root->InnerHtml(); }

HtmlNode* HtmlDocument::DocumentElement() const {
  for (HtmlNode* c : m_root->m_children)
    if (c->Is(L"HTML")) return c;
  return nullptr;
}

HtmlNode* HtmlDocument::Head() const {
  HtmlNode* h = DocumentElement();
  if (!h) return nullptr;
  for (HtmlNode* c : h->m_children)
    if (c->Is(L"HEAD")) return c;
  return nullptr;
}

HtmlNode* HtmlDocument::Body() const {
  HtmlNode* h = DocumentElement();
  if (!h) return nullptr;
  for (HtmlNode* c : h->m_children)
    if (c->Is(L"BODY") || c->Is(L"FRAMESET")) return c;
  return nullptr;
}

HtmlNode* HtmlDocument::CreateElement(std::wstring_view tag) {
  std::wstring name = UpperAscii(tag);
  // "<P align=center>" style names are taken as their tag name only.
  if (!name.empty() && name.front() == L'<') {
    HtmlNode* holder = HtmlTree(this).NewElement(L"DIV");
    HtmlTree tree(this);
    tree.InsertParsed(holder, 0, tag, L"BODY");
    HtmlNode* first = holder->FirstChild();
    HtmlNode* made = nullptr;
    if (first && first->IsElement()) {
      // Unlinking hands the holder's reference to the caller, so the element outlives the holder.
      // Markup whose first node is not an element gives null.
      made = HtmlTree::Unlink(first);
    }
    holder->Release();
    return made;
  }
  for (wchar_t c : name)
    if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_' || c == L':'))
      return nullptr;
  if (name.empty()) return nullptr;
  return new HtmlNode(this, HtmlNodeKind::Element, name);
}

HtmlNode* HtmlDocument::CreateTextNode(std::wstring_view text) {
  return HtmlTree(this).NewText(std::wstring(text));
}

HtmlCollection* HtmlDocument::ElementsByTag(std::wstring_view tag) const {
  return new HtmlCollection(m_root->ElementsByTag(tag));
}

// Walks in document order, so the first element wins when an id is repeated. The comparison is
// case-sensitive.
HtmlNode* HtmlDocument::ElementById(std::wstring_view id) const {
  for (HtmlNode* n : m_root->ElementsByTag(L"*"))
    if (n->GetAttribute(L"id") == id) return n;
  return nullptr;
}

void HtmlDocument::SetUrl(std::wstring_view url) { m_url = url; }

// Only "on", in either case, turns the mode on, and other values turn it off. The handler is
// called only when the state flips, with false because the tree is unchanged.
void HtmlDocument::SetDesignMode(std::wstring_view mode) {
  std::wstring m = LowerAscii(mode);
  bool on = m == L"on";
  if (on == m_designMode) return;
  m_designMode = on;
  Notify(false);
}

// Undo.

HtmlDocument::ChangeScope::ChangeScope(const HtmlNode* node) {
  // A detached node leaves doc unset, so editing it records and announces nothing. The destructor
  // goes by that stored doc, so the calls stay paired even if the edit moves the node.
  if (node && node->InDocument()) {
    doc = node->m_doc;
    doc->WillChange();
  }
}

HtmlDocument::ChangeScope::~ChangeScope() {
  if (doc) doc->DidChange();
}

void HtmlDocument::BeginUndoUnit() {
  // Units nest, and only the outermost start resets the flag, so an inner unit shares the single
  // snapshot of the outer one.
  if (m_unitDepth++ == 0) m_unitRecorded = false;
}

void HtmlDocument::EndUndoUnit() {
  if (m_unitDepth > 0) --m_unitDepth;
}

void HtmlDocument::WillChange() {
  // The depth is counted before the early returns, so DidChange balances even when nothing is
  // recorded.
  if (m_changeDepth++ > 0) return;
  // A restore must not record itself as a new edit. Within a unit, three edits store one snapshot,
  // taken before the first, so one undo takes back all three.
  if (m_restoring || (m_unitDepth > 0 && m_unitRecorded)) return;
  m_unitRecorded = m_unitDepth > 0;
  m_undo.push_back(TakeSnapshot());
  // A new edit leaves the path that was undone, so the old redo steps no longer fit.
  m_redo.clear();
  // The oldest steps go first when the record grows past its count or size.
  size_t chars = 0;
  for (const Snapshot& s : m_undo) chars += s.html.size();
  // At least one entry stays even if it alone exceeds the size limit, so the latest change can
  // still be undone.
  while (m_undo.size() > 1 && (m_undo.size() > size_t(HtmlDocumentLimits::kMaxUndo) ||
                               chars > HtmlDocumentLimits::kMaxUndoChars)) {
    chars -= m_undo.front().html.size();
    m_undo.erase(m_undo.begin());
  }
}

void HtmlDocument::DidChange() {
  // Inner scopes stop here. The selection is repaired before the handler runs, so the handler sees
  // a settled document.
  if (m_changeDepth > 0 && --m_changeDepth > 0) return;
  ++m_version;
  FixSelection();
  Notify(true);
}

void HtmlDocument::ClearUndo() {
  m_undo.clear();
  m_redo.clear();
  m_typing = false;
}

bool HtmlDocument::CanUndo() const { return !m_undo.empty(); }
bool HtmlDocument::CanRedo() const { return !m_redo.empty(); }

bool HtmlDocument::Undo() {
  if (m_undo.empty()) return false;
  // The present state is saved before it is replaced. After an edit from A to B the undo record
  // holds A; undoing puts B on the redo record and brings A back.
  m_redo.push_back(TakeSnapshot());
  Restore(m_undo.back());
  // Popped only after the restore, which is given the entry in place on the stack.
  m_undo.pop_back();
  return true;
}

bool HtmlDocument::Redo() {
  if (m_redo.empty()) return false;
  m_undo.push_back(TakeSnapshot());
  Restore(m_redo.back());
  m_redo.pop_back();
  return true;
}

void HtmlDocument::SetChangeHandler(std::function<void(bool)> handler) { m_onChange = std::move(handler); }

void HtmlDocument::Notify(bool treeChanged) {
  if (m_onChange) m_onChange(treeChanged);
}

}  // namespace platform::web
