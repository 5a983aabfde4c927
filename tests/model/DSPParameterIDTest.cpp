/*
 * Exercises the parameter identifier through its public calls: target paths, 64-bit keys, XML
 * text, comparison and copying. Many examples start from one fixed address and change a field to
 * see which answers follow. The identifier keeps its path, key and packed address as stored
 * results beside the fields, so the order of calls matters: a field setter leaves them as they
 * were, and the path is rebuilt when the key is asked for, the DSP type is set, a path is read or
 * XML is loaded. XML examples mostly go through text and back, which checks writer and reader
 * against each other.
 */
#include "model/XDSPTavrinParameterID.h"

#include "foundation/XLog.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // The parameter every example here is about: module GAIN_1, MID 12, MT 3, C 0, A 0, P 5.
    void setGainParameter (XDSPTavrinParameterID& id)
    {
        id.XsetModuleName ("GAIN_1");
        id.XsetComponentID (12);
        id.XsetModType (3);
        id.XsetChannelID (0);
        id.XsetAuxID (0);
        id.XsetParamID (5);
    }

    // Builds the example as a rack identifier, DSP type 1, the type that keeps a target path. An
    // identifier left at type 0 is compact: its path stays empty and its key is put together
    // differently.
    std::unique_ptr<XDSPTavrinParameterID> makeRackGain (int processingKind = 0)
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        setGainParameter (*id);
        id->setProcessingKind (processingKind);
        // The type has to be set last, because this call rebuilds the path. A field or processing
        // kind set after it would leave the old path in place until the key is asked for.
        id->XsetDSPType (1);
        return id;
    }

    // The fatal gtest macros need a function that returns void, so a failed save is only recorded
    // here, and whatever was written so far still goes back to the caller.
    juce::String saveToText (const XDSPParameterID& id)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (id.XsaveXML (stream));
        return stream.toUTF8();
    }

    // Text that is not well-formed gives a recorded failure and a null pointer, but the test runs
    // on, so the caller has to check the pointer before using it.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto element = juce::parseXML (text);
        EXPECT_NE (element, nullptr) << text;
        return element;
    }

    // Answers false both when the text does not parse and when the identifier refuses the element,
    // so tests stop on false before they look at the fields.
    bool loadFromText (XDSPParameterID& id, const juce::String& text)
    {
        const auto element = parse (text);
        return element != nullptr && id.XloadXML (*element);
    }

    // A kind that replaces nothing: every slot answers as the base does.
    class BareParameterID final : public XDSPParameterID
    {
    };
}

//==============================================================================
TEST (DSPParameterID, RackTargetPathTakesThePrefixOfItsProcessingKind)
{
    // Kinds 0, 1 and 2 choose the prefix, and a number outside them, here 7, falls back to /DSP/.
    // Behind the prefix stand module name, MID, MT, C, A and P, in that order.
    struct Case { const char* name; int kind; const char* path; };
    const Case cases[] = {
        { "DSP processing",           0, "/DSP/GAIN_1/12/3/0/0/5" },
        { "control-logic processing", 1, "/CTL/GAIN_1/12/3/0/0/5" },
        { "third processing kind",    2, "/D_B/GAIN_1/12/3/0/0/5" },
        { "unknown kind",             7, "/DSP/GAIN_1/12/3/0/0/5" },
    };

    for (const auto& c : cases)
    {
        const auto id = makeRackGain (c.kind);
        EXPECT_EQ (id->getTargetPath(), c.path) << c.name;
        EXPECT_EQ (id->XgetCachedUniqueKey(), id->XgetUniqueKey()) << c.name;
    }

    // The cast makes the comparison unsigned, as the literal has its top bit set. The fixed number
    // pins the way a rack key is computed: changed hashing would show here even if keys still
    // agreed with each other.
    EXPECT_EQ ((juce::uint64) makeRackGain()->XgetUniqueKey(), 0xEA014048C020A542ull);
}

