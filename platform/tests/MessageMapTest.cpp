// Message maps: window messages cracked for their handlers, registered messages, commands and
// notifications by id and range, reflection to controls, routing through view, document, frame
// and application, and command-UI updates of menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

// What a handler saw, as text, so one table can hold every signature.
std::vector<std::string> g_calls;
// Formats like printf and appends the text to g_calls. Text longer than 255 characters is cut, not
// overrun.
void Record(const char* fmt, ...) {
  char buf[256];
  va_list args;
  va_start(args, fmt);
  vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  g_calls.emplace_back(buf);
}

// Zero until SetUp registers the message. The map is static and names this variable, so the number
// has to be read from it when a message arrives, not when the map is built.
UINT g_msgPing = 0;

// Handlers of different signatures, each writing down its arguments, so a test can see how wParam
// and lParam were taken apart and what came back as the result.
class CMappedWnd : public CWnd {
public:
  // The base's result is passed on, because -1 from here would make the window's creation fail.
  int OnCreate(LPCREATESTRUCT cs) {
    Record("create %d", cs->cx);
    return CWnd::OnCreate(cs);
  }
  void OnSize(UINT type, int cx, int cy) { Record("size %u %d %d", type, cx, cy); }
  void OnLButtonDown(UINT flags, CPoint pt) { Record("ldown %u %d %d", flags, (int)pt.x, (int)pt.y); }
  // The delta is a signed short: turning the wheel towards the user gives -120, not 65416.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) {
    Record("wheel %u %d %d %d", flags, delta, (int)pt.x, (int)pt.y);
    return TRUE;
  }
  void OnKeyDown(UINT ch, UINT rep, UINT flags) { Record("key %u %u %u", ch, rep, flags); }
  void OnTimer(UINT_PTR id) { Record("timer %lu", (unsigned long)id); }
  // Records whether the window named in wParam is this one. The table below sends a null handle,
  // so it expects 0.
  void OnContextMenu(CWnd* pWnd, CPoint pt) { Record("context %d %d %d", pWnd == this, (int)pt.x, (int)pt.y); }
  BOOL OnSetCursor(CWnd* pWnd, UINT hit, UINT msg) {
    Record("cursor %d %u %u", pWnd == this, hit, msg);
    return TRUE;
  }
  HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT kind) {
    Record("ctlcolor %u %d", kind, pDC != nullptr);
    return (HBRUSH)::GetStockObject(WHITE_BRUSH);
  }
  // The return value travels back to the sender, so the test expects 77 from SendMessage.
  LRESULT OnUser(WPARAM w, LPARAM l) {
    Record("user %lu %ld", (unsigned long)w, (long)l);
    return 77;
  }
  LRESULT OnPing(WPARAM w, LPARAM) {
    Record("ping %lu", (unsigned long)w);
    return 5;
  }
  // One handler serves the whole range, so it is given the id to tell the commands apart.
  void OnCommandRange(UINT id) { Record("range %u", id); }
  void OnOne() { Record("one"); }
  // The handler returns nothing; what it stores through the second pointer becomes the result of
  // WM_NOTIFY.
  void OnNotifyClick(NMHDR* p, LRESULT* r) {
    Record("notify %lu", (unsigned long)p->idFrom);
    *r = 9;
  }
  DECLARE_MESSAGE_MAP()
};

// The second name is the class whose map is searched next when no entry here fits. Both ends of
// the command range belong to it: 200 and 210 match, 211 does not.
BEGIN_MESSAGE_MAP(CMappedWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_CONTEXTMENU()
  ON_WM_SETCURSOR()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_USER + 5, OnUser)
  ON_REGISTERED_MESSAGE(g_msgPing, OnPing)
  ON_COMMAND(100, OnOne)
  ON_COMMAND_RANGE(200, 210, OnCommandRange)
  ON_NOTIFY(NM_CLICK, 300, OnNotifyClick)
END_MESSAGE_MAP()

