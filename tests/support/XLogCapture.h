#pragma once

#include <juce_core/juce_core.h>

/**
    Lets a test read what the system logs.

    While it lives, LOG_TO_FILE is on and the log level is the one given; the
    previous values come back when it goes. If the log file of this process
    has not been opened yet, it is opened in a temporary folder that lasts
    until the process ends, whatever application folder a test has set. The capture reads only the lines appended after
    it was created, also when the file was set aside full once meanwhile.
*/
class XLogCapture
{
public:
    explicit XLogCapture (int level = 4);
    ~XLogCapture();

    /** Whole lines appended since construction, without their CR LF. */
    juce::StringArray getLines() const;

    /** The message texts of those lines (what follows the level field). */
    juce::StringArray getMessages() const;

    /** True when one of the messages equals the text exactly. */
    bool hasMessage (const juce::String& message) const;

private:
    juce::int64 startSize = 0;
    int previousLevel = 0;
    bool previousLogToFile = false;

    JUCE_DECLARE_NON_COPYABLE (XLogCapture)
};
