/*
 * Runs one TLS connection at a time for a caller that polls. connect starts an I/O thread that
 * resolves, connects, handshakes, then reads frames and writes queued ones. Its findings become
 * events in a queue that processEvents runs on the caller's thread, where the state changes and
 * the listener is called. A generation number ties an event to its connection, so leftovers of an
 * earlier one are dropped. The server's certificate is checked against a CA, a fingerprint or
 * both. Trust is set before init, init comes before connect, and close joins the I/O thread before
 * releasing the connection.
 */
#include "dante_api/TlsTcpClient.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/EventQueue.h"
#include "dante_api/TlsFrame.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace dante_api
{
    namespace
    {
        constexpr size_t readChunkSize = 16 * 1024;
        constexpr size_t fingerprintDigits = 64;

        std::string lowerCase (std::string text)
        {
            for (auto& c : text)
                c = (char) std::tolower ((unsigned char) c);

            return text;
        }

        /** The SHA-256 fingerprint of a certificate as 64 lower-case hexadecimal digits; empty on failure. */
        std::string fingerprintOf (X509* certificate)
        {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;

            if (certificate == nullptr || X509_digest (certificate, EVP_sha256(), digest, &length) != 1)
                return {};

            static const char digits[] = "0123456789abcdef";
            std::string text;

            for (unsigned int i = 0; i < length; ++i)
            {
                // High half first: the byte 0xA7 gives index 10, 'a', then index 7, '7'. The
                // lower-case digits match what setTrust makes of a pin, so checkPin can compare
                // plain strings.
                text += digits[digest[i] >> 4];
                text += digits[digest[i] & 0x0F];
            }

            return text;
        }

        /** The oldest queued OpenSSL error as text, and the queue emptied. */
        std::string takeOpenSslError()
        {
            const auto code = ERR_peek_error();
            char text[256] = {};

            if (code != 0)
                ERR_error_string_n (code, text, sizeof (text));

            ERR_clear_error();
            return code != 0 ? text : "no certificate found";
        }

        // IPv4 only, as is resolve: to_uint gives the address in host order and htonl turns it to
        // network order. An endpoint of another family leaves the result zeroed.
        aud_sockaddr_t toSockaddr (const asio::ip::tcp::endpoint& endpoint)
        {
            aud_sockaddr_t address {};

            if (endpoint.address().is_v4())
                aud_sockaddr_from_ipv4 (&address, htonl (endpoint.address().to_v4().to_uint()), endpoint.port());

            return address;
        }

        struct X509Deleter { void operator() (X509* x) const { X509_free (x); } };
        struct BioDeleter { void operator() (BIO* b) const { BIO_free (b); } };
    }

    // Takes digits of either case, since setTrust lower-cases the pin before storing it. An empty
    // text fails here; setTrust treats it as no pin and does not ask.
    bool isTlsFingerprint (const std::string& text)
    {
        return text.size() == fingerprintDigits
            && std::all_of (text.begin(), text.end(), [] (char c) { return std::isxdigit ((unsigned char) c) != 0; });
    }

    //==============================================================================
    /** One connection's I/O: its own I/O context and thread, so that closing
        destroys every handler still queued for it with the context. */
    struct TlsConnection
    {
        // The stream takes over the context's settings when it is built, the verify mode included,
        // so the context must be configured first; connect ensures this by refusing to run before
        // init.
        TlsConnection (asio::ssl::context& ssl, uint64_t connectionGeneration)
            : guard (asio::make_work_guard (io)), resolver (io), stream (io, ssl), generation (connectionGeneration) {}

        // Declared first, so that it exists before the guard, resolver and stream that refer to it
        // and is destroyed after them.
        asio::io_context io;
        asio::executor_work_guard<asio::io_context::executor_type> guard;
        asio::ip::tcp::resolver resolver;
        asio::ssl::stream<asio::ip::tcp::socket> stream;
        const uint64_t generation;
        std::thread thread;

        // The I/O thread's own.
        std::deque<std::vector<uint8_t>> writeQueue;
        // The frame being sent: async_write does not copy its buffer, so the bytes must stay here
        // until the write completes.
        std::vector<uint8_t> writing;
        bool writeRunning = false;
        bool connected = false;
        bool closeReported = false;
        TlsFrameReader reader;
        std::array<uint8_t, readChunkSize> readBuffer {};
        std::string candidatePin;
        std::string verifyNote;

        // Written on the I/O thread before the connected event is queued, read on the API thread after it ran.
        aud_sockaddr_t local {};
        aud_sockaddr_t remote {};
    };

    /** What the I/O thread reports about a connection; each report becomes an event. */
    class tls_tcp_connection_cb
    {
    public:
        virtual ~tls_tcp_connection_cb() = default;

        virtual void onClosed (TlsConnection& connection, const std::string& reason) = 0;
        virtual void onConnected (TlsConnection& connection) = 0;
        virtual void onMessage (TlsConnection& connection, uint32_t type, std::vector<uint8_t> payload) = 0;
    };

    //==============================================================================
    class TlsTcpClient::Impl : public tls_tcp_connection_cb,
                               public std::enable_shared_from_this<TlsTcpClient::Impl>
    {
    public:
        explicit Impl (aud_env_t* environment)
            : sslContext (asio::ssl::context::tls_client), env (environment)
        {
            auto* context = sslContext.native_handle();
            SSL_CTX_set_min_proto_version (context, TLS1_2_VERSION);
            SSL_CTX_set_options (context, SSL_OP_NO_COMPRESSION);
        }

        ~Impl() override
        {
            close();
        }

        //==============================================================================
        void setListener (std::shared_ptr<ITlsTcpClientListener> newListener)
        {
            listener = std::move (newListener);
        }

        void setPinCallback (std::function<void (const std::string&)> callback)
        {
            pinCallback = std::move (callback);
        }

        void setTrust (const TlsTrust& newTrust)
        {
            // Checked before anything changes, so a rejected pin leaves the former trust in force.
            // An empty pin means none is set.
            if (! newTrust.pinnedFingerprint.empty() && ! isTlsFingerprint (newTrust.pinnedFingerprint))
                throw std::invalid_argument ("a pinned fingerprint has 64 hexadecimal digits");

            trust = newTrust;
            const std::lock_guard<std::mutex> guard (pinLock);
            pin = lowerCase (newTrust.pinnedFingerprint);
        }

        void init()
        {
            if (events != nullptr)
                throw std::logic_error ("already initialised");

            sslContext.set_verify_mode (asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
            // The CA is loaded only here, so setTrust must come before init for it to count. A bad
            // CA throws before events is created, which leaves the client uninitialised.
            addTrustAnchor();
            events = std::make_unique<EventQueue>();
        }

        bool isInitialised() const noexcept { return events != nullptr; }

        //==============================================================================
        aud_error_t connect (const std::string& host, uint16_t port)
        {
            if (events == nullptr)
                return AUD_ERR_NOTINITIALISED;

            if (host.empty() || port == 0)
                return AUD_ERR_INVALIDPARAMETER;

            if (state != 0)
                return AUD_ERR_ISCONN;

            // Built aside: if the peer check cannot be set up, the object is dropped with no
            // thread started and the state still 0.
            auto opened = std::make_unique<TlsConnection> (sslContext, generation);

            if (! preparePeerCheck (*opened, host))
                return AUD_ERR_INVALIDPARAMETER;

            // The raw pointer stays valid when the unique_ptr is moved, and handlers may use it
            // because close joins the thread before the connection is destroyed.
            auto* c = opened.get();
            c->thread = std::thread ([this, c] { runIo (*c); });
            connection = std::move (opened);

            state = 1;
            // Queued before the resolve is posted, so that this report stands ahead of what the
            // I/O thread finds. The listener thus hears of state 1 from processEvents, not inside
            // connect.
            queueStateReport (c->generation, 1);
            asio::post (c->io, [this, c, host, port] { resolve (*c, host, port); });
            return AUD_SUCCESS;
        }

        void send (uint32_t type, std::vector<uint8_t> payload)
        {
            // Without a connection the payload is dropped silently. The size limit is that of the
            // header's 32-bit length field.
            if (connection == nullptr || payload.size() > std::numeric_limits<uint32_t>::max())
                return;

            auto* c = connection.get();
            auto frame = makeTlsFrame (type, payload.data(), payload.size());

            // The write queue belongs to the I/O thread, so the frame is handed over by post,
            // which needs no lock here. Frames posted while the handshake is still running wait in
            // the queue until startNextWrite finds the connection up.
            asio::post (c->io, [this, c, frame = std::move (frame)]() mutable
            {
                c->writeQueue.push_back (std::move (frame));
                startNextWrite (*c);
            });
        }

        aud_error_t getEndpoint (bool remote, aud_sockaddr_t* address) const
        {
            if (address == nullptr)
                return AUD_ERR_INVALIDPARAMETER;

            if (state != 2 || connection == nullptr)
                return AUD_ERR_NOTCONN;

            *address = remote ? connection->remote : connection->local;
            return AUD_SUCCESS;
        }

        int getState() const noexcept { return state; }

        aud_socket_t getEventSocket() const noexcept
        {
            return events != nullptr ? events->getSocket() : AUD_SOCKET_INVALID;
        }

        aud_error_t processEvents()
        {
            if (events == nullptr)
                return AUD_ERR_NOTINITIALISED;

            events->process();
            return AUD_SUCCESS;
        }

        void close() noexcept
        {
            if (state != 1 && state != 2)
                return;

            // Raised before the stop, so that errors the I/O thread meets from here on are not
            // reported as a lost connection.
            closing = true;

            if (connection != nullptr)
                stopConnection (*connection);

            connection.reset();

            if (events != nullptr)
                events->clear();

            closing = false;
            // An event of the closed connection carries the old number and would be skipped: one
            // made under 1 finds 2 here. A connect followed at once by close therefore reports 0
            // with no 1 before it.
            ++generation;
            state = 0;
            // The report comes last, when connection and state are already reset, so a listener
            // that asks from inside it finds state 0.
            reportState (0);
        }

    private:
        std::atomic<bool> closing { false };
        asio::ssl::context sslContext;
        std::shared_ptr<ITlsTcpClientListener> listener;
        // 0 closed, 1 connecting, 2 connected; changed only by connect, close and the connected
        // event.
        std::atomic<int> state { 0 };
        std::unique_ptr<EventQueue> events;
        std::unique_ptr<TlsConnection> connection;

        aud_env_t* env;
        TlsTrust trust;
        std::function<void (const std::string&)> pinCallback;
        uint64_t generation = 1;        // events of an earlier connection are dropped

        std::mutex pinLock;             // the I/O thread reads the pin during the handshake
        std::string pin;

        //==============================================================================
        void addTrustAnchor()
        {
            if (trust.caPem.empty())
                return;     // nothing is trusted: every verified handshake fails

            // The loop is judged below by the last queued error, so errors left by earlier calls
            // must go first.
            ERR_clear_error();
            std::unique_ptr<BIO, BioDeleter> input (BIO_new_mem_buf (trust.caPem.data(), (int) trust.caPem.size()));
            auto* store = SSL_CTX_get_cert_store (sslContext.native_handle());
            int added = 0;

            if (input != nullptr)
            {
                while (true)
                {
                    std::unique_ptr<X509, X509Deleter> certificate (PEM_read_bio_X509 (input.get(), nullptr, nullptr, nullptr));

                    // The store takes its own reference, so the unique_ptr may free this one.
                    // Leaving on a failed add keeps that error queued for the test after the loop.
                    if (certificate == nullptr || X509_STORE_add_cert (store, certificate.get()) != 1)
                        break;

                    ++added;
                }
            }

            // Reading stops at the end of the text with "no start line"; any other error, or no certificate, is a bad anchor.
            const auto error = ERR_peek_last_error();
            const bool endOfText = ERR_GET_LIB (error) == ERR_LIB_PEM && ERR_GET_REASON (error) == PEM_R_NO_START_LINE;

            // Two certificates followed by the end of the text give added 2 and pass. Text without
            // a certificate gives 0 and throws, and so does a good certificate followed by one
            // with broken base64, as that error is not the end-of-text one.
            if (added == 0 || (error != 0 && ! endOfText))
                throw std::runtime_error ("the configured CA certificate cannot be read: " + takeOpenSslError());

            ERR_clear_error();
        }

        /** The CA and host check when a CA is configured, and the pin check
            when a fingerprint is pinned or is to be learnt: each one that
            applies must pass. */
        bool preparePeerCheck (TlsConnection& c, const std::string& host)
        {
            auto* ssl = c.stream.native_handle();
            std::error_code notAddress;
            asio::ip::make_address (host, notAddress);

            // make_address fails for a host name, so notAddress tells names from literal IP
            // addresses. Only names are sent as SNI, which does not allow literal addresses.
            if (notAddress && SSL_set_tlsext_host_name (ssl, host.c_str()) != 1)
                return false;

            const bool anchored = ! trust.caPem.empty();

            if (anchored)
            {
                auto* parameters = SSL_get0_param (ssl);
                X509_VERIFY_PARAM_set_hostflags (parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);

                const bool hostSet = notAddress ? SSL_set1_host (ssl, host.c_str()) == 1
                                                : X509_VERIFY_PARAM_set1_ip_asc (parameters, host.c_str()) == 1;

                if (! hostSet)
                    return false;
            }

            // Without a pin to compare or to learn, OpenSSL's own verdict stands: the CA and the
            // host decide, and with no CA the handshake fails.
            if (! trust.pinOnFirstUse && ! hasPin())
                return true;

            std::error_code ignored;
            // OpenSSL may call this several times in a handshake, for the certificates of the
            // chain and for errors it finds; returning true overrides an error. The reference to c
            // stays valid because the stream that keeps the callback is part of c.
            c.stream.set_verify_callback ([this, &c, anchored] (bool preverified, asio::ssl::verify_context& context)
            {
                // With a CA the chain and the host must hold as well; without one the fingerprint alone decides.
                if (anchored && ! preverified)
                    return false;

                return checkPin (c, context.native_handle());
            }, ignored);
            return ! ignored;
        }

        bool hasPin()
        {
            const std::lock_guard<std::mutex> guard (pinLock);
            return ! pin.empty();
        }

        /** The certificate's fingerprint against the pin; on first use without a pin it becomes the candidate. */
        bool checkPin (TlsConnection& c, X509_STORE_CTX* context)
        {
            // Depth 0 is the server's own certificate. Those above it are passed on, as the pin
            // concerns the server's alone.
            if (X509_STORE_CTX_get_error_depth (context) > 0)
                return true;

            // An empty result, from a failed digest, cannot match a pin and is not accepted as a
            // candidate, so it ends the handshake in both cases.
            const auto fingerprint = fingerprintOf (X509_STORE_CTX_get_current_cert (context));
            std::string pinned;

            {
                const std::lock_guard<std::mutex> guard (pinLock);
                pinned = pin;
            }

            if (pinned.empty())
            {
                if (! trust.pinOnFirstUse)
                    return false;

                c.candidatePin = fingerprint;
                return ! fingerprint.empty();
            }

            if (fingerprint == pinned)
                return true;

            c.verifyNote = "the certificate does not match the pinned fingerprint";
            // Replaces the verdict of a chain that verified, so that handshakeFailure finds a
            // reason other than X509_V_OK.
            X509_STORE_CTX_set_error (context, X509_V_ERR_APPLICATION_VERIFICATION);
            return false;
        }

        //==============================================================================
        // The I/O thread.

        void runIo (TlsConnection& c)
        {
            try
            {
                // Runs until stopConnection stops the context; the work guard keeps it from ending
                // while nothing is pending. An exception from a handler ends it too, and the catch
                // blocks turn that into a close report so that the API thread can clean up.
                c.io.run();
            }
            catch (const std::exception& e)
            {
                onClosed (c, e.what());
            }
            catch (...)
            {
                onClosed (c, "unknown failure");
            }
        }

        void resolve (TlsConnection& c, const std::string& host, uint16_t port)
        {
            c.resolver.async_resolve (asio::ip::tcp::v4(), host, std::to_string (port),
                                      asio::ip::resolver_base::numeric_service,
                                      [this, &c] (const std::error_code& error, asio::ip::tcp::resolver::results_type results)
            {
                if (error)
                    return onClosed (c, "cannot resolve the host: " + error.message());

                asio::async_connect (c.stream.lowest_layer(), results,
                                     [this, &c] (const std::error_code& connectError, const asio::ip::tcp::endpoint&)
                {
                    if (connectError)
                        return onClosed (c, "cannot connect: " + connectError.message());

                    handshake (c);
                });
            });
        }

        void handshake (TlsConnection& c)
        {
            c.stream.async_handshake (asio::ssl::stream_base::client, [this, &c] (const std::error_code& error)
            {
                if (error)
                    return onClosed (c, handshakeFailure (c, error));

                std::error_code ignored;
                // The order matters: the addresses are stored before the connected event that lets
                // getEndpoint read them, the pin event is queued ahead of it, and reading starts
                // after it, as onMessage's event drops messages outside state 2. Last, frames that
                // send queued during the handshake start going out.
                c.local = toSockaddr (c.stream.lowest_layer().local_endpoint (ignored));
                c.remote = toSockaddr (c.stream.lowest_layer().remote_endpoint (ignored));
                keepNewPin (c);
                c.connected = true;
                onConnected (c);
                startRead (c);
                startNextWrite (c);
            });
        }

        std::string handshakeFailure (TlsConnection& c, const std::error_code& error) const
        {
            auto reason = "TLS handshake failed: " + error.message();
            const auto result = SSL_get_verify_result (c.stream.native_handle());

            if (result != X509_V_OK)
                reason += std::string (" (") + X509_verify_cert_error_string (result) + ")";

            if (! c.verifyNote.empty())
                reason += " (" + c.verifyNote + ")";

            return reason;
        }

        /** The pin takes effect when it is handed to the caller, so that a
            connection closed before then leaves the next one a first use. */
        void keepNewPin (TlsConnection& c)
        {
            if (c.candidatePin.empty())
                return;

            queueEvent (c.generation, [fingerprint = c.candidatePin] (Impl& self)
            {
                if (! self.setPinIfNone (fingerprint))
                    return;

                if (self.pinCallback)
                    self.pinCallback (fingerprint);
            });
        }

        bool setPinIfNone (const std::string& fingerprint)
        {
            const std::lock_guard<std::mutex> guard (pinLock);

            // A pin set by setTrust in the meantime wins over the learnt one, and pinCallback is
            // then not called.
            if (! pin.empty())
                return false;

            pin = fingerprint;
            return true;
        }

        void startRead (TlsConnection& c)
        {
            c.stream.async_read_some (asio::buffer (c.readBuffer), [this, &c] (const std::error_code& error, size_t size)
            {
                if (error)
                    return onClosed (c, "reading failed: " + error.message());

                c.reader.append (c.readBuffer.data(), size);
                uint32_t type = 0;
                std::vector<uint8_t> payload;

                // A chunk may complete several frames or none, so the reader is drained until it
                // asks for more. The moved-from payload is usable again because next assigns it
                // anew.
                while (true)
                {
                    const auto result = c.reader.next (type, payload);

                    if (result == TlsFrameReader::Result::needMore)
                        break;

                    // A refused stream is not read further, as startRead is not called again; the
                    // connection then waits for its close event to run.
                    if (result == TlsFrameReader::Result::badMagic)
                        return onClosed (c, "a frame without the magic number arrived");

                    if (result == TlsFrameReader::Result::tooLong)
                        return onClosed (c, "a frame above the payload limit arrived");

                    onMessage (c, type, std::move (payload));
                }

                startRead (c);
            });
        }

        void startNextWrite (TlsConnection& c)
        {
            // Called after a frame is queued, after the handshake and after a completed write;
            // this test makes the surplus calls do nothing. async_write must not overlap another
            // write on the same stream, hence one frame at a time.
            if (! c.connected || c.writeRunning || c.writeQueue.empty())
                return;

            c.writing = std::move (c.writeQueue.front());
            c.writeQueue.pop_front();
            c.writeRunning = true;

            asio::async_write (c.stream, asio::buffer (c.writing), [this, &c] (const std::error_code& error, size_t)
            {
                // writeRunning stays true after an error, so frames queued later are not sent.
                if (error)
                    return onClosed (c, "writing failed: " + error.message());

                c.writeRunning = false;
                startNextWrite (c);
            });
        }

        //==============================================================================
        // Reports of the I/O thread, queued for the API's thread.

        void onClosed (TlsConnection& c, const std::string& reason) override
        {
            // An error caused by close itself is no news. A pending read and a pending write can
            // both fail, so the first report of a connection stands for the later ones.
            if (closing || c.closeReported)
                return;

            c.closeReported = true;

            // The close is left to the API thread, since the I/O thread cannot join itself.
            queueEvent (c.generation, [reason] (Impl& self)
            {
                if (self.env != nullptr)
                    aud_log (self.env->log, AUD_LOG_WARNING, "tls_tcp_client: connection closed: %s\n", reason.c_str());

                self.close();
            });
        }

        void onConnected (TlsConnection& c) override
        {
            queueEvent (c.generation, [] (Impl& self)
            {
                if (self.state == 1)
                {
                    self.state = 2;
                    self.reportState (2);
                }
            });
        }

        void onMessage (TlsConnection& c, uint32_t type, std::vector<uint8_t> payload) override
        {
            queueEvent (c.generation, [type, payload = std::move (payload)] (Impl& self) mutable
            {
                if (self.state == 2)
                    if (auto target = self.listener)
                        target->tlsMessageReceived (type, std::move (payload));
            });
        }

        /** Queues work for the API's thread that runs only while this connection is still the current one. */
        template <typename Work>
        void queueEvent (uint64_t connectionGeneration, Work work)
        {
            // The weak pointer avoids a cycle, as the Impl owns the queue that holds this event.
            // The generation is compared when the event runs, not when it is queued, so a close in
            // between still cancels it.
            events->push ([weak = weak_from_this(), connectionGeneration, work = std::move (work)]() mutable
            {
                if (auto self = weak.lock())
                    if (! self->closing && self->generation == connectionGeneration)
                        work (*self);
            });
        }

        void queueStateReport (uint64_t connectionGeneration, int reported)
        {
            queueEvent (connectionGeneration, [reported] (Impl& self) { self.reportState (reported); });
        }

        void reportState (int reported)
        {
            // The local copy keeps the listener alive through the call, even if it replaces itself
            // with setListener.
            if (auto target = listener)
                target->tlsStateChanged (reported);
        }

        /** Stops the I/O thread, then closes the socket with no other thread using it. */
        static void stopConnection (TlsConnection& c) noexcept
        {
            // stop makes run return without starting further handlers; those left over are
            // destroyed unrun with the context. The join must precede the socket's close, because
            // a handler still running may be using the stream.
            c.guard.reset();
            c.io.stop();

            try
            {
                if (c.thread.joinable())
                    c.thread.join();
            }
            catch (...)
            {
                // Only a join from the I/O thread itself fails, and the I/O thread never closes.
            }

            std::error_code ignored;
            c.resolver.cancel();
            c.stream.lowest_layer().close (ignored);
        }
    };

    //==============================================================================
    TlsTcpClient::TlsTcpClient (aud_env_t* env) : impl (std::make_shared<Impl> (env)) {}

    TlsTcpClient::~TlsTcpClient()
    {
        // Closes now instead of leaving it to ~Impl, as a running event holds the Impl and could
        // keep it beyond this object.
        impl->close();
    }

    void TlsTcpClient::setListener (std::shared_ptr<ITlsTcpClientListener> listener)
    {
        impl->setListener (std::move (listener));
    }

    void TlsTcpClient::setPinCallback (std::function<void (const std::string&)> callback)
    {
        impl->setPinCallback (std::move (callback));
    }

    void TlsTcpClient::setTrust (const TlsTrust& trust)          { impl->setTrust (trust); }
    void TlsTcpClient::init()                                    { impl->init(); }
    bool TlsTcpClient::isInitialised() const noexcept            { return impl->isInitialised(); }
    int TlsTcpClient::getState() const noexcept                  { return impl->getState(); }
    aud_socket_t TlsTcpClient::getEventSocket() const noexcept   { return impl->getEventSocket(); }
    aud_error_t TlsTcpClient::processEvents()                    { return impl->processEvents(); }
    void TlsTcpClient::close() noexcept                          { impl->close(); }

    aud_error_t TlsTcpClient::connect (const std::string& host, uint16_t port)
    {
        return impl->connect (host, port);
    }

    void TlsTcpClient::send (uint32_t type, std::vector<uint8_t> payload)
    {
        impl->send (type, std::move (payload));
    }

    aud_error_t TlsTcpClient::getEndpoint (bool remote, aud_sockaddr_t* address) const
    {
        return impl->getEndpoint (remote, address);
    }
}
