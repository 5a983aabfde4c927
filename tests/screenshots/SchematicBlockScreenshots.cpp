/*
 * Builds three pictures from schematic objects: a DSP schematic, a control-logic schematic and the
 * popup menu of a module. The two schematics share a canvas class that names and places a model,
 * lets the model create its own view and leaves the cables to the sheets. Models belong to a
 * project or a container held by the sheet, so the views have to be deleted before it. The menu
 * picture opens no real menu: it collects the items the view builds and draws them side by side
 * through the look-and-feel.
 */
#include "ScreenshotCanvas.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedShippedDefinitions.h"

#include "containers/XContainerClasses.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "controllogic/XCTLModuleComponent.h"
#include "controllogic/XControlLogicClasses.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIDSPModuleComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XModelClasses.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"
#include "schematic/XSchematicClasses.h"

#include <map>

namespace
{
    // Makes the definition of a module with one input group, one output group and a Level
    // parameter that ranges from 0 to 100 and starts at 5.
    juce::String dspModule (int id, const juce::String& name)
    {
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name + "\" SUPPORT_EXPORT_CONFIG=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\" IN_2=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"5\" D_MIN=\"0\" D_MAX=\"100\" MODTYPE=\"2\""
               " DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>";
    }

    juce::String card (int id, int kind, bool withInputs)
    {
        // The attribute name is put together from the kind and the direction: card (65527, 14,
        // false) gives G_1_T_14_OUT="1". The direction is seen from the schematic, so the card
        // shown as "Analog In" has an output there.
        const juce::String count (juce::String ("G_1_T_") + juce::String (kind) + (withInputs ? "_IN" : "_OUT"));
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Card" + juce::String (id) + "\" DESC=\"Card\">"
               "<IO " + count + "=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>";
    }

    // The sheets create their objects by these IDs, so an ID used there needs its definition here.
    const juce::String dspLibrary = dspModule (21, "Gain") + dspModule (22, "Delay")
        + "<DEFINITION ID=\"3\" NAME=\"AnalogIn\" DESC=\"AnalogIn\" IS_SIGNAL_SOURCE=\"TRUE\">"
          "<IO G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
        + card (65527, 14, false) + card (65526, 14, true) + card (65511, 15, false);

