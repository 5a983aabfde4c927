#pragma once

#include <juce_core/juce_core.h>

/**
    File helpers shared by the project, schematic and DSP code: the digest of a
    file, the check of a document that carries its own digest, the backups kept
    beside a project file, and the reader of FIR coefficient files.

    Only a regular file counts as readable: an empty or missing path, a
    folder, a FIFO or a device never does, and nothing waits on one. Each
    reader refuses a file above its bound before reading it.
    Stateless; each call runs on the caller's thread, and the caller owns the
    files it passes. Nothing here logs; failures show only in the result.
*/
namespace XUtility
{
    /** The largest file XgetFileMD5HexString and XverifyFileHash read: the
        largest XML text the system parses. */
    constexpr juce::int64 maxDigestFileBytes = juce::int64 (256) * 1024 * 1024;

    /** The MD5 digest of the file's bytes as 32 lower-case hexadecimal digits.
        An empty path, a missing file, a folder, an unreadable file and an empty
        file all give the empty text (not the digest of zero bytes), and so
        does a file above maxDigestFileBytes. The whole file is read into
        memory. */
    juce::String XgetFileMD5HexString (const juce::File& file);

    /** True when the document's FILE_HASH value holds its own digest.

        The file is loaded as text (a byte-order mark is honoured, UTF-8
        otherwise, ill-formed bytes reading as U+FFFD). The 32 characters that follow FILE_HASH=" at its first
        occurrence must equal the lower-case MD5 digest of the text's UTF-8
        bytes with those 32 characters replaced by blanks. No FILE_HASH, a value
        that would run past the end of the text, the blank placeholder, an
        upper-case digest and any unreadable file give false.
    */
    bool XverifyFileHash (const juce::File& file);

    /** Keeps the last three copies of a file before it is overwritten:
        "<full path>_Backup_1" (newest) to "_Backup_3". Backup 3 is dropped,
        2 becomes 3, 1 becomes 2 and a fresh copy of the file (same bytes, same
        permissions) becomes 1; when the file does not exist, no new backup 1
        is made. The copy is written whole and checked before anything moves,
        and the moves are renames, so a failure never costs a version: false
        when the copy or a rename failed (the copy is then removed). An empty
        path does nothing and answers true.
        @see BackupRotation, which does the same in two steps. */
    bool XrotateBackupFiles (const juce::File& file);

    /** Copies the file to "<full path>_<version>", replacing what is there.

        The version text comes out of the file being opened, so '/', '\\' and
        control characters in it are turned into '_' before it becomes part of
        a path: the copy always lands beside the file ("4_0_0" stays as it is).
        Failures are ignored. An empty path does nothing.
    */
    void XbackupFileWithVersion (const juce::File& file, const juce::String& versionText);

    /** Reads an FIR coefficient file: numbers as text, separated by line
        feeds, carriage returns, blanks or commas.

        On success the block holds one 32-bit float per number, in file order,
        each as four big-endian IEEE 754 bytes, and nothing else. A number is a
        run starting at a digit, '+', '-' or '.' and ending at a separator; a
        run that meets a byte above 0x7F is dropped. A run is read as far as it
        fits a decimal number (readLeadingDouble); a lone '.' reads as 0.

        On failure returns false, leaves the block untouched and sets errorText
        from the message table: a missing or unusable path (no regular file)
        gives message 401 followed by the full path; an unreadable or empty
        file, one larger than 16 MiB, one without
        numbers, or one with a number that is no finite float (an infinity, a
        NaN, or beyond the float range) gives message 402; more numbers than
        maxCoefficients gives message 403, the count, then message 404.
    */
    bool XloadFIRCoefficientsFile (const juce::File& file, juce::MemoryBlock& coefficients,
                                   int maxCoefficients, juce::String& errorText);
}
