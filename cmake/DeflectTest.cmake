# deflect_test: adds one test program and registers its tests with CTest.
#
#   deflect_test(NAME <target>
#     SOURCES <file>...          one per line, so that parallel additions merge cleanly
#     LIBS <target>...           what the tests link (gtest's main is added, see OWN_MAIN)
#     [ASSETS]                   the project's assets folder, as DEFLECT_TEST_ASSETS
#     [DATA <folder>]            this program's own test data (relative to the calling folder),
#                                as DEFLECT_TEST_DATA
#     [PROGRAM]                  the deflect program, built first, its path as DEFLECT_BINARY
#     [DRAWS_GL]                 draws through SDL's offscreen driver (Mesa's software EGL, no
#                                display needed); in a sanitizer build leaks go unchecked, since
#                                Mesa keeps allocations the sanitizer cannot read
#     [OWN_MAIN]                 the sources bring their own main(), gtest's is not linked
#     [DEFINITIONS <NAME=value>...]  any other compile definitions the tests need
#   )
#
# Every program sees tests/support, the fixtures that several programs share, on its include
# path; a fixture used by one program only stays in that program's folder.
include(GoogleTest)

set(DEFLECT_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/support)
cmake_path(NORMAL_PATH DEFLECT_TEST_SUPPORT_DIR)

function(deflect_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "ASSETS;PROGRAM;DRAWS_GL;OWN_MAIN" "NAME;DATA"
                        "SOURCES;LIBS;DEFINITIONS")
  if(NOT arg_NAME)
    message(FATAL_ERROR "deflect_test in ${CMAKE_CURRENT_LIST_FILE}: NAME is missing")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "deflect_test(${arg_NAME}) in ${CMAKE_CURRENT_LIST_FILE}: SOURCES is empty")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "deflect_test(${arg_NAME}) in ${CMAKE_CURRENT_LIST_FILE}: unknown arguments: "
                        "${arg_UNPARSED_ARGUMENTS}")
  endif()

  set(sources ${arg_SOURCES})
  if(arg_DRAWS_GL)
    list(APPEND sources ${DEFLECT_TEST_SUPPORT_DIR}/NoLeakCheck.cpp)
  endif()
  add_executable(${arg_NAME} ${sources})
  target_include_directories(${arg_NAME} PRIVATE ${DEFLECT_TEST_SUPPORT_DIR})
  if(arg_OWN_MAIN)
    target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS} GTest::gtest)
  else()
    target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS} GTest::gtest_main)
  endif()

  set(definitions ${arg_DEFINITIONS})
  if(arg_ASSETS)
    list(APPEND definitions DEFLECT_TEST_ASSETS="${DEFLECT_ASSETS_DIR}")
  endif()
  if(DEFINED arg_DATA)
    cmake_path(ABSOLUTE_PATH arg_DATA BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE data)
    string(REGEX REPLACE "/$" "" data "${data}")
    if(NOT IS_DIRECTORY ${data})
      message(FATAL_ERROR "deflect_test(${arg_NAME}) in ${CMAKE_CURRENT_LIST_FILE}: "
                          "DATA folder ${data} does not exist")
    endif()
    list(APPEND definitions DEFLECT_TEST_DATA="${data}")
  endif()
  if(arg_PROGRAM)
    add_dependencies(${arg_NAME} deflect)
    list(APPEND definitions DEFLECT_BINARY="$<TARGET_FILE:deflect>")
  endif()
  target_compile_definitions(${arg_NAME} PRIVATE ${definitions})

  if(arg_DRAWS_GL)
    gtest_discover_tests(${arg_NAME} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
  else()
    gtest_discover_tests(${arg_NAME})
  endif()
endfunction()
