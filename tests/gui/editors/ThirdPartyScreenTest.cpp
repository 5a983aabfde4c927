#include "ThirdPartyEditorsTestSupport.h"
#include "gui/editors/XConsole3rdPartyDialog.h"
#include "gui/editors/XConsole3rdPartyTestDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "proxies/DSPProxyServices.h"

#include "XFreePort.h"
#include "XGenericTcpPeer.h"
#include "XLoopbackUdpPeer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    // The pixel checks below count their rows from this offset, so they move along with the
    // command area.
    constexpr int ct = XConsole3rdPartyScreen::commandsTop;

    /** A screen bound to a control's own third-party parameter. */
    class ThirdPartyScreen : public ::testing::Test
    {
    protected:
        ThirdPartyScreen()
        {
            control.XobjectInitialize();
            control.XaddThirdPartyParameterID();
            bool changed = false;
            parameter().setIP ("127.0.0.1", changed);
            parameter().setPort (5000, changed);
        }

        XDSP3rdPartyParameterID& parameter() { return *control.getThirdPartyView(); }
        // The screen's working copy, not the record in parameter(); comparing the two shows
        // whether an edit has been applied or is still waiting.
        XDSP3rdPartyParameterID& edited()    { return screen.getEditedParameter(); }

        // Loads the parameter into the screen, so changes made to parameter() beforehand show up
        // in edited(). It may be called again to load a changed parameter, as the connection test
        // does for each port.
        void bind (bool allowRead = true, bool allowWrite = true)
        {
            screen.XsetControlParameter (&control, &parameter(), allowRead, allowWrite);
        }

        static void enter (juce::TextEditor& editor, const juce::String& text)
        {
            // The text is set without a change notification, so the return key alone commits it.
            // The editor posts its return-key message rather than handling it at once, hence the
            // delivery before the caller checks anything.
            editor.setText (text, false);
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            deliverPosted();
        }

        // The synchronous notification has the screen's reaction finished on return, so no pumping
        // is needed. In the transport, check-sum and value-format boxes the id is one above the
        // stored value, as JUCE keeps id 0 for no selection: choosing 2 for the transport stores
        // 1.
        static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

        juce::StringArray shownMessages() const
        {
            juce::StringArray messages;

            for (const auto& box : env.boxes.shown)
                messages.add (box.message);

            return messages;
        }

        // Members are destroyed in reverse order, so the screen goes before the control whose
        // parameter it is bound to, and the environment outlives both.
        EditorsEnvironment env;
        PlainControl control;
        XConsole3rdPartyScreen screen;
    };

    /** Holds the connection test until released or its thread is told to exit,
        so that it can be seen running, and notes how it ended. */
    class HeldConnectionTest final : public DSPProxyServices
    {
    public:
        // Swaps itself in as the service and keeps the instance it displaced, which the destructor
        // puts back so that later tests get the usual one.
        HeldConnectionTest() : previous (DSPProxyServices::setInstance (this)) {}
        ~HeldConnectionTest() override { release.signal(); DSPProxyServices::setInstance (previous); }

        // Leaves its loop in one of three ways: the release is signalled, the calling thread is
        // asked to exit, or ten seconds pass, which keeps a failed test from hanging. The 10 ms
        // wait is also the interval at which an exit request is noticed. It returns true in each
        // case, so a released test is reported as a success.
        bool thirdPartyTestConnection (ThirdPartyParameter*) override
        {
            const auto end = juce::Time::getMillisecondCounter() + 10000;

            while (! release.wait (10) && juce::Time::getMillisecondCounter() < end)
            {
                if (juce::Thread::currentThreadShouldExit())
                {
                    // Set on this way out only, so a test can tell an exit request from a release
                    // or a timeout.
                    toldToExit = true;
                    break;
                }
            }

            ended = true;
            return true;
        }

        juce::WaitableEvent release;
        // Written on the thread that runs the connection test and read on the test's own thread,
        // hence atomic.
        std::atomic<bool> toldToExit { false }, ended { false };

    private:
        DSPProxyServices* previous;
    };

    /** Notes the results of dialogs launched with the parameter dialog's identifier. */
    struct ResultLog final : XModalDialogResultListener
    {
        ResultLog()  { XaddListener (this); }
        ~ResultLog() override { XremoveListener (this); }

        // Results of dialogs launched under another identifier are skipped, so the size of the
        // list counts closings of the parameter dialog alone and can be waited on.
        void XmodalDialogResultCallback (int resultId, int modalResult) override
        {
            if (resultId == XConsole3rdPartyDialog::resultId)
                results.push_back (modalResult);
        }

        std::vector<int> results;
    };
}

