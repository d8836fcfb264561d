#pragma once
// The HTML editor given to the publishing dialog of the web folder (its text area).
void BindHtmlEditorServices();
