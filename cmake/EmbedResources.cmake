# Embeds the program's resources (texts, pictures) into the program as byte arrays, looked up by
# type and integer id through FindProgramResource (core/ProgramResources.h).
#
# vexa_embed_resources(<target> <output.cpp> <type> <id> <file> [<type> <id> <file>]...)
function(vexa_embed_resources target output)
  set(entries ${ARGN})
  set(inputs "")
  set(args "")
  while(entries)
    list(POP_FRONT entries type id file)
    list(APPEND inputs ${file})
    list(APPEND args "${type}|${id}|${file}")
  endwhile()
  string(REPLACE ";" "^" joined "${args}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DENTRIES=${joined}" -P ${CMAKE_SOURCE_DIR}/cmake/WriteResourceTable.cmake
    DEPENDS ${inputs} ${CMAKE_SOURCE_DIR}/cmake/WriteResourceTable.cmake
    COMMENT "Embedding program resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
