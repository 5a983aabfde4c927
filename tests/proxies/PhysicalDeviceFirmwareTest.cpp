/*
 * Tests that load firmware files into physical devices by three routes: over the network, as a
 * recovery file over the network, and over USB. The tests build small images in a temporary
 * folder, put a boot identifier into the proxy's definition and hand the file's path to the
 * device. They then check the return value, the error text and the commands that a recording proxy
 * collected. An accepted image is held by the device, and the network command carries that same
 * object as its argument; a refused image is not kept. Error texts come from a fake lookup, so
 * they read "message row" and a number.
 */
#include "model/XDravikFirmware.h"
#include "model/XDravikRecoveryFirmware.h"
#include "model/XTavrinFirmware.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XRackPanelProxies.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"

#include "XFakeTextLookup.h"
#include "XMessageLoop.h"
#include "XQueueRecordingProxy.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Compact images spell the identifier as hex text, rack recovery files carry it as two raw
    // bytes. So 0x2021 is matched by the characters "2021", and 0x5031 by the bytes 0x50 and 0x31.
    constexpr juce::uint16 compactBootID = 0x2021;
    constexpr juce::uint16 rackBootID = 0x5031;

    void appendBigEndian (std::string& bytes, juce::uint32 value)
    {
        // Shifts of 24, 16, 8 and 0 put the highest byte first, so 5 becomes 00 00 00 05. The
        // counter has to be signed, because the loop ends when it drops to -8.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += (char) ((value >> shift) & 0xff);
    }

    /** A compact image whose tag carries the model identifier (four hex digits) and type 00. */
    std::string compactImage (const char* modelID)
    {
        // The tag is the last six characters: "2021" as modelID makes the image end in "202100".
        // The USB test reads just those six back.
        return std::string ("0123456789ABCDEF") + "0001" + "0012" + modelID + "00";
    }

    /** Bytes whose first four are the CRC of the rest, as rack images and recovery files start. */
    std::string withCRC (const std::string& rest)
    {
        std::string bytes;
        // The CRC covers all that follows it and not its own four bytes, so altering either side
        // makes the file fail the check.
        appendBigEndian (bytes, RackImageFrame::computeCRC (reinterpret_cast<const juce::uint8*> (rest.data()), rest.size()));
        return bytes + rest;
    }

    /** A rack firmware archive: a zip whose one entry is a framed image. */
    std::string rackArchive()
    {
        // A hex escape takes in every hex digit that follows it. The space after \x34 ends the
        // escape; a letter from a to f in its place would become part of it.
        const std::string payload = "\x12\x34 rack firmware";
        std::string rest;
        // The payload's length stands in front of it and is covered by the CRC. Here 2 bytes and
        // 14 characters make 16, written as 00 00 00 10.
        appendBigEndian (rest, (juce::uint32) payload.size());
        const auto image = withCRC (rest + payload);

        juce::MemoryOutputStream out;
        juce::ZipFile::Builder builder;
        // The builder takes ownership of the stream and deletes it. The true makes the stream keep
        // its own copy of the image bytes, and 9 is the strongest compression level.
        builder.addEntry (new juce::MemoryInputStream (image.data(), image.size(), true), 9, "firmware.img",
                          juce::Time::getCurrentTime());
        EXPECT_TRUE (builder.writeToStream (out, nullptr));
        // The length is passed along because an archive contains zero bytes, at which a plain C
        // string would end.
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    /** A rack recovery file of the boot identifier: CRC, the two bytes, then a body. */
    std::string recoveryFile (juce::uint16 bootID, const std::string& body)
    {
        // With braces the string is made of the two listed characters; parentheses would read them
        // as a count and a fill character. The identifier 0x5031 becomes 0x50, 0x31, and the CRC
        // covers both bytes and the body.
        return withCRC (std::string { (char) (bootID >> 8), (char) (bootID & 0xff) } + body);
    }

    class PhysicalDeviceFirmware : public ::testing::Test
    {
    protected:
        // The devices and proxies local to a test are gone by now, but the fixture's members are
        // not. Messages still pending are thus delivered while the sandbox and the text lookup
        // exist.
        void TearDown() override
        {
            dispatchPendingMessages();
        }

        juce::String file (const std::string& name, const std::string& bytes) const
        {
            return juce::File (folder.addFile (name, bytes).string()).getFullPathName();
        }

        /** A recording proxy of the class with the boot ID in its definition, online. */
        template <typename Proxy, typename Identity>
        std::unique_ptr<XQueueRecordingProxy<Proxy>> makeProxy (juce::uint16 bootID, bool online = true)
        {
            // A boot ID of 0 stands for a definition without the attribute, not for the value 0x0.
            // Otherwise 0x2021 is written as BOOT_ID="0x2021".
            definitions.push_back (makeDeviceDefinition (bootID != 0 ? "BOOT_ID=\"0x" + juce::String::toHexString ((int) bootID) + "\""
                                                                     : juce::String()));
            auto proxy = std::make_unique<XQueueRecordingProxy<Proxy>> (std::make_unique<Identity>());
            // The proxy gets a raw pointer, so the definition stays owned by the fixture and
            // outlives the proxies local to a test.
            proxy->XsetDeviceDefinitionCache (definitions.back().get());
            proxy->XsetOnlineFlag (online);
            return proxy;
        }

        // The defaults describe a device that is online and has a boot ID, so a test spells out
        // only what departs from that.
        auto compact (juce::uint16 bootID = compactBootID, bool online = true)
        {
            return makeProxy<XHalvoranDeviceProxy, XHalvoranDeviceID> (bootID, online);
        }

        // Uses the DSP proxy as the representative of the rack family, with the rack kind of
        // identity.
        auto rack (juce::uint16 bootID = rackBootID, bool online = true)
        {
            return makeProxy<XDravikDSPDeviceProxy, XDravikDeviceID> (bootID, online);
        }

        /** A physical device of the class, made by the factory as the registry makes it. */
        static std::unique_ptr<XHalvoranPhysicalDevice> deviceOfClass (int typeID, XHalvoranDeviceProxy& proxy)
        {
            // Registers the classes on each call, so a test that uses this helper needs no setup
            // of its own.
            XregisterProxyClasses();
            auto created = XBaseObject::XcreateObject (typeID, nullptr, &proxy);

            // The cast proves the class before ownership is moved. On a mismatch the object is
            // still owned by created, which frees it on return.
            if (dynamic_cast<XHalvoranPhysicalDevice*> (created.get()) == nullptr)
            {
                ADD_FAILURE() << "no physical device of class " << typeID;
                return {};
            }

            // The object changes from the base pointer to one of the device class. The static_cast
            // relies on the check above, and release leaves a single owner.
            return std::unique_ptr<XHalvoranPhysicalDevice> (static_cast<XHalvoranPhysicalDevice*> (created.release()));
        }

        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XTemporaryFolder folder;
        // Held by unique_ptr so that a definition keeps its address when the vector grows; proxies
        // made earlier still point to it.
        std::vector<std::unique_ptr<XDravikDeviceDefinition>> definitions;
    };
}

