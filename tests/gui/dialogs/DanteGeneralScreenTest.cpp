/*
 * Checks the general screen's three jobs: renaming a Dante device, identifying it and resetting
 * it. The tests press buttons by calling the screen's handlers, while message boxes are recorded
 * and answered from a prepared list. Renaming has two states, viewing and editing, and one button
 * serves as Modify in the first and Apply in the second. A request goes out after the checks and
 * the user's answer, and each way out of editing returns to viewing. What is offered depends on
 * the standalone flag, a capability bit and whether monitoring is available.
 */
#include "DanteSetupTestSupport.h"
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"

namespace
{
    using Kind = DantePhysicalDevice::Kind;

    class DanteGeneralScreen : public DanteSetupTest
    {
    protected:
        DanteGeneralScreen() { screen.setSize (576, 10); }

        // The physical device comes from the test, because its capabilities and name are fixed as
        // it is constructed. Requests are cleared after attaching, so that later checks see just
        // the actions under test.
        void attach (DantePhysicalDevice& physical, bool standalone = true)
        {
            device = makeDetailDevice (physical.get());
            screen.XsetDevice (device.get(), standalone);
            dante.requests.clear();
        }

        // Calls the handler directly, so the effect is there on return without a message loop.
        void click (juce::Button& button)   { screen.buttonClicked (&button); }

        /** Modify, a new name, then Apply. */
        void rename (const juce::String& newName)
        {
            // The same button is pressed twice: the first press starts editing and the second
            // applies. The text has to be set in between, because starting and leaving editing
            // both decide what the field shows.
            click (screen.getModifyButton());
            screen.getNameField().setText (newName, false);
            click (screen.getModifyButton());
        }

        XDanteDeviceSetupGeneralScreen screen;
        std::unique_ptr<XDanteConnectionDetailDevice> device;
    };
}

//==============================================================================
TEST_F (DanteGeneralScreen, ThreeSectionsMakeItThreeHundredAndEightyHighWithADeviceAndTenWithout)
{
    DantePhysicalDevice physical (Kind::dante, 2, 0x2);
    attach (physical);

    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 576, 380));
    EXPECT_EQ (screen.getNameField().getText(), "Stage-Box");
    EXPECT_FALSE (screen.getNameField().isEnabled());
    EXPECT_EQ (screen.getNameField().getBounds(), juce::Rectangle<int> (195, 30, 206, 20));
    // The button follows the name field with a gap of 5: 195 + 206 + 5 = 406.
    EXPECT_EQ (screen.getModifyButton().getBounds(), juce::Rectangle<int> (406, 30, 50, 25));
    EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 220");
    EXPECT_TRUE (screen.getModifyButton().isVisible());
    EXPECT_FALSE (screen.getCancelButton().isVisible());
    EXPECT_EQ (screen.getIdentifyButton().getBounds(), juce::Rectangle<int> (195, 245, 200, 25));
    EXPECT_TRUE (screen.getSoftResetButton().isVisible());
    EXPECT_EQ (screen.getSoftResetButton().getBounds(), juce::Rectangle<int> (213, 335, 150, 25));

    // The same screen is used on purpose, so the widgets have been visible and must be hidden
    // again, not merely left hidden.
    screen.XsetDevice (nullptr, true);
    EXPECT_EQ (screen.getHeight(), 10);
    for (auto* hidden : { (juce::Component*) &screen.getNameField(), (juce::Component*) &screen.getModifyButton(),
                          (juce::Component*) &screen.getIdentifyButton(), (juce::Component*) &screen.getSoftResetButton() })
        EXPECT_FALSE (hidden->isVisible());
}

TEST_F (DanteGeneralScreen, TheResetIsOfferedOnlyStandaloneWithCapabilityBitOne)
{
    // Capabilities 0x2 has bit 1 set, while 0x5 has bits 0 and 2 and so offers no reset. The text
    // depends on the bit alone, which is why the hosted case with bit 1 keeps row 109 although no
    // reset is offered. Changing the name depends on the standalone flag alone.
    struct Case { const char* name; juce::uint32 capabilities; bool standalone, offered, changeable; const char* text; };
    const Case cases[] = {
        { "standalone, bit 1",      0x2, true,  true,  true,  "message row 109" },
        { "standalone, other bits", 0x5, true,  false, true,  "message row 110" },
        { "hosted, bit 1",          0x2, false, false, false, "message row 109" },
        { "hosted, no bits",        0x0, false, false, false, "message row 110" },
    };

    for (const auto& c : cases)
    {
        DantePhysicalDevice physical (Kind::dante, 2, c.capabilities);
        attach (physical, c.standalone);

        EXPECT_EQ (screen.isResetSupported(), c.offered) << c.name;
        EXPECT_EQ (screen.getSoftResetButton().isVisible(), c.offered) << c.name;
        EXPECT_EQ (screen.isNameChangeable(), c.changeable) << c.name;
        EXPECT_EQ (screen.getModifyButton().isVisible(), c.changeable) << c.name;
        EXPECT_EQ (screen.getResetNotSupportedText(), c.text) << c.name;
        // Lets go of the device while this round's physical device still exists, so the next round
        // starts from a detached screen.
        screen.XclearDevice();
    }
}

