/*
 * Assembles the ordered pointer list that the formula library receives, and finds compiled
 * formulas by name. Elements are known by position, so the order of the Add calls must not change.
 * The first build creates the name maps and the image list and stores them in the settings; the
 * lookups then search those maps.
 */
#include "chartbase/FormulaEnvironment.h"

#include "chartbase/SharedImages.h"

#include <cstdarg>
#include <cstring>

#include "chartbase/CommonIndicators.h"
#include "chartbase/PublicData.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "mfc/ImageList.h"
#include "mfc/WinApp.h"

void* GetCommonIndicatorCommand() {
  // The library calls the element as the command function; a data pointer carries it.
  auto command = &UpdateGlobalFormulaMap;
  void* address = nullptr;
  // The bytes of the function pointer are copied as they are, which works only if both pointer
  // kinds have the same size.
  static_assert(sizeof(command) == sizeof(address));
  memcpy(&address, &command, sizeof(address));
  return address;
}

int BuildFormulaEnvironment(CPublicData* settings, ...) {
  CPtrArray extras;
  va_list args;
  va_start(args, settings);
  // Reads until a null of pointer type; without one at the end it would run past the arguments.
  for (void* extra = va_arg(args, void*); extra != nullptr; extra = va_arg(args, void*)) extras.Add(extra);
  va_end(args);
  return BuildFormulaEnvironmentV(settings, extras.GetData(), (int)extras.GetSize());
}

int BuildFormulaEnvironmentV(CPublicData* settings, void* const* extras, int count) {
  if (settings == nullptr) return 0;
  CPtrArray& environment = settings->m_formulaEnvironment;
  // A filled list means the work is done; later calls, and their extras, are ignored.
  if (environment.GetSize() > 0) return (int)environment.GetSize();
  for (CFormulaNameMap*& map : settings->m_nameMaps) {
    map = new CFormulaNameMap;
    environment.Add(map);
  }
  environment.Add(GetCommonIndicatorCommand());
  environment.Add(settings->m_dataSource);
  // The colours go in by address, so later changes to them are visible, while the data source
  // above is the pointer held at this moment.
  environment.Add(&settings->m_indicatorLineColors);
  RegisterSharedImages();
  settings->m_imageList = new CImageList;
  if (!settings->m_imageList->Create(IDB_SHARED_IMAGES, 16, 0, RGB(0, 128, 128))) {
    delete settings->m_imageList;
    // The null is still added below, so that the extras keep their positions when the images
    // cannot be loaded.
    settings->m_imageList = nullptr;
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    ::MessageBox(main ? AfxHwndOf(main) : nullptr, "图片装入不成功,和图片相关的显示将无法进行!",
                 app ? app->m_pszAppName : "", MB_OK);
  }
  environment.Add(settings->m_imageList);
  for (int i = 0; i < count && extras[i] != nullptr; i++) environment.Add(extras[i]);
  return (int)environment.GetSize();
}

namespace {

CExpression* CompiledFormula(LPCSTR nameArg, int kind) {
  if (nameArg == nullptr) return nullptr;
  CString name = nameArg;
  // Lets callers write the name in any case.
  name.MakeUpper();
  // The charts' map first; then the formula library's own, which holds the store when the library
  // started before the charts' maps were made (as the program starts).
  CValue* value = nullptr;
  if (CFormulaNameMap* formulas = GetPublicData()->GetNameMap(0)) value = LookupFormulaName(formulas, name, kind);
  // Also reached when the charts' map exists but lacks the name.
  if (value == nullptr && GetGlobalFormulaMap() != nullptr) value = LookupFormulaName(GetGlobalFormulaMap(), name, kind);
  return value ? value->GetCompiledExpression() : nullptr;
}

}  // namespace

CExpression* FindFormula(LPCSTR name, int kind) { return CompiledFormula(name, kind); }

void* FindFormulaObject(LPCSTR name, int kind) {
  CExpression* formula = CompiledFormula(name, kind);
  return formula ? formula->GetVariableMap() : nullptr;
}
