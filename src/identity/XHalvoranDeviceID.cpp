/*
 * Loads, saves, compares and copies the identity record of a compact-family device, building on
 * the XDeviceID version of each step. Unlike the rack record, it loads the last recalled preset
 * and UNINIT back from the file and copies them between records. Comparing is narrower than
 * copying: the local password, those two values and the loaded design are copied but do not affect
 * equality. The panel trailing bytes are reached through their setter and getter alone and take no
 * part in loading, saving, comparing or copying.
 */
#include "identity/XHalvoranDeviceID.h"

#include "identity/XDeviceIDAttributes.h"

#include <algorithm>
#include <iterator>

namespace
{
    // Guards the dante array for both accessors: 0 is the first valid index, XnumDanteInterfaces -
    // 1 the last.
    bool isValidDanteIndex (int index)
    {
        return index >= 0 && index < XHalvoranDeviceID::XnumDanteInterfaces;
    }
}

//==============================================================================
bool XHalvoranDeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    // On failure the fields below are left as they were.
    if (! XDeviceID::XloadXML (element))
        return false;

    localPassword = element.getStringAttribute (Xml::localPassword);
    password = element.getStringAttribute (Xml::password);

    // Numbers keep the low bits that fit their field (BOOT_ID 70000 reads as 4464).
    bootId             = (juce::uint16) readNumberAttribute (element, Xml::bootId);
    // These fields are one byte wide, so 300 in the file becomes 44 (300 - 256). The writer stays
    // within 0 to 255.
    analogId           = (juce::uint8)  readNumberAttribute (element, Xml::analogId);
    analogVersion      = (juce::uint8)  readNumberAttribute (element, Xml::analogVersion);
    panelId            = (juce::uint8)  readNumberAttribute (element, Xml::panelId);
    panelVersion       = (juce::uint8)  readNumberAttribute (element, Xml::panelVersion);
    lastRecalledPreset = (juce::uint8)  readNumberAttribute (element, Xml::lastRecalledPreset);
    uninit             = (juce::uint8)  readNumberAttribute (element, Xml::uninitialised);

    for (int i = 0; i < XnumDanteInterfaces; ++i)
        dante[i].read (element, i);

    time.read (element);
    consoleApp = (juce::int32) readNumberAttribute (element, Xml::consoleApp);
    design.read (element);

    // Both flags are assigned on each load, which matters because the writer leaves them out when
    // they are false.
    firmwareUpgrade = readFlagAttribute (element, Xml::firmwareUpgrade);
    upgrading = readFlagAttribute (element, Xml::upgrading);
    return true;
}

bool XHalvoranDeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return writeElement (stream, XDeviceIDXml::halvoranDeviceElement);
}

bool XHalvoranDeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    // The base attributes come first; a failed write here or below returns false and leaves the
    // earlier output in the stream.
    if (! XDeviceID::XwriteXMLAttributes (stream))
        return false;

    // An empty password gets no attribute, and loading turns the missing attribute back into an
    // empty string.
    if (localPassword.isNotEmpty() && ! writeTextAttribute (stream, Xml::localPassword, localPassword))
        return false;

    if (password.isNotEmpty() && ! writeTextAttribute (stream, Xml::password, password))
        return false;

    // These numbers are written even when 0, so their attributes are present in each complete
    // record.
    if (! (writeAttribute (stream, Xml::bootId, juce::String ((int) bootId))
            && writeAttribute (stream, Xml::analogId, juce::String ((int) analogId))
            && writeAttribute (stream, Xml::analogVersion, juce::String ((int) analogVersion))
            && writeAttribute (stream, Xml::panelId, juce::String ((int) panelId))
            && writeAttribute (stream, Xml::panelVersion, juce::String ((int) panelVersion))
            && writeAttribute (stream, Xml::lastRecalledPreset, juce::String ((int) lastRecalledPreset))
            && writeAttribute (stream, Xml::uninitialised, juce::String ((int) uninit))))
        return false;

    for (int i = 0; i < XnumDanteInterfaces; ++i)
        if (! dante[i].write (stream, i))
            return false;

    if (! (time.write (stream)
            && writeAttribute (stream, Xml::consoleApp, juce::String (consoleApp))
            && design.write (stream)))
        return false;

    if (firmwareUpgrade && ! writeFlagAttribute (stream, Xml::firmwareUpgrade, true))
        return false;

    if (upgrading && ! writeFlagAttribute (stream, Xml::upgrading, true))
        return false;

    return true;
}

