/*
 * Turns operations on a device into compact CPU messages: a request is given its buffer and
 * command header, then its payload if it has one, and goes out over UDP or TCP. The UDP requests
 * pass through sendUdpRequest, which reports an attempt and not a delivery. Requests that change
 * something on the device mostly end in requestWithCPUReply, while the ones that read prepare a
 * second message as a holder and unpack it once the TCP exchange has succeeded. Texts that a
 * message refuses end the operation before anything is sent. The methods keep no state of their
 * own between calls and test udpClient or tcpClient where they use it directly.
 */
#include "services/XHalvoranService.h"

#include "transport/compact/XHalvoranCPUPresetInfoMessages.h"

#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

namespace
{
    namespace Command
    {
        // These numbers travel in the message header, so both ends have to agree on them. Reading
        // and writing the same item are separate commands: 17 asks for the netlist info and 18
        // loads it, 70 asks for the clock and 69 loads it.
        constexpr juce::uint16 remoteReset = 1;
        constexpr juce::uint16 passwordChange = 3;
        constexpr juce::uint16 nameChange = 11;
        constexpr juce::uint16 ethernetSetup = 12;
        constexpr juce::uint16 deviceInfoRequest = 14;
        constexpr juce::uint16 presetMask = 16;
        constexpr juce::uint16 netlistInfoRequest = 17;
        constexpr juce::uint16 netlistInfoLoad = 18;
        constexpr juce::uint16 schematicInfoRequest = 25;
        constexpr juce::uint16 schematicInfoLoad = 26;
        constexpr juce::uint16 netlistRun = 39;
        constexpr juce::uint16 firmwareUpgradeRun = 41;
        constexpr juce::uint16 presetRecall = 49;
        constexpr juce::uint16 tcpTest = 54;
        constexpr juce::uint16 udpTest = 55;
        constexpr juce::uint16 fileInfoRequest = 67;
        constexpr juce::uint16 clockLoad = 69;
        constexpr juce::uint16 clockRequest = 70;
        constexpr juce::uint16 siteManagerConfigReload = 71;
        constexpr juce::uint16 siteManagerConfigClear = 72;
        constexpr juce::uint16 dnsLoad = 76;
        constexpr juce::uint16 timeZoneLoad = 77;
        constexpr juce::uint16 siteManagerInfoRequest = 79;
    }

    constexpr juce::uint16 presetInfoReplyCommand = 0x800F;
    // The step between preset info exchanges. With 70 presets the first number runs 0, 10, 20 up
    // to 60, which makes seven round trips.
    constexpr juce::uint16 presetsPerExchange = 10;
    constexpr juce::uint16 numPresets = 70;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Builds the prefix of a log line from the method name, for example
    // "XHalvoranService->XperformTcpTest: ".
    juce::String origin (const char* operation)
    {
        return "XHalvoranService->" + juce::String (operation) + ": ";
    }

    /** The message with its own buffer and its CPU header (command, preset number, sequence 0). */
    template <typename Message>
    void prepare (Message& message, juce::uint16 command, juce::uint16 presetNumber = 0)
    {
        // XinitializeMessage has to come first, since XloadCommand needs the buffer it sets up.
        // The position is only there to satisfy the call and is not read afterwards. A payload is
        // loaded after this function returns.
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
        message.XloadCommand (command, presetNumber, 0);
    }

    /** Logs a text a message refused: it does not fit its field whole, and cut
        it would be another one. The text is named unless it is secret. */
    bool refuseText (const char* operation, const juce::String& what)
    {
        // The result is false in every case, so a caller can log the refusal and leave with a
        // single return statement.
        logError (origin (operation) + what + " does not fit its field. Send Aborted!");
        return false;
    }

    // The quotes show where the text begins and ends, so that an empty text or one with trailing
    // spaces can still be recognised in the log.
    juce::String quoted (const juce::String& text)
    {
        return "\"" + XUtility::escapeForLog (text) + "\"";
    }

    // Gives a message its buffer but no command. It suits replies, which the exchange fills in,
    // and the multi preset request, whose command is loaded anew for each batch.
    template <typename Message>
    void prepareHolder (Message& message)
    {
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
    }
}

