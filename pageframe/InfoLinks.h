#pragma once
// Menu link texts of the information and service menus: "target;kind;..." with the login and
// the current stock filled into web addresses. The texts come from files the servers write
// ("InfoTree.ini", "ServiceTree.ini"): programs they name start only from the program folder.
#include "mfc/Afx.h"

// "url" 1, "urlie" 2, "txt" 3, "xiadan" 4, "urlnotBar" 5 (any case); anything else 0.
int GetMenuLinkType(LPCSTR keyword);
// "%%USER" and "%%PASSWORD" (any case) become the login; the password only goes into https
// addresses (elsewhere the placeholder becomes empty). Each "%s" then becomes the stock code when
// one is given; the text is never used as a format.
CString FillLinkPlaceholders(const CString& target, const CString& user, const CString& password, LPCSTR code);
// A program path of a link below the program folder: an "EXE" target is taken as it stands, an
// "Extern" target without its drive. Empty for a target that would leave the folder.
CString ResolveLinkProgram(const CString& target, BOOL dropDrive);
// Starts a program file of the program folder directly (no shell), with its folder as working
// folder; a running copy is brought forward instead (33). 0 when refused or not started.
int StartProgramInFolder(const CString& path, const CString& parameters);

// What the information page's view (the browser page) offers the frame.
class CInfoViewLink {
public:
  virtual ~CInfoViewLink() = default;
  virtual void OpenInfoItem(LPCSTR address, int withBar) = 0;
};

// The page's information tab bar (4097): it follows the stock of the page's quote views.
class CStockInfo;
class CInfoTabBarLink {
public:
  virtual ~CInfoTabBarLink() = default;
  // The value a quote view passes with its stock is its own (a page text): it stays behind.
  virtual void FollowStock(CStockInfo* stock) = 0;
};
