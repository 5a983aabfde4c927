/*
 * Keeps the application's persistent settings, its look-and-feel and the identity of the system
 * device in one shared record. XgetSystemSettings fills it with defaults on first use;
 * XinitialiseSystem then fixes the data folder, loads the settings file over the defaults, creates
 * the look-and-feel and applies language and font. The look-and-feel factory has to be registered
 * before that. The font and access-code setters mark the record as changed, and a successful save
 * clears the mark. The access code has a lock of its own, and the system device is replaced only
 * inside XwithSystemDevice.
 */
#include "foundation/XSystemSettings.h"

#include "foundation/DamagedFileKeeping.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XEditions.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <limits>

namespace
{
    namespace Names
    {
        constexpr const char* settingsFile     = "Settings.xml";
        constexpr const char* systemDeviceFile = "SystemDevice.xml";
        constexpr const char* systemDeviceResource = "SystemDevice_xml";
        constexpr const char* settingsElement  = "SYSTEM_SETTINGS";
        constexpr const char* deviceElement    = "DEVICE";
        constexpr const char* modelName        = "MODEL_NAME";

        // Reading and writing share these attribute names, and files on users' disks already hold
        // them. Correcting a spelling such as "OFFLINE_TORANCE" would make the value in an
        // existing file read as missing and fall back to its default.
        constexpr const char* language         = "LANGUAGE";
        constexpr const char* region           = "REGION";
        constexpr const char* superUser        = "SUPER_USER";
        constexpr const char* displayStartup   = "DISPLAY_STARTUP";
        constexpr const char* skipDante        = "SKIP_DANTE";
        constexpr const char* logToFile        = "LOG_TO_FILE";
        constexpr const char* logDSPDebug      = "LOG_DSP_DEBUG";
        constexpr const char* lastUsedIP       = "LAST_USED_IP";
        constexpr const char* lastUsedMAC      = "LAST_USED_MAC";
        constexpr const char* lastControlWidth = "LAST_CONTROL_WIDTH";
        constexpr const char* lastControlHeight = "LAST_CONTROL_HEIGTH";
        constexpr const char* simplifyCount    = "CONSOLE_EDITING_SIMPLIFY_COUNT";
        constexpr const char* offlineTolerance = "OFFLINE_TORANCE";
        constexpr const char* fullParameterRead = "FULL_PARAM_READ";
        constexpr const char* dspPeriodicRead  = "DSP_PERIODIC_READ";
        constexpr const char* thirdPartyPeriodicRead = "DSP_3RD_PARTY_PERIODIC_READ";
        // This name and the next are prefixes: indexedName adds the language number, so language 2
        // uses "SELECTED_FONT_2" and "FONT_SIZE_2". Reordering the languages would therefore hand
        // a stored font to another language.
        constexpr const char* selectedFont     = "SELECTED_FONT_";
        constexpr const char* fontSize         = "FONT_SIZE_";
        constexpr const char* advancedProperties = "ADVANCE_PROPERTY";
        constexpr const char* brandTree        = "SYSTEM_HALVORAN_BRAND_TREE";
        constexpr const char* typeTree         = "SYSTEM_HALVORAN_TYPE_TREE";
        constexpr const char* dspTree          = "DSP_TREE";
        constexpr const char* controlTree      = "CONTROL_TREE";
        constexpr const char* ctlTree          = "CTL_TREE";
        constexpr const char* accessCode       = "IP232_ACCESS_CODE";
        constexpr const char* controlServerAddress = "CONTROL_SERVER_ADDRESS";
        constexpr const char* firstContactTimeout = "FIRST_CONTACT_TIMEOUT";
        constexpr const char* deviceReceiveBuffer = "DEVICE_UDP_RECEIVE_BUFFER_KB";
        constexpr const char* loadStepTimeout  = "LOAD_STEP_TIMEOUT";
        constexpr const char* maxKnownDevices  = "MAX_KNOWN_DEVICES";
    }

    constexpr const char* harborlineProductName = "Harborline";
    constexpr const char* harborlineVersionText = "4_0_0";
    constexpr const char* trueText = "TRUE";
    constexpr const char* falseText = "FALSE";

