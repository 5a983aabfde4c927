/*
 * Takes generic protocol definitions from XML text through loading, copying and export to the
 * saved custom protocol file, and checks each stage. Many tests load LoadedLibrary and compare the
 * text given by exported(), so two definitions count as equal when they export the same. Log
 * messages are compared word for word, so rewording one in the library means changing it here. The
 * highest custom identifier and the system settings are shared by the whole process, so the tests
 * measure the first from its current value and put back the application data folder they change.
 */
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"
#include "XSaveTemporaries.h"
#include "XSettingsSandbox.h"

#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "protocol/XGenericFieldBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    using Library = XGenericProtocolDefinitionLibrary;

    /** A library holding the fixture's shipped protocol 2000000 and the custom protocols 2500003 and 2500001. */
    struct LoadedLibrary
    {
        // A constructor cannot use the ASSERT macros, so a failed load is recorded as a failure
        // and the test runs on with whatever the library holds.
        LoadedLibrary()
        {
            EXPECT_TRUE (library.XloadLibraryXML ("GenericProtocols_xml", source));
        }

        // A missing identifier, or a definition of another class, makes the cast give null. The
        // test is then marked as failed and gets the empty fallback, so the caller's reference
        // stays usable and the remaining checks still run.
        const XGenericProtocolDefinition& get (int identifier) const
        {
            auto* definition = dynamic_cast<XGenericProtocolDefinition*> (library.XfindDefinitionByID (identifier));
            EXPECT_NE (definition, nullptr) << identifier;
            return definition != nullptr ? *definition : fallback;
        }

        // Declared before the library, so it is ready when the constructor body loads from it and
        // is destroyed after the library.
        XFixtureDocumentSource source;
        Library library;
        XGenericProtocolDefinition fallback;
    };

    // Returns null when the text does not parse or XloadXML gives 0, so a test can check for
    // refusal and for success with the same call. The parsed element ends with this function while
    // the definition lives on.
    std::unique_ptr<XGenericProtocolDefinition> loadDefinition (const juce::String& text)
    {
        const auto element = parseElement (text);
        auto definition = std::make_unique<XGenericProtocolDefinition>();

        if (element == nullptr || definition->XloadXML (element.get()) == 0)
            return {};

        return definition;
    }

    // A refused write fails the test but still returns the text written so far, which then shows
    // up in the caller's comparison.
    juce::String exported (const XObjectDefinition& definition)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (definition.XexportXML (stream));
        return stream.toString();
    }

    /** The text the common frame writers give, to compare files with. */
    juce::String fileHeaderText()
    {
        // The expected frame comes from the real writer, so a change to the header text does not
        // break the tests here. They check only where the frame stands around the protocols.
        juce::MemoryOutputStream stream;
        XUtility::XwriteXMLFileHeader (stream, XUtility::XXmlType::general);
        return stream.toString();
    }

    juce::String fileFooterText()
    {
        juce::MemoryOutputStream stream;
        XUtility::XwriteXMLFileFooter (stream);
        return stream.toString();
    }

    /** A sandboxed application folder whose ConfigXML folder exists. */
    struct CustomFileSandbox
    {
        CustomFileSandbox()
        {
            // The log must live outside the sandbox, which is deleted at the end.
            { XLogCapture opener (1); }
            // The file's path is derived from the sandbox's application folder, so the sandbox has
            // to exist first.
            sandbox = std::make_unique<XSettingsSandbox>();
            customFile = sandbox->getApplicationFolder().getChildFile ("ConfigXML")
                                                        .getChildFile (XDefinitionLibraryManager::XcustomProtocolFileName);
        }

        // Looked up again on each call, because a temporary file stays beside the custom file only
        // after a save that failed to replace it. A finished save leaves none.
        juce::File temporaryFile() const    { return XSaveTemporaries::theOneBeside (customFile); }

        // Held by pointer because a plain member would be built before the constructor body, and
        // so before the log is opened there.
        std::unique_ptr<XSettingsSandbox> sandbox;
        juce::File customFile;
    };

    const juce::String updatePrefix ("XGenericProtocolDefinitionLibrary::XupdateCustomGenericProtocolXML: ");
}

