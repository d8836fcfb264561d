/*
 * Allocates and frees the engine's blocks by kind, so that both ends of a block's life run in the
 * same module. The kind decides how the argument is read and which deallocator fits, so a block
 * must be freed with the kind it was made with, or its text or empty-text twin. Freeing a block
 * that was also added to an array leaves the array's pointer in place.
 */
#include "formula/HostMemory.h"

#include <cstdlib>
#include <new>

void* FormulaAlloc(INT_PTR arg, int kind) {
  switch (kind) {
    case FORMULA_MEM_RAW:
      return arg < 1 ? nullptr : std::calloc(1, (size_t)arg);
    case FORMULA_MEM_BLOCK256: {
      auto* array = reinterpret_cast<CPtrArray*>(arg);
      if (array == nullptr) return nullptr;
      void* block = std::calloc(1, 256);
      array->Add(block);
      return block;
    }
    case FORMULA_MEM_LISTREC: {
      auto* array = reinterpret_cast<CPtrArray*>(arg);
      if (array == nullptr) return nullptr;
      auto* record = new FormulaListRecord;
      array->Add(record);
      return record;
    }
    case FORMULA_MEM_VALUEEXT: {
      auto* ext = new FormulaValueExt;
      ext->CopyFrom(reinterpret_cast<const FormulaValueExt*>(arg));
      return ext;
    }
    case FORMULA_MEM_VALUES:
      // The upper bound keeps a pointer-sized count from being cut by the cast to int.
      return arg <= 0 || arg > 0x7FFFFFFF ? nullptr : NewCountedValues((int)arg);
    case FORMULA_MEM_EMPTYTEXT:
      return new CString;
    case FORMULA_MEM_TEXTCOPY: {
      auto* text = new CString;
      if (arg) text->Format("%s", reinterpret_cast<LPCSTR>(arg));
      return text;
    }
    default:
      return nullptr;
  }
}

void FormulaFree(void* block, int kind) {
  switch (kind) {
    case FORMULA_MEM_RAW:
    case FORMULA_MEM_BLOCK256:
      std::free(block);
      break;
    case FORMULA_MEM_LISTREC:
      delete static_cast<FormulaListRecord*>(block);
      break;
    case FORMULA_MEM_VALUEEXT:
      if (auto* ext = static_cast<FormulaValueExt*>(block)) {
        // The destructor only lowers the live count, so Release must run before the delete.
        ext->Release();
        delete ext;
      }
      break;
    case FORMULA_MEM_VALUES:
      DeleteCountedValues(static_cast<FormulaValue*>(block));
      break;
    case FORMULA_MEM_EMPTYTEXT:
    case FORMULA_MEM_TEXTCOPY:
      delete static_cast<CString*>(block);
      break;
    default:
      break;
  }
}
