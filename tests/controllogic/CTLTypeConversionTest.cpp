/*
 * Checks the blocks that convert between logic states, numbers and byte streams by running them in
 * a small simulated module. ConversionFixture registers the block classes and wires one source to
 * each channel. A test then sets parameters, starts the module, changes a source and compares the
 * text that the round returns. In that text 9/0/0/0 is the input of channel 0 and 9/0/0/1 its
 * output, so a missing entry tells as much as a wrong one. Parameters given before start() are
 * stored settings, while update() changes them in the running block and can make it convert an
 * unchanged input again.
 */
#include "controllogic/XCTLTypeConversionComponents.h"
#include "controllogic/XControlLogicClasses.h"

#include "ControlBlockTestFixture.h"

#include <cstring>
#include <optional>
#include <vector>

namespace
{
    // Type numbers by which the fixture creates the blocks. The last test requests the same
    // numbers after the real registration, which ties them to the concrete classes.
    constexpr int lton = 800501;
    constexpr int ltob = 800502;
    constexpr int ntol = 800503;
    constexpr int ntob = 800504;
    constexpr int ntobs = 800505;
    constexpr int btol = 800506;
    constexpr int bton = 800507;
    constexpr int bston = 800508;

    // Turns hexadecimal text into a byte constant for a parameter. An empty text gives an empty
    // block, which the tests use as a legal constant.
    juce::MemoryBlock bytesOf (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    /** The bytes of a text as the hexadecimal a byte source is set with. */
    juce::String hexOf (const char* text)
    {
        // Group size 0 keeps the byte pairs unseparated, as they stand in the reports; JUCE would
        // otherwise put spaces between them.
        return juce::String::toHexString (text, (int) std::strlen (text), 0);
    }

    // The kind of value that feeds a channel; sourceOf() turns it into one of the driver's source
    // blocks.
    enum class Source { number, bytes, button };

    /** The real conversion blocks beside the driver's sources. */
    struct ConversionFixture : ControlBlockFixture
    {
        // Held as a member so that the classes are registered before converter() asks for a block
        // by type number, and stay so for the life of the fixture.
        XScopedClassRegistration conversions[8] {
            { "XCTLLTON___CComponent", makePlainCreator<XCTLLTON___CComponent>() },
            { "XCTLLTOB___CComponent", makePlainCreator<XCTLLTOB___CComponent>() },
            { "XCTLNTOL___CComponent", makePlainCreator<XCTLNTOL___CComponent>() },
            { "XCTLNTOB___CComponent", makePlainCreator<XCTLNTOB___CComponent>() },
            { "XCTLNTOBS__CComponent", makePlainCreator<XCTLNTOBS__CComponent>() },
            { "XCTLBTOL___CComponent", makePlainCreator<XCTLBTOL___CComponent>() },
            { "XCTLBTON___CComponent", makePlainCreator<XCTLBTON___CComponent>() },
            { "XCTLBSTON__CComponent", makePlainCreator<XCTLBSTON__CComponent>() },
        };

        // Adds a source of that kind and returns the buffer number that converter() hands to
        // setInputBuffer().
        int sourceOf (Source kind)
        {
            switch (kind)
            {
                case Source::number:    return number();
                case Source::bytes:     return bytes();
                case Source::button:    return button();
            }

            return 0;
        }

        /** A block of the type with one channel per source, fed by them. */
        XCTLCompilableComponent* converter (int typeID, std::initializer_list<Source> kinds)
        {
            // The sources are made in list order, so source i feeds channel i and set (i, ...)
            // drives that channel.
            std::vector<int> inputs;

            for (auto kind : kinds)
                inputs.push_back (sourceOf (kind));

            auto* made = block (typeID, (int) inputs.size());

            // A block that could not be made skips the wiring and is returned as null, which the
            // caller's ASSERT_NE then catches.
            for (size_t i = 0; made != nullptr && i < inputs.size(); ++i)
                made->setInputBuffer ((int) i, inputs[i]);

            return made;
        }

        /** Sets a module-wide parameter before start. */
        void setting (juce::uint8 parameter, const juce::var& value)
        {
            // Channel 255 addresses the module as a whole, so the value holds for every channel of
            // the block.
            configure (0, 255, parameter, value);
        }
    };

    // One input and what the round after it must give.
    struct Step
    {
        juce::String input;     // number text, hexadecimal bytes or "1"/"0"
        // The complete text of the round, input before output. An output that must not appear is
        // tested by leaving it out here.
        juce::String reports;
        // The exact output, for values that the report shortens: -16777217 is reported as
        // -1.67772e+07, which would also fit its neighbours.
        std::optional<double> number {};
    };

    // One block with its settings and a sequence of inputs. The settings are pairs of parameter
    // number and value.
    struct Case
    {
        const char* name;
        int typeID;
        Source source;
        std::vector<std::pair<int, juce::var>> settings;
        std::vector<Step> steps;
    };

    // Each case gets a fresh fixture, but its steps share one, so a step sees the last input left
    // by the step before. Repeating an input would therefore drop the input entry from the report.
    // A failed ASSERT_NE returns from this function and leaves out the remaining cases.
    void runCases (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            ConversionFixture f;
            ASSERT_NE (f.converter (c.typeID, { c.source }), nullptr) << c.name;

            // The settings have to precede start(), since they are meant as stored values and not
            // as updates to a running block.
            for (const auto& [parameter, value] : c.settings)
                f.setting ((juce::uint8) parameter, value);

            f.start();

            for (const auto& step : c.steps)
            {
                f.set (0, step.input);
                EXPECT_EQ (f.round(), step.reports) << c.name << ", input " << step.input;

                if (step.number.has_value())
                {
                    EXPECT_EQ ((double) f.value (f.output (0)), *step.number) << c.name << ", input " << step.input;
                }
            }
        }
    }
}

