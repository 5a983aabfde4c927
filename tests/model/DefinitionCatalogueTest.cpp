/*
 * Loads the definition documents embedded in the program and checks the catalogue they yield,
 * partly against the factory's identifier table and partly against values written out in the
 * tests. Most tests build a ShippedCatalogue, assert that it loaded, compare the identifier list
 * of a library kind with the expected one, and then fetch single definitions by identifier and
 * cast them to the type under test. Two tests use XScopedShippedDefinitions instead, because they
 * go through the shared manager or a factory-made object rather than a manager of their own. The
 * helpers at the top and in the second unnamed namespace build the expected lists, names and point
 * counts.
 */
#include "foundation/XEmbeddedResources.h"
#include "model/XBaseObject.h"
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XHardwareDefinitions.h"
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

#include <map>
#include <set>

namespace
{
    using Manager = XDefinitionLibraryManager;
    using F = XObjectFamily;

    // Works on a copy, so the caller's list keeps its order. Sorting makes a comparison
    // independent of the order in which a library lists its definitions, while a duplicate or a
    // gap still makes it fail.
    juce::Array<int> sorted (juce::Array<int> values)
    {
        values.sort();
        return values;
    }

    // Both ends are included: range (80000, 80003) gives four identifiers. A last below first
    // gives an empty list. The result is ascending, which lets it stand unsorted as the expected
    // side of a comparison.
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
        // Identifiers come out in the order of the table's rows, which need not be ascending, so
        // callers sort the result before comparing.
        juce::Array<int> identifiers;

        for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
        {
            const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

            // The family alone is not enough: a row of another kind than object is skipped even
            // when its family matches. A row covers a run of identifiers, so it is expanded into
            // one entry for each.
            if (row.kind == XTypeIdentifierKind::object && families.count (row.family) != 0)
                identifiers.addArray (range (row.first, row.last));
        }

        return identifiers;
    }

    /** How many identifiers of the factory build the class. */
    int identifiersOfClass (const juce::String& className)
    {
        // A class may appear in several rows, so the whole table is summed instead of stopping at
        // the first match.
        int count = 0;

        for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
        {
            const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

            // Rows without a class name are passed over before the comparison. Both ends of a row
            // belong to it, hence the + 1: a row from 10 to 12 adds 3.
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

        // An identifier the factory does not know, or one without a class, gives an empty name
        // rather than a failure here; the comparison in the calling test then shows it.
        if (row == nullptr || row->className == nullptr)
            return {};

        const juce::String className (row->className);
        // The suffix keeps names distinct when one class serves several identifiers. A class "A"
        // built for 5 and 6 gives "A_5" and "A_6", whereas a class built for 5 alone gives plain
        // "A".
        return identifiersOfClass (className) > 1 ? className + "_" + juce::String (identifier) : className;
    }

    /** The shipped documents loaded into a manager of the test's own. */
    struct ShippedCatalogue
    {
        // The manager member already exists when this body runs, but it holds nothing from the
        // documents until the load on the last line. Everything the load may need has to be set up
        // before that line.
        ShippedCatalogue()
        {
            { XLogCapture opener (1); }
            // The sandbox supplies the application folder into which the empty custom protocol
            // file is written, so it must be created first. It is held by pointer so that it can
            // be created here, after the short-lived log capture has closed, and not during member
            // initialisation.
            sandbox = std::make_unique<XSettingsSandbox>();
            XScopedShippedDefinitions::writeEmptyCustomProtocolFile (sandbox->getApplicationFolder());
            loaded = manager.XloadDefinitionLibraries();
        }

        // Gives null both for an identifier without a definition and for a definition of another
        // type, so one null check in a test covers the two cases. Callers do not own the result
        // and must not delete it.
        template <typename DefinitionType>
        DefinitionType* get (int identifier) const
        {
            return dynamic_cast<DefinitionType*> (manager.XgetDefinition (identifier));
        }

        // Declared ahead of the manager on purpose: members are destroyed in reverse order, so the
        // sandbox outlives the manager that was loaded inside it.
        std::unique_ptr<XSettingsSandbox> sandbox;
        Manager manager { XDefinitionDocumentSource::XgetEmbeddedDocuments() };
        // Keeps the result of the load, since a constructor cannot return it. Tests assert it
        // first, so a failed load stops them there instead of producing a row of missing
        // definitions.
        bool loaded = false;
    };
}

// Builds its manager by hand instead of using ShippedCatalogue, because the log must be watched
// during the load itself, which that struct performs inside its constructor.
TEST (DefinitionCatalogue, LoadsEveryDocumentWithoutAWarning)
{
    { XLogCapture opener (1); }
    XSettingsSandbox sandbox;
    XScopedShippedDefinitions::writeEmptyCustomProtocolFile (sandbox.getApplicationFolder());
    Manager manager (XDefinitionDocumentSource::XgetEmbeddedDocuments());

    // Opened directly before the load, after sandbox, protocol file and manager are in place, so
    // that what is checked is the load and not the preparation. On failure the captured lines are
    // printed, which tells which document complained.
    XLogCapture log (2);
    EXPECT_TRUE (manager.XloadDefinitionLibraries());
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");

    // Console devices serve only old designs: the compact device document holds none.
    EXPECT_TRUE (manager.XgetLibraryDefinitionList (Manager::XkindHalvoranDevice).isEmpty());

    // A coarse check that none of these libraries came out empty. The exact contents of the IO
    // board and DSP libraries are compared in tests further down.
    for (auto kind : { Manager::XkindIOBoard, Manager::XkindDSP, Manager::XkindCTL, Manager::XkindDeviceModel,
                       Manager::XkindDravikDevice, Manager::XkindGenericProtocol })
        EXPECT_FALSE (manager.XgetLibraryDefinitionList (kind).isEmpty()) << "kind " << kind;

    // Four processors, 610000 to 610003. The first is the placeholder for having no processor and
    // is a definition in its own right, not a missing entry.
    EXPECT_EQ (sorted (manager.XgetLibraryDefinitionList (Manager::XkindProcessor)), range (610000, 610003));
    auto* processor = dynamic_cast<XDeviceProcessorDefinition*> (manager.XgetDefinition (610000));
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->XgetName(), "NO_PROCESSOR");
}

