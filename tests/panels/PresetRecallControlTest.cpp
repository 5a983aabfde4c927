/*
 * Drives a control bound to the CPU's preset recall parameter through fake proxies and checks when
 * its value changes and when a warning box appears. The online tests bind the control first, which
 * leaves it at 200, then recall preset 4 and let the fake proxy answer the write or drop the
 * answer. The offline test skips the binding and switches the data mode instead. Effects arrive
 * through the message queue, so each step is followed by dispatchPendingMessages before its
 * results are checked.
 */
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlPresetButtonComponent.h"

#include "XFakeDSPProxy.h"
#include "XFakeMessageBoxPresenter.h"
#include "XMessageLoop.h"
#include "XPanelsTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    // The CPU modules' preset recall parameter of both families, as the shipped library has it.
    const juce::String presetRecall =
        "<DSP_PARAMETER ID=\"0\" NAME=\"Preset Recall\" VT=\"0\" DEFAULT=\"200\" D_MIN=\"0\" D_MAX=\"200\" D_STEP=\"1\""
        " MODTYPE=\"7\" DUPLICATE_POLICY=\"MODULE\" NO_PRESET=\"TRUE\"/>";

    // The two module names must match the ones bindOnline sets: DRVCPU_0 for DSP type 1, CPU____0
    // for the other type.
    const juce::String cpuLibrary =
        "<DEFINITION ID=\"65529\" NAME=\"CPU____0\" DESC=\"CPU Component\">" + presetRecall + "</DEFINITION>"
        "<DEFINITION ID=\"65517\" NAME=\"DRVCPU_0\" DESC=\"Dravik CPU Component\">" + presetRecall + "</DEFINITION>";

    /** A control of the CPU's preset recall parameter, a preset button of preset 4 or a plain control
        (as the device resource panel's slider is), in a project that names its devices, online through
        fake proxies. */
    struct OnlineRecallControl
    {
        explicit OnlineRecallControl (bool presetButton = true)
            : button (presetButton ? static_cast<XControlBaseComponent&> (presetButtonControl) : plainControl)
        {
            // Keyed by the device component ID that bindOnline puts into the parameter ID, so a
            // refused recall on device 7 is expected to name "Rack 1".
            project.deviceNames[7] = "Rack 1";
            project.deviceNames[8] = "Compact 1";
            button.XsetParentObject (&project);
            button.XobjectInitialize();
            presetButtonControl.setPresetNumber (4);
        }

        ~OnlineRecallControl()
        {
            // The body runs before the members are destroyed, so the control gives up its proxies
            // and its parent while the proxy manager and the project still exist.
            button.XreleaseAllDSPProxy();
            button.XsetParentObject (nullptr);
        }

        /** The press of a preset button, or the move of a plain control to 4. */
        void recallPresetFour()
        {
            if (&button == &presetButtonControl)
                presetButtonControl.XupdateNetworkDSPValue ((int) presetButtonControl.getPresetNumber());
            else
                button.XupdateNetworkDSPValue (4);
        }

        /** Binds the CPU's preset recall parameter of a project device, online on the device of that
            key, which reported no preset (200) as its current one; the proxy. */
        XFakeDSPProxy* bindOnline (juce::uint16 deviceComponentID, juce::uint64 key, int dspType)
        {
            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName (dspType == 1 ? "DRVCPU_0" : "CPU____0");
            id->XsetComponentID (1);
            id->XsetModType (7);
            id->XsetChannelID (255);
            id->XsetParamID (0);
            id->XsetDevicePermID (deviceComponentID);
            id->XsetDeviceID (key);
            id->XsetDSPType (dspType);
            // The ID is filled through its concrete type, then handed to a holder of the base type
            // for the cache call; id is null from here on.
            std::unique_ptr<XDSPParameterID> held (id.release());
            EXPECT_TRUE (button.XupdateDSPParameterCache (held));

            button.XrebindDSPProxy();
            // Null when no proxy was bound or the last one is not a fake, so callers assert on the
            // result before using it.
            auto* proxy = button.getProxies().isEmpty() ? nullptr : dynamic_cast<XFakeDSPProxy*> (button.getProxies().getLast());

            if (proxy != nullptr)
            {
                // The proxy goes online before it reports 200, and the queue is emptied here so
                // that the control already shows 200 when a test presses it.
                proxy->setState (true, true);
                proxy->receiveValue (200);
                dispatchPendingMessages();
            }

            return proxy;
        }

        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", cpuLibrary };
        XFakeDSPProxyManager manager;
        XFakeMessageBoxPresenter boxes;
        XTestDeviceProject project;
        XControlPresetButtonComponent presetButtonControl;
        XTestControl plainControl;
        // Declared after both controls, so the reference is bound once they are constructed; both
        // exist in every fixture, whichever one it selects.
        XControlBaseComponent& button;
    };
}

