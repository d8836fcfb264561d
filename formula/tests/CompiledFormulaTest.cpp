// The compiled program of a formula: what the compiler makes of it (its listing), its values
// against the tree walk and against values worked out here, bars with holes, the run in blocks,
// and a whole market on a pool of workers.
#include <atomic>
#include <climits>
#include <cstring>
#include <set>

#include "BuiltinTestSupport.h"
#include "formula/CompiledFormula.h"
#include "formula/MarketJob.h"

namespace builtin_test {
namespace {

class CompiledFormulaTest : public BuiltinTest {
 protected:
  // The formula compiled both ways over the bars: each line of the program against the tree walk,
  // bit for bit, in blocks of the given size and over all bars at once.
  void ExpectSameAsTree(const char* text, std::initializer_list<int> blockSizes = {256, 2, 3, 0}) {
    SCOPED_TRACE(text);
    CExpression formula;
    ASSERT_EQ(0, formula.Compile(CString(text)));
    CCompiledFormula program;
    ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
    const auto tree = RunLines(text);
    ASSERT_EQ((int)tree.size(), program.GetLineCount());
    for (int block : blockSizes)
      for (bool fromRecords : {false, true}) {
        // The loaded data source, as a chart hands it over, and (in the first size of blocks) the
        // records as a market job reads them.
        if (fromRecords && block != *blockSizes.begin()) continue;
        program.SetBlockBars(block);
        // Each run in an arena of its own: a bar a run leaves unwritten shows as 0.0, not as the
        // number the run before wrote there.
        SeriesArena arena;
        if (fromRecords)
          program.Run(arena, StockBars{bars.data(), (int)bars.size(), 100, 1, 1});
        else
          program.Run(arena, &source);
        for (int l = 0; l < program.GetLineCount(); ++l) {
          const Series& want = tree.at((LPCSTR)program.GetLineName(l));
          ASSERT_EQ((int)want.size(), arena.Bars());
          for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&want[i], &program.Line(arena, l)[i], sizeof(double)))
                << program.GetLineName(l) << " bar " << i << " blocks of " << block
                << (fromRecords ? " from the records" : "") << ": tree " << want[i] << ", compiled "
                << program.Line(arena, l)[i] << "\n"
                << program.Listing();
        }
      }
  }

  SeriesArena arena;
};

