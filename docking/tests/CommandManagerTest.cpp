// Command items and profiles, delivery with its announcement, registration from menus, the
// saved profile record and the registry archiver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docking/CommandArchive.h"
#include "docking/CommandManager.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "win32/StringTable.h"

namespace {

// Takes command profiles through setup, merging, counting, icons, delivery to a window and a round
// trip of their usage counts through an archive. An item added to a profile points back to it, and
// the total behind the usage percentages is kept in the profile. The delivery tests need Recorder,
// whose log receives posted messages once its queue is pumped. The record tests build the same
// UsedProfile, turn it into bytes with Store, alter either side and give the bytes to Load. The
// registry tests keep a RegistryScope alive while they write and read, because it points the
// registry at a temporary file.
TEST(CommandProfile, RefusesInvalidIdsAndAllocatesFromTheTop) {
  CUiCommandProfile p("test");
  EXPECT_EQ(p.FindCommand(0), nullptr);
  EXPECT_EQ(p.FindCommand((UINT)-5), nullptr);
  EXPECT_FALSE(p.SetupCommand(CUiCommandItem(0), false));
  EXPECT_EQ(p.GetCommandCount(), 0);
  CUiCommandItem* first = p.AllocateCommand(0);
  ASSERT_NE(first, nullptr);
  // An id of 0 asks for a free one, and the search starts at 65534 and goes down.
  EXPECT_EQ(first->m_nCmdID, 65534u);
  EXPECT_EQ(first->m_pOwner, &p);
  ASSERT_NE(p.AllocateCommand(65533), nullptr);
  // 65534 and 65533 are both taken by now, the second by an explicit request, so the search has to
  // step over them to 65532.
  EXPECT_EQ(p.AllocateCommand(0)->m_nCmdID, 65532u);
  ASSERT_NE(p.AllocateCommand(7), nullptr);
  // An explicit id that is already in use gives null; the caller does not get another id or the
  // existing item.
  EXPECT_EQ(p.AllocateCommand(7), nullptr);
}

// The second argument of SetupCommand decides what happens when the id exists: false keeps the
// stored texts, true overwrites them. In both cases the stored item stays at its address, so
// pointers from FindCommand survive an update.
TEST(CommandProfile, MergingKeepsTextsReplacingTakesThem) {
  CUiCommandProfile p;
  CUiCommandItem a(100);
  a.m_sMenuText = "Menu";
  ASSERT_TRUE(p.SetupCommand(a, false));
  CUiCommandItem* stored = p.FindCommand(100);
  CUiCommandItem b(100);
  b.m_sToolbarText = "Bar";
  b.m_sMenuText = "Other";
  // Starts as true so that the false below can only come from the call writing it.
  bool created = true;
  EXPECT_TRUE(p.SetupCommand(b, false, &created));
  EXPECT_FALSE(created);
  EXPECT_EQ(p.FindCommand(100), stored);  // updated in place
  // Merging does not even fill a gap: the stored toolbar text was empty and stays empty although
  // the new item brings one.
  EXPECT_EQ(stored->m_sToolbarText, "");
  EXPECT_EQ(stored->m_sMenuText, "Menu");
  EXPECT_TRUE(p.SetupCommand(b, true));
  EXPECT_EQ(stored->m_sToolbarText, "Bar");
  EXPECT_EQ(stored->m_sMenuText, "Other");
}

// Check, radio and indeterminate are alternatives, so setting one clears the others. Some ids are
// also basic whatever SetBasic is told.
TEST(CommandItem, MarksExcludeEachOtherAndFixedIdsAreBasic) {
  CUiCommandItem item(10);
  item.SetCheck(true);
  item.SetRadio(true);
  EXPECT_FALSE(item.IsChecked());
  EXPECT_TRUE(item.IsRadio());
  item.SetIndeterminate(true);
  // Clearing the check clears the whole group: the indeterminate mark set just before goes too.
  item.SetCheck(false);
  EXPECT_FALSE(item.IsRadio() || item.IsIndeterminate() || item.IsChecked());
  CUiCommandItem recent(57620);
  recent.SetBasic(false);
  EXPECT_TRUE(recent.IsBasic());
  CUiCommandProfile p;
  CUiCommandItem close(61536);
  close.m_nUsageCount = 5;
  close.SetBasic(false);
  // A count of 5 and SetBasic(false) would otherwise qualify the item; the id alone keeps its
  // usage out of the saved record.
  EXPECT_FALSE(close.IsUsageSaved());
  p.SetupCommand(CUiCommandItem(1), false);
  // The percentage lives in the profile, so it is set through an item that belongs to one. 250 is
  // limited to 100.
  p.FindCommand(1)->SetRarelyUsedPercent(250);
  EXPECT_EQ(p.m_nRarelyUsedPercent, 100u);
  // This item has neither a text nor an owning profile, and asking for its display text must still
  // work.
  EXPECT_EQ(CUiCommandItem(5).GetDisplayText(), "");
}

// Usage is a share of the profile's total, and both are 32-bit counts. When the total nears its
// limit, the total and the items' counts are halved together so that the proportions roughly hold.
TEST(CommandItem, UsageCountsAndTheirOverflow) {
  CUiCommandProfile p;
  for (UINT id : {1u, 2u}) {
    CUiCommandItem item(id);
    item.SetBasic(false);
    p.SetupCommand(item, false);
  }
  CUiCommandItem* one = p.FindCommand(1);
  CUiCommandItem* two = p.FindCommand(2);
  for (int i = 0; i < 19; ++i) one->IncrementUsage();
  two->IncrementUsage();
  EXPECT_EQ(p.m_nTotalUsage, 20u);
  // 1 use of 20 is 5 percent, which still counts as rarely used; the other item has 95 percent.
  EXPECT_EQ(two->GetUsagePercent(), 5u);
  EXPECT_TRUE(two->IsRarelyUsed());
  EXPECT_FALSE(one->IsRarelyUsed());
  // Two below the largest 32-bit value, so that a single further use brings the total to the point
  // where halving starts.
  p.m_nTotalUsage = 4294967293u;
  one->IncrementUsage();
  // The increment comes first: the total becomes 4294967294 and is halved to 2147483647. Item one
  // goes from 19 to 20 and then to 10, and item two's single use is lost in the integer division.
  EXPECT_EQ(p.m_nTotalUsage, 4294967294u / 2);
  EXPECT_EQ(one->m_nUsageCount, 10u);
  EXPECT_EQ(two->m_nUsageCount, 0u);
  p.ResetUsageStatistics();
  EXPECT_EQ(p.m_nTotalUsage, 0u);
  EXPECT_EQ(one->m_nUsageCount, 0u);
}

// Items refer to their icons by position in the profile's list, so removing an icon must renumber
// the items behind it or they would show a neighbour's picture.
TEST(CommandProfile, RemovingAnIconShiftsTheLaterIndexes) {
  CUiCommandProfile p;
  const uint32_t px[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
  for (UINT id = 1; id <= 5; ++id) {
    p.SetupCommand(CUiCommandItem(id), false);
    ASSERT_TRUE(p.SetCommandIcon(id, platform::IconFromArgb(2, 2, px), false));
  }
  EXPECT_EQ(p.GetIconCount(), 5);
  // A null icon removes the present one. Command 3 held index 2, so command 4 moves from 3 to 2
  // and command 5 from 4 to 3.
  EXPECT_TRUE(p.SetCommandIcon(3, nullptr, false));
  EXPECT_EQ(p.GetIconCount(), 4);
  EXPECT_EQ(p.FindCommand(3)->m_nIconIndex, -1);
  EXPECT_EQ(p.FindCommand(4)->m_nIconIndex, 2);
  EXPECT_EQ(p.FindCommand(5)->m_nIconIndex, 3);
  EXPECT_EQ(p.FindCommandIcon(3), nullptr);
  EXPECT_NE(p.FindCommandIcon(5), nullptr);
  CUiCommandProfile copy(p);
  EXPECT_EQ(copy.GetIconCount(), 4);
  // The copied items must point to the copy; with the old owner they would count usage in the
  // source profile.
  EXPECT_EQ(copy.FindCommand(5)->m_pOwner, &copy);
}

// A window that records what it is posted.
struct Recorder {
  // One logged message. The announcement's id and text are copied while it is being handled, so
  // the checks need not follow the pointer in l afterwards.
  struct Msg {
    UINT msg;
    WPARAM w;
    LPARAM l;
    UINT announcedId;
    std::string announcedText;
  };
  // The log is static because a window procedure has no object to write to. Recorders therefore
  // share it, and the constructor empties it.
  static std::vector<Msg>& Log() {
    static std::vector<Msg> log;
    return log;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The announcement's number comes from a call at run time, so it is compared here and cannot
    // be a case label.
    if (m == GetAllMenuMessage()) {
      auto* a = (CommandAnnouncement*)l;
      Log().push_back({m, w, l, a->nCmdID, (LPCSTR)a->sMenuText});
      return 0;
    }
    if (m == WM_COMMAND || m == WM_SYSCOMMAND) {
      Log().push_back({m, w, l, 0, ""});
      // Returns without DefWindowProc, which would carry out a system command on the recorder
      // window.
      return 1;
    }
    return DefWindowProc(h, m, w, l);
  }
  // Registering the class fails from the second Recorder on, but the first registration is still
  // there and the window is created from it.
  Recorder() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "DockingCommandRecorder";
    ::RegisterClass(&wc);
    hwnd = ::CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Log().clear();
  }
  ~Recorder() { ::DestroyWindow(hwnd); }
  // Posted messages reach Proc only when they are taken from the queue and dispatched. The filter
  // on hwnd leaves the messages of other windows alone.
  void Pump() {
    MSG msg;
    while (::PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  }
  HWND hwnd;
};

// PostCommand queues an announcement and then the command itself. Id 61536 travels as
// WM_SYSCOMMAND and 500 as WM_COMMAND.
TEST(CommandDelivery, AnnouncesThenPostsAndSystemCommandsCarryTheCursor) {
  Recorder r;
  CUiCommandProfile p;
  CUiCommandItem close(61536);
  close.m_sMenuText = "Close";
  p.SetupCommand(close, false);
  ASSERT_TRUE(p.FindCommand(61536)->PostCommand(r.hwnd));
  r.Pump();
  ASSERT_EQ(Recorder::Log().size(), 2u);
  EXPECT_EQ(Recorder::Log()[0].msg, GetAllMenuMessage());
  EXPECT_EQ(Recorder::Log()[0].announcedId, 61536u);
  EXPECT_EQ(Recorder::Log()[1].msg, (UINT)WM_SYSCOMMAND);
  POINT pt{};
  ::GetCursorPos(&pt);
  // The cursor is read again for comparison, so this holds as long as the mouse rests between the
  // post and the check.
  EXPECT_EQ(Recorder::Log()[1].l, MAKELPARAM(pt.x, pt.y));
  Recorder::Log().clear();
  p.SetupCommand(CUiCommandItem(500), false);
  EXPECT_TRUE(p.FindCommand(500)->PostCommand(r.hwnd, true));
  // There is no Pump before this check: with true as the second argument the command has already
  // reached the window when the call returns.
  ASSERT_EQ(Recorder::Log().size(), 1u);
  EXPECT_EQ(Recorder::Log()[0].msg, (UINT)WM_COMMAND);
  EXPECT_FALSE(p.FindCommand(500)->PostCommand(nullptr));
}

// Both commands are queued before either is handled, so each announcement needs its own copy of id
// and text. With one shared buffer the first would arrive labelled 602.
TEST(CommandDelivery, ASecondCommandDoesNotRelabelTheFirstAnnouncement) {
  Recorder r;
  CUiCommandProfile p;
  CUiCommandItem a(601), b(602);
  a.m_sMenuText = "自选板块";
  b.m_sMenuText = "条件选股";
  p.SetupCommand(a, false);
  p.SetupCommand(b, false);
  p.FindCommand(601)->PostCommand(r.hwnd);
  p.FindCommand(602)->PostCommand(r.hwnd);  // before the frame handled the first
  r.Pump();
  ASSERT_EQ(Recorder::Log().size(), 4u);
  EXPECT_EQ(Recorder::Log()[0].announcedId, 601u);
  EXPECT_EQ(Recorder::Log()[0].announcedText, std::string("自选板块"));
  EXPECT_EQ(Recorder::Log()[2].announcedId, 602u);
  EXPECT_EQ(Recorder::Log()[2].announcedText, std::string("条件选股"));
}

// A system command needs no target and even overrides an earlier Enable(false). An ordinary
// command is disabled when the frame has no handler for it.
TEST(CommandState, SystemCommandsAreEnabledWithoutAskingTheTarget) {
  CUiCommandItem close(61536);
  close.Enable(false);
  EXPECT_TRUE(close.UpdateState(nullptr, 0));
  EXPECT_TRUE(close.IsEnabled());
  CFrameWnd frame;
  CUiCommandItem unknown(4321);
  unknown.UpdateState(&frame, 0);
  EXPECT_FALSE(unknown.IsEnabled());
}

// A window without a profile of its own takes the one attached to its nearest ancestor. Without
// any, the name is null, and a null name stands for the "default" profile.
TEST(CommandManager, ProfilesAreFoundThroughTheParentChain) {
  CUiCommandManager* m = GetCommandManager();
  HWND parent = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = ::CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  HWND loner = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(m->EnsureProfile("Merowlind", parent));
  EXPECT_STREQ(m->FindProfileName(child), "Merowlind");
  EXPECT_EQ(m->FindProfileName(loner), nullptr);
  EXPECT_NE(m->GetProfile(nullptr), nullptr);  // "default"
  // The null name found for the loner is passed straight on, which puts command 42 into "default".
  EXPECT_TRUE(m->SetupCommand(m->FindProfileName(loner), CUiCommandItem(42)));
  EXPECT_NE(m->FindCommand("default", 42), nullptr);
  EXPECT_EQ(m->FindCommand("nobody", 42), nullptr);
  // Attaching does not create a profile: the name must exist, unlike with EnsureProfile.
  EXPECT_FALSE(m->AttachWindow("nobody", loner));
  EXPECT_TRUE(m->DetachWindow(parent));
  EXPECT_EQ(m->FindProfileName(child), nullptr);
  ::DestroyWindow(loner);
  ::DestroyWindow(parent);
}

// The icon handle is looked up by profile and command; it stays the icon object's own, so two
// asks give one handle, and a command without icon, an unknown command or profile give none.
TEST(CommandManager, IconHandlesAreFoundByProfileAndCommand) {
  CUiCommandManager* m = GetCommandManager();
  ASSERT_TRUE(m->EnsureProfile("IconHandles"));
  ASSERT_TRUE(m->SetupCommand("IconHandles", CUiCommandItem(501)));
  ASSERT_TRUE(m->SetupCommand("IconHandles", CUiCommandItem(502)));
  // Three by two pixels, so that exchanged width and height would be noticed below.
  const uint32_t px[6] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
  ASSERT_TRUE(m->SetCommandIcon("IconHandles", 501, platform::IconFromArgb(3, 2, px), false));

  HICON icon = m->GetCommandIconHandle("IconHandles", 501);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon, m->GetCommandIconHandle("IconHandles", 501));
  // GetIconInfo hands out new copies of both bitmaps, which the caller has to delete.
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon, &info));
  BITMAP bm{};
  ASSERT_TRUE(::GetObject(info.hbmColor, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);

  EXPECT_EQ(m->GetCommandIconHandle("IconHandles", 502), nullptr);
  EXPECT_EQ(m->GetCommandIconHandle("IconHandles", 503), nullptr);
  EXPECT_EQ(m->GetCommandIconHandle("NoSuchProfile", 501), nullptr);
  EXPECT_TRUE(m->SetCommandIcon("IconHandles", 501, nullptr, false));
  EXPECT_EQ(m->GetCommandIconHandle("IconHandles", 501), nullptr);
}

