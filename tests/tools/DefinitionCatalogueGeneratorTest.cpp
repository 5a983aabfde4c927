/*
 * Checks a Python script that turns text tables into XML definitions, layouts and images, by
 * running it and comparing its files and messages with expected ones. One test runs the script
 * without a tables folder and compares the result with the committed resources; the fixture's
 * other tests write small tables into a temporary folder and look at the output or the refusal.
 * These tests share one Python process, opened before the first and closed after the last, and
 * reach it through generate(). A final test outside the fixture starts Python itself and compares
 * the script's table of duplicate policies with the application's C++ code.
 */
#include "XCommandRun.h"
#include "XCommandSession.h"
#include "XTemporaryFolder.h"

#include "model/ParameterScopes.h"
#include "model/XDefinitionKeyTables.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace fs = std::filesystem;

namespace
{
    const fs::path resources = HARBORLINE_RESOURCES_DIR;

    // The names directly inside the folder, without their paths, so that folders in different
    // places can be compared. The set sorts them, which makes the order of the directory iterator
    // irrelevant. A missing folder gives an empty set, so two missing folders compare equal; the
    // tests on the committed resources therefore also expect a fixed number of names.
    std::set<std::string> fileNames (const fs::path& folder)
    {
        std::set<std::string> names;

        if (fs::is_directory (folder))
            for (const auto& entry : fs::directory_iterator (folder))
                names.insert (entry.path().filename().string());

        return names;
    }

    // Gives an invalid image when the file is missing or cannot be decoded, which samePixels()
    // then counts as a difference. juce::File expects an absolute path, so the folders passed in
    // have to be absolute.
    juce::Image loadImage (const fs::path& file)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (file.string()));
    }

    /** Whether two images have the same size and the same pixels. */
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Two unreadable files must not pass as equal, so an invalid image on either side ends the
        // comparison. Equal bounds are settled here as well, because the loops below take their
        // limits from the first image alone and read the second at the same places.
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }

    const std::string frame = "document TavrinIOConf\nmodified now\n";

    /** Every run of the generator goes to one Python process for the whole
        suite: starting Python and drawing the images cost more than a run. */
    class DefinitionCatalogueGenerator : public ::testing::Test
    {
    protected:
        // GoogleTest calls this once before the first test of the suite, so the process is shared
        // and no test may rely on being the first to use it. The session script receives the path
        // of the generator as its argument; -B keeps Python from writing bytecode files beside the
        // sources.
        static void SetUpTestSuite()
        {
            session = new XCommandSession ({ HARBORLINE_PYTHON, "-B", HARBORLINE_CATALOGUE_SESSION,
                                             HARBORLINE_CATALOGUE_GENERATOR });
        }

        // Runs after the last test of the suite. With --gtest_repeat the set-up and this run again
        // for each round, so the pointer is cleared here and filled anew there.
        static void TearDownTestSuite()
        {
            delete session;
            session = nullptr;
        }

        /** The exit code and output of one run, as the script run alone gives them. */
        static XCommandResult generate (const fs::path& output, const fs::path& tables = {})
        {
            // A request is one line of arguments separated by tabs, so a path with spaces in it
            // needs no quoting. The line break that ends the request is added when it is sent.
            std::string request = "--output\t" + output.string();

            // Without a tables folder the option is left out altogether, and the script falls back
            // on the tables it finds by itself. The comparison with the committed resources
            // depends on this.
            if (! tables.empty())
                request += "\t--tables\t" + tables.string();

            XCommandResult result;
            // The answer is a header line followed by a text of known length. The line is awaited
            // only if the request went out, since otherwise no answer would come.
            const auto header = session->send (request + "\n") ? session->receiveLine() : std::nullopt;
            int exitCode = -1;
            size_t length = 0;

            // The header holds the exit code and the number of bytes that follow: "1 57" announces
            // a failed run with 57 bytes of output. sscanf returns how many fields it converted,
            // so less than 2 means that the line is not such a header and no length is known to
            // read by.
            if (! header || std::sscanf (header->c_str(), "%d %zu", &exitCode, &length) != 2)
                return result;

            // The output can hold line breaks, so it is read by length and not by line. It has to
            // be taken from the stream even if a test ignores it, or its first line would be read
            // as the header of the next run.
            if (const auto text = session->receive (length))
            {
                // The exit code is taken over only together with the text, so an answer cut off
                // after a header that announced 0 does not pass on that 0.
                result.exitCode = exitCode;
                result.output = *text;
            }

            return result;
        }

        // Valid only between SetUpTestSuite() and TearDownTestSuite(). It is static because those
        // two are static, and inline so that it can be defined inside the class.
        static inline XCommandSession* session = nullptr;
    };
}

// Ties the committed resources to their tables: an edit to a table without a new run of the script
// fails here, and so does a resource edited by hand. The failure messages name the script to run.
TEST_F (DefinitionCatalogueGenerator, TheCommittedDocumentsAndSymbolsAreWhatTheTablesGive)
{
    XTemporaryFolder folder;
    const auto run = generate (folder.path());
    // Everything below reads what this run wrote, so a failed run ends the test here with the
    // script's own output instead of a long list of missing files.
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto generated = folder.path() / "definitions";
    const auto committed = resources / "definitions";
    EXPECT_EQ (fileNames (generated), fileNames (committed)) << "run tools/definition_catalogue/generate_catalogue.py";
    // The number is counted apart from the comparison above, which would also hold if both folders
    // were empty. It has to be changed when a document is added or removed.
    EXPECT_EQ (fileNames (generated).size(), 18u);

    // The expectations on the names let the test go on, so files present on both sides are still
    // compared when one is missing or surplus. Text files are compared whole, as strings, down to
    // their white space.
    for (const auto& name : fileNames (generated))
        EXPECT_EQ (XTemporaryFolder::readFile (generated / name), XTemporaryFolder::readFile (committed / name))
            << name << " differs from its table: run tools/definition_catalogue/generate_catalogue.py";

    const auto layouts = folder.path() / "layouts";
    EXPECT_EQ (fileNames (layouts), fileNames (resources / "layouts")) << "run tools/definition_catalogue/generate_catalogue.py";
    // The total is the sum in the message: 12 + 128 + 13 + 19 = 172. A new panel changes both the
    // number and its part of the sum.
    EXPECT_EQ (fileNames (layouts).size(), 172u)
        << "12 default layouts, 128 module and device panels, 13 point lists of modules and 19 card panels";

    for (const auto& name : fileNames (layouts))
        EXPECT_EQ (XTemporaryFolder::readFile (layouts / name), XTemporaryFolder::readFile (resources / "layouts" / name))
            << name << " differs from its table: run tools/definition_catalogue/generate_catalogue.py";

    // Compressed bytes may differ between zlib versions; the pixels may not.
    for (const auto& [kind, count] : { std::pair<std::string, size_t> { "symbols", 7 }, { "icons", 25 }, { "pictures", 2 }, { "buttons", 15 } })
    {
        // Each kind of image has a folder of the same name under the output and under the
        // resources, so one string serves for both paths.
        const auto drawn = folder.path() / kind;
        EXPECT_EQ (fileNames (drawn), fileNames (resources / kind)) << kind;
        EXPECT_EQ (fileNames (drawn).size(), count) << kind;

        // A drawing without a committed counterpart fails here too, since the missing file loads
        // as an invalid image.
        for (const auto& name : fileNames (drawn))
            EXPECT_TRUE (samePixels (loadImage (drawn / name), loadImage (resources / kind / name)))
                << kind << "/" << name << " differs from its drawing: run tools/definition_catalogue/generate_catalogue.py";
    }
}

