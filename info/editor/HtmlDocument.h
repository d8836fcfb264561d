#pragma once
// The editor's document: the layer's editable document of the editor's browser control, with the
// operations of the editor on it (selection, insertion, commands, clean-up, formatting). The
// editor holds one for its whole life and attaches the control's document to it.
#include "info/editor/HtmlElements.h"
#include "info/editor/HtmlStyle.h"
#include "info/editor/HtmlTable.h"

struct VARIANT;
struct HyperParagraphProp;
struct TagSpan;

// The editor's own command: the font size of the selection in pixels (a 32-bit integer value).
#define HTML_CMD_FONTSIZE_PX 5005

class CHtmlDocument : public CHtmlNode {
 public:
  CHtmlDocument();
  CHtmlDocument(const CHtmlDocument& other);
  CHtmlDocument& operator=(const CHtmlDocument& other);
  ~CHtmlDocument();

  BOOL IsValid() const override { return m_pDocument != nullptr; }
  // Takes the document (its reference is handed over and released here) and the owner.
  void Attach(platform::web::HtmlDocument* document, CHtmlEditor* owner);
  platform::web::HtmlDocument* GetDocument() const { return m_pDocument; }  // borrowed
  CHtmlEditor* GetOwner() const { return m_pOwner; }

  BOOL IsDesignMode() const;
  DWORD QueryStatus(UINT command) const;
  // Stores the collection (a new reference, the caller releases it) and returns its length.
  long CountElementsByTag(LPCSTR tag, platform::web::HtmlCollection** collection) const;
  long CountElementsByTag(LPCSTR tag) const;
  CHtmlElement GetSelectedElement(BOOL evenWhenEmpty) const;
  BOOL PasteHtml(LPCSTR html);

  // Skeleton, selection and insertion.
  CHtmlElement GetHtmlElement() const;
  CHtmlElement GetHead() const;
  CHtmlElement GetBody(int create);
  CString GetUrl() const;
  void MakeImageSourcesAbsolute();
  int InsertTable(int rows, int columns);
  int InsertImage(LPCSTR source);
  int WrapSelection(LPCSTR openText, LPCSTR closeText);
  HRESULT CopySelection();
  // The whole document's HTML; loading a text (every character above 126 as a reference) through
  // the document's stream loader, after which the owner is told (SetLoadedHook).
  CString GetHtml() const;
  BOOL SetHtml(LPCSTR html);
  // Called with the owner after every successful SetHtml (the editor schedules its clean-up).
  static void SetLoadedHook(void (*hook)(CHtmlEditor* owner));

  // Tables.
  CHtmlTableCell GetSelectedCell();
  void InsertColumn(int after);
  void InsertRow(int after);

  // Clean-up of unsupported tags.
  void CleanUp();
  void CleanElement(CHtmlElement& element, CString& removedTags);
  int NormaliseTable(CHtmlElement& element);
  int NormaliseParagraph(CHtmlElement& element);
  int ConvertHeading(LPCSTR tag, CHtmlElement& element);

  // Formatting.
  CHtmlStyleSheet GetStyleSheet() const;
  BOOL SetStyleRule(LPCSTR selector, int index, LPCSTR value);
  int GetDefaultFontSize();
  BOOL Exec(int id, const VARIANT& value, int showUI);
  BOOL QueryValue(int id, VARIANT& out);
  BOOL SetFontSizePx(unsigned px);
  int GetFontSizePx();
  void ConvertFontSizes(CHtmlElement& element, LPCSTR sizeText);
  int CollectSelectedParagraphs(CArray<CHtmlElement, CHtmlElement&>& elements);
  CHtmlElement EnsureParagraph(CHtmlElement& element);
  void ReformatSelectedParagraph();
  void ApplyParagraphStyle(CHtmlElement& element, const HyperParagraphProp& style);

 protected:
  CHtmlEditor* m_pOwner = nullptr;                     // not reference counted
  platform::web::HtmlDocument* m_pDocument = nullptr;  // one reference
  int m_nDefaultFontSize = -1;                         // cache of GetDefaultFontSize
};
