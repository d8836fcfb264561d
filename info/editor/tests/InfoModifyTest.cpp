// The maintenance dialog: who may do what, which items it lists, how it fetches an item's
// attachments one by one, and what it sends when it reviews, returns or changes an item. The
// packets it sends are taken apart here by their byte layout.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "info/editor/InfoModify.h"
#include "testing/TempFolder.h"

namespace {

using Bytes = std::vector<BYTE>;

// Copies the bytes instead of casting the pointer because many fields lie at odd offsets, such as
// 227 for an item id. It checks no bounds, so the packet must reach at least sizeof(T) bytes past
// the offset.
template <typename T>
T At(const Bytes& p, size_t at) {
  T v;
  memcpy(&v, p.data() + at, sizeof v);
  return v;
}

// 12:00 on 16 December 2026 in the tests' zone (UTC+8).
constexpr time_t kNow = 1797393600;

// The few fields of a title the tests vary. Dates are numbers such as 20261216 and times such as
// 143000 for 14:30:00. In the state, 1 is reviewed, 2 deleted, 4 voided and 8 returned, and these
// can be combined. The number of slots is the number of attachments.
struct Record {
  int id, date, time, state;
  const char* title;
  int slots = 0;
  int department = 1;
};

// Starts from a zeroed title and copies one byte less than each text field holds, so the texts
// stay terminated. Item 1001 gets the path "1\1001", and its attachment slots get the numbers
// 9000, 9001 and so on, which the download requests must name later.
InfoTitle MakeTitle(const Record& r) {
  InfoTitle t{};
  t.byKind = r.slots ? 127 : 0;
  t.nDate = r.date;
  t.nTime = r.time;
  strncpy(t.szTitle, r.title, sizeof t.szTitle - 1);
  CString path;
  path.Format("1\\%d", r.id);
  strncpy(t.szPath, path, sizeof t.szPath - 1);
  SetTitleInt(t, TITLE_ITEM_ID_AT, r.id);
  SetTitleInt(t, TITLE_STATE_AT, r.state);
  SetTitleInt(t, TITLE_DEPARTMENT_AT, r.department);
  for (int s = 0; s < r.slots; ++s) SetTitleInt(t, TITLE_SLOTS_AT + 4 * s, 9000 + s);
  return t;
}

// Runs the dialog against a temporary program folder, with its network, message boxes and clock
// replaced by hooks. Tests feed answers in through Deliver or OnListAnswer, then inspect what the
// hooks collected in sent and messages.
class InfoModifyTest : public ::testing::Test {
 protected:
  InfoModifyTest() : app("Merowlind") {
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    folder.MakeFolder("Setting");
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1000, 700), nullptr, 0);
  }
  ~InfoModifyTest() override {
    // The dialog's window goes before its parent, and while the members its hooks write to still
    // exist. The test does not delete the object here, unlike the dialog that never got a window.
    if (dialog && ::IsWindow(dialog->GetSafeHwnd())) dialog->DestroyWindow();
    parent.DestroyWindow();
    // Drops the cached paths into the temporary folder, so that no later test uses them after the
    // folder is gone.
    ResetProgramDirCaches();
  }
  void Open(DWORD rights, int department = 1, int headOffice = 1) {
    InfoModifyAccount account;
    account.userId = 8;
    account.department = department;
    account.grade = headOffice;
    account.rights = rights;
    account.userName = "审核员";
    account.starLevels = 1;
    dialog = new CInfoModify(&parent, &dialog, account);
    ASSERT_TRUE(::IsWindow(dialog->GetSafeHwnd()));
    // The bytes are copied because the packet pointer need not stay valid after the call. The
    // hooks are set after construction, so nothing the constructor did is recorded.
    dialog->sendPacket = [this](const BYTE* p, int n) { sent.emplace_back(p, p + n); };
    dialog->messageHook = [this](const CString& text, UINT) {
      messages.push_back((LPCSTR)text);
      // Queued answers are used up in order; once there are none left, every question is answered
      // with Yes.
      if (answers.empty()) return IDYES;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
    dialog->hasConnection = [] { return TRUE; };
    // A fixed time makes the dates, times and slot numbers in the sent packets predictable.
    dialog->clock = [] { return kNow; };
  }
  // The type stands at offset 0, the data length at 416 and the data from 420: 16 bytes of list
  // header, then one 256-byte title per record from 436. Two records give a length of 528 and a
  // packet of 948 bytes. Serial and requester stay zero, so this suits OnListAnswer, which is
  // called directly.
  Bytes ListAnswer(const std::vector<Record>& records) {
    Bytes p(420 + 16 + 256 * records.size(), 0);
    const WORD type = 0x0502;
    memcpy(p.data(), &type, 2);
    const DWORD n = (DWORD)(16 + 256 * records.size());
    memcpy(p.data() + 416, &n, 4);
    for (size_t i = 0; i < records.size(); ++i) {
      const InfoTitle t = MakeTitle(records[i]);
      memcpy(p.data() + 436 + 256 * i, &t, 256);
    }
    return p;
  }
  // An answer as the page frame broadcasts it: this dialog's number and the current serial.
  LRESULT Deliver(WORD type, const std::string& data) {
    Bytes p(420 + data.size(), 0);
    memcpy(p.data(), &type, 2);
    // The dialog drops an answer whose serial or requester number does not match, so both have to
    // be filled in: the serial as one byte at offset 2, the requester at offset 4.
    p[2] = (BYTE)NextRequestSerial(0);
    const DWORD requester = GetRequesterId(dialog);
    memcpy(p.data() + 4, &requester, 4);
    const int n = (int)data.size();
    memcpy(p.data() + 416, &n, 4);
    memcpy(p.data() + 420, data.data(), data.size());
    CommNotice notice{};
    notice.nStage = 4;
    notice.pData = p.data();
    notice.nReceived = (int)p.size();
    return dialog->OnCommData(0, (LPARAM)&notice);
  }
  // The item body of Part-style layout: text, CR LF, 82-byte names.
  static std::string Body(const std::string& text, const std::vector<std::string>& names) {
    std::string body = text + "\r\n";
    for (const std::string& n : names) {
      // Names are padded with zeros to 80 bytes, and CR LF makes it 82. A name longer than 80
      // bytes would overrun the entry.
      std::string entry(80, '\0');
      memcpy(entry.data(), n.data(), n.size());
      body += entry + "\r\n";
    }
    return body;
  }
  std::vector<Bytes> SentOfType(WORD type) const {
    std::vector<Bytes> out;
    for (const Bytes& p : sent)
      if (p.size() >= 2 && At<WORD>(p, 0) == type) out.push_back(p);
    return out;
  }
  // Selects the rows as clicks with Ctrl do: the last one clicked is focused (and loaded).
  void Select(const std::vector<int>& rows) {
    auto& list = dialog->ItemList();
    // Clears every row first, so that rows selected automatically or by an earlier call do not
    // remain.
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int r : rows) list.SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (!rows.empty()) list.SetSelectionMark(rows.back());
  }

  platform::TempFolder folder;
  CWinApp app;
  CWnd parent;
  CInfoModify* dialog = nullptr;
  std::vector<Bytes> sent;
  std::vector<std::string> messages;
  std::deque<int> answers;
};

