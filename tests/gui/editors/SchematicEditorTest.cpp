/*
 * Checks what the schematic editor accepts, refuses or asks about when modules are dropped,
 * selections deleted, and device properties changed. Three fixtures supply the surroundings: a
 * lone schematic with small made-up definitions, a rack device from the shipped definitions with
 * its default design, and a card device with tight analog limits. Requests go through the editor,
 * which consults definitions or the owning device, shows a message box through the presenter where
 * needed, and only then changes the model. Tests compare the recorded boxes with the model's
 * state. The definitions must be loaded before the objects are created, and the editor must go
 * before its schematic.
 */
#include "EditorFixture.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedShippedDefinitions.h"

#include "containers/XProjectContainer.h"
#include "controllogic/XControlLogicClasses.h"
#include "devices/XDeviceClasses.h"
#include "devices/XDravikDSPDevice.h"
#include "panels/XPanelClasses.h"

#include "compile/XCompileClasses.h"
#include "compile/XSchematicContainer.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XNamedComponent.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    /** Module types of the fixture (all shown by the DSP module canvas class). */
    enum ModuleType
    {
        onePerCore = 20,        // one per core on the rack family
        otherProcessor = 21,    // runs only on "OTHER_DSP"
        not96 = 22,             // not at 96 kHz
        excluding = 23,         // cannot share a design with "Partner"
        partner = 24,
        unlimited = 25,         // limited, but every limit works out at 0
        twoInTotal = 26         // four per core, two in total
    };

    // The IDs are the ModuleType values. Only "Loner" names its excluded partner; "Partner" says
    // nothing about it. "Free" is marked as limited but gives no number, which leaves its limits
    // at 0. The excluded rate 1 is the value that setSamplingRate takes for 96 kHz.
    const juce::String dspDefinitions =
        "<DEFINITION ID=\"20\" NAME=\"One\" DESC=\"\" LIMITED_OBJ=\"TRUE\"><DSP_DRAVIK_MIPS PER_CORE_LIMIT=\"1\"/></DEFINITION>"
        "<DEFINITION ID=\"21\" NAME=\"Elsewhere\" DESC=\"\" SUPPORTED_PROCESSOR=\"(OTHER_DSP)\"/>"
        "<DEFINITION ID=\"22\" NAME=\"Slow\" DESC=\"\" EXCLUDED_SAMPLING_RATE=\"1\"/>"
        "<DEFINITION ID=\"23\" NAME=\"Loner\" DESC=\"\" EXCLUSIVE_MOD_ID=\"24\"/>"
        "<DEFINITION ID=\"24\" NAME=\"Partner\" DESC=\"\"/>"
        "<DEFINITION ID=\"25\" NAME=\"Free\" DESC=\"\" LIMITED_OBJ=\"TRUE\"/>"
        "<DEFINITION ID=\"26\" NAME=\"Pair\" DESC=\"\" LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"><DSP_DRAVIK_MIPS PER_CORE_LIMIT=\"4\"/></DEFINITION>";

    // The two boxes share a processor and differ in the fixed architecture flag, so a test chooses
    // the behaviour by the model name it passes to openSchematicEditor.
    const juce::String rackDefinitions =
        "<DEFINITION ID=\"701050\" NAME=\"FIXED_BOX\" DESC=\"\" PROCESSOR=\"DRAVIK_DSP_2C\" PHYSICAL_MODEL=\"FIXED_BOX\" FIXED_ARCHI=\"TRUE\"/>"
        "<DEFINITION ID=\"701051\" NAME=\"OPEN_BOX\" DESC=\"\" PROCESSOR=\"DRAVIK_DSP_2C\" PHYSICAL_MODEL=\"OPEN_BOX\"/>";

    // Holds a schematic without a device around it. DSP type, core count and rate are set by hand,
    // and the model name reaches the editor as text.
    class SchematicEditorTest : public EditorFixture
    {
    protected:
        SchematicEditorTest()
        {
            // A function-local static is initialised once per process, so the classes are
            // registered for the first test and not again for each new fixture object.
            static const bool registered = []
            {
                XregisterSchematicClasses();
                XregisterCompileClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            schematic = createObjectAs<XSchematicContainer> (XSchematicContainer::typeID);
            schematic->XsetContainerSize (1200, 800);
            schematic->setDSPType (1);
            schematic->setCoreCount (1);
        }

        ~SchematicEditorTest() override
        {
            // The editor pointer belongs to the base class, which is destroyed after this class's
            // members. Without this reset the editor would outlive the schematic it refers to.
            editor.reset();
        }

        XSchematicEditor& openSchematicEditor (const juce::String& model = "OPEN_BOX")
        {
            auto* created = new XSchematicEditor (schematic.get());
            editor.reset (created);
            created->setBounds (0, 0, 1200, 800);
            parent.addAndMakeVisible (*created);
            created->XinstantiateContainerGUIComponent();
            // Comes last, so that the editor exists in full before it learns which rack definition
            // its placement rules apply to.
            created->XsetDeviceModelTexts (model, "DRAVIK_DSP_2C");
            return *created;
        }

        // The base class holds the editor under a more general type. The cast is valid because
        // openSchematicEditor is what fills the pointer in this fixture.
        XSchematicEditor& schematicEditor()     { return *static_cast<XSchematicEditor*> (editor.get()); }

        // Adds a module directly to the schematic, past the editor's placement rules and their
        // boxes. It sets up what is already present; use offer to put the rules to the test.
        XDSPModuleComponent* addModule (int type)
        {
            auto module = createObjectAs<XDSPModuleComponent> (type, schematic.get());
            auto* added = module.get();
            schematic->XaddChild (std::move (module));
            return added;
        }

        /** Offers a new module of the type as a drop would; what it placed, or null. */
        XDSPModuleComponent* offer (int type, juce::Point<int> at = { 100, 100 })
        {
            std::unique_ptr<XBaseObject> module = XBaseObject::XcreateObject (type, schematic.get());
            auto* created = dynamic_cast<XDSPModuleComponent*> (module.get());
            EXPECT_NE (created, nullptr) << type;
            created->setPosition (at.x, at.y);
            // The pointer taken earlier is handed back only if the editor accepted the module,
            // since the schematic then keeps it alive. After a refusal the caller gets null and
            // never touches the module.
            return schematicEditor().XdropOrPasteComponentToContainer (module) ? created : nullptr;
        }

        static juce::String text (int row)      { return XTextLookup::XgetInstance().XgetMessageText (row); }

        // Declared before the schematic, so the definitions are in place when the constructor
        // creates objects and are still there when the schematic is destroyed.
        XScopedDefinitionLibraries libraries { { { "TavrinDSPComponentConf_xml", dspDefinitions },
                                                 { "TavrinDravikDeviceComponentConf_xml", rackDefinitions } } };
        std::unique_ptr<XSchematicContainer> schematic;
    };
}

