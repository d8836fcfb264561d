/*
 * Drives a set of drawn chart lines through a fake line class and a fake owning figure, so
 * placing, selecting, saving, loading and drawing can be checked without real line shapes. The
 * fixture installs a factory that makes the fake lines. A test puts a command in the figure's tool
 * word, sends a click to the set, and then reads the answer, the selected line or what the figure
 * recorded. Draw calls land in a global list, and saved lines go through files read back with the
 * settings fixture's helpers.
 */
#include "chartbase/DrawnLines.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <random>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "chartbase/QvViewObj.h"
#include "formula/QvDataSource.h"
#include "market/Records.h"
#include "mfc/Archive.h"
#include "foundation/TextRoutines.h"

namespace {

std::vector<std::string> g_drawn;  // "<name>@<first anchor position>" per Draw call

class FakeLine : public CDrawnLine {
 public:
  explicit FakeLine(const RECT* rect) : CDrawnLine(rect) {}
  // Any point inside the area answers handle 3. PtInRect leaves out the right and bottom edges, so
  // with an area ending at x = 22 a click at 21 hits and one at 22 misses.
  int HitTestHandle(int x, int y, CQvViewObj*, int, INT_PTR) override {
    POINT p = {x, y};
    return PtInRect(&m_rcArea, p) ? 3 : 0;
  }
  HCURSOR GetHandleCursor(int) override { return nullptr; }
  int MoveHandle(int, int, int, CMoveNotifyTarget*, INT_PTR) override { return 1; }
  int Activate(int, CQvViewObj*) override { return 1; }
  // The answer 7 is there to be recognised: the key test expects it back from the set, which shows
  // that an ordinary key is passed on to the selected line.
  int OnKeyDown(UINT, UINT, UINT, CQvViewObj*) override { return 7; }
  void Draw(CDC*, const RECT*) override {
    g_drawn.push_back(std::string(m_szName) + "@" + std::to_string((int)m_anchors[0].position));
  }
  // Copies the anchors and the period but neither area nor name, so the shifted rectangle that the
  // copy command test sees cannot come from here.
  void CopyFrom(const CDrawnLine& source) override {
    m_anchors[0] = source.m_anchors[0];
    m_anchors[1] = source.m_anchors[1];
    m_nPeriod = source.m_nPeriod;
  }
  // Both branches must keep the same fields in the same order, ending with the 32 name bytes. A
  // field added to one side only would shift every value read after it.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_rcArea.left << m_rcArea.top << m_rcArea.right << m_rcArea.bottom << m_nPeriod;
      for (const Anchor& a : m_anchors) ar << a.position << a.date;
      ar.Write(m_szName, 32);
    } else {
      ar >> m_rcArea.left >> m_rcArea.top >> m_rcArea.right >> m_rcArea.bottom >> m_nPeriod;
      for (Anchor& a : m_anchors) ar >> a.position >> a.date;
      // CArchive::Read reports a short read through its result instead of throwing, so a name cut
      // to 27 bytes must be turned into the end-of-file exception here.
      if (ar.Read(m_szName, 32) != 32) AfxThrowArchiveException(CArchiveException::endOfFile);
    }
  }
};

// Tool id and owner are ignored: every tool yields the same kind of line, which is what makes the
// cast in Place valid.
CDrawnLine* MakeFake(int, const RECT* rect, CQvBase*) { return new FakeLine(rect); }

// Stands on both sides of the line set: it is the figure that owns the lines and the host
// interface the set calls back. Calls that would change a real page are only written to public
// fields for the tests to read. The id is a parameter because storing lines depends on it.
class TestFigure : public CQvDrawObj, public CDrawnLineFigure {
 public:
  explicit TestFigure(UINT id) { m_nId = id; }
  CQvBase* GetLineFigure() override { return this; }
  CQvViewObj* GetLineHost() override { return host; }
  void RepaintFigure() override { repaints++; }
  int GetHostTool() override { return tool; }
  void SetHostTool(int word) override { tool = word; }
  // True if at least one bit of flag is set in mode; mode starts at 0, so by default every flag
  // tests false.
  BOOL TestHostMode(int flag) override { return (mode & flag) != 0; }
  CStockInfo* GetHostStock() override { return stock; }
  void RunHostCommand(int command) override { lastCommand = command; }
  // Bars are ten pixels wide and y does not matter: x = 45 gives bar 4 and x = 200 gives bar 20.
  // The set answers the index plus one, hence the 5 and 21 expected below.
  int IndexAtPoint(int x, int, int) override { return x / 10; }
  int TrackSelection(int, int, int, BYTE*) override { return tracked = 1; }
  void ClipCursorToPlot() override {}
  // Without bars the count is 0 and the pointer null, so callers never get the unspecified data()
  // of an empty vector. The pointer is good only until bars is changed.
  const KLineRecord* GetLineBars(int* count, int* period) override {
    *count = (int)bars.size();
    *period = barPeriod;
    return bars.empty() ? nullptr : bars.data();
  }

