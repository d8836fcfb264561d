# Sources that compile alone in a unity build (QV_UNITY): each has a helper, constant or type in
# its anonymous namespace whose name a neighbour of its batch also defines. A new clash shows as
# "redefinition of '{anonymous}::...'" in a Unity/unity_N_cxx.cxx unit: give the helper a name of
# its own, or add the file here.
set(QV_UNITY_ALONE
  chartbase/ChartPainterDraw.cpp
  chartbase/QvDrawObj.cpp
  chartbase/tests/FigureGroupTest.cpp
  chartbase/tests/QvBaseDragTest.cpp
  charts/kline/DrawTechKLine.cpp
  charts/rightpanels/DrawRHKBroker.cpp
  charts/rightpanels/DrawRHKTable.cpp
  charts/special/DrawGannHexagon.cpp
  charts/trend/CutMajorIndexTrend.cpp
  docking/UiBarRows.cpp
  docking/UiControlBarStateBars.cpp
  docking/UiDockBar.cpp
  docking/UiDockOuterBar.cpp
  docking/UiPopupMenuWnd.cpp
  docking/tests/UiControlBarTest.cpp
  docking/tests/UiPopupMenuWndTest.cpp
  docking/tests/UiRegKeyTest.cpp
  docking/tests/UiToolBarRowsTest.cpp
  docking/tests/UiToolControlBarTest.cpp
  formula/Operations.cpp
  formula/SectorFunctions.cpp
  formulastore/FormulaWindows.cpp
  formulastore/tests/IndicatorGoldenTest.cpp
  foundation/InfoPaths.cpp
  foundation/tests/FileRoutinesTest.cpp
  foundation/tests/PackedDateTest.cpp
  foundation/tests/ProgramIconTest.cpp
  grid/bench/FloodBench.cpp
  grid/bench/QuoteAnswerBench.cpp
  grid/ctrl/QvGridMouse.cpp
  grid/table/ColumnCatalogue.cpp
  join/TerminalJoin.cpp
  localdata/BlockConvert.cpp
  localdata/DadPackageReader.cpp
  localdata/IntradaySaver.cpp
  localdata/IntradayServing.cpp
  localdata/ReportServing.cpp
  localdata/tests/IntradaySaveTest.cpp
  market/RecvSendDll.cpp
  market/tests/FrameCommEventsTest.cpp
  pageframe/QvChildFrameCommands.cpp
  pageframe/QvChildFrameReports.cpp
  pageframe/QvChildFrameStates.cpp
  pageframe/tests/PageFrameRoutingTest.cpp
  pages/ViewMulti.cpp
  pages/tests/SuperTitleTest.cpp
  pages/tests/ToolWindowsTest.cpp
  pages/tests/ViewInputTest.cpp
  pages/tests/ViewRoadsTest.cpp
  platform/tests/EditClipboardTest.cpp
  platform/tests/MessageBoxTest.cpp
  platform/tests/ShellTest.cpp
  platform/tests/TabControlTest.cpp
  rightgrids/GridPhaseReport.cpp
  uikit/tests/TevBaseDialogTest.cpp)

# Source properties belong to the folder whose CMakeLists.txt made the target: the nearest above
# the file.
foreach(rel ${QV_UNITY_ALONE})
  set(src ${PROJECT_SOURCE_DIR}/${rel})
  get_filename_component(dir ${src} DIRECTORY)
  while(NOT EXISTS ${dir}/CMakeLists.txt AND NOT dir STREQUAL PROJECT_SOURCE_DIR)
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  set_source_files_properties(${src} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
