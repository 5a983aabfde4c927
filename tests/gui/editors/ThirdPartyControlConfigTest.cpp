/*
 * Drives the dialog that publishes a module parameter under a name of its own. A test binds a
 * control to a parameter of a real module, hands it to the dialog, types into the name editor and
 * then applies the name by button, key or direct call. The request travels from the screen to the
 * fake project, which notes it and either refuses it or passes it on to the module. The tests then
 * compare the control's label, the note of calls, the message boxes and the dialog results.
 * Module, registry and count are shared by all these steps, and a control has to be detached from
 * the dialog before it goes away.
 */
#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XComponentTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScopedDefinitionLibraries.h"
#include "containers/XNamedContainer.h"
#include "gui/editors/XConsole3rdPartyControlConfigDialog.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XModelClasses.h"
#include "model/XUniqueName.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XPanelClasses.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XSchematicClasses.h"

#include <gtest/gtest.h>

namespace
{
    // Module EQ_____0: 1 "Gain" -20.0..10.0 dB, a number that toggles; 2 "Meter"
    // read only (module type 1); MT 3 for the gain.
    const juce::String moduleLibrary =
        "<DEFINITION ID=\"71\" NAME=\"EQ_____0\" DESC=\"Eq\">"
        "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"-15\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"1\""
        " PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"3\" THIRD_TYPE=\"3\" THIRD_TOGGLE=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Meter\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" MODTYPE=\"1\" THIRD_TYPE=\"1\""
        " THIRD_INC=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "</DEFINITION>";

    // These have to match the DSP_PARAMETER IDs in the definition above, as they go into both the
    // parameter identity and the module key.
    constexpr int gain = 1, meter = 2;

    // A concrete control that adds nothing, so what the dialog reads from it comes from the base
    // class.
    class PlainControl final : public XControlBaseComponent
    {
    };

    /** The project's side of the module's names: it keeps them in the module
        as the device does, notes each request, and can refuse adds or report
        another count. */
    class ModuleNameProject final : public XNamedContainer
    {
    public:
        bool XaddModulePreset (int key, juce::uint16, juce::uint16, const juce::String& presetName) override
        {
            // The call is noted before the refusal is decided, so refused adds show up in the list
            // too.
            calls.add ("add " + presetName);
            // A refused name never reaches the module, so registry and count stay as they were.
            return presetName != refusedName && module->XaddModule3rdPartyControl (key, presetName, registry, count);
        }

        bool XremoveModulePreset (int key, juce::uint16, juce::uint16) override
        {
            calls.add ("remove");
            return ! refuseRemove && module->XremoveModule3rdPartyControl (key, registry, count);
        }

        // A reported count of 0 or more hides the real one, which lets a test reach the limit
        // without publishing hundreds of names. The default of -1 lets the real count through.
        int XgetModulePresetCount (juce::uint16) override     { return reportedCount >= 0 ? reportedCount : count; }

        bool XisModulePresetNameAvailable (juce::uint16, const juce::String& presetName) override
        {
            calls.add ("free " + presetName);
            return ! registry.XisNameUsed (presetName);
        }

        // Not owned. The fixture sets it once the module exists, and adds and removes go through
        // it without a null check.
        XDSPModuleComponent* module = nullptr;
        XUniqueName registry;
        int count = 0;
        int reportedCount = -1;
        juce::String refusedName;
        bool refuseRemove = false;
        juce::StringArray calls;
    };

    class RecordingScreenListener final : public XDialogScreenListener
    {
    public:
        void XdialogScreenAction (int action) override  { actions.add (action); }
        juce::Array<int> actions;
    };

    class ThirdPartyControlConfig : public ::testing::Test
    {
    protected:
        ThirdPartyControlConfig()
        {
            // The static local runs the registration once per process, however many tests build
            // this fixture. It has to come before the first object is created by type ID.
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterSchematicClasses();
                XregisterPanelClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            // 71 is the DEFINITION ID in the library text, so the definition libraries have to be
            // in place before this line. As a member declared ahead of the module, they are.
            module = createObjectAs<XDSPModuleComponent> (71, &project);
            module->xreGenerateCurrentValueList (true, false, 0);
            module->XsetComponentID (9);
            project.module = module.get();

            // The listener is declared before the dialog and so outlives it.
            dialog.XaddResultListener (&results);
        }

