/*
 * Checks the screen that forces new network settings onto a device's primary Dante interface. The
 * fields start locked with the device's values; Change unlocks them, Apply asks for confirmation,
 * checks the texts and queues a command, and Cancel puts the device's values back. The tests call
 * the screen's handlers directly and then read the shown message boxes, the command queue and the
 * requests made to Dante. One device has no Dante proxy, so the screen has to rely on what the
 * device itself reports; another has a proxy with a name.
 */
#include "DanteSetupTestSupport.h"
#include "DeviceSetupTestObjects.h"
#include "gui/dialogs/XDeviceSetupForceDanteNetworkScreen.h"

namespace
{
    using Screen = XDeviceSetupForceDanteNetworkScreen;
    using Address = Screen::Address;

    /** A rack device whose primary Dante interface the device itself reports (no Dante proxy). */
    struct UndetectedDanteDevice : XRackDSPSetupDevice
    {
        // Interface 0 is the primary one. DHCP is off and the addresses are distinct, so a mix-up
        // of address, mask and gateway would show in the fields.
        UndetectedDanteDevice() : XRackDSPSetupDevice ("DANTE=\"TRUE\"")
        {
            XDravikDeviceID::XDanteInterfaceSettings primary;
            const juce::uint8 ip[] { 169, 254, 7, 9 }, mask[] { 255, 255, 0, 0 }, gateway[] { 169, 254, 0, 1 };
            std::copy (std::begin (ip), std::end (ip), primary.ip);
            std::copy (std::begin (mask), std::end (mask), primary.subnetMask);
            std::copy (std::begin (gateway), std::end (gateway), primary.gateway);
            primary.dhcp = 0;
            identity->XsetDanteInterface (0, primary);
            setOnline (true);
        }
    };

    class ForceDanteScreen : public DanteSetupTest
    {
    protected:
        ForceDanteScreen()     { screen.setSize (576, screen.getHeight()); }

        // Calls the handler without going through the message queue, so the effect is there on
        // return. It also works for a button that is hidden or disabled, which a user could not
        // press.
        void click (juce::Button& button)   { screen.buttonClicked (&button); }

        void flip (juce::ToggleButton& toggle, bool on)
        {
            // The state is set silently because the handler is called by hand on the next line; a
            // notification could run it a second time.
            toggle.setToggleState (on, juce::dontSendNotification);
            click (toggle);
        }

        void edit (const char* ip, const char* mask, const char* gateway)
        {
            // Change must come first: it starts the editing, and the fields are locked until then.
            click (screen.XgetChangeButton());
            screen.XgetIPField().setText (ip);
            screen.XgetMaskField().setText (mask);
            screen.XgetGatewayField().setText (gateway);
        }

        // Declared before the screen, so the screen is destroyed first and does not outlive the
        // device it is attached to.
        UndetectedDanteDevice device;
        Screen screen;
    };
}

//==============================================================================
TEST_F (ForceDanteScreen, TheRedNoteIsDrawnEvenWithoutADevice)
{
    EXPECT_FALSE (screen.XisSectionShown());
    EXPECT_EQ (screen.getHeight(), Screen::detachedHeight);
    EXPECT_FALSE (screen.XgetChangeButton().isVisible());

    const auto snapshot = screen.createComponentSnapshot (screen.getLocalBounds());
    int redPixels = 0;

    // The scan covers the band above the section, rows 20 to 69, and leaves 50 pixels free at both
    // sides.
    for (int y = 20; y < 70; ++y)
        for (int x = 50; x < screen.getWidth() - 50; ++x)
            if (auto c = snapshot.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 90 && c.getBlue() < 90)
                ++redPixels;

    // A loose lower bound, because the exact number of pixels depends on how the font is drawn.
    EXPECT_GT (redPixels, 20);
    EXPECT_EQ (snapshot.getPixelAt (5, 75), juce::Colour (0xffbfc6cd));
}

