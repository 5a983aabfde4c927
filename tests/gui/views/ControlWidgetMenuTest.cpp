/*
 * Checks the popup menu of a control widget: which items it offers, and what each chosen item does
 * to the editor, the project, the model or a dialog. Most tests use OfflineBench, where
 * editOffline binds the model, connects it to the project's module and only then makes the widget.
 * Menus are compared as text lines from menuLines, and actions are run by passing an item ID to
 * XperformPopupAction. A dialog is never really opened: the fake launcher records the request, and
 * dispatch plays the part of the dialog's answer.
 */
#include "ControlWidgetTestObjects.h"

#include "foundation/XSystemSettings.h"
#include "text/XTextTables.h"

#include "XLogCapture.h"

namespace
{
    // Expected texts come from the program's own table, so the tests depend on row numbers and not
    // on wording.
    juce::String gui (int row)      { return XUtility::XgetGUIText (row); }

    /** A bench whose model edits the project's module offline. */
    struct OfflineBench : ControlWidgetBench
    {
        /** Binds the parameter with the DSP type, connects the model to the
            module, names the presets and makes the widget. */
        XRecordingControlWidget& editOffline (int parameter, int dspType = 0, std::initializer_list<int> namedPresets = { 3 })
        {
            // The parameter is bound before the model enters offline mode, and both are done
            // before the widget is made.
            bindWidgetParameter (model, parameter, 0, dspType);
            model.XenterOfflineMode (project.module.get());

            for (auto number : namedPresets)
                project.namePreset (number, "P" + juce::String (number));

            // Cleared last, because a later check of the modified state must tell only of the menu
            // action and not of the presets named here.
            project.project->XsetModifiedState (false);
            return makeWidget (1);
        }

        juce::StringArray menuLines()
        {
            // A new menu is built on each call, so the lines show the state of model and project
            // at that moment.
            juce::PopupMenu menu;
            widget->XbuildPopupMenu (menu);
            return describeMenu (menu);
        }

        void dispatch (int resultID, int value)
        {
            // The two arguments change places here: the value comes first in XdispatchResult. The
            // call names no widget, so an answer arrives only if the widget has registered itself
            // for it.
            XModalDialogResultListener::XdispatchResult (value, resultID);
        }

        WidgetProject project;
    };

    /** A dial that the editors may not change. */
    struct NonEditableDial final : public XControlDialComponent
    {
        using XControlDialComponent::setNonEditable;
    };
}

//==============================================================================
TEST (ControlWidgetMenu, OneNamedPresetGivesItsItemThenCreatingANewOne)
{
    // A preset's item ID is 200 plus its number, while the text counts from one: preset 3 gives
    // "203 (4) - P3". Item 95 is off because no preset is current, and 98 is off because the
    // parameter has no published label.
    OfflineBench bench;
    bench.editOffline (levelParameter);

    EXPECT_EQ (bench.menuLines(), (juce::StringArray {
        "[" + gui (247) + "]",
        "  203 (4) - P3",
        "  ---",
        "  401 " + gui (299),
        "95 " + gui (242) + " (off)",
        "---",
        "96 " + gui (501),
        "98 " + gui (500) + " (off)" }));
}

TEST (ControlWidgetMenu, TheDSPTypeDecidesHowManyPresetSlotsAreOffered)
{
    struct Case
    {
        const char* name;
        int dspType;
        bool offersSlot70, offersSlot71;
    };

    // Preset 69 is item 269 and shown as slot 70, the last of DSP type 0. Preset 70 is item 270
    // and slot 71, which appears only with the 200 slots of type 1, though it is named in both
    // cases.
    const Case cases[] {
        { "compact (DSP type 0): 70 slots", 0, true, false },
        { "rack (DSP type 1): 200 slots", 1, true, true },
    };

    for (const auto& c : cases)
    {
        OfflineBench bench;
        bench.editOffline (levelParameter, c.dspType, { 3, 69, 70 });
        const auto lines = bench.menuLines();

        EXPECT_EQ (lines.contains ("  269 (70) - P69"), c.offersSlot70) << c.name;
        EXPECT_EQ (lines.contains ("  270 (71) - P70"), c.offersSlot71) << c.name;
        EXPECT_TRUE (lines.contains ("  401 " + gui (299))) << c.name;
    }
}

