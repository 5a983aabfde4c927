/*
 * Exercises the manager that loads eighteen documents into seventeen kinds of library and then
 * answers lookups across all of them. Most tests build a ManagerFixture, hand its document source
 * to a manager, load, and then query; lookups made before the load find nothing. The fixture's
 * user file adds its protocol to the same library as the shipped protocols. Lookups by name follow
 * a fixed search order, while removing and replacing act on the one kind the caller names. The
 * remaining tests cover failed loads, release, and writing protocols back as XML.
 */
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    using Manager = XDefinitionLibraryManager;

    // Takes the array by value so that the copy can be sorted. The tests compare sorted lists
    // because they do not rely on the order in which a library returns its identifiers.
    juce::Array<int> sorted (juce::Array<int> values)
    {
        values.sort();
        return values;
    }

    /** A sandboxed application folder with the fixture user file in place (or not). */
    struct ManagerFixture
    {
        explicit ManagerFixture (bool withUserFile = true)
        {
            // The log must live outside the sandbox, which is deleted at the end.
            { XLogCapture opener (1); }
            sandbox = std::make_unique<XSettingsSandbox>();
            configFolder = sandbox->getApplicationFolder().getChildFile ("ConfigXML");
            // The folder is created even without the user file, so that a test can write a file of
            // its own into it before loading.
            configFolder.createDirectory();

            if (withUserFile)
                XFixtureDocumentSource::getFixtureFile ("CustomGenericProtocolConf_xml")
                    .copyFileTo (configFolder.getChildFile (Manager::XcustomProtocolFileName));
        }

        // Held by pointer because the sandbox may only be created in the constructor body, after
        // the log has been opened. A plain member would be built before that body runs.
        std::unique_ptr<XSettingsSandbox> sandbox;
        juce::File configFolder;
        // Notes each requested document name in order. Every fixture has its own source, so the
        // list covers the loads of one test only.
        XFixtureDocumentSource source;
    };
}

TEST (DefinitionLibraryManager, LoadsTheEighteenDocumentsInOrderIntoTheirKinds)
{
    ManagerFixture fixture;
    Manager manager (fixture.source);

    EXPECT_TRUE (manager.XloadDefinitionLibraries());

    // The order is part of the contract: a document that fails ends the load, so the order decides
    // which libraries are filled by then.
    EXPECT_EQ (fixture.source.requested, juce::StringArray ({
        "TavrinIOConf_xml", "TavrinLinkConf_xml", "TavrinDeviceModelComponentConf_xml", "TavrinDeviceProcessorConf_xml",
        "TavrinIOBoardConf_xml", "TavrinControlComponentConf_xml", "TavrinContainerConf_xml", "TavrinEditorConf_xml",
        "TavrinMiniPanelConf_xml", "TavrinDSPComponentConf_xml", "TavrinCTLComponentConf_xml",
        "TavrinSystemComponentConf_xml", "TavrinHalvoranDeviceComponentConf_xml", "TavrinDravikDeviceComponentConf_xml",
        "Tavrin3rdPartyDeviceConf_xml", "Tavrin3rdPartyControlComponentConf_xml", "TavrinGenericControlComponentConf_xml",
        "TavrinGenericProtocolConf_xml" }));

    // Kind 16 combines two origins: 2000000 is shipped and 2000100 comes from the user file.
    // Without a usable user file only 2000000 is left.
    const std::vector<std::pair<int, juce::Array<int>>> expected =
    {
        { 0, { 280000, 280001 } }, { 1, { 290000 } }, { 2, { 240000, 240001 } }, { 3, { 610000, 610001 } },
        { 4, { 600000, 600001 } }, { 5, { 112000 } }, { 6, { 78100 } }, { 7, { 220000 } }, { 8, { 210000 } },
        { 9, { 1, 2 } }, { 10, { 800000 } }, { 11, { 70000 } }, { 12, { 200000 } }, { 13, { 700000, 900001 } },
        { 14, { 115000 } }, { 15, { 116000 } }, { 16, { 2000000, 2000100 } },
    };

    for (const auto& [kind, identifiers] : expected)
        EXPECT_EQ (sorted (manager.XgetLibraryDefinitionList (kind)), identifiers) << "kind " << kind;

    // A dynamic_cast gives null both for a missing definition and for one of another class, so a
    // single check covers both. Identifier 116000 sits in kind 15 and is still an
    // XControlDefinition.
    EXPECT_NE (dynamic_cast<XMiniPanelDefinition*> (manager.XgetDefinition (210000)), nullptr);
    EXPECT_NE (dynamic_cast<XDravikDeviceDefinition*> (manager.XgetDefinition (900001)), nullptr);
    EXPECT_NE (dynamic_cast<XControlDefinition*> (manager.XgetDefinition (116000)), nullptr);
}