//==============================================================================
TEST_F (PhysicalDeviceFirmware, AnOfflineDeviceTakesNoNetworkFirmware)
{
    // The image carries the compact model's own identifier, so the compact device's refusal comes
    // from being offline and not from the file.
    const auto image = file ("image.hex", compactImage ("2021"));
    auto compactProxy = compact (compactBootID, false);
    auto rackProxy = rack (rackBootID, false);
    auto lumora = makeProxy<XLumoraDeviceProxy, XDravikDeviceID> (rackBootID, false);

    struct Case { const char* name; XHalvoranDeviceProxy* proxy; int typeID; const char* recoveryError; };
    // The recovery column differs because a compact device answers row 327 even when offline: that
    // the family has no recovery is decided before the online state. The other two report row 210,
    // as for a normal load.
    const Case cases[] = {
        { "compact",            compactProxy.get(), XHalvoranPhysicalDevice::typeID,  "message row 327" },
        { "rack DSP",           rackProxy.get(),    XDravikDSPPhysicalDevice::typeID, "message row 210" },
        { "touch-screen panel", lumora.get(),       XLumoraPhysicalDevice::typeID,    "message row 210" },
    };

    for (const auto& c : cases)
    {
        auto device = deviceOfClass (c.typeID, *c.proxy);
        ASSERT_NE (device, nullptr) << c.name;
        juce::String error;
        EXPECT_FALSE (device->XloadDeviceFirmware (1, image, error)) << c.name;
        EXPECT_EQ (error, "message row 210") << c.name;
        // Without this, the row 210 left by the first call would satisfy the next check even if
        // the second call set no text.
        error.clear();
        EXPECT_FALSE (device->XloadDeviceRecoveryFirmware (4, image, error)) << c.name;
        EXPECT_EQ (error, c.recoveryError) << c.name << ": a compact device never boots a recovery file";
        EXPECT_EQ (device->getFirmwareImage(), nullptr) << c.name;
    }

    EXPECT_TRUE (compactProxy->queued.empty());
    EXPECT_TRUE (rackProxy->queued.empty());
    EXPECT_TRUE (lumora->queued.empty());
}

