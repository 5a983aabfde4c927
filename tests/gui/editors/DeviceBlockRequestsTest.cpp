/*
 * Checks that the menu items and buttons of device blocks in a project view reach the right
 * editor, container or preset. A test puts devices into the project, calls openProject, finds the
 * block that shows a device, triggers one of its actions and looks up the outcome by key in root
 * or in the device itself. Button clicks arrive through the message loop and have to be pumped
 * for, while popup actions are called directly and checked at once. For the new preset dialog, the
 * test itself plays the dialog and sends back its result.
 */
#include "ProjectViewFixture.h"

#include "containers/XDSPBaseDevice.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "devices/XHalvoranDSPDevice.h"
#include "gui/editors/DevicePageRequest.h"
#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "gui/views/XHalvoranDeviceGUIComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"

namespace
{
    constexpr int compactDSP = 700000;
    constexpr int rack2U = 701008;          // CAN bus controller, scheduler and controller
    constexpr int lumora = 701013;
    constexpr int builtInPanel = 701012;
    // Added to a component ID to key a second editor for the same device: ID 5 gives 65536 + 5 =
    // 65541. As long as component IDs stay below 65536, such a key cannot meet a plain ID.
    constexpr juce::uint32 secondKind = 1u << 16;

    using Block = XDravikDSPDeviceGUIComponent;

    class DeviceBlockRequests : public ProjectViewFixture
    {
    protected:
        Block* blockOf (const XComponent* device) const     { return shownObjectOf<Block> (*root, device); }

        // This overload hides the base's titleOf, which takes the panel, so the base has to be
        // named in the call.
        juce::String titleOf (juce::uint32 key) const       { return ProjectViewFixture::titleOf (root->getChildEditorPanel (key)); }
    };

    /** The text and tick of the submenu item with the id, as "text (ticked)"; empty when absent. */
    juce::String itemOf (const juce::PopupMenu& menu, int itemID)
    {
        // The true makes the iterator go down into submenus, and the first item with the id wins.
        // A disabled item gets " (off)" at the end, after any tick.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == itemID)
                return it.getItem().text + (it.getItem().isTicked ? " (ticked)" : "")
                       + (it.getItem().isEnabled ? "" : " (off)");

        return {};
    }

    /** The names the page list shows. */
    juce::StringArray listedPages (XPageSelectionDisplay& list)
    {
        juce::StringArray names;

        // The tree is found by its type among the children. The cast to a reference throws
        // std::bad_cast for a row of another type, so such a row fails the test instead of being
        // skipped.
        for (auto* child : list.getChildren())
            if (auto* tree = dynamic_cast<juce::TreeView*> (child))
                for (int i = 0; i < tree->getRootItem()->getNumSubItems(); ++i)
                    names.add (dynamic_cast<XTreeLeafItem&> (*tree->getRootItem()->getSubItem (i)).XgetText());

        return names;
    }

    // Builds a new menu on each call, so ticks and enabled states are those of the moment; a menu
    // kept from before an action would still show the old ones.
    juce::PopupMenu menuOf (XGUIComponent& block)
    {
        juce::PopupMenu menu;
        block.XbuildPopupMenu (menu);
        return menu;
    }
}