// The part after the last tab is the accelerator and everything before it the menu text, so
// "A\tB\tC" gives "A\tB" and "C". Separators are passed over and submenus are walked, which is how
// 303 is found.
TEST(CommandRegistration, MenuTextsSplitAtTheLastTab) {
  const platform::StringEntry strings[] = {{301, "Opens a page\nOpen"}};
  platform::RegisterStrings(strings);
  HMENU menu = ::CreatePopupMenu();
  HMENU sub = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING, 301, "&Open...\tCtrl+O");
  ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(menu, MF_STRING, 302, "A\tB\tC");
  ::AppendMenu(sub, MF_STRING, 303, "Inner");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)sub, "Sub");
  CUiCommandProfile p;
  ASSERT_TRUE(p.RegisterMenu(menu, false, true, false));
  CUiCommandItem* open = p.FindCommand(301);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->m_sMenuText, "&Open...");
  EXPECT_EQ(open->m_sAccelText, "Ctrl+O");
  EXPECT_EQ(open->m_sTipText, "");  // texts were not asked for
  EXPECT_EQ(p.FindCommand(302)->m_sMenuText, "A\tB");
  EXPECT_EQ(p.FindCommand(302)->m_sAccelText, "C");
  ASSERT_NE(p.FindCommand(303), nullptr);
  open->m_sMenuText = "Changed";
  // The second pass asks for the string texts. It fills tip and status from the table entry, split
  // at the line break, but leaves the menu text changed in between.
  ASSERT_TRUE(p.RegisterMenu(menu, false, true, true));
  EXPECT_EQ(open->m_sMenuText, "Changed");
  EXPECT_EQ(open->m_sTipText, "Open");
  EXPECT_EQ(open->m_sStatusText, "Opens a page");
  EXPECT_FALSE(p.RegisterMenu(nullptr, false, true, true));
  ::DestroyMenu(menu);
  // The string table is global, so entry 301 would otherwise remain for later tests.
  platform::ClearStrings();
}

