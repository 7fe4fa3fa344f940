include(${CMAKE_CURRENT_LIST_DIR}/kv_test_build.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/kv_library_build.cmake)

# kv_area_sources(<var>): the area's .cpp files, in its own folder and every sub-folder but
# tests/ (an area may keep one sub-folder per subsystem).
function(kv_area_sources var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER found EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?tests/")
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# kv_area_test_sources(<var>): every .cpp below the area's tests/ folder.
function(kv_area_test_sources var)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# How many CTest entries one area's test executable is split into by default. Each entry is one
# process running its share of the tests (GoogleTest sharding), so `ctest -j` keeps every core
# busy without paying a sanitizer start-up per test. An area with many slow tests asks for more.
set(KV_TEST_SHARDS 8 CACHE STRING "Default number of CTest shards per test executable")

# The font configuration every test run uses (FONTCONFIG_FILE): the DejaVu fonts only.
set(KV_TEST_FONTCONFIG ${CMAKE_CURRENT_LIST_DIR}/test_fonts.conf)

# kv_area_tests(<area> [SHARDS <n>] <sources...>): one GoogleTest executable per area, run by
# CTest as <n> shards named <area>_tests/<i>. Tests run with their area's tests/data folder as
# KV_TEST_DATA and the test font configuration. One test: <build>/<area>/<area>_tests --gtest_filter='Suite.Name'.
function(kv_area_tests area)
  cmake_parse_arguments(A "" "SHARDS" "" ${ARGN})
  if(NOT KV_TESTS OR NOT A_UNPARSED_ARGUMENTS)
    return()
  endif()
  set(shards ${KV_TEST_SHARDS})
  if(A_SHARDS)
    set(shards ${A_SHARDS})
  endif()
  set(target ${area}_tests)
  add_executable(${target} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE kv_${area} GTest::gtest GTest::gtest_main GTest::gmock)
  kv_test_pch(${target})
  target_compile_definitions(${target} PRIVATE
    KV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    # --gtest_brief: a shard's output is its failures alone, so --output-on-failure shows the
    # failing test's name and message rather than hundreds of passing lines.
    add_test(NAME ${target}/${i} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}/${i} PROPERTIES
      LABELS ${area}
      ENVIRONMENT "KV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;FONTCONFIG_FILE=${KV_TEST_FONTCONFIG};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# kv_area_library(<area> <sources...> [DEPS <libs...>]): the area's library kv_<area>.
# An area whose first sources have not landed yet is an interface library over its DEPS, so
# areas above it can already name it.
function(kv_area_library area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    add_library(kv_${area} STATIC ${A_UNPARSED_ARGUMENTS})
    target_link_libraries(kv_${area} PUBLIC ${A_DEPS})
    kv_library_unity(kv_${area})
  else()
    add_library(kv_${area} INTERFACE)
    target_link_libraries(kv_${area} INTERFACE ${A_DEPS})
  endif()
endfunction()

# A German locale (decimal comma) compiled into the build tree, so that the tests of texts that
# must not follow the user's numeric locale run under one whatever the machine has installed.
# The test binary finds it through KV_TEST_LOCPATH (glibc reads LOCPATH at each setlocale); empty
# when this machine has no locale sources to compile it from.
function(kv_test_decimal_comma_locale target)
  find_program(KV_LOCALEDEF localedef)
  set(dir "${CMAKE_BINARY_DIR}/test_locales")
  if(KV_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE AND EXISTS /usr/share/i18n/charmaps/UTF-8.gz)
    if(NOT TARGET kv_test_locales)
      add_custom_command(OUTPUT "${dir}/de_DE.UTF-8/LC_NUMERIC"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND ${KV_LOCALEDEF} -i de_DE -f UTF-8 "${dir}/de_DE.UTF-8"
        COMMENT "Compiling the de_DE.UTF-8 test locale")
      add_custom_target(kv_test_locales DEPENDS "${dir}/de_DE.UTF-8/LC_NUMERIC")
    endif()
    add_dependencies(${target} kv_test_locales)
    target_compile_definitions(${target} PRIVATE KV_TEST_LOCPATH="${dir}")
  else()
    target_compile_definitions(${target} PRIVATE KV_TEST_LOCPATH="")
  endif()
endfunction()
