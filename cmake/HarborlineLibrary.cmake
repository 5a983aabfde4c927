# harborline_add_library(<name> [GUI] SOURCES <files>... [LINKS <libraries>...])
#
# One static library of our own code, named harborline_<name>. Every library
# exports the src/ folder, so includes name the library they reach
# ("foundation/XLog.h"). LINKS lists only the libraries whose headers the
# sources include; JUCE comes with the foundation. GUI marks a library of
# windows and components (it reuses the precompiled header that holds them).
function(harborline_add_library name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS" ${ARGN})
    set(target harborline_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} juce_modules)
    target_compile_options(${target} PRIVATE ${HARBORLINE_WARNINGS})
    if(ARG_GUI)
        harborline_use_pch(${target} GUI)
    else()
        harborline_use_pch(${target})
    endif()
endfunction()