// Covers tables that add to elements which already exist. An attributes table finds its definition
// by ID, and a "children X in Y" table has a second column, named after Y, that says which Y of
// the definition takes the row.
TEST_F (DefinitionCatalogueGenerator, AddsAttributesAndNestsChildrenInTheChildTheyName)
{
    XTemporaryFolder folder;
    // The attribute rows stand in the opposite order to the definitions, so they can only be
    // matched by ID. The FIELD rows name MSG 8, 7 and 8 in turn. The ENTRY row leaves its GROUP
    // cell empty, which is allowed because definition 2 has exactly one GROUP.
    folder.addFile ("tables/TavrinIOConf.txt",
                    frame + "definitions\n"
                    "| ID | NAME |\n|---|---|\n| 1 | A |\n| 2 | B |\n"
                    "attributes\n"
                    "| ID | DESC | CAT1 |\n|---|---|---|\n| 2 | Second |  |\n| 1 | First | OTHERS |\n"
                    "children MSG\n"
                    "| DEFINITION | ID | NAME |\n|---|---|---|\n| 1 | 7 | Seven |\n| 1 | 8 | Eight |\n"
                    "children GROUP\n"
                    "| DEFINITION |\n|---|\n| 2 |\n"
                    "children FIELD in MSG\n"
                    "| DEFINITION | MSG | ID |\n|---|---|---|\n| 1 | 8 | 0 |\n| 1 | 7 | 1 |\n| 1 | 8 | 2 |\n"
                    "children ENTRY in GROUP\n"
                    "| DEFINITION | GROUP | V |\n|---|---|---|\n| 2 |  | x |\n");

    const auto run = generate (folder.path() / "out", folder.path() / "tables");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Added attributes follow the first ones, so definition 1 reads ID, NAME, DESC, CAT1.
    // Definition 2 has an empty CAT1 cell and gets no CAT1 at all, not an empty one. FIELD 1 lands
    // in MSG 7, while 0 and 2 land in MSG 8 in the order of their rows.
    EXPECT_EQ (XTemporaryFolder::readFile (folder.path() / "out" / "definitions" / "TavrinIOConf.xml"),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
               "<TAVRIN>\n"
               "  <TAVRIN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"now\"></TAVRIN_HEADER>\n"
               "  <LIBRARY>\n"
               "    <DEFINITION ID=\"1\" NAME=\"A\" DESC=\"First\" CAT1=\"OTHERS\">\n"
               "      <MSG ID=\"7\" NAME=\"Seven\">\n"
               "        <FIELD ID=\"1\"></FIELD>\n"
               "      </MSG>\n"
               "      <MSG ID=\"8\" NAME=\"Eight\">\n"
               "        <FIELD ID=\"0\"></FIELD>\n"
               "        <FIELD ID=\"2\"></FIELD>\n"
               "      </MSG>\n"
               "    </DEFINITION>\n"
               "    <DEFINITION ID=\"2\" NAME=\"B\" DESC=\"Second\">\n"
               "      <GROUP>\n"
               "        <ENTRY V=\"x\"></ENTRY>\n"
               "      </GROUP>\n"
               "    </DEFINITION>\n"
               "  </LIBRARY>\n"
               "</TAVRIN>\n");
}

// A layout is read from tables/layouts and written to layouts under the same base name. It
// consists of one element with one row, and of children that sit directly in that element or in a
// group named in the WITHIN column.
TEST_F (DefinitionCatalogueGenerator, WritesALayoutWithItsHeaderElementAndGroups)
{
    XTemporaryFolder folder;
    folder.addFile ("tables/TavrinIOConf.txt", frame);
    // CPU_COMP is named in the second row and again in the last, with a plain child and another
    // group between them. The repeated name must lead back to the first group instead of opening a
    // second one.
    folder.addFile ("tables/layouts/Small_Schematic.txt",
                    "# a layout\nlayout Small_Schematic\ntype 1\n"
                    "element SCHEMATIC\n| DEF_ID | DSP_TYPE | MODEL |\n|---|---|---|\n| 130005 | 0 | A&B |\n"
                    "children COMPONENT\n"
                    "| WITHIN | DEF_ID | COMP_ID |\n|---|---|---|\n|  | 3 | 5 |\n| CPU_COMP | 65529 | 1 |\n|  | 4 |  |\n| HW_COMP | 65531 | 2 |\n"
                    "| CPU_COMP | 65529 | 9 |\n");

    const auto run = generate (folder.path() / "out", folder.path() / "tables");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The components 1 and 9 share one CPU_COMP, which stands where the group was first named,
    // between the plain children 3 and 4. The "type 1" line becomes XML_TYPE, the ampersand in
    // MODEL is escaped, and the empty COMP_ID of component 4 leaves the attribute out.
    EXPECT_EQ (XTemporaryFolder::readFile (folder.path() / "out" / "layouts" / "Small_Schematic.xml"),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
               "<TAVRIN>\n"
               "  <TAVRIN_HEADER XML_TYPE=\"1\" XML_CONSOLE_APP=\"DravikConsole\" XML_APP_VERSION=\"4_0_0\" XML_OEM_ID=\"1\"></TAVRIN_HEADER>\n"
               "  <SCHEMATIC DEF_ID=\"130005\" DSP_TYPE=\"0\" MODEL=\"A&amp;B\">\n"
               "    <COMPONENT DEF_ID=\"3\" COMP_ID=\"5\"></COMPONENT>\n"
               "    <CPU_COMP>\n"
               "      <COMPONENT DEF_ID=\"65529\" COMP_ID=\"1\"></COMPONENT>\n"
               "      <COMPONENT DEF_ID=\"65529\" COMP_ID=\"9\"></COMPONENT>\n"
               "    </CPU_COMP>\n"
               "    <COMPONENT DEF_ID=\"4\"></COMPONENT>\n"
               "    <HW_COMP>\n"
               "      <COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\"></COMPONENT>\n"
               "    </HW_COMP>\n"
               "  </SCHEMATIC>\n"
               "</TAVRIN>\n");
}

