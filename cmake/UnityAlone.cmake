# Sources that compile alone in a unity build (QV_UNITY): each has a helper, constant or type in
# its anonymous namespace whose name a neighbour of its batch also defines. A new clash shows as
# "redefinition of '{anonymous}::...'" in a Unity/unity_N_cxx.cxx unit: give the helper a name of
# its own, or add the file here.
set(QV_UNITY_ALONE)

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
