/*
 * Checks how XControlBaseComponent turns device values into control values, reals and texts, and
 * how it binds, merges, expands, remaps, clones and removes parameter identifiers. The fixtures
 * put two small XML definition libraries in place, and the tests then bind own device, third-party
 * or generic identifiers to a control. Binding derives a cache from the first identifier, and
 * conversions, ranges and texts are answered from it. A test that changes an identifier or an
 * override directly therefore refreshes the cache before it reads cached results. Later tests add
 * a project with device and module names, which labels, descriptions and the special remapping
 * cases need.
 */
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XParameterDefinition.h"
#include "panels/XControlBaseComponent.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Module GAIN___0: 1 "Gain" -20.0..10.0 dB in tenths (default -1.5 dB),
    // 2 "Level" 0..100 % in steps of 5, 3 "Mode" with value texts, 4 a byte block.
    const juce::String moduleLibrary =
        "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" DEFAULT=\"-15\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"1\""
        " PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"1\" MINI_CONTROL_TYPE=\"MINI_CONTROL_DIAL\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Level\" DEFAULT=\"20\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"5\""
        " UNIT=\"%\" MODTYPE=\"3\" NO_PRESET=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"Mode\" DEFAULT=\"1\" D_MIN=\"0\" D_MAX=\"1\" MAP_STR=\"TRUE\""
        " STR_0=\"Off\" STR_1=\"On\"/>"
        "<DSP_PARAMETER ID=\"4\" NAME=\"Blob\" VT=\"4\"/>"
        "</DEFINITION>";

    // Protocol 2000100: message 1 names a table of two entries.
    const juce::String protocolLibrary =
        "<DEFINITION ID=\"2000100\" NAME=\"Amp\" DESC=\"Amplifier\">"
        "<VALUE_TABLE TABLE_ID=\"0\"><ENTRY DSP=\"10\" UI=\"0\" DS=\"Off\"/><ENTRY DSP=\"20\" UI=\"1\" DS=\"On\"/></VALUE_TABLE>"
        "<MSG ID=\"1\" NAME=\"Set\" DESC=\"Set\" LOOKUP_TABLE=\"0\"></MSG>"
        "</DEFINITION>";

    // Tests fill this by position, so { 1, 0, 0, 1 } means parameter 1, channel 0, aux 0, module
    // type 1. Reordering the fields would silently change what those tests bind.
    struct Address
    {
        int parameter = 1;
        int channel = 0;
        int aux = 0;
        // Module type, channel, aux and parameter form the four bytes of the key that hasKey looks
        // for, from high to low. Type 3, channel 2, aux 5 and parameter 1 give 0x03020501.
        int moduleType = 3;
        juce::String module { "GAIN___0" };
        juce::uint16 deviceComponent = 0;
        juce::uint16 moduleComponent = 0;
    };

    // Builds an identifier that no control holds yet. The casts keep the low eight bits, so 255 is
    // the largest channel or aux a test can pass; the label tests use it for "none".
    std::unique_ptr<XDSPParameterID> ownID (const Address& a = {})
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        id->XsetModuleName (a.module);
        id->XsetParamID ((juce::uint8) a.parameter);
        id->XsetChannelID ((juce::uint8) a.channel);
        id->XsetAuxID ((juce::uint8) a.aux);
        id->XsetModType ((juce::uint8) a.moduleType);
        id->XsetDevicePermID (a.deviceComponent);
        id->XsetComponentID (a.moduleComponent);
        return id;
    }

    /** The definitions of the module and the protocol, and a fresh control. */
    struct ControlFixture
    {
        ControlFixture()
        {
            control.XobjectInitialize();
        }

        // Adds one more identifier on each call, even for an address already bound. The result
        // tells whether the control took the identifier, not whether a definition was found for
        // it. A refused identifier stays in the local pointer and is deleted on return.
        bool bind (const Address& a = {}, XControlBaseComponent* target = nullptr)
        {
            auto id = ownID (a);
            return (target != nullptr ? *target : control).XupdateDSPParameterCache (id);
        }

        // Gives the control a third-party identifier with a device range and sets the control
        // range through the overrides. The control keeps ownership, so the returned reference is
        // usable only while that identifier stays bound.
        XDSP3rdPartyParameterID& bindThirdParty (int dspMin, int dspMax, int minOverride, int maxOverride, int decimals = 0)
        {
            control.XaddThirdPartyParameterID();
            auto& id = *control.getThirdPartyView();
            bool changed = false;
            EXPECT_TRUE (id.XsetControlMax (dspMax, changed));
            EXPECT_TRUE (id.XsetControlMin (dspMin, changed));
            EXPECT_TRUE (id.XsetDecimalCount (decimals, changed));
            control.XsetMinimumValue (minOverride);
            control.XsetMaximumValue (maxOverride);
            // The range and decimals were written straight into the identifier, so the cache is
            // derived only after they and the overrides are in place.
            control.XupdateDSPParameterCache();
            return id;
        }

        // Declared before the control, so the definitions exist before the control is built and
        // are still there when it is destroyed.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDSPComponentConf_xml", moduleLibrary }, { "TavrinGenericProtocolConf_xml", protocolLibrary } } };
        XTestControl control;
    };

    /** A control inside a project whose directory knows device 7, its module
        12 "Gain block" and that module's parameter 1 "Gain". */
    struct ProjectFixture : ControlFixture
    {
        // The names are found by component numbers: a binding needs device component 7 and module
        // component 12 to reach them. The default Address has 0 for both and so matches none of
        // these entries.
        ProjectFixture()
        {
            project.deviceNames[7] = "Rack 1";
            project.moduleNames[{ 7, 12 }] = "Gain block";
            project.parameterNames[{ 7, 12, 1 }] = "Gain";
            control.XsetParentObject (&project);
        }

        XTestDeviceProject project;
    };
}