TEST_F (ForceDanteScreen, AttachedItShowsThePrimaryInterfaceLocked)
{
    screen.XsetPhysicalDevice (device.device.get());

    EXPECT_TRUE (screen.XisSectionShown());
    EXPECT_EQ (screen.XgetSectionTop(), 80);
    EXPECT_EQ (screen.getHeight(), Screen::attachedHeight);
    EXPECT_EQ (screen.XgetIPField().getText(), "169.254.7.9");
    EXPECT_EQ (screen.XgetMaskField().getText(), "255.255.0.0");
    EXPECT_EQ (screen.XgetGatewayField().getText(), "169.254.0.1");
    EXPECT_FALSE (screen.XgetDHCPToggle().getToggleState());
    EXPECT_FALSE (screen.XgetIPField().isEnabled());
    EXPECT_FALSE (screen.XgetDHCPToggle().isEnabled());
    EXPECT_TRUE (screen.XgetChangeButton().isEnabled());
    // For a width of 576 the sums are whole-number divisions: (576 - 265) / 2 - 5 gives 150 for
    // the field, and (576 - 150) / 2 gives 213 for the button's left edge.
    EXPECT_EQ (screen.XgetIPField().getBounds(), juce::Rectangle<int> (195, 125, (576 - 265) / 2 - 5, 20));
    EXPECT_EQ (screen.XgetChangeButton().getBounds(), juce::Rectangle<int> ((576 - 150) / 2, 225, 150, 25));

    device.setOnline (false);
    // The device is attached again so that the screen looks at the online state anew.
    screen.XsetPhysicalDevice (device.device.get());
    EXPECT_FALSE (screen.XgetChangeButton().isEnabled()) << "offline: no edit can start";
    EXPECT_EQ (screen.XgetIPField().getText(), "169.254.7.9") << "the values are still shown";
}

TEST_F (ForceDanteScreen, ApplyAsksThenSendsThePrimaryInterfaceAndLeavesTheSecondaryToDHCP)
{
    screen.XsetPhysicalDevice (device.device.get());
    edit ("192.168.10.20", "255.255.255.0", "192.168.10.1");
    EXPECT_TRUE (screen.XgetIPField().isEnabled());
    EXPECT_TRUE (screen.XgetApplyButton().isVisible());
    EXPECT_FALSE (screen.XgetChangeButton().isVisible());

    click (screen.XgetApplyButton());

    // The question is built from two message texts with the Dante name between them. This device
    // has no Dante proxy, so the name is empty and the two texts meet; the second box follows once
    // the command is queued.
    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 108message row 36", "message row 231" }));
    ASSERT_EQ (device.proxy->onlyCommand().command, 5);
    auto config = device.device->getNetworkConfig();
    ASSERT_NE (config, nullptr);
    // Index 0 is the primary interface with the typed values. Index 1, the secondary, is sent as
    // zero addresses with DHCP on.
    EXPECT_EQ (config->requestedIPAddress[0], (Address { 192, 168, 10, 20 }));
    EXPECT_EQ (config->requestedSubnetMask[0], (Address { 255, 255, 255, 0 }));
    EXPECT_EQ (config->requestedGateway[0], (Address { 192, 168, 10, 1 }));
    EXPECT_EQ (config->requestedDHCP[0], 0);
    EXPECT_EQ (config->requestedIPAddress[1], (Address {}));
    EXPECT_EQ (config->requestedSubnetMask[1], (Address {}));
    EXPECT_EQ (config->requestedGateway[1], (Address {}));
    EXPECT_EQ (config->requestedDHCP[1], 1);

    EXPECT_FALSE (screen.XisEditing());
    EXPECT_TRUE (screen.XgetChangeButton().isVisible());
    EXPECT_EQ (screen.XgetIPField().getText(), "192.168.10.20") << "the working values are not reloaded";
}

TEST_F (ForceDanteScreen, WithADanteProxyTheQuestionNamesItAndTheDeviceIsDisconnected)
{
    // This host has a Dante proxy named "Stage-Box", and that name now appears inside the
    // question.
    DantePhysicalDevice host (DantePhysicalDevice::Kind::compact);
    host.compact.XsetOnlineFlag (true);
    screen.XsetPhysicalDevice (host.get());
    edit ("10.0.0.40", "255.0.0.0", "10.0.0.1");
    click (screen.XgetApplyButton());

    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 108Stage-Boxmessage row 36", "message row 231" }));
    EXPECT_EQ (host.compact.commands, juce::Array<int> ({ 5 }));
    // Once the command is queued, the screen also asks Dante for a cleanup, which the device
    // without a proxy has no use for.
    EXPECT_EQ (dante.requests, juce::StringArray ({ "cleanup" }));

    // Emptied so that the second round is compared by itself and not together with the first.
    boxes.shown.clear();
    dante.requests.clear();
    // Makes the proxy refuse the command: the second box then carries another message, and no
    // cleanup may follow.
    host.compact.accepting = false;
    edit ("10.0.0.41", "255.0.0.0", "10.0.0.1");
    click (screen.XgetApplyButton());
    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 108Stage-Boxmessage row 36", "message row 55" }));
    EXPECT_TRUE (dante.requests.isEmpty()) << "not queued: nothing to disconnect";

    // The host is local to this test and ends before the screen does, so the screen has to let go
    // of it here.
    screen.XclearPhysicalDevice();
}