//==============================================================================
bool XHalvoranService::sendUdpRequest (const char* operation, const std::function<bool()>& send)
{
    // Tested before send is called, so without a client the callback does not run. This is the one
    // case in which the method returns false.
    if (udpClient == nullptr)
    {
        logError (origin (operation) + "UDP Client not available. Send Aborted!");
        return false;
    }

    // The answer comes, if at all, on the service's UDP ports: a lost datagram is no failure of the request.
    if (! send())
        logError (origin (operation) + "Error writing UDP message to remote");

    // True says that a send was attempted. A failed one has been logged above, but the caller does
    // not learn of it from the result.
    return true;
}

// The null receiver makes the UDP code use the broadcast address and the device ID of six 0xFF
// bytes, so the request is not meant for one unit.
bool XHalvoranService::XsendDeviceInfoRequest()
{
    return sendUdpRequest ("XsendDeviceInfoRequest", [this]
    {
        XHalvoranCPUCommandMessage request;
        prepare (request, Command::deviceInfoRequest);
        return xudpSendCommandToAllInterfaces (nullptr, request);
    });
}

// With a receiver the datagram goes to its IP address, and with null to the broadcast address. In
// both cases it is sent once through each local interface.
bool XHalvoranService::XperformUdpTest (const XDeviceID* receiver)
{
    return sendUdpRequest ("XperformUdpTest", [this, receiver]
    {
        XHalvoranCPUCommandMessage request;
        prepare (request, Command::udpTest);
        return xudpSendCommandToAllInterfaces (receiver, request);
    });
}

bool XHalvoranService::XperformUdpTest (const XDeviceID* receiver, const juce::String& interfaceAddress)
{
    // The address is captured by reference, which holds because sendUdpRequest calls the lambda
    // before it returns. A change that stored or queued the lambda would need a copy instead.
    return sendUdpRequest ("XperformUdpTest", [this, receiver, &interfaceAddress]
    {
        XHalvoranCPUCommandMessage request;
        prepare (request, Command::udpTest);
        return xudpSendBroadcastCommandToSpecificInterfaces (receiver, interfaceAddress, request);
    });
}

bool XHalvoranService::XperformTcpTest (const XDeviceID* receiver)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::tcpTest);
    // The one call of requestWithCPUReply here that gives nullptr in place of an error text.
    return requestWithCPUReply (receiver, request, "XperformTcpTest", nullptr);
}

//==============================================================================
bool XHalvoranService::XsendDeviceEthernetSetupRequest (const XDeviceID* receiver,
                                                        const juce::uint8* ip, const juce::uint8* gateway,
                                                        const juce::uint8* mask, juce::uint8 dhcp,
                                                        const juce::uint8* dante1IP, const juce::uint8* dante1Gateway,
                                                        const juce::uint8* dante1Mask, juce::uint8 dante1DHCP,
                                                        const juce::uint8* dante2IP, const juce::uint8* dante2Gateway,
                                                        const juce::uint8* dante2Mask, juce::uint8 dante2DHCP)
{
    XHalvoranCPUEthernetInfoMessage request;
    prepare (request, Command::ethernetSetup);
    // The three setups travel in one message, so the main port and both Dante ports are sent
    // together or not at all. The order is address, gateway, mask throughout. Since these pointers
    // share one type, a swapped gateway and mask would still compile.
    request.XloadNetworkSetup (ip, gateway, mask, dhcp);
    request.XloadDante1Setup (dante1IP, dante1Gateway, dante1Mask, dante1DHCP);
    request.XloadDante2Setup (dante2IP, dante2Gateway, dante2Mask, dante2DHCP);
    return requestWithCPUReply (receiver, request, "XsendDeviceEthernetSetupRequest",
                                "Error sending IP setup message to device!");
}

bool XHalvoranService::XsendDevicePresetRecallRequest (const XDeviceID* receiver, juce::uint16 presetNumber,
                                                       juce::uint64 onConnection)
{
    XHalvoranCPUCommandMessage request;
    // The preset number goes into the command header, so this request has no payload to load. It
    // is passed on as given, and keeping it in range is up to the caller.
    prepare (request, Command::presetRecall, presetNumber);
    return requestWithCPUReply (receiver, request, "XsendDevicePresetRecallRequest",
                                "Error sending TCP preset recall message to device!", onConnection);
}

