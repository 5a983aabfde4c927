/*
 * Runs the byte-stream blocks on small inputs and compares both the text of each round and the
 * bytes left in the outputs. A block test creates its sources first, then the block, then sets
 * parameters, and only then starts it; later sets and updates show up in the text of the next
 * round. Each entry in that text is a path, an equals sign and the value as hexadecimal digits, so
 * an empty value ends at the equals sign. One test calls the cutting function directly, and the
 * last one checks which class the registration provides for each type number.
 */
#include "ControlBlockTestFixture.h"

#include "controllogic/XControlLogicClasses.h"

#include <limits>

namespace
{
    constexpr int bextra = 800401;
    constexpr int bcomb = 800402;
    constexpr int bexvar = 800408;
}

//==============================================================================
TEST (CTLByteStream, CombinerJoinsItsInputsInOrder)
{
    ControlBlockFixture f;
    const int a = f.bytes(), b = f.bytes();
    // The count is the number of repeated channels: inputs for the combiner, output pieces for the
    // extractors further down.
    ASSERT_NE (f.block (bcomb, 2, { a, b }), nullptr);
    f.start();
    // Both inputs are still empty, yet the first round reports them and an empty joined result.
    EXPECT_EQ (f.firstRound, "9/0/0/0= 9/1/0/0= 9/255/0/1=");

    f.set (0, "0102");
    f.set (1, "03");
    EXPECT_EQ (f.round(), "9/0/0/0=0102 9/1/0/0=03 9/255/0/1=010203");
    EXPECT_EQ (f.hex (f.output (0)), "010203");

    // Input 0 was not set again, so it is missing from the text, but its stored bytes 0102 still
    // go in front of 03.
    f.set (1, "03");
    EXPECT_EQ (f.round(), "9/1/0/0=03 9/255/0/1=010203") << "same bytes, changed flag: emitted again";
}

TEST (CTLByteStream, CombinerWithAnInputThatIsNotValidWritesNothing)
{
    ControlBlockFixture f;
    const int b = f.bytes();
    // The 0 stands where a source number belongs, so input 0 has no valid data while input 1 has.
    ASSERT_NE (f.block (bcomb, 2, { 0, b }), nullptr);
    f.start();

    // The index counts sources, not block inputs: source 0 is b, which feeds input 1, hence the
    // path 9/1.
    f.set (0, "03");
    EXPECT_EQ (f.round(), "9/1/0/0=03");
    EXPECT_FALSE (f.isValid (f.output (0)));
}

//==============================================================================
TEST (CTLByteStream, FixedExtractorCutsWithinTheInput)
{
    ControlBlockFixture f;
    const int in = f.bytes();
    ASSERT_NE (f.block (bextra, 4, { in }), nullptr);
    // From is the first byte taken and To the first one left out. Of 0a0b0c0d, 1 to 3 gives 0b0c,
    // 1 to 10 stops at the end with 0b0c0d, and 5 to 10 starts past the end and gives nothing.
    const int ranges[][2] = { { 1, 3 }, { 1, 10 }, { 5, 10 } };

    // Output 3 is left unconfigured on purpose; with its default range it yields an empty piece.
    for (juce::uint8 j = 0; j < 3; ++j)
    {
        f.configure (0, j, 2, ranges[j][0]);
        f.configure (0, j, 3, ranges[j][1]);
    }

    f.start();
    f.set (0, "0a0b0c0d");
    EXPECT_EQ (f.round(), "9/255/0/0=0a0b0c0d 9/0/0/1=0b0c 9/1/0/1=0b0c0d 9/2/0/1= 9/3/0/1=");
    EXPECT_EQ (f.hex (f.output (1)), "0b0c0d");
    EXPECT_EQ (f.hex (f.output (3)), "");

    // From below 0 counts as 0; the update makes the block pending, so every
    // output is cut again from the stored input.
    f.update ("0/3/0/2", "-2");
    f.update ("0/3/0/3", "2");
    EXPECT_EQ (f.round(), "9/0/0/1=0b0c 9/1/0/1=0b0c0d 9/2/0/1= 9/3/0/1=0a0b");

    // From is still -2 and counts as 0, so a To of -1 lies below it although -1 is the larger
    // number.
    f.update ("0/3/0/3", "-1");
    EXPECT_EQ (f.round(), "9/0/0/1=0b0c 9/1/0/1=0b0c0d 9/2/0/1= 9/3/0/1=") << "To below From";
}

TEST (CTLByteStream, FixedExtractorPiecesAreBoundedForAnyRange)
{
    struct Case { int from, to; const char* piece; };
    // The distance between the smallest and largest int does not fit an int, so both ends must be
    // brought into the input before a length is computed from them.
    const Case cases[] = {
        { 0, 4, "0a0b0c0d" }, { 3, 4, "0d" }, { 4, 9, "" }, { -5, 1, "0a" }, { 2, 2, "" },
        { std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "0a0b0c0d" },
        { std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), "" },
    };
    juce::MemoryBlock input;
    input.loadFromHexString ("0a0b0c0d");

    for (const auto& c : cases)
    {
        const auto piece = XCTLBEXTRA_CComponent::cut (input, c.from, c.to);
        EXPECT_EQ (juce::String::toHexString (piece.getData(), (int) piece.getSize(), 0), c.piece) << c.from << ".." << c.to;
    }
}

