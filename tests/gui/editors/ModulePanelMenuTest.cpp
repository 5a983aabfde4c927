// The menu of a control in a module's panel, opened as a user opens it from a
// rack device's design in a project: its preset items and third-party names.

#include "ProjectViewFixture.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XSelectableDisplay.h"
#include "gui/views/XGUIControlComponent.h"
#include "model/XDSPParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "model/XUniqueName.h"
#include "schematic/XDSPModuleComponent.h"

namespace
{
    constexpr int rack1U = 701001, trimTypeID = 42;
    constexpr int firstPresetItem = 200, removeFromCurrentPresetItem = 95, changeNameItem = 97;

    /** A trim module in a rack device's design, its panel opened from the design's panel. */
    class ModulePanelMenu : public ProjectViewFixture
    {
    protected:
        ModulePanelMenu()
        {
            rack = addDevice<XDravikDSPDevice> (rack1U, "Rack", 60, 60);
            schematic = rack != nullptr ? rack->getFirstSchematic() : nullptr;
            trim = schematic != nullptr ? addModuleTo (*schematic, trimTypeID, { 300, 300 }) : nullptr;
            openProject();
        }

        /** The trim module's panel, opened by double-clicks on the rack's block and on the module. */
        XSelectableDisplay* openTrimPanel()
        {
            auto* design = openDesignOf (*rack);
            auto* shownTrim = design != nullptr ? shownObjectOf<juce::Component> (*design, trim) : nullptr;

            if (shownTrim == nullptr)
                return nullptr;

            doubleClick (*shownTrim);
            auto* panel = design->getControlPanel ((juce::int16) trim->XgetComponentID());
            return panel != nullptr ? panel->getDisplay() : nullptr;
        }

        /** The panel's first control widget. */
        static XGUIControlComponent* firstWidget (XSelectableDisplay& display)
        {
            for (auto* child : display.getCanvasChildren())
                if (auto* widget = dynamic_cast<XGUIControlComponent*> (child))
                    return widget;

            return nullptr;
        }

        /** A menu item by id, in the menu or a sub-menu; false when there is none. */
        static bool findItem (const juce::PopupMenu& menu, int id, juce::PopupMenu::Item& found)
        {
            for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
                if (items.getItem().itemID == id)
                {
                    found = items.getItem();
                    return true;
                }

            return false;
        }

        XDravikDSPDevice* rack = nullptr;
        XSchematicContainer* schematic = nullptr;
        XDSPModuleComponent* trim = nullptr;
    };
}

TEST_F (ModulePanelMenu, SavingToTheCurrentPresetTicksItAndOffersItsRemoval)
{
    ASSERT_NE (trim, nullptr);
    auto& presets = *project->XgetPresetContainer();
    ASSERT_TRUE (presets.XaddProjectPresetData (0, "Preset 1", false));
    auto* display = openTrimPanel();

    // Preset 1 chosen in the project's title bar.
    ASSERT_TRUE (project->XapplyPresetToDSPDevices (0));
    presets.XsetLastOfflinePreset (0);

    ASSERT_NE (display, nullptr);
    auto* widget = firstWidget (*display);
    ASSERT_NE (widget, nullptr);

    // Selected by its menu button, as the menu opens.
    display->XguiComponentSelectRequestHandler (widget);
    widget->XperformPopupAction (firstPresetItem);
    EXPECT_TRUE (project->XisModified());

    juce::PopupMenu menu;
    ASSERT_TRUE (widget->XbuildPopupMenu (menu));
    juce::PopupMenu::Item item;
    ASSERT_TRUE (findItem (menu, firstPresetItem, item));
    EXPECT_TRUE (item.isTicked) << item.text;
    ASSERT_TRUE (findItem (menu, removeFromCurrentPresetItem, item));
    EXPECT_TRUE (item.isEnabled);
}

TEST_F (ModulePanelMenu, AControlTellsWhatItIsBoundToAndItsThirdPartyNameInOnePairOfQuotes)
{
    ASSERT_NE (trim, nullptr);
    trim->XsetName ("Stage Trim");
    XUniqueName registry;
    int entries = 0;
    ASSERT_TRUE (trim->XaddModule3rdPartyControl (0, "PEQGain", registry, entries)) << "the gain, parameter 0 of channel 1";

    auto* display = openTrimPanel();
    ASSERT_NE (display, nullptr);
    auto* widget = firstWidget (*display);
    ASSERT_NE (widget, nullptr);

    EXPECT_EQ (widget->getTooltip(), "Rack\nStage Trim\nCh: 1 Aux: 1 - Gain");

    juce::PopupMenu menu;
    ASSERT_TRUE (widget->XbuildPopupMenu (menu));
    juce::PopupMenu::Item item;
    ASSERT_TRUE (findItem (menu, changeNameItem, item));
    EXPECT_EQ (item.text, "Change 3rd Party Control Object Name : \"PEQGain\"");
}
