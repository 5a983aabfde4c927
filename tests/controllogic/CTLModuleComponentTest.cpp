/*
 * Tests how a control logic block saves, loads, clones and binds itself, with an AND gate standing
 * for the family. Small helpers build binding elements and a COMPONENT element as XML text, and
 * the fixture turns such text, or the text a block has just saved, back into a block and reports
 * success in its loaded flag. Blocks from fixture.add are used through plain pointers, so the
 * tests check them for null before the first use. In the binding tests a parameter ID is given to
 * a block or read from XML, and is then saved, cloned, refused or collected.
 */
#include "XControlLogicTestObjects.h"

#include "model/XComponentEditingAttributes.h"
#include "schematic/XModulePresetValue.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // The extra text lands inside the element, after the last fixed attribute, so a caller can add
    // attributes such as REFUSE="1" without a second helper.
    const juce::String deviceBinding (const char* module, int p, const char* extra = "")
    {
        // The first literal is wrapped in juce::String because two plain character pointers cannot
        // be added; from there on each + joins strings.
        return juce::String ("<DSP_CONTROL DSP_TYPE=\"1\" MN=\"") + module + "\" MID=\"4\" MT=\"2\" C=\"0\" A=\"0\" P=\""
             + juce::String (p) + "\" " + extra + "/>";
    }

    const juce::String genericBinding (int protocol, const char* extra = "")
    {
        return "<GENERIC_CONTROL IP=\"127.0.0.1\" PROTOCOL=\"" + juce::String (protocol) + "\" " + extra + "/>";
    }

    const juce::String thirdPartyBinding (const char* tag, const char* extra = "")
    {
        return juce::String ("<") + tag + " IP=\"127.0.0.1\" PORT=\"5000\" TRANSPORT=\"0\" " + extra + "/>";
    }

    /** An AND block element with the given children. */
    juce::String blockElement (const juce::String& children)
    {
        // COMP_ID and DEF_ID are fixed, so cases that use this differ only in the children they
        // pass.
        return "<COMPONENT DEF_ID=\"800100\" COMP_ID=\"12\">" + children + "</COMPONENT>";
    }
}

//==============================================================================
TEST (CTLModuleComponent, ParameterKeysAndTargetPathsOfALogicGate)
{
    XControlLogicFixture fixture;
    auto* gate = fixture.add (TestBlocks::logicAnd, 3);
    ASSERT_NE (gate, nullptr);

    // The first argument goes to bit 24 and the second to bit 16: 9 and 2 give 0x9000000 + 0x20000
    // = 0x9020000. The last argument fills the low bits, as the next check shows with 1.
    EXPECT_EQ (XModulePresetValue::makeKey (9, 2, 0, 0), 0x9000000u + (2u << 16)) << "In State of input 2";
    EXPECT_EQ (XModulePresetValue::makeKey (9, 255, 0, 1), 0x9ff0001u) << "Out State";

    auto* values = gate->getCurrentValues();
    ASSERT_NE (values, nullptr);

    // Three inputs give channels 0 to 2 of parameter 0, and the output state sits at channel 255
    // as parameter 1. Channel 3 would be a fourth input and must be missing.
    for (juce::uint32 key : { 0x9000000u, 0x9010000u, 0x9020000u, 0x9ff0001u })
        EXPECT_TRUE (values->XhasValueByKey (key)) << juce::String::toHexString ((int) key);

    EXPECT_FALSE (values->XhasValueByKey (0x9030000u)) << "three inputs only";
    EXPECT_EQ (gate->XgetModuleDefinitionName(), "AND____C");
    EXPECT_EQ (gate->XgetParameterProcessingKind (1), 1);
    EXPECT_EQ (gate->XgetDSPType(), 1);

    // The component ID has to be set before the initialisation, because the paths built there
    // contain it: the 12 after the definition name. The four numbers behind it stand in the same
    // order as the arguments of makeKey.
    gate->XsetComponentID (12);
    gate->XinitializeProcessControl();
    EXPECT_EQ (gate->outputPath, "/CTL/AND____C/12/9/255/0/1");
    EXPECT_EQ (gate->inputPaths[2], "/CTL/AND____C/12/9/2/0/0");
}

