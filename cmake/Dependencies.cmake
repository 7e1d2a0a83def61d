# Every dependency of the project is found here, so that configuring proves them
# all on a fresh machine. A missing one stops with the Debian package to install.

macro(krz_require found what package)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install the Debian package ${package} (scripts/test and scripts/run do this)")
  endif()
endmacro()

find_package(Qt5 COMPONENTS Core Gui Widgets Network OpenGL PrintSupport Svg Test)
krz_require(Qt5_FOUND "Qt 5" "qtbase5-dev libqt5opengl5-dev libqt5svg5-dev")

# QCustomPlot's config needs PrintSupport first.
find_package(QCustomPlot CONFIG)
if(NOT QCustomPlot_FOUND)
  find_library(QCUSTOMPLOT_LIBRARY NAMES qcustomplot)
  find_path(QCUSTOMPLOT_INCLUDE_DIR qcustomplot.h)
  krz_require(QCUSTOMPLOT_LIBRARY "QCustomPlot" "libqcustomplot-dev")
  add_library(krz_qcustomplot INTERFACE)
  target_link_libraries(krz_qcustomplot INTERFACE ${QCUSTOMPLOT_LIBRARY} Qt5::Widgets Qt5::PrintSupport)
  target_include_directories(krz_qcustomplot INTERFACE ${QCUSTOMPLOT_INCLUDE_DIR})
else()
  add_library(krz_qcustomplot INTERFACE)
  if(TARGET QCustomPlot::QCustomPlot)
    target_link_libraries(krz_qcustomplot INTERFACE QCustomPlot::QCustomPlot)
  else()
    target_link_libraries(krz_qcustomplot INTERFACE qcustomplot)
  endif()
endif()

find_package(GDAL CONFIG)
krz_require(GDAL_FOUND "GDAL" "libgdal-dev")

find_package(NodeEditor CONFIG)
krz_require(NodeEditor_FOUND "QtNodes" "libqnodeeditor-dev")

find_package(glfw3 CONFIG)
krz_require(glfw3_FOUND "GLFW" "libglfw3-dev")

# The program enables Xlib's thread support before anything opens the display.
find_package(X11)
krz_require(X11_FOUND "Xlib" "libx11-dev")

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL)
krz_require(OpenGL_FOUND "OpenGL" "libgl-dev")

find_package(Freetype)
krz_require(FREETYPE_FOUND "FreeType" "libfreetype-dev")

find_package(OpenCL)
krz_require(OpenCL_FOUND "OpenCL" "ocl-icd-opencl-dev")
find_path(KRZ_OPENCL_HPP CL/opencl.hpp)
krz_require(KRZ_OPENCL_HPP "OpenCL C++ header" "opencl-clhpp-headers")
add_library(krz_opencl INTERFACE)
target_link_libraries(krz_opencl INTERFACE OpenCL::OpenCL)
target_compile_definitions(krz_opencl INTERFACE
  CL_HPP_TARGET_OPENCL_VERSION=120 CL_HPP_MINIMUM_OPENCL_VERSION=120 CL_HPP_ENABLE_EXCEPTIONS
  CL_TARGET_OPENCL_VERSION=120)

find_package(OpenMP)
krz_require(OpenMP_CXX_FOUND "OpenMP" "g++")

find_package(Threads REQUIRED)

find_package(PkgConfig)
krz_require(PKG_CONFIG_FOUND "pkg-config" "pkg-config")
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
krz_require(FFMPEG_FOUND "FFmpeg" "libavformat-dev libavcodec-dev libavutil-dev libswscale-dev")
pkg_check_modules(CLIPPER IMPORTED_TARGET polyclipping)
krz_require(CLIPPER_FOUND "Clipper" "libpolyclipping-dev")
pkg_check_modules(PROJ IMPORTED_TARGET proj)
krz_require(PROJ_FOUND "PROJ" "libproj-dev")

# AngelScript ships no CMake file.
find_path(ANGELSCRIPT_INCLUDE_DIR angelscript.h)
find_library(ANGELSCRIPT_LIBRARY angelscript)
find_library(ANGELSCRIPT_ADDON_LIBRARY angelscript-addon)
krz_require(ANGELSCRIPT_LIBRARY "AngelScript" "angelscript-dev")
krz_require(ANGELSCRIPT_ADDON_LIBRARY "AngelScript add-ons" "angelscript-dev libangelscript-addon2.35.1")
add_library(krz_angelscript INTERFACE)
target_include_directories(krz_angelscript INTERFACE ${ANGELSCRIPT_INCLUDE_DIR})
target_compile_definitions(krz_angelscript INTERFACE AS_DEBIAN_LIB)
target_link_libraries(krz_angelscript INTERFACE ${ANGELSCRIPT_ADDON_LIBRARY} ${ANGELSCRIPT_LIBRARY} Threads::Threads)

find_package(GTest)
krz_require(GTest_FOUND "GoogleTest" "libgtest-dev")