//==============================================================================
TEST_F (SchematicEditorTest, PlacementRulesShowTheirBoxAndRefuseOrMarkTheModule)
{
    struct Case
    {
        const char* name;
        int samplingRate;
        std::vector<int> present;
        int offered;
        juce::String box;       // empty: no box
        bool placed, supported;
    };

    // Two kinds of outcome: a limit or an exclusion refuses the module, while a wrong processor or
    // rate places it but marks it as not valid. Limits multiply by the cores and the total caps
    // them: "Pair" allows 4 on the single core, but 2 in total, so the third is refused and the
    // box names 2. For refused modules the last column is not checked.
    const Case cases[] = {
        { "second one-per-core module on one core", 0, { onePerCore }, onePerCore,
          "DSP module type \"One\" has reached the maximum: 1 for this design.", false, true },
        { "first one-per-core module", 0, {}, onePerCore, {}, true, true },
        { "processor not admitted", 0, {}, otherProcessor,
          text (122) + "\"Elsewhere\"" + text (123) + "\"OPEN_BOX\"" + text (124), true, false },
        { "96 kHz not admitted", 1, {}, not96, text (122) + "\"Slow\"" + text (373) + "96KHz" + text (124), true, false },
        { "48 kHz admitted", 0, {}, not96, {}, true, true },
        { "excluded type present", 0, { partner }, excluding,
          text (122) + "\"Loner\"" + " cannot co-exists with module type \"Partner\"" + text (165), false, true },
        { "excluded type absent", 0, { onePerCore }, excluding, {}, true, true },
        { "limits of 0 mean none", 0, { unlimited, unlimited }, unlimited, {}, true, true },
        { "total below per-core count", 0, { twoInTotal, twoInTotal }, twoInTotal,
          text (122) + "\"Pair\"" + text (164) + "2" + text (165), false, true },
    };

    for (const auto& c : cases)
    {
        schematic->XremoveAllChildren();
        schematic->setSamplingRate (c.samplingRate);

        for (int type : c.present)
            addModule (type);

        openSchematicEditor();
        // Drops boxes left from the previous case or from opening the editor, so that those
        // counted below come from the offer alone.
        presenter.shown.clear();
        const int before = schematic->XgetChildCount();

        auto* placed = offer (c.offered);

        EXPECT_EQ (placed != nullptr, c.placed) << c.name;
        EXPECT_EQ (schematic->XgetChildCount(), before + (c.placed ? 1 : 0)) << c.name;

        if (placed != nullptr)
        {
            EXPECT_EQ (placed->isValid(), c.supported) << c.name;
        }

        if (c.box.isEmpty())
        {
            EXPECT_TRUE (presenter.shown.empty()) << c.name;
        }
        else
        {
            // Must stop the test when the count is wrong, because the next lines read the first
            // element.
            ASSERT_EQ (presenter.shown.size(), 1u) << c.name;
            EXPECT_EQ (presenter.shown[0].message, c.box) << c.name;
            EXPECT_EQ (presenter.shown[0].icon, XMessageBoxPresenter::Icon::information) << c.name;
        }

        // The next round begins by removing all children, so the editor showing them is closed
        // first.
        editor.reset();
    }
}