// Each case damages one thing in an otherwise complete set of tables and expects a failed run, a
// message with file and line, and no output folder.
TEST_F (DefinitionCatalogueGenerator, RefusesDamagedAttributeNestedAndLayoutTables)
{
    const std::string definitions = frame + "definitions\n| ID | NAME |\n|---|---|\n| 1 | A |\n";
    const std::string messages = definitions + "children MSG\n| DEFINITION | ID |\n|---|---|\n| 1 | 7 |\n| 1 | 7 |\n";
    const std::string layout = "layout L\ntype 1\n";
    const std::string element = "element SCHEMATIC\n| DEF_ID |\n|---|\n| 130005 |\n";

    // The table and the layout are whole file contents. An empty layout means that the case is
    // about the definitions and no layout file is written.
    struct Case { const char* name; std::string table; std::string layout; const char* message; };
    const Case cases[] = {
        { "an attribute the definition has", definitions + "attributes\n| ID | NAME |\n|---|---|\n| 1 | B |\n", {},
          "TavrinIOConf.txt:10: definition 1 has NAME already" },
        { "attributes of no definition", definitions + "attributes\n| ID | DESC |\n|---|---|\n| 2 | B |\n", {},
          "TavrinIOConf.txt:10: no definition 2 above this row" },
        { "attributes without ID", definitions + "attributes\n| NAME |\n|---|\n| B |\n", {},
          "TavrinIOConf.txt:8: an attributes table starts with the column ID" },
        { "a nested row of no child", messages + "children FIELD in MSG\n| DEFINITION | MSG | ID |\n|---|---|---|\n| 1 | 9 | 0 |\n", {},
          "TavrinIOConf.txt:15: no MSG 9 in this definition" },
        { "a nested row of a child given twice", messages + "children FIELD in MSG\n| DEFINITION | MSG | ID |\n|---|---|---|\n| 1 | 7 | 0 |\n", {},
          "TavrinIOConf.txt:15: MSG 7 is given twice in this definition" },
        { "an empty choice among two", messages + "children FIELD in MSG\n| DEFINITION | MSG | ID |\n|---|---|---|\n| 1 |  | 0 |\n", {},
          "TavrinIOConf.txt:15: 2 MSG elements to choose from: name one" },
        { "an empty choice among none", definitions + "children FIELD in MSG\n| DEFINITION | MSG | ID |\n|---|---|---|\n| 1 |  | 0 |\n", {},
          "TavrinIOConf.txt:10: no MSG in this definition" },
        { "a nested table without its parent column", messages + "children FIELD in MSG\n| DEFINITION | ID |\n|---|---|\n| 1 | 0 |\n", {},
          "TavrinIOConf.txt:13: a nested children table starts with the columns DEFINITION and MSG" },
        { "a children line of two words", definitions + "children FIELD MSG\n| DEFINITION |\n|---|\n| 1 |\n", {},
          "TavrinIOConf.txt:7: children needs an element name, or a name, 'in' and a name" },
        { "a layout without its type", frame, "layout L\n" + element, "L.txt:1: the file must name its layout, its type and its element" },
        { "a layout named otherwise", frame, "layout M\ntype 1\n" + element, "L.txt:1: the file must be named after its layout M" },
        { "a layout element of two rows", frame, layout + "element SCHEMATIC\n| DEF_ID |\n|---|\n| 1 |\n| 2 |\n",
          "L.txt:4: the element table has one row" },
        { "layout children before the element", frame, layout + "children COMPONENT\n| WITHIN | DEF_ID |\n|---|---|\n|  | 3 |\n",
          "L.txt:3: children come after the element" },
        { "layout children without WITHIN", frame, layout + element + "children COMPONENT\n| DEF_ID |\n|---|\n| 3 |\n",
          "L.txt:8: a layout's children table starts with the column WITHIN" },
        { "a group that is no element name", frame, layout + element + "children COMPONENT\n| WITHIN | DEF_ID |\n|---|---|\n| CPU COMP | 3 |\n",
          "L.txt:10: 'CPU COMP' is not an element name" },
    };

    for (const auto& c : cases)
    {
        // A fresh folder for each case, so that output left by one could not make the next fail,
        // nor its layout file reach a case that has none.
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinIOConf.txt", c.table);

        if (! c.layout.empty())
            folder.addFile ("tables/layouts/L.txt", c.layout);

        const auto run = generate (folder.path() / "out", folder.path() / "tables");

        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.name << ": " << run.output;
        // The script must check all its input before it creates the output folder. A check made
        // while files are being written would still fail the run but leave "out" behind.
        EXPECT_FALSE (fs::exists (folder.path() / "out")) << c.name << ": a refused table must not leave output";
    }
}

// Rows and columns keep the order of the table: nothing is sorted by ID or by name. Two children
// tables of the same element add up, which lets rows with different columns belong to one
// definition.
TEST_F (DefinitionCatalogueGenerator, WritesColumnsInOrderAndChildrenInsideTheirDefinition)
{
    XTemporaryFolder folder;
    // The comment line and the blank lines between tables are skipped, and the padding around the
    // cells is not part of their values. 280001 is given before 280000 to show that the order of
    // the rows counts.
    folder.addFile ("tables/TavrinIOConf.txt",
                    "# IO\n" + frame + "opening-comment Made here\n\n"
                    "definitions\n"
                    "| ID     | NAME  | DESC  | CAT1 |\n"
                    "|--------|-------|-------|------|\n"
                    "| 280001 | B     | x & y |      |\n"
                    "| 280000 | A<1>  | \"q\" | OTHERS |\n"
                    "\n"
                    "children IO\n"
                    "| DEFINITION | IN_1 | G_1_T_0_IN |\n"
                    "|---|---|---|\n"
                    "| 280000 | TRUE | 1 |\n"
                    "\n"
                    "children IO\n"
                    "| DEFINITION | OUT_1 |\n"
                    "|---|---|\n"
                    "| 280000 | TRUE |\n");

    const auto run = generate (folder.path() / "out", folder.path() / "tables");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The two IO tables give two IO elements, each with the columns of its own table. The
    // characters &, <, > and the double quote are escaped in attribute values, and the empty CAT1
    // of 280001 is left out.
    EXPECT_EQ (XTemporaryFolder::readFile (folder.path() / "out" / "definitions" / "TavrinIOConf.xml"),
               "<!-- Made here -->\n"
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
               "<TAVRIN>\n"
               "  <TAVRIN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"now\"></TAVRIN_HEADER>\n"
               "  <LIBRARY>\n"
               "    <DEFINITION ID=\"280001\" NAME=\"B\" DESC=\"x &amp; y\"></DEFINITION>\n"
               "    <DEFINITION ID=\"280000\" NAME=\"A&lt;1&gt;\" DESC=\"&quot;q&quot;\" CAT1=\"OTHERS\">\n"
               "      <IO IN_1=\"TRUE\" G_1_T_0_IN=\"1\"></IO>\n"
               "      <IO OUT_1=\"TRUE\"></IO>\n"
               "    </DEFINITION>\n"
               "  </LIBRARY>\n"
               "</TAVRIN>\n");
}

