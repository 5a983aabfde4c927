/*
 * Checks the parameter text that a control logic block writes into a netlist, byte for byte. A
 * fixture makes a block, an empty netlist and two running counters; XwriteNetlistParam then
 * appends path and value segments and raises the counters, and the tests read the raw bytes back
 * and compare them with text put together by small helpers. The other tests cover the ways a write
 * ends early: the device limits, a full string area, and a missing definition or netlist.
 */
#include "controllogic/XCTLLogicGateComponents.h"
#include "model/XDSPDravikNetlist.h"

#include "XControlLogicTestObjects.h"
#include "XLogCapture.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Distance from the end of the header area to the first segment. Reading the bytes back and
    // the size check both rest on it.
    constexpr juce::uint32 sectionOffset = 0x6000;

    // The header is initialised here because the position of the segments is worked out from the
    // size of the header area.
    XDSPDravikNetlist::Ptr makeNetlist()
    {
        XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
        netlist->XinitializeNetlistHeader (1, 1);
        return netlist;
    }

    /** The bytes of the segments written so far. */
    std::string segmentsOf (const XDSPDravikNetlist& netlist)
    {
        // The length is passed along with the pointer because the bytes hold a zero after each
        // value; a string built from the pointer alone would end at the first one.
        const auto* start = netlist.getBufferData() + netlist.getHeaderAreaSize() + sectionOffset;
        return std::string (reinterpret_cast<const char*> (start), netlist.getParamWritePosition());
    }

    std::string segment (const std::string& path, const std::string& value)
    {
        // The zero is added as a one-character string, since appending the literal "\0" would add
        // nothing.
        return path + ":" + value + std::string (1, '\0');
    }

    // Puts a semicolon between segments, none before the first, and one carriage return at the
    // end: a and b become a;b and then the return.
    std::string joined (std::initializer_list<std::string> segments)
    {
        std::string all;

        for (const auto& s : segments)
            all += (all.empty() ? "" : ";") + s;

        return all + "\r";
    }

    // The gate is registered with its real class, while the delay and the UDP client are made as
    // plain XCTLCompilableComponent, which is enough for writing parameters. The registrations are
    // members, so they last as long as the fixture.
    struct NetlistFixture : XControlLogicFixture
    {
        XScopedClassRegistration realAnd { "XCTLAND____CComponent", makePlainCreator<XCTLAND____CComponent>() };
        XScopedClassRegistration delays { "XCTLLDELAY_CComponent", makePlainCreator<XCTLCompilableComponent>() };
        XScopedClassRegistration clients { "XCTLBUDPOUTCComponent", makePlainCreator<XCTLCompilableComponent>() };

        // With an input count the block is made with that many inputs; with 0 its I/O points come
        // from the definition. The result may be null, which callers check, and the component ID
        // is set here because it becomes part of each path.
        XCTLCompilableComponent* block (int typeID, juce::uint16 componentID, int inputs = 0)
        {
            auto* b = add<XCTLCompilableComponent> (typeID, inputs);

            if (b != nullptr && inputs == 0)
                b->XreConstructIOPointsFromDefinition();

            if (b != nullptr)
                b->XsetComponentID (componentID);

            return b;
        }

        XDSPDravikNetlist::Ptr netlist = makeNetlist();
        // Running totals that the write takes by reference and raises. A test can preset them to
        // act as if other blocks had been written before.
        juce::uint32 parameters = 0, polled = 0;
    };

    constexpr int logicDelay = 800104;
    constexpr int udpClient = 800005;
}

//==============================================================================
TEST (CTLNetlistParam, AThreeInputGateWritesItsStatesInDefinitionOrder)
{
    NetlistFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 12, 3);
    ASSERT_NE (gate, nullptr);
    // The key is type 9, channel 1, parameter 0, so of the four expected segments just the second
    // one carries a 1.
    ASSERT_TRUE (gate->XsetCurrentValue (0x9010000, true)) << "In State of input 1";

    ASSERT_TRUE (gate->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));

    // A channel parameter is written for all its inputs before the next parameter follows, so the
    // output state at channel 255 comes last.
    EXPECT_EQ (segmentsOf (*fixture.netlist), joined ({ segment ("/CTL/AND____C/12/9/0/0/0", "0"),
                                                        segment ("/CTL/AND____C/12/9/1/0/0", "1"),
                                                        segment ("/CTL/AND____C/12/9/2/0/0", "0"),
                                                        segment ("/CTL/AND____C/12/9/255/0/1", "0") }));
    EXPECT_EQ (fixture.parameters, 4u);
    EXPECT_EQ (fixture.polled, 4u);
    // The size ends right behind the last byte written, so it has to grow with the write position.
    EXPECT_EQ (fixture.netlist->getNetlistSize(),
               fixture.netlist->getHeaderAreaSize() + sectionOffset + fixture.netlist->getParamWritePosition());
}

