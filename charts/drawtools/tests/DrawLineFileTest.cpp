// The ".dawline" records byte for byte, dates back to bars, and files that are refused and kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LineFigureFixture.h"
#include "charts/drawtools/MarkDrawLines.h"

namespace {

// Tests that lines drawn on a figure survive the trip through a stored file. The fixture saves the
// figure's lines to one fixed file and hands back its bytes; the tests read fields out of them by
// offset, load the same file into a second figure, or write altered bytes over it first. This
// helper copies a field out bytewise because record fields need not be aligned, and a read past
// the end fails the test yet goes on with a zero value.
template <class T>
T At(const std::string& bytes, size_t offset) {
  T v{};
  EXPECT_LE(offset + sizeof(T), bytes.size());
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

class DrawLineFileTest : public DrawingToolsTest {
 protected:
  // Eight bars, indexes 0 to 7; a test that needs points further right sets its own.
  void SetUp() override {
    DrawingToolsTest::SetUp();
    figure.SetBars({10000, 10100, 10200, 10300, 10400, 10500, 10600, 10700});
  }
  // Each call overwrites the same file, which is also the one Load reads, so a test must save or
  // write its bytes before it loads.
  std::string Save() {
    const std::string path = Win("SaveDrawInfo\\t.dawline");
    CreateFolderPath(path.c_str());
    EXPECT_EQ(figure.GetDrawnLines().SaveToFile(path.c_str()), 1);
    return ReadFile("SaveDrawInfo\\t.dawline");
  }
  int Load(LineFigure& into) { return into.GetDrawnLines().LoadFromFile(Win("SaveDrawInfo\\t.dawline").c_str()); }
};

TEST_F(DrawLineFileTest, ASegmentIsWrittenFieldByFieldWithItsPointsOnTheirBarsDates) {
  CUserDrawLine* line = Draw(ID_DRAWLINE_SEGMENT, figure.X(2), figure.Y(12000), figure.X(5), figure.Y(13000));
  ASSERT_NE(line, nullptr);
  const std::string bytes = Save();
  // A 4-byte line count, then 161 bytes for a segment. Below, "n + 4" is offset n within the first
  // record, moved past that count.
  ASSERT_EQ(bytes.size(), 4u + 161u);
  EXPECT_EQ(At<int>(bytes, 0), 1);
  EXPECT_EQ(At<int>(bytes, 4), 30084);
  EXPECT_EQ(At<int>(bytes, 48 + 4), line->GetStyle());
  EXPECT_EQ(At<int>(bytes, 53 + 4), PS_SOLID);
  EXPECT_EQ(At<int>(bytes, 57 + 4), 1);
  EXPECT_EQ(At<int>(bytes, 61 + 4), 0);
  EXPECT_EQ(At<DWORD>(bytes, 65 + 4), 255u);
  // Points as the dates of bars 2 and 5; the period of the series, now the line's own.
  EXPECT_EQ(At<double>(bytes, 77 + 4), 20240104.0);
  EXPECT_EQ(At<int>(bytes, 85 + 4), 16);
  EXPECT_EQ(At<double>(bytes, 89 + 4), 12000.0);
  EXPECT_EQ(At<double>(bytes, 97 + 4), 20240107.0);
  EXPECT_EQ(At<double>(bytes, 105 + 4), 13000.0);
  EXPECT_EQ(At<int>(bytes, 113 + 4), 4);
  // The name fills a fixed 32-byte field, with zeros to its end.
  EXPECT_EQ(bytes.substr(117 + 4, 32), std::string("线段") + std::string(32 - strlen("线段"), '\0'));
  // The tool id from the start of the record again; the damaged-file test makes the two disagree.
  EXPECT_EQ(At<int>(bytes, 149 + 4), 30084);
  // The shown range at placement: the plot's lowest and highest values, whole.
  EXPECT_EQ(At<int>(bytes, 153 + 4), 10000 - 50 * 25);
  // 8750 to 21250: 500 steps of 25 from bottom to top.
  EXPECT_EQ(At<int>(bytes, 157 + 4), 10000 + 450 * 25);
  // Memory keeps the bar indexes.
  EXPECT_EQ(line->GetValues().x1, 2.0);
  // The date is held beside the index, so bar 2 and 20240104 are both known after the save.
  EXPECT_EQ(line->GetValues().date1, 20240104);
}

TEST_F(DrawLineFileTest, EachToolWritesItsOwnPartAndReadsBackWhereItWas) {
  struct Tool {
    int command;
    size_t part;
  } tools[] = {{ID_DRAWLINE_SEGMENT, 0},  {ID_DRAWLINE_PARALLEL, 100}, {ID_DRAWLINE_GOLDEN, 96},
               {ID_DRAWLINE_TEXT, 260},   {ID_DRAWLINE_UP_ARROW, 0},   {ID_DRAWLINE_RECT, 0},
               {ID_DRAWLINE_PERCENT, 96}, {ID_DRAWLINE_BAND, 96},      {ID_DRAWLINE_STRAIGHT, 0}};
  // Bars enough for every point: a point beyond the last bar would come back at the bar count.
  std::vector<int> closes(40, 10000);
  figure.SetBars(closes);
  size_t expected = 4;
  for (const Tool& t : tools) {
    ASSERT_NE(Draw(t.command, figure.X(1), figure.Y(11000), figure.X(4), figure.Y(14000)), nullptr) << t.command;
    expected += 161 + t.part;
  }
  const std::string bytes = Save();
  // Nine common parts and the tools' own parts: 4 + 9 * 161 + 648 = 2101 bytes.
  EXPECT_EQ(bytes.size(), expected);

  LineFigure other;
  other.SetHost(&host);
  other.SetBars(closes);
  ASSERT_EQ(Load(other), 1);
  CDrawnLineSet& read = other.GetDrawnLines();
  ASSERT_EQ(read.GetCount(), (int)(sizeof tools / sizeof tools[0]));
  other.DrawLines(nullptr, nullptr);  // dates back to bars
  for (int i = 0; i < read.GetCount(); ++i) {
    auto* a = dynamic_cast<CUserDrawLine*>(figure.GetDrawnLines().GetAt(i));
    auto* b = dynamic_cast<CUserDrawLine*>(read.GetAt(i));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCommand(), tools[i].command);
    // Compares the classes of the objects themselves, not of the pointers, so a tool read back as
    // a plain line would fail.
    EXPECT_EQ(typeid(*a), typeid(*b));
    EXPECT_EQ(b->GetValues().x1, a->GetValues().x1) << tools[i].command;
    EXPECT_EQ(b->GetValues().x2, a->GetValues().x2) << tools[i].command;
    EXPECT_EQ(b->GetValues().y2, a->GetValues().y2) << tools[i].command;
    EXPECT_STREQ(b->GetLineName(), a->GetLineName());
  }
  EXPECT_STREQ(dynamic_cast<CTextDrawLine*>(read.GetAt(3))->GetText(), "请输入文本");
  // Stored again without changes: the same bytes.
  figure.GetDrawnLines().DestroyAll();
  const std::string path = Win("SaveDrawInfo\\t.dawline");
  // Goes over the first file, so the comparison below sees what the loaded lines wrote.
  ASSERT_EQ(read.SaveToFile(path.c_str()), 1);
  EXPECT_EQ(ReadFile("SaveDrawInfo\\t.dawline"), bytes);
}

// Bar 20 has no date among eight bars, so the largest 32-bit value is stored in its place. The
// distance past the end is not kept: the point returns at 8, not 20.
TEST_F(DrawLineFileTest, APointRightOfTheLastBarComesBackAtTheBarCount) {
  ASSERT_NE(Draw(ID_DRAWLINE_SEGMENT, figure.X(3), figure.Y(12000), figure.X(20), figure.Y(12000)), nullptr);
  const std::string bytes = Save();
  EXPECT_EQ(At<double>(bytes, 97 + 4), 4294967295.0);
  LineFigure other;
  other.SetHost(&host);
  // The same bars, so that a stored date finds the index it was saved from.
  other.bars = figure.bars;
  ASSERT_EQ(Load(other), 1);
  other.DrawLines(nullptr, nullptr);
  auto* line = dynamic_cast<CUserDrawLine*>(other.GetDrawnLines().GetAt(0));
  EXPECT_EQ(line->GetValues().x1, 3.0);
  EXPECT_EQ(line->GetValues().x2, (double)figure.bars.size());
  EXPECT_EQ(line->m_nPeriod, 16);
}

TEST_F(DrawLineFileTest, DamagedAndNewerFilesAreRefusedKeptAndLeaveTheFiguresLinesAlone) {
  ASSERT_NE(Draw(ID_DRAWLINE_SEGMENT, figure.X(1), figure.Y(11000), figure.X(4), figure.Y(14000)), nullptr);
  ASSERT_NE(Draw(ID_DRAWLINE_GOLDEN, figure.X(2), figure.Y(11000), figure.X(5), figure.Y(14000)), nullptr);
  const std::string good = Save();
  // Patches a fresh copy each time, so every case has one fault only. Offsets count from the start
  // of the file.
  auto withInt = [&](size_t offset, int value) {
    std::string b = good;
    std::memcpy(&b[offset], &value, 4);
    return b;
  };
  auto withDouble = [&](size_t offset, double value) {
    std::string b = good;
    std::memcpy(&b[offset], &value, 8);
    return b;
  };
  // Start of the golden section's record, after the count and the segment. The segment before it
  // stays whole, so the first and fourth cases fail only once a good record has gone by.
  const size_t second = 4 + 161;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a tool id of a newer program", withInt(second, 30140)},
      {"a count far beyond the file", withInt(0, 0x7FFFFFFF)},
      {"a negative count", withInt(0, -3)},
      {"cut in the middle of a record", good.substr(0, second + 100)},
      {"a point that is no number", withDouble(4 + 77, std::nan(""))},
      {"a record out of step", withInt(4 + 149, 30087)},
  };
  for (const Case& c : cases) {
    WriteFile("SaveDrawInfo\\t.dawline", c.bytes);
    LineFigure other;
    // Static so that the number grows from case to case: ".damaged", then ".damaged2" up to
    // ".damaged6", as earlier refused files keep their names.
    static int asides = 0;
    other.SetHost(&host);
    other.bars = figure.bars;
    // A line the user drew on the open chart before.
    ASSERT_NE(Draw(ID_DRAWLINE_RECT, 100, 100, 150, 150, &other), nullptr);
    EXPECT_EQ(Load(other), 0) << c.what;
    // Still only the rectangle: no record read before the fault may stay in the figure.
    EXPECT_EQ(other.GetDrawnLines().GetCount(), 1) << c.what;
    // The refused file is set aside whole under a name of its own.
    const std::string aside = ++asides == 1 ? ".damaged" : ".damaged" + std::to_string(asides);
    EXPECT_EQ(ReadFile("SaveDrawInfo\\t.dawline" + aside), c.bytes) << c.what << ": the refused file is kept as it was";
  }
}

}  // namespace
