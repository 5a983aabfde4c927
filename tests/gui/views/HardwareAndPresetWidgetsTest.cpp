/*
 * Plays mouse presses, drags and menu choices into panel widgets laid over real models, then
 * checks the model state, menu lines and pixels that follow. For drops, draggedDial or
 * draggedButton builds a bound source widget, Drag wraps it in a drag description, and a Target,
 * which pairs a new model with its widget, is asked whether it takes the description or is given
 * it. The sources are passed by address, so they have to outlive the description. Expected colours
 * are mixed from the background and an overlay.
 */
#include "PanelWidgetTestBench.h"

#include "containers/XProjectPreset.h"
#include "gui/views/HardwareControlBinding.h"
#include "gui/views/XGUIControlCANControlComponent.h"
#include "gui/views/XGUIControlMiniControlComponent.h"
#include "gui/views/XGUIControlPelmaComponent.h"
#include "gui/views/XGUIControlPresetButtonComponent.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlCANControlComponent.h"
#include "panels/XControlMiniControlComponent.h"
#include "panels/XControlPelmaControlComponent.h"
#include "panels/XControlPresetButtonComponent.h"
#include "text/XTextTables.h"

namespace
{
    // Property rows for the look of a button and of a dial. draggedButton and draggedDial write
    // them, and the look later decides what an unbound target becomes.
    enum { buttonKindRow = 88, dialKindRow = 86 };

    /** The colour of a pixel of a widget drawn alone. */
    juce::Colour pixelOf (juce::Component& widget, int x, int y)
    {
        return PanelWidgetBench::snapshot (widget).getPixelAt (x, y);
    }

    /** The colour the background becomes under a translucent overlay. */
    juce::Colour under (juce::Colour background, juce::Colour overlay)
    {
        return background.overlaidWith (overlay);
    }

    // The member order matters: the widget takes the model's address when it is constructed, so
    // the model is declared first and destroyed last. The constructor body runs once both exist,
    // so the model is initialised with the widget already attached.
    struct PresetBench : PanelWidgetBench
    {
        PresetBench()
        {
            model.XobjectInitialize();
            model.setSize (80, 40);
            model.setPresetName ({});
        }

        XControlPresetButtonComponent model;
        XGUIControlPresetButtonComponent widget { &model };
    };
}

//==============================================================================
TEST (ControlPresetButton, WithoutAPresetItShows1001AndSends1000OnRelease)
{
    // With no preset number set the button stands for 1000 and shows one more, just as preset 0
    // shows "1" in a later test. The value is read after mouseUp.
    PresetBench bench;
    auto& widget = bench.place (bench.widget);
    EXPECT_EQ (widget.getNumberText(), "1001");

    widget.mouseDown (PanelWidgetBench::mouseEvent (widget, { 40.0f, 20.0f }));
    EXPECT_TRUE (widget.isPressed());
    widget.mouseUp (PanelWidgetBench::mouseEvent (widget, { 40.0f, 20.0f }));

    EXPECT_FALSE (widget.isPressed());
    EXPECT_EQ (bench.model.XgetValue(), 1000);
}

TEST (ControlPresetButton, AReadOnlyButtonRecallsNothing)
{
    PresetBench bench;
    bench.model.setPresetNumber (3);
    bench.model.XsetNonControllable (true);
    auto& widget = bench.place (bench.widget);
    ASSERT_TRUE (widget.isReadOnly());

    // The release is sent even though the press was ignored, since a mouseUp on its own must not
    // recall the preset either.
    widget.mouseDown (PanelWidgetBench::mouseEvent (widget, { 40.0f, 20.0f }));
    EXPECT_FALSE (widget.isPressed());
    widget.mouseUp (PanelWidgetBench::mouseEvent (widget, { 40.0f, 20.0f }));
    EXPECT_NE (bench.model.XgetValue(), 3);
}