//==============================================================================
TEST (ControlBaseComponent, ANewControlHasTheControlDefaults)
{
    XTestControl control;
    control.XobjectInitialize();

    EXPECT_EQ (control.getWidth(), 60);
    EXPECT_EQ (control.getHeight(), 40);
    // Masking first checks just these four bits, so other kinds in the mask do not disturb the
    // test.
    EXPECT_EQ (control.getContainerKindMask() & 0xD8, 0xD8);
    // These extreme values stand for "not set". The minimum uses -2147483647, one above the
    // smallest int, and the step shares the maximum's marker.
    EXPECT_EQ (control.getMaximumOverride(), 2147483647);
    EXPECT_EQ (control.getMinimumOverride(), -2147483647);
    EXPECT_EQ (control.getStepOverride(), 2147483647);
    EXPECT_EQ (control.XgetValueField(), -1);
    // The type is checked as well because a double of -1.0 would also pass the cast on the next
    // line.
    EXPECT_TRUE (control.XgetDeviceValue().isInt());
    EXPECT_EQ ((int) control.XgetDeviceValue(), -1);
    EXPECT_EQ (control.getNetworkDelay(), -1);
    EXPECT_EQ (control.XgetSourceKind(), 1);
    EXPECT_EQ (control.XgetDataValueMode(), 1);
    EXPECT_TRUE (control.XisShowUnit());
    EXPECT_TRUE (control.isAvailable());
    EXPECT_FALSE (control.XhasParameterID());
}

TEST (ControlBaseComponent, OwnDeviceRealsRoundHalvesUpwardAndSaturate)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind());
    ASSERT_EQ (f.control.XgetPrecision(), 1);
    ASSERT_EQ (f.control.XgetValue(), -15);

    struct Case { const char* name; double real; int raw; };
    // With one decimal the real is multiplied by 10: 2.25 becomes 22.5 and then 23, while -2.25
    // becomes -22.5 and then -22. Rounding away from zero, as std::round does, would give -23.
    // Both reals are exact in binary, so these are true halves.
    const Case cases[] =
    {
        { "a half rounds up", 2.25, 23 },
        { "a negative half rounds up too", -2.25, -22 },
        { "a huge real saturates", 1.0e300, std::numeric_limits<int>::max() },
        { "a huge negative real saturates", -1.0e300, std::numeric_limits<int>::min() },
        { "not a number gives the current value", std::nan (""), -15 },
    };

    // The raw conversion does not apply the definition's range of -200 to 100: the huge reals end
    // at the limits of int instead.
    for (const auto& c : cases)
        EXPECT_EQ (f.control.XconvertRealToRawValue (c.real), c.raw) << c.name;

    EXPECT_EQ (f.control.XgetPrecisionText(), "1 decimal place (value x 10)");
    EXPECT_DOUBLE_EQ (f.control.XconvertValueToReal (-15), -1.5);
}

TEST (ControlBaseComponent, RealsOutsideTheEffectiveRangeGiveTheCurrentValue)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 2 }));
    // Narrows the definition's 0 to 100 down to 0 to 50, so the upper limit tested below comes
    // from the override and the lower one from the definition.
    f.control.XsetMaximumValue (50);
    ASSERT_EQ (f.control.XgetMaximumValue(), 50);
    ASSERT_EQ (f.control.XgetValue(), 20);

    // The limit itself is accepted. A real beyond it is not clamped to 50 but dropped, and the
    // answer is the current value, here the default 20.
    EXPECT_EQ (f.control.XconvertRealToValue (50.0), 50);
    EXPECT_EQ (f.control.XconvertRealToValue (51.0), 20) << "above the override";
    EXPECT_EQ (f.control.XconvertRealToValue (-1.0), 20) << "below the definition";

    // This conversion also stores its result as the device value. That is why the next call, with
    // 60 above the override, answers 40 and not the default 20; swapping the two lines would
    // change the expected number.
    EXPECT_EQ ((int) f.control.XconvertRealToValueVar (40.0), 40);
    EXPECT_EQ ((int) f.control.XconvertRealToValueVar (60.0), 40) << "out of range leaves the device value";

    f.control.XsetMaximumValue (500);
    EXPECT_EQ (f.control.XgetMaximumValue(), 100) << "the override is lowered to the definition's maximum";
}

TEST (ControlBaseComponent, AnUnboundControlGivesTheNeutralAnswers)
{
    XTestControl control;
    control.XobjectInitialize();
    // A value that no default supplies, so the 9s below can only be the current value handed back.
    control.XsetValue (9);

    // The two directions differ without a binding: value to real gives 0, while real to value
    // gives the current value.
    EXPECT_EQ (control.XconvertValueToReal (7), 0.0);
    EXPECT_EQ (control.XconvertRealToRawValue (3.0), 9);
    EXPECT_EQ (control.XconvertRealToValue (3.0), 9);
    EXPECT_EQ (control.XgetValueText (3), juce::String());
    EXPECT_EQ (control.XgetDisplayValueText (3), juce::String());
    EXPECT_EQ (control.XgetDisplayText(), juce::String());
    EXPECT_EQ (control.XgetPrecisionText(), juce::String());
    EXPECT_EQ (control.XgetParameterUpdateMode(), 2);
    EXPECT_EQ (control.XgetProcessorType(), 3);
    EXPECT_EQ (control.XgetChannelID(), 0);
    EXPECT_TRUE (control.XgetMapStringList().isEmpty());
}

//==============================================================================
TEST (ControlBaseComponent, ThirdPartyValuesMapBetweenTheControlAndTheDeviceRange)
{
    ControlFixture f;
    // The device range is 0 to 255 and the control range 0 to 100, so each conversion has to scale
    // and the two sides cannot be confused.
    f.bindThirdParty (0, 255, 0, 100);

    // 50 x 255 / 100 is 127.5. Both directions cut off the fraction, so a round trip can lose one:
    // 127 maps back to 127 x 100 / 255 = 49.8, which becomes 49 and not 50.
    EXPECT_EQ ((int) f.control.XconvertRealToValueVar (50.0), 127) << "50 x 255 / 100 truncated";

    f.control.XsetControlValue (126);
    EXPECT_EQ (f.control.XgetValue(), 49) << "126 x 100 / 255 truncated";
    EXPECT_EQ (f.control.XgetDisplayText(), "49");
    // Takes a device value, unlike XconvertValueToReal, which takes a control value.
    EXPECT_EQ (f.control.XconvertValueToDisplayReal (126), 49.0);
    EXPECT_EQ (f.control.XconvertRealToValue (101.0), 49) << "above the maximum override";
}

