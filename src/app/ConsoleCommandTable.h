#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The main window's commands and its menu bar: the identifiers, the
    information the command manager shows (names, categories, greyed and
    ticked), and the menus built from the commands. The Console, as command
    target and menu bar model, answers the command manager and the menu bar
    through these; what a command does is the Console's.

    Nothing is stored: enabling, ticking and the Device Management menu follow
    the state handed in on every request. No command has a key mapping.
    Message thread only (the menus read the text tables).
*/
namespace ConsoleCommandTable
{
    enum CommandID : juce::CommandID
    {
        newProject              = 8192,
        openProject             = 8193,
        saveProject             = 8194,
        saveProjectAs           = 8195,
        closeProject            = 8196,
        exitApplication         = 8198,
        preferences             = 8208,
        projectInformation      = 8224,
        projectPassword         = 8225,
        projectPresets          = 8226,
        thirdPartyControl       = 8227,
        printProject            = 8228,
        billOfMaterial          = 8229,
        backupToSiteManager     = 8230,
        usbFirmwareRecovery     = 8240,
        usbFirmwareDiagnostic   = 8241,
        networkView             = 8256,
        danteView               = 8257,
        projectView             = 8258,
        about                   = 8304,
        help                    = 8320
    };

    /** The Console's views, as its current-view member holds them. */
    enum View : int
    {
        networkViewShown = 0,
        danteViewShown = 1,
        projectViewShown = 2
    };

    /** What enabling and ticking depend on. */
    struct State
    {
        bool projectOpen = false;
        int currentView = networkViewShown;
    };

    /** Appends the 21 commands in menu-table order. */
    void getAllCommands (juce::Array<juce::CommandID>& commands);

    /** True for the 21 commands, false for any other identifier. */
    bool isCommand (juce::CommandID command);

    /** Fills names, description, category and flags, starting from no flags;
        leaves the information untouched for an identifier not in the table. */
    void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info, State state);

    /** "File", "Settings", "View", "Project", "Device Management", "About",
        "Help", in the interface language. */
    juce::StringArray getMenuBarNames();

    /** The menu at a position of the menu bar, its items invoking the commands
        through the manager; an empty menu for any other index. */
    juce::PopupMenu getMenuForIndex (int index, juce::ApplicationCommandManager* manager, State state);
}
