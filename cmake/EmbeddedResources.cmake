# harborline_embed_resources(<target> <folder>)
#
# Packs every file below <folder> into the resource table compiled into <target>.
# The packer stops the build when two files map to the same resource name or hash.
function(harborline_embed_resources target folder)
    file(GLOB_RECURSE resourceFiles CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
    list(FILTER resourceFiles EXCLUDE REGEX "/\\.[^/]*$")
    list(SORT resourceFiles)

    set(generated "${CMAKE_CURRENT_BINARY_DIR}/XEmbeddedResourceData.cpp")
    add_custom_command(
        OUTPUT "${generated}"
        COMMAND resource_packer "${generated}" ${resourceFiles}
        DEPENDS resource_packer ${resourceFiles}
        COMMENT "Packing embedded resources"
        VERBATIM)
    target_sources(${target} PRIVATE "${generated}")
endfunction()
