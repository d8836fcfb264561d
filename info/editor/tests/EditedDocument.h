#pragma once
// A document of the layer loaded from a text and attached to the editor's wrapper, with the few
// moves a test makes on it: find an element, put the caret into a text, select an element.
#include <string>
#include <vector>

#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlEditorWindows.h"
#include "info/editor/HtmlText.h"
#include "testing/ModalWatch.h"
#include "win32/RecordingDC.h"
#include "win32/web/HtmlDocument.h"

// The document stands in an editor whose parent and notify windows are one host window of the
// test: boxes get an owner (so a watch sees them) and notifications are counted. The lookup is
// bound for the document's life and unbound whatever way the test ends.
class EditedDocument {
 public:
  explicit EditedDocument(const wchar_t* html, const wchar_t* url = nullptr) {
    m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    s_host = &m_host;
    BindHtmlEditorWindows({[](const CHtmlEditor*) -> CWnd* { return s_host; },
                           [](const CHtmlEditor*) -> CWnd* { return s_host; }});
    platform::web::HtmlDocument* raw = platform::web::HtmlDocument::Create();
    if (url) raw->SetUrl(url);
    raw->LoadHtml(html);
    raw->SetDesignMode(L"On");
    // The editor is only a key of the lookup here; nothing reads through it.
    m_doc.Attach(raw, reinterpret_cast<CHtmlEditor*>(&m_host));  // the wrapper takes the reference
  }
  ~EditedDocument() {
    BindHtmlEditorWindows({});
    s_host = nullptr;
    if (::IsWindow(m_host.m_hWnd)) m_host.DestroyWindow();
  }
  EditedDocument(const EditedDocument&) = delete;
  EditedDocument& operator=(const EditedDocument&) = delete;


  CHtmlDocument& Doc() { return m_doc; }
  platform::web::HtmlDocument* Raw() const { return m_doc.GetDocument(); }

  // The index-th element with the tag (capitals), invalid when there is none.
  CHtmlElement Element(LPCSTR tag, long index = 0) const {
    platform::web::HtmlCollection* items = nullptr;
    m_doc.CountElementsByTag(tag, &items);
    CHtmlElement element = GetCollectionItem(items, index);
    if (items) items->Release();
    return element;
  }

  // The caret into the first text that holds `text`, after `offset` of its characters.
  bool CaretIn(const wchar_t* text, size_t offset = 0) {
    platform::web::HtmlNode* node = FindText(Raw()->Root(), text);
    if (!node) return false;
    Raw()->SetCaret({node, node->Data().find(text) + offset});
    return true;
  }
  // A text selection from the start of one text to the end of another.
  bool SelectTexts(const wchar_t* from, const wchar_t* to) {
    platform::web::HtmlNode* a = FindText(Raw()->Root(), from);
    platform::web::HtmlNode* b = FindText(Raw()->Root(), to);
    if (!a || !b) return false;
    Raw()->SetCaret({a, a->Data().find(from)});
    Raw()->ExtendSelection({b, b->Data().find(to) + std::wstring(to).size()});
    return true;
  }

  // The HTML of the first element with the tag, as the document serialises it (GBK text).
  std::string Html(LPCSTR tag, long index = 0) const {
    const CHtmlElement element = Element(tag, index);
    return element.IsValid() ? std::string((LPCSTR)element.GetOuterHtml()) : std::string();
  }
  std::string BodyHtml() const {
    const CHtmlElement body = Element("BODY");
    return body.IsValid() ? std::string((LPCSTR)body.GetInnerHtml()) : std::string();
  }

 private:
  static platform::web::HtmlNode* FindText(platform::web::HtmlNode* node, const wchar_t* text) {
    if (!node) return nullptr;
    if (node->Kind() == platform::web::HtmlNodeKind::Text && node->Data().find(text) != std::wstring::npos) return node;
    for (size_t i = 0; i < node->ChildNodeCount(); ++i)
      if (platform::web::HtmlNode* found = FindText(node->ChildNode(i), text)) return found;
    return nullptr;
  }

  // Notifications the editor sent to its notify window, by code.
  class Host : public CWnd {
   public:
    std::vector<WPARAM> notified;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == kHtmlEditorNotifyMessage) notified.push_back(wParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  };
  static inline CWnd* s_host = nullptr;
  Host m_host;
  CHtmlDocument m_doc;

 public:
  const std::vector<WPARAM>& Notified() const { return m_host.notified; }
  CWnd* Window() { return &m_host; }
};

// Message boxes that come while it lives: closed as they wait, with their captions and the texts
// they drew.
struct BoxWatch {
  platform::DrawRecorder drawn;
  platform::ModalWatch watch;
  size_t Count() const { return watch.met.size(); }
  std::string Caption(size_t i) const { return i < watch.met.size() ? watch.met[i].caption : std::string(); }
  // Some box drew a text holding `text`.
  bool Said(const char* text) const {
    for (const platform::DrawCall& call : drawn.Calls(platform::DrawKind::Text))
      if (call.text.find(text) != std::string::npos) return true;
    return false;
  }
};
