/*
 * Holds one table with a row for each command and answers the command manager and the menu bar
 * from it. Names, category, the enabling rule and the view that ticks a command come from its row,
 * while the menus list command identifiers with the text rows to show for them. The project and
 * view state comes in with each request, so a menu or command information already handed out does
 * not change afterwards. Menu items get their greyed and ticked look from the command manager,
 * which asks for the command information in turn.
 */
#include "app/ConsoleCommandTable.h"

#include "foundation/XEditions.h"
#include "foundation/XTextLookup.h"

namespace ConsoleCommandTable
{
namespace
{
    // The rule is fixed for each command. isEnabled turns it into active or greyed with the
    // projectOpen flag of the request.
    enum class Enabled
    {
        always,
        withProject,
        withoutProject,
        never
    };

    // The names here are the fixed English ones given to the command manager. Menu items take
    // their wording from the text tables, so a change here does not alter a menu that has its own
    // text.
    struct Entry
    {
        CommandID id;
        const char* shortName;
        const char* description;
        const char* category;
        Enabled enabled;
        int tickedInView;   // -1: never ticked
    };

    // A new command needs a row here, or isCommand denies it and the Console refuses to perform
    // it. Identifiers must be unique, because find() stops at the first match.
    const Entry entries[] = {
        { newProject,            "Create a project",        "Create New Project File",  "File", Enabled::always,      -1 },
        { openProject,           "Open a Project",          "Open Project File",        "File", Enabled::always,      -1 },
        { saveProject,           "Save a project",          "Save Project File",        "File", Enabled::withProject, -1 },
        { saveProjectAs,         "Save a Project as..",     "Save Project File As",     "File", Enabled::withProject, -1 },
        { closeProject,          "Close a Project",         "Close Project File",       "File", Enabled::withProject, -1 },
        { exitApplication,       "Exit",                    "Exit Application",         "File", Enabled::always,      -1 },
        { preferences,           "Preferences ...",         "System Preferences",       "Settings", Enabled::always,  -1 },
        { projectInformation,    "Set Project Information ...", "Set Project Info",     "Project", Enabled::withProject, -1 },
        { projectPassword,       "Project Password ...",    "Project Password",         "Project", Enabled::withProject, -1 },
        { projectPresets,        "Manage Project Presets ...", "Manage Project Presets", "Project", Enabled::withProject, -1 },
        { thirdPartyControl,     "Manage Project 3rd Party Control Elements ...",
                                 "Manage Project 3rd Party Control Elements",           "Project", Enabled::withProject, -1 },
        { printProject,          "Print Project",           "Print Project",            "Project", Enabled::withProject, -1 },
        { billOfMaterial,        "Print Bill Of Material",  "Print Bill Of Material",   "Project", Enabled::withProject, -1 },
        { backupToSiteManager,   "Backup Project to Site Manager ...", "Backup Project to Site Manager",
                                                                                        "Project", Enabled::never, -1 },
        { usbFirmwareRecovery,   "Halvoran USB firmware recovery", "Halvoran USB firmware recovery",
                                                                                        "Device Management", Enabled::withoutProject, -1 },
        { usbFirmwareDiagnostic, "Halvoran USB firmware diagnostic", "Halvoran USB firmware diagnostic",
                                                                                        "Device Management", Enabled::withoutProject, -1 },
        { networkView,           "Network View",            "Network View",             "View", Enabled::always,      networkViewShown },
        { danteView,             "Dante View",              "Dante View",               "View", Enabled::always,      danteViewShown },
        { projectView,           "Project View",            "Project View",             "View", Enabled::withProject, projectViewShown },
        { about,                 "About",                   "About",                    "About", Enabled::always,     -1 },
        { help,                  "Help",                    "Help",                     "Help", Enabled::always,      -1 },
    };

    // The pointer leads into the constant table, so it stays valid for the whole run and nobody
    // has to free it.
    const Entry* find (juce::CommandID command)
    {
        for (const auto& entry : entries)
            if (entry.id == command)
                return &entry;

        return nullptr;
    }

    // With a project open, withProject gives true and withoutProject false; without one it is the
    // other way round. The return after the switch covers never, and keeps a value outside the
    // enumeration disabled.
    bool isEnabled (Enabled rule, bool projectOpen)
    {
        switch (rule)
        {
            case Enabled::always:           return true;
            case Enabled::withProject:      return projectOpen;
            case Enabled::withoutProject:   return ! projectOpen;
            case Enabled::never:            break;
        }

        return false;
    }

    // The text is looked up on each call and not kept, so every menu is built with what the table
    // gives at that moment.
    juce::String gui (int row)
    {
        return XTextLookup::XgetInstance().XgetGUIText (row);
    }

    // Menu-bar names, in order, by GUI row.
    constexpr int menuNameRows[] = { 2, 3, 5, 4, 680, 6, 7 };

