#pragma once
// The editable tree's text side: wide and UTF-8 texts, tag classes, the parser's entry points
// and the serialiser. Private to the layer's document files.
#include <string>
#include <string_view>

#include "win32/web/HtmlDocument.h"

namespace platform::web {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
std::wstring UpperAscii(std::wstring_view text);
std::wstring LowerAscii(std::wstring_view text);
bool IsVoidTag(std::wstring_view tag);
bool IsRawTextTag(std::wstring_view tag);
bool IsBlockTag(std::wstring_view tag);

// How the parser makes nodes of the document it fills.
class HtmlTreeOps {
 public:
  virtual ~HtmlTreeOps() = default;
  virtual HtmlNode* NewElement(std::wstring tag) = 0;  // the caller appends it (the tree takes it)
  virtual HtmlNode* NewText(std::wstring text) = 0;
  virtual HtmlNode* NewComment(std::wstring text) = 0;
  virtual void AddAttribute(HtmlNode* element, std::wstring name, std::wstring value) = 0;
  virtual void Append(HtmlNode* parent, HtmlNode* child) = 0;  // takes the new node's reference
};

// A whole document under its document node.
void ParseDocument(std::wstring_view html, HtmlNode* root, HtmlTreeOps& ops);
// A fragment as content of an element of contextTag, appended under into (at nesting depth).
void ParseFragment(std::wstring_view html, std::wstring_view contextTag, HtmlNode* into, HtmlTreeOps& ops,
                   int depth);
// The node's HTML (outer) or its content's (not outer).
void SerializeNode(const HtmlNode* node, bool outer, std::wstring& out);

}  // namespace platform::web
