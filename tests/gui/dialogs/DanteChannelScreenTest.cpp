/*
 * Drives the Dante channel screen against device tables that the tests edit and a list in which
 * outgoing requests are recorded as text. A test attaches a detail device with chosen channel
 * counts, then calls the screen's handlers directly or raises an event on the device. User actions
 * are checked against the request list, device reports against the widgets. The two directions
 * stay apart: a click sends a request, and the mute caption changes when the device's event
 * arrives.
 */
#include "DanteSetupTestSupport.h"
#include "gui/dialogs/XDanteDeviceSetupChannelScreen.h"

#include "XLogCapture.h"

namespace
{
    class DanteChannelScreen : public DanteSetupTest
    {
    protected:
        DanteChannelScreen() { screen.setSize (576, 10); }

        // The counts go into the record before the device is made and attached, because the screen
        // builds its rows from them at that point. Requests are cleared last, so a test sees what
        // its own actions send and nothing from attaching.
        void attach (int receiveCount, int transmitCount)
        {
            physical.record().XsetDanteNumIn (receiveCount);
            physical.record().XsetDanteNumOut (transmitCount);
            device = makeDetailDevice (physical.get());
            screen.XsetDevice (device.get(), true);
            dante.requests.clear();
        }

        juce::TextEditor& receiveEditor (int i)
        {
            return *dynamic_cast<juce::TextEditor*> (screen.getReceiveBox (i).XgetComponent());
        }

        juce::TextEditor& labelEditor (int i)
        {
            return *dynamic_cast<juce::TextEditor*> (screen.getTransmitRow (i).labelBox.XgetComponent());
        }

        // Members are destroyed in reverse order, so the detail device goes before the physical
        // device it was made from.
        DantePhysicalDevice physical;
        XDanteDeviceSetupChannelScreen screen;
        std::unique_ptr<XDanteConnectionDetailDevice> device;
    };
}

//==============================================================================
TEST_F (DanteChannelScreen, ShowsARowPerReportedChannelFilledFromTheDevicesTables)
{
    // Set before attaching, because the captions are filled then: channel 1 is unmuted and shows
    // row 288, while channel 0 keeps its mute and shows row 289.
    dante.transmitMutes[1] = false;
    attach (2, 8);

    EXPECT_EQ (screen.getShownReceiveCount(), 2);
    EXPECT_EQ (screen.getShownTransmitCount(), 8);
    // The longer of the two lists sets the height: 8 transmit rows against 2 receive rows give 23
    // * 8 + 115 = 299.
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 576, 299));
    EXPECT_TRUE (screen.getMuteAllButton().isVisible());
    EXPECT_TRUE (screen.getUnmuteAllButton().isVisible());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (receiveEditor (i).isVisible(), i < 2) << i;

    // Rows 7 and 8 sit on either side of the count of 8, so an off-by-one in the visible range
    // fails here.
    for (int i = 7; i < 9; ++i)
    {
        EXPECT_EQ (labelEditor (i).isVisible(), i < 8) << i;
        EXPECT_EQ (screen.getTransmitRow (i).muteButton.isVisible(), i < 8) << i;
        EXPECT_EQ (screen.getTransmitRow (i).nameLabel.isVisible(), i < 8) << i;
    }

    // L = 230, R = 345, v = 92; row i at 95 + 23 i.
    EXPECT_EQ (receiveEditor (1).getBounds(), juce::Rectangle<int> (90, 118, 110, 20));
    EXPECT_EQ (screen.getTransmitRow (7).nameLabel.getBounds(), juce::Rectangle<int> (320, 256, 92, 20));
    EXPECT_EQ (labelEditor (7).getBounds(), juce::Rectangle<int> (422, 256, 92, 20));
    EXPECT_EQ (screen.getTransmitRow (7).muteButton.getBounds(), juce::Rectangle<int> (516, 256, 40, 20));
    EXPECT_EQ (screen.getMuteAllButton().getBounds(), juce::Rectangle<int> (456, 30, 100, 20));

    EXPECT_EQ (receiveEditor (1).getText(), "rxname1");
    EXPECT_EQ (screen.getTransmitRow (3).nameLabel.getText(), "tx3");
    EXPECT_EQ (labelEditor (3).getText(), "label3");
    EXPECT_EQ (screen.getTransmitRow (0).muteButton.getButtonText(), "GUI row 289");
    EXPECT_EQ (screen.getTransmitRow (1).muteButton.getButtonText(), "GUI row 288");
}

