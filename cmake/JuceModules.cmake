# Compiles the JUCE modules once into one static library that every target links,
# so that a change to our own code never recompiles JUCE.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

add_library(juce_modules STATIC)
target_link_libraries(juce_modules
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags)
# Modal loops: the message-box presenter's GUI form answers its callers
# synchronously; every other window runs asynchronously.
target_compile_definitions(juce_modules PUBLIC
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0)

# Hand the module include paths and definitions on to whoever links the library.
target_include_directories(juce_modules INTERFACE $<TARGET_PROPERTY:juce_modules,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_modules INTERFACE $<TARGET_PROPERTY:juce_modules,COMPILE_DEFINITIONS>)

# Debian's JUCE uses the system image and zip libraries.
pkg_check_modules(JUCE_SYS REQUIRED IMPORTED_TARGET freetype2 fontconfig x11 libpng libjpeg zlib)
target_link_libraries(juce_modules PUBLIC PkgConfig::JUCE_SYS dl pthread rt)

# Avahi's compile flags define _REENTRANT, and they reach every library above the
# audio-network one. A precompiled header is reused only where the defines agree,
# so every library is compiled with it (glibc takes it as a no-op).
target_compile_definitions(juce_modules PUBLIC _REENTRANT)
