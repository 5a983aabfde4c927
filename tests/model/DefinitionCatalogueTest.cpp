#include "foundation/XEmbeddedResources.h"
#include "model/XBaseObject.h"
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XNamedComponent.h"
#include "model/XSharedConstantTables.h"
#include "model/XTypeIdentifiers.h"
#include "XComponentTestObjects.h"
#include "XLogCapture.h"
#include "XScopedClassRegistration.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <set>

namespace
{
    using Manager = XDefinitionLibraryManager;
    using F = XObjectFamily;

    juce::Array<int> sorted (juce::Array<int> values)
    {
        values.sort();
        return values;
    }

    juce::Array<int> range (int first, int last)
    {
        juce::Array<int> values;

        for (int id = first; id <= last; ++id)
            values.add (id);

        return values;
    }

    /** Every identifier of the factory's table whose family is one of these. */
    juce::Array<int> factoryIdentifiers (std::set<F> families)
    {
        juce::Array<int> identifiers;

        for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
        {
            const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

            if (row.kind == XTypeIdentifierKind::object && families.count (row.family) != 0)
                identifiers.addArray (range (row.first, row.last));
        }

        return identifiers;
    }

    /** How many identifiers of the factory build the class. */
    int identifiersOfClass (const juce::String& className)
    {
        int count = 0;

        for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
        {
            const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

            if (row.className != nullptr && className == row.className)
                count += row.last - row.first + 1;
        }

        return count;
    }

    /** The NAME of a definition named after the class the factory builds: the
        class, followed by "_" and the identifier when the class has several. */
    juce::String classDefinitionName (int identifier)
    {
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (identifier);

        if (row == nullptr || row->className == nullptr)
            return {};

        const juce::String className (row->className);
        return identifiersOfClass (className) > 1 ? className + "_" + juce::String (identifier) : className;
    }

    /** The shipped documents loaded into a manager of the test's own. */
    struct ShippedCatalogue
    {
        ShippedCatalogue()
        {
            { XLogCapture opener (1); }
            sandbox = std::make_unique<XSettingsSandbox>();
            XScopedShippedDefinitions::writeEmptyCustomProtocolFile (sandbox->getApplicationFolder());
            loaded = manager.XloadDefinitionLibraries();
        }

        template <typename DefinitionType>
        DefinitionType* get (int identifier) const
        {
            return dynamic_cast<DefinitionType*> (manager.XgetDefinition (identifier));
        }

        std::unique_ptr<XSettingsSandbox> sandbox;
        Manager manager { XDefinitionDocumentSource::XgetEmbeddedDocuments() };
        bool loaded = false;
    };
}

TEST (DefinitionCatalogue, LoadsEveryDocumentWithoutAWarning)
{
    { XLogCapture opener (1); }
    XSettingsSandbox sandbox;
    XScopedShippedDefinitions::writeEmptyCustomProtocolFile (sandbox.getApplicationFolder());
    Manager manager (XDefinitionDocumentSource::XgetEmbeddedDocuments());

    XLogCapture log (2);
    EXPECT_TRUE (manager.XloadDefinitionLibraries());
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");

    for (auto kind : { Manager::XkindDeviceModel, Manager::XkindIOBoard, Manager::XkindDSP, Manager::XkindCTL,
                       Manager::XkindHalvoranDevice, Manager::XkindDravikDevice, Manager::XkindGenericProtocol })
        EXPECT_TRUE (manager.XgetLibraryDefinitionList (kind).isEmpty()) << "kind " << kind;

    EXPECT_EQ (manager.XgetLibraryDefinitionList (Manager::XkindProcessor), juce::Array<int> ({ 610000 }));
    auto* processor = dynamic_cast<XDeviceProcessorDefinition*> (manager.XgetDefinition (610000));
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->XgetName(), "NO_PROCESSOR");
}