TEST (DSPParameterID, TargetPathFollowsChangedFieldsWhenTheKeyIsAskedFor)
{
    const auto id = makeRackGain();
    const auto before = id->XgetUniqueKey();

    id->XsetChannelID (2);
    EXPECT_EQ (id->getTargetPath(), "/DSP/GAIN_1/12/3/0/0/5") << "setters rebuild nothing";
    // Asking for the key also rebuilds the path, so this line has to stand between the two path
    // checks; without it the second one would still see channel 0.
    EXPECT_NE (id->XgetUniqueKey(), before);
    EXPECT_EQ (id->getTargetPath(), "/DSP/GAIN_1/12/3/2/0/5");

    id->setProcessingKind (1);
    // The returned key is not used. The call is made for its side effect on the path, which would
    // otherwise keep the /DSP/ prefix.
    id->XgetUniqueKey();
    EXPECT_EQ (id->getTargetPath(), "/CTL/GAIN_1/12/3/2/0/5");
}

TEST (DSPParameterID, TargetPathReadsBackIntoEqualFields)
{
    for (int kind : { 0, 1, 2 })
    {
        const auto original = makeRackGain (kind);

        XDSPTavrinParameterID parsed;
        // A compact identifier refuses a target path, so the type has to be 1 before the path is
        // read. The equality check further down needs the same type on both sides as well.
        parsed.XsetDSPType (1);
        ASSERT_TRUE (parsed.XsetFromTargetPath (original->getTargetPath())) << original->getTargetPath();

        EXPECT_EQ (parsed.getProcessingKind(), kind);
        EXPECT_EQ (parsed.XgetModuleName(), "GAIN_1");
        EXPECT_EQ (parsed.XgetComponentID(), 12);
        EXPECT_EQ (parsed.XgetModType(), 3);
        EXPECT_EQ (parsed.XgetParamID(), 5);
        EXPECT_EQ (parsed.getTargetPath(), original->getTargetPath());
        EXPECT_TRUE (parsed.XisEqual (*original)) << original->getTargetPath();
        EXPECT_EQ (parsed.XgetUniqueKey(), original->XgetUniqueKey());
    }
}

TEST (DSPParameterID, TargetPathsThatDoNotReadAreRefused)
{
    // Each identifier starts with kind 2, so kindAfter shows how far reading got. In the "/DSP/"
    // row the kind turns to 0 although no field follows, while a compact identifier or an unknown
    // prefix leaves it at 2. The /D_B/ row also ends at 2, but there the prefix itself stands for
    // 2.
    struct Case { const char* name; int dspType; const char* path; int kindAfter; };
    const Case cases[] = {
        { "compact identifier",           0, "/DSP/GAIN_1/12/3/0/0/5", 2 },
        { "unknown prefix",               1, "/XYZ/GAIN_1/12/3/0/0/5", 2 },
        { "prefix alone",                 1, "/DSP/",                  0 },
        { "five fields",                  1, "/CTL/GAIN_1/12/3/0/0",   1 },
        { "sixth field empty at the end", 1, "/DSP/GAIN_1/12/3/0/0/",  0 },
        { "no separator at all",          1, "/D_B/GAIN_1",            2 },
    };

    for (const auto& c : cases)
    {
        XDSPTavrinParameterID id;
        id.XsetDSPType (c.dspType);
        id.setProcessingKind (2);

        EXPECT_FALSE (id.XsetFromTargetPath (c.path)) << c.name;
        EXPECT_EQ (id.getProcessingKind(), c.kindAfter) << c.name << ": the prefix is kept, nothing else";
        // Name and MID keep their initial values even in rows where GAIN_1 and 12 could be read,
        // so fields are not taken over one by one before the path is known to be complete.
        EXPECT_TRUE (id.XgetModuleName().isEmpty()) << c.name;
        EXPECT_EQ (id.XgetComponentID(), 0) << c.name;
    }
}

TEST (DSPParameterID, TargetPathNumbersAreReadLenientlyAndKeepTheirLowBits)
{
    XDSPTavrinParameterID id;
    id.XsetDSPType (1);

    // 70000 is 0x11170 and keeps its low 16 bits, 0x1170 or 4464; 300 is 0x12C and keeps its low 8
    // bits, 0x2C or 44. Digits count up to the first other character, so "7y" gives 7 and "x"
    // gives 0.
    ASSERT_TRUE (id.XsetFromTargetPath ("/DSP/EQ/70000/300/x/7y/9"));
    EXPECT_EQ (id.XgetComponentID(), 70000 & 0xffff);
    EXPECT_EQ (id.XgetModType(), 300 & 0xff);
    EXPECT_EQ (id.XgetChannelID(), 0);
    EXPECT_EQ (id.XgetAuxID(), 7);
    EXPECT_EQ (id.XgetParamID(), 9);
    EXPECT_EQ (id.getTargetPath(), "/DSP/EQ/4464/44/0/7/9") << "the path is rebuilt from what was read";
}