//==============================================================================
TEST (CTLTypeConversion, NumbersBecomeLittleOrBigEndianBinaryData)
{
    // For NTOB, parameter 2 is the type and parameter 3 the byte order. The integer types truncate
    // first: 258.9 becomes 258, which is 0102 in hexadecimal, written low byte first as 0201 and
    // swapped as 0102. With 8 bits just the low byte is left, so 300, or 012c, gives 2c. With 32
    // bits 1e12 stops at 2147483647, written as ffffff7f.
    runCases ({
        { "NTOB 16 bits swapped", ntob, Source::number, { { 2, 1 }, { 3, 1 } },
          { { "258.9", "9/0/0/0=258.9 9/0/0/1=0102" } } },
        { "NTOB 16 bits", ntob, Source::number, { { 2, 1 }, { 3, 0 } },
          { { "258.9", "9/0/0/0=258.9 9/0/0/1=0201" } } },
        { "NTOB 8 bits: the low byte of the truncated integer", ntob, Source::number, { { 2, 0 } },
          { { "-1.7", "9/0/0/0=-1.7 9/0/0/1=ff" }, { "300", "9/0/0/0=300 9/0/0/1=2c" } } },
        { "NTOB 32 bits saturate; NaN converts as 0", ntob, Source::number, { { 2, 2 } },
          { { "1e12", "9/0/0/0=1e+12 9/0/0/1=ffffff7f" }, { "-1e12", "9/0/0/0=-1e+12 9/0/0/1=00000080" },
            { "-2", "9/0/0/0=-2 9/0/0/1=feffffff" }, { "nan", "9/0/0/0=nan 9/0/0/1=00000000" } } },
        { "NTOB single", ntob, Source::number, { { 2, 3 } },
          { { "1.5", "9/0/0/0=1.5 9/0/0/1=0000c03f" } } },
        { "NTOB double swapped", ntob, Source::number, { { 2, 4 }, { 3, 1 } },
          { { "-1.5", "9/0/0/0=-1.5 9/0/0/1=bff8000000000000" } } },
    });
}

TEST (CTLTypeConversion, BinaryDataIsReadAsSignedIntegersOrFloatingPoint)
{
    // BTON has the parameters the other way round from NTOB: 2 is the byte order and 3 the type.
    // The bytes fffffffe read high byte first are -2, but low byte first they are feffffff, which
    // is -16777217. Surplus bytes are ignored: fffe01 as a swapped 16-bit value uses fffe alone
    // and gives -2.
    runCases ({
        { "BTON 32 bits swapped", bton, Source::bytes, { { 2, 1 }, { 3, 2 } },
          { { "fffffffe", "9/0/0/0=fffffffe 9/0/0/1=-2", -2.0 } } },
        { "BTON 32 bits", bton, Source::bytes, { { 2, 0 }, { 3, 2 } },
          { { "fffffffe", "9/0/0/0=fffffffe 9/0/0/1=-1.67772e+07", -16777217.0 } } },
        { "BTON 8 bits: only the first byte", bton, Source::bytes, { { 3, 0 } },
          { { "80", "9/0/0/0=80 9/0/0/1=-128", -128.0 }, { "7fff", "9/0/0/0=7fff 9/0/0/1=127", 127.0 } } },
        { "BTON 16 bits swapped", bton, Source::bytes, { { 2, 1 }, { 3, 1 } },
          { { "fffe01", "9/0/0/0=fffe01 9/0/0/1=-2", -2.0 } } },
        { "BTON single", bton, Source::bytes, { { 3, 3 } },
          { { "0000c03f", "9/0/0/0=0000c03f 9/0/0/1=1.5", 1.5 } } },
        { "BTON double swapped", bton, Source::bytes, { { 2, 1 }, { 3, 4 } },
          { { "3fb999999999999a", "9/0/0/0=3fb999999999999a 9/0/0/1=0.1", 0.1 } } },
    });
}

