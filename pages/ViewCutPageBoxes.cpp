// The box tree of a page: cutting a box into two, collapsing one back, the frame's view list of
// the boxes in pre-order with their unit numbers, and the units linked to each other.
#include <cstring>

#include "chartbase/RequestBatch.h"
#include "market/Records.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/QvSplitterWnd.h"
#include "pageframe/PageCommands.h"
#include "pages/ViewCutPage.h"

namespace {

// Width in pixels that SplitWithSideColumn gives the second column; the first takes what is left.
constexpr int kSideColumn = 180;
// Host style of a box that does not take part in unit links.
constexpr int HOSTSTYLE_NO_UNIT = 2048;

BOOL IsLeaf(CViewCutPage* view) { return view->GetSplitMode() == BOX_PAGE; }

// Interface thread only.
CodeInfo g_lastLinkedCode = {};

}  // namespace

// Cuts an empty, unsplit box in two and returns 1. A box that already has a splitter, has content
// or is asked for BOX_PAGE is left as it was, with 0.
int CViewCutPage::SplitEvenly(int mode, CRuntimeClass* boxClass) {
  if (HasSplitter() || !IsEmptyBox() || mode == BOX_PAGE) return 0;
  m_nStyle &= ~0x40;
  // Kept so that a failed MakeBoxes can be undone: the mode goes back and DropSplitter clears
  // whatever was half made.
  const int old = GetSplitMode();
  if (!MakeBoxes(mode, boxClass)) {
    SetSplitMode(old);
    DropSplitter();
    return 0;
  }
  if (m_pFirstBox) HandOverToFirstBox(m_pFirstBox);
  if (m_pFirstBox) m_pFirstBox->RecalcLayout(CRect(0, 0, 0, 0), -1);
  if (m_pSecondBox) m_pSecondBox->RecalcLayout(CRect(0, 0, 0, 0), -1);
  // The new boxes enter the page's list and get their unit numbers only here, so this comes after
  // both exist.
  RebuildViewList(GetPageViews());
  return 1;
}

int CViewCutPage::SplitWithSideColumn(int mode) {
  if (HasSplitter()) return 0;
  if (!MakeBoxes(mode, RUNTIME_CLASS(CViewCutPage))) {
    DropSplitter();
    return 0;
  }
  StockItemInfo target = *GetItem();
  // The first box loads the stock at once, but only when this view has a category; the second is
  // merely given the target.
  if (m_pFirstBox && target.category) m_pFirstBox->ChangeStock(&target, 1, 1, 0, 0);
  if (m_pSecondBox) m_pSecondBox->SetItem(&target);
  CRect rect;
  GetPageRect(&rect);
  for (int row = 0; row < m_pSplitter->GetRowCount(); row++) m_pSplitter->SetRowInfo(row, rect.Height(), 0);
  if (m_pSplitter->GetColumnCount() == 2) {
    // A page 1000 wide gives 820 and 180. At 150 wide the difference is -30, so max holds the
    // first column at 0.
    m_pSplitter->SetColumnInfo(0, max(0, (int)rect.Width() - kSideColumn), 0);
    m_pSplitter->SetColumnInfo(1, kSideColumn, 0);
  }
  m_pSplitter->RecalcLayout();
  m_pSplitter->MoveWindow(&rect);
  if (m_pFirstBox) m_pFirstBox->Redraw();
  return 1;
}

// Destroying the splitter window also destroys the boxes that are still its child windows, so a
// box that is to survive must be moved out first. The box pointers are cleared because they would
// otherwise point at destroyed views.
void CViewCutPage::DropSplitter() {
  if (m_pSplitter) {
    if (::IsWindow(m_pSplitter->m_hWnd)) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
  }
  m_pFirstBox = m_pSecondBox = nullptr;
}

