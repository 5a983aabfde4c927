/*
 * Checks the block that stands for a device on the system view: its mapping lines, fill, picture,
 * popup menu and the mapping it performs. Each test makes devices in a fixture project, shows them
 * as blocks on a fake canvas and then compares text, pixels, menus or logged messages. Physical
 * devices come from a fake registry, and mapping goes from a menu item through the block to the
 * device model, whose stored key is read back. Requests such as copy or delete reach a recording
 * listener instead, which writes them to a journal. The blocks must be destroyed before the
 * devices they show and before the shared style is released.
 */
#include "../../devices/XDeviceTestObjects.h"

#include "XFakeCanvasEditor.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLogCapture.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedTextTables.h"

#include "containers/XSystemComponent.h"
#include "devices/XDeviceClasses.h"
#include "gui/canvas/NamedPicture.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/views/XSystemViewClasses.h"

namespace
{
    /** Three generic boxes with a Dante master card (3 network inputs and
        outputs): both maps, a config map only, a control map only. */
    constexpr int bothMaps = 701004;
    constexpr int configMapOnly = 701006;
    constexpr int controlMapOnly = 701007;

    // The attribute left out of an entry stands for a map the device lacks. The last entry names a
    // picture that does not load, which the picture test relies on.
    const juce::String boxes =
        "<DEFINITION ID=\"701004\" NAME=\"Both\" DESC=\"Both\" IMAGE=\"device_generic_png\" MASTER_IO_CARD=\"MASTER_D\""
        " CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\"/>"
        "<DEFINITION ID=\"701006\" NAME=\"Config\" DESC=\"Config\" IMAGE=\"device_generic_png\" MASTER_IO_CARD=\"MASTER_D\""
        " CONF_MAP=\"TRUE\"/>"
        "<DEFINITION ID=\"701007\" NAME=\"Control\" DESC=\"Control\" IMAGE=\"No_Such_png\" MASTER_IO_CARD=\"MASTER_D\""
        " CTL_MAP=\"TRUE\"/>";

    // Text colours of a mapping line: grey when the address is known, brownish red when it is
    // missing.
    const juce::Colour knownText (0xFF808080), missingText (0xFFA52A2A);

    /** A point of a block's plain body: between the pin labels and above the mapping lines. */
    const juce::Point<int> bodyPoint { 50, 72 };

