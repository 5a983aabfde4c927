/*
 * Tests how the settings record takes in a device identity, either from SystemDevice.xml or, when
 * there is no such file, from an embedded default, and how that identity is written back. A test
 * may first put a file in the sandbox; load then hands a new fake identity to the settings, and
 * the checks look at the fake, the settings and the files on disk. The fake stays reachable by
 * reference after ownership has passed on, so it shows what was loaded into it.
 */
#include "XFakeDeviceIdentity.h"
#include "foundation/XSystemSettings.h"
#include "XNestedXml.h"
#include "XSettingsSandbox.h"
#include "foundation/XXmlText.h"

#include <gtest/gtest.h>

namespace
{
    class SystemDevice : public ::testing::Test
    {
    protected:
        // Loads a new fake identity and returns it (still owned by the settings).
        XFakeDeviceIdentity& load (const juce::String& mac, const juce::String& ip,
                                   const juce::StringArray& addresses = {})
        {
            // The reference is taken before the pointer is moved away. It stays valid only as long
            // as the settings keep this identity, so use the result of the latest call.
            auto identity = std::make_unique<XFakeDeviceIdentity>();
            auto& loaded = *identity;
            settings.XloadSystemDeviceXML (std::move (identity), mac, ip, addresses);
            return loaded;
        }

        juce::File systemDeviceFile() const { return sandbox.getApplicationFolder().getChildFile ("SystemDevice.xml"); }

        // Declared before the reference below, so the sandbox is in place when the settings are
        // first fetched.
        XSettingsSandbox sandbox;
        XSystemSettings& settings = XSystemSettings::XgetSystemSettings();
    };
}

TEST_F (SystemDevice, FirstStartTakesTheEmbeddedDefaultAndWritesOnlyTheSettings)
{
    auto& identity = load ("00-00-00-00-00-65", "192.168.0.30", { "192.168.0.30", "10.0.0.2" });

    EXPECT_EQ (identity.attributes["NAME"], "Harborline Dorozoro");
    EXPECT_EQ (identity.modelName, "Harborline");
    EXPECT_EQ (identity.ip, (std::array<juce::uint8, 4> { 192, 168, 0, 30 }));   // dotted order
    // The id follows from the MAC: its last byte, 65, is hexadecimal, 6 * 16 + 5 = 101, and the
    // bytes before it are zero.
    EXPECT_EQ (identity.id, 101u);
    EXPECT_EQ (identity.version, "4_0_0");
    EXPECT_EQ (settings.localAddresses, (juce::StringArray { "192.168.0.30", "10.0.0.2" }));

    // Taking the default must not create the device file. The address and MAC do reach the disk,
    // which is why the settings file is parsed again below instead of trusting the record.
    EXPECT_FALSE (systemDeviceFile().exists());
    EXPECT_EQ (settings.lastUsedIP, "192.168.0.30");
    EXPECT_EQ (settings.lastUsedMAC, "00-00-00-00-00-65");

    const auto stored = XUtility::XparseXMLFile (settings.XgetSettingsFile());
    ASSERT_NE (stored, nullptr);
    const auto* element = stored->getChildByName ("SYSTEM_SETTINGS");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("LAST_USED_IP"), "192.168.0.30");
    EXPECT_EQ (element->getStringAttribute ("LAST_USED_MAC"), "00-00-00-00-00-65");
}

TEST_F (SystemDevice, OfflineStartKeepsTheLoadedMACAndZeroAddress)
{
    // An empty MAC and address stand for a start without a network: the identity must keep four
    // zero bytes, and nothing may be remembered as last used.
    auto& identity = load ({}, {});

    EXPECT_EQ (identity.ip, (std::array<juce::uint8, 4> {}));
    EXPECT_EQ (identity.id, 0u);   // untouched: the fake starts at 0
    EXPECT_EQ (settings.lastUsedIP, "");
    EXPECT_EQ (settings.lastUsedMAC, "");
}

TEST_F (SystemDevice, AStoredWrongModelNameIsCorrectedAndWrittenBack)
{
    // The stored model name differs from the product's, so loading has to correct it both in
    // memory and in the file, while the name "Mine" is kept.
    ASSERT_TRUE (systemDeviceFile().replaceWithText (
        "<TAVRIN><DEVICE NAME=\"Mine\" MODEL_NAME=\"X\"/></TAVRIN>"));

    auto& identity = load ("00-00-00-00-00-65", "10.1.2.3");
    EXPECT_EQ (identity.attributes["NAME"], "Mine");
    EXPECT_EQ (identity.modelName, "Harborline");

    const auto written = XUtility::XparseXMLFile (systemDeviceFile());
    ASSERT_NE (written, nullptr);
    const auto* device = written->getChildByName ("DEVICE");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("MODEL_NAME"), "Harborline");
    EXPECT_EQ (device->getStringAttribute ("NAME"), "Mine");
}

TEST_F (SystemDevice, EveryDeviceElementIsLoadedInOrder)
{
    ASSERT_TRUE (systemDeviceFile().replaceWithText (
        "<TAVRIN><DEVICE NAME=\"First\" MODEL_NAME=\"Harborline\"/><OTHER NAME=\"No\"/>"
        "<DEVICE NAME=\"Second\"/></TAVRIN>"));
    // The whole text is compared after the load, so even a rewrite that only changed the layout
    // would show.
    const auto before = systemDeviceFile().loadFileAsString();

    auto& identity = load ("00-00-00-00-00-65", "10.1.2.3");
    EXPECT_EQ (identity.elementsLoaded, 2);
    // Both DEVICE elements go into the same identity, so the later NAME replaces "First", and
    // OTHER is passed over.
    EXPECT_EQ (identity.attributes["NAME"], "Second");
    EXPECT_EQ (systemDeviceFile().loadFileAsString(), before) << "a matching model name writes nothing";
}

TEST_F (SystemDevice, ADeeplyNestedFileLoadsNothingButTheStartGoesOn)
{
    // A usable DEVICE stands before the deep part, so a count of zero shows that the document is
    // refused as a whole and not read up to the nesting.
    ASSERT_TRUE (systemDeviceFile().replaceWithText ("<TAVRIN><DEVICE NAME=\"Deep\"/>"
                                                     + makeNestedElements ("X", 100000) + "</TAVRIN>"));

    auto& identity = load ("00-00-00-00-00-65", "10.1.2.3");
    EXPECT_EQ (identity.elementsLoaded, 0);
    EXPECT_EQ (identity.ip, (std::array<juce::uint8, 4> { 10, 1, 2, 3 }));
    EXPECT_EQ (settings.lastUsedIP, "10.1.2.3");
}

TEST_F (SystemDevice, SavingWritesTheFrameAroundTheIdentity)
{
    EXPECT_FALSE (settings.XsaveSystemDeviceXML()) << "no identity yet";

    auto& identity = load ("00-00-00-00-00-65", "10.1.2.3");
    // Changed directly in the identity the settings own: the save must ask the identity for its
    // present values.
    identity.attributes.set ("NAME", "Renamed");
    ASSERT_TRUE (settings.XsaveSystemDeviceXML());

    const auto text = systemDeviceFile().loadFileAsString();
    // Only the start and the end are compared. The header attributes in between are left open,
    // while the end fixes the attribute order and the separate closing tag.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n  <TAVRIN_HEADER XML_TYPE=\"4\"")) << text;
    EXPECT_TRUE (text.endsWith ("</TAVRIN_HEADER>\n<DEVICE NAME=\"Renamed\" MODEL_NAME=\"Harborline\" VERSION=\"4_0_0\">\n</DEVICE>\n</TAVRIN>")) << text;
}