// MACD: the three averages are recursive steps; the one of DIF takes DIF in the loop from the two
// others at the same bar, so a block run takes all three bar for bar; DIF is computed once, and the
// two averages it is made of are read by nothing else.
TEST_F(CompiledFormulaTest, TheListingShowsTheStagesOfMacd) {
  CExpression formula;
  ASSERT_EQ(0, formula.Compile(CString("DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
  EXPECT_EQ(program.Listing(),
            "r0 = INPUT 4 lag 0\n"
            "r1 = REC r0 (11*y + 2*x) / 13 operand only lag 0\n"
            "r2 = REC r0 (25*y + 2*x) / 27 operand only lag 0\n"
            "r3 = OP 45 r1 r2 lag 0\n"
            "r4 = REC r3 (8*y + 2*x) / 10 takes r3 in the loop lag 0\n"
            "r5 = OP 45 r3 r4 lag 0\n"
            "r6 = OP 42 r5 2 lag 0\n"
            "DIF = r3\nDEA = r4\nMACD = r6\n");
}

// The two averages a fused average takes its operand from are operand only when the operator is
// their one reader: a line of its own, another step reading one (the same average written twice,
// an operator, a window, a REF) or a second operator of both keeps its register written.
TEST_F(CompiledFormulaTest, AnAverageReadOnlyInTheLoopIsOperandOnly) {
  const struct {
    const char* text;
    int operandOnly;  // steps listed as operand only
  } cases[] = {
      {"DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);", 2},
      {"A:EMA(C,12);DIF:A-EMA(C,26);DEA:EMA(DIF,9);", 1},
      {"DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);X:EMA(C,12)*2;", 1},
      {"DIF:EMA(C,3)-EMA(C,5);DEA:EMA(DIF,4);M:MA(EMA(C,5),4);R:REF(EMA(C,3),2);", 0},
      {"DIF:EMA(C,3)-EMA(C,5);DEA:EMA(DIF,4);S:EMA(C,3)+EMA(C,5);", 0},
      {"A:EMA(C,3);B:EMA(C,5);", 0},
  };
  for (const auto& c : cases) {
    CExpression formula;
    ASSERT_EQ(0, formula.Compile(CString(c.text))) << c.text;
    CCompiledFormula program;
    ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
    const std::string listing = program.Listing();
    int found = 0;
    for (size_t at = listing.find("operand only"); at != std::string::npos; at = listing.find("operand only", at + 1))
      ++found;
    EXPECT_EQ(c.operandOnly, found) << c.text << "\n" << listing;
  }
}

TEST_F(CompiledFormulaTest, CommonPartsAreComputedOnce) {
  CExpression formula;
  ASSERT_EQ(0, formula.Compile(CString("RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;M:MA(C,1);")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
  const std::string listing = program.Listing();
  EXPECT_EQ(listing.find("LLV"), listing.rfind("LLV")) << listing;
  EXPECT_NE(listing.find("M = r0"), std::string::npos) << listing;  // MA of one bar is the close itself
}

TEST_F(CompiledFormulaTest, WhatTheProgramLacksStaysWithTheTreeWalk) {
  const char* const texts[] = {"A:FORCAST(C,3);", "A:SLOPE(C,2.5);", "A:STD(C,2.5);", "A:AVEDEV(C,0);", "A:MA(C,2.5);", "A:REF(C,-1);", "A:C+1;B:5;", "A:MA(C,VOL*0+3);",
                               "A:IF(1,C,O);", "A:ISUP;", "A:POW(C,2);", "A:C^2;"};
  for (const char* text : texts) {
    CExpression formula;
    ASSERT_EQ(0, formula.Compile(CString(text))) << text;
    CCompiledFormula program;
    EXPECT_FALSE(program.Compile(&formula)) << text << "\n" << program.Listing();
    EXPECT_FALSE(program.Reason().empty()) << text;
  }
}

// Every step the program knows, bit for bit against the tree walk, on bars whose closes have a
// hole and start late, and with a volume of 0 (a zero divisor).
TEST_F(CompiledFormulaTest, EveryStepGivesTheTreeWalksNumbers) {
  SetBars({{X, X, X, X}, {X, X, X, X}, {10, 11, 9, 10}, {10, 12, 10, 12}, {12, 13, 11, 11}, {11, 11, 10, 10.5},
           {10, 12, 9, X}, {11, 14, 11, 13}, {13, 13, 12, 12}, {12, 15, 12, 15}, {15, 15, 13, 14},
           {14, 14, 12, 12.5}, {12, 13, 11, 13}, {13, 16, 13, 16}, {16, 16, 14, 15}},
          {100, 200, 0, 300, 400, 500, 100, 0, 700, 800, 900, 100, 200, 300, 400});
  const char* const texts[] = {
      "R1:C+1;R2:C-O;R3:C*V;R4:C/V;R5:V/C;R6:C<O;R7:C>O;R8:C=O;R9:C>=O;R10:C<=O;R11:C<>O;R12:C>O AND V>100;"
      "R13:C>O OR V>100;",
      "R1:NOT(C>O);R2:ABS(C-12);R3:ABS(C-O);R4:MAX(C,O);R5:MIN(C,12);R6:MAX(11,C);R7:IF(C>O,H,L);R8:IF(C>O,1,L);",
      "R1:MA(C,3);R2:MA(C,1);R3:MA(5,C);R4:SUM(C,3);R5:SUM(C,0);R6:COUNT(C>O,3);R7:COUNT(C>O,0);R8:HHV(H,3);"
      "R9:LLV(L,4);",
      "R1:HHV(C,0);R2:LLV(C,-2);R3:HHV(C,50);R4:REF(C,2);R5:REF(C,20);R6:CROSS(C,O);R7:CROSS(C,12);R8:CROSS(12,C);",
      "R1:EMA(C,3);R2:SMA(C,4,2);R3:DMA(C,0.4);R4:DMA(0.3,C);R5:EMA(EMA(C,2),3);R6:SMA(R1-R2,3,1);R7:(R1-R6)*2;",
      "R1:C/0;R2:MA(R1,2);R3:C+V/0;R4:MA(C,20);R5:SUM(C,30);",
      // Extremes over +0.0 and -0.0 (equal, told apart by which bar the window's value comes from).
      "Z:=IF(C>12,1,(O-C)*0);R1:HHV(Z,3);R2:LLV(Z,2);R3:HHV(Z,1);R4:LLV(Z,5);R5:HHV(Z,0);R6:LLV(-Z,4);"
      "R7:HHV(L,6);R8:LLV(H,15);R9:HHV(C,14);",
      "R1:SLOPE(C,3);R2:SLOPE(C,1);R3:SLOPE(5,C);R4:SLOPE(C-O,20);R5:SLOPE(C,0);R6:SLOPE(C,-3);R7:SLOPE(V,2);"
      "R8:SLOPE(EMA(C,3),4);",
      "R1:STD(C,3);R2:STD(C,1);R3:AVEDEV(C,4);R4:STD(C-O,5);R5:AVEDEV(V,2);R6:STD(C,20);R7:AVEDEV(C,1);"
      "R8:STD(V*0,3);R9:AVEDEV(C-C,3);R10:STD(EMA(C,3),4);",
  };
  for (const char* text : texts) ExpectSameAsTree(text);
}

// Averages that read what the fused loop wrote a few bars before them, in blocks longer than that
// lag (and of lengths that cut the loop's stretches): chains of averages, lanes between them, block
// steps reading them and read by them, and more averages than one loop takes; blocks that do not
// divide the bars (the last one shorter) and one far longer than the bars. Operators after the
// averages in every shape (series or constant on either side), each reading the ones before, and
// among them one that can give no result (a division).
TEST_F(CompiledFormulaTest, AveragesALagBehindGiveTheTreeWalksNumbers) {
  std::vector<Ohlc> rows;
  for (int i = 0; i < 150; ++i) {
    const double c = i < 3 || i == 70 ? X : 10 + std::fmod(i * 7.3, 5.0) - (i % 11) * 0.2;
    rows.push_back({c == X ? X : c - 0.1, c == X ? X : c + 0.3, c == X ? X : c - 0.4, c});
  }
  SetBars(rows);
  const char* const texts[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "A:EMA(EMA(EMA(C,3),4),5);B:SMA(A-EMA(C,2),3,1);D:IF(B>0,A,C);",
      "A:EMA(C,3);B:MA(A,4);D:EMA(B,5);E:D-A;F:HHV(E,6);G:SMA(F,3,1);",
      "E1:EMA(C,2);E2:EMA(C,3);E3:EMA(C,4);E4:EMA(C,5);E5:EMA(E1-E2,6);E6:EMA(E3-E4,3);E7:E5-E6;",
      "A:EMA(C,3)+EMA(C,5);B:EMA(A,4);R1:A+B;R2:B+1;R3:1+B;R4:A-B;R5:B-3;R6:10-A*B;R7:2*R1;R8:R1*R7;"
      "R9:R4*0.5;",
      "A:EMA(C,3)-EMA(C,5);B:EMA(A,4);R1:A-B;R2:R1/B;R3:R1*2;R4:3-R3;",
      // The averages of a fused one read elsewhere too: by an operator, a window and a REF.
      "DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);X:EMA(C,12)*2;M:MA(EMA(C,26),4);R:REF(EMA(C,12),3);",
  };
  for (const char* text : texts) ExpectSameAsTree(text, {16, 20, 37, 64, 100, INT_MAX});
}

// From the records the program knows which bars of a register hold values without looking at
// them: the data's marks of no value, wherever they fall against the pieces the data is read in
// and the stretches the averages run in (first bar, either side of a piece's or a stretch's end,
// a block's end), must still reach every average and operator after them.
TEST_F(CompiledFormulaTest, HolesInTheRecordsReachEveryStepThatReadsThem) {
  const char* const texts[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "A:EMA(C,3)-O;B:EMA(A,4);D:SMA(B*2-H,5,2);E:(D-B)/L;",
      "PICK:CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5);M:MA(C,3);N:EMA(M,4);K:CROSS(M,N) OR CROSS(N,M);",
      // Averages of a sum and of a difference taken in the loop, beside a fourth average and
      // behind one that starts later.
      "A:EMA(C,3);B:SMA(O,5,2);S:EMA(A+B,4);T:DMA(H,0.3);",
      "A:EMA(REF(C,3),3);B:EMA(REF(O,1),6);S:SMA(B-A,4,1);U:S*2;",
      // Operators over the averages of the loop they run in, over each other and over constants
      // either side, beside operators that read the data, another lane or divide.
      "A:EMA(C,3);B:EMA(C,5);G:A>B;K:2-A*B;J:(A-B)*3+K;N:A<>B AND B<=A;Q:A/B;R:(C-A)*2+G;",
      // An average of a fused one read by another operator as well.
      "DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);X:EMA(C,12)*2;",
  };
  for (const char* text : {texts[3], texts[4]}) {
    CExpression formula;
    ASSERT_EQ(0, formula.Compile(CString(text)));
    CCompiledFormula program;
    ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
    EXPECT_NE(program.Listing().find("in the loop"), std::string::npos) << program.Listing();
  }
  for (int hole : {0, 7, 8, 31, 32, 33, 39, 40, 47, 71, 72, 255, 256, 299}) {
    SCOPED_TRACE(hole);
    std::vector<Ohlc> rows;
    for (int i = 0; i < 300; ++i) {
      const double c = 20 + std::fmod(i * 2.9, 6.0) - (i % 7) * 0.3;
      rows.push_back({c - 0.2, c + 0.5, c - 0.6, i == hole || i == hole + 41 ? X : c});
    }
    SetBars(rows);
    for (const char* text : texts)
      for (int block : {256, 64, 40, 0}) ExpectSameAsTree(text, {block});
  }
}

// A sum may come out as the number that stands for no value (2147483647): the tree walk then
// reads that bar as without a value, and so must the program, though its inputs hold values.
TEST_F(CompiledFormulaTest, ANumberThatReadsAsNoValueIsNoValueToItsReaders) {
  Series volumes;
  for (int i = 0; i < 90; ++i) volumes.push_back(i == 50 ? 2147483646.0 : 1000 + 37 * (i % 11));
  std::vector<Ohlc> rows(volumes.size(), Ohlc{10, 11, 9, 10.5});
  SetBars(rows, volumes);
  CExpression formula;
  ASSERT_EQ(0, formula.Compile(CString("A:V+1;E:EMA(A,3);")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
  program.Run(arena, StockBars{bars.data(), (int)bars.size(), 100, 1, 1});
  // EMA(A, 3) by its recurrence: seeded at the first bar, a bar without a value skipped.
  double y = (2.0 * (volumes[0] + 1) + 2.0 * (volumes[0] + 1)) / 4.0;
  for (int i = 1; i < (int)volumes.size(); ++i) {
    const double a = volumes[i] + 1;
    if (i == 50) {
      EXPECT_EQ(program.Line(arena, 1)[i], X) << "bar " << i;
      continue;
    }
    y = (2.0 * y + 2.0 * a) / 4.0;
    EXPECT_EQ(program.Line(arena, 1)[i], y) << "bar " << i;
  }
  ExpectSameAsTree("A:V+1;E:EMA(A,3);");
}

// A run takes which registers can hold the invalid value by chance from the run before only for
// the same program over the same units: a unit below 1 turns a close just under the mark of no
// value into that mark, which the average then skips, whatever ran in the arena before.
TEST_F(CompiledFormulaTest, ARunOverOtherUnitsLooksAgainAtWhatCanReadAsNoValue) {
  std::vector<Ohlc> rows;
  for (int i = 0; i < 80; ++i) rows.push_back({10, 11, 9, 10 + (i % 7) * 0.25});
  SetBars(rows);
  constexpr int kAt = 45;
  bars[kAt].nClose = 2147483646;
  const double unit = 2147483646.0 / 2147483647.0;
  ASSERT_EQ(X, bars[kAt].nClose / unit);
  CExpression formula, other;
  ASSERT_EQ(0, formula.Compile(CString("E:EMA(C,3);")));
  ASSERT_EQ(0, other.Compile(CString("E:EMA(C,3)+1;")));
  CCompiledFormula program, second;
  ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
  ASSERT_TRUE(second.Compile(&other)) << second.Reason();
  const StockBars whole{bars.data(), (int)bars.size(), 1, 1, 1}, small{bars.data(), (int)bars.size(), unit, 1, 1};
  for (const CCompiledFormula* before : {&program, &second}) {
    before->Run(arena, whole);
    program.Run(arena, small);
    // EMA(C, 3) by its recurrence: seeded at the first bar, the bar that reads as no value skipped.
    const double first = bars[0].nClose / unit;
    double y = (2.0 * first + 2.0 * first) / 4.0;
    for (int i = 1; i < (int)bars.size(); ++i) {
      if (i == kAt) {
        EXPECT_EQ(X, program.Line(arena, 0)[i]);
        continue;
      }
      y = (2.0 * y + 2.0 * (bars[i].nClose / unit)) / 4.0;
      EXPECT_EQ(y, program.Line(arena, 0)[i]) << "bar " << i;
    }
  }
}

// Short windows take a quicker road over data without a hole: one hole, wherever it falls in a
// block or a window (first bar of the first window, last bar of a block, between), turns it back.
TEST_F(CompiledFormulaTest, ShortWindowsAroundOneHoleGiveTheTreeWalksNumbers) {
  for (int hole : {0, 4, 11, 15, 16, 17, 31, 40, 63}) {
    SCOPED_TRACE(hole);
    std::vector<Ohlc> rows;
    for (int i = 0; i < 64; ++i) {
      const double c = i == hole ? X : 10 + std::fmod(i * 3.7, 4.0);
      rows.push_back({c, c, c, c});
    }
    SetBars(rows);
    ExpectSameAsTree("M5:MA(C,5);S9:SUM(C,9);M32:MA(C,32);", {16, 24, 0});
  }
}

// The sums of MA and SUM run; against sums of their windows worked out afresh they keep within
// 10^-12 over ten thousand bars of prices that fall from 900 to a few.
TEST_F(CompiledFormulaTest, RunningSumsStayWithinATrillionthOfFreshSums) {
  std::vector<Ohlc> rows;
  for (int i = 0; i < 10000; ++i) {
    const double price = 5 + 895 * std::exp(-i / 2000.0) * (1 + 0.05 * std::sin(i / 7.0));
    const double c = std::round(price * 100) / 100;
    rows.push_back({c, c, c, c});
  }
  SetBars(rows);
  CExpression formula;
  ASSERT_EQ(0, formula.Compile(CString("A:MA(C,5);B:MA(C,250);D:SUM(C,37);")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula));
  program.Run(arena, &source);
  const struct {
    int line, n;
    bool average;
  } cases[] = {{0, 5, true}, {1, 250, true}, {2, 37, false}};
  for (const auto& c : cases) {
    const double* got = program.Line(arena, c.line);
    for (int i = 0; i < (int)rows.size(); ++i) {
      if (i < c.n - 1) {
        EXPECT_EQ(got[i], X) << i;
        continue;
      }
      double sum = 0, magnitude = 0;
      for (int k = i - c.n + 1; k <= i; ++k) {
        sum += rows[k].close;
        magnitude += std::fabs(rows[k].close);
      }
      const double want = c.average ? sum / c.n : sum;
      ASSERT_LE(std::fabs(got[i] - want), 1e-12 * (c.average ? magnitude / c.n : magnitude))
          << "line " << c.line << " bar " << i;
    }
  }
}

// Window sums added in any order but the plain one from the window's first bar to its last round
// apart on these values: whole numbers, with +2^52 and -2^52 in turn at bars 8 apart, so that a
// sum of every eighth element passes 2^53 and drops an odd unit, while a plain sum, and a running
// sum that adds the new element and takes away the old one, stays exact. Every bar of MA and SUM,
// short windows and long, must then equal the plain loop's exactly, in blocks and all at once.
TEST_F(CompiledFormulaTest, WindowSumsAddInThePlainOrder) {
  constexpr double kBig = 4503599627370496.0;  // 2^52, from a volume of 2^26 squared
  std::vector<Ohlc> rows;
  Series volumes, x;
  for (int i = 0; i < 900; ++i) {
    const int at = i % 64;
    const int sign = at == 3 || at == 11 ? 1 : at == 4 || at == 12 ? -1 : 0;
    const double small = 1 + 2 * (i * 7 % 5);  // odd, never 0
    const double close = sign > 0 ? 9 : sign < 0 ? 4 : 1;
    rows.push_back({close, close, close, close});
    volumes.push_back(sign ? 67108864.0 : small);
    x.push_back(sign ? sign * kBig : small);
  }
  SetBars(rows, volumes);
  for (int period : {5, 32, 33, 40, 60, 64, 65, 250}) {
    SCOPED_TRACE(period);
    CString text;
    text.Format("X:=IF(C>5,V*V,IF(C>3,0-V*V,V));S:SUM(X,%d);M:MA(X,%d);", period, period);
    CExpression formula;
    ASSERT_EQ(0, formula.Compile(text));
    CCompiledFormula program;
    ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
    int sumLine = -1, meanLine = -1;
    for (int l = 0; l < program.GetLineCount(); ++l)
      (program.GetLineName(l) == "S" ? sumLine : program.GetLineName(l) == "M" ? meanLine : l) = l;
    ASSERT_GE(sumLine, 0);
    ASSERT_GE(meanLine, 0);
    for (int block : {512, 48, 0}) {
      program.SetBlockBars(block);
      program.Run(arena, &source);
      for (int i = 0; i < (int)x.size(); ++i) {
        double sum = 0.0;
        for (int k = i - period + 1; k <= i && i >= period - 1; ++k) sum += x[k];
        const double wantSum = i >= period - 1 ? sum : X, wantMean = i >= period - 1 ? sum / period : X;
        ASSERT_EQ(program.Line(arena, sumLine)[i], wantSum) << "SUM bar " << i << " blocks of " << block;
        ASSERT_EQ(program.Line(arena, meanLine)[i], wantMean) << "MA bar " << i << " blocks of " << block;
      }
    }
  }
}

// Long windows run their sums, and over data without a hole or a 0.0 they skip the counting: a
// hole (wherever it falls) or a stretch of zeros brings the counting back. Against the windows summed
// here: the same bars without a value, exactly 0.0 over windows of zeros, and within 10^-12
// elsewhere, in blocks and over all bars at once.
TEST_F(CompiledFormulaTest, LongWindowsAroundAHoleOrZerosKeepTheirCounts) {
  for (int hole : {0, 39, 40, 130, 299}) {
    SCOPED_TRACE(hole);
    std::vector<Ohlc> rows;
    Series closes;
    for (int i = 0; i < 300; ++i) {
      const double c = i == hole ? X : i >= 150 && i < 220 ? 0.0 : 10 + std::fmod(i * 3.7, 4.0);
      rows.push_back({c, c, c, c});
      closes.push_back(c);
    }
    SetBars(rows);
    CExpression formula;
    ASSERT_EQ(0, formula.Compile(CString("A:MA(C,40);B:SUM(C,65);")));
    CCompiledFormula program;
    ASSERT_TRUE(program.Compile(&formula));
    const struct {
      int line, n;
      bool average;
    } cases[] = {{0, 40, true}, {1, 65, false}};
    for (int block : {128, 48, 0}) {
      program.SetBlockBars(block);
      program.Run(arena, &source);
      for (const auto& c : cases)
        for (int i = 0; i < (int)closes.size(); ++i) {
          const double got = program.Line(arena, c.line)[i];
          const int first = hole == 0 ? 1 : 0;
          if (i < first + c.n - 1) {
            EXPECT_EQ(got, X) << "line " << c.line << " bar " << i;
            continue;
          }
          double sum = 0, magnitude = 0;
          for (int k = i - c.n + 1; k <= i; ++k)
            if (closes[k] != X) sum += closes[k], magnitude += std::fabs(closes[k]);
          const double want = c.average ? sum / c.n : sum;
          if (magnitude == 0) {
            EXPECT_EQ(got, 0.0) << "line " << c.line << " bar " << i << " blocks of " << block;
          } else {
            EXPECT_LE(std::fabs(got - want), 1e-12 * magnitude) << "line " << c.line << " bar " << i << " blocks of " << block;
          }
        }
    }
  }
}

// A market job reads the records straight: every field as the data source converts it, with the
// records' mark of no value in each field, volumes from 2^31 up (unsigned), a volume unit that
// divides as whole numbers and one that divides nothing, and an odd count of bars.
TEST_F(CompiledFormulaTest, RecordsReadStraightGiveTheDataSourcesValues) {
  constexpr int kNone = 0x7FFFFFFF;
  std::vector<KLineRecord> records(23);
  for (int i = 0; i < (int)records.size(); ++i) {
    KLineRecord& r = records[i];
    r.nTime = 20050613 + i;
    r.nOpen = 12345 + i * 7;
    r.nHigh = r.nOpen + 40;
    r.nLow = r.nOpen - 35;
    r.nClose = r.nOpen + (i % 5) * 9 - 18;
    r.nAmount = 1000003 * (i + 1);
    r.nVolume = (DWORD)(98765 + i * 131);
  }
  records[0].nOpen = records[3].nHigh = records[8].nLow = records[22].nClose = records[5].nAmount = kNone;
  records[2].nVolume = (DWORD)kNone;
  records[4].nVolume = 0x80000000u;
  records[7].nVolume = 0xFFFFFFFFu;
  records[10].nClose = records[11].nClose = kNone;
  CExpression formula;
  ASSERT_EQ(0, formula.Compile(CString("A:O;B:H;D:L;E:C;F:V;G:AMOUNT;")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
  const int types[] = {SERIES_OPEN, SERIES_HIGH, SERIES_LOW, SERIES_CLOSE, SERIES_VOL, SERIES_AMOUNT};
  const struct {
    double priceUnit, volumeUnit, amountUnit;
  } units[] = {{1000, 1, 1}, {100, 100, 10}, {1, 3, 1}};
  for (const auto& u : units)
    for (int count : {23, 22, 1}) {
      SCOPED_TRACE(testing::Message() << "units " << u.priceUnit << "/" << u.volumeUnit << "/" << u.amountUnit
                                      << ", " << count << " bars");
      CQvDataSource reference;
      reference.SetData(records.data(), count, u.volumeUnit, u.amountUnit, 0, u.priceUnit, 2, 0, FALSE);
      program.Run(arena, StockBars{records.data(), count, u.priceUnit, u.volumeUnit, u.amountUnit});
      ASSERT_EQ(arena.Bars(), count);
      for (int l = 0; l < program.GetLineCount(); ++l)
        for (int i = 0; i < count; ++i) {
          const double want = reference.GetSeries(types[l])[i].value;
          EXPECT_EQ(0, std::memcmp(&want, &program.Line(arena, l)[i], sizeof want))
              << program.GetLineName(l) << " bar " << i << ": source " << want << ", read " << program.Line(arena, l)[i];
        }
    }
}

// A whole market on four workers: every stock once, each the numbers of a run of its own, and the
// second run of the job grows no arena.
TEST_F(CompiledFormulaTest, AMarketJobRunsEveryStockOnceOnEveryWorker) {
  CExpression formula;
  ASSERT_EQ(0, formula.Compile(CString("PICK:CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5);")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula));
  std::vector<std::vector<KLineRecord>> stocks(37);
  for (size_t s = 0; s < stocks.size(); ++s)
    for (int i = 0; i < 300 + (int)s; ++i) {
      KLineRecord r{};
      r.nClose = 1000 + (int)((i * 37 + s * 11) % 97) - (i % 13) * 3;
      r.nVolume = 100 + (DWORD)((i * 7 + s) % 50);
      stocks[s].push_back(r);
    }
  // A worker takes its next stock before it runs the one it holds: still each stock is fed once.
  std::vector<std::atomic<int>> fed(stocks.size());
  auto feed = [&](int stock, StockBars* bars) {
    ++fed[stock];
    *bars = StockBars{stocks[stock].data(), (int)stocks[stock].size(), 100, 1, 1};
    return stock != 5;  // one stock without bars
  };
  std::vector<double> lastPick(stocks.size(), -1);
  std::atomic<int> visits{0};
  CMarketJob job(4);
  EXPECT_EQ(job.GetWorkerCount(), 4);
  for (int round = 0; round < 2; ++round) {
    visits = 0;
    job.Run(program, (int)stocks.size(), feed,
            [&](int stock, const CCompiledFormula& f, const SeriesArena& a) {
              double sum = 0;
              for (int i = 0; i < a.Bars(); ++i) sum += f.Line(a, 0)[i] == 1.0;
              lastPick[stock] = sum;
              ++visits;
            });
    EXPECT_EQ(visits.load(), (int)stocks.size() - 1);
    for (size_t s = 0; s < stocks.size(); ++s) EXPECT_EQ(fed[s].exchange(0), 1) << s;
  }
  SeriesArena own;
  for (size_t s = 0; s < stocks.size(); ++s) {
    if (s == 5) continue;
    program.Run(own, StockBars{stocks[s].data(), (int)stocks[s].size(), 100, 1, 1});
    double sum = 0;
    for (int i = 0; i < own.Bars(); ++i) sum += program.Line(own, 0)[i] == 1.0;
    EXPECT_EQ(lastPick[s], sum) << s;
  }
  const size_t held = own.Capacity();
  program.Run(own, StockBars{stocks[0].data(), (int)stocks[0].size(), 100, 1, 1});
  EXPECT_EQ(own.Capacity(), held);
}

}  // namespace
}  // namespace builtin_test
