#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

/**
    The temporary files that saves of a target have left beside it: the
    entries of its folder named "temp_" and the target's name, with "." and
    an ending of the save's own or without (links among them, dangling ones
    too). A save
    that succeeded or failed cleanly leaves none; a write-protected target
    keeps the new content waiting in one. Header only.
*/
namespace XSaveTemporaries
{
    inline juce::Array<juce::File> besides (const juce::File& target)
    {
        juce::Array<juce::File> found;
        const auto prefix = "temp_" + target.getFileName();
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (target.getParentDirectory().getFullPathName().toStdString(), error))
        {
            const juce::String name (juce::CharPointer_UTF8 (entry.path().filename().string().c_str()));

            if (name == prefix || name.startsWith (prefix + "."))
                found.add (target.getSiblingFile (name));
        }

        return found;
    }

    /** The one temporary file beside the target; none when there is not exactly one. */
    inline juce::File theOneBeside (const juce::File& target)
    {
        const auto found = besides (target);
        return found.size() == 1 ? found.getFirst() : juce::File();
    }

    /** Removes every temporary file beside the target (links themselves, folders with what they hold). */
    inline void removeBesides (const juce::File& target)
    {
        for (const auto& file : besides (target))
        {
            if (file.isSymbolicLink())
                file.deleteFile();
            else
                file.deleteRecursively();
        }
    }
}
