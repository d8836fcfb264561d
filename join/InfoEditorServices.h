#pragma once
// The HTML editor's windows joined to the terminal: the bars' HTML information window and the
// information maintenance dialog (from the publishing dialog's "审核界面").
void BindInfoEditor();