TEST_F (SchematicEditorTest, FixedArchitectureRefusesDropsAndDeletes)
{
    auto* existing = addModule (partner);
    auto& fixed = openSchematicEditor ("FIXED_BOX");

    EXPECT_TRUE (fixed.isFixedArchitecture());
    // The schematic itself tells the library which kind of parts to offer; opening an editor for a
    // fixed device sets this to 0.
    EXPECT_EQ (schematic->XgetComponentLibraryKind(), 0) << "the library offers nothing";

    EXPECT_EQ (offer (partner), nullptr);
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, text (381));

    // Selecting still works on a fixed device; it is the delete request that is turned down, with
    // the same message as the drop.
    fixed.XguiComponentSelectRequestHandler (viewOf (existing));
    ASSERT_EQ (fixed.getSelectedComponents().size(), 1);
    fixed.XguiDeleteSelectionRequestHandler();

    EXPECT_EQ (schematic->XgetChildCount(), 1);
    // The boxes are not cleared in between, so the second entry is the one from the delete
    // request.
    ASSERT_EQ (presenter.shown.size(), 2u);
    EXPECT_EQ (presenter.shown[1].message, text (381));
}

// The counterpart of the fixed device: the same select and delete steps remove the module without
// a box.
TEST_F (SchematicEditorTest, OpenDeviceDeletesTheSelection)
{
    auto* existing = addModule (partner);
    auto& open = openSchematicEditor();

    open.XguiComponentSelectRequestHandler (viewOf (existing));
    open.XguiDeleteSelectionRequestHandler();

    EXPECT_EQ (schematic->XgetChildCount(), 0);
    EXPECT_TRUE (presenter.shown.empty());
}

