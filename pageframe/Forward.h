#pragma once
// The types of the page frame, declared for headers that only name them.

class CQvChildFrame;
class CPageViewLink;
class CProgressWindowLink;
class CSplitViewLink;

struct KeyboardWizardEntry;
