/*
 * Frees what a NamedListSet owns and joins item texts; the lists hold untyped pointers, so each
 * entry is released by the means its list calls for: typed delete, free or virtual destructor.
 */
#include "formula/SharedRecords.h"

#include <cstdlib>

void NamedListSet::Clear() {
  for (INT_PTR i = 0; i < arrays.GetSize(); ++i) delete static_cast<NamedIntArray*>(arrays[i]);
  arrays.RemoveAll();
  numbers.RemoveAll();
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) std::free(blocks[i]);
  blocks.RemoveAll();
  for (INT_PTR i = 0; i < items.GetSize(); ++i) delete static_cast<CObject*>(items[i]);
  items.RemoveAll();
}

CString JoinItemTexts(const ListTextItem* items, int count) {
  CString joined;
  for (int i = 0; items && i < count; ++i)
    if (items[i].object) joined += items[i].object->text;
  return joined;
}