        ~ThirdPartyControlConfig() override
        {
            // Detaches the control while dialog, control and module are all still alive; the
            // members are destroyed only after this body.
            dialog.XsetControlComponent (nullptr);
            control.XdisconnectDevice();
        }

        /** Binds the control to the module's parameter, rack-addressed unless compact. */
        void bind (int parameter, bool compact = false, int moduleType = 3)
        {
            bind (control, parameter, compact, moduleType);
        }

        // Makes an identity for the parameter, hands it to the control and connects the control to
        // the module without a device. The module type has to agree with the parameter's MODTYPE,
        // 3 for the gain and 1 for the meter. A failed ASSERT leaves only this helper, and the
        // calling test runs on.
        void bind (XControlBaseComponent& target, int parameter, bool compact = false, int moduleType = 3)
        {
            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("EQ_____0");
            id->XsetParamID ((juce::uint8) parameter);
            id->XsetModType ((juce::uint8) moduleType);
            id->XsetDSPType (compact ? 0 : 1);
            // The cache call takes a reference to a pointer of the base type, and a unique_ptr to
            // the derived type cannot bind to that, so ownership moves over first.
            std::unique_ptr<XDSPParameterID> held (id.release());
            target.XobjectInitialize();
            ASSERT_TRUE (target.XupdateDSPParameterCache (held));
            target.XenterOfflineMode (module.get());
        }

        // The module type sits in the top byte and the parameter below it: type 3 and parameter 1
        // give 0x03000001.
        int keyOf (int parameter, int moduleType = 3) const  { return (moduleType << 24) | parameter; }

        // Goes to the module directly and past the project's methods, so a name published as a
        // starting point leaves no entry in the project's calls.
        void publish (const juce::String& name)
        {
            ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (gain), name, project.registry, project.count));
        }

        XConsole3rdPartyControlConfigScreen& screen()   { return dialog.getScreen(); }
        juce::TextEditor& nameEditor()                  { return screen().getNameEditor(); }

        juce::String fact (XConsole3rdPartyControlConfigScreen::Fact which)
        {
            return screen().getFactEditor (which).getText();
        }

        // Reduces the boxes to their texts in the order shown, so one comparison checks both
        // wording and number.
        juce::StringArray shownMessages() const
        {
            juce::StringArray messages;

            for (const auto& box : boxes.shown)
                messages.add (box.message);

            return messages;
        }

        // The editor posts its change message instead of calling its listeners at once, so the
        // message loop has to run before the screen can react. Setting the text it already holds
        // sends nothing.
        void type (const juce::String& text)
        {
            nameEditor().setText (text, true);
            pumpFor (20);
        }

        // Declared first, so that the message manager exists before any component is built and
        // goes after the last one is destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", moduleLibrary };
        ModuleNameProject project;
        std::unique_ptr<XDSPModuleComponent> module;
        PlainControl control;
        RecordingDialogResults results;
        // Declared last and so destroyed first, while the control, the project and the result
        // listener it refers to still exist.
        XConsole3rdPartyControlConfigDialog dialog;
    };

    using Fact = XConsole3rdPartyControlConfigScreen;
}