// Reading is switched on in the control's parameter before binding, so the TCP and reading parts
// start out visible. The assertions ahead of the switch confirm that; without them the later
// checks would also pass for parts that had never been shown.
TEST_F (ThirdPartyScreen, UDPHidesTheTCPPartsAndClearsReading)
{
    bool changed = false;
    parameter().XsetReadEnable (true, changed);
    parameter().XsetReadCommand ("R", changed);
    parameter().XsetReadResultCommand ("V", changed);
    bind();

    ASSERT_TRUE (screen.keepConnectedToggle.isVisible());
    ASSERT_TRUE (screen.connectionTestButton.isVisible());
    ASSERT_TRUE (screen.readToggle.isEnabled());
    ASSERT_TRUE (screen.testReadButton.isVisible());

    choose (screen.transportBox, 2);

    EXPECT_EQ (edited().getTransport(), 1);
    EXPECT_FALSE (edited().isReadEnabled());
    EXPECT_FALSE (screen.keepConnectedToggle.isVisible());
    EXPECT_FALSE (screen.connectionTestButton.isVisible());
    EXPECT_FALSE (screen.statusLabel.isVisible());
    EXPECT_FALSE (screen.readToggle.isEnabled());
    EXPECT_FALSE (screen.readToggle.getToggleState());
    EXPECT_FALSE (screen.testReadButton.isVisible());
    EXPECT_FALSE (screen.readEditor.isEnabled());
    EXPECT_TRUE (parameter().isReadEnabled()) << "the control's parameter waits for Ok";
}

// Port 65535 is accepted and stored without a message, yet the connection test is withdrawn for
// it, while 65534 keeps it. Ending on port 1 shows that the button comes back once the port allows
// it.
TEST_F (ThirdPartyScreen, ThePortDecidesWhetherTheConnectionTestIsOffered)
{
    bind();

    for (auto [port, offered] : { std::pair { 65534, true }, std::pair { 65535, false }, std::pair { 1, true } })
    {
        enter (screen.portEditor, juce::String (port));
        EXPECT_EQ (edited().getPort(), port);
        EXPECT_EQ (screen.connectionTestButton.isVisible(), offered) << port;
    }

    EXPECT_TRUE (env.boxes.shown.empty());
}