    // Compares channel by channel, alpha included, so the translucent fill of an unmapped block
    // (alpha 153) never passes for an opaque one (255). The small tolerance absorbs the rounding
    // of translucent pixels, which are stored premultiplied.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        auto close = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
        return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
            && close (a.getBlue(), b.getBlue());
    }

    /** Whether any pixel of the area shows the colour (the full-coverage
        pixels of a text show its colour). */
    bool showsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // Smoothed glyph edges blend with the background, so one matching pixel is enough. The
        // tolerance of 8 cannot confuse the two text colours, whose red values are 128 and 165.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, 8))
                    return true;

        return false;
    }

    /** A menu as one line: "id text", " (off)" when disabled, " (ticked)"
        when ticked; "---" for a separator; "[text]" then "{...}" for a submenu. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        // Submenus are described by recursion, so an empty submenu reads "[text] {}" and an empty
        // menu gives an empty string.
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // The order of the tests matters: a separator or submenu is caught before the plain
            // form, which would print an item ID for it.
            if (item.isSeparator)
                lines.add ("---");
            else if (item.subMenu != nullptr)
                lines.add ("[" + item.text + "] {" + describe (*item.subMenu) + "}");
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)")
                           + (item.isTicked ? " (ticked)" : ""));
        }

        return lines.joinIntoString (" | ");
    }

    /** A family block as the families use the base: its own candidates as
        the mapping submenu, then the base items. */
    class XTestFamilyBlock final : public XDeviceGUIComponent
    {
    public:
        using XDeviceGUIComponent::XDeviceGUIComponent;

        // Rebuilds the mapping submenu from the current candidates on each call, so a test can
        // change them or the model flag between two menus.
        bool XbuildPopupMenu (juce::PopupMenu& menu) override
        {
            addMappingSubmenu (menu, candidates, showModel, false);
            return XDeviceGUIComponent::XbuildPopupMenu (menu);
        }

        void XperformPopupAction (int itemID) override
        {
            // Mapping items are tried first. Only an ID that the mapping code does not claim, such
            // as 40 to 43, goes on to the base. The class name passed here appears at the start of
            // the logged messages.
            if (! performMappingItem (itemID, "XTestFamilyBlock", false))
                XDeviceGUIComponent::XperformPopupAction (itemID);
        }

        // Keys of the physical devices to offer, in menu order: the entry at index 0 has item ID
        // 1000001, the next 1000002.
        juce::Array<juce::uint64> candidates;
        bool showModel = false;
    };

    // Holds the models, the fake network and the canvas of one test. The order of its members is
    // also the order of their lifetimes, which matters because they refer to one another.
    class SystemDeviceBlock : public ::testing::Test
    {
    protected:
        SystemDeviceBlock()
        {
            // A fixture is constructed for every test, but the static initialiser runs once per
            // process, so the classes are registered a single time.
            static const bool registered = []
            {
                XregisterDeviceClasses();
                XregisterCanvasClasses();
                XregisterSystemViewClasses();
                return true;
            }();
            juce::ignoreUnused (registered);

            XGUIStyle::XbuildSharedResources();
            editor.canvas.setBounds (0, 0, 600, 400);
        }

        ~SystemDeviceBlock() override
        {
            // The canvas does not own its children, so the blocks are detached from it and then
            // deleted by their array, while the editor and the shared style still exist.
            for (auto* block : blocks)
                editor.canvas.removeChildComponent (block);

            blocks.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        /** A device of the type at 20, 20, as small as it may be. */
        XGenericDevice* addDevice (int typeID)
        {
            auto* device = fixture.add<XGenericDevice> (typeID);
            EXPECT_NE (device, nullptr) << typeID;
            // A size of 10 by 10 lies below the minimum of a block, so the sizes the tests expect,
            // such as 100 by 90, come from the minimum and not from the model.
            device->setPosition (20, 20);
            device->setSize (10, 10);
            return device;
        }

        /** The block of a model, placed on the canvas as the system view places it. */
        template <typename BlockType = XDeviceGUIComponent>
        BlockType& show (XComponent& model)
        {
            auto* block = new BlockType (&model);
            // The array owns the block from here on, so the returned reference is good until the
            // fixture is torn down.
            blocks.add (block);
            // The parent and the initialisation come before the refresh, which is last because it
            // takes the position and size from the model.
            block->XsetParentObject (&editor);
            block->XobjectInitialize();
            block->XaddGUIComponentListener (&listener);
            editor.canvas.addAndMakeVisible (block);
            block->XrefreshFromDataModel();
            return *block;
        }

        static juce::Image snapshotOf (juce::Component& block)
        {
            return block.createComponentSnapshot (block.getLocalBounds(), true, 1.0f);
        }

        /** A registered physical device with a MAC ending in the key. */
        XFakeDiscoveredDevice& addPhysical (juce::uint64 key, const juce::String& name, bool online)
        {
            // The array owns the device while the registry is handed a reference to it. Key 0x44
            // gives the address 00-1D-C1-22-33-44.
            auto& physical = *physicalDevices.add (new XFakeDiscoveredDevice (key));
            physical.name = name;
            physical.modelName = "Model " + name;
            physical.proxyOnline = online ? 1 : 0;
            physical.mac = std::array<juce::uint8, 6> { 0x00, 0x1D, 0xC1, 0x22, 0x33, (juce::uint8) key };
            fixture.registry.add (physical);
            return physical;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        // Declared before the fixture whose registry refers to these devices, so they are
        // destroyed after it.
        juce::OwnedArray<XFakeDiscoveredDevice> physicalDevices;
        DeviceFixture fixture { boxes };
        // Must precede the listener, which writes its requests into this journal.
        juce::StringArray journal;
        XRecordingGUIComponentListener listener { "editor", journal };
        XFakeCanvasEditor editor;
        // The blocks go before the devices.
        juce::OwnedArray<XDeviceGUIComponent> blocks;
    };
}

//==============================================================================
TEST_F (SystemDeviceBlock, AnUnmappedDeviceShowsNotMappedOnAGreyTranslucentBlockAndAMappedOneItsMac)
{
    // Only key 0x44 is on the network. Key 0x55 of the last case is left unregistered on purpose.
    auto& physical = addPhysical (0x44, "Foyer", true);

    struct Case
    {
        const char* name;
        juce::uint64 mapTo;         // 0: stays unmapped
        bool loadedKey;             // the key as a project file gives it, not looked up
        const char* text;
        juce::Colour textColour;
        juce::Colour fill;
    };

    const Case cases[] {
        { "unmapped", 0, false, "Mac : Not Mapped", missingText, juce::Colour (0xFFA0A0A0).withAlpha (0.6f) },
        { "mapped", 0x44, false, "Mac : 00-1D-C1-22-33-44", knownText, juce::Colour (0xFFC0C0C0) },
        { "key of no registered device", 0x55, true, "Mac : Not Mapped", missingText, juce::Colour (0xFFA0A0A0).withAlpha (0.6f) },
    };

    for (const auto& c : cases)
    {
        XGenericDevice* device = nullptr;

        if (c.loadedKey)
        {
            // A loaded key is taken over without asking the registry, which is how a device can
            // hold a key that nobody on the network answers to. The XML carries it in decimal, so
            // 0x55 is written as 85.
            auto created = XBaseObject::XcreateObject (configMapOnly, &fixture.project);
            auto element = juce::parseXML ("<GENERIC_DEVICE DEF_ID=\"701006\" X=\"20\" Y=\"20\" WIDTH=\"10\" HEIGHT=\"10\""
                                           " MAPPED_DEVICE_ID=\"" + juce::String ((juce::int64) c.mapTo) + "\"/>");
            ASSERT_TRUE (element != nullptr && created->XloadXML (*element)) << c.name;
            device = dynamic_cast<XGenericDevice*> (created.get());
            // The I/O points are built by hand here because this path does not go through the
            // fixture's add, and the block takes its height from them.
            device->XreConstructIOPointsFromDefinition();
            fixture.project.XaddChild (std::move (created));
            // The key survives loading although the block is going to read "Not Mapped": the text
            // depends on finding the device, not on having a key.
            ASSERT_EQ (device->getMappedDeviceKey(), c.mapTo) << c.name;
        }
        else
        {
            device = addDevice (configMapOnly);

            if (c.mapTo != 0)
            {
                ASSERT_TRUE (device->XmapPhysicalDevice (c.mapTo)) << c.name;
            }
        }

        // Proves only that the type ID is registered with the factory. The block examined below is
        // a separate one, made by show.
        auto created = XBaseObject::XcreateObject (XDeviceGUIComponent::typeID, nullptr, static_cast<XBaseObject*> (device));
        ASSERT_NE (dynamic_cast<XDeviceGUIComponent*> (created.get()), nullptr) << "the factory makes the block";
        auto& block = show (*device);
        // The position is the model's, while the width and height are the minimum of the block.
        ASSERT_EQ (block.getBounds(), juce::Rectangle<int> (20, 20, 100, 90)) << c.name;

        const auto lines = block.getMappingLines();
        ASSERT_EQ (lines.size(), 1u) << c.name;
        EXPECT_EQ (lines[0].text, c.text) << c.name;
        EXPECT_EQ (lines[0].colour, c.textColour) << c.name;
        // The line is 15 pixels high and sits at the bottom edge: 90 - 15 = 75.
        EXPECT_EQ (lines[0].area, juce::Rectangle<int> (0, 75, 100, 15)) << c.name;

        const auto image = snapshotOf (block);
        // The sampled point at y = 72 lies just above the mapping line, so no text can disturb the
        // fill.
        EXPECT_TRUE (near (image.getPixelAt (bodyPoint.x, bodyPoint.y), c.fill)) << c.name;
        EXPECT_TRUE (showsColour (image, lines[0].area, c.textColour)) << c.name;
        // The opposite colour must be absent as well, or a block that drew both states over each
        // other would pass.
        EXPECT_FALSE (showsColour (image, lines[0].area, c.textColour == knownText ? missingText : knownText)) << c.name;
    }

    juce::ignoreUnused (physical);
}

TEST_F (SystemDeviceBlock, AControlMapAddsTheControlIPLineTenPixelsHigherAndTenToTheMinimumHeight)
{
    // The three devices differ only in their maps, so any difference in height comes from the
    // mapping lines.
    auto& config = show (*addDevice (configMapOnly));
    auto* bothDevice = addDevice (bothMaps);
    auto& both = show (*bothDevice);
    auto& control = show (*addDevice (controlMapOnly));

    // Four inputs of the master card ask for 90 pixels.
    EXPECT_EQ (config.getHeight(), 90);
    // The second line adds ten pixels to the 90 that the inputs need. A control map alone adds
    // nothing, as it has just one line.
    EXPECT_EQ (both.getHeight(), 100);
    EXPECT_EQ (control.getHeight(), 90);

    auto lines = both.getMappingLines();
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].text, "Mac : Not Mapped");
    // In a block 100 high the Mac line starts at 100 - 15 = 85 and the control line ten pixels
    // above it, at 75. The two areas overlap by five pixels.
    EXPECT_EQ (lines[0].area, juce::Rectangle<int> (0, 85, 100, 15));
    EXPECT_EQ (lines[1].text, "Control IP : Not Defined");
    EXPECT_EQ (lines[1].colour, missingText);
    EXPECT_EQ (lines[1].area, juce::Rectangle<int> (0, 75, 100, 15));

    // The lines are fetched again after the change, since the list read earlier is a copy that
    // does not follow the model.
    bothDevice->XsetMappedIPAddress ("10.0.0.5");
    lines = both.getMappingLines();
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[1].text, "Control IP : 10.0.0.5");
    EXPECT_EQ (lines[1].colour, knownText);
    EXPECT_TRUE (showsColour (snapshotOf (both), lines[1].area, knownText));

    // A control map alone: its line at the bottom, and no greyed look (nothing to map).
    lines = control.getMappingLines();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].text, "Control IP : Not Defined");
    EXPECT_EQ (lines[0].area, juce::Rectangle<int> (0, 75, 100, 15));
    // The device has no mapping either, yet its fill is the opaque grey of a mapped one, because
    // without a config map there is no mapping to miss.
    EXPECT_TRUE (near (snapshotOf (control).getPixelAt (bodyPoint.x, bodyPoint.y), juce::Colour (0xFFC0C0C0)));
}