    constexpr int defaultRegion = 1;
    constexpr int defaultOfflineTolerance = 3;
    constexpr int defaultThirdPartyPeriodicRead = 5;
    constexpr int defaultFontSize = 1;

    // Shared by the whole process like the lock below. XgetSystemSettings tests it once without
    // the lock, to keep later calls cheap, and once more with it.
    std::atomic<bool> initialised { false };
    std::mutex initialisationLock;
    XSystemLookAndFeel::Factory lookAndFeelFactory;

    bool readBool (const juce::XmlElement& e, const char* name)
    {
        // A missing attribute gives an empty text and so reads false. That also goes for the
        // start-up display and the full parameter read, which are true in a fresh record.
        return e.getStringAttribute (name) == trueText;   // exactly "TRUE": "true" or "1" read false
    }

    /** A stored number reads as the value a missing attribute gives unless
        the whole text is a decimal number within low-high: "1e9" is not 1,
        nor "abc", "" or "0x10" 0. */
    int readIntInRange (const juce::XmlElement& e, const char* name, int absent, int low, int high)
    {
        juce::int64 value = 0;

        // The range is tested on the 64-bit value, before it is narrowed. 4294967297 is thus
        // refused and gives the absent value, where a cast made first would have turned it into 1.
        if (! XUtility::readWholeInt64 (e.getStringAttribute (name), value) || value < low || value > high)
            return absent;

        return (int) value;
    }

    juce::String indexedName (const char* prefix, int n)
    {
        return juce::String (prefix) + juce::String (n);
    }

    // Writes one attribute; texts are entity-encoded so that a quote, '&' or '<'
    // cannot make the file unreadable.
    bool writeAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value)
    {
        // Only the value is encoded; the name goes out as it is and must already be a valid XML
        // name. The leading blank separates the attribute from the element name or the attribute
        // before it.
        return XUtility::XwriteStringToStream (" " + name + "=\"" + XUtility::XencodeXMLEntities (value) + "\"", stream);
    }

    std::unique_ptr<juce::XmlElement> parseEmbeddedSystemDevice()
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (Names::systemDeviceResource, size);

        if (data == nullptr)
            return {};

        return XUtility::parseXmlText (juce::String::fromUTF8 (data, size));
    }

    void loadDeviceElements (const juce::XmlElement& root, XDeviceIdentity& identity)
    {
        // The DEVICE children are all loaded into the same identity, one after the other in
        // document order. A root without such a child leaves the identity as it was.
        for (auto* device = root.getChildByName (Names::deviceElement); device != nullptr;
             device = device->getNextElementWithTagName (Names::deviceElement))
            identity.XloadXMLElement (*device);
    }

    bool isValidAccessCode (const juce::String& code)
    {
        constexpr int codeLength = 6;

        if (code.length() != codeLength)
            return false;

        // Printable ASCII only, blank included. As each such character is one byte in UTF-8, an
        // accepted code is six bytes long as well as six characters.
        for (auto p = code.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < 0x20 || *p > 0x7E)
                return false;

        return true;
    }

    juce::String defaultSystemDeviceModelName()
    {
        juce::String modelName;

        // The loop runs to the end, so with several DEVICE elements the last one's name is
        // returned. Without the resource, or without such an element, the name is empty, which the
        // caller takes as nothing to compare with.
        if (auto root = parseEmbeddedSystemDevice())
            for (auto* device : root->getChildWithTagNameIterator (Names::deviceElement))
                modelName = device->getStringAttribute (Names::modelName);

        return modelName;
    }
}

//==============================================================================
XSystemSettings& XSystemSettings::XgetSystemSettings()
{
    static XSystemSettings record;

    if (! initialised.load())
    {
        const std::lock_guard<std::mutex> lock (initialisationLock);

        // A thread that waited for the lock while another one filled the record finds the flag set
        // here and must not put the defaults back over it.
        if (! initialised.load())
            record.XsetDefaultSettings();
    }

    return record;
}