// ---- the saved record ----

std::vector<BYTE> Store(CUiCommandProfile& p) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(p.Serialize(ar));
    // Closing flushes the archive's buffer; the file's length is right only after that.
    ar.Close();
  }
  std::vector<BYTE> bytes((size_t)file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// Takes the bytes by value because CMemFile works directly on the buffer and wants it writable.
// The result is Serialize's own verdict.
bool Load(CUiCommandProfile& p, std::vector<BYTE> bytes) {
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  return p.Serialize(ar);
}

// Items 100 and 300 are non-basic with 7 and 3 uses, item 200 is basic with 9. The counts are set
// directly, so the total of 19 is set by hand to match 7 + 9 + 3.
CUiCommandProfile UsedProfile() {
  CUiCommandProfile p("Merowlind");
  for (UINT id : {100u, 200u, 300u}) {
    CUiCommandItem item(id);
    item.SetBasic(id != 300);
    p.SetupCommand(item, false);
  }
  p.FindCommand(100)->SetBasic(false);
  p.FindCommand(100)->m_nUsageCount = 7;
  p.FindCommand(200)->m_nUsageCount = 9;  // basic: not saved
  p.FindCommand(300)->m_nUsageCount = 3;
  p.m_nTotalUsage = 19;
  return p;
}

TEST(CommandProfileRecord, AnUnusedProfileWritesHeaderVersionsZerosTotalAndEnd) {
  CUiCommandProfile p;
  std::vector<BYTE> bytes = Store(p);
  const std::string header = "Ovalux (v. 2.2.2.1) command profile";
  // One length byte, 35 characters of header and eight DWORDs make 68 bytes.
  ASSERT_EQ(bytes.size(), 1 + header.size() + 4 * 8);
  EXPECT_EQ(bytes[0], header.size());
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + header.size()), header);
  const BYTE* w = bytes.data() + 1 + header.size();
  const DWORD words[8] = {0x02020201, 514, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(((const DWORD*)w)[i], words[i]) << i;
}