//==============================================================================
TEST (GenericProtocolDefinition, ReadsTheCustomFlagAndTheDescriptionFromTheSameElement)
{
    LoadedLibrary loaded;
    const auto& custom = loaded.get (2500003);

    EXPECT_TRUE (custom.XisCustom());
    EXPECT_EQ (custom.XgetManufacturer(), "Own & Co");
    EXPECT_EQ (custom.XgetDescription(), "Custom amplifier");
    EXPECT_EQ (custom.XgetProtocolDescription().getTransport(), 1);
    EXPECT_EQ (custom.XgetProtocolDescription().getRemotePort(), 4001);
    // Stops the test here if message 2 is missing, since the next line dereferences it. An unknown
    // number such as 9 gives null.
    ASSERT_NE (custom.XfindMessage (2), nullptr);
    EXPECT_EQ (custom.XfindMessage (2)->getName(), "Get");
    EXPECT_EQ (custom.XfindMessage (9), nullptr);

    // The two lists run in parallel: entry 0 pairs identifier 1 with "Set gain", entry 3 pairs
    // identifier 4 with "Read reply".
    juce::Array<int> ids;
    juce::StringArray descriptions;
    custom.XgetMessageList (ids, descriptions);
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 3, 4 }));
    EXPECT_EQ (descriptions, juce::StringArray ({ "Set gain", "Read gain", "Set reply", "Read reply" }));

    XGenericFieldBuffer buffer;
    custom.XinitializeDeviceParamBuffer (buffer);
    EXPECT_EQ (buffer.getNumFields(), 1);

    // The shipped protocol shows that the flag is read from each element and not set for the whole
    // library. Protocol 2500001 shows that a custom protocol without messages is accepted too.
    EXPECT_FALSE (loaded.get (2000000).XisCustom());
    EXPECT_FALSE (loaded.get (2500001).XgetProtocolDescription().getMessages().size() > 0);
}

TEST (GenericProtocolDefinition, ADescriptionThatStopsReadingStillGivesADefinition)
{
    // The start bytes stop the description before the MSG child is read, so message 1 is absent
    // while the identifier is kept. A failure inside the description therefore does not make
    // XloadXML return 0.
    const auto definition = loadDefinition ("<DEFINITION ID=\"2000007\" NAME=\"Bad bytes\" FRAME_TYPE=\"1\" "
                                            "START_BYTES=\"1ff\"><MSG ID=\"1\"/></DEFINITION>");
    ASSERT_NE (definition, nullptr);
    EXPECT_EQ (definition->XgetID(), 2000007);
    EXPECT_EQ (definition->XfindMessage (1), nullptr) << "the description stopped at the start bytes";

    EXPECT_EQ (loadDefinition ("<DEFINITION NAME=\"No ID\" CUSTOM=\"TRUE\"/>"), nullptr) << "only a missing ID rejects";
}

TEST (GenericProtocolDefinition, ExportsOneWholeElementWithCustomOnlyWhenSet)
{
    const auto definition = loadDefinition ("<DEFINITION ID=\"2500007\" NAME=\"A&amp;B\" DESC=\"D\" MANUFACTURER=\"M\" "
                                            "CUSTOM=\"TRUE\" REMOTE_PORT=\"23\"><MSG ID=\"1\" NAME=\"Ping\"/></DEFINITION>");
    ASSERT_NE (definition, nullptr);

    // This part is common to both expected texts, so they differ in CUSTOM alone. Attributes
    // missing from the source are still written: TRANSPORT and FRAME_TYPE as 0, OEM, REGION and
    // the message's DESC as empty text.
    const juce::String body (" REMOTE_PORT=\"23\" TRANSPORT=\"0\" FRAME_TYPE=\"0\">"
                             "\n<MSG ID=\"1\" NAME=\"Ping\" DESC=\"\" IN_OUT=\"0\"></MSG>"
                             "\n</DEFINITION>");
    EXPECT_EQ (exported (*definition), "\n<DEFINITION ID=\"2500007\" NAME=\"A&amp;B\" DESC=\"D\" MANUFACTURER=\"M\" "
                                       "OEM=\"\" REGION=\"\" CUSTOM=\"TRUE\"" + body);

    // A cleared flag drops the attribute altogether; no CUSTOM="FALSE" is written.
    definition->XsetCustom (false);
    EXPECT_EQ (exported (*definition), "\n<DEFINITION ID=\"2500007\" NAME=\"A&amp;B\" DESC=\"D\" MANUFACTURER=\"M\" "
                                       "OEM=\"\" REGION=\"\"" + body);

    // What is written reads back as the same definition.
    const auto reread = loadDefinition (exported (*definition).trim());
    ASSERT_NE (reread, nullptr);
    // The export starts with a line break, which was trimmed off before parsing. Comparing the two
    // exports covers every written attribute at once, including the & that is read from &amp; and
    // escaped again.
    EXPECT_EQ (exported (*reread), exported (*definition));
}