TEST_F (PhysicalDeviceFirmware, ACompactImageMustCarryTheModelsBootID)
{
    const auto matching = file ("matching.hex", compactImage ("2021"));
    const auto other = file ("other.hex", compactImage ("2022"));

    struct Case { const char* name; juce::uint16 bootID; int kind; juce::String path; bool queued; };
    // Only kind 1 is compared with the model. Kinds 2 and 3 are accepted with the tag 2022 on a
    // 2021 model, and kind 3 even on a model without a boot ID.
    const Case cases[] = {
        { "the model's image",             compactBootID, 1, matching, true },
        { "another model's image",         compactBootID, 1, other,    false },
        { "a model without boot ID",       0,             1, matching, false },
        { "an archive is not checked",     compactBootID, 2, other,    true },
        { "nor is an Android archive",     0,             3, other,    true },
    };

    for (const auto& c : cases)
    {
        auto proxy = compact (c.bootID);
        XHalvoranPhysicalDevice device (proxy.get());
        juce::String error;

        EXPECT_EQ (device.XloadDeviceFirmware (c.kind, c.path, error), c.queued) << c.name;
        EXPECT_EQ (proxy->queued.size(), c.queued ? 1u : 0u) << c.name;
        // Holding an image and having queued a command must agree, so a refusal leaves nothing
        // behind that looks like a load in progress.
        EXPECT_EQ (device.getFirmwareImage() != nullptr, c.queued) << c.name << ": a refused image is let go";

        if (c.queued)
        {
            // A network load is queued as command 23. Its first argument is the very object the
            // device holds, not a copy, which is why pointers are compared.
            const auto command = proxy->onlyCommand();
            EXPECT_EQ (command.command, 23) << c.name;
            EXPECT_EQ (command.arguments[0].getObject(), device.getFirmwareImage().get()) << c.name;
            EXPECT_EQ (device.getFirmwareImage()->getKind(), c.kind) << c.name;
        }
    }

    // The tag check names what it expected.
    auto proxy = compact();
    XHalvoranPhysicalDevice device (proxy.get());
    juce::String error;
    EXPECT_FALSE (device.XloadDeviceFirmware (1, other, error));
    // Only the start is compared, because the text goes on after the row number.
    EXPECT_TRUE (error.startsWith ("message row 213")) << error;
}

TEST_F (PhysicalDeviceFirmware, ARackArchiveNeedsABootIDAndTheTouchScreenPanelOnlyItsApplication)
{
    const auto archive = file ("firmware.xfw", rackArchive());
    // Plain text under a zip name. That it is queued for the touch-screen panel shows that its
    // content is not examined at this stage.
    const auto application = file ("panel.zip", "application archive");

    struct Case { const char* name; bool lumora; juce::uint16 bootID; int kind; juce::String path; bool queued; };
    // Kind 4 depends on the boot ID and is refused without one, while kind 3 goes through with a
    // boot ID of 0. The touch-screen panel refuses kind 4 even when the archive is intact and a
    // boot ID is set.
    const Case cases[] = {
        { "rack archive",                      false, rackBootID, 4, archive,     true },
        { "rack archive, model without ID",    false, 0,          4, archive,     false },
        { "rack application archive",          false, 0,          3, archive,     true },
        { "touch-screen application",          true,  0,          3, application, true },
        { "touch-screen given a rack archive", true,  rackBootID, 4, archive,     false },
    };

    for (const auto& c : cases)
    {
        // The two recording proxies are different types, so each branch is converted to the base
        // pointer first; the conditional needs one common type.
        auto proxy = c.lumora ? std::unique_ptr<XHalvoranDeviceProxy> (makeProxy<XLumoraDeviceProxy, XDravikDeviceID> (c.bootID))
                              : std::unique_ptr<XHalvoranDeviceProxy> (rack (c.bootID));
        auto device = deviceOfClass (c.lumora ? XLumoraPhysicalDevice::typeID : XDravikDSPPhysicalDevice::typeID, *proxy);
        ASSERT_NE (device, nullptr) << c.name;
        juce::String error;

        EXPECT_EQ (device->XloadDeviceFirmware (c.kind, c.path, error), c.queued) << c.name;
        EXPECT_EQ (device->getFirmwareImage() != nullptr, c.queued) << c.name;

        if (c.queued)
        {
            // The same kind 3 ends up in different image classes: a rack device uses
            // XDravikFirmware, the touch-screen panel does not.
            const bool rackImage = dynamic_cast<XDravikFirmware*> (device->getFirmwareImage().get()) != nullptr;
            EXPECT_EQ (rackImage, ! c.lumora) << c.name;
        }
    }
}

