#pragma once

#include "gui/editors/ThirdPartyByteGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XDSP3rdPartyParameterID;
class XDSP3rdPartyTestProcessor;

/**
    Sends a third-party parameter's write or read command once to its device
    on a test thread and shows, refreshed once a second, the bytes that went
    out and the bytes that came back, marked as the parameter screen's
    previews mark them, with a line that says what the reply means.

    Owned by XConsole3rdPartyTestDialog. The parameter is borrowed: its holder
    keeps it alive while a test of it runs (see XstopTestOf). The test thread
    fills only the parameter's test bytes, which are read here as copies.

    Message thread only. Destroying the screen asks a running test to stop
    and waits for it to end.
*/
class XConsole3rdPartyTestScreen final : public juce::Component,
                                         private juce::Timer
{
public:
    enum TestKind
    {
        writeTest = 0,
        readTest = 1
    };

    static constexpr int top = 10;

    XConsole3rdPartyTestScreen();
    ~XConsole3rdPartyTestScreen() override;

    /** Starts a test of the parameter; while the previous test still runs
        only warns and starts nothing. */
    void XstartTest (XDSP3rdPartyParameterID* parameter, int kind);

    /** When a test of this parameter runs, asks it to stop and waits for it;
        the parameter is dropped. */
    void XstopTestOf (const XDSP3rdPartyParameterID* parameter);

    /** Whether a test thread still runs. */
    bool isTestRunning() const;

    /** The result line as it reads now (empty for a UDP write). */
    juce::String getResultText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void endTest();
    ThirdPartyByteGrid::Marks getMarks (juce::Range<int> valueRange) const;

    XDSP3rdPartyParameterID* parameter = nullptr;
    int testKind = writeTest;
    std::unique_ptr<XDSP3rdPartyTestProcessor> tester;

    // Taken from the parameter when a test starts.
    bool hasStart = false, hasEnd = false, hasChecksum = false, hasValue = false, isTcp = true;
    int checksumType = 0;
    juce::Range<int> checksumRange, writeValueRange, readResultValueRange;

    juce::Label sentCaption, sentCharacterCaption, sentHexCaption;
    juce::Label readCaption, readCharacterCaption, readHexCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyTestScreen)
};
