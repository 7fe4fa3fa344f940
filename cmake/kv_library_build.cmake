# A library's files are compiled in batches: one unit includes several of its files, so the
# headers they share (the standard library's, the area's own) are parsed and their inline
# functions and template instances generated once a batch instead of once a file. Unlike a test
# file, a library file defines what other files call, so it is included as it stands, in the
# namespaces it opens itself: what one file declares at file scope is seen by the files after it
# in its batch. The batches are drawn so that this changes nothing:
#  - a file that reaches past its own end stays the last of its batch: a using-directive or
#    using-declaration at file scope, a macro defined after its last #include, a pragma other
#    than a balanced pack (the files after it would see them and could resolve a call another
#    way);
#  - a file stays a unit of its own when its batch could change it: a macro defined before one of
#    its #includes (a header an earlier file of the batch included would not see it), a wrapper of
#    the X, GL or OpenCASCADE headers (their macros, `None`, `Status`, `Bool` and the like, are
#    for its own eyes), definitions or include folders of its own, or SKIP_UNITY_BUILD_INCLUSION;
#  - files with compile options of their own share batches only with files of the same options,
#    and the batch takes them;
#  - two files never share a batch when one could meet the other's names: both keep the same
#    name to themselves (a static, anything at the top of an unnamed namespace), one keeps to
#    itself a name a header the other includes declares, or their headers declare one name each
#    their own way (cmake/kv_library_batches.py draws the batches);
#  - the batches are drawn when cmake runs, and an edit of a batched file runs it again; an
#    edit of a header does not, so after giving a header a new name, run cmake again.
# Turn this off to compile every library file as a unit of its own.
option(KV_LIB_UNITY "Compile each library's files in batches" ON)
set(KV_LIB_UNITY_BATCH 8 CACHE STRING "Library files a batch of KV_LIB_UNITY holds")
set(KV_LIB_BATCHER ${CMAKE_CURRENT_LIST_DIR}/kv_library_batches.py)
# A change to how batches are drawn draws them again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KV_LIB_BATCHER})
if(KV_LIB_UNITY)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "No python3 to draw the library batches with: each library file is a unit of its own")
    set(KV_LIB_UNITY OFF)
  endif()
endif()

