#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"

namespace
{
    // One folder for the log of a test process that has no application folder of its own.
    const XTemporaryFolder& processLogFolder()
    {
        static const XTemporaryFolder folder;
        return folder;
    }

    // "YYYY-MM-DD hh:mm:ss.mmm *LEVEL  * " is 34 characters.
    constexpr int messageColumn = 34;
}

XLogCapture::XLogCapture (int level)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    previousLevel = XUtility::XcurrentLogLevel.load();
    previousLogToFile = settings.logToFile.load();

    settings.logToFile = true;
    XUtility::XcurrentLogLevel = level;

    // The log is opened once per process: open it in a folder that outlives every
    // test, never in the sandbox of the test that happens to log first.
    if (XUtility::XgetLogFile() == juce::File())
    {
        const auto applicationFolder = settings.applicationDataFolder;
        settings.applicationDataFolder = processLogFolder().getFolder().getFullPathName();
        XUtility::XopenLogFile();
        settings.applicationDataFolder = applicationFolder;
    }

    startSize = XUtility::XgetLogFile().getSize();
}

XLogCapture::~XLogCapture()
{
    XUtility::XcurrentLogLevel = previousLevel;
    XSystemSettings::XgetSystemSettings().logToFile = previousLogToFile;
}

juce::StringArray XLogCapture::getLines() const
{
    const auto textFrom = [] (const juce::File& file, juce::int64 offset)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);

        if ((juce::int64) content.getSize() <= offset)
            return juce::String();

        return juce::String::fromUTF8 (static_cast<const char*> (content.getData()) + offset,
                                       (int) ((juce::int64) content.getSize() - offset));
    };

    // A file shorter than at the start was set aside full meanwhile (once: a capture is short).
    auto text = textFrom (XUtility::XgetLogFile(), startSize);

    if (XUtility::XgetLogFile().getSize() < startSize)
        text = textFrom (XUtility::XgetKeptLogFile (1), startSize) + textFrom (XUtility::XgetLogFile(), 0);

    juce::StringArray lines;
    lines.addTokens (text, "\r\n", {});
    lines.removeEmptyStrings (false);
    return lines;
}

juce::StringArray XLogCapture::getMessages() const
{
    juce::StringArray messages;

    for (const auto& line : getLines())
        messages.add (line.substring (messageColumn));

    return messages;
}

bool XLogCapture::hasMessage (const juce::String& message) const
{
    return getMessages().contains (message);
}
