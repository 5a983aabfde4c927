/*
 * Builds small schematics from factory-made modules and checks how DSPSchematicModuleChecks
 * counts, validates and updates them. ChecksFixture sets the stage: it installs a small definition
 * library, and its make() creates a module by type, hands it to the schematic and records it in
 * the child list that the functions under test receive. The order of the make() calls matters,
 * because the reported conflict and the message lines follow child order. The last test needs no
 * modules and passes parent components directly.
 */
#include "schematic/DSPSchematicModuleChecks.h"
#include "model/XCardConnectivityComponent.h"
#include "schematic/XDSPIOModuleComponent.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    namespace Modules
    {
        constexpr int sharcOnly = 5;        // "Def": runs only on the SHARC processor
        constexpr int not192 = 6;           // "Hi": not at 192 kHz
        constexpr int plain = 7;            // "Plain": runs anywhere
        constexpr int sharcNot192 = 9;      // "Both": only on SHARC, not at 192 kHz
        constexpr int analogIn = 3;         // audio input module, a source
        constexpr int analogOut = 4;        // audio output module
        constexpr int danteIn = 63;         // network input module, a source
        // This type can be created but is left out of definitions() on purpose, so a module of it
        // has a null definition. Adding an entry with ID 8 would defeat the test that relies on
        // it.
        constexpr int unknownDefinition = 8;   // a module class without definition
    }

    juce::String definitions()
    {
        // The excluded rate is written as an index and not in hertz: index 2 is the one that the
        // messages below print as 192KHz. The NAME and DESC of an entry are equal, so these tests
        // do not tell which of the two a message quotes.
        return "<DEFINITION ID=\"5\" NAME=\"Def\" DESC=\"Def\" SUPPORTED_PROCESSOR=\"(SHARC)\"/>"
               "<DEFINITION ID=\"6\" NAME=\"Hi\" DESC=\"Hi\" EXCLUDED_SAMPLING_RATE=\"2\"/>"
               "<DEFINITION ID=\"7\" NAME=\"Plain\" DESC=\"Plain\"/>"
               "<DEFINITION ID=\"9\" NAME=\"Both\" DESC=\"Both\" SUPPORTED_PROCESSOR=\"(SHARC)\""
               " EXCLUDED_SAMPLING_RATE=\"2\"/>"
               "<DEFINITION ID=\"3\" NAME=\"AnalogIn\" DESC=\"AnalogIn\" IS_SIGNAL_SOURCE=\"TRUE\"/>"
               "<DEFINITION ID=\"4\" NAME=\"AnalogOut\" DESC=\"AnalogOut\" IS_SIGNAL_OUTPUT=\"TRUE\"/>"
               "<DEFINITION ID=\"63\" NAME=\"DanteIn\" DESC=\"DanteIn\" IS_SIGNAL_SOURCE=\"TRUE\"/>";
    }

    /** Modules made by the factory, named, in a schematic's child order. */
    struct ChecksFixture
    {
        // The libraries come first among the members so that the definitions are in place before a
        // module is created, and go away only after the schematic has been destroyed.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", definitions() };
        XFakeLinkedContainer schematic;
        DSPSchematicModuleChecks::Children children;

        template <typename ModuleType = XDSPModuleComponent>
        ModuleType* make (int typeID, const juce::String& name = "Mod")
        {
            // A failure is recorded with EXPECT and not ASSERT, because ASSERT returns without a
            // value and cannot be used in a function that returns a pointer. Callers get nullptr
            // and must stop the test themselves.
            auto module = createObjectAs<ModuleType> (typeID, &schematic);
            EXPECT_NE (module, nullptr) << "type " << typeID;

            if (module == nullptr)
                return nullptr;

            module->XsetName (name);
            // Ownership moves to the schematic here. The returned pointer and the entry in the
            // child list refer to the added module, so they must not be used after the fixture is
            // gone.
            auto* added = schematic.add (std::move (module));
            children.add (added);
            return added;
        }
    };
}

//==============================================================================
TEST (DSPSchematicModuleChecks, ModuleLimitsCountModulesOfExactlyTheType)
{
    ChecksFixture fixture;
    EXPECT_TRUE (DSPSchematicModuleChecks::isModuleLimitReached (fixture.children, Modules::plain, 0))
        << "a limit of 0 is reached in an empty schematic";
    EXPECT_FALSE (DSPSchematicModuleChecks::isModuleLimitReached (fixture.children, Modules::plain, 1));

    ASSERT_NE (fixture.make (Modules::plain), nullptr);
    ASSERT_NE (fixture.make (Modules::not192), nullptr);
    // The schematic now holds two modules, but only one of type 7. A limit of 2 is therefore still
    // open while a limit of 1 is reached, which shows that other types do not count and that a
    // count equal to the limit is enough.
    EXPECT_FALSE (DSPSchematicModuleChecks::isModuleLimitReached (fixture.children, Modules::plain, 2));
    EXPECT_TRUE (DSPSchematicModuleChecks::isModuleLimitReached (fixture.children, Modules::plain, 1));

    ASSERT_NE (fixture.make (Modules::plain), nullptr);
    EXPECT_TRUE (DSPSchematicModuleChecks::isModuleLimitReached (fixture.children, Modules::plain, 2));
}

