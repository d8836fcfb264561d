#pragma once
// What the page views ask of an intraday trend page beyond its chart page: the day it shows. The
// trend charts implement it beside their page class; the several-days page finds it by a cross cast.
class CIntradayDayPane {
 public:
  virtual ~CIntradayDayPane() = default;
  // A past day, as an offset from the latest trading day (0 the latest, negative earlier).
  virtual void SetHistoryDay(int dayOffset) = 0;
};
