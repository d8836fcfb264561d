#pragma once
// What the page frame's comm endpoint asks of the frame that owns it and of the windows of other
// parts of the terminal: the page's answer hand-out, the local store, the main frame's bars and
// status window, the information windows, the broker service's message window, the floating
// commentary window, the data-initialisation queue and the page's views. The page frame
// implements these; the defaults stand for a terminal without that window.
#include "companions/RecvSend/CommNotice.h"
#include "mfc/Afx.h"

struct CodeInfo;
struct InfoItem;
class CStockInfo;

struct CommProgressState;

class CQvFrameServices {
public:
  virtual ~CQvFrameServices() = default;

  // The page's own hand-out of a complete answer (its views, bars and tool windows), after the
  // endpoint took what concerns the connection itself.
  virtual void DispatchAnswer(CommNotice*) {}
  virtual void StoreAnswerLocally(CommNotice*) {}
  virtual BOOL IsLocalDiskSender(int) { return FALSE; }
  // Notices of the information site take the page's road too (else they are dropped).
  virtual BOOL TakesInfoNotices() { return FALSE; }
  // The connection indicator's new value (-1 broken, 0-1 progress).
  virtual void OnConnectIndicator(float) {}
  virtual void ShowPrompt(const CString&) {}
  // The data tip at a screen point.
  virtual void ShowDataTip(int, int, const CString&, const CString&) {}
  // After each notice: the frame's progress window follows the endpoint's state (created, moved,
  // closed).
  virtual void UpdateProgressWindow(const CommProgressState&) {}
  virtual void ShowTextMessage(const CString&) {}
  virtual void OnSectorFileSaved(const CString&) {}
  virtual HWND GetServiceWindow() { return nullptr; }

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
