#pragma once
// The formula environment handed to the formula library ("Compile Data" with wParam 0): the three
// name maps, the common-indicator command, the default data source, the indicator line colours,
// the shared image list and the page frame's extra pointers. Formulas are found by name here.
#include "mfc/Afx.h"

class CPublicData;
class CExpression;

// Bitmap of the shared image list: 16-pixel images, mask colour 0x808000.
constexpr UINT IDB_SHARED_IMAGES = 28601;

// Builds the environment once (later calls change nothing); the extra pointers end with null.
// The number of elements.
int BuildFormulaEnvironment(CPublicData* settings, ...);
int BuildFormulaEnvironmentV(CPublicData* settings, void* const* extras, int count);
// Element 3: the address of UpdateGlobalFormulaMap.
void* GetCommonIndicatorCommand();
// The compiled formula of that name (any case) and kind, or null.
CExpression* FindFormula(LPCSTR name, int kind);
// Its variable map, or null.
void* FindFormulaObject(LPCSTR name, int kind);
