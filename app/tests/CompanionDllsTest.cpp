// Companion library bindings: a missing library or export gives the fixed answer, and the chat
// plug-in keeps the text its caller shows.
#include <gtest/gtest.h>

#include <string>

#include "app/CompanionDlls.h"
#include "win32/LibLoader.h"

namespace {

// The stubs append to this in the order they are called, so one string comparison checks which
// exports ran, with which arguments and in what order.
std::string g_calls;

// Records four of the seven arguments. User, password and port go straight into strings, so they
// must not be null.
void AutoLoggin(LPCSTR user, LPCSTR password, int kind, LPCSTR, LPCSTR port, LPCSTR, LPCSTR) {
  g_calls += std::string("login:") + user + "/" + password + ":" + std::to_string(kind) + ":" + port + ";";
}
void ChannalRoom(int room) { g_calls += "room:" + std::to_string(room) + ";"; }
void UnRegister() { g_calls += "unregister;"; }

// No module is registered under the library's name here. The second open, with another kind, must
// get null as the first did, and closing must be harmless with nothing loaded.
TEST(CompanionDllsTest, MissingFormulaLibraryAnswersNullAndIsTriedAgain) {
  CRuziZevDll formulas;
  EXPECT_EQ(formulas.OpenExpress(0, nullptr), nullptr);
  EXPECT_EQ(formulas.OpenExpress(5, nullptr), nullptr);
  EXPECT_FALSE(formulas.IsLoaded());
  EXPECT_EQ(formulas.OpenCompile(nullptr, 0, 2), 0);
  EXPECT_EQ(formulas.FindExpression("MACD"), 0);
  formulas.CloseCompile();
}

// The stub ignores the kind it is given and returns this, so the test picks the window each open
// yields.
HWND g_opened = nullptr;
HWND OpenExpressStub(int, void*) { return g_opened; }

TEST(CompanionDllsTest, TheKeyboardWizardIsTheQuickInputThatCanBeHidden) {
  platform::RegisterBuiltinModule("RuziZev.dll", {{"TevOpenExpress", &OpenExpressStub}});
  HWND wizard = ::CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr, nullptr, nullptr, nullptr);
  HWND tree = ::CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr, nullptr, nullptr, nullptr);
  {
    CRuziZevDll formulas;
    formulas.HideQuickInput();  // nothing opened yet
    g_opened = tree;
    EXPECT_EQ(formulas.OpenExpress(0, nullptr), tree);
    EXPECT_EQ(formulas.GetQuickInputWindow(), nullptr);  // a formula tree is no quick input
    g_opened = wizard;
    // Kind 5 makes the returned window the quick input, where kind 0 above did not. Hiding then
    // touches the wizard and leaves the tree visible.
    EXPECT_EQ(formulas.OpenExpress(5, nullptr), wizard);
    EXPECT_EQ(formulas.GetQuickInputWindow(), wizard);
    formulas.HideQuickInput();
    EXPECT_FALSE(::IsWindowVisible(wizard));
    EXPECT_TRUE(::IsWindowVisible(tree));
    ::DestroyWindow(wizard);
    // The destroyed window's handle must not be handed out again, since it no longer names a
    // window.
    EXPECT_EQ(formulas.GetQuickInputWindow(), nullptr);
    formulas.HideQuickInput();  // a wizard that closed itself is left alone
  }
  ::DestroyWindow(tree);
  g_opened = nullptr;
  platform::UnregisterBuiltinModule("RuziZev.dll");
}

TEST(CompanionDllsTest, ChatPluginOfAnotherVersionIsRefusedAndUnloaded) {
  // One export alone is not enough: the load fails and the library does not stay loaded.
  platform::RegisterBuiltinModule("zuduv.dll", {{"HwAutoLoggin", &AutoLoggin}});
  {
    CChatDll chat;
    EXPECT_FALSE(chat.LoadChat());
    EXPECT_FALSE(chat.IsLoaded());
    EXPECT_NE(chat.m_strError.Find("不匹配版本"), -1);
  }
  platform::UnregisterBuiltinModule("zuduv.dll");
  // With the module gone the load fails with a different text, so the caller can tell an absent
  // library from an unsuitable one.
  CChatDll missing;
  EXPECT_FALSE(missing.LoadChat());
  EXPECT_NE(missing.m_strError.Find("不存在或者已损坏"), -1);
  EXPECT_FALSE(missing.Start());
}

TEST(CompanionDllsTest, ChatWithoutRegistrationDialogLogsInWithEmptyAccount) {
  g_calls.clear();
  platform::RegisterBuiltinModule("zuduv.dll", {{"HwAutoLoggin", &AutoLoggin},
                                                {"HwUnRegister", &UnRegister},
                                                {"HwChannalRoom", &ChannalRoom}});
  {
    CChatDll chat;
    ASSERT_TRUE(chat.LoadChat());
    EXPECT_TRUE(chat.Start());
  }
  // Empty user and password leave "/" alone, followed by kind 0 and port 1080. The comparison
  // comes after the block, so calls made while chat is destroyed count too.
  EXPECT_EQ(g_calls, "login:/:0:1080;room:1;unregister;");
  platform::UnregisterBuiltinModule("zuduv.dll");
}

}  // namespace
