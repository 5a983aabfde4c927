// Bytes a third-party device sends, read with every incoming message of a
// fixed protocol description that uses every field type, terminated and
// fixed-width texts and each checksum kind, as the generic DSP service tries
// them; every process proxy of a matching message then fills a parameter ID.
// The input is copied to a block of exactly its length, so that a read past
// it shows.

#include "support/FuzzSupport.h"

#include "model/XDSPGenericParameterID.h"
#include "thirdparty/XGenericMessage.h"
#include "protocol/XGenericProtocolDescription.h"

#include <memory>
#include <vector>

namespace
{
    // The fixture insists on five messages, so a message added here or taken out needs the ID list
    // on the root element and the count in Fixture changed with it. Key positions count from 0: in
    // the first proxy, KEY_FIELDS "1 2 14 23 -1" names no field for position 4, and the
    // HARDCODE_PARAM_ID with PARAM_KEY_NUM 4 gives a value for that key instead. Some entries lie
    // outside the normal range and must be survived, such as key field 99, where the message's IDs
    // end at 26, and a bit shift of 200, wider than any integer type.
    const char* const protocolText = R"(<DEFINITION PROCESS_MESSAGE_ID_LIST="1 2 3 4 5">
<KEY_PARAM_ID ID="0" PARAM_ID_D_TYPE="2" NAME="A" DEFAULT="0"/>
<KEY_PARAM_ID ID="1" PARAM_ID_D_TYPE="3" NAME="B" DEFAULT="0"/>
<KEY_PARAM_ID ID="2" PARAM_ID_D_TYPE="12" NAME="C" DEFAULT="x"/>
<KEY_PARAM_ID ID="3" PARAM_ID_D_TYPE="8" NAME="D" DEFAULT="0"/>
<KEY_PARAM_ID ID="4" PARAM_ID_D_TYPE="1" NAME="E" DEFAULT="00"/>
<STRING_TO_INT_TABLE TABLE_ID="1"><ENTRY DSP_STR="LOW" DSP_INT="1"/><ENTRY DSP_STR="HIGH" DSP_INT="2"/></STRING_TO_INT_TABLE>
<MSG ID="1" NAME="EVERY" IN_OUT="1">
<FIELD ID="0" FIELD_D_TYPE="0" WIDTH="2" DEFINED_V="01 57" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="0"/>
<FIELD ID="1" FIELD_D_TYPE="10" CS_REQ="TRUE" CS_TYPE="0"/>
<FIELD ID="2" FIELD_D_TYPE="11" BYTE_ORDER_LE="TRUE" CS_REQ="TRUE" CS_TYPE="0"/>
<FIELD ID="3" FIELD_D_TYPE="12" CS_REQ="TRUE" CS_TYPE="0"/>
<FIELD ID="4" FIELD_D_TYPE="13"/>
<FIELD ID="5" FIELD_D_TYPE="14"/>
<FIELD ID="6" FIELD_D_TYPE="15" BYTE_ORDER_LE="TRUE"/>
<FIELD ID="7" FIELD_D_TYPE="16"/>
<FIELD ID="8" FIELD_D_TYPE="17" BYTE_ORDER_LE="TRUE"/>
<FIELD ID="9" FIELD_D_TYPE="18"/>
<FIELD ID="10" FIELD_D_TYPE="19" BYTE_ORDER_LE="TRUE" VALUE_NUM_DEC="2"/>
<FIELD ID="11" FIELD_D_TYPE="20" TERM_BYTE="2c" READ_TERM="TRUE"/>
<FIELD ID="12" FIELD_D_TYPE="21" WIDTH="3"/>
<FIELD ID="13" FIELD_D_TYPE="22" TERM_BYTE="2c" READ_TERM="TRUE"/>
<FIELD ID="14" FIELD_D_TYPE="30" TERM_BYTE="2c" READ_TERM="TRUE" STRING_LOOKUP_TABLE="1"/>
<FIELD ID="15" FIELD_D_TYPE="31" WIDTH="5"/>
<FIELD ID="16" FIELD_D_TYPE="32" TERM_BYTE="2c" READ_TERM="TRUE"/>
<FIELD ID="17" FIELD_D_TYPE="33" WIDTH="2"/>
<FIELD ID="18" FIELD_D_TYPE="34" TERM_BYTE="2c" READ_TERM="TRUE" VALUE_NUM_DEC="1"/>
<FIELD ID="19" FIELD_D_TYPE="35" TERM_BYTE="2c"/>
<FIELD ID="20" FIELD_D_TYPE="0" WIDTH="1"/>
<FIELD ID="21" FIELD_D_TYPE="40"/>
<FIELD ID="22" FIELD_D_TYPE="41"/>
<FIELD ID="23" FIELD_D_TYPE="42"/>
<FIELD ID="24" FIELD_D_TYPE="1000"/>
<FIELD ID="25" FIELD_D_TYPE="50"/>
<FIELD ID="26" FIELD_D_TYPE="100" WIDTH="2" CS_TYPE="0"/>
<PROCESS_PROXY KEY_FIELDS="1 2 14 23 -1" VALUE_FIELD="7" VALUE_BIT_MASK="0x3c" VALUE_BIT_SHIFT="2">
<HARDCODE_PARAM_ID PARAM_KEY_NUM="4" FIELD_D_TYPE="0" HARDCODED_VALUE="05 06" VALUE_WIDTH="2"/>
</PROCESS_PROXY>
<PROCESS_PROXY KEY_FIELDS="0 3 16 21 9" VALUE_FIELD="14"/>
<PROCESS_PROXY KEY_FIELDS="-1 -1 -1 99" VALUE_FIELD="10">
<HARDCODE_PARAM_ID PARAM_KEY_NUM="0" FIELD_D_TYPE="10" HARDCODED_VALUE="ff"/>
<HARDCODE_PARAM_ID PARAM_KEY_NUM="2" FIELD_D_TYPE="30" HARDCODED_VALUE="abc" VALUE_WIDTH="3"/>
</PROCESS_PROXY>
<PROCESS_PROXY KEY_FIELDS="22 17 15 19 20" VALUE_FIELD="18"/>
<PROCESS_PROXY KEY_FIELDS="" VALUE_FIELD="4"/>
<PROCESS_PROXY VALUE_FIELD="8"/>
<PROCESS_PROXY VALUE_FIELD="12"/>
<PROCESS_PROXY VALUE_FIELD="21"/>
<PROCESS_PROXY VALUE_FIELD="23"/>
<PROCESS_PROXY VALUE_FIELD="26"/>
<PROCESS_PROXY VALUE_FIELD="9" VALUE_BIT_MASK="0xff" VALUE_BIT_SHIFT="3"/>
<PROCESS_PROXY VALUE_FIELD="10" VALUE_BIT_MASK="0x81"/>
<PROCESS_PROXY VALUE_FIELD="18" VALUE_BIT_MASK="0x0f"/>
</MSG>
<MSG ID="2" NAME="CRC" IN_OUT="1">
<FIELD ID="0" FIELD_D_TYPE="100" WIDTH="2" CS_TYPE="2" BYTE_ORDER_LE="TRUE"/>
<FIELD ID="1" FIELD_D_TYPE="30" TERM_BYTE="0d" READ_TERM="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD ID="2" FIELD_D_TYPE="10" CS_REQ="TRUE" CS_TYPE="2"/>
<PROCESS_PROXY KEY_FIELDS="2" VALUE_FIELD="1"/>
</MSG>
<MSG ID="3" NAME="KORVEL" IN_OUT="1">
<FIELD ID="0" FIELD_D_TYPE="0" WIDTH="1" DEFINED_V="12" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="1"/>
<FIELD ID="1" FIELD_D_TYPE="40" CS_REQ="TRUE" CS_TYPE="1"/>
<FIELD ID="2" FIELD_D_TYPE="42" CS_REQ="TRUE" CS_TYPE="1"/>
<FIELD ID="3" FIELD_D_TYPE="100" WIDTH="1" CS_TYPE="1"/>
<PROCESS_PROXY KEY_FIELDS="2 -1 -1 2" VALUE_FIELD="1"/>
</MSG>
<MSG ID="4" NAME="XOR" IN_OUT="1">
<FIELD ID="0" FIELD_D_TYPE="11" CS_REQ="TRUE" CS_TYPE="3"/>
<FIELD ID="1" FIELD_D_TYPE="32" WIDTH="4" CS_REQ="TRUE" CS_TYPE="3"/>
<FIELD ID="2" FIELD_D_TYPE="100" WIDTH="3" CS_TYPE="3"/>
<FIELD ID="3" FIELD_D_TYPE="31" TERM_BYTE="3b"/>
<PROCESS_PROXY KEY_FIELDS="0 0 3" VALUE_FIELD="3" VALUE_BIT_MASK="0xff" VALUE_BIT_SHIFT="200"/>
</MSG>
<MSG ID="5" NAME="TEXT" IN_OUT="1">
<FIELD ID="0" FIELD_D_TYPE="30" DEFINED_V="OK" VALIDATE="TRUE" TERM_BYTE="20" READ_TERM="TRUE"/>
<FIELD ID="1" FIELD_D_TYPE="21" TERM_BYTE="20"/>
<FIELD ID="2" FIELD_D_TYPE="30" WIDTH="0" TERM_BYTE="20"/>
<FIELD ID="3" FIELD_D_TYPE="0" WIDTH="1"/>
<FIELD ID="4" FIELD_D_TYPE="33" TERM_BYTE="20" READ_TERM="TRUE"/>
<FIELD ID="5" FIELD_D_TYPE="35" WIDTH="3" DEFINED_V="7" VALIDATE="TRUE"/>
<FIELD ID="6" FIELD_D_TYPE="34" WIDTH="4"/>
<FIELD ID="7" FIELD_D_TYPE="30" STRING_LOOKUP_TABLE="1"/>
<PROCESS_PROXY KEY_FIELDS="7 4 0 5 6" VALUE_FIELD="7"/>
<PROCESS_PROXY KEY_FIELDS="1" VALUE_FIELD="6"/>
</MSG>
</DEFINITION>)";

    // The parsed protocol and one message object per description, built once and shared by all
    // inputs.
    struct Fixture
    {
        Fixture()
        {
            // parseXML gives null for malformed text; the load is then skipped and the message
            // count below is what stops the run.
            if (auto element = juce::parseXML (protocolText))
                protocol.XloadXML (*element);

            for (auto* description : protocol.getProcessList())
                messages.push_back (std::make_unique<XGenericMessage> (description));

            // Without every message the target would fuzz less than it says.
            if (messages.size() != 5)
                __builtin_trap();
        }

        // Declared before the messages so that it is destroyed after them, because they are built
        // on descriptions taken from it.
        XGenericProtocolDescription protocol;
        // These objects are reused from input to input, so a value left over from an earlier
        // interpretation can show up in checkValues.
        std::vector<std::unique_ptr<XGenericMessage>> messages;
    };

    Fixture& getFixture()
    {
        // Built on the first call rather than at program start, which lets prepareQuietProcess run
        // before any of the parsing.
        static Fixture fixture;
        return fixture;
    }

    /** The values a message holds must lie inside its value block, one after the other. */
    void checkValues (const XGenericMessage& message, int numFields, size_t inputSize)
    {
        // Two separate sums: total counts bytes in the message's value block, consumed counts
        // bytes of the input.
        int total = 0, consumed = 0;

        for (int i = 0; i < numFields; ++i)
        {
            int size = 0;
            // Only the size is used here; it starts at 0 so that a field that sets none adds
            // nothing.
            message.getFieldValue (i, size);
            total += size;
            consumed += message.getFieldByteCount (i);
        }

        // Values of 2, 1 and 4 bytes must give a value length of exactly 7, and fields that claim
        // 9 bytes of an 8-byte input trap. Unlike an assert, the trap stays in builds that define
        // NDEBUG.
        if (total != message.getValueLength() || total > XGenericMessage::bufferSize || consumed > (int) inputSize)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    // Parsing here makes a broken description stop the run before the first input, not in the
    // middle of one.
    getFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The limit also keeps the later casts of size to int exact.
    if (size > 8192)
        return 0;

    auto& fixture = getFixture();
    // An empty input still gets a one-byte block, but the reader is handed null and length 0 for
    // it, so it must check the length before it reads.
    const std::unique_ptr<juce::uint8[]> input (new juce::uint8[size == 0 ? 1 : size]);
    std::copy (data, data + size, input.get());

    // A match does not end the loop: each message tries the same bytes, and one input may match
    // several.
    for (auto& message : fixture.messages)
    {
        const auto* description = message->getMessageDescription();
        const bool matched = message->XinterpretMessageBuffer (size == 0 ? nullptr : input.get(), (int) size);
        // Runs before the match is looked at, so a message that gave up partway must also keep its
        // sums consistent.
        checkValues (*message, description->getFields().size(), size);

        if (! matched)
            continue;

        for (auto* processProxy : description->getProcessProxies())
        {
            // A fresh ID for each proxy keeps keys filled by one from reaching the next. It is
            // initialised from the protocol first because some proxies name no key fields at all,
            // yet the unique key is still built from it.
            XDSPGenericParameterID parameterID;
            XinitializeParameterID (fixture.protocol, parameterID);
            juce::var value;
            // The outcome is not examined; a proxy that cannot supply a value is acceptable, and
            // the key is built either way.
            message->XreadMessageProxyParam (processProxy, &parameterID, value);
            parameterID.XgetUniqueKey();
        }
    }

    return 0;
}
