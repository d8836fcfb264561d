/*
 * Exercises helpers for price steps, quote masks, stock codes, drawing and window placement
 * through fixed inputs with known results. Many tests run a table of cases in one loop, so a
 * failing row does not hide the rows after it. Where a helper fills memory, the test reads the
 * surrounding or untouched values too, and null or empty input is tried beside normal input. Two
 * things outlive a single test: the GDI table's hook pointer, which one test clears and puts back,
 * and the notice globals, which the window procedure fills while a message is being sent.
 */
#include "foundation/SharedUtils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/CodeInfo.h"
#include "foundation/GdiTable.h"

namespace {

// The pair 0.25 and 0.2501 pins the edge: a price equal to a band's top keeps that band's step of
// 0.001, and anything above moves to 0.005. Type 0x2001 falls back to 0.001 at 10000, although
// 9995 still gets 2.5. Type 0x2003 gives 0.05 at both 1 and 50000.
TEST(GetPriceStep, BandsAreInclusiveAtTheirTop) {
  struct Case {
    float price;
    WORD type;
    float step;
  } cases[] = {{0.25f, 0x2001, 0.001f}, {0.2501f, 0x2001, 0.005f}, {2.0f, 0x2001, 0.01f},
               {9995.0f, 0x2001, 2.5f}, {10000.0f, 0x2001, 0.001f}, {1.0f, 0x2003, 0.05f},
               {50000.0f, 0x2003, 0.05f}, {31.0f, 0x2001, 0.1f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GetPriceStep(c.price, c.type), c.step) << c.price;
}

// The size of d against v is decided before the buyer flag: d equal to -v, equal to v, or zero
// each has its own text. Only a partial change such as 4 or -4 out of 10 depends on the buyer,
// which swaps the two sides.
TEST(GetPositionChangeText, NamesEachKindOfChange) {
  struct Case {
    int v, d;
    BOOL buyer;
    const char* text;
  } cases[] = {{10, -10, FALSE, "双平仓"}, {10, 10, TRUE, "双开仓"}, {10, 0, TRUE, "换手"},
               {10, 4, TRUE, "多开仓"},    {10, 4, FALSE, "空开仓"}, {10, -4, TRUE, "空平仓"},
               {10, -4, FALSE, "多平仓"}};
  for (const Case& c : cases) EXPECT_STREQ(GetPositionChangeText(c.v, c.d, c.buyer), c.text);
}

TEST(QuoteFieldMasks, SlotsSizesAndUnpacking) {
  // Slots cannot be had by subtracting one base from the id: 10048 gives 0 but 10049 gives 3. An
  // id without a slot gives -1, even one lying between valid ids, as 10122 does between 10121 and
  // 10127.
  struct Case {
    int id, slot;
  } slots[] = {{10048, 0}, {10049, 3}, {10061, 6}, {10103, 7},  {10104, 8},  {10111, 15},
               {10112, 16}, {10113, 17}, {10114, 18}, {10121, 25}, {10127, 27}, {10122, -1},
               {3, -1}};
  for (const Case& c : slots) EXPECT_EQ(GetQuoteFieldSlot(c.id), c.slot) << c.id;
  // Bit 6 stands for an 8-byte value and bits 0 and 1 for 4-byte ones, so 0x41 adds up to 4 + 8 =
  // 12 and 0x3 to 4 + 4 = 8.
  EXPECT_EQ(SumFieldMaskSize(0x41), 12);
  EXPECT_EQ(SumFieldMaskSize(0), 0);
  EXPECT_EQ(SumFieldMaskSize(0x3), 8);

  // The first two integers go to head whatever the masks say. Mask 0x5 then sends 5 and 6 to
  // main[0] and main[2], and mask 0x2 sends 7 to extra[1]. Five integers are consumed, so the
  // returned position is 20 bytes on.
  int32_t packed[] = {111, 222, 5, 6, 7};
  int main[28] = {0}, extra[6] = {0}, head[2] = {0};
  const BYTE* next = UnpackMaskedValues((const BYTE*)packed, 0x5, 0x2, main, extra, head);
  EXPECT_EQ(next, (const BYTE*)packed + 20);
  EXPECT_EQ(head[0], 111);
  EXPECT_EQ(main[0], 5);
  EXPECT_EQ(main[1], 0);
  EXPECT_EQ(main[2], 6);
  EXPECT_EQ(extra[1], 7);
  EXPECT_EQ(UnpackMaskedValues(nullptr, 1, 0, main, extra, head), nullptr);
  EXPECT_EQ(UnpackMaskedValues((const BYTE*)packed, 1, 0, nullptr, extra, head), nullptr);
}

TEST(QuoteFieldMasks, OffsetsFollowTheMasksInOrder) {
  CMap<WORD, WORD, int, int> offsets;
  // Keys run on across masks, 32 to each, so bit 1 of the second mask is key 33. From base 20, bit
  // 0 sits at 20, bit 6 at 24, and key 33 at 24 + 8 = 32.
  const DWORD masks[] = {0x41, 0x2, 0};
  EXPECT_EQ(BuildFieldOffsetMap(offsets, 20, 7, masks), 7);
  int at = -1;
  ASSERT_TRUE(offsets.Lookup(0, at));
  EXPECT_EQ(at, 20);
  ASSERT_TRUE(offsets.Lookup(6, at));
  EXPECT_EQ(at, 24);
  ASSERT_TRUE(offsets.Lookup(33, at));
  EXPECT_EQ(at, 32);  // bit 6 took 8 bytes
  EXPECT_EQ(offsets.GetCount(), 3);
  // The map still holds three entries here, so a count of zero shows that the builder clears it
  // even when this mask adds nothing.
  const DWORD none[] = {0xFFFFFFFFu};
  EXPECT_EQ(BuildFieldOffsetMap(offsets, 0, 7, none), 0);
  EXPECT_EQ(offsets.GetCount(), 0);
}

TEST(PriceLimitsFromPercent, AppliesBothPercentages) {
  double up = 0, down = 0;
  // The lower percentage is passed with its sign: 10 * (1 - 10/100) = 9. A positive value there
  // would put the lower limit above the base price.
  PriceLimitsFromPercent(10.0, 10, -10, up, down);
  EXPECT_DOUBLE_EQ(up, 11.0);
  EXPECT_DOUBLE_EQ(down, 9.0);
}

TEST(ItemLists, EachNewItemCarriesAChainOfFour) {
  CItemList list;
  ItemNode* head = list.AddNew();
  list.AddNew();
  EXPECT_EQ(list.GetSize(), 2);
  // The index counts from zero along the chain behind one item, so 3 is the last of four and 4
  // runs off the end. The list itself still counts two items, because chained nodes are not part
  // of its size.
  EXPECT_NE(GetNthListItem(head, 3), nullptr);
  EXPECT_EQ(GetNthListItem(head, 4), nullptr);
  EXPECT_EQ(GetNthListItem(head, 0), head);
  EXPECT_EQ(GetNthListItem(nullptr, 0), nullptr);
}

TEST(GlobalBuffer, AllocatesZeroedAndReleases) {
  CGlobalBuffer buffer;
  BYTE* p = (BYTE*)buffer.Allocate(16);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_NE(buffer.GetHandle(), (HGLOBAL)NULL);
  // Asking for zero bytes gives up the block held so far and clears the handle, so p must not be
  // used after this call.
  EXPECT_EQ(buffer.Allocate(0), nullptr);
  EXPECT_EQ(buffer.GetHandle(), (HGLOBAL)NULL);
}

TEST(CodeRecords, CompareByteWiseAndNameInstruments) {
  CodeInfo a = {0x1101, {'6', '0', '0', '0', '0', '0'}};
  CodeInfo b = {0x1101, {'6', '0', '0', '0', '0', '1'}};
  EXPECT_EQ(CompareCodeRecords(&a, &b), -1);
  EXPECT_EQ(CompareCodeRecords(&b, &a), 1);
  EXPECT_EQ(CompareCodeRecords(&a, &a), 0);
  // A null record compares as 0, the same answer as equal records, so a caller that must tell them
  // apart has to check for null first.
  EXPECT_EQ(CompareCodeRecords(&a, nullptr), 0);
  EXPECT_EQ(CompareCodeWithStock(&a, nullptr), 0);
  CodeInfo zero;
  // Filling with 0xAA first means a zero market type can only come from CopyCodeOfStock, which
  // clears the record when there is no stock.
  std::memset(&zero, 0xAA, sizeof zero);
  CopyCodeOfStock(&zero, nullptr);
  EXPECT_EQ(zero.wMarketType, 0);
  EXPECT_STREQ(GetInstrumentWord(0x4101), "合约");
  EXPECT_STREQ(GetInstrumentWord(0x5000), "合约");
  EXPECT_STREQ(GetInstrumentWord(0x8100), "货币");
  EXPECT_STREQ(GetInstrumentWord(0x2000), "股票");
}

TEST(KeptHelpers, MinAndMaxStopAtANoDataMarker) {
  double d[] = {3.5, -1.25, 8.0, 2147483647.0};
  // The list of pointers ends at a null entry, which is how the helpers know its length. The least
  // value is negative, so a search that started from 0 would still pass here, but the all-positive
  // maximum and the marker cases cover the rest.
  const double* reals[] = {&d[0], &d[1], &d[2], nullptr};
  EXPECT_EQ(MinOfValues(reals), -1.25);
  EXPECT_EQ(MaxOfValues(reals), 8.0);
  // One marker spoils the whole result: the answer is 0.0, not 3.5 from before it or 8.0 from
  // after it. An empty list also gives 0, so zero alone does not prove that a value was found.
  const double* withMarker[] = {&d[0], &d[3], &d[2], nullptr};
  EXPECT_EQ(MaxOfValues(withMarker), 0.0);
  int n[] = {7, -3, 12, (int)0x80000000};
  const int* ints[] = {&n[0], &n[1], &n[2], nullptr};
  EXPECT_EQ(MinOfValues(ints), -3);
  EXPECT_EQ(MaxOfValues(ints), 12);
  const int* intMarker[] = {&n[3], &n[0], nullptr};
  EXPECT_EQ(MinOfValues(intMarker), 0);
  short s[] = {4, 9, -2};
  const short* shorts[] = {&s[0], &s[1], &s[2], nullptr};
  EXPECT_EQ(MinOfValues(shorts), -2);
  EXPECT_EQ(MaxOfValues(shorts), 9);
  const short* none[] = {nullptr};
  EXPECT_EQ(MaxOfValues(none), 0);
}

TEST(KeptHelpers, TypedFieldsCompareByTheirKind) {
  double r1 = 1.5, r2 = 2.5;
  short h1 = -4, h2 = 3;
  int i1 = 70000, i2 = 70000;
  // Only the text kind uses length: the first three characters of abcX and abcY match, and the
  // fourth makes the result -1. The other kinds take their size from the kind, so they pass 0.
  struct Case {
    const void *a, *b;
    int kind, length, result;
  } cases[] = {{"abcX", "abcY", FIELD_TEXT, 3, 0},  {"abcX", "abcY", FIELD_TEXT, 4, -1},
               {&r2, &r1, FIELD_REAL, 0, 1},         {&h1, &h2, FIELD_INT16, 0, -1},
               {&i1, &i2, FIELD_INT32, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(CompareTypedFields(c.a, c.b, c.kind, c.length), c.result);
}

TEST(KeptHelpers, CodeFieldsKeywordsAndCase) {
  // The fields lie at offsets 0, 6 and 14 without terminators. A key may run on past the field it
  // matches, as 600000x and YH01 do, but 6001 fails at its fourth character.
  BYTE record[18] = {};
  std::memcpy(record, "600000", 6);
  std::memcpy(record + 6, "PFYH", 4);
  std::memcpy(record + 14, "YH", 2);
  EXPECT_TRUE(MatchCodeFields("600000x", record));
  EXPECT_TRUE(MatchCodeFields("PFYH", record));
  EXPECT_TRUE(MatchCodeFields("YH01", record));
  EXPECT_FALSE(MatchCodeFields("6001", record));
  EXPECT_TRUE(StockTextEquals("pfyh", "PFYH"));
  EXPECT_FALSE(StockTextEquals("pfyh", "PFY"));
  EXPECT_FALSE(StockTextEquals(nullptr, "a"));
}

TEST(KeptHelpers, AWindowSnapsFlushWithinFifteenPixelsAndFollows) {
  const CRect anchor(100, 100, 300, 400);
  // Snapping moves the window without resizing it: a left edge at 310 is 10 pixels from the
  // anchor's right edge at 300, so both left and right shift by -10. A gap of 16 is too far and
  // leaves the rectangle as it was.
  struct Case {
    CRect moving;
    int side;
    CRect snapped;
  } cases[] = {
      {CRect(310, 150, 410, 250), SNAP_RIGHT, CRect(300, 150, 400, 250)},
      {CRect(0, 150, 90, 250), SNAP_LEFT, CRect(10, 150, 100, 250)},
      {CRect(150, 412, 250, 500), SNAP_BOTTOM, CRect(150, 400, 250, 488)},
      {CRect(316, 150, 416, 250), SNAP_NONE, CRect(316, 150, 416, 250)},
      {CRect(305, 500, 405, 600), SNAP_NONE, CRect(305, 500, 405, 600)},  // beside, not alongside
  };
  for (const Case& c : cases) {
    CRect rc = c.moving;
    EXPECT_EQ(SnapWindowToSide(rc, anchor), c.side);
    EXPECT_EQ(rc, c.snapped);
  }
  // The anchor moved by +40 and -10, and the follower takes the same shift: 300 becomes 340 and
  // 150 becomes 140.
  CRect follower(300, 150, 400, 250);
  const CRect moved(140, 90, 340, 390);
  FollowSnappedWindow(follower, anchor, moved, SNAP_RIGHT);
  EXPECT_EQ(follower, CRect(340, 140, 440, 240));
}

TEST(KeptHelpers, TheArrowTriangleIsFilledAndPointsItsWay) {
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with that could not keep the red that is read back below.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 40);
  ReleaseDC(NULL, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  CDC* pDC = CDC::FromHandle(dc);
  pDC->FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
  DrawArrowTriangle(pDC, CRect(0, 0, 40, 40), 3, RGB(255, 0, 0));  // down
  EXPECT_EQ(GetPixel(dc, 20, 22), RGB(255, 0, 0));   // just above the tip
  EXPECT_EQ(GetPixel(dc, 20, 35), RGB(255, 255, 255));  // below the tip
  EXPECT_EQ(GetPixel(dc, 3, 20), RGB(255, 255, 255));   // outside the slanted side
  // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected into
  // a DC.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(KeptHelpers, FolderIfHookedAndFileStatus) {
  CGdiTable& table = GetGdiTable();
  CGdiTable* hook = table.m_pHook;
  // The table is shared by the whole process, so the hook is put back right after the check. The
  // check is an EXPECT, which carries on after a failure, so the restore still runs.
  table.m_pHook = nullptr;
  EXPECT_TRUE(GetRegisteredFolderIfHooked(12345).IsEmpty());
  table.m_pHook = hook;
  CFileStatus status;
  EXPECT_FALSE(ReadFileStatusRecord("no-such-file-here.dat", status));
  EXPECT_FALSE(ReadFileStatusRecord(nullptr, status));
}

// What the notice window last received.
BYTE g_noticeRecord[30];
WPARAM g_noticeWParam;

// Runs inside the sender's call, so the record is copied before returning and nothing relies on
// the pointer afterwards. The answer 42 lets the test see that the window's result is handed back
// to the caller.
LRESULT CALLBACK NoticeWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 77) {
    g_noticeWParam = wParam;
    std::memcpy(g_noticeRecord, (const void*)lParam, sizeof g_noticeRecord);
    return 42;
  }
  return DefWindowProc(hWnd, msg, wParam, lParam);
}

TEST(KeptHelpers, ANoticeRecordCarriesKindThreeAndTheThreeValues) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = NoticeWndProc;
  wc.lpszClassName = "NoticeTarget";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "NoticeTarget", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, (HWND)NULL);
  // The 0xCC fill makes the zero tail in bytes 18 to 29 meaningful. The record is packed, with the
  // short at 0 and four integers from offset 2, so they are copied out with memcpy rather than
  // read through a misaligned pointer.
  std::memset(g_noticeRecord, 0xCC, sizeof g_noticeRecord);
  EXPECT_EQ(SendNoticeRecord(window, WM_USER + 77, 5, -6, 70000), 42);
  EXPECT_EQ(g_noticeWParam, (WPARAM)(WM_USER + 77));
  const int expected[] = {0, 5, -6, 70000};
  short kind;
  int values[4];
  std::memcpy(&kind, g_noticeRecord, 2);
  std::memcpy(values, g_noticeRecord + 2, sizeof values);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(std::memcmp(values, expected, sizeof values), 0);
  for (int i = 18; i < 30; ++i) EXPECT_EQ(g_noticeRecord[i], 0) << i;
  DestroyWindow(window);
  EXPECT_EQ(SendNoticeRecord(NULL, WM_USER + 77, 1, 2, 3), 0);
}

}  // namespace