TEST (ControlPresetButton, TheCurrentPresetWearsARedOutlineAndAPressTurnsItRed)
{
    PresetBench bench;
    // Two numbers meet here: the preset this button recalls, 0, and the model's value, 5, which
    // stands for the current preset. The outline belongs to the moment they are equal.
    bench.model.setPresetNumber (0);
    bench.model.XsetValue (5);
    auto& widget = bench.place (bench.widget);
    widget.XcontrolStatusChanged (&bench.model, true);     // no blocking veil over the drawing
    EXPECT_EQ (widget.getNumberText(), "1");

    // x = 1 falls inside the 5-pixel outline and x = 40 is the middle of the 80-pixel widget. The
    // middle is sampled before the value changes, to serve as the reference for both the outline
    // and the press.
    const auto plainEdge = pixelOf (widget, 1, 30);
    const auto plainMiddle = pixelOf (widget, 40, 30);
    EXPECT_FALSE (closeColours (plainEdge, juce::Colours::red)) << "no outline while another preset is current";

    bench.model.XsetValue (0);
    EXPECT_TRUE (closeColours (pixelOf (widget, 1, 30), juce::Colours::red)) << "the outline is 5 pixels wide";
    EXPECT_TRUE (closeColours (pixelOf (widget, 40, 30), plainMiddle)) << "the outline leaves the middle";

    widget.mouseDown (PanelWidgetBench::mouseEvent (widget, { 40.0f, 20.0f }));
    EXPECT_TRUE (closeColours (pixelOf (widget, 40, 30), under (plainMiddle, juce::Colours::red.withAlpha (0.4f))));
}

//==============================================================================
namespace
{
    /** A control widget over a bound dial or button model, to be dragged. */
    struct DraggedControl
    {
        // Takes over the model and initialises it before building the widget on its raw pointer.
        // The model is declared first, so the widget is destroyed before it.
        DraggedControl (std::unique_ptr<XControlBaseComponent> modelToUse) : model (std::move (modelToUse))
        {
            model->XobjectInitialize();
            widget = std::make_unique<XGUIControlComponent> (model.get());
        }

        std::unique_ptr<XControlBaseComponent> model;
        std::unique_ptr<XGUIControlComponent> widget;
    };

    // The channel tells apart two dials on the same parameter. dialKind is the look; its default,
    // 2, is the knob in a later table.
    std::unique_ptr<DraggedControl> draggedDial (int parameter, int dspType, int channel = 0, int dialKind = 2)
    {
        auto dragged = std::make_unique<DraggedControl> (std::make_unique<XControlDialComponent>());
        dragged->model->XsetPropertyValue (dialKindRow, dialKind);
        bindPanelParameter (*dragged->model, parameter, dspType, channel);
        return dragged;
    }

    // The value matters for a push button, which hands it on when dropped. The default, -1, is
    // also what a target holds when nothing was handed on.
    std::unique_ptr<DraggedControl> draggedButton (int parameter, int dspType, int buttonKind, int value = -1)
    {
        auto dragged = std::make_unique<DraggedControl> (std::make_unique<XControlButtonComponent>());
        dragged->model->XsetPropertyValue (buttonKindRow, buttonKind);
        dragged->model->XsetValueField (value);
        bindPanelParameter (*dragged->model, parameter, dspType);
        return dragged;
    }

    /** A drag of kind 7 carrying widgets, or of kind 13 carrying a preset. */
    struct Drag
    {
        // The data is given the address of list, a member, so the Drag itself has to live as long
        // as its description is used. A temporary Drag inside a call to takes lasts until that
        // call has returned, which is long enough.
        explicit Drag (const juce::OwnedArray<DraggedControl>& controls)
        {
            for (auto* control : controls)
                list.add (control->widget.get());

            auto* data = new XDragAndDropData (7);
            data->XsetObject (&list);
            description = juce::var (data);
        }

        explicit Drag (XProjectPreset& preset)
        {
            auto* data = new XDragAndDropData (HardwareControlBinding::cpuActionDragKind);
            data->XsetObject (&preset);
            description = juce::var (data);
        }

        juce::Array<XGUIComponent*> list;
        juce::var description;
    };