TEST (ControlWidgetMenu, EveryCompactSlotNamedLeavesNoRoomForANewPreset)
{
    OfflineBench bench;
    bench.editOffline (levelParameter, 0, {});

    // Names presets 0 to 69, which fills all 70 slots. The item for a new preset goes, and the
    // separator above it goes too.
    for (int n = 0; n < 70; ++n)
        bench.project.namePreset (n, "P" + juce::String (n));

    const auto lines = bench.menuLines();
    EXPECT_TRUE (lines.contains ("  269 (70) - P69"));
    EXPECT_FALSE (lines.contains ("  ---"));
    EXPECT_FALSE (lines.contains ("  401 " + gui (299)));
}

TEST (ControlWidgetMenu, TheCurrentPresetHoldingTheParameterIsTickedAndCanBeRemoved)
{
    OfflineBench bench;
    bench.editOffline (levelParameter, 0, { 3, 5 });
    ASSERT_TRUE (bench.model.XaddParameterToPreset (3));

    // The tick follows the preset that holds the value, here 3, even while 5 is the current one.
    // Item 95 looks at the current preset instead, so it stays off until 3 becomes current.
    bench.project.presets().XsetLastOfflinePreset (5);
    auto lines = bench.menuLines();
    EXPECT_TRUE (lines.contains ("  203 (4) - P3 (ticked)"));
    EXPECT_TRUE (lines.contains ("  205 (6) - P5"));
    EXPECT_TRUE (lines.contains ("95 " + gui (242) + " (off)")) << "the current preset holds no value of it";

    bench.project.presets().XsetLastOfflinePreset (3);
    lines = bench.menuLines();
    EXPECT_TRUE (lines.contains ("95 " + gui (242)));
}

TEST (ControlWidgetMenu, TheThirdPartyNameItemsFollowTheModulesLabel)
{
    OfflineBench bench;
    // The label is published under the same module key that the bound parameter has. It replaces
    // item 96 by 97, which shows the label, and enables 98.
    bench.project.publish (levelParameter, "Main");
    bench.editOffline (levelParameter, 1);
    const auto lines = bench.menuLines();

    EXPECT_TRUE (lines.contains ("97 " + gui (499) + "Main\"")) << "the row ends with the opening quote";
    EXPECT_TRUE (lines.contains ("98 " + gui (500)));
    EXPECT_FALSE (lines.contains ("96 " + gui (501)));

    const auto target = bench.model.XgetParameterNameText();
    EXPECT_TRUE (target.startsWith ("/DSP/")) << target;
    EXPECT_TRUE (lines.contains ("100 " + gui (833) + " : " + target));
    EXPECT_TRUE (lines.contains ("101 " + gui (834) + " : " + bench.model.XgetPrecisionText()));
}

TEST (ControlWidgetMenu, OperatingItemsAppearOnlyWhereTheModelAndDisplayAllowThem)
{
    struct Case
    {
        const char* name;
        std::function<void (OfflineBench&)> arrange;
        bool presetItems, nameItems;
    };

    // The order inside each arrangement matters. The display's mode and the second binding must be
    // set before editOffline makes the widget, while going online comes after it, since
    // editOffline puts the model offline.
    const Case cases[] {
        { "a module-type-1 parameter keeps no module presets",
          [] (OfflineBench& b) { b.editOffline (meterParameter); }, false, true },
        { "a parameter that is kept in no preset",
          [] (OfflineBench& b) { b.editOffline (fixedParameter); }, false, true },
        { "a display that does not operate its widgets",
          [] (OfflineBench& b) { b.display.operatingMode = 0; b.editOffline (levelParameter); }, true, false },
        { "two bound parameters",
          [] (OfflineBench& b) { bindWidgetParameter (b.model, levelParameter, 1); b.editOffline (levelParameter); },
          true, false },
        { "a control that is online",
          [] (OfflineBench& b) { b.editOffline (levelParameter); b.model.XenterOnlineMode (0xAB, nullptr); }, false, false },
    };

    for (const auto& c : cases)
    {
        OfflineBench bench;
        c.arrange (bench);
        const auto lines = bench.menuLines();

        // No preset is current and no label is published in these cases, so the disabled 95 and
        // the item 96 are the lines that show whether their groups are present. With both groups
        // gone the menu must be empty, not merely shorter.
        EXPECT_EQ (lines.contains ("95 " + gui (242) + " (off)"), c.presetItems) << c.name;
        EXPECT_EQ (lines.contains ("96 " + gui (501)), c.nameItems) << c.name;
        EXPECT_EQ (lines.isEmpty(), ! c.presetItems && ! c.nameItems) << c.name;
    }
}

