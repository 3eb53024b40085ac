# Outside libraries, all from Debian packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
# Unicode line breaking of the text engine (the same ICU that Qt links).
pkg_check_modules(ICUUC REQUIRED IMPORTED_TARGET icu-uc)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Core Script)
if(TARVEX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

# The worker executable (TarvexTask) links these outside C libraries from their static
# archives where the system has them (the -dev packages of scripts/install-deps ship them),
# and otherwise from their shared libraries as every other target does: each shared library
# the worker needs costs every process start its loading and relocation, some of it before a
# job can begin. The archives are permissively licensed (libxml2: MIT, zlib: zlib, libjpeg:
# IJG/BSD, liblzma: public domain/0BSD; FreeType's below). What the worker holds of them is the build's: a
# security update of these packages reaches the worker when it is built again.
option(TARVEX_WORKER_STATIC_LIBS "Link the worker with the static archives of libxml2, zlib, libjpeg, liblzma and FreeType where present" ON)
# tarvex_worker_library(<name> <shared target> ARCHIVES <file names...> [DEPS <link items...>]):
# the interface target <name>: the archives (each one imported as a static library that needs
# the ones after it, and the last one DEPS) or, when an archive is missing or
# TARVEX_WORKER_STATIC_LIBS is off, the shared target.
# With IF <variable>, that variable decides instead of TARVEX_WORKER_STATIC_LIBS.
function(tarvex_worker_library name shared)
  cmake_parse_arguments(ARG "" "IF" "ARCHIVES;DEPS" ${ARGN})
  if(NOT ARG_IF)
    set(ARG_IF TARVEX_WORKER_STATIC_LIBS)
  endif()
  add_library(${name} INTERFACE)
  set(archives)
  if(${ARG_IF})
    foreach(archive IN LISTS ARG_ARCHIVES)
      string(MAKE_C_IDENTIFIER "TARVEX_STATIC_${archive}" var)
      find_library(${var} NAMES ${archive})
      if(NOT ${var})
        set(archives)
        break()
      endif()
      list(APPEND archives ${${var}})
    endforeach()
  endif()
  if(NOT archives)
    target_link_libraries(${name} INTERFACE ${shared})
    return()
  endif()
  set(needs ${ARG_DEPS})
  list(REVERSE archives)
  set(index 0)
  foreach(archive IN LISTS archives)
    set(imported ${name}_archive${index})
    add_library(${imported} STATIC IMPORTED GLOBAL)
    set_target_properties(${imported} PROPERTIES IMPORTED_LOCATION ${archive} INTERFACE_LINK_LIBRARIES "${needs}")
    set(needs ${imported})
    math(EXPR index "${index} + 1")
  endforeach()
  target_link_libraries(${name} INTERFACE ${needs})
  set_property(TARGET ${name} PROPERTY INTERFACE_TARVEX_STATIC ON)
endfunction()
# The worker's memory allocator: jemalloc, from its static archive where the system has it
# (libjemalloc-dev; BSD licence). A job allocates and frees millions of small objects (the
# document's objects, interpreted page content, findings); with the C library's allocator
# this churn takes a fifth of a standards check's time, with jemalloc about half of that, for
# the same peak memory. The worker exports the allocator's functions, so the C and C++
# run-time libraries and every other library the worker loads allocate and free through the
# same allocator. Off with the sanitizers (TARVEX_SANITIZE or -fsanitize in the flags), which
# bring their own.
option(TARVEX_WORKER_JEMALLOC "Link the worker with jemalloc's static archive where present" ON)
set(tarvex_sanitized OFF)
if(TARVEX_SANITIZE OR "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
  set(tarvex_sanitized ON)
endif()
add_library(tarvex_worker_allocator INTERFACE)
if(TARVEX_WORKER_JEMALLOC AND NOT tarvex_sanitized)
  find_library(TARVEX_STATIC_JEMALLOC NAMES libjemalloc_pic.a)
  if(TARVEX_STATIC_JEMALLOC)
    # Taken whole and ahead of the run-time libraries (which the worker names first among its
    # libraries), so that the C library's allocator does not answer for it.
    target_link_options(tarvex_worker_allocator INTERFACE
      "LINKER:--whole-archive" ${TARVEX_STATIC_JEMALLOC} "LINKER:--no-whole-archive"
      "LINKER:--export-dynamic-symbol=malloc" "LINKER:--export-dynamic-symbol=free"
      "LINKER:--export-dynamic-symbol=calloc" "LINKER:--export-dynamic-symbol=realloc"
      "LINKER:--export-dynamic-symbol=posix_memalign" "LINKER:--export-dynamic-symbol=aligned_alloc"
      "LINKER:--export-dynamic-symbol=memalign" "LINKER:--export-dynamic-symbol=valloc"
      "LINKER:--export-dynamic-symbol=pvalloc" "LINKER:--export-dynamic-symbol=malloc_usable_size"
      "LINKER:--export-dynamic-symbol=_Zn[wa]*" "LINKER:--export-dynamic-symbol=_Zd[la]*")
    target_link_libraries(tarvex_worker_allocator INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)
    set_property(TARGET tarvex_worker_allocator PROPERTY INTERFACE_TARVEX_JEMALLOC ON)
  endif()
endif()
# The worker's C++ run-time library (libstdc++ with its ABI support) and ICU's common library
# with its data, from their static archives where the system has them (libstdc++-<gcc>-dev,
# libicu-dev): libstdc++'s shared library and ICU's (which needs it) are the largest part of
# the loader's work at a start of the worker. Both licences allow it: libstdc++ is under the
# GPL with the GCC Runtime Library Exception, which permits linking it into any program built
# by GCC; ICU is under the Unicode licence (permissive; its copyright and permission notice
# go with the distributed program). ICU's data takes some 30 MB of the executable, read
# from the file as a job uses it. libgcc_s (the unwinder) stays shared.
# The modules the worker loads (the variable engine's, the script engine's, the network
# components) and what they bring (Qt, libcurl, ICU's shared libraries) still load the shared
# libstdc++. So that the process has one C++ run-time, the worker holds every object of the
# archive and exports every symbol of it (tarvex_worker_cxxruntime below): the loader binds the
# modules, their libraries and the later-loaded libstdc++ itself to the worker's run-time, so
# exceptions, their thread state, type information, the locale's facets, the standard streams
# and operator new/delete (the allocator's) are the same for every library. ICU's shared
# libraries, which Qt brings, are a second ICU of their own: the worker exports none of its
# ICU, and no ICU object passes between Qt and the worker.
# Off with the sanitizers (TARVEX_SANITIZE or -fsanitize in the flags), whose run-times
# intercept the shared C++ run-time's functions.
option(TARVEX_WORKER_STATIC_RUNTIME "Link the worker with the static archives of the C++ run-time library and ICU where present" ON)
set(tarvex_worker_static_runtime OFF)
if(TARVEX_WORKER_STATIC_RUNTIME AND NOT tarvex_sanitized AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(tarvex_worker_static_runtime ON)
endif()
add_library(tarvex_worker_cxxruntime INTERFACE)
if(tarvex_worker_static_runtime)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                  OUTPUT_VARIABLE cxx_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                  OUTPUT_VARIABLE cxx_shared OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${cxx_archive}" AND EXISTS "${cxx_archive}" AND IS_ABSOLUTE "${cxx_shared}" AND EXISTS "${cxx_shared}")
    # Only where the archive is as new as the shared library the modules load (a system whose
    # libstdc++ comes from a newer compiler than the one building keeps the shared one): the
    # modules' libraries then find all they use in the worker.
    file(REAL_PATH ${cxx_shared} cxx_shared)
    set(cxx_list ${CMAKE_BINARY_DIR}/cxxruntime)
    execute_process(COMMAND ${CMAKE_COMMAND} -DARCHIVE=${cxx_archive} -DSHARED=${cxx_shared} -DNM=${CMAKE_NM}
                            -DOUT=${cxx_list} -P ${CMAKE_SOURCE_DIR}/cmake/ArchiveExports.cmake
                    RESULT_VARIABLE failed ERROR_VARIABLE why)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cxx_archive} ${cxx_shared}
                 ${CMAKE_SOURCE_DIR}/cmake/ArchiveExports.cmake)
    if(failed)
      message(STATUS "The worker links the shared C++ run-time library: ${why}")
    else()
      # <list>.extern asks for every symbol of the archive (so the linker takes all its
      # objects), <list>.exports exports them.
      target_link_options(tarvex_worker_cxxruntime INTERFACE
        -static-libstdc++ ${cxx_list}.extern LINKER:--dynamic-list=${cxx_list}.exports)
      set_target_properties(tarvex_worker_cxxruntime PROPERTIES INTERFACE_TARVEX_STATIC ON
                            INTERFACE_TARVEX_LISTS "${cxx_list}.extern;${cxx_list}.exports")
    endif()
  endif()
endif()
# With the C++ run-time linked in, GCC's unwinder comes from its archive too (libgcc_eh.a, GCC
# Runtime Library Exception) instead of libgcc_s: loading libgcc_s costs every start of the
# worker some 0.3 ms, most of it its initialiser reading the processor's features (a slow
# instruction under virtualisation) for functions the worker never calls. The archive's
# functions are hidden: the worker's run-time raises and unwinds every exception with them,
# also through the frames of the modules, whose libraries (Qt, the shared libstdc++) still
# load libgcc_s and call its _Unwind_Resume from their clean-ups. The two unwinders meet on
# the same exception, so the archive must be of the same GCC release as the libgcc_s the
# modules load: only where libgcc_s's newest interface is of the compiler's major version.
add_library(tarvex_worker_unwinder INTERFACE)
get_target_property(tarvex_cxx_static tarvex_worker_cxxruntime INTERFACE_TARVEX_STATIC)
if(tarvex_cxx_static)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_eh.a
                  OUTPUT_VARIABLE eh_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s.so.1
                  OUTPUT_VARIABLE eh_shared OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(eh_newest 0)
  if(IS_ABSOLUTE "${eh_archive}" AND EXISTS "${eh_archive}" AND IS_ABSOLUTE "${eh_shared}" AND EXISTS "${eh_shared}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${eh_archive} ${eh_shared})
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only --format=posix ${eh_shared}
                    OUTPUT_VARIABLE eh_symbols ERROR_QUIET)
    # "<name>@@GCC_<major>.<minor>[.<step>] ...": the newest major version of its interface.
    string(REGEX MATCHALL "@@GCC_[0-9]+" eh_nodes "${eh_symbols}")
    foreach(node IN LISTS eh_nodes)
      string(SUBSTRING ${node} 6 -1 major)
      if(major GREATER eh_newest)
        set(eh_newest ${major})
      endif()
    endforeach()
  endif()
  string(REGEX MATCH "^[0-9]+" cxx_major "${CMAKE_CXX_COMPILER_VERSION}")
  if(eh_newest EQUAL cxx_major)
    target_link_options(tarvex_worker_unwinder INTERFACE -static-libgcc)
    set_property(TARGET tarvex_worker_unwinder PROPERTY INTERFACE_TARVEX_STATIC ON)
  else()
    message(STATUS "The worker loads GCC's shared unwinder (libgcc_s of GCC ${eh_newest}, compiler ${cxx_major})")
  endif()
endif()
tarvex_worker_library(tarvex_worker_icu PkgConfig::ICUUC ARCHIVES libicuuc.a libicudata.a
                      DEPS Threads::Threads ${CMAKE_DL_LIBS} m IF tarvex_worker_static_runtime)
tarvex_worker_library(tarvex_worker_zlib ZLIB::ZLIB ARCHIVES libz.a)
tarvex_worker_library(tarvex_worker_jpeg JPEG::JPEG ARCHIVES libjpeg.a)
# libxml2 converts the encodings it does not know itself through ICU.
tarvex_worker_library(tarvex_worker_xml2 LibXml2::LibXml2 ARCHIVES libxml2.a liblzma.a
                      DEPS tarvex_worker_icu tarvex_worker_zlib Threads::Threads m)
# FreeType with the libraries it reads compressed fonts and bitmaps with (libpng, Brotli; zlib
# above). Licences: FreeType is under the FreeType licence (FTL, which asks for a credit in the
# documentation) or the GPL version 2, at the distributor's choice; libpng under the libpng
# licence; Brotli under the MIT licence (all permissive). The worker calls it directly instead
# of loading the shared library (and the four it pulls in) in every job that reads a font; it
# exports none of it, so fontconfig, which the worker still loads at its first use, keeps the
# shared FreeType it is linked with (no FreeType object passes between the two). The other
# programs load the shared library at its first use (platform/syslibs).
tarvex_worker_library(tarvex_worker_freetype Freetype::Freetype
                      ARCHIVES libfreetype.a libpng16.a libbrotlidec.a libbrotlicommon.a
                      DEPS tarvex_worker_zlib m)
