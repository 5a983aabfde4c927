#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The command numbers of the rack-device protocol. The number is the index of
    the command word in the command table; every rack-device message and
    service uses it. */
enum XDravikCommand : int
{
    XdravikCommandNone         = 0,    // "*": no command; never recognised
    XdravikCommandOk           = 1,
    XdravikCommandError        = 2,
    XdravikCommandKeepAlive    = 3,
    XdravikCommandDevInfo      = 4,
    XdravikCommandHeartBeat    = 5,
    XdravikCommandProjectGroup = 6,
    XdravikCommandGet          = 7,
    XdravikCommandGetStr       = 8,
    XdravikCommandSet          = 9,
    XdravikCommandSetStr       = 10,
    XdravikCommandSubscribe    = 11,
    XdravikCommandUnsubscribe  = 12,
    XdravikCommandUpdate       = 13,
    XdravikCommandUpdateStr    = 14,
    XdravikCommandUpload       = 15,
    XdravikCommandDownload     = 16,
    XdravikCommandGetFileInfo  = 17,
    XdravikCommandUploadFile   = 18,
    XdravikCommandDownloadFile = 19,
    XdravikCommandDeleteFile   = 20,
    XdravikCommandLock         = 21,
    XdravikCommandUnlock       = 22,
    XdravikCommandRun          = 23,
    XdravikCommandReset        = 24,
    XdravikCommandSetEthernet  = 25
};

//==============================================================================
/**
    The fixed tables of the rack-device protocol: the command words with the
    kind of value each carries, and the 676 target paths with the 64-bit key
    by which a target is looked up.

    The tables are built once, on first use, and are read-only afterwards:
    every function may be called from any thread. Nothing here fails: an index
    outside a table gives null, -1 or the not-found index.
*/
namespace XDravikTables
{
    /** How the values of a command are written. */
    enum XValueKind : int
    {
        XkindNone    = -1,   // index 0 ("*") and numbers outside the table
        XkindNumeric = 0,
        XkindString  = 1,
        XkindBinary  = 2
    };

    /** Rows of the command table, "*" included. */
    constexpr int XnumberOfCommands = 26;

    /** Rows of the target table; also the index that means "not found". */
    constexpr int XnumberOfTargets = 676;

    /** The command word of an index (0 gives "*"); null outside the table. */
    const char* XgetCommandWord (int command);

    /** The command word's length in bytes; 0 outside the table. */
    int XgetCommandWordLength (int command);

    /** The value kind of a command; XkindNone for 0 and outside the table. */
    XValueKind XgetCommandKind (int command);

    /** The length of the longest command word ("DownloadFile", 12). */
    int XgetLongestCommandWordLength();

    /** The target path of an index; null outside 0 to 675. */
    const char* XgetTargetText (int targetIndex);

    /** The target path's length in bytes; 0 outside the table. */
    int XgetTargetLength (int targetIndex);

    /** The 64-bit key of a target text given as UTF-8 bytes: from 0, for every
        code point key = key * 101 + code point, wrapping at 64 bits. This is
        juce::String::hashCode64 of the same text, so a holder of the text as a
        juce::String computes the same key. A multi-byte sequence cut off by the
        end of the bytes counts with what is there; nothing beyond is read. */
    juce::uint64 XcomputeTargetKey (const void* text, int length);

    /** The index of the target whose key this is, or XnumberOfTargets. */
    int XfindTargetByKey (juce::uint64 key);
}
