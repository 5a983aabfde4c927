/*
 * Checks the order in which the registry deletes the project and device dialogs when it destroys
 * them all. The test creates each dialog through its singleton accessor and attaches a tracer,
 * which writes a name into a shared trace when its dialog is deleted. The creation order differs
 * from the expected one in both directions, so deleting the dialogs simply as they were made, or
 * in reverse, would fail the test.
 */
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "gui/dialogs/XConsoleDeviceUSBUpgradeDialog.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XConsoleNewPresetDialog.h"
#include "gui/dialogs/XConsolePresetDetailDialog.h"
#include "gui/dialogs/XConsolePresetManagerDialog.h"
#include "gui/dialogs/XConsoleProjectPasswordDialog.h"
#include "gui/dialogs/XDeviceCardConfigDialog.h"
#include "gui/dialogs/XDeviceCardConfigWarningDialog.h"
#include "gui/dialogs/XDeviceForceDanteSetupDialog.h"
#include "gui/dialogs/XDeviceSetupDialog.h"
#include "gui/dialogs/XDeviceWithDanteSetupDialog.h"
#include "gui/dialogs/XIP232DeviceSetupDialog.h"
#include "gui/widgets/XDialogRegistry.h"

#include "XScopedTextTables.h"

#include <gtest/gtest.h>

namespace
{
    using Trace = std::vector<juce::String>;

    /** Notes in the trace when the component it watches is deleted. */
    class DeletionTracer final : private juce::ComponentListener
    {
    public:
        // The tracer does not unregister itself, so the watched component has to be deleted before
        // the tracer is.
        DeletionTracer (juce::Component& watched, juce::String nameToNote, Trace& traceToFill)
            : name (std::move (nameToNote)), trace (traceToFill)
        {
            watched.addComponentListener (this);
        }

    private:
        void componentBeingDeleted (juce::Component&) override { trace.push_back (name); }

        juce::String name;
        // Shared by the tracers and not owned by them, so the trace must outlive them.
        Trace& trace;
    };
}

TEST (DialogRanks, TheProjectAndDeviceDialogsGoAtTheirRanksAtShutdown)
{
    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    Trace trace;
    // Held by pointer because a listener is registered by its address, which must not change when
    // the vector grows.
    std::vector<std::unique_ptr<DeletionTracer>> tracers;

    const auto watch = [&] (juce::Component* dialog, const char* name)
    {
        tracers.push_back (std::make_unique<DeletionTracer> (*dialog, name, trace));
    };

    // Made in an order of their own; deleted in rank order.
    watch (XDeviceCardConfigWarningDialog::XgetInstance(), "card config warning");
    watch (XConsoleBOMDialog::XgetInstance(), "bill of material");
    watch (XConsoleDocumentDataDialog::XgetInstance(), "document data");
    watch (XDeviceCardConfigDialog::XgetInstance(), "card config");
    watch (XConsolePresetDetailDialog::XgetInstance(), "preset detail");
    watch (XConsoleProjectPasswordDialog::XgetInstance(), "password");
    watch (XConsolePresetManagerDialog::XgetInstance(), "preset manager");
    watch (XConsoleNewPresetDialog::XgetInstance(), "new preset");
    watch (XConsoleDeviceUSBUpgradeDialog::XgetInstance(), "USB upgrade");
    watch (XDeviceWithDanteSetupDialog::XgetInstance(), "device with Dante setup");
    watch (XDeviceSetupDialog::XgetInstance(), "device setup");
    watch (XDeviceForceDanteSetupDialog::XgetInstance(), "forced Dante setup");
    watch (XIP232DeviceSetupDialog::XgetInstance(), "serial bridge");

    // Has to run while the tracers are still alive to hear the deletions; the trace is read
    // straight afterwards, without pumping messages.
    XDialogRegistry::XdestroyAllDialogs();

    // The card config warning shows the difference: it was made first and is expected last, right
    // behind card config.
    EXPECT_EQ (trace, (Trace { "device setup", "forced Dante setup", "device with Dante setup", "serial bridge",
                               "USB upgrade", "document data", "new preset", "preset manager", "password",
                               "preset detail", "bill of material", "card config", "card config warning" }));
}
