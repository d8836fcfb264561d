/*
 * Reads and writes page definitions in an INI file, one section per page, and finds the page that
 * a name, a hot key or a stock leads to. ReadPage is the centre: the searches, deletion by name,
 * renaming and hot-key loading go through it, and its answer tells built-in pages from user pages.
 * Reading can also write, because a section that cannot be used is dropped on the way. A page of
 * the split template counts only while its page file exists. The free functions near the end serve
 * built-in names, the start page and hot-key registration.
 */
#include "pages/PageSettings.h"

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "foundation/WindowStyleConfig.h"
#include "market/MarketType.h"
#include "pages/PageFrameLink.h"

namespace {

const char kRegistryName[] = "页面设置.cfg";
const char kPageSection[] = "页面";

// Lookups in both directions take the first row that fits, so a repeated name or id would hide the
// later row.
struct SystemPage {
  const char* name;
  int id;
};
// The built-in pages: one name per template, opened by template id.
const SystemPage kSystemPages[] = {
    {"技术分析", -1},        {"动态显示牌", 26201},  {"多图组合", 29856},   {"主菜单", 30121},
    {"资料浏览", 28491},     {"浏览器", 28691},      {"特色资料浏览", 26040}, {"明细表", 26023},
    {"报表分析", 26024},     {"财务分析", 26025},    {"数据搜索页面", 26041}, {"拆分页面", 26043},
    {"财务图示", 30649},     {"两股对比", 29899},    {"信息树浏览", 28496},  {"新拆分框架", 28497},
    {"板块热点追踪", 28791},
};

// The page-view classes a page file may name; found by name so that classes of other folders
// join the map when they are linked in.
const char* const kPageViewClasses[] = {
    "CViewQuote",  "CViewReport", "CViewMulti",          "CViewMenuPage",         "CViewInfo",  "CViewSpecial",
    "CViewDetail", "CViewReportAnalysis", "CViewFinanceAnalysis", "CViewSearch", "CQvSplitViewBase", "CViewRight",
};

// Null until SetPageHotKeySink is called; RegisterPageHotKey answers 0 while it is.
PageHotKeySink g_hotKeySink = nullptr;
// Created by GetPageSettings and deleted by ReleasePageSettings. A pointer kept across the release
// is dead, and the next GetPageSettings makes a new object.
CPageSettings* g_pageSettings = nullptr;

int ReadPageInt(LPCSTR section, LPCSTR key, int fallback, LPCSTR file) {
  return ReadProfileIntDefault(section, key, fallback, file);
}

CString ReadText(LPCSTR section, LPCSTR key, LPCSTR file) { return ReadProfileStringCopy(section, key, "", file); }

}  // namespace

// ---- PageSetting

PageSetting::PageSetting()
    : m_nPageId(PAGEID_SPLIT),
      m_nMenuId(0),
      m_nMainMenuId(0),
      m_nToolbarId(0),
      m_bShowInMainMenu(1),
      m_bNoResize(0),
      m_bAutoScale(1),
      m_nGroup(0),
      m_bNotOverwritable(0),
      m_nStyles(0xFFFF),
      m_nMinWidth(600),
      m_nMinHeight(400) {}

// Delegates first, so fields without a parameter start from the defaults above.
PageSetting::PageSetting(LPCSTR name, LPCSTR hotKey, LPCSTR description, int pageId) : PageSetting() {
  m_strName = name;
  m_strHotKey = hotKey;
  m_strDescription = description;
  m_nPageId = pageId;
}

// The copy constructor and operator= both come through here, so a new field has to be added to
// this list by hand or copies lose it. Copy is the array's own and replaces the open types.
void PageSetting::CopyFrom(const PageSetting& other) {
  Copy(other);
  m_nPageId = other.m_nPageId;
  m_strName = other.m_strName;
  m_strHotKey = other.m_strHotKey;
  m_strDescription = other.m_strDescription;
  m_nMenuId = other.m_nMenuId;
  m_nMainMenuId = other.m_nMainMenuId;
  m_nToolbarId = other.m_nToolbarId;
  m_bShowInMainMenu = other.m_bShowInMainMenu;
  m_strOpenCode = other.m_strOpenCode;
  m_bNoResize = other.m_bNoResize;
  m_bAutoScale = other.m_bAutoScale;
  m_nGroup = other.m_nGroup;
  m_bNotOverwritable = other.m_bNotOverwritable;
  m_nStyles = other.m_nStyles;
  m_nMinWidth = other.m_nMinWidth;
  m_nMinHeight = other.m_nMinHeight;
  m_strFixedTabName = other.m_strFixedTabName;
}

