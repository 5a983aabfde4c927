/*
 * Checks what an edit in the property sheet does to the models and to the project's undo buffer. A
 * test shows its objects in the sheet, passes a value to edit() as a row's widget would report it,
 * then reads the models and counts undo entries. A component or pin list should leave one group
 * start and one modify entry per live owner, a single object only the group start. The counts are
 * absolute, so setup must leave the buffer empty.
 */
#include "../canvas/PinTestObjects.h"

#include "containers/XContainerClasses.h"
#include "containers/XUndoEntry.h"
#include "gui/canvas/XCanvasClasses.h"
#include "model/XModelClasses.h"
#include "gui/editors/XObjectPropertyDisplay.h"

#include <gtest/gtest.h>

namespace
{
    /** The classes the fixture makes through the factory, registered once for the run. */
    struct RegisteredCanvasClasses
    {
        RegisteredCanvasClasses()
        {
            // Googletest builds a new fixture for each test, so the static limits the
            // registrations to the first one.
            [[maybe_unused]] static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterCanvasClasses();
                return true;
            }();
        }
    };

    /** Modules with pins in an undoable project, shown in a property sheet. */
    class PropertyEdits : private RegisteredCanvasClasses, public XPinFixture
    {
    protected:
        // Base classes are built in the order listed, so registration is done before XPinFixture
        // and addModule() run.
        PropertyEdits()
        {
            first = addModule ({ 20, 20, 100, 60 }, 1, 1, "first");
            second = addModule ({ 300, 20, 100, 60 }, 1, 1, "second");
        }

        /** What a row's box reports when the user gives it a value. */
        void edit (int property, const juce::var& value)
        {
            sheet.getWidget (property).XnotifyPropertyDataChanged (value);
        }

        /** True when the project starts a new group now, that is, when no multi-object group is open. */
        bool startsNewGroup()
        {
            // A group start adds no entry while a multi-object group is open. The probe leaves its
            // own entry behind, so check entry counts before calling it.
            const auto before = project->getNumUndoEntries();
            project->xpushUndoGroupStart();
            return project->getNumUndoEntries() == before + 1;
        }

        XObjectPropertyDisplay sheet;
        XGUIModuleConnectivityComponent* first = nullptr;
        XGUIModuleConnectivityComponent* second = nullptr;
    };
}

TEST_F (PropertyEdits, ComponentEditGoesToEveryComponentAsOneUndoGroup)
{
    XGUILink* cable = connect (*first, 0, *second, 0);
    ASSERT_NE (cable, nullptr);
    project->XclearUndoBuffer();
    juce::Array<XGUILink*> selectedLinks { cable };
    juce::Array<XGUISizableComponent*> components { first, second };

    // The editor offers the components when components and links are selected.
    sheet.XshowLinkProperties (project.get(), &selectedLinks, true, true);
    sheet.XshowComponentProperties (project.get(), &components, true, true);
    edit (7, "Red");

    EXPECT_EQ (modelOf (*first).getComponentColour(), "Red");
    EXPECT_EQ (modelOf (*second).getComponentColour(), "Red");
    EXPECT_EQ (project->getNumUndoEntries(), 3) << "a group start and one modify entry per component";
    EXPECT_TRUE (startsNewGroup()) << "the multi-object group is closed after the edit";

    // The probe above left a fourth entry, a group start with nothing in it; one undo must still
    // reach the colour edit.
    project->XperformUndoAction();
    EXPECT_NE (modelOf (*first).getComponentColour(), "Red");
}

TEST_F (PropertyEdits, PinEditRecordsOneModifyEntryPerPinOwner)
{
    juce::Array<XGUIIO*> pins { first->XgetInputIO (0), second->XgetInputIO (0) };
    ASSERT_FALSE (pins.contains (nullptr));

    sheet.XshowIOProperties (project.get(), &pins, true, true);
    ASSERT_TRUE (sheet.isRowShown (73));
    edit (73, "Mic");

    EXPECT_EQ (modelOf (*first).XgetInputPoint (0)->getLabel(), "Mic");
    EXPECT_EQ (modelOf (*second).XgetInputPoint (0)->getLabel(), "Mic");
    ASSERT_EQ (project->getNumUndoEntries(), 3);
    EXPECT_EQ (project->getNewestUndoEntry()->getAction(), XUndoEntry::modify);
    // Entries follow the order of the pins: group start, first, second. The entry holds a copy, so
    // the component IDs are compared, not the pointers.
    EXPECT_EQ (project->getNewestUndoEntry()->getObject()->XgetComponentID(), modelOf (*second).XgetComponentID())
        << "the saved copy is the pin's owner";
    EXPECT_TRUE (startsNewGroup());
}

TEST_F (PropertyEdits, SingleObjectEditRecordsNoModifyEntry)
{
    sheet.XshowObjectProperties (project.get(), &modelOf (*first), true, true);
    edit (7, "Blue");

    EXPECT_EQ (modelOf (*first).getComponentColour(), "Blue");
    ASSERT_EQ (project->getNumUndoEntries(), 1) << "only the group start";
    EXPECT_EQ (project->getNewestUndoEntry()->getAction(), XUndoEntry::groupStart);
    // The buffer ends in a group start here, so a modify entry goes in before the probe pushes
    // another one. The count runs from 1 to 2, then to 3.
    project->XpushUndoBuffer (XUndoEntry::modify, &modelOf (*second));
    EXPECT_TRUE (startsNewGroup()) << "the multi-object group is closed after the edit";
}

TEST_F (PropertyEdits, DeletedComponentOfTheSelectionEditsNothing)
{
    juce::Array<XGUISizableComponent*> components { first, second };
    sheet.XshowComponentProperties (project.get(), &components, true, true);

    // The sheet was given both components before this and must skip the removed one: one group
    // start and one entry for second make 2. Nothing may use first from here on.
    first->XhideThumbs();
    editor.removeCanvasChild (first);
    views.removeObject (first);
    edit (7, "Green");

    EXPECT_EQ (modelOf (*second).getComponentColour(), "Green");
    EXPECT_EQ (project->getNumUndoEntries(), 2) << "a group start and the one live component";
}
