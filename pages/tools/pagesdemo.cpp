// A page cut into boxes, each box showing a pane, in a window for a person to look at:
//   pagesdemo [seconds] [cut|menu|info|web|titles|list|float]   (QV_DISPLAY=sdl shows it on the X
//   display; 0 runs until closed). "menu" shows the main-menu page, "info" an information text, "web"
//   the web pane, "titles" the title strip of a stock's information, "list" an information list,
//   "float" a split view's floating title bar.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "mfc/Afx.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PaneDrawing.h"
#include "pages/QvSplitterWnd.h"
#include "pages/SuperTitle.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewInfo.h"
#include "pages/TitleStrip.h"
#include "pages/ViewMenuPage.h"
#include "display/Desktop.h"

namespace {

// A pane that paints its box: a dark field, a frame, a title and a price-like curve.
class CDemoPane : public CCutBase, public CPaneDrawing {
 public:
  CDemoPane(LPCSTR title, COLORREF line) : m_title(title), m_line(line) {}
  void DrawPane(CDC* dc, const RECT& clip) override {
    CRect area;
    GetAreaRect(&area);
    dc->FillSolidRect(&area, RGB(0, 0, 0));
    CPen frame(PS_SOLID, 1, RGB(160, 0, 0));
    CPen* old = dc->SelectObject(&frame);
    dc->MoveTo(area.left, area.top);
    dc->LineTo(area.right - 1, area.top);
    dc->LineTo(area.right - 1, area.bottom - 1);
    dc->LineTo(area.left, area.bottom - 1);
    dc->LineTo(area.left, area.top);
    CPen curve(PS_SOLID, 2, m_line);
    dc->SelectObject(&curve);
    const int steps = 40;
    for (int i = 0; i <= steps; i++) {
      const int x = area.left + 10 + (area.Width() - 20) * i / steps;
      const int y = area.top + area.Height() / 2 + (int)((area.Height() / 4) * ((i * 37 % 17) - 8) / 8.0);
      if (i == 0)
        dc->MoveTo(x, y);
      else
        dc->LineTo(x, y);
    }
    dc->SelectObject(old);
    dc->SetTextColor(RGB(255, 255, 0));
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(area.left + 8, area.top + 6, m_title);
  }

