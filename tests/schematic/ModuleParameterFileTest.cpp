/*
 * Exports a module's current values to a parameter file and imports them again, checking the exact
 * file text, the error strings and what a failure leaves behind. parameterFile() and
 * currentValuesElement() compose import files by hand, so that a single detail can be made wrong
 * at a time, while currentValue() reads a result back from the module. An import is accepted only
 * if file type, definition name, channel counts and frequency count all fit. The last test repeats
 * the round trip with a shipped definition in place of the fixture's own module.
 */
#include "foundation/XFileSaving.h"
#include "foundation/XXmlFileHeader.h"

#include "XSchematicTestObjects.h"
#include "XLogCapture.h"
#include "XSaveTemporaries.h"
#include "XScopedShippedDefinitions.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

using namespace TestDSPModules;

namespace
{
    const juce::String internalError ("Internal Error! Code=");
    const juce::String wrongType ("Invalid DSP parameter file type. Please select the correct file");
    const juce::String otherModule ("Parameter data stored in the file does not patch with the current module. "
                                    "Please try again!");

    // The result is the opening part of a document: its root element is left open, and
    // parameterFile() closes it after the body.
    juce::String headerOfType (int xmlType)
    {
        juce::MemoryOutputStream header;
        XUtility::XwriteXMLFileHeader (header, xmlType);
        return header.toString();
    }

    /** A parameter file of the fixture's parameter module around the given body. */
    juce::String parameterFile (const juce::String& body, int xmlType = 12)
    {
        // The default type 12 is the one an export writes, so a test passes another number only to
        // have the file refused.
        return headerOfType (xmlType) + body + "</TAVRIN>";
    }

    juce::String currentValuesElement (int gain)
    {
        // The element holds one value, which the tests read back under key (0, 0, perChannel). Its
        // ID of 1000 is what marks it as the current values; presets with other IDs occur below
        // and are not taken for them.
        return "<PRESET DEF_ID=\"230000\" ID=\"1000\"><DSP_V MT=\"2\" C=\"0\" A=\"0\" P=\"1\" V=\""
             + juce::String (gain) + "\"/></PRESET>";
    }

    int currentValue (const XCompilableComponent& module, juce::uint32 valueKey)
    {
        juce::var value;
        // A missing key gives -1, so the tests use only values of zero or more and can tell the
        // two apart.
        return module.XgetCurrentValue (valueKey, value) ? (int) value : -1;
    }

}

//==============================================================================
TEST (ModuleParameterFile, TheExportWritesTheModuleKindAndItsCurrentValues)
{
    XCompileFixture fixture;
    XTemporaryFolder folder;
    auto* module = fixture.addParameterModule (1, 0);
    module->XsetCurrentValue (key (0, 0, perChannel), 12);
    const auto target = folder.getFolder().getChildFile ("gain.xml");

    // The preset text shows that a successful export does not write to the error string at all,
    // not even to clear it.
    juce::String error ("untouched");
    ASSERT_TRUE (module->XexportCurrentValueToFile (target, error));
    EXPECT_EQ (error, "untouched");

    // The values are saved separately with the same routine, so the comparison below covers the
    // frame around them without repeating their format. The value 12 is then looked for on its
    // own, since two equal but wrong texts would also match.
    juce::MemoryOutputStream values;
    module->getCurrentValues()->XsaveXML (values, true, false, false);

    EXPECT_EQ (target.loadFileAsString(),
               headerOfType (12)
               + "\n<DSP_PARAMETER  DSP_DEF_NAME=\"Params\" NUM_IN_GROUP=\"1\" NUM_OUT_GROUP=\"0\" NUM_AUX=\"0\">"
               + values.toString()
               + "\n</DSP_PARAMETER>\n</TAVRIN>");
    EXPECT_TRUE (values.toString().contains ("<DSP_V MT=\"2\" C=\"0\" A=\"0\" P=\"1\" V=\"12\"></DSP_V>"));
    // The file is written under a temporary name first, and a successful export must leave no such
    // file beside the target.
    EXPECT_TRUE (XSaveTemporaries::besides (target).isEmpty());
}