// Covers the cells and lines that stand for more than their literal text: a STR_LIST split into
// numbered attributes, a backslash and n that mean a line break, and a byte-labels line that gives
// a parameter 256 labels.
TEST_F (DefinitionCatalogueGenerator, SpreadsTextListsBreaksLinesAndFillsByteLabels)
{
    XTemporaryFolder folder;
    folder.addFile ("tables/TavrinCTLComponentConf.txt",
                    "document TavrinCTLComponentConf\nmodified now\n"
                    "definitions\n| ID | NAME |\n|--|--|\n| 800408 | BEXVAR_C |\n\n"
                    "children CTL_PARAMETER\n"
                    "| DEFINITION | ID | DEFAULT | STR_LIST |\n|--|--|--|--|\n"
                    "| 800408 | 2 | a\\nb | Fixed Width; Variable Length |\n"
                    "| 800408 | 4 | 0 | |\n\n"
                    "byte-labels 800408 4\n");

    const auto run = generate (folder.path() / "out", folder.path() / "tables");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = XTemporaryFolder::readFile (folder.path() / "out" / "definitions" / "TavrinCTLComponentConf.xml");
    // The list is split at the semicolon and the space after it is dropped, which gives STR_0 and
    // STR_1. The line break has to be written as a character reference, because an XML parser
    // turns a raw one inside an attribute into a space.
    EXPECT_NE (text.find ("<CTL_PARAMETER ID=\"2\" DEFAULT=\"a&#10;b\" STR_0=\"Fixed Width\" STR_1=\"Variable Length\">"),
               std::string::npos) << text;

    // Samples of the 256 labels, each the byte in hexadecimal with its character or name: 65 is
    // 0x41 and reads "0x41 (A)". Bytes such as 34, 38, 41, 127 and 255 show the number alone. The
    // leading space and the quoted value keep STR_1 from matching inside STR_10, and the closing
    // bracket after 255 shows that no attribute follows it.
    const char* labels[] = { " STR_0=\"0x00 (null)\"", " STR_10=\"0x0a (&lt;LF&gt;)\"", " STR_13=\"0x0d (&lt;CR&gt;)\"",
                             " STR_32=\"0x20 ( )\"", " STR_34=\"0x22\"", " STR_38=\"0x26\"", " STR_41=\"0x29\"",
                             " STR_60=\"0x3c (&lt;)\"", " STR_65=\"0x41 (A)\"", " STR_127=\"0x7f\"", " STR_255=\"0xff\">" };

    for (auto label : labels)
        EXPECT_NE (text.find (label), std::string::npos) << label;

    // A byte-labels line needs both IDs, and both must have been given above it. The cases in turn
    // name a parameter that the definition lacks, a definition that does not exist, and no
    // parameter at all.
    for (const auto& [line, message] : { std::pair<const char*, const char*> { "byte-labels 800408 9\n", "has no CTL_PARAMETER 9" },
                                         { "byte-labels 800409 4\n", "no definition 800409 above this line" },
                                         { "byte-labels 800408\n", "needs a definition ID and a parameter ID" } })
    {
        XTemporaryFolder refused;
        refused.addFile ("tables/TavrinCTLComponentConf.txt",
                         "document TavrinCTLComponentConf\nmodified now\n"
                         "definitions\n| ID | NAME |\n|--|--|\n| 800408 | BEXVAR_C |\n\n"
                         "children CTL_PARAMETER\n| DEFINITION | ID |\n|--|--|\n| 800408 | 4 |\n\n" + std::string (line));
        const auto failed = generate (refused.path() / "out", refused.path() / "tables");
        EXPECT_NE (failed.exitCode, 0) << line;
        EXPECT_NE (failed.output.find (message), std::string::npos) << line << failed.output;
    }
}

// The same three expectations as for the nested tables, here for the form of the file itself:
// cells, bars, separator, column names, keywords and the opening lines.
TEST_F (DefinitionCatalogueGenerator, RefusesDamagedTablesAndWritesNothing)
{
    const std::string header = "definitions\n| ID | NAME |\n|----|------|\n";

    struct Case { const char* name; std::string table; const char* message; };
    const Case cases[] = {
        { "a row with a cell too many", frame + header + "| 1 | A | B |\n", "TavrinIOConf.txt:6: expected 2 cells, found 3" },
        { "a row without its closing bar", frame + header + "| 1 | A\n", "TavrinIOConf.txt:6: a table row starts and ends with '|'" },
        { "no separator row", frame + "definitions\n| ID | NAME |\n| 1 | A |\n", "TavrinIOConf.txt:4: the header row must be followed" },
        { "a column that is no attribute", frame + "definitions\n| ID | NA ME |\n|--|--|\n", "TavrinIOConf.txt:4: column 'NA ME'" },
        { "a definition given twice", frame + header + "| 1 | A |\n| 1 | B |\n", "TavrinIOConf.txt:7: definition 1 is given twice" },
        { "a child of no definition", frame + header + "| 1 | A |\n\nchildren IO\n| DEFINITION | IN_1 |\n|--|--|\n| 2 | TRUE |\n",
          "TavrinIOConf.txt:11: no definition 2 above this row" },
        { "a definitions table without ID", frame + "definitions\n| NAME |\n|--|\n| A |\n", "TavrinIOConf.txt:4: a definitions table starts with the column ID" },
        { "a cell beyond ASCII", frame + header + "| 1 | \xc3\xa9 |\n", "TavrinIOConf.txt:6: the line is not plain ASCII" },
        { "an unknown keyword", frame + "defintions\n", "TavrinIOConf.txt:3: unknown line 'defintions'" },
        { "no modified time", "document TavrinIOConf\n", "TavrinIOConf.txt:1: the file must name its document and its modified time" },
        { "another document's name", "document TavrinLinkConf\nmodified now\n", "must be named after its document TavrinLinkConf" },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        // The file name stays the same for all cases, which is what makes the case with another
        // document's name fail.
        folder.addFile ("tables/TavrinIOConf.txt", c.table);
        const auto run = generate (folder.path() / "out", folder.path() / "tables");

        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE (fs::exists (folder.path() / "out")) << c.name << ": a refused table must not leave output";
    }
}

// NewModulePanels.list names modules by both ID and NAME, and the script accepts a row only if the
// two agree with the module tables. The list is checked even though it produces no file.
TEST_F (DefinitionCatalogueGenerator, ChecksTheListOfPanelsToDrawAgainstTheModuleTables)
{
    const std::string modules = "document TavrinDSPComponentConf\nmodified now\n"
                                "definitions\n| ID | NAME     |\n|----|----------|\n| 65 | FIR____0 |\n| 66 | FIRCoef0 |\n";
    const std::string header = "# panels\n| ID | NAME |\n|----|------|\n";

    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", modules);
        folder.addFile ("tables/NewModulePanels.list", header + "| 65 | FIR____0 |\n| 66 | FIRCoef0 |\n");
        const auto run = generate (folder.path() / "out", folder.path() / "tables");
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The definitions folder holds the one document and nothing for the list, although both of
        // its rows were accepted.
        EXPECT_EQ (fileNames (folder.path() / "out" / "definitions"), std::set<std::string> { "TavrinDSPComponentConf.xml" })
            << "the list writes nothing of its own";
    }

    struct Case { const char* name; std::string list; const char* message; };
    // Each row that fails still has a known ID or a known name: 67 goes with the name of 65, and
    // 66 with the name of 65. Looking up the name alone would let both pass.
    const Case cases[] = {
        { "a module no table holds", header + "| 67 | FIR____0 |\n", "NewModulePanels.list:4: no module 67 in the module tables" },
        { "another module's name", header + "| 66 | FIR____0 |\n", "NewModulePanels.list:4: module 66 is named FIRCoef0, not FIR____0" },
        { "a name twice", header + "| 65 | FIR____0 |\n| 65 | FIR____0 |\n", "NewModulePanels.list:5: FIR____0 is listed twice" },
        { "other columns", "| NAME | ID |\n|--|--|\n| FIR____0 | 65 |\n", "NewModulePanels.list:1: the panel list has the columns ID and NAME" },
        { "a second table", header + "| 65 | FIR____0 |\ndefinitions\n", "NewModulePanels.list:5: the panel list is one table" },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", modules);
        folder.addFile ("tables/NewModulePanels.list", c.list);
        const auto run = generate (folder.path() / "out", folder.path() / "tables");

        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE (fs::exists (folder.path() / "out")) << c.name << ": a refused list must not leave output";
    }
}

