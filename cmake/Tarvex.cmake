# Helpers shared by every folder of the build.

# Adds every folder matching the given globs (relative to the source root) that has a CMakeLists.txt.
function(tarvex_add_subdirs)
  foreach(pattern ${ARGN})
    file(GLOB candidates LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${pattern})
    list(SORT candidates)
    foreach(dir ${candidates})
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
        get_property(added GLOBAL PROPERTY TARVEX_ADDED_DIRS)
        if(NOT "${dir}" IN_LIST added)
          set_property(GLOBAL APPEND PROPERTY TARVEX_ADDED_DIRS ${dir})
          add_subdirectory(${CMAKE_SOURCE_DIR}/${dir})
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Libraries are shared by default (TARVEX_SHARED_LIBS=OFF gives static ones); the benchmarks
# and build tools link them, while the worker and the test executables link their objects
# (tarvex_link_objects).
option(TARVEX_SHARED_LIBS "Build the project's libraries as shared libraries" ON)
if(TARVEX_SHARED_LIBS)
  set(TARVEX_LIBRARY_TYPE SHARED)
else()
  set(TARVEX_LIBRARY_TYPE STATIC)
endif()

# Precompiled headers: the standard library headers that nearly every source parses are
# compiled once (and GoogleTest once more for the tests), and every target reuses that one
# header. Only headers that declare nothing outside namespace std (and testing) belong here,
# so that the precompiled header never changes what a name means in a source.
option(TARVEX_PCH "Precompile the heavy outside headers once for all targets" ON)
set(TARVEX_PCH_HEADERS
  <algorithm> <cstdint> <cstring> <filesystem> <fstream> <functional> <iostream> <map>
  <memory> <regex> <set> <sstream> <string> <unordered_map> <utility> <vector>)
