#pragma once
// One HTML page of the browser control: parsed by gumbo and laid out by litehtml, drawn on the
// layer's DCs with the layer's fonts. Forms draw their fields (text, password, check and radio
// boxes, buttons, selections, text areas); clicks on links and submit buttons go to the host.
// Addresses inside are UTF-8. Everything here runs on the thread that owns the window.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/WinDef.h"

namespace platform::web {

// What a page asks of the window that shows it.
class PageHost {
 public:
  virtual ~PageHost() = default;
  // A link was followed (absolute address, the link's target frame).
  virtual void FollowLink(const std::string& url, const std::string& target) = 0;
  // A form was sent: for GET the query is in the address and post is empty.
  virtual void SubmitForm(const std::string& url, const std::string& target, const std::string& post, bool isPost) = 0;
  // The page needs an image: answer with HtmlPage::SetImage, now or later.
  virtual void RequestImage(const std::string& url) = 0;
  // A style sheet the page links; false when it cannot be read at once.
  virtual bool ReadStyleSheet(const std::string& url, std::string& text) = 0;
  // A selection list was clicked: the chosen line (UTF-8 labels), or -1 to keep the current one.
  virtual int ChooseOption(const std::vector<std::string>& labels, int current) {
    (void)labels;
    return current;
  }
};

// Bounds against pages from servers.
struct PageLimits {
  static constexpr int kMaxDepth = 160;         // element nesting kept
  static constexpr int kMaxTags = 60000;        // elements kept
  static constexpr int kMaxImages = 300;        // image addresses asked for
  static constexpr size_t kMaxImageBytes = 16u << 20;
  static constexpr int kMaxImagePixels = 4096 * 4096;
  static constexpr int kMaxSpan = 100;          // colspan and rowspan
  static constexpr int kMaxWidth = 20000;       // layout width
};

class HtmlPage {
 public:
  explicit HtmlPage(PageHost* host);
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  // The page bytes in their own charset (headerCharset from the answer, may be empty); url is the
  // page's address, the base of its links. zoom: 0 (smallest) to 4 (largest) text size.
  void Load(std::string_view bytes, std::string_view headerCharset, const std::string& url, int zoom = 2);
  // Lays the page out for a viewport; true when its size changed.
  void Layout(int width, int height);
  // Draws the page with its point (0, 0) at (originX, originY); clip in DC coordinates.
  void Paint(HDC dc, int originX, int originY, const RECT& clip);
  // The colour under the whole page: the root's background, else the body's (as browsers paint
  // the canvas), else white.
  COLORREF CanvasColour() const;
  int Width() const;
  int Height() const;
  std::string Title() const;  // UTF-8
  std::string Text() const;   // the page's text, UTF-8
  bool IsGbk() const;         // the page came in a GBK family charset

  // The mouse at a page point (client point for fixed boxes); true when something must redraw.
  bool MouseMove(int x, int y, int clientX, int clientY);
  bool MouseDown(int x, int y, int clientX, int clientY);
  bool MouseUp(int x, int y, int clientX, int clientY);
  bool MouseLeave();
  bool OverLink() const;
  std::string LinkAt(int x, int y, int clientX, int clientY) const;

  // Text selection between two page points, in reading order; cleared with an empty range.
  void Select(POINT from, POINT to);
  void ClearSelection();
  bool HasSelection() const;
  std::string SelectedText() const;  // UTF-8

  // Typing into the focused text field (UTF-8 text, backspace, enter); false with no field.
  bool TypeText(std::string_view utf8);
  bool Backspace();
  bool Enter();
  bool HasFocusedField() const;

  // Design mode: pages made from an editable document's display text mark each place for the
  // caret as a numbered run. The run and character under a page point (the nearest on its line,
  // else on the nearest line), and the caret's rectangle at a run's character.
  bool EditPointAt(int x, int y, size_t& run, size_t& offset) const;
  bool EditCaretRect(size_t run, size_t offset, RECT& rc) const;
  // The place nearest to x on the laid-out line next above (or below) a caret spanning top to
  // bottom; false when there is no such line.
  bool EditPointOnNextLine(int x, int top, int bottom, bool down, size_t& run, size_t& offset) const;
  // The rectangles of the text between two run places, one per word part, for painting.
  std::vector<RECT> EditSelectionRects(size_t fromRun, size_t fromOffset, size_t toRun, size_t toOffset) const;
  // The element a click selects whole (a picture or rule under the point, a table when the point
  // is on its frame rather than in a cell), and the box of such an element.
  bool EditControlAt(int x, int y, size_t& control) const;
  bool EditControlRect(size_t control, RECT& rc) const;

  // An image arrived (bytes of GIF, JPEG, PNG or BMP; empty when it failed). True when the page
  // must be laid out again.
  bool SetImage(const std::string& url, std::string_view bytes);
  // Top of the element with this id or name, or -1.
  int AnchorTop(const std::string& name) const;
  bool NeedsLayout() const;

  struct Impl;  // the litehtml side; its form fields reach it

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::web
