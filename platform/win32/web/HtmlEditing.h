#pragma once
// The editing work behind the document's commands, ranges and keys. Private to the layer.
#include <string>
#include <vector>

#include "win32/web/HtmlDocument.h"

namespace platform::web {

std::vector<size_t> PointPath(HtmlPoint p);
int ComparePoints(HtmlPoint a, HtmlPoint b);
size_t PointLimit(const HtmlNode* n);
bool PointUsable(HtmlPoint p);
void HoldPoint(HtmlPoint& slot, HtmlPoint value);  // keeps a reference to the point's node
std::vector<std::pair<std::wstring, std::wstring>> ParseDeclarations(std::wstring_view text);
std::wstring WriteDeclarations(const std::vector<std::pair<std::wstring, std::wstring>>& decls);

struct HtmlEditing {
  // A boundary between nodes: in container, before next (null: at the end).
  struct Boundary {
    HtmlNode* container = nullptr;
    HtmlNode* next = nullptr;
  };

  static HtmlPoint FirstCaretPoint(HtmlNode* element);
  static std::wstring RangeText(HtmlPoint start, HtmlPoint end);
  static std::wstring RangeHtml(HtmlPoint start, HtmlPoint end);
  // Replaces start..end with the HTML (a change of its own); after gets the point behind it.
  static bool Replace(HtmlDocument* doc, HtmlPoint start, HtmlPoint end, std::wstring_view html, HtmlPoint* after);

  // Pieces the commands share.
  static Boundary SplitText(HtmlPoint p);
  static HtmlPoint PointOf(Boundary b);  // a caret point, inside a neighbouring text when there is one
  static Boundary SplitUpTo(HtmlNode* top, Boundary at);
  static HtmlPoint DeleteContents(HtmlPoint start, HtmlPoint end);
  static HtmlPoint InsertFragment(HtmlDocument* doc, HtmlPoint at, std::wstring_view html);
  static HtmlNode* BlockOf(HtmlNode* node);  // the paragraph-like element holding node, or null
  // The text nodes wholly inside start..end after splitting the texts at both ends.
  static std::vector<HtmlNode*> SplitRangeTexts(HtmlPoint& start, HtmlPoint& end);
  static std::vector<HtmlNode*> RangeBlocks(HtmlDocument* doc, HtmlPoint start, HtmlPoint end);
  // Texts the caret can stand in (not whitespace between blocks, not script or style text).
  static bool IsCaretText(const HtmlNode* n);
  // The caret's runs below body in order: its texts and its empty paragraphs and cells.
  static std::vector<HtmlNode*> Runs(HtmlNode* body);
  // The elements selected whole by a click, in document order.
  static std::vector<HtmlNode*> Controls(HtmlNode* body);
};

}  // namespace platform::web
