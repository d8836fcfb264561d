#pragma once
// An object's stored bytes through a memory archive, and loading them back.
#include <string>

#include "mfc/Afx.h"

template <class T>
std::string StoreToBytes(T& object) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
  }
  std::string bytes((size_t)file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// False when the archive refused the bytes.
template <class T>
bool LoadFromBytes(const std::string& bytes, T& object) {
  CMemFile file((BYTE*)bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  try {
    object.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}
