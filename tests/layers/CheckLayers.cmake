# Reads every #include "..." (and <...>) of the engine, the game and the program and fails
# when one runs from a lower layer up to a higher one, naming the file, the line
# and the include. The layers are ranked in the order given (lowest first):
#   cmake -DROOT=<source tree> "-DLAYERS=math;ecs;...;audio" -P CheckLayers.cmake
# engine/<layer>/ is that layer, game/ sits above every engine layer and app/
# above the game. Includes within one layer are free. Since every include
# between layers must point strictly down, includes between layers can form no
# cycle; an upward include that closes one is reported as such, with the path
# back, so the reader sees which of the two edges is the one to cut.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROOT OR NOT DEFINED LAYERS)
  message(FATAL_ERROR "CheckLayers.cmake needs -DROOT=<source tree> and -DLAYERS=<layers, lowest first>")
endif()

set(ranked ${LAYERS} game app)
list(LENGTH ranked layer_count)

# The layer of a path relative to ROOT: engine/<layer>/..., game/..., app/...;
# "" for a path outside them (system and library headers, tests).
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^engine/([^/]+)/")
    set(layer "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^(game|app)/")
    set(layer "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" LIST_DIRECTORIES false
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.hpp" "${ROOT}/engine/*.cpp" "${ROOT}/engine/*.inl"
  "${ROOT}/game/*.h" "${ROOT}/game/*.hpp" "${ROOT}/game/*.cpp" "${ROOT}/game/*.inl"
  "${ROOT}/app/*.h" "${ROOT}/app/*.hpp" "${ROOT}/app/*.cpp" "${ROOT}/app/*.inl")
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "no source file under ${ROOT}/engine, game or app: is ROOT the source tree?")
endif()

set(errors "")
set(upward "")      # "from>to" for each upward edge, to look for the way back
set(edges "")       # every edge between two layers, "from>to"
foreach(src IN LISTS sources)
  layer_of("${src}" from)
  list(FIND ranked "${from}" from_rank)
  if(from_rank EQUAL -1)
    string(APPEND errors "${src}: its folder engine/${from} is in no layer (add it to the layer list, in its place)\n")
    continue()
  endif()
  get_filename_component(dir "${src}" DIRECTORY)
  file(STRINGS "${ROOT}/${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  file(STRINGS "${ROOT}/${src}" all_lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" inc "${line}")
    # A name found beside the file belongs to the file's own folder.
    if(EXISTS "${ROOT}/${dir}/${inc}")
      get_filename_component(beside "${ROOT}/${dir}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH target "${ROOT}" "${beside}")
    else()
      set(target "${inc}")
    endif()
    layer_of("${target}" to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    list(FIND ranked "${to}" to_rank)
    list(FIND all_lines "${line}" line_index)
    math(EXPR line_number "${line_index} + 1")
    if(to_rank EQUAL -1)
      string(APPEND errors "${src}:${line_number}: includes \"${inc}\" of engine/${to}, which is in no layer\n")
    elseif(to_rank GREATER from_rank)
      string(APPEND errors "${src}:${line_number}: includes \"${inc}\": ${from} is below ${to}, so it may not include it\n")
      list(APPEND upward "${from}>${to}")
    endif()
    list(APPEND edges "${from}>${to}")
  endforeach()
endforeach()

# For each upward edge a -> b, a path b -> ... -> a along the edges found means
# the layers form a cycle; name it.
list(REMOVE_DUPLICATES upward)
list(REMOVE_DUPLICATES edges)
foreach(edge IN LISTS upward)
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 a)
  list(GET ends 1 b)
  # Breadth-first from b, keeping each layer's predecessor.
  set(queue "${b}")
  set(seen "${b}")
  set(pred_${b} "")
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue node)
    foreach(e IN LISTS edges)
      if(e MATCHES "^${node}>(.+)$")
        set(next "${CMAKE_MATCH_1}")
        list(FIND seen "${next}" known)
        if(known EQUAL -1)
          list(APPEND seen "${next}")
          list(APPEND queue "${next}")
          set(pred_${next} "${node}")
          if(next STREQUAL a)
            set(found TRUE)
            break()
          endif()
        endif()
      endif()
    endforeach()
  endwhile()
  if(found)
    set(path "${a}")
    set(node "${a}")
    while(NOT node STREQUAL b)
      set(node "${pred_${node}}")
      set(path "${node} -> ${path}")
    endwhile()
    string(APPEND errors "layers form a cycle: ${a} -> ${path}\n")
  endif()
endforeach()

if(errors)
  message("${errors}")
  message(FATAL_ERROR "the includes break the layer order (lowest first): ${ranked}")
endif()
list(LENGTH sources file_count)
message(STATUS "layers hold: ${file_count} files, every include between layers points down (${ranked})")
