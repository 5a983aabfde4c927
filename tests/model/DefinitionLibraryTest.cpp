/*
 * Tests single definition libraries: reading definitions from a named document or a user file,
 * indexing them by identifier and by name, and replacing, removing and releasing them. Most tests
 * pass short XML texts through loadLibrary and then compare lookups and captured log messages. The
 * user file tests write real files below a sandboxed application folder instead. Some rules run
 * through all of this: the first holder of an identifier or name keeps it, a refused replacement
 * changes neither the library nor the caller's pointer, and a definition taken out stays readable
 * through older pointers.
 */
#include "model/XDefinitionLibraries.h"
#include "XDefinitionTestDocuments.h"
#include "foundation/XEmbeddedResources.h"
#include "XLogCapture.h"
#include "XNestedXml.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"
#include "foundation/XSystemSettings.h"

#include <gtest/gtest.h>

namespace
{
    juce::String duplicateIDMessage (int identifier)
    {
        return "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition id=" + juce::String (identifier);
    }

    juce::String duplicateNameMessage (const juce::String& name)
    {
        return "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition name=" + name;
    }

    juce::Array<int> sorted (juce::Array<int> values)
    {
        values.sort();
        return values;
    }

    // Returns the base class pointer because XreplaceDefinition takes a reference to exactly that
    // type; a pointer to the derived class could not be passed to it.
    std::unique_ptr<XObjectDefinition> makeIODefinition (int identifier, const juce::String& name)
    {
        auto definition = std::make_unique<XIODefinition>();
        definition->XsetID (identifier);
        definition->XsetName (name);
        return definition;
    }

    // A library loaded from one document given as LIBRARY content.
    template <typename Library>
    bool loadLibrary (Library& library, const juce::String& content)
    {
        // Every call makes a new source but adds to the library it is given, so calling this twice
        // on one library loads the second content on top of the first.
        XFixtureDocumentSource source;
        source.setDocument ("Doc_xml", makeLibraryDocument (content));
        return library.XloadLibraryXML ("Doc_xml", source);
    }
}

TEST (DefinitionLibrary, ElementNamesInAnyCaseLoadAndDefinitionsOutsideALibraryAreIgnored)
{
    XFixtureDocumentSource source;
    // Identifiers 1, 3 and 5 must be skipped, each for its own reason: directly under the root,
    // not a DEFINITION element, and inside an element other than LIBRARY. Both LIBRARY elements
    // are read, which gives 2, 4 and 6.
    source.setDocument ("Doc_xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                        "<Tavrin>\n"
                        "  <DEFINITION ID=\"1\" NAME=\"Under the root\"/>\n"
                        "  <library>\n"
                        "    <definition ID=\"2\" NAME=\"Lower\"/>\n"
                        "    <NOTE ID=\"3\" NAME=\"Other element\"/>\n"
                        "    <Definition ID=\"4\" NAME=\"Mixed\"/>\n"
                        "  </library>\n"
                        "  <OTHER><DEFINITION ID=\"5\" NAME=\"Under another element\"/></OTHER>\n"
                        "  <LIBRARY><DEFINITION ID=\"6\" NAME=\"Second library\"/></LIBRARY>\n"
                        "</Tavrin>\n");

    XIODefinitionLibrary library;
    EXPECT_TRUE (library.XloadLibraryXML ("Doc_xml", source));
    EXPECT_EQ (sorted (library.XgetDefinitionIDList()), juce::Array<int> ({ 2, 4, 6 }));
}

TEST (DefinitionLibrary, FixtureDocumentsWithACommentBeforeTheDeclarationOrLowerCaseTagsLoad)
{
    XFixtureDocumentSource source;

    XIODefinitionLibrary io;
    EXPECT_TRUE (io.XloadLibraryXML ("TavrinIOConf_xml", source));
    EXPECT_EQ (sorted (io.XgetDefinitionIDList()), juce::Array<int> ({ 280000, 280001 }));

    XEditorDefinitionLibrary editors;
    EXPECT_TRUE (editors.XloadLibraryXML ("TavrinEditorConf_xml", source));
    // Stops the test on a null result, because the next line calls through the pointer.
    ASSERT_NE (editors.XfindDefinitionByID (220000), nullptr);
    EXPECT_EQ (editors.XfindDefinitionByID (220000)->XgetName(), "Schematic Editor");
}

