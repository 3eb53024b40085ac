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
# IJG/BSD, liblzma: public domain/0BSD). What the worker holds of them is the build's: a
# security update of these packages reaches the worker when it is built again.
option(TARVEX_WORKER_STATIC_LIBS "Link the worker with the static archives of libxml2, zlib, libjpeg and liblzma where present" ON)
# tarvex_worker_library(<name> <shared target> ARCHIVES <file names...> [DEPS <link items...>]):
# the interface target <name>: the archives (each one imported as a static library that needs
# the ones after it, and the last one DEPS) or, when an archive is missing or
# TARVEX_WORKER_STATIC_LIBS is off, the shared target.
function(tarvex_worker_library name shared)
  cmake_parse_arguments(ARG "" "" "ARCHIVES;DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  set(archives)
  if(TARVEX_WORKER_STATIC_LIBS)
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
add_library(tarvex_worker_allocator INTERFACE)
if(TARVEX_WORKER_JEMALLOC AND NOT TARVEX_SANITIZE AND NOT "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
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
tarvex_worker_library(tarvex_worker_zlib ZLIB::ZLIB ARCHIVES libz.a)
tarvex_worker_library(tarvex_worker_jpeg JPEG::JPEG ARCHIVES libjpeg.a)
# libxml2 converts the encodings it does not know itself through ICU, which stays shared (the
# text engine and Qt use it too).
tarvex_worker_library(tarvex_worker_xml2 LibXml2::LibXml2 ARCHIVES libxml2.a liblzma.a
                      DEPS PkgConfig::ICUUC tarvex_worker_zlib Threads::Threads m)