//==============================================================================
TEST (DSPParameterID, CompactKeyIsTheNameHashAboveThePackedAddress)
{
    XDSPTavrinParameterID id;
    setGainParameter (id);

    // MT stands in the top byte of the packed address and P in the lowest, so MT 3 and P 5 give
    // 0x03000005. The upper half of the key, 0xB3EF94D2, is the hash of the name.
    EXPECT_EQ ((juce::uint64) id.XgetUniqueKey(), 0xB3EF94D203000005ull);
    EXPECT_EQ (id.XgetCachedPackedAddress(), 0x03000005);
    EXPECT_TRUE (id.getTargetPath().isEmpty()) << "compact identifiers have no path";

    // 200 is 0xC8, which sets the sign bit of the 32-bit address. Added to the shifted hash as a
    // negative number it borrows one from the upper half, so 0xB3EF94D2 becomes 0xB3EF94D1 while
    // the lower half reads C8000005.
    id.XsetModType (200);
    EXPECT_EQ ((juce::uint64) id.XgetUniqueKey(), 0xB3EF94D1C8000005ull)
        << "an MT of 128 or more counts the packed address as negative";
    EXPECT_EQ (id.XgetPackedAddress(), (juce::int32) 0xC8000005u);
}

TEST (DSPParameterID, CachedKeyAndPackedAddressStayUntilRecomputed)
{
    XDSPTavrinParameterID id;
    setGainParameter (id);
    const auto oldKey = id.XgetCachedUniqueKey();
    const auto oldPacked = id.XgetCachedPackedAddress();

    id.XsetParamID (6);

    // The cached getters answer from storage although P is now 6. Code that has changed a field
    // must ask for the key first if it needs a current value.
    EXPECT_EQ (id.XgetCachedUniqueKey(), oldKey);
    EXPECT_EQ (id.XgetCachedPackedAddress(), oldPacked);

    const auto newKey = id.XgetUniqueKey();
    EXPECT_NE (newKey, oldKey);
    EXPECT_EQ (id.XgetCachedUniqueKey(), newKey);
    EXPECT_EQ (id.XgetCachedPackedAddress(), 0x03000006) << "the key recomputed the packed address too";
}

TEST (DSPParameterID, AnAllOnesAddressIsStillACachedPackedAddress)
{
    XDSPTavrinParameterID id;
    id.XsetModType (255);
    id.XsetChannelID (255);
    id.XsetAuxID (255);
    id.XsetParamID (255);
    // Four bytes of 255 pack to 0xFFFFFFFF, which is -1 as a signed number. This call also stores
    // the result, which the next check depends on: with P back at 0 a new packing would give
    // 0xFFFFFF00.
    ASSERT_EQ (id.XgetPackedAddress(), -1);

    id.XsetParamID (0);
    EXPECT_EQ (id.XgetCachedPackedAddress(), -1) << "-1 is a value here, not \"not computed\"";
}

TEST (DSPParameterID, SettingTheDSPTypeMarksThePathStaleAndAnswersTheNewKey)
{
    XDSPTavrinParameterID id;
    setGainParameter (id);
    const auto compactKey = id.XgetUniqueKey();

    // The returned key already belongs to the new type, and the path is ready without a further
    // call to XgetUniqueKey. Going back to type 0 gives the first key again, so the key follows
    // from the current fields and type, not from earlier states.
    const auto rackKey = id.XsetDSPType (1);
    EXPECT_EQ (id.getTargetPath(), "/DSP/GAIN_1/12/3/0/0/5");
    EXPECT_EQ ((juce::uint64) rackKey, 0xEA014048C020A542ull);
    EXPECT_EQ (id.XsetDSPType (0), compactKey);
}