# How a library file may share a batch (above): ALONE, LAST or ANY in out_kind. Compile options
# of its own let a file share a batch only with files of the same options (the caller's part).
function(kv_library_file_kind file out_kind)
  set(${out_kind} ALONE PARENT_SCOPE)
  foreach(prop COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
               SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED)
    get_source_file_property(v "${file}" ${prop})
    if(v)
      return()
    endif()
  endforeach()
  get_filename_component(ext "${file}" LAST_EXT)
  if(NOT ext STREQUAL ".cpp")
    return()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*(#|using[ \t])")
  set(kind ANY)
  set(defined FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](X11/|GL/|EGL/|GLES|[A-Za-z0-9_]+\\.hxx)")
      return()
    elseif(line MATCHES "^[ \t]*#[ \t]*include")
      if(defined)
        return()
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*define")
      set(defined TRUE)
      set(kind LAST)
    elseif(line MATCHES "^[ \t]*#[ \t]*pragma[ \t]+(once|pack[ \t]*\\([ \t]*(push|pop)[ \t,)])")
    elseif(line MATCHES "^[ \t]*#[ \t]*pragma")
      set(kind LAST)
    elseif(line MATCHES "^using[ \t]" AND NOT line MATCHES "=")
      # At the first column: at file scope or in a namespace the next file may open too (a type
      # alias, `using X = …`, is a declaration like any other).
      set(kind LAST)
    endif()
  endforeach()
  set(${out_kind} ${kind} PARENT_SCOPE)
endfunction()

# kv_library_batches(<target>): run at the end of the directory that made the target, once every
# source property is set. cmake/kv_library_batches.py draws the batches (a file that must be last
# waits for a batch with room for one more; files that could read each other's file-local names
# go to different batches); a batch (`<target>_batches/batch_<k>.cpp`) takes the place of its
# files in the target's sources. Paths are relative to the batch, so its text is the same in
# every checkout and the compiler cache shares it between them; it is written only when it
# changes, so a configure run rebuilds nothing that stays the same.
function(kv_library_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
  set(kept "")
  set(listing "")
  foreach(src IN LISTS sources)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    kv_library_file_kind("${abs}" kind)
    if(kind STREQUAL "ALONE")
      list(APPEND kept "${src}")
      continue()
    endif()
    # The options as one field ("-" for none), for the batch to take.
    get_source_file_property(options "${abs}" COMPILE_OPTIONS)
    if(options)
      string(REPLACE ";" "," options "${options}")
    else()
      set(options "-")
    endif()
    string(APPEND listing "${kind}\t${options}\t${abs}\n")
    # The batches are drawn from what the files say now: a file-local name or a using-directive
    # an edit adds could meet the next file of its batch, so an edit draws them again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${abs}")
  endforeach()
  file(MAKE_DIRECTORY "${out_dir}")
  file(WRITE "${out_dir}/files.txt" "${listing}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} "${KV_LIB_BATCHER}" "${out_dir}/files.txt" "${out_dir}/batches.txt"
            ${KV_LIB_UNITY_BATCH} "${CMAKE_SOURCE_DIR}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not draw the batches of ${target} (${KV_LIB_BATCHER})")
  endif()
  file(STRINGS "${out_dir}/batches.txt" drawn)
  set(bodies "")
  set(batch_options "")
  set(last -1)
  set(body "")
  foreach(line IN LISTS drawn)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 k)
    list(GET fields 1 options)
    list(GET fields 2 abs)
    if(NOT k EQUAL last)
      if(last GREATER_EQUAL 0)
        list(APPEND bodies "${body}")
      endif()
      list(APPEND batch_options "${options}")
      set(body "")
      set(last ${k})
    endif()
    file(RELATIVE_PATH rel "${out_dir}" "${abs}")
    string(APPEND body "#include \"${rel}\"\n")
  endforeach()
  if(last GREATER_EQUAL 0)
    list(APPEND bodies "${body}")
  endif()
  set(k 0)
  set(n 0)
  foreach(body IN LISTS bodies)
    # A batch of one file is that file.
    string(REGEX MATCHALL "#include" count "${body}")
    list(LENGTH count count)
    if(count EQUAL 1)
      string(REGEX REPLACE "^#include \"(.*)\"\n$" "\\1" rel "${body}")
      get_filename_component(abs "${rel}" ABSOLUTE BASE_DIR "${out_dir}")
      list(APPEND kept "${abs}")
      math(EXPR k "${k} + 1")
      continue()
    endif()
    set(batch "${out_dir}/batch_${n}.cpp")
    math(EXPR n "${n} + 1")
    file(CONFIGURE OUTPUT "${batch}"
      CONTENT "// Generated by cmake/kv_library_build.cmake: one unit for several library files.\n${body}" @ONLY)
    list(APPEND kept "${batch}")
    list(GET batch_options ${k} options)
    if(NOT options STREQUAL "-")
      string(REPLACE "," ";" options "${options}")
      set_source_files_properties("${batch}" PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    math(EXPR k "${k} + 1")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  kv_remove_stale_batches("${out_dir}" ${kept})
endfunction()

# kv_library_unity(<target>): the target's files in batches (above), unless turned off.
function(kv_library_unity target)
  # The fuzzing tree (clang) compiles file by file, as its test batches do.
  if(KV_LIB_UNITY AND NOT KV_FUZZ AND NOT target IN_LIST KV_LIB_FILE_BY_FILE)
    # A deferred call sees variables as they are when it runs: the name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kv_library_batches [[${target}]])")
  endif()
endfunction()
