/*
 * Checks what stopping and deleting a running DDM discovery releases. The fixture assembles that
 * running state by hand, without starting a discovery, and the tests then look at the log, the
 * supervision timer, the pending requests, the host lookup and the socket. One test stops the
 * discovery and then deletes it; the other deletes it through a URL discovery and expects the same
 * log lines. Each test has to get rid of the discovery itself, as TearDown deletes just the
 * environment.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudSockets.h"
#include "dante_api/DdmDiscovery.h"

#include "DanteApiTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

using namespace DanteApiTest;

namespace
{
    // These callbacks exist to register the timers and the socket. No test runs the loop, so they
    // have nothing to do.
    void onTimer (int, aud_timer_t*) {}
    void onSocket (int, aud_socket_t, int, void*) {}

    // A null address means that the host is gone, which is the event expected when the lookup
    // stops.
    void recordHost (dt_dnssd_host_t* host, dt_dnssd_host_addr_t* address, void* context)
    {
        static_cast<std::vector<std::string>*> (context)->push_back (std::string (host->name)
                                                                      + (address == nullptr ? " gone" : " address"));
    }

    /** A running discovery as a DDM discovery would leave it: the sender's
        socket in the loop, both timers, a pending request of its own and one
        of another, and a host lookup following one host. */
    class DdmDiscovery : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (aud_env_new (AUD_ENV_CREATE_LOOP, &env), AUD_SUCCESS);
            env->log = recorder.get();

            ASSERT_EQ (ddm_discovery_new (env, &discovery), AUD_SUCCESS);
            discovery->state = 0;

            auto& sender = discovery->sender;
            ASSERT_EQ (aud_socket_open (&sender.socket, AUD_AF_INET), AUD_SUCCESS);
            // Kept separately because the second test checks the descriptor after the discovery
            // that held it has been deleted.
            socket = sender.socket;
            ASSERT_EQ (aud_event_loop_set_socket (env->loop, socket, AUD_INTEREST_READ, &onSocket, nullptr,
                                                  AUD_SOCKET_ADD_ONLY), AUD_SUCCESS);
            ASSERT_EQ (aud_timer_new_stopped (env->loop, &onTimer, nullptr, &sender.timer), AUD_SUCCESS);
            // The sender takes over both arrays allocated here; the fixture does not free them.
            sender.buffer = new uint8_t[1500];
            sender.bufferSize = 1500;
            // One entry belongs to the discovery under test and one to another, used merely for
            // its address. Stopping must clear the first and leave the second.
            sender.pending = new ddm_pending_entry_t[2] { { discovery }, { &other } };
            sender.pendingCount = 2;

            ASSERT_EQ (aud_timer_new_stopped (env->loop, &onTimer, nullptr, &discovery->supervision), AUD_SUCCESS);
            const aud_timeval_t delay { 5, 0 };
            // The timer has to be running, or finding it stopped later would prove nothing. Five
            // seconds leave ample time for the test.
            ASSERT_EQ (aud_timer_start_once (discovery->supervision, nullptr, &delay), AUD_SUCCESS);

            ASSERT_EQ (dt_dnssd_ghbn_new (4, &discovery->lookup), AUD_SUCCESS);
            dt_dnssd_host_t* host = nullptr;
            ASSERT_EQ (dt_dnssd_host_new (discovery->lookup, "manager", &host), AUD_SUCCESS);
            dt_dnssd_host_add_callback (host, &recordHost, &hostEvents);
        }

        void TearDown() override
        {
            // The recorder belongs to the fixture, so the environment lets go of it before being
            // deleted.
            env->log = nullptr;
            EXPECT_EQ (aud_env_delete (env), AUD_SUCCESS);
        }

        LogRecorder recorder;
        aud_env_t* env = nullptr;
        ddm_discovery_t* discovery = nullptr;
        ddm_discovery_t other {};
        aud_socket_t socket = AUD_SOCKET_INVALID;
        std::vector<std::string> hostEvents;
    };

    // Both tests compare against these lines exactly, including their order.
    const std::vector<std::string> stopLines { "ddm_discovery_stop: Stopping discovery\n",
                                               "ddm_discovery_mark_dns_complete: DDM DNS discovery complete\n" };
}

//==============================================================================
TEST_F (DdmDiscovery, StoppingEndsTheSupervisionThisDiscoverysRequestAndTheHostLookup)
{
    EXPECT_EQ (ddm_discovery_stop (discovery), AUD_SUCCESS);

    EXPECT_EQ (recorder.textsAt (AUD_LOG_INFO), stopLines);
    EXPECT_EQ (discovery->state, (uint32_t) DDM_DISCOVERY_STOPPED);
    EXPECT_EQ (aud_timer_is_running (discovery->supervision), 0);
    EXPECT_EQ (discovery->sender.pending[0].discovery, nullptr);
    EXPECT_EQ (discovery->sender.pending[1].discovery, &other);
    EXPECT_EQ (discovery->lookup->state, (uint32_t) DT_DNSSD_GHBN_STOPPED);
    EXPECT_EQ (discovery->lookup->hosts.count, 0u);
    EXPECT_EQ (hostEvents, (std::vector<std::string> { "manager gone" }));

    EXPECT_EQ (ddm_discovery_delete (discovery), AUD_SUCCESS);
    // Still two lines: deleting a discovery that is already stopped does not log the stop again.
    EXPECT_EQ (recorder.textsAt (AUD_LOG_INFO).size(), 2u);
    EXPECT_EQ (ddm_discovery_stop (nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (DdmDiscovery, DeletingAUrlDiscoveryThatStopsCleanlyLogsBothStepsAndFreesEverything)
{
    ddm_client_url_discovery_t* url = nullptr;
    ASSERT_EQ (ddm_client_url_discovery_new (env, discovery, &url), AUD_SUCCESS);

    // The discovery passed in goes with the URL discovery, so there is no separate
    // ddm_discovery_delete call here.
    EXPECT_EQ (ddm_client_url_discovery_delete (url), AUD_SUCCESS);

    EXPECT_EQ (recorder.textsAt (AUD_LOG_INFO), stopLines);
    EXPECT_TRUE (recorder.textsAt (AUD_LOG_ERROR).empty());
    EXPECT_EQ (hostEvents, (std::vector<std::string> { "manager gone" }));

    // The sender's socket left the loop and was closed.
    EXPECT_FALSE (aud_socket_array_contains (&env->loop->sockets->interests[AUD_INTEREST_READ].sockets, socket));
    // F_GETFD fails on a closed descriptor. This relies on nothing having opened a new one since,
    // which could take the same number.
    EXPECT_EQ (fcntl (socket, F_GETFD), -1);
}