// Traces one message from the boxes to the pixels. With string format id 2 the text "A B" is read
// as the hex tokens 0a and 0b; start byte 02 goes in front and end id 1001 adds 0d, giving 02 0a
// 0b 0d.
TEST_F (ThirdPartyScreen, ThePreviewFramesTheBodyAndMarksItsCells)
{
    bind();
    choose (screen.stringFormatBox, 2);
    choose (screen.startByteBox, 0x02);
    choose (screen.endByteBox, 1001);
    type (screen.writeEditor, "A B");

    const juce::uint8 expected[] { 0x02, 0x0a, 0x0b, 0x0d };
    ASSERT_EQ (edited().getWriteBytes(), juce::MemoryBlock (expected, sizeof (expected)));
    ASSERT_TRUE (screen.testWriteButton.isVisible());

    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    // The cells are 30 pixels wide: the start byte begins at 232, the body at 262, and the end
    // byte at 262 + 2 * 30 = 322. Fill colours are sampled one pixel inside a cell, and the tokens
    // stand in the 14 pixels above the bytes.
    const int hexTop = ct + 209;
    const juce::Colour framing (ThirdPartyByteGrid::framingColour);

    EXPECT_EQ (image.getPixelAt (233, hexTop + 1), framing) << "the start byte stands left of the body";
    EXPECT_EQ (image.getPixelAt (323, hexTop + 1), framing) << "the end byte after 0a and 0b";
    EXPECT_NE (image.getPixelAt (263, hexTop + 1), framing);
    EXPECT_TRUE (hasColourIn (image, { 262, hexTop - 14, 60, 14 }, juce::Colours::red)) << "tokens A and B";
    EXPECT_FALSE (hasColourIn (image, { 232, hexTop - 14, 30, 14 }, juce::Colours::red)) << "no token for 02";
    EXPECT_TRUE (hasColourIn (image, { 232, hexTop, 30, 14 }, juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (207, ct + 102), framing) << "behind the start-byte combo";
}

// This check-sum type works without a chosen range, so its start and length boxes are hidden;
// choosing another type at the end brings the start box back.
TEST_F (ThirdPartyScreen, ThePrintableCheckSumMarksTheByteBeforeTheEndByte)
{
    bind();
    choose (screen.endByteBox, 1001);
    type (screen.writeEditor, "ABC");
    choose (screen.checksumTypeBox, 4);

    EXPECT_EQ (edited().getCheckSumType(), 3);
    EXPECT_FALSE (screen.checksumStartBox.isVisible());
    EXPECT_FALSE (screen.checksumLengthBox.isVisible());

    const auto size = (int) edited().getWriteBytes().getSize();
    // Guards the index below: the last byte, at size - 1, is the end byte, so size - 2 is the
    // check-sum byte just before it.
    ASSERT_GE (size, 3);
    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    // No start byte is chosen here, so index 0 of the message is the cell at 262, where the body
    // begins.
    const auto beforeEnd = ThirdPartyByteGrid::cellBounds ({ 262, ct + 209, false }, size - 2);
    EXPECT_EQ (image.getPixelAt (beforeEnd.getX() + 1, beforeEnd.getY() + 1), juce::Colour (ThirdPartyByteGrid::checksumColour));
    EXPECT_EQ (image.getPixelAt (61, ct + 44), juce::Colour (ThirdPartyByteGrid::checksumColour)) << "the check-sum band";

    choose (screen.checksumTypeBox, 2);
    EXPECT_TRUE (screen.checksumStartBox.isVisible());
}

// Choosing a one-byte value format must bring both value lengths down to 1 and leave 1 as the
// single choice, for the written command as well as for the expected reply.
TEST_F (ThirdPartyScreen, AOneByteValueFormatOffersLengthOneOnly)
{
    bool changed = false;
    // Reading is enabled before binding because the reply's value boxes are checked along with the
    // write ones.
    parameter().XsetReadEnable (true, changed);
    bind();
    type (screen.writeEditor, "ABCD");
    type (screen.readResultEditor, "WXYZ");
    choose (screen.valueFormatBox, 5);

    EXPECT_EQ (edited().getValueFormat(), 4);
    EXPECT_EQ (edited().getWriteValueLength(), 1);
    EXPECT_EQ (edited().getReadResultValueLength(), 1);

    for (auto* box : { &screen.writeValueLengthBox, &screen.resultValueLengthBox })
    {
        ASSERT_EQ (box->getNumItems(), 1);
        EXPECT_EQ (box->getItemId (0), 1);
        EXPECT_TRUE (box->isVisible());
    }

    // A one-byte value fits at each of the four bytes of "ABCD", so four start positions are
    // offered.
    EXPECT_EQ (screen.writeValueStartBox.getNumItems(), 4);
    EXPECT_FALSE (screen.decimalBox.isVisible());
    EXPECT_TRUE (screen.maxEditor.isVisible());
}

// Binding without write permission stands for a control that only displays. The write widgets are
// disabled, and the area behind them is drawn under a half-transparent grey.
TEST_F (ThirdPartyScreen, AMeterGreysTheWriteArea)
{
    bind (true, false);

    EXPECT_FALSE (screen.writeToggle.isEnabled());
    EXPECT_FALSE (screen.writeToggle.getToggleState());
    EXPECT_FALSE (screen.writeEditor.isEnabled());

    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    const auto background = juce::Colour (0xffbfc6cd);
    // Works out the blended colour instead of fixing it by hand: half of 555555 over bfc6cd comes
    // to roughly 138, 141, 145.
    const auto greyed = background.overlaidWith (juce::Colour (0xff555555).withAlpha (0.5f));
    EXPECT_TRUE (hasColourIn (image, { 100, ct + 280, 4, 4 }, greyed));
    EXPECT_NE (image.getPixelAt (100, ct + 280), background);
    EXPECT_EQ (image.getPixelAt (100, ct + 480), background) << "the read area stays open";
}

// Each refused entry must show exactly its own message and leave the record as it was. A malformed
// command string is treated differently: it brings up a message too, but stays in the record and
// in the editor.
TEST_F (ThirdPartyScreen, RefusedInputShowsItsMessageAndKeepsTheRecord)
{
    bind();
    const juce::String empty;

    struct Case
    {
        juce::TextEditor* editor;
        juce::String text;
        int messageRow;
    };

    // Each text fails for a reason of its own: 300 does not fit in an address byte, 70000 is above
    // the highest port 65535, -5 lies under the minimum of 0, and 4 lies over the maximum of 1.
    for (const auto& c : { Case { &screen.ipEditor, "300.1.1.1", 53 }, Case { &screen.portEditor, "70000", 143 },
                           Case { &screen.maxEditor, "-5", 145 }, Case { &screen.minEditor, "4", 146 } })
    {
        // Emptied for each case, so the count of one and the first entry belong to this case
        // alone.
        env.boxes.shown.clear();
        enter (*c.editor, c.text);
        ASSERT_EQ (env.boxes.shown.size(), 1u) << c.text;
        EXPECT_EQ (env.boxes.shown[0].message, messageText (c.messageRow));
    }

    EXPECT_EQ (edited().getIP(), "127.0.0.1");
    EXPECT_EQ (edited().getPort(), 5000);
    EXPECT_EQ (edited().getControlMax(), 1);
    EXPECT_EQ (edited().getControlMin(), 0);
    EXPECT_EQ (screen.ipEditor.getText(), "127.0.0.1");

    env.boxes.shown.clear();
    choose (screen.stringFormatBox, 2);
    // Three hex digits do not form a byte token. Only the last box is compared, so the check does
    // not depend on how many messages the typing brings up.
    type (screen.writeEditor, "1FF");
    ASSERT_FALSE (env.boxes.shown.empty());
    EXPECT_EQ (env.boxes.shown.back().message, "Invalid command string format. Please retry!");
    EXPECT_EQ (edited().getWriteCommand(), "1FF");
    EXPECT_EQ (screen.writeEditor.getText(), "1FF");
}

TEST_F (ThirdPartyScreen, AnAcceptedAddressResetsTheTestStatus)
{
    bind();
    // The failed status is set directly on the copy, without running a test. The unchanged port
    // has to be entered first, while that status still stands, because the new address then resets
    // it.
    edited().setTestStatus (XDSP3rdPartyParameterID::testFailed);
    enter (screen.portEditor, "5000");
    EXPECT_EQ (edited().getTestStatus(), XDSP3rdPartyParameterID::testFailed) << "an unchanged port keeps it";

    enter (screen.ipEditor, "127.0.0.2");

    EXPECT_EQ (edited().getIP(), "127.0.0.2");
    EXPECT_EQ (edited().getTestStatus(), XDSP3rdPartyParameterID::testIdle);
    EXPECT_EQ (screen.statusLabel.getText(), "Press Test button to start test.");
    EXPECT_TRUE (env.boxes.shown.empty());
}

TEST_F (ThirdPartyScreen, TheConnectionTestReportsWhatItFound)
{
    XGenericTcpPeer peer;
    ASSERT_TRUE (peer.isListening());

    struct Case
    {
        int port;
        int row;
        juce::uint32 colour;
    };

    // The first port has a listening peer and must end in green with row 512; the second was
    // picked as free, so the connection fails and ends in red with row 513.
    for (const auto& c : { Case { peer.getPort(), 512, 0xff008000 }, Case { XFreePort::pickFreeTcpPort(), 513, 0xffff0000 } })
    {
        bool changed = false;
        parameter().setPort (c.port, changed);
        // Binding again loads the new port into the screen; setting it on the control's parameter
        // alone would not change the copy being tested.
        bind();
        ASSERT_TRUE (screen.connectionTestButton.isVisible());

        screen.connectionTestButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return screen.statusLabel.getText() == guiText (c.row); }, 20000)) << c.port;
        EXPECT_EQ (screen.statusLabel.findColour (juce::Label::textColourId), juce::Colour (c.colour));
        EXPECT_TRUE (screen.connectionTestButton.isEnabled());
    }
}

