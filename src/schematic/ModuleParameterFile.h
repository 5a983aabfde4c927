#pragma once

#include "schematic/XModulePreset.h"

#include <memory>

/**
    The module parameter file: one module's current values saved by the user
    and read back into a module of the same kind (XML type 12).

        header (XML_TYPE="12")
        \n<DSP_PARAMETER  DSP_DEF_NAME=".." NUM_IN_GROUP=".." NUM_OUT_GROUP=".." NUM_AUX="..">
        \n<PRESET DEF_ID="230000" ID="1000"> ...values... \n</PRESET>
        \n</DSP_PARAMETER>\n
        footer

    The writer saves the target atomically; the reader parses the user's file
    through the guarded XML parser and takes values only from an element that
    names the same module kind. Both run on the message thread and log
    nothing: the module's operations map their answers to the user's texts
    and the log.
*/
namespace ModuleParameterFile
{
    /** What a file is written for, or must have been written for. */
    struct ModuleKind
    {
        juce::String definitionName;
        int numIn = 0;
        int numOut = 0;
        int numAux = 0;    ///< the module's frequency count
    };

    /** Where writing stopped. */
    enum class WriteResult
    {
        written,
        headerFailed,
        startFailed,        ///< the DSP_PARAMETER start tag
        valuesFailed,
        endFailed,          ///< the DSP_PARAMETER end tag
        footerFailed,
        saveFailed          ///< the save failed outside the writes: no temporary
                            ///< file could be made or the target not be replaced
    };

    WriteResult write (const juce::File& target, const ModuleKind& kind, const XModulePreset& values);

    enum class ReadResult
    {
        loaded,
        wrongFileType,      ///< not a parameter file (XML type other than 12)
        otherModuleKind,    ///< written for another definition or shape
        nothingUsable       ///< unreadable, or no current-value set in it
    };

    /** Reads the DSP_PARAMETER elements of the file in order. Each must match
        the kind (absent numbers read 0), else the file is refused; the first
        PRESET child of them that loads with ID 1000 goes to values, made by
        the factory with the given parent. */
    ReadResult read (const juce::File& source, const ModuleKind& kind, XBaseObject* presetParent,
                     std::unique_ptr<XModulePreset>& values);
}
