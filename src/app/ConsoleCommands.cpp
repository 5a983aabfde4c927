/*
 * Makes the Console the command target and menu bar model of the application. Questions about
 * commands and menus go to ConsoleCommandTable together with the current project and view state,
 * and perform() turns an identifier into a call on the Console, a dialog or the firmware recovery.
 * Exit is not carried out on the spot: it sets the start-up state and leaves the rest to the
 * timer.
 */
#include "app/Console.h"
#include "app/ConsoleCommandTable.h"
#include "app/ConsoleDialogs.h"

namespace
{
    constexpr int quitDelayMs = 50;
}

//==============================================================================
juce::ApplicationCommandTarget* Console::getNextCommandTarget()
{
    // The search goes on through the parent components, so commands that perform() turns down can
    // still find a target there.
    return findFirstTargetParentComponent();
}

void Console::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    ConsoleCommandTable::getAllCommands (commands);
}

void Console::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    // The state is put together anew for each question. After a project is opened or closed, the
    // manager therefore gets the right answer as soon as it asks again.
    ConsoleCommandTable::getCommandInfo (command, info, { project != nullptr, currentView });
}

bool Console::perform (const InvocationInfo& invocation)
{
    namespace Table = ConsoleCommandTable;

    // False tells the command manager that the command was not handled here. Known commands return
    // true below, even when there was nothing to do.
    if (! Table::isCommand (invocation.commandID))
        return false;

    // A project with a file is saved there; only one without asks for a file.
    const auto save = [this] { return XsaveProject(); };

    // These commands can run without a project, or check for one on their own. Project commands
    // fall through the default to the second switch.
    switch (invocation.commandID)
    {
        case Table::newProject:             XcreateNewProject(); break;
        case Table::openProject:            XopenProject(); break;
        case Table::saveProject:            XsaveProject(); break;
        case Table::saveProjectAs:          XsaveProjectAs(); break;
        case Table::closeProject:           XcloseProject(); break;
        case Table::exitApplication:        xexitApplication(); break;
        case Table::preferences:            ConsoleDialogs::showPreferences(); break;
        case Table::usbFirmwareRecovery:    XusbFirmwareRecovery(); break;
        case Table::usbFirmwareDiagnostic:  XusbFirmwareDiagnostic(); break;
        case Table::networkView:            XshowNetworkView(); break;
        case Table::danteView:              XshowDanteView(); break;
        case Table::projectView:            XshowProjectView(); break;
        case Table::about:                  ConsoleDialogs::showAbout(); break;
        case Table::help:                   helpBrowser (ConsoleDialogs::getHelpAddress()); break;
        default:                            break;
    }

    // The project items are greyed without a project; the menu may have been opened before it closed.
    if (project == nullptr)
        return true;

    // From here on project is not null, so it can be passed by reference. The null test has to
    // follow the first switch, because that one may have closed the project.
    switch (invocation.commandID)
    {
        case Table::projectInformation:     ConsoleDialogs::showProjectInformation (*project); break;
        case Table::projectPassword:        ConsoleDialogs::showProjectPassword (*project); break;
        case Table::projectPresets:         ConsoleDialogs::showPresetManager (*project); break;
        case Table::thirdPartyControl:      ConsoleDialogs::showThirdPartyControlManager (*project); break;
        case Table::printProject:           ConsoleDialogs::showProjectPrint (*project, save); break;
        case Table::billOfMaterial:         ConsoleDialogs::showBillOfMaterial (*project, save); break;
        default:                            break;
    }

    return true;
}

// XrequestShutdown() is asked first, even during the start-up; the state is only looked at once it
// has agreed. If either says no, neither state nor timer changes.
void Console::xexitApplication()
{
    // The start-up timer quits once the start-up has ended; before, Exit is refused.
    if (! XrequestShutdown() || startUpState != startUpIdle)
        return;

    // The state is set before the timer starts, so the callback finds startUpQuit when it runs.
    startUpState = startUpQuit;
    startTimer (quitDelayMs);
}

//==============================================================================
juce::StringArray Console::getMenuBarNames()
{
    return ConsoleCommandTable::getMenuBarNames();
}

juce::PopupMenu Console::getMenuForIndex (int menuIndex, const juce::String&)
{
    return ConsoleCommandTable::getMenuForIndex (menuIndex, commandManager, { project != nullptr, currentView });
}

// Left empty because the items are command items: choosing one makes the command manager invoke
// the command, which ends in perform().
void Console::menuItemSelected (int, int)
{
}

//==============================================================================
void Console::XusbFirmwareRecovery()
{
    // The recovery's dialogs report back through XmodalDialogResultCallback, which offers each
    // result to this object first.
    recovery->startRecovery();
}

void Console::XusbFirmwareDiagnostic()
{
    recovery->startDiagnostic();
}
