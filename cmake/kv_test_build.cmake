# The test executables compile gtest and the standard headers most test files include once per
# executable (a precompiled header) instead of once per file: under the sanitizers' Debug flags
# parsing them is a large share of a small test file's compile.
option(KV_TEST_PCH "Precompile gtest and the common standard headers for each test executable" ON)
set(KV_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <cmath> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <set> <sstream> <string> <vector>)

# ccache caches a precompiled header and the files that use it only with these sloppiness
# settings (its manual's section on precompiled headers): it cannot see the macros or the time
# stamps the header was made with, and the header is always newer than the build's start. They
# are set for the test executables' compiles alone; no test file uses __DATE__ or __TIME__,
# whose first value ccache would keep. The launcher changes no file's cache key.
find_program(KV_ENV env)

# A test file's compile is mostly the code its bodies and assertions generate, and a full debug
# record of every gtest template instance is a tenth of it. Line tables (-g1) keep what a failing
# run needs: the sanitizers' and debuggers' stack traces with their files and lines. Turn this off
# to see a test body's local variables in a debugger.
option(KV_TEST_LINE_TABLES "Give the test executables' own files line tables only (-g1) in debug builds" ON)

# A test executable's files are compiled in batches: one unit includes several test files, so
# the inline functions and template instances of the headers they share (gtest's first of all)
# are generated once a batch instead of once a file, which is most of a test file's compile.
# Each file of a batch is included inside a namespace of its own, after every header it includes
# has been included once at the top: its file-local helpers and using-directives stay its own, as
# they are in a unit of its own; a namespace of the tests' support that it opens is its own too
# and sees the support's. A file stays a unit of its own when that would not hold: a file
# not named *_test.cpp (support files define what other files call), a file that specialises a
# template, defines a macro or a pragma, includes a header after a condition, or has compile
# options, definitions or a precompiled-header choice of its own, and a file marked
# SKIP_UNITY_BUILD_INCLUSION.
option(KV_TEST_UNITY "Compile each test executable's files in batches" ON)
set(KV_TEST_UNITY_BATCH 8 CACHE STRING "Test files a batch of KV_TEST_UNITY holds")

# Whether a test file can share a unit (above); the headers it includes, as a batch in out_dir
# includes them (a quoted include found beside the file by its path from there), in out_includes;
# the namespaces of the tests' support it opens (`namespace apptest {`), in out_spaces.
function(kv_test_file_batchable file out_dir out_ok out_includes out_spaces)
  set(${out_ok} FALSE PARENT_SCOPE)
  set(${out_spaces} "" PARENT_SCOPE)
  get_filename_component(name "${file}" NAME)
  if(NOT name MATCHES "_test\\.cpp$")
    return()
  endif()
  foreach(prop COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
               SKIP_PRECOMPILE_HEADERS SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED)
    get_source_file_property(v "${file}" ${prop})
    if(v)
      return()
    endif()
  endforeach()
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*(#|namespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*{|template[ \t]*<[ \t]*>|int[ \t]+main[ \t]*\\()")
  set(includes "")
  set(conditional FALSE)
  set(spaces "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include" AND conditional)
      return()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      if(EXISTS "${dir}/${inc}")
        file(RELATIVE_PATH inc "${out_dir}" "${dir}/${inc}")
      endif()
      list(APPEND includes "#include \"${inc}\"")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND includes "#include <${CMAKE_MATCH_1}>")
    elseif(line MATCHES "^[ \t]*#[ \t]*pragma[ \t]+once")
    elseif(line MATCHES "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|else|endif|error|warning)")
      # A condition is the file's own business as long as no header is included under it.
      set(conditional TRUE)
    elseif(line MATCHES "^[ \t]*#")
      # A macro or a pragma would reach the files after it in the batch.
      return()
    elseif(line MATCHES "^[ \t]*namespace[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*{")
      # A namespace of the tests' support, where its tests see the support's helpers.
      list(APPEND spaces ${CMAKE_MATCH_1})
    else()
      return()
    endif()
  endforeach()
  set(${out_ok} TRUE PARENT_SCOPE)
  set(${out_includes} "${includes}" PARENT_SCOPE)
  list(REMOVE_DUPLICATES spaces)
  set(${out_spaces} "${spaces}" PARENT_SCOPE)
endfunction()