  CQvViewObj* host = nullptr;
  CStockInfo* stock = nullptr;
  int tool = 0, mode = 0, repaints = 0, lastCommand = 0, tracked = 0, barPeriod = 16;
  std::vector<KLineRecord> bars;
};

// Market and code together choose the file: 0x1101 with "600000" is stored as 600000.1101.dawline,
// the market written in hex.
CStockInfo MakeStock(WORD market, const char* code) {
  CStockInfo stock;
  stock.m_code.wMarketType = market;
  CopyZeroPadded(stock.m_code.szCode, code, sizeof stock.m_code.szCode);
  return stock;
}

class DrawnLinesTest : public SettingsTest {
 protected:
  // The factory must be in place before the first click, because the set makes its lines through
  // it. The draw list is global and outlives a test, so it is emptied here.
  void SetUp() override {
    SettingsTest::SetUp();
    SetDrawnLineFactory(MakeFake);
    g_drawn.clear();
    figure.host = &host;  // loaded lines repaint through it
  }
  // The factory is global too; taking it out keeps later tests from getting fake lines.
  void TearDown() override {
    SetDrawnLineFactory(nullptr);
    SettingsTest::TearDown();
  }
  // Places a line the way a user does: the tool word names the command and a click creates the
  // line, which is then the selected one. The anchors are overwritten afterwards, so tests know
  // their positions, 5 and 9, whatever the click computed.
  FakeLine* Place(CDrawnLineSet& set, TestFigure& fig, int command, int x, int y, int date = 0) {
    fig.tool = command;
    EXPECT_EQ(set.HitTestHandle(x, y, 1, 0), DRAWN_LINES_TOOK_EVENT);
    FakeLine* line = (FakeLine*)set.GetSelected();
    line->m_anchors[0] = {5.0, date};
    line->m_anchors[1] = {9.0, date};
    return line;
  }
  std::string Folder() const { return "SaveDrawInfo\\"; }

  // Declaration order matters: the figure points to host and the set points to the figure, and
  // members are destroyed in reverse, so the set goes first and host last.
  CQvViewObj host;
  TestFigure figure{DRAWN_LINE_FIGURE_ID};
  CDrawnLineSet lines{&figure};
};

TEST_F(DrawnLinesTest, SavedLinesReadBackEqualUnderTheMarketsOwnFile) {
  CStockInfo sh = MakeStock(0x1101, "600000");
  Place(lines, figure, 30084, 10, 10, 20240102)->m_nPeriod = 16;
  Place(lines, figure, 30098, 50, 60);
  // Placing a line uses up the tool: the command in the tool word has been replaced, so Place must
  // set it again for each line.
  EXPECT_EQ(figure.tool, DRAWN_LINE_PLACED);
  ASSERT_EQ(lines.SaveOrLoadDrawLines(&sh, TRUE), 1);
  EXPECT_TRUE(Exists(Folder() + "600000.1101.dawline"));

  // A second figure with the same id may load the same file, and the owner check below can then
  // tell the loading figure from the one that saved.
  TestFigure other(DRAWN_LINE_FIGURE_ID);
  other.host = figure.host;
  CDrawnLineSet loaded(&other);
  ASSERT_EQ(loaded.SaveOrLoadDrawLines(&sh, FALSE), 1);
  ASSERT_EQ(loaded.GetCount(), 2);
  for (int i = 0; i < 2; i++) {
    const CDrawnLine* a = lines.GetAt(i);
    const CDrawnLine* b = loaded.GetAt(i);
    EXPECT_EQ(b->GetCommand(), a->GetCommand());
    EXPECT_STREQ(b->GetLineName(), a->GetLineName());
    EXPECT_EQ(b->m_nPeriod, a->m_nPeriod);
    EXPECT_EQ(b->m_anchors[0].date, a->m_anchors[0].date);
    EXPECT_EQ(b->m_anchors[1].position, a->m_anchors[1].position);
    RECT ra, rb;
    EXPECT_TRUE(EqualRect(a->GetAreaRect(&ra), b->GetAreaRect(&rb)));
    EXPECT_EQ(b->GetOwner(), &other);
  }
  // The same code in another market keeps its own lines.
  CStockInfo sz = MakeStock(0x1201, "600000");
  CDrawnLineSet third(&other);
  EXPECT_EQ(third.SaveOrLoadDrawLines(&sz, FALSE), 0);
  EXPECT_EQ(third.GetCount(), 0);
}

