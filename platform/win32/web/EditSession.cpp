/*
 * Holds one editable document at a time and reports its changes through two callbacks. Begin
 * replaces the previous document, and End or destruction lets it go. Keys and bytes reach it only
 * in design mode. Utf8Html picks the text by that mode and remembers the pick, which the change
 * handler compares when deciding on a redraw.
 */
#include "win32/web/EditSession.h"

#include "win32/WinNls.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

EditSession::EditSession(std::function<void()> onTree, std::function<void()> onState)
    : m_onTree(std::move(onTree)), m_onState(std::move(onState)) {}

EditSession::~EditSession() { End(); }

void EditSession::Begin(const std::string& bytes, const std::string& url) {
  End();
  m_doc = HtmlDocument::Create();
  if (!bytes.empty()) m_doc->LoadBytes(bytes);
  m_doc->SetUrl(std::wstring(url.begin(), url.end()));
  m_shownEditable = false;
  // Set after loading, so the load itself reaches neither callback through it.
  m_doc->SetChangeHandler([this](bool treeChanged) {
    // Design mode going on or off changes the text drawn (its runs carry the caret's places).
    if ((treeChanged || Editable() != m_shownEditable) && m_onTree) m_onTree();
    if (m_onState) m_onState();
  });
}

void EditSession::End() {
  if (m_doc == nullptr) return;
  // The handler captures this, and other references may keep the document alive after the session,
  // so it is detached before the release.
  m_doc->SetChangeHandler(nullptr);
  m_doc->Release();
  m_doc = nullptr;
  m_lead = -1;
}

bool EditSession::Editable() const { return m_doc && m_doc->DesignMode() == L"On"; }

std::string EditSession::Utf8Html() {
  if (!m_doc) return std::string();
  m_shownEditable = Editable();
  return WideToUtf8(m_shownEditable ? m_doc->DisplayHtml() : m_doc->Html());
}

bool EditSession::KeyDown(UINT vk, bool shift, bool ctrl) {
  if (!Editable()) return false;
  m_doc->KeyDown(vk, shift, ctrl);
  return true;
}

bool EditSession::Char(unsigned char byte) {
  if (!Editable()) return false;
  // Control characters are the keys' business (Enter, Backspace, Tab ...).
  if (m_lead < 0 && byte < 0x20) return true;
  char gbk[3] = {};
  if (m_lead >= 0) {
    gbk[0] = (char)m_lead;
    gbk[1] = (char)byte;
    m_lead = -1;
  } else if (byte >= 0x81 && byte <= 0xFE) {
    // 0xD6 waits here; 0xD0 then completes the pair and one character is typed.
    m_lead = byte;
    return true;
  } else {
    gbk[0] = (char)byte;
  }
  WCHAR wide[4] = {};
  const int n = MultiByteToWideChar(936, 0, gbk, -1, wide, 4);
  // n counts the terminator: 'A' gives 2, so one character is typed; 0 means the conversion
  // failed.
  if (n > 1) m_doc->TypeText(std::wstring_view(wide, (size_t)n - 1));
  return true;
}

}  // namespace platform::web