TEST_F (PhysicalDeviceFirmware, ARefusedQueueReportsRow214AndLetsTheImageGo)
{
    auto proxy = compact();
    // Makes the proxy turn the command down. The device is online and the image matches, so the
    // queue is the one step left that can fail.
    proxy->refusing = true;
    XHalvoranPhysicalDevice device (proxy.get());
    juce::String error;

    EXPECT_FALSE (device.XloadDeviceFirmware (1, file ("image.hex", compactImage ("2021")), error));
    EXPECT_EQ (error, "message row 214");
    // A refusal that comes this late must still release the image that was already loaded.
    EXPECT_EQ (device.getFirmwareImage(), nullptr);
}

TEST_F (PhysicalDeviceFirmware, RecoveryOverTheNetworkIsForRackDevicesOfTheFilesBootID)
{
    const auto image = file ("image.hex", compactImage ("2021"));
    auto compactProxy = compact();
    XHalvoranPhysicalDevice compactDevice (compactProxy.get());
    juce::String error;
    EXPECT_FALSE (compactDevice.XloadDeviceRecoveryFirmware (4, image, error));
    EXPECT_EQ (error, "message row 327");

    // The rack control panel speaks the compact protocol: no recovery either.
    auto controlProxy = makeProxy<XDravikControlDeviceProxy, XHalvoranDeviceID> (compactBootID);
    // The class carries a rack name, but its proxy is built with the compact identity and boot ID,
    // and it has to answer with the compact family's row 327.
    XDravikControlPhysicalDevice controlDevice (controlProxy.get());
    error.clear();
    EXPECT_FALSE (controlDevice.XloadDeviceRecoveryFirmware (4, image, error));
    EXPECT_EQ (error, "message row 327");

    // The first file has a valid CRC but names another model. The second passes both checks and
    // has a body too short for its parts. The third has its four CRC bytes replaced by "XXXX"
    // while the rest, and so the length, stays the same.
    const auto otherModel = file ("other.rcv", recoveryFile (0x1234, "body"));
    const auto thisModel = file ("this.rcv", recoveryFile (rackBootID, "too short for four parts"));
    const auto spoiled = file ("spoiled.rcv", "XXXX" + recoveryFile (rackBootID, "body").substr (4));

    struct Case { const char* name; juce::uint16 bootID; int kind; juce::String path; const char* error; };
    // Row 301 means the file was turned down by its kind, CRC or identifier; row 214 means it
    // passed those and then did not load. The last case gets row 214, so the checks come before
    // the body is taken apart.
    const Case cases[] = {
        { "another model's file",       rackBootID, 4, otherModel, "message row 301" },
        { "a file whose CRC fails",     rackBootID, 4, spoiled,    "message row 301" },
        { "a model without boot ID",    0,          4, thisModel,  "message row 301" },
        { "another kind",               rackBootID, 1, thisModel,  "message row 301" },
        { "a file that does not load",  rackBootID, 4, thisModel,  "message row 214" },
    };

    for (const auto& c : cases)
    {
        auto proxy = rack (c.bootID);
        XDravikDSPPhysicalDevice device (proxy.get());
        error.clear();

        EXPECT_FALSE (device.XloadDeviceRecoveryFirmware (c.kind, c.path, error)) << c.name;
        EXPECT_EQ (error, c.error) << c.name;
        EXPECT_TRUE (proxy->queued.empty()) << c.name;
        EXPECT_EQ (device.getFirmwareImage(), nullptr) << c.name;
    }
}