// Holds the first test open so that the second click is sure to meet it. The second click must
// only bring up the warning, after which the first test still delivers its result.
TEST_F (ThirdPartyScreen, ASecondConnectionTestWaitsForTheFirst)
{
    HeldConnectionTest held;
    bind();

    screen.connectionTestButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return edited().getTestStatus() == XDSP3rdPartyParameterID::testRunning; }));
    EXPECT_EQ (screen.statusLabel.getText(), guiText (511));
    EXPECT_FALSE (screen.connectionTestButton.isEnabled());

    // The screen disables its button while a test runs, and a disabled button ignores a triggered
    // click. Enabling it by hand is what lets the second request reach the screen's own guard.
    screen.connectionTestButton.setEnabled (true);
    screen.connectionTestButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! env.boxes.shown.empty(); }));
    EXPECT_EQ (env.boxes.shown[0].message, "Previous network test running. Please wait a while before retry!");

    // The held service now returns true, so the first test finishes with the success text of row
    // 512.
    held.release.signal();
    EXPECT_TRUE (pumpUntil ([&] { return screen.statusLabel.getText() == guiText (512); }, 20000));
}

// Uses a screen of its own, since the fixture's cannot be destroyed in mid-test. The held test is
// not released here, so the exit request is what should end it, well before its ten-second limit.
TEST_F (ThirdPartyScreen, ClosingTheScreenDuringAConnectionTestEndsTheTest)
{
    HeldConnectionTest held;
    auto own = std::make_unique<XConsole3rdPartyScreen>();
    own->XsetControlParameter (&control, &parameter(), true, true);
    own->connectionTestButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return own->getEditedParameter().getTestStatus() == XDSP3rdPartyParameterID::testRunning; }));

    own.reset();
    // Both flags are read directly after the reset, with no pumping in between: the screen's
    // destructor has to ask the thread to stop and also wait until it has ended.
    EXPECT_TRUE (held.toldToExit) << "the closing screen did not tell its test thread to stop";
    EXPECT_TRUE (held.ended) << "the screen went before its test thread ended";
}

