#pragma once
// "修改服务器数据": one bar (day, five-minute or minute by the download kind) of a stock typed in
// and sent to the data server through the download dialog that opened the editor.
#include "localdata/Records.h"
#include "market/StockList.h"
#include "uikit/TevBaseDialog.h"

class CDataDownload;

enum : UINT {
  IDD_UPDATE_PANHOU = 30862,
  IDC_PANHOU_CODE = 10036,
  IDC_PANHOU_DATE = 10132,
  IDC_PANHOU_OPEN = 1158,
  IDC_PANHOU_HIGH = 1159,
  IDC_PANHOU_LOW = 1160,
  IDC_PANHOU_CLOSE = 1161,
  IDC_PANHOU_VOLUME = 1162,
  IDC_PANHOU_AMOUNT = 1163,
  IDC_PANHOU_SEND = 1017,
  IDC_PANHOU_CLEAR = 1016,
};

// The texts of the edits as one bar of a stock whose prices count in `priceUnit`; FALSE (and the
// control at fault in *badControl) when the date is no calendar day or a value is no number.
BOOL ParseEditedBar(const CString texts[7], int priceUnit, KLineRecord& bar, UINT* badControl);

class CUpdatePanHouData : public CTevBaseDialog {
 public:
  // Over the download dialog unless another parent is given.
  CUpdatePanHouData(CDataDownload* download, int kind, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The stock the keyboard wizard chose.
  void SetStock(const CStockInfo* stock);
  void OnClear();
  // Builds the bar and hands it to the download dialog; FALSE when nothing was sent.
  BOOL OnSend();

  int GetKind() const { return m_nKind; }
  const CStockInfo& GetStock() const { return m_stock; }

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnWizardStock(WPARAM wParam, LPARAM lParam);

  CDataDownload* m_pDownload;
  int m_nKind;
  CStockInfo m_stock;
};
