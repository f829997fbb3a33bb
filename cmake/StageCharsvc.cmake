# The runtime binds the character services library at start-up and looks
# for it first in the program's directory.  Programs of the build tree that
# start the runtime (tests, benchmarks, fuzz targets) get links to the
# built library and its table file beside them.
function(gw_stage_charsvc target)
  if(NOT TARGET gwcmn2)
    return()
  endif()
  get_property(tlb GLOBAL PROPERTY GW_TLB_FILE)
  add_dependencies(${target} gwcmn2 gw_tlb)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:gwcmn2>
      $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:gwcmn2>
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${tlb} $<TARGET_FILE_DIR:${target}>/gwci2.tlb
    VERBATIM)
endfunction()
