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

# tarvex_library(NAME <target> [DEPS <targets...>] [SOURCES <extra...>])
# A static library of every .cpp/.h in the calling folder; the folder is its public include path.
function(tarvex_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${ARG_NAME} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  endif()
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
endfunction()

# tarvex_test(NAME <target> LABEL <label> [DEPS <targets...>])
# A GoogleTest executable of every .cpp in the calling folder, registered with CTest under the label.
function(tarvex_test)
  cmake_parse_arguments(ARG "" "NAME;LABEL" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${ARG_NAME} ${srcs} ${CMAKE_SOURCE_DIR}/tests/TestTempDir.cpp)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${ARG_NAME} PRIVATE
    TARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TARVEX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "QX_PROG_ZELKOR_V161=${CMAKE_BINARY_DIR};TARVEX_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
