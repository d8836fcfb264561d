#pragma once
// The page registry "SelfDir\页面设置.cfg": one section per user page (the page name) with its
// template id, hot key, menus, the stocks and markets it is meant for, its group and whether it may
// be overwritten. Seventeen built-in page names need no section. The page file of a user page lies
// beside the registry as "SelfDir\<name>.qte"; deleting or renaming a page does both. Nothing is
// cached: every call reads the file as it is now. UI thread only.
#include "market/CommSiteSettings.h"
#include "mfc/Afx.h"

struct StockScope;

// Template ids of the page kinds the registry names.
enum : int {
  PAGEID_TECH = -1,
  PAGEID_SPLIT = 26043,
  PAGEID_QUOTE_BOARD = 26201,
};

class PageSetting : public CDWordArray {  // the array holds the open types
 public:
  PageSetting();
  PageSetting(LPCSTR name, LPCSTR hotKey, LPCSTR description, int pageId);
  PageSetting(const PageSetting& other) { CopyFrom(other); }
  PageSetting& operator=(const PageSetting& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~PageSetting() override = default;

  // Every field but the spare text, the open types included.
  void CopyFrom(const PageSetting& other);
  void Assign(const PageSetting* other) {
    if (other) CopyFrom(*other);
  }
  // "SelfDir\" + name + extension.
  // SelfDir\ + name + extension; empty for a name that is not a safe page name.
  CString GetFilePath(LPCSTR extension) const;
  // Comma-separated decimal market-type masks; returns their count.
  int SetOpenTypes(LPCSTR text);
  // 1 when an open type matches the market type, or when there are none.
  int MatchesOpenType(WORD marketType) const;
  // PAGEID_SPLIT marks a page kept in a page file of its own.
  int GetPageId() const { return m_nPageId; }

  int m_nPageId;
  CString m_strName;
  CString m_strHotKey;
  CString m_strDescription;
  int m_nMenuId;
  int m_nMainMenuId;
  int m_nToolbarId;
  int m_bShowInMainMenu;
  CString m_strOpenCode;
  int m_bNoResize;
  int m_bAutoScale;
  int m_nGroup;
  int m_bNotOverwritable;
  int m_nStyles;
  int m_nMinWidth;
  int m_nMinHeight;
  CString m_strSpare;
  CString m_strFixedTabName;
};

class CPageSettings : public CCommSiteSettings {
 public:
  explicit CPageSettings(LPCSTR file = nullptr);
  ~CPageSettings() override;
  CString FileName() override { return m_strFile; }

  // 0 not defined (an invalid section is removed), 1 a user page, -1 a built-in page.
  int ReadPage(LPCSTR name, PageSetting* page);
  int WritePage(const PageSetting* page, BOOL force);
  int DeletePage(const PageSetting* page);
  int DeletePageByName(LPCSTR name);
  int RenamePage(LPCSTR oldName, LPCSTR newName);
  // 1 a section of the name, -1 a built-in name, 0 otherwise.
  int PageExists(const PageSetting* page);
  // Registers the hot key of the page, or of every user page when none is given.
  int LoadPages(const PageSetting* page);
  int FindPageForStock(const StockScope* target, PageSetting* page, const PageSetting* current);
  int FindPageByHotKey(LPCSTR key, PageSetting* page);
  // A null page stands for the page of the active page frame.
  int ReadPageList(LPCSTR key, CStringArray& list, const PageSetting* page);
  int WritePageValue(LPCSTR key, LPCSTR text, const PageSetting* page);
  // The pages related to a tab or unit of the page: their ids, each followed by ",".
  int SetRelatedPages(LPCSTR id, LPCSTR list, const PageSetting* page) { return WritePageValue(id, list, page); }
  int GetNewPageNumber();
  CString GetNewPageName();
  // Every page name of the registry (its sections), in file order.
  BOOL ReadSectionNames(CStringArray& names);

 private:
  // Removes the section of a definition that cannot be used; its page file is kept.
  void ForgetInvalidPage(const PageSetting* page);
  CString m_strFile;
};

// The one registry of the program (created on first use).
CPageSettings* GetPageSettings();
void ReleasePageSettings();

int GetSystemPageId(LPCSTR name);
CString GetSystemPageName(int pageId);
int IsSystemPageName(LPCSTR name, CString* list);
// A page name that stays a file name inside SelfDir\: not empty, no path separator, no drive, no
// parent step. Other names are refused everywhere a page file is named.
BOOL IsSafePageName(LPCSTR name);
int IsSystemPage(const PageSetting* page);
CString GetDefaultPageName();
void SetDefaultPageName(LPCSTR name);
int GetActivatePageOption();
void SetActivatePageOption(int value);
// The page-view class of that exact name (case matters), or null.
CRuntimeClass* FindViewClassByName(LPCSTR name);
// Classes of other subsystems are known by name only; a class not linked in is nobody's base.
BOOL IsKindOfClassName(const CObject* object, LPCSTR name);
int ReadSystemPageMenuIds(LPCSTR name, PageSetting* page);

// What a page hot key hands the formula plug-in's expression service.
struct PageHotKeyEntry {
  CString hotKey;
  CString pageName;
  int value = 0;
  void* pointer = nullptr;
};
int RegisterPageHotKey(PageHotKeyEntry* entry, int value);
// The application binds the plug-in's expression service here; without it no hot key registers.
using PageHotKeySink = int (*)(PageHotKeyEntry* entry, int* value);
void SetPageHotKeySink(PageHotKeySink sink);
