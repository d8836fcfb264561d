// The editor's document wrapper: attaching the control's document, its mode, command states,
// elements by tag, the selected element and pasting over the selection.
#include "info/editor/HtmlDocument.h"

#include <vector>

#include "info/editor/HtmlClipboard.h"
#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

using platform::web::HtmlRange;

// Goes through Attach so that the unattached state, with no document, no owner and a font size of
// -1, is set in one place.
CHtmlDocument::CHtmlDocument() { Attach(nullptr, nullptr); }

CHtmlDocument::CHtmlDocument(const CHtmlDocument& other)
    : CHtmlNode(other),
      m_pOwner(other.m_pOwner),
      m_pDocument(other.m_pDocument),
      m_nDefaultFontSize(other.m_nDefaultFontSize) {
  // Each wrapper holds a reference of its own, which its destructor gives back.
  if (m_pDocument) m_pDocument->AddRef();
}

CHtmlDocument& CHtmlDocument::operator=(const CHtmlDocument& other) {
  if (this == &other) return *this;
  CHtmlNode::operator=(other);
  // The new reference is taken before the old one is dropped: both wrappers may hold the same
  // document, which must not reach a count of zero in between.
  if (other.m_pDocument) other.m_pDocument->AddRef();
  if (m_pDocument) m_pDocument->Release();
  m_pDocument = other.m_pDocument;
  m_pOwner = other.m_pOwner;
  m_nDefaultFontSize = other.m_nDefaultFontSize;
  return *this;
}

CHtmlDocument::~CHtmlDocument() {
  if (m_pDocument) m_pDocument->Release();
}

// Takes over the caller's reference, so the caller must not release it afterwards. The extra
// AddRef keeps the document alive while the old one is let go, even when both are the same. If the
// wrapper and the caller each hold one reference to it, the count goes 2, 3, 2 and ends at 1, the
// wrapper's own.
void CHtmlDocument::Attach(platform::web::HtmlDocument* document, CHtmlEditor* owner) {
  m_pOwner = owner;
  if (document) document->AddRef();
  if (m_pDocument) m_pDocument->Release();
  m_pDocument = document;
  ResetNode(document ? document->Root() : nullptr);
  m_nDefaultFontSize = -1;
  if (document) document->Release();  // the caller's reference is handed over
}

BOOL CHtmlDocument::IsDesignMode() const {
  return m_pDocument && HtmlNarrow(m_pDocument->DesignMode()).CompareNoCase("On") == 0;
}

DWORD CHtmlDocument::QueryStatus(UINT command) const { return m_pDocument ? m_pDocument->QueryStatus(command) : 0; }

// A caller that passes collection receives the reference and has to release it; otherwise it is
// released here, after the length has been read. The pointer is nulled first, so it is also valid
// to test after an early return.
long CHtmlDocument::CountElementsByTag(LPCSTR tag, platform::web::HtmlCollection** collection) const {
  if (collection) *collection = nullptr;
  if (!m_pDocument || !tag) return 0;
  platform::web::HtmlCollection* found = m_pDocument->ElementsByTag(HtmlWide(tag));
  long length = found->Length();
  if (collection)
    *collection = found;
  else
    found->Release();
  return length;
}

long CHtmlDocument::CountElementsByTag(LPCSTR tag) const { return CountElementsByTag(tag, nullptr); }

// A control selection gives its first element, a text selection the element around it. With
// nothing selected the result is an invalid element, unless evenWhenEmpty asks for the one around
// the caret.
CHtmlElement CHtmlDocument::GetSelectedElement(BOOL evenWhenEmpty) const {
  if (!m_pDocument) return CHtmlElement();
  HtmlRange* range = m_pDocument->CreateRange();
  if (!range) return CHtmlElement();
  CHtmlElement result;
  if (range->IsControl())
    result = CHtmlElement(range->ControlItem(0));
  else if (evenWhenEmpty || !range->Text().empty())
    result = CHtmlElement(range->ParentElement());
  range->Release();
  return result;
}