TEST (GenericProtocolDefinition, ExportStopsAtTheFirstRefusedWrite)
{
    const auto definition = loadDefinition ("<DEFINITION ID=\"2500007\" NAME=\"N\" CUSTOM=\"TRUE\"/>");
    ASSERT_NE (definition, nullptr);

    // With -1 no write is refused, so this run only counts how many writes a full export makes.
    // The lower limit is 1 + 6 + 1 + 1 + 1 = 10, with the description counted as a single write.
    XRefusingOutputStream unlimited (-1);
    ASSERT_TRUE (definition->XexportXML (unlimited));
    const auto writes = unlimited.getAttempts();
    EXPECT_GE (writes, 10) << "element start, six maker attributes, CUSTOM, the description, element end";

    // Refuses each write in turn, from the first to the last. With 3 accepted writes the export
    // must make exactly 4 attempts, the fourth being the refused one; a fifth would mean it went
    // on writing after a failure.
    for (int accepted = 0; accepted < writes; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (definition->XexportXML (stream)) << accepted << " writes accepted";
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted << " writes accepted";
    }
}

TEST (GenericProtocolDefinition, CopiesTheFlagAndAnIndependentDescription)
{
    LoadedLibrary loaded;
    const auto& source = loaded.get (2500003);

    XGenericProtocolDefinition copy;
    source.XcopyDefinition (copy);
    EXPECT_TRUE (copy.XisCustom());
    EXPECT_EQ (exported (copy), exported (source));

    // Changes a message through the copy and reads the same message from the source. If the copy
    // held pointers to the source's messages, the source would change as well.
    copy.XfindMessage (1)->setDescription ("Changed in the copy");
    EXPECT_EQ (source.XfindMessage (1)->getDescription(), "Set gain") << "the copy shares no record";

    // Copies a second protocol into the same target. The old content has to be replaced and not
    // merged: message 1 and the custom flag go, message 5 arrives.
    loaded.get (2000000).XcopyDefinition (copy);
    EXPECT_FALSE (copy.XisCustom());
    EXPECT_EQ (copy.XfindMessage (1), nullptr);
    EXPECT_NE (copy.XfindMessage (5), nullptr);

    // A target of another class still receives the identifier and the manufacturer.
    XDeviceModelDefinition other;
    source.XcopyDefinition (other);
    EXPECT_EQ (other.XgetID(), 2500003);
    EXPECT_EQ (other.XgetManufacturer(), "Own & Co");
}

TEST (GenericProtocolDefinition, FindsTheLookupTableOfTheFirstMessageThatHasOne)
{
    LoadedLibrary loaded;
    const auto& protocol = loaded.get (2500003);
    // The cases compare table addresses, so a result has to be the protocol's own table and not an
    // equal copy. In the fixture message 2 leads to table0 and message 4 to table1, message 1 has
    // no table, and message 3 names one the protocol lacks.
    const auto& tables = protocol.XgetProtocolDescription().getValueTables();
    const auto* table0 = tables.at (0).get();
    const auto* table1 = tables.at (1).get();

    // The numbers stand in the argument order of XfindLookupTable, with 0 for no message. The
    // search order differs from it: for 1, 2, 4, 0 the write reply 4 is tried before the read
    // message 2, so the result is table1 and not table0.
    struct Case { const char* name; int writeMessage, readMessage, writeReply, readReply; const XGenericValueTable* table; };
    const Case cases[] =
    {
        { "write message without table, read message with one", 1, 2, 0, 0, table0 },
        { "all four 0", 0, 0, 0, 0, nullptr },
        { "the write reply comes before the read message", 1, 2, 4, 0, table1 },
        { "a table the protocol lacks is skipped", 3, 2, 0, 0, table0 },
        { "an unknown message is skipped; the read reply comes last", 99, 0, 0, 4, table1 },
        { "no message has a table", 1, 0, 0, 0, nullptr },
        { "a missing table only", 0, 0, 3, 0, nullptr },
    };

    // A null result is expected whenever no given message leads to an existing table, which is no
    // error.
    for (const auto& c : cases)
        EXPECT_EQ (protocol.XfindLookupTable (c.writeMessage, c.readMessage, c.writeReply, c.readReply), c.table) << c.name;
}

