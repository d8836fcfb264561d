// Clean-up of what the editor does not support: the document is brought down to the elements the
// information pages use, scripting goes, headings, paragraphs and tables take the house style, and
// the user is told which tags were taken away.
#include <cstring>
#include <string>
#include <vector>

#include "info/editor/HtmlCleanUpTags.h"
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlEditorWindows.h"
#include "info/editor/HtmlFormatValues.h"
#include "win32/web/HtmlDocument.h"

namespace htmlcleanup {

// Deeper than any tree the document keeps; a guard, not a rule.
constexpr int kMaxCleanDepth = 512;

void CleanBelow(CHtmlDocument& document, CHtmlElement& element, CString& removed, int depth);

}  // namespace htmlcleanup

void CHtmlDocument::CleanUp() {
  if (!m_pDocument) return;
  const std::wstring before = m_pDocument->Html();
  GetBody(1);
  CHtmlElement html = GetHtmlElement();
  CString removed;
  // One undo step for the whole pass: a step per removal copied the whole document each time.
  m_pDocument->BeginUndoUnit();
  CleanElement(html, removed);
  m_pDocument->EndUndoUnit();
  // What was taken away must not come back with an undo: a script restored that way would be
  // sent with the item.
  if (m_pDocument->Html() != before) m_pDocument->ClearUndo();
  SendHtmlEditorNotify(m_pOwner, kHtmlEditorDocumentLoaded);
  if (!removed.IsEmpty()) {
    CWnd* parent = HtmlEditorParentWindow(m_pOwner);
    ::MessageBox(parent ? parent->GetSafeHwnd() : nullptr, UnsupportedTagsMessage(removed), kUnsupportedTagsCaption,
                 MB_OK | MB_ICONWARNING);
  }
}

void CHtmlDocument::CleanElement(CHtmlElement& element, CString& removedTags) {
  htmlcleanup::CleanBelow(*this, element, removedTags, 0);
}

void htmlcleanup::CleanBelow(CHtmlDocument& document, CHtmlElement& element, CString& removed, int depth) {
  if (!element.IsValid() || depth > kMaxCleanDepth) return;
  const CString name = element.GetTagName();
  if (name.IsEmpty()) return;
  const CString tag = "<" + name + ">";
  const CleanAction action = CleanActionOf(tag);
  switch (action) {
    case kCleanNothing:
      return;
    case kCleanRemove:
      element.RemoveNode(TRUE);
      ReportRemovedTag(removed, tag);
      return;
    case kCleanRemoveQuiet:
      element.RemoveNode(TRUE);
      return;
    case kCleanMeta:
      if (MetaRefreshes(element.GetOuterHtml())) element.RemoveNode(TRUE);
      return;
    case kCleanHeaderCell: {
      CHtmlElement row = element.GetParentElement();
      if (row.IsValid() && row.GetTagName() == "TR") row.RemoveNode(TRUE);
      ReportRemovedTag(removed, tag);
      return;
    }
    default:
      break;
  }

  if (!CleanKeepsStyle(tag)) element.RemoveAttribute("Style");
  for (const char* attribute : kCleanScriptAttributes) {
    // The class is named by its property; the document keeps it as the attribute "class".
    element.RemoveAttribute(strcmp(attribute, "className") == 0 ? "class" : attribute);
  }
  // Last child first, so that deleting one does not move those still to come.
  std::vector<CHtmlElement> children;
  if (platform::web::HtmlNode* node = element.GetNode())
    for (platform::web::HtmlNode* child : node->Children()) children.push_back(CHtmlElement(child));
  for (auto it = children.rbegin(); it != children.rend(); ++it) CleanBelow(document, *it, removed, depth + 1);

  switch (action) {
    case kCleanHeading:
      document.ConvertHeading(tag, element);
      break;
    case kCleanParagraph:
      document.NormaliseParagraph(element);
      break;
    case kCleanTable:
      document.NormaliseTable(element);
      break;
    case kCleanInline:
      if (element.IsBlank()) element.RemoveNode(TRUE);
      break;
    case kCleanStructure:
      break;
    default:  // an element the editor does not know: its content stays
      element.RemoveNode(FALSE);
      ReportRemovedTag(removed, tag);
      break;
  }
}

int CHtmlDocument::ConvertHeading(LPCSTR tag, CHtmlElement& element) {
  if (!element.IsValid()) return 0;
  if (!element.InsertHtml(HeadingParagraphHtml(tag, element.GetInnerHtml()), FALSE, FALSE)) return 0;
  element.RemoveNode(TRUE);
  return 1;
}

int CHtmlDocument::NormaliseParagraph(CHtmlElement& element) {
  CHtmlParagraph paragraph(element.FindAncestor("P"));
  if (!paragraph.IsValid()) return 1;
  static const struct { int index; const char* value; } kHouseStyle[] = {
      {kStyleMarginTop, "1"},   {kStyleMarginBottom, "1"}, {kStyleMarginLeft, "1"},    {kStyleMarginRight, "1"},
      {kStyleTextIndent, "20"}, {kStyleLineHeight, "1"},   {kStyleLetterSpacing, "0"},
  };
  CHtmlStyle style = paragraph.GetStyle();
  for (const auto& item : kHouseStyle) style.SetProperty(item.index, item.value);
  paragraph.SetAttribute("align", "left");
  return 1;
}

int CHtmlDocument::NormaliseTable(CHtmlElement& element) {
  CHtmlTable table(element.FindAncestor("TABLE"));
  if (!table.IsValid()) return 0;
  table.SetRules(0);
  table.SetBackgroundColor("#FFFFFF");
  table.SetBorderColor("#000000");
  table.SetCellSpacing("1");
  table.SetCellPadding("1");
  table.SetBorder("1");
  CString html;
  if (!CollapseTableBorders(table.GetOuterHtml(), html)) return 0;
  return table.SetOuterHtml(html) ? 1 : 0;
}
