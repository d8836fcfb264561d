// The report side of the page view: the table windows it creates, reuses, shows and destroys, and
// the hand-over of report targets to the page that shows them.
#include "foundation/RunLog.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/ViewCutPage.h"

namespace {

// The page view of a template page, opened when it is not.
CViewCutPage* PageViewOfTemplate(int templateId, int create) {
  // Yields null when no frame link comes back or when the page's view is not a CViewCutPage, so
  // callers must test the result.
  CPageFrameLink* link = GetPageFrameLink(OpenTemplatePageFrame(templateId, create, 0, nullptr));
  return link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
}

// Gives the table its owner view before its target, then lays it out while still hidden and shows
// it last. A window without a CPageTable skips the owner and target steps.
void ShowTable(CWnd* table, CViewCutPage* view, StockItemInfo* target) {
  if (table->GetStyle() & WS_DISABLED) table->EnableWindow(TRUE);
  if (CPageTable* page = GetPageTable(table)) {
    page->SetOwnerView(view);
    page->SetTarget(target, TRUE);
  }
  // Sent directly, so the size handler runs before the next line even though the window's size has
  // not changed; the message carries a width and height of 0.
  table->SendMessage(WM_SIZE, 0, 0);
  table->Invalidate();
  table->ShowWindow(SW_SHOW);
}

}  // namespace

CString CViewCutPage::GetTableState() {
  if (IsTablePage()) {
    CString text;
    m_pTableWnd->GetWindowText(text);
    return text;
  }
  return GetItem()->GetName();
}

// Returns 1 once the slot's table is shown and 0 on failure; when the work is handed to another
// page, the result is that page's OpenReportItem result.
int CViewCutPage::EnsureTableWindow(int slot, LPCSTR className, int templateId, INT_PTR argument) {
  if (slot < 0 || slot >= TABLE_SLOTS) return 0;
  CViewCutPage* view = this;
  if (!TestStyle(HOSTSTYLE_SPLIT_PART) && !TestStyle(HOSTSTYLE_SPLIT_PAGE)) {
    CPageFrameLink* own = GetPageFrameLink(GetPageFrame());
    const PageSetting* page = own ? own->GetPageSetting() : nullptr;
    // Pages of a tab or split page keep their reports; others hand them to the template's page.
    if (!page || page->m_nPageId != 26043) {
      // An already open page is looked for first, and one is created only when that finds none.
      CFrameWnd* frame = OpenTemplatePageFrame(templateId, 0, 0, nullptr);
      if (!frame) frame = OpenTemplatePageFrame(templateId, 1, 0, nullptr);
      if (frame) {
        CPageFrameLink* link = GetPageFrameLink(frame);
        CViewCutPage* other = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
        if (!other) return 0;
        // A page that is in the background and is not a CViewReport takes this view's item through
        // OpenReportItem. Otherwise the table is built in the slots of the page found, not in
        // those of this view.
        if (!IsKindOfClassName(other, "CViewReport") && frame != GetActivePageFrameWnd() && other != this)
          return other->OpenReportItem(GetItem(), templateId, 1);
        view = other;
      }
    }
  }
  // A reference into the chosen view's array, so the assignments below fill or clear the slot
  // itself.
  CWnd*& table = view->m_pTables[slot];
  if (table) {
    if (::IsWindow(table->m_hWnd)) {
      view->m_pTableWnd = table;
      ShowTable(table, view, view->GetItem());
      return 1;
    }
    // The window is gone but its C++ object is still held, so the object is deleted before a new
    // table takes the slot.
    delete table;
    table = nullptr;
  }
  CRuntimeClass* tableClass = className ? CRuntimeClass::FromName(className) : nullptr;
  // Covers both a null class name and a name that no registered runtime class has.
  if (!tableClass) tableClass = CRuntimeClass::FromName("CTableBaseWnd");
  CObject* object = tableClass ? tableClass->CreateObject() : nullptr;
  table = DYNAMIC_DOWNCAST(CWnd, object);
  // The cast gives null for an object that is not a CWnd; it is deleted here because nothing else
  // holds it.
  if (!table) delete object;
  CPageTable* page = GetPageTable(table);
  // If this fails, the object stays in the slot without a window; the next call finds that,
  // deletes it and starts again.
  if (page && page->CreateTable(view->GetItem(), CRect(0, 0, 0, 0), view, 101)) {
    view->m_pTableWnd = table;
    ShowTable(table, view, view->GetItem());
    // The table was created with an empty rectangle, so a layout pass has to follow.
    view->RecalcLayout(CRect(0, 0, 0, 0), -1);
    return 1;
  }
  CString text;
  text.Format("创建TabBaseWnd失败！ -%s-", (LPCSTR)view->GetTableState());
  WriteRunLog(FormatErrorReport("Corvanex", ".\\ViewCutPageReport", 301, text));
  (void)argument;
  return 0;
}

