# cmake -DMODULE=<module> -DNM=<nm> -DOUT=<list> [-DEXTERN_PATTERN=<regex>] -P ModuleExports.cmake
# Writes the dynamic list of the symbols a program must export for a module that it loads and
# that uses the program's own code: every symbol the module leaves undefined, and the data
# that must exist once in the process (static variables of inline functions and templates,
# which the module defines as well). The program exports those of them it defines; the rest
# of its symbols stay its own.
# Also writes <list>.extern, a linker script that asks for the undefined symbols whose names
# match EXTERN_PATTERN (none without it): those of an outside library that the program links
# from a static archive, so that it holds all the module calls, not only what it calls itself.
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE defined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
set(names)
set(externs)
string(REPLACE "\n" ";" lines "${undefined}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ @]+)(@[^ ]*)? ")
    set(name ${CMAKE_MATCH_1})
    list(APPEND names ${name})
    if(EXTERN_PATTERN AND name MATCHES "${EXTERN_PATTERN}")
      list(APPEND externs ${name})
    endif()
  endif()
endforeach()
string(REPLACE "\n" ";" lines "${defined}")
foreach(line IN LISTS lines)
  # u: unique global, V: weak object. Tables of virtual functions and type information are
  # constant and compare by name, so they need no single copy.
  if(line MATCHES "^([^ @]+)(@[^ ]*)? [uV] " AND NOT CMAKE_MATCH_1 MATCHES "^_ZT[VIS]")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.new ${OUT})
file(REMOVE ${OUT}.new)
list(REMOVE_DUPLICATES externs)
list(SORT externs)
set(text "/* symbols the program must hold for the module */\n")
foreach(name IN LISTS externs)
  string(APPEND text "EXTERN(${name})\n")
endforeach()
file(WRITE ${OUT}.extern.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.extern.new ${OUT}.extern)
file(REMOVE ${OUT}.extern.new)
