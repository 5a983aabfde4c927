/*
 * Checks the command table of the main window: which ids it knows, what information each one gets
 * and which menu holds it, for a given project and view state. The plain tests ask the table
 * directly. The menu tests go through a fixture that first stores the state in a command target
 * and then builds the menu with a manager knowing that target, so item flags and menu layout
 * answer for the same state. Menus are compared as lines of text, with fake interface texts that
 * show the row number asked for.
 */
#include "app/ConsoleCommandTable.h"
#include "foundation/XEditions.h"

#include "XFakeTextLookup.h"
#include "XMenuLines.h"

#include <gtest/gtest.h>

namespace
{
    namespace Table = ConsoleCommandTable;

    /** A command target answering from the table for a state the test sets. */
    class TableTarget final : public juce::ApplicationCommandTarget
    {
    public:
        // A null next target ends the chain here, so this object is the one that answers for the
        // commands.
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& commands) override { Table::getAllCommands (commands); }

        // Reads the state at the moment of the call, so a test changes the answers by setting the
        // state, without registering the commands again.
        void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& info) override
        {
            Table::getCommandInfo (command, info, state);
        }

        // False means not handled: these tests look at command information and menus and run no
        // command.
        bool perform (const InvocationInfo&) override { return false; }

        Table::State state;
    };

    // The members' order matters: the JUCE initialiser comes first, so it outlives the rest, and
    // the manager comes last, so it is destroyed before the target it points to.
    class CommandMenus : public ::testing::Test
    {
    protected:
        CommandMenus()
        {
            // Registration already calls the target for its ids and their information, so the
            // target must be fully built by now.
            manager.registerAllCommandsForTarget (&target);
            manager.setFirstCommandTarget (&target);
        }

        // The manager keeps a plain pointer to the target, so it is taken back before the members
        // go.
        ~CommandMenus() override { manager.setFirstCommandTarget (nullptr); }

        // Returns a menu as text lines. An open project goes with the network view unless a view
        // is given, so menu (0, true) describes a project open behind the network view.
        juce::StringArray menu (int index, bool projectOpen, int view = Table::networkViewShown)
        {
            // Set before the menu is built, since the manager asks the target while the table gets
            // the state as an argument; both must agree.
            target.state = { projectOpen, view };
            return describeMenu (Table::getMenuForIndex (index, &manager, target.state));
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        TableTarget target;
        juce::ApplicationCommandManager manager;
    };

    // Asks the table with no manager or target between, starting from a fresh info on each call.
    juce::ApplicationCommandInfo infoOf (juce::CommandID command, Table::State state)
    {
        juce::ApplicationCommandInfo info (command);
        Table::getCommandInfo (command, info, state);
        return info;
    }
}

//==============================================================================
TEST (CommandTable, ListsTheTwentyOneCommandsInOrderWithTheirNamesAndCategories)
{
    // The ids go in blocks of sixteen, one for each category: File from 8192, Settings from 8208,
    // Project from 8224, Device Management from 8240. The order of the rows is part of the
    // expectation.
    struct Case { int id; const char* name; const char* description; const char* category; };
    const Case cases[] = {
        { 8192, "Create a project",  "Create New Project File", "File" },
        { 8193, "Open a Project",    "Open Project File",       "File" },
        { 8194, "Save a project",    "Save Project File",       "File" },
        { 8195, "Save a Project as..", "Save Project File As",  "File" },
        { 8196, "Close a Project",   "Close Project File",      "File" },
        { 8198, "Exit",              "Exit Application",        "File" },
        { 8208, "Preferences ...",   "System Preferences",      "Settings" },
        { 8224, "Set Project Information ...", "Set Project Info", "Project" },
        { 8225, "Project Password ...", "Project Password",     "Project" },
        { 8226, "Manage Project Presets ...", "Manage Project Presets", "Project" },
        { 8227, "Manage Project 3rd Party Control Elements ...", "Manage Project 3rd Party Control Elements", "Project" },
        { 8228, "Print Project",     "Print Project",           "Project" },
        { 8229, "Print Bill Of Material", "Print Bill Of Material", "Project" },
        { 8230, "Backup Project to Site Manager ...", "Backup Project to Site Manager", "Project" },
        { 8240, "Halvoran USB firmware recovery", "Halvoran USB firmware recovery", "Device Management" },
        { 8241, "Halvoran USB firmware diagnostic", "Halvoran USB firmware diagnostic", "Device Management" },
        { 8256, "Network View",      "Network View",            "View" },
        { 8257, "Dante View",        "Dante View",              "View" },
        { 8258, "Project View",      "Project View",            "View" },
        { 8304, "About",             "About",                   "About" },
        { 8320, "Help",              "Help",                    "Help" },
    };

    juce::Array<juce::CommandID> commands;
    Table::getAllCommands (commands);
    // Stops the test on a different count, because the loop below uses the command's position as
    // the index into the cases.
    ASSERT_EQ (commands.size(), (int) std::size (cases));

    for (int i = 0; i < commands.size(); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (commands[i], c.id) << "position " << i;
        EXPECT_TRUE (Table::isCommand (c.id)) << c.id;

        const auto info = infoOf (c.id, {});
        EXPECT_EQ (info.shortName, c.name) << c.id;
        EXPECT_EQ (info.description, c.description) << c.id;
        EXPECT_EQ (info.categoryName, c.category) << c.id;
        EXPECT_TRUE (info.defaultKeypresses.isEmpty()) << c.id << ": no command has a key";
    }

    // Ids next to real ones: 8191 is just below the first and 8321 just past the last, 8197 is the
    // hole between 8196 and 8198, and 8231, 8242 and 8259 follow the ends of their blocks.
    for (const int other : { 0, 8191, 8197, 8231, 8242, 8259, 8321 })
        EXPECT_FALSE (Table::isCommand (other)) << other;
}

