/*
 * Makes keys and X.509 certificates in memory with OpenSSL and runs a small TLS server with them.
 * The constructor listens before it starts the thread, so a client can connect as soon as the
 * object exists. On that thread run() accepts a socket, and serve() takes it through the handshake
 * and then loops over pump(), which sends what the test queued and stores what arrives. The test
 * shares the two byte buffers with the thread under the mutex, and the flags and counters as
 * atomics.
 */
#include "TlsTestPeer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

namespace TlsTest
{
    namespace
    {
        // The longest single wait on a socket, so that the server's loops soon look again at the
        // stop flag, the close request and the queued bytes.
        constexpr int turnMilliseconds = 20;
        // Bounds the retries of a blocked write in pump() too.
        constexpr auto handshakeTimeLimit = std::chrono::seconds (5);

        std::shared_ptr<EVP_PKEY> makeKey()
        {
            auto* key = EVP_EC_gen ("P-256");

            if (key == nullptr)
                throw std::runtime_error ("cannot make a key");

            // The pointer takes ownership, so copies of a Credential share one key, freed with the
            // last of them.
            return { key, EVP_PKEY_free };
        }

        void addExtension (X509* certificate, X509* issuer, int nid, const std::string& value)
        {
            X509V3_CTX context;
            X509V3_set_ctx_nodb (&context);
            X509V3_set_ctx (&context, issuer, certificate, nullptr, nullptr, 0);
            auto* extension = X509V3_EXT_nconf_nid (nullptr, &context, nid, value.c_str());

            // Position -1 appends. X509_add_ext stores a copy, so the extension made here still
            // has to be freed below.
            if (extension == nullptr || X509_add_ext (certificate, extension, -1) != 1)
                throw std::runtime_error ("cannot add the extension " + value);

            X509_EXTENSION_free (extension);
        }

        /** A certificate for the key, signed by the issuer (itself when the issuer is null). */
        std::shared_ptr<X509> makeCertificate (const std::string& commonName, EVP_PKEY* key, X509* issuer,
                                               EVP_PKEY* issuerKey, bool isAuthority, const std::string& alternativeNames)
        {
            // One counter for the whole process, so that no two certificates of an issuer share a
            // serial number.
            static std::atomic<long> serial { 1000 };
            std::shared_ptr<X509> certificate (X509_new(), X509_free);
            auto* x = certificate.get();

            // X.509 versions count from zero: 2 means version 3, the one that may carry
            // extensions.
            X509_set_version (x, 2);
            ASN1_INTEGER_set (X509_get_serialNumber (x), serial++);
            // Starts an hour in the past, so that a client whose clock is slightly behind still
            // finds the certificate valid; it ends 24 hours ahead.
            X509_gmtime_adj (X509_getm_notBefore (x), -3600);
            X509_gmtime_adj (X509_getm_notAfter (x), 24 * 3600);
            X509_set_pubkey (x, key);

            auto* name = X509_get_subject_name (x);
            X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, (const unsigned char*) commonName.c_str(), -1, -1, 0);
            // A self-signed certificate takes its own subject as issuer, so the common name must
            // already be in place.
            X509_set_issuer_name (x, issuer != nullptr ? X509_get_subject_name (issuer) : name);

            auto* signer = issuer != nullptr ? issuer : x;

