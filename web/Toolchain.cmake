# What the browser build needs before the engine's layers are added: em++'s
# flags, and the system's header-only libraries and Bullet presented the way
# the layers already look for them (find_package and pkg-config), so that no
# layer's CMake file needs a branch of its own. Included by the top-level
# CMakeLists.txt when the compiler is emscripten's.

# Scene and save files are read with exceptions for their mistakes; the
# browser's own exception handling is much faster than emulating it in JS.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Built for size: against -O3 the wasm is a quarter smaller (478 KB against 594 KB with brotli),
# which a phone's link turns into about 0.6 s less before the first frame. The game's own work a
# frame takes about 1.5 times as long (4-7 ms against 2.5-4 ms in Chromium, web/test/measure.mjs),
# well inside a frame, whose rate drawing sets. Bullet alone at -O3 gains nothing: its part is small.
# The link needs the level too, or emscripten leaves wasm-opt out.
set(DEFLECT_WEB_OPT -Os CACHE STRING "The browser build's optimisation level, for compiling and linking")
add_compile_options(${DEFLECT_WEB_OPT})
add_link_options(${DEFLECT_WEB_OPT})
# Standard headers that emscripten's C++ library lacks, built on what it has.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

# The system's own folder cannot be put on em++'s include path (its C library
# would shadow emscripten's), so each header-only library gets a link of its own
# in a folder that holds nothing else.
set(DEFLECT_SYSTEM_INCLUDE /usr/include CACHE PATH "Where the system's nlohmann, stb and CLI11 headers are")
set(deflect_web_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${deflect_web_headers})
foreach(dir IN ITEMS nlohmann stb CLI)
  if(NOT EXISTS ${DEFLECT_SYSTEM_INCLUDE}/${dir})
    message(FATAL_ERROR "The browser build needs the system's ${dir} headers in ${DEFLECT_SYSTEM_INCLUDE}/${dir}; "
                        "install nlohmann-json3-dev, libstb-dev and libcli11-dev (./run setup does)")
  endif()
  if(NOT EXISTS ${deflect_web_headers}/${dir})
    file(CREATE_LINK ${DEFLECT_SYSTEM_INCLUDE}/${dir} ${deflect_web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

# find_package(nlohmann_json) and find_package(CLI11) find these small package
# files, which name the folder above.
foreach(pkg IN ITEMS nlohmann_json CLI11)
  set(dir ${CMAKE_BINARY_DIR}/packages/${pkg})
  file(WRITE ${dir}/${pkg}Config.cmake
       "if(NOT TARGET ${pkg}::${pkg})\n"
       "  add_library(${pkg}::${pkg} INTERFACE IMPORTED GLOBAL)\n"
       "  set_target_properties(${pkg}::${pkg} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${deflect_web_headers}\")\n"
       "endif()\n")
  set(${pkg}_DIR ${dir} CACHE PATH "" FORCE)
endforeach()

# pkg-config finds Bullet's headers in the fetched source tree (web/CMakeLists.txt
# builds its library) and GL ES with nothing to add: emscripten brings WebGL2.
set(DEFLECT_BULLET_DIR "" CACHE PATH "Bullet 3.24's source tree, fetched by ./run web")
if(NOT EXISTS "${DEFLECT_BULLET_DIR}/src/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "DEFLECT_BULLET_DIR='${DEFLECT_BULLET_DIR}' holds no Bullet source tree; "
                      "./run web fetches Debian's and names it")
endif()
set(deflect_pc ${CMAKE_BINARY_DIR}/pkgconfig)
file(WRITE ${deflect_pc}/bullet.pc
     "Name: bullet\nDescription: Bullet built by em++\nVersion: 3.24\nLibs:\nCflags: -I${DEFLECT_BULLET_DIR}/src\n")
file(WRITE ${deflect_pc}/glesv2.pc "Name: glesv2\nDescription: WebGL2 through emscripten\nVersion: 3.0\nLibs:\nCflags:\n")
set(ENV{PKG_CONFIG_LIBDIR} ${deflect_pc})
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# pkg-config's answers are cached; a Bullet tree fetched anew elsewhere must be seen.
unset(__pkg_config_checked_BULLET CACHE)
