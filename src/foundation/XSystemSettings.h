#pragma once

#include "foundation/XDeviceIdentity.h"
#include "foundation/XSystemLookAndFeel.h"
#include "foundation/XValueTables.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/**
    The one process-wide record of user preferences and shared run-time facts.

    The preferences marked "stored" are the attributes of the SYSTEM_SETTINGS
    element of "Settings.xml" in the application data folder; the rest exist
    only while the program runs (the folder itself, the product name, the
    PC's own device identity, its IPv4 addresses, the look-and-feel, a few
    flags).

    Get the record with XgetSystemSettings(), which applies the defaults on
    first use. Other subsystems read and write the fields directly, set
    changed when they change a preference, and call XsaveSettings() to bring
    the file up to date. Loading and saving run on the message thread; worker
    threads only read (LOG_TO_FILE is read by every log call and is atomic).
    The system-device identity is reached only under its lock.
*/
class XSystemSettings
{
public:
    //==============================================================================
    /** The record, with its defaults applied on first use. Any thread. */
    static XSystemSettings& XgetSystemSettings();

    /** Marks the record initialised, then resets every stored preference to its
        default, drops the system-device identity, clears the offline flag, sets
        the version text and switches the text tables to LANGUAGE. */
    void XsetDefaultSettings();

    /** Reads "Settings.xml"; true when its SYSTEM_SETTINGS element was found and
        read. A missing or malformed file leaves every field as it was; one
        that is there but refused (it does not parse, has no SYSTEM_SETTINGS
        element, is too large or no regular file) is moved aside
        (XUtility::keepDamagedFileAside) with a line saying why, so that the
        next save of the defaults does not destroy it. */
    bool XloadSettings();

    /** Assigns every stored field from the element's attributes, with the
        documented values for missing ones; a number outside its range (see
        maximumWindowExtent) is taken as missing. */
    bool XreadSettingsXML (const juce::XmlElement& element);

    /** Writes the stored fields as attributes; false at the first failed write. */
    bool XwriteSettingsXML (juce::OutputStream& stream) const;

    /** Writes "Settings.xml" through a temporary file, readable by its owner
        alone (it holds the serial-bridge access code), and clears changed. On
        failure the previous file is untouched and changed stays set. A file
        of the data folder (XUtility::saveOwnedFile): a link in its place is
        replaced, never written through. */
    bool XsaveSettings();

    //==============================================================================
    /** Derives and creates the application data folder and its sub-folders,
        loads "Settings.xml", creates the look-and-feel, switches the text
        tables to LANGUAGE and applies that language's font. Called once by the
        main window at start-up, on the message thread. */
    void XinitialiseSystem();

    /** Deletes the system-device identity and the look-and-feel; harmless when
        they are already gone. */
    void XreleaseSystemObjects();

    /** The application shell registers how its look-and-feel is made; without
        a factory the record has no look-and-feel and keeps the fonts as stored. */
    static void XsetLookAndFeelFactory (XSystemLookAndFeel::Factory factory);

    XSystemLookAndFeel* XgetLookAndFeel() const noexcept { return lookAndFeel.get(); }

    //==============================================================================
    /** Font slot of the current language: take the look-and-feel's preferred font. */
    void XpickPreferredFont();

    /** Font slot of the current language: a new size (0-5); false when nothing
        changed. A size is stored only beside a face: without one chosen yet,
        the face the look-and-feel draws with becomes the language's, so that
        the size is kept for the next start. */
    bool XsetFontSize (int size);

    /** Font slot of the current language: a new typeface name; false when nothing changed. */
    bool XsetFontName (const juce::String& name);

    //==============================================================================
    /** Takes ownership of a new system-device identity, loads "SystemDevice.xml"
        (or the embedded default) into it, and sets its address, MAC, device ID
        and version; stores the last IP and MAC and saves the settings.
        macText and ipText may be empty (working offline). */
    void XloadSystemDeviceXML (std::unique_ptr<XDeviceIdentity> identity, const juce::String& macText,
                               const juce::String& ipText, const juce::StringArray& addresses);

    /** Writes "SystemDevice.xml" from the system-device identity, as a file
        of the data folder (XUtility::saveOwnedFile); false when there is none
        or the save fails. Any thread. */
    bool XsaveSystemDeviceXML();

    /** Runs f with the system-device identity (null when there is none) while
        holding its lock. Any thread. */
    template <typename Function>
    auto XwithSystemDevice (Function&& f)
    {
        const std::lock_guard<std::recursive_mutex> lock (systemDeviceLock);
        return f (systemDevice.get());
    }

    //==============================================================================
    /** The code a serial bridge must find in a configuration datagram before
        it takes the new settings: six printable ASCII characters (blank to
        tilde). Stored, as IP232_ACCESS_CODE, only once it differs from the
        code the bridges leave the factory with. It is a credential: never log
        it. Any thread. */
    juce::String getSerialBridgeAccessCode() const;

    /** Takes a new code and returns true when it is six printable ASCII
        characters; otherwise the factory code is used instead, an error line
        (without the refused text) is logged, and the result is false. Sets
        changed when the stored value changes. */
    bool setSerialBridgeAccessCode (const juce::String& code);

    /** The code serial bridges leave the factory with. */
    static constexpr const char* defaultSerialBridgeAccessCode = "738264";

    //==============================================================================
    /** The files the record keeps in the application data folder. */
    juce::File XgetSettingsFile() const;
    juce::File XgetSystemDeviceFile() const;

