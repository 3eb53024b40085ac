# cmake -DARCHIVE=<static archive> -DNM=<nm> -DOUT=<list> [-DSHARED=<shared library>] -P ArchiveExports.cmake
# Writes <list>.extern, a linker script that asks for every global symbol the archive defines
# (so that a program takes all of the archive's objects, not only those it calls itself), and
# <list>.exports, the dynamic list that exports them from the program.
# With SHARED, the shared library of the same code that the program's libraries load: the
# script fails, writing nothing, when the archive is older than it, i.e. lacks a symbol of the
# shared library's newest version of its interface (those libraries may then need it).
execute_process(COMMAND ${NM} -g --defined-only --format=posix ${ARCHIVE}
                OUTPUT_VARIABLE defined RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${ARCHIVE}")
endif()
string(REPLACE "\n" ";" lines "${defined}")
set(names)
foreach(line IN LISTS lines)
  # "<name> <type> <value> <size>"; archive member headers end in ']:'.
  if(line MATCHES "^([^ ]+) [TWDBRVuiG] ")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

if(SHARED)
  execute_process(COMMAND ${NM} -D --defined-only --format=posix ${SHARED}
                  OUTPUT_VARIABLE exported RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${SHARED}")
  endif()
  # "<name>@@<node>_<major>.<minor>[.<step>] ...": the default version of each name.
  string(REGEX MATCHALL "[^\n@ ]+@@[A-Z]+_[0-9.]+ " versioned "${exported}")
  set(newest)  # per version family (GLIBCXX, CXXABI): the newest node
  foreach(entry IN LISTS versioned)
    string(REGEX MATCH "@@([A-Z]+)_([0-9.]+) $" node "${entry}")
    set(family ${CMAKE_MATCH_1})
    if(NOT DEFINED newest_${family} OR CMAKE_MATCH_2 VERSION_GREATER newest_${family})
      set(newest_${family} ${CMAKE_MATCH_2})
      list(APPEND newest ${family})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES newest)
  foreach(entry IN LISTS versioned)
    string(REGEX MATCH "^([^@]+)@@([A-Z]+)_([0-9.]+) $" node "${entry}")
    if(CMAKE_MATCH_3 VERSION_EQUAL newest_${CMAKE_MATCH_2})
      list(FIND names ${CMAKE_MATCH_1} found)
      if(found EQUAL -1)
        message(FATAL_ERROR "${ARCHIVE} lacks ${CMAKE_MATCH_1} (${CMAKE_MATCH_2}_${newest_${CMAKE_MATCH_2}} of ${SHARED})")
      endif()
    endif()
  endforeach()
endif()

set(extern "/* every symbol of ${ARCHIVE} */\n")
set(exports "{\n")
foreach(name IN LISTS names)
  string(APPEND extern "EXTERN(${name})\n")
  string(APPEND exports "  \"${name}\";\n")
endforeach()
string(APPEND exports "};\n")
foreach(kind extern exports)
  file(WRITE ${OUT}.${kind}.new "${${kind}}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.${kind}.new ${OUT}.${kind})
  file(REMOVE ${OUT}.${kind}.new)
endforeach()
