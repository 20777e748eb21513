# What the Windows build on a Linux machine (the windows-mingw preset) needs beyond the toolchain
# file: GoogleTest built from Debian's sources for MinGW, a static zlib, the tests run under Wine
# one executable at a time, and the Qt plugins linked into every program.

# Qt for Windows as scripts/build-qt-windows.sh installs it, outside the project's tree.
if(NOT PICTOMA_QT_WINDOWS)
    if(DEFINED ENV{PICTOMA_QT_WINDOWS})
        set(qt_dir "$ENV{PICTOMA_QT_WINDOWS}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(qt_dir "$ENV{XDG_CACHE_HOME}/pictoma/qt-6.4.2-mingw")
    else()
        set(qt_dir "$ENV{HOME}/.cache/pictoma/qt-6.4.2-mingw")
    endif()
    set(PICTOMA_QT_WINDOWS "${qt_dir}" CACHE PATH "Qt for Windows (scripts/build-qt-windows.sh)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${PICTOMA_QT_WINDOWS}")
list(APPEND CMAKE_PREFIX_PATH "${PICTOMA_QT_WINDOWS}")
# moc, rcc and uic are the build machine's own Qt 6.4.2 tools (qt6-base-dev-tools).
set(QT_HOST_PATH "/usr" CACHE PATH "Qt's host tools for the cross build")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake" CACHE PATH
    "CMake files of Qt's host tools")

# Debian ships GoogleTest's sources, not MinGW libraries of it.
set(PICTOMA_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (googletest)")

if(PICTOMA_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(${PICTOMA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The static zlib (libz-mingw-w64-dev), so that the programs need no zlib1.dll.
find_library(ZLIB_LIBRARY NAMES libz.a z)

# Every test program runs under Wine (scripts/wine-run.sh) as one test: starting Wine once per
# test case would take longer than the tests. The number of test cases is in each one's output.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh")
endif()
function(gtest_discover_tests target)
    cmake_parse_arguments(arg "" "" "PROPERTIES" ${ARGN})
    add_test(NAME ${target} COMMAND ${target})
    if(arg_PROPERTIES)
        set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()

# Static Qt links the windows platform plugin and the image formats into every program by itself;
# the offscreen platform (the tests, the smoke tests) and the SVG formats it is told about.
function(pictoma_windows_qt_plugins)
    if(NOT PICTOMA_BUILD_QT)
        return()
    endif()
    set(dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(t IN LISTS targets)
            get_target_property(type ${t} TYPE)
            if(type STREQUAL "EXECUTABLE")
                qt_import_plugins(${t} INCLUDE Qt6::QOffscreenIntegrationPlugin
                    Qt6::QSvgPlugin Qt6::QSvgIconPlugin)
            endif()
        endforeach()
    endwhile()
endfunction()

# The bitmap corpus beside the checkout, as the Windows tests see it under Wine (drive Z: is the
# Linux root).
set(PICTOMA_BMPSUITE_DIR "Z:${CMAKE_SOURCE_DIR}/../shared/bmpsuite" CACHE PATH
    "BMP suite corpus")