//==============================================================================
TEST (DSPParameterID, FreshIdentifierWritesOnlyTheAlwaysPresentAttributes)
{
    XDSPTavrinParameterID id;
    // The processing kind, MID, both device attributes and DESC_NAME are left out while they are 0
    // or empty. Loading reads a missing attribute as 0 or empty, so the short text loses nothing.
    EXPECT_EQ (saveToText (id), "\n<DSP_CONTROL DSP_TYPE=\"0\" MN=\"\" MT=\"0\" C=\"0\" A=\"0\" P=\"0\">\n</DSP_CONTROL>");
}

TEST (DSPParameterID, EveryAttributeIsWrittenInOrderAndReadsBack)
{
    const auto original = makeRackGain (2);
    // This ID is larger than a signed 64-bit number can hold. A signed conversion on either side
    // would put a minus sign in the text or change the value on the way back.
    original->XsetDeviceID (0xF000000000000001ull);
    original->XsetDevicePermID (3);
    original->XsetChannelID (1);
    original->XsetAuxID (2);
    original->setDescriptionName ("Level <L> & \"R\"");

    const auto text = saveToText (*original);
    EXPECT_EQ (text, "\n<DSP_CONTROL DRV_PROC_T=\"2\" DSP_TYPE=\"1\" MN=\"GAIN_1\" MID=\"12\""
                     " DEVICE_PHYSICAL_ID=\"17293822569102704641\" DEVICE_PERM_ID=\"3\""
                     " MT=\"3\" C=\"1\" A=\"2\" P=\"5\""
                     " DESC_NAME=\"Level &lt;L&gt; &amp; &quot;R&quot;\">\n</DSP_CONTROL>");

    XDSPTavrinParameterID loaded;
    ASSERT_TRUE (loadFromText (loaded, text));
    EXPECT_TRUE (loaded.XisEqual (*original));
    EXPECT_EQ (loaded.XgetDeviceID(), 0xF000000000000001ull) << "device keys above 2^63 survive";
    EXPECT_EQ (loaded.getDescriptionName(), original->getDescriptionName());
    EXPECT_EQ (loaded.getTargetPath(), "/D_B/GAIN_1/12/3/1/2/5") << "loading rebuilds the path";
    EXPECT_EQ (loaded.XgetUniqueKey(), original->XgetUniqueKey());
}

TEST (DSPParameterID, ModuleNamesWithMarkupCharactersKeepTheFileWellFormed)
{
    XDSPTavrinParameterID original;
    // The name holds all five characters that XML has entities for. An unescaped quote would end
    // the MN attribute early, and a bare < or & would keep the text from parsing at all.
    original.XsetModuleName ("A\"<B>&'C");

    const auto text = saveToText (original);
    EXPECT_TRUE (text.contains ("MN=\"A&quot;&lt;B&gt;&amp;&apos;C\"")) << text;

    XDSPTavrinParameterID loaded;
    ASSERT_TRUE (loadFromText (loaded, text));
    EXPECT_EQ (loaded.XgetModuleName(), "A\"<B>&'C");

    XDSPTavrinParameterID plain;
    ASSERT_TRUE (loadFromText (plain, "<DSP_CONTROL DSP_TYPE=\"0\" MN=\"AMP_2\" MT=\"1\"/>"));
    EXPECT_EQ (plain.XgetModuleName(), "AMP_2") << "names of older files read as before";
}

TEST (DSPParameterID, LongFormReadsOwnerAndAddressFromTheDefinitionAttributes)
{
    XDSPTavrinParameterID id;
    id.XsetDeviceID (99);

    // Both spellings are present with different values, so each check tells which was read: MOD_ID
    // 7 wins over MID 55, and DEV_ID 3 becomes the permanent ID. The physical ID ends at 0,
    // neither the earlier 99 nor the 66 of the short spelling.
    ASSERT_TRUE (loadFromText (id, "<DSP_CONTROL MOD_DEF_NAME=\"EQ\" MOD_ID=\"7\" DEV_ID=\"3\""
                                   " MOD_TYPE=\"4\" CHNL_ID=\"1\" AUX_ID=\"2\" PARAM_ID=\"9\""
                                   " MN=\"X\" MID=\"55\" DEVICE_PHYSICAL_ID=\"66\" DEVICE_PERM_ID=\"8\""
                                   " MT=\"10\" C=\"11\" A=\"12\" P=\"13\"/>"));

    EXPECT_EQ (id.XgetModuleName(), "EQ");
    EXPECT_EQ (id.XgetComponentID(), 7);
    EXPECT_EQ (id.XgetDevicePermID(), 3);
    EXPECT_EQ (id.XgetDeviceID(), 0u);
    EXPECT_EQ (id.XgetModType(), 4);
    EXPECT_EQ (id.XgetChannelID(), 1);
    EXPECT_EQ (id.XgetAuxID(), 2);
    EXPECT_EQ (id.XgetParamID(), 9);
}