TEST (CommandTable, EnablingAndTickingFollowTheProjectAndTheViewAndStartFromNoFlags)
{
    // Enabled and ticked, by command, for: no project in the network view; a project in the
    // project view; a project in the Dante view.
    struct Case { int id; bool enabledWithout, enabledWith; bool tickedWithout, tickedProjectView, tickedDanteView; };
    // The exceptions to "greyed without a project" are worth noting: 8230 is disabled in both
    // states, and 8240 and 8241 are the reverse, enabled only while no project is open.
    const Case cases[] = {
        { 8192, true,  true,  false, false, false },
        { 8194, false, true,  false, false, false },
        { 8195, false, true,  false, false, false },
        { 8196, false, true,  false, false, false },
        { 8198, true,  true,  false, false, false },
        { 8208, true,  true,  false, false, false },
        { 8224, false, true,  false, false, false },
        { 8227, false, true,  false, false, false },
        { 8229, false, true,  false, false, false },
        { 8230, false, false, false, false, false },
        { 8240, true,  false, false, false, false },
        { 8241, true,  false, false, false, false },
        { 8256, true,  true,  true,  false, false },
        { 8257, true,  true,  false, false, true  },
        { 8258, false, true,  false, true,  false },
        { 8320, true,  true,  false, false, false },
    };

    for (const auto& c : cases)
    {
        const auto without = infoOf (c.id, { false, Table::networkViewShown });
        const auto inProjectView = infoOf (c.id, { true, Table::projectViewShown });
        const auto inDanteView = infoOf (c.id, { true, Table::danteViewShown });

        // The flag says disabled, so a cleared bit means enabled. Enabling with a project is
        // checked in the project view only; the Dante view is asked just for its tick.
        EXPECT_EQ ((without.flags & juce::ApplicationCommandInfo::isDisabled) == 0, c.enabledWithout) << c.id;
        EXPECT_EQ ((inProjectView.flags & juce::ApplicationCommandInfo::isDisabled) == 0, c.enabledWith) << c.id;
        EXPECT_EQ ((without.flags & juce::ApplicationCommandInfo::isTicked) != 0, c.tickedWithout) << c.id;
        EXPECT_EQ ((inProjectView.flags & juce::ApplicationCommandInfo::isTicked) != 0, c.tickedProjectView) << c.id;
        EXPECT_EQ ((inDanteView.flags & juce::ApplicationCommandInfo::isTicked) != 0, c.tickedDanteView) << c.id;
    }

    // An info can come in with flags from an earlier answer. Setting three of them first shows
    // that the table overwrites the flags instead of adding to them: 8192 is enabled and unticked,
    // so zero must remain.
    juce::ApplicationCommandInfo stale (8192);
    stale.flags = juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked
                | juce::ApplicationCommandInfo::hiddenFromKeyEditor;
    Table::getCommandInfo (8192, stale, {});
    EXPECT_EQ (stale.flags, 0) << "every answer starts from no flags";

    // For an id outside the table the info is left as the caller filled it, name and flags alike.
    juce::ApplicationCommandInfo untouched (9000);
    untouched.shortName = "kept";
    untouched.flags = juce::ApplicationCommandInfo::isTicked;
    Table::getCommandInfo (9000, untouched, { true, Table::projectViewShown });
    EXPECT_EQ (untouched.shortName, "kept");
    EXPECT_EQ (untouched.flags, juce::ApplicationCommandInfo::isTicked);
}

