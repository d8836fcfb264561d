#pragma once
// The opener of the single memo browser window of the process. The browser itself belongs to the
// information windows; they install how it is made and how it takes a stock.
struct CodeInfo;
class CWnd;
class CTevBaseDialog;

struct MemoBrowserHooks {
  // Makes the browser as a modeless dialog that clears *ppOwnerSlot when it deletes itself.
  CTevBaseDialog* (*create)(CWnd* pParent, CTevBaseDialog** ppOwnerSlot, const CodeInfo* pCode, unsigned int nValue) = nullptr;
  // Points the browser at a stock.
  void (*setStock)(CTevBaseDialog* pBrowser, const CodeInfo* pCode, unsigned int nValue) = nullptr;
};

void SetMemoBrowserHooks(const MemoBrowserHooks& hooks);
const MemoBrowserHooks& GetMemoBrowserHooks();
// The browser while it exists, else null.
CTevBaseDialog* GetMemoBrowser();
// Whether ShowMemoBrowser can show one (it exists, or the information windows can make it).
bool CanShowMemoBrowser();
// Creates the browser when there is none, gives it the stock and shows it (or keeps it hidden).
// Null when no browser can be made.
CTevBaseDialog* ShowMemoBrowser(CWnd* pParent, const CodeInfo* pCode, unsigned int nValue, bool bHide);