TEST (ControlWidgetMenu, DesignModeOffersCopyDeleteAndStackingOnlyForEditableWidgets)
{
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);
    // Mode 0 is design mode, and the second argument tells whether the display lets the widget be
    // edited.
    widget.XsetOperatingMode (0, 1);

    EXPECT_EQ (bench.menuLines(), (juce::StringArray {
        "41 " + gui (87), "40 " + gui (89), "---", "42 " + gui (438), "43 " + gui (439) }));

    widget.XsetOperatingMode (1, 0);
    widget.XsetOperatingMode (0, 0);
    EXPECT_TRUE (bench.menuLines().isEmpty()) << "the display made it not editable";

    // Here the model itself forbids editing, whatever the display says. The builder must then
    // return false and leave the caller's menu untouched.
    NonEditableDial locked;
    locked.XobjectInitialize();
    locked.setNonEditable (true);
    XGUIControlComponent lockedWidget (&locked);
    lockedWidget.XobjectInitialize();
    juce::PopupMenu menu;
    EXPECT_FALSE (lockedWidget.XbuildPopupMenu (menu)) << "NON_EDITABLE";
    EXPECT_EQ (menu.getNumItems(), 0);
}

TEST (ControlWidgetMenu, AWidgetWithoutAControlModelHasNoMenu)
{
    // The bench is needed only for the GUI, the shared style and the libraries it sets up; the
    // widget under test is a separate one over a component that is no control.
    ControlWidgetBench bench;
    XSizableComponent plain;
    XGUIControlComponent widget (&plain);
    widget.XobjectInitialize();
    juce::PopupMenu menu;

    EXPECT_FALSE (widget.XbuildPopupMenu (menu));
    EXPECT_EQ (menu.getNumItems(), 0);
}

//==============================================================================
TEST (ControlWidgetMenu, PresetItemsAskTheEditorAndMarkTheProjectModified)
{
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);
    bench.takeCalls();

    // The action takes 200 off the item ID, so 203 asks the editor for preset 3.
    widget.XperformPopupAction (203);
    EXPECT_EQ (bench.takeCalls(), juce::StringArray ("to preset 3"));
    EXPECT_TRUE (bench.project.project->XisModified());

    bench.project.project->XsetModifiedState (false);
    widget.XperformPopupAction (95);
    EXPECT_TRUE (bench.takeCalls().isEmpty()) << "no current preset";
    EXPECT_FALSE (bench.project.project->XisModified());

    bench.project.presets().XsetLastOfflinePreset (3);
    // Cleared again after the current preset is chosen, so that the modified state below can come
    // only from the removal.
    bench.project.project->XsetModifiedState (false);
    widget.XperformPopupAction (95);
    EXPECT_EQ (bench.takeCalls(), juce::StringArray ("remove preset 3"));
    EXPECT_TRUE (bench.project.project->XisModified());
}

TEST (ControlWidgetMenu, DesignItemsAskTheEditor)
{
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);
    bench.takeCalls();

    // Items 100 and 101 are sent as well but leave nothing in the journal; only the four design
    // items reach the editor.
    for (int id : { 40, 41, 42, 43, 100, 101 })
        widget.XperformPopupAction (id);

    EXPECT_EQ (bench.takeCalls(), (juce::StringArray { "delete", "copy", "to front", "to back" }));

    XLogCapture log (1);
    // No item has the ID 7, so the action is passed on to the base class, whose name appears in
    // the logged message.
    widget.XperformPopupAction (7);
    EXPECT_TRUE (log.hasMessage ("XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=7"));
}

