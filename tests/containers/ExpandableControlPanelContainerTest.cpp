/*
 * Checks how an expandable panel repeats its elements for the channels of DSP modules and binds
 * the results. ExpandFixture loads a panel from element text, holds the modules and turns a Counts
 * into the expansion call. The panel works on XExpandedControl and XExpandedLabel, which record
 * what the expansion told them, and the tests read these records back through children and
 * channels. Modules have to be added and states preset before expand is called, since the panel
 * binds to the list it gets in that call.
 */
#include "containers/XExpandableControlPanelContainer.h"
#include "model/ExpandablePanelRoles.h"

#include "XContainerTestObjects.h"
#include "XLogCapture.h"

namespace
{
    constexpr int expandablePanel = 130021;
    constexpr int controlType = 112000;     // XControlDialComponent
    constexpr int labelType = 112100;       // XDrawingLabelComponent

    // Compared with whole log messages, so a change of the panel's wording has to be repeated
    // here.
    constexpr const char* tooManyParameters = "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: "
                                              "Cannot expand object with more than 1 DSP parameters";

    /** A DSP module the panel is expanded for: its DSP type and its device. */
    class XModuleStandIn : public XTestNamed
    {
    public:
        juce::uint16 XgetDeviceComponentID() override  { return deviceID; }

        int dspType = 0;
        juce::uint16 deviceID = 0;
    };

    /** What a control double holds and what the expansion did to it. */
    struct ControlState
    {
        // Given by test attributes.
        int parameterCount = 1;                 // T_PARAMS
        juce::String ownerName;                 // T_OWNER
        // Kept apart from the value, so that having no maximum differs from having a maximum of 0.
        bool hasDefinitionMaximum = false;      // T_DEF_MAX
        int definitionMaximum = 0;
        int channel = 0;                        // T_CHANNEL
        int ownDSPType = -1;                    // T_OWN_DSP
        bool aux = false;                       // T_AUX

        // Set by the expansion.
        int parameterDSPType = -1;
        int controlMaximum = -1;
        bool onlineDisabled = false;
        juce::uint16 moduleComponentID = 0;
        juce::uint16 deviceComponentID = 0;
        int auxIndex = -1;
        int bandCount = -1;
        XComponent* reboundTo = nullptr;
        // Counted rather than flagged, so that a control bound twice in one expansion would show.
        int keyRebuilds = 0;
        int rebinds = 0;
    };

    /** A panel control as the expansion sees it; its state is copied by a clone. */
    class XExpandedControl : public XWholeElement<XDragableComponent>,
                             public ExpandableControlRole
    {
    public:
        bool XloadXMLAttribute (const juce::XmlElement& element) override
        {
            // An absent attribute gives a usual control: one parameter, channel 0 and no aux
            // index. For the own-device type it gives -1, which stands for a control not bound to
            // an own-device parameter.
            state.parameterCount = element.getIntAttribute ("T_PARAMS", 1);
            state.ownerName = element.getStringAttribute ("T_OWNER");
            state.hasDefinitionMaximum = element.hasAttribute ("T_DEF_MAX");
            state.definitionMaximum = element.getIntAttribute ("T_DEF_MAX");
            state.channel = element.getIntAttribute ("T_CHANNEL", 0);
            state.ownDSPType = element.getIntAttribute ("T_OWN_DSP", -1);
            state.aux = element.getStringAttribute ("T_AUX") == "TRUE";
            return XWholeElement<XDragableComponent>::XloadXMLAttribute (element);
        }

        void XobjectClone (XBaseObject& target, bool complete) const override
        {
            // The base copies the element first and the cast then adds the recorded state; a
            // target of another class gets the base part alone.
            XWholeElement<XDragableComponent>::XobjectClone (target, complete);

            // A copy carries the bindings, not the record of calls made on the original.
            if (auto* other = dynamic_cast<XExpandedControl*> (&target))
            {
                other->state = state;
                other->state.keyRebuilds = 0;
                other->state.rebinds = 0;
            }
        }

        int getBoundParameterCount() const override              { return state.parameterCount; }
        juce::String getFirstParameterOwnerName() const override { return state.ownerName; }

        int getModuleDSPType (XComponent* module) const override
        {
            // The cast gives null for no module as well as for a module of another class, and both
            // count as type 0. A control whose owner is not found therefore ends up with type 0.
            auto* standIn = dynamic_cast<XModuleStandIn*> (module);
            return standIn != nullptr ? standIn->dspType : 0;
        }

        void setBoundParameterDSPType (int type) override        { state.parameterDSPType = type; }

        bool getParameterDefinitionMaximum (int& maximum) const override
        {
            // Written even when there is no maximum; the returned flag tells whether the number
            // means anything.
            maximum = state.definitionMaximum;
            return state.hasDefinitionMaximum;
        }

        void setControlMaximum (int maximum) override            { state.controlMaximum = maximum; }
        bool usesAuxIndex() const override                       { return state.aux; }
        void setChannelOnlineDisabled (bool isDisabled) override { state.onlineDisabled = isDisabled; }

        void setBoundParameterOwner (juce::uint16 moduleID, juce::uint16 deviceID) override
        {
            state.moduleComponentID = moduleID;
            state.deviceComponentID = deviceID;
        }

        void setBoundParameterChannel (juce::uint8 newChannel) override  { state.channel = newChannel; }
        void setBoundParameterAux (juce::uint8 newAux) override          { state.auxIndex = newAux; }
        int getOwnDeviceParameterDSPType() const override                { return state.ownDSPType; }
        int getBoundParameterChannel() const override                    { return state.channel; }
        void rebuildParameterKeys() override                             { ++state.keyRebuilds; }
        void setExpandedBandCount (int count) override                   { state.bandCount = count; }

        void rebindToModule (XComponent* module) override
        {
            state.reboundTo = module;
            ++state.rebinds;
        }

        ControlState state;
    };

