// The node and element wrappers of the editor's document.
#include "info/editor/HtmlNode.h"

#include "info/editor/HtmlStyle.h"
#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

using platform::web::HtmlWhere;

// Takes one reference that the destructor gives back, so wrappers of the same node can end in any
// order. Null is accepted and leaves the wrapper invalid.
CHtmlNode::CHtmlNode(IHtmlNode* node) : m_pNode(node) {
  if (m_pNode) m_pNode->AddRef();
}

CHtmlNode::CHtmlNode(const CHtmlNode& other) : m_pNode(other.m_pNode) {
  if (m_pNode) m_pNode->AddRef();
}

CHtmlNode& CHtmlNode::operator=(const CHtmlNode& other) {
  ResetNode(other.m_pNode);
  return *this;
}

CHtmlNode::~CHtmlNode() {
  if (m_pNode) m_pNode->Release();
}

void CHtmlNode::ResetNode(IHtmlNode* node) {
  // The new node gains its reference before the old one loses its own. When both are the same
  // node, as in a self-assignment, the count cannot reach zero in between.
  if (node) node->AddRef();
  if (m_pNode) m_pNode->Release();
  m_pNode = node;
}

BOOL CHtmlNode::RemoveNode(BOOL deep) { return m_pNode && m_pNode->RemoveNode(deep != FALSE); }

CHtmlElement CHtmlNode::GetPreviousSiblingElement() const {
  if (!m_pNode) return CHtmlElement();
  // Steps over siblings that are not elements, such as text: from the last node of "B, text, I" it
  // returns B.
  for (IHtmlNode* n = m_pNode->PreviousSibling(); n; n = n->PreviousSibling())
    if (n->IsElement()) return CHtmlElement(n);
  return CHtmlElement();
}

CHtmlElement CHtmlNode::AppendChild(const CHtmlNode& node) {
  if (!m_pNode || !node.m_pNode) return CHtmlElement();
  // CHtmlElement accepts elements only, so after appending a text node the result is invalid. An
  // invalid result alone does not prove that nothing was appended.
  return CHtmlElement(m_pNode->AppendChild(node.m_pNode));
}

CHtmlElement::CHtmlElement(IHtmlNode* element) : CHtmlNode(element && element->IsElement() ? element : nullptr) {
  // A plain copy of the base's pointer: the reference counted by CHtmlNode covers both fields, so
  // this one must never be released.
  m_pElement = m_pNode;
}

IHtmlNode* CHtmlElement::GetInterface() const {
  if (m_pElement) m_pElement->AddRef();
  return m_pElement;
}

CHtmlStyle CHtmlElement::GetStyle() const { return CHtmlStyle(m_pElement, CHtmlStyle::InlinePart); }

long CHtmlElement::GetChildCount() const { return m_pElement ? long(m_pElement->Children().size()) : 0; }

BOOL CHtmlElement::RemoveAttribute(LPCSTR name) {
  return m_pElement && name && m_pElement->RemoveAttribute(HtmlWide(name));
}

BOOL CHtmlElement::SetAttribute(LPCSTR name, LPCSTR value) {
  if (!m_pElement || !name || !*name) return FALSE;
  m_pElement->SetAttribute(HtmlWide(name), HtmlWide(value));
  // Success is judged by asking whether the attribute now exists, not by comparing its value.
  return m_pElement->HasAttribute(HtmlWide(name));
}

BOOL CHtmlElement::SetInnerHtml(LPCSTR html) { return m_pElement && m_pElement->SetInnerHtml(HtmlWide(html)); }

BOOL CHtmlElement::SetOuterHtml(LPCSTR html) { return m_pElement && m_pElement->SetOuterHtml(HtmlWide(html)); }

BOOL CHtmlElement::InsertHtml(LPCSTR html, BOOL before, BOOL inside) {
  if (!m_pElement) return FALSE;
  HtmlWhere where = inside ? (before ? HtmlWhere::AfterBegin : HtmlWhere::BeforeEnd)
                           : (before ? HtmlWhere::BeforeBegin : HtmlWhere::AfterEnd);
  return m_pElement->InsertAdjacentHtml(where, HtmlWide(html));
}

CHtmlElement CHtmlElement::GetParentElement() const {
  return m_pElement ? CHtmlElement(m_pElement->ParentElement()) : CHtmlElement();
}

CHtmlElement CHtmlElement::CreateChild(LPCSTR tag) {
  if (!m_pElement || !m_pElement->OwnerDocument()) return CHtmlElement();
  IHtmlNode* made = m_pElement->OwnerDocument()->CreateElement(HtmlWide(tag));
  if (!made) return CHtmlElement();
  CHtmlElement child = AppendChild(CHtmlNode(made));
  // Gives back the reference held since CreateElement. It must come after AppendChild, because
  // until then this may be the only thing keeping the new element alive.
  made->Release();
  return child;
}

CHtmlElement GetCollectionItem(platform::web::HtmlCollection* collection, long index) {
  if (!collection) return CHtmlElement();
  return CHtmlElement(collection->Item(index));
}