# The plug-in interface's header declares the exports over its own records, which some of the
# program's headers declare over theirs: files that include it share units only with each other.
function(kv_test_file_family includes out_family)
  set(${out_family} program PARENT_SCOPE)
  foreach(inc IN LISTS includes)
    if(inc MATCHES "plugins/api/qv_plugin\\.h")
      set(${out_family} interface PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# kv_remove_stale_batches(<out_dir> <kept...>): batches an earlier configure run wrote in out_dir
# and this one did not (files came or went) go.
function(kv_remove_stale_batches out_dir)
  file(GLOB written "${out_dir}/batch_*.cpp")
  foreach(old IN LISTS written)
    if(NOT old IN_LIST ARGN)
      file(REMOVE "${old}")
    endif()
  endforeach()
endfunction()

# Writes the batch being gathered in kv_test_batches (its variables) and starts the next.
macro(kv_test_write_batch)
  file(CONFIGURE OUTPUT "${out_dir}/batch_${k}.cpp" CONTENT "${head}${body}" @ONLY)
  math(EXPR k "${k} + 1")
  set(in_batch 0)
endmacro()

# kv_test_batches(<target>): run at the end of the directory that made the target, once every
# source property is set. A batch takes the place of its files in the target's sources (a file
# of its own ends a batch), so the tests register, run and shard in the order they had file by
# file. The batches are written only when they change, so a configure run rebuilds nothing that
# stays the same.
function(kv_test_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
  set(kept "")
  set(batches "")
  set(k 0)
  set(i 0)
  set(in_batch 0)
  foreach(src IN LISTS sources)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    kv_test_file_batchable("${abs}" "${out_dir}" ok includes spaces)
    if(ok)
      kv_test_file_family("${includes}" family)
    endif()
    # A file of its own, or one of the other family, ends the batch before it, so that no test
    # moves past it.
    if(in_batch GREATER 0 AND (NOT ok OR NOT family STREQUAL batch_family))
      kv_test_write_batch()
    endif()
    if(NOT ok)
      list(APPEND kept "${src}")
      continue()
    endif()
    if(in_batch EQUAL 0)
      set(batch_family ${family})
      set(head "// Generated by cmake/kv_test_build.cmake: one unit for several test files.\n")
      set(body "")
      list(APPEND kept "${out_dir}/batch_${k}.cpp")
      list(APPEND batches "${out_dir}/batch_${k}.cpp")
    endif()
    foreach(inc IN LISTS includes)
      string(APPEND head "${inc}\n")
    endforeach()
    # Paths relative to the batch keep its text the same in every checkout (the compiler cache
    # then shares it between them).
    file(RELATIVE_PATH rel "${out_dir}" "${abs}")
    # The batch's head lists the headers the file included when it was read: a header added
    # later would be included inside the file's namespace, so an edit draws the batches again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${abs}")
    # A support namespace the file opens is its own too, and sees the support's namespace by
    # name and unqualified, as the file would at the top level.
    set(opened "")
    foreach(space IN LISTS spaces)
      string(APPEND body "namespace ${space} {}\n")
      string(APPEND opened "namespace ${space} { using namespace ::${space}; }\n")
    endforeach()
    string(APPEND body "namespace kv_test_file_${i} {\n${opened}#include \"${rel}\"\n}  // namespace kv_test_file_${i}\n")
    math(EXPR i "${i} + 1")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL KV_TEST_UNITY_BATCH)
      kv_test_write_batch()
    endif()
  endforeach()
  if(in_batch GREATER 0)
    kv_test_write_batch()
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  # A test's fixture in a file's unnamed namespace is the base of a test class in the file's own
  # namespace; the compiler warns of that only where the file is not the unit's main file.
  set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  # Batches an earlier configure run wrote and this one did not (files came or went) go.
  kv_remove_stale_batches("${out_dir}" ${kept})
endfunction()

# kv_test_pch(<target>): the target's files see the headers above first (force-included), and
# take line tables instead of full debug records (above).
function(kv_test_pch target)
  if(KV_TEST_UNITY AND NOT KV_FUZZ)
    # A deferred call sees variables as they are when it runs: the name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kv_test_batches [[${target}]])")
  endif()
  if(KV_TEST_LINE_TABLES)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  endif()
  if(KV_TEST_PCH AND NOT KV_FUZZ)
    target_precompile_headers(${target} PRIVATE ${KV_TEST_PCH_HEADERS})
    if(KV_CCACHE AND KV_ENV)
      set(sloppiness pch_defines,time_macros,include_file_mtime,include_file_ctime)
      set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${KV_ENV} CCACHE_SLOPPINESS=${sloppiness} ${KV_CCACHE})
    endif()
  endif()
endfunction()

# The oracle and property-test files that instantiate Boost.Geometry's overlays (or CGAL) for
# many geometry types are built optimised so their tests run in seconds under the sanitizers;
# -O1 keeps nearly all of that run time at a far smaller compile than -O2, and line tables alone
# (-g1) still give the sanitizers' and debuggers' reports their files and lines, without the
# type and variable records of thousands of template instances. Nothing here changes a result:
# without -ffast-math every value is computed the same at any level.
set(KV_ORACLE_LINE_TABLES $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
set(KV_ORACLE_COMPILE_OPTIONS -O1 ${KV_ORACLE_LINE_TABLES})