void XSystemSettings::XsetDefaultSettings()
{
    // Set before the rest, so that a call of XgetSystemSettings made from further down on the same
    // thread returns the record and does not try to take initialisationLock, which that thread
    // already holds, a second time.
    initialised = true;

    language = 0;
    region = defaultRegion;
    superUser = false;
    displayStartup = true;
    skipDante = false;
    logToFile = false;
    logDSPDebug = false;
    offlineTolerance = defaultOfflineTolerance;
    fullParameterRead = true;
    dspPeriodicRead = 0;
    thirdPartyPeriodicRead = defaultThirdPartyPeriodicRead;
    fontNames.fill ({});
    fontSizes.fill (defaultFontSize);
    advancedProperties = false;
    systemHalvoranBrandTree = systemHalvoranTypeTree = dspTree = controlTree = ctlTree = {};
    controlServerAddress = {};
    firstContactTimeoutSeconds = defaultFirstContactTimeoutSeconds;
    deviceReceiveBufferKilobytes = defaultDeviceReceiveBufferKilobytes;
    loadStepTimeoutSeconds = defaultLoadStepTimeoutSeconds;
    maxKnownDevices = defaultMaxKnownDevices;

    {
        // The block releases accessCodeLock before the device is reset below, so the two are not
        // held together here.
        const std::lock_guard<std::mutex> lock (accessCodeLock);
        serialBridgeAccessCode = defaultSerialBridgeAccessCode;
    }

    XwithSystemDevice ([this] (XDeviceIdentity*) { systemDevice.reset(); });
    offline = false;
    versionText = harborlineVersionText;
    // The shown texts have to follow the language that was just reset, or they would stay in the
    // previous one.
    XTextLookup::XgetInstance().XsetTextLanguages (language);
}

//==============================================================================
juce::File XSystemSettings::XgetSettingsFile() const
{
    return applicationDataFolder.isEmpty() ? juce::File() : juce::File (applicationDataFolder).getChildFile (Names::settingsFile);
}

juce::File XSystemSettings::XgetSystemDeviceFile() const
{
    return applicationDataFolder.isEmpty() ? juce::File() : juce::File (applicationDataFolder).getChildFile (Names::systemDeviceFile);
}

juce::File XSystemSettings::getOwnedFolderFor (const juce::File& file) const
{
    const auto dataFolder = applicationDataFolder;

    // The absolute-path test comes first because a juce::File should not be built from a relative
    // path. A file outside the data folder, or a data folder that is not yet set, gives the file's
    // own parent directory.
    if (juce::File::isAbsolutePath (dataFolder) && file.isAChildOf (juce::File (dataFolder)))
        return juce::File (dataFolder);

    return file.getParentDirectory();
}

bool XSystemSettings::XloadSettings()
{
    const auto file = XgetSettingsFile();

    // No data folder or no file, as on a first start, is not an error: nothing is logged or moved
    // aside, and the record keeps the values it has.
    if (file == juce::File() || ! file.exists())
        return false;

    // Only a regular file is read (XparseXMLFile): a FIFO or a device at the
    // path is refused as a damaged file is.
    juce::String reason;
    const auto root = XUtility::XparseXMLFile (file, &reason);
    // The settings element is looked for among the children of the root, not as the root itself. A
    // file that parses but lacks it is handled as a damaged one, and as the parser may then give
    // no reason, the log line has a text of its own for that case.
    const auto* element = root != nullptr ? root->getChildByName (Names::settingsElement) : nullptr;

    if (element != nullptr)
        return XreadSettingsXML (*element);

    // The defaults are saved over it later: what it holds is kept for the user.
    const auto aside = XUtility::keepDamagedFileAside (file);
    XUtility::XlogMessageString (XUtility::XlogError, "XSystemSettings::XloadSettings: refused " + file.getFullPathName()
                                     + ": " + (reason.isNotEmpty() ? reason : juce::String ("no settings element"))
                                     + (aside != juce::File() ? "; kept as " + aside.getFullPathName()
                                                              : juce::String ("; it could not be moved aside")));
    return false;
}

