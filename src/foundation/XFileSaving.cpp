#include "foundation/XFileSaving.h"

#include <cstdio>

namespace XUtility
{
namespace
{
    constexpr size_t saveBufferSize = 32768;
}

juce::File XgetTemporarySaveFile (const juce::File& target)
{
    return target.getSiblingFile ("temp_" + target.getFileName());
}

bool XsaveFileAtomically (const juce::File& target,
                          const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    const auto temp = XgetTemporarySaveFile (target);

    if (temp.existsAsFile())
        temp.deleteFile();

    if (! temp.create().wasOk() || ! temp.existsAsFile())
        return false;

    {
        juce::FileOutputStream stream (temp, saveBufferSize);

        if (! stream.openedOk())
            return false;

        // FileOutputStream appends; the temporary file must start empty.
        if (! stream.setPosition (0) || ! stream.truncate().wasOk())
            return false;

        if (! writeContent (stream))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    // rename() replaces the target in one step; the old file stays until then.
    return std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
}