TEST (ControlBaseComponent, ThirdPartyDecimalsScaleTheTextUpToThreeAndTheRealUpToFour)
{
    struct Case { const char* name; int decimals; int value; const char* text; double real; };
    // The decimals divide by a power of ten, and the text keeps its trailing zeros: 50 with two
    // decimals reads "0.50". With four, the text falls back to the bare integer, although the real
    // is still divided by 10000.
    const Case cases[] =
    {
        { "one decimal", 1, 5, "0.5", 0.5 },
        { "two decimals", 2, 50, "0.50", 0.5 },
        { "three decimals", 3, -1234, "-1.234", -1.234 },
        { "four decimals: the plain integer", 4, 12345, "12345", 1.2345 },
        { "none", 0, 7, "7", 7.0 },
    };

    for (const auto& c : cases)
    {
        // A new control for each case, so no decimals or device value carry over from the case
        // before.
        ControlFixture f;
        // Equal ranges on both sides make the mapping an identity, which leaves only the decimals
        // to test. The range is 200000 wide, so multiplying before dividing, as in 112345 x
        // 200000, needs more than 32 bits.
        f.bindThirdParty (-100000, 100000, -100000, 100000, c.decimals);

        EXPECT_EQ (f.control.XgetValueText (c.value), c.text) << c.name;

        f.control.XsetControlValue (c.value);
        EXPECT_EQ (f.control.XgetValue(), c.value) << c.name;
        EXPECT_DOUBLE_EQ (f.control.XgetRealValue(), c.real) << c.name;
        EXPECT_DOUBLE_EQ (f.control.XconvertValueToReal (c.value), c.real) << c.name;
    }
}

TEST (ControlBaseComponent, EqualRangeBoundsMapToTheTargetsMinimum)
{
    // The control range is the single value 5, so scaling by its width would divide by zero. The
    // answer is the device minimum, 10.
    ControlFixture f;
    auto& id = f.bindThirdParty (10, 20, 5, 5);

    EXPECT_EQ ((int) f.control.XconvertRealToValueVar (5.0), 10) << "a control range of one value";

    bool changed = false;
    // Now the device range shrinks to the single value 10, while the control range is widened to 0
    // to 100 to test the other direction.
    ASSERT_TRUE (id.XsetControlMax (10, changed));
    f.control.XsetMaximumValue (100);
    f.control.XsetMinimumValue (0);
    // Puts in a value other than the expected 0, so the check fails if the refresh leaves the
    // value alone.
    f.control.XsetValue (3);
    f.control.XrefreshValueCache();
    EXPECT_EQ (f.control.XgetValue(), 0) << "a device range of one value";
}

// A lookup in the table wins in both directions, and linear mapping between the ranges is used
// only for numbers without an entry.
TEST (ControlBaseComponent, GenericControlsAskTheirProtocolsValueTableFirst)
{
    ControlFixture f;
    f.control.XaddGenericParameterID();
    auto* id = f.control.getGenericView();
    ASSERT_NE (id, nullptr);

    bool changed = false;
    // The protocol selects the definition, and write message 1 in it names table 0. The table
    // becomes available when the cache is derived, so all identifier settings come before that
    // call.
    id->XsetProtocolID (2000100, changed);
    id->XsetWriteMsgID (1, changed);
    id->XsetMaxValue (100, changed);
    f.control.XsetMinimumValue (0);
    f.control.XsetMaximumValue (10);
    f.control.XupdateDSPParameterCache();
    ASSERT_NE (f.control.getGenericTable(), nullptr);

    // The entry for device value 20 gives control value 1. Linear mapping would give 20 x 10 / 100
    // = 2, so the result shows that the table was used.
    f.control.XsetControlValue (20);
    EXPECT_EQ (f.control.XgetValue(), 1);
    EXPECT_EQ (f.control.XgetDisplayText(), "On");
    EXPECT_EQ (f.control.XgetValueText (0), "Off");
    EXPECT_EQ (f.control.XgetValueText (5), juce::String()) << "a value the table lacks has no text";
    // The argument here is the device value 10, which the table turns into control value 0 and its
    // text. XgetValueText above takes the control value itself.
    EXPECT_EQ (f.control.XgetDisplayValueText (10), "Off");
    // Linear mapping would give 0 here; the 10 comes from the table entry for control value 0.
    EXPECT_EQ ((int) f.control.XconvertRealToValueVar (0.0), 10) << "forward lookup";
    EXPECT_EQ ((int) f.control.XconvertRealToValueVar (5.0), 50) << "no entry: the linear mapping";

    f.control.XsetControlValue (60);
    EXPECT_EQ (f.control.XgetValue(), 6) << "no entry: the linear mapping back";

    juce::Array<int> protocols;
    f.control.XcollectGenericProtocol (protocols);
    f.control.XcollectGenericProtocol (protocols);
    EXPECT_EQ (protocols, juce::Array<int> ({ 2000100 })) << "added once";
}

//==============================================================================
TEST (ControlBaseComponent, BindingAnOwnDeviceParameterTakesItsDefaultAndTexts)
{
    ControlFixture f;
    // Module type 1 replaces the usual 3, which makes the control subscribable and puts 01 in the
    // top byte of its key.
    ASSERT_TRUE (f.bind ({ 1, 0, 0, 1 }));

    ASSERT_NE (f.control.getDefinition(), nullptr);
    EXPECT_EQ (f.control.getDefinition()->XgetUnit(), "dB");
    // The default arrives as the raw device integer. Scaled and real values divide it by 10 for
    // the one decimal place, giving -1.5.
    EXPECT_EQ ((int) f.control.XgetDeviceValue(), -15);
    EXPECT_EQ (f.control.XgetValue(), -15);
    EXPECT_DOUBLE_EQ (f.control.XgetScaledValue(), -1.5);
    EXPECT_DOUBLE_EQ (f.control.XgetRealValue(), -1.5);
    EXPECT_EQ (f.control.XgetDisplayText(), "-1.5dB");
    EXPECT_TRUE (f.control.XisSubscribable()) << "module type 1";
    EXPECT_TRUE (f.control.XisModified());
    EXPECT_TRUE (f.control.hasKey (0x01000001));
    EXPECT_TRUE (f.control.XisDefinitionParameterKind (1));

    f.control.XsetShowUnit (false);
    // The display text is built when the cache is refreshed, so a change of the unit setting shows
    // only after this call.
    f.control.XrefreshValueCache();
    EXPECT_EQ (f.control.XgetDisplayText(), "-1.5") << "the cached text follows show unit";
    EXPECT_EQ (f.control.XgetValueText (-15), "-1.5dB") << "the value text always carries the unit";
}

