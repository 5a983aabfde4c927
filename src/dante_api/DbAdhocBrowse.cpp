/*
 * Keeps a device tree in step with the adverts seen on the network, through DNS-SD browses and an
 * SAP listener. A ready socket is noted and one deferred pass queued; the pass,
 * db_adhoc_browse_process_fdset, lets the adapter call back into onBrowseReply and onResolveReply.
 * A browse reply queues a resolve or removes an advert, and a resolve reply adds the device or
 * channel to the tree. Resolve records move from queued to active to finished and are freed at the
 * end of a pass or on stop. Callbacks cannot return errors, so they leave them in passError for
 * the pass to report.
 */
#include "dante_api/DbAdhocBrowse.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudInterfaces.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"
#include "dante_api/AudTextScan.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

using dante_api::DnsSdError;
using dante_api::DnsSdFlags;
using dante_api::DnsSdOperation;
using dante_api::getDnsSdAdapter;

namespace
{
    constexpr const char* name = "db_adhoc_browse";
    constexpr const char* domain = "local";
    constexpr const char* sapGroup = "239.255.255.255";
    // The position of the SAP entry in the types table. Start, stop and the pass test for it
    // because SAP has no DNS-SD operation, only a socket.
    constexpr int aes67Type = 6;
    constexpr uint16_t pointerRecord = 12;
    constexpr uint16_t internetClass = 1;
    constexpr int maxEncodingBlanks = 7;        // eight encodings at most

    struct TypeInfo
    {
        // A type's bit in the caller's mask. Elsewhere a type is mostly carried as its index in
        // the table below.
        uint32_t bit;
        const char* name;
        const char* regType;
        // An exclusive limit in bytes: 32 admits names of up to 31.
        size_t nameLimit;
    };

    // The index here is also the index into browses, sockets and the removals messages, and the
    // value of a resolve's type, so entries cannot be reordered without changing those and
    // aes67Type.
    const TypeInfo types[DB_NUM_TYPES] {
        { DB_TYPE_MEDIA_DEVICE, "media device", "_netaudio-arc._udp.", 32 },
        { DB_TYPE_MEDIA_CHANNEL, "media channel", "_netaudio-chan._udp.", 64 },
        { DB_TYPE_CONMON_DEVICE, "conmon device", "_netaudio-cmc._udp.", 32 },
        { DB_TYPE_SAFE_MODE_DEVICE, "safe mode", "_dante-safe._udp.", 32 },
        { DB_TYPE_UPGRADE_MODE_DEVICE, "upgrade mode", "_dante-upgr._udp.", 32 },
        { DB_TYPE_VIA_DEVICE, "via device", "_netaudio-via._tcp.", 32 },
        { DB_TYPE_AES67_DEVICE, "aes67 device", "SAP", 0 }
    };

    aud_log_t* logOf (const db_adhoc_browse_t* browse)
    {
        // db_adhoc_browse_new accepts a null environment, so it is tested on each use.
        return browse->env != nullptr ? browse->env->log : nullptr;
    }

    aud_event_loop_t* loopOf (const db_adhoc_browse_t* browse)
    {
        // Without a loop no socket is watched and no timer or deferred pass exists; the caller
        // must then call db_adhoc_browse_process_fdset itself.
        return browse->env != nullptr ? browse->env->loop : nullptr;
    }

    aud_timeval_t now()
    {
        aud_timeval_t time {};
        aud_clock_monotonic (&time);
        return time;
    }

    std::string withoutDot (const char* text)
    {
        // Null becomes an empty string. Types are written with a final dot in the table, but a
        // subtype can only be appended without it.
        std::string result = text != nullptr ? text : "";

        if (! result.empty() && result.back() == '.')
            result.pop_back();

        return result;
    }

    int findType (const char* regType)
    {
        // Both sides lose a final dot and case is ignored, so "_netaudio-arc._udp." and
        // "_NETAUDIO-ARC._UDP" both give 0.
        const auto wanted = withoutDot (regType);

        for (int i = 0; i < DB_ADHOC_NUM_DNSSD_TYPES; ++i)
            if (strcasecmp (withoutDot (types[i].regType).c_str(), wanted.c_str()) == 0)
                return i;

        return -1;
    }

    bool isBrowsedNetwork (const db_adhoc_browse_t* browse, uint32_t network)
    {
        // Bit n of the mask stands for network n, and the default mask of -1 selects them all. The
        // shift needs a network below 32; the callers pass 0 or 1.
        return (browse->config.networkMask & (int32_t) (1u << network)) != 0;
    }

    /** A device advert's name must be one a route can name; a channel
        advert's (channel@device) must be UTF-8 with such a device after its "@". */
    bool isRoutableAdvert (int typeIndex, const char* service)
    {
        if (types[typeIndex].bit != DB_TYPE_MEDIA_CHANNEL)
            return db_is_routable_device_name (service);

        // A channel name without "@" passes here. It is turned down later, with an error in the
        // log, by mediaChannelResolved or removeAdvert.
        const char* at = std::strchr (service, '@');
        return db_is_utf8 (service) && (at == nullptr || db_is_routable_device_name (at + 1));
    }

    /** An advert no network takes: the host's own when localhost adverts are
        accepted; any other interface's when a browsed network adopted its
        interface, since the first advert need not come from where the
        devices are. An interface the configuration names filters the rest out. */
    bool isExtraSlotAdvert (const db_adhoc_browse_t* browse, uint32_t interfaceIndex)
    {
        // Tested first, so acceptLocalhost alone decides about loopback adverts that reach this
        // point, whatever the networks have adopted. An index of 0 means no loopback interface was
        // found.
        if (browse->loopbackIndex != 0 && interfaceIndex == browse->loopbackIndex)
            return browse->config.acceptLocalhost != 0;

        // adopting stays set after a network has taken an interface, so adverts from further
        // interfaces keep being accepted for as long as the browse runs.
        for (uint32_t n = 0; n < browse->config.numNetworks && n < 2; ++n)
            if (browse->adopting[n] && isBrowsedNetwork (browse, n))
                return true;

        return false;
    }

    //==============================================================================
    void queuePass (db_adhoc_browse_t* browse);

    void onSocketReady (int, aud_socket_t socket, int, void* context)
    {
        auto* browse = static_cast<db_adhoc_browse_t*> (context);

        // Only notes the socket; reading is left to the pass. A socket reported twice before the
        // pass is kept once, and past DB_ADHOC_MAX_READY it is not noted, though a pass is still
        // queued.
        if (browse->ready.size() < DB_ADHOC_MAX_READY
            && std::find (browse->ready.begin(), browse->ready.end(), socket) == browse->ready.end())
            browse->ready.push_back (socket);

        queuePass (browse);
    }

