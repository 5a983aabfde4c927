#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include "XLog.h"
#include "XSystemSettings.h"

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

    if (XUtility::XgetLogFile() == juce::File() && settings.applicationDataFolder.isEmpty())
        settings.applicationDataFolder = processLogFolder().getFolder().getFullPathName();

    settings.logToFile = true;
    XUtility::XcurrentLogLevel = level;
    XUtility::XopenLogFile();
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
