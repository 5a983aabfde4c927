// Domain lists as a domain manager sends them, processed by one domain
// handler in turn: the first byte chooses whether the lists carry the none
// entry, then up to four packets follow, each a 16-bit big-endian length and
// that many bytes, each in a buffer exactly as long. After every packet the
// lists and the current domain must still be sound; after the input the
// handler goes back to its starting state.
//
// The handler writes every refused list to the standard error stream; that
// is silenced around each call, or the log would swamp the fuzzer's own
// output (a finding's report is read by replaying it).

#include "support/FuzzSupport.h"

#include "dante_api/AudEnv.h"
#include "dante_api/DapiDomainHandler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int maximumPackets = 4;

    aud_env_t* environment = nullptr;
    dapi_domain_handler_t* handler = nullptr;
    int nullDevice = -1;

    /** Points the standard error stream at the null device while it lives. */
    class SilencedErrorStream
    {
    public:
        SilencedErrorStream()
        {
            std::fflush (stderr);
            saved = dup (STDERR_FILENO);

            if (saved >= 0)
                dup2 (nullDevice, STDERR_FILENO);
        }

        ~SilencedErrorStream()
        {
            if (saved < 0)
                return;

            std::fflush (stderr);
            dup2 (saved, STDERR_FILENO);
            close (saved);
        }

    private:
        int saved = -1;

        SilencedErrorStream (const SilencedErrorStream&) = delete;
        SilencedErrorStream& operator= (const SilencedErrorStream&) = delete;
    };

    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    bool isTerminated (const char* text)
    {
        return std::memchr (text, 0, DAPI_DOMAIN_TEXT_SIZE) != nullptr;
    }

    void checkLists()
    {
        for (const auto* list : { &handler->currentList, &handler->incomingList })
        {
            check (list->count <= list->capacity);

            for (uint32_t i = 0; i < list->count; ++i)
                check (isTerminated (list->records[i].label) && isTerminated (list->records[i].secondText));
        }

        // The current domain is one of the list, or the zero record.
        const auto current = dapi_domain_handler_get_current_domain (handler);
        check (dapi_domain_list_find_id (&handler->currentList, handler->currentDomain.id) != nullptr
               || dapi_domain_id_is_zero (current.id));
    }

    void restart()
    {
        handler->includeNone = true;
        handler->selectNone = true;
        check (dapi_domain_list_reset (&handler->currentList, 0, true) == 0);
        dapi_domain_list_reset (&handler->incomingList, 0, false);
        handler->currentDomain = dapi_domain_none();
        handler->changeFlags = 0;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    if ((nullDevice = open ("/dev/null", O_WRONLY | O_CLOEXEC)) < 0
         || aud_env_new (AUD_ENV_CREATE_LOOP, &environment) != 0
         || dapi_domain_handler_new (environment, nullptr, nullptr, nullptr, &handler) != 0)
        std::abort();

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x40000)
        return 0;

    FuzzSupport::InputReader input (data, size);
    const auto settings = input.takeByte();
    handler->includeNone = (settings & 1) == 0;
    handler->selectNone = (settings & 2) == 0;

    for (int i = 0; i < maximumPackets && ! input.isEmpty(); ++i)
    {
        const auto high = input.takeByte();
        const size_t wanted = (size_t) ((high << 8) | input.takeByte());
        size_t taken = 0;
        const auto* bytes = input.take (wanted, taken);

        const auto packet = std::make_unique<uint8_t[]> (taken);
        std::copy (bytes, bytes + taken, packet.get());

        {
            const SilencedErrorStream silenced;
            dapi_domain_handler_process_domain_list (handler, packet.get(), taken);
        }

        checkLists();
    }

    restart();
    return 0;
}
