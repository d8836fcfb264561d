#pragma once
// Forward declarations of the HTML editor's classes, so headers stay light.

class CHtmlNode;
class CHtmlElement;
class CHtmlTable;
class CHtmlTableRow;
class CHtmlTableCell;
class CHtmlImage;
class CHtmlRule;
class CHtmlParagraph;
class CHtmlStyle;
class CHtmlStyleSheet;
class CHtmlDocument;
class CHtmlEditor;
class CHtmlSourceEdit;
class CHtmlTextStream;

namespace platform::web {
class HtmlNode;
class HtmlDocument;
class HtmlCollection;
class HtmlStyleRule;
class HtmlStyleSheet;
class HtmlRange;
}  // namespace platform::web