TEST_F (SchematicEditorTest, ModuleDropIsNamedSnappedAndPlacedInsideTheCanvas)
{
    auto& open = openSchematicEditor();
    juce::ReferenceCountedObjectPtr<XDragAndDropData> data (new XDragAndDropData (XSchematicEditor::moduleKind));
    // The drag carries the definition, not a module. The editor creates the module on the drop and
    // names it after the definition.
    data->XsetObject (XDefinitionLibraryManager::XgetInstance().XgetDefinition (partner));
    // x = 1199 is the last pixel column of the 1200 wide canvas and not a multiple of 10. A module
    // placed there would stick out, so it has to be moved left as well as snapped to the grid of
    // 10.
    const juce::DragAndDropTarget::SourceDetails details (juce::var (data.get()), nullptr, { 1199, 57 });

    ASSERT_TRUE (open.isInterestedInDragSource (details));
    open.itemDropped (details);

    ASSERT_EQ (schematic->XgetChildCount(), 1);
    // XgetNextChild uses this as its position and moves it on, so it must be a variable that
    // starts at 0.
    int index = 0;
    auto* module = dynamic_cast<XDSPModuleComponent*> (schematic->XgetNextChild (index));
    ASSERT_NE (module, nullptr);
    EXPECT_EQ (module->XgetName(), "Partner");
    EXPECT_EQ (module->getX() % 10, 0);
    EXPECT_LE (module->getX() + module->getWidth(), schematic->XgetContainerWidth());

    open.XsetEditable (false);
    EXPECT_FALSE (open.isInterestedInDragSource (details));
}

TEST_F (SchematicEditorTest, SchematicWithoutAStoredSizeIsFittedBeforeItsChildrenAreLaidOut)
{
    // Has to happen before the editor opens, as the size is fitted during opening. The result must
    // be at least the editor's own 1200 by 800.
    schematic->XsetContainerSize (0, 0);
    openSchematicEditor();

    EXPECT_GE (schematic->XgetContainerWidth(), 1200);
    EXPECT_GE (schematic->XgetContainerHeight(), 800);
}

//==============================================================================
namespace
{
    /** A 2U rack DSP device of the shipped definitions in a project, with its default schematic. */
    class RackSchematicEditorTest : public EditorFixture
    {
    protected:
        static constexpr int rack2U = 701008;
        static constexpr int usbInputCard = 600104;     // 48 kHz only

