#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/**
    TLS fixtures made in the test process, never on disk: keys and
    certificates (a test CA issuing server certificates, self-signed ones),
    and a TLS server on 127.0.0.1 at a port the system picks, served by a
    thread of its own, one connection at a time.

    Every wait is bounded; the server stops and joins its thread when it
    goes. Keys are P-256, so that making them is quick.
*/
namespace TlsTest
{
    struct Credential
    {
        std::shared_ptr<EVP_PKEY> key;
        std::shared_ptr<X509> certificate;

        std::string certificatePem() const;

        /** The SHA-256 fingerprint as 64 lower-case hexadecimal digits. */
        std::string fingerprint() const;
    };

    /** A CA that issues server certificates. */
    class TestAuthority
    {
    public:
        explicit TestAuthority (const std::string& commonName);

        /** A server certificate naming the DNS names and IP addresses. */
        Credential issue (const std::string& commonName, const std::vector<std::string>& dnsNames,
                          const std::vector<std::string>& ipAddresses = {}) const;

        std::string pem() const { return self.certificatePem(); }

    private:
        Credential self;
    };

    /** A self-signed server certificate naming the DNS names. */
    Credential makeSelfSigned (const std::string& commonName, const std::vector<std::string>& dnsNames);

    //==============================================================================
    class TlsTestPeer
    {
    public:
        /** Serves with the credential; maximumVersion 0 allows what OpenSSL
            allows, else the highest protocol version (lowering the security
            level so that old versions can be offered). */
        explicit TlsTestPeer (const Credential& credential, int maximumVersion = 0);
        ~TlsTestPeer();

        uint16_t getPort() const noexcept { return port; }

        int getNumHandshakes() const noexcept { return handshakes; }
        int getNumFailedHandshakes() const noexcept { return failedHandshakes; }
        int getNumClosedConnections() const noexcept { return closedConnections; }

        /** The protocol version of the last completed handshake (TLS1_2_VERSION, ...). */
        int getLastVersion() const noexcept { return lastVersion; }

        /** Everything received from clients so far. */
        std::vector<uint8_t> getReceived() const;

        /** Queues bytes for the current (or next) connection. */
        void sendToClient (const std::vector<uint8_t>& bytes);

        /** Closes the current connection (with a TLS close notification). */
        void closeClient();

        /** Polls the condition every 5 ms for up to timeoutMilliseconds. */
        static bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

    private:
        std::shared_ptr<SSL_CTX> context;
        int listener = -1;
        uint16_t port = 0;
        std::atomic<bool> stopping { false };
        std::atomic<bool> closeRequested { false };
        std::atomic<int> handshakes { 0 };
        std::atomic<int> failedHandshakes { 0 };
        std::atomic<int> closedConnections { 0 };
        std::atomic<int> lastVersion { 0 };
        mutable std::mutex lock;
        std::vector<uint8_t> received;
        std::vector<uint8_t> outgoing;
        std::thread thread;

        void run();
        void serve (int socket);
        bool acceptHandshake (SSL* ssl, int socket);
        bool pump (SSL* ssl, int socket);

        TlsTestPeer (const TlsTestPeer&) = delete;
        TlsTestPeer& operator= (const TlsTestPeer&) = delete;
    };

    /** Whether a plain OpenSSL client that accepts any certificate and
        offers only the given protocol version completes a handshake with
        the server at the port: tells a test that the server does offer it. */
    bool plainClientCompletesHandshake (uint16_t port, int version);
}
