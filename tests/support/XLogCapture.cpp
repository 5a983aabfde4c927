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
    juce::MemoryBlock content;
    XUtility::XgetLogFile().loadFileAsData (content);

    if ((juce::int64) content.getSize() <= startSize)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (content.getData()) + startSize,
                                              (int) ((juce::int64) content.getSize() - startSize));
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
