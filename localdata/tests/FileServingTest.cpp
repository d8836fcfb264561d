// Information texts, finance items and large orders served from their files, and large answers
// handed over in movable global memory.
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "localdata/LargeOrderFile.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MassDataFile.h"
#include "localdata/StoreFile.h"
#include "localdata/tests/KLineRequests.h"
#include "localdata/tests/NoticeWindow.h"
#include "localdata/tests/LocalConnection.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/MarketFiles.h"
#include "market/Packets.h"

#include <cstring>
#include <string>
#include <vector>
#include "globals/Messages.h"

namespace {

// Makes repeatable letters in which neighbouring bytes differ: seed 1 starts 'b', 'i', 'p'. The
// pattern repeats every 26 bytes, so a shift by a multiple of 26 would not be seen in the letters
// alone.
std::string Text(size_t size, int seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = (char)('a' + (i * 7 + seed) % 26);
  return text;
}

// Returns void because ASSERT_TRUE needs it. A failed write ends only this helper; the calling
// test is marked as failed but runs on.
void Store(const CString& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileWhole(path, bytes.data(), bytes.size())) << (LPCSTR)path;
}

// The zeroed request leaves nFirst and nEnd at 0, which asks for the whole file. The requester
// number is non-zero, so the echo of the first 16 bytes is compared against real content.
InfoRequest InfoAsk(WORD type, const CodeInfo& code, const char* link, const char* title, const char* path) {
  InfoRequest r{};
  r.wType = type;
  r.dwRequester = 0x5150;
  r.code = code;
  r.nCount = 50;
  strncpy(r.szLink, link, sizeof r.szLink);
  strncpy(r.szTitle, title, sizeof r.szTitle);
  strncpy(r.szPath, path, sizeof r.szPath);
  return r;
}

}  // namespace

class FileServingTest : public SampleStoreTest {
 protected:
  // Each inner vector is one answer packet, and an empty outer vector means the request was not
  // answered.
  template <class T>
  static std::vector<std::vector<BYTE>> Serve(const T& request, int length = sizeof(T)) {
    return ServeFromLocalStore(&request, length);
  }
  // Where the information settings keep the code's F10 texts; empty when they name no place.
  CString F10Folder() const {
    // The link's four parts, separated by semicolons, are split first and then resolved for the
    // code. The result ends with a backslash, so that a file name can be appended directly.
    CString p0, p1, p2, p3, folder;
    ParseInfoLink(kF10Link, p0, p1, p2, p3);
    if (!ResolveInfoPath(&m_code, p0, nullptr, &folder, p1, p2, p3, nullptr)) return CString();
    return folder.Right(1) == "\\" ? folder : folder + "\\";
  }
  static constexpr const char* kF10Link = "%sF10资讯路径;F10;1;infopath.ini";
  const CodeInfo m_code = SampleStockCode(0x1100, 4);
};