// Swaps the pointer only; moving the window into the splitter's pane is left to the caller, as
// CollapseInto does with ReplacePane. A null oldBox would match an empty slot, so pass a real box.
int CViewCutPage::ReplaceChildBox(CViewCutPage* oldBox, CViewCutPage* newBox) {
  if (oldBox == m_pFirstBox) {
    m_pFirstBox = newBox;
    return 1;
  }
  if (oldBox == m_pSecondBox) {
    m_pSecondBox = newBox;
    return 1;
  }
  return 0;
}

// Puts one box of this view in this view's own place, then destroys this view and the other box.
// The parent may be another box's splitter or the frame itself; with any other parent it returns 0
// before anything has changed.
int CViewCutPage::CollapseInto(CViewCutPage* kept) {
  if (!kept) return 0;
  CWnd* parent = GetParent();
  CQvSplitterWnd* parentSplitter = DYNAMIC_DOWNCAST(CQvSplitterWnd, parent);
  CFrameWnd* frame = parentSplitter ? nullptr : DYNAMIC_DOWNCAST(CFrameWnd, parent);
  if (parentSplitter) {
    if (CViewCutPage* holder = DYNAMIC_DOWNCAST(CViewCutPage, parentSplitter->GetParent()))
      holder->ReplaceChildBox(this, kept);
    if (!parentSplitter->ReplacePane(this, kept)) return 0;
  } else if (frame) {
    // The kept box takes this view's place in the frame and in the document.
    kept->SetParent(frame);
    // An MFC frame finds its main pane by child window id when it lays itself out, so the kept box
    // must carry this view's id.
    kept->SetDlgCtrlID(GetDlgCtrlID());
    if (CDocument* doc = GetDocument()) {
      doc->AddView(kept);
    }
  } else {
    return 0;
  }
  if (g_pHotView == this) g_pHotView = nullptr;
  CFrameWnd* pageFrame = kept->GetParentFrame();
  // The active view may be one of the views about to be destroyed, and the frame must not keep a
  // pointer to it. The view list is emptied before DropSplitter for the same reason.
  if (pageFrame) pageFrame->SetActiveView(nullptr, FALSE);
  CPtrArray* list = GetPageViews();
  if (list) list->RemoveAll();
  if (m_pFirstBox == kept) m_pFirstBox = nullptr;
  if (m_pSecondBox == kept) m_pSecondBox = nullptr;
  DropSplitter();
  SetSplitMode(BOX_PAGE);
  kept->RebuildViewList(list);
  if (parentSplitter) {
    parentSplitter->RecalcLayout();
    parentSplitter->Invalidate();
  } else if (frame) {
    frame->SetActiveView(kept, FALSE);
    frame->RecalcLayout();
    kept->Invalidate();
  }
  // Comes last: an MFC view normally deletes itself once its window is destroyed, so no member may
  // be used after this call.
  DestroyWindow();
  return 1;
}

// Walks up from this view, itself included, to the nearest window that is a CSplitViewLink. The
// page's own CQvSplitterWnd is passed through, so a nested box finds its container.
CViewCutPage* CViewCutPage::FindOuterContainer() {
  for (CWnd* window = this; window && ::IsWindow(window->m_hWnd); window = window->GetParent()) {
    if (dynamic_cast<CSplitViewLink*>(window)) return DYNAMIC_DOWNCAST(CViewCutPage, window);
    // A plain splitter (not the page's own) ends the walk.
    if (window->IsKindOf(RUNTIME_CLASS(CSplitterWnd)) && !window->IsKindOf(RUNTIME_CLASS(CQvSplitterWnd))) return nullptr;
  }
  return nullptr;
}

void CViewCutPage::SplitCurrentBoxRows(int) {
  if (CViewCutPage* container = FindOuterContainer()) container->SplitEvenly(BOX_ROWS, nullptr);
}