    void watch (db_adhoc_browse_t* browse, aud_socket_t socket)
    {
        // The browse is the handler's context, so the socket has to be unwatched before the browse
        // is freed. db_adhoc_browse_stop and finishResolve see to that.
        if (socket != AUD_SOCKET_INVALID && loopOf (browse) != nullptr)
            aud_event_loop_set_socket (loopOf (browse), socket, AUD_INTEREST_READ, &onSocketReady, browse,
                                       AUD_SOCKET_ADD_OR_REPLACE);
    }

    void unwatch (db_adhoc_browse_t* browse, aud_socket_t socket)
    {
        if (socket == AUD_SOCKET_INVALID)
            return;

        // Clearing the handler with modify-only means a socket the loop does not know is not added
        // by this call.
        if (loopOf (browse) != nullptr)
            aud_event_loop_set_socket (loopOf (browse), socket, AUD_INTEREST_READ, nullptr, nullptr,
                                       AUD_SOCKET_MODIFY_ONLY);

        // Its number may be handed out again at once.
        browse->ready.erase (std::remove (browse->ready.begin(), browse->ready.end(), socket), browse->ready.end());
    }

    void runPass (db_adhoc_browse_t* browse)
    {
        aud_timeval_t next {};
        // The list is taken out first, so sockets noted while the pass runs collect for the next
        // one.
        auto ready = std::move (browse->ready);
        browse->ready.clear();

        // Nobody above can receive an error here, so it ends in the log. The value left in next is
        // not needed, because the pass arms wakeTimer itself.
        if (const auto error = db_adhoc_browse_process_fdset (browse, ready, &next))
        {
            aud_errbuf_t text;
            aud_log (logOf (browse), AUD_LOG_ERROR, "Error processing fdset: %s\n", aud_error_text (error, text));
        }
    }

    void onDeferredPass (int argument, aud_event_loop_t*, uint32_t, void* context)
    {
        auto* browse = static_cast<db_adhoc_browse_t*> (context);
        // Cleared before the pass, so that a socket becoming ready during it can queue another.
        browse->passQueued = false;

        // With a non-zero argument the flag is still reset, but no pass is run.
        if (argument == 0)
            runPass (browse);
    }

    void queuePass (db_adhoc_browse_t* browse)
    {
        // At most one pass is pending: three sockets ready in the same turn lead to one pass that
        // serves all three.
        if (browse->passQueued || loopOf (browse) == nullptr)
            return;

        // The flag is set only once the call is queued, so after a failure the next ready socket
        // tries again.
        if (aud_deferred_call_add (&loopOf (browse)->deferred, &browse->passCall, &onDeferredPass, browse) == AUD_SUCCESS)
            browse->passQueued = true;
    }

    void onWakeUp (int, aud_timer_t* timer)
    {
        // Fires at the earliest resolve deadline. The pass then ends the overdue resolves even if
        // no socket is ready.
        runPass (static_cast<db_adhoc_browse_t*> (aud_timer_get_context (timer)));
    }

    //==============================================================================
    /** Ends a resolve: its operation released, its socket unwatched, the record to the finished list. */
    void finishResolve (db_resolve_t* resolve)
    {
        auto* browse = resolve->owner;

        // The record may be in either list, so both are searched; callers need not know whether
        // the resolve had started.
        for (auto* list : { &browse->active, &browse->queued })
            list->erase (std::remove (list->begin(), list->end(), resolve), list->end());

        // Unwatched before the release, while the socket still belongs to this operation. A
        // resolve that never started has AUD_SOCKET_INVALID here, and unwatch returns at once.
        unwatch (browse, resolve->socket);
        getDnsSdAdapter().release (resolve->operation);
        resolve->operation = nullptr;
        resolve->socket = AUD_SOCKET_INVALID;
        resolve->inProgress = false;

        // The record is parked, not freed, because callers still use it: onResolveReply may be
        // running on it, and the pass walks copies of the active list. The search keeps it from
        // being listed, and later deleted, twice.
        if (std::find (browse->finished.begin(), browse->finished.end(), resolve) == browse->finished.end())
            browse->finished.push_back (resolve);
    }

    void cancelResolves (db_adhoc_browse_t* browse, uint32_t network, int type, const char* advert)
    {
        // Matches are gathered first because finishResolve erases from the very lists being
        // walked.
        std::vector<db_resolve_t*> matching;

        for (auto* list : { &browse->active, &browse->queued })
            for (auto* resolve : *list)
                if (resolve->network == network && resolve->type == type && std::strcmp (resolve->name, advert) == 0)
                    matching.push_back (resolve);

        for (auto* resolve : matching)
            finishResolve (resolve);
    }

    void onResolveReply (DnsSdOperation*, DnsSdFlags, uint32_t interfaceIndex, DnsSdError error, const char*,
                         const char* hostTarget, uint16_t port, uint16_t txtLength, const uint8_t* txt, void* context);

