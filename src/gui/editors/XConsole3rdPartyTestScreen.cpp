/*
 * Runs one write or read test on a worker thread and shows the bytes sent, the bytes received and
 * a result line. XstartTest copies the marks to draw from the parameter, clears its old test bytes
 * and starts the thread; from then on a one-second timer repaints, and paint fetches the bytes
 * from the parameter each time. The parameter is borrowed and shared with the tester, so
 * XstopTestOf has to run before a parameter under test is deleted.
 */
#include "gui/editors/XConsole3rdPartyTestScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "proxies/XDSP3rdPartyProxy.h"

namespace
{
    const juce::Colour background { 0xffbfc6cd };
    const juce::Colour captionColour { 0xff323232 };
    // Exclusive limit: a reply of 99 bytes is shown, while one of 100 bytes or more is treated
    // like no reply at all.
    constexpr int maximumReply = 100;

    juce::String guiText (int row)     { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageText (int row) { return XTextLookup::XgetInstance().XgetMessageText (row); }

    void setUpCaption (juce::Component& owner, juce::Label& label, const juce::String& text, float height)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, captionColour);
        owner.addAndMakeVisible (label);
    }

    /** A 1-based window; an unset one (-1) marks nothing. */
    juce::Range<int> windowOf (int start, int length)
    {
        // The end is exclusive: start 3 with length 2 gives 3 to 5, which covers bytes 3 and 4.
        return start >= 1 && length >= 1 ? juce::Range<int> { start, start + length } : juce::Range<int>();
    }
}

XConsole3rdPartyTestScreen::XConsole3rdPartyTestScreen()
{
    setUpCaption (*this, sentCaption, guiText (485), 15.0f);
    setUpCaption (*this, sentCharacterCaption, guiText (461), 12.0f);
    setUpCaption (*this, sentHexCaption, guiText (478), 12.0f);
    setUpCaption (*this, readCaption, guiText (486), 15.0f);
    setUpCaption (*this, readCharacterCaption, guiText (461), 12.0f);
    setUpCaption (*this, readHexCaption, guiText (478), 12.0f);
    setSize (680, 350);
}

XConsole3rdPartyTestScreen::~XConsole3rdPartyTestScreen()
{
    stopTimer();
    endTest();
    parameter = nullptr;
}

void XConsole3rdPartyTestScreen::endTest()
{
    if (tester == nullptr)
        return;

    // The reply wait checks the exit flag every 20 ms, so this wait is short;
    // a running thread is never deleted.
    tester->signalThreadShouldExit();
    // -1 means no timeout: the message thread blocks here until the worker has left its run, and
    // only then is the object deleted.
    tester->waitForThreadToExit (-1);
    tester.reset();
}

bool XConsole3rdPartyTestScreen::isTestRunning() const
{
    return tester != nullptr && tester->isThreadRunning();
}

void XConsole3rdPartyTestScreen::XstopTestOf (const XDSP3rdPartyParameterID* tested)
{
    // The pointers are compared, so a call for another parameter leaves the current test alone.
    // After a match the parameter is null and paint draws only the empty frame.
    if (tested == nullptr || tested != parameter)
        return;

    stopTimer();
    endTest();
    parameter = nullptr;
    repaint();
}

void XConsole3rdPartyTestScreen::XstartTest (XDSP3rdPartyParameterID* tested, int kind)
{
    // Stopped for every path below: a refused start sets it going again through timerCallback, a
    // null parameter leaves it off, and a new test starts it last.
    stopTimer();

    if (isTestRunning())
    {
        // The running test keeps its parameter and goes on being shown.
        timerCallback();
        XshowWarningOkCancelBox (messageText (158));
        return;
    }

    parameter = tested;
    testKind = kind;

    if (parameter == nullptr)
        return;

    // Taken once per test, so the marks keep the settings the test began with, while the bytes are
    // read afresh at each repaint.
    hasStart = parameter->getStartType() != 0;
    hasEnd = parameter->getEndType() != 0;
    checksumType = parameter->getCheckSumType();
    hasChecksum = checksumType != 0;
    hasValue = parameter->getValueFormat() != 0;
    isTcp = parameter->getTransport() == 0;
    checksumRange = windowOf (parameter->getCheckSumStart(), parameter->getCheckSumLength());
    writeValueRange = windowOf (parameter->getWriteValueStart(), parameter->getWriteValueLength());
    readResultValueRange = windowOf (parameter->getReadResultValueStart(), parameter->getReadResultValueLength());

    readCaption.setVisible (isTcp);
    readCharacterCaption.setVisible (isTcp);
    readHexCaption.setVisible (isTcp);

    setSize (getWidth(), top + 375);
    // setSize calls resized only when the size really changes, so a second test at the same size
    // needs this explicit call.
    resized();

    // The old thread has already ended, as isTestRunning was false above. The bytes are cleared
    // before the new thread starts, so an earlier reply can't be shown as the answer to this test.
    tester.reset();
    parameter->clearTestBytes();
    tester = std::make_unique<XDSP3rdPartyTestProcessor> (kind == writeTest ? 1 : 0, parameter);
    tester->startThread();
    startTimer (1000);
    repaint();
}