    /** A label drawing: its text names the channel it was filled for. */
    class XExpandedLabel : public XWholeElement<XDragableComponent>,
                           public ExpandableLabelRole
    {
    public:
        void fillChannelLabel (int bands, int inputIndex, int outputIndex,
                               const juce::StringArray* inputLabels, const juce::StringArray* outputLabels) override
        {
            // Packs all arguments into one string, so that one comparison covers them. Three
            // bands, input 0, output 2, the input label "In" and no output list give "3/0/2/In/-".
            // A dash stands for no list, while an empty list leaves its part empty.
            text = juce::String (bands) + "/" + juce::String (inputIndex) + "/" + juce::String (outputIndex)
                 + "/" + (inputLabels != nullptr ? inputLabels->joinIntoString (",") : "-")
                 + "/" + (outputLabels != nullptr ? outputLabels->joinIntoString (",") : "-");
        }

        juce::String text;
    };

    // Tests fill this by position, so the order of the fields must stay: { 8, 0, 0, 0, 4, 0 } asks
    // for eight inputs where four are real. Fields left out are 0 or null. The label lists are
    // only pointed to and have to outlive the call.
    struct Counts
    {
        int inputs = 0, outputs = 0, bands = 0;
        int offset = 0;
        int maxInputs = 0, maxOutputs = 0;
        const juce::StringArray* inputLabels = nullptr;
        const juce::StringArray* outputLabels = nullptr;
    };

    /** An expandable panel loaded from the children's element text, with
        modules to expand it for. */
    struct ExpandFixture
    {
        // The registrations and definitions stand before the panel and the modules, which are
        // created through them. Members are destroyed in reverse order, so they also outlast both.
        XScopedClassRegistration controls { "XControlDialComponent", makePlainCreator<XExpandedControl>() };
        XScopedClassRegistration labels { "XDrawingLabelComponent", makePlainCreator<XExpandedLabel>() };
        XScopedClassRegistration modulesClass { "XDSPCompilableComponent", makePlainCreator<XModuleStandIn>() };
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml",
                                               "<DEFINITION ID=\"1\" NAME=\"EQ\"/><DEFINITION ID=\"2\" NAME=\"Mixer\"/>" };

        std::unique_ptr<XExpandableControlPanelContainer> panel
            = createObjectAs<XExpandableControlPanelContainer> (expandablePanel);

        std::vector<std::unique_ptr<XModuleStandIn>> ownedModules;
        // The list handed to the panel. It owns nothing, and a test may put a null entry into it
        // that ownedModules does not have.
        juce::Array<XComponent*> modules;

        bool load (const juce::String& children)
        {
            // The tag is spelled EXPANABLE_PANEL, the same name under which the panel saves
            // itself. Text that cannot be parsed gives false without touching the panel.
            auto element = juce::parseXML ("<EXPANABLE_PANEL NAME=\"P\">" + children + "</EXPANABLE_PANEL>");
            return element != nullptr && panel->XloadXML (*element);
        }