TEST (ControlBaseComponent, ADynamicDisplayNameReplacesTheTextUnlessItIsEmpty)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 3 }));
    // Names are found by value: 0 takes "Mute" in place of "Off", while the empty name at 1 lets
    // the definition's "On" through. A negative value has neither and is shown as a number.
    const juce::StringArray names { "Mute", "" };
    f.control.XsetDynamicDisplayNames (&names);

    EXPECT_EQ (f.control.XgetValueText (0), "Mute");
    EXPECT_EQ (f.control.XgetValueText (1), "On") << "an empty name";
    EXPECT_EQ (f.control.XgetValueText (-1), "-1") << "no name below index 0";
    // The choice list keeps the definition's texts, so "Mute" does not appear in it.
    EXPECT_EQ (f.control.XgetMapStringList(), juce::StringArray ({ "Off", "On" }));
    // Values 0 and 1 become 1 and 2. A JUCE ComboBox reserves identifier 0 for "nothing selected",
    // which a list starting at 1 avoids.
    EXPECT_EQ (f.control.XgetMapValueList(), juce::Array<int> ({ 1, 2 })) << "choice identifiers: the values plus one";
}

TEST (ControlBaseComponent, ABindingThatFindsNoDefinitionLeavesTheCacheEmpty)
{
    ControlFixture f;
    // The module exists but has no parameter 9. The second fixture covers the other way to miss, a
    // module name that no definition has.
    ASSERT_TRUE (f.bind ({ 9 })) << "the identifier is still taken";
    EXPECT_EQ (f.control.getDefinition(), nullptr);
    EXPECT_EQ (f.control.XgetValueText (1), juce::String());

    ControlFixture other;
    ASSERT_TRUE (other.bind ({ 1, 0, 0, 3, "MISSING_" }));
    EXPECT_EQ (other.control.getDefinition(), nullptr);
}

TEST (ControlBaseComponent, AThirdPartyControlWithAnotherIdentifierClassLogsTheCacheError)
{
    ControlFixture f;
    f.control.XaddGenericParameterID();
    // Changes the kind without replacing the identifier, so the control is third-party while it
    // holds a generic identifier. Neither view may then be set, since each would treat the
    // identifier as the wrong class.
    f.control.XsetSourceKind (XControlBaseComponent::thirdParty);

    XLogCapture log (1);
    f.control.XupdateDSPParameterCache();

    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent->xobtainDSPParameterCache: Error obtaining 3rd party parameter cache"));
    EXPECT_EQ (f.control.getThirdPartyView(), nullptr);
    EXPECT_EQ (f.control.getGenericView(), nullptr);
}

TEST (ControlBaseComponent, AnEqualDeviceValueChangesNothingAndListenersAreToldLastAddedFirst)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 2 }));

    juce::StringArray journal;
    XControlListenerLog first (journal, "first"), second (journal, "second");
    f.control.XaddComponentListener (&first);
    f.control.XaddComponentListener (&second);
    // Adding a listener again, or adding null, has no effect: the journal gets one entry from each
    // of the two listeners.
    f.control.XaddComponentListener (&second);
    f.control.XaddComponentListener (nullptr);

    f.control.XsetControlValue (5.0);
    EXPECT_EQ (journal, juce::StringArray ({ "second value", "first value" }));
    EXPECT_EQ (f.control.XgetValue(), 5);

    // Values are compared by number and not by type, so no listener is told and the journal keeps
    // its two entries.
    f.control.XsetControlValue (5);
    EXPECT_EQ (journal.size(), 2) << "integer 5 equals double 5.0";

    f.control.XremoveComponentListener (&second);
    f.control.XsetControlValue (10);
    // Index 2 is the first entry written after the removal, and it comes from the remaining
    // listener.
    EXPECT_EQ (journal[2], "first value");
    EXPECT_EQ (f.control.XgetDisplayText(), "10%");
}

TEST (ControlBaseComponent, AHugeDeviceRealSaturatesTheValue)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 2 }));

    // A value from the device is not limited to the definition's maximum of 100, only to what an
    // int can hold.
    f.control.XsetControlValue (1.0e30);
    EXPECT_EQ (f.control.XgetValue(), std::numeric_limits<int>::max());

    // Sent after the saturated value, so "keeps the value" can be told apart from a return to the
    // default 20 or to zero.
    f.control.XsetControlValue (std::nan (""));
    EXPECT_EQ (f.control.XgetValue(), std::numeric_limits<int>::max()) << "not a number keeps the value";
}

//==============================================================================
TEST (ControlBaseComponent, MergingAppendsOnlyIdentifiersEqualToNoneHeld)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 1 }));
    ASSERT_TRUE (f.bind ({ 2 }));

    XTestControl other;
    other.XobjectInitialize();
    // Binds to the other control while this fixture's libraries are in place, so it finds its
    // definitions without a fixture of its own.
    ASSERT_TRUE (f.bind ({ 2 }, &other));
    ASSERT_TRUE (f.bind ({ 3 }, &other));

    // The first control holds parameters 1 and 2, the other 2 and 3. The equal 2 is skipped and 3
    // goes to the end, so the first identifier, and with it the source of the cache, stays the
    // same.
    EXPECT_TRUE (f.control.XupdateDSPParameterCache (other));
    ASSERT_EQ (f.control.getParameterIDs().size(), 3);
    EXPECT_EQ (f.control.getParameterIDs()[2]->XgetParamID(), 3);
    EXPECT_TRUE (f.control.hasKey (0x03000003));

    EXPECT_FALSE (f.control.XupdateDSPParameterCache (other)) << "nothing new the second time";
    EXPECT_EQ (f.control.getParameterIDs().size(), 3);

    XTestControl empty;
    empty.XobjectInitialize();
    // A control without identifiers takes them all and derives its cache from the first one it
    // received.
    EXPECT_TRUE (empty.XupdateDSPParameterCache (other));
    EXPECT_EQ (empty.getParameterIDs().size(), 2);
    EXPECT_NE (empty.getDefinition(), nullptr);

    XTestControl generic;
    generic.XobjectInitialize();
    generic.XaddGenericParameterID();
    XTestControl takesGeneric;
    takesGeneric.XobjectInitialize();
    // A control that holds nothing also takes over the kind of the source. One that is already
    // bound to another kind refuses, as the next test shows.
    EXPECT_TRUE (takesGeneric.XupdateDSPParameterCache (generic));
    EXPECT_EQ (takesGeneric.XgetSourceKind(), XControlBaseComponent::generic);
    EXPECT_NE (takesGeneric.getGenericView(), nullptr);
}