TEST (CTLTypeConversion, ByteTextIsReadAsItsLeadingNumber)
{
    // The input entry shared by the integer and the double case, which differ just in the output.
    const auto twelve = "9/0/0/0=" + hexOf ("12.7abc");

    // Reading skips leading spaces, stops at the first character that does not fit and gives 0 if
    // there is no number. A zero byte ends the text, so 3432003939 is "42" and the two nines
    // behind it are not read. The integer types share the 32-bit limits: 99999999999 stops at
    // 2147483647, while 70000 passes whole even as 16 bits. The single case expects 0.1f widened
    // to double, because the output has already been rounded to single precision.
    runCases ({
        { "BSTON integer", bston, Source::bytes, { { 2, 0 } },
          { { hexOf ("12.7abc"), (twelve + " 9/0/0/1=12"), 12.0 },
            { hexOf ("abc"), ("9/0/0/0=" + hexOf ("abc") + " 9/0/0/1=0"), 0.0 },
            { "3432003939", "9/0/0/0=3432003939 9/0/0/1=42", 42.0 },
            { hexOf (" -7x"), ("9/0/0/0=" + hexOf (" -7x") + " 9/0/0/1=-7"), -7.0 },
            { hexOf ("99999999999"), ("9/0/0/0=" + hexOf ("99999999999") + " 9/0/0/1=2.14748e+09"),
              2147483647.0 } } },
        { "BSTON 16 bits is not reduced", bston, Source::bytes, { { 2, 1 } },
          { { hexOf ("70000"), ("9/0/0/0=" + hexOf ("70000") + " 9/0/0/1=70000"), 70000.0 } } },
        { "BSTON double", bston, Source::bytes, { { 2, 4 } },
          { { hexOf ("12.7abc"), (twelve + " 9/0/0/1=12.7"), 12.7 },
            { "", "9/0/0/0= 9/0/0/1=0", 0.0 } } },
        { "BSTON single", bston, Source::bytes, { { 2, 3 } },
          { { hexOf ("0.1"), ("9/0/0/0=" + hexOf ("0.1") + " 9/0/0/1=0.1"), (double) 0.1f } } },
    });
}

TEST (CTLTypeConversion, NumbersCompareWithTheConstantInThousandths)
{
    // Both sides are multiplied by 1000 and truncated towards zero before they are compared,
    // whereas the report is rounded. So 1.0009 is reported as 1.001 but compares as 1000 and
    // equals the constant 1.0. In the same way -0.9999 is reported as -1.000 but compares as -999,
    // which is not less than or equal to -1000. Beyond 32 bits both sides stop at the limit: 2.2e6
    // and 3e6 both become 2147483647 and count as equal.
    runCases ({
        { "NTOL equal", ntol, Source::number, { { 2, 0 }, { 3, 1.0 } },
          { { "1.0009", "9/0/0/0=1.001 9/0/0/1=1" }, { "1.0015", "9/0/0/0=1.002 9/0/0/1=0" },
            { "-2.5", "9/0/0/0=-2.500 9/0/0/1=0" } } },
        { "NTOL greater", ntol, Source::number, { { 2, 2 }, { 3, 1.0 } },
          { { "1.0009", "9/0/0/0=1.001 9/0/0/1=0" }, { "1.002", "9/0/0/0=1.002 9/0/0/1=1" } } },
        { "NTOL less or equal", ntol, Source::number, { { 2, 5 }, { 3, -1.0 } },
          { { "-1", "9/0/0/0=-1.000 9/0/0/1=1" }, { "-0.9999", "9/0/0/0=-1.000 9/0/0/1=0" } } },
        { "NTOL thousandfolds beyond 32 bits saturate", ntol, Source::number, { { 2, 0 }, { 3, 2.2e6 } },
          { { "-2.2e6", "9/0/0/0=-2200000.000 9/0/0/1=0" }, { "3e6", "9/0/0/0=3000000.000 9/0/0/1=1" } } },
        { "NTOL NaN is false for every operator", ntol, Source::number, { { 2, 1 }, { 3, 0.0 } },
          { { "nan", "9/0/0/0=nan 9/0/0/1=0" } } },
        { "NTOL unknown operator", ntol, Source::number, { { 2, 6 }, { 3, 0.0 } },
          { { "1", "9/0/0/0=1.000 9/0/0/1=0" } } },
    });

    EXPECT_EQ (XCTLNTOL___CComponent::thousandthsText (-0.0004), "-0.000") << "the sign of the value, not of the text";
    EXPECT_EQ (XCTLNTOL___CComponent::thousandthsText (2.0005), "2.001") << "half up: 2.0005 lies just above";
}