TEST_F (DanteGeneralScreen, WithoutAPhysicalDeviceTheResetTextIs110)
{
    device = makeDetailDevice (nullptr);
    // Standalone is true here, so it is the lack of a physical device, and with it of any
    // capabilities, that rules out the reset.
    screen.XsetDevice (device.get(), true);

    EXPECT_FALSE (screen.isResetSupported());
    EXPECT_EQ (screen.getResetNotSupportedText(), "message row 110");
    EXPECT_EQ (screen.getNameField().getText(), "");
}

TEST_F (DanteGeneralScreen, AConfirmedRenameAsksWithBothNamesAndSendsTheNewOne)
{
    DantePhysicalDevice physical (Kind::dante, 2, 0, "Stage-Box");
    attach (physical);

    click (screen.getModifyButton());
    EXPECT_TRUE (screen.isEditing());
    EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 225");
    EXPECT_TRUE (screen.getCancelButton().isVisible());
    EXPECT_TRUE (screen.getNameField().isEnabled());

    screen.getNameField().setText ("Stage-Left-01", false);
    // Return in the field does the same as pressing Apply.
    screen.textEditorReturnKeyPressed (screen.getNameField());

    // No answer was prepared, and the rename still goes through: the recorded boxes answer yes by
    // default.
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_EQ (boxes.shown[0].message,
               "message row 99\"Stage-Box\"message row 100\"Stage-Left-01\"message row 36");
    EXPECT_EQ (dante.requests, juce::StringArray ({ "name Stage-Left-01" }));
    EXPECT_FALSE (screen.isEditing());
    // The device has merely been asked at this point. Showing its reported name again would bring
    // back "Stage-Box" until the change comes through.
    EXPECT_EQ (screen.getNameField().getText(), "Stage-Left-01") << "the field keeps the new name";
    EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 220");
    EXPECT_FALSE (screen.getCancelButton().isVisible());
}

TEST_F (DanteGeneralScreen, RefusedOrUnconfirmedNamesShowTheirMessageAndTheOldNameAgain)
{
    // A null message means that no refusal is expected, and a null request that nothing may be
    // sent. Refusals list the offending characters after row 102 in order and with repeats, so
    // "a_b.c" gives "_." and "a..b" gives "..". The comparison with the old name respects letter
    // case, so "STAGE-BOX" counts as new. An empty name contains no refused character and goes out
    // as "name ".
    struct Case { const char* name; const char* newName; bool answer; const char* message; const char* sent; };
    const Case cases[] = {
        { "same name",          "Stage-Box",     true,  "message row 101", nullptr },
        { "blank",              "Stage Box",     true,  "message row 102 ", nullptr },
        { "underscore and dot", "a_b.c",         true,  "message row 102_.", nullptr },
        { "repeated",           "a..b",          true,  "message row 102..", nullptr },
        { "not confirmed",      "Stage-Left-01", false, nullptr, nullptr },
        { "other letter case",  "STAGE-BOX",     true,  nullptr, "name STAGE-BOX" },
        { "empty name",         "",              true,  nullptr, "name " },
    };

    for (const auto& c : cases)
    {
        DantePhysicalDevice physical (Kind::dante, 2, 0, "Stage-Box");
        attach (physical);
        boxes.shown.clear();
        // One answer per round, for the confirmation. It is set anew each time so that an answer
        // left unused by a refused name cannot reach the next case.
        boxes.answers = { c.answer };

        rename (c.newName);

        if (c.message != nullptr)
        {
            // Exactly one box: a refused name gets its warning and no confirmation question after
            // it.
            ASSERT_EQ (boxes.shown.size(), 1u) << c.name;
            EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning) << c.name;
            EXPECT_EQ (boxes.shown[0].message, c.message) << c.name;
        }

        EXPECT_EQ (dante.requests, c.sent != nullptr ? juce::StringArray (c.sent) : juce::StringArray()) << c.name;
        EXPECT_FALSE (screen.isEditing()) << c.name;
        EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 220") << c.name;
        EXPECT_FALSE (screen.getCancelButton().isVisible()) << c.name;

        // A name that was not sent must not stay in the field, which goes back to the device's
        // name and is locked again.
        if (c.sent == nullptr)
        {
            EXPECT_EQ (screen.getNameField().getText(), "Stage-Box") << c.name;
            EXPECT_FALSE (screen.getNameField().isEnabled()) << c.name;
        }
    }
}