// Runs one shared dialog through three closings: Cancel, Ok and the window's close button. Each
// round binds the parameter again before launching, so that it starts from the control's current
// values instead of the edits left by the round before.
TEST_F (ThirdPartyScreen, OkAppliesTheCopyAndCancelDropsIt)
{
    ResultLog log;
    auto* dialog = XConsole3rdPartyDialog::XgetInstance();
    auto& dialogScreen = dialog->getScreen();

    bool changed = false;
    // Changes the parameter but not yet the control. The control's maximum override stays unset
    // through Cancel and becomes 20 only when Ok applies the parameter.
    parameter().XsetControlMax (20, changed);

    dialog->XsetControlParameter (&control, &parameter(), true, true);
    XlaunchAsyncModalDialog (dialog, guiText (427), true, false, XConsole3rdPartyDialog::resultId);
    enter (dialogScreen.ipEditor, "127.0.0.9");
    dialogScreen.connectionTestButton.triggerClick();
    pumpUntil ([&] { return dialogScreen.statusLabel.getText() != guiText (511); }, 8000);
    dialog->getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return log.results.size() == 1; }));

    // Cancel reports 1 and Ok reports 0; the close button must report 1 as well.
    EXPECT_EQ (log.results[0], 1);
    EXPECT_EQ (parameter().getIP(), "127.0.0.1");
    EXPECT_EQ (control.getMaximumOverride(), XControlBaseComponent::unsetMaximum);

    dialog->XsetControlParameter (&control, &parameter(), true, true);
    XlaunchAsyncModalDialog (dialog, guiText (427), true, false, XConsole3rdPartyDialog::resultId);
    enter (dialogScreen.ipEditor, "127.0.0.9");
    dialog->getOkButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return log.results.size() == 2; }));

    EXPECT_EQ (log.results[1], 0);
    EXPECT_EQ (parameter().getIP(), "127.0.0.9");
    EXPECT_EQ (control.getMaximumOverride(), 20);

    // The window's close button drops the edits as Cancel does, and says so.
    dialog->XsetControlParameter (&control, &parameter(), true, true);
    XlaunchAsyncModalDialog (dialog, guiText (427), true, false, XConsole3rdPartyDialog::resultId);
    // A third address, different from both the original and the applied one, so an edit that
    // slipped through would be seen.
    enter (dialogScreen.ipEditor, "127.0.0.7");
    dialog->findParentComponentOfClass<juce::DialogWindow>()->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&] { return log.results.size() == 3; }));

    EXPECT_EQ (log.results[2], 1);
    EXPECT_EQ (parameter().getIP(), "127.0.0.9");

    // The dialog is a shared instance, so it is deleted here rather than left with its binding to
    // this test's control and parameter.
    XConsole3rdPartyDialog::XdeleteInstance();
}