//==============================================================================
TEST_F (DeviceBlockRequests, TheControllerItemAndButtonOpenTheProjectsControlSchematic)
{
    auto* rack = addDevice<XDravikDSPDevice> (rack2U, "Stage Rack", 60, 60);
    ASSERT_NE (rack, nullptr);
    rack->setProjectRole (XBaseDevice::controllerRole, true);
    openProject();

    auto* block = blockOf (rack);
    ASSERT_NE (block, nullptr);
    ASSERT_EQ (itemOf (menuOf (*block), Block::controllerPageItem), "Edit Project Universal Controller Configuration");

    block->XperformPopupAction (Block::controllerPageItem);
    // A fixed key, not one made from the rack's ID, because the schematic opened here belongs to
    // the project.
    const auto key = (juce::uint32) DevicePageRequest::controllerEditorID;
    auto* child = root->getChildEditorPanel (key);
    ASSERT_NE (child, nullptr) << "the menu item opens the controller";
    EXPECT_EQ (root->getChildContainer (key), dynamic_cast<XBaseContainer*> (project->getControlSchematic()));
    EXPECT_EQ (child->XgetEditor()->getShownContainer(), root->getChildContainer (key));
    EXPECT_EQ (titleOf (key), "Project Controller Editor");
    EXPECT_TRUE (child->isVisible());

    // Closed, the button brings the same editor back.
    child->XtitleButtonActionHandler (XTitleBar::closeButton);
    // Closing only hides the panel. It stays registered under its key, so the pointer remains
    // valid and the click below has to bring back this very object.
    ASSERT_FALSE (child->isVisible());
    block->getButton (Block::controllerButton).triggerClick();
    // triggerClick only posts the click; the button's handler runs once the message loop turns.
    ASSERT_TRUE (pumpUntil ([child] { return child->isVisible(); }));
    EXPECT_EQ (root->getChildEditorPanel (key), child);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (DeviceBlockRequests, TheCANButtonAndThePanelMenuOpenTheDesignsTheyName)
{
    auto* rack = addDevice<XDravikDSPDevice> (rack2U, "Stage Rack", 60, 60);
    auto* lobby = addDevice<XDravikControlDevice> (lumora, "Lobby", 400, 60);
    ASSERT_NE (rack, nullptr);
    ASSERT_NE (lobby, nullptr);
    ASSERT_NE (rack->getCANController(), nullptr) << "the 2U model has a CAN bus";
    ASSERT_TRUE (rack->XaddControlDevice (lobby));
    openProject();

    auto* block = blockOf (rack);
    ASSERT_NE (block, nullptr);
    // The CAN controller opens under the rack's ID plus secondKind, which leaves the plain ID
    // free. The control panel below is a device of its own and uses its plain ID.
    const auto rackKey = secondKind + rack->XBaseObject::XgetComponentID();

    block->getButton (Block::canButton).triggerClick();
    ASSERT_TRUE (pumpUntil ([this, rackKey] { return root->getChildEditorPanel (rackKey) != nullptr; }));
    EXPECT_EQ (root->getChildContainer (rackKey), dynamic_cast<XBaseContainer*> (rack->getCANController()));
    EXPECT_TRUE (root->getChildEditorPanel (rackKey)->isVisible());

    // The menu of the associated panels button: the attached design opens under the panel's own id.
    ASSERT_EQ (block->buildAssociatedPanelsMenu().getNumItems(), 1);
    // Panels are counted from 1, as a popup menu keeps 0 for "nothing chosen"; with one entry in
    // the menu, 1 is Lobby.
    block->openAssociatedPanel (1);
    const auto lobbyKey = (juce::uint32) lobby->XBaseObject::XgetComponentID();
    ASSERT_NE (root->getChildEditorPanel (lobbyKey), nullptr);
    EXPECT_EQ (root->getChildContainer (lobbyKey), lobby);
    EXPECT_EQ (titleOf (lobbyKey), "Lobby");

    auto* design = dynamic_cast<XMultiPageEditorPanel*> (root->getChildEditorPanel (lobbyKey));
    ASSERT_NE (design, nullptr);
    EXPECT_EQ (listedPages (design->getPageList()), juce::StringArray ("Page 1")) << "its pages to choose from";
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (DeviceBlockRequests, TheBuiltInPanelAndTheCANControllerShareAKeyButNeverShowEachOther)
{
    // A rack with a built-in panel, as a project file holds it.
    auto original = createObjectAs<XDravikDSPDevice> (rack2U, project.get());
    ASSERT_NE (original, nullptr);
    original->XsetName ("Stage Rack");
    original->XreConstructIOPointsFromDefinition();
    juce::MemoryOutputStream stream;
    ASSERT_TRUE (original->XsaveXML (stream, true, false, false));
    auto text = stream.toString();
    // The last "</" starts the rack's own closing tag, so the panel becomes its last child:
    // <X>...</X> turns into <X>...<DRAVIK_CONTROL_DEVICE .../></X>. This relies on the rack being
    // written with a closing tag, not as <X/>.
    const auto end = text.lastIndexOf ("</");
    text = text.substring (0, end) + "<DRAVIK_CONTROL_DEVICE DEF_ID=\"" + juce::String (builtInPanel)
           + "\" NAME=\"Front Panel\"/>" + text.substring (end);
    auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);

    // A second rack is loaded from the extended text and goes into the project; the original only
    // served to produce that text.
    auto loaded = createObjectAs<XDravikDSPDevice> (rack2U, project.get());
    ASSERT_NE (loaded, nullptr);
    XLogCapture log (1);
    ASSERT_TRUE (loaded->XloadXML (*element)) << log.getMessages().joinIntoString (" | ");
    // Taken before the move below, after which loaded must not be used any more.
    auto* saved = loaded.get();
    project->XaddChild (std::move (loaded));
    saved->resolveDeviceReferences (*project);
    auto* builtIn = saved->getBuiltInControlDevice();
    ASSERT_NE (builtIn, nullptr);
    ASSERT_EQ (saved->getAttachedControlDevices().getFirst(), builtIn);
    openProject();

    auto* block = blockOf (saved);
    ASSERT_NE (block, nullptr);
    // Both designs open under this key, so one panel has to change its container twice: from the
    // CAN controller to the built-in panel and back.
    const auto key = secondKind + saved->XBaseObject::XgetComponentID();

    block->getButton (Block::canButton).triggerClick();
    ASSERT_TRUE (pumpUntil ([this, key] { return root->getChildEditorPanel (key) != nullptr; }));
    ASSERT_EQ (root->getChildContainer (key), dynamic_cast<XBaseContainer*> (saved->getCANController()));

    block->openAssociatedPanel (1);
    EXPECT_EQ (root->getChildContainer (key), builtIn) << "the built-in panel's design, not the CAN controller";
    EXPECT_EQ (titleOf (key), "Front Panel");

    block->getButton (Block::canButton).triggerClick();
    // A panel already exists under the key, so waiting for a non-null one, as above, would return
    // at once. Only the change of container tells that the click was handled.
    ASSERT_TRUE (pumpUntil ([&] { return root->getChildContainer (key) != builtIn; }));
    EXPECT_EQ (root->getChildContainer (key), dynamic_cast<XBaseContainer*> (saved->getCANController()));
}

TEST_F (DeviceBlockRequests, PresetItemsOfCompactAndRackBlocksReachTheirDevice)
{
    XComponent* compact = addDevice<XHalvoranDSPDevice> (compactDSP, "Compact", 60, 60);
    XComponent* rack = addDevice<XDravikDSPDevice> (rack2U, "Stage Rack", 400, 60);
    auto* presets = project->XgetPresetContainer();

    // Preset numbers count from 0 but names and menu texts from 1: preset 0 is "Scene 1", and its
    // menu item 200 reads "(1) - Scene 1".
    for (int n : { 0, 1 })
        ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) n, "Scene " + juce::String (n + 1), true));

    openProject();
    // Presets 0 and 1 exist already, so the compact block creates preset 2 and the rack, in the
    // second round, preset 3.
    int newPreset = 2;

    for (auto* device : { compact, rack })
    {
        auto* dsp = dynamic_cast<XDSPBaseDevice*> (device);
        ASSERT_NE (dsp, nullptr);
        SCOPED_TRACE (device == compact ? "compact" : "rack");
        auto* block = shownObjectOf<XHalvoranDeviceGUIComponent> (*root, device);
        ASSERT_NE (block, nullptr);
        click (*block);
        // The clicked block has to be the only one selected; in the second round this also shows
        // that the compact block has left the selection.
        ASSERT_EQ (root->XgetEditor()->getSelectedComponents(), juce::Array<XGUISizableComponent*> (static_cast<XGUISizableComponent*> (block)));

        // "Save ... to preset 1": the device takes its values into the preset, and the item shows it.
        presets->XsetLastOfflinePreset (1);
        // Preset 1 is the current one while item 200 stores into preset 0, so the two checks after
        // the action tell the chosen preset from the current one.
        EXPECT_EQ (itemOf (menuOf (*block), 200), "(1) - Scene 1");
        block->XperformPopupAction (200);
        EXPECT_TRUE (dsp->XhasModulePreset (0));
        EXPECT_FALSE (dsp->XhasModulePreset (1));
        EXPECT_EQ (itemOf (menuOf (*block), 200), "(1) - Scene 1 (ticked)");

        // "Remove from Current Preset" takes them out of the current preset again.
        presets->XsetLastOfflinePreset (0);
        // Item 50 works on the current preset, so preset 0, the one holding the device's values,
        // had to be made current first.
        EXPECT_EQ (itemOf (menuOf (*block), 50), "Remove from Current Preset");
        block->XperformPopupAction (50);
        EXPECT_FALSE (dsp->XhasModulePreset (0));
        EXPECT_EQ (itemOf (menuOf (*block), 200), "(1) - Scene 1");
        // With nothing left to remove, the item stays in the menu but is switched off.
        EXPECT_EQ (itemOf (menuOf (*block), 50), "Remove from Current Preset (off)");

        // "Create New Preset ...": the preset the dialog makes takes the device's values.
        dialogs.requests.clear();
        block->XperformPopupAction (401);
        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].dialog, XCanvasDialogLauncher::Dialog::newPreset);
        const auto name = "Scene " + juce::String (newPreset + 1);
        // Plays the dialog's part: the preset is created first, so that it exists when its number
        // is sent to the listener waiting under the request's resultID.
        ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) newPreset, name, true));
        XModalDialogResultListener::XdispatchResult (newPreset, dialogs.requests[0].resultID);
        EXPECT_TRUE (dsp->XhasModulePreset (newPreset));
        // In the first round newPreset is 2, so this looks for item 202 with the text "(3) - Scene
        // 3 (ticked)".
        EXPECT_EQ (itemOf (menuOf (*block), 200 + newPreset), "(" + juce::String (newPreset + 1) + ") - " + name + " (ticked)");
        ++newPreset;
    }

    EXPECT_FALSE (dynamic_cast<XDSPBaseDevice*> (compact)->XhasModulePreset (3)) << "each block stores only its own device";
}
