/*
 * Passes the terminal's binding call on to the HTML editor pane.
 */
#include "join/HtmlEditorServices.h"

#include "info/editor/HtmlEditorPane.h"

void BindHtmlEditorServices() { BindHtmlEditorPane(); }