TEST (DSPParameterID, ShortFormNumbersAreLenientAndMissingOnesReadAsZero)
{
    XDSPTavrinParameterID id;
    // The identifier starts out filled so that leftovers would show. The element has no MN,
    // DESC_NAME or P, and loading has to replace "GAIN_1", "old" and 5 with empty text and 0.
    setGainParameter (id);
    id.setDescriptionName ("old");

    // Leading digits count and a leading space is skipped, so "12abc" gives 12 and " 4" gives 4,
    // while "x" gives 0. 300 keeps its low byte, 44.
    ASSERT_TRUE (loadFromText (id, "<DSP_CONTROL DSP_TYPE=\"0\" MID=\"12abc\" MT=\"300\" C=\"x\" A=\" 4\"/>"));

    EXPECT_TRUE (id.XgetModuleName().isEmpty());
    EXPECT_TRUE (id.getDescriptionName().isEmpty());
    EXPECT_EQ (id.XgetComponentID(), 12);
    EXPECT_EQ (id.XgetModType(), 300 & 0xff);
    EXPECT_EQ (id.XgetChannelID(), 0);
    EXPECT_EQ (id.XgetAuxID(), 4);
    EXPECT_EQ (id.XgetParamID(), 0);
    EXPECT_EQ (id.getProcessingKind(), 0);
}

TEST (DSPParameterID, ReloadingWithAnotherProcessingKindRebuildsThePath)
{
    XDSPTavrinParameterID id;
    ASSERT_TRUE (loadFromText (id, "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"GAIN_1\" MID=\"12\" MT=\"3\" P=\"5\"/>"));
    ASSERT_EQ (id.getTargetPath(), "/DSP/GAIN_1/12/3/0/0/5");
    const auto dspKey = id.XgetUniqueKey();

    // Only DRV_PROC_T differs from the first element. If loading kept the stored path because the
    // address is the same, the old prefix and the old key would survive.
    ASSERT_TRUE (loadFromText (id, "<DSP_CONTROL DRV_PROC_T=\"1\" DSP_TYPE=\"1\" MN=\"GAIN_1\" MID=\"12\" MT=\"3\" P=\"5\"/>"));
    EXPECT_EQ (id.getTargetPath(), "/CTL/GAIN_1/12/3/0/0/5");
    EXPECT_NE (id.XgetUniqueKey(), dspKey);
}

TEST (DSPParameterID, WritingStopsAtTheFirstRefusedWrite)
{
    // Start tag, DSP_TYPE, MN, MT, C, A, P, ">" and the end tag: nine writes.
    constexpr int writes = 9;

    for (int accepted = 0; accepted < writes; ++accepted)
    {
        XDSPTavrinParameterID id;
        // The stream lets the given number of writes through and refuses the next. Exactly one
        // attempt more than that shows that the writer gives up there instead of trying the
        // remaining parts.
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (id.XsaveXML (stream)) << accepted;
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted;
    }

    XDSPTavrinParameterID id;
    XRefusingOutputStream stream (writes);
    EXPECT_TRUE (id.XsaveXML (stream));
}

//==============================================================================
TEST (DSPParameterID, AnEmptyModuleNameMatchesNothingNotEvenItself)
{
    XDSPTavrinParameterID unnamed;
    unnamed.XsetComponentID (4);

    // Comparisons that involve the module name fail on an empty one, even for an object against
    // itself, while those of MID and device do not look at the name. A search by XisEqual will
    // therefore not find an unnamed identifier.
    EXPECT_FALSE (unnamed.XisEqual (unnamed));
    EXPECT_FALSE (unnamed.XisSameModuleName (unnamed));
    EXPECT_FALSE (unnamed.XisSameParameter (unnamed));
    EXPECT_TRUE (unnamed.XisSameComponentID (unnamed));
    EXPECT_TRUE (unnamed.XisSameDevice (unnamed));

    XDSPTavrinParameterID named;
    setGainParameter (named);
    EXPECT_TRUE (named.XisEqual (named));
    EXPECT_TRUE (named.XisSameParameter (named));
}

