/*
 * Wraps the C++ TLS client in an opaque handle for C callers: each function checks its pointers,
 * passes the call to the client inside the handle and, where that call may throw, turns the
 * exception into an error code or drops the message. Trust has to be set before init, and init has
 * to come before connect and process. Reports travel the other way, from the client through a
 * listener proxy to the C callbacks stored in the handle, and they run inside the caller's own
 * process or close call.
 */
#include "dante_api/TlsTcpClientHandle.h"

#include "dante_api/AudErrors.h"
#include "dante_api/TlsTcpClient.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace
{
    /** Forwards the client's reports to the handle's callbacks. */
    class EventListenerProxy : public dante_api::ITlsTcpClientListener
    {
    public:
        explicit EventListenerProxy (tls_tcp_client_t* owner) : handle (owner) {}

        void tlsStateChanged (int state) override;
        void tlsMessageReceived (uint32_t type, std::vector<uint8_t> payload) override;

    private:
        // Not owning: the handle owns this proxy, so a shared pointer back would form a cycle.
        tls_tcp_client_t* handle;
    };

    // OpenSSL and asio also throw std::system_error, but with categories of their own whose
    // numbers are not errno values. Only the two categories tested here may be translated as such.
    bool isSystemError (const std::system_error& e)
    {
        const auto& category = e.code().category();
        return category == std::system_category() || category == std::generic_category();
    }

    void writeInitFailure (const char* reason)
    {
        std::fprintf (stderr, "Failed to initialise tls_tcp_client: %s\n", reason);
    }
}

struct tls_tcp_client_t
{
    std::shared_ptr<dante_api::TlsTcpClient> client;
    std::shared_ptr<EventListenerProxy> proxy;
    void* context = nullptr;
    tls_tcp_client_state_callback_t stateCallback = nullptr;
    tls_tcp_client_message_callback_t messageCallback = nullptr;
};

void EventListenerProxy::tlsStateChanged (int state)
{
    // The callback is read at each event, so a replacement takes effect from the next one.
    if (state >= 0 && state <= 2 && handle->stateCallback != nullptr)
        handle->stateCallback (handle, state, handle->context);
}

void EventListenerProxy::tlsMessageReceived (uint32_t type, std::vector<uint8_t> payload)
{
    // The bytes belong to the local vector and are gone after the callback returns, so a receiver
    // that needs them later must copy them.
    if (handle->messageCallback != nullptr)
        handle->messageCallback (handle, type, payload.data(), payload.size(), handle->context);
}

//==============================================================================
aud_error_t tls_tcp_client_new (aud_env_t* env, tls_tcp_client_t** client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *client = nullptr;

    try
    {
        // Held by a unique_ptr until all steps have passed: if one throws, the partly built handle
        // is freed and the caller's pointer stays null.
        auto handle = std::make_unique<tls_tcp_client_t>();
        handle->client = std::make_shared<dante_api::TlsTcpClient> (env);
        handle->proxy = std::make_shared<EventListenerProxy> (handle.get());
        handle->client->setListener (handle->proxy);
        *client = handle.release();
        return AUD_SUCCESS;
    }
    catch (...)
    {
        return AUD_ERR_FAULT;
    }
}

aud_error_t tls_tcp_client_set_trust (tls_tcp_client_t* client, const tls_tcp_client_trust_t* trust)
{
    if (client == nullptr || trust == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Init puts the trust in force, so settings that arrive later are refused.
    if (client->client->isInitialised())
        return AUD_ERR_INVALIDSTATE;

    dante_api::TlsTrust settings;
    // A std::string must not be built from a null pointer; null becomes empty, which means not
    // configured.
    settings.caPem = trust->caPem != nullptr ? trust->caPem : "";
    settings.pinOnFirstUse = trust->pinOnFirstUse != 0;
    settings.pinnedFingerprint = trust->pinnedFingerprint != nullptr ? trust->pinnedFingerprint : "";

    // Tested ahead of setTrust, whose exception for a malformed pin would end up below as a
    // general fault.
    if (! settings.pinnedFingerprint.empty() && ! dante_api::isTlsFingerprint (settings.pinnedFingerprint))
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        client->client->setTrust (settings);

        // The lambda copies the function pointer and context, so the trust struct need not outlive
        // this call, but what the context points to must. A null pinLearnt removes an earlier
        // callback.
        if (const auto learnt = trust->pinLearnt)
            client->client->setPinCallback ([learnt, context = trust->pinContext] (const std::string& fingerprint)
            {
                learnt (fingerprint.c_str(), context);
            });
        else
            client->client->setPinCallback (nullptr);

        return AUD_SUCCESS;
    }
    catch (...)
    {
        return AUD_ERR_FAULT;
    }
}