// ReadPage, WritePage, DeletePage, RenamePage and GetFilePath all ask here before a name becomes
// part of a path.
BOOL IsSafePageName(LPCSTR name) {
  if (!name || !*name) return FALSE;
  const CString text(name);
  if (text.FindOneOf("\\/:") >= 0) return FALSE;
  // Two dots in a row refuse the name wherever they stand, so "a..b" fails like "..", while "a.b"
  // passes.
  return text != "." && text.Find("..") < 0;
}

// The folder is joined without a separator, so it has to end in one. The empty result for a
// refused name makes the existence tests in ReadPage fail.
CString PageSetting::GetFilePath(LPCSTR extension) const {
  if (!IsSafePageName(m_strName)) return CString();
  return GetSpecialPath(SF_SELFDIR) + m_strName + extension;
}

// Replaces the old list. An empty text leaves no open types, which MatchesOpenType takes as a fit
// for every market; a part that is not a number becomes 0, a mask that also fits everything.
// "4352,8192" gives 0x1100 and 0x2000 and returns 2.
int PageSetting::SetOpenTypes(LPCSTR text) {
  RemoveAll();
  if (!text || !*text) return 0;
  CStringArray parts;
  SplitStringByText(text, ",", parts);
  for (INT_PTR i = 0; i < parts.GetSize(); i++) Add((DWORD)atoi(parts[i]));
  return (int)GetSize();
}

// A zero part of a mask is a wildcard. 0x1100 accepts market type 0x1105 (parts 0x1000 and 0x0100
// agree, the low byte is open) and rejects 0x1205; 0x1000 accepts both. One fitting mask is
// enough.
int PageSetting::MatchesOpenType(WORD marketType) const {
  if (GetSize() == 0) return 1;
  for (INT_PTR i = 0; i < GetSize(); i++) {
    const DWORD t = GetAt(i);
    // Each non-zero part of the mask must equal the market type's part.
    if ((t & 0xF000) && (t & 0xF000) != (marketType & 0xF000u)) continue;
    if ((t & 0x0F00) && (t & 0x0F00) != (marketType & 0x0F00u)) continue;
    if ((t & 0x00FF) && (t & 0x00FF) != (marketType & 0x00FFu)) continue;
    return 1;
  }
  return 0;
}

// ---- CPageSettings

CPageSettings::CPageSettings(LPCSTR file) {
  // An empty file name counts as none and selects the standard registry.
  m_strFile = (file && *file) ? CString(file) : GetSpecialPath(SF_SELFDIR) + kRegistryName;
}

CPageSettings::~CPageSettings() = default;

// The null section asks for the names of the sections instead of the keys of one.
BOOL CPageSettings::ReadSectionNames(CStringArray& names) {
  names.RemoveAll();
  return ReadProfileSectionKeys(nullptr, names, m_strFile);
}