    /** The folder the application owns that bounds a save of the file
        (XUtility::saveOwnedFile): the application data folder when the file
        is spelled inside it, so that a link anywhere on the way below it is
        refused; else the file's own folder. Any thread. */
    juce::File getOwnedFolderFor (const juce::File& file) const;

    //==============================================================================
    // Run-time facts, never stored.
    bool webBrowserEnabled = false;
    bool changed = false;
    bool offline = false;
    bool nativeControlStringEnabled = false;
    juce::String applicationDataFolder;
    juce::String productName;
    juce::String versionText;
    juce::StringArray localAddresses;

    // Stored preferences (attribute names in XSystemSettings.cpp).
    bool superUser = false;
    bool displayStartup = false;
    bool skipDante = false;
    std::atomic<bool> logToFile { false };
    bool logDSPDebug = false;
    int language = 0;
    int region = 0;
    juce::String lastUsedIP;
    juce::String lastUsedMAC;
    int lastControlWidth = 0;
    int lastControlHeight = 0;
    juce::String systemHalvoranBrandTree;
    juce::String systemHalvoranTypeTree;
    juce::String dspTree;
    juce::String ctlTree;
    juce::String controlTree;

    /** Where the control-logic TCP server blocks listen: one local address,
        or all local addresses when empty (the default). */
    juce::String controlServerAddress;

    /** How long, in seconds, a device met for the first time (or asked at
        its old address) may take to accept a connection and answer. Stored
        only once it differs from the default; a stored value outside 1-60
        reads as the default. */
    int firstContactTimeoutSeconds = defaultFirstContactTimeoutSeconds;
    static constexpr int defaultFirstContactTimeoutSeconds = 5;
    static constexpr int maximumFirstContactTimeoutSeconds = 60;

    /** The receive buffer, in kilobytes, that the device services' UDP ports
        ask for: room for the heartbeats of a whole site powering up at once.
        The system may grant less (the services log what it grants). Stored
        only once it differs from the default; a stored value outside
        64-262144 reads as the default. */
    int deviceReceiveBufferKilobytes = defaultDeviceReceiveBufferKilobytes;
    static constexpr int defaultDeviceReceiveBufferKilobytes = 4096;
    static constexpr int minimumDeviceReceiveBufferKilobytes = 64;
    static constexpr int maximumDeviceReceiveBufferKilobytes = 262144;

    /** How long, in seconds, one step of loading a design into a device may
        take (or a push may wait for the device's own online check) before the
        device counts as not answering. Stored only once it differs from the
        default; a stored value outside 1-600 reads as the default. */
    int loadStepTimeoutSeconds = defaultLoadStepTimeoutSeconds;
    int loadStepTimeoutMilliseconds() const noexcept    { return loadStepTimeoutSeconds * 1000; }
    static constexpr int defaultLoadStepTimeoutSeconds = 30;
    static constexpr int maximumLoadStepTimeoutSeconds = 600;

    /** The most devices the known-device list ("Devices.xml") may hold to be
        read: a longer list is no real one (a damaged or planted file) and is
        refused, since bringing back each device costs the start-up time and
        memory. Stored only once it differs from the default; a stored value
        outside 1-100000 reads as the default. */
    int maxKnownDevices = defaultMaxKnownDevices;
    static constexpr int defaultMaxKnownDevices = 2000;
    static constexpr int maximumMaxKnownDevices = 100000;

    bool advancedProperties = false;
    int simplifyCount = 0;
    int offlineTolerance = 0;
    bool fullParameterRead = false;
    int dspPeriodicRead = 0;
    int thirdPartyPeriodicRead = 0;
    std::array<juce::String, XUtility::XnumLanguages> fontNames;
    std::array<int, XUtility::XnumLanguages> fontSizes {};

    /** The ranges the stored numbers are read within; outside its range a
        number reads as a missing attribute does (LANGUAGE 0-6 likewise): the
        window size 0 to maximumWindowExtent, the simplify count 0 to
        maximumSimplifyCount, OFFLINE_TORANCE 1 to maximumOfflineTolerance
        network-timer ticks, the two periodic reads 0 to
        maximumPeriodicReadSeconds, font sizes 0 to maximumFontSize, and the
        ranges given above beside their settings. */
    static constexpr int maximumWindowExtent = 32768;
    static constexpr int maximumSimplifyCount = 100000;
    static constexpr int maximumOfflineTolerance = 3600;
    static constexpr int maximumPeriodicReadSeconds = 86400;
    static constexpr int maximumFontSize = 5;

private:
    XSystemSettings() = default;

    int currentLanguageSlot() const noexcept;
    void applyLanguageFont();
    bool writeSystemDeviceFile (juce::OutputStream& stream);

    juce::String serialBridgeAccessCode { defaultSerialBridgeAccessCode };
    mutable std::mutex accessCodeLock;

    std::unique_ptr<XDeviceIdentity> systemDevice;
    std::recursive_mutex systemDeviceLock;
    std::unique_ptr<XSystemLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (XSystemSettings)
};

namespace XUtility
{
    /** Fills the list with the dotted texts of the PC's IPv4 addresses, leaving
        out 127.0.0.1, 0.0.0.0 and multicast addresses (224-239.x.x.x). */
    void XgetLocalIPAddresses (juce::StringArray& list);

    /** The same over a given address list, in its order. */
    void XgetLocalIPAddresses (juce::StringArray& list, const juce::Array<juce::IPAddress>& addresses);

    /** The address of an edition's help document in the LANGUAGE setting's
        language; "" for an edition outside the table. */
    juce::String XgetHelpDocumentAddress (int edition);
}
