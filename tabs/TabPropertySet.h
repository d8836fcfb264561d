#pragma once
// "设置Tab属性": composes one tab's definition from its page kind, stock type and drop-down menu.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "uikit/TevBaseDialog.h"

class PakTabPropertySet : public CTevBaseDialog {
 public:
  explicit PakTabPropertySet(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  void ParseDefinition();
  void FillMarketList();
  void FillPageKindList();
  void FillMenuMaskList(int pageKind);
  // The text of a value in the table the key names ("弹出菜单掩码", "页面tag"); empty when absent.
  CString LookupText(LPCSTR key, LPCSTR value) const;
  void OnPageKindChanged();
  void OnMenuMaskChanged();

  CComboBox m_pageKinds;
  CComboBox m_markets;
  CComboBox m_menus;
  CString m_caption;
  CString m_pageKindText;
  CString m_marketName;
  CString m_menuText;
  CString m_definition;
  int m_nPageKind = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};