TEST_F (DanteChannelScreen, WithoutTransmitChannelsMuteAllIsHiddenAndUnmuteAllSendsNothing)
{
    attach (16, 0);

    EXPECT_FALSE (screen.getMuteAllButton().isVisible());
    EXPECT_TRUE (screen.getUnmuteAllButton().isVisible());
    // The 16 receive rows alone set the height here: 368 + 115 = 483.
    EXPECT_EQ (screen.getHeight(), 23 * 16 + 115);

    // The button stays visible without transmit rows, so the click has to cope with an empty range
    // of channels.
    screen.buttonClicked (&screen.getUnmuteAllButton());
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteChannelScreen, MuteAndUnmuteAllAskEveryShownTransmitChannel)
{
    attach (0, 3);

    screen.buttonClicked (&screen.getMuteAllButton());
    screen.buttonClicked (&screen.getUnmuteAllButton());
    // One request goes out per channel in ascending order, with 1 for mute and 0 for unmute. The
    // channels already count as muted when the first click comes, so a request is not skipped
    // because the state would stay the same.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "mute 0 1", "mute 1 1", "mute 2 1", "mute 0 0", "mute 1 0", "mute 2 0" }));
}

TEST_F (DanteChannelScreen, ADeviceReportingMoreThan128ChannelsShowsAndFills128)
{
    // Each count is capped by itself, 300 as well as 129, which is a single channel over. The
    // height then follows the capped count: 23 * 128 + 115 = 3059.
    attach (300, 129);

    EXPECT_EQ (screen.getShownReceiveCount(), 128);
    EXPECT_EQ (screen.getShownTransmitCount(), 128);
    EXPECT_EQ (screen.getHeight(), 23 * 128 + 115);
    EXPECT_EQ (receiveEditor (127).getText(), "rxname127");
    EXPECT_EQ (labelEditor (127).getText(), "label127");

    screen.buttonClicked (&screen.getMuteAllButton());
    EXPECT_EQ (dante.requests.size(), 128);
}

TEST_F (DanteChannelScreen, CommittedNamesAndLabelsAreSentAsTyped)
{
    attach (2, 4);
    XLogCapture log (1);

    // Receive names use the IDs 1001 to 1128 and transmit labels start at 2001, the channel being
    // the distance from the start: 1128 is receive channel 127 and 2004 is transmit channel 3. The
    // ID range is not narrowed to the shown rows, since 1128 is accepted with two receive channels
    // attached.
    screen.XpropertyDataChangedHandler (1001, "Vocal 1");
    // An empty text is a valid commit and is sent, which leaves the blank at the end of "rxname 0
    // ".
    screen.XpropertyDataChangedHandler (1001, "");
    screen.XpropertyDataChangedHandler (1128, "Last");
    screen.XpropertyDataChangedHandler (2001 + 3, "Main L");
    // These three IDs lie directly outside the ranges. Each is logged and adds no request.
    screen.XpropertyDataChangedHandler (1000, "x");
    screen.XpropertyDataChangedHandler (1129, "x");
    screen.XpropertyDataChangedHandler (2129, "x");

    EXPECT_EQ (dante.requests, juce::StringArray ({ "rxname 0 Vocal 1", "rxname 0 ", "rxname 127 Last", "label 3 Main L" }));

    for (const auto* id : { "1000", "1129", "2129" })
        EXPECT_TRUE (log.hasMessage (juce::String ("XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler: Invalid Property ID:") + id))
            << id << "\n" << log.getMessages().joinIntoString ("\n");
}

TEST_F (DanteChannelScreen, ABoxCommitReachesTheDevice)
{
    attach (2, 2);

    labelEditor (1).setText ("Side fill", true);
    labelEditor (1).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Changing the text posts a message rather than calling listeners at once, so the loop runs
    // briefly before the check. The single expected request shows that setting the text and
    // pressing Return do not each send one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (dante.requests, juce::StringArray ({ "label 1 Side fill" }));
}