TEST (DefinitionCatalogue, EveryIOPointAndLinkClassHasOneEntryNamedAfterItsClass)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    auto ioPoints = range (80000, 80003);
    ioPoints.addArray (range (280000, 280019));
    auto links = range (90000, 90003);
    links.addArray (range (290000, 290016));

    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindIO)), ioPoints);
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindLink)), links);

    for (auto id : ioPoints)
    {
        auto* definition = catalogue.get<XIODefinition> (id);
        ASSERT_NE (definition, nullptr) << id;
        EXPECT_EQ (definition->XgetName(), classDefinitionName (id)) << id;

        if (id >= 280000)
        {
            EXPECT_EQ (definition->XgetDescription(), XSharedConstants::XioKindNames[id - 280000]) << id;
        }
    }

    for (auto id : links)
    {
        auto* definition = catalogue.get<XLinkDefinition> (id);
        ASSERT_NE (definition, nullptr) << id;
        EXPECT_EQ (definition->XgetName(), classDefinitionName (id)) << id;

        // Physical points (kinds 14 to 16) have no links: 290014 on join the controller kinds.
        const auto ioKind = id - 290000 < 14 ? id - 290000 : id - 290000 + 3;

        if (id >= 290000)
        {
            EXPECT_EQ (definition->XgetDescription(), XSharedConstants::XioKindNames[ioKind]) << id;
        }
    }
}

TEST (DefinitionCatalogue, PanelControlsCarryTheNamesTheControlsDeriveTheirKindsFrom)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    auto ownControls = range (112000, 112021);
    ownControls.addArray (range (112100, 112105));
    ownControls.addArray (range (113000, 113005));
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindControl)), ownControls);
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindThirdPartyControl)), range (115000, 115003));
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindGenericControl)), range (116000, 116006));

    struct Entry { int id; const char* name; const char* description; };
    const Entry named[] = {
        { 112000, "Dial", nullptr }, { 112001, "VerticalSlider", nullptr }, { 112002, "HorizontalSlider", nullptr },
        { 112003, "VerticalMeter", nullptr }, { 112004, "HorizontalMeter", nullptr }, { 112005, "ToggleButton", nullptr },
        { 112006, "Led", nullptr }, { 112007, "VerticalPeakMeter", nullptr }, { 112008, "HorizontalPeakMeter", nullptr },
        { 112009, "TextDial", nullptr }, { 112011, "OptionDial", nullptr }, { 112012, "PresetButton", "Preset Button" },
        { 112013, "UpDownDial", nullptr }, { 112014, "UpDownScaleDial", nullptr },
        { 112015, "PresetUpdateButton", "Update Preset Button" }, { 112016, "PageButton", nullptr },
        { 112017, "ActionButton", nullptr }, { 112018, "ToggleRoundButton", nullptr },
        { 112019, "ToggleColorButton", nullptr }, { 112020, "ActionRoundButton", nullptr },
        { 112021, "CompactDial", nullptr }, { 112100, "Label", nullptr }, { 112101, "Image", nullptr },
        { 112102, "Rectangle", nullptr }, { 112103, "Line", nullptr }, { 112104, "Ellispe", nullptr },
        { 112105, "WebBrowser", nullptr },
        { 113000, "MiniButton", "Wall Panel Control Button" }, { 113001, "MiniDial", "Wall Panel Control Dial" },
        { 113002, "VerticalTargetMeter", nullptr }, { 113003, "PelmaControl", "Pelma Panel Control" },
        { 113004, "CANButton", "CAN Panel Control Button" }, { 113005, "CANDial", "CAN Panel Control Dial" },
        { 115000, "3rdPartyButton", nullptr }, { 115001, "3rdPartySlider", nullptr },
        { 115002, "3rdPartyMeter", nullptr }, { 115003, "3rdPartyLED", nullptr },
        { 116000, "GenericPartyButton", nullptr }, { 116001, "GenericSlider", nullptr },
        { 116002, "GenericMeter", nullptr }, { 116003, "GenericLED", nullptr },
        { 116004, "GenericTextBox", "Generic Control TextBox" }, { 116005, "CTLTextBox", "CTL TextBox" },
        { 116006, "CTLTextEditor", "CTL TextEditor" },
    };

    for (const auto& entry : named)
    {
        auto* definition = catalogue.get<XControlDefinition> (entry.id);
        ASSERT_NE (definition, nullptr) << entry.id;
        EXPECT_EQ (definition->XgetName(), entry.name) << entry.id;
        EXPECT_TRUE (definition->XgetDescription().isNotEmpty()) << entry.id;

        if (entry.description != nullptr)
        {
            EXPECT_EQ (definition->XgetDescription(), entry.description) << entry.id;
        }
    }

    struct Panel { int id; const char* templateName; };
    const Panel panelControls[] = {
        { 113000, "ControlMiniButtonTemplate" }, { 113001, "ControlMiniDialTemplate" }, { 113002, "" },
        { 113003, "ControlMiniButtonTemplate" }, { 113004, "ControlMiniButtonTemplate" }, { 113005, "ControlMiniDialTemplate" },
    };

    for (const auto& panel : panelControls)
    {
        auto* definition = catalogue.get<XControlDefinition> (panel.id);
        EXPECT_EQ (definition->XgetCategory1(), "HIDDEN") << panel.id;
        EXPECT_EQ (definition->XgetTemplateName(), panel.templateName) << panel.id;
    }

    for (auto id : range (112100, 112105))
        EXPECT_EQ (catalogue.get<XControlDefinition> (id)->XgetCategory1(), id == 112105 ? "OTHERS" : "DRAWING_ELEMENTS") << id;

    EXPECT_EQ (catalogue.get<XControlDefinition> (112016)->XgetCategory1(), "OTHERS");
}