TEST (DefinitionLibraryManager, TheSearchOrderDecidesWhichLibraryAnswersAName)
{
    ManagerFixture fixture;
    Manager manager (fixture.source);
    manager.XloadDefinitionLibraries();

    ASSERT_NE (manager.XgetDefinition ("Router"), nullptr);
    // Two definitions are named Router: identifier 2 in kind 9 and 800000 in kind 10. Kind 9 is
    // searched first, so it answers.
    EXPECT_EQ (manager.XgetDefinition ("Router")->XgetID(), 2) << "a DSP module shadows a control-logic module";
    ASSERT_NE (manager.XgetDefinition ("DRAVIK 88"), nullptr);
    // Kind 13 stands before kind 2 in the search order, which is why 700000 answers this name.
    EXPECT_EQ (manager.XgetDefinition ("DRAVIK 88")->XgetID(), 700000) << "a rack device shadows a device model";

    // Shadowing concerns names only. The shadowed Router is still reached through its own
    // identifier.
    ASSERT_NE (manager.XgetDefinition (800000), nullptr);
    EXPECT_EQ (manager.XgetDefinition (800000)->XgetName(), "Router");
    ASSERT_NE (manager.XgetDefinition (610000), nullptr);
    EXPECT_EQ (manager.XgetDefinition (610000)->XgetName(), "NO_PROCESSOR");
    EXPECT_NE (dynamic_cast<XDeviceProcessorDefinition*> (manager.XgetDefinition (610000)), nullptr);
}

TEST (DefinitionLibraryManager, TheSearchOrderIsFixed)
{
    // The position in this array is the rank in the search and the value is the kind. Each kind
    // from 0 to 16 appears exactly once; one left out could not answer a lookup. Moving kind 10
    // before kind 9 would change which Router is found.
    const std::array<int, Manager::XnumLibraryKinds> expected { { 9, 13, 12, 11, 5, 14, 15, 6, 0, 1, 7, 8, 2, 3, 10, 4, 16 } };
    EXPECT_EQ (Manager::XgetSearchOrder(), expected);
}

TEST (DefinitionLibraryManager, AMissLogsAWarningAndReturnsNull)
{
    ManagerFixture fixture;
    Manager manager (fixture.source);
    manager.XloadDefinitionLibraries();

    // The capture starts after the load, because loading the fixture documents logs a line of its
    // own that would upset the count below.
    XLogCapture log (2);
    EXPECT_EQ (manager.XgetDefinition (123), nullptr);
    EXPECT_EQ (manager.XgetDefinition ("No Such Name"), nullptr);

    const auto lines = log.getLines();
    // Stops the test when a line is missing, since both lines are read by subscript next.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].endsWith ("*WARNING* XDefinitionLibraryManager->XgetDefinition: Definition ID not found: 123"))
        << lines[0];
    EXPECT_TRUE (lines[1].endsWith ("*WARNING* XDefinitionLibraryManager->XgetDefinition: Definition Name not found: "
                                    "No Such Name")) << lines[1];
}

TEST (DefinitionLibraryManager, AFailingDocumentEndsTheLoading)
{
    ManagerFixture fixture;
    // The third document in the loading order gets unclosed elements, so parsing it fails.
    fixture.source.setDocument ("TavrinDeviceModelComponentConf_xml", "<TAVRIN><LIBRARY>");
    Manager manager (fixture.source);

    EXPECT_FALSE (manager.XloadDefinitionLibraries());
    // Three requests, not eighteen: the failing document is asked for and nothing after it is.
    EXPECT_EQ (fixture.source.requested.size(), 3);
    // Libraries filled before the failure keep their content; the load is not rolled back.
    EXPECT_EQ (manager.XgetLibraryDefinitionList (Manager::XkindLink), juce::Array<int> ({ 290000 }));

    // The range includes the generic protocols. The fixture's user file is in place here, so their
    // empty list shows that it is not loaded after a failure either.
    for (int kind = Manager::XkindDeviceModel; kind < Manager::XnumLibraryKinds; ++kind)
        EXPECT_TRUE (manager.XgetLibraryDefinitionList (kind).isEmpty()) << "kind " << kind;
}

