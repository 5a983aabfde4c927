/*
 * Hands made-up device results to a go-online dialog and checks what its screen shows, what clicks
 * write back into the list, and what OK, Cancel and closing leave behind. The devices go through
 * show(), which keeps them in the fixture's own list, so the dialog's edits can be read there
 * afterwards. Texts and message boxes are faked: expectations name table rows instead of wording,
 * and no box waits for a user. Button clicks are delivered by the message loop, so a test pumps it
 * until the recorder holds the result.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XSettingsSandbox.h"
#include "foundation/XSystemSettings.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour green { 0xff008000 }, grey { 0xff808080 }, red { 0xffff0000 };

    // The defaults describe a mapped, online device that is to be loaded and connected. The mapped
    // name is filled in even for an unmapped device, so a screen that shows another text for it
    // must have gone by the flag.
    DeviceCompileResult device (const juce::String& name, int status, bool mapped = true, bool online = true,
                                bool load = true, bool connect = true)
    {
        DeviceCompileResult result;
        result.name = name;
        result.mapped = mapped;
        result.mappedName = name + " unit";
        result.onlineState = online ? 1 : 0;
        result.syncState = status;
        result.needsPush = load;
        result.enabled = connect;
        return result;
    }

    class GoOnlineDialog : public ::testing::Test
    {
    protected:
        GoOnlineDialog()
        {
            dialog.XaddResultListener (&results);
        }

        // Copies the devices into the member list and passes that list on, so the tests read the
        // dialog's changes from it. Without the skip flag the dialog gets a null pointer in its
        // place.
        void show (std::initializer_list<DeviceCompileResult> devices, bool withSkipFlag = true)
        {
            list = devices;
            dialog.XsetDeviceList (list, withSkipFlag ? &skipDante : nullptr);
        }

        XConsoleGoOnlineScreen& screen() { return dialog.getScreen(); }

        /** Switches a row as a click does: the screen hears of it at once. */
        void click (juce::ToggleButton& toggle)
        {
            toggle.setToggleState (! toggle.getToggleState(), juce::sendNotificationSync);
        }

        juce::File settingsFile() const { return sandbox.getApplicationFolder().getChildFile ("Settings.xml"); }

        // Comes first, so JUCE is running before the dialog is built and is shut down only after
        // the dialog is destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        // Declared before the dialog that reports to it, so it outlives the dialog.
        RecordingDialogResults results;
        XConsoleGoOnlineDialog dialog;
        juce::Array<DeviceCompileResult> list;
        // Starts as the opposite of the setting the tests store, so a false seen later was written
        // by the dialog.
        bool skipDante = true;
    };

    // One device and the row expected for it. Text and colour are compared even where the remark
    // is hidden, since the screen fills them in regardless.
    struct RowCase
    {
        const char* what;
        DeviceCompileResult input;
        bool toggleOn, toggleEnabled, toggleShown;
        juce::Colour remarkColour;
        juce::String remark;
        bool remarkShown;
    };
}

TEST_F (GoOnlineDialog, EachStatusSetsUpItsRow)
{
    // The load flag alone moves status 1 between two remarks: without it the toggle is off and row
    // 734 shows, with it the toggle is on and row 733 shows. Status 4 turns the toggle off and
    // disables it although the device arrives with both flags set.
    const RowCase cases[] = {
        { "0 loads", device ("A", 0), true, true, true, green, "GUI row 736", true },
        { "0 connect only", device ("A", 0, true, true, false, true), true, true, true, green, "GUI row 736", true },
        { "0 offline", device ("A", 0, true, false), false, false, false, green, "GUI row 736", false },
        { "1 keeps parameters", device ("A", 1, true, true, false), false, true, true, green, "GUI row 734", true },
        { "1 loads", device ("A", 1), true, true, true, green, "GUI row 733", true },
        { "2 loads", device ("A", 2), true, true, true, green, "GUI row 733", true },
        { "2 chosen off", device ("A", 2, true, true, false, false), false, true, true, green, "", true },
        { "3 connects", device ("A", 3, true, false, false, true), true, false, true, grey, "GUI row 735", true },
        { "3 not connected", device ("A", 3, true, true, false, false), false, false, false, grey, "GUI row 735", false },
        { "4 other rate", device ("A", 4), false, false, false, red, "GUI row 817", true },
        { "unmapped", device ("A", 0, false), false, false, false, green, "GUI row 736", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same dialog serves every case, so this also checks that nothing of the row before
        // carries over.
        show ({ c.input });
        auto& toggle = screen().getLoadToggle (0);
        auto& remark = screen().getRemarkLabel (0);

        EXPECT_EQ (toggle.getToggleState(), c.toggleOn);
        EXPECT_EQ (toggle.isEnabled(), c.toggleEnabled);
        EXPECT_EQ (toggle.isVisible(), c.toggleShown);
        EXPECT_EQ (remark.findColour (juce::Label::textColourId), c.remarkColour);
        EXPECT_EQ (remark.getText(), c.remark);
        EXPECT_EQ (remark.isVisible(), c.remarkShown);
    }
}

TEST_F (GoOnlineDialog, DevicesOfAnotherSamplingRateShareOneWarningAndAreNotLoaded)
{
    show ({ device ("A", 4), device ("B", 0), device ("C", 4) });

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel);
    // The fake texts hold no line breaks, so the two device entries and the closing question run
    // together: one entry each for A and C, none for B.
    EXPECT_EQ (boxes.shown[0].message, "\"A unit\" : GUI row 817\"C unit\" : GUI row 817message row 372");

    // Both devices were given with load and connect set, so the dialog itself must have cleared
    // what is tested here.
    for (int i : { 0, 2 })
        EXPECT_FALSE (list[i].enabled || list[i].isSelectedForPush()) << i;

    EXPECT_TRUE (list[1].isSelectedForPush());
}

