/*
 * Opens dialogs through the launcher singleton, ends them by a button or by closing the window,
 * and checks the number their opener hears. Tables of cases name a dialog, its subjects and the
 * expected answer; the fixture turns each subject name into an object it owns and packs these into
 * a request. The dialog is then found again through its class's existing instance, and its window
 * through the parent chain. Answers arrive while messages are pumped and collect in one recording
 * listener, so the tests pump before they read it, and the loops over answered cases clear it
 * before each launch.
 */
#include "DialogTestHelpers.h"
#include "WidgetTestHelpers.h"
#include "XSettingsSandbox.h"
#include "app/CanvasDialogLauncher.h"
#include "app/StartUpRegistrations.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XConsoleDeviceIPMappingDialog.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "gui/dialogs/XConsoleGenericControlDialog.h"
#include "gui/dialogs/XConsoleNativeControlStringDialog.h"
#include "gui/dialogs/XConsoleNewPresetDialog.h"
#include "gui/dialogs/XDanteDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceCardConfigWarningDialog.h"
#include "gui/dialogs/XDeviceForceDanteSetupDialog.h"
#include "gui/dialogs/XDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceWithDanteSetupDialog.h"
#include "gui/dialogs/XIP232DeviceSetupDialog.h"
#include "gui/editors/XConsole3rdPartyControlConfigDialog.h"
#include "gui/editors/XConsole3rdPartyDialog.h"
#include "gui/widgets/XDialogRegistry.h"
#include "identity/XHalvoranDeviceID.h"
#include "model/XCardConnectivityComponent.h"
#include "panels/XControlBaseComponent.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "services/ServiceLifecycle.h"

#include <gtest/gtest.h>

namespace
{
    using Dialog = XCanvasDialogLauncher::Dialog;
    using Request = XCanvasDialogLauncher::Request;

    // Adds nothing to its base: the three sources of this type differ by the parameter id that the
    // fixture's constructor gives to two of them.
    class PlainControl final : public XControlBaseComponent
    {
    };

    enum Subject { thirdPartyControl, genericControl, plainControl, presets, compactDevice, danteModel, design };

    // Buttons are looked up by their row in the text table, so no caption is written out in the
    // tests.
    juce::String guiText (int row)     { return XTextLookup::XgetInstance().XgetGUIText (row); }

    const int okRow = 79, cancelRow = 80, doneRow = 219;

