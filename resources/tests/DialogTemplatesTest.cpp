// The program's dialog templates: laid out so that no control hides another, and run by the
// dialog manager as the windows that use them do.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "tests/WindowTestSupport.h"

namespace desk = platform::desktop;

namespace {

// The kinds of button are values packed into the low style bits, not separate flags, so they are
// masked and compared as a whole. A plain `&` with BS_GROUPBOX (7) would also match a default push
// button (1).
bool IsGroupBox(const platform::DialogItem& item) {
  return std::strcmp(item.className, WC_BUTTON) == 0 && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// A combo's height in a template includes its drop-down list; on the dialog it is one line.
RECT FaceOf(const platform::DialogItem& item) {
  // A combo at y 20 with a template height of 80 counts as 20 to 32 here, so a control at y 34
  // lies clear of it although the dropped list would cover it.
  int cy = std::strcmp(item.className, WC_COMBOBOX) == 0 ? 12 : item.cy;
  return RECT{item.x, item.y, item.x + item.cx, item.y + cy};
}

// Group boxes are held to the dialog's bounds and to unique ids, but are left out of the overlap
// check because they are meant to surround other controls.
TEST(DialogTemplatesTest, ControlsLieInsideTheirDialogAndHideNoOther) {
  size_t count = 0;
  const platform::DialogTemplate* templates = resources::ProgramDialogTemplates(&count);
  // Without a template the loops below would pass without checking anything.
  ASSERT_GT(count, 0u);
  for (size_t t = 0; t < count; ++t) {
    const platform::DialogTemplate& dlg = templates[t];
    std::set<int> ids;
    for (int i = 0; i < dlg.itemCount; ++i) {
      const platform::DialogItem& item = dlg.items[i];
      RECT r = FaceOf(item);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= dlg.cx && r.bottom <= dlg.cy)
          << "template " << dlg.id << " control " << item.id << " leaves the dialog";
      // Controls with id -1 are not looked up by id, so several may share it; any other id must be
      // new to the set or GetDlgItem could not tell the two apart.
      if (item.id != -1) {
        EXPECT_TRUE(ids.insert(item.id).second) << "template " << dlg.id << " id " << item.id;
      }
      if (IsGroupBox(item)) continue;
      // Starting behind i compares each pair once and keeps a control from being compared with
      // itself.
      for (int j = i + 1; j < dlg.itemCount; ++j) {
        if (IsGroupBox(dlg.items[j])) continue;
        RECT other = FaceOf(dlg.items[j]), both;
        // IntersectRect succeeds only for a shared area: controls spanning 0 to 50 and 50 to 90
        // touch and still pass.
        EXPECT_FALSE(::IntersectRect(&both, &r, &other))
            << "template " << dlg.id << ": controls " << item.id << " and " << dlg.items[j].id << " overlap";
      }
    }
  }
}

// A dialog from the resources run as its owner runs it; the test acts once the loop is idle. The
// capture dialog's own button ends it with its id.
class CRunDlg : public CDialog {
public:
  std::function<void(CRunDlg*)> act;
  bool acted = false;
  explicit CRunDlg(UINT templ) : CDialog(templ) {}
  void OnCaptureOk() { EndDialog(IDC_CAPTURE_OK); }
  LRESULT OnKickIdle(WPARAM, LPARAM) {
    if (!acted && act) {
      // Set before the call, since the action may itself bring the loop round to another idle
      // message, and it must run once per dialog.
      acted = true;
      act(this);
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRunDlg, CDialog)
  ON_BN_CLICKED(IDC_CAPTURE_OK, OnCaptureOk)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

struct DialogTemplatesRunTest : ::testing::Test {
  wintest::CleanDesktop clean;
  // The templates have to be registered before a dialog is made from them by id.
  void SetUp() override { resources::RegisterProgramResources(); }
};

TEST_F(DialogTemplatesRunTest, ModalDialogFromResourcesReturnsTheIdOfTheButtonPressed) {
  struct Case {
    const char* name;
    UINT templ;
    std::function<void(CRunDlg*)> act;
    INT_PTR expected;
  };
  // The control is looked up when the action runs, not when the table is built, because no dialog
  // exists at that point. The click lands at 5, 5 in the control's client area.
  auto click = [](int id) {
    return [id](CRunDlg* d) { desk::ClickClient(d->GetDlgItem(id)->m_hWnd, 5, 5); };
  };
  auto key = [](UINT vk) { return [vk](CRunDlg*) { desk::PressKey(vk); }; };
  const Case cases[] = {
      {"确定 clicked", IDD_SET_LINE_STYLE, click(IDOK), IDOK},
      {"取消 clicked", IDD_SET_LINE_STYLE, click(IDCANCEL), IDCANCEL},
      {"Enter presses 确定", IDD_SET_LINE_STYLE, key(VK_RETURN), IDOK},
      {"Escape cancels", IDD_SET_LINE_STYLE, key(VK_ESCAPE), IDCANCEL},
      {"closing the window cancels", IDD_SET_LINE_STYLE, [](CRunDlg* d) { d->PostMessage(WM_CLOSE); }, IDCANCEL},
      {"own button clicked", IDD_CATCH_SCREEN, click(IDC_CAPTURE_OK), IDC_CAPTURE_OK},
      {"Enter presses the own default button", IDD_CATCH_SCREEN, key(VK_RETURN), IDC_CAPTURE_OK},
  };
  for (const Case& c : cases) {
    CRunDlg dlg(c.templ);
    dlg.act = c.act;
    // DoModal returns only when the action has ended the dialog. The two checks after it show that
    // the result came from the action and that the object let go of its window.
    EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
    EXPECT_TRUE(dlg.acted) << c.name;
    EXPECT_EQ(dlg.m_hWnd, nullptr) << c.name;
  }
}

TEST_F(DialogTemplatesRunTest, TemplatesBuildTheirControlsWithTexts) {
  struct Case {
    UINT templ;
    int control;
    const char* text;
  };
  const Case cases[] = {
      {IDD_SET_LINE_STYLE, IDOK, "确定"},
      {IDD_CATCH_SCREEN, IDC_CAPTURE_PROMPT, "请输入图片标题和来源,按确定保存"},
  };
  for (const Case& c : cases) {
    // Made without an owner or a dialog procedure, so the texts found are the template's own.
    HWND dlg = ::CreateDialogParam(nullptr, MAKEINTRESOURCE(c.templ), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr) << c.templ;
    char text[64] = {};
    ::GetDlgItemText(dlg, c.control, text, sizeof(text));
    EXPECT_STREQ(text, c.text) << c.templ;
    ::DestroyWindow(dlg);
  }
  HWND fl = ::CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_FLOAT_WND), nullptr, nullptr, 0);
  ASSERT_NE(fl, nullptr);
  RECT client;
  ::GetClientRect(fl, &client);
  // The template's 96 by 128 are dialog units, which MapDialogRect turns into pixels by this
  // dialog's font: with a base of 8 by 16 they become 96 * 8 / 4 = 192 and 128 * 16 / 8 = 256. The
  // client area has to match that, without the frame.
  RECT units = {0, 0, 96, 128};
  ::MapDialogRect(fl, &units);
  EXPECT_EQ(client.right, units.right);
  EXPECT_EQ(client.bottom, units.bottom);
  ::DestroyWindow(fl);
}

}  // namespace