TEST (DefinitionLibrary, ARootOtherThanTavrinIsAnEmptyLibraryNotAFailure)
{
    XFixtureDocumentSource source;
    // The LIBRARY and DEFINITION here would load under a TAVRIN root, so the root name is the only
    // thing that keeps the library empty.
    source.setDocument ("Other_xml", "<?xml version=\"1.0\"?><SETTINGS><LIBRARY><DEFINITION ID=\"1\"/></LIBRARY></SETTINGS>");

    XLogCapture log (2);
    XIODefinitionLibrary library;
    // True means that the document could be read, not that it held anything. A caller that needs
    // definitions has to look at the library itself.
    EXPECT_TRUE (library.XloadLibraryXML ("Other_xml", source));
    EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());

    const auto lines = log.getLines();
    ASSERT_EQ (lines.size(), 1);
    // The document name follows the message text without a space, and the comparison expects
    // exactly that.
    EXPECT_TRUE (lines[0].endsWith ("XObjectDeifnitionLibrary->XloadLibraryXML: Empty library, no definition foundOther_xml"))
        << lines[0];
    EXPECT_TRUE (lines[0].contains ("*WARNING*")) << lines[0];
}

TEST (DefinitionLibrary, ADocumentThatCannotBeParsedFailsWithTheResourceName)
{
    const std::pair<const char*, const char*> cases[] =
    {
        { "missing document", nullptr },
        { "empty text", "" },
        { "unclosed element", "<TAVRIN><LIBRARY>" },
        { "not XML", "just text" },
    };

    for (const auto& [label, text] : cases)
    {
        XFixtureDocumentSource source;

        // A null text marks the case in which the source has no such document. The others supply
        // text that does not parse, and all of them must end in the same kind of message.
        if (text == nullptr)
            source.removeDocument ("Bad_xml");
        else
            source.setDocument ("Bad_xml", text);

        XLogCapture log (1);
        XIODefinitionLibrary library;
        EXPECT_FALSE (library.XloadLibraryXML ("Bad_xml", source)) << label;

        const auto messages = log.getMessages();
        ASSERT_EQ (messages.size(), 1) << label;
        // Only the start is compared, up to the point where the parser's own description of the
        // error follows.
        EXPECT_TRUE (messages[0].startsWith ("XObjectDeifnitionLibrary->XloadLibraryXML: Cannot Parse XML from resource:"
                                             "Bad_xml *** Error : ")) << label << ": " << messages[0];
    }
}

TEST (DefinitionLibrary, ADeeplyNestedDocumentCannotBeParsedAndOneAtTheBoundLoads)
{
    // 100,000 nested elements once crashed the load.
    {
        XFixtureDocumentSource source;
        source.setDocument ("Deep_xml", makeLibraryDocument ("<DEFINITION ID=\"1\" NAME=\"A\"/>"
                                                             + makeNestedElements ("X", 100000)));
        XLogCapture log (1);
        XIODefinitionLibrary library;
        EXPECT_FALSE (library.XloadLibraryXML ("Deep_xml", source));
        // Definition 1 stands before the nested elements and is valid by itself. The library is
        // still empty, so the whole document must be accepted before any definition is added.
        EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XObjectDeifnitionLibrary->XloadLibraryXML: Cannot Parse XML "
                                                         "from resource:Deep_xml *** Error : elements nested deeper than 256"));
    }

    // TAVRIN, LIBRARY, DEFINITION and 253 more: exactly the bound.
    XFixtureDocumentSource source;
    source.setDocument ("Bound_xml", makeLibraryDocument ("<DEFINITION ID=\"1\" NAME=\"A\">"
                                                          + makeNestedElements ("X", 253) + "</DEFINITION>"));
    XIODefinitionLibrary library;
    // The bound is inclusive: 3 + 253 = 256 levels load, and one more would be refused. The
    // unknown X elements inside the definition do not get it rejected.
    EXPECT_TRUE (library.XloadLibraryXML ("Bound_xml", source));
    EXPECT_EQ (library.XgetDefinitionIDList(), juce::Array<int> ({ 1 }));
}

