#pragma once
// The settings sheet's page of real-time commentary: which categories of the information servers
// the floating commentary window shows, whether it shows at all, and the news-express pop-up.
#include "uikit/QvPropertySheet.h"
#include "uikit/TevListCtrlBase.h"

enum : UINT {
  IDD_REALTIME_INFO_SETTING = 10161,
  IDC_REALTIME_QUIET = 10319,       // 我不想被实时解盘打扰
  IDC_REALTIME_CATEGORIES = 1002,
  IDC_NEWS_EXPRESS_ALLOWED = 10430, // 允许弹出新闻快递
};

class CDlgRealTimeInfoSetting : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CDlgRealTimeInfoSetting)
 public:
  explicit CDlgRealTimeInfoSetting(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CTevListCtrlBase m_categories;
  CButton m_newsExpress;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnQuietClicked();
};

// The login answer types of the classes whose categories the page lists, in list order.
extern const int kCommentaryClasses[6];
// The hidden categories of "UserData"/"实时解盘" (ids compared after trimming blanks): FALSE when the
// id is among them. The master switch "RealtimeInfoOpen" is not looked at.
BOOL IsCommentaryCategoryShown(int categoryId);
// The terminal's news-express switch, told at once when the page saves (null: none).
using NewsExpressSwitch = void (*)(int value);
void SetNewsExpressSwitch(NewsExpressSwitch apply);
// The page's template, registered once.
void RegisterRealTimeInfoSettingTemplate();
