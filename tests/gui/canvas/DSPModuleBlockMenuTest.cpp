/*
 * Checks which rows the popup menu of a DSP module block offers and what choosing a row sets off.
 * Menus are compared as lines of text, with the item number first, submenu rows indented, and
 * suffixes for ticked or disabled rows. A choice is simulated by handing the item number to
 * XperformPopupAction, and its effect is read from the journal of editor calls, the recorded
 * dialogs and boxes, the module's values or a recording device. Preset items are 200 plus a slot
 * counted from zero, so 205 means slot 5, while 401 opens the new preset dialog.
 */
#include "SchematicBlockTestObjects.h"

#include "XFakeDSPProjectDevice.h"
#include "XLogCapture.h"

#include "gui/canvas/XGUICTLModuleComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "model/XUniqueName.h"
#include "schematic/XDSPIOModuleComponent.h"

using namespace SchematicTestModules;

namespace
{
    class DSPModuleMenu : public DSPBlockFixture
    {
    protected:
        /** Publishes parameters of channel 0 to third parties. */
        static void publish (XDSPModuleComponent& module, int count)
        {
            // The name registry and the counter start afresh on each call, so the names N0, N1 and
            // so on need to differ within one call and not between modules.
            XUniqueName registry;
            int entries = 0;

            // The key has 2 in its top byte and the parameter number in the low bits: parameter 1
            // gets 0x02000001.
            for (int parameter = 0; parameter < count; ++parameter)
                EXPECT_TRUE (module.XaddModule3rdPartyControl ((2 << 24) | parameter, "N" + juce::String (parameter),
                                                               registry, entries));
        }

        /** A DSP device of the project that notes the third-party removals it is asked for. */
        struct RecordingDevice final : public XFakeDSPProjectDevice
        {
            // Returning true reports a successful removal to the caller. The arguments are kept as
            // text, such as "-1 of 12", so that one string comparison covers both.
            bool XremoveModule3rdPartyControl (int key, juce::uint16 moduleID) override
            {
                removals.add (juce::String (key) + " of " + juce::String (moduleID));
                return true;
            }

            juce::StringArray removals;
        };

        // Empties the journal while handing it over, so each check sees just the calls made since
        // the previous one.
        juce::StringArray takeCalls()
        {
            auto calls = journal;
            journal.clear();
            return calls;
        }
    };
}

//==============================================================================
TEST_F (DSPModuleMenu, ARackModuleOffersTheNamedPresetsTicksTheHeldOneAndHasNoThirdPartyRow)
{
    auto& module = addModule (gain, 1);
    // Slot 1 stays unnamed and must be skipped: slot 0 becomes item 200 shown as (1), and slot 2
    // becomes item 202 shown as (3).
    ASSERT_TRUE (presets().XaddProjectPresetData (0, "A", false));
    ASSERT_TRUE (presets().XaddProjectPresetData (2, "C", false));
    // Naming a slot in the project and holding values for it in the module are separate things.
    // Both A and C are named, but the module holds values for slot 2, so C alone is ticked.
    ASSERT_TRUE (module.XsetCurrentValueToPreset (2));

    // The whole list is compared, so order and separators count as well. Item 80 is off because
    // there is no current preset, 83 because nothing has been copied, and item 81 is absent for a
    // rack module.
    EXPECT_EQ (menuOf (show (module)), (juce::StringArray {
        "[" + guiRow (241) + "]",
        "  200 (1) - A",
        "  202 (3) - C (ticked)",
        "  ---",
        "  401 " + guiRow (299),
        "80 " + guiRow (242) + " (off)",
        "---",
        "82 " + guiRow (243),
        "83 " + guiRow (244) + " (off)",
        "84 " + guiRow (245),
        "---",
        "85 " + guiRow (737),
        "86 " + guiRow (738),
        "---",
        "41 " + guiRow (87),
        "40 " + guiRow (89),
        "---",
        "42 " + guiRow (438),
        "43 " + guiRow (439) }));
}