TEST_F (SystemDeviceBlock, WhileMovingOnlyTheBlockItselfIsDrawn)
{
    auto& block = show (*addDevice (configMapOnly));
    // The area is noted before the move starts, so the same pixels can be searched while the line
    // is hidden and after it is back.
    const auto line = block.getMappingLines().at (0).area;

    // The device is unmapped, so at rest its block would be translucent. During the move it must
    // show the opaque fill instead.
    block.XbeginMove();
    const auto image = snapshotOf (block);
    EXPECT_TRUE (near (image.getPixelAt (bodyPoint.x, bodyPoint.y), juce::Colour (0xFFC0C0C0))) << "not greyed";
    EXPECT_FALSE (showsColour (image, line, missingText)) << "no mapping line";
    block.XendMove();

    // Ending the move has to bring the mapping line back without a refresh from the model.
    EXPECT_TRUE (showsColour (snapshotOf (block), line, missingText));
}

TEST_F (SystemDeviceBlock, ShowsThePictureOfItsDeviceWhenItIsAResource)
{
    const auto expected = NamedPicture::load ("device_generic_png");
    // Without this check two pictures that both failed to load would have equal sizes and the
    // comparison would prove nothing.
    ASSERT_TRUE (expected.isValid());

    auto& config = show (*addDevice (configMapOnly));
    EXPECT_EQ (config.getPicture().getWidth(), expected.getWidth());
    EXPECT_EQ (config.getPicture().getHeight(), expected.getHeight());

    // A picture name that matches no resource leaves the block with an invalid image, and the
    // block is still made.
    EXPECT_FALSE (show (*addDevice (controlMapOnly)).getPicture().isValid());
}

