/*
 * Tests the base chart object without a window: its ids, archive bytes, child list, requester ids
 * and the walks over answer buffers. Store and CodeAnswer build byte vectors, which the tests cut
 * short, overwrite or load back through CMemFile and CArchive. StockObject gives the walks a stock
 * to search for. Object ids come from a counter shared by all objects in the process, so they are
 * compared with each other and not with fixed numbers.
 */
#include "chartbase/QvBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "chartbase/QvDrawObj.h"
#include "chartbase/RequesterIds.h"
#include "market/Records.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

std::vector<BYTE> Store(CObject& object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    // The archive buffers its output, so it is closed before the file's length is taken; otherwise
    // bytes could be missing.
    ar.Close();
  }
  std::vector<BYTE> bytes((size_t)file.GetLength());
  // Writing left the position at the end; without the rewind the read would get nothing.
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

TEST(QvBaseTest, NewObjectsTakeTheNextIdAndKeepStoredIdsOnlyWhenNew) {
  CQvBase a;
  CQvBase b;
  EXPECT_EQ(b.GetId(), a.GetId() + 1);
  EXPECT_EQ((UINT)b.GetId(), CQvBase::GetLastObjectId());
  // An id that was already given out is refused: the call returns 0 and the object keeps its own.
  EXPECT_EQ(b.SetIdIfNew((UINT)a.GetId(), 0), 0);
  EXPECT_EQ(b.GetId(), a.GetId() + 1);
  EXPECT_EQ(b.SetIdIfNew(CQvBase::GetLastObjectId() + 50, 1), 1);
  // The counter is read again here, so this also shows that taking over a higher id does not move
  // it.
  EXPECT_EQ((UINT)b.GetId(), CQvBase::GetLastObjectId() + 50);
}

TEST(QvBaseTest, ArchiveOfANewObjectIsItsIdTwoEmptyRectsZerosAndShown) {
  CQvBase a;
  std::vector<BYTE> bytes = Store(a);
  // Four bytes of id, two rectangles of 16, twelve more zero bytes and the shown byte: 4 + 32 + 12
  // + 1 = 49.
  ASSERT_EQ(bytes.size(), 49u);
  int id;
  memcpy(&id, bytes.data(), 4);
  EXPECT_EQ(id, a.GetId());
  for (size_t i = 4; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[48], 1);

  RECT area{1, 2, 30, 40};
  CQvBase b(&area);
  b.SetMinSize(5, 6);
  b.AddStyleBits(QVSTYLE_HIDDEN);
  bytes = Store(b);
  // The file works on the vector's own memory, so `bytes` must stay unchanged until loading is
  // done.
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  CQvBase c;
  c.Serialize(ar);
  RECT got;
  c.GetAreaRect(&got);
  EXPECT_TRUE(EqualRect(&got, &area));
  // Loading replaces the id given at construction, so two live objects share one id here.
  EXPECT_EQ(c.GetId(), b.GetId());
  EXPECT_EQ(c.IsShown(), 0);  // hidden by style although its shown byte is 1
}

TEST(QvBaseTest, TruncatedArchiveRaisesTheArchiveError) {
  CQvBase a;
  std::vector<BYTE> bytes = Store(a);
  // The cuts fall before the id, inside it, inside the rectangles and just before the final shown
  // byte.
  for (size_t cut : {size_t(0), size_t(3), size_t(20), size_t(48)}) {
    CMemFile file(bytes.data(), (UINT)cut);
    CArchive ar(&file, CArchive::load);
    CQvBase b;
    bool thrown = false;
    try {
      b.Serialize(ar);
    } catch (CArchiveException* e) {
      thrown = true;
      // MFC exceptions are thrown as pointers, and whoever catches one has to release it with
      // Delete().
      e->Delete();
    }
    EXPECT_TRUE(thrown) << cut;
  }
}