TEST_F (PhysicalDeviceFirmware, ARackRecoveryFileOfTheModelsBootIDIsQueuedAsItsNetworkBuffer)
{
    // Four parts: the first, the second of its fixed size, then the two that travel over the network.
    std::string body;
    // Three parts have their length in front: 3 for "one", 5 for "three", 4 for "four". The second
    // has none, since its size is fixed, so a wrong number of filler bytes would shift all that
    // follows.
    appendBigEndian (body, 3);
    body += "one" + std::string (XDravikRecoveryFirmware::secondPartSize, '\x5A');
    appendBigEndian (body, 5);
    body += "three";
    appendBigEndian (body, 4);
    body += "four";
    const auto recovery = file ("recovery.bin", recoveryFile (rackBootID, body));

    auto proxy = rack();
    XDravikDSPPhysicalDevice device (proxy.get());
    juce::String error;

    ASSERT_TRUE (device.XloadDeviceRecoveryFirmware (4, recovery, error)) << error;
    EXPECT_TRUE (error.isEmpty()) << error;

    auto* image = dynamic_cast<XDravikRecoveryFirmware*> (device.getFirmwareImage().get());
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getRecoveryKind(), XDravikRecoveryFirmware::fourPartKind);
    // Parts are counted from 1, so part 3 is the first of the two that go over the network.
    EXPECT_EQ (image->getPart (3).toString(), "three");
    EXPECT_FALSE (image->getData().isEmpty()) << "the network recovery archive";

    const auto command = proxy->onlyCommand();
    EXPECT_EQ (command.command, 23);
    // Has to be an ASSERT, because the next line reads argument 0.
    ASSERT_EQ (command.arguments.size(), 1);
    EXPECT_EQ (command.arguments[0].getObject(), image);
}

//==============================================================================
TEST_F (PhysicalDeviceFirmware, ACompactUSBRecoveryImageIsRetaggedWithTheModelsBootID)
{
    // On a 2021 model, the tag 4040 marks a recovery image and 2021 an application image. The
    // table below pairs each with the kind that accepts it.
    const auto recovery = file ("recovery.hex", compactImage ("4040"));
    const auto application = file ("application.hex", compactImage ("2021"));

    struct Case { const char* name; int kind; juce::String path; bool queued; const char* tag; };
    // Kind 1 takes the recovery image and kind 0 the application image; crossing them is refused.
    // Both accepted images end in "202100": the first had its 4040 replaced, the second already
    // carried the right tag.
    const Case cases[] = {
        { "recovery image, kind 1",         1, recovery,    true,  "202100" },
        { "application image, kind 1",      1, application, false, nullptr },
        { "application image, kind 0",      0, application, true,  "202100" },
        { "recovery image, kind 0",         0, recovery,    false, nullptr },
        { "any other kind",                 2, recovery,    false, nullptr },
    };

    for (const auto& c : cases)
    {
        auto proxy = compact();
        XHalvoranPhysicalDevice device (proxy.get());
        juce::String error;

        EXPECT_EQ (device.XloadDeviceUSBFirmware (c.kind, "USB Serial (ttyUSB0)", c.path, error), c.queued) << c.name;
        EXPECT_EQ (proxy->queued.size(), c.queued ? 1u : 0u) << c.name;

        if (c.queued)
        {
            const auto image = device.getFirmwareImage();
            ASSERT_NE (image, nullptr) << c.name;
            // USB loads are queued as command 24, where network loads use 23.
            EXPECT_EQ (proxy->onlyCommand().command, 24) << c.name;
            // The kind passed in, 0 or 1, only selects the check. The image itself is stored with
            // this one kind in both cases.
            EXPECT_EQ (image->getKind(), XTavrinFirmware::kindHalvoranImage) << c.name;
            // The port's name travels with the image as its description.
            EXPECT_EQ (image->getDescription(), "USB Serial (ttyUSB0)") << c.name;
            EXPECT_EQ (image->getData().toString().getLastCharacters (6), c.tag) << c.name;
        }
    }

    // With no boot ID there is nothing to write into the tag, so even a proper recovery image is
    // refused.
    auto withoutBootID = compact (0);
    XHalvoranPhysicalDevice device (withoutBootID.get());
    juce::String error;
    EXPECT_FALSE (device.XloadDeviceUSBFirmware (1, "USB", recovery, error));
    EXPECT_EQ (device.getFirmwareImage(), nullptr);
}