        XModuleStandIn* addModule (int typeID, int componentID, int deviceID, int dspType = 0)
        {
            // The type number selects the definition, 1 for "EQ" and 2 for "Mixer". Those names
            // are what a control's T_OWNER is matched with.
            auto module = createObjectAs<XModuleStandIn> (typeID);
            module->XsetComponentID ((juce::uint16) componentID);
            module->deviceID = (juce::uint16) deviceID;
            module->dspType = dspType;
            // The plain pointer is stored before the move empties the unique pointer. The module
            // itself stays where it is, so the entry remains valid.
            modules.add (module.get());
            ownedModules.push_back (std::move (module));
            return ownedModules.back().get();
        }

        bool expand (const Counts& c)
        {
            // The label lists come before the real channel limits here, the other way round from
            // Counts.
            return panel->XexpandMultiChannelControlElements (c.inputs, c.outputs, c.bands, (juce::uint8) c.offset,
                                                              c.inputLabels, c.outputLabels,
                                                              c.maxInputs, c.maxOutputs, modules);
        }

        template <typename Type = XExpandedControl>
        juce::Array<Type*> children() const
        {
            juce::Array<Type*> found;
            int index = 0;

            // XgetNextChild moves index on and gives null after the last child. Children of other
            // types are passed over, so a position in the result counts the wanted type only.
            while (auto* child = panel->XgetNextChild (index))
                if (auto* typed = dynamic_cast<Type*> (child))
                    found.add (typed);

            return found;
        }

        juce::Array<int> channels() const
        {
            juce::Array<int> found;

            for (auto* control : children())
                found.add (control->state.channel);

            return found;
        }
    };

    juce::String element (const juce::String& attributes, int typeID = controlType)
    {
        // Each element made here has the same box, 40 x 30 at 10, 20, from which the positions and
        // panel sizes in the tests are worked out.
        return "<COMPONENT DEF_ID=\"" + juce::String (typeID) + "\" X=\"10\" Y=\"20\" WIDTH=\"40\" HEIGHT=\"30\" "
             + attributes + "></COMPONENT>";
    }
}

TEST (ExpandableControlPanelContainer, RepeatsAPerInputElementDownwardsOnePerChannel)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\" MULTI_Y_OFFSET=\"5\"")));
    f.addModule (1, 7, 3);

    // Four inputs with an offset of 2, which gives channels 2, 3, 4 and 5.
    ASSERT_TRUE (f.expand ({ 4, 0, 0, 2 }));

    const auto controls = f.children();
    ASSERT_EQ (controls.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (controls[i]->getX(), 10) << i;
        // One step down is the height plus the gap, 30 + 5 = 35, so the last control starts at 20
        // + 105 = 125.
        EXPECT_EQ (controls[i]->getY(), 20 + i * 35) << i;
        EXPECT_EQ (controls[i]->state.channel, 2 + i) << i;
        // The loaded element itself takes the first position; the three after it are copies.
        EXPECT_EQ (controls[i]->XisExpandedCopy(), i > 0) << i;
        EXPECT_EQ (controls[i]->state.moduleComponentID, 7) << i;
        EXPECT_EQ (controls[i]->state.deviceComponentID, 3) << i;
        // A clone starts with both counters at 0, so 1 means that each control was bound once in
        // its own right.
        EXPECT_EQ (controls[i]->state.keyRebuilds, 1) << i;
        EXPECT_EQ (controls[i]->state.rebinds, 1) << i;
        EXPECT_EQ (controls[i]->state.reboundTo, f.modules[0]) << i;
        EXPECT_EQ (controls[i]->state.auxIndex, -1) << i << ": aux-mode is off";
    }

    EXPECT_NE (controls[1]->XgetComponentID(), 0) << "the container numbers the copies";
    EXPECT_EQ (f.panel->XgetContainerWidth(), 10 + 40 + 10);
    // The panel ends 10 below its lowest control: 125 + 30 + 10 = 165.
    EXPECT_EQ (f.panel->XgetContainerHeight(), 20 + 3 * 35 + 30 + 10);
}