    aud_error_t startResolve (db_resolve_t* resolve)
    {
        // The caller must already have put the record in the active list, and must pass it to
        // finishResolve if this returns an error.
        auto* browse = resolve->owner;

        if (resolve->inProgress)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "Error resolving %s: already resolving\n", resolve->name);
            return AUD_ERR_INVALIDSTATE;
        }

        auto& adapter = getDnsSdAdapter();
        // Asks only on the interface the advert came from; onResolveReply ignores replies from
        // other interfaces.
        const auto error = adapter.resolve (&resolve->operation, 0, resolve->interfaceIndex,
                                            resolve->name, types[resolve->type].regType, domain, &onResolveReply, resolve);

        if (error != dante_api::dnssdNoError)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "Error resolving %s: %d\n", resolve->name, (int) error);
            // Nulled so that finishResolve does not release an operation that was never made.
            resolve->operation = nullptr;
            return AUD_ERR_DNSSDFAIL;
        }

        resolve->inProgress = true;
        resolve->socket = adapter.getSocket (resolve->operation);
        watch (browse, resolve->socket);

        aud_timeval_t timeout { (int64_t) browse->config.resolveTimeoutSeconds,
                                (int32_t) browse->config.resolveTimeoutMicroseconds };
        // The configured microseconds may amount to a second or more, so the time-out is
        // normalised before it is added.
        aud_timeval_normalise (&timeout);
        // An absolute monotonic time: with the default of 30 seconds, a resolve started at 100.0
        // is overdue from 130.0.
        resolve->deadline = aud_timeval_add (now(), timeout);
        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: resolve '%s' initiated using socket %d\n", name, resolve->name,
                 (int) resolve->socket);
        return AUD_SUCCESS;
    }

    //==============================================================================
    aud_error_t addDevice (db_adhoc_browse_t* browse, const db_resolve_t& resolve, const db_device_advert_t& advert)
    {
        return db_tree_add_device_advert (browse->tree, resolve.name, resolve.network, &advert);
    }

    bool refusesZeroPort (db_adhoc_browse_t* browse, uint16_t port, const char* warning, const char* advert)
    {
        // Zero ports are refused unless db_adhoc_browse_set_zero_port allowed them. The warning
        // text must take exactly two strings, the module name and the advert name.
        if (port != 0 || browse->zeroPort)
            return false;

        aud_log (logOf (browse), AUD_LOG_WARNING, warning, name, advert);
        return true;
    }

    /** A TXT value as text; false when the key is absent or empty. */
    bool txtValue (uint16_t length, const uint8_t* txt, const char* key, std::string& value)
    {
        uint8_t valueLength = 0;
        const auto* bytes = getDnsSdAdapter().getTxtValue (length, txt, key, &valueLength);

        if (bytes == nullptr || valueLength == 0)
            return false;

        // The bytes carry no terminator, so the length has to be given.
        value.assign (reinterpret_cast<const char*> (bytes), valueLength);
        return true;
    }

    bool decimal (const std::string& text, uint32_t limit, uint32_t& number)
    {
        // Digits only: strtoull by itself would accept signs and leading blanks. Ten digits are
        // enough for 4294967295 and cannot overflow the 64-bit result.
        if (text.empty() || text.size() > 10 || text.find_first_not_of ("0123456789") != std::string::npos)
            return false;

        const auto value = std::strtoull (text.c_str(), nullptr, 10);

        // Larger numbers are refused, not cut: "70000" with a limit of 0xFFFF fails and leaves
        // number as it was.
        if (value > limit)
            return false;

        number = (uint32_t) value;
        return true;
    }

    void mediaDeviceResolved (db_adhoc_browse_t* browse, const db_resolve_t& resolve, const char* host, uint16_t port,
                              uint16_t txtLength, const uint8_t* txt)
    {
        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Resolved media device \"%s port %u\"\n", name, resolve.name,
                 (unsigned int) port);

        if (refusesZeroPort (browse, port, "%s: Warning: NOT adding media device %s with target port of zero\n", resolve.name))
            return;

        db_device_advert_t advert {};
        advert.kind = DB_TYPE_MEDIA_DEVICE;
        // Points into a buffer on the stack of onResolveReply, so the advert must not be used
        // after that returns.
        advert.host = host;
        advert.media.port = port;

        // A TXT record that does not parse is only logged and the device is still added, whereas
        // conmon and via devices are dropped in that case.
        if (parse_arc_txt_record (&advert.media.txt, txt != nullptr ? txt : (const uint8_t*) "", txtLength) != AUD_SUCCESS)
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error parsing txt_record for media device \"%s\"\n", name, resolve.name);

        if (const auto error = addDevice (browse, resolve, advert))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error adding media device \"%s\" to tree\n", name, resolve.name);
            // Handed to db_adhoc_browse_process_fdset, which returns it unless an earlier error of
            // the pass comes first.
            browse->passError = error;
        }
    }

    void mediaChannelResolved (db_adhoc_browse_t* browse, const db_resolve_t& resolve, uint16_t port,
                               uint16_t txtLength, const uint8_t* txt)
    {
        if (refusesZeroPort (browse, port, "%s: Warning: NOT adding media channel %s with target port of zero\n", resolve.name))
            return;

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: starting(channel=\"%s\")\n", name, resolve.name);
        // The name has to be channel@device, and the TXT record has to give id, rate and enc. If
        // one is missing the channel is dropped with a log entry, and the pass itself still
        // succeeds.
        const char* at = std::strchr (resolve.name, '@');

        if (at == nullptr)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n", name, resolve.name);
            return;
        }

        // Split at the first "@": "In1@Stage" gives channel "In1" and device "Stage".
        const std::string channel (resolve.name, (size_t) (at - resolve.name));
        const std::string device (at + 1);
        std::string value;
        uint32_t id = 0, rate = 0;

        // The id has to fit in 16 bits, so "65536" is turned down with the same message as a
        // missing one.
        if (! txtValue (txtLength, txt, "id", value) || ! decimal (value, 0xFFFF, id))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve error: txt record 'id' field missing or empty for channel \"%s\"\n", name, resolve.name);
            return;
        }

        // Only the presence of the key counts; its value is not looked at.
        const bool isDefault = getDnsSdAdapter().txtContainsKey (txtLength, txt, "default");

        if (! txtValue (txtLength, txt, "rate", value) || ! decimal (value, 0xFFFFFFFFu, rate))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve Error: txt record 'rate' field missing or empty for channel \"%s\"\n", name, resolve.name);
            return;
        }

        if (! txtValue (txtLength, txt, "enc", value))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve Error: txt record 'enc' field missing or empty for channel \"%s\"\n", name, resolve.name);
            return;
        }

        // Blanks separate the encodings, so 7 of them make eight entries. An eighth blank drops
        // the channel and makes the pass report NOMEMORY.
        if (std::count (value.begin(), value.end(), ' ') > maxEncodingBlanks)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve error: out of memory while allocating encodings for channel \"%s\"\n", name, resolve.name);
            browse->passError = AUD_ERR_NOMEMORY;
            return;
        }

        db_channel_advert_t advert {};
        // Both names point into local strings, which live until the tree call below has returned.
        advert.deviceName = device.c_str();
        advert.channelName = channel.c_str();
        advert.channelId = (uint16_t) id;
        advert.isDefaultName = isDefault;
        dr_format_init (&advert.format, rate);

        // For "24 16" the pieces run from 0 to 2 and from 3 to 5; start then becomes 6, past the
        // size of 5, and the loop ends. When no blank is left, find gives npos and min turns it
        // into the end of the text.
        for (size_t start = 0; start <= value.size();)
        {
            const auto end = std::min (value.find (' ', start), value.size());
            uint32_t encoding = 0;

            // Pieces that are not numbers up to 0xFFFF are skipped, among them the empty ones that
            // doubled or trailing blanks leave.
            if (decimal (value.substr (start, end - start), 0xFFFF, encoding))
                dr_format_add_encoding (&advert.format, (uint16_t) encoding);

            start = end + 1;
        }

        if (const auto error = db_tree_add_channel_advert (browse->tree, resolve.network, &advert))
        {
            aud_errbuf_t text;
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Resolve error: failed to add network channel \"%s\": %s\n",
                     name, resolve.name, aud_error_text (error, text));
            browse->passError = error;
            return;
        }

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: finished\n", name);
    }

    void conmonDeviceResolved (db_adhoc_browse_t* browse, const db_resolve_t& resolve, const char* host, uint16_t port,
                               uint16_t txtLength, const uint8_t* txt)
    {
        if (refusesZeroPort (browse, port, "%s: Warning: NOT adding conmon device %s with target port of zero\n", resolve.name))
            return;

        db_device_advert_t advert {};
        advert.kind = DB_TYPE_CONMON_DEVICE;
        advert.host = host;
        advert.conmon.port = port;

        // A record that does not parse drops the device silently, without an error for the pass.
        if (parse_cmc_txt_record (&advert.conmon.txt, txt != nullptr ? txt : (const uint8_t*) "", txtLength) != AUD_SUCCESS)
            return;

        // The identity is filled from the parsed TXT record and so has to follow the parse.
        advert.conmon.identity.id = advert.conmon.txt.id;
        advert.conmon.identity.process = advert.conmon.txt.process;
        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Adding conmon device \"%s\" (target_name='%s')\n", name,
                 resolve.name, host);

        if (const auto error = addDevice (browse, resolve, advert))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error adding conmon device \"%s\" to tree\n", name, resolve.name);
            browse->passError = error;
        }
    }

    void modeDeviceResolved (db_adhoc_browse_t* browse, const db_resolve_t& resolve, const char* host, uint16_t port,
                             uint16_t txtLength, const uint8_t* txt, bool safe)
    {
        const char* mode = safe ? "safe mode" : "upgrade mode";

        // Unlike the other kinds, these devices are added with port zero whatever the zero-port
        // setting says, and the port is not put in the advert at all.
        if (port == 0)
            aud_log (logOf (browse), AUD_LOG_WARNING, "%s: Warning: %s advert %s has port zero, discovering anyway\n",
                     name, mode, resolve.name);

        db_device_advert_t advert {};
        advert.kind = safe ? DB_TYPE_SAFE_MODE_DEVICE : DB_TYPE_UPGRADE_MODE_DEVICE;
        advert.host = host;
        std::string value;
        uint32_t number = 0;

        // The version stays 0 when the value is missing, not a number or above 0xFFFF; nothing is
        // logged for it.
        if (txtValue (txtLength, txt, safe ? "safe" : "upgr", value) && decimal (value, 0xFFFF, number))
            advert.mode.version = (uint16_t) number;

        // The id has to be 16 characters long. Any problem with it is logged and the device is
        // added with a zero id.
        if (! txtValue (txtLength, txt, "id", value) || value.size() != 16)
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve Error: txt record 'id' field missing or empty for %s conmon device \"%s\"\n",
                     name, mode, resolve.name);
        else if (aud_hex_to_bytes (value.c_str(), advert.mode.identity.id.bytes, sizeof (advert.mode.identity.id.bytes))
                 < sizeof (advert.mode.identity.id.bytes))
        {
            // A conversion that stopped early may have filled some bytes, so the id is zeroed
            // rather than left half set.
            advert.mode.identity.id = {};
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve Error: txt record 'id' field has insufficient data for conmon device \"%s\"\n",
                     name, resolve.name);
        }

        // A missing process is logged and stays 0; the device is still added.
        if (txtValue (txtLength, txt, "process", value) && decimal (value, 0xFFFF, number))
            advert.mode.identity.process = (uint16_t) number;
        else
            aud_log (logOf (browse), AUD_LOG_ERROR,
                     "%s: Resolve Error: txt record 'process' field missing or empty for conmon device \"%s\"\n",
                     name, resolve.name);

        if (const auto error = addDevice (browse, resolve, advert))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error adding %s device \"%s\" on network %u to tree\n", name,
                     mode, resolve.name, (unsigned int) resolve.network);
            browse->passError = error;
        }
    }

    void viaDeviceResolved (db_adhoc_browse_t* browse, const db_resolve_t& resolve, const char* host, uint16_t port,
                            uint16_t txtLength, const uint8_t* txt)
    {
        if (refusesZeroPort (browse, port, "%s: Warning: NOT adding media device %s with target port of zero\n", resolve.name))
            return;

        db_device_advert_t advert {};
        advert.kind = DB_TYPE_VIA_DEVICE;
        advert.host = host;
        advert.via.port = port;

        // The parse fills the identity and both versions. If it fails the device is dropped, with
        // no error set for the pass.
        if (parse_via_txt_record (browse->env, resolve.name, txt != nullptr ? txt : (const uint8_t*) "", txtLength,
                                  &advert.via.identity, &advert.via.minimum, &advert.via.current) != AUD_SUCCESS)
            return;

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Adding via device \"%s\" (target_name='%s' target_port=%d)\n",
                 name, resolve.name, host, (int) port);

        if (const auto error = addDevice (browse, resolve, advert))
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error adding via device \"%s\" to tree\n", name, resolve.name);
            browse->passError = error;
        }
    }

    void onResolveReply (DnsSdOperation*, DnsSdFlags, uint32_t interfaceIndex, DnsSdError error, const char*,
                         const char* hostTarget, uint16_t port, uint16_t txtLength, const uint8_t* txt, void* context)
    {
        // Called by the adapter from within processResult. A reply on the expected interface, or
        // an error, ends the resolve; the first accepted reply is enough.
        auto* resolve = static_cast<db_resolve_t*> (context);
        auto* browse = resolve->owner;

        if (error != dante_api::dnssdNoError)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error resolving '%s' using socket %d (dns error=%d)\n", name,
                     resolve->name, (int) resolve->socket, (int) error);
            browse->passError = AUD_ERR_DNSSDFAIL;
            finishResolve (resolve);
            return;
        }

        const uint32_t expected = resolve->interfaceIndex;

        // A reply from another interface leaves the resolve active, to be ended by the right reply
        // or its deadline. The warning is given for numbered networks only, not for the extra
        // slot, whose network equals numNetworks.
        if (interfaceIndex != expected)
        {
            if (resolve->network < browse->config.numNetworks)
                aud_log (logOf (browse), AUD_LOG_WARNING, "%s: ignoring resolve for %s on interface %u (not %u)\n",
                         name, resolve->name, (unsigned int) interfaceIndex, (unsigned int) expected);

            return;
        }

        // Only the first label of the host is kept: "stage-1.local." becomes "stage-1". Longer
        // labels are cut at DB_NAME_SIZE - 1, and the zeroed buffer supplies the terminator.
        char host[DB_NAME_SIZE] {};

        if (hostTarget != nullptr)
            for (size_t i = 0; i < sizeof (host) - 1 && hostTarget[i] != 0 && hostTarget[i] != '.'; ++i)
                host[i] = hostTarget[i];

        // DNS-SD delivers the port in network byte order, so it is converted once here and the
        // handlers get host order.
        const uint16_t hostPort = ntohs (port);
        aud_log (logOf (browse), AUD_LOG_DEBUG,
                 "%s: Resolved '%s' on network %u using socket %d (hosttarget=%s port=%d)\n", name, resolve->name,
                 (unsigned int) resolve->network, (int) resolve->socket, host, (int) hostPort);

        switch (types[resolve->type].bit)
        {
            case DB_TYPE_MEDIA_DEVICE:          mediaDeviceResolved (browse, *resolve, host, hostPort, txtLength, txt); break;
            case DB_TYPE_MEDIA_CHANNEL:         mediaChannelResolved (browse, *resolve, hostPort, txtLength, txt); break;
            case DB_TYPE_CONMON_DEVICE:         conmonDeviceResolved (browse, *resolve, host, hostPort, txtLength, txt); break;
            case DB_TYPE_SAFE_MODE_DEVICE:      modeDeviceResolved (browse, *resolve, host, hostPort, txtLength, txt, true); break;
            case DB_TYPE_UPGRADE_MODE_DEVICE:   modeDeviceResolved (browse, *resolve, host, hostPort, txtLength, txt, false); break;
            default:                            viaDeviceResolved (browse, *resolve, host, hostPort, txtLength, txt); break;
        }

        // Comes last because the handlers read the record's name and network. The record itself
        // stays allocated until freeFinished.
        finishResolve (resolve);
    }

    //==============================================================================
    void removeAdvert (db_adhoc_browse_t* browse, int type, uint32_t network, const char* advert)
    {
        // Indexed like the types table. The first two entries are null because media devices and
        // channels get no message here, and a further DNS-SD type would need an entry of its own.
        static const char* const removals[] {
            nullptr, nullptr,
            "%s: Removing conmon device \"%s\" from network %u\n",
            "%s: Removing safe mode device \"%s\" from network %u\n",
            "%s: Removing upgrade mode device \"%s\" from network %u\n",
            "%s: Removing via device \"%s\" from network %u\n" };

        if (types[type].bit == DB_TYPE_MEDIA_CHANNEL)
        {
            const char* at = std::strchr (advert, '@');

            if (at == nullptr)
                aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n", name, advert);
            else
                db_tree_remove_channel_advert (browse->tree, at + 1, std::string (advert, (size_t) (at - advert)).c_str(),
                                               network);
        }
        else
        {
            if (removals[type] != nullptr)
                aud_log (logOf (browse), AUD_LOG_DEBUG, removals[type], name, advert, (unsigned int) network);

            db_tree_remove_device_advert (browse->tree, advert, network, types[type].bit);
        }

        // Resolves still waiting for this advert are ended as well; a late reply would put the
        // withdrawn advert back in the tree.
        cancelResolves (browse, network, type, advert);
    }

    void onBrowseReply (DnsSdOperation*, DnsSdFlags flags, uint32_t interfaceIndex, DnsSdError error,
                        const char* serviceName, const char* regType, const char* replyDomain, void* context)
    {
        // Sorts an advert in three steps: interface to network, service type to index, then the
        // name checks. What passes is either removed from the tree or queued for a resolve, which
        // the pass starts later.
        auto* browse = static_cast<db_adhoc_browse_t*> (context);
        const char* service = serviceName != nullptr ? serviceName : "";
        const char* type = regType != nullptr ? regType : "";
        const char* replyIn = replyDomain != nullptr ? replyDomain : "";

        if (error != dante_api::dnssdNoError)
        {
            aud_log (logOf (browse), AUD_LOG_WARNING, "%s: browse %s.%s.%s failed: %d\n", name, service, type, replyIn,
                     (int) error);
            browse->passError = AUD_ERR_DNSSDFAIL;
            return;
        }

        auto& config = browse->config;
        // UINT32_MAX means no network found yet, and also stops the loop at the first match.
        uint32_t network = UINT32_MAX;

        // With two networks and both indexes 0, an advert on interface 5 gives network 0 that
        // index. One on interface 7 then fails to match 5 and goes to network 1, which takes 7.
        for (uint32_t n = 0; n < config.numNetworks && n < 2 && network == UINT32_MAX; ++n)
        {
            if (! isBrowsedNetwork (browse, n))
                continue;

            if (config.interfaceIndexes[n] == interfaceIndex)
                network = n;
            else if (config.interfaceIndexes[n] == 0)
            {
                aud_log (logOf (browse), AUD_LOG_WARNING,
                         "%s: No interface index filter defined for network %u, setting interface index to %d\n",
                         name, (unsigned int) n, (int) interfaceIndex);
                // Written to the browse's own copy of the configuration, so the choice holds until
                // the next start replaces that copy.
                config.interfaceIndexes[n] = interfaceIndex;
                network = n;
            }
        }

        if (network == UINT32_MAX && isExtraSlotAdvert (browse, interfaceIndex))
            network = config.numNetworks;

        if (network == UINT32_MAX)
        {
            aud_log (logOf (browse), AUD_LOG_DEBUG,
                     "%s: Ignoring advertisement %s.%s.%s flags=0x%08x on invalid interface index %d\n", name, service,
                     type, replyIn, (unsigned int) flags, (int) interfaceIndex);
            return;
        }

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: name=\"%s\" type=\"%s\" domain=\"%s\" flags=0x%08x intf=%u (net=%u)\n",
                 name, service, type, replyIn, (unsigned int) flags, (unsigned int) interfaceIndex, (unsigned int) network);

        const int typeIndex = findType (type);

        if (typeIndex < 0)
        {
            aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: unknown service type %s\n", name, type);
            return;
        }

        // The length test is strict, so a 32-byte device name is refused where the limit is 32.
        // Withdrawals go through the same checks as new adverts.
        if (service[0] == 0 || std::strlen (service) >= types[typeIndex].nameLimit || ! isRoutableAdvert (typeIndex, service))
        {
            aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Ignoring invalid name \"%s\" for service type %s\n", name,
                     service, type);
            return;
        }

        // Without the add flag the reply announces that the advert is gone.
        if ((flags & dante_api::dnssdFlagAdd) == 0)
        {
            removeAdvert (browse, typeIndex, network, service);
            return;
        }

        // Bounds the memory a flood of adverts can take. The dropped advert is logged and does not
        // make the pass fail.
        if (browse->queued.size() >= DB_ADHOC_MAX_QUEUED_RESOLVES)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: resolve queue limit of %u reached, dropping advert \"%s\"\n",
                     name, (unsigned int) DB_ADHOC_MAX_QUEUED_RESOLVES, service);
            return;
        }

        auto* resolve = new (std::nothrow) db_resolve_t {};

        try
        {
            // Turns the null from nothrow new into the exception that push_back may throw too, so
            // both failures are handled in one place and nothing is thrown through the adapter's
            // callback.
            if (resolve == nullptr)
                throw std::bad_alloc();

            resolve->owner = browse;
            resolve->network = network;
            resolve->interfaceIndex = interfaceIndex;
            resolve->type = typeIndex;
            resolve->socket = AUD_SOCKET_INVALID;
            // The record was zeroed when made and the last byte is left alone, so the name stays
            // terminated.
            std::strncpy (resolve->name, service, sizeof (resolve->name) - 1);
            browse->queued.push_back (resolve);
        }
        catch (const std::bad_alloc&)
        {
            // push_back failed or the record is null, so no list holds it and it can be deleted
            // here.
            delete resolve;
            browse->passError = AUD_ERR_NOMEMORY;
        }
    }

    void freeFinished (db_adhoc_browse_t* browse)
    {
        // May run only when no caller still holds a finished record, hence at the end of a pass
        // and in stop, not inside a callback.
        for (auto* resolve : browse->finished)
            delete resolve;

        browse->finished.clear();
    }

    void relayAes67 (void* context, const db_node_t* node, uint32_t change)
    {
        // Node changes from the SAP listener set the flag that db_adhoc_browse_process_fdset
        // checks before calling networkChanged, then go on to the tree's own callback. The
        // listener keeps the tree pointer, so the tree must outlive the browse.
        auto* tree = static_cast<db_tree_t*> (context);
        tree->changed = true;

        if (tree->nodeChanged != nullptr)
            tree->nodeChanged (tree->context, node, change);
    }

    void keepFirst (aud_error_t& first, aud_error_t error)
    {
        // Later errors are discarded, so the caller sees the first one kept.
        if (first == AUD_SUCCESS)
            first = error;
    }
}

