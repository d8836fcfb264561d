// Style and colour keywords, RGB, and what the drawing functions store at each bar.
#include "formula/BuiltinsDrawing.h"
#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

// One drawn bar: its value and the extension bytes, number and text.
struct Drawn {
  int bar;
  double value;
  int kind, distance, style;
  double number;
  std::string text;  // empty when none
};

class DrawingBuiltinsTest : public BuiltinTest {
 protected:
  // The bars of the formula's line that carry an extension; the others must be invalid.
  std::vector<Drawn> Draw(const char* text, DWORD* style = nullptr) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    FormulaLine line;
    line.source = &source;
    f.CalcLines(&line, 0, 0, nullptr, nullptr);
    if (style) *style = line.style;
    std::vector<Drawn> drawn;
    for (int i = 0; i < line.count; ++i) {
      const FormulaValue& v = line.values[i];
      if (v.ext == nullptr) continue;
      drawn.push_back({i, v.value, v.ext->flags[0], v.ext->flags[1], v.ext->flags[3], v.ext->number,
                       v.ext->text ? (LPCSTR)*v.ext->text : ""});
    }
    return drawn;
  }
  void ExpectDrawn(const std::vector<Drawn>& expected, const std::vector<Drawn>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
      const Drawn &e = expected[i], &a = actual[i];
      EXPECT_EQ(e.bar, a.bar) << what;
      EXPECT_DOUBLE_EQ(e.value, a.value) << what << " bar " << e.bar;
      EXPECT_EQ(e.kind, a.kind) << what << " bar " << e.bar;
      EXPECT_EQ(e.distance, a.distance) << what << " bar " << e.bar;
      EXPECT_EQ(e.style, a.style) << what << " bar " << e.bar;
      EXPECT_DOUBLE_EQ(e.number, a.number) << what << " bar " << e.bar;
      EXPECT_EQ(e.text, a.text) << what << " bar " << e.bar;
    }
  }
};

TEST_F(DrawingBuiltinsTest, KeywordsAndColours) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"STICK", 1},          {"COLORSTICK", 2},        {"VOLSTICK", 4},          {"LINESTICK", 8},
      {"CROSSDOT", 16},      {"CIRCLEDOT", 32},        {"POINTDOT", 64},         {"DRAW3D", 512},
      {"LINEDRAW3D", 32768}, {"NOTDRAWLINE", 65536},   {"NOTDRAWTEXT", 131072},  {"NOTDRAWLINETEXT", 196608},
      {"NOTTABLE", 524288},  {"NOTDRAW", 1048576},     {"NOTMAXMIN", 1073741824}, {"COLORRED", 0xFF},
      {"COLORGREEN", 0xFF00}, {"COLORBLUE", 0xFF0000}, {"COLORBLACK", 0},        {"COLORWHITE", 0xFFFFFF},
      {"COLORGRAY", 0xC0C0C0}, {"COLORYELLOW", 0xFFFF}, {"COLORCYAN", 12615680}, {"COLORMAGENTA", 0xFF80FF},
      {"COLORBROWN", 0x80},  {"SOLID", 0},             {"DASH", 1},              {"DOT", 2},
      {"DASHDOT", 3},        {"DASHDOTDOT", 4},        {"RGB(255,0,0)", 255},    {"RGB(0,0,255)", 16711680},
      {"RGB(300,0,0)", 44},  {"RGB(1,2,3)", 0x030201}, {"NOTDRAWLINETEXT=NOTDRAWLINE+NOTDRAWTEXT", 1},
  };
  SetCloses({1});
  for (const auto& c : cases) EXPECT_EQ(c.value, Scalar(c.text)) << c.text;
}

