// Editors and panels that outlive what they show: undo, paste and import.

#include "ProjectViewFixture.h"

#include "compile/XSchematicContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "devices/XHalvoranSMDevice.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/widgets/XTitleBar.h"
#include "schematic/XDSPModuleComponent.h"

namespace
{
    constexpr int rack1U = 701001, trimTypeID = 42;

    class EditorLifetime : public ProjectViewFixture
    {
    protected:
        // Models are added before the project is opened, so its view starts with them. Each step
        // gives null when the one before failed, because a constructor cannot use the ASSERT
        // macros. A test that checks trim for null has thereby checked the rack and the schematic
        // too.
        EditorLifetime()
        {
            rack = addDevice<XDravikDSPDevice> (rack1U, "Rack", 60, 60);
            schematic = rack != nullptr ? rack->getFirstSchematic() : nullptr;
            trim = schematic != nullptr ? addModuleTo (*schematic, trimTypeID, { 300, 300 }) : nullptr;
            openProject();
        }

        // Dereferences the rack, so a test asserts that trim is not null before calling this.
        XEditorPanel* openDesign()      { return openDesignOf (*rack); }

        // Goes straight to the editor's key handler, so the result does not depend on keyboard
        // focus.
        static void pressCtrl (XBaseEditor& editor, char key)
        {
            editor.keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0));
        }

        /** The modules of the design other than the trim module. */
        juce::Array<XDSPModuleComponent*> copies() const
        {
            juce::Array<XDSPModuleComponent*> found;

            // XgetNextChild moves the index on by itself and gives null at the end. The type is
            // compared as well, so other DSP modules of the design are not counted.
            for (int index = 0; auto* child = schematic->XgetNextChild (index);)
                if (auto* module = dynamic_cast<XDSPModuleComponent*> (child); module != nullptr && module != trim
                                                                                && module->XgetObjectTypeID() == trimTypeID)
                    found.add (module);

            return found;
        }

        // Plain pointers into the project's tree, which owns the objects.
        XDravikDSPDevice* rack = nullptr;
        XSchematicContainer* schematic = nullptr;
        XDSPModuleComponent* trim = nullptr;
    };
}

TEST_F (EditorLifetime, APastedModulesPanelClosedAndItsPasteUndoneGoesWithTheModule)
{
    ASSERT_NE (trim, nullptr);
    auto* design = openDesign();
    ASSERT_NE (design, nullptr);
    auto* editor = design->XgetEditor();
    ASSERT_NE (editor, nullptr);

    auto* shownTrim = shownObjectOf<juce::Component> (*design, trim);
    ASSERT_NE (shownTrim, nullptr);
    // The click selects the module, so that copying has something to take.
    click (*shownTrim);
    pressCtrl (*editor, 'c');
    pressCtrl (*editor, 'v');
    ASSERT_EQ (copies().size(), 1);

    auto* copy = copies().getFirst();
    // The ID is read now because the undo below deletes the copy, and its pointer must not be used
    // after that.
    const auto copyID = (juce::int16) copy->XgetComponentID();
    doubleClick (*shownObjectOf<juce::Component> (*design, copy));
    auto* panel = design->getControlPanel (copyID);
    ASSERT_NE (panel, nullptr);
    // The panel is closed before the undo, so the undo has to clear a panel that the user has
    // already dismissed.
    panel->XtitleButtonActionHandler (XTitleBar::closeButton);

    pressCtrl (*editor, 'z');
    EXPECT_EQ (copies().size(), 0);
    EXPECT_EQ (design->getControlPanel (copyID), nullptr) << "the panel of the module the undo took stayed";

    // The clipboard outlives the undo, so the same module can be pasted again. Its panel must be
    // tied to the second module's attributes and not to those of the one removed.
    pressCtrl (*editor, 'v');
    ASSERT_EQ (copies().size(), 1);
    auto* second = copies().getFirst();
    doubleClick (*shownObjectOf<juce::Component> (*design, second));
    auto* secondPanel = design->getControlPanel ((juce::int16) second->XgetComponentID());
    ASSERT_NE (secondPanel, nullptr);
    EXPECT_EQ (secondPanel->getLayoutRecord(), second->XgetEditingAttributes());
}