// Built-in names are tested first, so a registry section of the same name is not read for them.
// For such a page only the name, the id and the menu flag are set; the other fields keep what the
// caller's object held.
int CPageSettings::ReadPage(LPCSTR name, PageSetting* page) {
  if (!page) return 0;
  const int systemId = GetSystemPageId(name);
  if (systemId != 0) {
    page->m_strName = name;
    page->m_nPageId = systemId;
    page->m_bShowInMainMenu = 0;
    if (systemId == PAGEID_SPLIT && GetFileAttributes(page->GetFilePath(".qte")) == INVALID_FILE_ATTRIBUTES) {
      ForgetInvalidPage(page);
      return 0;
    }
    // Non-zero on purpose of the callers: a plain truth test accepts built-in pages, while a
    // comparison with 1 limits a search to user pages.
    return -1;
  }
  // A name that could leave SelfDir\ names no page (it may come from another window).
  if (!IsSafePageName(name)) return 0;
  // Set before the rest because GetFilePath and ForgetInvalidPage work from the name in the
  // object.
  page->m_strName = name;
  LPCSTR file = m_strFile;
  page->m_strHotKey = ReadText(name, "快键", file);
  page->m_strDescription = ReadText(name, "描述", file);
  // The fallback 0 marks a section without an id as unusable. The fallbacks of the other numbers
  // repeat the constructor's defaults and have to change with them.
  page->m_nPageId = ReadPageInt(name, "页面ID", 0, file);
  page->m_nMenuId = ReadPageInt(name, "菜单ID", 0, file);
  page->m_nMainMenuId = ReadPageInt(name, "主菜单ID", 0, file);
  page->m_nToolbarId = ReadPageInt(name, "工具条ID", 0, file);
  page->m_bShowInMainMenu = ReadPageInt(name, "在主菜单里显示", 1, file);
  page->SetOpenTypes(ReadText(name, "打开类型", file));
  page->m_strOpenCode = ReadText(name, "打开代码", file);
  page->m_bNoResize = ReadPageInt(name, "不允许改变窗口大小", 0, file);
  // Has to be read before the validity test below, since ForgetInvalidPage spares groups 1 to 20.
  page->m_nGroup = ReadPageInt(name, "所属组别", 0, file);
  page->m_bNotOverwritable = ReadPageInt(name, "不可覆盖", 0, file);
  page->m_strFixedTabName = ReadText(name, "固定分类页签名称", file);
  page->m_nStyles = ReadPageInt(name, "适用风格", 0xFFFF, file);
  page->m_bAutoScale = ReadPageInt(name, "自动缩放", 1, file);
  page->m_nMinWidth = ReadPageInt(name, "最小宽度", 600, file);
  page->m_nMinHeight = ReadPageInt(name, "最小高度", 400, file);
  // A split page stands or falls with its page file; for other templates a non-zero id is enough.
  const BOOL valid = page->m_nPageId == PAGEID_SPLIT
                         ? GetFileAttributes(page->GetFilePath(".qte")) != INVALID_FILE_ATTRIBUTES
                         : page->m_nPageId != 0;
  if (!valid) {
    ForgetInvalidPage(page);
    return 0;
  }
  return 1;
}

// The section is looked up without regard to case before anything is done, so asking for an
// unknown name neither writes a log entry nor touches the file.
void CPageSettings::ForgetInvalidPage(const PageSetting* page) {
  // The definition goes; a page file is the user's work and stays on disk whatever its entry says.
  if (!page || (page->m_nGroup >= 1 && page->m_nGroup <= 20)) return;
  CStringArray names;
  ReadSectionNames(names);
  BOOL present = FALSE;
  for (INT_PTR i = 0; i < names.GetSize() && !present; i++) present = names[i].CompareNoCase(page->m_strName) == 0;
  if (!present) return;
  CString text;
  text.Format("删除页面:%s", (LPCSTR)page->m_strName);
  WriteErrorReport("Corvanex", "PageSettings", __LINE__, text);
  // A null key makes Windows delete the whole section.
  WritePrivateProfileString(page->m_strName, nullptr, nullptr, m_strFile);
}

// The flag tested is the one in the object passed in, not the one stored in the file; force
// overrides it. Six keys are written and the others in the section stay as they are. The result 1
// means the writes were attempted, not that they succeeded.
int CPageSettings::WritePage(const PageSetting* page, BOOL force) {
  if (!page || (page->m_bNotOverwritable && !force) || !IsSafePageName(page->m_strName)) return 0;
  LPCSTR section = page->m_strName;
  WriteProfileStringValue(section, "快键", page->m_strHotKey, m_strFile);
  WriteProfileStringValue(section, "描述", page->m_strDescription, m_strFile);
  WriteProfileInt(section, "页面ID", page->m_nPageId, m_strFile);
  WriteProfileInt(section, "不可覆盖", page->m_bNotOverwritable, m_strFile);
  WriteProfileStringValue(section, "固定分类页签名称", page->m_strFixedTabName, m_strFile);
  WriteProfileInt(section, "不允许改变窗口大小", page->m_bNoResize, m_strFile);
  return 1;
}