TEST (CTLTypeConversion, NumbersBecomeFixedPointTextPaddedToTheWidth)
{
    // Parameter 2 is the number of decimals, 3 the width and 4 the left alignment. "3.14" has four
    // characters, so a width of 8 adds four spaces, in front or behind. Decimals are rounded,
    // unlike the truncation in NTOB: 2.6 without decimals gives "3".
    runCases ({
        { "NTOBS right", ntobs, Source::number, { { 2, 2 }, { 3, 8 }, { 4, false } },
          { { "3.14159", ("9/0/0/0=3.14159 9/0/0/1=" + hexOf ("    3.14")) } } },
        { "NTOBS left", ntobs, Source::number, { { 2, 2 }, { 3, 8 }, { 4, true } },
          { { "3.14159", ("9/0/0/0=3.14159 9/0/0/1=" + hexOf ("3.14    ")) } } },
        { "NTOBS the width never cuts", ntobs, Source::number, { { 2, 3 }, { 3, 2 } },
          { { "123.456", ("9/0/0/0=123.456 9/0/0/1=" + hexOf ("123.456")) } } },
        { "NTOBS no decimals, no width", ntobs, Source::number, { { 2, 0 }, { 3, 0 } },
          { { "2.6", ("9/0/0/0=2.6 9/0/0/1=" + hexOf ("3")) } } },
    });
}

TEST (CTLTypeConversion, NTOBSHoldsDecimalsAndWidthSetByUpdatesToTheirRanges)
{
    // Hides the Case of the enclosing namespace. The settings are text here because they go
    // through update() and not through the stored configuration.
    struct Case { const char* name; const char* decimals; const char* width; const char* text; };
    const Case cases[] = {
        { "huge width: 20",                     "2", "2147483647", "                1.50" },
        { "negative width: none, not left",     "2", "-30", "1.50" },
        { "decimals above 10: 10",              "99", "0", "1.5000000000" },
        { "negative decimals: 0",               "-5", "4", "   2" },
    };

    for (const auto& c : cases)
    {
        ConversionFixture f;
        ASSERT_NE (f.converter (ntobs, { Source::number }), nullptr);
        f.start();
        f.set (0, "1.5");
        // Takes up the input 1.5 first, so that the round after the updates reports the output
        // alone.
        f.round();

        // Both updates come before the next round, which converts once with the two new settings.
        f.update ("0/255/0/2", c.decimals);
        f.update ("0/255/0/3", c.width);
        EXPECT_EQ (f.round(), "9/0/0/1=" + hexOf (c.text)) << c.name << ": pending, the unchanged input converted again";
    }

    // The length is one sign, 301 digits, the point and 10 decimals, 313 in all, far more than the
    // width of 20.
    EXPECT_EQ (XCTLNTOBS__CComponent::format (-1.0e300, 10, 20, false).getSize(), (size_t) 313)
        << "a long text is written whole";
}

TEST (CTLTypeConversion, ByteStreamsCompareWithTheConstant)
{
    // Equal means the same length and the same bytes: neither 0a, a mere beginning of 0a0b, nor
    // the longer 0a0b0c matches. Without a setting the constant is empty, and an empty input then
    // gives 1.
    runCases ({
        { "BTOL empty constant", btol, Source::bytes, {},
          { { "01", "9/0/0/0=01 9/0/0/1=0" }, { "", "9/0/0/0= 9/0/0/1=1" } } },
        { "BTOL constant", btol, Source::bytes, { { 2, bytesOf ("0a0b") } },
          { { "0a0b", "9/0/0/0=0a0b 9/0/0/1=1" }, { "0a", "9/0/0/0=0a 9/0/0/1=0" }, { "0a0b0c", "9/0/0/0=0a0b0c 9/0/0/1=0" } } },
    });

    // Uses a fixture of its own because runCases() does not look at the text of the first round.
    ConversionFixture f;
    ASSERT_NE (f.converter (btol, { Source::bytes }), nullptr);
    f.start();
    EXPECT_EQ (f.firstRound, "9/0/0/1=1") << "the empty first input equals the empty constant";
    EXPECT_TRUE ((bool) f.value (f.output (0)));
}