void XConsole3rdPartyTestScreen::timerCallback()
{
    startTimer (1000);
    repaint();
}

void XConsole3rdPartyTestScreen::resized()
{
    sentCaption.setBounds (70, top + 25, 200, 20);
    sentCharacterCaption.setBounds (70, top + 45, 100, 20);
    sentHexCaption.setBounds (70, top + 59, 100, 20);
    readCaption.setBounds (70, top + 175, 200, 20);
    readCharacterCaption.setBounds (70, top + 195, 100, 20);
    readHexCaption.setBounds (70, top + 209, 100, 20);
}

ThirdPartyByteGrid::Marks XConsole3rdPartyTestScreen::getMarks (juce::Range<int> valueRange) const
{
    ThirdPartyByteGrid::Marks marks;
    marks.hasStart = hasStart;
    marks.hasEnd = hasEnd;
    marks.checksumType = hasChecksum ? checksumType : 0;
    marks.checksum = checksumRange;
    marks.hasValue = hasValue;
    marks.value = valueRange;
    return marks;
}

// Picks the result line by elimination: no usable reply gives 148, which also shows while a reply
// is still awaited. A write test takes any reply of 1 to 99 bytes as 151 without parsing it. A
// read test must parse the reply: failure gives 150, success gives 149 followed by the value text
// and the unit.
juce::String XConsole3rdPartyTestScreen::getResultText() const
{
    if (parameter == nullptr || ! isTcp)
        return {};

    const auto received = parameter->getTestReceivedBytes();
    const bool hasReply = received.getSize() > 0 && received.getSize() < (size_t) maximumReply;

    if (! hasReply)
        return messageText (148);

    if (testKind == writeTest)
        return messageText (151);

    int value = 0;

    if (! parameter->XparseReplyValue (received, value))
        return messageText (150);

    return messageText (149) + parameter->XgetValueText (value) + parameter->getUnit();
}

void XConsole3rdPartyTestScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    g.setColour (juce::Colour (0xffdddddd));
    g.drawRoundedRectangle (juce::Rectangle<int> (50, top, getWidth() - 100, 355).toFloat(), 5.0f, 1.0f);
    g.setColour (juce::Colour (0xff5d5d5d));
    g.setFont (juce::Font (12.0f));
    TextFitting::draw (g, guiText (481), { 55, top + 2, 400, 15 }, juce::Justification::centredLeft);

    if (parameter == nullptr)
        return;

    // The y matches that of the sent hex caption, as top + 209 below matches the read one; move
    // each pair together. Sent bytes are drawn for every transport, but the reply and the result
    // line only for TCP.
    const ThirdPartyByteGrid::Layout sentLayout { 180, top + 59, false };
    const auto sent = parameter->getTestSentBytes();
    ThirdPartyByteGrid::paint (g, sent, ThirdPartyByteGrid::characterCaptions (sent), getMarks (writeValueRange),
                               sentLayout);

    if (! isTcp)
        return;

    const auto received = parameter->getTestReceivedBytes();

    // The same size limits as in getResultText, so a reply that is reported as missing is not
    // drawn as a grid either.
    if (received.getSize() > 0 && received.getSize() < (size_t) maximumReply)
    {
        const ThirdPartyByteGrid::Layout receivedLayout { 180, top + 209, false };
        ThirdPartyByteGrid::paint (g, received, ThirdPartyByteGrid::characterCaptions (received),
                                   getMarks (readResultValueRange), receivedLayout);
    }

    const auto result = getResultText();
    // A value is recognised by its leading text 149, so that prefix must stay first in
    // getResultText. Every other result is drawn in red, including the 151 of a write test that
    // got its reply.
    const bool isValue = testKind == readTest && result.startsWith (messageText (149));
    g.setColour (isValue ? juce::Colours::black : juce::Colour (0xffff0000));
    g.setFont (juce::Font (15.0f));
    TextFitting::draw (g, result, { 70, top + 320, 300, 20 }, juce::Justification::centredLeft);
}