TEST(CommandProfileRecord, ARestoredProfileStoresTheSameBytes) {
  CUiCommandProfile p = UsedProfile();
  std::vector<BYTE> first = Store(p);
  CUiCommandProfile q = UsedProfile();
  // Clears what the record should bring back; otherwise a Load that did nothing would pass.
  for (UINT id : {100u, 300u}) q.FindCommand(id)->m_nUsageCount = 0;
  q.m_nTotalUsage = 0;
  ASSERT_TRUE(Load(q, first));
  EXPECT_EQ(q.FindCommand(100)->m_nUsageCount, 7u);
  EXPECT_EQ(q.FindCommand(300)->m_nUsageCount, 3u);
  EXPECT_EQ(q.m_nTotalUsage, 19u);
  EXPECT_EQ(Store(q), first);
}

TEST(CommandProfileRecord, ForeignOrDamagedRecordsChangeNothing) {
  platform::TempFolder folder;
  // The run log goes below the program folder, which an earlier test may have fixed elsewhere.
  SetProgramDir(folder.WindowsPath().c_str());
  // Puts the program folder back on every way out, a failed ASSERT included. Declared after the
  // temporary folder, it is destroyed before it.
  struct Forget {
    ~Forget() { SetProgramDir(nullptr); }
  } forget;
  CUiCommandProfile p = UsedProfile();
  std::vector<BYTE> good = Store(p);
  // With the 35-character header this is offset 1 + 35 + 4 = 40, the low byte of 514 (0x0202).
  // Writing 3 there makes 0x0203, which is 515.
  const size_t shortVersionAt = 1 + good[0] + 4;  // after the header and the version
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    bool accepted;
  };
  // Six bytes less cuts into the end of the record, after much of it has been read. The counts
  // must still be untouched, so nothing may be applied before the whole record is in.
  std::vector<BYTE> v515 = good, cut(good.begin(), good.end() - 6), otherHeader = good;
  v515[shortVersionAt] = 3;  // 515
  otherHeader[2] = 'X';
  // A different header text is no reason to refuse: that record is accepted and its counts are
  // applied. The version and the length do decide.
  const Case cases[] = {{"version 515", v515, false}, {"cut short", cut, false}, {"other header", otherHeader, true}};
  for (const Case& c : cases) {
    CUiCommandProfile q = UsedProfile();
    // 1 is neither the stored 7 nor 0, so a kept, a restored and a wiped count can be told apart.
    q.FindCommand(100)->m_nUsageCount = 1;
    q.m_nTotalUsage = 1;
    EXPECT_EQ(Load(q, c.bytes), c.accepted) << c.what;
    EXPECT_EQ(q.FindCommand(100)->m_nUsageCount, c.accepted ? 7u : 1u) << c.what;
    EXPECT_EQ(q.m_nTotalUsage, c.accepted ? 19u : 1u) << c.what;
  }
  EXPECT_TRUE(folder.Exists("Setting/runlog.dat"));
}