// The highest custom identifier is process-wide: the test starts from what other tests left.
TEST (GenericProtocolDefinition, CustomIdentifiersRaiseTheHighestOneAndNeverLowerIt)
{
    const auto start = XGenericProtocolDefinition::XgetHighestCustomID();
    ASSERT_GE (start, XGenericProtocolDefinition::XinitialHighestCustomID);
    // The largest identifier used below is start + 10, so this leaves room before the last
    // protocol identifier. Without it the loads could be refused for their range and the test
    // would fail for the wrong reason.
    ASSERT_LT (start + 20, XGenericProtocolDefinition::lastProtocolID);

    // Loads a document with a single definition into the given library and checks that it was
    // accepted. A refused definition would leave the highest identifier alone and could make the
    // checks below pass by accident.
    const auto load = [] (Library& library, juce::uint32 identifier, const char* name, bool custom)
    {
        XFixtureDocumentSource source;
        source.setDocument ("Own_xml", makeLibraryDocument ("<DEFINITION ID=\"" + juce::String (identifier) + "\" NAME=\""
                                                            + name + "\"" + (custom ? " CUSTOM=\"TRUE\"" : "") + "/>"));
        EXPECT_TRUE (library.XloadLibraryXML ("Own_xml", source)) << name;
        EXPECT_NE (library.XfindDefinitionByID ((int) identifier), nullptr) << name;
    };

    // Separate libraries keep the three loads from clashing in name or identifier. Only the
    // process-wide number connects them.
    Library system, higher, lower;
    load (system, start + 10, "System", false);
    EXPECT_EQ (XGenericProtocolDefinition::XgetHighestCustomID(), start) << "a system protocol does not count";

    load (higher, start + 5, "Higher", true);
    EXPECT_EQ (XGenericProtocolDefinition::XgetHighestCustomID(), start + 5) << "a custom protocol above raises it";

    // Tries to lower the number in two ways, by a direct call and by loading a custom protocol.
    // With a start of 2500003 the value stays at 2500008 after 2500004 and 2500005.
    XGenericProtocolDefinition::XraiseHighestCustomID (start + 1);
    load (lower, start + 2, "Lower", true);
    EXPECT_EQ (XGenericProtocolDefinition::XgetHighestCustomID(), start + 5) << "never lowered";

    // The fixture can raise the number only if nothing higher was seen before, hence the larger of
    // the two values. The u suffix gives both arguments of jmax the same unsigned type.
    LoadedLibrary loaded;
    EXPECT_EQ (XGenericProtocolDefinition::XgetHighestCustomID(), juce::jmax (start + 5, 2500003u))
        << "the fixture's custom protocols go up to 2500003";
}