TEST (DefinitionCatalogue, EveryIOPointAndLinkClassHasOneEntryNamedAfterItsClass)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // Points and links each come in two runs: 4 + 20 identifiers for points and 4 + 17 for links.
    // The second link run is three shorter because three of the twenty point kinds have no link.
    // The lists are built in ascending order, as only the catalogue's side is sorted.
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

        // In the 280000 run the offset is the IO kind, so 280005 must be described by entry 5 of
        // the name table. For the 80000 run the offset would be negative, and only the name is
        // checked.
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

        // Offsets below 14 are the kind itself and later ones skip three: 290013 maps to kind 13,
        // 290014 to 17 and 290016 to 19. For a link of the 90000 run ioKind is a negative number,
        // so it must not be used as an index outside this condition.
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

    // The control library holds three separate runs, while third-party and generic controls live
    // under kinds of their own. Adding a control to the documents means extending the matching
    // range here as well as the table below.
    auto ownControls = range (112000, 112021);
    ownControls.addArray (range (112100, 112105));
    ownControls.addArray (range (113000, 113005));
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindControl)), ownControls);
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindThirdPartyControl)), range (115000, 115003));
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindGenericControl)), range (116000, 116006));

    // A null description means that any non-empty text will do; otherwise the text has to match
    // exactly.
    struct Entry { int id; const char* name; const char* description; };
    // Names are compared letter for letter, including case, because a changed name changes the
    // kind a control derives from it. 112010 has no row here, so for that identifier this test
    // checks presence in the library only.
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

    // The assertion on the pointer ends the test at the first missing control. The later loops
    // over the same identifiers rely on that and use their pointers without a check of their own.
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

    // An empty template name is an expected value and not a wildcard: 113002 must name no
    // template.
    struct Panel { int id; const char* templateName; };
    const Panel panelControls[] = {
        { 113000, "ControlMiniButtonTemplate" }, { 113001, "ControlMiniDialTemplate" }, { 113002, "" },
        { 113003, "ControlMiniButtonTemplate" }, { 113004, "ControlMiniButtonTemplate" }, { 113005, "ControlMiniDialTemplate" },
    };

    // The six panel controls stay in the "HIDDEN" category. Buttons and dials share templates, so
    // three identifiers lead to the button template and two to the dial template.
    for (const auto& panel : panelControls)
    {
        auto* definition = catalogue.get<XControlDefinition> (panel.id);
        EXPECT_EQ (definition->XgetCategory1(), "HIDDEN") << panel.id;
        EXPECT_EQ (definition->XgetTemplateName(), panel.templateName) << panel.id;
    }

    // The drawing run ends with one exception: 112105 is filed under "OTHERS" while 112100 to
    // 112104 are drawing elements.
    for (auto id : range (112100, 112105))
        EXPECT_EQ (catalogue.get<XControlDefinition> (id)->XgetCategory1(), id == 112105 ? "OTHERS" : "DRAWING_ELEMENTS") << id;

    EXPECT_EQ (catalogue.get<XControlDefinition> (112016)->XgetCategory1(), "OTHERS");
}

TEST (DefinitionCatalogue, ContainersEditorsAndWallPanelsCoverTheFactory)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // Built from the factory's table rather than from literals, so a class added to one of these
    // families without a definition makes the test fail. 210000 to 210005 are taken out because
    // the catalogue lists them as mini panels, which are checked separately below.
    juce::Array<int> containers;

    for (auto id : factoryIdentifiers ({ F::container, F::projectRecord, F::moduleRecord, F::editingAttributes }))
        if (id < 210000 || id > 210005)
            containers.add (id);

    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindContainer)), sorted (containers));

    // 215000 goes to the front to keep the expected list ascending, and the two ranges leave out
    // 220016. That makes 1 + 16 + 3 = 20 editors.
    auto editors = range (220000, 220015);
    editors.insert (0, 215000);
    editors.addArray (range (220017, 220019));
    // The factory's identifiers and the library's are both compared with the same list, so a
    // failure shows which of the two has moved away from it.
    EXPECT_EQ (sorted (factoryIdentifiers ({ F::editorOrDisplay })), editors);
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindEditor)), editors);

    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindMiniPanel)), range (210000, 210005));

    // Panel size comes from the definition, and the six panels share one size of 400 by 400.
    for (auto id : range (210000, 210005))
    {
        auto* panel = catalogue.get<XMiniPanelDefinition> (id);
        ASSERT_NE (panel, nullptr) << id;
        EXPECT_EQ (panel->XgetWidth(), 400) << id;
        EXPECT_EQ (panel->XgetHeight(), 400) << id;
    }

    // Goes through what the libraries really list, so a further entry in one of these three kinds
    // has its name checked too without a change here.
    for (auto kind : { Manager::XkindContainer, Manager::XkindEditor, Manager::XkindMiniPanel })
        for (auto id : catalogue.manager.XgetLibraryDefinitionList (kind))
            EXPECT_EQ (catalogue.manager.XgetDefinition (id)->XgetName(), classDefinitionName (id)) << id;
}

TEST (DefinitionCatalogue, SystemComponentsShowTheirSymbolAndHaveSystemPoints)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    struct Entry { int id; const char* name; const char* category; };
    // Keep the rows in ascending order of identifier: the expected list is taken from them as it
    // stands, and only the catalogue's list is sorted. The gaps in the numbering are part of the
    // check.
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
    // The IO kinds a system component may have points of. The master board table further down uses
    // the same numbers for Dante (2), audio (4), logic (5) and Ethernet (9).
    const std::set<int> systemKinds { 2, 4, 5, 9 };
    std::set<juce::String> symbolsUsed;

    for (const auto& entry : entries)
    {
        auto* definition = catalogue.get<XSystemComponentDefinition> (entry.id);
        ASSERT_NE (definition, nullptr) << entry.id;
        EXPECT_EQ (definition->XgetName(), entry.name) << entry.id;
        EXPECT_EQ (definition->XgetCategory1(), entry.category) << entry.id;

        // Drawing items have no symbol or points to check, so their family in the factory is
        // compared and the rest of the loop is skipped. Without the skip they would be held to
        // rules meant for devices.
        if (juce::String (entry.category) == "DRAWING_ELEMENTS")
        {
            EXPECT_EQ (XTypeIdentifiers::XgetObjectFamily (entry.id), F::drawingItem) << entry.id;
            continue;
        }

        // Not fatal, so one wrong symbol does not hide the state of the other components. The name
        // is printed because an image outside the list cannot be told from the identifier alone.
        EXPECT_TRUE (symbols.contains (definition->XgetImage())) << entry.id << ": " << definition->XgetImage();
        symbolsUsed.insert (definition->XgetImage());

        bool hasPoints = false;

        // Two rules in one pass: a used kind must belong to the permitted set, and at least one
        // kind must be used. A component without points would satisfy the first rule alone, hence
        // the flag.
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

    // The set drops repeats, so with each image known to be in the list, equal sizes mean that no
    // symbol is left unused. An image from outside the list could even out the count, but the
    // check in the loop has failed by then.
    EXPECT_EQ (symbolsUsed.size(), (size_t) symbols.size()) << "every symbol is shown by some component";
}