TEST (DefinitionLibraryManager, WithoutAUsableUserFileTheLoadIsFalseButEveryDocumentIsLoaded)
{
    // A null pointer stands for no file at all. The other text is well-formed, but its header has
    // type 1, so its definition 2000200 must not turn up.
    for (const auto* userFileText : { (const char*) nullptr,
                                      "<?xml version=\"1.0\"?><TAVRIN><TAVRIN_HEADER XML_TYPE=\"1\"></TAVRIN_HEADER>"
                                      "<LIBRARY><DEFINITION ID=\"2000200\"/></LIBRARY></TAVRIN>" })
    {
        ManagerFixture fixture (false);

        if (userFileText != nullptr)
            fixture.configFolder.getChildFile (Manager::XcustomProtocolFileName).replaceWithText (userFileText);

        Manager manager (fixture.source);
        XLogCapture log (4);
        EXPECT_FALSE (manager.XloadDefinitionLibraries());
        // The one line is the fixture's own duplicate boot identifier: the user file adds none.
        EXPECT_EQ (log.getMessages(), juce::StringArray ({
            "XDeviceModelDefinitionLibrary::xloadComponentDefinition: try to add in duplicate boot ID=8225" }));
        EXPECT_EQ (fixture.source.requested.size(), 18);
        // Neither 2000100 nor 2000200 is present: only the shipped protocol was loaded.
        EXPECT_EQ (manager.XgetLibraryDefinitionList (Manager::XkindGenericProtocol), juce::Array<int> ({ 2000000 }));
        EXPECT_EQ (sorted (manager.XgetLibraryDefinitionList (Manager::XkindDravikDevice)),
                   juce::Array<int> ({ 700000, 900001 }));
    }
}

TEST (DefinitionLibraryManager, KindsOutsideTheRangeGiveEmptyAnswers)
{
    ManagerFixture fixture;
    Manager manager (fixture.source);
    manager.XloadDefinitionLibraries();

    // Valid kinds run from 0 to 16, so 17 is the first value past the end.
    for (const auto kind : { -1, 17, 1000 })
    {
        EXPECT_TRUE (manager.XgetLibraryDefinitionList (kind).isEmpty()) << kind;
        EXPECT_FALSE (manager.XremoveDefinition (280000, kind)) << kind;

        // XreplaceDefinition takes the pointer by reference and empties it only on success. After
        // a refusal the caller still owns the object, as the check below shows.
        std::unique_ptr<XObjectDefinition> replacement = std::make_unique<XIODefinition>();
        EXPECT_FALSE (manager.XreplaceDefinition (280000, replacement, kind)) << kind;
        EXPECT_NE (replacement, nullptr) << kind;
    }

    // 280000 exists in kind 0, so this shows that a bad kind did not fall back to a library that
    // holds the identifier.
    EXPECT_NE (manager.XgetDefinition (280000), nullptr);
}

TEST (DefinitionLibraryManager, GenericProtocolsCanBeRemovedAndReplaced)
{
    ManagerFixture fixture;
    Manager manager (fixture.source);
    manager.XloadDefinitionLibraries();

    EXPECT_TRUE (manager.XisGenericProtocolNameUsed ("My Protocol"));
    // Letter case counts in this lookup, unlike in XisGenericProtocolNameRegistered.
    EXPECT_FALSE (manager.XisGenericProtocolNameUsed ("my protocol"));
    auto descriptions = manager.XgetGenericProtocolDescriptionList();
    descriptions.sort (false);
    EXPECT_EQ (descriptions, juce::StringArray ({ "Shipped protocol", "User protocol" }));

    // This raw pointer is kept across the replacement below, to show that the old object outlives
    // its place in the library.
    auto* held = manager.XgetDefinition (2000100);
    ASSERT_NE (held, nullptr);

    // A NAME that belongs to another protocol is refused.
    std::unique_ptr<XObjectDefinition> clash = std::make_unique<XGenericProtocolDefinition>();
    clash->XsetID (2000100);
    clash->XsetName ("Projector Protocol");
    EXPECT_FALSE (manager.XreplaceDefinition (2000100, clash, Manager::XkindGenericProtocol));
    // Comparing addresses shows that the refused call left the very same object in place, not an
    // equal copy.
    EXPECT_EQ (manager.XgetDefinition (2000100), held);

    std::unique_ptr<XObjectDefinition> edited = std::make_unique<XGenericProtocolDefinition>();
    edited->XsetID (2000100);
    edited->XsetName ("My Protocol 2");
    edited->XsetDescription ("Edited");
    EXPECT_TRUE (manager.XreplaceDefinition (2000100, edited, Manager::XkindGenericProtocol));
    EXPECT_EQ (manager.XgetDefinition (2000100)->XgetDescription(), "Edited");
    // This read is valid only because the library keeps a replaced definition instead of deleting
    // it.
    EXPECT_EQ (held->XgetDescription(), "User protocol") << "the replaced definition stays readable";

    EXPECT_TRUE (manager.XremoveDefinition (2000100, Manager::XkindGenericProtocol));
    EXPECT_FALSE (manager.XremoveDefinition (2000100, Manager::XkindGenericProtocol));
    // Removal has to free the name as well as the identifier. The name to look for is the one set
    // by the replacement.
    EXPECT_FALSE (manager.XisGenericProtocolNameUsed ("My Protocol 2"));
    EXPECT_EQ (manager.XgetLibraryDefinitionList (Manager::XkindGenericProtocol), juce::Array<int> ({ 2000000 }));
}