bool Has(const std::vector<UINT>& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST(InfoModifyRightsTest, ControlsFollowTheRightsClass) {
  // Review rights only: review controls on; delete, restore, keyword and the deleted filter off;
  // the department filter forced on.
  InfoModifyEnabling review = ComputeInfoModifyEnabling(MOD_RIGHT_REVIEW, TRUE, TRUE, FALSE);
  for (UINT id : {IDC_MOD_REVIEW, IDC_MOD_RETURN, IDC_MOD_REVOKE, IDC_MOD_SET_STAR, IDC_MOD_STARS})
    EXPECT_TRUE(Has(review.enabled, id)) << id;
  for (UINT id : {IDC_MOD_DELETED, IDC_MOD_RESTORE, IDC_MOD_BY_KEYWORD, IDC_MOD_KEYWORD, IDC_MOD_BY_DEPARTMENT, IDC_MOD_FROM})
    EXPECT_TRUE(Has(review.disabled, id)) << id;
  // The flag goes together with the disabled check box above: the filter is on and the user cannot
  // switch it off.
  EXPECT_TRUE(review.departmentForced);
  // Everything: the department filter is free only for the head office.
  EXPECT_FALSE(ComputeInfoModifyEnabling(MOD_RIGHT_ALL, TRUE, TRUE, TRUE).departmentForced);
  EXPECT_TRUE(Has(ComputeInfoModifyEnabling(MOD_RIGHT_ALL, TRUE, TRUE, TRUE).enabled, IDC_MOD_FROM));
  // The same rights without the head office flag force the filter again.
  EXPECT_TRUE(ComputeInfoModifyEnabling(MOD_RIGHT_ALL, FALSE, TRUE, TRUE).departmentForced);
  // Publishing rights alone review nothing.
  InfoModifyEnabling publish = ComputeInfoModifyEnabling(MOD_RIGHT_PUBLISH, TRUE, TRUE, FALSE);
  for (UINT id : {IDC_MOD_REVIEW, IDC_MOD_RETURN, IDC_MOD_REVOKE, IDC_MOD_DELETED}) EXPECT_TRUE(Has(publish.disabled, id)) << id;
}

TEST_F(InfoModifyTest, AnAccountWithoutRightsBitsGetsNoDialogAndNoRights) {
  // Only star-level bits: no rights class, so no window (and no right of any kind).
  InfoModifyAccount account;
  account.rights = 0x00800000;
  CInfoModify* none = nullptr;
  // Without a window there is nothing to destroy, so the test deletes the object itself.
  auto* bare = new CInfoModify(&parent, &none, account);
  EXPECT_FALSE(::IsWindow(bare->GetSafeHwnd()));
  delete bare;
}

TEST_F(InfoModifyTest, RulesFollowRightsThenStates) {
  Open(MOD_RIGHT_REVIEW);
  struct Case {
    int state;
    BOOL review, revoke, remove, restore;
    const char* reviewMessage;
  };
  // Only an untouched item (0) can be reviewed and only a reviewed one (1) can be revoked.
  // Reviewing a reviewed item is refused without a message, while voided, deleted and returned
  // items each name their state.
  const Case cases[] = {
      {0, TRUE, FALSE, FALSE, FALSE, ""},
      {1, FALSE, TRUE, FALSE, FALSE, ""},
      {4, FALSE, FALSE, FALSE, FALSE, "不能操作已作废信息！！"},
      {2, FALSE, FALSE, FALSE, FALSE, "不能操作已删除信息！！"},
      {8, FALSE, FALSE, FALSE, FALSE, "不能操作已退回信息！！"},
  };
  for (const Case& c : cases) {
    const InfoTitle t = MakeTitle({1, 20261216, 1, c.state, "x"});
    messages.clear();
    EXPECT_EQ(dialog->CanReview(t), c.review) << c.state;
    EXPECT_EQ(messages.empty() ? std::string() : messages[0], std::string(c.reviewMessage)) << c.state;
    EXPECT_EQ(dialog->CanRevoke(t), c.revoke) << c.state;
    // Drops what the review and revoke checks may have said, so that the count of two below
    // belongs to delete and restore alone.
    messages.clear();
    // The review class may neither delete nor restore, whatever the state.
    EXPECT_FALSE(dialog->CanDelete(t));
    EXPECT_FALSE(dialog->CanRestore(t));
    ASSERT_EQ(messages.size(), 2u);
    // Rights are checked before the state, so even a deleted item is refused with the message
    // about rights.
    EXPECT_EQ(messages[0], "您没有此权限！！");
  }
  // The delete class: a reviewed item asks first, a deleted one is passed over in silence.
  messages.clear();
  answers = {IDNO};
  // The second argument stands in for the account's rights, so other classes can be tried on the
  // same dialog.
  EXPECT_FALSE(dialog->CanDelete(MakeTitle({1, 0, 0, 1, "x"}), MOD_RIGHT_DELETE));
  EXPECT_EQ(messages.back(), "正在删除已审核信息！！确认是否继续？");
  messages.clear();
  EXPECT_FALSE(dialog->CanDelete(MakeTitle({1, 0, 0, 2, "x"}), MOD_RIGHT_DELETE));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(dialog->CanRestore(MakeTitle({1, 0, 0, 2, "x"}), MOD_RIGHT_DELETE));
  // A rights word with no class bits is no rights at all.
  messages.clear();
  EXPECT_FALSE(dialog->CanReview(MakeTitle({1, 0, 0, 0, "x"}), 0x00800000));
  EXPECT_EQ(messages.back(), "您没有此权限！！");
}

TEST(InfoModifyFilterTest, StatesDatesAndDepartments) {
  InfoModifyAccount branch;
  branch.department = 2;
  branch.grade = 1;  // not the head office
  InfoModifyFilter today;
  today.today = 20261216;
  struct Case {
    Record record;
    InfoModifyFilter filter;
    BOOL passes;
    const char* what;
  };
  InfoModifyFilter range = today;
  range.byDate = TRUE;
  // Both ends of the range count as inside. Without a range only items dated today pass.
  range.from = 20261210;
  range.to = 20261215;
  InfoModifyFilter deleted = today;
  deleted.showDeleted = TRUE;
  InfoModifyFilter unreviewed = today;
  unreviewed.hideReviewed = TRUE;
  InfoModifyFilter keyword = today;
  keyword.byKeyword = TRUE;
  keyword.keyword = "午后";
  // In each record the last two numbers are slots and department. The account is in department 2,
  // so it sees its own items and those of department 1, but not those of department 3. Asking for
  // deleted items does not bring in voided ones.
  const Case cases[] = {
      {{1, 20261216, 1, 0, "a", 0, 2}, today, TRUE, "today, own department"},
      {{1, 20261215, 1, 0, "a", 0, 2}, today, FALSE, "yesterday without a range"},
      {{1, 20261215, 1, 0, "a", 0, 2}, range, TRUE, "last day of the range"},
      {{1, 20261210, 1, 0, "a", 0, 2}, range, TRUE, "first day of the range"},
      {{1, 20261216, 1, 0, "a", 0, 2}, range, FALSE, "after the range"},
      {{1, 20261216, 1, 2, "a", 0, 2}, today, FALSE, "deleted, not asked for"},
      {{1, 20261216, 1, 2, "a", 0, 2}, deleted, TRUE, "deleted, asked for"},
      {{1, 20261216, 1, 4, "a", 0, 2}, deleted, FALSE, "voided, not asked for"},
      {{1, 20261216, 1, 8, "a", 0, 2}, today, TRUE, "returned items always"},
      {{1, 20261216, 1, 1, "a", 0, 2}, unreviewed, FALSE, "reviewed, hidden"},
      {{1, 20261216, 1, 0, "a", 0, 3}, today, FALSE, "another branch"},
      {{1, 20261216, 1, 0, "a", 0, 1}, today, TRUE, "the head office's items"},
      {{1, 20261216, 1, 0, "[要闻] 午后观察", 0, 2}, keyword, TRUE, "keyword found"},
      {{1, 20261216, 1, 0, "[要闻] 早盘", 0, 2}, keyword, FALSE, "keyword missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(PassesInfoModifyFilter(MakeTitle(c.record), c.filter, branch), c.passes) << c.what;
}

TEST_F(InfoModifyTest, TheListIsNewestFirstAndItsFirstRowIsAskedFor) {
  Open(MOD_RIGHT_ALL);
  dialog->OnListAnswer(ListAnswer({{1001, 20261216, 90000, 0, "早"}, {1002, 20261216, 143000, 0, "午后"},
                                   {1003, 20261216, 100000, 2, "删"}}).data(), 420 + 16 + 3 * 256);
  ASSERT_EQ(dialog->Entries().size(), 2u) << "the deleted item is filtered out";
  EXPECT_EQ(dialog->Entries()[0]->nId, 1002);
  // Item 1002 came second in the answer, index 1, but is sorted to the top by its time, 14:30
  // against 9:00. The entry keeps its original position.
  EXPECT_EQ(dialog->Entries()[0]->nPosition, 1) << "the position in the answer";
  const auto texts = SentOfType(0x0503);
  // Filling the list asks for one body only, that of the first row; the item's path stands at
  // offset 228 of the request.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_STREQ((const char*)texts[0].data() + 228, "1\\1002");
  // A length that is not 16 plus whole titles adds nothing.
  Bytes bad = ListAnswer({{1004, 20261216, 1, 0, "x"}});
  // One whole title needs 16 + 256 = 272, so 271 is one byte short.
  const DWORD odd = 16 + 255;
  memcpy(bad.data() + 416, &odd, 4);
  dialog->OnListAnswer(bad.data(), (int)bad.size());
  EXPECT_EQ(dialog->Entries().size(), 2u);
}

TEST_F(InfoModifyTest, AttachmentsAreFetchedOneAfterAnotherAndSavedInsideTheFolder) {
  Open(MOD_RIGHT_ALL);
  dialog->OnListAnswer(ListAnswer({{1001, 20261216, 90000, 0, "件", 3}}).data(), 420 + 16 + 256);
  // Drops the request for the item's text, which listing the item has already sent.
  sent.clear();
  Deliver(0x0503, Body("<P>正文</P>", {"a.txt", "..\\..\\evil.txt", "c.bin"}));
  ASSERT_EQ(dialog->Attachments().size(), 3u);
  // The body's arrival triggers the first download and each delivered attachment triggers the
  // next, so before answer number row there are row + 1 requests. The third answer ends the chain,
  // which the checks after the loop confirm.
  for (int row = 0; row < 3; ++row) {
    const auto requests = SentOfType(0x0507);
    ASSERT_EQ(requests.size(), (size_t)row + 1) << row;
    EXPECT_EQ(std::string((const char*)requests.back().data() + 228), "1\\" + std::to_string(9000 + row));
    EXPECT_TRUE(dialog->IsDownloadingAll());
    Deliver(0x0507, "data" + std::to_string(row));
  }
  EXPECT_FALSE(dialog->IsDownloadingAll());
  EXPECT_EQ(SentOfType(0x0507).size(), 3u);
  for (const InfoAttachment* a : dialog->Attachments()) EXPECT_TRUE(a->IsDownloaded());

  // Saving two: one dialog, then "same settings"; the server's name never leaves the folder.
  folder.MakeFolder("keep");
  int dialogs = 0;
  dialog->pickSavePath = [&](const CString& name) {
    ++dialogs;
    return CString(folder.Windows("keep\\").c_str()) + name;
  };
  auto& list = dialog->AttachmentList();
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // Answers the question whether the second file should be saved with the same settings, so no
  // second path dialog opens.
  answers = {IDYES};
  dialog->OnSaveAttachments();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(folder.Read("keep/a.txt"), "data0");
  // Only the last part of "..\..\evil.txt" is used as the file name.
  EXPECT_EQ(folder.Read("keep/evil.txt"), "data1");
  EXPECT_FALSE(folder.Exists("evil.txt"));
}

TEST_F(InfoModifyTest, ReviewPublishSendsTheStateAndACopyWithTheShownBody) {
  Open(MOD_RIGHT_REVIEW);
  dialog->OnListAnswer(ListAnswer({{1001, 20261216, 90000, 0, "[要闻] 甲", 2}, {1000, 20261216, 80000, 0, "[要闻] 乙"}}).data(),
                       420 + 16 + 2 * 256);
  // Item 1001 is the newer one and stands in row 0. Clicking it last gives it the focus, so the
  // body delivered next belongs to it.
  Select({1, 0});
  Deliver(0x0503, Body("<P>甲的正文</P>", {"a.txt", "b.txt"}));
  // Both attachments have to arrive before the review, because the published copy carries their
  // data.
  Deliver(0x0507, "AAA");
  Deliver(0x0507, "BB");
  sent.clear();
  messages.clear();
  dialog->DoItemCommand(IDC_MOD_REVIEW);

  const auto states = SentOfType(0x0C08);
  ASSERT_EQ(states.size(), 1u) << "only the row whose body is shown";
  // In this packet the title begins at 28, with the item id at 199 within it, the state at 203 and
  // the reviewer at 243.
  EXPECT_EQ(At<int>(states[0], 20 + 8 + 199), 1001);
  // 5 is reviewed (1) plus voided (4): the original is retired, and the copy checked below takes
  // its place with state 1.
  EXPECT_EQ(At<int>(states[0], 20 + 8 + 203), 5);
  EXPECT_EQ(At<int>(states[0], 20 + 8 + 243), 8) << "the reviewer is the account";
  const auto copies = SentOfType(0x0C06);
  ASSERT_EQ(copies.size(), 1u);
  const Bytes& c = copies[0];
  EXPECT_EQ(At<int>(c, 24 + 203), 1);
  EXPECT_STREQ((const char*)c.data() + 24 + 11, "[要闻] 甲");
  // Local date and time of the clock plus the two attachments; slots one second apart.
  const time_t stamp = kNow + 2;
  tm local{};
  localtime_r(&stamp, &local);
  EXPECT_EQ(At<int>(c, 24 + 3), (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
  EXPECT_EQ(At<int>(c, 24 + 7), local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
  EXPECT_EQ(At<int>(c, 24 + 211), (int)kNow);
  EXPECT_EQ(At<int>(c, 24 + 215), (int)kNow + 1);
  EXPECT_EQ(At<int>(c, 24 + 219), 0);
  const int bodyLength = At<int>(c, 20 + 260);
  // The attachment sizes follow the body length, 3 for "AAA" and 2 for "BB". The body starts 284
  // bytes into the data and the attachments follow it without a gap.
  ASSERT_EQ(At<DWORD>(c, 20 + 264), 3u);
  ASSERT_EQ(At<DWORD>(c, 20 + 268), 2u);
  // Must hold before the strings below are read, as they are taken straight from the packet's
  // memory.
  ASSERT_GE(c.size(), (size_t)(20 + 284 + bodyLength + 5));
  const std::string body((const char*)c.data() + 20 + 284, bodyLength);
  EXPECT_EQ(body.substr(0, strlen("<P>甲的正文</P>")), "<P>甲的正文</P>");
  EXPECT_EQ(std::string((const char*)c.data() + 20 + 284 + bodyLength, 5), "AAABB");
  // The other selected row was not published with this body; the user is told.
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("逐条审核"), std::string::npos);
}

TEST_F(InfoModifyTest, ReturningSendsStateTwelveAndACopyEndingInTheReason) {
  Open(MOD_RIGHT_ALL);
  dialog->OnListAnswer(ListAnswer({{1001, 20261216, 90000, 0, "[要闻] 甲"}}).data(), 420 + 16 + 256);
  Select({0});
  Deliver(0x0503, Body("<P>x</P>", {}));
  sent.clear();
  dialog->askReason = [](CString& reason) {
    // Appends, so any text the dialog has already put into the reason is kept.
    reason += "数据有误";
    return TRUE;
  };
  dialog->DoItemCommand(IDC_MOD_RETURN);
  const auto states = SentOfType(0x0C08);
  ASSERT_EQ(states.size(), 1u);
  // 12 is returned (8) plus voided (4). As with a review, the original is retired, and the new
  // copy carries the plain state 8.
  EXPECT_EQ(At<int>(states[0], 20 + 8 + 203), 12);
  const auto copies = SentOfType(0x0C06);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(At<int>(copies[0], 24 + 203), 8);
  const int bodyLength = At<int>(copies[0], 20 + 260);
  // The body ends in a list of 82-byte name entries, so its last 82 bytes hold the file name,
  // which ends at the first padding zero.
  const std::string name((const char*)copies[0].data() + 20 + 284 + bodyLength - 82);
  EXPECT_EQ(name, "资讯退回信息.txt");
  const DWORD size = At<DWORD>(copies[0], 20 + 264);
  // The reason travels as the first attachment: its size stands where attachment sizes do, and its
  // text comes right after the body.
  const std::string reason((const char*)copies[0].data() + 20 + 284 + bodyLength, size);
  EXPECT_NE(reason.find("数据有误"), std::string::npos);
  EXPECT_NE(reason.find("[审核员]退回"), std::string::npos);
}

TEST_F(InfoModifyTest, AnswersForAnotherWindowOrAnOldRequestAreIgnored) {
  Open(MOD_RIGHT_ALL);
  const Bytes list = ListAnswer({{1001, 20261216, 90000, 0, "a"}});
  Bytes p = list;
  // The packet is built by hand because Deliver fills in matching numbers. Adding 1 before the
  // cast gives a different byte even when the serial wraps from 255 to 0.
  p[2] = (BYTE)(NextRequestSerial(0) + 1);
  const DWORD requester = GetRequesterId(dialog);
  memcpy(p.data() + 4, &requester, 4);
  CommNotice notice{};
  notice.nStage = 4;
  // The notice points into p, so the later changes to serial and requester are seen without
  // building it again.
  notice.pData = p.data();
  notice.nReceived = (int)p.size();
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 0);
  EXPECT_TRUE(dialog->Entries().empty());
  p[2] = (BYTE)NextRequestSerial(0);
  const DWORD other = requester + 1;
  memcpy(p.data() + 4, &other, 4);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 0);
  EXPECT_TRUE(dialog->Entries().empty());
  memcpy(p.data() + 4, &requester, 4);
  // With both numbers right the same packet is accepted: 1 means the answer was taken, 0 that it
  // was ignored.
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  EXPECT_EQ(dialog->Entries().size(), 1u);
}

}  // namespace