TEST_F (DanteChannelScreen, MuteSendsTheInverseAndTheCaptionWaitsForTheDevicesEvent)
{
    attach (0, 4);
    auto& button = screen.getTransmitRow (2).muteButton;
    ASSERT_EQ (button.getButtonText(), "GUI row 289");

    // Channel 2 is muted, so the click asks for 0. The caption still reads row 289 afterwards,
    // because the request alone does not prove that the device has changed.
    screen.buttonClicked (&button);
    EXPECT_EQ (dante.requests, juce::StringArray ({ "mute 2 0" }));
    EXPECT_EQ (button.getButtonText(), "GUI row 289");

    // The table changes before the events are raised, so a code that wrongly reread the mute would
    // turn the caption to row 288 in the loop below.
    dante.transmitMutes[2] = false;

    for (int code : { 10, 11, 7, 8, 12, 13, 15 })
    {
        screen.XdanteConnectionOutputModifiedHandler (code, device.get(), 2);
        EXPECT_EQ (button.getButtonText(), "GUI row 289") << code;
    }

    // Codes 9 and 14 both reread the mute. They are tried in opposite directions, so each has a
    // visible change to make.
    screen.XdanteConnectionOutputModifiedHandler (9, device.get(), 2);
    EXPECT_EQ (button.getButtonText(), "GUI row 288");

    dante.transmitMutes[2] = true;
    screen.XdanteConnectionOutputModifiedHandler (14, device.get(), 2);
    EXPECT_EQ (button.getButtonText(), "GUI row 289");
}

TEST_F (DanteChannelScreen, ConnectionEventsRewriteTheirRowOnly)
{
    attach (4, 4);
    dante.transmitNames[1] = "Changed name";
    dante.transmitLabels[1] = "Changed label";
    dante.receiveNames[1] = "Changed receive";

    // The text is fetched through a function because it has to be read after the event. The order
    // of the cases matters: input code 2 must leave the name alone, and that can be seen only
    // before code 4 has rewritten the same box.
    struct Case { bool output; int code; std::function<juce::String()> read; const char* expected; };
    const Case cases[] = {
        { true,  7,  [this] { return screen.getTransmitRow (1).nameLabel.getText(); }, "Changed name" },
        { true,  13, [this] { return labelEditor (1).getText(); },                    "Changed label" },
        { false, 2,  [this] { return receiveEditor (1).getText(); },                  "rxname1" },
        { false, 4,  [this] { return receiveEditor (1).getText(); },                  "Changed receive" },
    };

    for (const auto& c : cases)
    {
        if (c.output)
            screen.XdanteConnectionOutputModifiedHandler (c.code, device.get(), 1);
        else
            screen.XdanteConnectionInputModifiedHandler (c.code, device.get(), 1);

        EXPECT_EQ (c.read(), c.expected) << c.code;
    }

    EXPECT_EQ (screen.getTransmitRow (0).nameLabel.getText(), "tx0");
    EXPECT_EQ (receiveEditor (2).getText(), "rxname2");
    // Writing a device's report into a box must not count as a user's commit, or each event would
    // send a request back.
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteChannelScreen, AChannelPastTheRowsIsLoggedAndTouchesNothing)
{
    attach (4, 4);
    XLogCapture log (1);

    // Index 128 is the first one past the 128 possible rows. A negative index is refused with the
    // same "too large" message.
    for (int index : { 128, 500, -1 })
    {
        screen.XdanteConnectionOutputModifiedHandler (9, device.get(), index);
        screen.XdanteConnectionInputModifiedHandler (0, device.get(), index);
        EXPECT_TRUE (log.hasMessage ("XDanteDeviceSetupChannelScreen::XdanteConnectionOutputModifiedHandler: channel number too large:"
                                     + juce::String (index))) << index;
        EXPECT_TRUE (log.hasMessage ("XDanteDeviceSetupChannelScreen::XdanteConnectionInputModifiedHandler: channel number too large:"
                                     + juce::String (index))) << index;
    }
}

TEST_F (DanteChannelScreen, AConnectionEventFromTheDeviceReachesTheAttachedScreen)
{
    attach (2, 2);
    dante.transmitNames[0] = "From the network";

    device->XdanteTransmitChannelNameChanged (true, 0, "From the network");
    // The event reaches the screen through the message loop, so the loop must run before the label
    // is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (screen.getTransmitRow (0).nameLabel.getText(), "From the network");

    screen.XclearDevice();
    dante.transmitNames[0] = "Later";
    device->XdanteTransmitChannelNameChanged (true, 0, "Later");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (screen.getTransmitRow (0).nameLabel.getText(), "From the network") << "a detached screen hears nothing";
}