// Needs no catalogue, as it reads the embedded resources directly. The names are the seven image
// names that the system components may show.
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
        // Filled in by the lookup below and needed because the returned pointer carries no length.
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (symbol.name, size);
        ASSERT_NE (data, nullptr) << symbol.name;

        // The last argument tells the stream not to copy the bytes. It reads the resource in
        // place, so the data has to stay valid while the image is decoded.
        juce::MemoryInputStream stream (data, (size_t) size, false);
        const auto image = juce::PNGImageFormat().decodeImage (stream);
        // Data that cannot be decoded as PNG gives an invalid image rather than an exception.
        // Stopping here keeps the size checks from reporting a misleading zero.
        ASSERT_TRUE (image.isValid()) << symbol.name;
        EXPECT_EQ (image.getWidth(), symbol.width) << symbol.name;
        EXPECT_EQ (image.getHeight(), symbol.height) << symbol.name;
    }
}

TEST (DefinitionCatalogue, AFactoryMadeIOPointFindsItsEntry)
{
    // Stands in for the IO point class until its own library registers it.
    XScopedClassRegistration io ("XLocalAudioIO", makePlainCreator<XNamedComponent>());
    // The factory call below is given no manager, so the point has to find its definition through
    // shared state. This object puts the shipped definitions there for the length of the test and
    // must therefore exist before the point is created.
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // The identifier alone links the two sides: the factory picks the registered creator from it,
    // and the created point looks up its definition with it.
    auto point = createObjectAs<XComponent> (280000);
    ASSERT_NE (point, nullptr);
    ASSERT_NE (point->XgetDefinition(), nullptr);
    EXPECT_EQ (point->XgetDefinition()->XgetID(), 280000);
    // The plain class name, without "_280000" appended.
    EXPECT_EQ (point->XgetDefinitionName(), "XLocalAudioIO");
}

//==============================================================================
namespace
{
    using Module = XDSPModuleDefinition;

    // The side argument of XgetIOCount. The third value counts points that have no direction and
    // is not the sum of the other two: board 600100 has four inputs, and its total over the three
    // sides is still four.
    constexpr int inputSide = 0, outputSide = 1, bothSides = 2;
    // The group argument of XgetIOCount. Points repeated for each channel of a module are in group
    // 1, and the points of boards are in group 3.
    constexpr int channelGroup = 1, cardGroup = 3;
    // The three kinds that have no link class of their own, which is why the link identifiers
    // above skip them.
    constexpr int physicalAudio = 14, physicalLogic = 15, physicalControl = 16;

    // Names of definitions 610002 and 610003, with the compact one below being 610001. They are
    // used both to ask a module where it may run and to look processors up by name, so they must
    // match the documents exactly.
    const juce::StringArray rackProcessors { "DRAVIK_DSP_1C", "DRAVIK_DSP_2C" };
    constexpr const char* compactProcessor = "HALVORAN_DSP";

    /** The physical point kind the factory's class of a card or IO module links. */
    int physicalKindOfClass (int id)
    {
        // Built once, on the first call, and keyed by class name because several identifiers can
        // share a class.
        static const std::map<juce::String, int> kinds {
            { "XDSPAudioIOModuleComponent", physicalAudio },           { "XDSPNetworkIOModuleComponent", physicalAudio },
            { "XDSPAudioPhysicalIOCardComponent", physicalAudio },     { "XDSPNetworkPhysicalIOCardComponent", physicalAudio },
            { "XDSPLogicIOModuleComponent", physicalLogic },           { "XDSPLogicPhysicalIOCardComponent", physicalLogic },
            { "XDSPRelayPhysicalOutputCardComponent", physicalLogic }, { "XDSPTriggerActionIOCardComponent", physicalLogic },
            { "XDSPNetworkLogicPhysicalIOCardComponent", physicalLogic },
            { "XDSPControlIOModuleComponent", physicalControl },       { "XDSPControlPhysicalIOCardComponent", physicalControl },
            { "XDSPNetworkControlPhysicalIOCardComponent", physicalControl },
            { "XDSPSerialPhysicalIOCardComponent", physicalControl },
        };

        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (id);
        // An unknown identifier and a row without a class both end up at end(), so a null name is
        // never turned into a key. Those cases and a class missing from the map give -1.
        const auto found = row != nullptr && row->className != nullptr ? kinds.find (row->className) : kinds.end();
        return found != kinds.end() ? found->second : -1;
    }

    /** The schematic point kind beside a physical one: audio, logic, control. */
    int localKindOf (int physicalKind)
    {
        // Whatever is neither physical audio nor physical logic comes out as 6, including the -1
        // of an unknown class. Check the kind before calling this.
        return physicalKind == physicalAudio ? 0 : physicalKind == physicalLogic ? 1 : 6;
    }

    // Adds up each combination of group, kind and side. Tests use it next to a check of single
    // points: if one named point is there and the total is 1, there can be no stray point in
    // another group or side.
    int totalPoints (const XConnectivityObjectDefinition& definition)
    {
        int total = 0;

        for (int group = 0; group < 4; ++group)
            for (int type = 0; type < XSharedConstants::XnumIOKinds; ++type)
                for (int side = inputSide; side <= bothSides; ++side)
                    total += definition.XgetIOCount (group, type, side);

        return total;
    }

    // Joins the lists in the order given and keeps duplicates. It does not sort, so a comparison
    // with a library list needs sorted() around it unless the parts already ascend.
    juce::Array<int> concatenated (std::initializer_list<juce::Array<int>> lists)
    {
        juce::Array<int> result;

        for (const auto& list : lists)
            result.addArray (list);

        return result;
    }
}

TEST (DefinitionCatalogue, TheDSPDocumentHoldsTheIOCardFixedAndProcessingModules)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // 65518 and 65519 are left out between the ranges on purpose; the test of the fixed modules
    // checks that they are absent.
    const auto hardware = concatenated ({ { 3, 4, 63, 64, 73, 74 }, range (116, 119), range (121, 123),
                                          range (65505, 65515), range (65516, 65517), range (65520, 65531) });
    const auto processing = concatenated ({ { 1, 2 }, range (5, 36), { 39, 41, 42, 51 }, range (53, 56), { 65, 66, 125 },
                                            range (512, 523), range (525, 527), range (1001, 1006) });
    // The three terms are the 13 IO modules, 19 card modules and 6 fixed modules that the next
    // three tests go through one by one. The size check catches a slip in the ranges above, apart
    // from the documents.
    EXPECT_EQ (hardware.size(), 13 + 19 + 6);
    EXPECT_EQ (processing.size(), 66);
    // Both sides are sorted because hardware and processing identifiers interleave: 3 and 4 are
    // hardware, 1, 2 and 5 are not.
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindDSP)), sorted (concatenated ({ hardware, processing })));
}