TEST_F (PhysicalDeviceFirmware, RackUSBImagesOfBoardKindsSkipTheIdentifierCheck)
{
    const auto otherModel = file ("other.bin", recoveryFile (0x1234, "board image"));
    const auto thisModel = file ("this.bin", recoveryFile (rackBootID, "cpu image"));

    struct Case { const char* name; int kind; juce::String path; bool queued; const char* error; };
    // Kinds 4 and 5 accept a file marked 0x1234 on a 0x5031 model, while kind 2 compares the two.
    // In the error text, "message row 213" is followed directly by "5031->1234", the expected and
    // the found identifier, so the digits run together. An empty path stands for a file that
    // cannot be read.
    const Case cases[] = {
        { "main board",                     4, otherModel, true,  "" },
        { "IO board",                       5, otherModel, true,  "" },
        { "another kind, this model",       2, thisModel,  true,  "" },
        { "another kind, another model",    2, otherModel, false, "message row 2135031->1234" },
        { "a file that cannot be read",     4, {},         false, "message row 214" },
    };

    for (const auto& c : cases)
    {
        auto proxy = rack();
        XDravikDSPPhysicalDevice device (proxy.get());
        juce::String error;

        EXPECT_EQ (device.XloadDeviceUSBFirmware (c.kind, "USB Serial (ttyUSB1)", c.path, error), c.queued) << c.name;
        // An accepted load must leave the text empty, so the error is compared in every case.
        EXPECT_EQ (error, c.error) << c.name;
        EXPECT_EQ (proxy->queued.size(), c.queued ? 1u : 0u) << c.name;

        if (c.queued)
        {
            auto* image = dynamic_cast<XDravikRecoveryFirmware*> (device.getFirmwareImage().get());
            ASSERT_NE (image, nullptr) << c.name;
            EXPECT_EQ (proxy->onlyCommand().command, 24) << c.name;
            // Unlike a compact image, the rack image keeps the kind it was loaded with.
            EXPECT_EQ (image->getRecoveryKind(), c.kind) << c.name;
            EXPECT_EQ (image->getDescription(), "USB Serial (ttyUSB1)") << c.name;
        }
        else
        {
            EXPECT_EQ (device.getFirmwareImage(), nullptr) << c.name;
        }
    }

    // The image's bytes are shown as two hex fields two characters wide each.
    const auto smallBytes = file ("small.bin", recoveryFile (0x0102, "x"));
    auto proxy = rack();
    XDravikDSPPhysicalDevice device (proxy.get());
    juce::String error;
    EXPECT_FALSE (device.XloadDeviceUSBFirmware (2, "USB", smallBytes, error));
    EXPECT_EQ (error, "message row 2135031-> 1 2");
}