aud_error_t tls_tcp_client_init (tls_tcp_client_t* client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        client->client->init();
        return AUD_SUCCESS;
    }
    catch (const std::system_error& e)
    {
        // The mask keeps the low 12 bits: a code such as 24 passes unchanged.
        if (isSystemError (e))
            return aud_error_from_errno (e.code().value() & 0xFFF);

        writeInitFailure (e.what());
    }
    catch (const std::exception& e)
    {
        writeInitFailure (e.what());
    }
    catch (...)
    {
        writeInitFailure ("unknown exception");
    }

    return AUD_ERR_FAULT;
}

aud_error_t tls_tcp_client_set_context (tls_tcp_client_t* client, void* context)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    client->context = context;
    return AUD_SUCCESS;
}

void tls_tcp_client_set_state_callback (tls_tcp_client_t* client, tls_tcp_client_state_callback_t callback)
{
    if (client != nullptr)
        client->stateCallback = callback;
}

void tls_tcp_client_set_message_callback (tls_tcp_client_t* client, tls_tcp_client_message_callback_t callback)
{
    if (client != nullptr)
        client->messageCallback = callback;
}


aud_error_t tls_tcp_client_connect (tls_tcp_client_t* client, const char* host, uint16_t port)
{
    if (client == nullptr || host == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        return client->client->connect (host, port);
    }
    catch (...)
    {
        return AUD_ERR_FAULT;
    }
}

void tls_tcp_client_close (tls_tcp_client_t* client)
{
    if (client != nullptr)
        client->client->close();
}

void tls_tcp_client_send (tls_tcp_client_t* client, uint32_t type, const void* payload, size_t length)
{
    if (client == nullptr || (payload == nullptr && length > 0))
        return;

    try
    {
        const auto* bytes = static_cast<const uint8_t*> (payload);
        // Copies the bytes, so the caller may reuse its buffer at once. Null with length 0 gives
        // an empty message.
        client->client->send (type, std::vector<uint8_t> (bytes, bytes + length));
    }
    catch (...)
    {
        // Out of memory: the message is dropped, as without a connection.
    }
}

aud_error_t tls_tcp_client_get_endpoint (tls_tcp_client_t* client, int remote, aud_sockaddr_t* address)
{
    if (client == nullptr)
        return AUD_ERR_NOTCONN;

    return client->client->getEndpoint (remote != 0, address);
}

aud_error_t tls_tcp_client_get_sockets (tls_tcp_client_t* client, tls_tcp_client_sockets_t* sockets)
{
    if (client == nullptr || sockets == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto socket = client->client->getEventSocket();

    if (socket == AUD_SOCKET_INVALID)
        return AUD_ERR_NOTINITIALISED;

    // A socket already in the set is not counted again: two calls on the same set raise requested
    // by one.
    if (! aud_socket_array_contains (&sockets->sockets, socket))
    {
        ++sockets->requested;
        aud_socket_array_add (&sockets->sockets, socket);
    }

    return AUD_SUCCESS;
}

aud_error_t tls_tcp_client_process (tls_tcp_client_t* client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        return client->client->processEvents();
    }
    catch (...)
    {
        return AUD_ERR_FAULT;
    }
}

void tls_tcp_client_delete (tls_tcp_client_t* client)
{
    if (client == nullptr)
        return;

    // Detached first, so that nothing reported while the client is destroyed reaches callbacks
    // through a handle about to be deleted.
    client->client->setListener (nullptr);
    client->client->setPinCallback (nullptr);
    client->client.reset();
    client->proxy.reset();
    delete client;
}
