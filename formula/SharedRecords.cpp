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