//==============================================================================
void db_browse_config_init (db_browse_config_t* config)
{
    if (config == nullptr)
        return;

    *config = {};
    // The interface index is left at 0, so network 0 adopts an interface from the adverts it
    // receives.
    config->numNetworks = 1;
    config->networkMask = -1;
    config->acceptLocalhost = 1;
    config->resolveTimeoutSeconds = 30;
}

aud_error_t db_adhoc_browse_new (aud_env_t* env, uint32_t typeMask, db_tree_t* tree, db_adhoc_browse_t** browse)
{
    // Bits outside DB_TYPE_ALL are ignored, but at least one known type must remain. The tree is
    // borrowed: the browse clears it and does not free it.
    if (browse == nullptr || tree == nullptr || (typeMask & DB_TYPE_ALL) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    auto* created = new (std::nothrow) db_adhoc_browse_t {};

    if (created == nullptr)
        return AUD_ERR_NOMEMORY;

    created->env = env;
    created->types = typeMask & DB_TYPE_ALL;
    created->tree = tree;
    created->maxResolves = DB_ADHOC_DEFAULT_RESOLVES;
    db_browse_config_init (&created->config);
    std::fill (std::begin (created->sockets), std::end (created->sockets), AUD_SOCKET_INVALID);

    // Each browsed type occupies one socket, and db_adhoc_browse_set_socket_budget takes this
    // count off the budget.
    for (int i = 0; i < DB_NUM_TYPES; ++i)
        if ((created->types & types[i].bit) != 0)
            ++created->numTypes;

    aud_log (logOf (created), AUD_LOG_DEBUG, "%s: creating new browse (types=0x%08x)\n", name,
             (unsigned int) created->types);

    if (loopOf (created) != nullptr)
    {
        // Created stopped, since there is no deadline until a resolve runs. A failure here gives
        // up the browse; the SAP and loopback failures below are only logged.
        if (const auto error = aud_timer_new_stopped (loopOf (created), &onWakeUp, created, &created->wakeTimer))
        {
            aud_errbuf_t text;
            aud_log (logOf (created), AUD_LOG_ERROR, "%s: Error initialising timer : %s (%d)\n", name,
                     aud_error_text (error, text), (int) error);
            delete created;
            return error;
        }
    }

    if (const auto error = db_browse_sap_new (env, &created->sap))
        aud_log (logOf (created), AUD_LOG_WARNING, "%s: Error getting AES67 SAP structure : %d\n", name, (int) error);
    else
        db_browse_sap_set_node_changed_callback (created->sap, &relayAes67, tree);

    aud_interface_t loopback {};

    if (const auto error = aud_interface_find_loopback (&loopback))
        aud_log (logOf (created), AUD_LOG_WARNING, "%s: Error getting localhost interface index: %d\n", name, (int) error);
    else
    {
        // Stays 0 when the lookup fails, and isExtraSlotAdvert then applies no loopback rule.
        created->loopbackIndex = loopback.index;
        aud_log (logOf (created), AUD_LOG_DEBUG, "%s: Found localhost interface with index %d\n", name,
                 (int) loopback.index);
    }

    *browse = created;
    return AUD_SUCCESS;
}

void db_adhoc_browse_delete (db_adhoc_browse_t* browse)
{
    if (browse == nullptr)
        return;

    // Has to come first: it unwatches the sockets and cancels the deferred pass, both of which
    // hold a pointer to the browse.
    db_adhoc_browse_stop (browse, false);

    if (browse->wakeTimer != nullptr)
        aud_timer_delete (browse->wakeTimer);

    db_browse_sap_delete (browse->sap);
    delete browse;
}

aud_error_t db_adhoc_browse_start_config (db_adhoc_browse_t* browse, const db_browse_config_t* config)
{
    if (browse == nullptr || config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A running browse must be stopped before it can take another configuration.
    if (browse->running)
        return AUD_ERR_INVALIDSTATE;

    db_tree_clear (browse->tree, false);
    browse->config = *config;
    // Brings the count into the two networks handled here: 0 becomes 1 and 5 becomes 2.
    browse->config.numNetworks = std::clamp<uint32_t> (browse->config.numNetworks, 1, 2);

    // Recorded now because onBrowseReply overwrites a zero index on adoption, after which the
    // index no longer tells whether the interface was configured or adopted.
    for (uint32_t n = 0; n < 2; ++n)
        browse->adopting[n] = n < browse->config.numNetworks && browse->config.interfaceIndexes[n] == 0;

    db_tree_set_num_networks (browse->tree, browse->config.numNetworks);

    std::string indexes;

    for (uint32_t n = 0; n < browse->config.numNetworks; ++n)
        indexes += (n > 0 ? "," : "") + std::to_string (browse->config.interfaceIndexes[n]);

    aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: starting browse on %d interfaces: %s\n", name,
             (int) browse->config.numNetworks, indexes.c_str());

    // Marked running first, so that a failure below stops what was started.
    browse->running = true;
    auto& adapter = getDnsSdAdapter();

    for (int i = 0; i < DB_NUM_TYPES; ++i)
    {
        if ((browse->types & types[i].bit) == 0)
            continue;

        if (i == aes67Type)
        {
            // Uses the first network's interface only. A browse without an SAP listener ends as
            // NOTSOCK below.
            const auto error = browse->sap != nullptr ? db_browse_sap_open (browse->sap, browse->config.interfaceIndexes[0], sapGroup)
                                                      : AUD_ERR_NOMEMORY;

            if (error != AUD_SUCCESS)
            {
                db_adhoc_browse_stop (browse, false);

                // INVALIDPARAMETER and NODEV reach the caller unchanged; other failures become
                // NOTSOCK.
                if (error == AUD_ERR_INVALIDPARAMETER)
                {
                    aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Interface index number must be provided for browsing %s\n",
                             name, types[i].name);
                    return AUD_ERR_INVALIDPARAMETER;
                }

                if (error == AUD_ERR_NODEV)
                    return error;

                aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error creating socket for type %s, err=%d)\n", name,
                         types[i].name, (int) error);
                return AUD_ERR_NOTSOCK;
            }

            browse->sockets[i] = db_browse_sap_socket (browse->sap);
        }
        else
        {
            std::string regType = types[i].regType;

            // DNS-SD writes a subtype after a comma, so the final dot goes first:
            // "_netaudio-arc._udp." with subtype "x" becomes "_netaudio-arc._udp,x".
            if (browse->subtype[0] != 0)
                regType = withoutDot (regType.c_str()) + "," + browse->subtype;

            // Interface index 0 means all interfaces in DNS-SD; onBrowseReply does the sorting by
            // interface.
            const auto error = adapter.browse (&browse->browses[i], 0, 0, regType.c_str(), domain, &onBrowseReply, browse);

            if (error != dante_api::dnssdNoError)
            {
                // Nulled so that stop, which undoes the types started before this one, does not
                // release a browse that was never made.
                browse->browses[i] = nullptr;
                db_adhoc_browse_stop (browse, false);
                aud_log (logOf (browse), AUD_LOG_ERROR, "Error starting %s (%s) browse (dnssd err=%d)\n", types[i].name,
                         regType.c_str(), (int) error);
                return AUD_ERR_DNSSDFAIL;
            }

            browse->sockets[i] = adapter.getSocket (browse->browses[i]);
        }

        watch (browse, browse->sockets[i]);
        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Started browsing for type %s (%s) using socket %d\n", name,
                 types[i].name, types[i].regType, (int) browse->sockets[i]);
    }

    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_stop (db_adhoc_browse_t* browse, bool notify)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Also serves to undo a partial start and to prepare deletion, so it takes down whatever it
    // finds and does not ask whether the browse is running.
    auto& adapter = getDnsSdAdapter();

    for (int i = 0; i < DB_NUM_TYPES; ++i)
    {
        // Skips types that were not started. A DNS-SD browse without a valid socket is still
        // released.
        if (browse->sockets[i] == AUD_SOCKET_INVALID && (i == aes67Type || browse->browses[i] == nullptr))
            continue;

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Stopping browsing for type %s using socket %d\n", name,
                 i == aes67Type ? "AES67" : types[i].name, (int) browse->sockets[i]);
        // Goes before the release or close, while the number still belongs to this browse.
        unwatch (browse, browse->sockets[i]);

        if (i == aes67Type)
            db_browse_sap_close (browse->sap);
        else
        {
            adapter.release (browse->browses[i]);
            browse->browses[i] = nullptr;
        }

        browse->sockets[i] = AUD_SOCKET_INVALID;
    }

    // Covers a listener that is open although its socket was not recorded in sockets, which the
    // loop above would pass over.
    if (db_browse_sap_socket (browse->sap) != AUD_SOCKET_INVALID)
        db_browse_sap_close (browse->sap);

    for (auto* list : { &browse->active, &browse->queued })
        while (! list->empty())
            finishResolve (list->front());

    freeFinished (browse);
    db_browse_sap_clear_sessions (browse->sap, notify);

    if (browse->wakeTimer != nullptr)
        aud_timer_stop (browse->wakeTimer);

    // The queued call holds the browse pointer and would run on a freed browse after
    // db_adhoc_browse_delete.
    if (browse->passQueued && loopOf (browse) != nullptr)
        aud_deferred_call_cancel (&loopOf (browse)->deferred, browse->passCall, &onDeferredPass, browse);

    browse->passQueued = false;
    browse->ready.clear();
    db_tree_clear (browse->tree, notify);
    browse->running = false;
    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_process_fdset (db_adhoc_browse_t* browse, std::vector<aud_socket_t>& ready,
                                           aud_timeval_t* next)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto& adapter = getDnsSdAdapter();
    // One time serves the whole pass, so all deadlines are judged against the same moment.
    const auto time = now();
    aud_error_t result = AUD_SUCCESS;
    // Reset together with the changed flag, so both describe this pass alone.
    browse->passError = AUD_SUCCESS;
    browse->tree->changed = false;

    const auto take = [&ready] (aud_socket_t socket)
    {
        // Removes the socket from the caller's list as it is served, so what remains afterwards
        // was not claimed by this browse.
        const auto at = std::find (ready.begin(), ready.end(), socket);

        if (at == ready.end())
            return false;

        ready.erase (at);
        return true;
    };

    // Replies to running resolves (a handler may end any of them).
    for (auto* resolve : std::vector<db_resolve_t*> (browse->active))
    {
        // The copy may name resolves already ended by an earlier reply. Their records can still be
        // read because freeFinished runs only near the end of the pass.
        if (std::find (browse->active.begin(), browse->active.end(), resolve) == browse->active.end()
            || ! take (resolve->socket))
            continue;

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: processing resolve %p (type=%d name=%s sdref=%p s=%u)\n", name,
                 (void*) resolve, resolve->type, resolve->name, (void*) resolve->operation, (unsigned int) resolve->socket);
        // Runs onResolveReply, which may finish this very resolve; the log line after it relies on
        // the record still being allocated.
        const auto error = adapter.processResult (resolve->operation);
        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: processed resolve %p with err %d\n", name, (void*) resolve, (int) error);

        if (error != dante_api::dnssdNoError)
            keepFirst (result, AUD_ERR_DNSSDFAIL);
    }

    // Resolves past their deadline.
    for (auto* resolve : std::vector<db_resolve_t*> (browse->active))
    {
        // Comes after the replies, so an answer read in this pass counts even if its deadline has
        // gone by.
        if (aud_timeval_compare (time, resolve->deadline) < 0)
            continue;

        char fullName[dante_api::dnssdMaxDomainName] {};
        adapter.constructFullName (fullName, resolve->name, types[resolve->type].regType, domain);
        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: Resolve %s/%s (%s) timed out, removing and reconfirming\n", name,
                 types[resolve->type].name, resolve->name, fullName);
        const uint32_t interfaceIndex = resolve->interfaceIndex;
        finishResolve (resolve);
        // Asks the DNS-SD service to check whether the advert is still there. A time-out is not an
        // error of the pass.
        adapter.reconfirmRecord (0, interfaceIndex, fullName, pointerRecord, internetClass, 0, nullptr);
    }

    // The browses and the SAP listener.
    for (int i = 0; i < DB_NUM_TYPES; ++i)
    {
        // Browses are served before the queue, so an advert arriving in this pass can start
        // resolving in it.
        if (browse->sockets[i] == AUD_SOCKET_INVALID || ! take (browse->sockets[i]))
            continue;

        if (i == aes67Type)
        {
            aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: processing SAP socket %d\n", name, (int) browse->sockets[i]);
            db_browse_sap_process (browse->sockets[i], browse->sap);
            continue;
        }

        aud_log (logOf (browse), AUD_LOG_DEBUG, "%s: processing %s socket %d\n", name, types[i].name,
                 (int) browse->sockets[i]);

        if (adapter.processResult (browse->browses[i]) != dante_api::dnssdNoError)
            keepFirst (result, AUD_ERR_DNSSDFAIL);
    }

    // Queued resolves, in arrival order.
    while (! browse->queued.empty() && browse->active.size() < browse->maxResolves)
    {
        auto* resolve = browse->queued.front();
        browse->queued.erase (browse->queued.begin());
        // Moved to the active list before the start, as startResolve expects.
        browse->active.push_back (resolve);

        if (const auto error = startResolve (resolve))
        {
            finishResolve (resolve);
            keepFirst (result, error);
            // One failed start ends the round; the remaining resolves stay queued.
            break;
        }
    }

    // Errors left by the callbacks come after those returned directly, so they count only if
    // nothing failed before.
    keepFirst (result, browse->passError);
    freeFinished (browse);

    // Called once for the pass, however many nodes changed.
    if (browse->tree->changed && browse->networkChanged != nullptr)
        browse->networkChanged (browse->networkChangedContext);

    aud_timeval_t wake {};

    // Finds the earliest deadline: of 130.0 and 128.5 it keeps 128.5. A zero time stands for no
    // active resolve.
    for (const auto* resolve : browse->active)
        if (! aud_timeval_is_set (wake) || aud_timeval_compare (resolve->deadline, wake) < 0)
            wake = resolve->deadline;

    // An absolute monotonic time rather than a remaining wait, and zero when nothing is being
    // resolved.
    if (next != nullptr)
        *next = wake;

    if (browse->wakeTimer != nullptr)
    {
        // Armed anew in each pass, since the earliest resolve may have ended or a new one started.
        if (aud_timeval_is_set (wake))
            aud_timer_start_once (browse->wakeTimer, &wake, nullptr);
        else
            aud_timer_stop (browse->wakeTimer);
    }

    if (browse->sap != nullptr && ! browse->sap->sessions.empty())
        db_browse_sap_expire (browse->sap);

    return result;
}

