/*
 * Registers pictures of the application's menus and of the boxes that a firmware recovery shows.
 * Each registration pairs a picture name with a function that builds a fresh component and hands
 * over its ownership. The menu pictures go through a command manager whose sole target is the
 * sheet itself, so one state value decides how the commands look. The recovery pictures are
 * message boxes and selection dialogs filled from numbered message rows and fixed choices.
 */
#include "MenuPanelSheet.h"
#include "ScreenshotRegistry.h"
#include "app/ConsoleCommandTable.h"
#include "foundation/XEditions.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/MessageBoxWindows.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"

namespace
{
    namespace Table = ConsoleCommandTable;

    juce::String messageText (int row) { return XTextLookup::XgetInstance().XgetMessageText (row); }

    /** The seven menus of the main window's menu bar as the command manager
        shows them for a state: greyed and ticked items from the commands. */
    class CommandMenuSheet final : public MenuPanelSheet,
                                   private juce::ApplicationCommandTarget
    {
    public:
        // The state is set in the initializer list because registering the commands in the body
        // already calls back into getCommandInfo, which reads it.
        explicit CommandMenuSheet (Table::State stateToShow) : MenuPanelSheet (220, 1100), state (stateToShow)
        {
            XUtility::XselectBuildEdition();
            // Asks this sheet for its command list and for the info of each command. The overrides
            // are reached even from the constructor, since the class is final and its bases are
            // already built.
            manager.registerAllCommandsForTarget (this);
            // A command item gets its enabled and ticked look from the target the manager finds
            // for it, so the target has to be in place before the menus are built below.
            manager.setFirstCommandTarget (this);
            const auto names = Table::getMenuBarNames();

            for (int index = 0; index < names.size(); ++index)
                addMenu (names[index], Table::getMenuForIndex (index, &manager, state));
        }

        // The manager holds a plain pointer to the sheet, so it is cleared before the sheet goes
        // away.
        ~CommandMenuSheet() override { manager.setFirstCommandTarget (nullptr); }

    private:
        // Null ends the chain of targets at this sheet.
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& commands) override { Table::getAllCommands (commands); }

        void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info) override
        {
            Table::getCommandInfo (command, info, state);
        }

        // False reports the command as not handled: the sheet supplies looks for a picture and
        // carries nothing out.
        bool perform (const InvocationInfo&) override { return false; }

        const Table::State state;
        juce::ApplicationCommandManager manager;
    };

    const ScreenshotRegistration menusWithoutProject ("app_menus_without_project", []
    {
        return std::make_unique<CommandMenuSheet> (Table::State { false, Table::networkViewShown });
    });

    const ScreenshotRegistration menusWithProject ("app_menus_with_project", []
    {
        return std::make_unique<CommandMenuSheet> (Table::State { true, Table::projectViewShown });
    });

    //==============================================================================
    // The USB firmware recovery's questions and prompts, in the order a run shows them.
    const ScreenshotRegistration eraseWarning ("app_recovery_1_erase_warning", []
    {
        return MessageBoxWindows::createMessageBox (XMessageBoxPresenter::Icon::question,
                                                    XMessageBoxPresenter::Buttons::okCancel, messageText (244));
    });

    const ScreenshotRegistration recoveryImage ("app_recovery_2_choose_image", []
    {
        return MessageBoxWindows::createMessageBox (XMessageBoxPresenter::Icon::question,
                                                    XMessageBoxPresenter::Buttons::okCancel, messageText (215));
    });

    // Shares step number 2 with the picture above: a diagnostic run has this prompt at that step,
    // and its own image prompt follows as step 3.
    const ScreenshotRegistration normalImageFirst ("app_recovery_2_diagnostic_normal_image_first", []
    {
        return MessageBoxWindows::createMessageBox (XMessageBoxPresenter::Icon::question,
                                                    XMessageBoxPresenter::Buttons::okCancel, messageText (221));
    });

    const ScreenshotRegistration diagnosticImage ("app_recovery_3_diagnostic_image", []
    {
        return MessageBoxWindows::createMessageBox (XMessageBoxPresenter::Icon::question,
                                                    XMessageBoxPresenter::Buttons::okCancel, messageText (355));
    });

    const ScreenshotRegistration modelPrompt ("app_recovery_4_model_prompt", []
    {
        auto dialog = std::make_unique<XAsyncUserSelectionDialog>();
        dialog->XsetChoices (messageText (258), { "HBX-1", "HBX-1 Pro", "HBX-2" });
        return dialog;
    });

    const ScreenshotRegistration portPrompt ("app_recovery_5_port_prompt", []
    {
        // The port names are literals, so the picture does not depend on the serial devices of the
        // machine that draws it.
        auto dialog = std::make_unique<XAsyncUserSelectionDialog>();
        dialog->XsetChoices (messageText (245), { "Board CDC (ttyACM0)", "USB Serial Port (ttyUSB0)" });
        return dialog;
    });
}
