// Window hooks: order of the chain, taking messages, and the chain undoing itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docking/UiWindowHook.h"

namespace {

// The window procedure and the hooks share this log, so the order of its entries shows who saw a
// message and with which wParam. Tests that compare it clear it first.
std::vector<std::string> g_log;

// Sits at the end of the hook chain. Its 100 differs from the 7 of a taking hook, so the result of
// SendMessage tells who answered.
LRESULT CALLBACK PlainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) {
    g_log.push_back("window:" + std::to_string(wParam));
    return 100;
  }
  return ::DefWindowProc(hWnd, message, wParam, lParam);
}

// The static's initializer registers the class once, however many windows are made. For a child,
// CreateWindowEx reads the menu argument as the control id, so nID can be searched for.
HWND MakeWindow(HWND hParent = nullptr, int nID = 0) {
  static ATOM atom = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "UiWindowHookTest";
    return ::RegisterClass(&wc);
  }();
  (void)atom;
  return ::CreateWindowEx(0, "UiWindowHookTest", "", hParent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, hParent,
                          (HMENU)(INT_PTR)nID, nullptr, nullptr);
}

struct LoggingHook : CUiWindowHook {
  LoggingHook(const char* name, bool take = false, bool autoDelete = false, bool* pDeleted = nullptr)
      : m_name(name), m_bTake(take), m_bAutoDelete(autoDelete), m_pDeleted(pDeleted) {}
  ~LoggingHook() override {
    if (m_pDeleted) *m_pDeleted = true;
  }
  bool IsAutoDelete() const override { return m_bAutoDelete; }
  // False lets the message go on; true stops it and makes lResult the sender's answer.
  bool OnHookMessage(LRESULT& lResult, HWND, UINT message, WPARAM& wParam, LPARAM&) override {
    if (message != WM_USER + 1) return false;
    g_log.push_back(m_name + ":" + std::to_string(wParam));
    if (m_bTake) {
      lResult = 7;
      return true;
    }
    ++wParam;  // the hooks after this one and the window see the change
    return false;
  }
  void OnHookAttached(HWND) override { ++m_nAttached; }
  void OnHookNcDestroy() override { g_log.push_back(m_name + ":ncdestroy"); }
  std::string m_name;
  bool m_bTake, m_bAutoDelete;
  bool* m_pDeleted;
  int m_nAttached = 0;
};

TEST(UiWindowHook, ChainOrderTakingAndChangedParameters) {
  g_log.clear();
  HWND w = MakeWindow();
  ASSERT_NE(w, nullptr);
  LoggingHook tail("tail"), head("head");
  EXPECT_TRUE(tail.SetupHook(w));
  EXPECT_TRUE(tail.SetupHook(w));  // once only
  EXPECT_EQ(tail.m_nAttached, 1);
  // The third argument puts head before tail although tail was attached first. Each hook adds one
  // to wParam, so the 1 sent reaches tail as 2 and the window as 3.
  EXPECT_TRUE(head.SetupHook(w, false, true));
  EXPECT_EQ(::SendMessage(w, WM_USER + 1, 1, 0), 100);
  EXPECT_EQ(g_log, (std::vector<std::string>{"head:1", "tail:2", "window:3"}));

  g_log.clear();
  head.m_bTake = true;
  EXPECT_EQ(::SendMessage(w, WM_USER + 1, 1, 0), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"head:1"}));

  // With every hook gone the window stays subclassed and its messages go straight through.
  head.RemoveAllHooks();
  tail.SetupHook(w, true);
  EXPECT_FALSE(tail.IsHooked(w));
  g_log.clear();
  EXPECT_EQ(::SendMessage(w, WM_USER + 1, 5, 0), 100);
  EXPECT_EQ(g_log, (std::vector<std::string>{"window:5"}));
  EXPECT_FALSE(tail.SetupHook(nullptr));
  EXPECT_FALSE(tail.SetupHook((HWND)(INT_PTR)0x7777));
  ::DestroyWindow(w);
}

TEST(UiWindowHook, DestroyingTheWindowUndoesTheChain) {
  g_log.clear();
  int before = GetHookedWindowCount();
  HWND w = MakeWindow();
  bool deleted = false;
  // Nothing in the test deletes this hook: IsAutoDelete returns true, so the chain has to do it
  // when the window goes. The destructor reports through the flag, which outlives the object.
  auto* owned = new LoggingHook("owned", false, true, &deleted);
  LoggingHook kept("kept");
  owned->SetupHook(w);
  kept.SetupHook(w);
  // Two hooks on one window add only one, since windows are counted, not hooks.
  EXPECT_EQ(GetHookedWindowCount(), before + 1);
  ::DestroyWindow(w);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(g_log, (std::vector<std::string>{"owned:ncdestroy", "kept:ncdestroy"}));
  EXPECT_FALSE(kept.IsHooked(w));
  EXPECT_EQ(GetHookedWindowCount(), before);
}

TEST(UiWindowHook, DefProcReachesThePreviousProcedure) {
  struct Forwarding : CUiWindowHook {
    bool OnHookMessage(LRESULT& lResult, HWND, UINT message, WPARAM&, LPARAM&) override {
      if (message != WM_USER + 1) return false;
      // Passes the current message on with 40 in place of the wParam sent. The window logs 40 and
      // returns 100, and the added 1 makes 101.
      lResult = DefProcParams(40, 0) + 1;
      return true;
    }
  } hook;
  g_log.clear();
  HWND w = MakeWindow();
  hook.SetupHook(w);
  EXPECT_EQ(::SendMessage(w, WM_USER + 1, 1, 0), 101);
  EXPECT_EQ(g_log, (std::vector<std::string>{"window:40"}));
  hook.RemoveAllHooks();
  ::DestroyWindow(w);
}

TEST(UiWindowHook, ChildrenByIdSearchesBelowNonMatchingChildren) {
  HWND top = MakeWindow();
  HWND a = MakeWindow(top, 1);
  HWND b = MakeWindow(top, 2);
  HWND bInner = MakeWindow(b, 1);
  LoggingHook hook("h");
  const UINT ids[] = {1};
  // b has id 2 and is not hooked itself, but the deep search still goes below it and finds bInner,
  // so with a the count is 2.
  EXPECT_EQ(hook.SetupHookForChildren(top, ids, 1, true), 2);
  EXPECT_TRUE(hook.IsHooked(a));
  EXPECT_FALSE(hook.IsHooked(b));
  EXPECT_TRUE(hook.IsHooked(bInner));
  hook.RemoveAllHooks();
  EXPECT_EQ(hook.SetupHookForChildren(top), 2);  // no list, not deep: both direct children
  hook.RemoveAllHooks();
  EXPECT_EQ(hook.SetupHookForChildren(nullptr), 0);
  ::DestroyWindow(top);
}

}  // namespace