//==============================================================================
TEST (GenericProtocolLibrary, TheNameRegistryFollowsAddRemoveReplaceAndRelease)
{
    LoadedLibrary loaded;
    auto& library = loaded.library;

    EXPECT_TRUE (library.XisNameUsed ("Amplifier"));
    EXPECT_TRUE (library.XisNameUsed ("PROJECTOR protocol")) << "letter case is ignored";
    // A name in use gets a numbered ending, while a free name comes back unchanged.
    EXPECT_EQ (library.XgenerateUniqueName ("Mixer"), "Mixer-1");
    EXPECT_EQ (library.XgenerateUniqueName ("New Protocol"), "New Protocol");

    // Removing the definition has to free its name as well, or "Mixer" would still be answered
    // with "Mixer-1".
    EXPECT_TRUE (library.XremoveDefinitionByID (2500001));
    EXPECT_FALSE (library.XisNameUsed ("Mixer"));
    EXPECT_EQ (library.XgenerateUniqueName ("Mixer"), "Mixer");

    // The replacement keeps the identifier and changes the name, so the registry has to drop the
    // old name and take the new one in the same step.
    std::unique_ptr<XObjectDefinition> edited = std::make_unique<XGenericProtocolDefinition>();
    edited->XsetID (2500003);
    edited->XsetName ("Amplifier 2");
    EXPECT_TRUE (library.XreplaceDefinition (2500003, edited));
    EXPECT_FALSE (library.XisNameUsed ("Amplifier"));
    EXPECT_TRUE (library.XisNameUsed ("amplifier 2"));

    // This name belongs to another protocol apart from letter case, so the replacement is refused.
    // The registry may change only after that check, or the protocol in place would lose its name.
    std::unique_ptr<XObjectDefinition> clash = std::make_unique<XGenericProtocolDefinition>();
    clash->XsetID (2500003);
    clash->XsetName ("Projector Protocol");
    EXPECT_FALSE (library.XreplaceDefinition (2500003, clash));
    EXPECT_TRUE (library.XisNameUsed ("Amplifier 2")) << "a refused replacement changes no name";

    // These two names are what is left after the removal and the rename above. Releasing the
    // library has to empty the registry too, or a later load could meet names that no protocol
    // holds.
    library.XreleaseLibrary();

    for (const auto* name : { "Amplifier 2", "Projector Protocol" })
        EXPECT_FALSE (library.XisNameUsed (name)) << name;
}

TEST (GenericProtocolLibrary, AGeneratedNameIsOneNoProtocolHasInAnyLetterCase)
{
    XFixtureDocumentSource source;
    source.setDocument ("Gains_xml", makeLibraryDocument ("<DEFINITION ID=\"2500011\" NAME=\"Gain\"/>"
                                                          "<DEFINITION ID=\"2500012\" NAME=\"gain-1\"/>"
                                                          "<DEFINITION ID=\"2500013\" NAME=\"GAIN-2\"/>"));
    Library library;
    ASSERT_TRUE (library.XloadLibraryXML ("Gains_xml", source));

    // "gain-1" and "GAIN-2" block the endings 1 and 2, so 3 is the first free one. The result
    // keeps the letter case of the requested name, not that of the stored one.
    EXPECT_EQ (library.XgenerateUniqueName ("Gain"), "Gain-3");
    // An ending already in the request is replaced and not extended: "GAIN-1" is cut to "GAIN" and
    // counted up to "GAIN-3", where simple appending would give "GAIN-1-1".
    EXPECT_EQ (library.XgenerateUniqueName ("GAIN-1"), "GAIN-3");
    EXPECT_EQ (library.XgenerateUniqueName ("Level"), "Level");
}

TEST (GenericProtocolLibrary, ARefusedDuplicateIdentifierRegistersNoName)
{
    XFixtureDocumentSource source;
    source.setDocument ("Twice_xml", makeLibraryDocument ("<DEFINITION ID=\"2500010\" NAME=\"First\"/>"
                                                          "<DEFINITION ID=\"2500010\" NAME=\"Second\"/>"));
    Library library;
    XLogCapture log (XUtility::XlogError);

    // The load still succeeds, because a refused definition is logged and skipped without ending
    // the document. The names differ, so the identifier is the only ground for refusal.
    EXPECT_TRUE (library.XloadLibraryXML ("Twice_xml", source));
    EXPECT_TRUE (library.XisNameUsed ("First"));
    EXPECT_FALSE (library.XisNameUsed ("Second")) << "the refused definition is gone";
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition id=2500010" }));
}