// A derived map's entry wins over its base's; unmapped messages still reach the base.
class CDerivedWnd : public CMappedWnd {
public:
  // Hides the base's OnSize and is not virtual; it is reached because the derived map is searched
  // first. It does not call the base, so one WM_SIZE leaves one record.
  void OnSize(UINT, int cx, int) { Record("derived size %d", cx); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CMappedWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

struct MessageMapTest : ::testing::Test {
  wintest::CleanDesktop clean;
  // The record is global and outlives a test, so it is emptied here. Registering the same name
  // again yields the same message number.
  void SetUp() override {
    g_calls.clear();
    g_msgPing = ::RegisterWindowMessage("QvTestPing");
  }
};

TEST_F(MessageMapTest, WindowMessagesReachTheirHandlersCracked) {
  CMappedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr));
  // Looks at the first record alone, as creation may send further messages that are recorded after
  // it.
  EXPECT_EQ(g_calls.front(), "create 120");
  // Kept apart because m_hWnd is null once the window is destroyed, and the handle is looked up
  // again after that.
  HWND h = wnd.m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &wnd);

  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    const char* expected;
    LRESULT result;
  };
  // The expected numbers come from the packed words: MK_LBUTTON | MK_SHIFT is 1 | 4 = 5, and
  // (WORD)-4 is 0xFFFC, which must be sign-extended back to -4. For the key, the low word 3 is the
  // repeat count and the high word 0x3F = 63 the flags; HTCLIENT is 1 and WM_MOUSEMOVE 512.
  const Case cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200), "size 2 300 200", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM((WORD)-4, 9), "ldown 5 -4 9", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)-120), MAKELPARAM(10, 20), "wheel 8 -120 10 20", TRUE},
      {WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x3F), "key 116 3 63", 0},
      {WM_TIMER, 42, 0, "timer 42", 0},
      {WM_CONTEXTMENU, 0, MAKELPARAM(7, 8), "context 0 7 8", 0},
      {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "cursor 0 1 512", TRUE},
      {WM_USER + 5, 12, -3, "user 12 -3", 77},
      {g_msgPing, 4, 0, "ping 4", 5},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    LRESULT r = ::SendMessage(h, c.msg, c.w, c.l);
    // Exactly one handler must have run. The assertion also guards the index on the next line.
    ASSERT_EQ(g_calls.size(), 1u) << c.expected;
    EXPECT_EQ(g_calls[0], c.expected);
    EXPECT_EQ(r, c.result) << c.expected;
  }
  // The per-kind colour messages fold into the one handler, with the kind.
  g_calls.clear();
  HDC dc = ::GetDC(h);
  // The kind is the message's distance from WM_CTLCOLORMSGBOX: 0x138 - 0x132 = 6 for a static
  // control. The handler's brush is the result of the message.
  EXPECT_EQ((HBRUSH)::SendMessage(h, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)h), (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::ReleaseDC(h, dc);
  EXPECT_EQ(g_calls, std::vector<std::string>{"ctlcolor 6 1"});
  wnd.DestroyWindow();
  // Destroying the window must detach the object and drop it from the permanent handle map, so
  // that a reused handle cannot lead to it.
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(MessageMapTest, CommandsAndNotificationsFindEntriesByIdAndRange) {
  CMappedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  g_calls.clear();
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 100, 0);
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 205, 0);
  ::SendMessage(wnd.m_hWnd, WM_COMMAND, 211, 0);  // outside the range: nobody
  NMHDR hdr{wnd.m_hWnd, 300, (UINT)NM_CLICK};
  LRESULT r = ::SendMessage(wnd.m_hWnd, WM_NOTIFY, 300, (LPARAM)&hdr);
  // Same control id but another notification code. An entry needs both to match, so this leaves no
  // record.
  NMHDR other{wnd.m_hWnd, 300, (UINT)NM_DBLCLK};
  ::SendMessage(wnd.m_hWnd, WM_NOTIFY, 300, (LPARAM)&other);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"one", "range 205", "notify 300"}));
  EXPECT_EQ(r, 9);
}