TEST (DefinitionCatalogue, ContainersEditorsAndWallPanelsCoverTheFactory)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    juce::Array<int> containers;

    for (auto id : factoryIdentifiers ({ F::container, F::projectRecord, F::moduleRecord, F::editingAttributes }))
        if (id < 210000 || id > 210005)
            containers.add (id);

    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindContainer)), sorted (containers));

    auto editors = range (220000, 220015);
    editors.insert (0, 215000);
    editors.addArray (range (220017, 220019));
    EXPECT_EQ (sorted (factoryIdentifiers ({ F::editorOrDisplay })), editors);
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindEditor)), editors);

    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindMiniPanel)), range (210000, 210005));

    for (auto id : range (210000, 210005))
    {
        auto* panel = catalogue.get<XMiniPanelDefinition> (id);
        ASSERT_NE (panel, nullptr) << id;
        EXPECT_EQ (panel->XgetWidth(), 400) << id;
        EXPECT_EQ (panel->XgetHeight(), 400) << id;
    }

    for (auto kind : { Manager::XkindContainer, Manager::XkindEditor, Manager::XkindMiniPanel })
        for (auto id : catalogue.manager.XgetLibraryDefinitionList (kind))
            EXPECT_EQ (catalogue.manager.XgetDefinition (id)->XgetName(), classDefinitionName (id)) << id;
}