bool XSystemSettings::XreadSettingsXML (const juce::XmlElement& e)
{
    // A damaged or edited file must not select a column that does not exist,
    // nor hand the services, proxies and windows numbers they cannot use.
    language = readIntInRange (e, Names::language, 0, 0, XUtility::XnumLanguages - 1);
    // The whole int range is accepted. The fallback is 0, not the 1 of a fresh record, so a file
    // without the attribute gives another region than no file at all.
    region = readIntInRange (e, Names::region, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    superUser = readBool (e, Names::superUser);
    displayStartup = readBool (e, Names::displayStartup);
    skipDante = readBool (e, Names::skipDante);
    logToFile = readBool (e, Names::logToFile);
    logDSPDebug = readBool (e, Names::logDSPDebug);
    lastUsedIP = e.getStringAttribute (Names::lastUsedIP);
    lastUsedMAC = e.getStringAttribute (Names::lastUsedMAC);
    lastControlWidth = readIntInRange (e, Names::lastControlWidth, 0, 0, maximumWindowExtent);
    lastControlHeight = readIntInRange (e, Names::lastControlHeight, 0, 0, maximumWindowExtent);
    simplifyCount = readIntInRange (e, Names::simplifyCount, 0, 0, maximumSimplifyCount);
    // The lowest value is 1, so a stored "0" reads as the default 3. The periodic reads below do
    // accept 0.
    offlineTolerance = readIntInRange (e, Names::offlineTolerance, defaultOfflineTolerance, 1, maximumOfflineTolerance);
    fullParameterRead = readBool (e, Names::fullParameterRead);
    dspPeriodicRead = readIntInRange (e, Names::dspPeriodicRead, 0, 0, maximumPeriodicReadSeconds);
    thirdPartyPeriodicRead = readIntInRange (e, Names::thirdPartyPeriodicRead, defaultThirdPartyPeriodicRead,
                                             0, maximumPeriodicReadSeconds);

    for (int n = 0; n < XUtility::XnumLanguages; ++n)
    {
        fontNames[(size_t) n] = e.getStringAttribute (indexedName (Names::selectedFont, n));
        // The temporary name lives until the end of this full statement, so the raw pointer taken
        // from it stays valid during the call. Splitting the line into a stored pointer and a
        // later call would leave it dangling.
        fontSizes[(size_t) n] = readIntInRange (e, indexedName (Names::fontSize, n).toRawUTF8(), defaultFontSize,
                                                0, maximumFontSize);
    }

    advancedProperties = readBool (e, Names::advancedProperties);
    systemHalvoranBrandTree = e.getStringAttribute (Names::brandTree);
    systemHalvoranTypeTree = e.getStringAttribute (Names::typeTree);
    dspTree = e.getStringAttribute (Names::dspTree);
    controlTree = e.getStringAttribute (Names::controlTree);
    ctlTree = e.getStringAttribute (Names::ctlTree);
    controlServerAddress = e.getStringAttribute (Names::controlServerAddress);

    // No wait at all, or one of minutes, would make first contact useless.
    firstContactTimeoutSeconds = readIntInRange (e, Names::firstContactTimeout, defaultFirstContactTimeoutSeconds,
                                                 1, maximumFirstContactTimeoutSeconds);
    deviceReceiveBufferKilobytes = readIntInRange (e, Names::deviceReceiveBuffer, defaultDeviceReceiveBufferKilobytes,
                                                   minimumDeviceReceiveBufferKilobytes,
                                                   maximumDeviceReceiveBufferKilobytes);
    loadStepTimeoutSeconds = readIntInRange (e, Names::loadStepTimeout, defaultLoadStepTimeoutSeconds,
                                             1, maximumLoadStepTimeoutSeconds);
    maxKnownDevices = readIntInRange (e, Names::maxKnownDevices, defaultMaxKnownDevices, 1, maximumMaxKnownDevices);

    // A missing attribute gives the default code silently. One that is present but empty or
    // malformed fails the check below and is logged before the default replaces it.
    auto code = e.getStringAttribute (Names::accessCode, defaultSerialBridgeAccessCode);

    if (! isValidAccessCode (code))
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XSystemSettings->XreadSettingsXML: Invalid serial-bridge access code. The default code is used.");
        code = defaultSerialBridgeAccessCode;
    }

    const std::lock_guard<std::mutex> lock (accessCodeLock);
    serialBridgeAccessCode = code;
    return true;
}