TEST_F (ThirdPartyControlConfig, TheScreenShowsTheNameAndTheParametersFacts)
{
    bind (gain);
    publish ("MainGain");
    // The limits cross the definition's -200 to 100 on purpose: 50 is tighter than 100, but -300
    // is wider than -200. The screen has to show the narrower limit at each end, 50 and -200.
    control.XsetMaximumValue (50);
    control.XsetMinimumValue (-300);
    dialog.XsetControlComponent (&control);

    EXPECT_EQ (nameEditor().getText(), "MainGain");
    EXPECT_EQ (screen().XgetAppliedName(), "MainGain");
    EXPECT_EQ (fact (Fact::dataTypeFact), "GUI row 490");
    EXPECT_EQ (fact (Fact::capabilityFact), "GUI row 503");
    EXPECT_EQ (fact (Fact::rawMaxFact), "50") << "the control's maximum is the smaller";
    EXPECT_EQ (fact (Fact::rawMinFact), "-200") << "the definition's minimum is the larger";
    // The expected text comes from the control's own formatting, so the check covers which raw
    // value is used and not how it is written.
    EXPECT_EQ (fact (Fact::controlMaxFact), control.XgetValueText (50));
    EXPECT_EQ (fact (Fact::controlMinFact), control.XgetValueText (-200));
    EXPECT_EQ (fact (Fact::toggleFact), "GUI row 81");
    EXPECT_EQ (fact (Fact::incrementFact), "GUI row 82");
    EXPECT_EQ (screen().getBounds(), juce::Rectangle<int> (0, 0, 580, 325));

    for (int i = 0; i < Fact::numFacts; ++i)
        EXPECT_FALSE (screen().getFactEditor ((Fact::Fact) i).isEnabled()) << i;

    // The second parameter has the opposite flags, THIRD_INC set and no THIRD_TOGGLE, so rows 81
    // and 82 trade places. It also shows that nothing of the first control stays on the screen.
    PlainControl meterControl;
    bind (meterControl, meter, false, 1);
    dialog.XsetControlComponent (&meterControl);
    EXPECT_EQ (nameEditor().getText(), "") << "nothing published for the meter";
    EXPECT_EQ (fact (Fact::dataTypeFact), "GUI row 492");
    EXPECT_EQ (fact (Fact::capabilityFact), "GUI row 504");
    EXPECT_EQ (fact (Fact::rawMaxFact), "100");
    EXPECT_EQ (fact (Fact::rawMinFact), "0");
    EXPECT_EQ (fact (Fact::toggleFact), "GUI row 82");
    EXPECT_EQ (fact (Fact::incrementFact), "GUI row 81");

    // This control is local to the test, so the dialog has to let go of it before the scope ends.
    dialog.XsetControlComponent (nullptr);
    meterControl.XdisconnectDevice();
    EXPECT_EQ (nameEditor().getText(), "");
    EXPECT_EQ (fact (Fact::rawMaxFact), "");
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (ThirdPartyControlConfig, LabelsAndEditorsSitInTheirRowsAndTheDialogKeepsTheScreenWidth)
{
    EXPECT_EQ (screen().getNameLabel().getText(), "GUI row 493");
    EXPECT_EQ (screen().getNameLabel().getBounds(), juce::Rectangle<int> (70, 30, 100, 20));
    EXPECT_EQ (nameEditor().getBounds(), juce::Rectangle<int> (175, 30, 320, 20));

    // One entry for each fact, in the order of the Fact values. The loop indexes this array up to
    // numFacts, so a new fact needs a row here as well.
    const int labelRows[] { 494, 159, 474, 475, 495, 496, 497, 498 };

    for (int i = 0; i < Fact::numFacts; ++i)
    {
        EXPECT_EQ (screen().getFactLabel ((Fact::Fact) i).getText(), "GUI row " + juce::String (labelRows[i]));
        // The rows are 25 apart from y 95 on, so the fact at index 3 sits at 95 + 75 = 170.
        EXPECT_EQ (screen().getFactLabel ((Fact::Fact) i).getBounds(), juce::Rectangle<int> (70, 95 + 25 * i, 100, 20));
        EXPECT_EQ (screen().getFactEditor ((Fact::Fact) i).getBounds(), juce::Rectangle<int> (175, 95 + 25 * i, 320, 20));
    }

    struct Case { int dialogWidth, screenWidth; };

    // The screen is 24 narrower than the dialog but never below 580. 604 is the last width held at
    // the minimum, and 605 gives 581.
    for (const auto& c : { Case { 600, 580 }, Case { 603, 580 }, Case { 604, 580 }, Case { 605, 581 } })
    {
        dialog.setSize (c.dialogWidth, 380);
        EXPECT_EQ (screen().getWidth(), c.screenWidth) << c.dialogWidth;
        // The halving is integer division: a width of 605 gives 601 / 2 = 300 and an OK button at
        // x 190.
        EXPECT_EQ (dialog.getOkButton().getBounds(), juce::Rectangle<int> ((c.dialogWidth - 4) / 2 - 110, 341, 70, 30));
        EXPECT_EQ (dialog.getCancelButton().getBounds(), juce::Rectangle<int> ((c.dialogWidth - 4) / 2 + 40, 341, 70, 30));
    }
}

TEST_F (ThirdPartyControlConfig, ATypedForbiddenCharacterOrLongNameBringsTheAppliedNameBackAtOnce)
{
    bind (gain);
    publish ("MainGain");
    dialog.XsetControlComponent (&control);

    struct Case { const char* typed; const char* message; };

    // The offending character is appended to the message, hence the = and the blank at the end of
    // the first two. The third name has 33 characters and is refused; the fourth has 32 and stays.
    for (const auto& c : { Case { "Main=Gain", "message row 154=" },
                           Case { "Main Gain", "message row 154 " },
                           Case { "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "message row 280" },
                           Case { "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "" } })
    {
        boxes.shown.clear();
        type (c.typed);
        EXPECT_EQ (shownMessages().joinIntoString (","), c.message) << c.typed;
        EXPECT_EQ (nameEditor().getText(), juce::String (c.message).isEmpty() ? c.typed : "MainGain") << c.typed;
    }

    // The accepted 32 characters were only typed and not applied, so there is something for Escape
    // to undo.
    nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpFor (20);
    EXPECT_EQ (nameEditor().getText(), "MainGain") << "Escape shows the applied name";
    // Checking while typing is left to the screen: the project is not asked until a name is
    // confirmed.
    EXPECT_TRUE (project.calls.isEmpty());
}

TEST_F (ThirdPartyControlConfig, ReturnWithANewNameAsksTheModuleAndTellsTheListenersWhenItIsFree)
{
    bind (gain);
    // Only the registry knows this name. No parameter carries it, which is enough to make it
    // unavailable.
    project.registry.XaddName ("Taken");
    dialog.XsetControlComponent (&control);
    RecordingScreenListener listener;
    screen().XaddListener (&listener);
    // A null listener has to be harmless both here and during the notification that follows.
    screen().XaddListener (nullptr);

    type ("Fresh");
    nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (20);
    // Array<int> (0) holds one element, the action 0; it is not an empty array.
    EXPECT_EQ (listener.actions, juce::Array<int> (0));

    type ("Taken");
    nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (20);
    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 155"));
    // Nothing is published for this control, so going back to the applied name empties the editor.
    EXPECT_EQ (nameEditor().getText(), "");
    EXPECT_EQ (listener.actions.size(), 1);
    EXPECT_EQ (project.calls, juce::StringArray ({ "free Fresh", "free Taken" }));

    // The listener lives on this test's stack, and the screen outlives it.
    screen().XremoveListener (&listener);
    screen().XremoveListener (nullptr);
}

TEST_F (ThirdPartyControlConfig, OkCreatesChangesAndRemovesTheNameAndClosesOnlyAfterAChange)
{
    bind (gain);
    dialog.XsetControlComponent (&control);

    // A button's triggerClick is delivered through the message loop, so each click is followed by
    // pumping before anything is checked.
    dialog.getOkButton().triggerClick();
    pumpFor (20);
    EXPECT_TRUE (results.results.empty()) << "both names empty";

    type ("Loud");
    dialog.getOkButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return results.results.size() == 1; }));
    EXPECT_EQ (results.results.back().second, 1);
    EXPECT_EQ (control.XgetModuleParameterLabel(), "Loud");

    dialog.getOkButton().triggerClick();
    pumpFor (20);
    EXPECT_EQ (results.results.size(), 1u) << "the name unchanged";

    // Changing a name is a remove followed by an add, which accounts for the second and third
    // entries in the list of calls below.
    type ("Louder");
    dialog.getOkButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return results.results.size() == 2; }));
    EXPECT_EQ (control.XgetModuleParameterLabel(), "Louder");

    type ("");
    dialog.getOkButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return results.results.size() == 3; }));
    EXPECT_FALSE (control.XhasModuleParameterLabel());

    dialog.XsetControlComponent (&control);
    EXPECT_EQ (nameEditor().getText(), "") << "the next open shows no name";
    // No "free" entry appears: OK goes straight to the project's add and remove, while Return asks
    // whether the name is available.
    EXPECT_EQ (project.calls, juce::StringArray ({ "add Loud", "remove", "add Louder", "remove" }));
    EXPECT_TRUE (boxes.shown.empty());

    type ("Unused");
    dialog.getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return results.results.size() == 4; }));
    EXPECT_EQ (results.results.back().second, 0);
    EXPECT_EQ (project.calls.size(), 4) << "Cancel applies nothing";
}