TEST (DSPSchematicModuleChecks, TheFirstPlacedModuleOfAnExcludedDefinitionConflicts)
{
    ChecksFixture fixture;
    ASSERT_NE (fixture.make (Modules::plain), nullptr);
    ASSERT_NE (fixture.make (Modules::not192), nullptr);
    ASSERT_NE (fixture.make (Modules::sharcOnly), nullptr);

    // The name starts with a marker text so that a write to it would show. True means that no
    // conflict was found, both for an empty list of exclusions and for one naming a type that is
    // not placed.
    juce::String name ("unchanged");
    EXPECT_TRUE (DSPSchematicModuleChecks::findConflictingModule (fixture.children, {}, name));
    EXPECT_TRUE (DSPSchematicModuleChecks::findConflictingModule (fixture.children, { 99 }, name));
    EXPECT_EQ (name, "unchanged");

    // The exclusions are listed as 5, 6 while the children stand in the order 7, 6, 5. Getting
    // "Hi", the name of type 6, proves that the child order decides and not the order of the list.
    EXPECT_FALSE (DSPSchematicModuleChecks::findConflictingModule (fixture.children, { Modules::sharcOnly, Modules::not192 }, name));
    EXPECT_EQ (name, "Hi") << "the first in child order";
}

TEST (DSPSchematicModuleChecks, RefusedModulesAreMarkedAndExplainedOneLineEach)
{
    ChecksFixture fixture;
    auto* refusedFirst = fixture.make (Modules::sharcOnly, "Mod");
    auto* plain = fixture.make (Modules::plain, "Fine");
    auto* refusedSecond = fixture.make (Modules::sharcOnly, "Other");
    auto* highRate = fixture.make (Modules::not192, "Fast");
    auto* both = fixture.make (Modules::sharcNot192, "Twice");
    ASSERT_TRUE (refusedFirst != nullptr && plain != nullptr && refusedSecond != nullptr && highRate != nullptr
                 && both != nullptr);

    // The text is what the call must append for the case, and it also serves below as the list of
    // refused modules.
    struct Case { const char* name; const char* processor; int rate; bool result; const char* text; };
    // Type 9 breaks both rules, so "Twice" appears in the three refusing cases. When processor and
    // rate are both wrong, as in the last case, it still gets a single line, and that line names
    // the processor.
    const Case cases[] = {
        { "all allowed", "SHARC", 1, true, "" },
        { "processor refused", "ADAU", 1, false,
          "\"Mod\" -- DSP module type \"Def\" is not supported by device model \n"
          "\"Other\" -- DSP module type \"Def\" is not supported by device model \n"
          "\"Twice\" -- DSP module type \"Both\" is not supported by device model \n" },
        { "rate refused", "SHARC", 2, false,
          "\"Fast\" -- DSP module type \"Hi\" is not supported for device sampling rate : 192KHz\n"
          "\"Twice\" -- DSP module type \"Both\" is not supported for device sampling rate : 192KHz\n" },
        { "processor line only", "ADAU", 2, false,
          "\"Mod\" -- DSP module type \"Def\" is not supported by device model \n"
          "\"Other\" -- DSP module type \"Def\" is not supported by device model \n"
          "\"Fast\" -- DSP module type \"Hi\" is not supported for device sampling rate : 192KHz\n"
          "\"Twice\" -- DSP module type \"Both\" is not supported by device model \n" },
    };

    for (const auto& c : cases)
    {
        // Starting with a line already in the text checks that messages are appended and that
        // earlier ones are kept.
        juce::String text ("before\n");
        EXPECT_EQ (DSPSchematicModuleChecks::validateModuleDefinitions (fixture.children, c.processor, c.rate, text),
                   c.result) << c.name;
        EXPECT_EQ (text, juce::String ("before\n") + c.text) << c.name;

        // The expected validity is derived from the expected text: a module named there in quotes
        // must be invalid. The same modules pass through the cases in turn, so the marks must also
        // be lifted again: "Mod" is refused for ADAU in the second case and valid once more for
        // SHARC in the third.
        const juce::String refusedNames (c.text);
        EXPECT_EQ (refusedFirst->isValid(), ! refusedNames.contains ("\"Mod\"")) << c.name;
        EXPECT_EQ (refusedSecond->isValid(), ! refusedNames.contains ("\"Other\"")) << c.name;
        EXPECT_EQ (highRate->isValid(), ! refusedNames.contains ("\"Fast\"")) << c.name;
        EXPECT_EQ (both->isValid(), ! refusedNames.contains ("\"Twice\"")) << c.name;
        EXPECT_TRUE (plain->isValid()) << c.name;
    }
}