TEST_F(FileServingTest, InformationFilesAreSentWithTheirLinkAndTitle) {
  const char* link = kF10Link;
  const CString folder = F10Folder();
  // An empty folder would turn the paths below into bare file names outside the sample tree.
  ASSERT_FALSE(folder.IsEmpty());
  const std::string plain = Text(1000, 1), item = Text(300, 2), mine = Text(50, 3);
  Store(folder + "f10.txt", plain);
  // An item's own file is named title, dash, file name. No plain notes.txt is written, so the
  // 0x0503 request can be met only through its title.
  Store(folder + "公告-notes.txt", item);
  Store(GetUserInfoFolder() + "mine.txt", mine);

  struct Case {
    const char* what;
    InfoRequest request;
    bool answered;
    std::string data;
  } cases[] = {
      {"a whole file", InfoAsk(0x0501, m_code, link, "标题", "/remote/f10.txt"), true, plain},
      {"the item's own file", InfoAsk(0x0503, m_code, link, "公告", "/remote/notes.txt"), true, item},
      {"the user's folder", InfoAsk(0x0504, m_code, "", "", "a\\mine.txt"), true, mine},
      // A code the folder keeps no list for: an empty list says there is nothing of the kind.
      {"no such list", InfoAsk(0x0502, m_code, link, "", "none.txt"), true, ""},
      {"no such text", InfoAsk(0x0503, m_code, link, "无", "none.txt"), false, ""},
      {"no such user text", InfoAsk(0x0504, m_code, "", "", "none.txt"), false, ""},
      {"report paths are not kept here", InfoAsk(0x0501, m_code, "%s报表资讯路径;F10;1;infopath.ini", "", "f10.txt"), false, ""},
      {"another type", InfoAsk(0x0505, m_code, link, "", "f10.txt"), false, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answers = Serve(c.request);
    if (!c.answered) {
      EXPECT_TRUE(answers.empty());
      continue;
    }
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<BYTE>& a = answers[0];
    // The answer is 420 bytes of head, the text and one zero byte, so 1000 bytes of text make
    // 1421. The length at 416 leaves the final zero out.
    ASSERT_EQ(a.size(), 421 + c.data.size());
    EXPECT_EQ(memcmp(a.data(), &c.request, 16), 0);
    EXPECT_STREQ((const char*)a.data() + 32, c.request.szLink);
    EXPECT_STREQ((const char*)a.data() + 160, c.request.szTitle);
    EXPECT_EQ(ReadAt<int>(a, 416), (int)c.data.size());
    EXPECT_EQ(std::string((const char*)a.data() + 420, c.data.size()), c.data);
    EXPECT_EQ(a.back(), 0);
  }
}

TEST_F(FileServingTest, PlainInformationFilesSendTheAskedRangeClampedToTheFile) {
  const char* link = kF10Link;
  const CString folder = F10Folder();
  ASSERT_FALSE(folder.IsEmpty());
  const std::string plain = Text(400, 4);
  Store(folder + "many.txt", plain);
  // nEnd is exclusive: 100 to 150 sends 50 bytes. An end at or before the start means up to the
  // end of the file, so 100 to 50 sends 300 of the 400 bytes. A start outside the file becomes 0
  // while the length stays end minus start: -5 to 10 sends bytes 0 to 14, and 400 to 410 sends the
  // first ten.
  struct Case {
    int first, end;
    size_t from, bytes;
  } cases[] = {
      {100, 150, 100, 50}, {100, 50, 100, 300}, {380, 500, 380, 20}, {-5, 10, 0, 15}, {400, 410, 0, 10}, {0, 0, 0, 400},
  };
  for (const Case& c : cases) {
    // No file carries this title, so the request falls back to the plain many.txt.
    InfoRequest request = InfoAsk(0x0503, m_code, link, "无此标题", "many.txt");
    request.nFirst = c.first;
    request.nEnd = c.end;
    const auto answers = Serve(request);
    ASSERT_EQ(answers.size(), 1u) << c.first << ".." << c.end;
    EXPECT_EQ(std::string((const char*)answers[0].data() + 420, answers[0].size() - 421), plain.substr(c.from, c.bytes))
        << c.first << ".." << c.end;
  }
}

TEST_F(FileServingTest, FinanceRequestAnswersTheCodesWholeItems) {
  const CString path = GetLocalDataFileName(&m_code, DATA_FINANCE, NAME_NORMAL, CString(), nullptr);
  std::string stored;
  ASSERT_EQ(ReadFileBytes(path, stored), TRUE);
  ASSERT_GT(stored.size(), 0u);
  // Finance items are 160 bytes each; the size and count checks below divide by that and need a
  // store of whole items.
  ASSERT_EQ(stored.size() % 160, 0u);
  RequestHeader request{};
  request.head.wType = PACKET_FINANCE;
  request.head.code = m_code;
  auto answers = Serve(request);
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& a = answers[0];
  ASSERT_EQ(a.size(), 20 + stored.size());
  EXPECT_EQ(memcmp(a.data(), &request, 16), 0);
  // The item count is a SHORT at offset 16, and the items themselves start at 20.
  EXPECT_EQ(ReadAt<SHORT>(a, 16), (SHORT)(stored.size() / 160));
  EXPECT_EQ(std::string((const char*)a.data() + 20, stored.size()), stored);

  // A part item at the end is left out; less than one item is no answer.
  struct Case {
    size_t size;
    size_t items;
  } cases[] = {{319, 1}, {159, 0}, {0, 0}};
  for (const Case& c : cases) {
    // Overwrites the file that was just served, so each answer has to come from its present
    // content: 319 bytes hold one whole item and give 20 + 160 = 180 bytes.
    Store(path, Text(c.size, 5));
    answers = Serve(request);
    ASSERT_EQ(answers.size(), c.items ? 1u : 0u) << c.size;
    if (c.items) {
      EXPECT_EQ(answers[0].size(), 20 + 160 * c.items);
    }
  }
}

TEST_F(FileServingTest, LargeOrdersOfTheListedMarketsComeTogether) {
  std::vector<MassRecord> records;
  for (int i = 0; i < 5; ++i) {
    MassRecord r{};
    r.nValue0 = 1000 + i;
    r.code = SampleStockCode(0x1100, i);
    r.nValue12 = i;
    records.push_back(r);
  }
  CLargeOrderFile orders;
  ASSERT_EQ(orders.StoreRecords(records.data(), (SHORT)records.size()), 1);
  // Market 0x1200 is listed first in the request but has no file, which must not keep the records
  // of 0x1100 from being sent.
  DeleteFile(CLargeOrderFile::GetOtherFileName(0x1200, DATA_LARGE_ORDERS));

  // Count 18 units: 164 bytes; the block echoed runs from 24 to 151, the market count is at 152.
  std::vector<BYTE> packet(164, 0);
  const WORD type = PACKET_LARGE_ORDERS;
  const SHORT units = 18;
  const int two = 2;
  const WORD types[2] = {0x1200, 0x1100};
  memcpy(packet.data(), &type, 2);
  memcpy(packet.data() + 16, &units, 2);
  // Every byte of the echoed block differs from the others, so a block copied from a wrong offset
  // fails the comparison.
  for (int i = 24; i < 152; ++i) packet[i] = (BYTE)i;
  memcpy(packet.data() + 152, &two, 4);
  memcpy(packet.data() + 156, types, 4);

  auto answers = ServeFromLocalStore(packet.data(), (int)packet.size());
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& a = answers[0];
  // The answer has 16 bytes of head, the 128 echoed bytes, the record count at 144 and the records
  // of 24 bytes from 148: five of them make 268 bytes.
  ASSERT_EQ(a.size(), 148u + 24u * records.size());
  EXPECT_EQ(memcmp(a.data() + 16, packet.data() + 24, 128), 0);
  EXPECT_EQ(ReadAt<int>(a, 144), (int)records.size());
  EXPECT_EQ(memcmp(a.data() + 148, records.data(), 24 * records.size()), 0);

  // A count that claims more markets than the packet holds reads only what is there.
  const int many = 5000;
  // 5000 market types would take 10000 bytes, but from offset 156 the packet has room for four.
  // The last two are zero and add no records.
  memcpy(packet.data() + 152, &many, 4);
  answers = ServeFromLocalStore(packet.data(), (int)packet.size());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(ReadAt<int>(answers[0], 144), (int)records.size());
}

TEST_F(FileServingTest, AnswersAbove20000BytesArriveInGlobalMemory) {
  NoticeWindow window;
  struct Seen {
    bool global;
    std::vector<BYTE> data;
  };
  std::vector<Seen> seen;
  NoticeWindow::OnSent() = [&](const SentNotice& n) {
    // Only this message carries a CommNotice in lParam; reading another message's lParam as one
    // would follow a meaningless pointer.
    if (n.message != g_nMsgTevCommData) return;
    const CommNotice* notice = reinterpret_cast<const CommNotice*>(n.lParam);
    const HGLOBAL global = GlobalHandle(notice->pData);
    // GlobalSize may be larger than the size asked for, hence the "at least". The bytes are copied
    // here because the notice brings only a pointer to them.
    seen.push_back({global != NULL && GlobalSize(global) >= (SIZE_T)notice->nTotal,
                    std::vector<BYTE>(notice->pData, notice->pData + notice->nTotal)});
  };
  CLocalDiskLink link(window.Handle(), g_nMsgTevCommData);
  struct Case {
    int bytes;
    bool global;
  } cases[] = {{20000, false}, {20001, true}, {1, false}};
  for (const Case& c : cases) {
    seen.clear();
    const std::string answer = Text((size_t)c.bytes, c.bytes);
    link.DeliverAnswer(answer.data(), c.bytes);
    // Each delivery sends two notices, and both must show the whole answer in the same kind of
    // memory.
    ASSERT_EQ(seen.size(), 2u) << c.bytes;
    for (const Seen& s : seen) {
      EXPECT_EQ(s.global, c.global) << c.bytes;
      EXPECT_EQ(std::string(s.data.begin(), s.data.end()), answer) << c.bytes;
    }
  }

  // Years of day bars are such an answer, and arrive whole.
  seen.clear();
  const KLineRequest request = DayKLineRequest(m_code, 2000);
  std::vector<BYTE> expected;
  // The expected bytes are built directly, without the link. The size check makes sure that 2000
  // bars really cross the 20000-byte limit, as otherwise the global memory path would not be
  // tried.
  ASSERT_TRUE(BuildKLineAnswer(&request.head, expected));
  ASSERT_GT(expected.size(), 20000u);
  link.ServeBundle(&request, sizeof request, 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].global);
  EXPECT_EQ(seen[1].data, expected);
}