TEST (DSPParameterID, EqualityNeedsTypeKindOwnerAndAddress)
{
    // Each row changes one field. XisEqual reacts to every change listed, but XisSameParameter
    // looks only at the name, in exact case, and at MT and P, so the same parameter on another
    // device, component or channel still matches.
    struct Case { const char* name; void (*change) (XDSPTavrinParameterID&); bool equal; bool sameParameter; };
    const Case cases[] = {
        { "nothing changed",       [] (XDSPTavrinParameterID&) {},                                   true,  true  },
        { "DSP type",              [] (XDSPTavrinParameterID& id) { id.XsetDSPType (0); },           false, true  },
        { "processing kind",       [] (XDSPTavrinParameterID& id) { id.setProcessingKind (1); },     false, true  },
        { "module name case",      [] (XDSPTavrinParameterID& id) { id.XsetModuleName ("gain_1"); }, false, false },
        { "physical ID",           [] (XDSPTavrinParameterID& id) { id.XsetDeviceID (5); },          false, true  },
        { "permanent ID",          [] (XDSPTavrinParameterID& id) { id.XsetDevicePermID (5); },      false, true  },
        { "MID",                   [] (XDSPTavrinParameterID& id) { id.XsetComponentID (13); },      false, true  },
        { "channel",               [] (XDSPTavrinParameterID& id) { id.XsetChannelID (1); },         false, true  },
        { "aux",                   [] (XDSPTavrinParameterID& id) { id.XsetAuxID (1); },             false, true  },
        { "module type",           [] (XDSPTavrinParameterID& id) { id.XsetModType (4); },           false, false },
        { "parameter number",      [] (XDSPTavrinParameterID& id) { id.XsetParamID (4); },           false, false },
    };

    const auto reference = makeRackGain();

    for (const auto& c : cases)
    {
        // A new copy for each row keeps the changes from adding up.
        const auto other = makeRackGain();
        c.change (*other);
        EXPECT_EQ (other->XisEqual (*reference), c.equal) << c.name;
        EXPECT_EQ (other->XisSameParameter (*reference), c.sameParameter) << c.name;
    }
}

TEST (DSPParameterID, ShortModuleNameKeepsEightBytesOfAFixedField)
{
    XDSPTavrinParameterID id;
    id.XsetShortModuleName ("PARAMETRIC");
    EXPECT_EQ (id.XgetModuleName(), "PARAMETR");

    id.XsetModuleName ("PARAMETRIC");
    EXPECT_EQ (id.XgetModuleName(), "PARAMETRIC");

    // A payload field of exactly eight bytes has no terminator of its own.
    const char payload[] = { 'C', 'O', 'M', 'P', '_', '1', '2', '3', 'X', 'Y', 'Z', 0 };
    // The array goes on with XYZ and a closing zero, so a read that ran to the terminator would
    // give COMP_123XYZ.
    id.XsetShortModuleName (payload);
    EXPECT_EQ (id.XgetModuleName(), "COMP_123");

    id.XsetShortModuleName ("GAIN");
    EXPECT_EQ (id.XgetModuleName(), "GAIN");

    // A two-byte character across the limit is dropped, not cut in half.
    id.XsetShortModuleName ("ABCDEFG\xc3\xa9");
    // The accented letter takes bytes eight and nine. Cutting at eight would keep its first byte,
    // 0xC3, alone, which is not valid UTF-8, so seven bytes remain.
    EXPECT_EQ (id.XgetModuleName(), "ABCDEFG");

    id.XsetShortModuleName (nullptr);
    EXPECT_TRUE (id.XgetModuleName().isEmpty());
}

