/*
 * Fills an object array with heap-allocated key and text pairs, which DeleteObjectArray later
 * frees.
 */
#include "foundation/InfoTextEntry.h"

void AddInfoTextEntry(CObArray& entries, LPCSTR key, LPCSTR text) {
  entries.Add(new CInfoTextEntry(key ? key : "", text ? text : ""));
}

void DeleteObjectArray(CObArray& objects) {
  for (INT_PTR i = objects.GetSize() - 1; i >= 0; --i) delete objects[i];
  objects.RemoveAll();
}
