/*
 * Checks the bridge through which the foundation reaches the text tables: first with nothing
 * registered, then with the tables registered. The registered lookup and the three language
 * numbers are static and outlive a test, so the fixture resets them after each one.
 */
#include "text/XTextTableLookup.h"
#include "text/XTextTables.h"

#include <gtest/gtest.h>

namespace
{
    // Leaves the foundation with no lookup and every table in English.
    class TextTableLookup : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            XTextLookup::XsetInstance (nullptr);
            XUtility::XsetGUITextLanguage (0);
            XUtility::XsetMessageTextLanguage (0);
            XUtility::XsetHintTextLanguage (0);
        }
    };
}

TEST_F (TextTableLookup, WithoutRegistrationTheFoundationGetsEmptyTexts)
{
    XTextLookup::XsetInstance (nullptr);

    EXPECT_TRUE (XTextLookup::XgetInstance().XgetMessageText (351).isEmpty());
    EXPECT_TRUE (XTextLookup::XgetInstance().XgetGUIText (281).isEmpty());
    // Without tables behind it, setting a language must leave the tables' own language at 0.
    XTextLookup::XgetInstance().XsetTextLanguages (3);
    EXPECT_EQ (XUtility::XMessageTextLanguage.load(), 0);
}

TEST_F (TextTableLookup, RegisteredTablesAnswerTheFoundation)
{
    XTextTableLookup::XregisterWithFoundation();
    auto& lookup = XTextLookup::XgetInstance();

    // Comparing addresses shows that the lookup hands out the table's own string and not a copy.
    EXPECT_EQ (&lookup.XgetMessageText (351), &XUtility::XgetMessageText (351));
    EXPECT_EQ (lookup.XgetMessageText (352),
               "IP and gateway need to be on the same network segment. Please fix the issue and try again!");

    EXPECT_EQ (&lookup.XgetGUIText (281), &XUtility::XgetGUIText (281));
    EXPECT_EQ (lookup.XgetGUIText (281), "Loading File");
    EXPECT_EQ (lookup.XgetGUIText (282), "Reading File");

    // One call through the lookup has to switch all three tables.
    lookup.XsetTextLanguages (3);
    EXPECT_EQ (lookup.XgetGUIText (282), "Datei wird gelesen");
    EXPECT_EQ (XUtility::XGUITextLanguage.load(), 3);
    EXPECT_EQ (XUtility::XMessageTextLanguage.load(), 3);
    EXPECT_EQ (XUtility::XHintTextLanguage.load(), 3);
    EXPECT_EQ (lookup.XgetMessageText (100), " zu ");

    // 42 is no language column, so the language falls back from 3 to 0, English.
    lookup.XsetTextLanguages (42);
    EXPECT_EQ (XUtility::XMessageTextLanguage.load(), 0);
}
