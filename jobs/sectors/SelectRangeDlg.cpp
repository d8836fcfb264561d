/*
 * Lets the user tick market kinds and sectors and passes the ticked set on when OK is pressed. In
 * range mode the dialog asks its opener for the present range with request 3, ticks the matching
 * rows, and on OK rebuilds the calculation stock set before sending the new range back with
 * request 1. In frequent-sector mode it works without the opener and rewrites a section of the
 * user's definition file. Each row carries its range value as item data and its tick as the image,
 * which Tick and IsTicked write and read.
 */
#include "jobs/sectors/SelectRangeDlg.h"

#include <cstring>

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "globals/Messages.h"
#include "jobs/sectors/AddToBlockDlg.h"
#include "jobs/sectors/BlockDialogs.h"
#include "jobs/sectors/SectorSets.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "pageframe/HostRoles.h"
#include "win32/Dialogs.h"

namespace {

const platform::DialogItem kRangeItems[] = {
    {"SysListView32", IDC_RANGE_LIST, 7, 7, 269, 132, LVS_LIST | LVS_NOCOLUMNHEADER | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 146, 120, 9, SS_LEFT, "快键提示: Shift+A   清空选择"},
    {WC_STATIC, -1, 7, 157, 120, 9, SS_LEFT, " Ctrl+A   选择所有"},
    {WC_BUTTON, IDOK, 170, 148, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 226, 148, 50, 14, WS_TABSTOP, "取消"},
};

void RegisterRangeTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SELECT_RANGE))) return;
  static const platform::DialogTemplate templates[] = {
      {IDD_SELECT_RANGE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 283, 169, "选择范围",
       kRangeItems, (int)std::size(kRangeItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

}  // namespace

CSelectRangeDlg::CSelectRangeDlg(CWnd* parent) : CTevBaseDialog((RegisterRangeTemplate(), (UINT)IDD_SELECT_RANGE), parent), m_pOpener(parent) {}

BOOL CSelectRangeDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_RANGE_LIST, this);
  m_list.SetListKind(18);
  // m_nMode must be set before the dialog is shown, because it decides here what is listed and in
  // OnOK what is stored.
  if (m_nMode == RANGEDLG_FREQUENT_SECTORS) {
    FillSectors();
    return TRUE;
  }
  if (!m_pOpener || !::IsWindow(m_pOpener->m_hWnd)) return TRUE;
  // The reply is used as a pointer to the opener's range and is not freed here. A null reply
  // leaves the rows unticked.
  const auto* range = reinterpret_cast<const CPtrArray*>(m_pOpener->SendMessage(g_nMsgCompileData, 3, (LPARAM)this));
  FillMarketsAndSectors();
  if (!range) return TRUE;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    const CString text = m_list.GetItemText(i, 0);
    const int type = (int)m_list.GetItemData(i);
    // A kind shown with its market's name in front is also known by its name alone.
    CString plain = text;
    if (type != RANGE_SECTOR) MarketKindLabel((WORD)type, &plain);
    for (INT_PTR k = 0; k < range->GetSize(); ++k) {
      const auto* entry = static_cast<const RangeItem*>(range->GetAt(k));
      // The value must match and the entry's text must begin with the row's label, or with the
      // plain kind name. An entry with further text after the label therefore still ticks its row.
      if (entry && entry->value == type && (entry->text.Left(text.GetLength()) == text || (!plain.IsEmpty() && entry->text.Left(plain.GetLength()) == plain)))
        Tick(i, TRUE);
    }
  }
  return TRUE;
}

void CSelectRangeDlg::FillMarketsAndSectors() {
  m_list.DeleteAllItems();
  ForEachMarket([&](int key, CStockList* list) {
    const WORD market = (WORD)key;
    if (!list || market == 0x1400 || market == 0xF000) return false;
    const MarketInfo& info = list->m_info;
    for (int i = 0; i < info.nTypeCount && i < MAX_STOCK_TYPES; ++i) {
      // Kinds without stocks get no row.
      if (info.types[i].nCount <= 0) continue;
      // Kinds two markets name alike ("A 股" of both exchanges) carry their market's name.
      const CString name = MarketKindLabel(info.types[i].wType);
      if (name.IsEmpty()) continue;
      const int item = m_list.InsertItem(m_list.GetItemCount(), name, 0);
      // The type is sign-extended, so 0x9000 is stored as -28672. Range entries are compared with
      // this form, and CollectRangeStocks narrows it back to a WORD.
      m_list.SetItemData(item, (DWORD_PTR)(int)(short)info.types[i].wType);
    }
    return false;
  });
  CStringArray sectors;
  GetPublicData()->GetBlockNames(BLOCK_NAMES_FILES, &sectors, nullptr, nullptr);
  for (INT_PTR i = 0; i < sectors.GetSize(); ++i) {
    const int item = m_list.InsertItem(m_list.GetItemCount(), sectors[i], 0);
    m_list.SetItemData(item, (DWORD_PTR)RANGE_SECTOR);
  }
}