// The result reports the removal of the section only. A page file that is already gone does not
// matter, which RenamePage relies on after it has moved the file away.
int CPageSettings::DeletePage(const PageSetting* page) {
  if (!page || !IsSafePageName(page->m_strName)) return 0;
  if (page->m_nGroup >= 1 && page->m_nGroup <= 20) return 0;  // protected groups
  CString text;
  text.Format("删除页面:%s", (LPCSTR)page->m_strName);
  WriteErrorReport("Corvanex", "TevDlgNewPage", __LINE__, text);
  DeleteFile(page->GetFilePath(".qte"));
  return WritePrivateProfileString(page->m_strName, nullptr, nullptr, m_strFile) ? 1 : 0;
}

// The page is read first because DeletePage decides by the group field, which a bare name does not
// carry.
int CPageSettings::DeletePageByName(LPCSTR name) {
  if (!name || !*name) return 0;
  PageSetting page;
  if (!ReadPage(name, &page)) return 0;
  return DeletePage(&page);
}

int CPageSettings::RenamePage(LPCSTR oldName, LPCSTR newName) {
  CString target(newName);
  // Names that differ only in case count as the same, so a change of case alone is answered with
  // 0.
  if (target.IsEmpty() || target.CompareNoCase(oldName) == 0) return 0;
  if (target.FindOneOf("\\/:*\"<>|") >= 0 || !IsSafePageName(target)) {
    AfxMessageBox("页面名称不能包含下列任何字符之一:\r\\/:*\"<>|", MB_OK);
    return 0;
  }
  PageSetting oldPage, newPage;
  if (!ReadPage(oldName, &oldPage)) return 0;
  // A built-in name answers -1 here and so counts as taken, just like the name of a usable user
  // page.
  if (ReadPage(newName, &newPage)) {
    CString text;
    text.Format("页面 [%s] 已经存在,请换个名称。", newName);
    AfxMessageBox(text, MB_OK);
    return 0;
  }
  newPage.CopyFrom(oldPage);
  newPage.m_strName = target;
  // The file moves before the registry changes. If the move fails, for example because the target
  // exists, the old section and file are still as they were.
  if (!MoveFile(oldPage.GetFilePath(".qte"), newPage.GetFilePath(".qte"))) return 0;
  // Forced, because the copied not-overwritable flag would otherwise stop the new section from
  // being written.
  WritePage(&newPage, TRUE);
  DeletePage(&oldPage);
  return 1;
}

// Compares section names only. Unlike ReadPage it does not check that the page is usable, and it
// removes nothing.
int CPageSettings::PageExists(const PageSetting* page) {
  if (!page) return 0;
  if (IsSystemPageName(page->m_strName, nullptr)) return -1;
  CStringArray names;
  ReadSectionNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); i++)
    if (names[i].CompareNoCase(page->m_strName) == 0) return 1;
  return 0;
}

int CPageSettings::LoadPages(const PageSetting* page) {
  if (page) {
    PageHotKeyEntry entry{page->m_strHotKey, page->m_strName};
    RegisterPageHotKey(&entry, 0);
    return 1;
  }
  CStringArray names;
  if (!ReadSectionNames(names)) return 0;
  // The names were copied before the loop, so a section that ReadPage removes on the way does not
  // shift the index.
  for (INT_PTR i = 0; i < names.GetSize(); i++) {
    PageSetting one;
    if (ReadPage(names[i], &one) != 1) continue;
    PageHotKeyEntry entry{one.m_strHotKey, one.m_strName};
    RegisterPageHotKey(&entry, 0);
  }
  return 1;
}