TEST(CommandProfileRecord, CountsOfCommandsNoLongerRegisteredAreDropped) {
  CUiCommandProfile p = UsedProfile();
  std::vector<BYTE> bytes = Store(p);
  CUiCommandProfile q;
  q.SetupCommand(CUiCommandItem(300), false);
  ASSERT_TRUE(Load(q, bytes));
  EXPECT_EQ(q.FindCommand(300)->m_nUsageCount, 3u);
  EXPECT_EQ(q.FindCommand(100), nullptr);
  // The total is taken over as saved, still including the uses of commands this profile does not
  // know.
  EXPECT_EQ(q.m_nTotalUsage, 19u);
}

// ---- the registry archiver ----

struct RegistryScope {
  // The destructor's body runs before this member is destroyed, so the registry lets go of its
  // file before the folder is removed.
  platform::TempFolder folder;
  RegistryScope() { platform::SetRegistryStoreFile(folder.Linux("registry.dat")); }
  ~RegistryScope() { platform::SetRegistryStoreFile(""); }
};

TEST(RegistryArchiver, IntegrityTextAndKeyPaths) {
  CUiIntegrityHash h;
  const BYTE abcd[4] = {0x41, 0x42, 0x43, 0x44};
  h.Update(abcd, 4);
  // The text shows 16 bytes as hex pairs: 32 digits and 15 spaces, 47 characters. Each of the four
  // input bytes lands in the last place of its own group of four.
  EXPECT_EQ(h.GetText(), "00 00 00 41 00 00 00 42 00 00 00 43 00 00 00 44");
  EXPECT_EQ(h.GetText().GetLength(), 47);
  EXPECT_EQ(BuildCommandManagerPath("Co", "Pro", "a*b?c"), "Software\\Co\\Pro\\Ovalux222\\Profiles\\a_b_c\\CommandManager");
  EXPECT_EQ(FormatFrameworkVersion('.'), "2.2.2.1");
}