TEST (DSPSchematicModuleChecks, AModuleWithoutDefinitionIsRefusedByTheProcessor)
{
    ChecksFixture fixture;
    auto* orphan = fixture.make (Modules::unknownDefinition, "Orphan");
    ASSERT_NE (orphan, nullptr);
    ASSERT_EQ (orphan->XgetDefinition(), nullptr);

    juce::String text;
    // Without a definition there is no type name to quote, so the message carries an empty pair of
    // quotes. SHARC is accepted for type 5 elsewhere, so the refusal comes from the missing
    // definition and not from the processor.
    EXPECT_FALSE (DSPSchematicModuleChecks::validateModuleDefinitions (fixture.children, "SHARC", 0, text));
    EXPECT_EQ (text, "\"Orphan\" -- DSP module type \"\" is not supported by device model \n");
    EXPECT_FALSE (orphan->isValid());
}

TEST (DSPSchematicModuleChecks, ActiveCountsReachOnlyTheIOModulesOfTheKind)
{
    ChecksFixture fixture;
    auto* input = fixture.make<XDSPIOModuleComponent> (Modules::analogIn);
    auto* output = fixture.make<XDSPIOModuleComponent> (Modules::analogOut);
    auto* dante = fixture.make<XDSPIOModuleComponent> (Modules::danteIn);
    ASSERT_NE (fixture.make (Modules::plain), nullptr);
    ASSERT_TRUE (input != nullptr && output != nullptr && dante != nullptr);

    // The two counts differ, 8 for the device's inputs and 6 for its outputs, so that a swap
    // between them would be noticed. The plain module in the list is no IO module and must simply
    // be passed over.
    DSPSchematicModuleChecks::setActivePhysicalIOCounts (fixture.children, 4, 8, 6);

    EXPECT_EQ (input->XgetActivePhysicalOutputCount(), 8) << "a source brings the device's inputs in";
    EXPECT_EQ (input->XgetActivePhysicalInputCount(), 0);
    EXPECT_EQ (output->XgetActivePhysicalInputCount(), 6) << "the rest feed the device's outputs";
    EXPECT_EQ (output->XgetActivePhysicalOutputCount(), 0);
    EXPECT_EQ (dante->XgetActivePhysicalOutputCount(), 0) << "a network IO module is of kind 2";
    EXPECT_EQ (dante->XgetActivePhysicalInputCount(), 0);

    // The network module is a source as well, but it stands later in the child order than the
    // analog input.
    EXPECT_EQ (DSPSchematicModuleChecks::findAudioInputModule (fixture.children), input);
}

TEST (DSPSchematicModuleChecks, EveryModuleTakesTheDSPType)
{
    ChecksFixture fixture;
    auto* plain = fixture.make (Modules::plain);
    auto* input = fixture.make<XDSPIOModuleComponent> (Modules::analogIn);
    ASSERT_TRUE (plain != nullptr && input != nullptr);

    DSPSchematicModuleChecks::setModulesDSPType (fixture.children, 1);
    EXPECT_EQ (plain->XgetDSPType(), 1);
    EXPECT_EQ (input->XgetDSPType(), 1) << "IO modules are DSP modules";

    // A second call with another value shows that the type can be changed back after it was set.
    DSPSchematicModuleChecks::setModulesDSPType (fixture.children, 0);
    EXPECT_EQ (plain->XgetDSPType(), 0);
}

TEST (DSPSchematicModuleChecks, WithoutAnAudioInputModuleThereIsNone)
{
    ChecksFixture fixture;
    // An output module is present, so the null result comes from its direction and not from an
    // empty schematic.
    ASSERT_NE (fixture.make<XDSPIOModuleComponent> (Modules::analogOut), nullptr);
    EXPECT_EQ (DSPSchematicModuleChecks::findAudioInputModule (fixture.children), nullptr);
}

TEST (DSPSchematicModuleChecks, ARateChangeReachesTheCardsOnlyOfARackSchematicUnderACardDevice)
{
    XCardConnectivityComponent device;
    XFakeLinkedContainer otherParent;

    // The cases that must change nothing run first, because the modified flag is not cleared
    // between the calls and would hide them once the device had been updated.
    DSPSchematicModuleChecks::updateDeviceCardSlots (&device, 0, 1);
    EXPECT_FALSE (device.XisModified()) << "a compact-family schematic";

    // Neither a parent of another class nor a missing parent may be touched, although the family
    // argument is now the one that lets an update through.
    DSPSchematicModuleChecks::updateDeviceCardSlots (&otherParent, 1, 1);
    DSPSchematicModuleChecks::updateDeviceCardSlots (nullptr, 1, 1);
    EXPECT_FALSE (otherParent.XisModified());

    DSPSchematicModuleChecks::updateDeviceCardSlots (&device, 1, 1);
    EXPECT_TRUE (device.XisModified()) << "the device updated its card slots";
}
