// Archived objects and collections (page files, saved states): whatever object graph the bytes
// describe is read, then every object of it freed once.
#include <cstdint>
#include <set>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mfc/Archive.h"
#include "mfc/Collections.h"
#include "mfc/File.h"

namespace {

// The objects reachable through the plain collections, each once.
void Collect(CObject* root, std::set<CObject*>& seen) {
  std::vector<CObject*> work{root};
  while (!work.empty()) {
    CObject* ob = work.back();
    work.pop_back();
    if (ob == nullptr || !seen.insert(ob).second) continue;
    if (auto* a = DYNAMIC_DOWNCAST(CObArray, ob))
      for (INT_PTR i = 0; i < a->GetSize(); ++i) work.push_back(a->GetAt(i));
    else if (auto* l = DYNAMIC_DOWNCAST(CObList, ob))
      for (POSITION p = l->GetHeadPosition(); p;) work.push_back(l->GetNext(p));
    else if (auto* m = DYNAMIC_DOWNCAST(CMapStringToOb, ob))
      for (POSITION p = m->GetStartPosition(); p;) {
        CString key;
        CObject* value = nullptr;
        m->GetNextAssoc(p, key, value);
        work.push_back(value);
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  std::vector<CObject*> read;
  {
    CArchive ar(&file, CArchive::load);
    CStringArray texts;
    CMapStringToString pairs;
    try {
      for (int i = 0; i < 3; ++i) {
        CObject* ob = nullptr;
        ar >> ob;
        read.push_back(ob);
      }
      texts.Serialize(ar);
      pairs.Serialize(ar);
    } catch (CException* e) {
      e->Delete();
    }
  }
  std::set<CObject*> all;
  for (CObject* ob : read) Collect(ob, all);
  for (CObject* ob : all) delete ob;
  return 0;
}
