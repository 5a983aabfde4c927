/*
 * Checks how a stored device list is read back, refused or set aside. StoredDeviceList::read
 * returns the devices together with a refusal text; a refused list yields no devices, even when
 * some of it was readable. The caller's device limit bounds both the number of elements and the
 * bytes of the file. keepAside then moves a refused file out of the way under a name not yet
 * taken.
 */
#include "identity/XDravikDeviceID.h"
#include "proxies/StoredDeviceList.h"

#include "XNestedXml.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    // Eight elements in two lists, of which six are read: neither the DRAVIK_CONTROL entry, ID 5,
    // nor the OTHER element, ID 6, comes back as a device.
    const juce::String twoLists =
        "<TAVRIN><DEVICES>"
        "<DEVICE_IP232 ID=\"1\"/><DEVICE_DANTE ID=\"2\"/><DEVICE_DRAVIK ID=\"3\"/><DEVICE_HALVORAN ID=\"4\"/>"
        "<DEVICE_HALVORAN ID=\"5\" MODEL_NAME=\"DRAVIK_CONTROL\"/><OTHER ID=\"6\"/>"
        "</DEVICES><DEVICES><DEVICE_IP232 ID=\"7\"/><DEVICE_HALVORAN ID=\"8\"/></DEVICES></TAVRIN>";

    // The names stand in the order of the kind's enumerators, as the kind is used as the index; a
    // new or moved enumerator needs the same change here.
    juce::String describe (const StoredDeviceList::Contents& contents)
    {
        juce::StringArray kinds { "compact", "rack", "dante", "bridge" };
        juce::StringArray devices;

        for (const auto& device : contents.devices)
            devices.add (kinds[(int) device.kind] + " " + juce::String (device.record->XgetID()));

        return devices.joinIntoString (", ");
    }
}

TEST (StoredDeviceList, ReadsEachListInTheOrderTheDevicesAreBroughtBack)
{
    XTemporaryFolder folder;
    const auto file = folder.writeFile ("Devices.xml", twoLists);

    // A limit of 8 just admits the list, since the two elements that are not read count as well.
    // The first list comes back whole before the second begins.
    const auto contents = StoredDeviceList::read (file, 8);
    EXPECT_EQ (contents.refusal, "");
    EXPECT_EQ (describe (contents), "compact 4, rack 3, dante 2, bridge 1, compact 8, bridge 7") << "rack controls stay unread";
}

TEST (StoredDeviceList, RefusesWholeWhatCannotBeAListTheSystemWrote)
{
    XTemporaryFolder folder;
    const juce::String oneBridge ("<TAVRIN><DEVICES><DEVICE_IP232 ID=\"1\" NAME=\"Bridge\"/></DEVICES></TAVRIN>");

    struct Case { const char* name; juce::String text; int maxDevices; const char* reason; };

    // Dropping 24 characters takes the 19 of the two closing tags and 5 more, which cuts inside
    // the NAME value; the next row ends cleanly after the device but leaves both lists open. The
    // entities would expand to just 16 characters and are refused all the same. The long comment
    // is well-formed XML, so only its 18000 characters, beyond the 16384 bytes for one device, can
    // get that row refused.
    const Case cases[] = {
        { "cut short",            oneBridge.dropLastCharacters (24), 8, "" },
        { "cut after an element", oneBridge.upToLastOccurrenceOf ("/>", true, false), 8, "" },
        { "a stray byte",         oneBridge.replace (" NAME", "\x02 NAME"), 8, "" },
        { "declared entities",    "<!DOCTYPE TAVRIN [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                  + oneBridge.replace ("Bridge", "&b;"), 8, "" },
        { "nested too deep",      oneBridge.replace ("</DEVICES>", makeNestedElements ("X", 1000) + "</DEVICES>"), 8, "" },
        { "more devices than allowed", twoLists, 7, "it holds 8 devices, more than the 7 allowed" },
        { "more bytes than allowed", oneBridge.replace ("</DEVICES>", "<!--" + juce::String::repeatedString ("-x", 9000) + " --></DEVICES>"),
                                  1, "bytes long, more than the 16384 a list of 1 devices may take" },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.writeFile ("Devices.xml", c.text);
        const auto contents = StoredDeviceList::read (file, c.maxDevices);
        EXPECT_NE (contents.refusal, "") << c.name;
        EXPECT_TRUE (contents.refusal.contains (c.reason)) << c.name << ": " << contents.refusal;
        // The cut or overfull lists hold readable devices too, and none of them may come through.
        EXPECT_TRUE (contents.devices.empty()) << c.name;
    }

    // Neither a folder nor a pipe is read: a pipe would never end.
    const auto pipe = folder.getFolder().getChildFile ("pipe.xml");
    // Opening a pipe that has no writer would block, so the kind of file has to be checked before
    // it is opened.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { folder.getFolder(), pipe })
        EXPECT_EQ (StoredDeviceList::read (file, 8).refusal, "it is not a regular file") << file.getFullPathName();
}

TEST (StoredDeviceList, KeepsARefusedListAsideWithoutLosingAnEarlierOne)
{
    XTemporaryFolder folder;
    const auto list = folder.getFolder().getChildFile ("Devices.xml");

    ASSERT_TRUE (list.replaceWithText ("first"));
    const auto first = StoredDeviceList::keepAside (list);
    EXPECT_EQ (first, folder.getFolder().getChildFile ("Devices.xml.damaged"));

    ASSERT_TRUE (list.replaceWithText ("second"));
    // The plain .damaged name is taken by now, so this one has to go under another; both contents
    // are compared below.
    const auto second = StoredDeviceList::keepAside (list);
    EXPECT_NE (second, juce::File());
    EXPECT_NE (second, first);

    EXPECT_FALSE (list.exists());
    EXPECT_EQ (first.loadFileAsString(), "first");
    EXPECT_EQ (second.loadFileAsString(), "second");
    // An empty File tells the caller that nothing was moved.
    EXPECT_EQ (StoredDeviceList::keepAside (list), juce::File()) << "nothing to move";
}

TEST (StoredDeviceList, TheByteBoundLeavesRoomForAListOfTheLargestRecords)
{
    XTemporaryFolder folder;
    // 70 characters with ampersands and angle brackets, which take more bytes in the file because
    // XML has to escape them.
    const auto longText = juce::String::repeatedString ("Name & <more> ", 5);
    juce::MemoryOutputStream text;
    text << "<TAVRIN><DEVICES>";

    for (juce::uint64 key = 1; key <= 3; ++key)
    {
        XDravikDeviceID record;
        record.XsetID (key);
        record.XsetName (longText);
        record.XsetModelName (longText);
        record.XsetVersion (longText);

        // Every preset hash is filled with 32 characters, so no field is left short and the record
        // comes out large.
        for (int preset = 0; preset < XDeviceID::XnumPresetHashes; ++preset)
            record.XsetPresetHash (preset, juce::String::repeatedString ("f", 32));

        ASSERT_TRUE (record.XwriteXMLElement (text));
    }

    text << "</DEVICES></TAVRIN>";
    const auto file = folder.writeFile ("Devices.xml", text.toString());

    // The limit equals the number of records written, so the byte bound gets no slack from devices
    // that are absent.
    const auto contents = StoredDeviceList::read (file, 3);
    EXPECT_EQ (contents.refusal, "") << file.getSize() << " bytes";
    EXPECT_EQ (contents.devices.size(), 3u);
}