TEST (GenericProtocolLibrary, AUserProtocolWithAnotherProtocolsNameOrOutsideTheUserRangeIsRefused)
{
    struct Case { const char* name; const char* element; const char* logged; };
    // Each element follows a system protocol named "Shipped" and a user protocol named "First", so
    // "FIRST" clashes only because letter case is ignored. The start of the user range is itself
    // excluded: 2500000 is refused, while the fixture's 2500001 is accepted.
    const Case cases[] = {
        { "a system protocol's name",    "<DEFINITION ID=\"2500020\" NAME=\"Shipped\" CUSTOM=\"TRUE\"/>",
          "XGenericProtocolDefinitionLibrary::xaddDefinition: Duplicate protocol name:Shipped" },
        { "another user protocol's name", "<DEFINITION ID=\"2500021\" NAME=\"FIRST\" CUSTOM=\"TRUE\"/>",
          "XGenericProtocolDefinitionLibrary::xaddDefinition: Duplicate protocol name:FIRST" },
        { "a system identifier",          "<DEFINITION ID=\"2000005\" NAME=\"Low\" CUSTOM=\"TRUE\"/>",
          "XGenericProtocolDefinitionLibrary::xaddDefinition: Custom protocol id outside the user range:2000005 Low" },
        { "the range's start",            "<DEFINITION ID=\"2500000\" NAME=\"Start\" CUSTOM=\"TRUE\"/>",
          "XGenericProtocolDefinitionLibrary::xaddDefinition: Custom protocol id outside the user range:2500000 Start" },
        { "past the last protocol",       "<DEFINITION ID=\"4000000\" NAME=\"High\" CUSTOM=\"TRUE\"/>",
          "XGenericProtocolDefinitionLibrary::xaddDefinition: Custom protocol id outside the user range:4000000 High" },
    };

    for (const auto& c : cases)
    {
        XFixtureDocumentSource source;
        source.setDocument ("User_xml", makeLibraryDocument (juce::String ("<DEFINITION ID=\"2000001\" NAME=\"Shipped\"/>"
                                                                           "<DEFINITION ID=\"2500010\" NAME=\"First\" CUSTOM=\"TRUE\"/>")
                                                             + c.element));
        // A new library for each case keeps the names and identifiers of one case out of the next.
        Library library;
        XLogCapture log (XUtility::XlogError);

        EXPECT_TRUE (library.XloadLibraryXML ("User_xml", source)) << c.name;
        // Exactly one message is expected, so the two valid definitions before the refused one
        // must log nothing.
        EXPECT_EQ (log.getMessages(), juce::StringArray (c.logged)) << c.name;
        EXPECT_NE (library.XfindDefinitionByID (2500010), nullptr) << c.name;

        // Looks for the identifiers of all five cases each time. Only one of them was in the
        // document, and the others are absent anyway.
        for (int refused : { 2500020, 2500021, 2000005, 2500000, 4000000 })
            EXPECT_EQ (library.XfindDefinitionByID (refused), nullptr) << c.name;
    }

    // Since the number is never lowered, one check after the loop covers all cases. Had 4000000
    // been counted before the range check, it would still show here.
    EXPECT_LT (XGenericProtocolDefinition::XgetHighestCustomID(), 4000000u) << "a refused protocol raises nothing";
}

TEST (GenericProtocolLibrary, WritesProtocolsBetweenTheLibraryHeaderAndFooter)
{
    LoadedLibrary loaded;
    const auto& library = loaded.library;
    juce::MemoryOutputStream stream;
    XLogCapture log (XUtility::XlogDebug);

    // The three writers add only their own part, so the caller has to call them in this order to
    // get a whole document.
    EXPECT_TRUE (library.XexportGenericProtocolXMLHeader (&stream));
    EXPECT_TRUE (library.XexportGenericProtocolXML (&stream, 2000000));
    EXPECT_FALSE (library.XexportGenericProtocolXML (&stream, 2000099)) << "no such protocol";
    EXPECT_TRUE (library.XexportGenericProtocolXMLFooter (&stream));

    // An exported protocol begins with a line break of its own, so an empty line follows the
    // library start tag.
    EXPECT_EQ (stream.toString(), fileHeaderText() + "\n<LIBRARY>\n" + exported (loaded.get (2000000))
                                      + "\n</LIBRARY>\n" + fileFooterText());
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");

    // A null stream gives false and logs nothing, even with debug messages captured. The same
    // holds for the unknown identifier above.
    EXPECT_FALSE (library.XexportGenericProtocolXMLHeader (nullptr));
    EXPECT_FALSE (library.XexportGenericProtocolXML (nullptr, 2000000));
    EXPECT_FALSE (library.XexportGenericProtocolXMLFooter (nullptr));
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");

    // A definition of another class in the library is passed over.
    std::unique_ptr<XObjectDefinition> foreign = std::make_unique<XIODefinition>();
    // No definition has this identifier yet, so XreplaceDefinition adds it. The export then
    // returns true with nothing written, unlike an unknown identifier, which returns false.
    foreign->XsetID (2000050);
    foreign->XsetName ("Not a protocol");
    ASSERT_TRUE (loaded.library.XreplaceDefinition (2000050, foreign));
    juce::MemoryOutputStream untouched;
    EXPECT_TRUE (library.XexportGenericProtocolXML (&untouched, 2000050));
    EXPECT_EQ (untouched.getDataSize(), 0u);
}