            if (isAuthority)
            {
                // Verifiers accept a certificate as an issuer only with these rights; critical
                // makes one that does not understand them reject it.
                addExtension (x, signer, NID_basic_constraints, "critical,CA:TRUE");
                addExtension (x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
            }
            else
            {
                addExtension (x, signer, NID_basic_constraints, "CA:FALSE");
            }

            if (! alternativeNames.empty())
                addExtension (x, signer, NID_subject_alt_name, alternativeNames);

            // Signing comes last because the signature covers every field and extension set above.
            // The result is the signature's size, so zero means failure.
            if (X509_sign (x, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0)
                throw std::runtime_error ("cannot sign " + commonName);

            return certificate;
        }

        std::string alternativeNamesOf (const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses)
        {
            std::string names;

            for (const auto& dnsName : dnsNames)
                names += (names.empty() ? "" : ",") + std::string ("DNS:") + dnsName;

            for (const auto& ipAddress : ipAddresses)
                names += (names.empty() ? "" : ",") + std::string ("IP:") + ipAddress;

            return names;
        }

        bool waitForSocket (int socket, short events, int milliseconds)
        {
            pollfd entry { socket, events, 0 };
            // False on a timeout or a poll error. True may also mean a hang-up or socket error,
            // which the caller's next socket or TLS call then reports.
            return poll (&entry, 1, milliseconds) > 0;
        }

        int openLoopbackSocket (int type)
        {
            return socket (AF_INET, type | SOCK_CLOEXEC, 0);
        }

        sockaddr_in loopbackAddress (uint16_t port)
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons (port);
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            return address;
        }
    }

    //==============================================================================
    std::string Credential::certificatePem() const
    {
        std::unique_ptr<BIO, decltype (&BIO_free)> output (BIO_new (BIO_s_mem()), BIO_free);
        PEM_write_bio_X509 (output.get(), certificate.get());
        char* data = nullptr;
        const auto length = BIO_get_mem_data (output.get(), &data);
        // The data belongs to the memory BIO, so it is copied out before the BIO is freed on
        // return.
        return std::string (data, (size_t) length);
    }

    std::string Credential::fingerprint() const
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        X509_digest (certificate.get(), EVP_sha256(), digest, &length);

        static const char digits[] = "0123456789abcdef";
        std::string text;

        for (unsigned int i = 0; i < length; ++i)
        {
            // High half first: the byte 0xA7 becomes "a7".
            text += digits[digest[i] >> 4];
            text += digits[digest[i] & 0x0F];
        }

