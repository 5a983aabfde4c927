// A seeded road of random edits over a project that holds every device kind
// of the component library: adds, copies, pastes, cuts, deletes, undoes,
// design imports and exports, menus, and panels opened, zoomed, maximised and
// closed, as a user makes them. After every step nothing shown may be an
// object the project no longer holds. Each run prints its seed; the variables
//     HARBORLINE_EDIT_ROAD_SEED=<seed> HARBORLINE_EDIT_ROAD_STEPS=<steps>
// replay one (the sanitizer build names what a step touched that was freed).

#include "ProjectViewFixture.h"
#include "XMessageLoop.h"
#include "XTemporaryFolder.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/editors/XComponentLibraryTrees.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/editors/XObjectPropertyDisplay.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "gui/widgets/XDialogRegistry.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XComponentEditingAttributes.h"
#include "proxies/XDSPProxyManager.h"
#include "schematic/XCompilableComponent.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <set>

namespace
{
    constexpr int defaultSteps = 120;
    // This seed has a second part: when a seed is given from outside, the instance with this
    // parameter is the one that runs it, and the others skip.
    constexpr unsigned int firstSeed = 1;
    // The id has to match the export entry of the blocks' popup menus; addEveryDeviceKind looks it
    // up in each menu and performs it.
    constexpr int exportDesignItem = 55;

    // An unset or empty variable gives the other value. Text that does not start with a number
    // reads as 0, so a seed of "abc" replays seed 0.
    int environmentNumber (const char* name, int otherwise)
    {
        const auto* text = std::getenv (name);
        return text != nullptr && *text != 0 ? juce::String (text).getIntValue() : otherwise;
    }

    /** What the project holds now: every object below it and the layout records they keep. */
    struct LiveObjects
    {
        // The addresses are those of the XBaseObject part. An object with several bases can have a
        // different address for each, so callers cast to XBaseObject before they ask holds().
        std::set<const void*> objects;
        std::set<const void*> records;

        explicit LiveObjects (XProjectContainer& project)
        {
            add (&project);

            // What the project and its objects own beside their children.
            add (project.XgetPresetContainer());
            add (project.getScheduleContainer());
            add (project.getControlSchematic());
        }

        void add (XBaseObject* object)
        {
            // A failed insert means the object was visited before. Stopping there ends the walk
            // where objects are shared or refer back to each other, and null never enters the set.
            if (object == nullptr || ! objects.insert (object).second)
                return;

            // These two controllers are reached through the rack itself, so they are added by
            // hand. Without them an editor showing one would be reported as showing something
            // gone.
            if (auto* rack = dynamic_cast<XDravikDSPDevice*> (object))
            {
                add (rack->getBuiltInControlDevice());
                add (rack->getCANController());
            }

            // A module the schematic lacks may come back as null, which add() ignores.
            if (auto* schematic = dynamic_cast<XSchematicContainer*> (object))
                for (auto* module : { schematic->getCPUModule(), schematic->getHardwareModule(), schematic->getSystemModule(),
                                      schematic->getSystemCore2Module() })
                    add (module);

            if (auto* compilable = dynamic_cast<XCompilableComponent*> (object))
                if (auto* record = compilable->XgetEditingAttributes())
                    records.insert (record);

            if (auto* container = dynamic_cast<XBaseContainer*> (object))
            {
                if (auto* record = container->XgetEditingAttributesObject())
                    records.insert (record);

                // The loop has no increment of its own: XgetNextChild is handed the index and has
                // to move it on, and the first null child ends the loop.
                for (int index = 0; auto* child = container->XgetNextChild (index);)
                    add (child);
            }
        }

        bool holds (const void* object) const     { return objects.count (object) > 0; }
        bool holdsRecord (const void* record) const { return records.count (record) > 0; }
    };