TEST (GenericProtocolLibrary, ARefusedWriteIsLoggedByTheWriterThatMetIt)
{
    LoadedLibrary loaded;
    const auto& library = loaded.library;

    // The number is how many writes the stream takes before it refuses one, which selects the step
    // that fails.
    struct Case { const char* name; int accepted; std::function<bool (juce::OutputStream*)> write; const char* message; };
    // The counts depend on how many writes each step makes. The footer writer puts out its end tag
    // in one write, so 0 stops at the tag and 1 at the file footer. Both header cases give the
    // same message, so a changed number of header writes would not show in them.
    const Case cases[] =
    {
        { "header", 0, [&] (juce::OutputStream* s) { return library.XexportGenericProtocolXMLHeader (s); },
          "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader: Error writing header" },
        { "library start tag", 8, [&] (juce::OutputStream* s) { return library.XexportGenericProtocolXMLHeader (s); },
          "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader: Error writing header" },
        { "protocol", 3, [&] (juce::OutputStream* s) { return library.XexportGenericProtocolXML (s, 2500003); },
          "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXML: Error writing protocol XML" },
        { "end tag", 0, [&] (juce::OutputStream* s) { return library.XexportGenericProtocolXMLFooter (s); },
          "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing end tag" },
        { "footer", 1, [&] (juce::OutputStream* s) { return library.XexportGenericProtocolXMLFooter (s); },
          "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing footer" },
    };

    for (const auto& c : cases)
    {
        auto stream = std::make_unique<XRefusingOutputStream> (c.accepted);
        XLogCapture log (XUtility::XlogError);

        EXPECT_FALSE (c.write (stream.get())) << c.name;
        // One refused write must give one message. A second would mean that an inner writer or a
        // later step had reported the same failure again.
        EXPECT_EQ (log.getMessages(), juce::StringArray (c.message)) << c.name;
        stream.reset();     // the caller can still close its stream
    }
}

//==============================================================================
TEST (GenericProtocolLibrary, TheCustomFileHoldsTheCustomProtocolsAndReadsBackEqual)
{
    CustomFileSandbox sandbox;
    LoadedLibrary loaded;
    XLogCapture log (XUtility::XlogDebug);

    ASSERT_TRUE (loaded.library.XupdateCustomGenericProtocolXML());
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (XSaveTemporaries::besides (sandbox.customFile).isEmpty());

    // Each export starts with its own line break, so the two protocols follow each other without a
    // separator.
    EXPECT_EQ (sandbox.customFile.loadFileAsString(),
               fileHeaderText() + "\n<LIBRARY>\n" + exported (loaded.get (2500001)) + exported (loaded.get (2500003))
                   + "\n</LIBRARY>\n" + fileFooterText())
        << "custom protocols only, by identifier, the shipped one left out";

    // Reads the file by its name alone, so this finds the saved copy only while the sandbox's
    // settings are in force.
    Library reread;
    ASSERT_TRUE (reread.XloadLibraryConfigFile (XDefinitionLibraryManager::XcustomProtocolFileName));
    // Sorted because the order of the identifier list is not part of what is tested.
    auto identifiers = reread.XgetDefinitionIDList();
    identifiers.sort();
    EXPECT_EQ (identifiers, juce::Array<int> ({ 2500001, 2500003 }));

    for (const auto identifier : identifiers)
        EXPECT_EQ (exported (*reread.XfindDefinitionByID (identifier)), exported (loaded.get (identifier))) << identifier;
}