// The first fitting page in file order wins. The caller's page is the work space of the search, so
// after a result of 0 it holds leftovers and must not be used.
int CPageSettings::FindPageForStock(const StockScope* target, PageSetting* page, const PageSetting* current) {
  if (!target || !page) return 0;
  // Pages are sought in the current page's group: group 5 stays 5, while no current page, group 0
  // and group 2 all search group 1.
  int group = current && current->m_nGroup >= 1 ? current->m_nGroup : 1;
  if (group == 2) group = 1;
  const CString code = GetCodeText(&target->code);
  CPublicData* settings = GetPublicData();
  CStringArray names;
  ReadSectionNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); i++) {
    if (ReadPage(names[i], page) == 0) continue;
    if (page->m_nGroup != group) continue;
    if (settings && !settings->TestStyleBits(page->m_nStyles)) continue;
    // A code listed in the open codes is enough, whatever the open types say. The empty test
    // matters because an empty code would be found in any non-empty text. A page without open
    // types fits every stock, so it hides later pages of its group.
    if ((!code.IsEmpty() && page->m_strOpenCode.Find(code) >= 0) || page->MatchesOpenType(target->code.wMarketType))
      return 1;
  }
  return 0;
}

// Only user pages take part, since a built-in page has no hot key read for it. As in
// FindPageForStock, the page is overwritten during the search.
int CPageSettings::FindPageByHotKey(LPCSTR key, PageSetting* page) {
  if (!key || !*key || !page) return 0;
  CStringArray names;
  ReadSectionNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); i++)
    if (ReadPage(names[i], page) == 1 && page->m_strHotKey.CompareNoCase(key) == 0) return 1;
  return 0;
}

namespace {
// The result belongs to the caller or to the active frame's link, so it is to be used at once and
// not kept.
const PageSetting* PageOrActive(const PageSetting* page) {
  if (page) return page;
  CPageFrameLink* link = GetPageFrameLink(GetActivePageFrameWnd());
  return link ? link->GetPageSetting() : nullptr;
}
}  // namespace

int CPageSettings::ReadPageList(LPCSTR key, CStringArray& list, const PageSetting* page) {
  // Cleared first, so each failing way out leaves an empty list.
  list.RemoveAll();
  page = PageOrActive(page);
  if (!page) return 0;
  const CString text = ReadText(page->m_strName, key, m_strFile);
  if (text.IsEmpty()) return 0;
  return SplitStringByText(text, ",", list);
}

int CPageSettings::WritePageValue(LPCSTR key, LPCSTR text, const PageSetting* page) {
  page = PageOrActive(page);
  if (!page) return 0;
  return WriteProfileStringValue(page->m_strName, key, text, m_strFile);
}

// Follows the number of sections, whatever they are called: three sections give 4, and a registry
// that cannot be read gives 1.
int CPageSettings::GetNewPageNumber() {
  CStringArray names;
  if (!ReadSectionNames(names)) return 1;
  return (int)names.GetSize() + 1;
}

CString CPageSettings::GetNewPageName() {
  CString name;
  name.Format("页面%i", GetNewPageNumber());
  return name;
}

CPageSettings* GetPageSettings() {
  if (!g_pageSettings) g_pageSettings = new CPageSettings;
  return g_pageSettings;
}

void ReleasePageSettings() {
  delete g_pageSettings;
  g_pageSettings = nullptr;
}

// ---- built-in pages, defaults and classes

int GetSystemPageId(LPCSTR name) {
  if (!name) return 0;
  CString bare(name);
  // An extension is cut off before the comparison, so "明细表.qte" gives 26023. IsSystemPageName
  // compares the name whole and does not know that form.
  const int dot = bare.ReverseFind('.');
  if (dot >= 0) bare = bare.Left(dot);
  for (const SystemPage& page : kSystemPages)
    if (bare.CompareNoCase(page.name) == 0) return page.id;
  return 0;
}

CString GetSystemPageName(int pageId) {
  for (const SystemPage& page : kSystemPages)
    if (page.id == pageId) return page.name;
  return "";
}