// WM_SIZE stops at the derived map; WM_TIMER has no entry there and falls through to the base's.
TEST_F(MessageMapTest, DerivedMapOverridesOnlyWhatItNames) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  g_calls.clear();
  ::SendMessage(wnd.m_hWnd, WM_SIZE, 0, MAKELPARAM(33, 44));
  ::SendMessage(wnd.m_hWnd, WM_TIMER, 3, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"derived size 33", "timer 3"}));
}

// A control that handles its own notifications: the parent never sees a reflected one.
class CSelfButton : public CButton {
public:
  void OnClickedSelf() { Record("self clicked"); }
  DECLARE_MESSAGE_MAP()
};
// A reflected handler without a return value counts as having handled the notification, so the
// search ends here and the parent's map is not asked.
BEGIN_MESSAGE_MAP(CSelfButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnClickedSelf)
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
public:
  // The parent has an entry for 7 as well, so its missing record shows that the button took the
  // click and not that nobody listened.
  void OnClicked7() { Record("parent clicked 7"); }
  void OnClicked8() { Record("parent clicked 8"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
  ON_BN_CLICKED(7, OnClicked7)
  ON_BN_CLICKED(8, OnClicked8)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, ReflectedNotificationIsTakenByTheControl) {
  // Declared before the buttons, so it is destroyed after them.
  CParentWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CSelfButton self;
  CButton plain;
  ASSERT_TRUE(self.Create("a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 7));
  ASSERT_TRUE(plain.Create("b", WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 20), &parent, 8));
  g_calls.clear();
  // BM_CLICK makes the button notify its parent with BN_CLICKED, as a real click would; the parent
  // offers it to the button before looking in its own map.
  self.SendMessage(BM_CLICK);
  plain.SendMessage(BM_CLICK);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"self clicked", "parent clicked 8"}));
}

// ---- routing