TEST_F(DrawnLinesTest, DamagedFilesAreRefusedKeptAndAddNoLine) {
  CStockInfo sh = MakeStock(0x1101, "600001");
  Place(lines, figure, 30084, 10, 10);
  Place(lines, figure, 30085, 30, 10);
  ASSERT_EQ(lines.SaveOrLoadDrawLines(&sh, TRUE), 1);
  const std::string name = Folder() + "600001.1101.dawline";
  const std::string good = ReadFile(name);

  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(300, '\0');
  for (char& c : noise) c = (char)random();
  std::string unknownTool = good;
  // The file starts with a four-byte count, so offset 4 is the low byte of the first tool id:
  // 30084 is 0x7584 and becomes 0x7511, or 29969.
  unknownTool[4] = 0x11;  // the first entry's tool id becomes no tool
  // In order: an entry cut short at the end, a file shorter than its count, plain noise, an
  // unknown tool, and a count of 0x7FFFFFFF with no entries behind it.
  const std::string cases[] = {good.substr(0, good.size() - 5), good.substr(0, 2), noise, unknownTool,
                               std::string("\xFF\xFF\xFF\x7F", 4)};
  // Each is set aside whole under a name of its own; an older damaged copy keeps its name.
  std::vector<std::string> asides;
  for (const std::string& bytes : cases) {
    WriteFile(name, bytes);
    CDrawnLineSet loaded(&figure);
    EXPECT_EQ(loaded.SaveOrLoadDrawLines(&sh, FALSE), 0);
    EXPECT_EQ(loaded.GetCount(), 0);
    EXPECT_FALSE(Exists(name));
    // The first copy gets ".damaged" with no number, and the following ones ".damaged2" up to
    // ".damaged5".
    asides.push_back(name + ".damaged" + (asides.empty() ? "" : std::to_string(asides.size() + 1)));
    ASSERT_TRUE(lines.SaveOrLoadDrawLines(&sh, TRUE));  // the next save writes beside them
  }
  // Compared only after the last round, so a later copy that overwrote an earlier one would show
  // up.
  for (size_t i = 0; i < asides.size(); ++i) EXPECT_EQ(ReadFile(asides[i]), cases[i]) << asides[i];
}

TEST_F(DrawnLinesTest, FileNamesHoldOnlyPlainCodesAndOldSharedFilesAreRead) {
  CStockInfo bad = MakeStock(0x1101, "..\\..\\");
  // A code made of dots and backslashes would lead out of the folder; it gets an empty path, and
  // saving then answers 0.
  EXPECT_TRUE(DrawnLineFilePath(&bad).IsEmpty());
  Place(lines, figure, 30084, 10, 10);
  EXPECT_EQ(lines.SaveOrLoadDrawLines(&bad, TRUE), 0);

  // A file of the former naming, written by this program before files carried the market.
  CStockInfo sh = MakeStock(0x1101, "600002");
  // Only the shared name is written and no file with the market in its name, so the load below
  // succeeds only by falling back to the shared one.
  ASSERT_EQ(lines.SaveToFile(DrawnLineSharedFilePath(&sh)), 1);
  CDrawnLineSet loaded(&figure);
  EXPECT_EQ(loaded.SaveOrLoadDrawLines(&sh, FALSE), 1);
  EXPECT_EQ(loaded.GetCount(), 1);

  // Only the K-line page's main figure stores lines.
  TestFigure plain(12345);
  CDrawnLineSet none(&plain);
  // The lines of this stock were loaded a moment ago through the main figure, so the 0 comes from
  // the figure's id and not from a lack of data.
  EXPECT_EQ(none.SaveOrLoadDrawLines(&sh, FALSE), 0);
}