// A chunk is 16 bytes, so 2050 bytes fill block 0 with 128 chunks (2048 bytes) and leave 2 bytes
// for block 1.
TEST(RegistryArchiver, StreamsAreCutIntoBlocksOf128Chunks) {
  RegistryScope scope;
  std::vector<BYTE> data(2050);
  // Neighbouring chunks get different contents, so exchanged ones would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = (BYTE)(i * 7);
  CMemFile in;
  in.Write(data.data(), (UINT)data.size());
  const char* path = "Software\\Test\\Stream";
  ASSERT_TRUE(CUiRegistryArchiver::Write(in, path));
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test\\Stream\\block_0x00000001", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  BYTE last[16];
  DWORD len = sizeof last, type = 0;
  // Chunk numbers run on across blocks: the first chunk of block 1 is 0x80, that is 128.
  EXPECT_EQ(::RegQueryValueEx(key, "data_0x00000080", nullptr, &type, last, &len), ERROR_SUCCESS);
  EXPECT_EQ(len, 2u);
  ::RegCloseKey(key);
  CMemFile out;
  ASSERT_TRUE(CUiRegistryArchiver::Read(out, path));
  ASSERT_EQ(out.GetLength(), 2050u);
  std::vector<BYTE> back(2050);
  // No seek is needed, as the archiver leaves the file at its start.
  out.Read(back.data(), 2050);
  EXPECT_EQ(back, data);
  // A changed byte fails the integrity check.
  ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test\\Stream\\block_0x00000000", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Zeros in place of 0, 7, 14 and so on, in the same length, so the size cannot give the change
  // away.
  BYTE bad[16] = {};
  ::RegSetValueEx(key, "data_0x00000000", 0, REG_BINARY, bad, 16);
  ::RegCloseKey(key);
  CMemFile damaged;
  EXPECT_FALSE(CUiRegistryArchiver::Read(damaged, path));
}

