// The precompiled headers' own targets need one source file to build them.
