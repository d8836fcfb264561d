/*
 * Renders an HTML page through litehtml onto a GDI device context and answers mouse, keyboard and
 * editing questions about it. Load builds the litehtml document; meanwhile the callbacks in Impl
 * create elements, read style sheets and ask the host for pictures. Layout has to follow before
 * boxes mean anything, then Paint draws. Pictures arrive later through SetImage, which asks for a
 * new Layout. Form fields live in a list in Impl and pass through litehtml as pictures with a
 * special address. The Edit functions translate between page points and the numbered runs and
 * controls marked in the markup.
 */
#include "win32/web/HtmlPage.h"

#include <litehtml/litehtml.h>
#include <litehtml/el_body.h>
#include <litehtml/el_image.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <strings.h>
#include <map>
#include <vector>

#include "win32/PictureLoader.h"
#include "win32/RectApi.h"
#include "win32/TextCodec.h"
#include "win32/WinGdi.h"
#include "win32/WinUser.h"
#include "win32/web/WebAddress.h"

namespace platform::web {

namespace {

// The defaults every page starts from (HTML's usual rendering of its elements).
const char kMasterCss[] = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article, aside, main, figure,
figcaption, details, summary, legend { display: block; }
head, script, style, title, meta, link, base, basefont, noscript, template, option, optgroup, param, [hidden] { display: none; }
html { color: black; }
body { margin: 8px; line-height: normal; }
p, dl, blockquote, pre, ul, ol, fieldset, form, menu, dir, figure { margin-top: 1em; margin-bottom: 1em; }
form { margin-top: 0; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4 { margin: 1.12em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: 0.75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre, xmp, plaintext, listing { white-space: pre; display: block; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
center { text-align: center; }
blockquote { margin-left: 40px; margin-right: 40px; }
ul, ol, dir, menu { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border: 1px inset #808080; margin: 0.5em auto; height: 0; }
a:link, a:visited, a[href] { color: #0000CC; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-spacing: 2px; border-collapse: separate; text-indent: 0; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, textarea, button { display: inline-block; vertical-align: middle; }
br { display: block; }
)";

// Indexed by the zoom step 0 to 4; step 2 is the unscaled one. Font sizes go through this table in
// create_font, so a 14 pixel font at step 4 becomes 14 * 145 / 100 = 20.
constexpr int kZoomPercent[5] = {70, 85, 100, 120, 145};
// A field's picture address is this prefix and its index in Impl::fields, such as "qvform:3".
// FieldOf turns it back into the field.
constexpr const char* kFormKey = "qvform:";
// Texts handed to litehtml are UTF-8; plain literals become GBK in this build.
const char* const kSongTi = reinterpret_cast<const char*>(u8"宋体");
const char* const kSubmitLabel = reinterpret_cast<const char*>(u8"提交");
const char* const kResetLabel = reinterpret_cast<const char*>(u8"重置");

// Null gives an empty string, so the result of get_attr can be passed straight in. The cast to
// unsigned char matters because tolower is undefined for negative values.
litehtml::tstring LowerCopy(const char* s) {
  litehtml::tstring out = s ? s : "";
  for (char& c : out) c = (char)tolower((unsigned char)c);
  return out;
}

COLORREF ColourOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

// Sizes of zero or less draw nothing, so callers need not test for them. FillRect leaves out the
// right and bottom edge, which makes the box exactly w by h.
void FillBox(HDC dc, int x, int y, int w, int h, COLORREF colour) {
  if (w <= 0 || h <= 0) return;
  RECT rc{x, y, x + w, y + h};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

}  // namespace

// The page keeps its pictures and fields as members, so their types have names outside this file's
// unnamed namespace.

// A picture decoded into a premultiplied 32-bit DIB section.
struct PageImage {
  // Owned, and deleted with the struct. Null together with failed false means the picture is still
  // awaited; failed is set by SetImage when the data gave no bitmap.
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
  bool failed = false;
  ~PageImage() {
    if (bitmap) DeleteObject(bitmap);
  }
};

namespace {

// Stretches the whole bitmap into the box. AC_SRC_ALPHA expects premultiplied pixels. The bitmap
// is selected out again before the memory DC goes, since a bitmap can be selected into just one DC
// at a time.
void DrawPicture(HDC dc, const PageImage& image, int x, int y, int w, int h) {
  if (!image.bitmap || w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, image.bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, w, h, mem, 0, 0, image.width, image.height, blend);
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace

// A form field, drawn by the page itself. It stands in the layout as a replaced element whose
// "picture" is the field: the page answers its size and draws it.
struct FieldState {
  enum Kind { Text, Password, Submit, Reset, Button, Checkbox, Radio, Select, TextArea, Hidden, Image } kind = Text;
  // value is what a form sends and what text fields show; label is the text on buttons and closed
  // selection lists.
  std::string name, value, label;
  bool checked = false;
  int size = 20, rows = 2, cols = 20;
  std::vector<std::pair<std::string, std::string>> options;  // label, value of a selection list
  // Index into options, or -1 while the list has none.
  int selected = -1;
  // Borrowed from the litehtml document and set when the element's attributes are parsed. FormOf
  // climbs from it, so a field must not be used after its document is gone; Load clears both
  // together.
  litehtml::element* element = nullptr;
};

// The callbacks litehtml makes while parsing, laying out and drawing, together with the state they
// share with HtmlPage's public functions.
struct HtmlPage::Impl final : public litehtml::document_container {
  PageHost* host;
  litehtml::context context;
  litehtml::document::ptr doc;
  // The page's own address. baseUrl starts equal to it and is changed by set_base_url; relative
  // addresses are resolved against baseUrl.
  std::string url;       // UTF-8
  std::string baseUrl;   // UTF-8
  std::string title;
  // Whether form data is sent in GBK rather than UTF-8; see Encode.
  bool gbk = true;
  int zoom = 2;
  int viewWidth = 0, viewHeight = 0;
  // Set by Load and by a picture that arrives, cleared by Layout.
  bool needsLayout = false;
  // The last cursor name litehtml asked for. OverLink reads it to tell whether the mouse is over
  // something clickable.
  std::string cursor;
  // A memory DC for measuring text outside Paint. Each function that selects a font into it puts
  // the old one back.
  HDC measureDC = nullptr;
  // Set only while Paint runs, because set_clip and del_clip are not given a DC by litehtml.
  HDC paintDC = nullptr;
  // Keyed by resolved address. An entry is made when the picture is asked for and is kept through
  // a new Load, so an address is not requested twice.
  std::map<std::string, std::unique_ptr<PageImage>> images;
  int imagesAsked = 0;
  // A field's index is its identity in FieldElement and in the picture address, so entries are not
  // removed one by one. The unique_ptr keeps each FieldState in place when the vector grows, which
  // focused relies on.
  std::vector<std::unique_ptr<FieldState>> fields;
  // Borrowed from fields, or null. MouseDown clears it and ClickField sets it for the fields that
  // take typing.
  FieldState* focused = nullptr;
  bool selecting = false;
  // Page coordinates; Select stores them so that selFrom comes first in reading order.
  POINT selFrom{}, selTo{};

  // The words of the page in document order with their page rectangles (breadth-first over
  // elements would lose the order, so an explicit stack walks the tree depth-first).
  template <class F>
  void ForEachWord(F&& visit) const {
    if (!doc || !doc->root()) return;
    std::vector<std::pair<litehtml::element::ptr, size_t>> stack{{doc->root(), 0}};
    while (!stack.empty()) {
      // Both names refer into the stack's last entry. The child is fetched and next advanced
      // before emplace_back, which may move the entries.
      auto& [el, next] = stack.back();
      if (next == 0 && dynamic_cast<litehtml::el_text*>(el.get())) {
        const litehtml::position pos = el->get_placement();
        visit(*el, pos);
      }
      if (next < el->get_children_count()) {
        litehtml::element::ptr child = el->get_child((int)next++);
        stack.emplace_back(child, 0);
      } else {
        stack.pop_back();
      }
    }
  }

  // Whether a word's box lies after point p in reading order.
  static bool After(const litehtml::position& box, POINT p) {
    if (box.bottom() <= p.y) return false;  // a line above the point
    if (box.top() > p.y) return true;       // a line below it
    return box.x + box.width / 2 > p.x;
  }

  // A word counts when its middle lies past selFrom but not past selTo. With both points on one
  // line at x 15 and 40, a word at 10 with width 20 (middle 20) is selected, and one at 35 with
  // width 20 (middle 45) is not.
  bool Selected(const litehtml::position& box) const {
    if (!selecting || box.width <= 0 || box.height <= 0) return false;
    return After(box, selFrom) && !After(box, selTo);
  }

  explicit Impl(PageHost* h) : host(h) {
    // The context outlives the documents, so the default styles are parsed once and reused by each
    // Load.
    context.load_master_stylesheet(kMasterCss);
    measureDC = CreateCompatibleDC(nullptr);
  }
  ~Impl() {
    // The document gives its fonts back through delete_font when it is destroyed, so it has to go
    // while this object is still whole.
    doc.reset();
    if (measureDC) DeleteDC(measureDC);
  }

  // Resolves in two steps: base against the page's base, then src against the result. A picture
  // named in a style sheet is thus found relative to that sheet. A null or empty base means the
  // page's own.
  std::string Resolve(const char* src, const char* base) const {
    const std::string b = base && *base ? ResolveAddress(baseUrl, base) : baseUrl;
    return ResolveAddress(b, src ? src : "");
  }

  // Null for an ordinary picture address and for an index outside the list. A negative number
  // turns into a huge size_t and fails the same range test.
  FieldState* FieldOf(const std::string& key) const {
    if (key.compare(0, strlen(kFormKey), kFormKey) != 0) return nullptr;
    const size_t index = (size_t)atoi(key.c_str() + strlen(kFormKey));
    return index < fields.size() ? fields[index].get() : nullptr;
  }

  // ---- fonts and text

  litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    // Only the first family of the list is used, without quotes and outer blanks, so "Arial,
    // serif" asks for Arial.
    std::string face;
    if (faceName) {
      std::string list = faceName;
      const size_t comma = list.find(',');
      face = list.substr(0, comma);
      face.erase(std::remove_if(face.begin(), face.end(), [](char c) { return c == '"' || c == '\''; }), face.end());
      while (!face.empty() && face.front() == ' ') face.erase(face.begin());
      while (!face.empty() && face.back() == ' ') face.pop_back();
    }
    const std::string lower = LowerCopy(face.c_str());
    // GDI has no notion of CSS's generic family names, so they are mapped to real faces here; a
    // font without any name takes the default face.
    if (lower == "monospace" || lower == "courier") face = "Courier New";
    else if (face.empty() || lower == "serif" || lower == "sans-serif" || lower == "cursive" || lower == "fantasy")
      face = kSongTi;
    LOGFONTA lf{};
    // Zoom is applied here, so measuring and drawing agree at each step. 14 pixels at step 3 give
    // 14 * 120 / 100 = 16. The second bound matters at size 1 and step 0, where the division gives
    // 0, which GDI would read as "default height".
    const long scaled = (long)std::clamp(size, 1, 400) * kZoomPercent[std::clamp(zoom, 0, 4)] / 100;
    // A negative height asks for the height of the characters; a positive one would mean the cell,
    // leading included.
    lf.lfHeight = -(LONG)std::max(1L, scaled);
    lf.lfWeight = std::clamp(weight, 100, 900);
    lf.lfItalic = italic == litehtml::fontStyleItalic;
    lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
    lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
    // The charset makes the ANSI text functions read the bytes as GBK, which is what PageTextGbk
    // delivers.
    lf.lfCharSet = GB2312_CHARSET;
    const std::string gbkFace = Utf8ToGbk(face);
    // The copy stops one short of the array, and lf was zeroed, so the face name stays terminated.
    strncpy(lf.lfFaceName, gbkFace.c_str(), sizeof lf.lfFaceName - 1);
    HFONT font = CreateFontIndirectA(&lf);
    // FieldFont passes null because it needs no metrics. For litehtml they come from the font
    // already zoomed, so line heights follow the zoom.
    if (fm) {
      HGDIOBJ old = SelectObject(measureDC, font);
      TEXTMETRICA tm{};
      GetTextMetricsA(measureDC, &tm);
      SIZE x{};
      GetTextExtentPoint32A(measureDC, "x", 1, &x);
      SelectObject(measureDC, old);
      fm->ascent = tm.tmAscent;
      fm->descent = tm.tmDescent;
      fm->height = tm.tmHeight;
      fm->x_height = std::max(1, (int)tm.tmAscent / 2);
      // Blanks have to be drawn when the font has a line under or through it, or the line would
      // break between words.
      fm->draw_spaces = lf.lfUnderline || lf.lfStrikeOut;
    }
    return (litehtml::uint_ptr)font;
  }

  void delete_font(litehtml::uint_ptr font) override { DeleteObject((HGDIOBJ)font); }

  // GBK has no no-break space; it is drawn and measured as a space rather than as "?".
  static std::string PageTextGbk(const char* text) {
    std::string utf8 = text ? text : "";
    for (size_t at = utf8.find("\xC2\xA0"); at != std::string::npos; at = utf8.find("\xC2\xA0", at)) utf8.replace(at, 2, " ");
    return Utf8ToGbk(utf8);
  }

  // Uses the same conversion as draw_text, so the measured width is that of the text drawn.
  // Restoring the old font keeps this one free for delete_font.
  int text_width(const char* text, litehtml::uint_ptr font) override {
    const std::string gbk = PageTextGbk(text);
    HGDIOBJ old = SelectObject(measureDC, (HGDIOBJ)font);
    SIZE sz{};
    GetTextExtentPoint32A(measureDC, gbk.c_str(), (int)gbk.size(), &sz);
    SelectObject(measureDC, old);
    return sz.cx;
  }

  void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                 const litehtml::position& pos) override {
    HDC dc = (HDC)hdc;
    const std::string gbk = PageTextGbk(text);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)font);
    // The background has been drawn before the text, and an opaque mode would paint over it.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColourOf(color));
    TextOutA(dc, pos.x, pos.y, gbk.c_str(), (int)gbk.size());
    SelectObject(dc, old);
  }

  // Fixed at 96 dots per inch: 12 points are 16 pixels, 10 points round to 13. Zoom is left out
  // because create_font applies it.
  int pt_to_px(int pt) const override { return MulDiv(pt, 96, 72); }
  int get_default_font_size() const override { return 14; }
  const char* get_default_font_name() const override { return kSongTi; }

  // Chinese text breaks between any two characters; spaces break as usual.
  void split_text(const char* text, const std::function<void(const char*)>& on_word,
                  const std::function<void(const char*)>& on_space) override {
    // Collects characters in word until a blank or a character that stands alone ends it. "ab 中文c"
    // arrives as ab, a blank, 中, 文 and c, which lets litehtml break a line between any two of
    // these.
    std::string word;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
      // The first byte gives the length of the UTF-8 character. A stray continuation byte counts
      // as one character, so the loop still moves on.
      int n = *p < 0x80 ? 1 : *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
      // A character cut off by the end of the string is shortened to the bytes present, so p
      // cannot step over the terminator.
      for (int k = 1; k < n; k++)
        if (!p[k]) n = k;
      unsigned code = *p;
      if (n == 2) code = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
      if (n == 3) code = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      // The exact value does not matter here; it just has to land in the branch for characters
      // that stand alone.
      if (n == 4) code = 0x10000;
      const std::string ch(reinterpret_cast<const char*>(p), (size_t)n);
      if (code == ' ' || code == '\t' || code == '\n' || code == '\r' || code == '\f') {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
        on_space(ch.c_str());
      } else if (code >= 0x2E80) {
        // The word gathered so far is sent first, which keeps the pieces in text order.
        if (!word.empty()) on_word(word.c_str());
        word.clear();
        on_word(ch.c_str());
      } else {
        word += ch;
      }
      p += n;
    }
    if (!word.empty()) on_word(word.c_str());
  }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    HDC dc = (HDC)hdc;
    const litehtml::position& pos = marker.pos;
    const COLORREF colour = ColourOf(marker.color);
    if (!marker.image.empty()) {
      // A marker picture that is not loaded yet draws nothing; DrawPicture returns on a null
      // bitmap.
      auto it = images.find(Resolve(marker.image.c_str(), marker.baseurl));
      if (it != images.end()) DrawPicture(dc, *it->second, pos.x, pos.y, pos.width, pos.height);
      return;
    }
    switch (marker.marker_type) {
      case litehtml::list_style_type_none: return;
      case litehtml::list_style_type_circle:
      case litehtml::list_style_type_disc: {
        HBRUSH brush = CreateSolidBrush(colour);
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        // Circle and disc share the ellipse; the circle takes the stock hollow brush so that only
        // its outline shows. The own brush and pen are selected out before they are deleted.
        HGDIOBJ oldBrush = SelectObject(dc, marker.marker_type == litehtml::list_style_type_disc ? brush : GetStockObject(NULL_BRUSH));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Ellipse(dc, pos.x, pos.y, pos.x + pos.width, pos.y + pos.height);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        return;
      }
      case litehtml::list_style_type_square: FillBox(dc, pos.x, pos.y, pos.width, pos.height, colour); return;
      default: {
        // Numbered lists: the number and a dot, right-aligned before the item.
        std::string text;
        // Markers count from 1, so index 3 gives "c" followed by the dot.
        if (marker.marker_type == litehtml::list_style_type_lower_alpha || marker.marker_type == litehtml::list_style_type_lower_latin)
          text = std::string(1, (char)('a' + (marker.index - 1) % 26));
        else if (marker.marker_type == litehtml::list_style_type_upper_alpha || marker.marker_type == litehtml::list_style_type_upper_latin)
          text = std::string(1, (char)('A' + (marker.index - 1) % 26));
        else
          text = std::to_string(marker.index);
        text += ".";
        if (!marker.font) return;
        const int w = text_width(text.c_str(), marker.font);
        litehtml::position at = pos;
        at.x = pos.x + pos.width - w;
        HGDIOBJ old = SelectObject(measureDC, (HGDIOBJ)marker.font);
        TEXTMETRICA tm{};
        GetTextMetricsA(measureDC, &tm);
        SelectObject(measureDC, old);
        // TextOut takes the top of the text cell. Subtracting the ascent puts the number's
        // baseline on the bottom edge of the marker box.
        at.y = pos.y + pos.height - tm.tmAscent;
        draw_text(hdc, text.c_str(), marker.font, marker.color, at);
        return;
      }
    }
  }

  // ---- images

  void load_image(const char* src, const char* baseurl, bool) override {
    // A field's address is no real picture and must not reach the host.
    if (!src || !*src || FieldOf(src)) return;
    const std::string address = Resolve(src, baseurl);
    if (images.count(address)) return;
    // No entry is made beyond the limit, so get_image_size reports zero for the picture and
    // draw_background skips it.
    if (imagesAsked >= PageLimits::kMaxImages) return;
    imagesAsked++;
    // The entry has to exist before the request, so that a host which answers at once through
    // SetImage finds it.
    images[address] = std::make_unique<PageImage>();
    host->RequestImage(address);
  }

  // Fields answer with their own size. A picture counts as zero by zero until SetImage stores its
  // size, which is why its arrival calls for a new Layout.
  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    sz.width = sz.height = 0;
    if (!src) return;
    if (FieldState* field = FieldOf(src)) {
      FieldSize(*field, sz);
      return;
    }
    auto it = images.find(Resolve(src, baseurl));
    if (it == images.end()) return;
    sz.width = it->second->width;
    sz.height = it->second->height;
  }

