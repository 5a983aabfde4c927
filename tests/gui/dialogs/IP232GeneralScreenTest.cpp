/*
 * Drives the IP232 general page through its buttons, name field and keys, and checks the texts,
 * colours, message boxes and bridge queue that result. Each test attaches its bridges to the
 * fixture's single screen, acts and compares. Applying a name runs through the checks and the
 * question box, but ends with the old name and an empty queue. The bridges are locals of the tests
 * while the screen belongs to the fixture, so the screen outlives them and has to be detached or
 * let go of a destroyed device by itself.
 */
#include "IP232SetupTestObjects.h"
#include "XSettingsSandbox.h"
#include "../widgets/WidgetTestHelpers.h"
#include "gui/dialogs/XIP232DeviceSetupGeneralScreen.h"
#include "proxies/XPhysicalDeviceManager.h"

namespace
{
    class IP232GeneralScreen : public IP232SetupTest
    {
    protected:
        IP232GeneralScreen() { screen.setSize (600, 10); }

        void attach (XBridgeSetupDevice& bridge, bool online = true)
        {
            // The state is set before the attach so that the screen finds it when it takes the
            // device. The boxes are cleared last, so that only what follows counts.
            bridge.setOnline (online);
            screen.XsetPhysicalDevice (bridge.device.get());
            boxes.shown.clear();
        }

        // Calls the screen's handler directly, so the effect is there on return without the
        // message loop. It also reaches a button that is disabled or hidden.
        void click (juce::Button& button)   { screen.buttonClicked (&button); }

        /** Starts editing, types the name and presses "Apply". */
        void rename (const juce::String& name)
        {
            click (screen.getModifyButton());
            // A failed ASSERT returns from this helper only; the calling test goes on with its own
            // checks.
            ASSERT_TRUE (screen.isEditing());
            screen.getNameField().setText (name);
            click (screen.getModifyButton());
        }

        XIP232DeviceSetupGeneralScreen screen;
    };
}

//==============================================================================
TEST_F (IP232GeneralScreen, ShowsTheNameLockedAboveTheIdentity)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    EXPECT_TRUE (screen.areSectionsShown());
    EXPECT_EQ (screen.getNameSectionTop(), 10);
    // The rows start 20 below their section's top: the name field at 10 + 20 = 30, the first
    // identity value at 75 + 20 = 95.
    EXPECT_EQ (screen.getIdentitySectionTop(), 75);
    EXPECT_EQ (screen.getHeight(), 190);
    EXPECT_EQ (screen.getNameField().getText(), "Bridge-1");
    EXPECT_FALSE (screen.getNameField().isEnabled());
    EXPECT_EQ (screen.getNameField().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffaaaaaa));
    EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 220");
    EXPECT_TRUE (screen.getModifyButton().isEnabled());
    EXPECT_FALSE (screen.getCancelButton().isVisible());
    EXPECT_EQ (screen.getNameField().getBounds(), juce::Rectangle<int> (195, 30, 230, 20));
    EXPECT_EQ (screen.getModifyButton().getBounds(), juce::Rectangle<int> (430, 30, 50, 25));
    EXPECT_EQ (screen.getCancelButton().getBounds(), juce::Rectangle<int> (480, 30, 50, 25));

    click (screen.getModifyButton());
    EXPECT_TRUE (screen.isEditing());
    EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 225");
    EXPECT_TRUE (screen.getNameField().isEnabled());
    EXPECT_EQ (screen.getNameField().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffededed));
    EXPECT_TRUE (screen.getCancelButton().isVisible());

    XBridgeSetupDevice offline ("Bridge-2");
    attach (offline, false);
    EXPECT_FALSE (screen.isEditing()) << "a new attach ends the editing";
    EXPECT_EQ (screen.getNameField().getText(), "Bridge-2");
    EXPECT_FALSE (screen.getModifyButton().isEnabled());
}