TEST_F(DrawnLinesTest, MouseKeysAndCommandsActOnTheSelectedLine) {
  // No tool, empty space: the bar index + 1.
  EXPECT_EQ(lines.HitTestHandle(45, 5, 1, 0), 5);
  // Unknown tool: nothing placed; rubber band tool starts the band.
  figure.tool = 30200;
  EXPECT_EQ(lines.HitTestHandle(45, 5, 1, 0), 0);
  figure.tool = 3;
  EXPECT_EQ(lines.HitTestHandle(45, 5, 1, 0), -1);
  EXPECT_EQ(figure.tracked, 1);

  FakeLine* line = Place(lines, figure, 30099, 10, 10);
  RECT area;
  line->GetAreaRect(&area);
  // The area follows from the click and the tool: from (10, 10) it reaches 12 to the right and 18
  // down, so the later click at (12, 12) hits it.
  EXPECT_EQ(area.right, 22);
  EXPECT_EQ(area.bottom, 28);
  EXPECT_EQ(lines.GetHeldHandle(), 5);
  EXPECT_STREQ(line->GetLineName(), "向上箭头");

  figure.tool = DRAWN_LINE_PLACED;  // no tool in the low half
  EXPECT_EQ(lines.HitTestHandle(200, 200, 1, 0), 21);
  EXPECT_EQ(lines.GetSelected(), nullptr);
  EXPECT_EQ(lines.HitTestHandle(12, 12, 1, 0), DRAWN_LINES_TOOK_EVENT);
  EXPECT_EQ(lines.GetSelected(), line);

  EXPECT_EQ(lines.OnKeyDown('A', 1, 0), 7);
  EXPECT_EQ(lines.LineCommand(1, nullptr), 1);
  ASSERT_EQ(lines.GetCount(), 2);
  lines.GetAt(1)->GetAreaRect(&area);
  // The copy is moved aside so it does not hide its source: its left edge is at 20, while the line
  // was placed by a click at 10.
  EXPECT_EQ(area.left, 20);
  EXPECT_EQ(lines.LineCommand(6, nullptr), 2);
  EXPECT_EQ(lines.LineCommand(4, nullptr), 1);
  EXPECT_EQ(figure.lastCommand, 30101);

  // Deleting the last lines of a stock leaves a file with a count of 0.
  CStockInfo sh = MakeStock(0x1101, "600003");
  // Deleting rewrites the stock's file, so the figure must know its stock from here on.
  figure.stock = &sh;
  EXPECT_EQ(lines.OnKeyDown(VK_DELETE, 1, 0), 1);
  // (12, 12) lies left of the copy's edge at 20, so this click can only reach the first line; the
  // delete before it must have taken the copy.
  lines.HitTestHandle(12, 12, 1, 0);
  EXPECT_EQ(lines.OnKeyDown(VK_DELETE, 1, 0), 1);
  EXPECT_EQ(lines.GetCount(), 0);
  EXPECT_EQ(ReadFile(Folder() + "600003.1101.dawline"), std::string(4, '\0'));
  EXPECT_EQ(lines.OnKeyDown(VK_DELETE, 1, 0), 0);
}

// An anchor with a date is drawn at the bar of that date, not at the position 5 it was given:
// 20240104 is bar 2 and 20240103 is bar 1. A date after the last bar gives 3, one past the end. A
// line with a period of its own appears only when the bars have that period.
TEST_F(DrawnLinesTest, LinesDrawOnTheirDatesAndOnlyInTheirPeriod) {
  for (int d : {20240102, 20240103, 20240104}) figure.bars.push_back(KLineRecord{d, 1, 2, 1, 1, 0, 10, 0, 0, 0});
  FakeLine* day = Place(lines, figure, 30084, 10, 10, 20240104);
  day->SetLineName("day");
  day->m_nPeriod = 16;
  FakeLine* week = Place(lines, figure, 30084, 10, 10, 20240103);
  week->SetLineName("week");
  week->m_nPeriod = 32;
  // The period is left as the line was made with, and the line is drawn under both 16 and 32.
  Place(lines, figure, 30084, 10, 10, 20991231)->SetLineName("any");
  // Null is enough for the device context and the rectangle because the fake Draw uses neither.
  lines.DrawLines(nullptr, nullptr);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"day@2", "any@3"}));
  g_drawn.clear();
  figure.barPeriod = 32;
  lines.DrawLines(nullptr, nullptr);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"week@1", "any@3"}));
}

}  // namespace