// A row of ModulePanels.list gives the panel's name, its modules, an optional filter on the
// parameters and a direction. The script picks a control for each parameter shown and works out
// its place, its size and whether it repeats per point.
TEST_F (DefinitionCatalogueGenerator, DrawsTheListedParameterPanelsFromTheModuleParameters)
{
    // The parameters differ in what decides their control. Gain and Level have the MODTYPE values
    // 0 and 1 and become a slider and a meter, Mute with VT 1 becomes a toggle, and Block with VT
    // 4 gets no control. Summer_0 has no parameters at all.
    const std::string modules = "document TavrinDSPComponentConf\nmodified now\n"
                                "definitions\n| ID | NAME | IS_SIGNAL_SOURCE |\n|--|--|--|\n"
                                "| 3 | InAnlg_0 | TRUE |\n| 125 | Trim___0 | |\n| 65 | FIR____0 | |\n| 200 | Summer_0 | |\n\n"
                                "children DSP_PARAMETER\n| DEFINITION | ID | NAME | VT | MODTYPE | DUPLICATE_POLICY | NO_PRESET |\n|--|--|--|--|--|--|--|\n"
                                "| 3 | 0 | Gain | 0 | 0 | CHANNEL | |\n| 3 | 2 | Level | 0 | 1 | CHANNEL | TRUE |\n"
                                "| 125 | 0 | Mute | 1 | 0 | MODULE | |\n| 125 | 1 | Block | 4 | 0 | MODULE | |\n"
                                "| 65 | 0 | Taps | 0 | 0 | MODULE | |\n";
    const std::string header = "| PANEL | MODULES | PARAMETERS | DIRECTION |\n|--|--|--|--|\n";
    // Holds FIR____0 as a module whose panel is still to be drawn. The first run leaves it out of
    // ModulePanels.list, and one of the refused cases asks for it.
    const std::string undrawn = "| ID | NAME |\n|--|--|\n| 65 | FIR____0 |\n";

    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", modules);
        folder.addFile ("tables/NewModulePanels.list", undrawn);
        // An empty PARAMETERS cell means all parameters. NO_PRESET keeps those that have TRUE in
        // the column of that name, so of the four parameters of InAnlg_0 and Trim___0 the panel
        // "Both" shows Level alone.
        folder.addFile ("tables/ModulePanels.list", header + "| InAnlg_0 | InAnlg_0 | | Horizontal |\n"
                                                             "| Both | InAnlg_0;Trim___0 | NO_PRESET | Vertical |\n"
                                                             "| Trim___0 | Trim___0 | | Horizontal |\n"
                                                             "| Summer_0 | Summer_0 | | Vertical |\n");
        const auto run = generate (folder.path() / "out", folder.path() / "tables");
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto layouts = folder.path() / "out" / "layouts";
        EXPECT_EQ (fileNames (layouts), (std::set<std::string> { "Tavrin_Both.xml", "Tavrin_InAnlg_0.xml", "Tavrin_Summer_0.xml",
                                                                 "Tavrin_Trim___0.xml" }));

        const auto summer = XTemporaryFolder::readFile (layouts / "Tavrin_Summer_0.xml");
        // With no parameters and no filter the panel falls back on labels for the module's points.
        // A single column of 120 with a margin of 10 on both sides gives the width of 140.
        EXPECT_NE (summer.find ("<EXPANABLE_PANEL DEF_ID=\"130021\" NAME=\"Summer_0\" WIDTH=\"140\" HEIGHT=\"80\">"), std::string::npos)
            << "a module without parameters lists its points: " << summer;
        EXPECT_NE (summer.find ("DYNAMIC_LABEL_TEXT=\"#i\" PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""), std::string::npos) << summer;
        EXPECT_EQ (summer.find ("MOD_DEF_NAME"), std::string::npos) << "no control: " << summer;

        const auto input = XTemporaryFolder::readFile (layouts / "Tavrin_InAnlg_0.xml");
        // The control starts at 150 and is 120 wide, and a margin of 10 makes 280. Rows are 40
        // apart and the first starts at 10, so two of them end at 10 + 2 x 40 = 90, which is also
        // where the meter at 50 with its height of 40 ends.
        EXPECT_NE (input.find ("<EXPANABLE_PANEL DEF_ID=\"130021\" NAME=\"InAnlg_0\" WIDTH=\"280\" HEIGHT=\"90\">"), std::string::npos) << input;
        // The policy CHANNEL makes the control repeat, and IS_SIGNAL_SOURCE decides over what:
        // InAnlg_0 is a source and repeats per output, while Summer_0, which is none, repeats its
        // labels per input.
        EXPECT_NE (input.find ("<COMPONENT DEF_ID=\"112002\" DEF_NAME=\"HorizontalSlider\" NAME=\"Gain\" X=\"150\" Y=\"10\" "
                               "WIDTH=\"120\" HEIGHT=\"30\" COMP_COLOR=\"lightgrey\" BORDER_COLOR=\"grey\" TEXT_COLOR=\"black\" MOD_DEF_NAME=\"InAnlg_0\" MOD_TYPE=\"0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"0\" "
                               "PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\""), std::string::npos)
            << "a source's channel parameter repeats per output: " << input;
        EXPECT_NE (input.find ("DEF_ID=\"112004\" DEF_NAME=\"HorizontalMeter\" NAME=\"Level\" X=\"150\" Y=\"50\" WIDTH=\"120\" HEIGHT=\"40\""), std::string::npos)
            << "a level is a meter";
        EXPECT_NE (input.find ("LABEL_TEXT=\"Level\""), std::string::npos);

        const auto both = XTemporaryFolder::readFile (layouts / "Tavrin_Both.xml");
        EXPECT_NE (both.find ("NAME=\"Level\" X=\"10\" Y=\"40\""), std::string::npos) << "vertical: a column per parameter: " << both;
        EXPECT_EQ (both.find ("NAME=\"Gain\""), std::string::npos) << "only the flagged parameters";

        const auto trim = XTemporaryFolder::readFile (layouts / "Tavrin_Trim___0.xml");
        EXPECT_NE (trim.find ("DEF_ID=\"112005\" DEF_NAME=\"ToggleButton\" NAME=\"Mute\""), std::string::npos) << "on/off is a toggle: " << trim;
        // Mute has the policy MODULE, so there is one value for the whole module and nothing to
        // repeat.
        EXPECT_EQ (trim.find ("PER_INPUT"), std::string::npos) << "a module parameter is not repeated";
        EXPECT_EQ (trim.find ("Block"), std::string::npos) << "byte blocks have no control";
    }

    struct Case { const char* name; std::string list; const char* message; };
    const Case cases[] = {
        { "a module no table holds", header + "| X | Gate___0 | | Horizontal |\n", "ModulePanels.list:3: no module Gate___0 in the module tables" },
        { "a module still to be drawn", header + "| FIR____0 | FIR____0 | | Horizontal |\n",
          "ModulePanels.list:3: FIR____0 is still to be drawn (NewModulePanels.list)" },
        { "nothing flagged", header + "| Trim___0 | Trim___0 | NO_PRESET | Horizontal |\n",
          "ModulePanels.list:3: panel Trim___0 shows no parameter" },
        { "an unknown direction", header + "| Trim___0 | Trim___0 | | Diagonal |\n",
          "ModulePanels.list:3: the direction is Horizontal or Vertical, not 'Diagonal'" },
        { "a panel twice", header + "| Trim___0 | Trim___0 | | Vertical |\n| Trim___0 | InAnlg_0 | | Vertical |\n",
          "ModulePanels.list:4: panel Trim___0 is listed twice" },
        { "other columns", "| PANEL | MODULES |\n|--|--|\n| Trim___0 | Trim___0 |\n",
          "ModulePanels.list:1: the panel list has the columns PANEL, MODULES, PARAMETERS, DIRECTION" },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", modules);
        folder.addFile ("tables/NewModulePanels.list", undrawn);
        folder.addFile ("tables/ModulePanels.list", c.list);
        const auto run = generate (folder.path() / "out", folder.path() / "tables");

        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE (fs::exists (folder.path() / "out")) << c.name << ": a refused list must not leave output";
    }
}

// A card panel shows the card's points as labels and beside them values that belong to another
// module. The PARAMETERS cell names those as module, dot and parameter ID, separated by
// semicolons.
TEST_F (DefinitionCatalogueGenerator, DrawsTheCardPanelsFromTheirPointsAndTheValuesTheFixedModulesKeep)
{
    // DRVANLG0 holds two parameters per channel that can be shown, a byte block with VT 4, and
    // Mode, whose policy is MODULE. The last two are there for the refused cases, as is Trim___0.
    const std::string modules = "document TavrinDSPComponentConf\nmodified now\n"
                                "definitions\n| ID | NAME | IS_SIGNAL_SOURCE |\n|--|--|--|\n"
                                "| 65527 | ACardIn0 | TRUE |\n| 65522 | LCardOu0 | |\n| 65516 | DRVANLG0 | |\n| 125 | Trim___0 | |\n\n"
                                "children DSP_PARAMETER\n| DEFINITION | ID | NAME | VT | MODTYPE | DUPLICATE_POLICY | NO_PRESET |\n|--|--|--|--|--|--|--|\n"
                                "| 65516 | 0 | Mic Gain | 0 | 3 | CHANNEL | TRUE |\n| 65516 | 1 | Level | 0 | 1 | CHANNEL | TRUE |\n"
                                "| 65516 | 3 | Serial | 4 | 0 | CHANNEL | TRUE |\n| 65516 | 5 | Mode | 0 | 0 | MODULE | |\n"
                                "| 125 | 0 | Mute | 1 | 0 | MODULE | |\n";
    const std::string header = "| CARD | PARAMETERS |\n|--|--|\n";

    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", modules);
        // No ModulePanels.list is written here, so the run also shows that the card panels do not
        // need one.
        folder.addFile ("tables/CardPanels.list", header + "| ACardIn0 | DRVANLG0.0;DRVANLG0.1 |\n| LCardOu0 | |\n");
        const auto run = generate (folder.path() / "out", folder.path() / "tables");
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto layouts = folder.path() / "out" / "layouts";
        EXPECT_EQ (fileNames (layouts), (std::set<std::string> { "Tavrin_ACardIn0.xml", "Tavrin_LCardOu0.xml" }));

        const auto input = XTemporaryFolder::readFile (layouts / "Tavrin_ACardIn0.xml");
        // Three columns of 120 with gaps of 10 start at 10, 140 and 270, and 270 + 120 + 10 gives
        // the width of 400. One row of 40 below the start at 40 gives the height of 80.
        EXPECT_NE (input.find ("<EXPANABLE_PANEL DEF_ID=\"130021\" NAME=\"ACardIn0\" WIDTH=\"400\" HEIGHT=\"80\">"), std::string::npos) << input;
        EXPECT_NE (input.find ("X=\"10\" Y=\"40\" WIDTH=\"120\" HEIGHT=\"30\" COMP_COLOR=\"transparentBlack\" BORDER_COLOR=\"transparentBlack\" "
                               "TEXT_COLOR=\"black\" DYNAMIC_LABEL_TEXT=\"#o\" PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\" "
                               "MULTI_X_OFFSET=\"10\" MULTI_Y_OFFSET=\"10\""), std::string::npos)
            << "an input card's points are its outputs, each labelled by its own label: " << input;
        EXPECT_NE (input.find ("NAME=\"Mic Gain\" X=\"140\" Y=\"40\""), std::string::npos) << input;
        EXPECT_NE (input.find ("NAME=\"Level\" X=\"270\" Y=\"40\" WIDTH=\"120\" HEIGHT=\"40\""), std::string::npos)
            << "a meter is as high as it is drawn, so the panel fits around it: " << input;
        // The meter repeats per output although DRVANLG0 is not marked as a source: the direction
        // comes from the card. Labels are 30 high with an offset of 10 and the meter is 40 high
        // with an offset of 0, so the copies of both are 40 apart and stay in line with each
        // other.
        EXPECT_NE (input.find ("MOD_DEF_NAME=\"DRVANLG0\" MOD_TYPE=\"1\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"1\" PER_OUTPUT=\"TRUE\" "
                               "CHANNEL_DIRECTION=\"Vertical\" MULTI_X_OFFSET=\"10\" MULTI_Y_OFFSET=\"0\""), std::string::npos)
            << "a meter's copies keep the rows' pitch: " << input;

        const auto output = XTemporaryFolder::readFile (layouts / "Tavrin_LCardOu0.xml");
        EXPECT_NE (output.find ("DYNAMIC_LABEL_TEXT=\"#i\" PER_INPUT=\"TRUE\""), std::string::npos) << output;
        EXPECT_EQ (output.find ("MOD_DEF_NAME"), std::string::npos) << "no values: the point labels alone";
    }

    struct Case { const char* name; std::string list; const char* message; };
    // Parameter 5 is refused because its policy keeps one value for the module, which cannot be
    // shown beside each point. Parameter 3 is kept per channel but is a byte block without a
    // control.
    const Case cases[] = {
        { "a card no table holds", header + "| SCardIn0 | |\n", "CardPanels.list:3: no card module SCardIn0 in the module tables" },
        { "a module no table holds", header + "| ACardIn0 | HW_____0.0 |\n", "CardPanels.list:3: no module HW_____0 in the module tables" },
        { "a parameter not kept per point", header + "| ACardIn0 | DRVANLG0.5 |\n", "CardPanels.list:3: DRVANLG0.5 is not kept per point" },
        { "a byte block", header + "| ACardIn0 | DRVANLG0.3 |\n", "CardPanels.list:3: module DRVANLG0 has no parameter 3 with a control" },
        { "a card drawn as a module", header + "| Trim___0 | |\n", "CardPanels.list:3: Trim___0 has a module panel already" },
        { "a card twice", header + "| LCardOu0 | |\n| LCardOu0 | |\n", "CardPanels.list:4: card LCardOu0 is listed twice" },
        { "other columns", "| PANEL | PARAMETERS |\n|--|--|\n| LCardOu0 | |\n",
          "CardPanels.list:1: the card panel list has the columns CARD, PARAMETERS" },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", modules);
        // Gives Trim___0 a module panel in all the cases, which the case of a card drawn as a
        // module needs. The other cases do not depend on it.
        folder.addFile ("tables/ModulePanels.list", "| PANEL | MODULES | PARAMETERS | DIRECTION |\n|--|--|--|--|\n"
                                                     "| Trim___0 | Trim___0 | | Horizontal |\n");
        folder.addFile ("tables/CardPanels.list", c.list);
        const auto run = generate (folder.path() / "out", folder.path() / "tables");

        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE (fs::exists (folder.path() / "out")) << c.name << ": a refused list must not leave output";
    }
}