TEST (ExpandableControlPanelContainer, ChangesNothingAndRecordsNoUndoWhenCountsAndLabelsAreTheSame)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"")));
    f.addModule (1, 7, 3);
    const juce::StringArray labels { "L", "R", "C", "S" };

    ASSERT_TRUE (f.expand ({ 4, 0, 0, 0, 0, 0, &labels }));
    // Holds pointers, so the comparison further down asks for the very same objects and not merely
    // for equal ones.
    const auto before = f.children();
    const int undoEntries = f.panel->getNumUndoEntries();
    ASSERT_GT (undoEntries, 0) << "the copies were added with undo";

    // Another list with the same texts: labels have to be compared by content, not by address.
    const juce::StringArray sameLabels { "L", "R", "C", "S" };
    ASSERT_TRUE (f.expand ({ 4, 0, 0, 0, 0, 0, &sameLabels }));

    EXPECT_EQ (f.children(), before) << "the same copies stay";
    EXPECT_EQ (f.panel->getNumUndoEntries(), undoEntries);
    EXPECT_EQ (before[0]->state.rebinds, 1);

    // One label differs while the counts stay the same, and that alone must cause a new expansion.
    // The children are fetched again because it replaces the earlier copies.
    const juce::StringArray otherLabels { "L", "R", "C", "X" };
    ASSERT_TRUE (f.expand ({ 4, 0, 0, 0, 0, 0, &otherLabels }));
    EXPECT_EQ (f.children().size(), 4);
    EXPECT_GT (f.panel->getNumUndoEntries(), undoEntries) << "other labels expand again";
}

TEST (ExpandableControlPanelContainer, ReplacesTheEarlierCopiesAndShrinksToFit)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"")));

    ASSERT_TRUE (f.expand ({ 8 }));
    EXPECT_EQ (f.children().size(), 8);
    // Without a gap one step is the height of 30, so eight positions reach 20 + 8 * 30 = 260, and
    // with the margin 270.
    EXPECT_EQ (f.panel->XgetContainerHeight(), 20 + 7 * 30 + 30 + 10);

    // The seven earlier copies have to go; any left over would show in the number of children and
    // keep the panel tall.
    ASSERT_TRUE (f.expand ({ 2 }));
    const auto controls = f.children();
    ASSERT_EQ (controls.size(), 2);
    EXPECT_FALSE (controls[0]->XisExpandedCopy());
    EXPECT_EQ (f.channels(), (juce::Array<int> { 0, 1 }));
    EXPECT_EQ (f.panel->XgetContainerHeight(), 20 + 30 + 30 + 10) << "the panel shrinks";
    // The display order has to run on from the template without gaps after the copies were
    // replaced.
    EXPECT_EQ (controls[0]->XgetDisplayOrder(), 0);
    EXPECT_EQ (controls[1]->XgetDisplayOrder(), 1);

    // The template is not a copy, so it survives alone, and the panel shrinks to 10 + 40 + 10 by
    // 20 + 30 + 10.
    ASSERT_TRUE (f.expand ({ 0 }));
    EXPECT_EQ (f.children().size(), 1) << "all counts 0 repeat nothing";
    EXPECT_EQ (f.panel->XgetContainerWidth(), 60);
    EXPECT_EQ (f.panel->XgetContainerHeight(), 60);
}

