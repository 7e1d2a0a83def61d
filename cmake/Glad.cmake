# glad 2 is generated into the build tree; --reproducible keeps it off the network.
set(KRZ_GLAD_DIR ${CMAKE_BINARY_DIR}/glad)
set(KRZ_PYTHON /usr/bin/python3)
execute_process(COMMAND ${KRZ_PYTHON} -c "import glad" RESULT_VARIABLE _krz_glad_missing OUTPUT_QUIET ERROR_QUIET)
if(_krz_glad_missing)
  message(FATAL_ERROR "glad not found: install the Debian package python3-glad (scripts/test and scripts/run do this)")
endif()
add_custom_command(
  OUTPUT ${KRZ_GLAD_DIR}/src/gl.c ${KRZ_GLAD_DIR}/include/glad/gl.h
  COMMAND ${KRZ_PYTHON} -m glad --quiet --reproducible --api gl:compatibility=4.0 --out-path ${KRZ_GLAD_DIR} c
  COMMENT "Generating the glad GL loader"
  VERBATIM)
add_library(krz_glad STATIC ${KRZ_GLAD_DIR}/src/gl.c)
target_include_directories(krz_glad PUBLIC ${KRZ_GLAD_DIR}/include)
target_link_libraries(krz_glad PUBLIC ${CMAKE_DL_LIBS})
