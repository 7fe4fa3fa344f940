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

# kv_test_pch(<target>): the target's files see the headers above first (force-included), and
# take line tables instead of full debug records (above).
function(kv_test_pch target)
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