    /** The text button with the text anywhere inside the component. */
    juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        // Depth first: a child is tested before its own children, and the first match ends the
        // search.
        for (auto* child : parent.getChildren())
        {
            // Only text buttons count, and the caption must match exactly; for any other component
            // the cast gives null and the search goes on inside it.
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* inside = findButton (*child, text))
                return inside;
        }

        return nullptr;
    }

    /** What a launch shows: the dialog instance of the kind, when it exists. */
    juce::Component* instanceOf (Dialog dialog)
    {
        // There is no default label, so a compiler with switch warnings on points out a dialog
        // kind added without a line here.
        switch (dialog)
        {
            case Dialog::thirdPartyControlConfig:   return XConsole3rdPartyControlConfigDialog::XgetExistingInstance();
            case Dialog::thirdPartyParameter:       return XConsole3rdPartyDialog::XgetExistingInstance();
            case Dialog::genericControl:            return XConsoleGenericControlDialog::XgetExistingInstance();
            case Dialog::deviceIPMapping:           return XConsoleDeviceIPMappingDialog::XgetExistingInstance();
            case Dialog::newPreset:                 return XConsoleNewPresetDialog::XgetExistingInstance();
            case Dialog::deviceSetup:               return XDeviceSetupDialog::XgetExistingInstance();
            case Dialog::deviceWithDanteSetup:      return XDeviceWithDanteSetupDialog::XgetExistingInstance();
            case Dialog::deviceForceDanteSetup:     return XDeviceForceDanteSetupDialog::XgetExistingInstance();
            case Dialog::danteDeviceSetup:          return XDanteDeviceSetupDialog::XgetExistingInstance();
            case Dialog::ip232DeviceSetup:          return XIP232DeviceSetupDialog::XgetExistingInstance();
            case Dialog::deviceCardConfigWarning:   return XDeviceCardConfigWarningDialog::XgetExistingInstance();
            case Dialog::deviceUSBUpgrade:          return XConsoleDeviceUSBUpgradeDialog::XgetExistingInstance();
            case Dialog::nativeControlString:       return XConsoleNativeControlStringDialog::XgetExistingInstance();
        }

        return nullptr;
    }

    // Null stands for two states, no instance at all and an instance that is in no window, so a
    // test can wait for a dialog to go without caring whether its content is kept.
    juce::DialogWindow* windowOf (juce::Component* content)
    {
        return content != nullptr ? content->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
    }

    /** The application's registrations, the subjects the dialogs are opened
        for, and a listener for what their openers hear. */
    class CanvasDialogLauncherTest : public ::testing::Test
    {
    protected:
        CanvasDialogLauncherTest()
        {
            for (auto* control : { &thirdPartySource, &genericSource, &plain })
                control->XobjectInitialize();

            // One source gets a third-party parameter, another a generic one and the third
            // neither; the refusal cases swap the first two to offer a control of the wrong kind.
            thirdPartySource.XaddThirdPartyParameterID();
            genericSource.XaddGenericParameterID();
            // The listener is registered by address, so the destructor has to take it off again
            // before the member goes.
            XModalDialogResultListener::XaddListener (&heard);
        }

        ~CanvasDialogLauncherTest() override
        {
            // The order matters: with the listener off first, nothing sent during the teardown is
            // recorded. The dialogs go while the subjects they were opened for still live, as
            // members are destroyed only after this body, and the services go last.
            XModalDialogResultListener::XremoveListener (&heard);
            XDialogRegistry::XdestroyAllDialogs();
            ServiceLifecycle::deleteServices();
        }

        // The pointers stay owned by the fixture, so a request built from them must not be used
        // after the test.
        XBaseObject* subjectOf (Subject subject)
        {
            switch (subject)
            {
                case thirdPartyControl: return &thirdPartySource;
                case genericControl:    return &genericSource;
                case plainControl:      return &plain;
                case presets:           return &presetList;
                case compactDevice:     return &device;
                case danteModel:        return danteDevice.get();
                case design:            return &designDevice;
            }

            return nullptr;
        }

        // The result id also makes the title, so id 11 gives "Title 11" and a window can be
        // matched to its request. An id of 0 asks for no answer. Callers may add further values
        // before launching.
        Request requestFor (Dialog dialog, std::initializer_list<Subject> subjects, int resultID)
        {
            Request request (dialog, "Title " + juce::String (resultID), resultID);

            // The order of the list is kept; the card warning, for one, is given the design first
            // and the device second.
            for (auto s : subjects)
                request.subjects.add (subjectOf (s));

            request.values.set ("refreshScreen", true);
            return request;
        }

        XCanvasDialogLauncher& launcher()   { return *XCanvasDialogLauncher::getInstance(); }

        // A click or a close is answered through the message loop, so the loop has to run before
        // the results are read.
        bool heardSomething()               { return pumpUntil ([this] { return ! heard.results.empty(); }); }

        // The order of these members counts: the settings sandbox and the GUI come before the
        // components below them and, as destruction runs backwards, outlast them.
        XSettingsSandbox sandbox;
        juce::ScopedJuceInitialiser_GUI gui;
        StartUpRegistrations registrations;

        PlainControl thirdPartySource, genericSource, plain;
        XProjectPresetContainer presetList;
        XHalvoranDeviceProxy proxy { std::make_unique<XHalvoranDeviceID>() };
        // Keeps to the proxy declared just above it, which must therefore be constructed earlier
        // and destroyed later.
        XHalvoranPhysicalDevice device { &proxy };
        std::unique_ptr<XBaseObject> danteDevice { XBaseObject::XcreateObject (702000) };
        XCardConnectivityComponent designDevice;

        RecordingDialogResults heard;
    };

    // One row of a test table. Tests that press no button leave buttonRow at 0, and the refusal
    // test leaves answer at 0 too, as it reads neither.
    struct Case
    {
        Dialog dialog;
        // The list does not own its elements: they last as long as the row because it is
        // brace-initialised in place. A row copied from a temporary would point at an array that
        // is gone.
        std::initializer_list<Subject> subjects;
        int resultID;
        int buttonRow;
        int answer;
    };

    // Each dialog ended by its own button: the answer its opener hears.
    const Case buttonCases[] =
    {
        { Dialog::thirdPartyControlConfig, { plainControl }, 2, cancelRow, 0 },
        { Dialog::thirdPartyParameter, { thirdPartyControl }, 4, okRow, 0 },
        { Dialog::genericControl, { genericControl }, 5, okRow, 0 },
        { Dialog::deviceIPMapping, { danteModel }, 100, okRow, 0 },
        { Dialog::newPreset, { presets }, 1, okRow, 0 },
        { Dialog::deviceSetup, { compactDevice }, 11, doneRow, 0 },
        { Dialog::deviceWithDanteSetup, { compactDevice }, 12, doneRow, 0 },
        { Dialog::deviceForceDanteSetup, { compactDevice }, 13, doneRow, 0 },
        { Dialog::danteDeviceSetup, { compactDevice }, 14, doneRow, 0 },
        { Dialog::danteDeviceSetup, { danteModel }, 15, doneRow, 0 },
        { Dialog::ip232DeviceSetup, { compactDevice }, 16, doneRow, 0 },
        { Dialog::deviceCardConfigWarning, { design, compactDevice }, 17, okRow, 0 },
        { Dialog::deviceUSBUpgrade, { compactDevice }, 2, cancelRow, -1 },
        { Dialog::nativeControlString, { plainControl }, 6, okRow, 1 },
    };
}

