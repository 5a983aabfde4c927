/*
 * Checks the contract shared by three identifier registries, then details of the 16-bit and 64-bit
 * ones. A typed suite runs one scenario against each registry, so they must agree on counting,
 * reuse and reset. The plain tests after it cover duplicate additions, a rising count,
 * availability, exhaustion and a chosen start. Each test builds its own registries, but within a
 * test the calls build on one another, so their order matters.
 */
#include "model/XUnique16BitID.h"
#include "model/XUnique64BitID.h"
#include "model/XUniqueKeyTable.h"

#include "foundation/XLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // Objects are known by address only.
    const int firstObject = 0, secondObject = 0;
    // Separate objects have separate addresses although both hold 0, so a and b never compare
    // equal.
    const void* const a = &firstObject;
    const void* const b = &secondObject;
}

//==============================================================================
template <typename Registry>
class UniqueIDRegistries : public ::testing::Test {};

using RegistryTypes = ::testing::Types<XUnique16BitID, XUniqueKeyTable, XUnique64BitID>;
TYPED_TEST_SUITE (UniqueIDRegistries, RegistryTypes);

TYPED_TEST (UniqueIDRegistries, HandOutFromOneAndReuseReleasedIdentifiersFirst)
{
    TypeParam registry;
    using ID = decltype (registry.XgetNextID (a));

    EXPECT_EQ (registry.XgetNextID (a), ID (1));
    EXPECT_EQ (registry.XgetNextID (b), ID (2));
    EXPECT_EQ (registry.XgetNextID (a), ID (3));

    // Getting 1 back before 2 rules out reuse in order of release. Once both are taken the count
    // resumes at 4, as 3 is still held.
    registry.XreleaseID (2);
    registry.XreleaseID (1);
    registry.XreleaseID (1);
    EXPECT_EQ (registry.XgetNextID (b), ID (1));
    EXPECT_EQ (registry.XgetNextID (b), ID (2));
    EXPECT_EQ (registry.XgetNextID (b), ID (4)) << "a twice released identifier comes back once";

    // If 0 went onto the reuse list, the next call would return it instead of 5.
    registry.XreleaseID (0);
    EXPECT_EQ (registry.XgetNextID (a), ID (5)) << "0 is never handed out";

    registry.Xreset();
    EXPECT_EQ (registry.XgetNextID (a), ID (1));
}

//==============================================================================
TEST (UniqueIDRegistry, AddingAnIdentifierTwiceIsSilentOnlyForItsOwnObject)
{
    XUnique16BitID registry;
    registry.XaddID (7, a);

    {
        XLogCapture log (XUtility::XlogDebug);
        registry.XaddID (7, a);
        EXPECT_TRUE (log.getMessages().isEmpty());
    }

    XLogCapture log (XUtility::XlogError);
    registry.XaddID (7, b);
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XUnique16BitID::XaddID: Duplicate ID already exists ID=\"7\""));
    EXPECT_TRUE (registry.XisIDUnavailable (7, b)) << "the identifier stays with its first object";
    EXPECT_FALSE (registry.XisIDUnavailable (7, a));
}

TEST (UniqueIDRegistry, AddedIdentifiersRaiseTheScanAndLeaveTheReuseList)
{
    XUnique16BitID registry;
    registry.XaddID (7, a);
    // The unused 1 to 6 are skipped, not filled in.
    EXPECT_EQ (registry.XgetNextID (b), 8) << "new identifiers go on from the highest one";

    registry.XreleaseID (8);
    // If 8 stayed on the reuse list, b would be given an identifier that a now holds.
    registry.XaddID (8, a);
    EXPECT_EQ (registry.XgetNextID (b), 9) << "an added identifier is no longer free for reuse";
}

TEST (UniqueIDRegistry, UnavailableMeansZeroOrHeldByAnotherObject)
{
    XUnique16BitID registry;
    registry.XaddID (3, a);

    EXPECT_TRUE (registry.XisIDUnavailable (0, a));
    EXPECT_TRUE (registry.XisIDUnavailable (3, b));
    EXPECT_FALSE (registry.XisIDUnavailable (3, a));
    EXPECT_FALSE (registry.XisIDUnavailable (4, b));

    registry.XreleaseID (3);
    EXPECT_FALSE (registry.XisIDUnavailable (3, b));
}

TEST (UniqueIDRegistry, ExhaustionAtTheWidthGivesZeroWithALogLine)
{
    XUnique16BitID registry;
    registry.XaddID (5, a);
    // Raises the count to its end: the next value would be 0xFFFF, so the call fails although 1 to
    // 4 are unused.
    registry.XaddID (0xFFFE, a);

    XLogCapture log (XUtility::XlogError);
    EXPECT_EQ (registry.XgetNextID (b), 0) << "0xFFFF is never handed out";
    EXPECT_TRUE (log.hasMessage ("XUnique16BitID::XgetNextID: Object ID exceed maximum count"));

    registry.XreleaseID (5);
    EXPECT_EQ (registry.XgetNextID (b), 5) << "released identifiers still come back";

    // Starting one below the largest value leaves a single identifier to hand out before 0 signals
    // exhaustion.
    XUnique64BitID wide (0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ (wide.XgetNextID (a), 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ (wide.XgetNextID (a), 0u);
    EXPECT_TRUE (log.hasMessage ("XUnique64BitID::XgetNextID: Object ID exceed maximum count"));
}

TEST (UniqueIDRegistry, SixtyFourBitIdentifiersStartWhereTheOwnerSays)
{
    XUnique64BitID registry (1ull << 48);

    EXPECT_EQ (registry.XgetNextID (a), 1ull << 48);
    EXPECT_EQ (registry.XgetNextID (b), (1ull << 48) + 1);

    // Reset returns to the constructor's start value, not to 1.
    registry.Xreset();
    EXPECT_EQ (registry.XgetNextID (a), 1ull << 48);
}
