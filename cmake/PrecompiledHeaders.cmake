# Precompiled headers of the JUCE modules, the standard library and
# GoogleTest, each built once and reused by every target that shares its
# flags: the engine's (no component modules), the window libraries' (with
# them), and a test form of each that adds GoogleTest. A source file then
# pays only for its own code.
#
# A reused header is only valid where the compile options agree, so the anchor
# targets take the flags of the targets that reuse them (the warnings and
# juce_modules' definitions); CMake adds -Winvalid-pch, which says when a
# target falls back to parsing the headers. ccache hashes a checksum written
# beside each header instead of the header itself (scripts/ccache-env.sh),
# one that does not depend on the checkout's folder (cmake/WritePchChecksum.cmake).
option(HARBORLINE_PRECOMPILED_HEADERS "Reuse precompiled headers of JUCE, the standard library and GoogleTest" ON)

set(HARBORLINE_PCH_DIR ${PROJECT_SOURCE_DIR}/cmake/precompiled)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang's driver finds the header's .pch beside it by itself. Unlike the
    # -Xclang form CMake passes by default, ccache sees this option and makes
    # its path relative to the checkout, so another clone hits the cache.
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
endif()

function(harborline_add_pch_anchor target header)
    add_library(${target} STATIC ${HARBORLINE_PCH_DIR}/PrecompiledAnchor.cpp)
    target_link_libraries(${target} PRIVATE juce_modules ${ARGN})
    target_compile_options(${target} PRIVATE ${HARBORLINE_WARNINGS})
    target_precompile_headers(${target} PRIVATE ${header})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Without the header's time stamp inside, a header ccache brings back
        # from another folder's build stays valid.
        target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
        set(pch "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch")
    else()
        set(pch "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -DPCH=${pch} -DCOMPILER=${CMAKE_CXX_COMPILER}
                -DCOMPILER_ID=${CMAKE_CXX_COMPILER_ID} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                -DBINARY_DIR=${PROJECT_BINARY_DIR}
                -P "${PROJECT_SOURCE_DIR}/cmake/WritePchChecksum.cmake"
        VERBATIM)
endfunction()

if(HARBORLINE_PRECOMPILED_HEADERS)
    harborline_add_pch_anchor(harborline_pch ${HARBORLINE_PCH_DIR}/HarborlinePrecompiled.h)
    harborline_add_pch_anchor(harborline_gui_pch ${HARBORLINE_PCH_DIR}/HarborlineGuiPrecompiled.h)
    if(HARBORLINE_BUILD_TESTS)
        find_package(GTest REQUIRED)
        harborline_add_pch_anchor(harborline_test_pch ${HARBORLINE_PCH_DIR}/HarborlineTestPrecompiled.h GTest::gtest)
        harborline_add_pch_anchor(harborline_gui_test_pch ${HARBORLINE_PCH_DIR}/HarborlineGuiTestPrecompiled.h GTest::gtest)
    endif()
endif()

# harborline_use_pch(<target> [TESTS] [GUI])
# Makes the target reuse a shared precompiled header: with TESTS the tests'
# form, with GUI the window libraries' one. The target must link juce_modules
# (and GoogleTest with TESTS).
function(harborline_use_pch target)
    cmake_parse_arguments(ARG "TESTS;GUI" "" "" ${ARGN})
    if(NOT HARBORLINE_PRECOMPILED_HEADERS)
        return()
    endif()
    set(anchor harborline)
    if(ARG_GUI)
        string(APPEND anchor _gui)
    endif()
    if(ARG_TESTS)
        string(APPEND anchor _test)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${anchor}_pch)
endfunction()