bool XSystemSettings::XwriteSettingsXML (juce::OutputStream& s) const
{
    const auto flag = [] (bool value) { return juce::String (value ? trueText : falseText); };

    // Writes attributes only; XsaveSettings puts the element around them. The chain stops at the
    // first failed write, so after a false the stream holds a partial element and must not be kept
    // as a settings file.
    bool ok = writeAttribute (s, Names::language, juce::String (language))
           && writeAttribute (s, Names::region, juce::String (region))
           && writeAttribute (s, Names::superUser, flag (superUser))
           && writeAttribute (s, Names::displayStartup, flag (displayStartup))
           && writeAttribute (s, Names::skipDante, flag (skipDante))
           && writeAttribute (s, Names::logToFile, flag (logToFile))
           && writeAttribute (s, Names::logDSPDebug, flag (logDSPDebug))
           && writeAttribute (s, Names::lastUsedIP, lastUsedIP)
           && writeAttribute (s, Names::lastUsedMAC, lastUsedMAC)
           && writeAttribute (s, Names::lastControlWidth, juce::String (lastControlWidth))
           && writeAttribute (s, Names::lastControlHeight, juce::String (lastControlHeight))
           && writeAttribute (s, Names::simplifyCount, juce::String (simplifyCount))
           && writeAttribute (s, Names::offlineTolerance, juce::String (offlineTolerance))
           && writeAttribute (s, Names::fullParameterRead, flag (fullParameterRead))
           && writeAttribute (s, Names::dspPeriodicRead, juce::String (dspPeriodicRead))
           && writeAttribute (s, Names::thirdPartyPeriodicRead, juce::String (thirdPartyPeriodicRead));

    for (int n = 0; n < XUtility::XnumLanguages && ok; ++n)
    {
        // A size is only worth keeping for a chosen font.
        if (fontNames[(size_t) n].isNotEmpty())
            ok = writeAttribute (s, indexedName (Names::selectedFont, n), fontNames[(size_t) n])
              && writeAttribute (s, indexedName (Names::fontSize, n), juce::String (fontSizes[(size_t) n]));
    }

    // Written only when true, since a missing attribute reads as false anyway.
    if (ok && advancedProperties)
        ok = writeAttribute (s, Names::advancedProperties, trueText);

    // Texts that are left out when empty, because a missing attribute reads back as an empty text.
    // The pointers refer to the record's own fields, so nothing is copied before it is encoded.
    const std::pair<const char*, const juce::String*> trees[] = {
        { Names::brandTree, &systemHalvoranBrandTree }, { Names::typeTree, &systemHalvoranTypeTree },
        { Names::dspTree, &dspTree }, { Names::controlTree, &controlTree }, { Names::ctlTree, &ctlTree },
        { Names::controlServerAddress, &controlServerAddress }
    };

    for (const auto& [name, value] : trees)
        if (ok && value->isNotEmpty())
            ok = writeAttribute (s, name, *value);

    // This value and the three after it are written only when they differ from their defaults, and
    // a missing one reads as the default. A changed default thus reaches users who never altered
    // the setting, and also those who had set exactly the old one.
    if (ok && firstContactTimeoutSeconds != defaultFirstContactTimeoutSeconds)
        ok = writeAttribute (s, Names::firstContactTimeout, juce::String (firstContactTimeoutSeconds));

    if (ok && deviceReceiveBufferKilobytes != defaultDeviceReceiveBufferKilobytes)
        ok = writeAttribute (s, Names::deviceReceiveBuffer, juce::String (deviceReceiveBufferKilobytes));

    if (ok && loadStepTimeoutSeconds != defaultLoadStepTimeoutSeconds)
        ok = writeAttribute (s, Names::loadStepTimeout, juce::String (loadStepTimeoutSeconds));

    if (ok && maxKnownDevices != defaultMaxKnownDevices)
        ok = writeAttribute (s, Names::maxKnownDevices, juce::String (maxKnownDevices));

    // Files of users who never changed the code stay as they were.
    const auto code = getSerialBridgeAccessCode();

    if (ok && code != defaultSerialBridgeAccessCode)
        ok = writeAttribute (s, Names::accessCode, code);

    return ok;
}

//==============================================================================
juce::String XSystemSettings::getSerialBridgeAccessCode() const
{
    const std::lock_guard<std::mutex> lock (accessCodeLock);
    // The returned copy is made before the guard lets go, so the caller holds a text of its own
    // and no reference to the guarded field.
    return serialBridgeAccessCode;
}