TEST (ExpandableControlPanelContainer, LaysOutEachDirectionAsItsGridSays)
{
    struct Case
    {
        const char* name;
        const char* flags;
        // Per output counts the inputs when there are no outputs, as in the first case with 2
        // inputs. Per input has no such way out: without inputs, as in the last case, just the
        // template remains.
        Counts counts;
        std::vector<std::pair<int, int>> positions;   // x, y
        std::vector<int> channels;
    };

    // Element at (10, 20), 40 x 30, gaps 2 across and 5 down.
    const Case cases[] {
        { "per output, no outputs: one per input, across", "PER_OUTPUT=\"TRUE\"", { 2, 0, 0 },
          { { 10, 20 }, { 52, 20 } }, { 0, 1 } },
        { "per output, vertical: down", "PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", { 1, 3, 0 },
          { { 10, 20 }, { 10, 55 }, { 10, 90 } }, { 0, 1, 2 } },
        { "per band alone, across", "PER_FREQUENCY=\"TRUE\"", { 0, 0, 3 },
          { { 10, 20 }, { 52, 20 }, { 94, 20 } }, { 0, 1, 2 } },
        { "per input with per output: rows of outputs", "PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"",
          { 2, 2, 0 }, { { 10, 20 }, { 52, 20 }, { 10, 55 }, { 52, 55 } }, { 0, 1, 2, 3 } },
        { "per input with per band, horizontal: columns of inputs", "PER_INPUT=\"TRUE\" PER_FREQUENCY=\"TRUE\"",
          { 2, 0, 2 }, { { 10, 20 }, { 10, 55 }, { 52, 20 }, { 52, 55 } }, { 0, 1, 2, 3 } },
        { "per input without inputs: nothing", "PER_INPUT=\"TRUE\"", { 0, 4, 4 }, { { 10, 20 } }, { 0 } },
    };

    // A step is 40 + 2 = 42 across and 30 + 5 = 35 down. With two directions the input is the
    // outer count: for two inputs and two outputs, input 1 with output 0 is copy 2 and gets
    // channel 1 * 2 + 0 = 2. CHANNEL_DIRECTION turns the grid, so copy 1 stands at 52, 20 when it
    // is vertical and at 10, 55 when it is horizontal.
    for (const auto& c : cases)
    {
        // Each case needs a new panel, because an expansion leaves copies behind and the panel
        // remembers the counts and labels it was expanded for.
        ExpandFixture f;
        ASSERT_TRUE (f.load (element (juce::String (c.flags) + " MULTI_X_OFFSET=\"2\" MULTI_Y_OFFSET=\"5\""))) << c.name;
        ASSERT_TRUE (f.expand (c.counts)) << c.name;

        const auto controls = f.children();
        // Ends the test before the loop could read past the expected lists.
        ASSERT_EQ ((size_t) controls.size(), c.positions.size()) << c.name;

        for (int k = 0; k < controls.size(); ++k)
        {
            EXPECT_EQ (controls[k]->getX(), c.positions[(size_t) k].first) << c.name << " copy " << k;
            EXPECT_EQ (controls[k]->getY(), c.positions[(size_t) k].second) << c.name << " copy " << k;
            EXPECT_EQ (controls[k]->state.channel, c.channels[(size_t) k]) << c.name << " copy " << k;
        }
    }
}

TEST (ExpandableControlPanelContainer, AddressesAuxiliaryIndexesInAuxMode)
{
    // In aux mode the two directions are not folded into one number. Input 1 with output 1 gives
    // channel 1 and aux index 1, where the plain mode gives channel 3. For outputs with bands the
    // output becomes the aux index and the channel is 0, so 3 outputs and 2 bands make three
    // controls, not six.
    struct Case { const char* name; const char* flags; Counts counts; std::vector<std::pair<int, int>> channelAux; };

    const Case cases[] {
        { "per input and output", "PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\"", { 2, 2, 0 },
          { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } } },
        { "per output and band", "PER_OUTPUT=\"TRUE\" PER_FREQUENCY=\"TRUE\"", { 0, 3, 2 },
          { { 0, 0 }, { 0, 1 }, { 0, 2 } } },
        { "per output alone: the channel stays", "PER_OUTPUT=\"TRUE\"", { 0, 2, 0 }, { { 9, 0 }, { 9, 1 } } },
    };

    for (const auto& c : cases)
    {
        ExpandFixture f;
        // The template starts on channel 9, so that a channel written as 0 can be told from one
        // left alone.
        ASSERT_TRUE (f.load (element (juce::String (c.flags) + " T_AUX=\"TRUE\" T_CHANNEL=\"9\""))) << c.name;
        ASSERT_TRUE (f.expand (c.counts)) << c.name;

        const auto controls = f.children();
        ASSERT_EQ ((size_t) controls.size(), c.channelAux.size()) << c.name;

        for (int k = 0; k < controls.size(); ++k)
        {
            EXPECT_EQ (controls[k]->state.channel, c.channelAux[(size_t) k].first) << c.name << " copy " << k;
            EXPECT_EQ (controls[k]->state.auxIndex, c.channelAux[(size_t) k].second) << c.name << " copy " << k;
        }
    }
}

TEST (ExpandableControlPanelContainer, DisablesOnlineTheChannelsBeyondTheModulesRealInputs)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"")));
    f.addModule (1, 7, 3, 0);

    // Eight inputs are asked for while the module really has four, so channels 4 to 7 get their
    // controls but are disabled online.
    ASSERT_TRUE (f.expand ({ 8, 0, 0, 0, 4, 0 }));

    const auto controls = f.children();
    ASSERT_EQ (controls.size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (controls[i]->state.onlineDisabled, i >= 4) << i;
        EXPECT_EQ (controls[i]->state.parameterDSPType, 0) << i;
    }
}

