# The links between the layers, written down at configure time for tests/layers to check as it
# checks the includes: every library and program of engine/, game/ and app/, each direct link it
# makes to another of them, to SDL or to GL, one a line:
#   <folder> <target> -> <folder> <target>     a link to one of the project's own targets
#   <folder> <target> -> sdl <library>         a link to SDL
#   <folder> <target> -> gl <library>          a link to GL ES or EGL
# Folders are relative to the source tree. Links to other libraries (Bullet, JSON, CLI11) are
# left out: any layer may use those its design names.

# The folder of a target relative to DEFLECT_ROOT, or "" for one outside engine/, game/, app/.
function(deflect_target_folder target out)
  set(folder "")
  if(TARGET ${target})
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      get_target_property(dir ${target} SOURCE_DIR)
      file(RELATIVE_PATH rel "${DEFLECT_ROOT}" "${dir}")
      if(rel MATCHES "^(engine|game|app)(/|$)")
        set(folder "${rel}")
      endif()
    endif()
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(deflect_collect_targets dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    deflect_collect_targets(${sub} more)
    list(APPEND here ${more})
  endforeach()
  set(${out} ${here} PARENT_SCOPE)
endfunction()

# Writes the table of every link to `file`.
function(deflect_write_layer_links file)
  deflect_collect_targets(${DEFLECT_ROOT} targets)
  set(text "")
  foreach(t IN LISTS targets)
    deflect_target_folder(${t} from)
    get_target_property(type ${t} TYPE)
    if(from STREQUAL "" OR type STREQUAL "UTILITY")
      continue()
    endif()
    set(libs "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    # A static library's private links come back in its interface as $<LINK_ONLY:...>.
    list(TRANSFORM libs REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
    list(REMOVE_DUPLICATES libs)
    foreach(l IN LISTS libs)
      if(l MATCHES "^\\$<")
        continue()  # a generator expression: none of the project's links is written as one
      endif()
      deflect_target_folder(${l} to)
      if(NOT to STREQUAL "")
        string(APPEND text "${from} ${t} -> ${to} ${l}\n")
      elseif(l MATCHES "SDL2")
        string(APPEND text "${from} ${t} -> sdl ${l}\n")
      elseif(l MATCHES "GLES|EGL|OpenGL")
        string(APPEND text "${from} ${t} -> gl ${l}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