// Two arguments pass the count test; the missing third node gives 0.0 without touching the status.
TEST_F(DrawingBuiltinsTest, RgbWithTooFewArguments) {
  PtrArrayHolder args;
  args.Add(NewConstNode(1));
  args.Add(NewConstNode(2));
  CExpression formula;
  CalcSeries slot(0u);
  int status = -1;
  EXPECT_EQ(0.0, FnRgb(&formula, &args, &slot, &status).value);
  EXPECT_EQ(-1, status);
  PtrArrayHolder one;
  one.Add(args.GetAt(0));
  EXPECT_EQ(0.0, FnRgb(&formula, &one, &slot, &status).value);
  EXPECT_EQ(0, status);
  for (int i = 0; i < args.GetCount(); ++i) FreeTree(static_cast<ExpNode*>(args.GetAt(i)));
}

TEST_F(DrawingBuiltinsTest, LinesJoinAStartToTheNextEnd) {
  // The open carries COND1, the low COND2, the close the prices.
  SetBars({{1, 0, 0, 10}, {0, 0, 1, 11}, {1, 0, 0, 12}, {0, 0, 0, 13}, {0, 0, 1, 14}});
  DWORD style = 0;
  ExpectDrawn({{0, 10, DRAW_KIND_LINE, 1, 3, 11, ""}, {2, 12, DRAW_KIND_LINE, 2, 3, 14, ""}},
              Draw("DRAWLINE(O,C,L,C,3)", &style), "separate conditions");
  EXPECT_TRUE(style & CALC_DRAWING);
  // Starts and ends at the same bars: an end bar never starts a segment of its own.
  ExpectDrawn({{0, 10, DRAW_KIND_LINE, 2, 0, 12, ""}}, Draw("DRAWLINE(O,C,O,C,0)"), "same conditions");
  // A start without an end keeps a zero distance and stops the scan.
  ExpectDrawn({{0, 10, DRAW_KIND_LINE, 0, 0, 0, ""}}, Draw("DRAWLINE(O,C,L*0,C,0)"), "no end");
  EXPECT_TRUE(Draw("DRAWLINE(O,C,1,C,0)").empty());
}

TEST_F(DrawingBuiltinsTest, LongSegmentDistanceWrapsInOneByte) {
  std::vector<Ohlc> rows(301, Ohlc{0, 0, 0, 5});
  rows[0].open = 1;
  rows[300].low = 1;
  SetBars(rows);
  auto drawn = Draw("DRAWLINE(O,C,L,C,0)");
  ASSERT_EQ(1u, drawn.size());
  EXPECT_EQ(44, drawn[0].distance);
}

TEST_F(DrawingBuiltinsTest, TextsAndPolylines) {
  SetBars({{1, 3, 1, 2}, {3, 4, 1, 2}, {2, 5, 1, 3}});
  ExpectDrawn({{0, 3, DRAW_KIND_TEXT, 0, 0, 0, "up"}, {2, 5, DRAW_KIND_TEXT, 0, 0, 0, "up"}},
              Draw("DRAWTEXT(C>O,H,'up')"), "literal text");
  EXPECT_EQ((Series{3, 4, 5}), Run("DRAWTEXT(C>O,H,'up')"));  // the price shows at every bar
  ExpectDrawn({{0, 7, DRAW_KIND_TEXT, 0, 0, 0, ""}, {2, 7, DRAW_KIND_TEXT, 0, 0, 0, ""}},
              Draw("DRAWTEXT(C>O,7,C)"), "no literal, constant price");
  ExpectDrawn({{0, 3, DRAW_KIND_POLYLINE, 0, 0, 0, ""}, {2, 5, DRAW_KIND_POLYLINE, 0, 0, 0, ""}},
              Draw("POLYLINE(C>O,H)"), "polyline");
  ExpectDrawn({{0, 1, DRAW_KIND_POLYLINE, 0, 0, 0, ""},
               {1, 1, DRAW_KIND_POLYLINE, 0, 0, 0, ""},
               {2, 1, DRAW_KIND_POLYLINE, 0, 0, 0, ""}},
              Draw("POLYLINE(1,C)"), "constant condition");
  EXPECT_TRUE(Draw("POLYLINE(1,2)").empty());
}

}  // namespace
}  // namespace builtin_test