void CViewCutPage::SplitCurrentBoxColumns(int command) {
  CViewCutPage* container = FindOuterContainer();
  if (!container) return;
  // This command is handed to the container's own split handler, so the even split into columns
  // below does not run for it.
  if (command == 29987) {
    if (CSplitViewLink* split = dynamic_cast<CSplitViewLink*>(container)) split->OnSplitCommand(29987, 0, 0);
    return;
  }
  container->SplitEvenly(BOX_COLUMNS, nullptr);
}

// Say a page is split into A and B, and A into A1 and A2. Removing A1 collapses A into A2, which
// takes A's pane beside B. Removing B instead collapses the page view into A, which takes its
// place in the frame.
void CViewCutPage::RemoveCurrentBox() {
  // The box to remove is this one; the view holding its splitter keeps the other box.
  CQvSplitterWnd* splitter = DYNAMIC_DOWNCAST(CQvSplitterWnd, GetParent());
  CViewCutPage* holder = splitter ? DYNAMIC_DOWNCAST(CViewCutPage, splitter->GetParent()) : nullptr;
  if (!holder) return;
  CViewCutPage* kept = holder->GetFirstBox() == this ? holder->GetSecondBox() : holder->GetFirstBox();
  if (!kept || kept == this) return;
  // This box's window is destroyed along with the holder's splitter during the call, so nothing
  // here may touch the object afterwards.
  holder->CollapseInto(kept);
}

void CViewCutPage::RebuildViewList(CPtrArray* list) {
  if (!list) return;
  list->RemoveAll();
  CViewCutPage* root = GetPageRootView();
  if (!root) return;
  if (root != this && IsLeaf(root)) list->Add(root);
  // CollectBoxes raises the counter before using it, so the first box below the root becomes unit
  // 2. With A split into A1 and A2 beside B, the numbers are A 2, A1 3, A2 4 and B 5.
  int counter = 1;
  root->CollectBoxes(list, TRUE, &counter);
  if (IsLeaf(root))
    if (CViewCutPage* source = root->GetSourceView())
      if (CFrameWnd* frame = source->GetParentFrame()) frame->SetActiveView(source, TRUE);
}

// Visits each box before its own children, which gives the pre-order. With add set it appends and,
// given a counter, numbers the boxes; otherwise it takes them out of the list and leaves their
// numbers alone.
int CViewCutPage::CollectBoxes(CPtrArray* list, BOOL add, int* counter) {
  for (CViewCutPage* box : {m_pFirstBox, m_pSecondBox}) {
    if (!box) continue;
    if (add) {
      if (counter) box->SetUnitIndex(++*counter);
      list->Add(box);
    } else {
      for (INT_PTR i = 0; i < list->GetSize(); i++)
        if (list->GetAt(i) == box) list->RemoveAt(i);
    }
    box->CollectBoxes(list, add, counter);
  }
  return 1;
}

// Gives the whole page to one pane and size 0 to the other, which is what IsCollapsed later looks
// for. Hiding a box therefore shows its neighbour: in a 600 high page, showing the second row sets
// the rows to 0 and 600.
int CViewCutPage::ShowBox(CViewCutPage* child, BOOL show) {
  if (!HasSplitter()) return 0;
  CRect rect;
  GetPageRect(&rect);
  int row = 0, column = 0;
  m_pSplitter->IsChildPane(child, &row, &column);
  const BOOL first = row == 0 && column == 0;
  if (GetSplitMode() == BOX_ROWS) {
    const int full = rect.Height();
    const BOOL firstShown = first ? show : !show;
    m_pSplitter->SetRowInfo(0, firstShown ? full : 0, 0);
    m_pSplitter->SetRowInfo(1, firstShown ? 0 : full, 0);
  } else {
    const int full = rect.Width();
    const BOOL firstShown = first ? show : !show;
    m_pSplitter->SetColumnInfo(0, firstShown ? full : 0, 0);
    m_pSplitter->SetColumnInfo(1, firstShown ? 0 : full, 0);
  }
  m_pSplitter->RecalcLayout();
  return 1;
}

