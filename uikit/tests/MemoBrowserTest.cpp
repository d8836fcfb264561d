// The memo browser: one per process, made on the first call, given the stock on every call,
// hidden when asked, and made again after it went.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "uikit/MemoBrowser.h"
#include "uikit/TevBaseDialog.h"

namespace desk = platform::desktop;

namespace {

int g_made = 0;
int g_stockCalls = 0;
const CodeInfo* g_lastCode = nullptr;

CTevBaseDialog* MakeBrowser(CWnd* pParent, CTevBaseDialog** ppSlot, const CodeInfo*, unsigned int) {
  auto* dlg = new CTevBaseDialog(IDD_FOLDER_HOOK, pParent);
  dlg->m_ppOwnerSlot = ppSlot;
  *ppSlot = dlg;  // the browser counts as modeless from the start
  if (!dlg->Create(IDD_FOLDER_HOOK, pParent)) {
    *ppSlot = nullptr;
    delete dlg;
    return nullptr;
  }
  ++g_made;
  return dlg;
}

void SetStock(CTevBaseDialog*, const CodeInfo* pCode, unsigned int) {
  ++g_stockCalls;
  g_lastCode = pCode;
}

TEST(MemoBrowserTest, OneBrowserMadeOnDemand) {
  resources::RegisterProgramResources();
  EXPECT_EQ(ShowMemoBrowser(nullptr, nullptr, 0, false), nullptr);  // nobody can make one
  MemoBrowserHooks hooks;
  hooks.create = MakeBrowser;
  hooks.setStock = SetStock;
  SetMemoBrowserHooks(hooks);

  const CodeInfo* code = reinterpret_cast<const CodeInfo*>(0x1000);
  CTevBaseDialog* first = ShowMemoBrowser(nullptr, code, 0, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetMemoBrowser(), first);
  EXPECT_FALSE(first->IsWindowVisible());  // hidden from the start
  EXPECT_EQ(g_lastCode, code);

  EXPECT_EQ(ShowMemoBrowser(nullptr, nullptr, 0, false), first);
  desk::Pump();
  EXPECT_EQ(g_made, 1);
  EXPECT_EQ(g_stockCalls, 2);
  EXPECT_EQ(g_lastCode, nullptr);
  EXPECT_TRUE(first->IsWindowVisible());

  first->CWnd::ShowWindow(SW_MINIMIZE);
  ShowMemoBrowser(nullptr, nullptr, 0, false);
  EXPECT_FALSE(first->IsIconic());

  first->DestroyWindow();  // deletes itself and clears the pointer
  EXPECT_EQ(GetMemoBrowser(), nullptr);
  CTevBaseDialog* second = ShowMemoBrowser(nullptr, nullptr, 0, false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(g_made, 2);
  second->DestroyWindow();
  desk::Pump();
  SetMemoBrowserHooks(MemoBrowserHooks());
}

}  // namespace