TEST (DefinitionCatalogue, IOModulesJoinOnePhysicalAndOneSchematicPointPerChannel)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    struct Entry { int id; const char* name; bool input; };
    // A null name means that the name itself is left open. It still has to differ from the others,
    // which the set of names checks at the end.
    const Entry entries[] = {
        { 3, "InAnlg_0", true }, { 4, "OutAnlg0", false }, { 63, "InNet__0", true }, { 64, "OutNet_0", false },
        { 73, "InLog__0", true }, { 74, "OutLog_0", false }, { 116, nullptr, true }, { 117, nullptr, false },
        { 118, nullptr, true }, { 119, nullptr, false }, { 121, nullptr, true }, { 122, nullptr, true }, { 123, nullptr, false },
    };

    std::set<juce::String> names;
    int expanders = 0;

    for (const auto& entry : entries)
    {
        auto* module = catalogue.get<Module> (entry.id);
        ASSERT_NE (module, nullptr) << entry.id;

        if (entry.name != nullptr)
        {
            EXPECT_EQ (module->XgetName(), entry.name) << entry.id;
        }

        names.insert (module->XgetName());
        // Source and output exclude each other here: an input module brings signals into the
        // schematic, and an output module takes them out.
        EXPECT_EQ (module->XisSignalSource(), entry.input) << entry.id;
        EXPECT_EQ (module->XisSignalOutput(), ! entry.input) << entry.id;
        EXPECT_TRUE (module->XisPhysicalIO()) << entry.id << " writes no channel words without it";
        EXPECT_EQ (module->XisNetworkIO(), entry.id == 63 || entry.id == 64) << entry.id;
        EXPECT_FALSE (module->XisHidden()) << entry.id;
        EXPECT_EQ (module->XgetInputChannelChoices(), range (1, 64)) << entry.id;

        // The two points lie on opposite sides. An input module of physical audio has one point of
        // kind 14 on side 0, where the hardware arrives, and one of kind 0 on side 1, which the
        // schematic links to. An output module has both sides swapped.
        const auto physical = physicalKindOfClass (entry.id);
        // Has to come before localKindOf, which would turn an unknown class into a control point
        // without complaint.
        ASSERT_NE (physical, -1) << entry.id;
        const auto physicalSide = entry.input ? inputSide : outputSide;
        const auto localSide = entry.input ? outputSide : inputSide;
        EXPECT_EQ (module->XgetIOCount (channelGroup, localKindOf (physical), localSide), 1) << entry.id;

        if (module->XisExpanderNetworkIO())
        {
            // Reaches the network channels by number, not through a card.
            ++expanders;
            // Together with the check of the schematic point above, a total of 1 means that the
            // physical point is absent.
            EXPECT_EQ (totalPoints (*module), 1) << entry.id;
        }
        else
        {
            EXPECT_EQ (module->XgetIOCount (channelGroup, physical, physicalSide), 1) << entry.id;
            EXPECT_EQ (totalPoints (*module), 2) << entry.id;
        }

        // 116 to 123 serve the rack cards only.
        EXPECT_EQ (module->xisProcessorAllowed (compactProcessor), entry.id < 116) << entry.id;

        for (const auto& rack : rackProcessors)
            EXPECT_TRUE (module->xisProcessorAllowed (rack)) << entry.id << " on " << rack;
    }

    // Exactly one of the thirteen takes the expander branch. Without this count, a flag lost from
    // the document or set on a further module would be noticed less directly.
    EXPECT_EQ (expanders, 1);
    // Fewer names than rows would mean that two modules share a name.
    EXPECT_EQ (names.size(), std::size (entries));
}

TEST (DefinitionCatalogue, CardModulesOfferOnePhysicalPointPerChannelOnTheirSide)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // The IO label text of each card kind and direction.
    struct Entry { int id; const char* name; const char* label; };
    const Entry entries[] = {
        { 65505, "LTCardO0", "Relay Out" },    { 65506, nullptr, "Serial Out" },          { 65507, nullptr, "Serial In" },
        { 65508, nullptr, "Network Control Out" }, { 65509, nullptr, "Network Control In" },
        { 65510, nullptr, "Network Logic Out" },   { 65511, nullptr, "Network Logic In" },
        { 65512, nullptr, "USB Out" },         { 65513, nullptr, "USB In" },              { 65514, nullptr, "AES/EBU Out" },
        { 65515, nullptr, "AES/EBU In" },      { 65520, "DraTrig0", "Trigger Action" },   { 65521, "CCardIn0", "Control In" },
        { 65522, "LCardOu0", "Logic Out" },    { 65523, "LCardIn0", "Logic In" },         { 65524, "DCardOu0", "Dante Out" },
        { 65525, "DCardIn0", "Dante In" },     { 65526, "ACardOu0", "Analog Out" },       { 65527, "ACardIn0", "Analog In" },
    };

    // Collects the names in order to find duplicates, as for the IO modules: rows with a null name
    // are checked for being unique and not for their text.
    std::set<juce::String> names;

    for (const auto& entry : entries)
    {
        auto* module = catalogue.get<Module> (entry.id);
        ASSERT_NE (module, nullptr) << entry.id;

        if (entry.name != nullptr)
        {
            EXPECT_EQ (module->XgetName(), entry.name) << entry.id;
        }

        names.insert (module->XgetName());
        EXPECT_TRUE (module->XisHidden()) << entry.id;
        EXPECT_EQ (module->XgetCategory1(), "HIDDEN") << entry.id;

        // Within two runs the odd identifiers are inputs: 65507 to 65515 and 65521 to 65527. The
        // helper accepts 0 up to its limit and rejects negative values, so 65507 gives 0 and
        // passes, while 65505 is odd but gives -2 and counts as an output. 65520 is even and also
        // counts as an output.
        const auto isInputCard = entry.id % 2 == 1 && (juce::isPositiveAndNotGreaterThan (entry.id - 65507, 65515 - 65507)
                                                       || juce::isPositiveAndNotGreaterThan (entry.id - 65521, 65527 - 65521));
        EXPECT_EQ (module->XisSignalSource(), isInputCard) << entry.id;
        EXPECT_EQ (module->XisSignalOutput(), ! isInputCard) << entry.id;

        // An input card hands the device's inputs on: its points are outputs.
        const auto physical = physicalKindOfClass (entry.id);
        // The reverse of the IO modules, whose physical point is an input when they are inputs. A
        // card's output can thus meet a module's input of the same physical kind.
        const auto side = isInputCard ? outputSide : inputSide;
        EXPECT_EQ (module->XgetIOCount (channelGroup, physical, side), 1) << entry.id;
        EXPECT_EQ (totalPoints (*module), 1) << entry.id;
        // The index 0 asks for the label of the first point, and the total of 1 checked above
        // shows that there is no second one.
        EXPECT_EQ (module->XgetIOLabel (channelGroup, physical, side, 0), entry.label) << entry.id;
        EXPECT_EQ (module->XgetInputChannelChoices(), range (1, 64)) << entry.id;

        // Card modules are for the rack processors alone, unlike the IO modules below 116, which
        // the compact processor may run too.
        EXPECT_FALSE (module->xisProcessorAllowed (compactProcessor)) << entry.id;

        for (const auto& rack : rackProcessors)
            EXPECT_TRUE (module->xisProcessorAllowed (rack)) << entry.id << " on " << rack;
    }

    EXPECT_EQ (names.size(), std::size (entries));
}

