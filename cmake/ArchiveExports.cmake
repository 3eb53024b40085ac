# cmake -DARCHIVE=<static archive> -DNM=<nm> -DOUT=<list> -P ArchiveExports.cmake
# Writes <list>.extern, a linker script that asks for every global symbol the archive defines
# (so that a program takes all of the archive's objects, not only those it calls itself), and
# <list>.exports, the dynamic list that exports them from the program.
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