TEST (ControlWidgetMenu, ANewPresetIsCreatedInADialogAndTakesTheValuesWhenItExists)
{
    struct Case
    {
        const char* name;
        int dspType;
        int resultValue;
        juce::StringArray expected;
    };

    // The dialog answers with the number of the new preset. Answers from 0 to 199 are passed to
    // the editor for either DSP type, while -1 and 200 are dropped without a call.
    const Case cases[] {
        { "the last compact preset", 0, 199, { "to preset 199" } },
        { "the first preset", 1, 0, { "to preset 0" } },
        { "a number beyond the presets", 1, 200, {} },
        { "no preset made", 0, -1, {} },
    };

    for (const auto& c : cases)
    {
        OfflineBench bench;
        auto& widget = bench.editOffline (levelParameter, c.dspType);
        bench.takeCalls();

        widget.XperformPopupAction (401);
        ASSERT_EQ (bench.dialogs.requests.size(), 1u) << c.name;
        const auto& request = bench.dialogs.requests.front();
        EXPECT_EQ (request.dialog, XCanvasDialogLauncher::Dialog::newPreset) << c.name;
        EXPECT_EQ (request.title, gui (307)) << c.name;
        EXPECT_EQ (request.resultID, 1) << c.name;
        EXPECT_EQ (request.subjects, juce::Array<XBaseObject*> { &bench.project.presets() }) << c.name;
        EXPECT_EQ ((int) request.values["slotCount"], c.dspType == 0 ? 70 : 200) << c.name;
        EXPECT_EQ (request.values["prompt"].toString(), gui (309)) << c.name;

        bench.dispatch (1, c.resultValue);
        EXPECT_EQ (bench.takeCalls(), c.expected) << c.name;

        // The first answer ends the registration, so a second one, though 5 is a valid preset
        // number, must not reach the editor.
        bench.dispatch (1, 5);
        EXPECT_TRUE (bench.takeCalls().isEmpty()) << c.name << ": the widget unregistered first";
    }
}

TEST (ControlWidgetMenu, ThirdPartyNameItemsOpenTheConfigurationDialog)
{
    for (const int id : { 96, 97 })
    {
        OfflineBench bench;
        auto& widget = bench.editOffline (levelParameter);

        widget.XperformPopupAction (id);
        ASSERT_EQ (bench.dialogs.requests.size(), 1u) << id;
        const auto& request = bench.dialogs.requests.front();
        EXPECT_EQ (request.dialog, XCanvasDialogLauncher::Dialog::thirdPartyControlConfig) << id;
        EXPECT_EQ (request.title, gui (477)) << id;
        // The result ID tells the two items apart when the answer comes: 96 gives 2 and 97 gives
        // 3.
        EXPECT_EQ (request.resultID, id - 94) << id;
        EXPECT_EQ (request.subjects, juce::Array<XBaseObject*> { &bench.model }) << id;

        // An answer of zero with these result IDs leaves the model unmodified, unlike the IDs 4
        // and 5 that are checked further down.
        bench.model.XsetModifiedState (false);
        bench.dispatch (id - 94, 0);
        EXPECT_FALSE (bench.model.XisModified()) << id;
    }
}

TEST (ControlWidgetMenu, ADialogThatDoesNotOpenLeavesTheWidgetUnregistered)
{
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);
    bench.dialogs.answerLaunched = false;
    bench.takeCalls();

    widget.XperformPopupAction (401);
    // Had the widget stayed registered, this answer would have sent the values to preset 3.
    bench.dispatch (1, 3);
    EXPECT_TRUE (bench.takeCalls().isEmpty());
}

TEST (ControlWidgetMenu, AConfigurationDialogThatEndedWithZeroMarksTheModelModified)
{
    struct Case
    {
        int resultID, value;
        bool modified;
    };

    // Both numbers count: only the result IDs 4 and 5 mark the model, and for 4 a value of 1 does
    // not. The callback is called directly, so no dialog or registration is involved.
    for (const auto& c : { Case { 4, 0, true }, Case { 5, 0, true }, Case { 4, 1, false }, Case { 2, 0, false } })
    {
        ControlWidgetBench bench;
        auto& widget = bench.makeWidget();
        bench.model.XsetModifiedState (false);

        widget.XmodalDialogResultCallback (c.resultID, c.value);
        EXPECT_EQ (bench.model.XisModified(), c.modified) << c.resultID << " " << c.value;
    }
}

