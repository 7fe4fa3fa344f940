# Compiles the "*.r" files of SOURCE (a folder ending in '/') into the resource file OUTPUT with
# KORVANEX -r. The file is built beside its place and renamed only after a whole compile, so a
# failed compile never leaves a half-made file that a later build would take as done.
if(NOT KORVANEX OR NOT SOURCE OR NOT OUTPUT)
  message(FATAL_ERROR "compile_resources.cmake needs KORVANEX, SOURCE and OUTPUT")
endif()
# Two resources of one type and id in a folder would compile silently, the later one taking the
# place of the other: a dialog would then show another dialog's picture or text. Refuse them.
file(GLOB descriptions "${SOURCE}*.r")
list(SORT descriptions)
foreach(description IN LISTS descriptions)
  file(STRINGS "${description}" heads REGEX "^resource '....' \\((-?[0-9]+)")
  get_filename_component(name "${description}" NAME)
  foreach(head IN LISTS heads)
    string(REGEX MATCH "^resource '(....)' \\((-?[0-9]+)" _ "${head}")
    # The type by its bytes: 'STR ' and 'STR#' are two types though no identifier tells them apart.
    string(HEX "${CMAKE_MATCH_1}" type_hex)
    string(MAKE_C_IDENTIFIER "${type_hex} ${CMAKE_MATCH_2}" var)
    if(DEFINED first_${var})
      message(FATAL_ERROR "resources: '${CMAKE_MATCH_1}' ${CMAKE_MATCH_2} is made twice, in ${first_${var}} and in ${name}")
    endif()
    set(first_${var} "${name}")
  endforeach()
endforeach()
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(tmp "${OUTPUT}.building")
file(REMOVE "${tmp}")
execute_process(
  COMMAND "${KORVANEX}" -r "${SOURCE}" "${tmp}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
# The completion alert is the compiler's own word that every file was read to its end.
if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "Compilation of [0-9]+ resources into [^\n]* is complete")
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "korvanex -r ${SOURCE} failed (exit ${rc}):\n${out}${err}")
endif()
file(RENAME "${tmp}" "${OUTPUT}")