void CSelectRangeDlg::FillSectors() {
  m_list.DeleteAllItems();
  CStringArray frequent;
  ReadIniNames(kFrequentClass, frequent, GetUserBlockDefPath(), GetBlockDefPath());
  CStringArray sectors;
  GetPublicData()->GetBlockNames(BLOCK_NAMES_FILES, &sectors, nullptr, nullptr);
  for (INT_PTR i = 0; i < sectors.GetSize(); ++i) {
    CString name = sectors[i];
    name.Trim();
    BOOL ticked = FALSE;
    for (INT_PTR k = 0; k < frequent.GetSize() && !ticked; ++k) {
      CString key = frequent[k];
      key.Trim();
      // Names are compared trimmed and without regard to case, but the row shows the sector name
      // as it was read.
      ticked = key.CompareNoCase(name) == 0;
    }
    const int item = m_list.InsertItem(m_list.GetItemCount(), sectors[i], ticked ? 1 : 0);
    m_list.SetItemData(item, (DWORD_PTR)RANGE_SECTOR);
  }
}

// The mask limits the change to the image, so the row's text and item data stay intact.
void CSelectRangeDlg::Tick(int item, BOOL on) {
  LVITEM lv{};
  lv.mask = LVIF_IMAGE;
  lv.iItem = item;
  lv.iImage = on ? 1 : 0;
  m_list.SetItem(&lv);
}

BOOL CSelectRangeDlg::IsTicked(int item) {
  LVITEM lv{};
  lv.mask = LVIF_IMAGE;
  lv.iItem = item;
  return m_list.GetItem(&lv) && lv.iImage == 1;
}

void CSelectRangeDlg::TickAll(BOOL on) {
  for (int i = 0; i < m_list.GetItemCount(); ++i) Tick(i, on);
}

void CSelectRangeDlg::OnOK() {
  if (m_nMode == RANGEDLG_FREQUENT_SECTORS) {
    const CString file = GetUserBlockDefPath();
    // A null key deletes the whole section. Without this, sectors that were unticked would remain
    // in the file, since the loop below just adds the ticked ones.
    WritePrivateProfileString(kFrequentClass, nullptr, nullptr, file);
    for (int i = 0; i < m_list.GetItemCount(); ++i)
      if (IsTicked(i)) WriteIniKeyModes(m_list.GetItemText(i, 0), kFrequentClass, file, INI_KEY_ADD_EMPTY, nullptr, nullptr);
    CTevBaseDialog::OnOK();
    return;
  }
  // With the opener's window gone there is nobody to receive a range, so the dialog closes without
  // building one.
  if (!m_pOpener || !::IsWindow(m_pOpener->m_hWnd)) {
    CTevBaseDialog::OnOK();
    return;
  }
  CArray<TextIntPair*, TextIntPair*> ticked;
  m_list.CollectCheckedItems(ticked);
  if (ticked.GetSize() == 0) {
    Host<CDialogHost>().Ask("对不起，您还没有选取分类，请重新选择！", "提示", MB_OK | MB_ICONWARNING);
    // Nothing was collected, so nothing has to be freed, and the dialog stays open for another
    // try.
    return;
  }
  CPtrArray range;
  for (INT_PTR i = 0; i < ticked.GetSize(); ++i) range.Add(ticked[i]);
  // The stock set is rebuilt first, so it is already in place when the opener handles the message.
  FillStockMapFromList(&range);
  m_pOpener->SendMessage(g_nMsgCompileData, 1, (LPARAM)&range);
  // The collected entries belong to this method. They are freed after SendMessage has returned, so
  // an opener that keeps the range must copy the entries while handling the message.
  for (INT_PTR i = 0; i < ticked.GetSize(); ++i) delete ticked[i];
  CTevBaseDialog::OnOK();
}