TEST_F (CanvasDialogLauncherTest, EachDialogShowsUnderItsTitleAndItsOpenerHearsTheAnswer)
{
    // Checks that the installed launcher is the application's own class; the calls through
    // launcher() below dereference the same pointer unchecked.
    ASSERT_NE (dynamic_cast<CanvasDialogLauncher*> (XCanvasDialogLauncher::getInstance()), nullptr);

    for (const auto& c : buttonCases)
    {
        SCOPED_TRACE ("result id " + juce::String (c.resultID));
        heard.results.clear();

        auto request = requestFor (c.dialog, c.subjects, c.resultID);
        // Both values are set for every kind of dialog; the address is read back after the loop.
        request.values.set ("ipAddress", "10.0.0.9");
        request.values.set ("slotCount", 200);
        ASSERT_TRUE (launcher().launchDialog (request));

        auto* window = windowOf (instanceOf (c.dialog));
        ASSERT_NE (window, nullptr) << "the dialog shows in a window of its own";
        EXPECT_EQ (window->getName(), request.title);
        EXPECT_TRUE (window->isCurrentlyModal());

        auto* button = findButton (*instanceOf (c.dialog), guiText (c.buttonRow));
        ASSERT_NE (button, nullptr);
        // The click is posted, not carried out here, so nothing has been heard yet when this
        // returns.
        button->triggerClick();

        ASSERT_TRUE (heardSomething());
        // Compares the whole list, so a second answer fails as well as a wrong one: the USB
        // upgrade row expects exactly { 2, -1 }.
        EXPECT_EQ (heard.results, (std::vector<std::pair<int, int>> { { c.resultID, c.answer } }));
        // The window must be gone before the next row, because the Dante device setup comes twice
        // in a row (ids 14 and 15) and a window left over would be taken for the new one.
        EXPECT_TRUE (pumpUntil ([&c] { return windowOf (instanceOf (c.dialog)) == nullptr; }));
    }

    // The results can still be read after the dialog has closed, and the address given in the
    // request comes back unchanged.
    EXPECT_EQ (launcher().getDialogResults (Dialog::deviceIPMapping)["ipAddress"].toString(), "10.0.0.9");
    // The answer 0 is the index of the new preset, whose default name counts from one: "Preset 1".
    ASSERT_NE (presetList.XgetProjectPreset (0), nullptr) << "the dialog made the preset it answered";
    EXPECT_EQ (presetList.XgetPresetName (0), "Preset 1");
}