TEST (ModuleParameterFile, AModuleWithoutValuesExportsNothing)
{
    XCompileFixture fixture;
    XTemporaryFolder folder;
    // Type 35 has no current values here, so the export has nothing to write and must fail before
    // it creates the target.
    auto* plain = fixture.container.add (createObjectAs<XTestCompilableModule> (35, &fixture.container));
    const auto target = folder.getFolder().getChildFile ("none.xml");

    juce::String error;
    EXPECT_FALSE (plain->XexportCurrentValueToFile (target, error));
    EXPECT_EQ (error, internalError + "DSP0009\n");
    EXPECT_FALSE (target.exists());
}

TEST (ModuleParameterFile, ATargetThatCannotBeReplacedIsReportedAndLeftAlone)
{
    XCompileFixture fixture;
    XTemporaryFolder folder;
    auto* module = fixture.addParameterModule (1, 0);

    // A folder in the target's place: the file is written but cannot be put there.
    const auto target = folder.getFolder().getChildFile ("taken");
    // The file inside matters: the folder is not empty, and its content is the proof at the end
    // that the failed replacement removed nothing.
    ASSERT_TRUE (target.getChildFile ("inside.txt").create());

    XLogCapture log;
    juce::String error;
    EXPECT_FALSE (module->XexportCurrentValueToFile (target, error));
    EXPECT_EQ (error, internalError + "DSP0008\n");
    EXPECT_TRUE (loggedAt (log, 1, "XCompilableComponent::XexportCurrentValueToFile: Error copying temp file"));
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
}

TEST (ModuleParameterFile, AnExportedFileImportsIntoAModuleOfTheSameKind)
{
    XCompileFixture fixture;
    XTemporaryFolder folder;
    auto* original = fixture.addParameterModule (2, 3);
    // With two channels and three frequencies, one value is set at the last channel and frequency,
    // and one belongs to a frequency alone. The round trip must therefore keep both forms of key
    // and not just the first entries.
    original->XsetCurrentValue (key (1, 2, perChannelAndAux), 91);
    original->XsetCurrentValue (key (255, 1, perAux), 92);
    const auto file = folder.getFolder().getChildFile ("values.xml");
    juce::String error;
    ASSERT_TRUE (original->XexportCurrentValueToFile (file, error));

    auto* target = fixture.addParameterModule (2, 3);
    // The shape is taken before the import, as the import puts in new values and the two shapes
    // must be equal afterwards.
    const auto shape = target->getCurrentValueShape();

    struct Listener : public XModuleComponentListener
    {
        void currentValueChanged (juce::uint32, bool) override  { ++calls; }
        int calls = 0;
    } listener;

    // The listener lives on the stack, so it is removed again as soon as the import is done. Its
    // count staying at 0 means that code which displays the values has to refresh itself after an
    // import.
    target->XaddCurrentValueListener (&listener);
    ASSERT_TRUE (target->XimportCurrentValueFromFile (file, error)) << error;
    target->XremoveCurrentValueListener (&listener);

    EXPECT_EQ (currentValue (*target, key (1, 2, perChannelAndAux)), 91);
    EXPECT_EQ (currentValue (*target, key (255, 1, perAux)), 92);
    EXPECT_EQ (target->getCurrentValues()->getNumValues(), original->getCurrentValues()->getNumValues());
    // The imported values must belong to the module that received them, not to the one that wrote
    // the file.
    EXPECT_EQ (target->getCurrentValues()->XgetParentObject(), target);
    EXPECT_EQ (listener.calls, 0) << "the import tells nobody";
    EXPECT_EQ (target->getCurrentValueShape(), shape);
}