        RackSchematicEditorTest()
        {
            static const bool registered = []
            {
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterControlLogicClasses();
                XregisterPanelClasses();
                XregisterDeviceClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            auto created = createObjectAs<XDravikDSPDevice> (rack2U, project.get());
            device = created.get();
            // The project takes over the device here, and the device owns the schematic found
            // below, so both are kept as plain pointers.
            project->XaddChild (std::move (created));
            device->XcreateDefaultChild();

            int index = 0;

            // Stops at the first child that is a schematic. If there is none, the last failed cast
            // leaves the pointer null, which is why the tests assert it before use.
            while (auto* child = device->XgetNextChild (index))
                if ((schematic = dynamic_cast<XSchematicContainer*> (child)) != nullptr)
                    break;
        }

        // As in the fixture above, the inherited editor pointer would otherwise be released only
        // after the project that owns the schematic.
        ~RackSchematicEditorTest() override  { editor.reset(); }

        XSchematicEditor& openSchematicEditor()
        {
            auto* created = new XSchematicEditor (schematic);
            editor.reset (created);
            created->setBounds (0, 0, 800, 600);
            parent.addAndMakeVisible (*created);
            created->XinstantiateContainerGUIComponent();
            return *created;
        }

        // Stands before the project so that the device can read its definition when it is created,
        // and so that the definitions outlast it.
        XScopedShippedDefinitions definitions;
        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
        XDravikDSPDevice* device = nullptr;
        XSchematicContainer* schematic = nullptr;
    };
}

TEST_F (RackSchematicEditorTest, TheDefaultDesignsCardBlocksLeaveItsModulesClear)
{
    ASSERT_NE (schematic, nullptr);
    // A fitted card joins the column of network blocks.
    ASSERT_TRUE (device->XsetSlotCardByID (0, usbInputCard));
    openSchematicEditor();

    juce::Array<XSizableComponent*> cards, moduleBlocks;
    int index = 0;

    // Splits the children with a position and size into card blocks and everything else; children
    // without a size are passed over.
    while (auto* child = schematic->XgetNextChild (index))
        if (auto* sizable = dynamic_cast<XSizableComponent*> (child))
            (dynamic_cast<XDSPPhysicalIOCardComponent*> (child) != nullptr ? cards : moduleBlocks).add (sizable);

    ASSERT_FALSE (cards.isEmpty());
    // With either list empty the loops below would compare nothing and the test would pass without
    // checking a single pair.
    ASSERT_FALSE (moduleBlocks.isEmpty());

    auto bounds = [] (const XSizableComponent& sizable)
    {
        return juce::Rectangle<int> (sizable.getX(), sizable.getY(), sizable.getWidth(), sizable.getHeight());
    };

    auto name = [] (const XSizableComponent& sizable)
    {
        // Having a size does not imply having a name, so the failure message falls back to an
        // empty one.
        auto* named = dynamic_cast<const XNamedComponent*> (&sizable);
        return named != nullptr ? named->XgetName() : juce::String();
    };

    for (auto* card : cards)
    {
        // An empty rectangle intersects nothing in JUCE, so a card that was never given a size
        // would slip through the overlap check below.
        ASSERT_FALSE (bounds (*card).isEmpty()) << name (*card);

        for (auto* module : moduleBlocks)
            EXPECT_FALSE (bounds (*card).intersects (bounds (*module))) << name (*card) << " lies over " << name (*module);
    }
}

TEST_F (RackSchematicEditorTest, RateThatTheCardsCannotRunAsksFirstAndNoKeepsTheRate)
{
    ASSERT_NE (schematic, nullptr);
    ASSERT_EQ (schematic->getDSPType(), 1);
    ASSERT_TRUE (device->XsetSlotCardByID (0, usbInputCard));
    // The rate starts at 0, which is 48 kHz and the only one this card can run at, so the change
    // below is certain to raise the conflict.
    ASSERT_EQ (schematic->getSamplingRate(), 0);

    juce::String question;
    // Gets the expected wording from the device itself, so the test compares with the text the
    // editor should pass on and does not repeat it.
    ASSERT_FALSE (device->XcheckOptionCardsCompatible (1, question));
    auto& open = openSchematicEditor();

    presenter.answers = { false };
    // Property 43 takes the rate as a choice counted from 1, so the value 2 asks for rate 1, which
    // is 96 kHz. After a no, the call returns false and neither the rate nor the card has changed.
    EXPECT_FALSE (open.XsetPropertyValue (43, 2));
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].message, question);
    EXPECT_EQ (presenter.shown[0].buttons, XMessageBoxPresenter::Buttons::yesNo);
    EXPECT_EQ (schematic->getSamplingRate(), 0);
    EXPECT_EQ (device->XgetSlotCardTypeID (0), usbInputCard);

    presenter.answers = { true };
    // The same request with a yes goes through: the rate changes and the card that cannot follow
    // leaves its slot.
    EXPECT_TRUE (open.XsetPropertyValue (43, 2));
    EXPECT_EQ (schematic->getSamplingRate(), 1);
    EXPECT_NE (device->XgetSlotCardTypeID (0), usbInputCard) << "the card that cannot run at 96 kHz went";
}

