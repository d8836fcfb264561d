// The broker seat dialog against the sample tree's brokers and Hong Kong queues: the places the
// store answers for a seat agree with the queues the broker panel shows, the dialog lists a seat's
// places by side, and an answer whose counts overrun its bytes stops where the bytes stop.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/HKStaticData.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "tools/DlgBrokerList.h"

namespace {

using Bytes = std::vector<BYTE>;

// Lays out the request the store reads: the type at byte 0, the seat count as a SHORT at 16, then
// four raw characters per seat from byte 20. Two seats make 28 bytes. Each string must hold at
// least four characters, since four are copied whatever its length.
Bytes SeatRequest(const std::vector<std::string>& seats) {
  Bytes packet(20 + 4 * seats.size(), 0);
  const WORD type = 0x0805;
  memcpy(packet.data(), &type, 2);
  const SHORT count = (SHORT)seats.size();
  memcpy(&packet[16], &count, 2);
  for (size_t i = 0; i < seats.size(); ++i) memcpy(&packet[20 + 4 * i], seats[i].data(), 4);
  return packet;
}

// Copied bytewise because a byte buffer promises no alignment for an int. There is no bounds
// check, so callers compare the size with the offset plus four first.
int ReadInt(const Bytes& b, size_t at) {
  int v;
  memcpy(&v, &b[at], 4);
  return v;
}

// The notice points into the answer's own buffer: the answer must outlive it and must not be
// resized, while bytes patched in place later are seen through it.
CommNotice Complete(Bytes& answer) {
  CommNotice notice{};
  notice.nSize = sizeof notice;
  notice.nEvent = 32;
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)answer.size();
  notice.pData = answer.data();
  return notice;
}

// (code, side, level) -> orders of the seat, counted from the broker panel's own queue answers.
using Places = std::map<std::tuple<std::string, int, int>, int>;
// Asks for each stock's queue separately. An answer holds its entry count at byte 36 and 8-byte
// entries from byte 40: four seat characters, then side and level as SHORTs. Each matching entry
// adds one, so a seat standing three times at one level gives 3 for that place.
Places PanelPlaces(const std::string& seat) {
  Places places;
  CStockList* list = GetMarketList(SAMPLE_HONG_KONG);
  for (int i = 0; list && i < list->GetCount(); ++i) {
    Bytes request(28, 0);
    const WORD type = 0x0A05;
    memcpy(request.data(), &type, 2);
    const SHORT one = 1;
    memcpy(&request[16], &one, 2);
    memcpy(&request[20], &list->GetStock(i)->m_code, 8);
    for (const Bytes& answer : ServeFromLocalStore(request.data(), (int)request.size())) {
      const int n = ReadInt(answer, 36);
      for (int k = 0; k < n; ++k) {
        const BYTE* item = &answer[40 + 8 * k];
        SHORT side, level;
        memcpy(&side, item + 4, 2);
        memcpy(&level, item + 6, 2);
        if (memcmp(item, seat.data(), 4) == 0)
          ++places[{std::string(list->GetStock(i)->m_code.szCode, 6), side, level}];
      }
    }
  }
  return places;
}

class BrokerListTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    // Done on both sides of a test, so that no broker table state passes from one test to the
    // next.
    FreeBrokerTable(TRUE);
  }
  void TearDown() override {
    FreeBrokerTable(TRUE);
    platform::desktop::Pump();
    SampleStoreTest::TearDown();
  }
  // Gives only the first answer, or an empty buffer when there is none, so check the size before
  // indexing.
  static Bytes Serve(const std::vector<std::string>& seats) {
    const Bytes request = SeatRequest(seats);
    auto answers = ServeFromLocalStore(request.data(), (int)request.size());
    return answers.empty() ? Bytes() : answers.front();
  }
};

TEST_F(BrokerListTest, TheStoreAnswersEverySeatWithThePlacesThePanelQueuesShow) {
  for (const std::string seat : {"1451", "8506", "9001"}) {
    SCOPED_TRACE(seat);
    const Bytes answer = Serve({seat});
    // 28 bytes are the 20 of the header, the seat's four characters and its place count; the reads
    // at 16 and 24 need them.
    ASSERT_GE(answer.size(), 28u);
    ASSERT_EQ(ReadInt(answer, 16), 1);
    EXPECT_EQ(memcmp(&answer[20], seat.data(), 4), 0);
    const int n = ReadInt(answer, 24);
    // Three places make 28 + 36 = 64 bytes. The exact match also keeps the loop below inside the
    // buffer.
    ASSERT_EQ(answer.size(), 28u + 12u * (size_t)n);
    Places got;
    for (int k = 0; k < n; ++k) {
      const BYTE* item = &answer[28 + 12 * k];
      // Here the orders arrive already summed in byte 10, where the panel's queues have to be
      // counted entry by entry.
      got[{std::string((const char*)item + 2, 6), item[8], item[9]}] = item[10];
    }
    EXPECT_EQ(got, PanelPlaces(seat));
  }
  // Two seats, two blocks in the order asked.
  const Bytes both = Serve({"1451", "4400"});
  ASSERT_EQ(ReadInt(both, 16), 2);
  // The second block starts where the first one's 12-byte items end: after three places, at byte
  // 64.
  const size_t second = 28 + 12 * (size_t)ReadInt(both, 24);
  ASSERT_LE(second + 8, both.size());
  EXPECT_EQ(memcmp(&both[second], "4400", 4), 0);
  // A count beyond the packet's seats is cut to them.
  Bytes lying = SeatRequest({"1451"});
  const SHORT many = 500;
  memcpy(&lying[16], &many, 2);
  const auto answers = ServeFromLocalStore(lying.data(), (int)lying.size());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(ReadInt(answers[0], 16), 1);
}