TEST_F (ForceDanteScreen, AnInvalidFieldOrACancelledQuestionSendsNothingAndEndsEditing)
{
    struct Case
    {
        const char* name;
        const char* mask;
        bool answer;
        juce::StringArray messages;
        const char* maskShown;
    };

    // The question comes before the check: the bad mask is reported after the user has agreed. Its
    // 300 is above 255, so the field returns to the device's 255.255.0.0. A refused question
    // checks nothing, and the typed mask stays in its field.
    const Case cases[] {
        { "bad mask", "255.255.0.300", true, { "message row 108message row 36", "message row 53" }, "255.255.0.0" },
        { "cancelled", "255.255.255.0", false, { "message row 108message row 36" }, "255.255.255.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        boxes.shown.clear();
        // The answer the fake message box gives to the confirmation question.
        boxes.answers = { c.answer };
        screen.XsetPhysicalDevice (device.device.get());
        edit ("192.168.10.20", c.mask, "192.168.10.1");
        click (screen.XgetApplyButton());

        EXPECT_EQ (boxMessages(), c.messages);
        EXPECT_EQ (screen.XgetMaskField().getText(), c.maskShown);
        EXPECT_EQ (screen.XgetIPField().getText(), "192.168.10.20") << "only the bad field is restored";
        EXPECT_TRUE (device.queued().empty());
        EXPECT_FALSE (screen.XisEditing());
        EXPECT_FALSE (screen.XgetIPField().isEnabled());
    }
}

TEST_F (ForceDanteScreen, DHCPLocksTheFieldsYetApplySendsTheirTexts)
{
    screen.XsetPhysicalDevice (device.device.get());
    edit ("192.168.10.20", "255.255.255.0", "192.168.10.1");
    // Locking the fields does not empty them, so the request below carries both the typed address
    // and DHCP switched on.
    flip (screen.XgetDHCPToggle(), true);

    EXPECT_FALSE (screen.XgetIPField().isEnabled());
    EXPECT_EQ (screen.XgetIPField().getText(), "192.168.10.20") << "locked, text kept";

    click (screen.XgetApplyButton());
    auto config = device.device->getNetworkConfig();
    ASSERT_NE (config, nullptr);
    EXPECT_EQ (config->requestedIPAddress[0], (Address { 192, 168, 10, 20 }));
    EXPECT_EQ (config->requestedDHCP[0], 1);
}

TEST_F (ForceDanteScreen, ReturnChecksOneFieldAndCancelRestoresTheDevicesValues)
{
    screen.XsetPhysicalDevice (device.device.get());
    click (screen.XgetChangeButton());

    screen.XgetIPField().setText ("192.168.300.1");
    // Return checks the one field it is pressed in, without a question: 300 is no valid part of an
    // address, so the device's own address comes back.
    screen.textEditorReturnKeyPressed (screen.XgetIPField());
    EXPECT_EQ (boxMessages(), juce::StringArray ("message row 53"));
    EXPECT_EQ (screen.XgetIPField().getText(), "169.254.7.9");

    screen.XgetGatewayField().setText ("10.9.9.9");
    // A change notice from Dante normally brings fresh values; during editing it must not
    // overwrite what the user has typed.
    screen.XdanteDeviceDetailsChanged();
    EXPECT_EQ (screen.XgetGatewayField().getText(), "10.9.9.9") << "no reload while editing";

    // Cancel does what the notice could not: the typed gateway gives way to the device's value,
    // and editing ends.
    click (screen.XgetCancelButton());
    EXPECT_EQ (screen.XgetGatewayField().getText(), "169.254.0.1");
    EXPECT_FALSE (screen.XisEditing());
    EXPECT_TRUE (device.queued().empty());
}

TEST_F (ForceDanteScreen, ADeviceDestroyedWhileAttachedIsLetGo)
{
    XRackDSPSetupDevice doomed ("DANTE=\"TRUE\"");
    screen.XsetPhysicalDevice (doomed.device.get());
    click (screen.XgetChangeButton());
    // Destroys the device alone. Its proxy lives on inside the test object, so the queue can still
    // be read at the end.
    doomed.device.reset();

    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_FALSE (screen.XisEditing());

    // Nothing may reach the destroyed device from here.
    click (screen.XgetApplyButton());
    EXPECT_TRUE (doomed.queued().empty());
}