TEST (ControlBaseComponent, BindingOperationsOfTheWrongKindOrCountChangeNothing)
{
    ControlFixture f;
    // Both identifiers get channel 4, a value that neither the default 0 nor the refused 7 could
    // leave behind.
    ASSERT_TRUE (f.bind ({ 1, 4 }));
    ASSERT_TRUE (f.bind ({ 2, 4 }));

    {
        XLogCapture log (1);
        f.control.XsetDSPParameterChannelID (7);
        EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::XsetDSPParameterChannelID: Cannot setup Channel ID for multiple DSP paremeter"));
        f.control.XsetDSPParameterAuxID (7);
        EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::XsetDSPParameterAuxID: Cannot setup Aux ID for multiple DSP paremeter"));
    }

    EXPECT_EQ (f.control.getParameterIDs()[0]->XgetChannelID(), 4);
    EXPECT_EQ (f.control.getParameterIDs()[1]->XgetAuxID(), 0);

    XTestControl thirdParty;
    thirdParty.XobjectInitialize();
    thirdParty.XaddThirdPartyParameterID();
    // A third-party identifier cannot be removed singly this way, though XremoveAllParameterIDs
    // does clear it. Generic identifiers can be removed one by one.
    EXPECT_FALSE (thirdParty.XremoveDSPParameterID (thirdParty.XgetFirstParameterID()));
    EXPECT_EQ (thirdParty.getParameterIDs().size(), 1);

    auto id = ownID();
    // The pointer is passed by reference and is emptied only when the control accepts the
    // identifier, so the caller can still use or delete a refused one.
    EXPECT_FALSE (thirdParty.XupdateDSPParameterCache (id));
    EXPECT_NE (id, nullptr) << "a refused identifier stays with the caller";

    EXPECT_FALSE (thirdParty.XupdateDSPParameterCache (f.control));
}

// Channel and aux can be set only while a single identifier is bound, so these steps come before
// the second binding.
TEST (ControlBaseComponent, OneIdentifierTakesANewChannelAndTheUpdateModeSetsDSPTypes)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 1, 0 }));
    ASSERT_TRUE (f.control.hasKey (0x03000001));
    f.control.XsetDSPParameterChannelID (2);
    EXPECT_EQ (f.control.XgetChannelID(), 2);

    // Device reports find the control by the key set: it follows the new address.
    EXPECT_TRUE (f.control.hasKey (0x03020001));
    // The old key has to go along with the arrival of the new one, or the control would still
    // answer to its former address.
    EXPECT_FALSE (f.control.hasKey (0x03000001));
    f.control.XsetDSPParameterAuxID (5);
    EXPECT_TRUE (f.control.hasKey (0x03020501));
    EXPECT_EQ (f.control.getNumKeys(), 1);
    // Back to 0 while there is still one identifier, since the setter refuses two. The name text
    // below contains the aux index and would otherwise differ.
    f.control.XsetDSPParameterAuxID (0);

    ASSERT_TRUE (f.bind ({ 2 }));
    EXPECT_NE (f.control.XsetParameterUpdateMode (1), 0);
    EXPECT_EQ (f.control.XgetParameterUpdateMode(), 1);
    // The text describes the first identifier and ends with module type 3, channel 2, aux 0 and
    // parameter 1.
    EXPECT_EQ (f.control.XgetParameterNameText(), "/DSP/GAIN___0/0/3/2/0/1");

    // Unlike channel and aux, the device is written to every bound identifier.
    f.control.XsetDSPParameterDevice (5, 0xABCDull);
    for (auto* id : f.control.getParameterIDs())
    {
        EXPECT_EQ (id->XgetDevicePermID(), 5);
        EXPECT_EQ (id->XgetDeviceID(), 0xABCDull);
    }
}

TEST (ControlBaseComponent, RemovingTheFirstIdentifierDerivesTheCacheFromTheNext)
{
    ControlFixture f;
    f.control.XaddGenericParameterID();
    f.control.XaddGenericParameterID();
    // Kept as a plain pointer to tell which identifier the cache points at after the first is
    // removed. The control still owns it.
    auto* second = f.control.getParameterIDs()[1];

    EXPECT_TRUE (f.control.XremoveDSPParameterID (f.control.XgetFirstParameterID()));
    EXPECT_EQ (f.control.getGenericView(), second);
    // A text at all shows that the cache was derived again from the remaining identifier; an
    // unbound control would give an empty one.
    EXPECT_EQ (f.control.XgetValueText (3), "3");

    EXPECT_TRUE (f.control.XremoveDSPParameterID (second));
    EXPECT_EQ (f.control.getGenericView(), nullptr);
    EXPECT_EQ (f.control.XgetValueText (3), juce::String()) << "no cache left pointing at a deleted identifier";
    // The identifier has been deleted by now, so the control may only compare this pointer with
    // those it holds and must not follow it.
    EXPECT_FALSE (f.control.XremoveDSPParameterID (second)) << "no longer bound";
}

TEST (ControlBaseComponent, RemovingAllIdentifiersClearsTheCacheAndTheDeviceLists)
{
    ControlFixture f;
    f.bindThirdParty (0, 10, 0, 10);
    f.control.XsetToAllDevices (true);
    // Fills the device list too, because removing all identifiers must also reset the flag and the
    // keys that later expansion would use.
    f.control.setAllDevices ({ 1, 2 }, { 1 });

    EXPECT_TRUE (f.control.XremoveAllParameterIDs());
    EXPECT_EQ (f.control.getThirdPartyView(), nullptr);
    EXPECT_FALSE (f.control.isToAllDevices());
    EXPECT_TRUE (f.control.getAllDeviceKeys().isEmpty());
    EXPECT_EQ (f.control.getNumKeys(), 0);
    EXPECT_EQ (f.control.XgetValueText (3), juce::String());
}

TEST (ControlBaseComponent, ThirdPartyRangeFillsOnlyUnsetOverrides)
{
    ControlFixture f;
    f.control.XaddThirdPartyParameterID();
    bool changed = false;
    f.control.getThirdPartyView()->XsetControlMax (255, changed);
    f.control.XsetMinimumValue (3);
    // Clears the flag left by the settings above, so that it shows only what the range call does.
    f.control.xsetModifiedFlag (false);

    // The maximum and step still hold their "not set" markers and are filled with 255 and 1. The
    // minimum was set to 3 and is kept.
    f.control.XinitializeThirdPartyRange();
    EXPECT_EQ (f.control.getMaximumOverride(), 255);
    EXPECT_EQ (f.control.getMinimumOverride(), 3);
    EXPECT_EQ (f.control.getStepOverride(), 1);
    EXPECT_TRUE (f.control.XisModified());

    f.control.xsetModifiedFlag (false);
    f.control.XinitializeThirdPartyRange();
    EXPECT_FALSE (f.control.XisModified()) << "nothing changed the second time";

    f.control.XinitializeGenericRange();
    EXPECT_FALSE (f.control.XisModified()) << "not a generic control";
}