bool XSystemSettings::setSerialBridgeAccessCode (const juce::String& code)
{
    const bool valid = isValidAccessCode (code);

    if (! valid)
        XUtility::XlogMessage (XUtility::XlogError,
                               "XSystemSettings->setSerialBridgeAccessCode: Invalid serial-bridge access code. The default code is used.");

    // A bad code does not leave the previous one in force: the default replaces it, and the caller
    // learns this only from the false result. With a custom code stored, passing five characters
    // therefore changes the record and marks it for saving.
    const auto newCode = valid ? code : juce::String (defaultSerialBridgeAccessCode);
    const std::lock_guard<std::mutex> lock (accessCodeLock);

    if (newCode != serialBridgeAccessCode)
    {
        serialBridgeAccessCode = newCode;
        changed = true;
    }

    return valid;
}

bool XSystemSettings::XsaveSettings()
{
    // A file of the data folder: a link in its place is replaced, never written through.
    const auto file = XgetSettingsFile();
    const auto saved = XUtility::saveOwnedFile (getOwnedFolderFor (file), file, [this] (juce::OutputStream& stream)
    {
        // The start tag stays open after the element name because the attributes follow it, and
        // the separate ">" closes it. Any false in the chain is passed to saveOwnedFile as a
        // failed write.
        return XUtility::XwriteXMLFileHeader (stream, XUtility::XXmlType::general)
            && XUtility::writeToStream (stream, "\n<", Names::settingsElement)
            && XwriteSettingsXML (stream)
            && XUtility::XwriteStringToStream (">", stream)
            && XUtility::writeToStream (stream, "\n</", Names::settingsElement, ">\n")
            && XUtility::XwriteXMLFileFooter (stream);
    }, true);   // it holds the serial-bridge access code

    // A failed save keeps the mark, so the change still counts as unsaved and a later attempt can
    // be made.
    if (saved)
        changed = false;

    return saved;
}

//==============================================================================
void XSystemSettings::XsetLookAndFeelFactory (XSystemLookAndFeel::Factory factory)
{
    // Only stored here; XinitialiseSystem calls it. Registering a factory after that does not
    // replace a look-and-feel that already exists.
    lookAndFeelFactory = std::move (factory);
}

void XSystemSettings::XinitialiseSystem()
{
    productName = harborlineProductName;
    webBrowserEnabled = false;
    nativeControlStringEnabled = true;

    // The framework's per-user settings location for this product, less the
    // trailing dot its empty file suffix leaves.
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = {};
    options.filenameSuffix = {};
    options.commonToAllUsers = false;

    auto folderPath = options.getDefaultFile().getFullPathName();

    while (folderPath.endsWithChar ('.'))
        folderPath = folderPath.dropLastCharacters (1);

    // Has to be set before XloadSettings runs, which builds the file's path from it. An empty
    // folder would make it return without reading anything.
    applicationDataFolder = folderPath;

    const juce::File folder (applicationDataFolder);
    folder.createDirectory();

    for (const auto* name : { "FirmwareCache", "DSPDesignTemplate" })
        if (! folder.getChildFile (name).exists())
            folder.getChildFile (name).createDirectory();

    // The result may be ignored: on false no field has been touched and the earlier values stand.
    // The mark is cleared next because nothing has been altered by the user yet.
    XloadSettings();
    changed = false;

    // Without a factory the pointer stays null, and the font methods below return early, so the
    // record also works without a user interface. It is created after loading, since
    // applyLanguageFont needs both the stored fonts and the object.
    if (lookAndFeelFactory)
        lookAndFeel = lookAndFeelFactory();

    XTextLookup::XgetInstance().XsetTextLanguages (language);
    applyLanguageFont();
}

int XSystemSettings::currentLanguageSlot() const noexcept
{
    // Keeps the index into the font arrays valid whatever the language field holds: an
    // out-of-range number uses slot 0.
    return juce::isPositiveAndBelow (language, XUtility::XnumLanguages) ? language : 0;
}

