# Sourced by the build scripts after they set $root: the ccache settings every
# build shares.

# Paths relative to the checkout, so that a fresh clone in another folder
# reuses the compiled objects of this one.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# Precompiled headers: ccache caches the files that use them only with these
# settings, and hashes the checksum the build writes beside each header
# instead of the header's hundreds of megabytes.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=1
