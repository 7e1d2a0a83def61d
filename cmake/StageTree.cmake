# Run with cmake -P; file(COPY) copies only what changed.
file(MAKE_DIRECTORY ${BIN}/kernels ${BIN}/assets ${BIN}/fonts/roboto ${BIN}/fonts/dejavu)
file(COPY ${SRC}/kernels/ DESTINATION ${BIN}/kernels PATTERN ".gitkeep" EXCLUDE)
file(COPY ${SRC}/assets/ DESTINATION ${BIN}/assets PATTERN ".gitkeep" EXCLUDE)
file(COPY ${ROBOTO} DESTINATION ${BIN}/fonts/roboto)
file(COPY ${DEJAVU_MONO} DESTINATION ${BIN}/fonts/dejavu)
if(NOT EXISTS ${BIN}/gdal-data)
  file(CREATE_LINK ${GDAL_DATA} ${BIN}/gdal-data SYMBOLIC)
endif()