TEST_F(BrokerListTest, TheDialogListsTheSeatsPlacesBySideAndAllSeatsFromEveryBlock) {
  auto* dialog = new CDlgBrokerList(nullptr);
  ASSERT_TRUE(::IsWindow(dialog->m_hWnd));
  // An unknown seat returns 0 and leaves no current broker; this must run before a seat is found.
  EXPECT_EQ(dialog->FindSeat("0150", FALSE), 0);
  EXPECT_EQ(dialog->GetBroker(), nullptr);
  ASSERT_EQ(dialog->FindSeat("1452", FALSE), 1);
  BrokerRecord* broker = dialog->GetBroker();
  ASSERT_NE(broker, nullptr);
  EXPECT_STREQ(broker->szName, "高盛亚洲");
  CString text;
  dialog->GetDlgItemText(IDC_BROKER_NAME, text);
  EXPECT_EQ(text, CString("高盛亚洲"));
  auto* seats = static_cast<CListBox*>(dialog->GetDlgItem(IDC_BROKER_SEATS));
  // One row more than the broker's seats, for the "All" entry at index 0.
  ASSERT_EQ(seats->GetCount(), broker->nSeats + 1);
  seats->GetText(0, text);
  EXPECT_EQ(text, CString("All"));
  seats->GetText(seats->GetCurSel(), text);
  EXPECT_EQ(text, CString("1452"));

  // The answer names another seat first: only the current seat's block is listed.
  Bytes answer = Serve({"1451", "1452"});
  CommNotice notice = Complete(answer);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  const Places own = PanelPlaces("1452");
  int buys = 0, sells = 0;
  // Counts places, not orders: the lists have one row per place, and side 1 is the buy side.
  for (const auto& [place, orders] : own) (std::get<1>(place) ? buys : sells)++;
  EXPECT_EQ(dialog->BuyList().GetItemCount(), buys);
  EXPECT_EQ(dialog->SellList().GetItemCount(), sells);
  for (CListCtrl* list : {&dialog->BuyList(), &dialog->SellList()})
    for (int row = 0; row < list->GetItemCount(); ++row) {
      const std::string code = (LPCSTR)list->GetItemText(row, 0);
      const int side = list == &dialog->BuyList() ? 1 : 0;
      const int level = atoi(list->GetItemText(row, 2));
      // Asserted first because at() throws on a missing place.
      ASSERT_TRUE(own.count({code, side, level})) << code;
      EXPECT_EQ(atoi(list->GetItemText(row, 3)), own.at({code, side, level}));
      CodeInfo info{SAMPLE_HONG_KONG | 1, {}};
      memcpy(info.szCode, code.data(), 6);
      CStockInfo* stock = FindStockByCode(&info, FALSE);
      if (stock) {
        EXPECT_EQ(list->GetItemText(row, 1), GetStockNameText(stock));
      }
    }

  // "All": both blocks' places.
  seats->SetCurSel(0);
  // SetCurSel sends no LBN_SELCHANGE of its own, so the notification is sent by hand.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BROKER_SEATS, LBN_SELCHANGE), (LPARAM)seats->m_hWnd);
  EXPECT_TRUE(dialog->IsAllSeats());
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  Places all = PanelPlaces("1451");
  // The sizes are added, not the maps merged: two seats at the same code, side and level keep a
  // row each. Rows left over from the listing of 1452 would exceed the sum.
  EXPECT_EQ(dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount(), (int)(all.size() + own.size()));

  // Pushes are taken and leave the lists; other answers are not the dialog's.
  Bytes push = answer;
  const WORD pushType = 0x0A05, other = 0x0201;
  memcpy(push.data(), &pushType, 2);
  CommNotice pushed = Complete(push);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&pushed), 1);
  // The notice still points at this buffer, so changing the type here changes what it delivers.
  memcpy(push.data(), &other, 2);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&pushed), 0);
  CommNotice partial = notice;
  // Type and bytes are those of the accepted answer; the stage alone makes the dialog decline it.
  partial.nStage = 1;
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&partial), 0);
  dialog->DestroyWindow();
}

TEST_F(BrokerListTest, AnAnswerWhoseCountsOverrunItsBytesIsReadOnlyAsFarAsItGoes) {
  auto* dialog = new CDlgBrokerList(nullptr);
  ASSERT_EQ(dialog->FindSeat("1451", FALSE), 1);
  Bytes answer = Serve({"1451"});
  const int n = ReadInt(answer, 24);
  ASSERT_GT(n, 0);
  // Two items a block claims but does not carry; then a block count far past the end.
  const int claimed = n + 2;
  memcpy(&answer[24], &claimed, 4);
  CommNotice notice = Complete(answer);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  // The block claims 24 bytes more than arrived and is dropped whole, so not even its n real items
  // are listed.
  EXPECT_EQ(dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount(), 0);
  // The true item count goes back first, so that only the block count is false in the next step.
  memcpy(&answer[24], &n, 4);
  const int blocks = 1000000;
  memcpy(&answer[16], &blocks, 4);
  notice = Complete(answer);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  // The one whole block is listed, and reading ends with the bytes instead of running on to a
  // million blocks.
  EXPECT_EQ(dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount(), n);
  // A received length shorter than the total: only what arrived is read.
  notice.nReceived = 20 + 8 + 12;
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  EXPECT_LE(dialog->BuyList().GetItemCount() + dialog->SellList().GetItemCount(), 1);
  dialog->DestroyWindow();
}

}  // namespace