TEST (ModuleParameterFile, TheImportRefusesFilesOfAnotherTypeOrModule)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int frequencies;
        juce::String error;
    };

    // The start tag is left open so that a case can add its own NUM_AUX, or none, before closing
    // it.
    const juce::String matching ("<DSP_PARAMETER DSP_DEF_NAME=\"Params\" NUM_IN_GROUP=\"1\" NUM_OUT_GROUP=\"0\"");

    // Most cases change one detail of an otherwise fitting file. In the entity case the declared
    // text would expand to 12, the correct type, so only the refusal to expand it explains the
    // error. In the case of the later element, the first one fits but holds no values, so the
    // search goes on and must check the second one as strictly, where NUM_AUX="1" does not fit.
    const Case cases[] =
    {
        { "another file type", parameterFile (matching + " NUM_AUX=\"0\">" + currentValuesElement (5) + "</DSP_PARAMETER>", 4),
          0, wrongType },
        { "not XML at all", "12 is not a header", 0, wrongType },
        { "entity declarations, refused by the guarded parser",
          "<?xml version=\"1.0\"?><!DOCTYPE TAVRIN [<!ENTITY n \"12\">]><TAVRIN><TAVRIN_HEADER XML_TYPE=\"&n;\"/>"
          + matching + " NUM_AUX=\"0\">" + currentValuesElement (5) + "</DSP_PARAMETER></TAVRIN>", 0, wrongType },
        { "another NUM_IN_GROUP",
          parameterFile ("<DSP_PARAMETER DSP_DEF_NAME=\"Params\" NUM_IN_GROUP=\"2\" NUM_OUT_GROUP=\"0\" NUM_AUX=\"0\">"
                         + currentValuesElement (5) + "</DSP_PARAMETER>"), 0, otherModule },
        { "another definition",
          parameterFile ("<DSP_PARAMETER DSP_DEF_NAME=\"Relay\" NUM_IN_GROUP=\"1\" NUM_OUT_GROUP=\"0\" NUM_AUX=\"0\">"
                         + currentValuesElement (5) + "</DSP_PARAMETER>"), 0, otherModule },
        { "missing NUM_AUX reads 0, against three frequencies",
          parameterFile (matching + ">" + currentValuesElement (5) + "</DSP_PARAMETER>"), 3, otherModule },
        { "a later element of another module",
          parameterFile (matching + " NUM_AUX=\"0\"></DSP_PARAMETER>" + matching + " NUM_AUX=\"1\">"
                         + currentValuesElement (5) + "</DSP_PARAMETER>"), 0, otherModule },
        { "no current values in it",
          parameterFile (matching + " NUM_AUX=\"0\"><PRESET DEF_ID=\"230000\" ID=\"4\"/></DSP_PARAMETER>"), 0,
          internalError + "DSP0010\n" },
        { "no parameter element", parameterFile ("<OTHER/>"), 0, internalError + "DSP0010\n" },
    };

    for (const auto& c : cases)
    {
        XCompileFixture fixture;
        XTemporaryFolder folder;
        // A fresh module per case keeps one import from affecting the next. It is given 33 while
        // the files carry 5, so a value taken over by mistake would be seen.
        auto* module = fixture.addParameterModule (1, c.frequencies);
        module->XsetCurrentValue (key (0, 0, perChannel), 33);
        // The address is compared after the import: a refusal has to keep the very same values
        // object, not replace it with an equal copy.
        const auto* values = module->getCurrentValues();

        juce::String error;
        EXPECT_FALSE (module->XimportCurrentValueFromFile (folder.writeFile ("in.xml", c.text), error)) << c.name;
        EXPECT_EQ (error, c.error) << c.name;
        EXPECT_EQ (module->getCurrentValues(), values) << c.name;
        EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 33) << c.name;
    }
}

TEST (ModuleParameterFile, AMissingNumAuxMatchesAModuleWithoutFrequencies)
{
    XCompileFixture fixture;
    XTemporaryFolder folder;
    auto* module = fixture.addParameterModule (1, 0);
    // The preset with ID 3 comes first and has to be passed over in favour of the element with ID
    // 1000. The missing NUM_AUX reads as 0, which fits a module with no frequencies, whereas the
    // same omission is refused above for three.
    const auto file = folder.writeFile ("old.xml", parameterFile ("<DSP_PARAMETER DSP_DEF_NAME=\"Params\" NUM_IN_GROUP=\"1\""
                                                                  " NUM_OUT_GROUP=\"0\"><PRESET DEF_ID=\"230000\" ID=\"3\"/>"
                                                                  + currentValuesElement (44) + "</DSP_PARAMETER>"));

    juce::String error;
    ASSERT_TRUE (module->XimportCurrentValueFromFile (file, error)) << error;
    EXPECT_EQ (currentValue (*module, key (0, 0, perChannel)), 44);
    EXPECT_EQ (module->getCurrentValues()->getNumValues(), 1) << "taken as it is";
}

