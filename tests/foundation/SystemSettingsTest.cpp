/*
 * Tests the settings record through its whole life: defaults, saving to and loading from
 * Settings.xml, the reading of single attributes, start-up, fonts, release and the serial-bridge
 * access code. Most tests change fields of the one record the fixture refers to, save, then reset
 * or alter the fields, so that a later check can only pass with values from the file. Others feed
 * an XML element straight to the reader, or put a damaged file in place and check that the record
 * stays as it was. Font tests must install a look-and-feel factory before initialising, since
 * initialisation creates the look-and-feel.
 */
#include "foundation/XEditions.h"
#include "XFakeDeviceIdentity.h"
#include "XFakeLookAndFeel.h"
#include "XLogCapture.h"
#include "XSaveTemporaries.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"
#include "XLogCapture.h"
#include "XNestedXml.h"
#include "XSettingsSandbox.h"
#include "foundation/XXmlFileHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Takes the bytes as they are stored, so that tests can compare the exact text. The result of
    // the read is not checked: a missing file gives an empty string.
    juce::String fileText (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.toString();
    }

    // Builds the expected header with the header writer itself, so the save test depends on the
    // frame and the attributes but not on a second copy of the header text.
    juce::String headerText (int type)
    {
        juce::MemoryOutputStream stream;
        XUtility::XwriteXMLFileHeader (stream, type);
        return stream.toString();
    }

    // Each test gets the record reset to its defaults, in a sandbox of its own.
    class SystemSettings : public ::testing::Test
    {
    protected:
        // Runs after the members below are built, so the edition is selected with the sandbox
        // already in place.
        void SetUp() override { XUtility::XselectBuildEdition(); }

        // The order of these members matters: the folder below is asked of the sandbox, which must
        // therefore be built first, and it is also destroyed last.
        XSettingsSandbox sandbox;
        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
        juce::File appFolder = sandbox.getApplicationFolder();
    };
}

TEST_F (SystemSettings, ResetGivesTheDocumentedDefaults)
{
    EXPECT_EQ (settings.language, 0);
    // A reset is not the same as reading an element without attributes: the region is 1 here but 0
    // when its attribute is missing, and displayStartup and fullParameterRead are true here but
    // false when missing.
    EXPECT_EQ (settings.region, 1);
    EXPECT_FALSE (settings.superUser);
    EXPECT_TRUE (settings.displayStartup);
    EXPECT_FALSE (settings.skipDante);
    EXPECT_FALSE (settings.logToFile);
    EXPECT_FALSE (settings.logDSPDebug);
    EXPECT_EQ (settings.offlineTolerance, 3);
    EXPECT_TRUE (settings.fullParameterRead);
    EXPECT_EQ (settings.dspPeriodicRead, 0);
    EXPECT_EQ (settings.thirdPartyPeriodicRead, 5);
    EXPECT_FALSE (settings.advancedProperties);
    EXPECT_EQ (settings.firstContactTimeoutSeconds, 5);
    EXPECT_EQ (settings.deviceReceiveBufferKilobytes, 4096);
    EXPECT_EQ (settings.loadStepTimeoutSeconds, 30);
    EXPECT_EQ (settings.maxKnownDevices, 2000);
    EXPECT_FALSE (settings.offline);
    EXPECT_EQ (settings.versionText, "4_0_0");

    for (int n = 0; n < 7; ++n)
    {
        EXPECT_TRUE (settings.fontNames[(size_t) n].isEmpty()) << n;
        EXPECT_EQ (settings.fontSizes[(size_t) n], 1) << n;
    }

    // The identity is only reachable through a callback, which receives null while none is loaded.
    settings.XwithSystemDevice ([] (XDeviceIdentity* identity) { EXPECT_EQ (identity, nullptr); });
}

TEST_F (SystemSettings, SaveWritesTheFrameAndAttributesInOrder)
{
    // Set by hand so that the clearing by a successful save can be seen.
    settings.changed = true;
    ASSERT_TRUE (settings.XsaveSettings());
    EXPECT_FALSE (settings.changed);

    // The complete file for a record at its defaults. The attribute names, LAST_CONTROL_HEIGTH and
    // OFFLINE_TORANCE included, belong to the stored format exactly as spelt here. Fonts, trees
    // and the timeouts with a default are left out because nothing was set.
    const auto expected = headerText (4)
        + "\n<SYSTEM_SETTINGS LANGUAGE=\"0\" REGION=\"1\" SUPER_USER=\"FALSE\" DISPLAY_STARTUP=\"TRUE\""
          " SKIP_DANTE=\"FALSE\" LOG_TO_FILE=\"FALSE\" LOG_DSP_DEBUG=\"FALSE\" LAST_USED_IP=\"\" LAST_USED_MAC=\"\""
          " LAST_CONTROL_WIDTH=\"0\" LAST_CONTROL_HEIGTH=\"0\" CONSOLE_EDITING_SIMPLIFY_COUNT=\"0\""
          " OFFLINE_TORANCE=\"3\" FULL_PARAM_READ=\"TRUE\" DSP_PERIODIC_READ=\"0\" DSP_3RD_PARTY_PERIODIC_READ=\"5\">"
          "\n</SYSTEM_SETTINGS>\n</TAVRIN>";

    EXPECT_EQ (fileText (settings.XgetSettingsFile()), expected);
    EXPECT_TRUE (XSaveTemporaries::besides (settings.XgetSettingsFile()).isEmpty());
}