// When the password is refused, the log line carries the words "The password" and not its value,
// unlike the refusals of other texts, which quote what was given.
bool XHalvoranService::XsendDevicePasswordChangeRequest (const XDeviceID* receiver, const juce::String& password)
{
    XHalvoranCPUPasswordMessage request;
    prepare (request, Command::passwordChange);

    // A cut password is another password: the unit would not take the one the user chose.
    if (! request.XloadPassword (password))
        return refuseText ("XsendDevicePasswordChangeRequest", "The password");

    return requestWithCPUReply (receiver, request, "XsendDevicePasswordChangeRequest",
                                "Error sending TCP password change message to device!");
}

bool XHalvoranService::XsendDeviceNameChangeRequest (const XDeviceID* receiver, const juce::String& name)
{
    XHalvoranCPUDeviceNameMessage request;
    prepare (request, Command::nameChange);
    request.XloadDeviceName (name);
    return requestWithCPUReply (receiver, request, "XsendDeviceNameChangeRequest",
                                "Error sending TCP name change message to device!");
}

bool XHalvoranService::XsendDeviceFirmwareUpgradeRunRequest (const XDeviceID* receiver)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::firmwareUpgradeRun);

    // No answer is awaited, so true means that the command was sent. It does not tell whether the
    // upgrade started or how it ended.
    if (xtcpSendCommandWithNoReply (receiver, request))
        return true;

    logError (origin ("XsendDeviceFirmwareUpgradeRunRequest") + "Error sending firmware upgrade run command to device");
    return false;
}

bool XHalvoranService::XsendDeviceSiteManagerConfigReloadRequest (const XDeviceID* receiver)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::siteManagerConfigReload);
    return requestWithCPUReply (receiver, request, "XsendDeviceSiteManagerConfigReloadRequest",
                                "Error sending Site Manager Config Reload command to device");
}

bool XHalvoranService::XsendDeviceSiteManagerClearConfigRequest (const XDeviceID* receiver)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::siteManagerConfigClear);
    return requestWithCPUReply (receiver, request, "XsendDeviceSiteManagerClearConfigRequest",
                                "Error sending Site Manager Config clear command to device");
}

bool XHalvoranService::XsendDeviceNetlistRunRequest (const XDeviceID* receiver)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::netlistRun);
    return requestWithCPUReply (receiver, request, "XsendDeviceNetlistRunRequest",
                                "Error sending netlist run command to device");
}

bool XHalvoranService::XloadTimeZoneToDevice (const XDeviceID* receiver, bool useNTP, const juce::String& timeZone)
{
    XHalvoranCPUDeviceTimeZoneSetupMessage request;
    prepare (request, Command::timeZoneLoad);

    // The NTP flag and the zone text share one message, so a text that does not fit also keeps the
    // flag from being sent.
    if (! request.XloadTimeZone (useNTP, timeZone))
        return refuseText ("XloadTimeZoneToDevice", "Time zone " + quoted (timeZone));

    return requestWithCPUReply (receiver, request, "XloadTimeZoneToDevice", "Error sending timeZone to device!");
}

bool XHalvoranService::XloadDNSIPToDevice (const XDeviceID* receiver, const juce::uint8* dnsAddress)
{
    XHalvoranCPUDeviceDNSSetupMessage request;
    prepare (request, Command::dnsLoad);
    // Only a pointer is passed, with no length, so the caller must supply as many bytes as the
    // message's DNS field takes.
    request.XloadDNSIP (dnsAddress);
    return requestWithCPUReply (receiver, request, "XloadDNSIPToDevice", "Error sending DNS ip to device!");
}

bool XHalvoranService::XloadRTClockToDevice (const XDeviceID* receiver, const juce::String& clockText)
{
    XHalvoranCPURTCMessage request;
    prepare (request, Command::clockLoad);

    // The clock text is handed over as it is, without being parsed here. The same message type
    // holds the reply in XreadDeviceRTClock, so text written and text read share one layout.
    if (! request.XloadClockText (clockText))
        return refuseText ("XloadRTClockToDevice", "Clock text " + quoted (clockText));

    return requestWithCPUReply (receiver, request, "XloadRTClockToDevice", "Error sending Read Time Clock to device!");
}