// Checks the state of a fresh block before anything is bound, compiled or processed: number 0, no
// binding and no pending work.
TEST (CTLModuleComponent, InitialisationSetsTheBlockUpAsAControlLogicModule)
{
    XControlLogicFixture fixture;
    auto* gate = fixture.add();
    ASSERT_NE (gate, nullptr);

    // Compares addresses, not contents: the block must hand out the shared table itself instead of
    // a table of its own.
    EXPECT_EQ (gate->getIOElementNames(), &XSharedConstants::XgetControlLogicIOElementNames());
    EXPECT_EQ (gate->getCompiledID(), 0);
    EXPECT_FALSE (gate->XhasBinding());
    EXPECT_FALSE (gate->isProcessPending());
    EXPECT_NE (gate->getModuleDefinition(), nullptr);
    EXPECT_FALSE (gate->XisSourceModule());

    auto* attributes = gate->XgetEditingAttributes();
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (attributes->XgetObjectTypeID(), 231000);
    // The second call has to return the same pointer, so a caller may keep the attributes while
    // the block lives on unchanged.
    EXPECT_EQ (gate->XgetEditingAttributes(), attributes) << "made once and kept";
}

//==============================================================================
TEST (CTLModuleComponent, SavesOnlyNonZeroBuffersAndReadsTheOthersBackAsZero)
{
    XControlLogicFixture fixture;
    auto* gate = fixture.add (TestBlocks::logicAnd, 2);
    ASSERT_NE (gate, nullptr);
    // Input 0 is left at zero on purpose: its attribute must then be missing from the text, while
    // input 1 and output 0 are written.
    gate->setInputBuffer (1, 5);
    gate->setOutputBuffer (0, 7);
    gate->setDynamicID (3);
    gate->setCompiledID (9);

    const auto text = savedText (*gate);
    EXPECT_TRUE (text.startsWith ("\n<COMPONENT DEF_ID=\"800100\""));
    EXPECT_TRUE (text.endsWith ("\n</COMPONENT>"));
    // One search string covers all four attributes, so it also fixes their order and shows that
    // IN_BUF_0 leaves no gap between DYNAMIC_ID and IN_BUF_1.
    EXPECT_TRUE (text.contains (" COMPILED_ID=\"9\" DYNAMIC_ID=\"3\" IN_BUF_1=\"5\" OUT_BUF_0=\"7\"")) << text;
    EXPECT_FALSE (text.contains ("IN_BUF_0"));

    // A stale number in the block must not survive the load.
    auto loaded = fixture.load (text);
    ASSERT_TRUE (fixture.loaded);
    EXPECT_EQ (loaded->getInputBuffer (0), 0);
    EXPECT_EQ (loaded->getInputBuffer (1), 5);
    EXPECT_EQ (loaded->getOutputBuffer (0), 7);
    EXPECT_EQ (loaded->getDynamicID(), 3);
    EXPECT_EQ (loaded->getCompiledID(), 9);
}

TEST (CTLModuleComponent, ABlockWithSeventyInputsKeepsTheBuffersOfTheFirstSixtyFour)
{
    XControlLogicFixture fixture;
    auto* gate = fixture.add (TestBlocks::logicAnd, 70);
    ASSERT_NE (gate, nullptr);
    ASSERT_EQ (gate->getInputCount(), 70);

    // Writes to inputs 64 to 69 must be ignored without harm. Input 63 is the last one stored,
    // with 100 + 63 = 163.
    for (int i = 0; i < 70; ++i)
        gate->setInputBuffer (i, 100 + i);

    EXPECT_EQ (gate->getInputBuffer (64), 0) << "nothing stored past 64";

    const auto text = savedText (*gate);
    EXPECT_TRUE (text.contains (" IN_BUF_63=\"163\""));
    EXPECT_FALSE (text.contains ("IN_BUF_64"));

    // Saving stops at input 63, so the attribute for input 64 is put into the text by hand. This
    // shows that loading keeps to the same bound and does not rely on the file to respect it.
    auto loaded = fixture.load (text.replace ("IN_BUF_63=\"163\"", "IN_BUF_63=\"163\" IN_BUF_64=\"164\""));
    ASSERT_TRUE (fixture.loaded);
    EXPECT_EQ (loaded->getInputBuffer (63), 163);
    EXPECT_EQ (loaded->getInputBuffer (64), 0);
    EXPECT_EQ (loaded->getNumBufferedInputs(), 64);
}

