# Writes <PCH>.sum, the checksum of a precompiled header, which ccache hashes
# instead of the header itself (its pch_external_checksum setting).
file(SHA256 "${PCH}" checksum)
file(WRITE "${PCH}.sum" "${checksum}\n")