TEST_F (IP232GeneralScreen, ANewNameIsCheckedAndAskedForButNeverSent)
{
    XSettingsSandbox sandbox;
    XBridgeSetupDevice other ("Lobby");
    // Registers a device named "Lobby", so that the check for a name already in use has something
    // to find. The device works on the proxy that `other` holds.
    ASSERT_TRUE (XPhysicalDeviceManager::XgetInstance()->XaddDevice (0x99, new XIP232PhysicalDevice (other.proxy.get())));

    struct Case { const char* name; const char* typed; std::deque<bool> answers; std::vector<juce::String> messages; };
    // Each case gives the answers for the question box and the texts expected. Blanks count as no
    // name (row 51), and only a name that passes the checks for sameness, emptiness and duplicates
    // reaches the question of row 103, which is built around the quoted name.
    const Case cases[] {
        { "the same name",        "Bridge-1", {},        { "message row 101" } },
        { "blanks",               " \t  ",   {},        { "message row 51" } },
        { "nothing",              "",         {},        { "message row 51" } },
        { "another device's name", "Lobby",   {},        { "message row 52" } },
        { "yes",                  "Stage",    { true },  { "message row 103\"Stage\"message row 36" } },
        { "no",                   "Stage",    { false }, { "message row 103\"Stage\"message row 36" } },
    };

    for (const auto& c : cases)
    {
        XBridgeSetupDevice bridge;
        attach (bridge);
        boxes.answers = c.answers;

        rename (c.typed);

        EXPECT_EQ (shownMessages(), c.messages) << c.name;
        EXPECT_FALSE (screen.isEditing()) << c.name;
        EXPECT_FALSE (screen.getNameField().isEnabled()) << c.name;
        EXPECT_EQ (screen.getNameField().getText(), "Bridge-1") << c.name;
        EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 220") << c.name;
        EXPECT_FALSE (screen.getCancelButton().isVisible()) << c.name;
        EXPECT_TRUE (bridge.queued().empty()) << c.name;
        EXPECT_EQ (bridge.identity->XgetName(), "Bridge-1") << c.name;
        screen.XclearPhysicalDevice();
    }

    // The manager is a singleton and would outlast the test with "Lobby" in it; it goes while the
    // proxy of `other` still exists.
    XPhysicalDeviceManager::XdeleteInstance();
}

TEST_F (IP232GeneralScreen, ReturnAppliesAndEscapeOrCancelEndsTheEdit)
{
    XBridgeSetupDevice bridge;
    attach (bridge);

    click (screen.getModifyButton());
    screen.getNameField().setText ("Bridge-1");
    screen.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The editor reports the key through the message loop, so the loop has to run before the
    // checks.
    pumpFor (20);
    EXPECT_EQ (shownMessages(), std::vector<juce::String> { "message row 101" });
    EXPECT_FALSE (screen.isEditing());

    boxes.shown.clear();
    click (screen.getModifyButton());
    screen.getNameField().setText ("Hall");
    screen.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (20);
    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (screen.getNameField().getText(), "Bridge-1");

    click (screen.getModifyButton());
    screen.getNameField().setText ("Hall");
    click (screen.getCancelButton());
    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (screen.getNameField().getText(), "Bridge-1");
    EXPECT_TRUE (boxes.shown.empty());

    // Out of editing the field's keys are not listened to.
    screen.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (20);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (IP232GeneralScreen, ABridgeWithoutProxyHasAnEmptyNameAndADestroyedOneIsLetGo)
{
    XIP232PhysicalDevice bare (nullptr);
    screen.XsetPhysicalDevice (&bare);
    EXPECT_EQ (screen.getNameField().getText(), juce::String());
    EXPECT_FALSE (screen.getModifyButton().isEnabled());

    XBridgeSetupDevice bridge;
    attach (bridge);
    click (screen.getModifyButton());
    // Only the device goes, in the middle of an edit. The screen gets no call from the test and
    // has to drop its pointer by itself.
    bridge.device.reset();

    EXPECT_EQ (screen.XgetPhysicalDevice(), nullptr);
    EXPECT_FALSE (screen.isEditing());
    EXPECT_FALSE (screen.getNameField().isEnabled());
}

TEST_F (IP232GeneralScreen, TheIdentityValuesArePaintedOnlyWhenTheBridgeHasThem)
{
    // Dark pixels in the value box of each identity row (MAC, model, firmware).
    const auto inkPerRow = [this]
    {
        const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
        std::vector<int> ink;

        for (int row = 0; row < 3; ++row)
        {
            // Value boxes at y = 95, 120 and 145, each 335 by 20. Text painted left of x = 195 is
            // not counted, so it cannot stand in for a missing value.
            const auto box = juce::Rectangle<int> (195, 95 + 25 * row, 335, 20);
            int count = 0;

            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    count += image.getPixelAt (x, y).getBrightness() < 0.4f ? 1 : 0;

            ink.push_back (count);
        }

        return ink;
    };

    XBridgeSetupDevice bridge;
    attach (bridge);
    ASSERT_EQ (bridge.device->XgetFullVersionText(), "1.2");

    for (auto count : inkPerRow())
        EXPECT_GT (count, 0);

    XIP232PhysicalDevice bare (nullptr);
    screen.XsetPhysicalDevice (&bare);
    // Without a proxy the same boxes hold no dark pixel, which shows that the background alone
    // stays above the 0.4 brightness limit.
    EXPECT_EQ (inkPerRow(), (std::vector<int> { 0, 0, 0 }));
    screen.XclearPhysicalDevice();
}