bool XHalvoranService::XloadPresetMaskToDevice (const XDeviceID* receiver, const juce::uint8* mask)
{
    XHalvoranCPUPresetEnableMaskMessage request;
    prepare (request, Command::presetMask);
    // As with the DNS address, no length goes along with the pointer: the mask must be as long as
    // the message expects.
    request.XloadPresetEnableMask (mask);
    return requestWithCPUReply (receiver, request, "XloadPresetMaskToDevice", "Error writing Preset mask to device!");
}

bool XHalvoranService::XloadSchematicInfoToDevice (const XDeviceID* receiver, juce::uint32 size, const juce::String& hash)
{
    XHalvoranCPUSchematicInfoMessage request;
    prepare (request, Command::schematicInfoLoad);

    // Size and hash describe one schematic and go out in one message, so a refused hash leaves the
    // size unsent as well. XsendSchematicInfoRequest reads the pair back through the same message
    // type.
    if (! request.XloadSchematicInfo (size, hash))
        return refuseText ("XloadSchematicInfoToDevice", "Hash " + quoted (hash));

    return requestWithCPUReply (receiver, request, "XloadSchematicInfoToDevice",
                                "Error sending Schematic Info Load Request to device!");
}

bool XHalvoranService::XloadNetlistInfoToDevice (const XDeviceID* receiver, juce::uint32 size, const juce::String& hash)
{
    XHalvoranCPUNetlistInfoMessage request;
    // Differs from the schematic load in its command, 18 instead of 26, and in its message type.
    // The two are not interchangeable, although their arguments look the same.
    prepare (request, Command::netlistInfoLoad);

    if (! request.XloadNetlistInfo (size, hash))
        return refuseText ("XloadNetlistInfoToDevice", "Hash " + quoted (hash));

    return requestWithCPUReply (receiver, request, "XloadNetlistInfoToDevice",
                                "Error sending Netlist Info Load Request to device!");
}

bool XHalvoranService::XsendRemoteResetRequest (const XDeviceID* receiver, bool alsoOverUdp)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::remoteReset);

    // The TCP result is kept and not returned at once, so that a reset asked for over both ways
    // still goes out over UDP when TCP has failed.
    const bool sentOverTcp = requestWithCPUReply (receiver, request, "XsendRemoteResetRequest",
                                                  "Error sending TCP remote reset message to device!");

    if (! alsoOverUdp)
        return sentOverTcp;

    // The UDP send readdresses and refinishes the same frame.
    const bool sentOverUdp = udpClient != nullptr && xudpSendCommandToAllInterfaces (receiver, request);

    if (! sentOverUdp)
        logError (origin ("XsendRemoteResetRequest") + "Error sending UDP remote reset message to device!");

    // Both ways must succeed. If TCP fails and UDP goes out, the result is false although the
    // device may well reset, so false does not prove that nothing happened.
    return sentOverTcp && sentOverUdp;
}

//==============================================================================
bool XHalvoranService::XreadDeviceSorvikInfo (const XDeviceID* receiver, juce::uint8* dnsAddress, juce::String& timeZone,
                                              bool& useNTP, juce::StringArray& texts)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::siteManagerInfoRequest);

    XHalvoranCPUDeviceSorvikInfoMessage reply;
    // The reply needs its buffer before the exchange, which writes the device's answer into it.
    prepareHolder (reply);

    // A missing client and a failed exchange share this branch and its log text. The output
    // arguments are written only further down, so on false the caller's values stay as they were.
    if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, reply))
    {
        logError (origin ("XreadDeviceSorvikInfo") + "Error sending read Sorvik Request to device!");
        return false;
    }

    // One reply carries all three items, which is why a single exchange is enough. The caller's
    // dnsAddress must have room for the whole address.
    reply.XreadDNSIP (dnsAddress);
    reply.XreadTimeZone (useNTP, timeZone);
    reply.XreadSorvikTexts (texts);
    return true;
}

