# Stages the program folder build/bin on every build: the repository's kernels/
# and assets/, the fonts, GDAL's data, PROJ's database, the generated pcs.csv
# and the generated scenery images.
set(KRZ_ROBOTO /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf)
set(KRZ_DEJAVU_MONO /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
set(KRZ_PROJ_DB /usr/share/proj/proj.db)
set(KRZ_GDAL_DATA /usr/share/gdal)
foreach(f ${KRZ_ROBOTO} ${KRZ_DEJAVU_MONO} ${KRZ_PROJ_DB} ${KRZ_GDAL_DATA}/gdalvrt.xsd)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: install fonts-roboto-unhinted, fonts-dejavu-core, proj-data and gdal-data")
  endif()
endforeach()

add_custom_target(krz_stage_tree ALL
  COMMAND ${CMAKE_COMMAND}
    -DSRC=${CMAKE_SOURCE_DIR} -DBIN=${KRZ_BIN_DIR}
    -DROBOTO=${KRZ_ROBOTO} -DDEJAVU_MONO=${KRZ_DEJAVU_MONO} -DGDAL_DATA=${KRZ_GDAL_DATA}
    -P ${CMAKE_SOURCE_DIR}/cmake/StageTree.cmake
  COMMENT "Staging the program folder"
  VERBATIM)

add_custom_command(
  OUTPUT ${KRZ_BIN_DIR}/proj.db
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KRZ_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${KRZ_PROJ_DB} ${KRZ_BIN_DIR}/proj.db
  DEPENDS ${KRZ_PROJ_DB}
  VERBATIM)

add_custom_command(
  OUTPUT ${KRZ_BIN_DIR}/pcs.csv
  COMMAND krz_pcsgen ${KRZ_BIN_DIR} ${KRZ_BIN_DIR}/pcs.csv
  DEPENDS krz_pcsgen ${KRZ_BIN_DIR}/proj.db
  COMMENT "Generating pcs.csv from proj.db"
  VERBATIM)

set(KRZ_SCENERY_IMAGES abstract.png abstract.jpg cloudnoise.jpg ocean_waveheight.jpg ocean_normal.png)
list(TRANSFORM KRZ_SCENERY_IMAGES PREPEND ${KRZ_BIN_DIR}/assets/)
add_custom_command(
  OUTPUT ${KRZ_SCENERY_IMAGES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KRZ_BIN_DIR}/assets
  COMMAND krz_assetgen ${KRZ_BIN_DIR}/assets
  DEPENDS krz_assetgen
  COMMENT "Generating the sky, cloud and ocean images"
  VERBATIM)

add_custom_target(krz_stage ALL DEPENDS ${KRZ_BIN_DIR}/proj.db ${KRZ_BIN_DIR}/pcs.csv ${KRZ_SCENERY_IMAGES})
add_dependencies(krz_stage krz_stage_tree)
add_dependencies(kelvaroz krz_stage)
