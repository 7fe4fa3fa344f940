# Profile-guided optimisation of a release build (scripts/build_optimised.sh drives both steps).
# KV_PGO=GENERATE builds every object with counters that a training run writes to KV_PGO_DATA;
# KV_PGO=USE builds again from those counts, so the hot paths (posting's record loop, the axis
# words, the program iterator) get their branches laid out and their calls inlined the way the
# training run took them. The counts are named by each object's path below its own build folder,
# so the counting build and the using build may be two folders, and each keeps its incremental
# rebuilds.
set(KV_PGO "" CACHE STRING "Profile-guided build step: empty (none), GENERATE or USE")
set(KV_PGO_DATA "" CACHE PATH "Folder of the training run's counts (KV_PGO GENERATE or USE)")
set_property(CACHE KV_PGO PROPERTY STRINGS "" GENERATE USE)

if(KV_PGO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "KV_PGO needs GCC (its counts are GCC's own format)")
  endif()
  if(KV_SANITIZE OR KV_FUZZ)
    message(FATAL_ERROR "KV_PGO is for release builds: not with KV_SANITIZE or KV_FUZZ")
  endif()
  if(NOT KV_PGO_DATA)
    message(FATAL_ERROR "KV_PGO needs KV_PGO_DATA, the folder of the training run's counts")
  endif()
  set(kv_pgo_where -fprofile-dir=${KV_PGO_DATA} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  if(KV_PGO STREQUAL "GENERATE")
    # Atomic counters where the target has them: the program runs threads, and torn counts only
    # make a worse profile, but a consistent one costs nothing at build time.
    add_compile_options(-fprofile-generate -fprofile-update=prefer-atomic ${kv_pgo_where})
    add_link_options(-fprofile-generate)
  elseif(KV_PGO STREQUAL "USE")
    # Code the training run never reached is optimised as without a profile, not for size; an
    # object whose source changed since the training run keeps building (its stale counts are
    # dropped with a warning) instead of failing the build.
    add_compile_options(-fprofile-use -fprofile-partial-training -fprofile-correction
                        -Wno-missing-profile -Wno-error=coverage-mismatch ${kv_pgo_where})
  else()
    message(FATAL_ERROR "KV_PGO is GENERATE, USE or empty, not '${KV_PGO}'")
  endif()
endif()
