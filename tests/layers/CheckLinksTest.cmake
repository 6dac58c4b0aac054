# Runs CheckLinks.cmake on a table of links that breaks the order in each way it knows, and
# expects one line for each fault and none for the links that are allowed (downward, the GL
# backend's GL, the platform's SDL and GL).
#   cmake -DCHECK=<CheckLinks.cmake> -DFIXTURE=<table> -P CheckLinksTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/JudgeReport.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DLINKS=${FIXTURE} "-DLAYERS=math;core;render;platform" -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
judge_report(RC "${rc}" REPORT "${out}${err}" FIXTURE table ITEM link
  EXPECTED
  "deflect_core links deflect_render: core is below render"
  "deflect_math (math) links SDL (PkgConfig::SDL2): only the platform may"
  "deflect_render (render) links GL (PkgConfig::GLES)"
  "deflect_game links deflect_app: game is below app"
  "deflect_app (app) links SDL (SDL2::SDL2)"
  "deflect_extra (engine/extra): its folder is in no layer"
  "deflect_core (core) links deflect_extra of engine/extra"
  ALLOWED "links deflect_math" "deflect_render_gles3" "deflect_platform " "deflect_platform_web"
          "deflect_app links deflect_platform")