TEST (CTLModuleComponent, TheBindingElementFollowsThePresetChildren)
{
    XControlLogicFixture fixture;
    auto* gate = fixture.add (TestBlocks::logicAnd, 2);
    ASSERT_NE (gate, nullptr);

    // The suffix is shared by the device, generic and third-party element names, so one search
    // rules out all of them.
    EXPECT_FALSE (savedText (*gate).contains ("_CONTROL")) << "no binding, no binding element";

    XDSPTavrinParameterID id;
    id.XsetDSPType (1);
    id.XsetModuleName ("GAIN_1");
    id.XsetParamID (5);
    ASSERT_TRUE (gate->XsetBindingFromParameterID (id));

    const auto text = savedText (*gate);
    // The positions in the text prove the order: the last closing PRESET tag, then the binding,
    // then the closing COMPONENT tag.
    const auto binding = text.indexOf ("<DSP_CONTROL");
    ASSERT_GT (binding, 0) << text;
    EXPECT_GT (binding, text.lastIndexOf ("</PRESET>"));
    EXPECT_GT (text.lastIndexOf ("</PRESET>"), 0) << "the values are saved with the block";
    // Searching from one character past the first hit finds a second element if there is one; -1
    // means the binding was written once.
    EXPECT_EQ (text.indexOf (binding + 1, "<DSP_CONTROL"), -1);
    EXPECT_LT (binding, text.lastIndexOf ("</COMPONENT>"));

    auto loaded = fixture.load (text);
    ASSERT_TRUE (fixture.loaded);
    // The cast checks that loading made a device parameter ID again and not just some binding; a
    // wrong class gives null and ends the test here.
    auto* reloaded = dynamic_cast<XDSPTavrinParameterID*> (loaded->XgetBinding());
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->XgetModuleName(), "GAIN_1");
    EXPECT_EQ (reloaded->XgetParamID(), 5);
}

//==============================================================================
TEST (CTLModuleComponent, LoadsTheLastBindingInTheOrderDeviceThirdPartyGeneric)
{
    // One load with the binding kind it must end in. A negative p means that no parameter ID is
    // compared, as in the generic and third-party cases.
    struct Case
    {
        const char* name;
        juce::String children;
        const char* kind;
        int p;
    };

    // A later kind replaces an earlier one, whatever the order in the file: generic wins over
    // device even when the device element comes last. Within one kind the later element wins, so
    // two device elements leave parameter 2.
    const Case cases[] =
    {
        { "two device elements: the second",  deviceBinding ("GAIN_1", 1) + deviceBinding ("GAIN_1", 2), "device", 2 },
        { "device, then generic",             deviceBinding ("GAIN_1", 1) + genericBinding (2400001), "generic", -1 },
        { "generic before device in the file", genericBinding (2400001) + deviceBinding ("GAIN_1", 3), "generic", -1 },
        { "older third-party element",        deviceBinding ("GAIN_1", 1) + thirdPartyBinding ("3RD_PARTY_CONTROL"),
                                              "third party", -1 },
        { "third party, then generic",        thirdPartyBinding ("THIRD_PARTY_CONTROL") + genericBinding (7), "generic", -1 },
        { "unknown protocol still loads",     genericBinding (123456), "generic", -1 },
    };

    XControlLogicFixture fixture;

    for (const auto& c : cases)
    {
        auto block = fixture.load (blockElement (c.children));
        ASSERT_TRUE (fixture.loaded) << c.name;

        auto* binding = block->XgetBinding();
        ASSERT_NE (binding, nullptr) << c.name;

        // The kind has no value until getBindingKind fills it, so the assertion on the result must
        // stop the test before it is read.
        XCTLModuleComponent::BindingKind kind;
        ASSERT_TRUE (XCTLModuleComponent::getBindingKind (*binding, kind)) << c.name;
        // Turned into text so that a failure prints a readable name; what is neither device nor
        // generic counts as third party.
        const char* kindName = kind == XCTLModuleComponent::BindingKind::device ? "device"
                             : kind == XCTLModuleComponent::BindingKind::generic ? "generic" : "third party";
        EXPECT_STREQ (kindName, c.kind) << c.name;

        if (c.p >= 0)
        {
            EXPECT_EQ (binding->XgetParamID(), c.p) << c.name;
        }
    }
}

