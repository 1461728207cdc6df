include(GNUInstallDirs)

# rotaplan_add_program(NAME SOURCES... LINK LIBRARIES...): the executable NAME at build/NAME,
# whose settings lie beside it where it can write there. With ROTAPLAN_PACKAGED, also
# build/packaged/NAME (target NAME-packaged), which never keeps settings beside itself; that one
# is installed then. Only main() differs between the two, so the second costs one compile and a
# link. Installed as the component NAME.
function(rotaplan_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  set(targets ${name})
  if(ROTAPLAN_PACKAGED)
    list(APPEND targets ${name}-packaged)
  endif()
  foreach(target ${targets})
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LINK})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
  endforeach()
  target_compile_definitions(${name} PRIVATE ROTAPLAN_PACKAGED=false)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  if(ROTAPLAN_PACKAGED)
    target_compile_definitions(${name}-packaged PRIVATE ROTAPLAN_PACKAGED=true)
    set_target_properties(${name}-packaged PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/packaged)
  endif()
  list(GET targets -1 installed)
  install(TARGETS ${installed} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
endfunction()