    // The values are positions in the menu bar and must keep the order of menuNameRows. Position
    // 2, for example, is viewMenu and takes its name from row 5, and position 4 is deviceMenu with
    // row 680. Moving an entry in one place only would put a menu under another menu's name.
    enum Menu
    {
        fileMenu,
        settingsMenu,
        viewMenu,
        projectMenu,
        deviceMenu,
        aboutMenu,
        helpMenu
    };

    struct Item
    {
        // The plain identifier type is used because the separator's 0 is not a value of the
        // CommandID enumeration.
        juce::CommandID id; // 0: a separator
        int textRow;
    };

    // Items appear in the order of the list. The manager must already know the commands, since
    // JUCE adds no item for an identifier that is not registered with it.
    juce::PopupMenu makeMenu (juce::ApplicationCommandManager* manager, std::initializer_list<Item> items)
    {
        juce::PopupMenu menu;

        for (const auto& item : items)
        {
            // The separator has to be caught first: 0 is no valid command identifier for
            // addCommandItem, and its text row is a mere filler.
            if (item.id == 0)
                menu.addSeparator();
            else
                menu.addCommandItem (manager, item.id, gui (item.textRow));
        }

        return menu;
    }

    // The menu has two shapes. With a project open it is a single recovery item with a text of its
    // own; otherwise a submenu holds the recovery command and, one level deeper, the diagnostic.
    juce::PopupMenu makeDeviceMenu (juce::ApplicationCommandManager* manager, bool projectOpen)
    {
        constexpr int notWhileEditingRow = 683;
        constexpr int recoveryRow = 753;
        constexpr int diagnosticRow = 788;
        // These two are indexes for XgetRecoveryMenuTitle, not GUI text rows like the three above.
        constexpr int recoveryTitle = 0, advancedRecoveryTitle = 3;

        // Greyed by its command information: recovery is for devices outside a project.
        if (projectOpen)
            return makeMenu (manager, { { usbFirmwareRecovery, notWhileEditingRow } });

        // Built from the inside out, since addSubMenu is handed a menu that is already filled: the
        // diagnostic goes into the recovery menu before that goes into the outer one.
        juce::PopupMenu recovery = makeMenu (manager, { { usbFirmwareRecovery, recoveryRow } });
        recovery.addSubMenu (XUtility::XgetRecoveryMenuTitle (advancedRecoveryTitle),
                             makeMenu (manager, { { usbFirmwareDiagnostic, diagnosticRow } }));

        juce::PopupMenu menu;
        menu.addSubMenu (XUtility::XgetRecoveryMenuTitle (recoveryTitle), recovery);
        return menu;
    }
}

//==============================================================================
void getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& entry : entries)
        commands.add (entry.id);
}

bool isCommand (juce::CommandID command)
{
    return find (command) != nullptr;
}

void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info, State state)
{
    // An unknown identifier returns before info is touched, so whatever the caller had in it
    // remains.
    const auto* entry = find (command);

    if (entry == nullptr)
        return;

    // Must come first: setInfo replaces all flags, here with 0, and would wipe out the active and
    // ticked flags set below.
    info.setInfo (entry->shortName, entry->description, entry->category, 0);
    info.setActive (isEnabled (entry->enabled, state.projectOpen));
    // With currentView 1 the Dante View row, whose tickedInView is 1, is ticked and the rows for
    // views 0 and 2 are not. Rows with -1 match none of the three views.
    info.setTicked (entry->tickedInView == state.currentView);
}

juce::StringArray getMenuBarNames()
{
    juce::StringArray names;

    for (const auto row : menuNameRows)
        names.add (gui (row));

    return names;
}

juce::PopupMenu getMenuForIndex (int index, juce::ApplicationCommandManager* manager, State state)
{
    // The index is the position in the menu bar, so the cases use the Menu values. In each pair
    // the second number is the GUI row of the item's text, and { 0, 0 } makes a separator.
    switch (index)
    {
        case fileMenu:
            return makeMenu (manager, { { newProject, 8 }, { openProject, 9 }, { saveProject, 10 },
                                        { saveProjectAs, 11 }, { closeProject, 12 }, { 0, 0 },
                                        { exitApplication, 14 } });
        case settingsMenu:
            return makeMenu (manager, { { preferences, 15 } });
        case viewMenu:
            return makeMenu (manager, { { networkView, 0 }, { danteView, 167 }, { projectView, 1 } });
        case projectMenu:
            return makeMenu (manager, { { projectInformation, 402 }, { projectPassword, 16 }, { 0, 0 },
                                        { projectPresets, 18 }, { thirdPartyControl, 544 }, { 0, 0 },
                                        { printProject, 560 }, { billOfMaterial, 19 } });
        case deviceMenu:
            return makeDeviceMenu (manager, state.projectOpen);
        case aboutMenu:
            return makeMenu (manager, { { about, 6 } });
        case helpMenu:
            return makeMenu (manager, { { help, 7 } });
        default:
            break;
    }

    // A position outside the seven menus, negative ones included, gives an empty menu.
    return {};
}
}