    void registerClasses()
    {
        // Both the canvas sheets and the menu picture call this, and the static keeps the
        // registration to a single run.
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterControlLogicClasses();
            XregisterCanvasClasses();
            return true;
        }();
        juce::ignoreUnused (registered);
    }

    /** A canvas that is its own editor: the views of a schematic's modules,
        found by component identifier, and the cables their pins put on it. */
    class SchematicSheet : public ScreenshotCanvas
    {
    public:
        // A base constructor runs before the members of the derived sheets are built, so the
        // classes are registered by the time those members create a project.
        SchematicSheet (int width, int height)
            : ScreenshotCanvas (width, height, 1)
        {
            registerClasses();
        }

    protected:
        /** The canvas object the factory makes for the model, placed on the sheet. */
        XGUIConnectivityComponent& show (XConnectivityComponent& model, juce::Rectangle<int> bounds,
                                         const juce::String& name)
        {
            // Name and bounds go to the model before it creates its view, so the view can take
            // them over from the start. The views list keeps the result.
            model.XsetName (name);
            model.setPosition (bounds.getX(), bounds.getY());
            model.setSize (bounds.getWidth(), bounds.getHeight());
            return addView (*views.add (model.xcreateGUIComponentFromTypeID<XGUIConnectivityComponent> (this)), model);
        }
    };

    //==============================================================================
    /** A DSP schematic of a compact device: input cards and IO module, modules
        (one marked, one invalid), a selected cable, a card pin carrying one. */
    class DSPSchematicSheet : public SchematicSheet
    {
    public:
        DSPSchematicSheet() : SchematicSheet (820, 330)
        {
            auto& analogCard = addCard (65527, 1);
            auto& network = addCard (65511, 33);
            auto& builtIn = addCard (65526, 2);
            // Type 3 is the signal source in the library above, which has outputs only. Four
            // channels are asked for and all four are set active.
            auto& inputs = add<XDSPIOModuleComponent> (3, 4);
            inputs.setActivePhysicalCount (4);

            // The order of the show() calls fixes the index of each view: card 0, network 1,
            // inputs 2, then gain, delay and output.
            show (analogCard, { 20, 20, 110, 120 }, "Analog In");
            show (network, { 20, 180, 150, 100 }, "Network Logic");
            show (inputs, { 190, 20, 120, 120 }, "Analog Input");
            auto& gain = show (add<XDSPModuleComponent> (21, 2), { 380, 20, 130, 90 }, "Gain");
            auto& delay = show (add<XDSPModuleComponent> (22, 2), { 380, 180, 130, 90 }, "Delay");
            auto& output = show (builtIn, { 640, 20, 110, 120 }, "Analog Out");

            connect (gain, 1, output, 1);
            // views[2] is the "Analog Input" module, the third one shown. Showing another view
            // before it would move the index and attach these cables to the wrong module.
            connect (*views[2], 0, gain, 0);
            connect (*views[2], 1, gain, 1);
            // Uses the other output of the gain module, as output 1 already feeds the output card.
            // Pin indices count from zero.
            connect (gain, 0, delay, 0)->XsetSelected (true);

            // The mark is a property of the view, while validity belongs to the model, which is
            // why the second line goes through the data model.
            gain.XsetMarked (true);
            dynamic_cast<XDSPModuleComponent*> (delay.XgetDataModel())->setValid (false);
        }

        // Has to happen in this class: the project with the models is a member here and is
        // destroyed before the base class could delete the views.
        ~DSPSchematicSheet() override     { deleteViews(); }

    private:
        template <typename ModelType>
        ModelType& add (int moduleTypeID, int channels)
        {
            // The raw pointer is taken before the project receives ownership. The value list is
            // regenerated last, so that it is built for the channel count and DSP type just set.
            auto created = createObjectAs<ModelType> (moduleTypeID, project.get());
            auto* model = created.get();
            project->XaddChild (std::move (created));
            model->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, channels);
            model->XsetDSPType (0);
            model->xreGenerateCurrentValueList (true, false, 0);
            return *model;
        }

        XDSPPhysicalIOCardComponent& addCard (int cardTypeID, int slot)
        {
            auto& card = add<XDSPPhysicalIOCardComponent> (cardTypeID, 4);
            card.XsetCardSlot (slot, 4);
            return card;
        }

        // Declared before the project, so the definitions are available while models are created
        // and are removed only after the project has gone.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", dspLibrary };
        std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
    };

    //==============================================================================
    /** A control-logic schematic: a numeric IO block bound to a parameter, two
        gates, a feedback block and the cables between them, one selected. */
    class ControlLogicSheet : public SchematicSheet
    {
    public:
        ControlLogicSheet() : SchematicSheet (720, 280)
        {
            auto& io = add (800000, 1);
            // Only the description name is filled in, a full sentence, so the block has a long
            // text to show for its binding.
            XDSPTavrinParameterID id;
            id.setDescriptionName ("Stage lights on when the hall is occupied after sunset");
            io.XsetBindingFromParameterID (id);

            auto& ioView = show (io, { 20, 20, 140, 120 }, "Occupied");
            auto& first = show (add (800100, 2), { 240, 20, 110, 70 }, "AND");
            auto& second = show (add (800100, 2), { 240, 160, 110, 70 }, "AND");
            auto& feedback = show (add (800600, 1), { 440, 20, 110, 90 }, "Feedback");
            auto& last = show (add (800000, 1), { 560, 140, 140, 120 }, "Lights");

            connect (ioView, 0, first, 0);
            // The first gate's output 0 feeds two inputs, the feedback block and the second gate,
            // so the picture includes a branching signal. Input 0 of the second gate stays open.
            connect (first, 0, feedback, 0)->XsetSelected (true);
            connect (first, 0, second, 1);
            connect (second, 0, last, 0);
        }

        // Deletes the views while the container with their models still exists.
        ~ControlLogicSheet() override     { deleteViews(); }

    private:
        XCTLModuleComponent& add (int blockTypeID, int inputs)
        {
            // The container takes the block and hands back a pointer for setting the number of
            // inputs: 2 for the gates, 1 for the other blocks.
            auto* block = container.add (createObjectAs<XCTLModuleComponent> (blockTypeID, &container));
            block->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);
            return *block;
        }

        // Declared ahead of the container so that the definitions outlast the blocks in it.
        XScopedShippedDefinitions definitions;
        XFakeLinkedContainer container;
    };

    //==============================================================================
    /** The menu of a rack module in a project with named presets, and its
        preset sub-menu beside it, drawn as the look-and-feel draws menus. */
    class DSPModuleMenuSheet final : public juce::Component
    {
    public:
        DSPModuleMenuSheet()
        {
            registerClasses();
            // This picture does not derive from the canvas class, so it builds the shared style
            // resources itself. The call is paired with the release in the destructor.
            XGUIStyle::XbuildSharedResources();

            auto& presets = *project->XgetPresetContainer();
            presets.XaddProjectPresetData (0, "Speech", false);
            presets.XaddProjectPresetData (1, "Concert", false);
            presets.XaddProjectPresetData (2, "Empty Hall", false);
            // Preset 1, "Concert", is made the last offline preset, and the module's values are
            // stored to the same one below.
            presets.XsetLastOfflinePreset (1);

            auto created = createObjectAs<XDSPModuleComponent> (21, project.get());
            auto* module = created.get();
            project->XaddChild (std::move (created));
            module->XsetDSPType (1);
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
            // The value list has to exist before the next line can store the current values to a
            // preset.
            module->xreGenerateCurrentValueList (true, false, 0);
            module->XsetCurrentValueToPreset (1);

            view = module->xcreateGUIComponentFromTypeID<XGUIDSPModuleComponent> (&editor);
            view->XrefreshFromDataModel();
            juce::PopupMenu menu;
            view->XbuildPopupMenu (menu);

            // Copies the items out, because the menu is a local that ends with this constructor.
            // Only one level of sub-menus is followed, and the items of all sub-menus would end up
            // in the same list.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                main.push_back (it.getItem());

                if (it.getItem().subMenu != nullptr)
                    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                        presetItems.push_back (sub.getItem());
            }

            // Leaves 10 pixels around and between the menus: 20 + 2 * 330 + 10 = 690 wide. The
            // taller menu decides the height.
            setSize (20 + 2 * menuWidth + 10, 20 + juce::jmax (heightOf (main), heightOf (presetItems)));
        }

        // The view goes first, as it may still use the shared style resources that are released
        // next.
        ~DSPModuleMenuSheet() override
        {
            view.reset();
            XGUIStyle::XreleaseSharedResources();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xffd8dde2));
            drawMenu (g, main, 10);
            // The second menu starts at 20 + 330 = 350, which is 10 pixels right of where the
            // first one ends.
            drawMenu (g, presetItems, 20 + menuWidth);
        }

    private:
        static constexpr int menuWidth = 330, itemHeight = 22, separatorHeight = 8;

        /** Editor double: one selected component. */
        struct Editor final : public XBaseObject, public XCanvasEditor
        {
            juce::Component& getCanvasComponent() override                  { return canvas; }
            void addCanvasChild (XGUIComponent*) override {}
            void removeCanvasChild (XGUIComponent*) override {}
            // Finds nothing, whichever identifier is asked for, as this editor holds no other
            // components.
            XBaseObject* findChildByComponentID (juce::uint16) override     { return nullptr; }
            int getEditingMode() override                                   { return 1; }
            // One selected component makes the view build the menu for a single module.
            int getNumSelectedComponents() override                         { return 1; }
            void moveToDisplayPosition (XGUIComponent*, int) override {}

            juce::Component canvas;
        };

        // The initial 4 pixels are the border, 2 above and 2 below, which drawMenu() matches by
        // starting at y = 2. Three items and a separator come to 4 + 3 * 22 + 8 = 78.
        static int heightOf (const std::vector<juce::PopupMenu::Item>& items)
        {
            int height = 4;

            for (const auto& item : items)
                height += item.isSeparator ? separatorHeight : itemHeight;

            return height;
        }

        void drawMenu (juce::Graphics& g, const std::vector<juce::PopupMenu::Item>& items, int x)
        {
            auto& lf = getLookAndFeel();
            // Restores origin and clip region on return. Without it the second menu would be
            // shifted by the first one's origin and cut to its area.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, 10);
            g.reduceClipRegion (0, 0, menuWidth, heightOf (items));
            lf.drawPopupMenuBackground (g, menuWidth, heightOf (items));
            int y = 2;

            for (const auto& item : items)
            {
                const int h = item.isSeparator ? separatorHeight : itemHeight;
                // The items are drawn without highlight, shortcut text or icon, like an open menu
                // the mouse is not over.
                lf.drawPopupMenuItem (g, { 0, y, menuWidth, h }, item.isSeparator, item.isEnabled, false, item.isTicked,
                                      item.subMenu != nullptr, item.text, {}, nullptr, nullptr);
                y += h;
            }
        }

        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", dspLibrary };
        std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
        // The view is created with a pointer to this editor, so the editor is declared before it.
        Editor editor;
        std::unique_ptr<XGUIDSPModuleComponent> view;
        std::vector<juce::PopupMenu::Item> main, presetItems;
    };

    const ScreenshotRegistration dspSchematic ("canvas_dsp_schematic", [] { return std::make_unique<DSPSchematicSheet>(); });
    const ScreenshotRegistration controlLogicSchematic ("canvas_control_logic_schematic",
                                                        [] { return std::make_unique<ControlLogicSheet>(); });
    const ScreenshotRegistration dspModuleMenu ("canvas_dsp_module_menu", [] { return std::make_unique<DSPModuleMenuSheet>(); });
}