TEST (CTLTypeConversion, LogicStatesSelectTheOnOrOffValue)
{
    // Parameter 2 is the value for on and parameter 3 the value for off. An empty byte constant is
    // a real output: it is reported with nothing after the equals sign.
    runCases ({
        { "LTON", lton, Source::button, { { 2, 10.5 }, { 3, -1.0 } },
          { { "1", "9/0/0/0=1 9/0/0/1=10.5", 10.5 }, { "0", "9/0/0/0=0 9/0/0/1=-1", -1.0 } } },
        { "LTOB", ltob, Source::button, { { 2, bytesOf ("aa55") }, { 3, bytesOf ("") } },
          { { "1", "9/0/0/0=1 9/0/0/1=aa55" }, { "0", "9/0/0/0=0 9/0/0/1=" } } },
    });
}

//==============================================================================
TEST (CTLTypeConversion, AnInputEqualToTheLastEmitsButIsNotReported)
{
    ConversionFixture f;
    ASSERT_NE (f.converter (ntob, { Source::number }), nullptr);
    f.start();
    EXPECT_EQ (f.firstRound, "9/0/0/1=00") << "the start value 0 is the last input: only the output";

    // The block remembers 5 as its last input. When the source sends 5 again it still converts and
    // emits, but reports no input.
    f.set (0, "5");
    EXPECT_EQ (f.round(), "9/0/0/0=5 9/0/0/1=05");
    f.set (0, "5");
    EXPECT_EQ (f.round(), "9/0/0/1=05");

    // Writing parameter 0 replaces the remembered input without touching the source, so the 7 that
    // follows is no longer news.
    f.update ("9/0/0/0", "7");
    f.set (0, "7");
    EXPECT_EQ (f.round(), "9/0/0/1=07") << "parameter 0 set the last input";
}

TEST (CTLTypeConversion, LTONStartsFromItsStoredInputState)
{
    ConversionFixture f;
    ASSERT_NE (f.converter (lton, { Source::button }), nullptr);
    // Stores "on" as the last input of channel 0. The first "1" from the button then matches it,
    // and the report holds the output alone.
    f.configure (9, 0, 0, true);
    f.setting (2, 4.0);
    f.start();

    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/0/0/1=4");
}

TEST (CTLTypeConversion, AValidUnchangedInputIsConvertedOnlyWhilePending)
{
    // Two channels show what is converted when: a changed input converts its own channel, whereas
    // a pending block converts every channel with a valid input.
    ConversionFixture f;
    ASSERT_NE (f.converter (lton, { Source::button, Source::button }), nullptr);
    f.setting (2, 10.5);
    f.start();
    EXPECT_EQ (f.firstRound, "") << "no input valid yet";

    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/0/0/0=1 9/0/0/1=10.5");
    EXPECT_EQ (f.round(), "");

    f.set (1, "1");
    EXPECT_EQ (f.round(), "9/1/0/0=1 9/1/0/1=10.5") << "channel 0 is valid but unchanged";

    // The 0 written to the output parameter is not kept: the pending pass works out 10.5 again
    // from the input that is still on.
    f.update ("9/0/0/1", "0");
    EXPECT_EQ (f.round(), "9/0/0/1=10.5 9/1/0/1=10.5") << "parameter 1 marks the block pending";

    f.update ("0/255/0/2", "3");
    EXPECT_EQ (f.round(), "9/0/0/1=3 9/1/0/1=3");
    EXPECT_EQ ((double) f.value (f.output (1)), 3.0);

    // None of these paths may be accepted: a parameter 9 that the block does not have, channel
    // parameters addressed to channel 255, and channel 2 in a block that has just 0 and 1. A
    // refused path must not leave the block pending either, or the next round would emit again.
    for (auto path : { "0/255/0/9", "9/255/0/0", "9/255/0/1", "9/2/0/0", "0/2/0/2" })
    {
        f.update (path, "1");
        EXPECT_EQ (f.round(), "") << path;
        EXPECT_FALSE (f.tested->isProcessPending()) << path;
    }

    // The path names channel 1, yet the off value -4 applies to channel 0 as well. Channel 1 is
    // still on and appears with 3 merely because the update made the block pending.
    f.update ("0/1/0/3", "-4");
    f.set (0, "0");
    EXPECT_EQ (f.round(), "9/0/0/0=0 9/0/0/1=-4 9/1/0/1=3") << "a module parameter through an existing channel";
}