// Two uses in one loop: without a list it stops at the first match, with a list it runs to the end
// so that each name is appended. The list is added to, not cleared, and the name may be null when
// just the text is wanted.
int IsSystemPageName(LPCSTR name, CString* list) {
  int found = 0;
  if (list) *list += "以下为系统页面名称:\r\n";
  int number = 1;
  for (const SystemPage& page : kSystemPages) {
    if (name && CString(name).CompareNoCase(page.name) == 0) {
      found = 1;
      if (!list) return 1;
    }
    if (list) {
      CString line;
      line.Format("   (%2i)、%s\r\n", number++, page.name);
      *list += line;
    }
  }
  return found;
}

int IsSystemPage(const PageSetting* page) { return page ? IsSystemPageName(page->m_strName, nullptr) : 0; }

// The user's own choice comes first, then the default of the current window style, then a fixed
// name. That last name is not in the built-in table, so ReadPage finds it only when the registry
// has a section for it.
CString GetDefaultPageName() {
  if (!AfxGetApp()) return "";
  CString name = ReadProfileStringCopy(kPageSection, "缺省页面", "", GetProfileIniPath());
  if (!name.IsEmpty()) return name;
  CWindowStyleRecord style;
  if (GetWindowStyleConfig() && GetWindowStyleConfig()->ReadCurrentStyle(&style) && !style.strDefaultPage.IsEmpty())
    return style.strDefaultPage;
  return "报价";
}

// Fills the place GetDefaultPageName looks at first; an empty value there lets the window style
// decide again.
void SetDefaultPageName(LPCSTR name) { WriteProfileStringValue(kPageSection, "缺省页面", name, GetProfileIniPath()); }

int GetActivatePageOption() { return ReadPageInt(kPageSection, "激活页面", 1, GetProfileIniPath()); }

void SetActivatePageOption(int value) { WriteProfileInt(kPageSection, "激活页面", value, GetProfileIniPath()); }

BOOL IsKindOfClassName(const CObject* object, LPCSTR name) {
  CRuntimeClass* named = CRuntimeClass::FromName(name);
  return object && named && object->IsKindOf(named);
}

// Only names in the list above reach the class lookup, so a page file cannot name an arbitrary
// runtime class. A listed class that is not linked in still gives null.
CRuntimeClass* FindViewClassByName(LPCSTR name) {
  if (!name) return nullptr;
  for (const char* known : kPageViewClasses)
    if (strcmp(known, name) == 0) return CRuntimeClass::FromName(name);
  return nullptr;
}

int ReadSystemPageMenuIds(LPCSTR name, PageSetting* page) {
  if (!name || !*name || !page) return 0;
  CPublicData* settings = GetPublicData();
  CString section;
  // The ids are kept per window style: style "A" and page "明细表" give the section "A:系统页面-明细表".
  section.Format("%s:系统页面-%s", settings ? (LPCSTR)settings->GetCurrentStyleName() : "", name);
  const CString file = GetSpecialPath(SF_SETTING) + "SysPageDefine.ini";
  page->m_nMainMenuId = ReadPageInt(section, "主菜单ID", 0, file);
  // A missing id is written back as 0, so after the first read the key stands in the file ready to
  // be filled in.
  if (page->m_nMainMenuId == 0) WriteProfileInt(section, "主菜单ID", 0, file);
  page->m_nToolbarId = ReadPageInt(section, "工具条ID", 0, file);
  if (page->m_nToolbarId == 0) WriteProfileInt(section, "工具条ID", 0, file);
  return 1;
}

// Has to be called before LoadPages; keys registered while no sink is set are dropped, not kept
// for later.
void SetPageHotKeySink(PageHotKeySink sink) { g_hotKeySink = sink; }

// The sink gets the address of a local copy of value, so what it stores there does not reach the
// caller, and its own result is ignored. LoadPages passes an entry on its stack, so a sink has to
// copy what it wants to keep.
int RegisterPageHotKey(PageHotKeyEntry* entry, int value) {
  if (!entry || !g_hotKeySink || entry->hotKey.IsEmpty()) return 0;
  g_hotKeySink(entry, &value);
  return 1;
}