TEST_F (PhysicalDeviceFirmware, ADeviceOfAnotherFamilyLoadsNothingAndSaysNothing)
{
    // A proxy that is of neither the compact nor the rack family, so none of the three load routes
    // applies to it.
    XIP232DeviceProxy bridge (nullptr);
    XHalvoranPhysicalDevice device (&bridge);
    const auto image = file ("image.hex", compactImage ("2021"));
    // The starting text must survive all three calls. A caller therefore cannot count on a failed
    // load to set an error.
    juce::String error = "untouched";

    EXPECT_FALSE (device.XloadDeviceFirmware (1, image, error));
    EXPECT_FALSE (device.XloadDeviceRecoveryFirmware (4, image, error));
    EXPECT_FALSE (device.XloadDeviceUSBFirmware (1, "USB", image, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (device.getFirmwareImage(), nullptr);
}

//==============================================================================
TEST_F (PhysicalDeviceFirmware, EachClassTakesTheFirmwareLoadsOfItsFamily)
{
    // Kind 2 is loaded without a look at the model, so one archive serves the compact and the rack
    // devices alike.
    const auto archive = file ("firmware.xfw", rackArchive());
    // Marked 0x1234, which matches none of the models below. It can be accepted because kind 4
    // over USB skips the identifier check.
    const auto boardImage = file ("board.bin", recoveryFile (0x1234, "board image"));

    // Names the behaviour expected of a class, which is not always what the class name suggests:
    // the rack control panel follows the compact path.
    enum class Path { compact, rack, lumora };
    using MakeProxy = std::function<std::unique_ptr<XHalvoranDeviceProxy>()>;

    // The proxy is made by a function, so each one is built when its case runs. The lambdas
    // capture this because makeProxy stores the definition in the fixture.
    struct Case { const char* name; int typeID; MakeProxy makeProxy; Path path; };
    const Case cases[] = {
        { "compact",              XHalvoranPhysicalDevice::typeID,       [this] { return compact(); },                                                   Path::compact },
        { "compact DSP",          XHalvoranDSPPhysicalDevice::typeID,    [this] { return makeProxy<XHalvoranDSPDeviceProxy, XHalvoranDeviceID> (compactBootID); }, Path::compact },
        { "mini panel",           XHalvoranMiniPhysicalDevice::typeID,   [this] { return makeProxy<XHalvoranMiniDeviceProxy, XHalvoranDeviceID> (compactBootID); }, Path::compact },
        { "touch panel",          XHalvoranTouchPhysicalDevice::typeID,  [this] { return makeProxy<XHalvoranTouchDeviceProxy, XHalvoranDeviceID> (compactBootID); }, Path::compact },
        { "PC panel",             XHalvoranPCPhysicalDevice::typeID,     [this] { return makeProxy<XHalvoranPCDeviceProxy, XHalvoranDeviceID> (compactBootID); }, Path::compact },
        { "site manager",         XHalvoranSMPhysicalDevice::typeID,     [this] { return makeProxy<XHalvoranSMDeviceProxy, XHalvoranDeviceID> (compactBootID); }, Path::compact },
        { "rack control panel",   XDravikControlPhysicalDevice::typeID,  [this] { return makeProxy<XDravikControlDeviceProxy, XHalvoranDeviceID> (compactBootID); }, Path::compact },
        { "rack DSP",             XDravikDSPPhysicalDevice::typeID,      [this] { return makeProxy<XDravikDSPDeviceProxy, XDravikDeviceID> (rackBootID); },  Path::rack },
        { "wall panel",           XPelmaPhysicalDevice::typeID,          [this] { return makeProxy<XPelmaDeviceProxy, XDravikDeviceID> (rackBootID); },      Path::rack },
        { "touch-screen panel",   XLumoraPhysicalDevice::typeID,         [this] { return makeProxy<XLumoraDeviceProxy, XDravikDeviceID> (rackBootID); },     Path::lumora },
    };

    for (const auto& c : cases)
    {
        // Declared before the device, so the device is destroyed first and never outlives the
        // proxy it was given.
        auto proxy = c.makeProxy();
        auto device = deviceOfClass (c.typeID, *proxy);
        ASSERT_NE (device, nullptr) << c.name;
        // Makes sure the factory built this very class. The helper accepts any class derived from
        // the base, so a wrong registration would otherwise pass.
        ASSERT_EQ (device->XgetObjectTypeID(), c.typeID) << c.name;

        // Over the network an archive of kind 2 goes into the family's image; the touch-screen panel refuses it.
        juce::String error;
        EXPECT_EQ (device->XloadDeviceFirmware (2, archive, error), c.path != Path::lumora) << c.name;
        // Null for the touch-screen panel. The cast below then gives null too, which is what its
        // path expects.
        const auto image = device->getFirmwareImage();
        EXPECT_EQ (image != nullptr, c.path != Path::lumora) << c.name;
        EXPECT_EQ (dynamic_cast<XDravikFirmware*> (image.get()) != nullptr, c.path == Path::rack) << c.name;

        // Only the rack family boots a recovery file over the network.
        error.clear();
        // Kind 1 is refused on every path, so the row number tells the families apart: 327 for a
        // compact device, 301 for the rest.
        EXPECT_FALSE (device->XloadDeviceRecoveryFirmware (1, archive, error)) << c.name;
        EXPECT_EQ (error, c.path == Path::compact ? "message row 327" : "message row 301") << c.name;

        // Over USB a board image of kind 4 is a rack recovery image; the compact family takes kinds 0 and 1 only.
        error = "untouched";
        EXPECT_EQ (device->XloadDeviceUSBFirmware (4, "USB", boardImage, error), c.path != Path::compact) << c.name;
        // The cast asks for the class of the image and not just whether there is one, since a
        // compact device had an archive loaded earlier in this pass.
        EXPECT_EQ (dynamic_cast<XDravikRecoveryFirmware*> (device->getFirmwareImage().get()) != nullptr,
                   c.path != Path::compact) << c.name;

        // A compact device refuses an unknown USB kind without a message, so the text set above
        // has to be unchanged.
        if (c.path == Path::compact)
        {
            EXPECT_EQ (error, "untouched") << c.name;
        }
    }
}