// The refused element decides the message. A good device element before it does not rescue the
// load, and a refused generic element after a good device element is reported as generic. Both
// spellings of the third-party element share one message.
TEST (CTLModuleComponent, ARefusedBindingAbortsTheLoadWithItsKindsMessage)
{
    const juce::String device ("XCTLModuleComponent->XloadXML: Error loading parameter ID from XML. XML read aborted!");
    const juce::String thirdParty ("XCTLModuleComponent->XloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!");
    const juce::String generic ("XCTLModuleComponent->XloadXML: Error loading generic parameter ID from XML. XML read aborted!");

    const std::pair<juce::String, juce::String> cases[] =
    {
        { deviceBinding ("GAIN_1", 1, "REFUSE=\"1\""), device },
        { deviceBinding ("GAIN_1", 1) + deviceBinding ("GAIN_1", 2, "REFUSE=\"1\""), device },
        { thirdPartyBinding ("THIRD_PARTY_CONTROL", "REFUSE=\"1\""), thirdParty },
        { thirdPartyBinding ("3RD_PARTY_CONTROL", "REFUSE=\"1\""), thirdParty },
        { genericBinding (7, "REFUSE=\"1\""), generic },
        { deviceBinding ("GAIN_1", 1) + genericBinding (7, "REFUSE=\"1\""), generic },
    };

    XControlLogicFixture fixture;

    for (const auto& [children, message] : cases)
    {
        // A new capture for each case keeps a message of an earlier case from satisfying the check
        // of this one.
        XLogCapture log (1);
        auto block = fixture.load (blockElement (children));
        EXPECT_FALSE (fixture.loaded) << children;
        EXPECT_TRUE (log.hasMessage (message)) << children << "\n" << log.getMessages().joinIntoString ("\n");
    }
}

//==============================================================================
TEST (CTLModuleComponent, CloningWithoutABindingKeepsTheTargetsBinding)
{
    XControlLogicFixture fixture;
    auto* source = fixture.add (TestBlocks::logicAnd, 3);
    auto* target = fixture.add (TestBlocks::logicAnd, 3);
    ASSERT_TRUE (source != nullptr && target != nullptr);

    XDSPGenericParameterID id;
    bool changed = false;
    // The call reports through its second argument whether the number changed; the test needs the
    // variable but not the answer.
    id.XsetProtocolID (2400001, changed);
    ASSERT_TRUE (target->XsetBindingFromParameterID (id));
    // The pointer is kept so that the check after cloning can tell the old binding from an equal
    // new one.
    auto* targetBinding = target->XgetBinding();

    source->setInputBuffer (2, 11);
    source->setOutputBuffer (0, 12);
    source->setDynamicID (4);
    source->setCompiledID (6);
    // The copy runs from the object called to the argument, so the target takes over the numbers
    // of the source: 11, 12 and 6.
    source->XobjectClone (*target, true);

    EXPECT_EQ (target->XgetBinding(), targetBinding) << "the source has none";
    EXPECT_EQ (target->getInputBuffer (2), 11);
    EXPECT_EQ (target->getOutputBuffer (0), 12);
    EXPECT_EQ (target->getCompiledID(), 6);
    EXPECT_EQ (target->getDynamicID(), 0) << "the compile position is not copied";
}

