#include "settings/FontZoomStep.h"

#include "chartbase/PublicData.h"
#include "settings/TemplateStore.h"

namespace font_zoom_detail {

// The built-in fonts at the zoom: the sizes as a font set keeps them (divided by the zoom of 1.0),
// multiplied by the factor and truncated, as reading a set does.
void ZoomBuiltInFonts(CPublicData* settings) {
  const float zoom = settings->GetFontZoom();
  CPtrArray& defaults = settings->GetDefaultFontItems();
  for (INT_PTR i = 0; i < defaults.GetSize(); ++i) {
    auto* copy = static_cast<CFontItem*>(defaults[i]);
    CFontItem* live = copy ? settings->GetFontItem(copy->id) : nullptr;
    LOGFONT font{};
    if (!live || !copy->font || !copy->font->GetSafeHandle() || !copy->font->GetLogFont(&font)) continue;
    font.lfHeight = (LONG)(font.lfHeight * zoom);
    font.lfWidth = (LONG)(font.lfWidth * zoom);
    auto* made = new CFont;
    if (!made->CreateFontIndirect(&font)) {
      delete made;
      continue;
    }
    delete live->font;
    live->font = made;
  }
}

}  // namespace font_zoom_detail

BOOL StepFontZoomOfFonts(int step) {
  CPublicData* settings = GetPublicData();
  if (!settings || !settings->StepFontZoom(step)) return FALSE;
  // Kept at once: a program that ends without its exit steps keeps the zoom all the same.
  settings->SaveFontZoom();
  const CString set = GetStyleTemplateName(TEMPLATE_FONTS);
  if (set.IsEmpty() || ApplyColorFontTemplate("", set, TEMPLATE_FONTS, nullptr) != 0)
    font_zoom_detail::ZoomBuiltInFonts(settings);
  return TRUE;
}

void ApplyStoredFontZoom() {
  CPublicData* settings = GetPublicData();
  if (!settings || settings->GetFontZoom() == 1.0f || !GetStyleTemplateName(TEMPLATE_FONTS).IsEmpty()) return;
  font_zoom_detail::ZoomBuiltInFonts(settings);
}
