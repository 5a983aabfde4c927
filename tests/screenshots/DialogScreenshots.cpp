/*
 * Draws small prompt and choice dialogs, each created and filled with sample values inside its
 * registration, so nothing is built until a picture is asked for. The dialogs need no device or
 * project. Where a dialog works on data owned by the caller, that data is static, because the
 * function that made it has returned by the time the dialog is drawn.
 */
#include "ScreenshotRegistry.h"
#include "containers/XCANControllerContainer.h"
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"
#include "gui/widgets/XAsyncControlPageSizeDialog.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "gui/widgets/XNetworkInterfaceSelectionDialog.h"

namespace
{
    const ScreenshotRegistration selectionPrompt ("widgets_dialog_selection_prompt", []
    {
        auto dialog = std::make_unique<XAsyncUserSelectionDialog>();
        // Three choices go in and the middle one is empty, so the picture covers a blank entry
        // between two names.
        dialog->XsetChoices ("Please select the specific device model to upgrade.", { "Halvoran 44", "", "Halvoran 88" });
        return dialog;
    });

    const ScreenshotRegistration textPrompt ("widgets_dialog_text_prompt", []
    {
        auto dialog = std::make_unique<XAsyncUserInputDialog>();
        dialog->XsetPromptAndText ("Please enter the new page name", "Main Hall");
        return dialog;
    });

    const ScreenshotRegistration smallTextPrompt ("widgets_dialog_text_prompt_small", []
    {
        auto dialog = std::make_unique<XAsyncUserInputDialog>();
        dialog->XsetPromptAndText ("Preset name", "Evening");
        dialog->XsetFontHeight (13.0f);
        return dialog;
    });

    // Fills one row of the go-online list. The mapped name is set even when the row is not mapped,
    // so "Dravik 4" below still carries "Dravik 4-Hall".
    DeviceCompileResult goOnlineRow (const juce::String& name, bool mapped, bool online, int status, bool load)
    {
        DeviceCompileResult row;
        row.name = name;
        row.mapped = mapped;
        row.mappedName = name + "-Hall";
        row.onlineState = online ? 1 : 0;
        row.syncState = status;
        row.needsPush = load;
        return row;
    }

    const ScreenshotRegistration goOnline ("widgets_dialog_go_online", []
    {
        // The dialog works on the caller's list while it shows it.
        static juce::Array<DeviceCompileResult> rows;
        // Static like the rows, since the dialog receives its address and lives on after this
        // lambda returns.
        static bool skipDante = false;
        // The list is assigned afresh on each call, so changes made through an earlier dialog do
        // not carry over. The rows run through the states 0 to 4 and include a mapped device that
        // is offline, "Bridge 1", and one that is not mapped, "Dravik 4".
        rows = { goOnlineRow ("Dravik 1", true, true, 0, true), goOnlineRow ("Dravik 2", true, true, 1, false),
                 goOnlineRow ("Dravik 3", true, true, 1, true), goOnlineRow ("Halvoran 1", true, true, 2, true),
                 goOnlineRow ("Bridge 1", true, false, 3, false), goOnlineRow ("Halvoran 2", true, true, 4, true),
                 goOnlineRow ("Dravik 4", false, false, 0, true) };

        auto dialog = std::make_unique<XConsoleGoOnlineDialog>();
        dialog->XsetDeviceList (rows, &skipDante);
        dialog->setSize (870, 440);
        return dialog;
    });

    const ScreenshotRegistration interfaceChoice ("widgets_dialog_network_interface", []
    {
        auto dialog = std::make_unique<XNetworkInterfaceSelectionDialog>();
        dialog->XsetInterfaceList ("More than 1 network interface detected!\n\n"
                                   "Please select the IP address you want to use for this application",
                                   { "192.168.1.20", "10.0.0.7" });
        return dialog;
    });

    const ScreenshotRegistration pageSize ("widgets_dialog_page_size", []
    {
        auto dialog = std::make_unique<XAsyncControlPageSizeDialog>();
        // The three lists run in parallel: the name, width and height at one index describe one
        // preset, so index 1 is "1024 x 768" with 1024 and 768. The current size of 1000 by 700
        // equals neither preset.
        dialog->XsetPageSizes (1000, 700, 2, { "800 x 600", "1024 x 768" }, { 800, 1024 }, { 600, 768 }, true);
        return dialog;
    });

    const ScreenshotRegistration pageSizePreset ("widgets_dialog_page_size_preset", []
    {
        auto dialog = std::make_unique<XAsyncControlPageSizeDialog>();
        // Here the current size equals the preset at index 1, the counterpart to the picture
        // above.
        dialog->XsetPageSizes (1024, 768, 2, { "800 x 600", "1024 x 768" }, { 800, 1024 }, { 600, 768 }, false);
        return dialog;
    });

    const ScreenshotRegistration canPanel ("widgets_dialog_can_panel", []
    {
        // The controller only answers which bus ID is free; the dialog keeps no hold on it once shown.
        static XCANControllerContainer controller;
        auto dialog = std::make_unique<XAsyncCANPanelConfigDialog>();
        dialog->XsetCANPanel (&controller, nullptr, "CAN Panel");
        return dialog;
    });
}