TEST (ExpandableControlPanelContainer, LeavesOnlineOperationAloneOnModulesOfTheRackFamily)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\"")));
    f.addModule (1, 7, 3, 1);
    // Preset on the template and therefore cloned into the copies, so that a write of false to any
    // of them would show.
    f.children()[0]->state.onlineDisabled = true;

    ASSERT_TRUE (f.expand ({ 8, 0, 0, 0, 4, 0 }));

    for (auto* control : f.children())
    {
        EXPECT_TRUE (control->state.onlineDisabled) << "untouched, as cloned";
        EXPECT_EQ (control->state.parameterDSPType, 1);
    }
}

TEST (ExpandableControlPanelContainer, NeverCopiesAControlBoundToSeveralParameters)
{
    ExpandFixture f;
    // The first element is bound to two parameters and must stay single. The second has one and is
    // repeated as usual, which shows that the refusal does not end the expansion.
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\" T_PARAMS=\"2\"")
                         + element ("PER_INPUT=\"TRUE\" T_CHANNEL=\"0\"")));
    // Created after the load, so that it collects only what is logged from here on.
    XLogCapture log;

    ASSERT_TRUE (f.expand ({ 3 }));

    const auto controls = f.children();
    ASSERT_EQ (controls.size(), 4) << "the template of the first, and the second with its two copies";
    EXPECT_EQ (controls[0]->state.parameterCount, 2);
    EXPECT_EQ (controls[0]->state.keyRebuilds, 0) << "the template is left as it was";

    int lines = 0;

    for (auto& message : log.getMessages())
        lines += message == tooManyParameters ? 1 : 0;

    // The template's own position is refused as well, hence three lines although only two copies
    // would have been made.
    EXPECT_EQ (lines, 3) << "one per position";
}

TEST (ExpandableControlPanelContainer, LimitsTheRangeToTheChannelCountAndTakesTheLabelsAsNames)
{
    struct Case { const char* name; const char* flags; Counts counts; int expectedMaximum; const char* firstName; };

    const juce::StringArray inputs { "Mic", "Line" };
    const juce::StringArray outputs { "Main", "Aux", "Sub" };

    const Case cases[] {
        { "inputs", "DYN_INPUT_MAX=\"TRUE\" DYN_MAX_OFFSET=\"1\" DYN_INPUT_LABEL=\"TRUE\"",
          { 2, 3, 10, 0, 0, 0, &inputs, &outputs }, 2, "Mic" },
        { "outputs when there are no inputs", "DYN_INPUT_MAX=\"TRUE\" DYN_OUTPUT_MAX=\"TRUE\" DYN_OUTPUT_LABEL=\"TRUE\"",
          { 0, 3, 10, 0, 0, 0, &inputs, &outputs }, 2, "Main" },
        { "bands, limited by the definition", "DYN_FREQ_MAX=\"TRUE\" DYN_MAX_OFFSET=\"3\" T_DEF_MAX=\"6\"",
          { 0, 0, 10 }, 6, nullptr },
        { "nothing applies", "DYN_INPUT_MAX=\"TRUE\"", { 0, 3, 0 }, -1, nullptr },
    };

    // The maximum is the count less one plus DYN_MAX_OFFSET: two inputs with an offset of 1 give 2
    // - 1 + 1 = 2, and three outputs without one give 2. Ten bands with an offset of 3 give 12,
    // which the definition cuts to 6. The input flag has no effect without inputs, so flagged
    // outputs are taken instead, or the maximum stays unset at -1.
    for (const auto& c : cases)
    {
        ExpandFixture f;
        ASSERT_TRUE (f.load (element (c.flags))) << c.name;
        ASSERT_TRUE (f.expand (c.counts)) << c.name;

        auto* control = f.children()[0];
        EXPECT_EQ (control->state.controlMaximum, c.expectedMaximum) << c.name;

        if (c.firstName != nullptr)
        {
            ASSERT_TRUE (control->hasDynamicDisplayNames()) << c.name;
            EXPECT_EQ (control->getDynamicDisplayNames()[0], c.firstName) << c.name;
        }
        else
        {
            EXPECT_FALSE (control->hasDynamicDisplayNames()) << c.name;
        }
    }
}

