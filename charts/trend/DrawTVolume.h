#pragma once
// The volume figure under the price figure: one bar per minute, in the falling colour when the
// minute's price fell against the minute before.
#include "charts/trend/TrendFigure.h"

class CDrawTVolume : public CTrendFigure {
 public:
  CDrawTVolume();
  // Series [0] volumes, series [1] (with exactly two series) the points for the colours.
  void SetData(const TrendFigureData& data);
  int ExchangeParams(void* params, int set) override;
  double GetMaximum() const { return m_dTop; }
  int GetCount() const { return m_nCount; }
  // Shares per hand: the labels and the legend show hands.
  void SetVolumeUnit(int unit) { m_nVolumeUnit = unit > 0 ? unit : 1; }

 protected:
  void DrawContent(CDC* dc) override;
  void DrawTitleLine(CDC* dc) override;
  void ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const override;

  int m_nCount = 0;
  int m_nVolumeUnit = 100;
  const int* m_pVolumes = nullptr;
  const MinutePoint* m_pPoints = nullptr;
};

// "成交量   ", or "跳动量   " for markets whose type word has the top four bits 0x8000.
LPCSTR VolumeLegendWord(WORD market);
// A volume as the scales show it: 万 and 亿 above ten thousand.
CString ScaledVolumeText(double value);