void XSystemSettings::applyLanguageFont()
{
    if (lookAndFeel == nullptr)
        return;

    const auto slot = (size_t) currentLanguageSlot();
    // References, so that what is assigned below lands in the record. changed is not set for it: a
    // font picked automatically does not by itself mark the settings as unsaved.
    auto& name = fontNames[slot];
    auto& size = fontSizes[slot];

    if (name.isEmpty())
    {
        // With no font stored, the picked one is recorded together with the size it came with. If
        // none of the preferred typefaces is installed the name stays empty, and the choice is
        // tried again at the next start.
        if (lookAndFeel->xpickPerferredFonts())
        {
            name = lookAndFeel->XgetCurrentTypefaceName();
            size = lookAndFeel->XgetFontSizeSetting();
        }

        return;
    }

    // A stored font that is no longer installed gives way to a preferred one; the stored size stays,
    // also where the stored font is the one the look-and-feel has chosen already.
    if (name != lookAndFeel->XgetCurrentTypefaceName() && ! lookAndFeel->XsetDefaultFontTypeFaceName (name)
        && lookAndFeel->xpickPerferredFonts())
        name = lookAndFeel->XgetCurrentTypefaceName();

    // Comes after the font choice because a pick also brings its own size. With 3 stored and a
    // pick that set 1, this puts 3 back.
    if (size != lookAndFeel->XgetFontSizeSetting())
        lookAndFeel->XsetFontSizeScale (size);
}

void XSystemSettings::XreleaseSystemObjects()
{
    // Both owned objects go, while the settings values stay. The device is released through
    // XwithSystemDevice as everywhere else, and methods called later find null and return early.
    XwithSystemDevice ([this] (XDeviceIdentity*) { systemDevice.reset(); });
    lookAndFeel.reset();
}

//==============================================================================
void XSystemSettings::XpickPreferredFont()
{
    // Unlike applyLanguageFont, this replaces a font the user had chosen, and its size, and marks
    // the record as changed. When nothing can be picked, font and mark stay as they were.
    if (lookAndFeel == nullptr || ! lookAndFeel->xpickPerferredFonts())
        return;

    const auto slot = (size_t) currentLanguageSlot();
    fontNames[slot] = lookAndFeel->XgetCurrentTypefaceName();
    fontSizes[slot] = lookAndFeel->XgetFontSizeSetting();
    changed = true;
}

bool XSystemSettings::XsetFontSize (int size)
{
    const auto slot = (size_t) currentLanguageSlot();

    // False means that nothing changed, not that an error occurred: the size is already the stored
    // one, or there is no look-and-feel to apply it to.
    if (lookAndFeel == nullptr || fontSizes[slot] == size)
        return false;

    fontSizes[slot] = size;
    lookAndFeel->XsetFontSizeScale (size);

    // XwriteSettingsXML stores a size only next to a font name. Without a name filled in here, a
    // size chosen while the default font is in use would be lost at the next save.
    if (fontNames[slot].isEmpty())
        fontNames[slot] = lookAndFeel->getTypefaceNameInUse();

    changed = true;
    return true;
}

bool XSystemSettings::XsetFontName (const juce::String& name)
{
    const auto slot = (size_t) currentLanguageSlot();

    // An empty name is refused because in the record it means that no font was chosen, which would
    // make applyLanguageFont pick one.
    if (lookAndFeel == nullptr || name.isEmpty() || fontNames[slot] == name)
        return false;

    fontNames[slot] = name;
    lookAndFeel->XsetDefaultFontTypeFaceName (name);
    changed = true;
    return true;
}