TEST (DefinitionLibrary, ADuplicateIdentifierKeepsTheFirstDefinition)
{
    XLogCapture log (1);
    XIODefinitionLibrary library;

    // The second definition with identifier 5 is dropped and logged, but the load still returns
    // true and goes on to 6.
    EXPECT_TRUE (loadLibrary (library, "<DEFINITION ID=\"5\" NAME=\"First\"/>"
                                       "<DEFINITION ID=\"5\" NAME=\"Second\"/>"
                                       "<DEFINITION ID=\"6\" NAME=\"After\"/>"));

    EXPECT_TRUE (log.hasMessage (duplicateIDMessage (5)));
    ASSERT_NE (library.XfindDefinitionByID (5), nullptr);
    EXPECT_EQ (library.XfindDefinitionByID (5)->XgetName(), "First");
    // The rejected definition must not leave its name behind either, or a lookup by name would
    // lead to an object the library did not keep.
    EXPECT_EQ (library.XfindDefinitionByName ("Second"), nullptr);
    EXPECT_FALSE (library.XisDefinitionNameUsed ("Second"));
    EXPECT_NE (library.XfindDefinitionByID (6), nullptr) << "loading goes on after a duplicate";
}

TEST (DefinitionLibrary, ADuplicateNameIsFoundByIdentifierOnly)
{
    XLogCapture log (1);
    XIODefinitionLibrary library;

    // A repeated name is treated more mildly than a repeated identifier: the definition is kept
    // and only the name entry is refused, so the name still leads to 5.
    EXPECT_TRUE (loadLibrary (library, "<DEFINITION ID=\"5\" NAME=\"Same\"/><DEFINITION ID=\"6\" NAME=\"Same\"/>"));

    EXPECT_TRUE (log.hasMessage (duplicateNameMessage ("Same")));
    ASSERT_NE (library.XfindDefinitionByID (6), nullptr);
    EXPECT_EQ (library.XfindDefinitionByName ("Same"), library.XfindDefinitionByID (5));
}

TEST (DefinitionLibrary, ADefinitionWithoutIdentifierEndsTheLoad)
{
    XLogCapture log (1);
    XIODefinitionLibrary library;

    // Unlike a duplicate, a missing identifier stops the load. Definition 1 stays, and 3 is not
    // reached although it is valid.
    EXPECT_FALSE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"Before\"/>"
                                        "<DEFINITION NAME=\"No identifier\"/>"
                                        "<DEFINITION ID=\"3\" NAME=\"After\"/>"));

    EXPECT_NE (library.XfindDefinitionByID (1), nullptr);
    EXPECT_EQ (library.XfindDefinitionByID (3), nullptr);
    // Two lines are expected, in this order: first the definition reports what is missing, then
    // the library reports that it rejected it.
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!",
        "XIODefinitionLibrary->xloadComponentDefinition: Invalid definition detected!! Skipping definition!" }));
}

TEST (DefinitionLibrary, NameHashIsTheBase101PolynomialOfTheCodePoints)
{
    EXPECT_EQ (XObjectDefinitionLibrary::XgetNameHash (""), 0u);
    EXPECT_EQ (XObjectDefinitionLibrary::XgetNameHash ("a"), 97u);
    // Each step multiplies the value so far by 101 and adds the next code point: 97 * 101 + 98 =
    // 9895.
    EXPECT_EQ (XObjectDefinitionLibrary::XgetNameHash ("ab"), 97u * 101u + 98u);
    // The character is the single code point 233. Hashing its two UTF-8 bytes would give 195 * 101
    // + 169 = 19864 instead.
    EXPECT_EQ (XObjectDefinitionLibrary::XgetNameHash (juce::CharPointer_UTF8 ("\xc3\xa9")), 0xe9u) << "code points, not bytes";
}

TEST (DefinitionLibrary, NamesThatHashAlikeNeverStandForEachOther)
{
    // 'A' * 101 + U+00C9 == 'B' * 101 + 'd'
    const juce::String first (juce::CharPointer_UTF8 ("A\xc3\x89"));
    // Both names come to 6766: 65 * 101 + 201 and 66 * 101 + 100.
    const juce::String second ("Bd");
    // Everything below depends on this collision. If the hash changes, a new pair of names is
    // needed, or the test would pass without testing anything.
    ASSERT_EQ (XObjectDefinitionLibrary::XgetNameHash (first), XObjectDefinitionLibrary::XgetNameHash (second));

    XLogCapture log (1);
    XIODefinitionLibrary library;
    // The character reference 201 is the same code point as in the first name, so the parsed name
    // equals it.
    EXPECT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A&#201;\"/><DEFINITION ID=\"2\" NAME=\"Bd\"/>"));

    // An empty log shows that the equal hashes were not taken for a duplicate name; the texts
    // themselves must have been compared.
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (library.XfindDefinitionByName (first), library.XfindDefinitionByID (1));
    EXPECT_EQ (library.XfindDefinitionByName (second), library.XfindDefinitionByID (2));
    // This name hashes to 6767, one more than the pair, and belongs to no definition.
    EXPECT_EQ (library.XfindDefinitionByName ("Be"), nullptr);
    EXPECT_FALSE (library.XisDefinitionNameUsed ("Be"));
}