//==============================================================================
TEST (ControlBaseComponent, ExpandingGivesEachDeviceTheCPUModuleNameOfItsType)
{
    // Either CPU module name must lead to the same result, because the name is chosen by each
    // device's type and not by the one the identifier arrived with.
    for (const auto* carried : { "CPU____0", "DRVCPU_0" })
    {
        ControlFixture f;
        ASSERT_TRUE (f.bind ({ 1, 0, 0, 3, carried }));
        f.control.XsetToAllDevices (true);
        // Three keys but only two types: the third device has no entry and is treated as type 0.
        f.control.setAllDevices ({ 0xA, 0xB, 0xC }, { 1, 0 });

        f.control.XexpandToAllDevices (f.control.XgetFirstParameterID());

        const auto& ids = f.control.getParameterIDs();
        // One identifier for each device in total, so the original does not remain as a fourth.
        ASSERT_EQ (ids.size(), 3) << carried;
        // Type 1 takes "DRVCPU_0" and type 0 takes "CPU____0", in the order of the device keys.
        const char* expectedNames[] = { "DRVCPU_0", "CPU____0", "CPU____0" };
        const int expectedTypes[] = { 1, 0, 0 };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (ids[i]->XgetModuleName(), expectedNames[i]) << carried << " device " << i;
            EXPECT_EQ (ids[i]->XgetDeviceID(), (juce::uint64) (0xA + i)) << carried;
            EXPECT_EQ (dynamic_cast<XDSPTavrinParameterID*> (ids[i])->getDSPType(), expectedTypes[i]) << carried;
        }
    }
}

TEST (ControlBaseComponent, ExpandingNeedsTheFlagAndAKeyList)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind());
    // The key list alone must not cause an expansion; the flag has to be set as well.
    f.control.setAllDevices ({ 0xA, 0xB }, {});
    f.control.XexpandToAllDevices (f.control.XgetFirstParameterID());
    EXPECT_EQ (f.control.getParameterIDs().size(), 1) << "to all devices not set";

    f.control.XsetToAllDevices (true);
    f.control.XexpandToAllDevices (nullptr);
    EXPECT_EQ (f.control.getParameterIDs().size(), 1) << "no identifier";
}

TEST (ControlBaseComponent, RemappingTakesTheDeviceKeyOrZero)
{
    struct Case { const char* name; juce::uint16 component; std::map<int, juce::uint16> flagged; juce::uint64 key; };
    // An ordinary component number is looked up directly in the key table. 65535 and 65534 first
    // ask the project for the device flagged under 0 and 1, then look up that number: 65534 with {
    // 1, 9 } gives device 9 and key 0x99. A miss at either step gives 0.
    const Case cases[] =
    {
        { "a mapped device", 7, {}, 0x77 },
        { "a device missing from the map", 8, {}, 0 },
        { "the schedule device without a flagged device", 65535, {}, 0 },
        { "the controller device without a flagged device", 65534, {}, 0 },
        { "the schedule device", 65535, { { 0, 7 } }, 0x77 },
        { "the controller device", 65534, { { 1, 9 } }, 0x99 },
        { "a flagged device missing from the map", 65534, { { 1, 3 } }, 0 },
    };

    DeviceRemapTables tables;
    tables.deviceKeys = { { 7, 0x77 }, { 9, 0x99 } };

    for (const auto& c : cases)
    {
        ProjectFixture f;
        f.project.flaggedDevices = c.flagged;
        Address a;
        a.deviceComponent = c.component;
        ASSERT_TRUE (f.bind (a));
        // A key that no case expects, so a result of 0 must have been written and cannot be an
        // untouched start value.
        f.control.XgetFirstParameterID()->XsetDeviceID (0x1234);

        f.control.XremapDSPParameterIDs (tables);
        EXPECT_EQ (f.control.XgetFirstParameterID()->XgetDeviceID(), c.key) << c.name;
    }
}

TEST (ControlBaseComponent, RemappingAToAllDevicesControlExpandsOverTheDSPDevices)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 1, 0, 0, 3, "CPU____0" }));
    f.control.XsetToAllDevices (true);

    DeviceRemapTables tables;
    // Expansion reads this table of DSP devices and not deviceKeys, which stays empty here. Device
    // 4 has no entry in dspTypes and so counts as type 0.
    tables.dspDeviceKeys = { { 3, 0x30 }, { 4, 0x40 } };
    tables.dspTypes = { { 3, 1 } };

    f.control.XremapDSPParameterIDs (tables);

    EXPECT_EQ (f.control.getAllDeviceKeys(), juce::Array<juce::uint64> ({ 0x30, 0x40 }));
    EXPECT_EQ (f.control.getAllDeviceDSPTypes(), juce::Array<int> ({ 1, 0 }));
    ASSERT_EQ (f.control.getParameterIDs().size(), 2);
    EXPECT_EQ (f.control.getParameterIDs()[0]->XgetModuleName(), "DRVCPU_0");
    EXPECT_EQ (f.control.getParameterIDs()[1]->XgetDeviceID(), 0x40u);

    // Repeating the remap must not add identifiers for devices that already have one.
    f.control.XremapDSPParameterIDs (tables);
    EXPECT_EQ (f.control.getParameterIDs().size(), 2) << "the same end result when done again";
}