    template <typename Model, typename Widget>
    struct Target
    {
        // A boundParameter of 0 leaves the model unbound. The binding is made before the widget is
        // placed on the bench.
        explicit Target (PanelWidgetBench& bench, int boundParameter = 0, int dspType = 0)
        {
            model.XobjectInitialize();
            model.setSize (80, 40);

            if (boundParameter != 0)
                bindPanelParameter (model, boundParameter, dspType);

            bench.place (widget, 0);
        }

        Model model;
        Widget widget { &model };
    };

    using CANButton = Target<XControlCANButtonComponent, XGUIControlCANButtonComponent>;
    using CANDial = Target<XControlCANDialComponent, XGUIControlCANDialComponent>;
    using MiniButton = Target<XControlMiniButtonComponent, XGUIControlMiniButtonComponent>;
    using MiniDial = Target<XControlMiniDialComponent, XGUIControlMiniDialComponent>;
    using WallItem = Target<XControlPelmaControlComponent, XGUIControlPelmaComponent>;

    /** Whether a target of a kind takes the drag. */
    bool takes (PanelWidgetBench& bench, const juce::String& target, const juce::var& drag, int boundParameter = 0, int dspType = 0)
    {
        // Each call builds a new target that lives until its answer is known, so no binding
        // carries over between questions. A name that matches none of the four, a misspelt one
        // included, is treated as the wall item.
        if (target == "CAN button")  return CANButton (bench, boundParameter, dspType).widget.XisInterestedInControlDrop (drag);
        if (target == "CAN dial")    return CANDial (bench, boundParameter, dspType).widget.XisInterestedInControlDrop (drag);
        if (target == "mini button") return MiniButton (bench, boundParameter, dspType).widget.XisInterestedInControlDrop (drag);
        if (target == "mini dial")   return MiniDial (bench, boundParameter, dspType).widget.XisInterestedInControlDrop (drag);
        return WallItem (bench, boundParameter, dspType).widget.XisInterestedInControlDrop (drag);
    }
}

TEST (HardwarePanelWidgets, DropsAreTakenByTheRulesOfEachTarget)
{
    struct Case
    {
        const char* name;
        const char* target;
        bool dial;
        int parameter, dspType;
        bool taken;
    };

    // Two things decide: the kind in the parameter's definition, and its dspType, which has to be
    // 1 for the CAN targets and 0 for the mini ones. The last row gives the wall item a parameter
    // of no kind with dspType 1, either of which makes a mini target refuse in the rows above.
    const Case cases[] = {
        { "CAN button refuses a dial of definition kind 1",     "CAN button",  true,  dialKindParameter,   1, false },
        { "CAN button takes kind 2",                            "CAN button",  false, buttonKindParameter, 1, true },
        { "CAN button takes kind 3",                            "CAN button",  false, eitherKindParameter, 1, true },
        { "CAN button refuses a compact parameter",             "CAN button",  false, buttonKindParameter, 0, false },
        { "CAN dial takes kind 1",                              "CAN dial",    true,  dialKindParameter,   1, true },
        { "CAN dial refuses kind 2",                            "CAN dial",    false, buttonKindParameter, 1, false },
        { "mini dial takes a compact kind 1",                   "mini dial",   true,  dialKindParameter,   0, true },
        { "mini dial refuses a rack parameter",                 "mini dial",   true,  dialKindParameter,   1, false },
        { "mini button takes a compact kind 2",                 "mini button", false, buttonKindParameter, 0, true },
        { "mini button refuses a parameter of no kind",         "mini button", false, plainParameter,      0, false },
        { "wall item takes any parameter",                      "wall item",   true,  plainParameter,      1, true },
    };

    for (const auto& c : cases)
    {
        PanelWidgetBench bench;
        juce::OwnedArray<DraggedControl> controls;
        controls.add (c.dial ? draggedDial (c.parameter, c.dspType) : draggedButton (c.parameter, c.dspType, 1));

        EXPECT_EQ (takes (bench, c.target, Drag (controls).description), c.taken) << c.name;
    }
}

