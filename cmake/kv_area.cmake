# kv_area_tests(<area> <sources...>): one GoogleTest executable per area, discovered by CTest.
# Tests run with their area's tests/data folder as KV_TEST_DATA.
function(kv_area_tests area)
  if(NOT KV_TESTS OR NOT ARGN)
    return()
  endif()
  set(target ${area}_tests)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE kv_${area} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    KV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endfunction()

# kv_area_library(<area> <sources...> [DEPS <libs...>]): the area's library kv_<area>.
function(kv_area_library area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(kv_${area} STATIC ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(kv_${area} PUBLIC ${A_DEPS})
endfunction()
