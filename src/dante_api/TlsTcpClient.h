#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudSockaddr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dante_api
{
    /** Told by the TLS client of its connection state (0 closed, 1 connecting,
        2 connected) and of each message that arrived. Called on the API's
        thread only, from TlsTcpClient::processEvents and close. */
    class ITlsTcpClientListener
    {
    public:
        virtual ~ITlsTcpClientListener() = default;

        virtual void tlsStateChanged (int state) = 0;
        virtual void tlsMessageReceived (uint32_t type, std::vector<uint8_t> payload) = 0;
    };

    /**
        Whom the client trusts; every check that applies must pass.

        The anchor is a PEM text of one or more CA certificates that the
        caller configures: the peer's certificate must chain to it and name
        the host connected to (a DNS name, or an IP address given as text).

        A pinned fingerprint (the SHA-256 of the peer's certificate) must
        match, in either mode. With pinOnFirstUse (off unless the caller
        asks) and no pin yet, the first certificate that passes the anchor
        check (any, without an anchor) is accepted and pinned, and handed
        back through the pin callback for the caller to store and give back
        as pinnedFingerprint next time.

        With neither an anchor nor a pin (nor first use) every handshake fails.
    */
    struct TlsTrust
    {
        std::string caPem;
        bool pinOnFirstUse = false;
        std::string pinnedFingerprint;      // 64 hexadecimal digits, or empty
    };

    /** True for 64 hexadecimal digits (either case). */
    bool isTlsFingerprint (const std::string& text);

    /**
        The client of a Dante domain manager's TLS service: one TCP
        connection at a time, TLS 1.2 or later, messages framed as
        TlsFrame.h says and written one after another in the order sent.

        The network work runs on an I/O thread of the client's own, started
        by connect and stopped by close; everything it reports (state
        changes, messages, a new pin) is queued in an EventQueue and handed
        to the listener on the API's thread by processEvents, never from the
        I/O thread.

        Owner: the tls_tcp_client handle (TlsTcpClientHandle.h). Thread: every
        operation on the API's thread. The constructor and init throw on
        failure (std::runtime_error for a bad CA PEM or an event queue whose
        sockets cannot be set up, what OpenSSL and asio throw otherwise);
        close and destruction never throw. A connection that fails or breaks is closed, with the reason
        logged through the environment's logger as a warning.
    */
    class TlsTcpClient
    {
    public:
        /** A client logging to the environment's logger (null: none). */
        explicit TlsTcpClient (aud_env_t* env);
        ~TlsTcpClient();

        void setListener (std::shared_ptr<ITlsTcpClientListener> listener);

        /** Called on the API's thread with the fingerprint of a certificate pinned on first use. */
        void setPinCallback (std::function<void (const std::string&)> callback);

        /** The trust that init puts in force; throws std::invalid_argument for a malformed pin. */
        void setTrust (const TlsTrust& trust);

        /** Puts the trust and peer verification in force and creates the event queue. */
        void init();

        bool isInitialised() const noexcept;

        /** Starts resolving host (IPv4) and connecting to port: state 1 now,
            2 once the handshake passed, 0 when it fails. NOTINITIALISED
            before init, ISCONN unless closed, INVALIDPARAMETER for an empty
            host or port 0. */
        aud_error_t connect (const std::string& host, uint16_t port);

        /** Queues one message behind those sent before; dropped unless a
            connection is open or opening. */
        void send (uint32_t type, std::vector<uint8_t> payload);

        /** The connection's local or remote IPv4 address and port; NOTCONN unless connected. */
        aud_error_t getEndpoint (bool remote, aud_sockaddr_t* address) const;

        /** 0 closed, 1 connecting, 2 connected. */
        int getState() const noexcept;

        /** The event queue's socket, to wait on for reading; -1 before init. */
        aud_socket_t getEventSocket() const noexcept;

        /** Runs the queued events (NOTINITIALISED before init). */
        aud_error_t processEvents();

        /** Ends a connection that is open or opening: stops the I/O thread,
            drops queued events and reports state 0. Nothing when closed. */
        void close() noexcept;

        class Impl;

    private:
        std::shared_ptr<Impl> impl;

        TlsTcpClient (const TlsTcpClient&) = delete;
        TlsTcpClient& operator= (const TlsTcpClient&) = delete;
    };
}
