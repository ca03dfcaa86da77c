# Every outside library the project links, found once here and exposed as targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)
find_package(GLEW REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(Boost REQUIRED COMPONENTS thread)
pkg_check_modules(OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
# DCMTK: Debian's package config exports one imported target per module (DCMTK::dcmdata, ...).
find_package(DCMTK CONFIG REQUIRED)

# ITK, only the modules the scan volumes use: images and buffer import (ITKCommon, which also
# holds the minimum/maximum calculator), the intensity rescale and subtraction (ITKImageIntensity),
# and the registration framework: methods and Mattes metric (ITKRegistrationCommon), optimizers
# (ITKOptimizers), transforms and their moments initializer (ITKTransform, ITKImageStatistics),
# resampling and pyramids (ITKImageGrid, ITKSmoothing) and interpolation (ITKImageFunction). Its
# include and link settings are kept on one target instead of ITK's directory-wide use file.
find_package(ITK 5.2 REQUIRED COMPONENTS ITKCommon ITKImageIntensity ITKRegistrationCommon
  ITKOptimizers ITKTransform ITKImageStatistics ITKImageGrid ITKSmoothing ITKImageFunction)
add_library(vexa_itk INTERFACE)
target_include_directories(vexa_itk SYSTEM INTERFACE ${ITK_INCLUDE_DIRS})
target_link_libraries(vexa_itk INTERFACE ${ITK_LIBRARIES})
# VTK for the atlas's mesh data only (polygon data and its filters), never for drawing. The
# ray-cast benchmark also draws with VTK's OpenGL modules, whose targets name X11::X11 without
# finding it; it must be found where VTK's targets are made.
if(VEXA_BENCH)
  find_package(X11 REQUIRED)
endif()
find_package(VTK 9.1 REQUIRED COMPONENTS CommonCore CommonDataModel CommonComputationalGeometry
  FiltersCore FiltersFlowPaths FiltersSources IOLegacy FiltersModeling FiltersGeneral CommonTransforms)

# TinyXML 2.6 ships neither a CMake nor a pkg-config file; Debian's header turns STL support on.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(vexa_tinyxml INTERFACE)
target_include_directories(vexa_tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(vexa_tinyxml INTERFACE ${TINYXML_LIBRARY})

# SOIL decodes pictures; stb_image comes with it.
find_path(SOIL_INCLUDE_DIR SOIL/SOIL.h REQUIRED)
find_library(SOIL_LIBRARY SOIL REQUIRED)
add_library(vexa_soil INTERFACE)
target_include_directories(vexa_soil INTERFACE ${SOIL_INCLUDE_DIR})
target_link_libraries(vexa_soil INTERFACE ${SOIL_LIBRARY})

# The OpenGL stack: compatibility profile entry points through GLEW, plus GLU.
add_library(vexa_gl INTERFACE)
target_link_libraries(vexa_gl INTERFACE GLEW::GLEW OpenGL::GL OpenGL::GLU)

if(VEXA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VEXA_BENCH)
  find_package(benchmark REQUIRED)
endif()