TEST (DefinitionLibraryManager, ReleaseEmptiesEveryLibrary)
{
    ManagerFixture fixture;
    Manager manager;
    // The other way to supply documents: a manager built without a source must be given one before
    // it loads.
    manager.XsetDocumentSource (fixture.source);
    ASSERT_TRUE (manager.XloadDefinitionLibraries());
    // Removing a definition first means that the release also has to cope with one already taken
    // out of the indexes.
    manager.XremoveDefinition (2000000, Manager::XkindGenericProtocol);

    manager.XreleaseDefinitionLibraries();

    for (int kind = 0; kind < Manager::XnumLibraryKinds; ++kind)
        EXPECT_TRUE (manager.XgetLibraryDefinitionList (kind).isEmpty()) << "kind " << kind;

    // The lookup by boot identifier has to be emptied too. 0x2021 is 8225, the boot identifier
    // that the fixture's device models use twice.
    EXPECT_EQ (manager.XgetDeviceModelByBootID (0x2021), nullptr);
}

TEST (DefinitionLibraryManager, TheProcessHasOneManager)
{
    EXPECT_EQ (&Manager::XgetInstance(), &Manager::XgetInstance());
    // This holds only while no other test in the process loads the shared instance, which is why
    // the tests here build their own managers.
    EXPECT_TRUE (Manager::XgetInstance().XgetLibraryDefinitionList (Manager::XkindDSP).isEmpty())
        << "nothing is loaded before start-up asks for it";
}

TEST (DefinitionLibraryManager, PassesTheProtocolWritersAndNameRegistryOn)
{
    ManagerFixture fixture;
    Manager manager (fixture.source);
    ASSERT_TRUE (manager.XloadDefinitionLibraries());

    // A null stream gives false from all three writers.
    EXPECT_FALSE (manager.XexportGenericProtocolXMLHeader (nullptr));
    EXPECT_FALSE (manager.XexportGenericProtocolXML (nullptr, 2000000));
    EXPECT_FALSE (manager.XexportGenericProtocolXMLFooter (nullptr));

    juce::MemoryOutputStream stream;
    // The calls must come in this order on one stream: the header opens the LIBRARY element, each
    // definition is written into it, and the footer closes LIBRARY and TAVRIN.
    EXPECT_TRUE (manager.XexportGenericProtocolXMLHeader (&stream));
    EXPECT_TRUE (manager.XexportGenericProtocolXML (&stream, 2000100));
    // 700000 is loaded, but in kind 13. The writer looks in the protocol library only and does not
    // search the other kinds.
    EXPECT_FALSE (manager.XexportGenericProtocolXML (&stream, 700000)) << "not in the protocol library";
    EXPECT_TRUE (manager.XexportGenericProtocolXMLFooter (&stream));
    EXPECT_TRUE (stream.toString().contains ("\n<LIBRARY>\n\n<DEFINITION ID=\"2000100\" NAME=\"My Protocol\""));
    EXPECT_TRUE (stream.toString().endsWith ("\n</DEFINITION>\n</LIBRARY>\n</TAVRIN>"));

    EXPECT_TRUE (manager.XisGenericProtocolNameRegistered ("my protocol"));
    EXPECT_FALSE (manager.XisGenericProtocolNameUsed ("my protocol")) << "the name index compares exactly";
    // The name counts as taken because this comparison ignores case. The result keeps the caller's
    // spelling and adds -1, while a free name comes back unchanged.
    EXPECT_EQ (manager.XgetUniqueGenericProtocolName ("MY PROTOCOL"), "MY PROTOCOL-1");
    EXPECT_EQ (manager.XgetUniqueGenericProtocolName ("Other"), "Other");

    // The user file holds no custom protocol: rewriting it leaves an empty library.
    const auto userFile = fixture.configFolder.getChildFile (Manager::XcustomProtocolFileName);
    // The file is rewritten from the loaded protocols marked as custom, not from its old content.
    // It held 2000100 before, yet that definition is dropped from the file because it lacks the
    // mark.
    EXPECT_TRUE (manager.XupdateCustomGenericProtocolXML());
    EXPECT_FALSE (userFile.loadFileAsString().contains ("<DEFINITION"));
    EXPECT_TRUE (userFile.loadFileAsString().contains ("\n<LIBRARY>\n\n</LIBRARY>\n</TAVRIN>"));

    // The rewrite emptied the file but not the library, so the definition can still be found,
    // marked as custom and written out by a second update.
    auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (manager.XgetDefinition (2000100));
    ASSERT_NE (protocol, nullptr);
    protocol->XsetCustom (true);
    EXPECT_TRUE (manager.XupdateCustomGenericProtocolXML());
    EXPECT_TRUE (userFile.loadFileAsString().contains (" CUSTOM=\"TRUE\""));
}
