/*
 * Loads and saves editor scripts as UTF-8, reporting each failure as a Result; load assigns the
 * caller's string only after all checks have passed.
 */
#include "gui/views/LuaScriptFile.h"

#include "foundation/XFileSaving.h"

#include <filesystem>

juce::Result LuaScriptFile::load (const juce::File& file, juce::String& script)
{
    std::error_code error;

    // Checked before opening, since opening a pipe or device could block. The error code keeps the
    // check from throwing.
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return juce::Result::fail ("The script file " + file.getFullPathName() + " is not a file that can be read.");

    juce::FileInputStream input (file);

    if (input.failedToOpen())
        return juce::Result::fail ("The script file " + file.getFullPathName() + " could not be opened.");

    juce::MemoryBlock bytes;

    // The one extra byte tells a file of exactly 1048576 bytes, which is accepted, from a longer
    // one.
    if (input.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
        return juce::Result::fail ("The script file " + file.getFullPathName() + " is larger than 1 MiB and was not loaded.");

    script = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
    return juce::Result::ok();
}

juce::Result LuaScriptFile::save (const juce::File& file, const juce::String& script)
{
    const bool saved = XUtility::XsaveFileAtomically (file, [&script] (juce::OutputStream& stream)
    {
        // The byte count leaves out the terminating zero.
        return stream.write (script.toRawUTF8(), script.getNumBytesAsUTF8());
    });

    return saved ? juce::Result::ok()
                 : juce::Result::fail ("The script could not be saved to " + file.getFullPathName() + "; the file was left as it was.");
}