 private:
  CString m_title;
  COLORREF m_line;
};

class CDemoView : public CViewCutPage {
  DECLARE_DYNCREATE(CDemoView)
 public:
  void ShowPane(CDemoPane* pane) {
    AddPane(pane);
    m_pCurrentPane = pane;
    RecalcLayout(CRect(0, 0, 0, 0), -1);
  }
};
IMPLEMENT_DYNCREATE(CDemoView, CViewCutPage)

class CDemoApp : public CWinApp {
 public:
  // A page of one view of the class, filling the frame.
  template <class View>
  View* SinglePage(CFrameWnd*& frame, LPCSTR caption) {
    frame = new CFrameWnd;
    frame->Create(nullptr, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 980, 660));
    m_pMainWnd = frame;
    CCreateContext context;
    View* view = new View;
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST, &context);
    frame->SetActiveView(view);
    frame->RecalcLayout();
    view->OnInitialUpdate();
    return view;
  }
  BOOL Finish(CFrameWnd* frame) {
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    if (m_seconds > 0) SetTimer(frame->m_hWnd, 1, m_seconds * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    return TRUE;
  }
  BOOL InitInstance() override {
    if (m_page == "menu") {
      CFrameWnd* frame = nullptr;
      CViewMenuPage* menu = SinglePage<CViewMenuPage>(frame, "页面演示 - 主菜单");
      menu->KeyToObjects(VK_DOWN, 1, 0);
      menu->Invalidate();
      return Finish(frame);
    }
    if (m_page == "titles" || m_page == "list") {
      CFrameWnd* frame = nullptr;
      CViewInfo* info = SinglePage<CViewInfo>(frame, "页面演示 - 资料浏览");
      static const char* titles[] = {"最新提示", "公司概况", "财务分析", "股东研究", "股本结构", "资本运作",
                                     "业内点评", "行业分析", "公司大事", "港澳特色", "经营分析", "主力追踪",
                                     "分红扩股", "高层治理", "龙虎榜单", "关联个股"};
      static std::vector<InfoItem> items;
      for (int i = 0; i < (int)std::size(titles); i++) {
        InfoItem item{};
        item.nDate = 20250601 + i;
        item.nKey2 = 93000 + i * 100;
        std::strncpy(item.szTitle, titles[i], sizeof item.szTitle - 1);
        items.push_back(item);
      }
      if (m_page == "list") {
        CPtrArray list;
        for (InfoItem& item : items) list.Add(&item);
        InfoListDocument document;
        document.name = "%s分时资讯路径";
        document.current = &items[3];
        document.titleItems = &list;
        document.title = "浦发银行-资讯信息";
        info->ShowInfoDocument(document);
        return Finish(frame);
      }
      // A title-list answer of the current serial, as the server sends it.
      std::string answer(420, '\0');
      const WORD type = 0x502;
      std::memcpy(&answer[0], &type, 2);
      answer[2] = NextRequestSerial(0);
      std::strncpy(&answer[32], "%sF10资讯路径", 127);
      const int size = (int)(items.size() * sizeof(InfoItem));
      std::memcpy(&answer[416], &size, 4);
      for (const InfoItem& item : items) answer.append(reinterpret_cast<const char*>(&item), sizeof item);
      CommNotice notice{};
      notice.nEvent = 32;
      notice.nStage = 4;
      notice.pData = reinterpret_cast<BYTE*>(answer.data());
      notice.nReceived = (int)answer.size();
      info->OnInfoDataMessage(80, &notice);
      info->GetTitleStrip()->SetCurSel(1, FALSE);
      if (CWnd* text = info->GetTextWindow())
        text->SetWindowText("浦发银行(600000) 公司概况\r\n\r\n注册地址：上海市中山东一路12号\r\n主营业务：吸收公众存款；"
                            "发放短期、中期和长期贷款；办理结算；办理票据贴现。");
      return Finish(frame);
    }
    if (m_page == "float") {
      GetPublicData()->AddSwitches(kFloatingTitleSwitch, 0);
      CFrameWnd* frame = nullptr;
      CDemoView* view = SinglePage<CDemoView>(frame, "页面演示 - 浮动标题");
      // The demo's frame stands for the active page frame.
      static CFrameWnd* active = frame;
      GetPageLayerServices().activeFrame = [] { return active; };
      view->ShowPane(new CDemoPane("日线 K线图", RGB(255, 80, 80)));
      auto* bar = new CSuperTitle(view, IDD_SUPERTITLE, TITLE_FLOATING);
      bar->ShowExclusive(TITLE_TOOLS_KLINE);
      CRect zone;
      view->GetWindowRect(&zone);
      bar->PositionOver(&zone, view);
      bar->CWnd::ShowWindow(SW_SHOWNA);
      // The mouse rests on the bar, which keeps it shown.
      return Finish(frame);
    }
    if (m_page == "info" || m_page == "web") {
      CFrameWnd* frame = nullptr;
      CViewInfo* info = SinglePage<CViewInfo>(frame, "页面演示 - 资料浏览");
      if (m_page == "info")
        info->ShowInfoPage("浦发银行(600000) 公司概况\r\n\r\n注册地址：上海市中山东一路12号\r\n主营业务：吸收公众存款；发放短期、"
                           "中期和长期贷款；办理结算；办理票据贴现。\r\n\r\n最新分红：10派5元(2025-06-17)",
                           -1, nullptr);
      else
        info->OpenInfoItem("http://www.example.com/f10/600000.htm", 1);
      return Finish(frame);
    }
    CFrameWnd* frame = nullptr;
    CDemoView* root = SinglePage<CDemoView>(frame, "页面演示 - 拆分页面");
    root->SplitEvenly(BOX_COLUMNS, RUNTIME_CLASS(CDemoView));
    auto* left = static_cast<CDemoView*>(root->GetFirstBox());
    auto* right = static_cast<CDemoView*>(root->GetSecondBox());
    left->SplitEvenly(BOX_ROWS, RUNTIME_CLASS(CDemoView));
    static_cast<CDemoView*>(left->GetFirstBox())->ShowPane(new CDemoPane("上证指数 分时走势", RGB(255, 255, 255)));
    static_cast<CDemoView*>(left->GetSecondBox())->ShowPane(new CDemoPane("成交量", RGB(255, 255, 0)));
    right->ShowPane(new CDemoPane("日线 K线图", RGB(255, 80, 80)));
    // A title bar above the day chart, in the band its view keeps free at the top.
    auto* title = new CSuperTitle(right, IDD_SUPERTITLE, TITLE_DOCKED_LEFT);
    title->SetTitle("日线 K线图 - 上证指数", nullptr);
    CRect rightClient;
    right->GetClientRect(&rightClient);
    title->MoveWindow(0, 0, rightClient.Width(), 20);
    right->SetStyle(0x100, 0);
    root->RecalcLayout(CRect(0, 0, 0, 0), -1);
    right->RecalcLayout(CRect(0, 0, 0, 0), -1);
    // The data box of the day chart, as the page shows it for the bar under the cursor.
    auto* box = new CCutPageBox(right, TRUE);
    box->Create(right, right);
    CStringArray values;
    // A fund: the twenty-row layout with its tenth value, the net value.
    const char* texts[] = {"12241030", "1.255", "1.268", "1.251", "+1.262", "18523", "2154.3万", "+0.92%", "1.21%", "1.2618"};
    for (const char* text : texts) values.Add(text);
    box->SetItems(&values, nullptr, BOX_ROWS_FUND, right, 0);
    return Finish(frame);
  }
  int m_seconds = 0;
  CString m_page = "cut";
};

}  // namespace

int main(int argc, char** argv) {
  platform::desktop::SetScreenSize(1000, 700);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "pagesdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  CDemoApp app;
  app.m_seconds = argc > 1 ? atoi(argv[1]) : 0;
  if (argc > 2) app.m_page = argv[2];
  if (!app.InitInstance()) return 1;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  platform::desktop::StopSdl();
  return 0;
}
