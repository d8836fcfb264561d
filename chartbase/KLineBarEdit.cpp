/*
 * Shares one window handle by reference, so callers can read and set it.
 */
#include "chartbase/KLineBarEdit.h"

HWND& KLineDataEditorWindow() {
  static HWND editor = nullptr;
  return editor;
}