TEST_F (GoOnlineDialog, AnEmptyListShowsNoRowsAndNoBox)
{
    show ({});

    EXPECT_EQ (screen().getHeight(), 200);
    EXPECT_EQ (screen().XgetDeviceCount(), 0);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (GoOnlineDialog, AnUnmappedDeviceIsNamedInRed)
{
    show ({ device ("A", 0, false), device ("B", 0) });

    EXPECT_EQ (screen().getMappedLabel (0).getText(), "GUI row 732");
    EXPECT_EQ (screen().getMappedLabel (0).findColour (juce::Label::textColourId), red);
    EXPECT_EQ (screen().getMappedLabel (1).getText(), "B unit");
    EXPECT_EQ (screen().getMappedLabel (1).findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    // Two rows take the height from the 200 of an empty list to 250.
    EXPECT_EQ (screen().getHeight(), 250);
}

TEST_F (GoOnlineDialog, KeepingParametersIsSwitchedBackToLoadingWithoutAQuestion)
{
    // Neither loaded nor connected at first; the one click must set both flags.
    show ({ device ("A", 1, true, true, false, false) });
    auto& toggle = screen().getLoadToggle (0);
    ASSERT_FALSE (toggle.getToggleState());

    click (toggle);

    EXPECT_TRUE (list[0].needsPush);
    EXPECT_TRUE (list[0].enabled);
    EXPECT_EQ (screen().getRemarkLabel (0).getText(), "GUI row 733");
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (GoOnlineDialog, SkippingADeviceThatWasToBeLoadedNeedsAYes)
{
    show ({ device ("A", 0) });
    auto& toggle = screen().getLoadToggle (0);

    // The click has already flipped the toggle when the question is answered, so a No must flip it
    // back as well as leave both flags alone.
    boxes.answers = { false };
    click (toggle);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_EQ (boxes.shown[0].message, "message row 336");
    EXPECT_TRUE (list[0].needsPush);
    EXPECT_TRUE (list[0].enabled);
    EXPECT_TRUE (toggle.getToggleState());

    boxes.answers = { true };
    click (toggle);

    EXPECT_FALSE (list[0].needsPush);
    EXPECT_FALSE (list[0].enabled);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (screen().getRemarkLabel (0).isVisible());

    // Given off, switched on and off again: no question.
    show ({ device ("B", 1, true, true, false, false) });
    click (screen().getLoadToggle (0));
    click (screen().getLoadToggle (0));
    // The boxes add up over the whole test: these two are the No and the Yes from above.
    EXPECT_EQ (boxes.shown.size(), 2u);
    EXPECT_FALSE (list[0].needsPush);
}

TEST_F (GoOnlineDialog, OkStoresTheSkipChoiceOnlyWhenItChanged)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.skipDante = false;
    settings.XsaveSettings();
    // With the file gone, one that exists later can only have been written by the OK under test.
    settingsFile().deleteFile();

    show ({ device ("A", 0) });
    EXPECT_FALSE (skipDante) << "the flag starts from the setting";
    EXPECT_FALSE (screen().getSkipDanteToggle().getToggleState());

    dialog.getOkButton().triggerClick();
    // triggerClick() only posts the click, so the result arrives once messages are dispatched.
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));
    EXPECT_EQ (results.results.back().second, 0);
    EXPECT_FALSE (settingsFile().exists());

    show ({ device ("A", 0) });
    click (screen().getSkipDanteToggle());
    EXPECT_TRUE (skipDante);

    dialog.getOkButton().triggerClick();
    // The first answer is still recorded, so the second one is awaited by count.
    ASSERT_TRUE (pumpUntil ([this] { return results.results.size() == 2; }));
    EXPECT_TRUE (settings.skipDante);
    const auto saved = juce::parseXML (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("SYSTEM_SETTINGS")->getStringAttribute ("SKIP_DANTE"), "TRUE");
    // OK lets go of the list too, as Cancel does.
    EXPECT_EQ (screen().XgetDeviceCount(), 0);
}

TEST_F (GoOnlineDialog, WithoutASkipFlagTheToggleChangesNothing)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.skipDante = false;
    settingsFile().deleteFile();

    show ({ device ("A", 0) }, false);
    // The toggle can still be switched, but with no flag behind it OK finds no changed choice: the
    // setting stays false and no file appears.
    click (screen().getSkipDanteToggle());
    dialog.getOkButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));

    EXPECT_FALSE (settings.skipDante);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (GoOnlineDialog, CancelAndClosingLetGoOfTheListAndAnswerMinusOne)
{
    show ({ device ("A", 0), device ("B", 1) });
    dialog.getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! results.results.empty(); }));

    EXPECT_EQ (results.results.back().second, -1);
    EXPECT_EQ (screen().XgetDeviceCount(), 0);
    EXPECT_EQ (screen().getNumChildComponents(), 9) << "only the fixed widgets stay";

    show ({ device ("A", 0) });
    // Asking for the dismiss result is more than a query: it also empties the screen's list.
    EXPECT_EQ (dialog.getDismissResult(), -1);
    EXPECT_EQ (screen().XgetDeviceCount(), 0);
}