TEST (DefinitionCatalogue, FixedModulesHoldTheParametersOfTheDeviceBlocks)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    struct Entry { int id; const char* name; bool compact; bool rack; };
    // The flags tell which family may run the module. 65530 is the one row with both set, as the
    // compact and the rack processors share their system module.
    const Entry entries[] = {
        { 65529, "CPU____0", true, false }, { 65531, nullptr, true, false }, { 65530, nullptr, true, true },
        { 65517, "DRVCPU_0", false, true }, { 65516, "DRVANLG0", false, true }, { 65528, nullptr, false, true },
    };

    for (const auto& entry : entries)
    {
        auto* module = catalogue.get<Module> (entry.id);
        ASSERT_NE (module, nullptr) << entry.id;

        if (entry.name != nullptr)
        {
            EXPECT_EQ (module->XgetName(), entry.name) << entry.id;
        }

        EXPECT_TRUE (module->XisHidden()) << entry.id;
        EXPECT_EQ (module->XgetCategory1(), "HIDDEN") << entry.id;
        // With no points at all, nothing in a schematic can be linked to these modules; what they
        // carry is their parameters.
        EXPECT_EQ (totalPoints (*module), 0) << entry.id;
        EXPECT_EQ (module->xisProcessorAllowed (compactProcessor), entry.compact) << entry.id;
        EXPECT_EQ (module->xisProcessorAllowed ("DRAVIK_DSP_2C"), entry.rack) << entry.id;
    }

    const auto list = catalogue.manager.XgetLibraryDefinitionList (Manager::XkindDSP);
    // The numbers between the rack's fixed modules and the card modules that start at 65520 must
    // stay without a definition.
    EXPECT_FALSE (list.contains (65518));
    EXPECT_FALSE (list.contains (65519));

    // Null when the module is missing, when it has no parameter of that index, or when the
    // parameter is not a DSP one. A single assertion at the call therefore covers the three cases.
    const auto parameter = [&] (int module, int id) -> XDSPParameterDefinition*
    {
        auto* definition = catalogue.get<Module> (module);
        return definition != nullptr ? dynamic_cast<XDSPParameterDefinition*> (definition->xfindParameterDefinitionByIndex (id)) : nullptr;
    };

    // The CPU action, once per module; the rack CPU keeps it under the same
    // address, so a binding renamed from "CPU____0" to "DRVCPU_0" still finds it.
    for (auto id : { 65529, 65517 })
    {
        auto* action = parameter (id, 0);
        ASSERT_NE (action, nullptr) << id;
        EXPECT_EQ (action->XgetModuleType(), 7) << id;
        // Policy 1 goes with a parameter that exists once in a module; policy 2, expected further
        // down, goes with one that is repeated for each channel.
        EXPECT_EQ (action->XgetDuplicatePolicy(), 1) << id;
    }

    // The compact CPU module has the action and nothing else, while the rack one also holds the
    // trigger parameters 7 and 8 checked next.
    EXPECT_EQ (catalogue.get<Module> (65529)->XgetParameterIDs(), juce::Array<int> ({ 0 }));

    // Action triggers: enable and value per channel, up to 64 channels.
    auto* enable = parameter (65517, 7);
    auto* value = parameter (65517, 8);
    // Checked before the loop over both pointers, which uses them without a test of its own.
    ASSERT_NE (enable, nullptr);
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (enable->XgetMinimum(), 0);
    EXPECT_EQ (enable->XgetMaximum(), 1);
    EXPECT_EQ (catalogue.get<Module> (65517)->XgetInputChannelChoices(), range (1, 64));

    for (auto* trigger : { enable, value })
    {
        EXPECT_EQ (trigger->XgetModuleType(), 7);
        EXPECT_EQ (trigger->XgetDuplicatePolicy(), 2);
        EXPECT_FALSE (trigger->XisPresettable());
    }

    // Hardware and system modules: every parameter is one per channel and kept
    // out of presets, so that the cards can fill them; the hardware modules
    // carry the mic-preamplifier and logic-output settings.
    for (auto id : { 65531, 65516, 65530, 65528 })
    {
        // Used without a null check because the table loop above has already asserted these
        // modules.
        auto* module = catalogue.get<Module> (id);
        int micPre = 0, logicOut = 0;
        EXPECT_FALSE (module->XgetParameterIDs().isEmpty()) << id;

        for (auto number : module->XgetParameterIDs())
        {
            auto* channelParameter = parameter (id, number);
            ASSERT_NE (channelParameter, nullptr) << id << " P" << number;
            EXPECT_EQ (channelParameter->XgetDuplicatePolicy(), 2) << id << " P" << number;
            EXPECT_FALSE (channelParameter->XisPresettable()) << id << " P" << number;
            // Counted over the whole module, since the settings belong to some of its parameters
            // and not to a particular number. Only whether the count is above zero matters
            // afterwards.
            micPre += channelParameter->XisMicPreParameter() ? 1 : 0;
            logicOut += channelParameter->XisHardwareLogicOutParameter() ? 1 : 0;
        }

        // 65531 is the compact hardware module and 65516 the rack one. The comparison works in
        // both directions, so a preamplifier or logic-output setting in a system module fails as
        // well.
        const auto isHardware = id == 65531 || id == 65516;
        EXPECT_EQ (micPre > 0, isHardware) << id;
        EXPECT_EQ (logicOut > 0, isHardware) << id;
    }

    // The rack hardware module's serial parameters are those of its
    // control-logic twin.
    auto* twin = dynamic_cast<Module*> (catalogue.manager.XgetDefinition (850000));
    ASSERT_NE (twin, nullptr);
    EXPECT_EQ (twin->XgetName(), "DRVANLG0");
    EXPECT_TRUE (twin->XisHidden());
    // The twin holds parameters 3 to 6 and no others. The loop below takes its numbers from this
    // list, so it compares these four and leaves the rest of the DSP module alone.
    EXPECT_EQ (twin->XgetParameterIDs(), juce::Array<int> ({ 3, 4, 5, 6 }));

    for (auto number : twin->XgetParameterIDs())
    {
        auto* control = twin->xfindParameterDefinitionByIndex (number);
        auto* dsp = parameter (65516, number);
        ASSERT_NE (dsp, nullptr) << number;
        // The twins agree in number and name but not in class: this side must be a control-logic
        // parameter, while the lookup for the other side already insists on a DSP one.
        EXPECT_NE (dynamic_cast<XCTLParameterDefinition*> (control), nullptr) << number;
        EXPECT_EQ (dsp->XgetName(), control->XgetName()) << number;
        EXPECT_EQ (dsp->XgetValueType(), 4) << number;
        EXPECT_EQ (control->XgetValueType(), 4) << number;
        EXPECT_EQ (dsp->XgetModuleType(), control->XgetModuleType()) << number;
        EXPECT_EQ (dsp->XgetDuplicatePolicy(), control->XgetDuplicatePolicy()) << number;
        EXPECT_EQ (dsp->XisPresettable(), control->XisPresettable()) << number;

        // Both default to an empty block (compared by size: JUCE compares
        // empty blocks through a null pointer).
        for (auto* side : { (XParameterDefinition*) dsp, control })
        {
            // Null if the default is not binary data at all, which would be a different mistake
            // from a block that holds something, so it is asserted before the size is read.
            const auto* block = side->XgetDefaultValue().getBinaryData();
            ASSERT_NE (block, nullptr) << number;
            EXPECT_EQ (block->getSize(), 0u) << number;
        }
    }
}