TEST (CTLTypeConversion, AByteStreamInputHoldingANumberSkipsItsChannel)
{
    // Channel 0 receives a number where BTOL expects bytes. It is passed over without stopping the
    // loop, so channel 1 still compares its empty stream with the empty constant and gives 1.
    ConversionFixture f;
    ASSERT_NE (f.converter (btol, { Source::number, Source::bytes }), nullptr);
    f.start();
    EXPECT_EQ (f.firstRound, "9/1/0/1=1");
    EXPECT_FALSE (f.isValid (f.output (0)));

    f.set (0, "3");
    EXPECT_EQ (f.round(), "");
}

TEST (CTLTypeConversion, ShortOrEmptyStreamsAndUnknownTypesEmitNothing)
{
    {
        // Parameter 3 is set to 2 below, the 32-bit type, so a conversion needs four bytes. The
        // bytes 01020304 are read low byte first as 04030201, which is 67305985.
        ConversionFixture f;
        ASSERT_NE (f.converter (bton, { Source::bytes }), nullptr);
        f.setting (3, 2);
        f.start();
        EXPECT_EQ (f.firstRound, "") << "an empty stream";

        f.set (0, "010203");
        EXPECT_EQ (f.round(), "9/0/0/0=010203") << "three bytes for a 32-bit type: never read past them";
        EXPECT_FALSE (f.isValid (f.output (0)));

        f.set (0, "01020304");
        EXPECT_EQ (f.round(), "9/0/0/0=01020304 9/0/0/1=6.7306e+07");
        EXPECT_EQ ((double) f.value (f.output (0)), 67305985.0);

        f.set (0, "");
        EXPECT_EQ (f.round(), "9/0/0/0=") << "empty again: the output keeps its value";
        EXPECT_EQ ((double) f.value (f.output (0)), 67305985.0);
    }

    struct Case { const char* name; int typeID; Source source; const char* parameter; const char* type; const char* input; };
    // The types lie outside the range 0 to 4. The inputs would do for any type, eight bytes being
    // enough even for a double, so the missing output can come from the type alone.
    const Case cases[] = {
        { "NTOB type 5",    ntob,  Source::number, "0/255/0/2", "5",  "1" },
        { "BTON type 9",    bton,  Source::bytes,  "0/255/0/3", "9",  "0102030405060708" },
        { "BSTON type -1",  bston, Source::bytes,  "0/255/0/2", "-1", "31" },
    };

    for (const auto& c : cases)
    {
        ConversionFixture f;
        ASSERT_NE (f.converter (c.typeID, { c.source }), nullptr) << c.name;
        f.start();
        f.update (c.parameter, c.type);
        f.set (0, c.input);
        EXPECT_EQ (f.round(), "9/0/0/0=" + juce::String (c.input)) << c.name << ": reported, not converted";
    }
}

TEST (CTLTypeConversion, TheRegistrationMakesTheConversionBlocks)
{
    // No fixture here: the classes must come from the real registration. It and the definitions
    // have to be in place before an object can be created by its type number.
    XScopedShippedDefinitions definitions;
    XregisterControlLogicClasses();

    EXPECT_NE (createObjectAs<XCTLLTON___CComponent> (lton), nullptr);
    EXPECT_NE (createObjectAs<XCTLLTOB___CComponent> (ltob), nullptr);
    EXPECT_NE (createObjectAs<XCTLNTOL___CComponent> (ntol), nullptr);
    EXPECT_NE (createObjectAs<XCTLNTOB___CComponent> (ntob), nullptr);
    EXPECT_NE (createObjectAs<XCTLNTOBS__CComponent> (ntobs), nullptr);
    EXPECT_NE (createObjectAs<XCTLBTOL___CComponent> (btol), nullptr);
    EXPECT_NE (createObjectAs<XCTLBTON___CComponent> (bton), nullptr);
    EXPECT_NE (createObjectAs<XCTLBSTON__CComponent> (bston), nullptr);
}