TEST_F (DSPModuleMenu, TheDSPTypeDecidesTheSlotsAndTheThirdPartyRow)
{
    struct Case
    {
        const char* name;
        int dspType;
        int entries;
        // The numbers are the ones shown to the user: slot 70 is item 269 with the zero-based
        // index 69, and slot 71 is item 270.
        bool offersSlot70, offersSlot71;
        const char* thirdPartyLine;     // null: no such row
    };

    const juce::String removeAll = "81 " + guiRow (505);
    const juce::String withThree = removeAll + " - (3 " + guiRow (506) + ")";

    // The last column is a suffix to the removal row. It is used as text for the case without
    // entries; with three entries the empty string just says that the row exists, and withThree is
    // compared instead.
    const Case cases[] {
        { "compact, no entries", 0, 0, true, false, " (off)" },
        { "compact, three entries", 0, 3, true, false, "" },
        { "rack", 1, 3, true, true, nullptr },
    };

    // Both slots are named, so when item 270 is missing for a compact module the cause is the DSP
    // type and not a missing name.
    namePresets ({ 69, 70 });

    for (const auto& c : cases)
    {
        auto& module = addModule (gain, c.dspType);
        publish (module, c.entries);
        auto& view = show (module);
        const auto lines = menuOf (view);

        EXPECT_EQ (lines.contains ("  269 (70) - P69"), c.offersSlot70) << c.name;
        EXPECT_EQ (lines.contains ("  270 (71) - P70"), c.offersSlot71) << c.name;

        if (c.thirdPartyLine == nullptr)
        {
            // StringArray::contains compares whole lines; joining them allows a search for the
            // bare item number, whatever text follows it.
            EXPECT_FALSE (lines.joinIntoString ("|").contains ("81 ")) << c.name;
        }
        else if (c.entries == 0)
        {
            EXPECT_TRUE (lines.contains (removeAll + c.thirdPartyLine)) << c.name;
        }
        else
        {
            EXPECT_TRUE (lines.contains (withThree)) << c.name;
        }

        views.removeObject (&view);
    }
}

TEST_F (DSPModuleMenu, EveryCompactSlotNamedLeavesNoNewPresetRow)
{
    auto& module = addModule (gain, 0);

    // Names indices 0 to 69, which is the full range of a compact module. With no free slot left,
    // the new preset row goes, and so does the indented separator in front of it.
    for (int n = 0; n < 70; ++n)
        namePresets ({ n });

    const auto lines = menuOf (show (module));
    EXPECT_TRUE (lines.contains ("  269 (70) - P69"));
    EXPECT_FALSE (lines.contains ("  ---"));
    EXPECT_FALSE (lines.contains ("  401 " + guiRow (299)));
}

TEST_F (DSPModuleMenu, OperatingModeAndOtherModelsGiveNoMenu)
{
    auto& view = show (addModule (gain, 1));
    view.XsetOperatingMode (1, 1);
    juce::PopupMenu menu;
    EXPECT_FALSE (view.XbuildPopupMenu (menu));
    // Refusing is not enough: the caller's menu must also be left without rows.
    EXPECT_EQ (menu.getNumItems(), 0);

    // This view shows the project itself, so its data model is not a DSP module.
    XGUIDSPModuleComponent stranger (project.get());
    stranger.XobjectInitialize();
    EXPECT_FALSE (stranger.XbuildPopupMenu (menu));
    EXPECT_EQ (menu.getNumItems(), 0);
}

TEST_F (DSPModuleMenu, ParameterRowsNeedOneSelectionAndPasteACompatibleCopy)
{
    auto& module = addModule (gain, 1);
    auto& other = addModule (gain, 1);
    auto& view = show (module);

    // Builds the menu again on each call, so it follows the selection, the copy buffer and the
    // module's shape. The space after the number keeps a shorter number from matching a longer
    // one, and a missing row is reported as a failure instead of passing as disabled.
    auto enabled = [&] (int id)
    {
        for (const auto& line : menuOf (view))
            if (line.startsWith (juce::String (id) + " "))
                return ! line.endsWith (" (off)");

        ADD_FAILURE() << "no row " << id;
        return false;
    };

    editor.numSelected = 2;

    for (int id : { 82, 83, 84, 85, 86 })
        EXPECT_FALSE (enabled (id)) << id;

    editor.numSelected = 1;
    EXPECT_FALSE (enabled (83)) << "nothing copied yet";
    // The copy comes from another module of the same kind, which is enough to enable pasting into
    // the shown one.
    ASSERT_TRUE (other.XcopyToParamCopyBuffer());

    for (int id : { 82, 83, 84, 85, 86 })
        EXPECT_TRUE (enabled (id)) << id;

    // The buffer is untouched; it is the target that changes. With 2 input channels it no longer
    // matches the module the copy was taken from, so item 83 has to go off again.
    ASSERT_TRUE (module.XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2));
    EXPECT_FALSE (enabled (83)) << "the copy came from a module of another shape";
}