TEST (HardwarePanelWidgets, WidgetsOnDifferentParametersAreRefusedByEveryTarget)
{
    for (const juce::String target : { "CAN button", "CAN dial", "mini button", "mini dial", "wall item" })
    {
        // The dspType suits the target and eitherKindParameter is accepted by button and dial
        // targets alike, so a refusal below cannot come from either of them.
        const int dspType = target.startsWith ("CAN") ? 1 : 0;

        PanelWidgetBench bench;
        juce::OwnedArray<DraggedControl> same, different;
        same.add (draggedDial (eitherKindParameter, dspType, 0));
        same.add (draggedDial (eitherKindParameter, dspType, 0));
        // These two differ in the channel alone, 0 against 1, which is enough to make them
        // different parameters.
        different.add (draggedDial (eitherKindParameter, dspType, 0));
        different.add (draggedDial (eitherKindParameter, dspType, 1));

        EXPECT_TRUE (takes (bench, target, Drag (same).description)) << target << ": one parameter";
        EXPECT_FALSE (takes (bench, target, Drag (different).description)) << target;
        EXPECT_FALSE (takes (bench, target, Drag (same).description, plainParameter, dspType))
            << target << ": bound to another parameter";
    }
}

TEST (HardwarePanelWidgets, OnlyAnUnboundMiniButtonOrWallItemTakesACPUAction)
{
    PanelWidgetBench bench;
    XProjectPreset preset;
    // One Drag serves all the questions, so differing answers come from the targets. The mini
    // button and wall item that accept the action while unbound turn it down once a parameter is
    // bound.
    const Drag action (preset);

    EXPECT_TRUE (takes (bench, "mini button", action.description));
    EXPECT_FALSE (takes (bench, "mini button", action.description, buttonKindParameter)) << "already bound";
    EXPECT_TRUE (takes (bench, "wall item", action.description));
    EXPECT_FALSE (takes (bench, "wall item", action.description, buttonKindParameter)) << "already bound";
    EXPECT_FALSE (takes (bench, "mini dial", action.description));
    EXPECT_FALSE (takes (bench, "CAN button", action.description));
}

TEST (HardwarePanelWidgets, ACPUActionBindsTheCPUParameterAndMakesAnActionOfThePreset)
{
    PanelWidgetBench bench;
    XProjectPreset preset;
    // The preset's ID has to arrive as the value field of the target, while the parameter bound to
    // it is a fixed address on the CPU.
    preset.setPresetID (7);
    const Drag action (preset);

    MiniButton button (bench);
    ASSERT_TRUE (button.widget.XcontrolItemDropped (action.description));

    ASSERT_EQ (button.model.getParameterIDs().size(), 1);
    auto* id = dynamic_cast<XDSPTavrinParameterID*> (button.model.XgetFirstParameterID());
    ASSERT_NE (id, nullptr);
    EXPECT_EQ (id->XgetDeviceID(), 0u);
    EXPECT_EQ (id->XgetComponentID(), 1);
    EXPECT_EQ (id->XgetModuleName(), "CPU____0");
    EXPECT_EQ (id->XgetModType(), 7);
    EXPECT_EQ (id->XgetChannelID(), 255);
    EXPECT_EQ (id->XgetAuxID(), 0);
    EXPECT_EQ (id->XgetParamID(), 0);
    EXPECT_TRUE (button.model.isAction());
    EXPECT_TRUE (button.model.isForceSend());
    EXPECT_EQ (button.model.XgetValueField(), 7);

    // The same description is dropped a second time, so the first drop must not use it up. Here
    // the action shows in the item kind.
    WallItem item (bench);
    ASSERT_TRUE (item.widget.XcontrolItemDropped (action.description));
    EXPECT_EQ (item.model.getParameterIDs().size(), 1);
    EXPECT_EQ (item.model.getItemKind(), XControlPelmaControlComponent::actionItem);
    EXPECT_EQ (item.model.XgetValueField(), 7);
}

