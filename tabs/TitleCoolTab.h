#pragma once
// The information page's title strip as a cool tab strip: the page's titles as tabs (or, in list-box
// mode, as lines of a list), the "^" tab for the title menu and the "配置^" item for the server
// menu. The strip's notices reach the page as title-strip notices, each with what was hit.
#include "pages/TitleStrip.h"
#include "tabs/CoolTab.h"

class CTitleCoolTab : public CTevCoolTab, public CTitleStrip {
 public:
  explicit CTitleCoolTab(DWORD style);

  // ---- CTitleStrip
  CWnd* GetWnd() override { return this; }
  void AddGroupTabs(DWORD bits) override { CTevCoolTab::AddGroupTabs(bits, nullptr); }
  void SetItemText(int part, LPCSTR text) override { CTevCoolTab::SetItemText(part, text); }
  void SetOptions(DWORD bits) override { SetStripStyle(GetStripStyle() | bits); }
  int GetItemCount() override { return CTevCoolTab::GetItemCount(); }
  void DeleteAllItems() override { CTevCoolTab::DeleteAllItems(); }
  int InsertItem(LPCSTR text, void* data) override;
  void* GetItemData(int index) override;
  int GetCurSel() override { return CTevCoolTab::GetCurSel(); }
  void SetCurSel(int index, BOOL force) override;
  BOOL ChooseTabByMenu() override { return CTevCoolTab::ChooseTabByMenu() != 0; }
  CSize GetNeededSize() override { return CalcSize(); }
  BOOL IsListMode() override { return CTevCoolTab::IsListMode(); }
  void SetListMode(BOOL on) override { CTevCoolTab::SetListMode(on); }
  CListBox* GetListBox() override;
  void ApplyFont() override { CTevCoolTab::ApplyFont(); }
  void Destroy() override;

 protected:
  LRESULT Tell(UINT message, WPARAM wParam, int code) override;
};

// Binds the information page's title strip to the cool tab strip.
void BindTitleCoolTab();