TEST_F (EditorLifetime, ADesignImportedIntoAPastedRackLeavesNoEditorOnTheDesignItReplaced)
{
    ASSERT_NE (trim, nullptr);
    XTemporaryFolder folder;
    const auto designFile = folder.getFolder().getChildFile ("design.sxml");
    // The original's own design is exported, which gives the copy a valid file to import.
    ASSERT_TRUE (rack->XexportSchematic (designFile));

    auto* projectEditor = root->XgetEditor();
    click (*shownObjectOf<juce::Component> (*root, rack));
    pressCtrl (*projectEditor, 'c');
    pressCtrl (*projectEditor, 'v');

    XDravikDSPDevice* pasted = nullptr;

    // Takes the rack that is not the original; one paste leaves one such device.
    for (int index = 0; auto* child = project->XgetNextChild (index);)
        if (auto* device = dynamic_cast<XDravikDSPDevice*> (child); device != nullptr && device != rack)
            pasted = device;

    ASSERT_NE (pasted, nullptr);
    auto* block = shownObjectOf<XGUIComponent> (*root, pasted);
    ASSERT_NE (block, nullptr);

    // The answers are queued first, because the action asks its question and for the file while it
    // runs.
    boxes.answers.push_back (true);
    boxes.fileAnswers.push_back (designFile);
    block->XperformPopupAction (53);

    auto* design = root->getChildEditorPanel (pasted->XBaseObject::XgetComponentID());
    ASSERT_NE (design, nullptr);
    // Zooming makes the panel work on its editor, which would still be tied to the replaced design
    // if the import had left it there.
    design->XtitleBarZoomChanged (1.5);
    ASSERT_NE (design->XgetEditor(), nullptr);
    EXPECT_EQ (design->XgetEditor()->getShownContainer(), pasted->getFirstSchematic());
}

TEST_F (EditorLifetime, ASiteManagerCopiedInTheProjectViewIsCopiedWhole)
{
    auto* manager = addDevice<XHalvoranSMDevice> (700070, "Site", 400, 60);
    ASSERT_NE (manager, nullptr);
    // The fixture opened the project before this device was added, so it is opened again to show
    // it.
    openProject();
    auto* projectEditor = root->XgetEditor();
    click (*shownObjectOf<juce::Component> (*root, manager));
    pressCtrl (*projectEditor, 'c');
    pressCtrl (*projectEditor, 'v');

    int managers = 0;

    // Counts by type: the original and one whole copy make 2.
    for (int index = 0; auto* child = project->XgetNextChild (index);)
        managers += child->XgetObjectTypeID() == 700070 ? 1 : 0;

    EXPECT_EQ (managers, 2);
}

TEST_F (EditorLifetime, APageDeletedTakesThePanelsOpenedFromItsObjects)
{
    constexpr int rackControlPanel = 701003, norGate = 516;
    auto* control = addDevice<XDravikControlDevice> (rackControlPanel, "Touch", 400, 60);
    ASSERT_NE (control, nullptr);
    openProject();

    auto* pages = dynamic_cast<XMultiPageEditorPanel*> (openDesignOf (*control));
    ASSERT_NE (pages, nullptr);
    // The page is taken from the editor that shows it, so the gate lands on the page that is
    // deleted below.
    auto* pageEditor = pages->XgetPageEditor (pages->XgetCurrentPage());
    ASSERT_NE (pageEditor, nullptr);
    auto* page = pageEditor->getShownContainer();

    auto created = XBaseObject::XcreateObject (norGate, dynamic_cast<XBaseObject*> (page), nullptr);
    auto* gate = dynamic_cast<XComponent*> (created.get());
    ASSERT_NE (gate, nullptr);
    // The page's editor is already open, so it has to show the new gate by itself for the
    // double-click to find it.
    page->XaddChild (std::move (created));
    doubleClick (*shownObjectOf<juce::Component> (*pages, gate));
    // Read before the page goes, since the gate is deleted with it and the last check needs its
    // ID.
    const auto gateID = (juce::int16) gate->XgetComponentID();
    ASSERT_NE (pages->getControlPanel (gateID), nullptr);

    pages->XdeletePageRequest();
    EXPECT_EQ (pages->getControlPanel (gateID), nullptr) << "the panel of an object of the deleted page stayed";
}
