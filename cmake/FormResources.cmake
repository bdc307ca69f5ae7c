# fw_embed_forms(<target> FUNCTION <qualified C++ name> FILES <form files>...)
#
# Embeds text form files (paths relative to the calling folder) into <target> as
# byte arrays, generated at build time, and defines the function that registers them with
# components::RegisterFormResources, each under the class name of its root object (read from
# the file's "object Name: TClass" line). The program calls the function once at start-up.
set(FW_EMBED_FORMS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedForms.cmake CACHE INTERNAL "")

function(fw_embed_forms target)
  cmake_parse_arguments(ARG "" "FUNCTION" "FILES" ${ARGN})
  if(NOT ARG_FUNCTION OR NOT ARG_FILES)
    message(FATAL_ERROR "fw_embed_forms(${target}): FUNCTION and FILES are required")
  endif()
  set(files)
  foreach(f IN LISTS ARG_FILES)
    get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${abs})
  endforeach()
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_forms.cpp)
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DFUNCTION=${ARG_FUNCTION} -DFILES=${joined}
            -P ${FW_EMBED_FORMS_SCRIPT}
    DEPENDS ${files} ${FW_EMBED_FORMS_SCRIPT}
    COMMENT "Embedding form files for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