//==============================================================================
TEST (CTLByteStream, VariableExtractorSplitsIntoConsecutivePieces)
{
    // A variable piece runs up to its terminator and ignores the width; a fixed piece takes its
    // width and ignores the terminator.
    struct Piece { bool variable; int width; int terminator; };
    struct Case { const char* name; std::vector<Piece> pieces; const char* input; const char* expected; };
    // A terminator is not consumed. With 41420d4344 the first CR piece is 4142 and the next piece
    // starts at 0d, so a fixed 3 gives 0d4344 and a second CR piece stops at once and is empty.
    const Case cases[] = {
        { "fixed 2, fixed 2",           { { false, 2, 0 }, { false, 2, 0 } },   "010203",     "0102 03" },
        { "variable CR, fixed 3",       { { true, 1, 0x0d }, { false, 3, 0 } }, "41420d4344", "4142 0d4344" },
        { "two variable CR",            { { true, 1, 0x0d }, { true, 1, 0x0d } }, "41420d4344", "4142 -" },
        { "no terminator: the rest",    { { true, 1, 0x0a }, { false, 1, 0 } }, "414243",     "414243 -" },
        { "past the end",               { { false, 2, 0 }, { false, 2, 0 }, { true, 1, 0 } }, "0102", "0102 - -" },
        { "negative width keeps place", { { false, -1, 0 }, { false, 2, 0 } },  "010203",     "- 0102" },
        { "huge width: the rest",       { { false, std::numeric_limits<int>::max(), 0 }, { false, 1, 0 } }, "0102", "0102 -" },
    };

    for (const auto& c : cases)
    {
        ControlBlockFixture f;
        const int in = f.bytes();
        ASSERT_NE (f.block (bexvar, (int) c.pieces.size(), { in }), nullptr) << c.name;
        juce::uint8 j = 0;

        for (const auto& p : c.pieces)
        {
            f.configure (0, j, 2, p.variable);
            f.configure (0, j, 3, p.width);
            // The channel index moves on only in the last of the three calls, so that mode, width
            // and terminator reach the same piece.
            f.configure (0, j++, 4, p.terminator);
        }

        f.start();
        f.set (0, c.input);
        f.round();
        juce::StringArray pieces;

        // A dash marks an empty piece, so the joined text still shows which output was empty.
        for (int o = 0; o < (int) c.pieces.size(); ++o)
            pieces.add (f.hex (f.output (o)).isEmpty() ? "-" : f.hex (f.output (o)));

        EXPECT_EQ (pieces.joinIntoString (" "), c.expected) << c.name;
    }
}

TEST (CTLByteStream, VariableExtractorUpdatesMakeItRecomputeFromTheStoredInput)
{
    ControlBlockFixture f;
    const int in = f.bytes();
    ASSERT_NE (f.block (bexvar, 1, { in }), nullptr);
    f.configure (0, 0, 2, true);
    f.start();

    f.set (0, "410a42");
    EXPECT_EQ (f.round(), "9/255/0/0=410a42 9/0/0/1=410a42") << "terminator 0: none in the input";

    // The text is read as hexadecimal, so the piece now ends before the second byte. The input did
    // not change and is not reported.
    f.update ("0/0/0/4", "0a");
    EXPECT_EQ (f.round(), "9/0/0/1=41");

    // Channel 255, a second piece that does not exist and an unknown parameter must all be ignored
    // without making the block pending.
    for (auto path : { "0/255/0/4", "0/1/0/4", "0/0/0/7" })
    {
        f.update (path, "41");
        EXPECT_EQ (f.round(), "") << path;
        EXPECT_FALSE (f.tested->isProcessPending()) << path;
    }

    f.update ("0/0/0/4", "0x142");
    EXPECT_EQ (f.round(), "9/0/0/1=410a") << "low eight bits of the hexadecimal digits: 0x42";
    // Three updates before one round lead to a single output. Turning variable mode off is what
    // brings the width into play.
    f.update ("0/0/0/4", "0x0a");
    f.update ("0/0/0/2", "0");
    f.update ("0/0/0/3", "3");
    EXPECT_EQ (f.round(), "9/0/0/1=410a42") << "fixed width 3";
}

TEST (ControlLogicClasses, TheRegistrationMakesTheNumericConditionalAndByteStreamBlocks)
{
    XScopedShippedDefinitions definitions;
    XregisterControlLogicClasses();

    // The numbers have gaps: 800303 and 800308, for example, are not checked here.
    EXPECT_NE (createObjectAs<XCTLNCONST_CComponent> (800300), nullptr);
    EXPECT_NE (createObjectAs<XCTLNRCONV_CComponent> (800301), nullptr);
    EXPECT_NE (createObjectAs<XCTLNIF____CComponent> (800302), nullptr);
    EXPECT_NE (createObjectAs<XCTLNADD___CComponent> (800304), nullptr);
    EXPECT_NE (createObjectAs<XCTLNSUB___CComponent> (800305), nullptr);
    EXPECT_NE (createObjectAs<XCTLNMULT__CComponent> (800306), nullptr);
    EXPECT_NE (createObjectAs<XCTLNDIV___CComponent> (800307), nullptr);
    EXPECT_NE (createObjectAs<XCTLNINC___CComponent> (800309), nullptr);
    EXPECT_NE (createObjectAs<XCTLBCONST_CComponent> (800400), nullptr);
    EXPECT_NE (createObjectAs<XCTLBEXTRA_CComponent> (800401), nullptr);
    EXPECT_NE (createObjectAs<XCTLBCOMB__CComponent> (800402), nullptr);
    EXPECT_NE (createObjectAs<XCTLBIF____CComponent> (800403), nullptr);
    EXPECT_NE (createObjectAs<XCTLBEXVAR_CComponent> (800408), nullptr);
}