TEST (DefinitionCatalogue, ProcessorsCarryTheBudgetsAndFixedModulesOfTheirFamily)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // The placeholder has one core but no budget, no rates and no fixed modules.
    auto* none = catalogue.get<XDeviceProcessorDefinition> (610000);
    ASSERT_NE (none, nullptr);
    EXPECT_EQ (none->XgetNumDSPCores(), 1);
    EXPECT_EQ (none->XgetMaxMips(), 0);
    EXPECT_TRUE (none->XgetSamplingRates().isEmpty());
    // Adding the three identifiers lets one comparison cover them, as identifiers are not
    // negative: the sum is 0 only when none of them names a module.
    EXPECT_EQ (none->XgetCPUModuleDefinition() + none->XgetHardwareModuleDefinition() + none->XgetSystemModuleDefinition(), 0);

    struct Entry
    {
        // The memory array has one limit for each memory kind, in the order of the kind's index.
        // The loop below runs to XnumMemoryKinds, so that constant must not grow past seven
        // without a longer array here.
        int id; const char* name; int cores; juce::Array<int> rates; int mips; std::array<int, 7> memory;
        int cpu, hardware, system;
    };

    // The two rack processors share budgets and modules and differ in name and number of cores.
    // Mips and memory are therefore not doubled for the second core in these figures.
    const Entry entries[] = {
        { 610001, "HALVORAN_DSP", 1, { 0 }, 100000, { 43520, 0, 28000, 0, 0, 0, 262144 }, 65529, 65531, 65530 },
        { 610002, "DRAVIK_DSP_1C", 1, { 0, 1, 2 }, 400000, { 131072, 0, 65536, 0, 0, 0, 4194304 }, 65517, 65516, 65530 },
        { 610003, "DRAVIK_DSP_2C", 2, { 0, 1, 2 }, 400000, { 131072, 0, 65536, 0, 0, 0, 4194304 }, 65517, 65516, 65530 },
    };

    for (const auto& entry : entries)
    {
        auto* processor = catalogue.get<XDeviceProcessorDefinition> (entry.id);
        ASSERT_NE (processor, nullptr) << entry.id;
        EXPECT_EQ (processor->XgetName(), entry.name);
        EXPECT_EQ (processor->XgetNumDSPCores(), entry.cores) << entry.name;
        EXPECT_EQ (processor->XgetSamplingRates(), entry.rates) << entry.name;
        EXPECT_EQ (processor->XgetMaxMips(), entry.mips) << entry.name;

        for (int kind = 0; kind < XDeviceProcessorDefinition::XnumMemoryKinds; ++kind)
            EXPECT_EQ (processor->XgetMaxMemory (kind), entry.memory[(size_t) kind]) << entry.name << " memory " << kind;

        // The schematic's component identifiers of the fixed modules.
        EXPECT_EQ (processor->XgetCPUModuleID(), 1) << entry.name;
        // Two numbers belong to each fixed module: the component identifier, which is 1, 2 or 3
        // whatever the processor, and the definition identifier, which depends on the family.
        EXPECT_EQ (processor->XgetHardwareModuleID(), 2) << entry.name;
        EXPECT_EQ (processor->XgetSystemModuleID(), 3) << entry.name;
        EXPECT_EQ (processor->XgetCPUModuleDefinition(), entry.cpu) << entry.name;
        EXPECT_EQ (processor->XgetHardwareModuleDefinition(), entry.hardware) << entry.name;
        EXPECT_EQ (processor->XgetSystemModuleDefinition(), entry.system) << entry.name;

        // Each fixed module may run on the processor that names it.
        for (auto id : { entry.cpu, entry.hardware, entry.system })
        {
            // Follows the reference back into the catalogue, because a processor could name an
            // identifier that has no module behind it.
            auto* module = catalogue.get<Module> (id);
            ASSERT_NE (module, nullptr) << entry.name << " names " << id;
            EXPECT_TRUE (module->xisProcessorAllowed (entry.name)) << entry.name << " names " << id;
        }
    }
}

TEST (DefinitionCatalogue, RackDesignsTakeTheActionTriggerModuleAsTheirCPUModule)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // Gathered by class name instead of being assumed, so the test notices when the factory gives
    // the class another identifier or a second one.
    juce::Array<int> actionTrigger;

    for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
    {
        const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

        if (row.className != nullptr && juce::String (row.className) == "XDSPActionTriggerCompilableComponent")
            actionTrigger.addArray (range (row.first, row.last));
    }

    // Once the class is known to have this single identifier, finding 65517 as a processor's CPU
    // module below proves that the processor uses this class.
    EXPECT_EQ (actionTrigger, juce::Array<int> ({ 65517 }));

    // Looks the processors up by name, so the two names also have to resolve in the manager.
    for (const auto& name : rackProcessors)
    {
        auto* processor = dynamic_cast<XDeviceProcessorDefinition*> (catalogue.manager.XgetDefinition (name));
        ASSERT_NE (processor, nullptr) << name;
        EXPECT_EQ (processor->XgetCPUModuleDefinition(), 65517) << name;
    }

    auto* compact = dynamic_cast<XDeviceProcessorDefinition*> (catalogue.manager.XgetDefinition (compactProcessor));
    ASSERT_NE (compact, nullptr);
    // The compact processor must keep a CPU module of its own, which is not of the action trigger
    // class.
    EXPECT_EQ (compact->XgetCPUModuleDefinition(), 65529);
}