TEST_F (SystemDeviceBlock, TheBaseMenuOffersCopyDeleteAndTheStackingMovesOnlyInDesignModeWhileEditable)
{
    auto& block = show (*addDevice (configMapOnly));

    struct Case { int mode, editable; const char* menu; };

    // Mode 0 is the design mode. Leaving it or losing editability empties the menu, but the call
    // still returns true, so the return value does not tell whether there are items.
    for (const auto& c : { Case { 0, 1, "41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back" },
                           Case { 1, 1, "" }, Case { 0, 0, "" } })
    {
        block.XsetOperatingMode (c.mode, c.editable);
        juce::PopupMenu menu;
        EXPECT_TRUE (block.XbuildPopupMenu (menu));
        EXPECT_EQ (describe (menu), c.menu) << c.mode << " " << c.editable;
    }

    struct Action { int itemID; const char* request; };

    for (const auto& a : { Action { 40, "editor delete" }, Action { 41, "editor copy" }, Action { 42, "editor to front" },
                           Action { 43, "editor to back" } })
    {
        // The loop above ended with the block not editable, and the requests are sent all the
        // same: the mode limits what the menu offers, not what an item ID does. The journal is
        // cleared so that each action must produce exactly one entry.
        journal.clear();
        block.XperformPopupAction (a.itemID);
        EXPECT_EQ (journal, juce::StringArray (a.request)) << a.itemID;
    }

    XLogCapture log;
    // A plain block adds no mapping submenu and handles no mapping IDs, so the base reports the ID
    // as invalid.
    block.XperformPopupAction (1000001);
    EXPECT_TRUE (log.hasMessage ("XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=1000001"))
        << "the plain block has no mapping items";
}

