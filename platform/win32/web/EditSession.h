#pragma once
// The browser control's editable document: made from the page shown when it is first asked for,
// kept until the control shows another page. While it lives, the control draws the document's own
// serialisation, again after every change of its tree, and in design mode gives it the keys.
#include <functional>
#include <string>

#include "win32/WinDef.h"

namespace platform::web {

class HtmlDocument;

class EditSession {
 public:
  // onTree: the tree changed (draw it again); onState: tree, selection or command states changed.
  EditSession(std::function<void()> onTree, std::function<void()> onState);
  ~EditSession();
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  // Starts from the page bytes at its address (GBK).
  void Begin(const std::string& bytes, const std::string& url);
  void End();
  HtmlDocument* Document() const { return m_doc; }  // borrowed; null when none
  bool Active() const { return m_doc != nullptr; }
  bool Editable() const;  // design mode "On"
  // The document as UTF-8 HTML for the page renderer: in design mode its display text, whose
  // numbered runs let the page place the caret.
  std::string Utf8Html();
  // Keys of design mode; true when taken. Characters come as GBK bytes (a lead byte waits for
  // its trail byte).
  bool KeyDown(UINT vk, bool shift, bool ctrl);
  bool Char(unsigned char byte);

 private:
  HtmlDocument* m_doc = nullptr;  // one reference
  std::function<void()> m_onTree, m_onState;
  int m_lead = -1;
  bool m_shownEditable = false;  // the text last drawn was the design mode's
};

}  // namespace platform::web