# tarvex_pch_donor(<name> [HEADERS <extra...>] [LIBS <targets...>]): the target that compiles
# a precompiled header (as position-independent code), made once on first use.
function(tarvex_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  if(NOT TARVEX_PCH OR TARGET ${name})
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.cpp "// donor of a shared precompiled header\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
  if(ARG_OPTIONS)
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  endif()
  target_precompile_headers(${name} PRIVATE ${TARVEX_PCH_HEADERS} ${ARG_HEADERS})
endfunction()
function(tarvex_pch target donor)
  if(TARVEX_PCH)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

# Unity builds: the sources of each library and test executable are compiled in batches,
# one translation unit per batch, so that the project and outside headers a batch shares are
# parsed once instead of once per source. File-local names (anonymous namespaces, statics,
# macros) must therefore be unique within a library or test executable; a source that cannot
# join a batch is marked with the source property SKIP_UNITY_BUILD_INCLUSION.
option(TARVEX_UNITY "Compile each target's sources in batches (unity build)" ON)
# Batches of 16: the headers a batch shares are parsed once for twice as many sources as with
# 8, which a clean build on two cores feels most (the compiler needs up to about 0.65 GB for
# the largest library batch).
set(TARVEX_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch (0: the whole target in one)")
# Test sources compile without optimisation, so that most of a batch's time is parsing the
# headers its sources share and emitting the templates they all instantiate (GoogleTest's, the
# standard library's): a batch twice as large does that once for twice as many sources, about a
# tenth less compile time for the test executables (and up to about 1.3 GB for the compiler of
# the largest batch).
set(TARVEX_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch of a test executable (0: the whole target in one)")
# tarvex_unity(<target> [BATCH <size>]): BATCH defaults to TARVEX_UNITY_BATCH_SIZE.
function(tarvex_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT DEFINED ARG_BATCH)
    set(ARG_BATCH ${TARVEX_UNITY_BATCH_SIZE})
  endif()
  if(TARVEX_UNITY)
    # TARVEX_UNITY_ID names a namespace of its own in each source of a batch: a source that
    # wraps its file-local helpers in `namespace { namespace TARVEX_UNITY_ID {` keeps them apart
    # from those of the other sources of its batch (without batches it is just a name).
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH}
                                               UNITY_BUILD_UNIQUE_ID TARVEX_UNITY_ID)
    # GCC takes the sources a batch includes for headers and then warns about every class
    # whose base lives in an anonymous namespace (test fixtures); in a source of its own that
    # is no fault, so the warning is off for batched targets.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Qt's meta-object compiler runs only for targets whose sources declare Qt objects; for all
# others it would add a scan and an empty compile per target.
function(tarvex_automoc target)
  get_target_property(srcs ${target} SOURCES)
  foreach(src ${srcs})
    if(src MATCHES "\\.(h|hpp|cpp)$" AND EXISTS ${src})
      file(STRINGS ${src} qobject REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
      if(qobject)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# tarvex_library(NAME <target> [DEPS <targets...>] [SOURCES <extra...>] [TOPICS <subfolders...>])
# A library of every .cpp/.h in the calling folder and in its topic subfolders; the folder and
# each topic subfolder are its public include path, so a header is included by its bare name.
function(tarvex_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SOURCES;TOPICS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(topic IN LISTS ARG_TOPICS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${topic})
  endforeach()
  set(srcs)
  foreach(dir IN LISTS dirs)
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(${ARG_NAME} ${TARVEX_LIBRARY_TYPE} ${srcs} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY TARVEX_LIBRARIES ${ARG_NAME})
  target_include_directories(${ARG_NAME} PUBLIC ${dirs})
  tarvex_pch_donor(tarvex_pch_lib)
  tarvex_pch(${ARG_NAME} tarvex_pch_lib)
  tarvex_unity(${ARG_NAME})
  if(ARG_DEPS)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  endif()
  tarvex_automoc(${ARG_NAME})
endfunction()

# tarvex_test(NAME <target> LABEL <label> [NO_UNITY] [DEPS <targets...>])
# A GoogleTest executable of every .cpp in the calling folder, registered with CTest under the label.
# DEPS names every library the tests use, the project's and outside ones: the project libraries
# are linked as objects (see below), so they must not be added later with target_link_libraries.
# NO_UNITY compiles each source on its own (for folders whose sources share file-local names).
set(TARVEX_TEST_OPTIMIZE "-O0" CACHE STRING
    "Compile options of the test sources (the optimisation level of test code)")
function(tarvex_test)
  cmake_parse_arguments(ARG "NO_UNITY" "NAME;LABEL;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The per-process temporary folder is compiled once and linked into every test executable.
  if(NOT TARGET tarvex_test_tempdir)
    add_library(tarvex_test_tempdir OBJECT ${CMAKE_SOURCE_DIR}/tests/TestTempDir.cpp)
  endif()
  add_executable(${ARG_NAME} ${srcs} $<TARGET_OBJECTS:tarvex_test_tempdir>)
  # Test code is compiled with less optimisation than the product (TARVEX_TEST_OPTIMIZE): the
  # time of a test run goes into the libraries and the worker, which keep their own flags,
  # while optimising the many test sources is most of the build's time.
  target_compile_options(${ARG_NAME} PRIVATE ${TARVEX_TEST_OPTIMIZE})
  tarvex_pch_donor(tarvex_pch_test HEADERS <gtest/gtest.h> LIBS GTest::gtest OPTIONS ${TARVEX_TEST_OPTIMIZE})
  tarvex_pch(${ARG_NAME} tarvex_pch_test)
  if(NOT ARG_NO_UNITY)
    tarvex_unity(${ARG_NAME} BATCH ${TARVEX_TEST_UNITY_BATCH_SIZE})
  endif()
  # Tests compile as position-independent code like the libraries (Qt asks its users for
  # -fPIC anyway), so that one precompiled header fits every test source.
  set_target_properties(${ARG_NAME} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${ARG_NAME} PRIVATE -fPIC)
  # The executables themselves are linked at a fixed address (position-independent code links
  # there as well): CTest starts one process per test case, and a position-independent
  # executable of this size has tens of thousands of relocations that the loader applies, and
  # pages it copies for them, at every start.
  target_link_options(${ARG_NAME} PRIVATE -no-pie)
  # The test executables hold the objects of the project libraries they use, as the worker
  # does (tarvex_link_objects): CTest starts one process per test case, thousands in all, and
  # each start would otherwise spend most of its time loading and relocating some forty
  # project shared libraries. Outside libraries are linked as usual.
  set(project_deps)
  set(outside_deps)
  get_property(project_libs GLOBAL PROPERTY TARVEX_LIBRARIES)
  foreach(dep IN LISTS ARG_DEPS)
    set(own OFF)
    if("${dep}" IN_LIST project_libs)
      set(own ON)
    elseif(TARGET ${dep})
      get_target_property(dep_imported ${dep} IMPORTED)
      get_target_property(dep_type ${dep} TYPE)
      if(NOT dep_imported AND dep_type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
        set(own ON)
      endif()
    endif()
    if(own)
      list(APPEND project_deps ${dep})
    else()
      list(APPEND outside_deps ${dep})
    endif()
  endforeach()
  if(project_deps)
    tarvex_link_objects(${ARG_NAME} ${project_deps})
    # The project libraries' include paths, definitions and options, which linking them would
    # have given, in the same order.
    add_library(${ARG_NAME}_uses INTERFACE)
    foreach(dep IN LISTS project_deps)
      foreach(kind INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
        set_property(TARGET ${ARG_NAME}_uses APPEND PROPERTY INTERFACE_${kind}
                     $<TARGET_PROPERTY:${dep},INTERFACE_${kind}>)
      endforeach()
    endforeach()
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_NAME}_uses)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${outside_deps} GTest::gtest GTest::gmock GTest::gtest_main)
  tarvex_automoc(${ARG_NAME})
  target_compile_definitions(${ARG_NAME} PRIVATE
    TARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TARVEX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  # Tests read the assembled resources (profiles, metrics, CMaps, ICC profiles) from the build
  # folder: building a test program builds them too.
  if(TARGET resources)
    add_dependencies(${ARG_NAME} resources)
  endif()
  # The worker finds its script engine module in its own folder; a test program finds the
  # same module through a link in its folder.
  if(TARGET tarvexscript)
    add_dependencies(${ARG_NAME} tarvexscript)
    add_custom_command(TARGET ${ARG_NAME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:tarvexscript>
              $<TARGET_FILE_DIR:${ARG_NAME}>/$<TARGET_FILE_NAME:tarvexscript>)
  endif()
  # TIMEOUT (seconds, for each test case): a test whose fault would be a hang fails instead.
  set(timeout_property)
  if(ARG_TIMEOUT)
    set(timeout_property TIMEOUT ${ARG_TIMEOUT})
  endif()
  # NO_PRETTY_VALUES: a value-parameterised case is named by its own name (or index) only; the
  # printed parameter would put the bytes of the case record, addresses included, into the
  # test name, so that names changed from build to build.
  gtest_discover_tests(${ARG_NAME}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "QX_PROG_ZELKOR_V161=${CMAKE_BINARY_DIR};TARVEX_BINARY_DIR=${CMAKE_BINARY_DIR}"
               ${timeout_property})
endfunction()

# tarvex_link_objects(<executable> <targets...> [EXCLUDE <targets...>]): links the executable with the object files of
# the given libraries and of every project library they use, and with the outside libraries
# those use, instead of with the project's shared libraries. The libraries are compiled once
# for both; an executable linked this way starts without the dynamic loader finding, mapping
# and relocating some forty project libraries (tens of milliseconds per process start). The
# objects go in dependency order (a library's after those of the libraries it uses), so that
# static constructors run in the same order as with shared libraries.
function(_tarvex_object_walk target)
  get_property(done GLOBAL PROPERTY _TARVEX_WALK_DONE)
  if("${target}" IN_LIST done)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _TARVEX_WALK_DONE ${target})
  get_property(project_libs GLOBAL PROPERTY TARVEX_LIBRARIES)
  get_target_property(deps ${target} LINK_LIBRARIES)
  if(deps)
    foreach(dep IN LISTS deps)
      if("${dep}" IN_LIST project_libs)
        _tarvex_object_walk(${dep})
      else()
        set_property(GLOBAL APPEND PROPERTY _TARVEX_WALK_OUTSIDE ${dep})
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY _TARVEX_WALK_ORDER ${target})
endfunction()
function(tarvex_link_objects exe)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  # EXCLUDE: libraries left out with what only they use (code the executable loads as a module).
  set_property(GLOBAL PROPERTY _TARVEX_WALK_DONE ${ARG_EXCLUDE})
  set_property(GLOBAL PROPERTY _TARVEX_WALK_ORDER)
  set_property(GLOBAL PROPERTY _TARVEX_WALK_OUTSIDE)
  foreach(root ${ARG_UNPARSED_ARGUMENTS})
    _tarvex_object_walk(${root})
  endforeach()
  get_property(order GLOBAL PROPERTY _TARVEX_WALK_ORDER)
  get_property(outside GLOBAL PROPERTY _TARVEX_WALK_OUTSIDE)
  list(REMOVE_DUPLICATES outside)
  foreach(lib IN LISTS order)
    target_sources(${exe} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_dependencies(${exe} ${order})
  target_link_libraries(${exe} PRIVATE ${outside})
endfunction()