        return text;
    }

    TestAuthority::TestAuthority (const std::string& commonName)
    {
        self.key = makeKey();
        // The null issuer makes the certificate sign itself with its own key.
        self.certificate = makeCertificate (commonName, self.key.get(), nullptr, nullptr, true, {});
    }

    Credential TestAuthority::issue (const std::string& commonName, const std::vector<std::string>& dnsNames,
                                     const std::vector<std::string>& ipAddresses) const
    {
        Credential credential;
        credential.key = makeKey();
        // Each call makes a fresh key; the authority's key only signs, and its certificate gives
        // the issuer name.
        credential.certificate = makeCertificate (commonName, credential.key.get(), self.certificate.get(),
                                                  self.key.get(), false, alternativeNamesOf (dnsNames, ipAddresses));
        return credential;
    }

    Credential makeSelfSigned (const std::string& commonName, const std::vector<std::string>& dnsNames)
    {
        Credential credential;
        credential.key = makeKey();
        // Self-signed like the authority's, but marked CA:FALSE, so it is a plain server
        // certificate.
        credential.certificate = makeCertificate (commonName, credential.key.get(), nullptr, nullptr, false,
                                                  alternativeNamesOf (dnsNames, {}));
        return credential;
    }

    //==============================================================================
    TlsTestPeer::TlsTestPeer (const Credential& credential, int maximumVersion)
    {
        // A client that goes away must not stop the test process.
        std::signal (SIGPIPE, SIG_IGN);

        context.reset (SSL_CTX_new (TLS_server_method()), SSL_CTX_free);

        if (context == nullptr
             || SSL_CTX_use_certificate (context.get(), credential.certificate.get()) != 1
             || SSL_CTX_use_PrivateKey (context.get(), credential.key.get()) != 1)
            throw std::runtime_error ("cannot set up the server context");

        if (maximumVersion != 0)
        {
            // The old protocol versions need security level 0, and the minimum is lowered as well,
            // because a default minimum above the requested maximum would leave no version to
            // offer.
            SSL_CTX_set_security_level (context.get(), 0);
            SSL_CTX_set_cipher_list (context.get(), "DEFAULT:@SECLEVEL=0");
            SSL_CTX_set_min_proto_version (context.get(), TLS1_VERSION);
            SSL_CTX_set_max_proto_version (context.get(), maximumVersion);
        }

        listener = openLoopbackSocket (SOCK_STREAM);
        // Port 0 lets the system pick a free port, which getsockname reads back into the address.
        auto address = loopbackAddress (0);
        socklen_t length = sizeof (address);

        if (listener < 0 || bind (listener, (sockaddr*) &address, sizeof (address)) != 0 || listen (listener, 4) != 0
             || getsockname (listener, (sockaddr*) &address, &length) != 0)
            throw std::runtime_error ("cannot listen on 127.0.0.1");

        port = ntohs (address.sin_port);
        // Started last, since the thread uses the context and the listener without a lock.
        thread = std::thread ([this] { run(); });
    }

    TlsTestPeer::~TlsTestPeer()
    {
        // The thread polls the listener, so it has to be joined before the listener is closed.
        stopping = true;

        if (thread.joinable())
            thread.join();

        if (listener >= 0)
            ::close (listener);
    }

    std::vector<uint8_t> TlsTestPeer::getReceived() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return received;
    }

    void TlsTestPeer::sendToClient (const std::vector<uint8_t>& bytes)
    {
        // Only queues: the server thread sends the bytes in a later pump(), which without a client
        // means after the next completed handshake.
        const std::lock_guard<std::mutex> guard (lock);
        outgoing.insert (outgoing.end(), bytes.begin(), bytes.end());
    }

    void TlsTestPeer::closeClient()
    {
        // Only sets a flag, because an SSL object must not be used by two threads at once; serve()
        // does the closing.
        closeRequested = true;
    }

    bool TlsTestPeer::waitFor (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        // The steady clock keeps the limit right even when the wall clock is stepped. The
        // condition is tested before the deadline, so a timeout of 0 still checks it once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    void TlsTestPeer::run()
    {
        while (! stopping)
        {
            if (! waitForSocket (listener, POLLIN, turnMilliseconds))
                continue;

            // Non-blocking, so that the TLS calls return and ask for a wait instead of blocking
            // past the deadlines and the stop flag.
            const int socket = accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

            if (socket >= 0)
                serve (socket);
        }
    }

    void TlsTestPeer::serve (int socket)
    {
        // A close asked for before this connection must not end it.
        closeRequested = false;
        auto* ssl = SSL_new (context.get());
        SSL_set_fd (ssl, socket);

        if (acceptHandshake (ssl, socket))
        {
            // Stored before the count rises, so a test that waits for the handshake count then
            // reads the matching version.
            lastVersion = SSL_version (ssl);
            ++handshakes;

            while (! stopping)
            {
                // The exchange uses up the request, so it closes one connection. Bytes still
                // queued at this point stay for the next one.
                if (closeRequested.exchange (false))
                {
                    // Sends the close notification without waiting for the client's own.
                    SSL_shutdown (ssl);
                    break;
                }

                if (! pump (ssl, socket))
                    break;
            }
        }
        else
        {
            ++failedHandshakes;
        }

        // SSL_set_fd leaves the socket with its caller, so freeing the SSL object does not close
        // it.
        SSL_free (ssl);
        ::close (socket);
        // Counted last, after failed handshakes too, so a test that sees the count rise knows the
        // socket is already closed.
        ++closedConnections;
    }

    bool TlsTestPeer::acceptHandshake (SSL* ssl, int socket)
    {
        const auto deadline = std::chrono::steady_clock::now() + handshakeTimeLimit;

        while (! stopping && std::chrono::steady_clock::now() < deadline)
        {
            // SSL_get_error also looks at the thread's error queue, where an old entry would make
            // a mere wait look like a failure.
            ERR_clear_error();
            const int result = SSL_accept (ssl);

            if (result == 1)
                return true;

            const int error = SSL_get_error (ssl, result);

            if (error == SSL_ERROR_WANT_READ)
                waitForSocket (socket, POLLIN, turnMilliseconds);
            else if (error == SSL_ERROR_WANT_WRITE)
                waitForSocket (socket, POLLOUT, turnMilliseconds);
            else
                return false;
        }

        // Running out of time or being stopped counts as a failed handshake.
        return false;
    }

    bool TlsTestPeer::pump (SSL* ssl, int socket)
    {
        std::vector<uint8_t> toSend;

        {
            const std::lock_guard<std::mutex> guard (lock);
            // Takes the whole queue in one step, so the lock is not held during the write and
            // sendToClient() does not wait for a slow client.
            toSend.swap (outgoing);
        }

        if (! toSend.empty())
        {
            const auto deadline = std::chrono::steady_clock::now() + handshakeTimeLimit;

            while (true)
            {
                // After a wait OpenSSL expects the same buffer and length again, which toSend
                // keeps unchanged. Without partial writes enabled, a positive result means that
                // everything was written.
                const int result = SSL_write (ssl, toSend.data(), (int) toSend.size());

                if (result > 0)
                    break;

                if (SSL_get_error (ssl, result) != SSL_ERROR_WANT_WRITE || std::chrono::steady_clock::now() >= deadline)
                    return false;

                waitForSocket (socket, POLLOUT, turnMilliseconds);
            }
        }

        // The result is not needed: SSL_read below finds out whether there is data. This wait also
        // keeps an idle connection from spinning.
        waitForSocket (socket, POLLIN, turnMilliseconds);
        uint8_t buffer[4096];

        // Reads until nothing is left, because OpenSSL may hold decrypted bytes that poll on the
        // socket cannot see.
        while (true)
        {
            const int result = SSL_read (ssl, buffer, sizeof (buffer));

            if (result > 0)
            {
                const std::lock_guard<std::mutex> guard (lock);
                received.insert (received.end(), buffer, buffer + result);
                continue;
            }

            // Wanting more input means the connection is idle but open; a close notification, a
            // dropped connection or an error gives false and ends serve().
            return SSL_get_error (ssl, result) == SSL_ERROR_WANT_READ;
        }
    }

    //==============================================================================
    bool plainClientCompletesHandshake (uint16_t port, int version)
    {
        std::unique_ptr<SSL_CTX, decltype (&SSL_CTX_free)> context (SSL_CTX_new (TLS_client_method()), SSL_CTX_free);
        SSL_CTX_set_security_level (context.get(), 0);
        SSL_CTX_set_cipher_list (context.get(), "DEFAULT:@SECLEVEL=0");
        // Equal minimum and maximum leave a single version to offer, so success shows that the
        // server accepts exactly that one.
        SSL_CTX_set_min_proto_version (context.get(), version);
        SSL_CTX_set_max_proto_version (context.get(), version);
        SSL_CTX_set_verify (context.get(), SSL_VERIFY_NONE, nullptr);

        const int socket = openLoopbackSocket (SOCK_STREAM);
        // This socket blocks, so the 3 second limit on each receive and send keeps a silent server
        // from hanging the test.
        timeval limit { 3, 0 };
        setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof (limit));
        setsockopt (socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));

        const auto address = loopbackAddress (port);
        bool completed = false;

        if (socket >= 0 && connect (socket, (const sockaddr*) &address, sizeof (address)) == 0)
        {
            auto* ssl = SSL_new (context.get());
            SSL_set_fd (ssl, socket);
            completed = SSL_connect (ssl) == 1;

            // OpenSSL allows a shutdown only after a completed handshake.
            if (completed)
                SSL_shutdown (ssl);

            SSL_free (ssl);
        }

        if (socket >= 0)
            ::close (socket);

        return completed;
    }
}