BOOL CHtmlDocument::PasteHtml(LPCSTR html) {
  if (!m_pDocument) return FALSE;
  HtmlRange* range = m_pDocument->CreateRange();
  if (!range) return FALSE;
  if (range->IsControl()) {
    // The selected elements go; the caret stands where the first of them was.
    std::vector<platform::web::HtmlNode*> items;
    // The elements are collected before the first one is removed, so the loop that removes them
    // does not depend on the range still listing them.
    for (long i = 0; i < range->ControlCount(); ++i) items.push_back(range->ControlItem(i));
    platform::web::HtmlNode* first = items.empty() ? nullptr : items.front();
    platform::web::HtmlPoint place;
    if (first && first->ParentNode()) place = {first->ParentNode(), first->IndexInParent()};
    // Held across the removals, because the parent may itself lie inside another selected element
    // and go with it.
    if (place.node) place.node->AddRef();
    for (platform::web::HtmlNode* item : items) CHtmlNode(item).RemoveNode(TRUE);
    range->Release();
    if (place.node) {
      // A parent that was removed along with the selection can no longer take the caret.
      if (place.node->InDocument()) m_pDocument->SetCaret(place);
      place.node->Release();
    }
    // The old range described the removed elements, so the paste needs a fresh one made from the
    // present selection.
    range = m_pDocument->CreateRange();
    if (!range || range->IsControl()) {
      if (range) range->Release();
      return FALSE;
    }
  }
  BOOL done = range->PasteHtml(HtmlWide(html));
  if (done) range->Select();
  range->Release();
  return done;
}

namespace {
// One hook serves the documents of all editors; it is told which one by the owner passed to it.
// Setting another replaces it, and null turns it off.
void (*g_htmlDocumentLoadedHook)(CHtmlEditor*) = nullptr;
}

void CHtmlDocument::SetLoadedHook(void (*hook)(CHtmlEditor* owner)) { g_htmlDocumentLoadedHook = hook; }

// Loaded as pure ASCII: the document decodes the references itself.
BOOL CHtmlDocument::SetHtml(LPCSTR html) {
  if (!m_pDocument) return FALSE;
  std::wstring wide = HtmlWide(html);
  std::vector<char> ascii(wide.size() * 8 + 1);
  int consumed = int(wide.size());
  int written = int(ascii.size());
  EncodeCharRefs(wide.c_str(), consumed, ascii.data(), written);
  ascii[size_t(written)] = 0;
  // The stream lives on the stack and its Release deletes nothing, so the document must have
  // finished reading when Load returns.
  CHtmlTextStream stream;
  stream.SetText(ascii.data());
  if (FAILED(m_pDocument->Load(&stream))) return FALSE;
  // The stored size belonged to the previous content. It is reset before the hook runs, and
  // neither happens when loading fails.
  m_nDefaultFontSize = -1;
  if (g_htmlDocumentLoadedHook) g_htmlDocumentLoadedHook(m_pOwner);
  return TRUE;
}

CString CHtmlDocument::GetHtml() const {
  if (!m_pDocument) return CString();
  platform::web::HtmlNode* root = m_pDocument->DocumentElement();
  if (!root) return CString();
  std::wstring wide = root->OuterHtml();
  // Through the references and back, as the stored body is made.
  std::vector<char> ascii(wide.size() * 8 + 1);
  int consumed = int(wide.size());
  int written = int(ascii.size());
  EncodeCharRefs(wide.c_str(), consumed, ascii.data(), written);
  // Each decoded character uses up at least one byte, so as many places as bytes, plus one for the
  // terminator, are enough.
  std::vector<WCHAR> back(size_t(written) + 1);
  int length = written;
  int count = int(back.size());
  DecodeCharRefs(ascii.data(), length, back.data(), count);
  // The length comes from the decoder's count, not from a search for the terminator.
  return HtmlNarrow(std::wstring_view(back.data(), size_t(count)));
}