TEST (DSPParameterID, CopyTakesEverythingButTheStoredKey)
{
    const auto source = makeRackGain (1);
    source->XsetDeviceID (7);
    source->setDescriptionName ("Gain");

    XDSPTavrinParameterID target;
    target.XsetModuleName ("OTHER");
    const auto targetKey = target.XgetUniqueKey();
    const auto targetPacked = target.XgetPackedAddress();

    target.XcopyFrom (*source);

    EXPECT_TRUE (target.XisEqual (*source));
    EXPECT_EQ (target.getDescriptionName(), "Gain");
    EXPECT_EQ (target.getTargetPath(), "/CTL/GAIN_1/12/3/0/0/5");
    // Both cached checks have to come before XgetUniqueKey is called on the target, because that
    // call replaces the stored values with those of the copied fields.
    EXPECT_EQ (target.XgetCachedUniqueKey(), targetKey);
    EXPECT_EQ (target.XgetCachedPackedAddress(), targetPacked);
    EXPECT_EQ (target.XgetUniqueKey(), source->XgetUniqueKey());
}

TEST (DSPParameterID, DebugTextDescribesTheIdentifierInOneErrorLine)
{
    const auto id = makeRackGain();
    id->XsetDeviceID (42);

    XLogCapture log (XUtility::XlogError);
    id->XlogDebugText();

    EXPECT_TRUE (log.hasMessage ("Halvoran DSP Parameter: Protocol Type: 1 Dravik processor type: 0"
                                 " Protocol Target String: /DSP/GAIN_1/12/3/0/0/5 Physical Device: 42"
                                 " mod ID:12 ->GAIN_1 ModType:3 Ch:0 Aux:0 Param:5"))
        << log.getMessages().joinIntoString ("\n");
}

//==============================================================================
TEST (DSPParameterID, BaseAnswersForKindsThatReplaceNothing)
{
    BareParameterID bare;
    bare.XsetModuleName ("GAIN_1");
    bare.XsetComponentID (12);
    bare.XsetModType (1);

    // The base setters keep nothing, and its getters answer with fixed values: empty text, 0,
    // false, or -1 for the key.
    EXPECT_TRUE (bare.XgetModuleName().isEmpty());
    EXPECT_EQ (bare.XgetComponentID(), 0);
    EXPECT_EQ (bare.XgetModType(), 0);
    EXPECT_FALSE (bare.XisModuleTypeOne());
    EXPECT_TRUE (bare.XisNotModuleTypeOne());
    EXPECT_FALSE (bare.XisEqual (bare));
    EXPECT_FALSE (bare.XisSameComponentID (bare));
    EXPECT_EQ (bare.XgetUniqueKey(), -1);
    EXPECT_EQ (bare.XgetCachedUniqueKey(), -1);
    EXPECT_EQ (bare.XgetPackedAddress(), 0);

    const auto device = makeRackGain();
    EXPECT_FALSE (device->XisEqual (bare));
    EXPECT_FALSE (device->XisSameDevice (bare)) << "other kinds are never the same device";

    // The base writes only the description and the bracket that closes the start tag; the tag name
    // and the end tag are left to the subclass. The result is a fragment that cannot be parsed, so
    // loading is shown with a hand-written element.
    EXPECT_EQ (saveToText (bare), ">");
    bare.setDescriptionName ("a&b");
    EXPECT_EQ (saveToText (bare), " DESC_NAME=\"a&amp;b\">");

    // The base getters would answer with an empty name and zeros, so copying through them would
    // wipe the address of the target.
    device->XcopyFrom (bare);
    EXPECT_EQ (device->getDescriptionName(), "a&b");
    EXPECT_EQ (device->XgetModuleName(), "GAIN_1") << "a bare kind gives only its description";

    ASSERT_TRUE (loadFromText (bare, "<GENERIC_CONTROL DESC_NAME=\"Level\"/>"));
    EXPECT_EQ (bare.getDescriptionName(), "Level");
}

TEST (DSPParameterID, ModuleTypeOneIsTold)
{
    XDSPTavrinParameterID id;
    id.XsetModType (1);
    EXPECT_TRUE (id.XisModuleTypeOne());
    EXPECT_FALSE (id.XisNotModuleTypeOne());

    id.XsetModType (2);
    EXPECT_FALSE (id.XisModuleTypeOne());
    EXPECT_TRUE (id.XisNotModuleTypeOne());
}