TEST (CTLNetlistParam, ASettingOfTheDeviceRaisesOnlyTheParameterCount)
{
    NetlistFixture fixture;
    auto* delay = fixture.block (logicDelay, 5, 1);
    ASSERT_NE (delay, nullptr);

    ASSERT_TRUE (delay->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));

    // The first number after the component ID is the MODTYPE. Both segments with 9 raise the two
    // counters, both with 0 raise the parameter count alone: 4 parameters, 2 polled.
    EXPECT_EQ (segmentsOf (*fixture.netlist), joined ({ segment ("/CTL/LDELAY_C/5/9/0/0/0", "0"),
                                                        segment ("/CTL/LDELAY_C/5/9/0/0/1", "0"),
                                                        segment ("/CTL/LDELAY_C/5/0/255/0/2", "200"),
                                                        segment ("/CTL/LDELAY_C/5/0/255/0/3", "200") }));
    EXPECT_EQ (fixture.parameters, 4u);
    EXPECT_EQ (fixture.polled, 2u) << "On Time and Off Time (MODTYPE 0) are not polled";
}

TEST (CTLNetlistParam, AnEmptyValueIsWrittenAsOneBlank)
{
    NetlistFixture fixture;
    auto* client = fixture.block (udpClient, 3);
    ASSERT_NE (client, nullptr);

    ASSERT_TRUE (client->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));

    const auto written = segmentsOf (*fixture.netlist);
    // The bytes up to the first semicolon are the first segment. Its value is a single blank, so
    // something always stands between the colon and the closing zero.
    EXPECT_EQ (written.substr (0, written.find (';')), segment ("/CTL/BUDPOUTC/3/9/255/0/0", " ")) << "empty byte stream";
    EXPECT_NE (written.find (segment ("/CTL/BUDPOUTC/3/0/255/0/1", " ")), std::string::npos) << "empty text";
}

TEST (CTLNetlistParam, AChannelParameterOnSixtyFourInputsTakesEveryChannel)
{
    NetlistFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 2, 64);
    ASSERT_NE (gate, nullptr);
    ASSERT_EQ (gate->getInputCount(), 64);

    ASSERT_TRUE (gate->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));

    const auto written = segmentsOf (*fixture.netlist);
    // 64 input states and one output state make 65. Channels run from 0 to 63, so a path with
    // channel 64 must not appear.
    EXPECT_EQ (fixture.parameters, 65u);

    for (int c = 0; c < 64; ++c)
        EXPECT_NE (written.find (segment ("/CTL/AND____C/2/9/" + std::to_string (c) + "/0/0", "0")), std::string::npos) << c;

    EXPECT_EQ (written.find ("/CTL/AND____C/2/9/64/"), std::string::npos);
}

// Starting at 0x4000 = 16384, the first segment makes 16385 and the next parameter is refused
// before it is written, leaving 1 segment. Starting at 0x800 = 2048 polled values, the second
// segment makes 2050 and is already in the buffer when the call fails, leaving 2.
TEST (CTLNetlistParam, TheDeviceLimitsEndTheWrite)
{
    struct Case { const char* name; juce::uint32 parameters; juce::uint32 polled; size_t segmentsWritten; };
    const Case cases[] = {
        { "the 16386th parameter",   0x4000, 0,     1 },
        { "the 2050th polled value", 0,      0x800, 2 },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, since the netlist and the counters keep what an earlier
        // write left in them.
        NetlistFixture fixture;
        auto* gate = fixture.block (TestBlocks::logicAnd, 4, 2);
        ASSERT_NE (gate, nullptr);
        fixture.parameters = c.parameters;
        fixture.polled = c.polled;

        EXPECT_FALSE (gate->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get())) << c.name;

        const auto written = segmentsOf (*fixture.netlist);
        // Each segment ends in one zero byte, so counting the zeros counts the segments, even when
        // the closing return is missing.
        EXPECT_EQ ((size_t) std::count (written.begin(), written.end(), '\0'), c.segmentsWritten) << c.name;
    }
}

TEST (CTLNetlistParam, AFullStringAreaFailsAndLeavesTheUsedEnd)
{
    NetlistFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 4, 2);
    ASSERT_NE (gate, nullptr);

    // Leaves 20 bytes: too few for the gate's first segment.
    const int fill = (int) XDSPDravikNetlist::paramSectionBytes - 20 - 3;
    // The path is exactly fill characters long, 4 for /CTL and the rest x; the 3 taken off above
    // are the colon, the 7 and the zero. The gate's first segment, /CTL/AND____C/4/9/0/0/0:0 with
    // its zero, needs 26 bytes.
    ASSERT_TRUE (fixture.netlist->XwriteParamText ("/CTL" + juce::String::repeatedString ("x", fill - 4), "7"));
    const auto size = fixture.netlist->getNetlistSize();
    const auto position = fixture.netlist->getParamWritePosition();

    EXPECT_FALSE (gate->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));
    // A segment that does not fit must leave no part behind: size and write position stay at the
    // end of the text written before.
    EXPECT_EQ (fixture.netlist->getNetlistSize(), size);
    EXPECT_EQ (fixture.netlist->getParamWritePosition(), position);
}

