#pragma once
// An editable HTML document of the browser control: a tree of the layer's own nodes (built from
// gumbo's parse), serialised back to HTML with element names in capitals, with style sheets, a
// selection (a text range between two points, or a control range of whole elements), editing
// commands with undo and redo, and the clipboard's "HTML Format". The browser control shows it in
// design mode, laying the serialised text out again after each change.
//
// Texts are wide (WCHAR, one character a unit). Nodes, ranges, collections and sheets are
// reference counted like COM objects: a call that says "new reference" hands one to the caller;
// other node results are borrowed (valid while the tree keeps them). Trees are bounded by
// HtmlDocumentLimits at every entry of outside text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/OleAuto.h"

namespace platform::web {

class HtmlDocument;
class HtmlNode;

struct HtmlDocumentLimits {
  static constexpr int kMaxDepth = 160;            // nesting kept; deeper content is lifted up
  static constexpr int kMaxNodes = 200000;          // nodes kept by one parse
  static constexpr size_t kMaxTextChars = 8u << 20; // characters of one parsed text
  static constexpr int kMaxUndo = 100;              // undo steps kept
  static constexpr size_t kMaxUndoChars = 16u << 20;  // characters all undo steps keep together
};

enum class HtmlNodeKind { Document, Element, Text, Comment };
// Where InsertAdjacentHtml puts its text.
enum class HtmlWhere { BeforeBegin, AfterBegin, BeforeEnd, AfterEnd };

struct HtmlAttribute {
  std::wstring name;  // lower case
  std::wstring value;
};

class RefCounted {
 public:
  ULONG AddRef() { return ++m_refs; }
  ULONG Release();

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  ULONG RefCount() const { return m_refs; }

 private:
  ULONG m_refs = 1;
};

class HtmlNode final : public RefCounted {
 public:
  HtmlNodeKind Kind() const { return m_kind; }
  bool IsElement() const { return m_kind == HtmlNodeKind::Element; }
  // "TABLE", "P", ... for elements; "#text", "#comment", "#document" for the others.
  const std::wstring& TagName() const { return m_tag; }
  bool Is(std::wstring_view tag) const { return m_kind == HtmlNodeKind::Element && m_tag == tag; }
  HtmlDocument* OwnerDocument() const { return m_doc; }

  // Navigation (borrowed results, null at the ends).
  HtmlNode* ParentNode() const { return m_parent; }
  HtmlNode* ParentElement() const;  // null above the HTML element
  HtmlNode* FirstChild() const;
  HtmlNode* LastChild() const;
  HtmlNode* PreviousSibling() const;
  HtmlNode* NextSibling() const;
  size_t ChildNodeCount() const { return m_children.size(); }
  HtmlNode* ChildNode(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
  size_t IndexInParent() const;
  bool Contains(const HtmlNode* other) const;  // other is this node or below it
  bool InDocument() const;                     // reachable from its document's root
  std::vector<HtmlNode*> Children() const;     // the element children
  // Elements below this node with the tag (capitals; L"*" for all), in document order.
  std::vector<HtmlNode*> ElementsByTag(std::wstring_view tag) const;

  // Text and comment nodes.
  const std::wstring& Data() const { return m_data; }
  void SetData(std::wstring_view data);

  // Attributes, names compared without case.
  bool HasAttribute(std::wstring_view name) const;
  std::wstring GetAttribute(std::wstring_view name) const;  // empty when absent
  void SetAttribute(std::wstring_view name, std::wstring_view value);
  bool RemoveAttribute(std::wstring_view name);  // true when it was there
  const std::vector<HtmlAttribute>& Attributes() const { return m_attrs; }

  // The inline style (the style attribute) by CSS property name ("font-size"); an empty value
  // removes the declaration.
  std::wstring GetStyleProperty(std::wstring_view cssName) const;
  void SetStyleProperty(std::wstring_view cssName, std::wstring_view value);

  // HTML of the node and of its content, as the serialiser writes it.
  std::wstring OuterHtml() const;
  std::wstring InnerHtml() const;
  std::wstring InnerText() const;  // text with block ends as "\r\n"
  bool SetInnerHtml(std::wstring_view html);
  bool SetOuterHtml(std::wstring_view html);
  bool SetInnerText(std::wstring_view text);
  bool InsertAdjacentHtml(HtmlWhere where, std::wstring_view html);

  // Tree changes; false or null when the change would break the tree (a node into itself, a
  // second root, a node of another document).
  HtmlNode* AppendChild(HtmlNode* child);                  // borrowed child
  HtmlNode* InsertBefore(HtmlNode* child, HtmlNode* before);  // before null appends
  bool RemoveNode(bool deep);  // deep false keeps the children in the node's place
  HtmlNode* CloneNode(bool deep) const;  // new reference, outside the tree

  // Tables: the rows of a TABLE (across THEAD/TBODY/TFOOT), the cells of a TR.
  std::vector<HtmlNode*> TableRows() const;
  std::vector<HtmlNode*> RowCells() const;
  HtmlNode* InsertRow(long index);   // -1 appends; null when index is out of range
  bool DeleteRow(long index);
  HtmlNode* InsertCell(long index);  // -1 appends
  bool DeleteCell(long index);
  long RowIndex() const;   // of a TR in its table, -1 outside one
  long CellIndex() const;  // of a TD/TH in its row, -1 outside one

 private:
  friend class HtmlDocument;
  friend struct HtmlTree;
  HtmlNode(HtmlDocument* doc, HtmlNodeKind kind, std::wstring tag);
  ~HtmlNode() override;

  // The document's list of its live nodes: a node kept past its document forgets it.
  HtmlDocument* m_doc;
  HtmlNode* m_livePrev = nullptr;
  HtmlNode* m_liveNext = nullptr;
  HtmlNodeKind m_kind;
  std::wstring m_tag;
  std::wstring m_data;
  std::vector<HtmlAttribute> m_attrs;
  HtmlNode* m_parent = nullptr;
  std::vector<HtmlNode*> m_children;  // one reference each
};

// A list of elements held by reference (getElementsByTagName and the like).
class HtmlCollection final : public RefCounted {
 public:
  explicit HtmlCollection(std::vector<HtmlNode*> items);
  long Length() const { return long(m_items.size()); }
  HtmlNode* Item(long index) const;  // borrowed, null out of range

