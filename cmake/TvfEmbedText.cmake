# tvf_embed_text(TARGET INPUT SYMBOL): compiles INPUT's bytes into TARGET as SYMBOLText[] and
# SYMBOLSize (see EmbedText.cmake), regenerated whenever INPUT changes.
function(tvf_embed_text target input symbol)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedText.cmake)
  get_filename_component(stem ${input} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${stem}Embedded.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${script}
    DEPENDS ${input} ${script}
    COMMENT "Embedding ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