TEST (HardwarePanelWidgets, TheFirstDroppedWidgetDecidesTheKindOfAnUnboundItem)
{
    // look goes to the button row or the dial row, depending on dial. value is the value field
    // expected after the drop, not the one dragged.
    struct Case
    {
        const char* name;
        bool dial;
        int look;
        int wallKind;
        bool miniAction;
        int value;
    };

    const Case cases[] = {
        { "toggle button",     false, 4,  XControlPelmaControlComponent::toggleItem, false, -1 },
        { "momentary button",  false, 12, XControlPelmaControlComponent::toggleItem, false, -1 },
        { "push button",       false, 1,  XControlPelmaControlComponent::actionItem, true,  1 },
        { "list dial",         true,  7,  XControlPelmaControlComponent::listItem,   false, -1 },
        { "knob",              true,  2,  XControlPelmaControlComponent::sliderItem, false, -1 },
    };

    for (const auto& c : cases)
    {
        PanelWidgetBench bench;
        juce::OwnedArray<DraggedControl> controls;
        // The buttons are dragged with a value of 1. The push button, look 1, passes it on and
        // makes an action; looks 4 and 12 carry the same 1 but leave the target at -1.
        controls.add (c.dial ? draggedDial (eitherKindParameter, 0, 0, c.look)
                             : draggedButton (eitherKindParameter, 0, c.look, 1));
        const Drag drag (controls);

        WallItem item (bench);
        // The old label is planted so that the empty one checked below shows that the drop cleared
        // it.
        item.model.XsetControlLabel ("old");
        ASSERT_TRUE (item.widget.XcontrolItemDropped (drag.description)) << c.name;
        EXPECT_EQ (item.model.getItemKind(), c.wallKind) << c.name;
        EXPECT_EQ (item.model.XgetValueField(), c.value) << c.name;
        EXPECT_TRUE (item.model.getLabel().isEmpty()) << c.name;
        EXPECT_EQ (item.model.getParameterIDs().size(), 1) << c.name << ": the base merges the parameter";

        if (! c.dial)
        {
            MiniButton button (bench);
            ASSERT_TRUE (button.widget.XcontrolItemDropped (drag.description)) << c.name;
            EXPECT_EQ (button.model.isAction(), c.miniAction) << c.name;
            EXPECT_EQ (button.model.XgetValueField(), c.value) << c.name;
        }
    }
}

//==============================================================================
TEST (HardwarePanelWidgets, BoundControlsAreGreenAndUnboundPinkOverTheirColour)
{
    PanelWidgetBench bench;
    CANDial unbound (bench);
    CANDial bound (bench, dialKindParameter, 1);
    MiniDial mini (bench);

    // The colour is set on the models, so XobtainDataFromModel has to run before pixels are taken,
    // to bring it into the widgets.
    for (auto* model : std::initializer_list<XControlBaseComponent*> { &unbound.model, &bound.model, &mini.model })
        model->XsetPropertyValue (7, "white");

    for (auto* widget : std::initializer_list<XGUIControlComponent*> { &unbound.widget, &bound.widget, &mini.widget })
        widget->XobtainDataFromModel();

    // Over white, the half-transparent green gives about (127, 191, 127) and the pink at 0.3 about
    // (255, 236, 239). The pink is therefore close to plain white, some 19 levels off at most.
    const auto green = juce::Colour (0xFF008000).withAlpha (0.5f);
    const auto pink = juce::Colour (0xFFFFC0CB).withAlpha (0.3f);

    EXPECT_TRUE (closeColours (pixelOf (bound.widget, 40, 5), under (juce::Colours::white, green)))
        << pixelOf (bound.widget, 40, 5).toString();
    EXPECT_TRUE (closeColours (pixelOf (unbound.widget, 40, 5), under (juce::Colours::white, pink)))
        << pixelOf (unbound.widget, 40, 5).toString();
    EXPECT_TRUE (closeColours (pixelOf (mini.widget, 40, 5), under (juce::Colours::white, pink))) << "an unbound mini dial too";
}