TEST (ExpandableControlPanelContainer, FillsEachLabelCopyForItsChannelAndGivesGraphsTheBandCount)
{
    ExpandFixture f;
    // The label is repeated for each band, while the control beside it names no direction and
    // stays single.
    ASSERT_TRUE (f.load (element ("PER_FREQUENCY=\"TRUE\"", labelType) + element ("")));
    const juce::StringArray inputs { "In" };

    ASSERT_TRUE (f.expand ({ 1, 0, 3, 0, 0, 0, &inputs }));

    const auto labels = f.children<XExpandedLabel>();
    ASSERT_EQ (labels.size(), 3);
    // The index of the band arrives as the output index, so the third copy reads 2 there. No
    // output labels were given, hence the dash.
    EXPECT_EQ (labels[0]->text, "3/0/0/In/-");
    EXPECT_EQ (labels[2]->text, "3/0/2/In/-");

    auto* control = f.children()[0];
    EXPECT_EQ (control->state.bandCount, 3);
    EXPECT_EQ (control->state.rebinds, 1) << "an element repeated in no direction is still bound";
}

TEST (ExpandableControlPanelContainer, BindsEachControlToTheModuleItsParameterNames)
{
    ExpandFixture f;
    // The owners are named in another order than the modules are added, so a binding by position
    // would fail. "Gate" is in neither definition and finds no module.
    ASSERT_TRUE (f.load (element ("T_OWNER=\"Mixer\"") + element ("T_OWNER=\"EQ\"") + element ("T_OWNER=\"Gate\"")));
    auto* eq = f.addModule (1, 11, 4, 1);
    auto* mixer = f.addModule (2, 12, 5, 0);

    ASSERT_TRUE (f.expand ({ 1, 1, 0 }));

    const auto controls = f.children();
    ASSERT_EQ (controls.size(), 3);

    EXPECT_EQ (controls[0]->state.reboundTo, mixer);
    EXPECT_EQ (controls[0]->state.moduleComponentID, 12);
    EXPECT_EQ (controls[0]->state.deviceComponentID, 5);
    EXPECT_EQ (controls[0]->state.parameterDSPType, 0);

    EXPECT_EQ (controls[1]->state.reboundTo, eq);
    EXPECT_EQ (controls[1]->state.moduleComponentID, 11);
    EXPECT_EQ (controls[1]->state.parameterDSPType, 1);

    EXPECT_EQ (controls[2]->state.reboundTo, nullptr) << "no module of that name";
    EXPECT_EQ (controls[2]->state.moduleComponentID, 0);
    EXPECT_EQ (controls[2]->state.deviceComponentID, 0);
    EXPECT_EQ (controls[2]->state.parameterDSPType, 0);

    // Both start at 9, a number no module here has, so that the values read below must have been
    // written by the call. When nothing is found they are set to 0.
    juce::uint16 device = 9, component = 9;
    EXPECT_EQ (f.panel->XfindModuleForControl ("EQ", device, component), eq);
    EXPECT_EQ (device, 4);
    EXPECT_EQ (component, 11);
    EXPECT_EQ (f.panel->XfindModuleForControl ("Gate", device, component), nullptr);
    EXPECT_EQ (device, 0);
    EXPECT_EQ (component, 0);
}

TEST (ExpandableControlPanelContainer, DisablesAnUnrepeatedControlOnAChannelBeyondTheRealOutputs)
{
    struct Case { const char* name; const char* attributes; int outputs; int maxOutputs; bool expected; };

    const Case cases[] {
        { "channel beyond the outputs", "T_OWN_DSP=\"0\" T_CHANNEL=\"5\"", 8, 4, true },
        { "channel within", "T_OWN_DSP=\"0\" T_CHANNEL=\"3\"", 8, 4, false },
        { "all channels real", "T_OWN_DSP=\"0\" T_CHANNEL=\"5\"", 4, 4, false },
        { "no channel", "T_OWN_DSP=\"0\" T_CHANNEL=\"255\"", 8, 4, false },
    };

    // A control that is not repeated keeps its own channel, which is compared with the real
    // outputs counted from 0: of four, channel 3 is the last real one and 5 lies beyond. When as
    // many outputs are asked for as are real, nothing is disabled, and channel 255 counts as no
    // channel.
    for (const auto& c : cases)
    {
        ExpandFixture f;
        ASSERT_TRUE (f.load (element (c.attributes))) << c.name;
        // Preset to the opposite of what is expected, so that the expansion has to write the value
        // in each case, also where it is false.
        f.children()[0]->state.onlineDisabled = ! c.expected;

        ASSERT_TRUE (f.expand ({ 0, c.outputs, 0, 0, 0, c.maxOutputs })) << c.name;
        EXPECT_EQ (f.children()[0]->state.onlineDisabled, c.expected) << c.name;
    }

    ExpandFixture other;
    ASSERT_TRUE (other.load (element ("T_CHANNEL=\"5\"")));
    other.children()[0]->state.onlineDisabled = true;
    ASSERT_TRUE (other.expand ({ 0, 8, 0, 0, 0, 4 }));
    EXPECT_TRUE (other.children()[0]->state.onlineDisabled) << "not bound to an own-device parameter: left alone";
}

