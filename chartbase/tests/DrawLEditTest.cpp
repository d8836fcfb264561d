/*
 * Runs the edit control inside a real popup window and checks what it does when it loses the
 * focus, with and without an owner, and which keys it claims for itself. RecordingOwner notes the
 * calls it gets, so the tests can check the text, the parent and the order.
 */
#include <gtest/gtest.h>

#include "chartbase/DrawLEdit.h"

namespace {

struct RecordingOwner : CDrawLEditOwner {
  void SetText(LPCSTR text, CWnd* parent) override {
    texts.push_back(text);
    parents.push_back(parent);
  }
  // Notes whether a text had already arrived, which shows that SetText ran before FinishEditing.
  void FinishEditing() override { events.push_back("finish"), finishedAfterText = !texts.empty(); }
  std::vector<CString> texts;
  std::vector<CWnd*> parents;
  std::vector<std::string> events;
  bool finishedAfterText = false;
};

class DrawLEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 30), &parent, 101));
  }
  void TearDown() override {
    // Translated keys leave their characters queued; the next test must not find them.
    MSG left;
    while (PeekMessage(&left, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    parent.DestroyWindow();
  }

  CWnd parent;
  RecordingOwner owner;
  // Declared after owner, whose address it takes, and so destroyed before it.
  CDrawLEdit edit{&owner};
};

TEST_F(DrawLEditTest, LosingTheFocusHandsTheTextToTheOwnerThenFinishesAndHides) {
  edit.SetWindowText("支撑位");
  edit.SetFocus();
  // The focus change sends WM_KILLFOCUS straight to the edit, so the results can be read without
  // pumping messages.
  parent.SetFocus();
  ASSERT_EQ(owner.texts.size(), 1u);
  EXPECT_STREQ(owner.texts[0], "支撑位");
  EXPECT_EQ(owner.parents[0], &parent);
  EXPECT_TRUE(owner.finishedAfterText);
  EXPECT_FALSE(edit.IsWindowVisible());
}

TEST_F(DrawLEditTest, WithoutOwnerItOnlyHides) {
  edit.m_pOwner = nullptr;
  edit.SetFocus();
  parent.SetFocus();
  EXPECT_TRUE(owner.texts.empty());
  EXPECT_FALSE(edit.IsWindowVisible());
}

TEST_F(DrawLEditTest, EditingKeysAreTakenBeforeTheFrameSeesThem) {
  const struct {
    WPARAM key;
    BOOL taken;
  } cases[] = {{VK_RETURN, TRUE}, {VK_ESCAPE, TRUE}, {VK_DELETE, TRUE}, {'A', FALSE}, {VK_F5, FALSE}};
  for (const auto& c : cases) {
    MSG msg{edit.GetSafeHwnd(), WM_KEYDOWN, c.key, 0};
    EXPECT_EQ(edit.PreTranslateMessage(&msg), c.taken) << c.key;
  }
  // Only the press is claimed; the release of the same key passes on.
  MSG up{edit.GetSafeHwnd(), WM_KEYUP, VK_RETURN, 0};
  EXPECT_FALSE(edit.PreTranslateMessage(&up));
}

}  // namespace