TEST (HardwarePanelWidgets, ClearControlIsOfferedInDesignWhileBoundAndUnbinds)
{
    PanelWidgetBench bench;
    const auto clearText = XUtility::XgetGUIText (283);

    MiniDial unbound (bench);
    juce::PopupMenu unboundMenu;
    unbound.widget.XbuildPopupMenu (unboundMenu);
    ASSERT_GE (describeMenu (unboundMenu).size(), 2);
    // describeMenu gives the item number, the text and "(off)" for a disabled item. Without a
    // binding the entry stays in the menu but cannot be chosen.
    EXPECT_EQ (describeMenu (unboundMenu)[0], "90 " + clearText + " (off)");

    CANButton bound (bench, buttonKindParameter, 1);
    juce::PopupMenu boundMenu;
    bound.widget.XbuildPopupMenu (boundMenu);
    const auto lines = describeMenu (boundMenu);
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "90 " + clearText) << "a menu drops its leading separator";
    EXPECT_EQ (lines[1], "---");
    EXPECT_EQ (lines[2], "41 " + XUtility::XgetGUIText (87)) << "then the base items";

    // The command is run by its number, without showing a menu. It leaves the control unbound, yet
    // in design mode an unbound control still lists the entry as off, as the mini dial above does.
    // Its absence below therefore comes from the operating mode.
    bound.widget.XperformPopupAction (HardwareControlBinding::clearControlItem);
    EXPECT_FALSE (bound.model.XhasParameterID());

    bound.widget.XsetOperatingMode (1, 1);
    juce::PopupMenu operatingMenu;
    bound.widget.XbuildPopupMenu (operatingMenu);
    EXPECT_FALSE (describeMenu (operatingMenu).joinIntoString (" ").contains (clearText)) << "design mode only";
}

TEST (HardwarePanelWidgets, AClearedWallItemIsUnconfiguredAndNamedByItsIndex)
{
    PanelWidgetBench bench;
    WallItem item (bench, buttonKindParameter, 0);
    // Row 175 takes the kind plus one: actionItem + 1 written here has to read back as actionItem.
    item.model.XsetPropertyValue (175, XControlPelmaControlComponent::actionItem + 1);
    item.model.XsetControlLabel ("Mute");
    ASSERT_EQ (item.model.getItemKind(), XControlPelmaControlComponent::actionItem);
    EXPECT_TRUE (closeColours (pixelOf (item.widget, 40, 4), XGUIControlPelmaComponent::configuredColour));

    // Clearing does more than unbind: the label, the item kind and the force-send flag are reset
    // too, and the fill changes to the unconfigured colour.
    item.widget.XperformPopupAction (HardwareControlBinding::clearControlItem);

    EXPECT_FALSE (item.model.XhasParameterID());
    EXPECT_EQ (item.model.getLabel(), "Item 1");
    EXPECT_EQ (item.model.getItemKind(), XControlPelmaControlComponent::noItem);
    EXPECT_FALSE (item.model.isForceSend());
    EXPECT_EQ (item.model.getMaximumOverride(), 1) << "the definition's range (Switch, 0..1)";
    EXPECT_EQ (item.model.getMinimumOverride(), 0);
    EXPECT_TRUE (closeColours (pixelOf (item.widget, 40, 4), XGUIControlPelmaComponent::unconfiguredColour));
}

TEST (HardwarePanelWidgets, ACANControlTakesOnlyParametersOfItsOwnDevice)
{
    PanelWidgetBench bench;
    juce::OwnedArray<DraggedControl> own, foreign;
    // Both dials start on the same parameter with dspType 1. The device component ID of the second
    // is then moved to 5, so the device is the one difference between the two drags.
    own.add (draggedDial (dialKindParameter, 1));
    foreign.add (draggedDial (dialKindParameter, 1));
    foreign.getFirst()->model->XsetDSPParameterDeviceComponentID (5);

    CANDial target (bench);
    // The comparison rests on this 0: the ID 5 is foreign only because the target's own ID differs
    // from it.
    ASSERT_EQ (target.model.XgetDeviceComponentID(), 0);
    EXPECT_TRUE (target.widget.XisInterestedInControlDrop (Drag (own).description));
    EXPECT_FALSE (target.widget.XisInterestedInControlDrop (Drag (foreign).description));
}