TEST_F (SystemDeviceBlock, TheMappingSubmenuTicksTheMappedCandidateWhichUnmapsWhileAnotherMaps)
{
    addPhysical (0x11, "Foyer", true);
    addPhysical (0x12, "Hall", false);
    auto* device = addDevice (configMapOnly);
    auto& block = show<XTestFamilyBlock> (*device);
    block.candidates = { 0x11, 0x12, 0x13 };   // the last one is no longer registered

    // Builds a new menu for each comparison, because ticks and entries are fixed when the menu is
    // built.
    const auto menuText = [&block]
    {
        juce::PopupMenu menu;
        block.XbuildPopupMenu (menu);
        return describe (menu);
    };

    const juce::String baseItems = " | 41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back";

    // Key 0x13 has no registered device and gets no entry, while a device that is offline stays in
    // the list, marked [OFF].
    EXPECT_EQ (menuText(), "[Map Physical Device ...] {1000001 Foyer <00-1D-C1-22-33-11> | 1000002 Hall <00-1D-C1-22-33-12> [OFF]}"
                               + baseItems);

    // Being offline does not prevent mapping, and the block then shows the address as it does for
    // a device that is online.
    block.XperformPopupAction (1000002);
    EXPECT_EQ (device->getMappedDeviceKey(), 0x12u);
    EXPECT_TRUE (block.isShownMapped());
    EXPECT_EQ (block.getMappingLines().at (0).text, "Mac : 00-1D-C1-22-33-12");
    EXPECT_EQ (menuText(), "[Map Physical Device ...] {1000001 Foyer <00-1D-C1-22-33-11> | 1000002 Hall <00-1D-C1-22-33-12> [OFF] (ticked)}"
                               + baseItems);

    // Choosing another entry replaces the mapping directly, with no unmapping in between.
    block.XperformPopupAction (1000001);
    EXPECT_EQ (device->getMappedDeviceKey(), 0x11u) << "another entry maps to it";

    // The same item ID now has the opposite effect, because its device is the one already mapped.
    block.XperformPopupAction (1000001);
    EXPECT_EQ (device->getMappedDeviceKey(), 0u) << "the ticked entry unmaps";
    EXPECT_EQ (block.getMappingLines().at (0).text, "Mac : Not Mapped");

    // The model joins the entry when the family asks for it.
    block.showModel = true;
    EXPECT_TRUE (menuText().startsWith ("[Map Physical Device ...] {1000001 Foyer (Model Foyer) <00-1D-C1-22-33-11> |"));

    // An index past the candidates maps nothing.
    XLogCapture log;
    // Item 1000004 stands for index 3, while the three candidates have the indexes 0 to 2. The
    // device was unmapped above, so its key has to remain 0.
    block.XperformPopupAction (1000004);
    EXPECT_TRUE (log.hasMessage ("XTestFamilyBlock->XperformPopupAction Unable to map device : "));
    EXPECT_EQ (device->getMappedDeviceKey(), 0u);
}