  // litehtml draws the content of img elements through this call as well, and FieldElement derives
  // from el_image, so form fields arrive here too. The colour is laid down first and the picture
  // or field goes over it.
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    HDC dc = (HDC)hdc;
    if (bg.color.alpha > 0)
      FillBox(dc, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height, ColourOf(bg.color));
    if (bg.image.empty()) return;
    if (FieldState* field = FieldOf(bg.image)) {
      DrawField(dc, *field, bg.border_box);
      return;
    }
    auto it = images.find(Resolve(bg.image.c_str(), bg.baseurl.c_str()));
    if (it == images.end()) return;
    const PageImage& image = *it->second;
    if (!image.bitmap) {
      // A picture still awaited draws nothing; only a failed one gets the frame, and only where
      // the box is large enough to show it.
      if (image.failed && bg.image_size.width > 4 && bg.image_size.height > 4) {
        // A picture that could not be had: its frame stays, as a placeholder.
        HBRUSH frame = CreateSolidBrush(RGB(0xA0, 0xA0, 0xA0));
        RECT rc{bg.position_x, bg.position_y, bg.position_x + bg.image_size.width, bg.position_y + bg.image_size.height};
        FrameRect(dc, &rc, frame);
        DeleteObject(frame);
      }
      return;
    }
    // A size litehtml leaves at zero falls back to the picture's own.
    const int w = bg.image_size.width > 0 ? bg.image_size.width : image.width;
    const int h = bg.image_size.height > 0 ? bg.image_size.height : image.height;
    if (w <= 0 || h <= 0) return;
    // The clip is narrowed for this picture alone, and RestoreDC undoes it.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, bg.clip_box.left(), bg.clip_box.top(), bg.clip_box.right(), bg.clip_box.bottom());
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    int x0 = bg.position_x, y0 = bg.position_y;
    // Steps back by whole tiles to the first one that reaches the clip edge, which keeps the
    // pattern aligned to its position: from 100 with width 50 and a clip edge at 30, x0 goes to 50
    // and then 0.
    if (repeatX)
      while (x0 > bg.clip_box.left()) x0 -= w;
    if (repeatY)
      while (y0 > bg.clip_box.top()) y0 -= h;
    // Tiles are bounded: a tiny picture over a huge box is drawn at most this many times.
    int tiles = 0;
    for (int y = y0; y < bg.clip_box.bottom() && tiles < 20000; y += h) {
      for (int x = x0; x < bg.clip_box.right() && tiles < 20000; x += w, tiles++) {
        DrawPicture(dc, image, x, y, w, h);
        if (!repeatX) break;
      }
      if (!repeatY) break;
    }
    RestoreDC(dc, saved);
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos, bool) override {
    HDC dc = (HDC)hdc;
    auto visible = [](const litehtml::border& b) {
      return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    // The four three-dimensional styles show a lit and a shaded side; the shaded one halves each
    // colour channel, so 0x80 becomes 0x40. Other styles keep their colour on both sides.
    auto shade = [](const litehtml::border& b, bool dark) {
      COLORREF c = ColourOf(b.color);
      if (b.style == litehtml::border_style_inset || b.style == litehtml::border_style_outset ||
          b.style == litehtml::border_style_groove || b.style == litehtml::border_style_ridge)
        if (dark) c = RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
      return c;
    };
    // The top border's style decides the light for the whole box. When inset, top and left are
    // dark and bottom and right are light; otherwise it is the other way round.
    const bool inset = borders.top.style == litehtml::border_style_inset || borders.top.style == litehtml::border_style_groove;
    if (visible(borders.top)) FillBox(dc, pos.x, pos.y, pos.width, borders.top.width, shade(borders.top, inset));
    if (visible(borders.bottom))
      FillBox(dc, pos.x, pos.bottom() - borders.bottom.width, pos.width, borders.bottom.width, shade(borders.bottom, !inset));
    if (visible(borders.left)) FillBox(dc, pos.x, pos.y, borders.left.width, pos.height, shade(borders.left, inset));
    if (visible(borders.right))
      FillBox(dc, pos.right() - borders.right.width, pos.y, borders.right.width, pos.height, shade(borders.right, !inset));
  }

  // ---- page

  void set_caption(const char* caption) override { title = caption ? caption : ""; }
  // Resolved against the page's address, not against an earlier base. An empty value changes
  // nothing.
  void set_base_url(const char* base) override {
    if (base && *base) baseUrl = ResolveAddress(url, base);
  }
  // Runs while litehtml parses the page, so the host has to deliver the sheet within the call; one
  // it cannot read is skipped. The sheet's address goes along as its base, so that addresses
  // inside it are resolved from there.
  void link(const std::shared_ptr<litehtml::document>& d, const litehtml::element::ptr& el) override {
    const std::string rel = LowerCopy(el->get_attr("rel"));
    const char* href = el->get_attr("href");
    if (rel.find("stylesheet") == std::string::npos || !href) return;
    const std::string address = Resolve(href, nullptr);
    std::string css;
    if (host->ReadStyleSheet(address, css)) d->add_stylesheet(css.c_str(), address.c_str(), el->get_attr("media"));
  }
  // The host gets the full address and decides where to go. A link without a target passes an
  // empty string.
  void on_anchor_click(const char* href, const litehtml::element::ptr& el) override {
    if (!href) return;
    const char* target = el ? el->get_attr("target") : nullptr;
    host->FollowLink(Resolve(href, nullptr), target ? target : "");
  }
  void set_cursor(const char* c) override { cursor = c ? c : ""; }
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    for (char& c : text) {
      if (tt == litehtml::text_transform_uppercase) c = (char)toupper((unsigned char)c);
      if (tt == litehtml::text_transform_lowercase) c = (char)tolower((unsigned char)c);
    }
  }
  // baseurl is both input and output: it finds the imported sheet, then becomes that sheet's
  // address, so further addresses inside it start from there. text is left alone when the sheet
  // cannot be read.
  void import_css(litehtml::tstring& text, const litehtml::tstring& href, litehtml::tstring& baseurl) override {
    const std::string address = Resolve(href.c_str(), baseurl.c_str());
    std::string css;
    if (host->ReadStyleSheet(address, css)) text = css;
    baseurl = address;
  }
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool validX, bool validY) override {
    if (!paintDC) return;
    // Saves one level that del_clip takes back, so the two calls must come in pairs.
    // IntersectClipRect can only narrow, so nested clips add up.
    SaveDC(paintDC);
    // Stands for "no limit" on an axis litehtml does not want clipped.
    const int big = 1 << 28;
    IntersectClipRect(paintDC, validX ? pos.left() : -big, validY ? pos.top() : -big, validX ? pos.right() : big,
                      validY ? pos.bottom() : big);
  }
  void del_clip() override {
    // Minus one restores the most recent SaveDC, the one made by the matching set_clip.
    if (paintDC) RestoreDC(paintDC, -1);
  }
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = viewWidth;
    client.height = viewHeight;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = viewWidth;
    media.height = viewHeight;
    media.device_width = GetSystemMetrics(SM_CXSCREEN);
    media.device_height = GetSystemMetrics(SM_CYSCREEN);
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "CN";
  }

  // Defined below, after the element classes it creates.
  std::shared_ptr<litehtml::element> create_element(const char* tagName, const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& d) override;

  // ---- form fields

  void FieldSize(const FieldState& f, litehtml::size& sz) {
    // The assumed width of one character, 7 * 100 / 100 + 1 = 8 at zoom step 2. A text field of
    // size 20 is then 20 * 8 + 6 = 166 pixels wide. The bounds on size, cols and rows keep a
    // page's odd numbers from making huge boxes.
    const int ch = 7 * kZoomPercent[std::clamp(zoom, 0, 4)] / 100 + 1;
    switch (f.kind) {
      case FieldState::Text:
      case FieldState::Password: sz.width = std::clamp(f.size, 1, 200) * ch + 6; sz.height = 22; break;
      case FieldState::Submit:
      case FieldState::Reset:
      case FieldState::Button: sz.width = LabelWidth(f.label) + 20; sz.height = 24; break;
      case FieldState::Checkbox:
      case FieldState::Radio: sz.width = 13; sz.height = 13; break;
      case FieldState::Select: sz.width = std::max(60, LabelWidth(f.label) + 28); sz.height = 22; break;
      case FieldState::TextArea:
        sz.width = std::clamp(f.cols, 1, 200) * ch + 6;
        sz.height = std::clamp(f.rows, 1, 100) * 16 + 6;
        break;
      // A hidden field ends up here and takes no room.
      default: sz.width = sz.height = 0; break;
    }
  }

  // Created on first use and then kept. litehtml does not know this font, so HtmlPage's destructor
  // deletes it.
  HFONT fieldFont = nullptr;
  HFONT FieldFont() {
    if (!fieldFont) fieldFont = (HFONT)create_font(kSongTi, 12, 400, litehtml::fontStyleNormal, 0, nullptr);
    return fieldFont;
  }
  int LabelWidth(const std::string& utf8) {
    return text_width(utf8.c_str(), (litehtml::uint_ptr)FieldFont());
  }

  // Draws the field from its current state each time, so a change made by ClickField or TypeText
  // shows at the next Paint. The box comes from draw_background and already includes the page's
  // origin.
  void DrawField(HDC dc, const FieldState& f, const litehtml::position& box) {
    RECT rc{box.x, box.y, box.x + box.width, box.y + box.height};
    HGDIOBJ oldFont = SelectObject(dc, FieldFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    auto text = [&](const std::string& utf8, RECT r, UINT format) {
      // DT_NOPREFIX below keeps an ampersand in the text as it is; DrawText would otherwise
      // underline the next letter.
      const std::string gbk = Utf8ToGbk(utf8);
      DrawTextA(dc, gbk.c_str(), (int)gbk.size(), &r, format | DT_NOPREFIX);
    };
    switch (f.kind) {
      case FieldState::Submit:
      case FieldState::Reset:
      case FieldState::Button:
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
        text(f.label, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
      case FieldState::Checkbox:
      case FieldState::Radio: {
        FillBox(dc, rc.left, rc.top, box.width, box.height, RGB(255, 255, 255));
        HBRUSH frame = CreateSolidBrush(RGB(0x33, 0x33, 0x33));
        FrameRect(dc, &rc, frame);
        DeleteObject(frame);
        if (f.checked) FillBox(dc, rc.left + 3, rc.top + 3, box.width - 6, box.height - 6, RGB(0, 0, 0));
        break;
      }
      default: {
        FillBox(dc, rc.left, rc.top, box.width, box.height, RGB(255, 255, 255));
        HBRUSH frame = CreateSolidBrush(RGB(0x7F, 0x9D, 0xB9));
        FrameRect(dc, &rc, frame);
        DeleteObject(frame);
        RECT inner = rc;
        InflateRect(&inner, -3, -2);
        if (f.kind == FieldState::Select) {
          RECT arrow{rc.right - 18, rc.top + 1, rc.right - 1, rc.bottom - 1};
          FillRect(dc, &arrow, GetSysColorBrush(COLOR_3DFACE));
          text("\xE2\x96\xBC", arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
          // The text ends before the arrow button, so a long option does not run under it.
          inner.right = arrow.left - 2;
          text(f.label, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        } else if (f.kind == FieldState::TextArea) {
          text(f.value, inner, DT_LEFT | DT_WORDBREAK);
        } else {
          // The caret below is measured on the shown text, so for a password it follows the stars
          // and not the hidden letters.
          const std::string shown = f.kind == FieldState::Password ? std::string(f.value.size(), '*') : f.value;
          text(shown, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
          if (&f == focused) {
            // The caret stands behind the last character because TypeText appends and Backspace
            // removes at the end. The bound keeps it inside the field when the text is wider.
            const int x = std::min<int>(inner.right, inner.left + LabelWidth(shown) + 1);
            FillBox(dc, x, inner.top + 1, 1, inner.bottom - inner.top - 2, RGB(0, 0, 0));
          }
        }
        break;
      }
    }
    SelectObject(dc, oldFont);
  }

  // Reached from FieldElement::on_click when a click on the field is complete. It changes the
  // state only; drawing follows from the caller's repaint.
  void ClickField(FieldState* f) {
    if (!f) return;
    switch (f->kind) {
      case FieldState::Text:
      case FieldState::Password:
      case FieldState::TextArea: focused = f; break;
      case FieldState::Checkbox: f->checked = !f->checked; break;
      case FieldState::Radio:
        // Radio buttons form a group by name within one form. Those outside a form all get null
        // from FormOf and so are grouped by name as well. The whole group is cleared first, then
        // the clicked button is set.
        for (auto& other : fields)
          if (other->kind == FieldState::Radio && other->name == f->name && FormOf(other->element) == FormOf(f->element))
            other->checked = false;
        f->checked = true;
        break;
      case FieldState::Submit:
      case FieldState::Image: Submit(f); break;
      case FieldState::Select: {
        std::vector<std::string> labels;
        for (auto& option : f->options) labels.push_back(option.first);
        // The host shows the list and returns an index. A value outside the options, such as -1,
        // leaves the field as it was; an empty list does not ask at all.
        const int chosen = labels.empty() ? -1 : host->ChooseOption(labels, f->selected);
        if (chosen >= 0 && chosen < (int)f->options.size()) {
          f->selected = chosen;
          f->label = f->options[(size_t)chosen].first;
          f->value = f->options[(size_t)chosen].second;
        }
        break;
      }
      case FieldState::Reset:
        for (auto& other : fields)
          if (FormOf(other->element) == FormOf(f->element) && (other->kind == FieldState::Text || other->kind == FieldState::Password))
            other->value.clear();
        break;
      default: break;
    }
  }

  // The nearest enclosing form, or null. The document keeps the element alive; callers compare the
  // pointer to tell whether two fields belong together.
  static litehtml::element* FormOf(litehtml::element* el) {
    for (litehtml::element::ptr p = el ? el->parent() : nullptr; p; p = p->parent())
      if (LowerCopy(p->get_tagName()) == "form") return p.get();
    return nullptr;
  }

  // The order matters: the text is first brought into the page's own charset, then its bytes are
  // escaped, so a GBK page gets GBK bytes back.
  std::string Encode(const std::string& utf8) const { return EscapeQuery(gbk ? Utf8ToGbk(utf8) : utf8); }

  // Gathers the fields of the form that holds by, in the order they were created, into one query.
  // Without an enclosing form nothing happens. Fields without a name are left out.
  void Submit(FieldState* by) {
    litehtml::element* form = FormOf(by ? by->element : nullptr);
    if (!form) return;
    std::string query;
    auto add = [&](const std::string& name, const std::string& value) {
      if (name.empty()) return;
      if (!query.empty()) query += '&';
      query += Encode(name) + "=" + Encode(value);
    };
    for (auto& f : fields) {
      if (FormOf(f->element) != form) continue;
      switch (f->kind) {
        case FieldState::Checkbox:
        case FieldState::Radio:
          // A box or button that is not checked sends nothing; a checked one without a value sends
          // "on".
          if (f->checked) add(f->name, f->value.empty() ? "on" : f->value);
          break;
        case FieldState::Submit:
        case FieldState::Image:
          // Of several submit buttons only the one clicked is sent. When Enter submits from a text
          // field, by is that field and no button is included.
          if (f.get() == by) add(f->name, f->value);
          break;
        case FieldState::Reset:
        case FieldState::Button: break;
        default: add(f->name, f->value); break;
      }
    }
    const char* action = form->get_attr("action");
    // A form without an action goes back to the page's own address.
    std::string address = Resolve(action && *action ? action : url.c_str(), nullptr);
    const char* target = form->get_attr("target");
    const bool post = LowerCopy(form->get_attr("method")) == "post";
    if (post) {
      host->SubmitForm(address, target ? target : "", query, true);
      return;
    }
    // For a GET form the query replaces the one in the address. An address "a.asp?x=1#top" and the
    // query "q=2" give "a.asp?q=2"; the fragment goes first, or the query would land behind it.
    address = WithoutFragment(address);
    const size_t q = address.find('?');
    if (q != std::string::npos) address.erase(q);
    host->SubmitForm(address + "?" + query, target ? target : "", std::string(), false);
  }
};

namespace {

// The page body takes the old colour attributes ("bgcolor", "text", also as "RGB(r,g,b)").
class BodyElement : public litehtml::el_body {
 public:
  using el_body::el_body;
  // Turns the old attributes into CSS declarations before the base class does its own work. The
  // link colours cannot be declared on the body itself, so they become a small style sheet of the
  // document.
  void parse_attributes() override {
    std::string style;
    if (const char* bg = get_attr("bgcolor")) style += "background-color:" + LowerCopy(bg) + ";";
    if (const char* fg = get_attr("text")) style += "color:" + LowerCopy(fg) + ";";
    if (!style.empty()) m_style.add(style.c_str(), nullptr, this);
    // The link colours of the body; on a dark page without them links take a light blue, so
    // they stay readable on the information pages' black.
    std::string links;
    if (const char* link = get_attr("link")) links += "a { color:" + LowerCopy(link) + " }";
    if (const char* visited = get_attr("vlink")) links += "a:visited { color:" + LowerCopy(visited) + " }";
    if (links.empty())
      if (const char* bg = get_attr("bgcolor")) {
        // A weighted brightness from 0 to 2550, in which green counts most. Black gives 0 and
        // #000080 gives 128, both dark; #808080 gives 1280 and keeps the usual link colour. It
        // applies only when the body sets neither link colour.
        const litehtml::web_color c = litehtml::web_color::from_string(LowerCopy(bg).c_str(), nullptr);
        if (c.red * 3 + c.green * 6 + c.blue < 800) links = "a { color: #80A0FF }";
      }
    if (!links.empty())
      if (auto d = get_document()) d->add_stylesheet(links.c_str(), nullptr, nullptr);
    el_body::parse_attributes();
  }
};

// Table cells with their spans bounded; the table's "border" and "cellpadding" reach them.
class CellElement : public litehtml::el_td {
 public:
  using el_td::el_td;
  void parse_attributes() override {
    // Climbs to the nearest table and stops there, so a cell in a nested table does not take the
    // outer table's attributes.
    for (litehtml::element::ptr p = parent(); p; p = p->parent()) {
      if (LowerCopy(p->get_tagName()) != "table") continue;
      std::string style;
      if (const char* pad = p->get_attr("cellpadding")) style += "padding:" + std::to_string(std::clamp(atoi(pad), 0, 100)) + "px;";
      if (const char* border = p->get_attr("border"))
        if (atoi(border) > 0) style += "border:1px solid #808080;";
      if (!style.empty()) m_style.add(style.c_str(), nullptr, this);
      break;
    }
    el_td::parse_attributes();
  }
  void set_attr(const char* name, const char* value) override {
    if (name && value && (LowerCopy(name) == "colspan" || LowerCopy(name) == "rowspan")) {
      // A span is brought into 1 to kMaxSpan before litehtml stores it, so a huge value cannot
      // blow up the table grid. "0" and text that is no number both become 1.
      const long span = std::clamp(strtol(value, nullptr, 10), 1L, (long)PageLimits::kMaxSpan);
      el_td::set_attr(name, std::to_string(span).c_str());
      return;
    }
    el_td::set_attr(name, value);
  }
};

// Pictures take the old "align" (left and right float) and spacing attributes.
class ImageElement : public litehtml::el_image {
 public:
  using el_image::el_image;
  // A missing align gives an empty string and no float. hspace and vspace each set both opposite
  // margins, so hspace 10 means 10 pixels on the left and on the right.
  void parse_attributes() override {
    std::string style;
    const std::string align = LowerCopy(get_attr("align"));
    if (align == "left" || align == "right") style += "float:" + align + ";";
    if (const char* h = get_attr("hspace")) style += "margin-left:" + std::to_string(std::clamp(atoi(h), 0, 200)) + "px;margin-right:" + std::to_string(std::clamp(atoi(h), 0, 200)) + "px;";
    if (const char* v = get_attr("vspace")) style += "margin-top:" + std::to_string(std::clamp(atoi(v), 0, 200)) + "px;margin-bottom:" + std::to_string(std::clamp(atoi(v), 0, 200)) + "px;";
    if (!style.empty()) m_style.add(style.c_str(), nullptr, this);
    el_image::parse_attributes();
  }
};

// Tables take "border" as a frame of their own.
class TableElement : public litehtml::el_table {
 public:
  using el_table::el_table;
  void parse_attributes() override {
    if (const char* border = get_attr("border")) {
      // A value that is no number reads as 0 and gives no frame; large ones stop at 20 pixels.
      const int width = std::clamp(atoi(border), 0, 20);
      if (width > 0) {
        const std::string style = "border:" + std::to_string(width) + "px outset #808080;";
        m_style.add(style.c_str(), nullptr, this);
      }
    }
    el_table::parse_attributes();
  }
};

// Deriving from el_image makes litehtml treat the field as a replaced element, asking the
// container for its size and drawing. The element holds just the index; the state stays in the
// page's list.
class FieldElement : public litehtml::el_image {
 public:
  FieldElement(const std::shared_ptr<litehtml::document>& d, HtmlPage::Impl* page, size_t index)
      : el_image(d), m_page(page), m_index(index) {}
  // Fills the FieldState from the markup. The child elements are still there at this point, so
  // option and text contents can be read before they are removed.
  void parse_attributes() override {
    FieldState& f = *m_page->fields[m_index];
    f.element = this;
    const char* name = get_attr("name");
    f.name = name ? name : "";
    const char* value = get_attr("value");
    const std::string tag = LowerCopy(get_tagName());
    // A button element without a type submits; an input without one is a text field.
    const std::string type = LowerCopy(get_attr("type", tag == "button" ? "submit" : "text"));
    if (tag == "select") {
      f.kind = FieldState::Select;
      // The chosen option (the first without a "selected" one) gives the shown text and value.
      for (size_t i = 0; i < m_children.size() && f.options.size() < 1000; i++) {
        litehtml::element::ptr option = m_children[i];
        if (LowerCopy(option->get_tagName()) != "option") continue;
        std::string label;
        option->get_text(label);
        const char* v = option->get_attr("value");
        f.options.emplace_back(label, v ? v : label);
        // selected starts at -1, so the first option is taken at once, and a later one marked as
        // selected replaces it. If several are marked, the last one wins.
        if (option->get_attr("selected") || f.selected < 0) f.selected = (int)f.options.size() - 1;
      }
      if (f.selected >= 0) {
        f.label = f.options[(size_t)f.selected].first;
        f.value = f.options[(size_t)f.selected].second;
      }
    } else if (tag == "textarea") {
      f.kind = FieldState::TextArea;
      for (auto& child : m_children) child->get_text(f.value);
      f.rows = atoi(get_attr("rows", "2"));
      f.cols = atoi(get_attr("cols", "20"));
    } else if (tag == "button") {
      f.kind = type == "reset" ? FieldState::Reset : type == "button" ? FieldState::Button : FieldState::Submit;
      for (auto& child : m_children) child->get_text(f.label);
      f.value = value ? value : "";
    } else {
      f.value = value ? value : "";
      f.kind = type == "password" ? FieldState::Password
               : type == "submit" ? FieldState::Submit
               : type == "reset"  ? FieldState::Reset
               : type == "button" ? FieldState::Button
               : type == "checkbox" ? FieldState::Checkbox
               : type == "radio"  ? FieldState::Radio
               : type == "hidden" ? FieldState::Hidden
                                  : FieldState::Text;
      f.checked = get_attr("checked") != nullptr;
      f.size = atoi(get_attr("size", "20"));
      if (f.kind == FieldState::Submit) f.label = value ? value : kSubmitLabel;
      if (f.kind == FieldState::Reset) f.label = value ? value : kResetLabel;
      if (f.kind == FieldState::Button) f.label = f.value;
    }
    // The field draws its own content: its children are not laid out.
    m_children.clear();
    // Must be set before the base class parses the attributes, since el_image takes its picture
    // address from src. load_image recognises the prefix and asks for nothing.
    set_attr("src", (kFormKey + std::to_string(m_index)).c_str());
    // The field takes no part in the layout, but it stays in the list and so is still sent by
    // Submit.
    if (f.kind == FieldState::Hidden) m_style.add("display:none", nullptr, this);
    el_image::parse_attributes();
  }
  void on_click() override {
    m_page->ClickField(m_page->fields[m_index].get());
    el_image::on_click();
  }

 private:
  HtmlPage::Impl* m_page;
  size_t m_index;
};

}  // namespace

// Called by litehtml for each element it builds. Returning null leaves the element to litehtml's
// own classes.
std::shared_ptr<litehtml::element> HtmlPage::Impl::create_element(const char* tagName, const litehtml::string_map&,
                                                                  const std::shared_ptr<litehtml::document>& d) {
  const std::string tag = LowerCopy(tagName);
  if (tag == "body") return std::make_shared<BodyElement>(d);
  if (tag == "td" || tag == "th") return std::make_shared<CellElement>(d);
  if (tag == "img") return std::make_shared<ImageElement>(d);
  if (tag == "table") return std::make_shared<TableElement>(d);
  if (tag == "input" || tag == "select" || tag == "textarea" || tag == "button") {
    // The state is added before its element, so the element's index is the last place in the list.
    // This also puts the fields in the order in which litehtml creates them.
    fields.push_back(std::make_unique<FieldState>());
    return std::make_shared<FieldElement>(d, this, fields.size() - 1);
  }
  return nullptr;
}

HtmlPage::HtmlPage(PageHost* host) : m_impl(std::make_unique<Impl>(host)) {}

HtmlPage::~HtmlPage() {
  // The one font made outside litehtml's own font handling, so it is released here.
  if (m_impl->fieldFont) DeleteObject(m_impl->fieldFont);
}

// Replaces the page with a new one. The old document goes first because its elements refer to
// fields by index, and focused points into the same list.
void HtmlPage::Load(std::string_view bytes, std::string_view headerCharset, const std::string& url, int zoom) {
  Impl& p = *m_impl;
  p.doc.reset();
  p.fields.clear();
  p.focused = nullptr;
  p.title.clear();
  p.url = p.baseUrl = url;
  // Set before the document is made, since fonts are created with the zoom in force at that time.
  p.zoom = std::clamp(zoom, 0, 4);
  std::string charset(headerCharset);
  std::string utf8 = PageToUtf8(bytes, charset);
  // A charset named in the page is looked for in the first 4096 bytes only, in lower case, and it
  // counts only when charset is empty.
  std::string lowerHead = LowerCopy(std::string(bytes.substr(0, std::min<size_t>(bytes.size(), 4096))).c_str());
  const std::string named = charset.empty() ? CharsetOfContentType(lowerHead) : charset;
  // A page that names no charset counts as GBK, as do names containing "gb", such as gb2312 and
  // gb18030.
  p.gbk = named.empty() || named.find("gb") != std::string::npos || named == "cp936";
  if (named.find("utf") != std::string::npos || named.find("big5") != std::string::npos) p.gbk = false;
  // The limits on depth and tag count are applied before litehtml sees the text, because it walks
  // its tree by recursion.
  utf8 = BoundMarkup(utf8, PageLimits::kMaxDepth, PageLimits::kMaxTags);
  p.doc = litehtml::document::createFromUTF8(utf8.c_str(), &p, &p.context);
  p.needsLayout = true;
}

// Has to run after Load and after a new picture, as NeedsLayout tells. The width sets the line
// breaks; the height serves style rules that refer to the window.
void HtmlPage::Layout(int width, int height) {
  Impl& p = *m_impl;
  p.viewWidth = std::clamp(width, 1, PageLimits::kMaxWidth);
  p.viewHeight = std::max(1, height);
  p.needsLayout = false;
  if (p.doc) p.doc->render(p.viewWidth);
}

void HtmlPage::Paint(HDC dc, int originX, int originY, const RECT& clip) {
  Impl& p = *m_impl;
  if (!p.doc) return;
  litehtml::position where(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  // set_clip and del_clip use this DC during draw. It is taken back at the end so that they do
  // nothing outside Paint.
  p.paintDC = dc;
  const int saved = SaveDC(dc);
  p.doc->draw((litehtml::uint_ptr)dc, originX, originY, &where);
  if (p.selecting)
    p.ForEachWord([&](litehtml::element&, const litehtml::position& box) {
      if (!p.Selected(box)) return;
      RECT rc{box.x + originX, box.y + originY, box.right() + originX, box.bottom() + originY};
      InvertRect(dc, &rc);
    });
  RestoreDC(dc, saved);
  p.paintDC = nullptr;
}

// The colour for the area around the page, found as CSS does for the canvas: the root's background
// if it has one, else the body's, else white.
COLORREF HtmlPage::CanvasColour() const {
  litehtml::element::ptr root = m_impl->doc ? m_impl->doc->root() : nullptr;
  if (!root) return RGB(255, 255, 255);
  const litehtml::background* own = root->get_background(true);
  if (own && own->m_color.alpha > 0) return ColourOf(own->m_color);
  for (size_t i = 0; i < root->get_children_count(); i++) {
    litehtml::element::ptr child = root->get_child((int)i);
    if (!child->is_body()) continue;
    const litehtml::background* body = child->get_background(true);
    if (body && body->m_color.alpha > 0) return ColourOf(body->m_color);
  }
  return RGB(255, 255, 255);
}

int HtmlPage::Width() const { return m_impl->doc ? m_impl->doc->width() : 0; }
int HtmlPage::Height() const { return m_impl->doc ? m_impl->doc->height() : 0; }
std::string HtmlPage::Title() const { return m_impl->title; }
bool HtmlPage::IsGbk() const { return m_impl->gbk; }

std::string HtmlPage::Text() const {
  std::string text;
  if (m_impl->doc && m_impl->doc->root()) m_impl->doc->root()->get_text(text);
  return text;
}

// litehtml's list of changed boxes is dropped; the caller learns only whether to redraw. x and y
// are page coordinates, cx and cy those within the window.
bool HtmlPage::MouseMove(int x, int y, int cx, int cy) {
  litehtml::position::vector boxes;
  return m_impl->doc && m_impl->doc->on_mouse_over(x, y, cx, cy, boxes);
}

bool HtmlPage::MouseDown(int x, int y, int cx, int cy) {
  litehtml::position::vector boxes;
  const bool hadFocus = m_impl->focused != nullptr;
  // Each press takes the focus away. If the press was on a typing field, ClickField gives it back
  // when MouseUp completes the click. The earlier focus is reported as a change so that the old
  // caret disappears.
  m_impl->focused = nullptr;
  return (m_impl->doc && m_impl->doc->on_lbutton_down(x, y, cx, cy, boxes)) || hadFocus;
}

bool HtmlPage::MouseUp(int x, int y, int cx, int cy) {
  litehtml::position::vector boxes;
  const bool redraw = m_impl->doc && m_impl->doc->on_lbutton_up(x, y, cx, cy, boxes);
  // With a field in focus the caret has to be drawn, even if litehtml saw no change.
  return redraw || m_impl->focused != nullptr;
}

bool HtmlPage::MouseLeave() {
  litehtml::position::vector boxes;
  // Otherwise OverLink would still report a link after the mouse has left.
  m_impl->cursor.clear();
  return m_impl->doc && m_impl->doc->on_mouse_leave(boxes);
}

// Goes by the cursor style, which the default sheet sets to pointer for links. Other elements
// styled with that cursor count too.
bool HtmlPage::OverLink() const { return m_impl->cursor == "pointer"; }

// Climbs from the innermost element at the point, so text or a picture inside a link finds it. An
// anchor without href is passed over and the search goes on outwards.
std::string HtmlPage::LinkAt(int x, int y, int cx, int cy) const {
  if (!m_impl->doc || !m_impl->doc->root()) return std::string();
  for (litehtml::element::ptr el = m_impl->doc->root()->get_element_by_point(x, y, cx, cy); el; el = el->parent()) {
    if (LowerCopy(el->get_tagName()) == "a")
      if (const char* href = el->get_attr("href")) return m_impl->Resolve(href, nullptr);
  }
  return std::string();
}

void HtmlPage::Select(POINT from, POINT to) {
  // The earlier point in reading order starts the range.
  if (from.y > to.y || (from.y == to.y && from.x > to.x)) std::swap(from, to);
  m_impl->selFrom = from;
  m_impl->selTo = to;
  // Two equal points, as after a plain click, select nothing.
  m_impl->selecting = from.x != to.x || from.y != to.y;
}

void HtmlPage::ClearSelection() { m_impl->selecting = false; }

bool HtmlPage::HasSelection() const { return m_impl->selecting; }

std::string HtmlPage::SelectedText() const {
  std::string text;
  // The bottom of the last word taken, or -1 before the first. After a word ending at 40, one
  // whose top is 40 starts a new line, while one with top 38 continues the same one.
  int lastBottom = -1;
  m_impl->ForEachWord([&](litehtml::element& el, const litehtml::position& box) {
    if (!m_impl->Selected(box)) return;
    // A word on a new line starts a new line of text.
    if (lastBottom >= 0 && box.top() >= lastBottom && !text.empty() && text.back() != '\n') text += "\r\n";
    std::string word;
    el.get_text(word);
    text += word;
    lastBottom = box.bottom();
  });
  return text;
}

bool HtmlPage::HasFocusedField() const { return m_impl->focused != nullptr; }

// The result tells whether a field took the input, not whether text was added. Input that would
// bring the value over 4096 bytes is refused whole, so no character is cut in half.
bool HtmlPage::TypeText(std::string_view utf8) {
  FieldState* f = m_impl->focused;
  if (!f) return false;
  if (f->value.size() + utf8.size() <= 4096) f->value.append(utf8);
  return true;
}

bool HtmlPage::Backspace() {
  FieldState* f = m_impl->focused;
  if (!f) return false;
  // One UTF-8 character off the end.
  while (!f->value.empty()) {
    // Continuation bytes carry the bits 10 at the top. For a character of three bytes the loop
    // removes two of those, then the first byte, and stops.
    const unsigned char c = (unsigned char)f->value.back();
    f->value.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
  return true;
}

// In a text area Enter adds a line break; in the other typing fields it submits their form.
bool HtmlPage::Enter() {
  FieldState* f = m_impl->focused;
  if (!f) return false;
  if (f->kind == FieldState::TextArea) return TypeText("\n");
  m_impl->Submit(f);
  return true;
}

// Takes the host's answer to RequestImage under the same address. False for an address that was
// not asked for, for a picture already present and for data that gave no bitmap.
bool HtmlPage::SetImage(const std::string& url, std::string_view bytes) {
  auto it = m_impl->images.find(url);
  if (it == m_impl->images.end()) return false;
  PageImage& image = *it->second;
  if (image.bitmap) return false;
  SIZE size{};
  HBITMAP bitmap = nullptr;
  // Empty data, which a host can pass when the picture could not be had, and data over the limit
  // are not decoded and count as failed.
  if (!bytes.empty() && bytes.size() <= PageLimits::kMaxImageBytes) {
    bitmap = LoadPictureBitmap(bytes.data(), (DWORD)bytes.size(), &size);
  }
  // The product is taken in 64 bits because two large sides could overflow a 32-bit one. A bitmap
  // refused here is still owned by this function and has to be deleted.
  if (bitmap && ((long long)size.cx * size.cy > PageLimits::kMaxImagePixels || size.cx <= 0 || size.cy <= 0)) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  image.failed = bitmap == nullptr;
  // From here PageImage owns the bitmap and deletes it.
  image.bitmap = bitmap;
  image.width = bitmap ? size.cx : 0;
  image.height = bitmap ? size.cy : 0;
  // Only a real picture changes a size from zero; a failed one leaves the layout as it is.
  if (bitmap) m_impl->needsLayout = true;
  return bitmap != nullptr;
}

// The page y of an element whose id or name matches, or -1. When several match, the one nearest to
// the root is taken. The answer is useful only after Layout.
int HtmlPage::AnchorTop(const std::string& name) const {
  if (!m_impl->doc || !m_impl->doc->root() || name.empty()) return -1;
  // Breadth-first: no recursion over the page's depth.
  std::vector<litehtml::element::ptr> queue{m_impl->doc->root()};
  for (size_t i = 0; i < queue.size(); i++) {
    // A copy and not a reference, because the push_back below may move the queue's entries.
    litehtml::element::ptr el = queue[i];
    const char* id = el->get_attr("id");
    const char* nm = el->get_attr("name");
    if ((id && name == id) || (nm && name == nm)) return el->get_placement().y;
    for (size_t k = 0; k < el->get_children_count(); k++) queue.push_back(el->get_child((int)k));
  }
  return -1;
}

bool HtmlPage::NeedsLayout() const { return m_impl->needsLayout; }

namespace {

// One word (or blank) of a marked run with its first character's offset in the run.
struct RunWord {
  // Borrowed from the document, so a list of words must not be kept across a Load.
  litehtml::element* el;
  litehtml::position box;
  size_t run;
  // Counted in characters, not bytes, like the offsets in the Edit functions.
  size_t start;
  std::string text;  // UTF-8
};

// Counts the bytes that begin a character: "a中" has four bytes and gives 2.
size_t CodePoints(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The bytes of the first count characters.
size_t PrefixBytes(const std::string& utf8, size_t count) {
  // For "a中b" and a count of 2 this gives 4 bytes. A count beyond the end gives the whole length,
  // so the result can go straight to substr.
  size_t i = 0;
  while (i < utf8.size() && count > 0) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

}  // namespace

struct HtmlPageRuns {
  // Lists the words that belong to a run, in document order. A run is the text below an element
  // named qvrun, and its n attribute is the run's number. Each editing query builds the list anew,
  // so it matches the current layout.
  static std::vector<RunWord> Words(HtmlPage::Impl& p) {
    std::vector<RunWord> words;
    // The characters met so far in each run. Words "ab", a blank and "cd" in one run get the
    // starts 0, 2 and 3.
    std::map<size_t, size_t> lengths;
    p.ForEachWord([&](litehtml::element& el, const litehtml::position& box) {
      for (litehtml::element::ptr a = el.parent(); a; a = a->parent()) {
        const char* tag = a->get_tagName();
        if (!tag || strcasecmp(tag, "qvrun") != 0) continue;
        const char* n = a->get_attr("n");
        // The nearest qvrun decides; if it has no number, the word is left out and outer ones are
        // not tried.
        if (!n) break;
        size_t run = size_t(strtoul(n, nullptr, 10));
        std::string text;
        el.get_text(text);
        size_t& length = lengths[run];
        // Stores the length before this word is added, which is the word's own start.
        words.push_back({&el, box, run, length, text});
        length += CodePoints(text);
        break;
      }
    });
    return words;
  }
  // The character boundary nearest to x inside the word, as a run offset.
  static size_t NearestBoundary(HtmlPage::Impl& p, const RunWord& word, int x) {
    // Measures each prefix of the word and takes the edge closest to x. With the left side at 100
    // and edges at 108 and 116, x 111 is 3 from the first edge and 5 from the second, so the
    // result is start + 1. On a tie the earlier boundary stays.
    size_t count = CodePoints(word.text);
    litehtml::uint_ptr font = word.el->get_font();
    size_t pick = 0;
    int bestDistance = std::abs(x - word.box.left());
    for (size_t k = 1; k <= count; ++k) {
      int edge = word.box.left() + p.text_width(word.text.substr(0, PrefixBytes(word.text, k)).c_str(), font);
      if (std::abs(x - edge) < bestDistance) bestDistance = std::abs(x - edge), pick = k;
    }
    return word.start + pick;
  }
};

// Finds the caret position for a click, also when the click is beside or between the lines. run
// and offset are set only when the result is true; without a visible word in a run it is false.
bool HtmlPage::EditPointAt(int x, int y, size_t& run, size_t& offset) const {
  std::vector<RunWord> words = HtmlPageRuns::Words(*m_impl);
  const RunWord* best = nullptr;
  long bestScore = 0;
  for (const RunWord& w : words) {
    if (w.box.height <= 0) continue;
    // Zero while the point is inside the word's extent. Right and bottom lie outside the box,
    // hence the added 1 on those sides.
    long dy = y < w.box.top() ? w.box.top() - y : y >= w.box.bottom() ? y - w.box.bottom() + 1 : 0;
    long dx = x < w.box.left() ? w.box.left() - x : x >= w.box.right() ? x - w.box.right() + 1 : 0;
    // A word 5 pixels above scores 500000 and one 300 pixels away on the point's own line scores
    // 300, so the line wins.
    long score = dy * 100000 + dx;  // the line first, then the nearest word on it
    if (!best || score < bestScore) best = &w, bestScore = score;
  }
  if (!best) return false;
  run = best->run;
  offset = HtmlPageRuns::NearestBoundary(*m_impl, *best, x);
  return true;
}

// Moves the caret up or down a line while keeping close to x. top and bottom are those of the
// present caret. On the first or last line there is nothing to go to, and the result is false.
bool HtmlPage::EditPointOnNextLine(int x, int top, int bottom, bool down, size_t& run, size_t& offset) const {
  std::vector<RunWord> words = HtmlPageRuns::Words(*m_impl);
  // A word belongs to the lines above the caret when its middle is above the caret's top (below:
  // under its bottom); the nearest such line is the one whose middle is nearest.
  auto middle = [](const RunWord& w) { return w.box.top() + w.box.height / 2; };
  const RunWord* line = nullptr;
  for (const RunWord& w : words) {
    if (w.box.height <= 0) continue;
    const int m = middle(w);
    // Going down from a bottom of 40, words with their middles at 48 and 70 both qualify, and the
    // next test keeps the one at 48.
    if (down ? m <= bottom : m >= top) continue;
    if (!line || (down ? m < middle(*line) : m > middle(*line))) line = &w;
  }
  if (!line) return false;
  // Among the words sharing that line's height, the one nearest to x.
  const int lineTop = line->box.top(), lineBottom = line->box.bottom();
  const RunWord* best = nullptr;
  long bestDistance = 0;
  for (const RunWord& w : words) {
    if (w.box.height <= 0) continue;
    const int m = middle(w);
    // Judging by the middle lets smaller or larger words on the same line take part although their
    // tops differ.
    if (m < lineTop || m >= lineBottom) continue;
    long dx = x < w.box.left() ? w.box.left() - x : x >= w.box.right() ? x - w.box.right() + 1 : 0;
    if (!best || dx < bestDistance) best = &w, bestDistance = dx;
  }
  if (!best) return false;
  run = best->run;
  offset = HtmlPageRuns::NearestBoundary(*m_impl, *best, x);
  return true;
}

// Gives one rectangle for each word the span touches, in page coordinates. The two ends may come
// in either order.
std::vector<RECT> HtmlPage::EditSelectionRects(size_t fromRun, size_t fromOffset, size_t toRun,
                                               size_t toOffset) const {
  std::vector<RECT> rects;
  auto before = [](size_t run, size_t offset, size_t run2, size_t offset2) {
    return run < run2 || (run == run2 && offset < offset2);
  };
  if (before(toRun, toOffset, fromRun, fromOffset)) std::swap(fromRun, toRun), std::swap(fromOffset, toOffset);
  for (const RunWord& w : HtmlPageRuns::Words(*m_impl)) {
    if (w.box.height <= 0) continue;
    // In the runs at the ends the word is cut to the span; words in the runs between count whole.
    // A word starting at 3 with 4 characters and a span from 5 to 6 in its run gives a = 5 and b =
    // 6, one character.
    size_t length = CodePoints(w.text);
    // The part of the word inside the span, in characters.
    size_t a = w.run == fromRun ? std::max(fromOffset, w.start) : w.start;
    size_t b = w.run == toRun ? std::min(toOffset, w.start + length) : w.start + length;
    // The last test drops words of the end runs that lie outside the offsets, and empty words.
    if (w.run < fromRun || w.run > toRun || a >= b) continue;
    litehtml::uint_ptr font = w.el->get_font();
    auto xOf = [&](size_t k) {
      return w.box.left() + (k ? m_impl->text_width(w.text.substr(0, PrefixBytes(w.text, k)).c_str(), font) : 0);
    };
    int left = xOf(a - w.start);
    // A word taken to its end uses its box rather than a measured width, so it is marked as wide
    // as it was laid out.
    int right = b - w.start >= length ? w.box.right() : xOf(b - w.start);
    // At least one pixel wide, so a part without measurable width still shows.
    rects.push_back({left, w.box.top(), std::max(right, left + 1), w.box.bottom()});
  }
  return rects;
}

namespace {

// Right and bottom lie outside, so a point on the edge between two touching boxes belongs to one
// of them.
bool Inside(const litehtml::position& box, int x, int y) {
  return x >= box.left() && x < box.right() && y >= box.top() && y < box.bottom();
}

// The page box of an element: its content box widened by padding and borders.
litehtml::position OuterBox(litehtml::element& el) {
  litehtml::position box = el.get_placement();
  const litehtml::margins& pad = el.get_paddings();
  const litehtml::margins& border = el.get_borders();
  box.x -= pad.left + border.left;
  box.y -= pad.top + border.top;
  box.width += pad.left + pad.right + border.left + border.right;
  box.height += pad.top + pad.bottom + border.top + border.bottom;
  return box;
}

}  // namespace

// Finds the marked element under the point; the qvctl attribute carries its number. Of several
// around the point the smallest box wins, so a picture inside a marked table is found before the
// table.
bool HtmlPage::EditControlAt(int x, int y, size_t& control) const {
  if (!m_impl->doc || !m_impl->doc->root()) return false;
  bool found = false;
  long bestArea = 0;
  std::vector<litehtml::element::ptr> queue{m_impl->doc->root()};
  for (size_t i = 0; i < queue.size(); i++) {
    litehtml::element::ptr el = queue[i];
    // The children are queued before the tests below, so skipping an element does not skip what is
    // inside it.
    for (size_t k = 0; k < el->get_children_count(); k++) queue.push_back(el->get_child((int)k));
    const char* mark = el->get_attr("qvctl");
    if (!mark) continue;
    litehtml::position box = OuterBox(*el);
    if (!Inside(box, x, y)) continue;
    const char* tag = el->get_tagName();
    if (tag && strcasecmp(tag, "table") == 0) {
      // Inside a cell the click is the text's, not the table's.
      bool inCell = false;
      // Walks everything below the table, nested tables included. A point that lies in none of the
      // cells, on the frame or in the spacing, selects the table.
      std::vector<litehtml::element::ptr> cells{el};
      for (size_t c = 0; c < cells.size() && !inCell; c++) {
        for (size_t k = 0; k < cells[c]->get_children_count(); k++) cells.push_back(cells[c]->get_child((int)k));
        const char* t = cells[c]->get_tagName();
        if (t && (strcasecmp(t, "td") == 0 || strcasecmp(t, "th") == 0) && Inside(OuterBox(*cells[c]), x, y))
          inCell = true;
      }
      if (inCell) continue;
    }
    long area = long(box.width) * long(box.height);
    if (!found || area < bestArea) {
      found = true;
      bestArea = area;
      control = size_t(strtoul(mark, nullptr, 10));
    }
  }
  return found;
}

// The reverse of EditControlAt, using the same outer box, so the rectangle covers exactly the area
// that answers a click. rc is untouched when no element has the number.
bool HtmlPage::EditControlRect(size_t control, RECT& rc) const {
  if (!m_impl->doc || !m_impl->doc->root()) return false;
  std::vector<litehtml::element::ptr> queue{m_impl->doc->root()};
  for (size_t i = 0; i < queue.size(); i++) {
    litehtml::element::ptr el = queue[i];
    for (size_t k = 0; k < el->get_children_count(); k++) queue.push_back(el->get_child((int)k));
    const char* mark = el->get_attr("qvctl");
    if (!mark || size_t(strtoul(mark, nullptr, 10)) != control) continue;
    litehtml::position box = OuterBox(*el);
    rc = {box.left(), box.top(), box.right(), box.bottom()};
    return true;
  }
  return false;
}

// Gives a rectangle one pixel wide where the caret stands. It searches the run's visible words and
// then measures the text before the offset inside the chosen word.
bool HtmlPage::EditCaretRect(size_t run, size_t offset, RECT& rc) const {
  std::vector<RunWord> words = HtmlPageRuns::Words(*m_impl);
  const RunWord* at = nullptr;
  bool afterSpace = false;
  for (const RunWord& w : words) {
    if (w.run != run || w.box.height <= 0) continue;
    size_t length = CodePoints(w.text);
    // After spaces the line may have ended: the place is where the next word starts.
    if (afterSpace) {
      // With "ab", a blank and "cd" starting at 0, 2 and 3, offset 3 is the end of the blank and
      // the start of "cd". Taking "cd" puts the caret on the new line if the text wrapped there.
      if (w.start == offset) at = &w;
      break;
    }
    // The word holding the offset; at a boundary the earlier word's end.
    if (offset >= w.start && offset <= w.start + length) {
      at = &w;
      // True only at the end of a word made of spaces. at stays on it in case no further word of
      // the run follows.
      afterSpace = offset == w.start + length && length > 0 && w.text.find_first_not_of(' ') == std::string::npos;
      if (afterSpace) continue;
      break;
    }
    // Remembered in case the offset lies past the end of the run; the caret then stands behind the
    // last word.
    if (offset > w.start + length) at = &w;
  }
  if (!at) return false;
  // The inner min makes the subtraction stop at zero instead of wrapping around when the offset is
  // before the word; the outer one caps it at the word's length.
  size_t inside = std::min(offset - std::min(offset, at->start), CodePoints(at->text));
  int x = at->box.left() +
          (inside ? m_impl->text_width(at->text.substr(0, PrefixBytes(at->text, inside)).c_str(), at->el->get_font()) : 0);
  rc = {x, at->box.top(), x + 1, at->box.bottom()};
  return true;
}

}  // namespace platform::web