TEST(QvBaseTest, ChildLookupsAndStates) {
  CQvBase parent, child;
  parent.GetChildren().Add(&child);
  EXPECT_EQ(parent.FindChildById(child.GetId()), &child);
  EXPECT_EQ(parent.FindChildById(-5), nullptr);
  EXPECT_EQ(parent.GetChildAt(0), &child);
  EXPECT_EQ(parent.GetChildAt(-1), nullptr);
  EXPECT_EQ(parent.GetChildAt(1), nullptr);
  EXPECT_EQ(child.IsActive(), 0);
  child.SetState(1);
  EXPECT_EQ(child.IsActive(), 1);
  child.SetEnabled(0);
  EXPECT_TRUE(child.TestStyle(QVSTYLE_DISABLED));
  child.SetEnabled(1);
  EXPECT_FALSE(child.TestStyle(QVSTYLE_DISABLED));
  child.SetSubKind(-3);
  EXPECT_TRUE(child.IsSubKind(-3));
  // Locals are destroyed in reverse order, the child before the parent, so the list is emptied
  // first and holds no dead pointer.
  parent.GetChildren().RemoveAll();
}

TEST(QvBaseTest, ObjectWithoutHostWindowDoesNotDrag) {
  CQvBase a;
  EXPECT_EQ(a.OnLButtonDown(0, 5, 5, nullptr), 0);
}

// An answer of code records: head, count, then records of code, `pad` bytes, n and n units.
std::vector<BYTE> CodeAnswer(const std::vector<std::pair<CodeInfo, int>>& records, int pad, int unit) {
  // The head is 20 bytes long and keeps the record count in its last four, at offset 16.
  std::vector<BYTE> a(20, 0);
  int count = (int)records.size();
  memcpy(a.data() + 16, &count, 4);
  for (auto& [code, n] : records) {
    // An offset is kept instead of a pointer because resize() may move the buffer. With `pad` 0,
    // `unit` 24 and n 2, a record takes 8 + 4 + 48 = 60 bytes.
    size_t at = a.size();
    a.resize(at + 8 + pad + 4 + (size_t)n * unit, 0);
    memcpy(a.data() + at, &code, 8);
    memcpy(a.data() + at + 8 + pad, &n, 4);
  }
  return a;
}

// Only borrows the stock; the tests declare the stock first, so it outlives the object.
class StockObject : public CQvDrawObj {
 public:
  explicit StockObject(CStockInfo* s) { m_pStock = s; }
};

TEST(QvBaseTest, CodeListWalksFindTheRecordOffsetAndStopAtTheAnswersEnd) {
  CStockInfo stock;
  stock.m_code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '1'}};
  StockObject obj(&stock);
  CodeInfo other{0x1101, {'6', '0', '0', '0', '0', '0'}};
  std::vector<BYTE> list = CodeAnswer({{other, 2}, {stock.m_code, 0}}, 0, 24);
  // Offsets count from the end of the 20-byte head. The first record takes 12 bytes plus 2 units
  // of 24, so the second starts at 60.
  EXPECT_EQ(obj.FindCodeInList(list.data(), (int)list.size(), nullptr), 12 + 48);
  std::vector<BYTE> req = CodeAnswer({{other, 3}, {stock.m_code, 1}}, 8, 8);
  // Here eight bytes lie between code and count: 8 + 8 + 4 = 20, plus 3 units of 8.
  EXPECT_EQ(obj.FindCodeInRequestList(req.data(), (int)req.size(), nullptr), 20 + 24);
  // Cut short, or a count that promises more than arrived: not found, nothing read beyond.
  EXPECT_EQ(obj.FindCodeInList(list.data(), (int)list.size() - 1, nullptr), -1);
  std::vector<BYTE> lying = CodeAnswer({{other, 2}, {stock.m_code, 0}}, 0, 24);
  // Times 24 this is 6442450944, more than a 32-bit int holds, so the walk must not trust a
  // product computed in int.
  int huge = 1 << 28;
  memcpy(lying.data() + 20 + 8, &huge, 4);
  EXPECT_EQ(obj.FindCodeInList(lying.data(), (int)lying.size(), nullptr), -1);
  EXPECT_EQ(obj.FindCodeInList(nullptr, 0, nullptr), -1);
}