TEST_F (ThirdPartyControlConfig, ANewNameIsRefusedAtTheModulesLimit)
{
    // The limit depends on how the parameter is addressed, 100 names for compact and 1000
    // otherwise. The message ends in that limit, so row 156 with 100 reads 156100. A count of 999
    // still leaves room for one more.
    struct Case { bool compact; int count; const char* message; };

    for (const auto& c : { Case { true, 100, "message row 156100" }, Case { false, 999, "" },
                           Case { false, 1000, "message row 1561000" } })
    {
        // Each case needs a control without a name, because the limit is tested for new names.
        PlainControl fresh;
        bind (fresh, gain, c.compact);
        dialog.XsetControlComponent (&fresh);
        project.reportedCount = c.count;
        boxes.shown.clear();

        type ("Extra");
        EXPECT_EQ (screen().XapplyName(), juce::String (c.message).isEmpty()) << c.count;
        EXPECT_EQ (shownMessages().joinIntoString (","), c.message) << c.count;
        EXPECT_EQ (nameEditor().getText(), juce::String (c.message).isEmpty() ? "Extra" : "") << c.count;

        // The accepted case leaves its name on the module. It is removed here, or the next control
        // on the same parameter would start with a label.
        if (fresh.XhasModuleParameterLabel())
        {
            EXPECT_TRUE (module->XremoveModule3rdPartyControl (keyOf (gain), project.registry, project.count));
        }

        dialog.XsetControlComponent (nullptr);
        fresh.XdisconnectDevice();
    }
}

TEST_F (ThirdPartyControlConfig, RefusalsAreToldAndTheAppliedNameComesBack)
{
    bind (gain);
    publish ("MainGain");
    dialog.XsetControlComponent (&control);

    // The rename first removes "MainGain" and then fails to add "Taken". Only the new name is
    // refused, so the old one can be added again.
    project.refusedName = "Taken";
    type ("Taken");
    EXPECT_FALSE (screen().XapplyName());
    EXPECT_EQ (control.XgetModuleParameterLabel(), "MainGain") << "the old name was put back";

    // From here on removal itself fails. An empty name asks for nothing but a removal, so it ends
    // in row 153 and not in the row for a refused add.
    project.refuseRemove = true;
    type ("");
    EXPECT_FALSE (screen().XapplyName());

    EXPECT_EQ (shownMessages(), juce::StringArray ({ "message row 152", "message row 153" }));
    EXPECT_EQ (nameEditor().getText(), "MainGain");
    EXPECT_EQ (screen().XgetAppliedName(), "MainGain");

    dialog.XsetControlComponent (nullptr);
    // Without a control there is nothing to publish to: applying has to return false.
    type ("Orphan");
    EXPECT_FALSE (screen().XapplyName()) << "no control";
}