TEST_F (DSPModuleMenu, WithoutTheParameterFileFlagThereAreNoFileRows)
{
    const auto lines = menuOf (show (addModule (meter, 1))).joinIntoString ("|");
    EXPECT_FALSE (lines.contains ("85 "));
    EXPECT_FALSE (lines.contains ("86 "));
    // Row 84 must still be there, which proves that the menu was built and that just the two file
    // rows are missing.
    EXPECT_TRUE (lines.contains ("84 "));
}

//==============================================================================
TEST_F (DSPModuleMenu, PresetItemsGoToTheEditor)
{
    auto& view = show (addModule (gain, 1));

    view.XperformPopupAction (205);
    EXPECT_EQ (takeCalls(), juce::StringArray { "editor to preset 5" });

    view.XperformPopupAction (80);
    EXPECT_TRUE (takeCalls().isEmpty()) << "no current preset (1000)";

    // The same item 80 that did nothing a moment ago now acts on slot 7, so the slot to remove is
    // looked up when the item is chosen.
    presets().XsetLastOfflinePreset (7);
    view.XperformPopupAction (80);
    EXPECT_EQ (takeCalls(), juce::StringArray { "editor remove preset 7" });

    for (int id : { 40, 41, 42, 43 })
        view.XperformPopupAction (id);

    EXPECT_EQ (takeCalls(), (juce::StringArray { "editor delete", "editor copy", "editor to front", "editor to back" }));
}

TEST_F (DSPModuleMenu, TheNewPresetDialogAsksForAFreeSlotAndItsAnswerGoesToTheEditorOnce)
{
    struct Case
    {
        int dspType, slotCount;
    };

    // A rack module has 200 slots and a compact one 70, and the dialog must be told which, because
    // it looks for a free slot within that count.
    for (const auto& c : { Case { 1, 200 }, Case { 0, 70 } })
    {
        dialogs.requests.clear();
        auto& view = show (addModule (gain, c.dspType));
        view.XperformPopupAction (401);

        ASSERT_EQ (dialogs.requests.size(), 1u);
        const auto& request = dialogs.requests[0];
        EXPECT_EQ (request.dialog, XCanvasDialogLauncher::Dialog::newPreset);
        EXPECT_EQ (request.title, guiRow (307));
        EXPECT_EQ ((int) request.values["slotCount"], c.slotCount);
        EXPECT_EQ (request.values["prompt"].toString(), guiRow (309));
        EXPECT_EQ (request.subjects.getFirst(), project->XgetPresetContainer());

        // The answer arrives through a static dispatcher, not as a return value of the launcher.
        // The second answer uses slot 6, so a block that still listened would show up in the
        // journal.
        XModalDialogResultListener::XdispatchResult (5, XGUIDSPModuleComponent::newPresetResult);
        EXPECT_EQ (takeCalls(), juce::StringArray { "editor to preset 5" });

        XModalDialogResultListener::XdispatchResult (6, XGUIDSPModuleComponent::newPresetResult);
        EXPECT_TRUE (takeCalls().isEmpty()) << "the block left the dialog results first";
    }
}

TEST_F (DSPModuleMenu, ASlotBeyondTheLastMakesNoPresetRequest)
{
    auto& view = show (addModule (gain, 1));
    view.XperformPopupAction (401);
    // Rack slots run from 0 to 199, so 200 is the first value past the end.
    XModalDialogResultListener::XdispatchResult (200, XGUIDSPModuleComponent::newPresetResult);
    EXPECT_TRUE (takeCalls().isEmpty());
}