TEST (DefinitionCatalogue, SystemComponentsShowTheirSymbolAndHaveSystemPoints)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    struct Entry { int id; const char* name; const char* category; };
    const Entry entries[] = {
        { 70000, "Speaker", "SPEAKER" }, { 70001, "Amplifier", "AMPLIFIER" }, { 70002, "Microphone", "MIC" },
        { 70003, "MediaPlayer", "MEDIA_CENTER" }, { 70004, "EthernetSwitch", "NETWORK" },
        { 70005, "AudioSource", "SIGNALS" }, { 70006, "AudioDestination", "SIGNALS" },
        { 70007, "LogicSource", "SIGNALS" }, { 70008, "LogicDestination", "SIGNALS" },
        { 70010, "Label", "DRAWING_ELEMENTS" }, { 70011, "Rectangle", "DRAWING_ELEMENTS" },
        { 70015, "Image", "DRAWING_ELEMENTS" }, { 70016, "Line", "DRAWING_ELEMENTS" },
        { 70017, "Ellispe", "DRAWING_ELEMENTS" }, { 70018, "UserDefinedBox", "USER_DEFINED" },
        { 70019, "DanteTransmitter", "DANTE_INTERFACE" }, { 70020, "DanteReceiver", "DANTE_INTERFACE" },
    };

    juce::Array<int> identifiers;

    for (const auto& entry : entries)
        identifiers.add (entry.id);

    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindSystemComponent)), identifiers);

    const juce::StringArray symbols { "Amplifier_Symbol_png", "Audio_Symbol_png", "Dante_Symbol_png", "Logic_Symbol_png",
                                      "Mic_Symbol_png", "Network_Symbol_png", "Speaker_Symbol_png" };
    const std::set<int> systemKinds { 2, 4, 5, 9 };
    std::set<juce::String> symbolsUsed;

    for (const auto& entry : entries)
    {
        auto* definition = catalogue.get<XSystemComponentDefinition> (entry.id);
        ASSERT_NE (definition, nullptr) << entry.id;
        EXPECT_EQ (definition->XgetName(), entry.name) << entry.id;
        EXPECT_EQ (definition->XgetCategory1(), entry.category) << entry.id;

        if (juce::String (entry.category) == "DRAWING_ELEMENTS")
        {
            EXPECT_EQ (XTypeIdentifiers::XgetObjectFamily (entry.id), F::drawingItem) << entry.id;
            continue;
        }

        EXPECT_TRUE (symbols.contains (definition->XgetImage())) << entry.id << ": " << definition->XgetImage();
        symbolsUsed.insert (definition->XgetImage());

        bool hasPoints = false;

        for (int type = 0; type < XSharedConstants::XnumIOKinds; ++type)
        {
            if (definition->XisIOTypeUsed (type))
            {
                hasPoints = true;
                EXPECT_EQ (systemKinds.count (type), 1u) << entry.id << " has points of IO kind " << type;
            }
        }

        EXPECT_TRUE (hasPoints) << entry.id;
    }

    EXPECT_EQ (symbolsUsed.size(), (size_t) symbols.size()) << "every symbol is shown by some component";
}

TEST (DefinitionCatalogue, TheSymbolsAreImagesOfTheirListedSizes)
{
    struct Symbol { const char* name; int width; int height; };
    const Symbol symbols[] = {
        { "Amplifier_Symbol_png", 30, 24 }, { "Audio_Symbol_png", 30, 30 }, { "Dante_Symbol_png", 40, 30 },
        { "Logic_Symbol_png", 30, 30 }, { "Mic_Symbol_png", 30, 30 }, { "Network_Symbol_png", 30, 30 },
        { "Speaker_Symbol_png", 30, 30 },
    };

    for (const auto& symbol : symbols)
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (symbol.name, size);
        ASSERT_NE (data, nullptr) << symbol.name;

        juce::MemoryInputStream stream (data, (size_t) size, false);
        const auto image = juce::PNGImageFormat().decodeImage (stream);
        ASSERT_TRUE (image.isValid()) << symbol.name;
        EXPECT_EQ (image.getWidth(), symbol.width) << symbol.name;
        EXPECT_EQ (image.getHeight(), symbol.height) << symbol.name;
    }
}

TEST (DefinitionCatalogue, AFactoryMadeIOPointFindsItsEntry)
{
    // Stands in for the IO point class until its own library registers it.
    XScopedClassRegistration io ("XLocalAudioIO", makePlainCreator<XNamedComponent>());
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    auto point = createObjectAs<XComponent> (280000);
    ASSERT_NE (point, nullptr);
    ASSERT_NE (point->XgetDefinition(), nullptr);
    EXPECT_EQ (point->XgetDefinition()->XgetID(), 280000);
    EXPECT_EQ (point->XgetDefinitionName(), "XLocalAudioIO");
}