TEST (PresetRecallControls, ARecallIsShownOnlyOnceTheDeviceTookItAndADeviceThatDidNotIsNamed)
{
    struct Case
    {
        const char* name;
        bool presetButton;
        juce::uint16 device;
        juce::uint64 key;
        int dspType;
        bool taken;
        // The device name expected in the warning, or nullptr when no box may appear.
        const char* named;
    };

    const Case cases[] = {
        { "preset button, rack, taken", true, 7, 0x0B, 1, true, nullptr },
        { "preset button, rack, refused", true, 7, 0x0B, 1, false, "Rack 1" },
        { "preset button, compact, taken", true, 8, 0x0C, 0, true, nullptr },
        { "preset button, compact, refused", true, 8, 0x0C, 0, false, "Compact 1" },
        { "panel control, rack, taken", false, 7, 0x0B, 1, true, nullptr },
        { "panel control, compact, refused", false, 8, 0x0C, 0, false, "Compact 1" },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so the recorded writes and boxes start empty and the counts
        // below belong to this case alone.
        OnlineRecallControl f (c.presetButton);
        auto* proxy = f.bindOnline (c.device, c.key, c.dspType);
        ASSERT_NE (proxy, nullptr) << c.name;
        ASSERT_EQ (f.button.XgetValue(), 200) << c.name;

        // Whatever the proxy says meanwhile, the press is not yet what the device has.
        f.recallPresetFour();
        proxy->setState (true, true);
        dispatchPendingMessages();
        ASSERT_EQ (proxy->writes.size(), 1u) << c.name;
        // One held answer means the write was sent with a request for confirmation that is still
        // open.
        EXPECT_TRUE (proxy->answers.size() == 1) << c.name << ": written without waiting for the device's answer";
        EXPECT_EQ ((int) proxy->writes[0].value, 4) << c.name;
        EXPECT_NE (f.button.XgetValue(), 4) << c.name << ": marked current before the device answered";
        EXPECT_TRUE (f.boxes.shown.empty()) << c.name;

        proxy->answerWrites (c.taken);
        dispatchPendingMessages();

        // Checks both outcomes: a taken recall must end at 4, a refused one at anything else.
        EXPECT_EQ (f.button.XgetValue() == 4, c.taken) << c.name;

        if (c.named == nullptr)
        {
            EXPECT_TRUE (f.boxes.shown.empty()) << c.name;
            continue;
        }

        // Stops the test unless exactly one box was shown, because the next checks read shown[0].
        ASSERT_EQ (f.boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ (f.boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning) << c.name;
        EXPECT_EQ (f.boxes.shown[0].message, "Error applying Preset to Online Device. Please Retry!\n\nDevice \""
                                                 + juce::String (c.named) + "\" did not confirm the recall of the preset.\n")
            << c.name;
    }
}

TEST (PresetRecallControls, ADeviceThatStaysSilentIsNamedWhenItsAnswerIsDropped)
{
    OnlineRecallControl f;
    auto* proxy = f.bindOnline (7, 0x0B, 1);
    ASSERT_NE (proxy, nullptr);

    f.recallPresetFour();
    dispatchPendingMessages();
    EXPECT_TRUE (f.boxes.shown.empty());

    // The proxy lets the write go without an answer: the recall is not taken.
    proxy->answers.clear();
    // Clearing the held answers drops the pending reply without calling it; the resulting warning
    // is shown only once the queue runs.
    dispatchPendingMessages();

    ASSERT_EQ (f.boxes.shown.size(), 1u);
    EXPECT_TRUE (f.boxes.shown[0].message.contains ("Device \"Rack 1\" did not confirm"));
    EXPECT_EQ (f.button.XgetValue(), 200);
}

TEST (PresetRecallControls, OfflineAPressIsTheButtonsValueAtOnce)
{
    OnlineRecallControl f;
    // With mode 0 and no proxy bound there is no device to wait for, so the press sets the value
    // directly and no box follows.
    f.button.XsetDataValueMode (0);

    f.recallPresetFour();
    dispatchPendingMessages();
    EXPECT_EQ (f.button.XgetValue(), 4);
    EXPECT_TRUE (f.boxes.shown.empty());
}