TEST (ExpandableControlPanelContainer, ComparesLabelListsTreatingNoneAsEmpty)
{
    ExpandFixture f;
    const juce::StringArray empty;
    const juce::StringArray two { "a", "b" };

    // A new panel has no labels, and it takes no list and an empty list for the same thing.
    EXPECT_TRUE (f.panel->XhasSameInputLabels (nullptr));
    EXPECT_TRUE (f.panel->XhasSameInputLabels (&empty));
    EXPECT_FALSE (f.panel->XhasSameInputLabels (&two));

    f.panel->XsetOutputLabels (&two);
    EXPECT_TRUE (f.panel->XhasSameOutputLabels (&two));
    EXPECT_FALSE (f.panel->XhasSameOutputLabels (nullptr));

    // The same texts in another order count as a different list.
    const juce::StringArray reordered { "b", "a" };
    EXPECT_FALSE (f.panel->XhasSameOutputLabels (&reordered));
}

TEST (ExpandableControlPanelContainer, MarksEveryModuleOfTheLastExpansionModified)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("")));
    f.panel->XsetModulesModified();   // none yet: nothing happens

    auto* first = f.addModule (1, 1, 1);
    // A null entry between two modules must not keep the second from being marked.
    f.modules.add (nullptr);
    auto* second = f.addModule (2, 2, 1);
    // The expansion gives the panel its list of modules even when nothing is repeated, but does
    // not mark them as modified itself.
    ASSERT_TRUE (f.expand ({ 1 }));
    EXPECT_FALSE (first->XisModified());

    f.panel->XsetModulesModified();
    EXPECT_TRUE (first->XisModified());
    EXPECT_TRUE (second->XisModified());
}

TEST (ExpandableControlPanelContainer, SavesAsTheExpandablePanelElement)
{
    ExpandFixture f;
    juce::MemoryOutputStream out;
    ASSERT_TRUE (f.panel->XsaveXML (out, true, false, false));
    EXPECT_TRUE (out.toString().contains ("<EXPANABLE_PANEL ")) << out.toString();
    EXPECT_TRUE (out.toString().contains ("</EXPANABLE_PANEL>"));
    // A mask of -1 has all bits set, so any kind bit of the panel would match it.
    EXPECT_FALSE (f.panel->XisContainerKindInMask (-1)) << "no kind bit";
}

TEST (ExpandableControlPanelContainer, SkipsAPositionWhoseCopyTheFactoryCannotMake)
{
    ExpandFixture f;
    ASSERT_TRUE (f.load (element ("PER_INPUT=\"TRUE\"")));
    // Taken out only after the load, so the template exists but no copy of its class can be
    // created any more.
    XObjectClassRegistry::XunregisterClass ("XControlDialComponent");
    XLogCapture log;

    // A copy that cannot be made is logged and skipped, and the expansion still returns true. With
    // an offset of 4 the template gets channel 4.
    ASSERT_TRUE (f.expand ({ 3, 0, 0, 4 }));

    const auto controls = f.children();
    ASSERT_EQ (controls.size(), 1);
    EXPECT_EQ (controls[0]->state.channel, 4) << "the template is still bound";

    int lines = 0;

    for (auto& message : log.getMessages())
        lines += message == "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: "
                            "Error creating object, skipping this object" ? 1 : 0;

    // Three positions less the template's own, which needs no new object.
    EXPECT_EQ (lines, 2);
}