// Closing must give a number the opener cannot mistake for success: 1 where 0 means Ok, but -1 for
// a new preset, where 1 would read as a preset index.
TEST_F (CanvasDialogLauncherTest, AWindowClosedPastItsButtonsAnswersThatNothingWasTakenOver)
{
    // The window alone ends with 0, which these openers would take for "Ok" or for preset 0.
    const Case cases[] =
    {
        { Dialog::thirdPartyParameter, { thirdPartyControl }, 4, 0, 1 },
        { Dialog::genericControl, { genericControl }, 5, 0, 1 },
        { Dialog::deviceIPMapping, { danteModel }, 100, 0, 1 },
        { Dialog::newPreset, { presets }, 1, 0, -1 },
        { Dialog::deviceUSBUpgrade, { compactDevice }, 2, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("result id " + juce::String (c.resultID));
        heard.results.clear();

        ASSERT_TRUE (launcher().launchDialog (requestFor (c.dialog, c.subjects, c.resultID)));
        auto* window = windowOf (instanceOf (c.dialog));
        ASSERT_NE (window, nullptr);
        window->closeButtonPressed();

        ASSERT_TRUE (heardSomething());
        EXPECT_EQ (heard.results, (std::vector<std::pair<int, int>> { { c.resultID, c.answer } }));
    }

    EXPECT_EQ (presetList.XgetProjectPreset (0), nullptr) << "no preset was made";
}

// Each row breaks the subjects in one way: a wrong kind, none at all, or, for the card warning,
// the design without its device. The launch must return false and leave no window.
TEST_F (CanvasDialogLauncherTest, ASubjectMissingOrOfAnotherKindOpensNothing)
{
    const Case cases[] =
    {
        { Dialog::thirdPartyParameter, { genericControl }, 4, 0, 0 },
        { Dialog::genericControl, { thirdPartyControl }, 5, 0, 0 },
        { Dialog::deviceIPMapping, { compactDevice }, 100, 0, 0 },
        { Dialog::newPreset, {}, 1, 0, 0 },
        { Dialog::deviceSetup, { danteModel }, 11, 0, 0 },
        { Dialog::deviceCardConfigWarning, { design }, 17, 0, 0 },
        { Dialog::nativeControlString, { presets }, 6, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("result id " + juce::String (c.resultID));
        EXPECT_FALSE (launcher().launchDialog (requestFor (c.dialog, c.subjects, c.resultID)));
        EXPECT_EQ (windowOf (instanceOf (c.dialog)), nullptr);
    }

    // Gives a stray answer time to arrive; without it the empty list would prove nothing.
    pumpFor (30);
    EXPECT_TRUE (heard.results.empty());
}

TEST_F (CanvasDialogLauncherTest, WithoutAResultIdNobodyHearsTheDialogEnd)
{
    ASSERT_TRUE (launcher().launchDialog (requestFor (Dialog::deviceSetup, { compactDevice }, 0)));
    auto* dialog = XDeviceSetupDialog::XgetExistingInstance();
    ASSERT_NE (windowOf (dialog), nullptr);
    // The dialog works on the very object passed as the subject.
    EXPECT_EQ (dialog->XgetPhysicalDevice(), &device);

    findButton (*dialog, guiText (doneRow))->triggerClick();

    // The content is still asked for its window after the close, so this relies on the instance
    // outliving the window.
    ASSERT_TRUE (pumpUntil ([dialog] { return windowOf (dialog) == nullptr; }));
    pumpFor (30);
    EXPECT_TRUE (heard.results.empty());
}

TEST_F (CanvasDialogLauncherTest, AnOpenerMayOpenTheDialogAgainWhileItHearsTheAnswer)
{
    // As the control IP opener does after an address it refuses.
    int reopened = 0;
    // Runs while the answer is being delivered. The counter lets only the first answer reopen the
    // dialog; otherwise the close below would open it once more.
    heard.onResult = [&]
    {
        if (reopened++ == 0)
            launcher().launchDialog (requestFor (Dialog::deviceIPMapping, { danteModel }, 100));
    };

    ASSERT_TRUE (launcher().launchDialog (requestFor (Dialog::deviceIPMapping, { danteModel }, 100)));
    auto* dialog = XConsoleDeviceIPMappingDialog::XgetExistingInstance();
    findButton (*dialog, guiText (okRow))->triggerClick();
    ASSERT_TRUE (heardSomething());

    // The pointer taken before the first answer is used again, as the second launch is expected to
    // show the same instance. It must be back in a modal window before it can be closed.
    ASSERT_TRUE (pumpUntil ([dialog] { return windowOf (dialog) != nullptr && windowOf (dialog)->isCurrentlyModal(); }));
    windowOf (dialog)->closeButtonPressed();

    ASSERT_TRUE (pumpUntil ([this] { return heard.results.size() == 2; }));
    // Ok gave the first answer, 0, and the closed window the second, 1, both under the id 100.
    EXPECT_EQ (heard.results, (std::vector<std::pair<int, int>> { { 100, 0 }, { 100, 1 } }));
}