//==============================================================================
TEST (ControlBaseComponent, TheLabelNamesTheChannelAuxOrBand)
{
    struct Case { const char* name; int channel, aux; bool useAux; const char* perFlag; const char* label; };
    // Indices are shown counting from one, so channel 2 and aux 1 read "In 3 Out 2", and 255 means
    // that there is none. The pair needs both indices and the use-aux setting; otherwise a channel
    // wins, and an aux alone becomes a band only with one of the per flags.
    const Case cases[] =
    {
        { "input and output", 2, 1, true, "", "In 3 Out 2 Gain" },
        { "a channel", 2, 1, false, "", "Ch 3 Gain" },
        { "use aux without an aux index", 2, 255, true, "", "Ch 3 Gain" },
        { "a band per output", 255, 3, false, " PER_OUTPUT=\"TRUE\"", "Band 4 Gain" },
        { "a band per frequency", 255, 3, false, " PER_FREQUENCY=\"TRUE\"", "Band 4 Gain" },
        { "an aux index without a per flag", 255, 3, false, "", "Gain" },
        { "neither", 255, 255, true, "", "Gain" },
    };

    for (const auto& c : cases)
    {
        ProjectFixture f;
        // Device component 7 and module component 12 match the names that ProjectFixture enters.
        Address a { 1, c.channel, c.aux, 3, "GAIN___0", 7, 12 };
        ASSERT_TRUE (f.bind (a));
        f.control.XsetUseAux (c.useAux);
        // The qualified name calls the base class version even if a derived class overrides it.
        // The per flags reach the control only through these XML attributes.
        ASSERT_TRUE (f.control.XExpandableComponent::XloadXMLAttribute (*componentElement (c.perFlag))) << c.name;

        f.control.XupdateParameterLabel();
        EXPECT_EQ (f.control.XgetParameterLabel(), c.label) << c.name;
    }
}

TEST (ControlBaseComponent, TheLabelIsMadeOnceForOneOwnDeviceIdentifierInAProject)
{
    ProjectFixture f;
    Address a { 1, 2, 0, 3, "GAIN___0", 7, 12 };
    ASSERT_TRUE (f.bind (a));
    // The same address bound twice counts as two identifiers, as binding does not drop duplicates
    // the way merging does. A label is made for exactly one.
    ASSERT_TRUE (f.bind (a));
    f.control.XupdateParameterLabel();
    EXPECT_EQ (f.control.XgetParameterLabel(), juce::String()) << "two identifiers";

    ControlFixture outside;
    ASSERT_TRUE (outside.bind (a));
    outside.control.XupdateParameterLabel();
    EXPECT_EQ (outside.control.XgetParameterLabel(), juce::String()) << "no project";

    ProjectFixture labelled;
    ASSERT_TRUE (labelled.bind (a));
    // A label that is already set is kept, so a text entered by the user is not overwritten.
    labelled.control.XsetParameterLabel ("Mine");
    labelled.control.XupdateParameterLabel();
    EXPECT_EQ (labelled.control.XgetParameterLabel(), "Mine");
}

TEST (ControlBaseComponent, TheBindingDescriptionNamesDeviceModuleAndParameter)
{
    ProjectFixture f;
    EXPECT_EQ (f.control.XgetBindingDescription(), "Unknown");

    ASSERT_TRUE (f.bind ({ 1, 0, 0, 3, "GAIN___0", 7, 12 }));
    // Channel and aux are both 0 in the binding and are shown counting from one.
    EXPECT_EQ (f.control.XgetBindingDescription(), "Rack 1\nGain block\nCh: 1 Aux: 1 - Gain");

    ProjectFixture generic;
    // A generic identifier has no module line: the description is the device name and the
    // identifier's own description.
    generic.control.XaddGenericParameterID();
    generic.control.XgetFirstParameterID()->setDescriptionName ("Volume");
    EXPECT_EQ (generic.control.XgetBindingDescription(), "Unknown\nVolume") << "no device: the default device text";
    generic.control.XgetFirstParameterID()->XsetDevicePermID (7);
    EXPECT_EQ (generic.control.XgetBindingDescription(), "Rack 1\nVolume");

    ControlFixture thirdParty;
    thirdParty.control.XaddThirdPartyParameterID();
    thirdParty.control.XgetFirstParameterID()->setDescriptionName ("Projector");
    // A third-party description has no device line and needs no project, unlike the own device
    // binding below.
    EXPECT_EQ (thirdParty.control.XgetBindingDescription(), "Projector");

    ControlFixture outside;
    ASSERT_TRUE (outside.bind());
    EXPECT_EQ (outside.control.XgetBindingDescription(), "Unknown") << "no project";
}

//==============================================================================
TEST (ControlBaseComponent, SnappingMovesValuesDownOntoTheStepInsideTheRange)
{
    ControlFixture own;
    ASSERT_TRUE (own.bind ({ 2 }));

    struct Case { int in, out; };
    // The step is 5, counted from 0, and the rest is cut off: 99 becomes 95 and not 100. 120 lies
    // above the maximum and comes back unchanged, neither snapped nor clamped.
    for (const auto& c : { Case { 7, 5 }, Case { 100, 100 }, Case { 0, 0 }, Case { 99, 95 }, Case { 120, 120 } })
        EXPECT_EQ (own.control.snapToStep (c.in), c.out) << c.in;

    // The override of 10 replaces the definition's 5, with which 17 would give 15.
    own.control.XsetStepValue (10);
    EXPECT_EQ (own.control.snapToStep (17), 10) << "a larger step override";

    ControlFixture thirdParty;
    thirdParty.bindThirdParty (0, 100, 0, 100);
    // Without a definition the step comes from the override alone. It still holds its "not set"
    // marker here, so the value passes through.
    EXPECT_EQ (thirdParty.control.snapToStep (7), 7) << "no step override";

    thirdParty.control.XsetStepValue (5);
    EXPECT_EQ (thirdParty.control.snapToStep (7), 5);

    // A step of zero would divide by zero and a negative one has no meaning, so both switch
    // snapping off.
    for (const int step : { 0, -5 })
    {
        thirdParty.control.XsetStepValue (step);
        EXPECT_EQ (thirdParty.control.snapToStep (7), 7) << "step " << step;
    }
}

TEST (ControlBaseComponent, QueriesReadTheDefinitionOfTheFirstIdentifier)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 2 }));
    EXPECT_FALSE (f.control.XisPresettable()) << "NO_PRESET";
    EXPECT_FALSE (f.control.XisModuleTypeOne());
    EXPECT_EQ (f.control.XgetStepValue(), 5);
    EXPECT_EQ (f.control.XgetUnit(), "%");
    EXPECT_EQ (f.control.XgetOwnerName(), "GAIN___0");
    EXPECT_TRUE (f.control.XgetThirdToggle() == false && f.control.XgetThirdInc() == false);

    ControlFixture binary;
    ASSERT_TRUE (binary.bind ({ 4 }));
    EXPECT_TRUE (binary.control.XisBinaryParameter());

    XTestControl a, b;
    // Two controls without identifiers count as equal, so a caller that needs a real match also
    // has to check that one is bound.
    EXPECT_TRUE (a.XhasSameParameterID (b)) << "neither is bound";
    ASSERT_TRUE (f.bind ({ 2 }, &a));
    ASSERT_TRUE (f.bind ({ 3 }, &b));
    EXPECT_FALSE (a.XhasSameParameterID (b));
    // Only the address matters: these are separate identifiers on separate controls, both for
    // parameter 2.
    EXPECT_TRUE (a.XhasSameParameterID (f.control));
}