TEST (DefinitionLibrary, ReplacingIsRefusedWhenTheNameBelongsToAnotherDefinition)
{
    XIODefinitionLibrary library;
    ASSERT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A\"/><DEFINITION ID=\"2\" NAME=\"B\"/>"));
    // Kept so that the check after the refusal can compare addresses and show that the original
    // object is still the one in place.
    auto* originalA = library.XfindDefinitionByID (1);

    // The identifier matches the definition to be replaced, but the name belongs to definition 2.
    auto clash = makeIODefinition (1, "B");
    EXPECT_FALSE (library.XreplaceDefinition (1, clash));
    EXPECT_NE (clash, nullptr) << "the caller keeps a refused definition";
    EXPECT_EQ (library.XfindDefinitionByID (1), originalA);
    EXPECT_EQ (library.XfindDefinitionByName ("B"), library.XfindDefinitionByID (2));
}

TEST (DefinitionLibrary, ReplacingRetiresTheOldDefinitionWhichStaysReadable)
{
    XIODefinitionLibrary library;
    ASSERT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"old\"/><DEFINITION ID=\"2\" NAME=\"B\"/>"));
    auto* oldA = library.XfindDefinitionByID (1);

    auto renamed = makeIODefinition (1, "A2");
    // The address has to be taken now, because a successful replacement empties the unique_ptr.
    auto* newA = renamed.get();
    EXPECT_TRUE (library.XreplaceDefinition (1, renamed));
    EXPECT_EQ (renamed, nullptr) << "the library owns the new definition";

    EXPECT_EQ (library.XfindDefinitionByID (1), newA);
    EXPECT_EQ (library.XfindDefinitionByName ("A2"), newA);
    // The old name must go when a definition is renamed, or it would still lead to the retired
    // object.
    EXPECT_EQ (library.XfindDefinitionByName ("A"), nullptr);
    EXPECT_EQ (oldA->XgetDescription(), "old") << "a retired definition stays readable";

    // The name is in use, but by the definition being replaced. The clash check must leave that
    // one out, or no definition could be replaced without being renamed.
    auto sameName = makeIODefinition (1, "A2");
    EXPECT_TRUE (library.XreplaceDefinition (1, sameName)) << "its own name is no clash";

    // No definition has identifier 3, so there is nothing to retire and the call works as a plain
    // add.
    auto added = makeIODefinition (3, "C");
    EXPECT_TRUE (library.XreplaceDefinition (3, added)) << "an identifier nobody holds simply adds";
    EXPECT_EQ (sorted (library.XgetDefinitionIDList()), juce::Array<int> ({ 1, 2, 3 }));
}

TEST (DefinitionLibrary, ReplacingUnderAnIdentifierHeldByAnotherDefinitionChangesNothing)
{
    XIODefinitionLibrary library;
    ASSERT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A\"/><DEFINITION ID=\"2\" NAME=\"B\"/>"));
    auto* a = library.XfindDefinitionByID (1);
    auto* b = library.XfindDefinitionByID (2);

    // The call asks to replace 1, but the new definition carries identifier 2, which is taken.
    // This has to be noticed before 1 is taken out; otherwise the call would fail and 1 would be
    // gone.
    auto intruder = makeIODefinition (2, "New");
    EXPECT_FALSE (library.XreplaceDefinition (1, intruder));
    EXPECT_NE (intruder, nullptr);
    EXPECT_EQ (library.XfindDefinitionByID (1), a) << "the old definition is not lost";
    EXPECT_EQ (library.XfindDefinitionByID (2), b);

    // An empty pointer is refused as well, although identifier 1 exists.
    std::unique_ptr<XObjectDefinition> none;
    EXPECT_FALSE (library.XreplaceDefinition (1, none));
}