void db_adhoc_browse_set_parent (db_adhoc_browse_t* browse, void* parent)
{
    if (browse == nullptr)
        return;

    browse->parent = parent;
    // The SAP listener gets the same pointer as its context.
    db_browse_sap_set_context (browse->sap, parent);
}

void db_adhoc_browse_set_zero_port (db_adhoc_browse_t* browse, bool accept)
{
    if (browse != nullptr)
        browse->zeroPort = accept;
}

aud_error_t db_adhoc_browse_set_subtype (db_adhoc_browse_t* browse, const char* subtype)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The length must leave room for the terminator. A longer subtype is refused whole, and the
    // previous one stays.
    if (subtype != nullptr && std::strlen (subtype) >= DB_ADHOC_SUBTYPE_SIZE)
        return AUD_ERR_INVALIDPARAMETER;

    // Null ends here with an empty subtype, which browses the plain types. A new value takes
    // effect at the next start, when the type strings are built.
    std::memset (browse->subtype, 0, sizeof (browse->subtype));

    if (subtype != nullptr)
        std::strncpy (browse->subtype, subtype, sizeof (browse->subtype) - 1);

    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_set_socket_budget (db_adhoc_browse_t* browse, uint32_t budget)
{
    // One socket is needed for each browsed type and at least one for resolves: with 6 types the
    // smallest budget is 7.
    if (browse == nullptr || budget < (uint32_t) browse->numTypes + 1)
        return AUD_ERR_INVALIDPARAMETER;

    if (browse->running)
        return AUD_ERR_INVALIDSTATE;

    // The rest of the budget goes to resolves running at once: 10 with 6 types allows 4.
    browse->maxResolves = budget - (uint32_t) browse->numTypes;
    return AUD_SUCCESS;
}

void db_adhoc_browse_set_network_changed_callback (db_adhoc_browse_t* browse, db_network_changed_callback_t callback,
                                                   void* context)
{
    if (browse == nullptr)
        return;

    // A null callback turns the notice off. The context is handed back as it was given.
    browse->networkChanged = callback;
    browse->networkChangedContext = context;
}