    // The parameter is the seed. The test calls run(), which fills the project, then repeats
    // takeStep and checkNothingShownIsGone until the steps are done or a check fails.
    class RandomEditRoad : public ProjectViewFixture,
                           public ::testing::WithParamInterface<unsigned int>
    {
    protected:
        RandomEditRoad()
        {
            // The console's own project panel, in place of the fixture's plain one.
            root = std::make_unique<XProjectEditorPanel>();
            host.addAndMakeVisible (*root);
            root->setBounds (0, 0, 1000, 700);
            openProject();

            // On the screen, as the console is: keyboard focus and showing depend on it.
            host.addToDesktop (0);
            host.setVisible (true);
        }

        ~RandomEditRoad() override
        {
            // The clipboard's copies name the definitions, which go with the fixture.
            XBaseEditor::XclearClipboard();
            // The panels go before the singletons below, so that nothing shown outlives the
            // dialogs and services it was used with. This body runs before the fixture's own
            // members are destroyed.
            root.reset();
            XConsoleGoOnlineDialog::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            XDravikService::deleteInstance();
            XGenericDSPService::deleteInstance();
            XDialogRegistry::XdestroyAllDialogs();
        }

        /** Runs the road of the seed; a step that leaves something shown that is gone fails, named. */
        void run (unsigned int seed, int steps)
        {
            // The seed is printed and flushed before anything happens, so that it can be read even
            // when the run crashes.
            std::cout << "RandomEditRoad: seed " << seed << ", " << steps << " steps (replay with HARBORLINE_EDIT_ROAD_SEED="
                      << seed << " HARBORLINE_EDIT_ROAD_STEPS=" << steps << ")" << std::endl;
            // Seeding comes before the devices are added, because answering the dialogs they open
            // already draws random numbers.
            random.seed (seed);

            addEveryDeviceKind();
            ASSERT_TRUE (checkNothingShownIsGone ("adding every device kind"));

            // The step number is a member because prepareFileAnswer builds the names of new files
            // from it.
            for (step = 1; step <= steps; ++step)
            {
                // Boxes shown up to here belong to earlier steps; those beyond this count are
                // added to the text of the present step.
                const auto boxesBefore = boxes.shown.size();
                auto what = takeStep();

                for (auto box = boxesBefore; box < boxes.shown.size(); ++box)
                    what << " [box: " << boxes.shown[box].message.upToFirstOccurrenceOf ("\n", false, false) << "]";

                // The line appears after the step's direct work and before its pending messages. A
                // crash in the direct work therefore leaves the previous step as the last one
                // printed, while a crash in the messages follows the line of the step that posted
                // them.
                std::cout << "  step " << step << ": " << what << std::endl;
                dispatchPendingMessages();
                // The first failed check ends the run, as later steps would only build on a state
                // already known to be wrong.
                ASSERT_TRUE (checkNothingShownIsGone (what)) << "seed " << seed << ", step " << step;
            }

            closeEveryPanel();
        }

    private:
        //==============================================================================
        int below (int count)                   { return count <= 1 ? 0 : std::uniform_int_distribution<int> (0, count - 1) (random); }
        // For 75 percent the numbers 0 to 74 of 0 to 99 count as a yes.
        bool chance (int percent)               { return below (100) < percent; }

        template <typename Item>
        Item* pick (const juce::Array<Item*>& items)     { return items.isEmpty() ? nullptr : items[below (items.size())]; }

        /** An open editor, those opened from the project's more often than the project's own. */
        XBaseEditor* pickEditor()
        {
            auto editors = openEditors();

            // With two editors open the project's own is picked in 12.5 percent of cases: a
            // quarter of the time it stays in the list, and then it has half the chance. It is
            // taken out only when another one remains to pick.
            if (editors.size() > 1 && chance (75))
                editors.removeFirstMatchingValue (root->XgetEditor());

            return pick (editors);
        }

        // Works as pickEditor does, but also offers the displays of control panels and those not
        // showing at the moment.
        XSelectableDisplay* pickDisplay()
        {
            auto displays = openDisplays();

            if (displays.size() > 1 && chance (75))
                displays.removeFirstMatchingValue (root->XgetEditor());

            return pick (displays);
        }

        //==============================================================================
        // The panels and editors open now, from the project's own panel down.

        void collectPanels (juce::Component& parent, juce::Array<XBaseTitleBarPanel*>& panels) const
        {
            // The search also goes down through components that are no panels themselves, since a
            // panel may lie deeper inside them. A parent panel comes before the panels within it.
            for (auto* child : parent.getChildren())
            {
                if (auto* panel = dynamic_cast<XBaseTitleBarPanel*> (child))
                    panels.add (panel);

                collectPanels (*child, panels);
            }
        }

        juce::Array<XBaseTitleBarPanel*> openPanels() const
        {
            // The project's own panel is always the first entry, so the list is never empty.
            // Callers that close panels have to take it out.
            juce::Array<XBaseTitleBarPanel*> panels { root.get() };
            collectPanels (*root, panels);
            return panels;
        }

        juce::Array<XSelectableDisplay*> openDisplays() const
        {
            juce::Array<XSelectableDisplay*> displays;

            for (auto* panel : openPanels())
            {
                // A panel counts by what it shows: the editor of an editor panel or the display of
                // a control panel. Panels with neither are left out, and a display found through
                // two panels is listed once.
                if (auto* editorPanel = dynamic_cast<XEditorPanel*> (panel); editorPanel != nullptr && editorPanel->XgetEditor() != nullptr)
                    displays.addIfNotAlreadyThere (editorPanel->XgetEditor());
                else if (auto* controlPanel = dynamic_cast<XControlPanel*> (panel); controlPanel != nullptr && controlPanel->getDisplay() != nullptr)
                    displays.addIfNotAlreadyThere (controlPanel->getDisplay());
            }

            return displays;
        }

        juce::Array<XBaseEditor*> openEditors() const
        {
            juce::Array<XBaseEditor*> editors;

            // Only editors on the screen are kept, as a user cannot work in a hidden one. JUCE
            // calls a component showing only if its top-level parent has a window, which is why
            // the constructor puts the host on the desktop.
            for (auto* display : openDisplays())
                if (auto* editor = dynamic_cast<XBaseEditor*> (display); editor != nullptr && editor->isShowing())
                    editors.add (editor);

            return editors;
        }

        static juce::Array<XGUISizableComponent*> canvasObjectsOf (XSelectableDisplay& display)
        {
            // The pointers are copied into an array because pick() takes one, and because the list
            // then stays as it is while actions change the canvas.
            juce::Array<XGUISizableComponent*> objects;

            for (auto* object : display.getCanvasChildren())
                objects.add (object);

            return objects;
        }

        //==============================================================================
        // The library's entries, dropped as a drag from the library drops them.

        juce::Array<XTreeLeafItem*> libraryEntries() const
        {
            juce::Array<XTreeLeafItem*> entries;

            // Entries of all four lists are offered whatever the editor is; drop() finds out which
            // of them it takes.
            for (auto* list : { &library.getSystemList(), &library.getDSPList(), &library.getControlLogicList(), &library.getPanelList() })
                for (auto* entry : *list)
                    entries.add (entry);

            return entries;
        }

        bool drop (XBaseEditor& editor, XTreeLeafItem& entry, juce::Point<int> at)
        {
            // The drop carries the entry's description and a position but no source component, as
            // nothing is really dragged.
            const juce::DragAndDropTarget::SourceDetails details (entry.getDragSourceDescription(), nullptr, at);

            // As in a real drag, an editor that shows no interest never gets the drop. A result of
            // true says that the drop was delivered, not that an object came of it.
            if (! editor.isInterestedInDragSource (details))
                return false;

            editor.itemDropped (details);
            return true;
        }

        void addEveryDeviceKind()
        {
            auto* projectEditor = root->XgetEditor();
            ASSERT_NE (projectEditor, nullptr);
            int placed = 0;

            // Accepted entries are laid out six to a row. The eighth one, with placed at 7, lands
            // at x = 40 + 220 * 1 = 260 and y = 40 + 200 * 1 = 240. Refused entries do not count,
            // so they leave no gaps.
            for (auto* entry : library.getSystemList())
                if (drop (*projectEditor, *entry, { 40 + 220 * (placed % 6), 40 + 200 * (placed / 6) }))
                {
                    ++placed;
                    // A drop may open a dialog, which is answered before the next device is
                    // dropped.
                    answerOpenDialogs();
                }

            std::cout << "RandomEditRoad: " << placed << " devices and system components added" << std::endl;
            // Guards the test itself: a library that offers next to nothing would let the road
            // pass without trying much.
            EXPECT_GT (placed, 10);

            // Each design that can be exported is, so that imports find designs of every kind.
            int exported = 0;

            for (auto* block : canvasObjectsOf (*projectEditor))
            {
                juce::PopupMenu menu;

                if (block->XbuildPopupMenu (menu) && hasItem (menu, exportDesignItem))
                {
                    // The running number keeps the file names apart when several blocks are of the
                    // same kind.
                    boxes.fileAnswers = { designFileFor (block, ++exported) };
                    block->XperformPopupAction (exportDesignItem);
                }
            }

            // An answer left over would go to the next chooser that some later step opens.
            boxes.fileAnswers.clear();
            // At least one file has to be there, which shows that exporting by the menu id works
            // and gives later imports something to read.
            EXPECT_GT (files.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*.sxml"), 0);
        }

        static bool hasItem (const juce::PopupMenu& menu, int id)
        {
            // The iterator also goes into submenus, so it does not matter how deep the item lies.
            // A disabled item counts as missing.
            for (juce::PopupMenu::MenuItemIterator entries (menu, true); entries.next();)
                if (entries.getItem().itemID == id && entries.getItem().isEnabled)
                    return true;

            return false;
        }

        //==============================================================================
        juce::String takeStep()
        {
            // A dialog left open takes up the whole step; the other actions are drawn only when
            // none is waiting.
            if (auto answered = answerOpenDialogs(); answered.isNotEmpty())
                return answered;

            // Each number stands for 5 percent: menus get four of them, selecting, opening and
            // editing pages two each, and the rest one. The default case is number 17. Changing
            // the cases, or the order in which random numbers are drawn, makes a known seed take a
            // different road.
            switch (below (20))
            {
                case 18:
                case 19: return editPages();
                case 0:  return addFromLibrary();
                case 1:
                case 2:  return select();
                case 3:  return pressKey ('c', "copy");
                case 4:  return pressKey ('v', "paste");
                case 5:  return pressKey ('x', "cut");
                case 6:  return pressKey (juce::KeyPress::deleteKey, "delete");
                case 7:  return pressKey ('z', "undo");
                case 8:
                case 9:
                case 10:
                case 11: return useMenu();
                case 12:
                case 13: return open();
                case 14: return close();
                case 15: return zoom();
                case 16: return arrange();
                default: return recallPreset();
            }
        }

        juce::String addFromLibrary()
        {
            auto* editor = pickEditor();

            if (editor == nullptr)
                return "add: no editor";

            auto entries = libraryEntries();

            // An editor may refuse many entries, so up to 40 random ones are tried before the step
            // gives up.
            for (int attempt = 0; attempt < 40 && ! entries.isEmpty(); ++attempt)
            {
                auto* entry = pick (entries);
                // The position stays 60 pixels short of the right and lower edges: an editor 1000
                // wide gives x from 0 to 939. One of 61 or less gives 0, because jmax keeps the
                // count at 1 or more.
                const juce::Point<int> at { below (juce::jmax (1, editor->getWidth() - 60)), below (juce::jmax (1, editor->getHeight() - 60)) };

                if (drop (*editor, *entry, at))
                    return "add " + entry->XgetText() + " to " + describe (*editor);
            }

            return "add: nothing the " + describe (*editor) + " takes";
        }

        juce::String select()
        {
            auto* editor = pickEditor();

            if (editor == nullptr)
                return "select: no editor";

            editor->XclearSelection();
            const auto objects = canvasObjectsOf (*editor);
            // One to three clicks, but no more than there are objects; an empty canvas gives none
            // and leaves the selection cleared.
            const int count = juce::jmin (objects.size(), 1 + below (3));

            // The first click selects and later ones hold Shift. The same object can be picked
            // twice, so the step reports what the editor says is selected and not the number of
            // clicks.
            for (int i = 0; i < count; ++i)
                if (auto* object = pick (objects))
                    click (*object, i > 0);

            // Brings the property sheet up to date with the new selection, so that the check after
            // the step, and later steps that delete these objects, have a sheet to look at.
            editor->XrefreshPropertySheet (true);
            return "select " + juce::String (editor->getSelectedComponents().size()) + " in " + describe (*editor);
        }

        juce::String pressKey (int key, const juce::String& what)
        {
            auto* editor = pickEditor();

            if (editor == nullptr)
                return what + ": no editor";

            // Delete is pressed alone, the letters with Ctrl.
            const auto modifiers = key == juce::KeyPress::deleteKey ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
            // The key goes straight to the editor, so the step does not depend on which component
            // has the keyboard focus.
            editor->keyPressed (juce::KeyPress (key, modifiers, 0));
            return what + " in " + describe (*editor);
        }

        juce::String useMenu()
        {
            auto* display = pick (openDisplays());

            if (display == nullptr)
                return "menu: no display";

            juce::PopupMenu menu;
            // Null stands for the canvas: it is chosen in a fifth of the cases, and also when the
            // display has no objects to pick from.
            XGUIComponent* object = chance (80) ? pick (canvasObjectsOf (*display)) : nullptr;

            if (object != nullptr ? ! object->XbuildPopupMenu (menu) : ! display->XbuildDisplayPopupMenu (menu))
                return "menu: none in " + describe (*display);

            juce::Array<int> items;

            // Only items that can be chosen are gathered: enabled, without a submenu of their own,
            // and with an id other than 0, which JUCE keeps for a menu closed without a choice.
            for (juce::PopupMenu::MenuItemIterator entries (menu, true); entries.next();)
                if (const auto& item = entries.getItem(); item.isEnabled && item.itemID != 0 && item.subMenu == nullptr)
                    items.add (item.itemID);

            if (items.isEmpty())
                return "menu: nothing to choose in " + describe (*display);

            const int item = items[below (items.size())];
            // The answer has to be ready before the action runs, since a file chooser may be
            // opened from within it.
            prepareFileAnswer (object);

            if (object != nullptr)
                object->XperformPopupAction (item);
            else
                display->XperformDisplayPopupAction (item);

            // Most items open no chooser and leave the answer unused, so it is dropped here.
            boxes.fileAnswers.clear();
            return "menu item " + juce::String (item) + (object != nullptr ? " of an object" : " of the canvas") + " in " + describe (*display);
        }

        /** A design file named for the kind of the block's device, so that imports can find one that fits. */
        juce::File designFileFor (XGUIComponent* block, int number) const
        {
            // A block of type id 3 with number 1 gets "design-3-1.sxml"; a missing block or one
            // without a model gets "none" in place of the type.
            auto* model = block != nullptr ? block->XgetDataModel() : nullptr;
            const auto kind = model != nullptr ? juce::String (model->XgetObjectTypeID()) : juce::String ("none");
            return files.getFolder().getChildFile ("design-" + kind + "-" + juce::String (number) + ".sxml");
        }

        /** A chooser the next action opens gets a design file that exists (mostly one of the block's own
            kind), or a new one to write. */
        void prepareFileAnswer (XGUIComponent* block)
        {
            boxes.fileAnswers.clear();
            // The name with number 0 is turned into a pattern: "design-3-0.sxml" becomes
            // "design-3-*.sxml" and finds every design of that kind.
            const auto fitting = files.getFolder().findChildFiles (juce::File::findFiles, false,
                                                                   designFileFor (block, 0).getFileName().replace ("-0.", "-*."));
            const auto existing = files.getFolder().findChildFiles (juce::File::findFiles, false, "*.sxml");

            // With a fitting file present, one is used in 80 percent of cases, any existing design
            // in 16 percent (80 of the remaining 20) and a new name in 4 percent. Designs of
            // another kind are wanted too, as a user may choose the wrong file. New names count
            // from 1000, so step 12 gives number 1012, apart from the low numbers of the first
            // exports.
            if (! fitting.isEmpty() && chance (80))
                boxes.fileAnswers.push_back (fitting[below (fitting.size())]);
            else if (! existing.isEmpty() && chance (80))
                boxes.fileAnswers.push_back (existing[below (existing.size())]);
            else
                boxes.fileAnswers.push_back (designFileFor (block, 1000 + step));
        }

        juce::String open()
        {
            // Half of the openings start from the project's own editor, so that panels keep being
            // opened while other steps close them.
            auto* display = chance (50) ? root->XgetEditor() : pickDisplay();
            auto* object = display != nullptr ? pick (canvasObjectsOf (*display)) : nullptr;

            if (object == nullptr)
                return "open: nothing";

            doubleClick (*object);
            return "open an object of " + describe (*display);
        }

        juce::String close()
        {
            auto panels = openPanels();
            // The project's own panel has to stay, as every other step works from it.
            panels.removeFirstMatchingValue (root.get());
            auto* panel = pick (panels);

            if (panel == nullptr)
                return "close: no child panel";

            // Goes through the handler of the title bar's close button, the way a user's click
            // would.
            panel->XtitleButtonActionHandler (XTitleBar::closeButton);
            return "close a panel";
        }

        juce::String zoom()
        {
            auto* panel = pick (openPanels());

            if (panel == nullptr)
                return "zoom: nothing";

            // Sixteen levels, from 0.5 to 0.5 + 0.1 * 15 = 2.0.
            const double value = 0.5 + 0.1 * below (16);
            panel->XtitleBarZoomChanged (value);
            return "zoom a panel to " + juce::String (value);
        }

        juce::String arrange()
        {
            // No null check is needed, because openPanels() always holds the project's own panel.
            // The panel is drawn even for the two tiling cases, which do not use it and act on the
            // project's panel instead.
            auto* panel = pick (openPanels());

            switch (below (4))
            {
                case 0:  panel->XtitleButtonActionHandler (8); return "maximise a panel";
                case 1:  panel->XtitleButtonActionHandler (10); return "restore a panel";
                case 2:  root->XtileChildPanels(); return "tile";
                default: root->XuntileChildPanels(); return "untile";
            }
        }

        /** Adds, renames, resizes, deletes, moves or shows a page of an open page panel. */
        juce::String editPages()
        {
            juce::Array<XMultiPageEditorPanel*> pagePanels;

            // Only page panels on the screen count, as their pages are edited by hand.
            for (auto* panel : openPanels())
                if (auto* pagePanel = dynamic_cast<XMultiPageEditorPanel*> (panel); pagePanel != nullptr && pagePanel->isShowing())
                    pagePanels.add (pagePanel);

            auto* panel = pick (pagePanels);

            if (panel == nullptr)
                return "pages: no page panel";

            const int count = panel->XgetPageCount();
            auto* current = panel->XgetPageEditor (panel->XgetCurrentPage());
            // Stays null when the panel has no current page editor or that editor shows no
            // container; the move request below is then made with null.
            auto* currentPage = current != nullptr ? dynamic_cast<XBaseObject*> (current->getShownContainer()) : nullptr;

            switch (below (6))
            {
                case 0:  panel->XaddPageRequest(); return "add a page";
                case 1:  panel->XrenamePageRequest(); return "rename a page";
                case 2:  panel->XresizePanelRequest(); return "resize the pages";
                case 3:  panel->XdeletePageRequest(); return "delete a page";
                // One place more than there are pages is allowed: with three pages the target is 0
                // to 3, where 3 lies behind the last page.
                case 4:  panel->XpageMovedHandler (below (count + 1), currentPage); return "move a page";
                default:
                {
                    // With no pages below() gives 0, and the page editor looked up for it is
                    // checked for null before use.
                    const int index = below (count);
                    auto* page = panel->XgetPageEditor (index);
                    panel->XpageSelectedHandler (index, page != nullptr ? dynamic_cast<XBaseObject*> (page->getShownContainer()) : nullptr);
                    return "show page " + juce::String (index);
                }
            }
        }

        juce::String recallPreset()
        {
            auto* presets = project->XgetPresetContainer();

            if (presets == nullptr)
                return "preset: none";

            const int preset = below (3);
            // The title bar's combo box counts from 1, so the presets 0 to 2 are sent as 1 to 3.
            root->XtitleComboBoxActionHandler (preset + 1);
            return "recall preset " + juce::String (preset + 1);
        }

        /** Presses a button of each dialog left open, as a user must before anything else. */
        juce::String answerOpenDialogs()
        {
            juce::String answered;

            // Answering one dialog can open the next, so up to five are dealt with in a row. One
            // still open after that is left for the next step.
            for (int round = 0; round < 5; ++round)
            {
                auto* modal = juce::Component::getCurrentlyModalComponent();

                if (modal == nullptr)
                    break;

                juce::Array<juce::Button*> buttons;
                collectButtons (*modal, buttons);

                // A dialog without a usable button gives null here and is closed further down.
                if (auto* button = pick (buttons))
                {
                    answered << "answer a dialog with \"" << button->getButtonText() << "\" ";
                    // JUCE delivers triggerClick through the message queue, so nothing happens to
                    // the dialog until the messages are dispatched.
                    button->triggerClick();
                    dispatchPendingMessages();
                }

                // The click may have deleted the dialog, so its old pointer is only compared at
                // first. It is used again only if that same dialog is still the modal one, which
                // means that the button did not close it or that there was none.
                if (juce::Component::getCurrentlyModalComponent() == modal)
                {
                    modal->exitModalState (0);
                    dispatchPendingMessages();
                    answered << "(closed) ";
                }
            }

            return answered;
        }

        static void collectButtons (juce::Component& parent, juce::Array<juce::Button*>& buttons)
        {
            for (auto* child : parent.getChildren())
            {
                // Only text buttons that are enabled and on the screen are gathered; toggles and
                // other kinds of button would not answer the dialog.
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isEnabled() && button->isShowing()
                                                                      && dynamic_cast<juce::TextButton*> (button) != nullptr)
                    buttons.add (button);

                collectButtons (*child, buttons);
            }
        }

        void closeEveryPanel()
        {
            for (auto* panel : openPanels())
                if (panel != root.get())
                    panel->XtitleButtonActionHandler (XTitleBar::closeButton);

            // Work that closing has left in the message queue is done here, while the project and
            // the fixture still exist.
            dispatchPendingMessages();
        }

        //==============================================================================
        static juce::String describe (XSelectableDisplay& display)
        {
            auto* container = display.getShownContainer();
            auto* named = dynamic_cast<XNamedComponent*> (container);
            // The type name depends on the compiler: XBaseEditor would read "11XBaseEditor" with
            // GCC and "class XBaseEditor" with MSVC. Keeping everything from the first X on gives
            // the same text for both. The name is that of the actual class, not of
            // XSelectableDisplay.
            return juce::String (typeid (display).name()).fromFirstOccurrenceOf ("X", true, false)
                 + (named != nullptr ? " of " + named->XgetName() : juce::String());
        }

        static void click (juce::Component& object, bool adding)
        {
            // The object's mouse handlers are called directly with its centre as the position, so
            // an object covered by another can be clicked too.
            const auto at = object.getLocalBounds().getCentre().toFloat();
            const auto modifiers = adding ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                          : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            object.mouseDown (mouseEventAt (object, at, modifiers));
            // The release has no button down any more but keeps Shift, as when a user holds the
            // key through the click.
            object.mouseUp (mouseEventAt (object, at, modifiers.withoutMouseButtons()));
        }

        /** Whether every panel, editor, canvas object and the property sheet shows what the project holds. */
        ::testing::AssertionResult checkNothingShownIsGone (const juce::String& after)
        {
            // The set is built anew for each check, since any step may have added or removed
            // objects.
            const LiveObjects live (*project);

            // Layout records are looked at for all panels first, those without an editor included.
            // A panel without a record passes.
            for (auto* panel : openPanels())
                if (auto* record = panel->getLayoutRecord(); record != nullptr && ! live.holdsRecord (record))
                    return ::testing::AssertionFailure() << "after " << after << ": the panel \"" << titleOf (panel) << "\" in \""
                                                         << titleOf (panel->getParentPanel()) << "\" keeps the layout record of an object the project no longer holds";

            for (auto* panel : openPanels())
            {
                auto* editorPanel = dynamic_cast<XEditorPanel*> (panel);
                auto* editor = editorPanel != nullptr ? editorPanel->XgetEditor() : nullptr;

                if (editor == nullptr)
                    continue;

                // An editor that shows nothing passes; only a container that is shown and not in
                // the project is a failure.
                if (auto* shown = editor->getShownContainer(); shown != nullptr && ! live.holds (dynamic_cast<XBaseObject*> (shown)))
                    return ::testing::AssertionFailure() << "after " << after << ": an editor shows a container the project no longer holds";

                // Canvas objects without a model, which stand for nothing in the project, are
                // passed over.
                for (auto* object : editor->getCanvasChildren())
                    if (auto* model = object->XgetDataModel(); model != nullptr && ! live.holds (dynamic_cast<XBaseObject*> (model)))
                        return ::testing::AssertionFailure() << "after " << after << ": " << describe (*editor)
                                                             << " shows an object the project no longer holds";
            }

            // Without a property panel, or with a sheet that shows nothing, there is nothing to
            // check.
            if (auto* properties = XObjectPropertyPanel::findInstance())
                if (auto* shown = properties->getSheet().getShownObject(); shown != nullptr && ! live.holds (dynamic_cast<XBaseObject*> (shown)))
                    return ::testing::AssertionFailure() << "after " << after << ": the property sheet shows an object the project no longer holds";

            return ::testing::AssertionSuccess();
        }

        XComponentLibraryTrees library { XLibraryScope { 0, 0, true } };
        XTemporaryFolder files;
        // Every random choice of the road comes from this one generator, which is what makes a
        // seed enough to replay it.
        std::mt19937 random;
        int step = 0;
    };
}

TEST_P (RandomEditRoad, LeavesNothingShownThatTheProjectNoLongerHolds)
{
    // Without the loaded definitions the library could not offer its devices, so the test stops
    // here instead of failing later for a less clear reason.
    ASSERT_TRUE (definitions.isLoaded());
    // A result of -1 means that no seed was given; 0 is a seed like any other.
    const int given = environmentNumber ("HARBORLINE_EDIT_ROAD_SEED", -1);

    // A seed given replays that seed alone.
    if (given >= 0 && GetParam() != firstSeed)
        GTEST_SKIP() << "only the seed given runs";

    // The number of steps can be set without a seed and then holds for all three seeds.
    run (given >= 0 ? (unsigned int) given : GetParam(), environmentNumber ("HARBORLINE_EDIT_ROAD_STEPS", defaultSteps));
}

// The first seed has to stay in this list: with a seed given from outside, the instances with
// other parameters skip, and without it none would run.
INSTANTIATE_TEST_SUITE_P (Seeds, RandomEditRoad, ::testing::Values (firstSeed, 2u, 3u));