TEST(QvBaseTest, QuoteRecordWalkStepsBySizeAndStopsAtAnUnsizedRecord) {
  CStockInfo stock;
  stock.m_code = CodeInfo{0x2001, {'0', '0', '7', '0', '0', ' '}};
  StockObject obj(&stock);
  // A Hong Kong record is 32 + 108 bytes; the second one matches.
  std::vector<BYTE> a(20 + 2 * 140, 0);
  int count = 2;
  memcpy(a.data() + 16, &count, 4);
  CodeInfo first{0x2001, {'0', '0', '0', '0', '1', ' '}};
  memcpy(a.data() + 20, &first, 8);
  // The second record starts at 20 + 140 = 160.
  memcpy(a.data() + 160, &stock.m_code, 8);
  const BYTE* rec = nullptr;
  EXPECT_EQ(obj.FindQuoteRecords(a.data(), (int)a.size(), &rec, nullptr, nullptr, 0), 1);
  // The result points into the answer itself and is valid only as long as the buffer is.
  EXPECT_EQ(rec, a.data() + 160);
  CPtrArray found;
  EXPECT_EQ(obj.FindQuoteRecords(a.data(), (int)a.size(), &rec, nullptr, &found, 0), 1);
  // A market without a sized part cannot be stepped over, even with a large count.
  CodeInfo unsized{0x3001, {'0', '0', '0', '0', '1', ' '}};
  memcpy(a.data() + 20, &unsized, 8);
  count = 1000000;
  memcpy(a.data() + 16, &count, 4);
  // The first record neither matches nor has a known size, so the walk ends there instead of going
  // through a million records.
  EXPECT_EQ(obj.FindQuoteRecords(a.data(), (int)a.size(), &rec, nullptr, nullptr, 0), -1);
  EXPECT_EQ(obj.FindQuoteRecords(a.data(), (int)a.size(), nullptr, nullptr, nullptr, 0), -1);
}

TEST(QvBaseTest, WalksSurviveRandomAndTruncatedAnswers) {
  CStockInfo stock;
  stock.m_code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '1'}};
  StockObject obj(&stock);
  // The fixed seed repeats the same answers on each run. Sizes run from 0 to 399, so some are
  // shorter than the head. No result is checked: the test is about staying inside the buffer.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<BYTE> a(rng() % 400);
    for (BYTE& b : a) b = (BYTE)rng();
    if (a.size() >= 20 && round % 2) a[16] = 0x7F;  // large counts
    const BYTE* rec = nullptr;
    CPtrArray found;
    obj.FindCodeInList(a.data(), (int)a.size(), nullptr);
    obj.FindCodeInRequestList(a.data(), (int)a.size(), nullptr);
    obj.FindQuoteRecords(a.data(), (int)a.size(), &rec, nullptr, nullptr, 0);
    obj.FindQuoteRecords(a.data(), (int)a.size(), &rec, nullptr, &found, 0);
  }
}

TEST(QvBaseTest, OwnAnswerIsTheOneCarryingTheObjectsRequesterId) {
  CQvBase a, b;
  BYTE answer[20] = {};
  // The answer's id field is zero and the object has no id yet; the two zeros must not count as a
  // match.
  EXPECT_EQ(a.IsOwnAnswer(answer), 0);  // no id yet: nothing is its own
  DWORD id = GetRequesterId(&a);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, 0x0502u);
  // The requester id sits at offset 4 of the answer.
  memcpy(answer + 4, &id, 4);
  EXPECT_EQ(a.IsOwnAnswer(answer), 1);
  EXPECT_EQ(b.IsOwnAnswer(answer), 0);
  EXPECT_EQ(a.IsOwnAnswer(nullptr), 0);
  EXPECT_EQ(FindRequester(id), &a);
}

TEST(QvBaseTest, AnswersForADestroyedObjectNameNobody) {
  DWORD id;
  {
    CQvBase gone;
    id = GetRequesterId(&gone);
  }
  EXPECT_EQ(FindRequester(id), nullptr);
  CQvBase next;
  // Ids are not used again; otherwise a late answer for the destroyed object would reach its
  // successor, which may even have the same address.
  EXPECT_NE(GetRequesterId(&next), id);
}

}  // namespace