void CViewCutPage::MaximizeBox() {
  // One level is not enough for a nested box, as its holder may itself be squeezed. Each round
  // enlarges the box in its holder and then goes on with the holder, until no view holds the
  // splitter.
  for (CViewCutPage* box = this; box;) {
    CWnd* splitter = box->GetParent();
    CViewCutPage* holder = splitter ? DYNAMIC_DOWNCAST(CViewCutPage, splitter->GetParent()) : nullptr;
    if (!holder) break;
    holder->ShowBox(box, TRUE);
    box = holder;
  }
}

LRESULT CViewCutPage::OnResetBoxes(WPARAM, LPARAM) {
  if (g_pHotView == this) g_pHotView = nullptr;
  // Active view, hot view and list are cleared before DropSplitter destroys the boxes they may
  // point to. Unlike in CollapseInto, this view itself survives and becomes a single page again.
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(nullptr, FALSE);
  CPtrArray* list = GetPageViews();
  if (list) list->RemoveAll();
  DropSplitter();
  SetSplitMode(BOX_PAGE);
  RebuildViewList(list);
  return 0;
}

int CViewCutPage::IsCollapsed() {
  CQvSplitterWnd* splitter = DYNAMIC_DOWNCAST(CQvSplitterWnd, GetParent());
  if (!splitter) return 0;
  int row = 0, column = 0;
  if (splitter->IsChildPane(this, &row, &column)) {
    int width = 0, height = 0, minimum = 0;
    splitter->GetColumnInfo(column, width, minimum);
    splitter->GetRowInfo(row, height, minimum);
    if (width <= 0 || height <= 0) return 1;
  }
  CViewCutPage* holder = DYNAMIC_DOWNCAST(CViewCutPage, splitter->GetParent());
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  // A box with a size of its own is still collapsed when a box around it is, so the question goes
  // up to the holder. It stops at the page's main view and at a holder of kind 0.
  if (holder && (!link || link->GetCutPageView() != holder) && holder->GetPageKind() != 0) return holder->IsCollapsed();
  return 0;
}

int CViewCutPage::IsSettled() {
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  CView* main = m_pPeerView ? m_pPeerView : (link ? link->GetCutPageView() : nullptr);
  // The main view, a box that is itself split, a table page and a collapsed box count as settled
  // without a look at their stock.
  if (main == this || HasSplitter() || IsTablePage() || IsCollapsed()) return 1;
  if ((!IsTablePage() || !GetCurrentPane()) && GetPageKind() == 0) return 0;
  return HasStockPage() ? 0 : 1;
}

int CViewCutPage::AllViewsSettled() {
  CPtrArray* list = GetPageViews();
  if (!list) return 1;
  for (INT_PTR i = 0; i < list->GetSize(); i++) {
    CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, static_cast<CWnd*>(list->GetAt(i)));
    // Entries that are not CViewCutPage views, or have no window, are passed over and cannot hold
    // the answer at 0.
    if (view && ::IsWindow(view->m_hWnd) && !view->IsSettled()) return 0;
  }
  return 1;
}

// Fills the numbers of the units linked to this one and returns their count. The list stored in
// the page settings comes first; without a usable one, every unit of the page that takes part in
// links is used.
int CViewCutPage::CollectUnitNumbers(CStringArray& numbers) {
  numbers.RemoveAll();
  CString own;
  own.Format("%i", GetUnitIndex());
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  const PageSetting* page = link ? link->GetPageSetting() : nullptr;
  if (page && GetPageSettings()->ReadPageList(own, numbers, page) > 0) {
    // The list is written with a closing comma: an empty entry would read as unit 0.
    for (INT_PTR i = numbers.GetSize() - 1; i >= 0; i--)
      if (numbers[i].Trim().IsEmpty()) numbers.RemoveAt(i);
    if (numbers.GetSize() > 0) return (int)numbers.GetSize();
  }
  CPtrArray* list = GetPageViews();
  if (!list) return 0;
  for (INT_PTR i = 0; i < list->GetSize(); i++) {
    CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, static_cast<CWnd*>(list->GetAt(i)));
    // RebuildViewList numbers these boxes too, so the result can have gaps: if unit 3 of 2, 3 and
    // 4 has this style, the list is 2 and 4.
    if (!view || view->TestStyle(HOSTSTYLE_NO_UNIT)) continue;
    CString number;
    number.Format("%i", view->GetUnitIndex());
    numbers.Add(number);
  }
  return (int)numbers.GetSize();
}

