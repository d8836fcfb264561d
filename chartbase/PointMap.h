#pragma once
// Logical points to a DC's device pixels, each as the DC itself maps a point alone, for strokes
// handed over in pixels while the DC's mapping is set aside (a chart's thousands of stroke ends
// were mapped one by one by the DC at every paint).
#include <cstddef>

#include "win32/Windows.h"

class CPointMap {
 public:
  virtual void Map(POINT* points, size_t count) const = 0;

 protected:
  ~CPointMap() = default;
};