TEST (CTLModuleComponent, CloningABindingGivesTheTargetACopyOfItsOwn)
{
    XControlLogicFixture fixture;
    auto* source = fixture.add();
    auto* target = fixture.add();
    ASSERT_TRUE (source != nullptr && target != nullptr);

    XDSPTavrinParameterID id;
    id.XsetDSPType (1);
    id.XsetModuleName ("GAIN_1");
    id.XsetParamID (5);
    ASSERT_TRUE (source->XsetBindingFromParameterID (id));
    source->XobjectClone (*target, true);

    ASSERT_TRUE (target->XhasBinding());
    // Different pointers with equal contents and the same cached key mean a real copy. With a
    // shared one, two blocks would hold the same object.
    EXPECT_NE (target->XgetBinding(), source->XgetBinding());
    EXPECT_TRUE (target->XgetBinding()->XisEqual (*source->XgetBinding()));
    EXPECT_EQ (target->XgetBinding()->XgetCachedUniqueKey(), source->XgetBinding()->XgetCachedUniqueKey());
}

TEST (CTLModuleComponent, CloningIntoAnotherClassIsLogged)
{
    XControlLogicFixture fixture;
    auto* source = fixture.add();
    ASSERT_NE (source, nullptr);
    source->setCompiledID (6);

    // An object that is no control logic module, so the clone has nothing to copy into and must
    // say so in the log.
    XTestConnectable other;

    XLogCapture log (1);
    source->XobjectClone (other, true);
    EXPECT_TRUE (log.hasMessage ("XCTLModuleComponent::XobjectClone: Invalid object type!"))
        << log.getMessages().joinIntoString ("\n");
}

//==============================================================================
TEST (CTLModuleComponent, BindingFromAParameterIDOnlyWhenUnbound)
{
    XControlLogicFixture fixture;
    auto* gate = fixture.add();
    ASSERT_NE (gate, nullptr);
    // Cleared first, so that the flag read after the binding can only have been raised by the
    // binding itself.
    gate->xsetModifiedFlag (false);

    XDSP3rdPartyParameterID first;
    first.setDescriptionName ("Projector power");
    ASSERT_TRUE (gate->XsetBindingFromParameterID (first));
    EXPECT_TRUE (gate->XisModified());
    EXPECT_EQ (gate->XgetBindingText(), "Projector power");
    // The block must keep the derived class of the ID it was given, since getBindingKind and the
    // saved element depend on the kind.
    EXPECT_NE (dynamic_cast<XDSP3rdPartyParameterID*> (gate->XgetBinding()), nullptr);

    auto* bound = gate->XgetBinding();
    // Cleared again for the second half: a refused binding must leave the pointer, the text and
    // this flag as they were.
    gate->xsetModifiedFlag (false);

    XDSPTavrinParameterID second;
    second.setDescriptionName ("Gain");
    EXPECT_FALSE (gate->XsetBindingFromParameterID (second));
    EXPECT_EQ (gate->XgetBinding(), bound);
    EXPECT_EQ (gate->XgetBindingText(), "Projector power");
    EXPECT_FALSE (gate->XisModified());
}

TEST (CTLModuleComponent, CollectsTheProtocolOfAGenericBindingOnce)
{
    XControlLogicFixture fixture;
    auto* generic = fixture.add();
    auto* device = fixture.add();
    ASSERT_TRUE (generic != nullptr && device != nullptr);

    XDSPGenericParameterID id;
    bool changed = false;
    id.XsetProtocolID (2400003, changed);
    ASSERT_TRUE (generic->XsetBindingFromParameterID (id));
    ASSERT_TRUE (device->XsetBindingFromParameterID (XDSPTavrinParameterID()));

    // The list starts with a foreign number to show that the call appends and does not clear. The
    // second call finds 2400003 already there and adds nothing, and the device-bound block has no
    // protocol to add.
    juce::Array<juce::int32> protocols { 7 };
    generic->XcollectGenericProtocolID (protocols);
    generic->XcollectGenericProtocolID (protocols);
    device->XcollectGenericProtocolID (protocols);
    EXPECT_EQ (protocols, juce::Array<juce::int32> ({ 7, 2400003 }));
}