//==============================================================================
TEST (ControlBaseComponent, CloningCopiesTheSettingsAndTheIdentifiers)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 2 }));
    ASSERT_TRUE (f.bind ({ 3 }));
    f.control.XsetMaximumValue (50);
    f.control.XsetUseAux (true);
    f.control.setNetworkDelay (300);
    f.control.XsetParameterLabel ("Level");

    XTestControl target;
    target.XobjectInitialize();
    // Gives the target a binding of its own, to show that cloning replaces identifiers where
    // merging would append them.
    ASSERT_TRUE (f.bind ({ 1 }, &target));

    f.control.XobjectClone (target, true);

    ASSERT_EQ (target.getParameterIDs().size(), 2);
    EXPECT_EQ (target.getParameterIDs()[0]->XgetParamID(), 2);
    EXPECT_NE (target.getParameterIDs()[0], f.control.getParameterIDs()[0]) << "copies, not shared";
    EXPECT_TRUE (target.hasKey (0x03000003));
    EXPECT_FALSE (target.hasKey (0x03000001)) << "the target's own binding went";
    // The definition belongs to the library, so both controls point at the same one, while each
    // owns its copies of the identifiers.
    EXPECT_EQ (target.getDefinition(), f.control.getDefinition());
    EXPECT_EQ (target.getMaximumOverride(), 50);
    EXPECT_TRUE (target.XisUseAux());
    EXPECT_EQ (target.getNetworkDelay(), 300);
    EXPECT_EQ (target.XgetParameterLabel(), "Level");
}

TEST (ControlBaseComponent, CloningIntoSomethingElseOrFromABadKindIsLogged)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind());

    XLogCapture log (1);
    XTestDeviceProject notAControl;
    f.control.XobjectClone (notAControl, true);
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::XobjectClone: Invalid object type!"));

    // No kind has the number 5. The clone is then refused before any identifier is copied,
    // although the source still holds one.
    f.control.XsetSourceKind (5);
    XTestControl target;
    target.XobjectInitialize();
    f.control.XobjectClone (target, true);
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::XobjectClone: Invalid Control Type"));
    EXPECT_FALSE (target.XhasParameterID());

    f.control.XcloneDynamicDisplayNames (notAControl);
    EXPECT_TRUE (log.hasMessage ("XExpandableComponent::XcloneDynamicDisplayNames: Invalid object type!"));
}

TEST (ControlBaseComponent, CloningDisplayNamesAlsoCopiesTheOverrides)
{
    XTestControl source, target;
    source.XobjectInitialize();
    target.XobjectInitialize();
    source.XsetMaximumValue (9);
    source.XsetMinimumValue (2);
    source.XsetStepValue (3);

    // Neither control is bound, so no definition limits the numbers and they arrive exactly as
    // they were set.
    source.XcloneDynamicDisplayNames (target);
    EXPECT_EQ (target.getMaximumOverride(), 9);
    EXPECT_EQ (target.getMinimumOverride(), 2);
    EXPECT_EQ (target.getStepOverride(), 3);
}

TEST (ControlBaseComponent, OverrideSettersKeepInsideTheDefinition)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 2 }));

    struct Case { const char* name; int step, storedStep; };
    // Only a step larger than the definition's 5 is stored; all others become 5, including the
    // "not set" marker. The cases share one control, so the second also shows that the earlier 10
    // is overwritten and not merely left in place.
    const Case stepCases[] =
    {
        { "larger than the definition's step", 10, 10 },
        { "equal to it", 5, 5 },
        { "smaller", 2, 5 },
        { "the unset value", 2147483647, 5 },
    };

    for (const auto& c : stepCases)
    {
        f.control.XsetStepValue (c.step);
        EXPECT_EQ (f.control.getStepOverride(), c.storedStep) << c.name;
    }

    f.control.XsetMinimumValue (-50);
    EXPECT_EQ (f.control.getMinimumOverride(), 0) << "raised to the definition's minimum";
    f.control.XsetMinimumValue (10);
    EXPECT_EQ (f.control.XgetMinimumValue(), 10);
    // The definition's limits do not move with the override: the effective minimum is 10 while
    // this stays 0.
    EXPECT_EQ (f.control.XgetDefinitionMinimum(), 0);
    EXPECT_EQ (f.control.XgetDefinitionMaximum(), 100);

    ControlFixture thirdParty;
    // A third-party control has no XML definition, so its definition limits are the device range
    // in the identifier, -5 to 300, and the overrides are kept apart from them.
    thirdParty.bindThirdParty (-5, 300, 0, 100);
    EXPECT_EQ (thirdParty.control.XgetDefinitionMinimum(), -5);
    EXPECT_EQ (thirdParty.control.XgetDefinitionMaximum(), 300);
    EXPECT_EQ (thirdParty.control.XgetMaximumValue(), 100) << "the override alone without definition";
}

TEST (ControlBaseComponent, ComponentIdentifiersReachEveryIdentifier)
{
    ControlFixture f;
    ASSERT_TRUE (f.bind ({ 1 }));
    ASSERT_TRUE (f.bind ({ 2 }));
    // Taken before the changes, because the key is cached in the identifier and has to be computed
    // again when the address changes.
    const auto keyBefore = f.control.getParameterIDs()[0]->XgetCachedUniqueKey();

    // These two setters accept several identifiers and write to each, unlike those for channel and
    // aux, which refuse more than one.
    f.control.XsetDSPParameterDeviceComponentID (7);
    f.control.XsetDSPParameterModuleComponentID (12);

    for (auto* id : f.control.getParameterIDs())
    {
        EXPECT_EQ (id->XgetDevicePermID(), 7);
        EXPECT_EQ (id->XgetComponentID(), 12);
    }

    EXPECT_NE (f.control.getParameterIDs()[0]->XgetCachedUniqueKey(), keyBefore) << "the unique key follows the module";
}