class CRouteDoc : public CDocument {
  // The document template creates the document, view and frame from their runtime classes, which
  // needs dynamic creation in all three.
  DECLARE_DYNCREATE(CRouteDoc)
public:
  void OnDocCmd() { Record("doc"); }
  // Command 1004 is mapped in the view as well. The view is asked first, so this record must not
  // appear.
  void OnShared() { Record("doc shared"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
  ON_COMMAND(1001, OnDocCmd)
  ON_COMMAND(1004, OnShared)
END_MESSAGE_MAP()

class CRouteView : public CView {
  DECLARE_DYNCREATE(CRouteView)
public:
  void OnDraw(CDC*) override { Record("draw"); }
  void OnViewCmd() { Record("view"); }
  void OnShared() { Record("view shared"); }
  // Update handlers change the CCmdUI they are given and not a menu, so the same one serves a menu
  // item about to be shown and a command about to run.
  void OnUpdateShared(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  void OnUpdateGrey(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  // Never expected to run: its record would show that a disabled command got through.
  void OnGrey() { Record("grey ran"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
  ON_COMMAND(1000, OnViewCmd)
  ON_COMMAND(1004, OnShared)
  ON_UPDATE_COMMAND_UI(1004, OnUpdateShared)
  ON_COMMAND(1006, OnGrey)
  ON_UPDATE_COMMAND_UI(1006, OnUpdateGrey)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CRouteFrame)
public:
  void OnFrameCmd() { Record("frame"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
  ON_COMMAND(1002, OnFrameCmd)
END_MESSAGE_MAP()

class CRouteApp : public CWinApp {
public:
  void OnAppCmd() { Record("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
  ON_COMMAND(1003, OnAppCmd)
END_MESSAGE_MAP()

const platform::StringEntry kRouteStrings[] = {{4000, "Route\nRoute\nRoute\n\n.rt\n\n"}};

// Opens one document through a template, with its view and frame, and keeps the frame as the place
// where commands enter the routing.
struct RoutingTest : MessageMapTest {
  CRouteApp app;
  CFrameWnd* frame = nullptr;
  void SetUp() override {
    MessageMapTest::SetUp();
    // The template reads its names from string 4000, so the string is registered before the
    // template is made. The application owns the template from then on.
    platform::RegisterStrings(kRouteStrings);
    app.AddDocTemplate(new CMultiDocTemplate(4000, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                             RUNTIME_CLASS(CRouteView)));
    CDocument* doc = app.OpenDocumentFile(nullptr) ;
    // If the application gave no document, the template is asked directly; a null path means a
    // new, empty document. The lookup below then finds the document whichever way it was made.
    if (doc == nullptr) {
      POSITION pos = app.GetFirstDocTemplatePosition();
      app.GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
    }
    POSITION pos = app.GetFirstDocTemplatePosition();
    CDocTemplate* t = app.GetNextDocTemplate(pos);
    POSITION dpos = t->GetFirstDocPosition();
    ASSERT_NE(dpos, nullptr);
    CDocument* d = t->GetNextDoc(dpos);
    POSITION vpos = d->GetFirstViewPosition();
    // The frame is reached from the template by way of its first document and that document's
    // first view. It belongs to the framework and is not deleted here.
    frame = d->GetNextView(vpos)->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // Opening may already have drawn the view; those records are dropped.
    g_calls.clear();
  }
  // Runs before the application member is destroyed, so its documents and their frames are closed
  // while it still exists.
  void TearDown() override { app.CloseAllDocuments(FALSE); }
};

// Sent to the frame, a command goes to the active view, which passes what it does not know to its
// document; then come the frame itself and the application. 1004 has entries in view and document,
// and the first one found ends the search.
TEST_F(RoutingTest, CommandsGoViewThenDocumentThenFrameThenApplication) {
  const struct {
    UINT id;
    const char* expected;
  } cases[] = {{1000, "view"}, {1001, "doc"}, {1002, "frame"}, {1003, "app"}, {1004, "view shared"}};
  for (const auto& c : cases) {
    g_calls.clear();
    frame->SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{c.expected}) << c.id;
  }
}

TEST_F(RoutingTest, MenuCommandDisabledByItsUpdateHandlerDoesNotRun) {
  // The command is sent straight to the frame, with no menu to grey it. The update handler is
  // consulted before the command runs, and its Enable(FALSE) stops it.
  frame->SendMessage(WM_COMMAND, 1006, 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(RoutingTest, PopupMenuItemsAreUpdatedThroughTheRouting) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 1000, "view");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 1004, "shared");
  menu.AppendMenu(MF_STRING, 1006, "grey");
  menu.AppendMenu(MF_STRING, 1005, "nobody");
  // Sent just before a popup shows, this has the frame build a CCmdUI for the items and route it
  // like a command. 1000 has a command handler but no update handler and stays enabled; 1005 has
  // neither and is greyed.
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu.m_hMenu, 0);
  EXPECT_FALSE(menu.GetMenuState(1000, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(menu.GetMenuState(1004, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(1006, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(menu.GetMenuState(1005, MF_BYCOMMAND) & MF_GRAYED);  // no handler anywhere
}

TEST_F(RoutingTest, TemplateOpensDocumentFrameAndViewThatDraws) {
  CView* view = frame->GetActiveView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CRouteView)));
  EXPECT_TRUE(view->GetDocument()->IsKindOf(RUNTIME_CLASS(CRouteDoc)));
  EXPECT_TRUE(frame->IsWindowVisible());
  CString title;
  frame->GetWindowText(title);
  // The new document is named from the template's string plus a counter, "Route" and 1; the
  // frame's own title follows the dash.
  EXPECT_STREQ((LPCSTR)title, "Route1 - Route");
  // UpdateWindow paints at once instead of waiting for the message loop, so the record is there
  // without pumping. The two calls together must draw exactly once.
  view->Invalidate();
  view->UpdateWindow();
  EXPECT_EQ(g_calls, std::vector<std::string>{"draw"});
}

}  // namespace