// A control is bound by module, MOD_TYPE, channel, aux and parameter. Where a module holds a
// parameter depends on its duplicate policy, so the script has to derive the channel and aux from
// the policy for the control to find a value.
TEST_F (DefinitionCatalogueGenerator, BindsEachPanelControlAtTheFirstValueItsPolicyGivesTheModule)
{
    // One parameter for each policy under test. The first row of MatrixM0 is held per channel and
    // aux, the second per channel, the third per aux of channel 0.
    const std::string dsp = "document TavrinDSPComponentConf\nmodified now\n"
                            "definitions\n| ID | NAME |\n|--|--|\n| 1 | PEQ____0 |\n| 23 | MatrixM0 |\n\n"
                            "children DSP_PARAMETER\n| DEFINITION | ID | NAME | VT | MODTYPE | DUPLICATE_POLICY |\n|--|--|--|--|--|--|\n"
                            "| 1 | 0 | Gain | 0 | 0 | AUX |\n| 1 | 4 | EQ Bypass | 1 | 0 | MODULE |\n"
                            "| 23 | 0 | Crosspoint Gain | 0 | 0 | CHANNEL_AUX |\n| 23 | 2 | Input Gain | 0 | 0 | CHANNEL |\n"
                            "| 23 | 4 | Output Gain | 0 | 0 | AUX_CHNL0 |\n";
    const std::string ctl = "document TavrinCTLComponentConf\nmodified now\n"
                            "definitions\n| ID | NAME |\n|--|--|\n| 800304 | NADD___C |\n\n"
                            "children CTL_PARAMETER\n| DEFINITION | ID | NAME | VT | MODTYPE | DUPLICATE_POLICY |\n|--|--|--|--|--|--|\n"
                            "| 800304 | 0 | Value | 0 | 9 | CHANNEL |\n| 800304 | 1 | Result | 0 | 9 | MODULE |\n"
                            "| 800304 | 2 | Carry | 0 | 9 | PER_AUX_CHNL0 |\n";

    XTemporaryFolder folder;
    folder.addFile ("tables/TavrinDSPComponentConf.txt", dsp);
    folder.addFile ("tables/TavrinCTLComponentConf.txt", ctl);
    folder.addFile ("tables/ModulePanels.list", "| PANEL | MODULES | PARAMETERS | DIRECTION |\n|--|--|--|--|\n"
                                                 "| PEQ____0 | PEQ____0 | | Horizontal |\n| MatrixM0 | MatrixM0 | | Horizontal |\n"
                                                 "| NADD___C | NADD___C | | Horizontal |\n");
    const auto run = generate (folder.path() / "out", folder.path() / "tables");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto layouts = folder.path() / "out" / "layouts";
    struct Case { const char* policy; const char* layout; const char* binding; };
    // Module-wide values sit at channel 255, those of AUX among them, and the others start at
    // channel 0. A binding that ends in a closing bracket also proves that no repeat attribute
    // follows; those with PER_INPUT are the ones held per CHANNEL. Parameters from the
    // control-logic document carry DRV_PROC_T as well.
    const Case cases[] = {
        { "once per band: the first band of the module-wide values", "Tavrin_PEQ____0.xml",
          "MOD_DEF_NAME=\"PEQ____0\" MOD_TYPE=\"0\" CHNL_ID=\"255\" AUX_ID=\"0\" PARAM_ID=\"0\">" },
        { "once per module", "Tavrin_PEQ____0.xml", "MOD_DEF_NAME=\"PEQ____0\" MOD_TYPE=\"0\" CHNL_ID=\"255\" AUX_ID=\"0\" PARAM_ID=\"4\">" },
        { "per channel and output: the first of both", "Tavrin_MatrixM0.xml",
          "MOD_DEF_NAME=\"MatrixM0\" MOD_TYPE=\"0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"0\">" },
        { "per channel: the first, repeated", "Tavrin_MatrixM0.xml",
          "MOD_DEF_NAME=\"MatrixM0\" MOD_TYPE=\"0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"2\" PER_INPUT=\"TRUE\"" },
        { "per output of channel 0", "Tavrin_MatrixM0.xml", "MOD_DEF_NAME=\"MatrixM0\" MOD_TYPE=\"0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"4\">" },
        { "a block's channel value, by the control-logic prefix", "Tavrin_NADD___C.xml",
          "MOD_DEF_NAME=\"NADD___C\" MOD_TYPE=\"9\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"0\" DRV_PROC_T=\"1\" PER_INPUT=\"TRUE\"" },
        { "a block's module value", "Tavrin_NADD___C.xml",
          "MOD_DEF_NAME=\"NADD___C\" MOD_TYPE=\"9\" CHNL_ID=\"255\" AUX_ID=\"0\" PARAM_ID=\"1\" DRV_PROC_T=\"1\">" },
        { "a block's value per aux of channel 0", "Tavrin_NADD___C.xml",
          "MOD_DEF_NAME=\"NADD___C\" MOD_TYPE=\"9\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"2\" DRV_PROC_T=\"1\">" },
    };

    for (const auto& c : cases)
    {
        const auto text = XTemporaryFolder::readFile (layouts / c.layout);
        EXPECT_NE (text.find (c.binding), std::string::npos) << c.policy << ": " << text;
    }
}

