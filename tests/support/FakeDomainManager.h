#pragma once

#include "TlsTestPeer.h"

#include "dante_api/DmsgCodec.h"
#include "dante_api/TlsTcpClientHandle.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/**
    A Dante domain manager for tests: a TLS server on 127.0.0.1 at a port the
    system picks (TlsTestPeer), with a certificate for 127.0.0.1 issued by a
    test CA of its own, that reads the framed messages a client sends and
    sends framed messages back: domain lists (type 3) and domain packets
    (type 2) addressed to a watcher.

    The packet builders are static, so that a test can also hand their bytes
    to the domain handler directly. Every wait is bounded; the server stops
    when the fake goes. Thread: the test's; the server runs its own.
*/
class FakeDomainManager
{
public:
    struct Frame
    {
        uint32_t type = 0;
        std::vector<uint8_t> payload;
    };

    /** One domain of a list, as the manager describes it. */
    struct Domain
    {
        std::array<uint8_t, DMSG_ID_SIZE> id {};
        std::string label;
        uint16_t index = 0;
        uint16_t value = 0;
        std::string secondText;
    };

    FakeDomainManager();

    uint16_t getPort() const noexcept { return peer.getPort(); }

    /** Trust in the fake's CA; valid while the fake lives. */
    tls_tcp_client_trust_t getTrust() const noexcept { return { caPem.c_str(), 0, nullptr, nullptr, nullptr }; }

    /** The SHA-256 fingerprint of the fake's certificate, as a pin learnt on first use gives it. */
    std::string getFingerprint() const { return credential.fingerprint(); }

    /** The frames the clients sent so far, in order. */
    std::vector<Frame> getFrames() const;

    void sendFrame (uint32_t type, const std::vector<uint8_t>& payload);
    void sendDomainList (const std::vector<Domain>& domains, uint16_t firstIndex = 0, uint16_t lastIndex = 0);

    /** Closes the current connection. */
    void closeClient() { peer.closeClient(); }

    int getNumHandshakes() const noexcept { return peer.getNumHandshakes(); }

    //==============================================================================
    /** A domain identity whose bytes are all the value. */
    static std::array<uint8_t, DMSG_ID_SIZE> idOf (uint8_t value);

    /** A domain list packet: one block whose record names the domain array and,
        for a partial update (lastIndex not 0), the index range. */
    static std::vector<uint8_t> domainListPacket (const std::vector<Domain>& domains, uint16_t firstIndex = 0,
                                                  uint16_t lastIndex = 0);

    /** A complete domain list packet whose array claims count item offsets
        but holds none, so that its last claimed bytes lie past the block. */
    static std::vector<uint8_t> domainListClaiming (uint16_t count);

    /** A packet for the watcher: option 64 (connection identifier, watcher),
        option 65 (the sender's address, for replies), and a value block of kind 2. */
    static std::vector<uint8_t> watcherPacket (uint32_t connection, uint16_t watcherId, const dmsg_address_t& sender,
                                               uint16_t blockType, uint16_t value);

private:
    TlsTest::TestAuthority authority { "Fake domain manager CA" };
    std::string caPem = authority.pem();
    TlsTest::Credential credential;
    TlsTest::TlsTestPeer peer;

    FakeDomainManager (const FakeDomainManager&) = delete;
    FakeDomainManager& operator= (const FakeDomainManager&) = delete;
};