TEST (ModuleParameterFile, TheImportNeedsAFileAndAModuleWithValues)
{
    XCompileFixture fixture;
    XTemporaryFolder folder;
    auto* module = fixture.addParameterModule (1, 0);
    auto* plain = fixture.container.add (createObjectAs<XTestCompilableModule> (35, &fixture.container));
    // This file is acceptable to the parameter module, so when the plain module refuses it the
    // cause is the module and not the file.
    const auto good = folder.writeFile ("good.xml", parameterFile ("<DSP_PARAMETER DSP_DEF_NAME=\"Params\" NUM_IN_GROUP=\"1\""
                                                                   " NUM_OUT_GROUP=\"0\" NUM_AUX=\"0\">"
                                                                   + currentValuesElement (1) + "</DSP_PARAMETER>"));

    struct Case
    {
        const char* name;
        XCompilableComponent* module;
        juce::File file;
    };

    // Problems with the file and with the module end in the same code, DSP0010, so a caller cannot
    // tell them apart by the message.
    const Case cases[] =
    {
        { "no file name", module, juce::File() },
        { "missing file", module, folder.getFolder().getChildFile ("missing.xml") },
        { "a folder", module, folder.getFolder() },
        { "a module without values", plain, good },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (c.module->XimportCurrentValueFromFile (c.file, error)) << c.name;
        EXPECT_EQ (error, internalError + "DSP0010\n") << c.name;
    }
}

TEST (ModuleParameterFile, AShippedMatrixMixerKeepsItsValuesThroughAFile)
{
    // The definitions must be loaded and the module class registered before the first module is
    // created, and both scoped objects have to outlive the container declared after them.
    XScopedShippedDefinitions shipped;
    ASSERT_TRUE (shipped.isLoaded());
    XScopedClassRegistration modules { "XDSPCompilableComponent", makePlainCreator<XTestCompilableModule>() };
    XFakeLinkedContainer container;
    XTemporaryFolder folder;

    constexpr int matrixMixer = 23;
    auto* original = container.add (createObjectAs<XTestCompilableModule> (matrixMixer, &container));
    auto* copy = container.add (createObjectAs<XTestCompilableModule> (matrixMixer, &container));

    for (auto* module : { original, copy })
    {
        // Both modules need the same channel counts, because an import compares them with the
        // file. Two inputs and three outputs give 6 crossings, and with a level and a mute for
        // each crossing, input and output that makes 12 + 4 + 6 = 22 values.
        module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);
        module->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, 3);
        ASSERT_NE (module->getCurrentValues(), nullptr);
    }

    // Levels and mutes per crossing, per input and per output.
    EXPECT_EQ (original->getCurrentValues()->getNumValues(), 2 * 6 + 2 * 2 + 2 * 3);

    // The first key of the original is used instead of a fixed one. It is valid in the copy as
    // well, since both modules have the same definition and channel counts.
    const auto crossing = original->getCurrentValues()->getValues().begin()->first;
    original->XsetCurrentValue (crossing, 7);

    const auto file = folder.getFolder().getChildFile ("matrix.xml");
    juce::String error;
    ASSERT_TRUE (original->XexportCurrentValueToFile (file, error)) << error;
    ASSERT_TRUE (copy->XimportCurrentValueFromFile (file, error)) << error;
    EXPECT_EQ (currentValue (*copy, crossing), 7);
    // The file must name the shipped definition and the counts set above, which are the details
    // the import compared.
    EXPECT_TRUE (file.loadFileAsString().contains ("DSP_DEF_NAME=\"MatrixM0\" NUM_IN_GROUP=\"2\" NUM_OUT_GROUP=\"3\""));
}