// The last argument of SerializeToRegistry chooses saving or loading. Both profiles have the same
// name, which is part of the key path.
TEST(RegistryArchiver, AProfileGoesThereAndBackAndAnEmptyStreamLoadsNothing) {
  RegistryScope scope;
  CUiCommandProfile p = UsedProfile();
  ASSERT_TRUE(p.SerializeToRegistry("Dravolt", "QvCorvanex", true));
  CUiCommandProfile q = UsedProfile();
  q.FindCommand(100)->m_nUsageCount = 0;
  ASSERT_TRUE(q.SerializeToRegistry("Dravolt", "QvCorvanex", false));
  EXPECT_EQ(q.FindCommand(100)->m_nUsageCount, 7u);
  CMemFile empty;
  const char* path = "Software\\Test\\Empty";
  ASSERT_TRUE(CUiRegistryArchiver::Write(empty, path));
  CMemFile out;
  // A stored empty stream reads back successfully with length 0, whereas a key that does not
  // exist, below, is a failure.
  EXPECT_TRUE(CUiRegistryArchiver::Read(out, path));
  EXPECT_EQ(out.GetLength(), 0u);
  CUiCommandProfile r("Empty");
  EXPECT_FALSE(CUiRegistryArchiver::Read(out, "Software\\Test\\Missing"));
}

}  // namespace