TEST (DefinitionCatalogue, ProcessorIOMaximaFitTheLargestModelOfTheirFamily)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    const auto board = [&] (int id) { return catalogue.get<XIOBoardDefinition> (id); };
    // The larger of inputs and outputs over the given boards, and 0 when there are none of that
    // kind. For audio, kind 4, the compact boards hold 8, 8, 16 and 16, which gives 16. The boards
    // are used without a null check, so the identifiers passed must exist.
    const auto largest = [&] (std::initializer_list<int> ids, int kind)
    {
        int count = 0;

        for (auto id : ids)
            count = juce::jmax (count, board (id)->XgetIOCount (cardGroup, kind, inputSide), board (id)->XgetIOCount (cardGroup, kind, outputSide));

        return count;
    };

    // Compact: the ranges of the compact channel numbering, as large as the
    // largest compact master board.
    const auto compactMasters = { 600002, 600003, 600004, 600005 };
    auto* compact = catalogue.get<XDeviceProcessorDefinition> (610001);
    EXPECT_EQ (compact->XgetMaxAudioIO(), largest (compactMasters, 4));
    EXPECT_EQ (compact->XgetMaxNetworkIO(), largest (compactMasters, 2));
    EXPECT_EQ (compact->XgetMaxLogicIO(), largest (compactMasters, 5));
    // The comparisons with the boards would still hold if both sides changed together, so one of
    // them is pinned to a plain number.
    EXPECT_EQ (compact->XgetMaxAudioIO(), 16);
    // The compact processor has no control, trigger or reserved IO. The sum is used as a short
    // form of three comparisons with 0.
    EXPECT_EQ (compact->XgetMaxControlIO() + compact->XgetMaxTriggerIO() + compact->XgetMaxReservedIO(), 0);

    // Rack: the network boards at full size; card channels numbered from fixed
    // bases (audio 0 below Dante 64, triggers 128 below control 256, control
    // 256 below network control 320) hold 64 channels a kind.
    for (auto id : { 610002, 610003 })
    {
        auto* rack = catalogue.get<XDeviceProcessorDefinition> (id);
        // These three boards hold 64 points each in the board test below, so the maxima follow the
        // boards and need no number of their own here.
        EXPECT_EQ (rack->XgetMaxNetworkIO(), board (601000)->XgetNumPoints()) << id;
        EXPECT_EQ (rack->XgetMaxLogicIO(), board (600111)->XgetNumPoints()) << id;
        EXPECT_EQ (rack->XgetMaxControlIO(), board (600112)->XgetNumPoints()) << id;
        // Audio channels start at 0 and must stop before the first Dante channel, 64.
        EXPECT_EQ (rack->XgetMaxAudioIO(), 64 - 0) << id;
        // The last of the choices 1 to 64 is the highest trigger channel the CPU module can be
        // given, so the processor's limit has to equal it.
        EXPECT_EQ (rack->XgetMaxTriggerIO(), catalogue.get<Module> (65517)->XgetInputChannelChoices().getLast()) << id;
        // Trigger channels must not run into the control channels: 64 of them fit in the 128
        // numbers between the two bases.
        EXPECT_LE (rack->XgetMaxTriggerIO(), 256 - 128) << id;
        // Here the fit is exact, 64 channels in 64 numbers. A larger control maximum would overlap
        // the network control channels.
        EXPECT_LE (rack->XgetMaxControlIO(), 320 - 256) << id;
    }
}

