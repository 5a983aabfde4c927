# Makes a clang build warn, as gcc's -Wshadow does, where a name in a member
# function shadows a member of the class that clang's own warnings leave out:
# an inherited data member (private ones included), an enumerator, a nested
# type or alias, a member template. It builds the plugin
# tools/shadow_check/ShadowCheckPlugin.cpp against the compiler's own clang
# headers (Debian: libclang-<major>-dev) while configuring, so that it is there
# before any target compiles, and adds it to HARBORLINE_WARNINGS.
#
# ccache hashes a plugin by its size and time stamp: the plugin gets a time
# stamp made from its source's checksum, so that a fresh clone's build hits the
# cache and a changed plugin does not.
#
# The plugin is ours: it compiles with our warnings (errors when the build
# makes them errors), clang's headers taken as the system's.

string(REGEX MATCH "^[0-9]+" harborlineClangMajor "${CMAKE_CXX_COMPILER_VERSION}")
set(harborlineClangIncludes "/usr/lib/llvm-${harborlineClangMajor}/include")

if(NOT EXISTS "${harborlineClangIncludes}/clang/AST/RecursiveASTVisitor.h")
    message(FATAL_ERROR "HARBORLINE_SHADOW_CHECK needs clang's headers in ${harborlineClangIncludes} "
                        "(Debian: libclang-${harborlineClangMajor}-dev)")
endif()

set(harborlineShadowSource "${PROJECT_SOURCE_DIR}/tools/shadow_check/ShadowCheckPlugin.cpp")
set(harborlineShadowDir "${PROJECT_BINARY_DIR}/shadow_check")
set(harborlineShadowPlugin "${harborlineShadowDir}/libHarborlineShadowCheck.so")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${harborlineShadowSource}")

file(SHA256 "${harborlineShadowSource}" harborlineShadowChecksum)
set(harborlineShadowStamp "${harborlineShadowDir}/build-key.sha256")
set(harborlineShadowBuilt "")

# Built again when its warnings change, as when the build starts making them errors.
string(SHA256 harborlineShadowBuildKey "${harborlineShadowChecksum} ${HARBORLINE_WARNINGS}")

if(EXISTS "${harborlineShadowStamp}")
    file(READ "${harborlineShadowStamp}" harborlineShadowBuilt)
endif()

if(NOT EXISTS "${harborlineShadowPlugin}" OR NOT harborlineShadowBuilt STREQUAL harborlineShadowBuildKey)
    message(STATUS "Building the shadow check plugin")
    file(MAKE_DIRECTORY "${harborlineShadowDir}")

    # Compiled through the build's launcher (ccache caches the object), linked apart.
    # The plugin runs inside the compiler, whose libraries have no RTTI and no sanitizer.
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} "${CMAKE_CXX_COMPILER}" -std=c++17 -O2 -fPIC -fno-rtti ${HARBORLINE_WARNINGS}
                -isystem "${harborlineClangIncludes}" -c "${harborlineShadowSource}" -o "${harborlineShadowDir}/ShadowCheckPlugin.o"
        RESULT_VARIABLE harborlineShadowResult
        ERROR_VARIABLE harborlineShadowErrors)

    # Warnings that are not errors are shown all the same.
    if(harborlineShadowResult EQUAL 0 AND NOT harborlineShadowErrors STREQUAL "")
        message(WARNING "The shadow check plugin built with warnings:\n${harborlineShadowErrors}")
    endif()

    if(harborlineShadowResult EQUAL 0)
        execute_process(
            COMMAND "${CMAKE_CXX_COMPILER}" -shared -o "${harborlineShadowPlugin}" "${harborlineShadowDir}/ShadowCheckPlugin.o"
            RESULT_VARIABLE harborlineShadowResult
            ERROR_VARIABLE harborlineShadowErrors)
    endif()

    if(NOT harborlineShadowResult EQUAL 0)
        message(FATAL_ERROR "The shadow check plugin did not build:\n${harborlineShadowErrors}")
    endif()

    string(SUBSTRING "${harborlineShadowChecksum}" 0 7 harborlineShadowSeconds)
    math(EXPR harborlineShadowSeconds "0x${harborlineShadowSeconds}")
    execute_process(COMMAND touch -d "@${harborlineShadowSeconds}" "${harborlineShadowPlugin}"
                    RESULT_VARIABLE harborlineShadowResult)

    if(NOT harborlineShadowResult EQUAL 0)
        message(FATAL_ERROR "Could not set the shadow check plugin's time stamp")
    endif()

    file(WRITE "${harborlineShadowStamp}" "${harborlineShadowBuildKey}")
endif()

# The JUCE modules are not ours: their declarations are left alone.
list(APPEND HARBORLINE_WARNINGS
    "-fplugin=${harborlineShadowPlugin}"
    "SHELL:-Xclang -plugin-arg-harborline-shadow -Xclang ignore=${JUCE_MODULES_DIR}/")