TEST (DefinitionLibrary, RemovingFreesTheIdentifierAndKeepsTheDefinitionReadable)
{
    XIODefinitionLibrary library;
    ASSERT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"kept\"/>"));
    auto* removed = library.XfindDefinitionByID (1);

    EXPECT_TRUE (library.XremoveDefinitionByID (1));
    EXPECT_FALSE (library.XremoveDefinitionByID (1));
    EXPECT_EQ (library.XfindDefinitionByID (1), nullptr);
    EXPECT_EQ (library.XfindDefinitionByName ("A"), nullptr);
    // Reads through a pointer obtained before the removal, which works only because the library
    // still owns the removed object.
    EXPECT_EQ (removed->XgetDescription(), "kept");

    // Loading the same identifier and name again logs nothing only if the removal cleared both
    // indexes.
    XLogCapture log (1);
    EXPECT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"again\"/>"));
    EXPECT_TRUE (log.getMessages().isEmpty()) << "no duplicate after removal: " << log.getMessages().joinIntoString ("\n");
    // The name now leads to the newly loaded definition and not to the removed one, whose
    // description was "kept".
    EXPECT_EQ (library.XfindDefinitionByName ("A")->XgetDescription(), "again");
}

TEST (DefinitionLibrary, RemovingADefinitionThatSharesANameLeavesTheOtherFindable)
{
    XIODefinitionLibrary library;
    // The name entry belongs to definition 1, because 2 was loaded second with the same name.
    ASSERT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"Same\"/><DEFINITION ID=\"2\" NAME=\"Same\"/>"));
    auto* first = library.XfindDefinitionByID (1);

    // Removing 2 must not erase the entry for its name without checking whose it is, or 1 could no
    // longer be found by name.
    EXPECT_TRUE (library.XremoveDefinitionByID (2));
    EXPECT_EQ (library.XfindDefinitionByName ("Same"), first);
    EXPECT_TRUE (library.XisDefinitionNameUsed ("Same"));
}

TEST (DefinitionLibrary, ListsCoverEveryIndexedDefinitionAndReleaseEmptiesTheLibrary)
{
    XIODefinitionLibrary library;
    ASSERT_TRUE (loadLibrary (library, "<DEFINITION ID=\"1\" NAME=\"A\" DESC=\"first\"/>"
                                       "<DEFINITION ID=\"2\" NAME=\"B\" DESC=\"second\"/>"
                                       "<DEFINITION ID=\"3\" NAME=\"C\" DESC=\"third\"/>"));
    // One definition is removed first, so that the lists show whether a definition kept only for
    // old pointers is left out.
    library.XremoveDefinitionByID (3);

    auto descriptions = library.XgetDefinitionDescriptionList();
    // The list has no order to rely on, so it is sorted before the comparison.
    descriptions.sort (false);
    EXPECT_EQ (descriptions, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (sorted (library.XgetDefinitionIDList()), juce::Array<int> ({ 1, 2 }));

    library.XreleaseLibrary();
    // Release has to clear both indexes, so one lookup goes by identifier and the other by name.
    EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());
    EXPECT_EQ (library.XfindDefinitionByName ("A"), nullptr);
}

TEST (DefinitionLibrary, EachLibraryClassCreatesItsDefinitionClass)
{
    XCTLDefinitionLibrary ctl;
    ASSERT_TRUE (loadLibrary (ctl, "<DEFINITION ID=\"800000\" NAME=\"And\"/>"));
    // The definition class does not follow the library's name: XCTLDefinitionLibrary creates
    // XDSPModuleDefinition objects.
    EXPECT_NE (dynamic_cast<XDSPModuleDefinition*> (ctl.XfindDefinitionByID (800000)), nullptr);

    XSystemComponentDefinitionLibrary system;
    ASSERT_TRUE (loadLibrary (system, "<DEFINITION ID=\"70000\" NAME=\"Speaker\"/>"));
    EXPECT_NE (dynamic_cast<XSystemComponentDefinition*> (system.XfindDefinitionByID (70000)), nullptr);

    XLogCapture log (1);
    XDravikDeviceDefinitionLibrary rack;
    EXPECT_FALSE (loadLibrary (rack, "<DEFINITION NAME=\"No identifier\"/>"));
    // The message starts with the name of the concrete library class, so the log tells which
    // library rejected the definition.
    EXPECT_TRUE (log.hasMessage ("XDravikDeviceDefinitionLibrary->xloadComponentDefinition: Invalid definition detected!! "
                                 "Skipping definition!"));
}