 private:
  ~HtmlCollection() override;
  std::vector<HtmlNode*> m_items;
};

// One rule of a style sheet ("P { margin-top: 0px }").
class HtmlStyleSheet;

class HtmlStyleRule final : public RefCounted {
 public:
  const std::wstring& SelectorText() const { return m_selector; }
  std::wstring GetProperty(std::wstring_view cssName) const;
  void SetProperty(std::wstring_view cssName, std::wstring_view value);  // empty removes
  std::wstring CssText() const;

 private:
  friend class HtmlStyleSheet;
  HtmlStyleRule(HtmlStyleSheet* sheet, std::wstring selector, std::wstring declarations);
  ~HtmlStyleRule() override = default;
  HtmlStyleSheet* m_sheet;  // null once the sheet let go of it
  std::wstring m_selector;
  std::vector<std::pair<std::wstring, std::wstring>> m_decls;
};

// A STYLE element's sheet, or a LINK's (which has an address and no rules here). Changes are
// written back into the STYLE element's text, so they are serialised with the document.
class HtmlStyleSheet final : public RefCounted {
 public:
  const std::wstring& Href() const { return m_href; }
  long RuleCount();
  HtmlStyleRule* Rule(long index);  // borrowed
  // Adds "selector { style }" at index (-1 at the end); the index it got, or -1.
  long AddRule(std::wstring_view selector, std::wstring_view style, long index = -1);
  bool RemoveRule(long index);
  std::wstring CssText();
  HtmlNode* OwnerNode() const { return m_owner; }

 private:
  friend class HtmlDocument;
  friend class HtmlStyleRule;
  HtmlStyleSheet(HtmlNode* owner, std::wstring href);
  ~HtmlStyleSheet() override;
  void Parse();
  void WriteBack();
  HtmlNode* m_owner;  // one reference
  std::wstring m_href;
  std::wstring m_parsedFrom;
  std::vector<HtmlStyleRule*> m_rules;  // one reference each
};

// A place in the tree: in a text node an offset in characters, elsewhere a child index.
struct HtmlPoint {
  HtmlNode* node = nullptr;
  size_t offset = 0;
};

// A text range (two points) or a control range (whole elements such as an image or a table).
class HtmlRange final : public RefCounted {
 public:
  bool IsControl() const { return m_control; }
  // Text ranges.
  HtmlPoint Start() const { return m_start; }
  HtmlPoint End() const { return m_end; }
  bool SetStart(HtmlPoint point);
  bool SetEnd(HtmlPoint point);
  bool IsCollapsed() const;
  void Collapse(bool toStart);
  std::wstring Text() const;
  std::wstring HtmlText() const;  // the content as HTML, the open ancestors closed
  HtmlNode* ParentElement() const;  // the innermost element holding the whole range
  bool MoveToElementText(HtmlNode* element);
  // Replaces the range's content with the HTML; the range collapses after it.
  bool PasteHtml(std::wstring_view html);
  // Control ranges.
  long ControlCount() const { return long(m_items.size()); }
  HtmlNode* ControlItem(long index) const;  // borrowed
  bool AddControl(HtmlNode* element);
  // Makes this range the document's selection.
  void Select();