CViewCutPage* CViewCutPage::FindUnitByNumber(int number) {
  CPtrArray* list = GetPageViews();
  if (!list) return nullptr;
  for (INT_PTR i = 0; i < list->GetSize(); i++) {
    CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, static_cast<CWnd*>(list->GetAt(i)));
    if (view && !view->TestStyle(HOSTSTYLE_NO_UNIT) && view->GetUnitIndex() == number) return view;
  }
  return nullptr;
}

// All zero until LinkUnitsToStock is first called with a stock; a call with a null value keeps the
// previous code.
CodeInfo CViewCutPage::GetLastLinkedCode() { return g_lastLinkedCode; }

int CViewCutPage::LinkUnitsToStock(int selector, const CStockInfo* value, int send) {
  if (!GetPageFrame()) return 0;
  CStockInfo stock;
  if (value) std::memcpy(static_cast<void*>(&stock), value, sizeof stock);
  else std::memset(static_cast<void*>(&stock), 0, sizeof stock);
  CStringArray numbers;
  CollectUnitNumbers(numbers);
  if (value) g_lastLinkedCode = stock.m_code;
  const int serial = NextRequestSerial(1);
  StockItemInfo target = *GetItem();
  target.category = GetPageKind();
  CPtrArray* list = GetStockList();
  CPtrArray* group = nullptr;
  if (list && list->GetSize()) {
    // Copies the pointers, not the stocks behind them, so deleting the group at the end leaves the
    // entries alone.
    group = new CPtrArray;
    group->Copy(*list);
  }
  CPtrArray packets;
  CShortArray lengths;
  // BuildRequests may add packets to the arrays itself and also returns one, which is added here.
  // Both arrays must grow together, since a packet and its length share an index; a packet without
  // length is freed at once.
  auto collect = [&](CViewCutPage* view) {
    SHORT length = 0;
    BYTE* packet = view->BuildRequests(nullptr, serial, &length, &packets, &lengths);
    if (packet && length > 0) {
      packets.Add(packet);
      lengths.Add(length);
    } else {
      delete[] packet;
    }
  };
  // Selector 13 sets the stock in the linked units and collects their requests, 34 also collects
  // this view's, and 41 collects both without setting any stock. Other selectors only get the unit
  // count back.
  if (selector == 13 || selector == 34 || selector == 41) {
    for (INT_PTR i = 0; i < numbers.GetSize(); i++) {
      CViewCutPage* unit = FindUnitView(numbers[i]);
      if (!unit) continue;
      if (selector != 41) unit->SetTargetStock(&stock, 0, (INT_PTR)&target, group);
      // This view and views whose source is this one are left out here; this view's own requests
      // are collected after the loop, so they are not built twice.
      if (unit != this && unit->GetSourceView() != this) collect(unit);
    }
    if (selector == 34 || selector == 41) collect(this);
  }
  if (send && packets.GetSize())
    SendRequestBatch(serial, &packets, &lengths, nullptr, BATCH_SEND_NOW | BATCH_PRIORITY_ONE | 1, this);
  // The batch took what it accepted; the rest is still ours.
  for (INT_PTR i = 0; i < packets.GetSize(); i++) delete[] static_cast<BYTE*>(packets[i]);
  delete group;
  OnCompanyInfo(0);
  return (int)numbers.GetSize();
}
