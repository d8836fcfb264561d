#pragma once
// What the page frame's answer handling asks of the windows of other parts of the terminal: the
// main frame's bars and status window, the information windows, the broker service's message
// window, the floating commentary window, the data-initialisation queue and the page's views.
// The page frame overrides these; the defaults stand for a terminal without that window.
#include "companions/RecvSend/CommNotice.h"
#include "mfc/Afx.h"

struct CodeInfo;
struct InfoItem;
class CStockInfo;

class CQvFrameServices {
public:
  virtual ~CQvFrameServices() = default;

protected:
  // Main frame: item 2 of the hypertext status bar takes a URL; the information tree bar
  // rebuilds itself from "InfoTree.ini".
  virtual void SetHyperStatusUrl(const CString&) {}
  virtual void RebuildInfoTreeBar() {}
  // The status window's index panels, then the whole index summary.
  virtual BOOL HasStatusWindow() { return FALSE; }
  virtual void DrawIndexPanel(const CodeInfo&, const BYTE* /*values*/, int /*size*/) {}
  virtual void TakeIndexSummary(CommNotice*) {}

  // The broker service's message window, which takes copies of its answers.
  virtual HWND GetServiceMessageWindow() { return nullptr; }
  // The information pop-up window, created on first use; null when there is none.
  virtual HWND GetInfoPromptWindow() { return nullptr; }
  // Opens an information item of a list in the information browser.
  virtual void ShowInfoBrowserDialog(const CString& /*link*/, const InfoItem&) {}
  // Opens the report information page and shows the stocks of the report information table.
  virtual void ShowReportInfoPage(const CMapStringToString&) {}
  // The floating commentary window: created once (null when it cannot be), then handed each
  // answer; 1 when it takes it.
  virtual HWND CreateFloatWindow() { return nullptr; }
  virtual int PassFloatWindowAnswer(HWND window, CommNotice* notice);

  // The data-initialisation queue takes the record and its own copy of the bytes it points at.
  virtual void EnqueueInitPacket(const CommNotice&) {}
  // Sector index data after the system sectors were unpacked.
  virtual void ReloadSectorIndex() {}
  // A stock whose base values changed, then how many units the update carried.
  virtual void RefreshStock(CStockInfo*) {}
  virtual void OnStockValuesApplied(int /*units*/) {}
};