//==============================================================================
void XSystemSettings::XloadSystemDeviceXML (std::unique_ptr<XDeviceIdentity> identity, const juce::String& macText,
                                            const juce::String& ipText, const juce::StringArray& addresses)
{
    // The device is exchanged, loaded and completed in one piece under this access.
    // XsaveSystemDeviceXML, called further down, enters XwithSystemDevice again on the same
    // thread, so that access has to remain re-enterable.
    XwithSystemDevice ([&] (XDeviceIdentity* current)
    {
        // A null identity keeps the device already held, so the call can also be used just to load
        // it again with new addresses.
        if (identity != nullptr && identity.get() != current)
            systemDevice = std::move (identity);

        // The caller may hand in the record's own list, in which case there is nothing to copy.
        if (&addresses != &localAddresses)
            localAddresses = addresses;

        // Leaves only the lambda: without a device, the last used addresses are still recorded and
        // the settings saved at the end.
        if (systemDevice == nullptr)
            return;

        const auto file = XgetSystemDeviceFile();

        // The stored file takes precedence over the embedded description, which is loaded only
        // when there is no file. What follows is applied on top of either, so address and version
        // do not depend on what was loaded.
        if (file.existsAsFile())
        {
            if (auto root = XUtility::XparseXMLFile (file))
                loadDeviceElements (*root, *systemDevice);

            const auto defaultModelName = defaultSystemDeviceModelName();

            // The model name built into the program wins over the one in the file. The corrected
            // file is written at this point, before the address and version below are applied, and
            // only when the names differ, so an ordinary start does not rewrite it.
            if (defaultModelName.isNotEmpty() && defaultModelName != systemDevice->XgetModelName())
            {
                systemDevice->XsetModelName (defaultModelName);
                XsaveSystemDeviceXML();
            }
        }
        else if (auto root = parseEmbeddedSystemDevice())
        {
            loadDeviceElements (*root, *systemDevice);
        }

        juce::uint8 address[4];
        XUtility::XparseIPAddress (ipText, address);   // a bad or empty text leaves 0.0.0.0
        systemDevice->XsetIPAddress (address);

        // An empty text keeps the hardware address and ID the device already has, whereas the IP
        // address above is set in any case.
        if (macText.isNotEmpty())
        {
            juce::uint8 mac[6];
            XUtility::XparseMACAddress (macText, mac);
            systemDevice->XsetMACAddressAndID (mac);
        }

        systemDevice->XsetVersionText (versionText);
    });

    // The texts are stored as they were passed in, not as parsed. The save below writes the whole
    // record, so any other pending change goes to disk with them.
    lastUsedIP = ipText;
    lastUsedMAC = macText;
    XsaveSettings();
}

bool XSystemSettings::XsaveSystemDeviceXML()
{
    return XwithSystemDevice ([this] (XDeviceIdentity* identity)
    {
        // Having no device is reported like a failed save, and the existing file is not touched.
        if (identity == nullptr)
            return false;

        const auto file = XgetSystemDeviceFile();

        return XUtility::saveOwnedFile (getOwnedFolderFor (file), file, [identity] (juce::OutputStream& stream)
        {
            // Same layout as the settings file, with the DEVICE element where loadDeviceElements
            // looks for it, directly below the root.
            return XUtility::XwriteXMLFileHeader (stream, XUtility::XXmlType::general)
                && XUtility::writeToStream (stream, "\n<", Names::deviceElement)
                && identity->XwriteXMLAttributes (stream)
                && XUtility::XwriteStringToStream (">", stream)
                && XUtility::writeToStream (stream, "\n</", Names::deviceElement, ">\n")
                && XUtility::XwriteXMLFileFooter (stream);
        });
    });
}

//==============================================================================
namespace XUtility
{
void XgetLocalIPAddresses (juce::StringArray& list, const juce::Array<juce::IPAddress>& addresses)
{
    // The list is replaced, not extended, so repeated calls do not pile up duplicates.
    list.clear();

    for (const auto& address : addresses)
    {
        const auto text = address.toString();

        if (text == "127.0.0.1" || text == "0.0.0.0")
            continue;

        juce::uint8 bytes[4];

        // A first byte of 224 to 239 marks an IPv4 multicast group, which cannot be a host's own
        // address. A text that does not parse is not tested further and stays in the list.
        if (XparseIPAddress (text, bytes) && bytes[0] >= 224 && bytes[0] <= 239)
            continue;

        list.add (text);
    }
}

void XgetLocalIPAddresses (juce::StringArray& list)
{
    // The false leaves out IPv6 addresses.
    XgetLocalIPAddresses (list, juce::IPAddress::getAllAddresses (false));
}

juce::String XgetHelpDocumentAddress (int edition)
{
    const auto& settings = XSystemSettings::XgetSystemSettings();

    if (! juce::isPositiveAndBelow (edition, XnumEditions))
        return {};

    // Guards the table column as currentLanguageSlot does the font slot: an unknown language opens
    // the document of language 0, while an unknown edition has already returned an empty text.
    const auto language = juce::isPositiveAndBelow (settings.language, XnumLanguages) ? settings.language : 0;
    const auto& record = XgetEditionTable()[(size_t) edition];
    return record.helpBaseAddress + record.helpDocuments[(size_t) language];
}
}