//==============================================================================
namespace
{
    /** A schematic of a card device that takes at most 4 analog inputs, in 24 slots of AIN4 or AIN8 cards. */
    class CardSlotSchematicEditorTest : public EditorFixture
    {
    protected:
        static constexpr int limitedRack = 701009;
        using CardOwner = XWholeElement<XCardConnectivityComponent>;

        CardSlotSchematicEditorTest()
        {
            static const bool registered = []
            {
                XregisterSchematicClasses();
                XregisterCompileClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            owner = createObjectAs<CardOwner> (limitedRack);
            // The owner is passed as the parent, which is how a slot property set on the
            // schematic's editor finds the device whose slots and limits apply.
            schematic = createObjectAs<XSchematicContainer> (XSchematicContainer::typeID, owner.get());
        }

        // The editor goes first, then the schematic, then the owner: the order of the members
        // below takes care of the last two.
        ~CardSlotSchematicEditorTest() override  { editor.reset(); }

        // The two cards differ only in their number of analog inputs. Against the rack's limit of
        // 4, AIN8 is too much by itself and AIN4 just fits.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinIOBoardConf_xml",
              "<DEFINITION ID=\"600100\" NAME=\"AIN8\" DESC=\"Audio In 8\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"8\"/></DEFINITION>"
              "<DEFINITION ID=\"600101\" NAME=\"AIN4\" DESC=\"Audio In 4\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\"/></DEFINITION>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"701009\" NAME=\"Limited Rack\" DESC=\"Limited Rack\" IOCARD_CONFIGURABLE=\"TRUE\""
              " IOCARD_MAX=\"24\" SLOT_TYPE=\"AIN4 AIN8\" MAX_ANALOG_IN=\"4\" MAX_ANALOG_OUT=\"4\"/>" } } };
        // Binds the device class name to a creator for CardOwner, so that the rack's ID yields the
        // bare card owner and not a full DSP device. It has to precede the constructor body, which
        // creates the owner.
        XScopedClassRegistration devices { "XDravikDSPDevice", makePlainCreator<CardOwner>() };
        std::unique_ptr<CardOwner> owner;
        std::unique_ptr<XSchematicContainer> schematic;
    };
}

TEST_F (CardSlotSchematicEditorTest, SlotCardOverTheAnalogLimitIsRefusedWithAWarning)
{
    ASSERT_NE (owner, nullptr);
    ASSERT_NE (schematic, nullptr);
    juce::String expected;
    ASSERT_FALSE (owner->XcheckSlotCardAnalogLimit (1, "Audio In 8", expected));

    auto* created = new XSchematicEditor (schematic.get());
    editor.reset (created);
    const int before = owner->XgetSlotCardTypeID (1);

    // A slot's property number is 113 plus the slot: 114 is slot 1 and 136 is slot 23, the last of
    // the 24. This covers the upper end of the range.
    for (const int property : { 113 + 1, 136 })
    {
        presenter.shown.clear();
        const int slot = property - 113;
        // Asked again for each slot, so the expected text is the one for the slot under test.
        ASSERT_FALSE (owner->XcheckSlotCardAnalogLimit (slot, "Audio In 8", expected));
        EXPECT_FALSE (created->XsetPropertyValue (property, "Audio In 8")) << property;
        ASSERT_EQ (presenter.shown.size(), 1u) << property;
        EXPECT_EQ (presenter.shown[0].message, expected) << property;
        EXPECT_EQ (presenter.shown[0].buttons, XMessageBoxPresenter::Buttons::okCancel) << property;
    }

    // The refusal has to come before the card is fitted, so the slot still holds what it held
    // before both attempts.
    EXPECT_EQ (owner->XgetSlotCardTypeID (1), before) << "not applied";

    presenter.shown.clear();
    // Four inputs equal the limit of 4, so the bound is inclusive and no box appears.
    created->XsetPropertyValue (114, "Audio In 4");
    EXPECT_TRUE (presenter.shown.empty()) << "a card within the limit passes the check";
}