bool XHalvoranService::XreadDeviceRTClock (const XDeviceID* receiver, juce::String& clockText)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::clockRequest);

    XHalvoranCPURTCMessage reply;
    prepareHolder (reply);

    if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, reply))
    {
        logError (origin ("XreadDeviceRTClock") + "Error sending read RTC Request to device!");
        return false;
    }

    // Reached only after a successful exchange, so clockText keeps its old value on failure.
    reply.XreadClockText (clockText);
    return true;
}

bool XHalvoranService::XreadFileInfoFromDevice (const XDeviceID* receiver, const juce::String& fileName,
                                                juce::String& hash, juce::uint32& size)
{
    XHalvoranCPUFileInfoReadMessage request;
    prepare (request, Command::fileInfoRequest);

    // Tested before the reply is prepared and before any traffic. A shortened name could match a
    // different file, and its hash and size would then be taken for those of the file asked for.
    if (! request.XloadFileName (fileName))
        return refuseText ("XreadFileInfoFromDevice", "File name " + quoted (fileName));

    XHalvoranCPUFileInfoMessage reply;
    prepareHolder (reply);

    if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, reply))
    {
        logError (origin ("XreadFileInfoFromDevice") + "Error sending File Info Request to device!");
        return false;
    }

    // The size comes first here, while this method's own parameters have the hash first. The
    // schematic and netlist reads use size first in both places.
    reply.XreadFileInfo (size, hash);
    return true;
}

bool XHalvoranService::XsendSchematicInfoRequest (const XDeviceID* receiver, juce::uint32& size, juce::String& hash)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::schematicInfoRequest);

    // The type that carries size and hash to the device in XloadSchematicInfoToDevice serves as
    // the holder here, without a command of its own.
    XHalvoranCPUSchematicInfoMessage reply;
    prepareHolder (reply);

    if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, reply))
    {
        logError (origin ("XsendSchematicInfoRequest") + "Error sending Schematic Info Request to device!");
        return false;
    }

    reply.XreadSchematicInfo (size, hash);
    return true;
}

bool XHalvoranService::XsendNetlistInfoRequest (const XDeviceID* receiver, juce::uint32& size, juce::String& hash)
{
    XHalvoranCPUCommandMessage request;
    prepare (request, Command::netlistInfoRequest);

    XHalvoranCPUNetlistInfoMessage reply;
    prepareHolder (reply);

    // The client is tested first, so the short circuit keeps the exchange from being tried without
    // one.
    if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, reply))
    {
        logError (origin ("XsendNetlistInfoRequest") + "Error sending Netlist Info Request to device!");
        return false;
    }

    reply.XreadNetlistInfo (size, hash);
    return true;
}

bool XHalvoranService::XsendPresetInfoRequest (const XDeviceID* receiver, juce::Array<juce::uint8>& states,
                                               juce::Array<juce::String>& texts, juce::Array<juce::String>& hashes)
{
    XHalvoranCPUPresetInfoMultiRequestMessage request;
    XHalvoranCPUPresetInfoMultiResponseMessage reply;
    // The request gets no command here because XloadMultiCommand supplies it in each pass,
    // together with the first preset of the batch.
    prepareHolder (request);
    prepareHolder (reply);
    // Loaded once, ahead of the loop, since the same reply object serves every exchange.
    reply.XloadCommand (presetInfoReplyCommand, 0, 0);

    // Adding two juce::uint16 values gives an int, hence the cast. The last pass starts at 60, and
    // the next value, 70, ends the loop.
    for (juce::uint16 first = 0; first < numPresets; first = (juce::uint16) (first + presetsPerExchange))
    {
        request.XloadMultiCommand (first);

        // A failure ends the whole read. If it comes at first = 30, the batches from 0, 10 and 20
        // have already been handed to the arrays, so after false the caller must not take them as
        // complete.
        if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, reply))
        {
            logError (origin ("XsendPresetInfoRequest") + "Error sending Preset Info Request to device!");
            return false;
        }

        // Read out within the same pass, because the next exchange reuses the holder. The first
        // number tells which presets the batch belongs to.
        reply.XreadPresetInfos (first, states, texts, hashes);
    }

    return true;
}
