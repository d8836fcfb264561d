// CHtmlView: the control fills the view, its events reach the view's operations, a cancel from
// the view stops the navigation, and a wrapper window of a subclass sees the events first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/HtmlView.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

// Exercises an HTML view by navigating to pages in a temporary folder and comparing the callbacks
// it receives, recorded as short strings in arrival order. Each test creates the view inside the
// fixture's parent window, starts a navigation, runs desk::Pump() and only then reads the list.
// The fixture writes a.htm but not b.htm, so the second name serves both the cancelled and the
// failed navigation.
class CRecordingHtmlView : public CHtmlView {
 public:
  std::vector<std::string> events;
  std::string cancelIfHas;
  void OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CByteArray& post, LPCSTR, BOOL* cancel) override {
    // Recorded ahead of the cancel check, so a cancelled navigation still leaves its "before"
    // entry. The number at the end is the size of the post data.
    events.push_back(std::string("before ") + url + " " + std::to_string(post.GetSize()));
    if (!cancelIfHas.empty() && std::string(url).find(cancelIfHas) != std::string::npos) *cancel = TRUE;
  }
  void OnDocumentComplete(LPCSTR url) override { events.push_back(std::string("complete ") + url); }
  void OnTitleChange(LPCSTR text) override { events.push_back(std::string("title ") + text); }
  void OnNavigateError(LPCSTR url, LPCSTR, DWORD status, BOOL*) override {
    events.push_back("error " + std::to_string((int)status));
  }
};

// A wrapper that takes before-navigate itself, as the program's browser wrapper does.
class CTakingWrapper : public CWnd {
 public:
  int taken = 0;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // The message is tested first because lParam can be read as an NMHDR only for WM_NOTIFY.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == WBN_BEFORENAVIGATE2) {
      taken++;
      // Returns without calling the base class or touching the cancel flag, so the navigation
      // itself goes on.
      return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
};

class CWrappedHtmlView : public CRecordingHtmlView {
 public:
  CTakingWrapper* wrapper = nullptr;

 protected:
  // Keeps the pointer for the test while handing the same window to the view.
  CWnd* CreateBrowserWindow() override { return wrapper = new CTakingWrapper; }
};

struct HtmlViewTest : ::testing::Test {
  wintest::CleanDesktop clean;
  platform::TempFolder folder;
  CWnd parent;
  // A fatal failure here makes the framework skip the test body.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    FILE* f = fopen(folder.Windows("a.htm").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string page = "<title>甲</title><p>正文</p>";
    fwrite(page.data(), 1, page.size(), f);
    fclose(f);
  }
};

TEST_F(HtmlViewTest, EventsReachTheViewAndItsCancelStopsTheNavigation) {
  auto* view = new CRecordingHtmlView;
  ASSERT_TRUE(view->Create(nullptr, "html", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 0x100));
  CRect inner;
  view->GetBrowserWindow()->GetWindowRect(&inner);
  EXPECT_EQ(inner.Width(), 300);
  EXPECT_EQ(inner.Height(), 200);
  view->Navigate2(folder.Windows("a.htm").c_str());
  desk::Pump();
  const std::string url = (LPCSTR)view->GetLocationURL();
  // Fatal, because the lines below index the list.
  ASSERT_EQ(view->events.size(), 3u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(view->events[0].rfind("before file:///", 0), 0u) << view->events[0];
  EXPECT_EQ(view->events[1], "title 甲");
  EXPECT_EQ(view->events[2], "complete " + url);
  EXPECT_EQ(view->GetLocationName(), CString("甲"));

  view->cancelIfHas = "b.htm";
  view->events.clear();
  // Three bytes with no terminator, so the length is passed separately and comes back as the 3 in
  // "b.htm 3".
  const BYTE form[] = {'a', '=', '1'};
  view->Navigate2(folder.Windows("b.htm").c_str(), 0, nullptr, nullptr, form, 3);
  desk::Pump();
  // Only "before" arrives: the cancel comes early enough that the absent file raises no error.
  ASSERT_EQ(view->events.size(), 1u);
  EXPECT_NE(view->events[0].find("b.htm 3"), std::string::npos);
  EXPECT_EQ(view->GetLocationURL(), CString(url.c_str()));

  // An empty filter cancels nothing, so the same address now gets as far as the error.
  view->cancelIfHas.clear();
  view->events.clear();
  view->Navigate2(folder.Windows("b.htm").c_str());
  desk::Pump();
  EXPECT_EQ(view->events.at(1), "error " + std::to_string(WBE_NOT_FOUND));
  view->DestroyWindow();
}

TEST_F(HtmlViewTest, AWrapperThatTakesTheEventKeepsItFromTheView) {
  auto* view = new CWrappedHtmlView;
  ASSERT_TRUE(view->Create(nullptr, "html", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 0x100));
  view->Navigate2(folder.Windows("a.htm").c_str());
  desk::Pump();
  EXPECT_EQ(view->wrapper->taken, 1);
  // Title and complete remain; "before" was counted by the wrapper instead.
  ASSERT_EQ(view->events.size(), 2u);
  EXPECT_EQ(view->events[0], "title 甲");
  view->DestroyWindow();
}

}  // namespace
