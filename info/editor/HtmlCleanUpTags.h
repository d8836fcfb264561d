#pragma once
// What the clean-up does with each tag, and the text rewrites it makes, apart from the document.
// Tags are written "<NAME>" in capitals, as the document gives tag names.
#include "mfc/String.h"

extern const char kCleanRemovedTags[];    // deleted with their content, reported
extern const char kCleanInlineTags[];     // kept unless blank
extern const char kCleanStructureTags[];  // left in place
extern const char kCleanHeadingTags[];    // rewritten as a paragraph
extern const char kCleanStyleKeptTags[];  // the only ones that keep a Style attribute
extern const char* const kCleanScriptAttributes[6];  // removed from every element kept

extern const char kUnsupportedTagsText[];
extern const char kUnsupportedTagsCaption[];

// What happens to an element, decided by its tag. The first four are decided before the children
// are cleaned, the rest after.
enum CleanAction {
  kCleanNothing = 0,   // invalid element or no tag name
  kCleanRemove,        // deleted with its content, reported
  kCleanRemoveQuiet,   // STYLE: deleted with its content
  kCleanMeta,          // deleted when it refreshes the page
  kCleanHeaderCell,    // its row deleted, reported
  kCleanHeading,
  kCleanParagraph,
  kCleanTable,
  kCleanInline,        // deleted when blank
  kCleanStructure,
  kCleanUnwrap,        // tag taken away, content kept, reported
};

// tagText is "<" + tag name + ">".
CleanAction CleanActionOf(const CString& tagText);
bool CleanKeepsStyle(const CString& tagText);

// The FONT size a heading becomes: 6 for H1 down to 1 for H6, 2 for anything else.
int HeadingFontSize(const CString& tagText);
// The paragraph a heading is rewritten as, around its inner HTML.
CString HeadingParagraphHtml(const CString& tagText, const CString& innerHtml);

// A META element's outer HTML asks for a page refresh.
bool MetaRefreshes(const CString& outerHtml);

// Adds " <TAG>" to the removed-tags text once per tag; end tags ("</...") are not reported.
void ReportRemovedTag(CString& removed, const CString& tagText);

// The message that lists the removed tags.
CString UnsupportedTagsMessage(const CString& removed);

// A table's outer HTML with "border-collapse: collapse" put into the style of its opening tag.
// False when the opening tag has no attribute text to work on.
bool CollapseTableBorders(const CString& outerHtml, CString& result);