// The counterpart to drawing: bindings written by hand in a layout, or derived for a listed panel,
// are checked against the module tables. Module, parameter, MOD_TYPE, DRV_PROC_T, channel and aux
// must all fit.
TEST_F (DefinitionCatalogueGenerator, RefusesALayoutControlThatBindsAValueItsModuleDoesNotHold)
{
    // Spare has the policy NONE and is held nowhere, so drawing a panel of all parameters of
    // PEQ____0 has to fail. Scratch has a valid policy but is flagged as having no current value.
    const std::string dsp = "document TavrinDSPComponentConf\nmodified now\n"
                            "definitions\n| ID | NAME |\n|--|--|\n| 1 | PEQ____0 |\n\n"
                            "children DSP_PARAMETER\n| DEFINITION | ID | NAME | VT | MODTYPE | DUPLICATE_POLICY | NON_CURRENT_VALUE_PARAM |\n"
                            "|--|--|--|--|--|--|--|\n"
                            "| 1 | 0 | Gain | 0 | 0 | AUX | |\n| 1 | 4 | EQ Bypass | 1 | 0 | MODULE | |\n"
                            "| 1 | 5 | Spare | 0 | 0 | NONE | |\n| 1 | 6 | Scratch | 0 | 0 | MODULE | TRUE |\n";
    const std::string ctl = "document TavrinCTLComponentConf\nmodified now\n"
                            "definitions\n| ID | NAME |\n|--|--|\n| 800304 | NADD___C |\n\n"
                            "children CTL_PARAMETER\n| DEFINITION | ID | NAME | VT | MODTYPE | DUPLICATE_POLICY |\n|--|--|--|--|--|--|\n"
                            "| 800304 | 1 | Result | 0 | 9 | MODULE |\n";
    const std::string layout = "layout Page\ntype 3\nelement PC_PANEL\n| NAME |\n|---|\n| Page |\n";
    const std::string longForm = "children COMPONENT\n| WITHIN | DEF_ID | MOD_DEF_NAME | MOD_TYPE | CHNL_ID | AUX_ID | PARAM_ID | DRV_PROC_T |\n"
                                 "|--|--|--|--|--|--|--|--|\n|  | 112002 | PEQ____0 | 0 | 255 | 2 | 0 |  |\n";
    const std::string shortForm = "children DSP_CONTROL\n| WITHIN | MN | MT | C | A | P | DRV_PROC_T |\n|--|--|--|--|--|--|--|\n";
    const std::string panels = "| PANEL | MODULES | PARAMETERS | DIRECTION |\n|--|--|--|--|\n| PEQ____0 | PEQ____0 | | Horizontal |\n";

    struct Case { const char* name; std::string layout; std::string panels; const char* message; };
    // The message repeats the whole binding and then gives the reason. AUX and MODULE values are
    // looked for at channel 255, so channel 0 is refused for both, and aux 1 is refused for a
    // MODULE value. An empty DRV_PROC_T counts as 0, which does not fit a module of the
    // control-logic document.
    const Case cases[] = {
        { "a band value at channel 0, as panels were once drawn",
          layout + longForm + "|  | 112002 | PEQ____0 | 0 | 0 | 0 | 0 |  |\n",
          {}, "Page.txt:11: COMPONENT binds PEQ____0 MT 0 C 0 A 0 P 0: the module holds no value there (DUPLICATE_POLICY AUX)" },
        { "a module value at channel 0", layout + longForm + "|  | 112005 | PEQ____0 | 0 | 0 | 0 | 4 |  |\n",
          {}, "Page.txt:11: COMPONENT binds PEQ____0 MT 0 C 0 A 0 P 4: the module holds no value there (DUPLICATE_POLICY MODULE)" },
        { "a module value of another band", layout + longForm + "|  | 112005 | PEQ____0 | 0 | 255 | 1 | 4 |  |\n",
          {}, "Page.txt:11: COMPONENT binds PEQ____0 MT 0 C 255 A 1 P 4: the module holds no value there (DUPLICATE_POLICY MODULE)" },
        { "another MODTYPE, in the short form", layout + shortForm + "| PC_GROUP | PEQ____0 | 1 | 255 | 0 | 4 |  |\n",
          {}, "Page.txt:10: DSP_CONTROL binds PEQ____0 MT 1 C 255 A 0 P 4: parameter 4 has MODTYPE 0" },
        { "a block's value by the DSP prefix", layout + shortForm + "|  | NADD___C | 9 | 255 | 0 | 1 |  |\n",
          {}, "Page.txt:10: DSP_CONTROL binds NADD___C MT 9 C 255 A 0 P 1: DRV_PROC_T 0 where the parameter's values take 1" },
        { "a parameter the module lacks", layout + shortForm + "|  | PEQ____0 | 0 | 255 | 0 | 9 |  |\n",
          {}, "Page.txt:10: DSP_CONTROL binds PEQ____0 MT 0 C 255 A 0 P 9: the module has no parameter 9" },
        { "a module no table holds", layout + shortForm + "|  | GEQ____0 | 0 | 255 | 0 | 0 |  |\n",
          {}, "Page.txt:10: DSP_CONTROL binds GEQ____0 MT 0 C 255 A 0 P 0: no module GEQ____0 in the module tables" },
        { "a drawn panel of a parameter kept nowhere", {}, panels,
          "ModulePanels.list:3: control 'Spare' binds PEQ____0 MT 0 C 0 A 0 P 5: the module holds no value there (DUPLICATE_POLICY NONE)" },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        folder.addFile ("tables/TavrinDSPComponentConf.txt", dsp);
        folder.addFile ("tables/TavrinCTLComponentConf.txt", ctl);

        if (! c.layout.empty())
            folder.addFile ("tables/layouts/Page.txt", c.layout);

        // The list is written only for the case that is about it, because Spare would make the run
        // fail in the others as well and mix its message with theirs.
        if (! c.panels.empty())
            folder.addFile ("tables/ModulePanels.list", c.panels);

        const auto run = generate (folder.path() / "out", folder.path() / "tables");

        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE (fs::exists (folder.path() / "out")) << c.name << ": a refused layout must not leave output";
    }

    // The parameter without a current value is refused too, once the one kept nowhere is gone.
    XTemporaryFolder folder;
    // The text is cut in front of the row of Spare, which also drops Scratch behind it, so that
    // row is added again. The search string has to match the start of the row of Spare exactly.
    folder.addFile ("tables/TavrinDSPComponentConf.txt", dsp.substr (0, dsp.find ("| 1 | 5 |")) + "| 1 | 6 | Scratch | 0 | 0 | MODULE | TRUE |\n");
    folder.addFile ("tables/ModulePanels.list", panels);
    const auto run = generate (folder.path() / "out", folder.path() / "tables");
    EXPECT_NE (run.output.find ("ModulePanels.list:3: control 'Scratch' binds PEQ____0 MT 0 C 255 A 0 P 6: "
                                "the module holds no value of it (NON_CURRENT_VALUE_PARAM)"), std::string::npos) << run.output;
}