TEST (CTLNetlistParam, WithoutDefinitionOrNetlistNothingIsWritten)
{
    NetlistFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 4, 2);
    // Made directly instead of through the fixture, so it has no module definition, while the gate
    // has one but is given no netlist. Both end in the same log line.
    XCTLCompilableComponent orphan;
    ASSERT_NE (gate, nullptr);

    const juce::String line ("XCTLCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");

    {
        XLogCapture log;
        EXPECT_FALSE (gate->XwriteNetlistParam (fixture.parameters, fixture.polled, nullptr));
        EXPECT_TRUE (log.hasMessage (line)) << "no netlist";
    }

    // The first capture has ended with its block, so the same line found here must come from the
    // second call.
    XLogCapture log;
    EXPECT_FALSE (orphan.XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));
    EXPECT_TRUE (log.hasMessage (line)) << "no definition";
    EXPECT_EQ (fixture.parameters, 0u);
    EXPECT_EQ (fixture.netlist->getParamWritePosition(), 0u);
}

TEST (CTLNetlistParam, SkipsParametersThatAreNotCurrentValuesOrHaveNoPolicyAndGoesOnPastAStrayDefinition)
{
    // Replaces the definitions before the gate is made from them. Parameter 1 is marked as no
    // current value, 2 has the policy NONE and 3 has the wrong element name; 0 and 4 are the ones
    // to be written.
    XScopedDefinitionLibraries libraries ("TavrinCTLComponentConf_xml",
        "<DEFINITION ID=\"800100\" NAME=\"AND____C\" DESC=\"Logic AND\" CAT1=\"CTL_LOGICS\">"
        "<IO G_1_T_17_IN=\"1\" G_2_T_17_OUT=\"1\" IN_2_TO_64=\"TRUE\" OUT_1=\"TRUE\"></IO>"
        "<CTL_PARAMETER ID=\"0\" NAME=\"In State\" VT=\"1\" DEFAULT=\"0\" MODTYPE=\"9\" DUPLICATE_POLICY=\"CHANNEL\"></CTL_PARAMETER>"
        "<CTL_PARAMETER ID=\"1\" NAME=\"Hidden\" VT=\"1\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\" NON_CURRENT_VALUE_PARAM=\"TRUE\"></CTL_PARAMETER>"
        "<CTL_PARAMETER ID=\"2\" NAME=\"Nowhere\" VT=\"1\" MODTYPE=\"9\" DUPLICATE_POLICY=\"NONE\"></CTL_PARAMETER>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"Stray\" VT=\"1\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"
        "<CTL_PARAMETER ID=\"4\" NAME=\"Out State\" VT=\"1\" DEFAULT=\"1\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\"></CTL_PARAMETER>"
        "</DEFINITION>");
    XScopedClassRegistration gates { "XCTLAND____CComponent", makePlainCreator<XCTLAND____CComponent>() };
    XFakeLinkedContainer container;
    auto* gate = container.add (createObjectAs<XCTLCompilableComponent> (TestBlocks::logicAnd, &container));
    ASSERT_NE (gate, nullptr);
    gate->XsetComponentID (7);
    // Sets two inputs, which makes the channel parameter take channels 0 and 1.
    gate->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);
    ASSERT_EQ (gate->getInputCount(), 2);

    auto netlist = makeNetlist();
    juce::uint32 parameters = 0, polled = 0;
    XLogCapture log;
    ASSERT_TRUE (gate->XwriteNetlistParam (parameters, polled, netlist.get()));

    // Parameter 4 follows although 3 could not be found, so a missing definition is logged and
    // passed over without ending the write. Its 1 is the default from the definition, and two
    // inputs plus one output give a count of 3.
    EXPECT_EQ (segmentsOf (*netlist), joined ({ segment ("/CTL/AND____C/7/9/0/0/0", "0"),
                                                segment ("/CTL/AND____C/7/9/1/0/0", "0"),
                                                segment ("/CTL/AND____C/7/9/255/0/4", "1") }));
    EXPECT_EQ (parameters, 3u);
    EXPECT_TRUE (log.hasMessage ("XCTLCompilableComponent::XwriteNetlistParam: Not able to locate parameter Definition for ID:3"));
}

TEST (CTLNetlistParam, TheScriptTemplateGoesIntoTheNetlistWhole)
{
    NetlistFixture fixture;
    auto* script = fixture.block (TestBlocks::script, 6);
    ASSERT_NE (script, nullptr);

    juce::var body;
    // The key is type 0, channel 255, parameter 0, which is the same entry as the path ending in
    // 0/255/0/0 below.
    ASSERT_TRUE (script->XgetCurrentValue (0x00FF0000, body));
    ASSERT_TRUE (body.toString().endsWith ("DebugMessage;") && body.toString().contains ("\n")) << "the template holds ; and line breaks";

    ASSERT_TRUE (script->XwriteNetlistParam (fixture.parameters, fixture.polled, fixture.netlist.get()));
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. Cutting at the first semicolon would not do here, because the script itself contains
    // semicolons.
    EXPECT_EQ (segmentsOf (*fixture.netlist).rfind (segment ("/CTL/ULUA___C/6/0/255/0/0", body.toString().toStdString()), 0), 0u);
}