// Picks the receiving view first: a report or detail view can serve itself, and other cases go to
// the template's page. A null target gives 0, but the page may already have been opened by then.
int CViewCutPage::OpenReportItem(StockItemInfo* target, int templateId, int refresh) {
  if (templateId == 0) templateId = 26201;
  CViewCutPage* view = nullptr;
  const BOOL standalone = !TestStyle(HOSTSTYLE_SPLIT_PART) && !TestStyle(HOSTSTYLE_SPLIT_PAGE);
  if (templateId == 26201 && IsKindOfClassName(this, "CViewReport")) {
    // Inside a split the report view stays where it is; a standalone one goes to the template's
    // page and falls back to itself if that has no view.
    view = standalone ? PageViewOfTemplate(26201, 1) : this;
    if (!view) view = this;
  } else if (templateId == 26023 && standalone && IsKindOfClassName(this, "CViewDetail")) {
    view = this;
  } else {
    view = PageViewOfTemplate(templateId, 1);
  }
  if (!view || !target) return 0;
  // The target can be a view's own item, as when EnsureTableWindow passes GetItem(), so
  // ChangeStock works on a copy.
  StockItemInfo item = *target;
  view->ChangeStock(&item, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (refresh) view->Redraw();
  return 1;
}

int CViewCutPage::ShowInfoItem(const StockItemInfo* item) {
  if (!item) return 0;
  CViewCutPage* view = this;
  const BOOL standalone = !TestStyle(HOSTSTYLE_SPLIT_PART) && !TestStyle(HOSTSTYLE_SPLIT_PAGE);
  // This view takes the item itself only if it is a standalone CViewInfo without the 0x20000
  // style; otherwise the template's page is tried, with this view as the fallback.
  if (TestStyle(0x20000) || !standalone || !IsKindOfClassName(this, "CViewInfo")) {
    CFrameWnd* frame = OpenTemplatePageFrame(28491, 0, 0, nullptr);
    if (!frame) frame = OpenTemplatePageFrame(28491, 1, 0, nullptr);
    if (frame && frame != ::GetActivePageFrameWnd()) {
      CPageFrameLink* link = GetPageFrameLink(frame);
      if (auto* other = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr) view = other;
    }
  }
  view->SetItem(item);
  return 1;
}

int CViewCutPage::AdoptPageTarget(CViewCutPage* other, StockItemInfo* buffer) {
  if (!other || !buffer) return 0;
  const StockItemInfo* source = other->GetItem();
  if (CWnd* table = other->GetTableWnd())
    if (CPageTable* page = GetPageTable(table))
      if (StockItemInfo* owner = page->GetOwnerRecord()) source = owner;
  *buffer = *source;
  other->DiscardPendingState();
  ChangeStock(buffer, 1, 1, 0, 0);
  return GetTableWnd() ? 1 : 0;
}

int CViewCutPage::OpenMultiPage() {
  if (CViewCutPage* view = PageViewOfTemplate(29856, 1)) view->GetPageRootView();
  return 0;
}

void CViewCutPage::DestroyTableWindows() {
  for (CWnd*& table : m_pTables) {
    if (!table) continue;
    // The window is destroyed while the object is still complete; left to the CWnd destructor, the
    // derived class's destroy handlers would no longer run.
    if (::IsWindow(table->m_hWnd)) table->DestroyWindow();
    delete table;
    table = nullptr;
  }
  // This pointer refers to one of the slots just deleted, so it must be cleared with them.
  m_pTableWnd = nullptr;
}

void CViewCutPage::OpenSortReport(int code) {
  CPageTable* page = GetPageTable(m_pTables[TABLE_SORT]);
  StockItemInfo* record = page ? page->GetOwnerRecord() : nullptr;
  if (!record) return;
  StockItemInfo target = *record;
  target.category = 272;
  // Sets bit 0x100 on top of the code: code 5 gives 0x105. The table's own record is left
  // unchanged, because target is a copy.
  target.flags = (DWORD)(code | 0x100);
  SetItem(&target);
  ChangeStock(&target, 1, 1, 0, 0);
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  Redraw();
}