//==============================================================================
TEST_F (CommandMenus, TheSevenMenuNamesComeFromTheInterfaceTexts)
{
    // The bar's order is not the order of the text rows: View, row 5, stands at index 2, before
    // Project, row 4, at index 3.
    EXPECT_EQ (Table::getMenuBarNames(), juce::StringArray ({ "GUI row 2", "GUI row 3", "GUI row 5", "GUI row 4",
                                                               "GUI row 680", "GUI row 6", "GUI row 7" }));
    // Valid indexes run from 0 to 6, so one past the end and a negative one both give an empty
    // menu.
    EXPECT_TRUE (menu (7, false).isEmpty());
    EXPECT_TRUE (menu (-1, true).isEmpty());
}

TEST_F (CommandMenus, WithoutAProjectTheProjectItemsAreGreyedAndRecoveryIsInNestedMenus)
{
    XUtility::XselectBuildEdition();
    // The first title is only required to exist and is then used to build the expected lines; the
    // second is fixed to its exact text.
    const auto recoveryTitle = XUtility::XgetRecoveryMenuTitle (0);
    const auto advancedTitle = XUtility::XgetRecoveryMenuTitle (3);
    ASSERT_TRUE (recoveryTitle.isNotEmpty());
    EXPECT_EQ (advancedTitle, "Halvoran Advance Recovery ...");

    // Each line is the id, the text and then the state in brackets; "---" stands for a separator.
    EXPECT_EQ (menu (0, false), juce::StringArray ({ "8192 GUI row 8", "8193 GUI row 9", "8194 GUI row 10 (off)",
                                                     "8195 GUI row 11 (off)", "8196 GUI row 12 (off)", "---",
                                                     "8198 GUI row 14" }));
    EXPECT_EQ (menu (1, false), juce::StringArray ("8208 GUI row 15"));
    EXPECT_EQ (menu (2, false), juce::StringArray ({ "8256 GUI row 0 (ticked)", "8257 GUI row 167",
                                                     "8258 GUI row 1 (off)" }));
    EXPECT_EQ (menu (3, false), juce::StringArray ({ "8224 GUI row 402 (off)", "8225 GUI row 16 (off)", "---",
                                                     "8226 GUI row 18 (off)", "8227 GUI row 544 (off)", "---",
                                                     "8228 GUI row 560 (off)", "8229 GUI row 19 (off)" }));
    // A submenu's title is in square brackets and its content is indented by two spaces more. So
    // 8240 sits in the recovery submenu, and 8241 one level deeper, in the advanced one.
    EXPECT_EQ (menu (4, false), juce::StringArray::fromLines ("[" + recoveryTitle + "]\n  8240 GUI row 753\n  [" + advancedTitle
                                                             + "]\n    8241 GUI row 788"));
    EXPECT_EQ (menu (5, false), juce::StringArray ("8304 GUI row 6"));
    EXPECT_EQ (menu (6, false), juce::StringArray ("8320 GUI row 7"));
}

TEST_F (CommandMenus, WithAProjectDeviceManagementHoldsOnlyTheGreyedNoticeAndOneViewIsTicked)
{
    // The notice reuses id 8240 with another text, row 683 instead of 753. It comes out greyed
    // because that command is disabled while a project is open.
    EXPECT_EQ (menu (4, true, Table::projectViewShown), juce::StringArray ("8240 GUI row 683 (off)"));
    EXPECT_EQ (menu (0, true), juce::StringArray ({ "8192 GUI row 8", "8193 GUI row 9", "8194 GUI row 10",
                                                    "8195 GUI row 11", "8196 GUI row 12", "---", "8198 GUI row 14" }));
    // Joined into one string so that a single search covers every line of the Project menu.
    EXPECT_EQ (menu (3, true).joinIntoString ("|").contains ("(off)"), false);

    EXPECT_EQ (menu (2, true, Table::projectViewShown),
               juce::StringArray ({ "8256 GUI row 0", "8257 GUI row 167", "8258 GUI row 1 (ticked)" }));
    EXPECT_EQ (menu (2, true, Table::danteViewShown),
               juce::StringArray ({ "8256 GUI row 0", "8257 GUI row 167 (ticked)", "8258 GUI row 1" }));

    // Goes through all seven menus with and without a project, in the network view.
    for (int index = 0; index < 7; ++index)
        for (const bool projectOpen : { false, true })
            EXPECT_FALSE (menu (index, projectOpen).joinIntoString ("|").contains ("8230"))
                << "the site-manager backup is in no menu: " << index;
}
