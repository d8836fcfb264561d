#pragma once
// The types of the K-line page, declared for headers that only name them.

class CDrawTechKLine;
class CTechAnalysisObj;