TEST (GenericProtocolLibrary, AWriteProtectedCustomFileIsLeftAsItWas)
{
    CustomFileSandbox sandbox;
    LoadedLibrary loaded;
    ASSERT_TRUE (loaded.library.XupdateCustomGenericProtocolXML());
    const auto previous = sandbox.customFile.loadFileAsString();

    // Changes the library so that the new content differs from the old. Otherwise an overwritten
    // file would look the same as one left alone.
    ASSERT_TRUE (loaded.library.XremoveDefinitionByID (2500001));
    ASSERT_TRUE (sandbox.customFile.setReadOnly (true));

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (loaded.library.XupdateCustomGenericProtocolXML());
    // The message names the copy step: the new content was fully written to the temporary file,
    // and only putting it in place of the custom file failed.
    EXPECT_EQ (log.getMessages(), juce::StringArray (updatePrefix + "Error copying temp file"));
    EXPECT_EQ (sandbox.customFile.loadFileAsString(), previous);
    EXPECT_FALSE (sandbox.temporaryFile().loadFileAsString().contains ("Mixer")) << "the new content waits in the temporary file";
    EXPECT_TRUE (sandbox.temporaryFile().loadFileAsString().contains ("Amplifier"));

    // Once the file can be written again the next save succeeds, so the temporary file left by the
    // failed save does not block it.
    ASSERT_TRUE (sandbox.customFile.setReadOnly (false));
    EXPECT_TRUE (loaded.library.XupdateCustomGenericProtocolXML());
    EXPECT_FALSE (sandbox.customFile.loadFileAsString().contains ("Mixer"));
}

TEST (GenericProtocolLibrary, AFailedSaveNamesItsCauseAndKeepsThePreviousFile)
{
    struct Case
    {
        const char* name;
        // Brings about the failure after the previous file has been written and before the log is
        // captured.
        std::function<void (CustomFileSandbox&, LoadedLibrary&)> prepare;
        const char* message;
        bool placeRefused = false;     // the save names the link it refused first
    };

    const Case cases[] =
    {
        { "the file's folder is a link, where no temporary file may be made",
          [] (CustomFileSandbox& s, LoadedLibrary&)
          {
              // Moves the real folder aside and puts a link with its old name in its place. The
              // link target is a bare name, which resolves because both stand in the same parent
              // folder, so the previous file can still be read by its old path.
              const auto configFolder = s.customFile.getParentDirectory();
              const auto elsewhere = configFolder.getSiblingFile ("ConfigXML elsewhere");
              ASSERT_TRUE (configFolder.moveFileTo (elsewhere));
              std::filesystem::create_symlink (elsewhere.getFileName().toStdString(), configFolder.getFullPathName().toStdString());
          },
          "Error creating temp file", true },
        { "no application data folder",
          [] (CustomFileSandbox&, LoadedLibrary&) { XSystemSettings::XgetSystemSettings().applicationDataFolder = {}; },
          "Error creating temp file" },
        { "a relative application data folder",
          [] (CustomFileSandbox&, LoadedLibrary&) { XSystemSettings::XgetSystemSettings().applicationDataFolder = "data"; },
          "Error creating temp file" },
        { "a text XML cannot carry",
          [] (CustomFileSandbox&, LoadedLibrary& l)
          {
              // XML 1.0 does not allow character 1. The text is set directly on the loaded
              // message, so the save gets as far as writing the protocol before it fails.
              auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (l.library.XfindDefinitionByID (2500003));
              protocol->XfindMessage (1)->setDescription (juce::String::charToString (1));
          },
          "Error writing protocol XML" },
    };

    for (const auto& c : cases)
    {
        CustomFileSandbox sandbox;
        LoadedLibrary loaded;
        // Kept before the case is prepared, because two cases overwrite this setting for the whole
        // process.
        const auto folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;
        ASSERT_TRUE (sandbox.customFile.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (sandbox.customFile.replaceWithText ("previous"));
        c.prepare (sandbox, loaded);

        // A refused place gives two messages in a fixed order: first the general save function
        // with the link's path, then the library's own. The other cases give only the second.
        juce::StringArray expected;

        if (c.placeRefused)
            expected.add ("XUtility::saveOwnedFile: " + sandbox.customFile.getParentDirectory().getFullPathName()
                          + " is a symbolic link. " + sandbox.customFile.getFullPathName() + " not saved");

        expected.add (updatePrefix + c.message);

        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (loaded.library.XupdateCustomGenericProtocolXML()) << c.name;
        EXPECT_EQ (log.getMessages(), expected) << c.name << ": " << log.getMessages().joinIntoString ("\n");
        // The path was worked out before the setting changed, so this still reads the original
        // file.
        EXPECT_EQ (sandbox.customFile.loadFileAsString(), "previous") << c.name;
        // Put back before the sandbox and the library of this round are destroyed, so the next
        // case starts from a whole setting.
        XSystemSettings::XgetSystemSettings().applicationDataFolder = folder;
    }
}