//==============================================================================
namespace
{
    /** Where a module of three channels and three aux indexes holds values of
        each duplicate policy the definitions may name, as the application's
        compile finds them: a line "NAME first held..." per policy that holds
        any, each value as channel/aux, the held ones by channel, then aux. */
    std::string policiesAsTheApplicationKeepsThem()
    {
        // Three channels and three aux indexes must agree with the numbers that the Python script
        // below tries: 0, 1 and 2 for both. Changing one side alone makes the texts differ.
        constexpr int channels = 3, auxes = 3;
        // This name is put in by hand beside those the application lists. The set drops it again
        // if the list has it too, and it sorts the names as Python's sorted() does for plain
        // ASCII.
        std::set<std::string> names { "PER_AUX_CHNL0" };

        for (const auto& name : XDefinitionKeys::XgetDuplicatePolicyNames())
            names.insert (name.toStdString());

        std::string lines;

        for (const auto& name : names)
        {
            const auto code = XDefinitionKeys::XgetDuplicatePolicyCode (name);
            std::set<std::pair<int, int>> held;
            std::string first;

            // Runs one step past the last channel, so emitsValue() is asked for four values of n
            // with three channels. The Python side likewise tries four channels: 0, 1, 2 and 255.
            for (int n = 0; n <= channels; ++n)
            {
                for (int i = 0; i < auxes; ++i)
                {
                    // Filled in by emitsValue() and read only after it has returned true. The
                    // channel it reports is what counts here, not n.
                    juce::uint8 channel = 0, aux = 0;

                    if (! ParameterScopes::emitsValue (code, n, i, channels, channel, aux))
                        continue;

                    // The first value is the one met first in the order of n and i, and is kept
                    // apart because the set below sorts the pairs and would lose that order.
                    // std::to_string promotes the small integers to int, so they come out as
                    // numbers and not as characters.
                    if (first.empty())
                        first = std::to_string (channel) + "/" + std::to_string (aux);

                    held.insert ({ channel, aux });
                }
            }

            // A policy that holds nothing gets no line. The script prints a line for each entry of
            // its table, so such a policy must not be in that table.
            if (held.empty())
                continue;

            // The first value appears twice, once on its own and once in its place among the held
            // ones. A policy that holds aux 0 of three channels gives "NAME 0/0 0/0 1/0 2/0".
            lines += name + " " + first;

            for (const auto& [channel, aux] : held)
                lines += " " + std::to_string (channel) + "/" + std::to_string (aux);

            lines += "\n";
        }

        return lines;
    }
}

// The generator checks the layouts' bindings against its own table of where a
// module holds a value: that table must say what the application compiles.
TEST (DefinitionCataloguePolicies, TheGeneratorsTableAgreesWithTheApplications)
{
    // Prints the script's table in the same form as the function above: name, first value, then
    // the places for which holds() is true, by channel and then aux. With -c the first extra
    // argument is sys.argv[1], here the folder from which the module bindings is imported.
    const std::string script = "import sys\n"
                               "sys.path.insert(0, sys.argv[1])\n"
                               "import bindings\n"
                               "for name, (first, holds) in sorted(bindings.POLICIES.items()):\n"
                               "    held = ['%d/%d' % (c, a) for c in (0, 1, 2, 255) for a in (0, 1, 2) if holds(c, a)]\n"
                               "    print(name, '%d/%d' % first, ' '.join(held))\n";
    const auto folder = fs::path (HARBORLINE_CATALOGUE_GENERATOR).parent_path().string();
    // Starts a Python process of its own, since the shared session answers runs of the generator
    // and this needs a module of it.
    const auto run = XrunCommand ({ HARBORLINE_PYTHON, "-B", "-c", script, folder });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The texts are compared whole, so a policy known to one side alone fails as much as one that
    // holds its values elsewhere.
    EXPECT_EQ (run.output, policiesAsTheApplicationKeepsThem());
}