bool XHalvoranDeviceID::XisEqual (const XDeviceID& other) const
{
    // Null when the other record is of another family, which makes the two unequal whatever their
    // base fields hold.
    const auto* compact = dynamic_cast<const XHalvoranDeviceID*> (&other);

    if (compact == nullptr || ! XDeviceID::XisEqual (other))
        return false;

    // bootId takes part, so two records of one device that differ just in that value are not
    // equal.
    return password == compact->password
        && bootId == compact->bootId
        && analogId == compact->analogId
        && analogVersion == compact->analogVersion
        && panelId == compact->panelId
        && panelVersion == compact->panelVersion
        && sameArrays (dante, compact->dante)
        && time == compact->time
        && consoleApp == compact->consoleApp
        && firmwareUpgrade == compact->firmwareUpgrade
        && upgrading == compact->upgrading;
}

void XHalvoranDeviceID::XcopyFrom (const XDeviceID& other, bool keepPresetHashes)
{
    // The base copy also serves a source of another family; the compact fields then stay
    // unchanged.
    XDeviceID::XcopyFrom (other, keepPresetHashes);

    const auto* compact = dynamic_cast<const XHalvoranDeviceID*> (&other);

    // Stops self-copying before std::copy below, whose destination must not start inside its
    // source range.
    if (compact == nullptr || compact == this)
        return;

    localPassword = compact->localPassword;
    password = compact->password;
    bootId = compact->bootId;
    analogId = compact->analogId;
    analogVersion = compact->analogVersion;
    panelId = compact->panelId;
    panelVersion = compact->panelVersion;
    lastRecalledPreset = compact->lastRecalledPreset;
    uninit = compact->uninit;
    std::copy (std::begin (compact->dante), std::end (compact->dante), dante);
    time = compact->time;
    consoleApp = compact->consoleApp;

    // Unlike the rack record, sizes and hashes follow whatever the flag says.
    design = compact->design;

    firmwareUpgrade = compact->firmwareUpgrade;
    // Copied here, whereas the rack record keeps its own upgrading flag.
    upgrading = compact->upgrading;
}

//==============================================================================
void XHalvoranDeviceID::XsetDanteInterface (int index, const XDanteInterfaceSettings& settings)
{
    if (isValidDanteIndex (index))
        dante[index] = settings;
}

const XHalvoranDeviceID::XDanteInterfaceSettings& XHalvoranDeviceID::XgetDanteInterface (int index) const
{
    // Static because a reference to it is returned; it is const and shared by all callers that
    // pass a bad index.
    static const XDanteInterfaceSettings freshSettings;
    return isValidDanteIndex (index) ? dante[index] : freshSettings;
}

// An index other than 0 or 1 is ignored without notice.
void XHalvoranDeviceID::setPanelTrailingByte (int index, juce::uint8 value) noexcept
{
    if (index == 0 || index == 1)
        panelTrailingBytes[index] = value;
}

juce::uint8 XHalvoranDeviceID::getPanelTrailingByte (int index) const noexcept
{
    // The || binds tighter than the ?:, so both index tests together form the condition. The typed
    // zero keeps both branches juce::uint8; a plain 0 would turn the result into an int.
    return index == 0 || index == 1 ? panelTrailingBytes[index] : juce::uint8 { 0 };
}