TEST_F (DSPModuleMenu, AFailedCopyShowsItsWarning)
{
    // The undefined type is what makes the copy fail; item 82 then has to report it in a single
    // box.
    auto& view = show (addModule (undefined, 1));
    view.XperformPopupAction (82);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[0].message, messageRow (161));
}

TEST_F (DSPModuleMenu, PasteAndResetAreOneUndoStepEach)
{
    auto& module = addModule (gain, 1);
    auto& source = addModule (gain, 1);
    const juce::uint32 level = (2u << 24);
    ASSERT_TRUE (source.XsetCurrentValue (level, 42));
    ASSERT_TRUE (source.XcopyToParamCopyBuffer());
    auto& view = show (module);

    auto levelNow = [&]
    {
        juce::var value;
        EXPECT_TRUE (module.XgetCurrentValue (level, value));
        return (int) value;
    };

    // The paste replaces the starting value 5 with 42. One undo must restore 5 and leave the
    // buffer empty, which shows that the paste was recorded as a single step and that the setup
    // left none behind.
    view.XperformPopupAction (83);
    EXPECT_EQ (levelNow(), 42);
    EXPECT_TRUE (boxes.shown.empty());
    project->XperformUndoAction();
    EXPECT_EQ (levelNow(), 5) << "the paste undone";
    EXPECT_TRUE (project->XisUndoBufferEmpty());

    // Set to 42 again so that the reset to 5 has a visible effect. This direct change adds no undo
    // step of its own, as the empty buffer at the end confirms.
    ASSERT_TRUE (module.XsetCurrentValue (level, 42));
    view.XperformPopupAction (84);
    EXPECT_EQ (levelNow(), 5);
    project->XperformUndoAction();
    EXPECT_EQ (levelNow(), 42) << "the reset undone";
    EXPECT_TRUE (project->XisUndoBufferEmpty());
}

TEST_F (DSPModuleMenu, RemovingTheThirdPartyEntriesGoesThroughTheProjectToTheDevice)
{
    auto created = std::make_unique<RecordingDevice>();
    // Taken before the move below, because the project then owns the device and `created` is
    // empty.
    auto& device = *created;
    device.XsetComponentID (9);
    device.XsetParentObject (project.get());
    project->XaddChild (std::move (created));

    // Created under the recording device instead of through addModule, so that the removal request
    // reaches a device that notes it. The view is declared later than the module and so is
    // destroyed before it.
    auto module = createObjectAs<XDSPModuleComponent> (gain, &device);
    ASSERT_NE (module, nullptr);
    module->XsetComponentID (12);
    XGUIDSPModuleComponent view (module.get());
    view.XobjectInitialize();

    view.XperformPopupAction (81);
    // The key -1 takes the place of a single entry's key, as this row removes them all; 12 is the
    // component ID given to the module above.
    EXPECT_EQ (device.removals, juce::StringArray { "-1 of 12" });
}

//==============================================================================
TEST_F (DSPModuleMenu, XremovePresetEmptiesSlotsBelow200AndRefusesOtherModels)
{
    auto& module = addModule (gain, 1);
    ASSERT_TRUE (module.XsetCurrentValueToPreset (3));
    auto& view = show (module);

    // A slot past the last one is reported as success and leaves preset 3 alone. The result false
    // is seen further down, where the data model is not a module.
    EXPECT_TRUE (view.XremovePreset (200));
    EXPECT_TRUE (module.XhasPreset (3));
    EXPECT_TRUE (view.XremovePreset (3));
    EXPECT_FALSE (module.XhasPreset (3));

    EXPECT_TRUE (view.XcopyValueToPreset (4));
    EXPECT_TRUE (module.XhasPreset (4));

    XGUIDSPModuleComponent stranger (project.get());
    // Has to exist before the two calls, since the messages are logged while they run.
    XLogCapture log (4);
    EXPECT_FALSE (stranger.XremovePreset (3));
    EXPECT_FALSE (stranger.XcopyValueToPreset (3));
    EXPECT_TRUE (log.hasMessage ("XGUIDSPModuleComponent->XremovePreset: Invalid data model"));
    EXPECT_TRUE (log.hasMessage ("XGUIDSPModuleComponent->XcopyValueToPreset: Invalid data model"));
}
