// The runs that tie the document to the page laid out from it: design mode gives the page a
// text in which every place for the caret is a numbered element, so a point of the page names a
// run and an offset, and a run and offset name a point of the document.
#include <algorithm>
#include <unordered_map>

#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlEditing.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

namespace {

bool IsEmptyRunBlock(const HtmlNode* n) {
  if (!n->IsElement() || n->ChildNodeCount() != 0) return false;
  return n->Is(L"TD") || n->Is(L"TH") ||
         (HtmlEditing::BlockOf(const_cast<HtmlNode*>(n)) == n && !IsVoidTag(n->TagName()));
}

}  // namespace

bool HtmlEditing::IsCaretText(const HtmlNode* n) {
  if (n->Kind() != HtmlNodeKind::Text || n->Data().empty()) return false;
  const HtmlNode* p = n->ParentNode();
  if (!p || !p->IsElement() || IsRawTextTag(p->TagName())) return false;
  bool blank = true;
  for (wchar_t c : n->Data())
    if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') blank = false;
  if (!blank) return true;
  // Whitespace between blocks and table parts is no place for the caret.
  static const wchar_t* const kFlow[] = {L"BODY", L"TABLE", L"TBODY", L"THEAD", L"TFOOT", L"TR", L"UL",
                                         L"OL",   L"DL",    L"TD",    L"TH",    L"DIV",   L"BLOCKQUOTE", L"HTML"};
  for (const wchar_t* t : kFlow)
    if (p->TagName() == t) return false;
  return true;
}

std::vector<HtmlNode*> HtmlEditing::Runs(HtmlNode* body) {
  std::vector<HtmlNode*> runs;
  if (!body) return runs;
  std::vector<HtmlNode*> stack;
  for (size_t i = body->ChildNodeCount(); i > 0; --i) stack.push_back(body->ChildNode(i - 1));
  while (!stack.empty()) {
    HtmlNode* n = stack.back();
    stack.pop_back();
    if (IsCaretText(n) || IsEmptyRunBlock(n)) runs.push_back(n);
    if (n->IsElement() && IsRawTextTag(n->TagName())) continue;
    for (size_t i = n->ChildNodeCount(); i > 0; --i) stack.push_back(n->ChildNode(i - 1));
  }
  return runs;
}

std::vector<HtmlNode*> HtmlEditing::Controls(HtmlNode* body) {
  std::vector<HtmlNode*> controls;
  if (!body) return controls;
  for (HtmlNode* n : body->ElementsByTag(L"*"))
    if (n->Is(L"IMG") || n->Is(L"HR") || n->Is(L"TABLE")) controls.push_back(n);
  return controls;
}

HtmlNode* HtmlDocument::ControlNode(size_t control) const {
  std::vector<HtmlNode*> controls = HtmlEditing::Controls(Body());
  return control < controls.size() ? controls[control] : nullptr;
}

bool HtmlDocument::ControlIndex(const HtmlNode* element, size_t& control) const {
  std::vector<HtmlNode*> controls = HtmlEditing::Controls(Body());
  auto at = std::find(controls.begin(), controls.end(), element);
  if (at == controls.end()) return false;
  control = size_t(at - controls.begin());
  return true;
}

std::wstring HtmlDocument::DisplayHtml() const {
  HtmlNode* body = Body();
  if (!body) return Html();
  std::vector<HtmlNode*> runs = HtmlEditing::Runs(body);
  // A copy of the tree with the runs marked; the original stays as it is.
  HtmlNode* copy = m_root->CloneNode(true);
  std::vector<HtmlNode*> originals{m_root}, copies{copy};
  std::vector<std::pair<HtmlNode*, HtmlNode*>> pairs;
  while (!originals.empty()) {
    HtmlNode* o = originals.back();
    HtmlNode* c = copies.back();
    originals.pop_back();
    copies.pop_back();
    pairs.emplace_back(o, c);
    for (size_t i = 0; i < o->ChildNodeCount() && i < c->ChildNodeCount(); ++i) {
      originals.push_back(o->ChildNode(i));
      copies.push_back(c->ChildNode(i));
    }
  }
  // The copy is outside the tree: marking it records nothing and tells no one.
  auto* self = const_cast<HtmlDocument*>(this);
  std::vector<HtmlNode*> controls = HtmlEditing::Controls(body);
  std::unordered_map<const HtmlNode*, size_t> runIndex, controlIndex;
  for (size_t i = 0; i < runs.size(); ++i) runIndex[runs[i]] = i;
  for (size_t i = 0; i < controls.size(); ++i) controlIndex[controls[i]] = i;
  for (auto [o, c] : pairs) {
    auto control = controlIndex.find(o);
    if (control != controlIndex.end()) c->SetAttribute(L"qvctl", std::to_wstring(control->second));
    auto at = runIndex.find(o);
    if (at == runIndex.end()) continue;
    HtmlNode* mark = self->CreateElement(L"QVRUN");
    mark->SetAttribute(L"n", std::to_wstring(at->second));
    if (c->Kind() == HtmlNodeKind::Text) {
      c->ParentNode()->InsertBefore(mark, c);
      mark->AppendChild(c);
    } else {
      HtmlNode* blank = self->CreateTextNode(L"\xA0");
      mark->AppendChild(blank);
      blank->Release();
      c->AppendChild(mark);
    }
    mark->Release();
  }
  std::wstring out = copy->InnerHtml();
  copy->Release();
  return out;
}

HtmlPoint HtmlDocument::RunPoint(size_t run, size_t offset) const {
  std::vector<HtmlNode*> runs = HtmlEditing::Runs(Body());
  if (run >= runs.size()) return {};
  HtmlNode* n = runs[run];
  if (n->Kind() != HtmlNodeKind::Text) return {n, 0};
  return {n, std::min(offset, n->Data().size())};
}

bool HtmlDocument::PointRun(HtmlPoint point, size_t& run, size_t& offset) const {
  if (!PointUsable(point)) return false;
  std::vector<HtmlNode*> runs = HtmlEditing::Runs(Body());
  if (runs.empty()) return false;
  auto at = std::find(runs.begin(), runs.end(), point.node);
  if (at != runs.end()) {
    run = size_t(at - runs.begin());
    offset = point.node->Kind() == HtmlNodeKind::Text ? point.offset : 0;
    return true;
  }
  // Between nodes: the end of the last run before the point, else the start of the first.
  size_t best = runs.size();
  for (size_t i = 0; i < runs.size(); ++i) {
    HtmlPoint end{runs[i], PointLimit(runs[i])};
    if (runs[i]->Kind() != HtmlNodeKind::Text) end = {runs[i], 0};
    if (ComparePoints(end, point) <= 0) best = i;
  }
  if (best == runs.size()) {
    run = 0;
    offset = 0;
  } else {
    run = best;
    offset = runs[best]->Kind() == HtmlNodeKind::Text ? runs[best]->Data().size() : 0;
  }
  return true;
}

}  // namespace platform::web