// Compares the datagram a device receives with the request the parameter builds for the same
// value, so the button must send a real write and not the literal command text.
TEST_F (ThirdPartyScreen, TheTestWriteButtonSendsTheEnteredValueInItsWindowAndTheChecksum)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());

    // A UDP write "VOL " + a six-character decimal window with two decimals, a summing checksum byte, CR.
    bool changed = false;
    auto& p = parameter();
    p.setTransport (1, changed);
    p.setPort (device.getPort(), changed);
    p.XsetStringFormat (XDSP3rdPartyParameterID::stringASCII, changed);
    p.XsetEndType (XDSP3rdPartyParameterID::endCR, changed);
    p.XsetCheckSumType (XDSP3rdPartyParameterID::checksumIncludingStart, changed);
    p.XsetCheckSumStart (11, changed);
    p.XsetCheckSumLength (1, changed);
    // The command is 11 characters long: "VOL " takes bytes 1 to 4, the value window "1.5   "
    // bytes 5 to 10, and the X is byte 11, the place given to the check-sum. Positions count from
    // 1.
    p.XsetWriteCommand ("VOL 1.5   X", changed);
    p.XsetValueFormat (XDSP3rdPartyParameterID::valueDecimalText, changed);
    p.XsetDecimalCount (2, changed);
    ASSERT_TRUE (p.XsetWriteValueLength (6, changed));
    ASSERT_TRUE (p.XsetWriteValueStart (5, changed));
    bind();
    ASSERT_TRUE (screen.testWriteButton.isVisible());

    // What a write of 1.50 sends: the value written into its window, then the checksum.
    juce::MemoryBlock write;
    // With two decimals the raw value 150 means 1.50, which fills the six-character window as
    // "001.50". The text check below pins down these ten bytes, so the expected message does not
    // rest on the request builder alone.
    ASSERT_TRUE (p.XgetWriteRequest (write, 150));
    const auto* bytes = static_cast<const juce::uint8*> (write.getData());
    const std::vector<juce::uint8> expected (bytes, bytes + write.getSize());
    ASSERT_EQ (juce::String::fromUTF8 ((const char*) bytes, 10), "VOL 001.50");

    screen.testWriteButton.triggerClick();
    std::vector<juce::uint8> received;
    // Short receives alternate with message pumping, because the triggered click is itself
    // delivered as a message.
    pumpUntil ([&] { received = device.receive (20); return ! received.empty(); }, 5000);
    EXPECT_EQ (received, expected);

    auto* dialog = XConsole3rdPartyTestDialog::XgetInstance();
    // The test must have ended before Ok is pressed; the shared dialog is then closed and deleted
    // so that nothing carries over to the next test.
    EXPECT_TRUE (pumpUntil ([&] { return ! dialog->getScreen().isTestRunning(); }, 8000));
    EXPECT_TRUE (dialog->isShowing()) << "the test shows in its dialog";
    dialog->getOkButton().triggerClick();
    deliverPosted();
    XConsole3rdPartyTestDialog::XdeleteInstance();
}
