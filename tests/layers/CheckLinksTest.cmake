# Runs CheckLinks.cmake on a table of links that breaks the order in each way it knows, and
# expects one line for each fault and none for the links that are allowed (downward, the GL
# backend's GL, the platform's SDL and GL).
#   cmake -DCHECK=<CheckLinks.cmake> -DFIXTURE=<table> -P CheckLinksTest.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -DLINKS=${FIXTURE} "-DLAYERS=math;core;render;platform" -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
set(failures "")
if(rc EQUAL 0)
  string(APPEND failures "the check passed a table whose links break the order\n")
endif()

set(expected
  "deflect_core links deflect_render: core is below render"
  "deflect_math (math) links SDL (PkgConfig::SDL2): only the platform may"
  "deflect_render (render) links GL (PkgConfig::GLES)"
  "deflect_game links deflect_app: game is below app"
  "deflect_app (app) links SDL (SDL2::SDL2)"
  "deflect_extra (engine/extra): its folder is in no layer"
  "deflect_core (core) links deflect_extra of engine/extra")
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failures "missing from the report: ${line}\n")
  endif()
endforeach()

set(allowed "links deflect_math" "deflect_render_gles3" "deflect_platform " "deflect_platform_web"
            "deflect_app links deflect_platform")
foreach(text IN LISTS allowed)
  string(FIND "${report}" "${text}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "the report flags an allowed link (${text})\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}--- the check's report ---\n${report}")
endif()
message(STATUS "the check names every fault of the fixture table")