 private:
  friend class HtmlDocument;
  HtmlRange(HtmlDocument* doc, bool control);
  ~HtmlRange() override;
  HtmlDocument* m_doc;  // one reference
  bool m_control;
  HtmlPoint m_start, m_end;
  std::vector<HtmlNode*> m_items;  // one reference each
};

enum class HtmlSelectionType { None, Text, Control };

// Command ids (the MSHTML command group's numbers) the document carries out.
enum HtmlCommand : UINT {
  kHtmlCmdBackColor = 51, kHtmlCmdBold = 52, kHtmlCmdCopy = 15, kHtmlCmdCut = 16, kHtmlCmdDelete = 17,
  kHtmlCmdFontName = 18, kHtmlCmdFontSize = 19, kHtmlCmdForeColor = 55, kHtmlCmdItalic = 56,
  kHtmlCmdJustifyCenter = 57, kHtmlCmdJustifyLeft = 59, kHtmlCmdJustifyRight = 60, kHtmlCmdJustifyFull = 50,
  kHtmlCmdUnderline = 63, kHtmlCmdPaste = 26, kHtmlCmdRedo = 29, kHtmlCmdSelectAll = 31, kHtmlCmdUndo = 43,
  kHtmlCmdStrikeThrough = 91, kHtmlCmdOpen = 2000, kHtmlCmdHyperlink = 2124, kHtmlCmdUnlink = 2125,
  kHtmlCmdBrowseMode = 2126, kHtmlCmdEditMode = 2127, kHtmlCmdViewSource = 2139, kHtmlCmdHorizontalLine = 2150,
  kHtmlCmdImage = 2168, kHtmlCmdOrderList = 2184, kHtmlCmdUnorderList = 2185, kHtmlCmdIndent = 2186,
  kHtmlCmdOutdent = 2187, kHtmlCmdRemoveFormat = 2230, kHtmlCmdAutoUrlDetect = 2400,
  kHtmlCmdKeepSelection = 2410,
};

class HtmlDocument final : public RefCounted {
 public:
  static HtmlDocument* Create();  // new reference, an empty document (HTML, HEAD, BODY)

  // Loading replaces the tree and clears selection and undo. Bytes are decoded by their meta
  // charset, else GBK; a stream is read whole (bounded by the limits).
  void LoadHtml(std::wstring_view html);
  void LoadBytes(std::string_view bytes);
  HRESULT Load(IStream* stream);
  std::wstring Html() const;  // the whole document serialised

  HtmlNode* Root() const { return m_root; }  // the document node
  HtmlNode* DocumentElement() const;         // HTML
  HtmlNode* Head() const;
  HtmlNode* Body() const;
  HtmlNode* CreateElement(std::wstring_view tag);  // new reference, outside the tree
  HtmlNode* CreateTextNode(std::wstring_view text);  // new reference
  HtmlCollection* ElementsByTag(std::wstring_view tag) const;  // new reference
  HtmlNode* ElementById(std::wstring_view id) const;

  const std::wstring& Url() const { return m_url; }
  void SetUrl(std::wstring_view url);
  // "On" or "Off"; design mode lets the user edit and shows the caret.
  std::wstring DesignMode() const { return m_designMode ? L"On" : L"Off"; }
  void SetDesignMode(std::wstring_view mode);

  // Style sheets of the document in order (STYLE and LINK rel=stylesheet elements).
  long StyleSheetCount();
  HtmlStyleSheet* StyleSheet(long index);  // borrowed
  HtmlStyleSheet* CreateStyleSheet();      // a new STYLE in the head; borrowed

  // The selection.
  HtmlSelectionType SelectionType() const;
  HtmlRange* CreateRange();  // new reference: the selection (a caret is an empty text range)
  HtmlRange* CreateTextRange();  // new reference, collapsed at the start of the body
  HtmlRange* CreateControlRange();  // new reference, empty
  void SetCaret(HtmlPoint point);
  void ExtendSelection(HtmlPoint focus);  // moves the selection's end, the anchor stays
  // Selects the word at a place in text (letters and digits, or a run of wide characters);
  // false, the selection untouched, where there is no word.
  bool SelectWordAt(HtmlPoint point);
  void SelectElement(HtmlNode* element);  // a control selection of one element
  void ClearSelection();
  // The ends of a text selection as the user made it (borrowed; the anchor may follow the focus).
  HtmlPoint Anchor() const;
  HtmlPoint Focus() const;

  // Commands: the state flags (OLECMDF_*) and their execution with an optional value in
  // (text for names and colours, an integer for sizes) and out (the current value).
  DWORD QueryStatus(UINT id);
  HRESULT Exec(UINT id, DWORD option, const VARIANT* in, VARIANT* out);