TEST (DefinitionLibrary, EmbeddedDocumentsAreReadToTheSizeTheTableGives)
{
    std::int32_t size = 0;
    const auto* data = XEmbeddedResources::XgetNamedResource ("SystemDevice_xml", size);
    ASSERT_NE (data, nullptr);

    juce::String text;
    EXPECT_TRUE (XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText ("SystemDevice_xml", text));
    // The expected text is built from exactly the number of bytes reported through size, not up to
    // a terminating zero.
    EXPECT_EQ (text, juce::String::fromUTF8 (data, (int) size));

    // The text still holds the previous document at this point, so a failed read must clear it and
    // not just return false.
    EXPECT_FALSE (XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText ("NoSuchDocument_xml", text));
    EXPECT_TRUE (text.isEmpty());
}

//==============================================================================
TEST (DefinitionLibraryUserFile, LoadsFromTheConfigFolderOfTheApplicationFolder)
{
    XSettingsSandbox sandbox;
    const auto folder = sandbox.getApplicationFolder().getChildFile ("ConfigXML");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (XFixtureDocumentSource::getFixtureFile ("CustomGenericProtocolConf_xml")
                     .copyFileTo (folder.getChildFile ("Custom.xml")));

    XGenericProtocolDefinitionLibrary library;
    // A bare file name is looked up in the ConfigXML folder below the application folder.
    EXPECT_TRUE (library.XloadLibraryConfigFile ("Custom.xml"));
    EXPECT_NE (library.XfindDefinitionByID (2000100), nullptr);

    XGenericProtocolDefinitionLibrary byPath;
    // A full path is accepted too and leads to the same file, without ConfigXML being put in front
    // of it.
    EXPECT_TRUE (byPath.XloadLibraryConfigFile (folder.getChildFile ("Custom.xml").getFullPathName()));
    EXPECT_NE (byPath.XfindDefinitionByName ("My Protocol"), nullptr);
}

TEST (DefinitionLibraryUserFile, AMissingOrForeignFileIsRefusedSilently)
{
    XSettingsSandbox sandbox;
    const auto folder = sandbox.getApplicationFolder().getChildFile ("ConfigXML");
    // Makes a directory with the name of a file, to show that an existing path is not enough. JUCE
    // creates missing parent folders as well, so ConfigXML needs no step of its own.
    ASSERT_TRUE (folder.getChildFile ("Folder.xml").createDirectory());

    // Puts the given header in front of a valid library, so that the header is the only possible
    // reason for a refusal.
    const auto withHeader = [] (const char* header)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n") + header
               + "\n<LIBRARY><DEFINITION ID=\"7\" NAME=\"P\"/></LIBRARY>\n</TAVRIN>\n";
    };

    ASSERT_TRUE (folder.getChildFile ("Type1.xml").replaceWithText (withHeader ("<TAVRIN_HEADER XML_TYPE=\"1\"></TAVRIN_HEADER>")));
    // Type 4 alone is accepted, as the other user file tests show. Here the header also names
    // another application, and that is enough to refuse the file.
    ASSERT_TRUE (folder.getChildFile ("Foreign.xml").replaceWithText (
        withHeader ("<TAVRIN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"SomethingElse\"></TAVRIN_HEADER>")));
    ASSERT_TRUE (folder.getChildFile ("NoHeader.xml").replaceWithText (withHeader ("")));

    for (const auto* name : { "Missing.xml", "Folder.xml", "Type1.xml", "Foreign.xml", "NoHeader.xml", "" })
    {
        // A new capture and a new library for each name, so that one case cannot hide or cause a
        // failure in the next.
        XLogCapture log (4);
        XGenericProtocolDefinitionLibrary library;
        EXPECT_FALSE (library.XloadLibraryConfigFile (name)) << name;
        EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty()) << name;
        // Nothing is logged when the file is missing or its header does not fit. Log lines appear
        // only once the header is accepted and the body turns out to be bad.
        EXPECT_TRUE (log.getMessages().isEmpty()) << name << ": " << log.getMessages().joinIntoString ("\n");
    }
}