TEST_F (SystemDeviceBlock, APhysicalDeviceThatAnotherDeviceIsMappedToIsNotTakenAndTheWarningNamesThatDevice)
{
    addPhysical (0x11, "Foyer", true);
    addPhysical (0x12, "Hall", true);
    auto* holder = addDevice (configMapOnly);
    holder->XsetName ("Stage Left");
    // The holder takes the physical device through the model, without a menu, so the refusal below
    // depends on the project's state and not on an earlier menu action.
    ASSERT_TRUE (holder->XmapPhysicalDevice (0x11));

    auto* device = addDevice (bothMaps);
    auto& block = show<XTestFamilyBlock> (*device);
    block.candidates = { 0x11, 0x12 };
    juce::PopupMenu menu;
    block.XbuildPopupMenu (menu);

    // Created just before the action, so the boxes it records are those of the steps that follow.
    XFakeMessageBoxPresenter warnings;
    block.XperformPopupAction (1000001);

    // A refusal changes neither side: the device stays unmapped and the holder keeps its key.
    EXPECT_EQ (device->getMappedDeviceKey(), 0u) << "the held physical device is not taken";
    EXPECT_EQ (holder->getMappedDeviceKey(), 0x11u);
    ASSERT_EQ (warnings.shown.size(), 1u);
    EXPECT_EQ (warnings.shown[0].buttons, XMessageBoxPresenter::Buttons::ok) << "a refusal leaves nothing to choose";
    EXPECT_EQ (warnings.shown[0].message, "Device \"Stage Left\" is already mapped to this physical device."
                                       " A physical device can be mapped to one device only.");

    // A free one is taken at once, and the held one once its holder lets it go.
    block.XperformPopupAction (1000002);
    EXPECT_EQ (device->getMappedDeviceKey(), 0x12u);
    // Once the holder has let go, the item that was refused before works, and the device moves
    // straight from 0x12 to 0x11.
    holder->XunmapPhysicalDevice();
    block.XperformPopupAction (1000001);
    EXPECT_EQ (device->getMappedDeviceKey(), 0x11u);
    // Still the one box from the refusal: neither of the two successful mappings warns.
    EXPECT_EQ (warnings.shown.size(), 1u);
}

TEST_F (SystemDeviceBlock, WithoutCandidatesTheSubmenuSaysSoAndWithoutAConfigMapThereIsNone)
{
    auto& block = show<XTestFamilyBlock> (*addDevice (configMapOnly));
    juce::PopupMenu menu;
    block.XbuildPopupMenu (menu);
    EXPECT_TRUE (describe (menu).startsWith ("[Map Physical Device ...] {1000 No Device Available! (off)} | 41 Copy"))
        << describe (menu);

    XLogCapture log;
    // The placeholder is disabled in the menu, but its ID is still claimed by the mapping code,
    // which logs it and maps nothing.
    block.XperformPopupAction (1000);
    EXPECT_TRUE (log.hasMessage ("XTestFamilyBlock->XperformPopupAction ID pressed : 1000"));

    // A registered device and a matching candidate are supplied, so the missing submenu can only
    // be due to the missing config map.
    addPhysical (0x11, "Foyer", true);
    auto& control = show<XTestFamilyBlock> (*addDevice (controlMapOnly));
    control.candidates = { 0x11 };
    juce::PopupMenu controlMenu;
    control.XbuildPopupMenu (controlMenu);
    EXPECT_EQ (describe (controlMenu), "41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back");
}

TEST_F (SystemDeviceBlock, ABlockOfNoDeviceShowsNoMappingStateYetOffersTheBaseItems)
{
    // A system component has a position and size but is no device, so the block has a model
    // without any mapping state to ask for.
    XSystemComponent notADevice;
    notADevice.setSize (10, 10);
    auto& block = show<XTestFamilyBlock> (notADevice);
    block.candidates = { 0x11 };

    EXPECT_TRUE (block.getMappingLines().empty());
    EXPECT_FALSE (block.isShownMapped());
    EXPECT_FALSE (block.getPicture().isValid());
    EXPECT_TRUE (snapshotOf (block).isValid());

    juce::PopupMenu menu;
    EXPECT_TRUE (block.XbuildPopupMenu (menu));
    EXPECT_EQ (describe (menu), "41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back");

    XLogCapture log;
    // The menu offers no mapping item here, yet the ID is still handled as one and ends in the
    // logged failure, without reaching the base.
    block.XperformPopupAction (1000001);
    EXPECT_TRUE (log.hasMessage ("XTestFamilyBlock->XperformPopupAction Unable to map device : "));

    // Without any model it paints nothing of its own and keeps the same menu.
    XDeviceGUIComponent orphan (nullptr);
    orphan.XobjectInitialize();
    // The size is set by hand because there is no model to supply one, and a snapshot needs an
    // area to draw.
    orphan.setSize (100, 70);
    EXPECT_TRUE (orphan.getMappingLines().empty());
    EXPECT_TRUE (snapshotOf (orphan).isValid());
    juce::PopupMenu orphanMenu;
    EXPECT_TRUE (orphan.XbuildPopupMenu (orphanMenu));
    EXPECT_EQ (describe (orphanMenu), "41 Copy | 40 Delete | --- | 42 Move to Top | 43 Move to Back");
}