  // Keys and typing of the design mode (virtual-key codes); true when the document changed or
  // the caret moved.
  bool KeyDown(UINT vk, bool shift, bool ctrl);
  bool TypeText(std::wstring_view text);

  // Undo: each command, typed run and tree change records one step; a unit groups many.
  void BeginUndoUnit();
  void EndUndoUnit();
  // Forgets every step (a clean-up after loading must not be undone back to what it removed).
  void ClearUndo();
  bool CanUndo() const;
  bool CanRedo() const;
  bool Undo();
  bool Redo();

  // Design mode's text for the page: every place for the caret (a text, an empty paragraph or
  // cell) is marked as a numbered run "QVRUN n=..." the page can name; empty ones get a blank.
  std::wstring DisplayHtml() const;
  // A run's character offset as a point (null node when there is no such run), and back.
  HtmlPoint RunPoint(size_t run, size_t offset) const;
  bool PointRun(HtmlPoint point, size_t& run, size_t& offset) const;
  // Elements a click selects whole (pictures, rules, tables) carry "qvctl=K" in the display text.
  HtmlNode* ControlNode(size_t control) const;  // borrowed, null when there is none
  bool ControlIndex(const HtmlNode* element, size_t& control) const;

  // Told after every change of the tree (the view lays out again) and of the selection.
  void SetChangeHandler(std::function<void(bool treeChanged)> handler);
  // Bumped by every change of the tree.
  unsigned long Version() const { return m_version; }

 private:
  friend class HtmlNode;
  friend class HtmlRange;
  friend class HtmlStyleSheet;
  friend struct HtmlTree;
  friend struct HtmlEditing;
  HtmlDocument();
  ~HtmlDocument() override;
  // Brackets every change of the tree: the first records an undo step (unless a unit has one),
  // the last bumps the version, mends the selection and tells the view.
  struct ChangeScope {
    explicit ChangeScope(const HtmlNode* node);  // nothing for nodes outside the tree
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    HtmlDocument* doc = nullptr;
  };
  struct Snapshot;
  void WillChange();
  void DidChange();
  void Rebuild(std::wstring_view html);
  void Notify(bool treeChanged);
  Snapshot TakeSnapshot() const;
  void Restore(const Snapshot& snapshot);
  void ClearSelectionRefs();
  void SetCaretToStart();
  void FixSelection();
  // The commands' work (HtmlCommands.cpp).
  void SelectionPoints(HtmlPoint& start, HtmlPoint& end) const;
  void SelectPoints(HtmlPoint anchor, HtmlPoint focus);
  HtmlPoint DeleteSelection();
  bool ToggleInline(const std::vector<const wchar_t*>& tags);
  bool ApplyFont(const wchar_t* attribute, std::wstring_view value, bool styleBackground);
  bool ApplyBlocks(UINT id);
  bool MakeList(const std::vector<HtmlNode*>& blocks, const wchar_t* listTag);
  bool InsertHtmlAtSelection(std::wstring_view html);
  bool CopyToClipboard();
  bool PasteFromClipboard();
  bool JoinLines(HtmlNode* first, HtmlNode* second);
  bool SplitLine();

  HtmlNode* m_root = nullptr;
  HtmlNode* m_live = nullptr;  // every node made for this document and not yet destroyed
  std::wstring m_url = L"about:blank";
  bool m_designMode = false;
  std::vector<HtmlStyleSheet*> m_sheets;
  // The selection: anchor and focus hold a reference to their nodes; a control selection holds
  // its elements.
  bool m_control = false;
  HtmlPoint m_anchor, m_focus;
  std::vector<HtmlNode*> m_controls;
  struct Snapshot {
    std::wstring html;
    std::vector<size_t> anchorPath, focusPath;  // child indices from the root, then the offset
    bool control = false;
  };
  std::vector<Snapshot> m_undo, m_redo;
  int m_unitDepth = 0;
  bool m_unitRecorded = false;
  int m_changeDepth = 0;
  bool m_restoring = false;
  bool m_typing = false;               // typed characters join the last undo step
  std::vector<std::wstring> m_pending;  // inline tags the next typed text gets ("B", ...)
  unsigned long m_version = 0;
  std::function<void(bool)> m_onChange;
};

// The clipboard's "HTML Format": the header with its four offsets around a fragment.
std::string BuildClipboardHtml(std::string_view utf8Fragment);
// The fragment between its markers (or the offsets' span) of an "HTML Format" block; empty when
// the block is damaged.
std::string ClipboardHtmlFragment(std::string_view block);

}  // namespace platform::web