TEST (DefinitionLibraryUserFile, ADeeplyNestedFileIsRefusedWithALogLine)
{
    XSettingsSandbox sandbox;
    const auto folder = sandbox.getApplicationFolder().getChildFile ("ConfigXML");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Deep.xml");
    // The header has the accepted type, so the file passes the type check and the depth limit is
    // what refuses it. The valid definition 7 stands before the nested elements and must not be
    // loaded either.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                                       "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n"
                                       "<LIBRARY><DEFINITION ID=\"7\" NAME=\"P\"/></LIBRARY>\n"
                                       + makeNestedElements ("X", 100000) + "</TAVRIN>\n"));

    XLogCapture log (1);
    XGenericProtocolDefinitionLibrary library;
    EXPECT_FALSE (library.XloadLibraryConfigFile ("Deep.xml"));
    EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());
    // Only the header is read to check the file's type, so the refusal comes
    // from the body's parse, which the loader then reports.
    const auto refusal = "XUtility::XparseXMLFile: refused " + file.getFullPathName() + ": elements nested deeper than 256";
    // Two lines are expected, in this order: the parser names the refused file by its full path,
    // then the loader reports the failure with the name it was given and the parser's text.
    EXPECT_EQ (log.getMessages(), juce::StringArray (refusal, "XObjectDefinitionLibrary->XloadLibraryConfigFile: Cannot Parse XML from file:"
                                                                  "Deep.xml *** Error : elements nested deeper than 256: "
                                                                  + file.getFullPathName()));
}

TEST (DefinitionLibraryUserFile, IsNeverLookedForAtTheFileSystemRoot)
{
    XSettingsSandbox sandbox;
    XTemporaryFolder elsewhere;
    // The file is a valid protocol file outside the sandbox, so a load that reached it would
    // succeed and be noticed.
    const auto file = elsewhere.getFolder().getChildFile ("Custom.xml");
    ASSERT_TRUE (XFixtureDocumentSource::getFixtureFile ("CustomGenericProtocolConf_xml").copyFileTo (file));

    // A name that, put after "/ConfigXML/", leads from the root to a real user file.
    const auto fromRoot = "../" + file.getRelativePathFrom (juce::File ("/"));
    // Checks the path itself first, so that the refusal below cannot come from a badly built name.
    // For a file /tmp/a/Custom.xml the name is ../tmp/a/Custom.xml, and from /ConfigXML/ that
    // leads back to the file.
    ASSERT_TRUE (juce::File ("/ConfigXML/" + fromRoot) == file) << "fixture does not reach the file";

    auto& settings = XSystemSettings::XgetSystemSettings();
    // With an empty application folder, simply joining the parts would give a path that starts
    // with /ConfigXML/ at the root. The loader must refuse before it looks there.
    settings.applicationDataFolder = {};

    XGenericProtocolDefinitionLibrary library;
    EXPECT_FALSE (library.XloadLibraryConfigFile (fromRoot));
    EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());

    // With an application folder the same kind of name is looked up below it.
    settings.applicationDataFolder = elsewhere.getFolder().getChildFile ("app").getFullPathName();
    // The same library object is used again, so a refused load must leave it able to load later.
    EXPECT_TRUE (library.XloadLibraryConfigFile ("../../Custom.xml"));
    EXPECT_NE (library.XfindDefinitionByID (2000100), nullptr);
}

TEST (DefinitionLibraryUserFile, ARejectedDefinitionEndsTheLoadWithFalse)
{
    XSettingsSandbox sandbox;
    const auto folder = sandbox.getApplicationFolder().getChildFile ("ConfigXML");
    ASSERT_TRUE (folder.createDirectory());
    // The second of three definitions has no identifier. Definition 7 before it stays loaded, and
    // 8 after it is not reached, just as when loading from a document.
    ASSERT_TRUE (folder.getChildFile ("Bad.xml").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n"
        "<LIBRARY><DEFINITION ID=\"7\" NAME=\"P\"/><DEFINITION NAME=\"Q\"/><DEFINITION ID=\"8\"/></LIBRARY>\n</TAVRIN>\n"));

    XLogCapture log (1);
    XGenericProtocolDefinitionLibrary library;
    EXPECT_FALSE (library.XloadLibraryConfigFile ("Bad.xml"));
    // A list with a single entry needs no sorting before it is compared.
    EXPECT_EQ (library.XgetDefinitionIDList(), juce::Array<int> ({ 7 }));
    EXPECT_TRUE (log.hasMessage ("XGenericProtocolDefinitionLibrary->xloadComponentDefinition: Invalid definition "
                                 "detected!! Skipping definition!"));
}
