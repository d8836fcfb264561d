#pragma once
// The one application object of the test program, as the process has one.
#include "app/CorvanexApp.h"

inline CCorvanexApp& TheTestApp() {
  static CCorvanexApp app;
  return app;
}