TEST (ControlWidgetMenu, ALabelThatCannotBeRemovedIsReported)
{
    OfflineBench bench;
    bench.project.publish (levelParameter, "Main");
    auto& widget = bench.editOffline (levelParameter);

    // The published label makes item 98 available, but the removal fails here, and the user must
    // be told by exactly one warning.
    widget.XperformPopupAction (98);
    ASSERT_EQ (bench.boxes.shown.size(), 1u);
    EXPECT_EQ (bench.boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (bench.boxes.shown[0].message, XUtility::XgetMessageText (153));
}

TEST (ControlWidgetMenu, PresetOperationsOfTheEditorsReachTheModel)
{
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);

    // The result is checked in the module and not only by the return value. For the level
    // parameter the key is module type 3 in the top byte plus parameter 1, which is 0x03000001.
    EXPECT_TRUE (widget.XcopyValueToPreset (4));
    EXPECT_TRUE (bench.project.module->XisValueInPreset (4, widgetParameterKey (levelParameter)));
    EXPECT_TRUE (widget.XremovePreset (4));
    EXPECT_FALSE (bench.project.module->XisValueInPreset (4, widgetParameterKey (levelParameter)));

    XSizableComponent plain;
    XGUIControlComponent other (&plain);
    XLogCapture log (4);
    // Without a control model both calls must fail with false and a log entry of their own, so
    // that a caller can go on.
    EXPECT_FALSE (other.XcopyValueToPreset (4));
    EXPECT_FALSE (other.XremovePreset (4));
    EXPECT_TRUE (log.hasMessage ("XGUIControlComponent->XcopyValueToPreset: Invalid data model"));
    EXPECT_TRUE (log.hasMessage ("XGUIControlComponent->XremovePreset: Invalid data model"));
}

TEST (ControlWidgetMenu, ModeChangesGoToTheModelAndTheTooltipShowsTheBinding)
{
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);
    EXPECT_TRUE (widget.getTooltip().isEmpty());

    // Uses the device key that the parameter was bound with. The tooltip is empty offline and
    // shows the binding only once the model is online.
    widget.XenterOnlineControl (0xAB, nullptr);
    EXPECT_TRUE (bench.model.XisOnlineMode());
    EXPECT_EQ (widget.getTooltip(), bench.model.XgetBindingDescription());
    EXPECT_FALSE (widget.getTooltip().isEmpty());

    widget.XenterOfflineControl (bench.project.module.get());
    EXPECT_FALSE (bench.model.XisOnlineMode());
    EXPECT_EQ (bench.model.getModule(), bench.project.module.get());

    widget.XrebindControl();
    EXPECT_EQ (bench.model.getModule(), nullptr) << "rebinding leaves the module";
}

TEST (ControlWidgetMenu, TheNativeControlStringItemEndsTheOperatingMenuWhileItsSettingIsOn)
{
    auto& enabled = XSystemSettings::XgetSystemSettings().nativeControlStringEnabled;

    for (const bool on : { false, true })
    {
        // The setting is shared by the whole program, so it is put back at the end of each round.
        // Declared before the bench, it also outlasts the widget that reads it.
        const juce::ScopedValueSetter<bool> setting (enabled, on);
        OfflineBench bench;
        auto& widget = bench.editOffline (levelParameter);
        const auto lines = bench.menuLines();

        EXPECT_EQ (lines.contains ("102 " + gui (659)), on) << "setting " << (int) on;

        if (on)
        {
            // When present, the item is the last line and has a separator of its own above it.
            EXPECT_EQ (lines[lines.size() - 2], "---");
            EXPECT_EQ (lines[lines.size() - 1], "102 " + gui (659));
        }

        widget.XsetOperatingMode (0, 1);
        EXPECT_FALSE (bench.menuLines().contains ("102 " + gui (659))) << "not in design mode";
    }
}

TEST (ControlWidgetMenu, TheNativeControlStringItemOpensTheDialogForTheControl)
{
    const juce::ScopedValueSetter<bool> setting (XSystemSettings::XgetSystemSettings().nativeControlStringEnabled, true);
    OfflineBench bench;
    auto& widget = bench.editOffline (levelParameter);

    // The dialog gets the control's model as its only subject, and result ID 6 keeps its answer
    // apart from those of the other dialogs.
    widget.XperformPopupAction (102);
    ASSERT_EQ (bench.dialogs.requests.size(), 1u);
    const auto& request = bench.dialogs.requests.front();
    EXPECT_EQ (request.dialog, XCanvasDialogLauncher::Dialog::nativeControlString);
    EXPECT_EQ (request.title, gui (660));
    EXPECT_EQ (request.resultID, 6);
    EXPECT_EQ (request.subjects, juce::Array<XBaseObject*> { &bench.model });
}