namespace {

// The About box shows the program icon in its corner.
TEST_F(DialogTemplatesRunTest, AboutBoxShowsTheProgramIcon) {
  HWND dlg = ::CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_VERINFO), nullptr, nullptr, 0);
  ASSERT_NE(dlg, nullptr);
  HICON shown = nullptr;
  // The icon control is found by its style, not by an id; with several of them the last one would
  // count.
  for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if ((::GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) shown = (HICON)::SendMessage(c, STM_GETICON, 0, 0);
  // LoadIcon hands out the same shared handle for the same icon, so comparing handles is enough.
  EXPECT_EQ(shown, ::LoadIcon(nullptr, MAKEINTRESOURCE(10111)));
  ::DestroyWindow(dlg);
}

// The templates that hold list views, tree views, date pickers and hot-key controls: every control
// of them is made, of its template's class.
TEST_F(DialogTemplatesRunTest, TemplatesWithCommonControlsCreateEveryControl) {
  HWND owner = ::CreateWindowEx(0, wintest::LoggingClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
  for (UINT templ : {IDD_SYSTEM_SET, IDD_MEMO_BROWSE, IDD_VERINFO, IDD_FOLDER_HOOK}) {
    // The registered template is the list the finished dialog is checked against, control by
    // control.
    const platform::DialogTemplate* dt = platform::FindDialogTemplate(MAKEINTRESOURCE(templ));
    ASSERT_NE(dt, nullptr) << templ;
    HWND dlg = ::CreateDialogParam(nullptr, MAKEINTRESOURCE(templ), owner, nullptr, 0);
    ASSERT_NE(dlg, nullptr) << templ;
    for (int i = 0; i < dt->itemCount; ++i) {
      const platform::DialogItem& item = dt->items[i];
      // An id of -1 names no single control, so such items cannot be fetched back from the dialog.
      if (item.id == -1) continue;
      HWND control = ::GetDlgItem(dlg, item.id);
      ASSERT_NE(control, nullptr) << templ << " control " << item.id << " " << item.className;
      char cls[64] = {};
      ::GetClassName(control, cls, sizeof cls);
      // Window class names are not case-sensitive, and GetClassName gives the registered spelling,
      // which may differ from the template's.
      EXPECT_STRCASEEQ(cls, item.className) << templ << " control " << item.id;
    }
    ::DestroyWindow(dlg);
  }
  ::DestroyWindow(owner);
}

}  // namespace
