#pragma once
// Value wrappers over the nodes of the editor's document. Each keeps its own reference to the
// layer's node; a wrapper made from nothing, or from a node of another kind, is invalid and the
// callers test IsValid before every use. Texts in and out are the program's GBK.
#include "mfc/Afx.h"
#include "info/editor/Forward.h"

typedef platform::web::HtmlNode IHtmlNode;  // the layer's node, reference counted

class CHtmlNode {
 public:
  CHtmlNode() = default;
  explicit CHtmlNode(IHtmlNode* node);  // takes a reference of its own
  CHtmlNode(const CHtmlNode& other);
  CHtmlNode& operator=(const CHtmlNode& other);
  ~CHtmlNode();

  virtual BOOL IsValid() const { return m_pNode != nullptr; }

  BOOL RemoveNode(BOOL deep);
  CHtmlElement GetPreviousSiblingElement() const;
  CHtmlElement AppendChild(const CHtmlNode& node);
  // The node itself (borrowed), for the layer's calls the wrappers do not cover.
  IHtmlNode* GetNode() const { return m_pNode; }

 protected:
  void ResetNode(IHtmlNode* node);
  IHtmlNode* m_pNode = nullptr;
};

class CHtmlElement : public CHtmlNode {
 public:
  CHtmlElement() = default;
  // Valid for element nodes only; the node field is filled as well.
  explicit CHtmlElement(IHtmlNode* element);
  BOOL IsValid() const override { return m_pElement != nullptr; }

  IHtmlNode* GetInterface() const;  // a new reference (Release it)
  CHtmlStyle GetStyle() const;
  long GetChildCount() const;
  BOOL RemoveAttribute(LPCSTR name);
  BOOL SetAttribute(LPCSTR name, LPCSTR value);
  BOOL SetInnerHtml(LPCSTR html);
  BOOL SetOuterHtml(LPCSTR html);
  // inside and before: "afterBegin"; inside: "beforeEnd"; before: "beforeBegin"; else "afterEnd".
  BOOL InsertHtml(LPCSTR html, BOOL before, BOOL inside);
  CHtmlElement GetParentElement() const;
  CHtmlElement CreateChild(LPCSTR tag);

  // Element texts (tag names in capitals).
  CString GetTagName() const;
  CString GetInnerText() const;
  CString GetInnerHtml() const;
  CString GetOuterHtml() const;
  CString GetAttributeText(LPCSTR name) const;
  CString GetClassName() const;
  BOOL IsBlank() const;
  CHtmlElement FindAncestor(LPCSTR tag) const;
  CHtmlElement SkipAncestors(LPCSTR tagList) const;

 protected:
  IHtmlNode* m_pElement = nullptr;  // same node as m_pNode when set; no reference of its own
};

// Item index of a collection of elements; invalid when absent.
CHtmlElement GetCollectionItem(platform::web::HtmlCollection* collection, long index);
