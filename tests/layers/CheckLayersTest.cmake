# Runs CheckLayers.cmake on the broken fixture tree and expects it to fail with
# one line for each fault the tree holds, and no line for the includes that are
# allowed (same layer, beside the file, system headers, downward).
#   cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<tree> -P CheckLayersTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/JudgeReport.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} "-DLAYERS=math;core;render" -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
judge_report(RC "${rc}" REPORT "${out}${err}" FIXTURE tree ITEM include
  EXPECTED
  "engine/math/Vec.h:3: includes \"engine/render/Draw.h\": math is below render"
  "engine/math/Up.h:2: includes \"../core/Local.h\": math is below core"
  "engine/core/Thing.cpp:4: includes \"engine/render/Draw.h\": core is below render"
  "game/Game.cpp:1: includes \"app/Main.h\": game is below app"
  "engine/core/Angle.h:2: includes \"engine/render/Draw.h\": core is below render"
  "engine/extra/Extra.h: its folder engine/extra is in no layer"
  "layers form a cycle: math -> render -> math"
  "layers form a cycle: game -> app -> game"
  "layers form a cycle: core -> render -> math -> core"
  ALLOWED "Thing.h" "Local.h:" "Game.h" "<vector>" "Thing.cpp:3" "game/Game.cpp:2")