TEST_F (DanteGeneralScreen, CancelAndEscapeShowTheNameAgain)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getModifyButton());
    screen.getNameField().setText ("Typed", false);
    click (screen.getCancelButton());
    EXPECT_EQ (screen.getNameField().getText(), "Stage-Box");
    EXPECT_FALSE (screen.isEditing());

    click (screen.getModifyButton());
    screen.getNameField().setText ("Typed", false);
    // Escape takes the same way out as Cancel: the typed text is dropped without a question and
    // without a request.
    screen.textEditorEscapeKeyPressed (screen.getNameField());
    EXPECT_EQ (screen.getNameField().getText(), "Stage-Box");
    EXPECT_FALSE (screen.getCancelButton().isVisible());
    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_TRUE (dante.requests.isEmpty());
}

TEST_F (DanteGeneralScreen, AttachingAgainDuringEditingStartsInViewing)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getModifyButton());
    screen.getNameField().setText ("Typed", false);
    // The same device is detached and attached again in the middle of editing. The editing state
    // belongs to the screen, not the device, so attaching has to reset it along with the caption
    // and the Cancel button.
    screen.XclearDevice();
    screen.XsetDevice (device.get(), true);

    EXPECT_FALSE (screen.isEditing());
    EXPECT_EQ (screen.getNameField().getText(), "Stage-Box");
    EXPECT_EQ (screen.getModifyButton().getButtonText(), "GUI row 220");
    EXPECT_FALSE (screen.getCancelButton().isVisible());
}

TEST_F (DanteGeneralScreen, IdentifyIsSentAndAnnounced)
{
    DantePhysicalDevice physical;
    attach (physical);

    click (screen.getIdentifyButton());
    EXPECT_EQ (dante.requests, juce::StringArray ({ "identify" }));
    // The box is an announcement and not a question, so the request does not depend on an answer.
    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 222" }));
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::information);
}

TEST_F (DanteGeneralScreen, SoftResetIsSentOnlyOnYes)
{
    DantePhysicalDevice physical (Kind::dante, 2, 0x2);
    attach (physical);

    // Holds an answer for the first click only. The second click finds none left and gets the
    // default yes.
    boxes.answers = { false };
    click (screen.getSoftResetButton());
    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 104\"Stage-Box\"" }));
    EXPECT_TRUE (dante.requests.isEmpty());

    click (screen.getSoftResetButton());
    EXPECT_EQ (dante.requests, juce::StringArray ({ "reset" }));
    // Index 2 because the question was shown twice, at 0 and 1. The announcement follows the
    // accepted one, and the refused one has none.
    EXPECT_EQ (boxMessages()[2], "message row 105");
}

TEST_F (DanteGeneralScreen, ADeviceWithoutDanteProxySendsNothingButStillAnnounces)
{
    XHalvoranPhysicalDevice plain (nullptr);
    device = makeDetailDevice (&plain);
    // Attached without the helper, so the empty request list below also covers attaching.
    screen.XsetDevice (device.get(), true);

    click (screen.getIdentifyButton());
    // The announcement does not wait for or depend on a request having been sent.
    EXPECT_TRUE (dante.requests.isEmpty());
    EXPECT_EQ (boxMessages(), juce::StringArray ({ "message row 222" }));
}

TEST_F (DanteGeneralScreen, DetailChangesRepaintWithoutReloadingTheName)
{
    DantePhysicalDevice physical;
    attach (physical);
    // This text differs from the device's name, so a reload would show. The same rule protects a
    // name that is being typed when the device reports a change.
    screen.getNameField().setText ("Shown", false);

    screen.XdanteDetailsChanged();
    // A change can arrive through either entry point, and both must leave the field alone.
    screen.changeListenerCallback (device.get());
    EXPECT_EQ (screen.getNameField().getText(), "Shown");
}

TEST_F (DanteGeneralScreen, WithoutMonitoringIdentifyAndTheResetAreUnavailableAndTheRenameStays)
{
    // Set before attaching, since availability is read then. The device has capability bit 1, so a
    // hidden reset button can be due to the missing monitoring alone.
    dante.monitoringUnavailableText = "Dante monitoring unavailable: no local control-and-monitoring server";
    DantePhysicalDevice physical (Kind::dante, 2, 0x2);
    attach (physical);

    EXPECT_FALSE (screen.getIdentifyButton().isEnabled());
    EXPECT_FALSE (screen.getSoftResetButton().isVisible()) << "whether it can reset is monitoring's report too";
    EXPECT_TRUE (screen.getModifyButton().isVisible()) << "the rename goes through routing";

    rename ("Stage-Box-2");
    EXPECT_EQ (dante.requests, juce::StringArray ("name Stage-Box-2"));

    // Back, both are offered again.
    dante.monitoringUnavailableText.clear();
    // The change handler looks at the availability again, so both buttons return without a new
    // attach.
    screen.XdanteDetailsChanged();
    EXPECT_TRUE (screen.getIdentifyButton().isEnabled());
    EXPECT_TRUE (screen.getSoftResetButton().isVisible());
}