TEST (DefinitionCatalogue, IOBoardsAreTheMasterBoardsAndOptionCardsOfTheDevices)
{
    ShippedCatalogue catalogue;
    ASSERT_TRUE (catalogue.loaded);

    // 9 + 13 + 3 = 25 boards. The ranges ascend, so the expected list is compared without being
    // sorted.
    const auto expected = concatenated ({ range (600000, 600008), range (600100, 600112), range (601000, 601002) });
    EXPECT_EQ (sorted (catalogue.manager.XgetLibraryDefinitionList (Manager::XkindIOBoard)), expected);
    EXPECT_EQ (expected.size(), 25);

    const auto board = [&] (int id) { return catalogue.get<XIOBoardDefinition> (id); };

    // The custom board is the one master whose IO is not fixed. It therefore starts with no
    // points, while the masters below come with set counts.
    auto* custom = board (600000);
    ASSERT_NE (custom, nullptr);
    EXPECT_TRUE (custom->XisMaster());
    EXPECT_FALSE (custom->XisIOFixed());
    EXPECT_EQ (custom->XgetCardModuleID(), XTypeIdentifiers::XnoTypeID);
    EXPECT_EQ (totalPoints (*custom), 0);

    // Masters: audio, Dante and logic inputs and outputs, Ethernet, RS-232, RS-485.
    struct Master { int id; int audio; int dante; int logic; int ethernet; int rs232; int rs485; };
    // The audio, Dante and logic columns give the count for each direction: 8 audio means eight
    // inputs and eight outputs. The three port columns count connections without a direction.
    const Master masters[] = {
        { 600001, 0, 0, 0, 1, 1, 1 },   { 600002, 8, 0, 0, 1, 0, 0 },  { 600003, 8, 8, 0, 1, 0, 0 },
        { 600004, 16, 0, 8, 1, 0, 0 },  { 600005, 16, 16, 8, 1, 0, 0 },
        { 600006, 0, 0, 0, 1, 0, 0 },   { 600007, 0, 0, 0, 1, 0, 1 },  { 600008, 0, 0, 0, 1, 1, 0 },
    };

    for (const auto& master : masters)
    {
        auto* definition = board (master.id);
        ASSERT_NE (definition, nullptr) << master.id;
        EXPECT_TRUE (definition->XisMaster()) << master.id;
        EXPECT_TRUE (definition->XisIOFixed()) << master.id;
        EXPECT_EQ (definition->XgetCardModuleID(), XTypeIdentifiers::XnoTypeID) << master.id;

        // Pairs each IO kind number with its column of the table and checks it on both sides, so a
        // master with inputs but no outputs would fail.
        for (auto [kind, count] : { std::pair { 4, master.audio }, { 2, master.dante }, { 5, master.logic } })
            for (auto side : { inputSide, outputSide })
                EXPECT_EQ (definition->XgetIOCount (cardGroup, kind, side), count) << master.id << " kind " << kind;

        // Ports work in both directions, so they are counted under the third side and would not
        // appear among inputs or outputs.
        EXPECT_EQ (definition->XgetIOCount (cardGroup, 9, bothSides), master.ethernet) << master.id;
        EXPECT_EQ (definition->XgetIOCount (cardGroup, 10, bothSides), master.rs232) << master.id;
        EXPECT_EQ (definition->XgetIOCount (cardGroup, 11, bothSides), master.rs485) << master.id;
    }

    // Option cards: one card module per board, of the board's kind and side;
    // a board with both sides names the input half of its pair.
    struct Card { int id; int kind; int side; int count; int cardModule; int rate; int minimum; };
    // A side of -1 means that the board has inputs and outputs, each with the given count, and
    // lets the user choose how many. It differs from bothSides, which marks a point without
    // direction such as the serial port of 600110.
    const Card cards[] = {
        { 600100, 4, inputSide, 4, 65527, 4, 4 },   { 600101, 4, outputSide, 4, 65526, 4, 4 },
        { 600102, 4, inputSide, 4, 65515, 4, 4 },   { 600103, 4, outputSide, 4, 65514, 4, 4 },
        { 600104, 4, inputSide, 2, 65513, 0, 2 },   { 600105, 4, outputSide, 2, 65512, 0, 2 },
        { 600106, 5, inputSide, 8, 65523, 4, 8 },   { 600107, 5, outputSide, 8, 65522, 4, 8 },
        { 600108, 8, inputSide, 8, 65521, 4, 8 },   { 600109, 5, outputSide, 4, 65505, 4, 4 },
        { 600110, 10, bothSides, 1, 65507, 4, 1 },
        { 600111, 3, -1, 64, 65511, 4, 1 },         { 600112, 7, -1, 64, 65509, 4, 1 },
        { 601000, 2, -1, 64, 65525, 0, 1 },         { 601001, 2, -1, 32, 65525, 1, 1 },   { 601002, 2, -1, 16, 65525, 2, 1 },
    };

    for (const auto& card : cards)
    {
        auto* definition = board (card.id);
        ASSERT_NE (definition, nullptr) << card.id;
        EXPECT_FALSE (definition->XisMaster()) << card.id;
        EXPECT_TRUE (definition->XisIOFixed()) << card.id;
        // The number of points is the count for one direction and not a total: 601000 reports 64
        // although it has 64 inputs and 64 outputs.
        EXPECT_EQ (definition->XgetNumPoints(), card.count) << card.id;
        EXPECT_EQ (definition->XgetMinimumPoints(), card.minimum) << card.id;
        EXPECT_EQ (definition->XgetSupportedRate(), card.rate) << card.id;
        EXPECT_EQ (definition->XgetCardModuleID(), card.cardModule) << card.id;

        if (card.side == -1)
        {
            EXPECT_EQ (definition->XgetIOCount (cardGroup, card.kind, inputSide), card.count) << card.id;
            EXPECT_EQ (definition->XgetIOCount (cardGroup, card.kind, outputSide), card.count) << card.id;
            // A board with both directions can be used with anything from 1 point up to its full
            // count, which agrees with its minimum of 1 in the table.
            EXPECT_EQ (definition->XgetPointCountChoices(), range (1, card.count)) << card.id;
        }
        else
        {
            EXPECT_EQ (definition->XgetIOCount (cardGroup, card.kind, card.side), card.count) << card.id;
            // The total rules out points on the other side or of another kind. With no choices
            // offered, the board is used whole, which is why count and minimum are equal in these
            // rows.
            EXPECT_EQ (totalPoints (*definition), card.count) << card.id;
            EXPECT_TRUE (definition->XgetPointCountChoices().isEmpty()) << card.id;
        }

        auto* module = catalogue.get<Module> (card.cardModule);
        ASSERT_NE (module, nullptr) << card.id;
        // Anything but a pure output board must name an input module, so 601000, with both sides,
        // names 65525 and not 65524. The serial board 600110 follows the same rule with 65507.
        EXPECT_EQ (module->XisSignalSource(), card.side != outputSide) << card.id;
    }

    // The Dante boards are one physical card at three sampling rates.
    for (auto id : range (601000, 601002))
        for (auto other : range (601000, 601002))
            EXPECT_EQ (board (id)->XisAffiliatedWith (other), id != other) << id << " and " << other;

    // Device definitions name boards in blank-separated lists and look them up
    // by name, which must lead back to the board.
    for (auto id : expected)
    {
        const auto& name = board (id)->XgetName();
        EXPECT_FALSE (name.containsAnyOf (" \t\r\n")) << id;
        // Compares the pointers, so two boards with the same name would be caught: a lookup by
        // that name can lead back to just one of them.
        EXPECT_EQ (catalogue.manager.XgetDefinition (name), board (id)) << id;
    }

    for (auto id : range (610000, 610003))
    {
        // Processors are referred to by name as well, so the way from identifier to name and back
        // must end at the same object.
        auto* processor = catalogue.manager.XgetDefinition (id);
        EXPECT_EQ (catalogue.manager.XgetDefinition (processor->XgetName()), processor) << id;
    }
}

TEST (DefinitionCatalogue, TheManagerFindsTheRackCPUAndHardwareModulesByName)
{
    // Loads the documents into the shared manager, which is fetched after the load is known to
    // have worked. The object has to live as long as the definitions obtained below are used.
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());
    auto& manager = XDefinitionLibraryManager::XgetInstance();

    auto* cpu = dynamic_cast<Module*> (manager.XgetDefinition ("DRVCPU_0"));
    ASSERT_NE (cpu, nullptr);
    EXPECT_EQ (cpu->XgetID(), 65517);

    // Parameter 8 is the trigger value. Finding it shows that the name leads to the full rack CPU
    // module and not just to something with the right identifier.
    auto* trigger = cpu->xfindParameterDefinitionByIndex (8);
    ASSERT_NE (trigger, nullptr);
    EXPECT_EQ (trigger->XgetModuleType(), 7);

    // The control-logic twin carries the same name; DSP modules are asked first.
    auto* twin = manager.XgetDefinition (850000);
    ASSERT_NE (twin, nullptr);
    EXPECT_EQ (twin->XgetName(), "DRVANLG0");

    // The name alone is ambiguous here, so the result depends on the order in which the manager
    // asks its libraries. If control logic were asked first, this would return 850000 and a
    // reference to the hardware module would get the wrong type.
    auto* hardware = manager.XgetDefinition ("DRVANLG0");
    ASSERT_NE (hardware, nullptr);
    EXPECT_EQ (hardware->XgetID(), 65516);
    EXPECT_NE (hardware, twin);
    // Confirms that the module found by name belongs to the DSP library, where the search is
    // expected to start.
    EXPECT_TRUE (manager.XgetLibraryDefinitionList (Manager::XkindDSP).contains (65516));
}