TEST_F (SystemSettings, TheFileHoldingTheAccessCodeIsTheOwnersAlone)
{
    // Written once readable by all, as before: the next save replaces it owner-only.
    ASSERT_TRUE (settings.XgetSettingsFile().replaceWithText ("old"));
    ::chmod (settings.XgetSettingsFile().getFullPathName().toRawUTF8(), 0644);

    ASSERT_TRUE (settings.XsaveSettings());

    // The new file must not take over the mode 0644 of the one it replaces.
    struct stat info {};
    ASSERT_EQ (::stat (settings.XgetSettingsFile().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner and nothing for group and others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

TEST_F (SystemSettings, OptionalAttributesAppearOnlyWhenSet)
{
    // Slot 2 has a name, so both its name and size are written; slot 3 has only a size, which is
    // dropped.
    settings.fontNames[2] = "Sans";
    settings.fontSizes[2] = 4;
    settings.fontSizes[3] = 5;   // no font name: not written
    settings.advancedProperties = true;
    settings.dspTree = "(a->b)";
    settings.ctlTree = "(c)";
    settings.controlServerAddress = "192.168.5.2";
    // These four differ from their defaults of 5, 4096, 30 and 2000. At the defaults the
    // attributes are not written, as the test of the plain save shows.
    settings.firstContactTimeoutSeconds = 2;
    settings.deviceReceiveBufferKilobytes = 8192;
    settings.loadStepTimeoutSeconds = 45;
    settings.maxKnownDevices = 300;
    ASSERT_TRUE (settings.XsaveSettings());

    const auto text = fileText (settings.XgetSettingsFile());
    // One unbroken run from the last fixed attribute to the closing bracket, so it proves the
    // order and that nothing comes between or after. The arrow in the tree text is stored escaped.
    EXPECT_TRUE (text.contains (" DSP_3RD_PARTY_PERIODIC_READ=\"5\" SELECTED_FONT_2=\"Sans\" FONT_SIZE_2=\"4\""
                                " ADVANCE_PROPERTY=\"TRUE\" DSP_TREE=\"(a-&gt;b)\" CTL_TREE=\"(c)\""
                                " CONTROL_SERVER_ADDRESS=\"192.168.5.2\" FIRST_CONTACT_TIMEOUT=\"2\""
                                " DEVICE_UDP_RECEIVE_BUFFER_KB=\"8192\" LOAD_STEP_TIMEOUT=\"45\""
                                " MAX_KNOWN_DEVICES=\"300\">")) << text;
    EXPECT_FALSE (text.contains ("FONT_SIZE_3")) << text;
    EXPECT_FALSE (text.contains ("SYSTEM_HALVORAN_BRAND_TREE")) << text;
}

TEST_F (SystemSettings, SaveThenLoadRestoresEveryStoredField)
{
    // Each value differs from its default, so a field that is not stored or not read back fails
    // below.
    settings.language = 3;
    settings.region = 6;
    settings.superUser = true;
    settings.displayStartup = false;
    settings.skipDante = true;
    settings.logToFile = true;
    settings.logDSPDebug = true;
    settings.lastUsedIP = "192.168.1.20";
    settings.lastUsedMAC = "00-00-00-00-00-65";
    settings.lastControlWidth = 1024;
    settings.lastControlHeight = 768;
    settings.simplifyCount = 10;
    settings.offlineTolerance = 12;
    settings.fullParameterRead = false;
    settings.dspPeriodicRead = 300;
    settings.thirdPartyPeriodicRead = 0;
    settings.advancedProperties = true;
    // Contains quotes, an ampersand and angle brackets, which have to be escaped on writing and
    // restored on reading.
    settings.systemHalvoranBrandTree = "(Brand->\"A&B\" <x>)";
    settings.systemHalvoranTypeTree = "(Type)";
    settings.dspTree = "(DSP 'q')";
    settings.ctlTree = "(CTL)";
    settings.controlTree = "(Control)";
    settings.controlServerAddress = "10.1.1.4";
    settings.firstContactTimeoutSeconds = 9;
    settings.deviceReceiveBufferKilobytes = 1024;
    settings.loadStepTimeoutSeconds = 120;
    settings.maxKnownDevices = 150;

    for (int n = 0; n < 7; ++n)
    {
        // Slot 4 is left without a name to show that its size is lost. The sizes run through the
        // whole range: slot 5 gets 5, the largest, and slot 6 gets 6 % 6 = 0, the smallest.
        settings.fontNames[(size_t) n] = n == 4 ? juce::String() : "Font " + juce::String (n);
        settings.fontSizes[(size_t) n] = n % 6;
    }

    ASSERT_TRUE (settings.XsaveSettings());

    juce::MemoryBlock stored;
    settings.XgetSettingsFile().loadFileAsData (stored);

    settings.XsetDefaultSettings();
    // Cleared by hand in addition to the reset, so that these fields too can only get their values
    // back from the file.
    settings.lastUsedIP = settings.lastUsedMAC = {};
    settings.lastControlWidth = settings.lastControlHeight = settings.simplifyCount = 0;
    ASSERT_TRUE (settings.XloadSettings());

    EXPECT_EQ (settings.language, 3);
    EXPECT_EQ (settings.region, 6);
    EXPECT_TRUE (settings.superUser);
    EXPECT_FALSE (settings.displayStartup);
    EXPECT_TRUE (settings.skipDante);
    EXPECT_TRUE (settings.logToFile);
    EXPECT_TRUE (settings.logDSPDebug);
    EXPECT_EQ (settings.lastUsedIP, "192.168.1.20");
    EXPECT_EQ (settings.lastUsedMAC, "00-00-00-00-00-65");
    EXPECT_EQ (settings.lastControlWidth, 1024);
    EXPECT_EQ (settings.lastControlHeight, 768);
    EXPECT_EQ (settings.simplifyCount, 10);
    EXPECT_EQ (settings.offlineTolerance, 12);
    EXPECT_FALSE (settings.fullParameterRead);
    EXPECT_EQ (settings.dspPeriodicRead, 300);
    EXPECT_EQ (settings.thirdPartyPeriodicRead, 0);
    EXPECT_TRUE (settings.advancedProperties);
    EXPECT_EQ (settings.systemHalvoranBrandTree, "(Brand->\"A&B\" <x>)");
    EXPECT_EQ (settings.controlServerAddress, "10.1.1.4");
    EXPECT_EQ (settings.firstContactTimeoutSeconds, 9);
    EXPECT_EQ (settings.deviceReceiveBufferKilobytes, 1024);
    EXPECT_EQ (settings.loadStepTimeoutSeconds, 120);
    EXPECT_EQ (settings.maxKnownDevices, 150);
    EXPECT_EQ (settings.systemHalvoranTypeTree, "(Type)");
    EXPECT_EQ (settings.dspTree, "(DSP 'q')");
    EXPECT_EQ (settings.ctlTree, "(CTL)");
    EXPECT_EQ (settings.controlTree, "(Control)");

    for (int n = 0; n < 7; ++n)
    {
        EXPECT_EQ (settings.fontNames[(size_t) n], n == 4 ? juce::String() : "Font " + juce::String (n)) << n;
        EXPECT_EQ (settings.fontSizes[(size_t) n], n == 4 ? 1 : n % 6) << n;   // a size without a font comes back as 1
    }

    // The load switched logging to the file on; it is switched off again before the sandbox is
    // taken down.
    settings.logToFile = false;
}

TEST_F (SystemSettings, MissingAttributesTakeTheirAbsentValues)
{
    // These fields start away from both their defaults and their absent values, so the checks
    // prove that a missing attribute overwrites the field and does not leave the old value
    // standing.
    settings.region = 5;
    settings.lastUsedIP = "1.2.3.4";
    settings.firstContactTimeoutSeconds = 9;
    settings.deviceReceiveBufferKilobytes = 100;
    settings.loadStepTimeoutSeconds = 9;
    settings.maxKnownDevices = 7;
    // An element without a single attribute is still accepted; only the values fall back.
    ASSERT_TRUE (settings.XreadSettingsXML (juce::XmlElement ("SYSTEM_SETTINGS")));

    EXPECT_EQ (settings.region, 0);
    EXPECT_FALSE (settings.displayStartup);
    EXPECT_FALSE (settings.fullParameterRead);
    EXPECT_EQ (settings.offlineTolerance, 3);
    EXPECT_EQ (settings.thirdPartyPeriodicRead, 5);
    EXPECT_EQ (settings.lastUsedIP, "");
    EXPECT_EQ (settings.firstContactTimeoutSeconds, 5);
    EXPECT_EQ (settings.deviceReceiveBufferKilobytes, 4096);
    EXPECT_EQ (settings.loadStepTimeoutSeconds, 30);
    EXPECT_EQ (settings.maxKnownDevices, 2000);

    for (int n = 0; n < 7; ++n)
        EXPECT_EQ (settings.fontSizes[(size_t) n], 1) << n;
}

TEST_F (SystemSettings, ValuesAreReadTheDocumentedWay)
{
    // Each row is one attribute text and the condition that must hold after it is read. Only the
    // exact text TRUE counts as true. Numbers may have blanks around them and a sign, so " -12 "
    // gives -12, but a trailing letter makes the whole text invalid. 99999999999 does not fit an
    // int and gives the absent value 0 instead of a wrapped number. The remaining rows probe
    // accepted values and their limits, such as 60 accepted and 61 replaced by 5.
    struct Case { const char* attribute; const char* value; std::function<bool()> holds; };
    const Case cases[] = {
        { "DISPLAY_STARTUP", "true",  [&] { return ! settings.displayStartup; } },
        { "DISPLAY_STARTUP", "1",     [&] { return ! settings.displayStartup; } },
        { "DISPLAY_STARTUP", "TRUE",  [&] { return settings.displayStartup; } },
        { "REGION", " -12 ",          [&] { return settings.region == -12; } },
        { "REGION", "+7",             [&] { return settings.region == 7; } },
        { "REGION", " -12x",          [&] { return settings.region == 0; } },
        { "REGION", "abc",            [&] { return settings.region == 0; } },
        { "REGION", "99999999999",    [&] { return settings.region == 0; } },
        { "LANGUAGE", "6",            [&] { return settings.language == 6; } },
        { "LANGUAGE", "7",            [&] { return settings.language == 0; } },
        { "LANGUAGE", "-1",           [&] { return settings.language == 0; } },
        { "FIRST_CONTACT_TIMEOUT", "1",  [&] { return settings.firstContactTimeoutSeconds == 1; } },
        { "FIRST_CONTACT_TIMEOUT", "60", [&] { return settings.firstContactTimeoutSeconds == 60; } },
        { "FIRST_CONTACT_TIMEOUT", "0",  [&] { return settings.firstContactTimeoutSeconds == 5; } },
        { "FIRST_CONTACT_TIMEOUT", "61", [&] { return settings.firstContactTimeoutSeconds == 5; } },
        { "FIRST_CONTACT_TIMEOUT", "-3", [&] { return settings.firstContactTimeoutSeconds == 5; } },
        { "DEVICE_UDP_RECEIVE_BUFFER_KB", "64",     [&] { return settings.deviceReceiveBufferKilobytes == 64; } },
        { "DEVICE_UDP_RECEIVE_BUFFER_KB", "262144", [&] { return settings.deviceReceiveBufferKilobytes == 262144; } },
        { "DEVICE_UDP_RECEIVE_BUFFER_KB", "63",     [&] { return settings.deviceReceiveBufferKilobytes == 4096; } },
        { "DEVICE_UDP_RECEIVE_BUFFER_KB", "262145", [&] { return settings.deviceReceiveBufferKilobytes == 4096; } },
        { "LOAD_STEP_TIMEOUT", "1",      [&] { return settings.loadStepTimeoutSeconds == 1; } },
        { "LOAD_STEP_TIMEOUT", "600",    [&] { return settings.loadStepTimeoutSeconds == 600; } },
        { "LOAD_STEP_TIMEOUT", "0",      [&] { return settings.loadStepTimeoutSeconds == 30; } },
        { "LOAD_STEP_TIMEOUT", "601",    [&] { return settings.loadStepTimeoutSeconds == 30; } },
        { "MAX_KNOWN_DEVICES", "1",      [&] { return settings.maxKnownDevices == 1; } },
        { "MAX_KNOWN_DEVICES", "50000",  [&] { return settings.maxKnownDevices == 50000; } },
        { "MAX_KNOWN_DEVICES", "0",      [&] { return settings.maxKnownDevices == 2000; } },
        { "MAX_KNOWN_DEVICES", "-5",     [&] { return settings.maxKnownDevices == 2000; } },
    };

    for (const auto& c : cases)
    {
        // A new element per row carries just this attribute, so the other fields return to their
        // absent values and no row depends on the one before.
        juce::XmlElement element ("SYSTEM_SETTINGS");
        element.setAttribute (c.attribute, c.value);
        settings.XreadSettingsXML (element);
        EXPECT_TRUE (c.holds()) << c.attribute << "=\"" << c.value << "\"";
    }
}

TEST_F (SystemSettings, ANumberOutsideItsRangeOrATextThatIsNoNumberReadsAsMissingAndIsWrittenBackSo)
{
    constexpr int intMin = std::numeric_limits<int>::min(), intMax = std::numeric_limits<int>::max();
    // Both low and high are accepted values; absent is what the field holds when the text is
    // missing or refused. It need not be zero or the lower limit: OFFLINE_TORANCE accepts 1 to
    // 3600 and falls back to 3.
    struct Case { const char* attribute; int low, high, absent; std::function<int()> read; };
    const Case cases[] = {
        { "LANGUAGE", 0, 6, 0,                              [&] { return settings.language; } },
        { "REGION", intMin, intMax, 0,                      [&] { return settings.region; } },
        { "LAST_CONTROL_WIDTH", 0, 32768, 0,                [&] { return settings.lastControlWidth; } },
        { "LAST_CONTROL_HEIGTH", 0, 32768, 0,               [&] { return settings.lastControlHeight; } },
        { "CONSOLE_EDITING_SIMPLIFY_COUNT", 0, 100000, 0,   [&] { return settings.simplifyCount; } },
        { "OFFLINE_TORANCE", 1, 3600, 3,                    [&] { return settings.offlineTolerance; } },
        { "DSP_PERIODIC_READ", 0, 86400, 0,                 [&] { return settings.dspPeriodicRead; } },
        { "DSP_3RD_PARTY_PERIODIC_READ", 0, 86400, 5,       [&] { return settings.thirdPartyPeriodicRead; } },
        { "FONT_SIZE_0", 0, 5, 1,                           [&] { return settings.fontSizes[0]; } },
        { "FONT_SIZE_6", 0, 5, 1,                           [&] { return settings.fontSizes[6]; } },
        { "FIRST_CONTACT_TIMEOUT", 1, 60, 5,                [&] { return settings.firstContactTimeoutSeconds; } },
        { "DEVICE_UDP_RECEIVE_BUFFER_KB", 64, 262144, 4096, [&] { return settings.deviceReceiveBufferKilobytes; } },
        { "LOAD_STEP_TIMEOUT", 1, 600, 30,                  [&] { return settings.loadStepTimeoutSeconds; } },
        { "MAX_KNOWN_DEVICES", 1, 100000, 2000,             [&] { return settings.maxKnownDevices; } },
    };

    // Reads a fresh element with the one attribute under test and two font names. Besides that,
    // all attributes are missing.
    const auto readBack = [&] (const char* attribute, const juce::String& value)
    {
        juce::XmlElement element ("SYSTEM_SETTINGS");
        element.setAttribute (attribute, value);
        element.setAttribute ("SELECTED_FONT_0", "Font 0");     // so that the font sizes are written
        element.setAttribute ("SELECTED_FONT_6", "Font 6");
        return settings.XreadSettingsXML (element);
    };

    // Not numbers: each of them once read as 0 or 1, whatever the default.
    const juce::StringArray noNumbers { "NaN", "", "abc", "inf", "0x7fffffff", "1e9", "12x", "-", " + 3" };

    for (const auto& c : cases)
    {
        const auto limits = { std::make_pair (c.low, c.low), std::make_pair (c.high, c.high) };
        // A copy, because the numbers outside the range differ from row to row and must not pile
        // up in the shared list.
        juce::StringArray refused (noNumbers);

        // Calculated in 64 bits, since one below the lowest int would overflow for REGION: its
        // candidate is -2147483649. The condition below then drops candidates that are valid for
        // the row. For LANGUAGE, with 0 to 6, all five are refused: -1, 7, -99999 and both int
        // limits; for REGION only the first two remain.
        for (const auto value : { (juce::int64) c.low - 1, (juce::int64) c.high + 1, (juce::int64) -99999,
                                  (juce::int64) intMin, (juce::int64) intMax })
            if (value < c.low || value > c.high)
                refused.add (juce::String (value));

        // The two limits themselves must be taken over unchanged, which catches a comparison that
        // is off by one.
        for (const auto& [value, expected] : limits)
        {
            ASSERT_TRUE (readBack (c.attribute, juce::String (value)));
            EXPECT_EQ (c.read(), expected) << c.attribute << "=\"" << value << "\"";
        }

        for (const auto& value : refused)
        {
            ASSERT_TRUE (readBack (c.attribute, value));
            EXPECT_EQ (c.read(), c.absent) << c.attribute << "=\"" << value << "\"";

            // Saved, the value read is what the file holds from then on.
            ASSERT_TRUE (settings.XsaveSettings());
            // The refused text must not survive in the file, or it would be refused again at each
            // start.
            const auto stored = fileText (settings.XgetSettingsFile());
            EXPECT_FALSE (stored.contains (juce::String (c.attribute) + "=\"" + juce::String (value) + "\""))
                << c.attribute << "=\"" << value << "\" written back";
            // The reset makes the load the only source of the value. An optional attribute at its
            // default is not in the file at all, yet gives the same result: a refused
            // FIRST_CONTACT_TIMEOUT becomes 5, is left out, and loads as 5.
            settings.XsetDefaultSettings();
            ASSERT_TRUE (settings.XloadSettings());
            EXPECT_EQ (c.read(), c.absent) << c.attribute << "=\"" << value << "\" after a save";
        }
    }
}

TEST_F (SystemSettings, UnreadableFilesLeaveTheRecordAlone)
{
    const auto file = settings.XgetSettingsFile();
    // A marker value: neither the default 1 nor the 2 in the documents below, so any partial read
    // would be noticed.
    settings.region = 5;

    EXPECT_FALSE (settings.XloadSettings()) << "no file";

    const char* documents[] = {
        "<TAVRIN><SYSTEM_SETTINGS REGION=\"2\"",                     // malformed
        "<TAVRIN><OTHER REGION=\"2\"/></TAVRIN>",                     // no SYSTEM_SETTINGS child
        "<TAVRIN><X><SYSTEM_SETTINGS REGION=\"2\"/></X></TAVRIN>",   // not a direct child
        "",
    };

    for (const auto* document : documents)
    {
        // Written anew for each document, because a refused file is moved aside and is no longer
        // there for the next round.
        file.replaceWithText (document);
        EXPECT_FALSE (settings.XloadSettings()) << document;
        EXPECT_EQ (settings.region, 5) << document;
    }

    // The name of the root element is not checked; what counts is a direct child named
    // SYSTEM_SETTINGS.
    file.replaceWithText ("<ANY><SYSTEM_SETTINGS REGION=\"2\"/></ANY>");
    EXPECT_TRUE (settings.XloadSettings());
    EXPECT_EQ (settings.region, 2);
}

TEST_F (SystemSettings, ARefusedFileIsKeptAsideBeforeTheDefaultsAreSavedOverIt)
{
    const auto file = settings.XgetSettingsFile();
    // The first refused file keeps its full name with ".damaged" added.
    const auto aside = file.getSiblingFile ("Settings.xml.damaged");
    const juce::String damaged ("<TAVRIN><SYSTEM_SETTINGS REGION=\"2\" SELECTED_FONT_0=\"Mine\"");
    ASSERT_TRUE (file.replaceWithText (damaged));

    {
        XLogCapture log (1);
        EXPECT_FALSE (settings.XloadSettings());
        const auto messages = log.getMessages();
        // Only the last line is examined, as the XML parser may log a refusal of its own before
        // the settings do.
        ASSERT_FALSE (messages.isEmpty());
        EXPECT_TRUE (messages[messages.size() - 1].startsWith ("XSystemSettings::XloadSettings: refused " + file.getFullPathName() + ": "))
            << messages.joinIntoString ("\n");
        EXPECT_TRUE (messages[messages.size() - 1].endsWith ("; kept as " + aside.getFullPathName()))
            << messages.joinIntoString ("\n");
    }

    EXPECT_EQ (fileText (aside), damaged);
    // The point of keeping the file: a start with defaults ends in a save to the same path, which
    // would otherwise destroy what the user had stored.
    ASSERT_TRUE (settings.XsaveSettings());
    EXPECT_EQ (fileText (aside), damaged) << "the save of the defaults left it alone";

    // A second damaged file does not take the place of the first one.
    ASSERT_TRUE (file.replaceWithText ("<TAVRIN><OTHER/></TAVRIN>"));
    EXPECT_FALSE (settings.XloadSettings());
    EXPECT_EQ (fileText (aside), damaged);
    // The star also matches nothing, so the pattern finds the first copy and a later one with
    // something added before ".damaged". Two files show that the second was kept under a name of
    // its own.
    EXPECT_EQ (aside.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Settings.xml*.damaged").size(), 2);
}

TEST_F (SystemSettings, AFifoInPlaceOfTheFileIsRefusedAtOnceAndMovedAside)
{
    // Opened for reading, a FIFO waits for a writer: the start-up never came.
    const auto file = settings.XgetSettingsFile();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    settings.region = 5;

    // Loads on a thread of its own, so that a load stuck on the FIFO becomes a failed check after
    // five seconds and does not hang the test run.
    auto loading = std::async (std::launch::async, [this] { return settings.XloadSettings(); });
    const bool ended = loading.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    EXPECT_TRUE (ended) << "the load waited on the FIFO";

    // Frees a stuck reader: opening the write end lets its open return, and closing it gives end
    // of file. Without this the get below would wait for ever. O_NONBLOCK keeps this open from
    // waiting itself.
    if (! ended)
        ::close (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

    // Fetching the result also ends the work of the other thread, so the record is read here only
    // after the load is over.
    EXPECT_FALSE (loading.get());
    EXPECT_EQ (settings.region, 5);
    // The path must be free again, so that the save can put an ordinary file there which the next
    // load accepts.
    EXPECT_FALSE (file.exists());
    ASSERT_TRUE (settings.XsaveSettings());
    EXPECT_TRUE (settings.XloadSettings());
}

TEST_F (SystemSettings, ADeeplyNestedFileIsRefusedLikeAMalformedOne)
{
    const auto file = settings.XgetSettingsFile();
    // The element with REGION 2 stands before the deep part; the region staying at 5 shows that
    // nothing is taken from a refused document.
    settings.region = 5;

    // 30,000 nested elements once crashed every start in the parser.
    ASSERT_TRUE (file.replaceWithText ("<TAVRIN><SYSTEM_SETTINGS REGION=\"2\"/>" + makeNestedElements ("X", 30000)
                                       + "</TAVRIN>"));
    {
        XLogCapture log (1);
        EXPECT_FALSE (settings.XloadSettings());
        EXPECT_EQ (settings.region, 5);
        // Two lines in this order: first the parser names the file it refused, then the settings
        // report the failed load.
        ASSERT_EQ (log.getMessages().size(), 2);
        EXPECT_TRUE (log.getMessages()[0].startsWith ("XUtility::XparseXMLFile: refused " + file.getFullPathName()));
        EXPECT_TRUE (log.getMessages()[1].startsWith ("XSystemSettings::XloadSettings: refused " + file.getFullPathName()));
    }

    // The root and 255 elements below it reach the bound exactly: still read.
    ASSERT_TRUE (file.replaceWithText ("<TAVRIN><SYSTEM_SETTINGS REGION=\"2\"/>" + makeNestedElements ("X", 255)
                                       + "</TAVRIN>"));
    // The limit counts levels: the root plus 255 nested elements make 256. SYSTEM_SETTINGS stands
    // beside the nested elements and adds no depth to them.
    EXPECT_TRUE (settings.XloadSettings());
    EXPECT_EQ (settings.region, 2);
}

TEST_F (SystemSettings, AFailedSaveKeepsTheOldFileAndTheChangedFlag)
{
    ASSERT_TRUE (settings.XsaveSettings());
    const auto before = fileText (settings.XgetSettingsFile());

    // A write-protected file makes the save fail before anything is replaced.
    ASSERT_TRUE (settings.XgetSettingsFile().setReadOnly (true));
    // Changed so that the text of a new save would differ from the stored one, and a replaced file
    // could not pass as the old one.
    settings.region = 7;
    settings.changed = true;

    EXPECT_FALSE (settings.XsaveSettings());
    // The flag has to stay set after a failure, since the region in memory is still not on disk.
    EXPECT_TRUE (settings.changed);
    EXPECT_EQ (fileText (settings.XgetSettingsFile()), before);
}

TEST_F (SystemSettings, InitialisationCreatesTheFolderByTheFrameworkRule)
{
    // Both the folder and the remembered path are removed, so initialisation has to work out the
    // path and create the folders by itself.
    ASSERT_TRUE (appFolder.deleteRecursively());
    // Only builds a path; the file is written further down, once initialisation has made its
    // folder.
    const auto keep = appFolder.getChildFile ("FirmwareCache/keep.bin");
    settings.applicationDataFolder = {};
    settings.XinitialiseSystem();

    EXPECT_EQ (settings.applicationDataFolder, appFolder.getFullPathName());
    EXPECT_FALSE (settings.applicationDataFolder.endsWithChar ('.'));
    EXPECT_TRUE (appFolder.getChildFile ("FirmwareCache").isDirectory());
    EXPECT_TRUE (appFolder.getChildFile ("DSPDesignTemplate").isDirectory());
    EXPECT_EQ (settings.productName, "Harborline");
    EXPECT_TRUE (settings.nativeControlStringEnabled);
    EXPECT_FALSE (settings.webBrowserEnabled);

    // A second start leaves what is there alone and reads the stored settings.
    ASSERT_TRUE (keep.replaceWithText ("firmware"));
    settings.region = 6;
    ASSERT_TRUE (settings.XsaveSettings());
    // The file now holds 6 and the record 0, with the flag set. The second start must bring back 6
    // and clear the flag, as a freshly loaded record has no unsaved change.
    settings.region = 0;
    settings.changed = true;
    settings.XinitialiseSystem();

    EXPECT_EQ (keep.loadFileAsString(), "firmware");
    EXPECT_EQ (settings.region, 6);
    EXPECT_FALSE (settings.changed);
}

TEST_F (SystemSettings, InitialisationFillsAnEmptyFontSlotFromThePreferredFonts)
{
    // The factory must be set before initialisation, which calls it. Of the preferred fonts
    // "First" is not in the list of available ones, so the choice falls on "Second" with its size
    // 2.
    XSystemSettings::XsetLookAndFeelFactory ([]
    {
        return std::make_unique<XFakeLookAndFeel> (juce::StringArray { "Second", "Third" },
                                                   std::vector<std::pair<juce::String, int>> { { "First", 3 }, { "Second", 2 } });
    });

    settings.XinitialiseSystem();
    // The settings own the look-and-feel; the cast only gives access to the members of the fake.
    auto* lookAndFeel = dynamic_cast<XFakeLookAndFeel*> (settings.XgetLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);

    EXPECT_EQ (settings.fontNames[0], "Second");
    EXPECT_EQ (settings.fontSizes[0], 2);
    // Filling an empty slot at start-up does not count as a change by the user, yet a later save
    // does store the font, as the lines below show.
    EXPECT_FALSE (settings.changed);

    ASSERT_TRUE (settings.XsaveSettings());
    EXPECT_TRUE (fileText (settings.XgetSettingsFile()).contains ("SELECTED_FONT_0=\"Second\" FONT_SIZE_0=\"2\""));
}

TEST_F (SystemSettings, AStoredFontNoLongerInstalledGivesWayButKeepsItsSize)
{
    // Saved with a font that the look-and-feel below does not offer, and with a size that differs
    // from the preferred 2, so it is clear which of the two sizes wins.
    settings.fontNames[0] = "Gone";
    settings.fontSizes[0] = 4;
    ASSERT_TRUE (settings.XsaveSettings());

    XSystemSettings::XsetLookAndFeelFactory ([]
    {
        return std::make_unique<XFakeLookAndFeel> (juce::StringArray { "Second" },
                                                   std::vector<std::pair<juce::String, int>> { { "Second", 2 } });
    });

    settings.XinitialiseSystem();
    auto* lookAndFeel = dynamic_cast<XFakeLookAndFeel*> (settings.XgetLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);

    EXPECT_EQ (settings.fontNames[0], "Second");
    // Only the name is replaced. The size belongs to the user's choice and must reach the
    // look-and-feel as well, not just the record.
    EXPECT_EQ (settings.fontSizes[0], 4);
    EXPECT_EQ (lookAndFeel->currentSize, 4);
}

TEST_F (SystemSettings, AStoredSizeIsAppliedAlsoWhenTheStoredFontIsTheOneTheLookAndFeelChoseWhenMade)
{
    settings.fontNames[0] = "Second";
    // Zero is a valid size, not a sign for "none", and it differs from the preferred 2.
    settings.fontSizes[0] = 0;
    ASSERT_TRUE (settings.XsaveSettings());

    // As the application's look-and-feel does when it is made: the preferred font, with its size.
    XSystemSettings::XsetLookAndFeelFactory ([]
    {
        auto lookAndFeel = std::make_unique<XFakeLookAndFeel> (juce::StringArray { "Second" },
                                                               std::vector<std::pair<juce::String, int>> { { "Second", 2 } });
        // Picks the font before the settings see the look-and-feel, so its name already equals the
        // stored one while its size is still 2. Initialisation that skipped an equal name would
        // leave that 2 in force.
        lookAndFeel->xpickPerferredFonts();
        return lookAndFeel;
    });

    settings.XinitialiseSystem();
    auto* lookAndFeel = dynamic_cast<XFakeLookAndFeel*> (settings.XgetLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);

    EXPECT_EQ (lookAndFeel->currentName, "Second");
    EXPECT_EQ (lookAndFeel->currentSize, 0) << "the stored size, not the preferred font's";
    EXPECT_EQ (settings.fontSizes[0], 0);
}

TEST_F (SystemSettings, ASizeSetWhileNoFaceIsChosenIsKeptWithTheFaceTheLookAndFeelDrawsWith)
{
    // No preferred face installed: the language's face stays empty, as the preferences open.
    XSystemSettings::XsetLookAndFeelFactory ([]
    {
        // "System Face" is available but not preferred, and "Preferred" is not available, so
        // start-up finds nothing to put in the slot.
        return std::make_unique<XFakeLookAndFeel> (juce::StringArray { "System Face" },
                                                   std::vector<std::pair<juce::String, int>> { { "Preferred", 2 } });
    });
    settings.XinitialiseSystem();
    ASSERT_EQ (settings.fontNames[0], "");

    ASSERT_TRUE (settings.XsetFontSize (0));
    // A size without a font name is not written to the file, so the setter must also fill in the
    // face in use, or the chosen size would be gone after the next start.
    EXPECT_EQ (settings.fontNames[0], "System Face");
    ASSERT_TRUE (settings.XsaveSettings());
    EXPECT_TRUE (fileText (settings.XgetSettingsFile()).contains ("SELECTED_FONT_0=\"System Face\" FONT_SIZE_0=\"0\""));

    // The next start.
    settings.XreleaseSystemObjects();
    // Release, reset and a new initialisation act as a restart within one process. The factory is
    // still set, so the new look-and-feel starts with the same fonts, and the size 0 can only come
    // from the file.
    settings.XsetDefaultSettings();
    settings.XinitialiseSystem();
    auto* lookAndFeel = dynamic_cast<XFakeLookAndFeel*> (settings.XgetLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);

    EXPECT_EQ (settings.fontSizes[0], 0);
    EXPECT_EQ (lookAndFeel->currentSize, 0);
    EXPECT_EQ (lookAndFeel->currentName, "System Face");
}

TEST_F (SystemSettings, FontSlotSettersReportChangesOnly)
{
    EXPECT_FALSE (settings.XsetFontSize (3)) << "no look-and-feel";
    EXPECT_FALSE (settings.XsetFontName ("Second")) << "no look-and-feel";

    XSystemSettings::XsetLookAndFeelFactory ([]
    {
        return std::make_unique<XFakeLookAndFeel> (juce::StringArray { "Second" },
                                                   std::vector<std::pair<juce::String, int>> { { "Second", 2 } });
    });
    settings.XinitialiseSystem();
    // The setters work on the slot of the current language, so from here on slot 3 changes and not
    // slot 0. The language is set after initialisation, which would otherwise read it anew.
    settings.language = 3;
    settings.changed = false;

    EXPECT_TRUE (settings.XsetFontSize (5));
    EXPECT_EQ (settings.fontSizes[3], 5);
    EXPECT_TRUE (settings.changed);
    // The same size again is no change and returns false. The caller can use the result to tell
    // whether anything needs to be redone.
    EXPECT_FALSE (settings.XsetFontSize (5));

    // An empty name is refused, so a slot cannot be cleared through this setter.
    EXPECT_FALSE (settings.XsetFontName (""));
    EXPECT_TRUE (settings.XsetFontName ("Other"));   // stored even when the look-and-feel refuses it
    EXPECT_EQ (settings.fontNames[3], "Other");
    EXPECT_FALSE (settings.XsetFontName ("Other"));

    settings.changed = false;
    // Picking the preferred font replaces both parts of the slot, "Other" by "Second" and 5 by 2,
    // and marks the record as changed, unlike the filling at start-up.
    settings.XpickPreferredFont();
    EXPECT_EQ (settings.fontNames[3], "Second");
    EXPECT_EQ (settings.fontSizes[3], 2);
    EXPECT_TRUE (settings.changed);
}

TEST_F (SystemSettings, ReleasingTwiceIsHarmless)
{
    XSystemSettings::XsetLookAndFeelFactory ([] { return std::make_unique<XFakeLookAndFeel> (juce::StringArray(), std::vector<std::pair<juce::String, int>>()); });
    settings.XinitialiseSystem();
    // Gives the release both objects to let go of: a look-and-feel and a device identity.
    settings.XloadSystemDeviceXML (std::make_unique<XFakeDeviceIdentity>(), {}, {}, {});

    settings.XreleaseSystemObjects();
    // The second call finds nothing left to release and must get by with that, so callers need not
    // keep track of whether a release has already taken place.
    settings.XreleaseSystemObjects();

    EXPECT_EQ (settings.XgetLookAndFeel(), nullptr);
    settings.XwithSystemDevice ([] (XDeviceIdentity* identity) { EXPECT_EQ (identity, nullptr); });
}

TEST (LocalAddresses, LeaveOutLoopbackUnspecifiedAndMulticast)
{
    const juce::Array<juce::IPAddress> addresses { juce::IPAddress ("127.0.0.1"), juce::IPAddress ("192.168.1.20"),
                                                   juce::IPAddress ("0.0.0.0"), juce::IPAddress ("224.0.0.1"),
                                                   juce::IPAddress ("239.255.255.250"), juce::IPAddress ("223.1.1.1"),
                                                   juce::IPAddress ("240.0.0.1"), juce::IPAddress ("10.0.0.5") };
    // An old entry shows that the list is replaced and not added to.
    juce::StringArray list { "stale" };
    XUtility::XgetLocalIPAddresses (list, addresses);

    // The kept addresses stay in the order in which they were given.
    EXPECT_EQ (list, (juce::StringArray { "192.168.1.20", "223.1.1.1", "240.0.0.1", "10.0.0.5" }));

    // With nothing left after filtering, the list must end up empty and not keep the result of the
    // call before.
    XUtility::XgetLocalIPAddresses (list, { juce::IPAddress ("127.0.0.1"), juce::IPAddress ("224.0.0.251") });
    EXPECT_TRUE (list.isEmpty());
}

TEST_F (SystemSettings, HelpDocumentFollowsTheLanguageSetting)
{
    // The table entry at index 1 is compared with the address for edition 1, so the argument and
    // the table index go together.
    const auto& edition = XUtility::XgetEditionTable()[1];
    settings.language = 3;
    EXPECT_EQ (XUtility::XgetHelpDocumentAddress (1), edition.helpBaseAddress + edition.helpDocuments[3]);

    // A language without a document of its own falls back to the first entry, while an edition
    // number such as 8, which gives no address, yields an empty string.
    settings.language = 42;
    EXPECT_EQ (XUtility::XgetHelpDocumentAddress (1), edition.helpBaseAddress + edition.helpDocuments[0]);
    EXPECT_EQ (XUtility::XgetHelpDocumentAddress (8), "");
}

TEST_F (SystemSettings, TheSerialBridgeAccessCodeIsStoredOnlyOnceItDiffersFromTheFactoryCode)
{
    EXPECT_EQ (settings.getSerialBridgeAccessCode(), "738264");

    settings.changed = false;
    // Exactly six characters, the length the code must have, and four of them need escaping in an
    // XML attribute.
    EXPECT_TRUE (settings.setSerialBridgeAccessCode ("a\"<&b>"));
    EXPECT_TRUE (settings.changed);
    ASSERT_TRUE (settings.XsaveSettings());
    // The closing bracket in the expected text shows that the code is the last attribute written.
    EXPECT_TRUE (fileText (settings.XgetSettingsFile()).contains (" IP232_ACCESS_CODE=\"a&quot;&lt;&amp;b&gt;\">"))
        << fileText (settings.XgetSettingsFile());

    // The reset brings back the factory code, so the custom one found after the load must have
    // come from the file.
    settings.XsetDefaultSettings();
    EXPECT_EQ (settings.getSerialBridgeAccessCode(), "738264");
    ASSERT_TRUE (settings.XloadSettings());
    EXPECT_EQ (settings.getSerialBridgeAccessCode(), "a\"<&b>");

    // Going back to the factory code must remove the attribute from the file, not store the
    // factory value.
    EXPECT_TRUE (settings.setSerialBridgeAccessCode ("738264"));
    ASSERT_TRUE (settings.XsaveSettings());
    EXPECT_FALSE (fileText (settings.XgetSettingsFile()).contains ("IP232_ACCESS_CODE"));

    settings.changed = false;
    // The result says that the code was accepted, not that it changed: true here although the flag
    // stays clear. The font setters differ, as they return false for an equal value.
    EXPECT_TRUE (settings.setSerialBridgeAccessCode ("738264"));
    EXPECT_FALSE (settings.changed) << "setting the same code counts as a change";
}

TEST_F (SystemSettings, AnAccessCodeThatIsNotSixPrintableCharactersGivesTheFactoryCodeAndALineWithoutIt)
{
    // The name describes the row in failure messages. The tab and the non-ASCII rows are six
    // characters long, since the two bytes at the end of the latter form one character, so they
    // are refused for their content and not for their length.
    struct Case { const char* name; juce::String code; };
    const Case cases[] = {
        { "five characters", "qz7#x" },
        { "seven characters", "qz7#xwv" },
        { "a tab", "qz7#x\t" },
        { "a character outside ASCII", juce::String::fromUTF8 ("qz7#x\xc3\xa9") },
        { "empty", "" },
    };

    for (const auto& c : cases)
    {
        {
            // Lives only in this block, so each half of the loop counts just the lines it caused
            // itself.
            XLogCapture capture (1);
            juce::XmlElement element ("SYSTEM_SETTINGS");
            element.setAttribute ("IP232_ACCESS_CODE", c.code);
            element.setAttribute ("LOG_TO_FILE", "TRUE");   // the file being read decides whether lines are written
            // A valid code that is not the factory one, so that the fallback can be seen. An
            // invalid code in the file must replace it and not leave it in force.
            ASSERT_TRUE (settings.setSerialBridgeAccessCode ("Other1"));
            ASSERT_TRUE (settings.XreadSettingsXML (element));

            EXPECT_EQ (settings.getSerialBridgeAccessCode(), "738264") << c.name;
            // The complete list is compared: exactly one line, and its text does not repeat the
            // refused code.
            EXPECT_EQ (capture.getMessages(), juce::StringArray {
                "XSystemSettings->XreadSettingsXML: Invalid serial-bridge access code. The default code is used." }) << c.name;
        }

        {
            XLogCapture capture (1);
            ASSERT_TRUE (settings.setSerialBridgeAccessCode ("Other1"));
            // Refusing is not the same as leaving things alone: the call returns false and also
            // puts the factory code in place of the valid one set just before.
            EXPECT_FALSE (settings.setSerialBridgeAccessCode (c.code)) << c.name;
            EXPECT_EQ (settings.getSerialBridgeAccessCode(), "738264") << c.name;
            EXPECT_EQ (capture.getMessages(), juce::StringArray {
                "XSystemSettings->setSerialBridgeAccessCode: Invalid serial-bridge access code. The default code is used." }) << c.name;
        }
    }

    // Blank and tilde are the first and last printable ASCII characters, so this tests both ends
    // of the accepted range.
    EXPECT_TRUE (settings.setSerialBridgeAccessCode (" ~ab!?")) << "blank and tilde are printable";
}
