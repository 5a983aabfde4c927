/*
 * Drives a device set over real sockets against a fake device, covering request slots, answer
 * matching, closing and domain changes. A test opens a device at the fake's address and sends
 * pings, which the fake receives and answers. Completions arrive through the set's loop, so a test
 * must pump the world before it looks at the recorder. Some tests skip the network and hand slots,
 * errors or datagrams straight to the set, and then results are there when the call returns.
 */
#include "RoutingTestWorld.h"

#include "FakeRoutingDevice.h"

#include "dante_api/DapiHandle.h"

#include <gtest/gtest.h>

namespace
{
    // The configuration carries the address, so the device needs no lookup by name. EXPECT is used
    // because gtest's ASSERT macros cannot appear in a function that returns a value; after a
    // failed open the test goes on with whatever pointer came back, null if none was set.
    dr_device_t* openAt (RoutingTestWorld& world, const FakeRoutingDevice& fake, const char* name = "stage-left")
    {
        dr_device_open_config_t config {};
        config.name = name;
        config.count = 1;
        config.flags = DR_DEVICE_OPEN_ADDRESSES;
        config.addresses[0] = fake.getAddress();
        dr_device_t* device = nullptr;
        EXPECT_EQ (dr_device_open_with_config (world.devices, &config, &device), AUD_SUCCESS);
        return device;
    }

    /** Answers the next request reaching the fake with a status. */
    bool answerNext (FakeRoutingDevice& fake, uint16_t status = 0x0001)
    {
        // An empty result means that no request came within the wait; the test for it must come
        // before the dereference on the next line.
        const auto request = fake.receive (1000);
        return request.has_value() && fake.answer (*request, status);
    }
}

TEST (DrDevices, ComeFromTheApiHandleAndOpenTheirCommsSocket)
{
    dapi_t* handle = nullptr;
    ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);

    dr_devices_t* devices = nullptr;
    EXPECT_EQ (dr_devices_new (nullptr, &devices), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ (dr_devices_new (handle, &devices), AUD_SUCCESS);
    // The socket exists as soon as the set does, before any device is opened.
    EXPECT_NE (devices->socket, AUD_SOCKET_INVALID);
    EXPECT_EQ (devices->numRequests, DR_DEVICES_INITIAL_REQUESTS);
    // The set is deleted before the API handle it was made from.
    EXPECT_EQ (dr_devices_delete (devices), AUD_SUCCESS);
    EXPECT_EQ (dr_devices_delete (nullptr), AUD_ERR_INVALIDPARAMETER);
    dapi_delete (handle);
}

TEST (DrDevices, TheHundredAndFirstConcurrentOperationFindsNoSlotAndSendsNothing)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    ASSERT_EQ (world.created, AUD_SUCCESS);
    // The size is set before the first ping because the set refuses a resize while a request is
    // outstanding.
    ASSERT_EQ (dr_devices_set_max_requests (world.devices, 100), AUD_SUCCESS);
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS) << "ping " << i;

    dr_request_t* refused = nullptr;
    // With all 100 slots taken the ping fails at once, and the caller's request pointer keeps its
    // null.
    EXPECT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &refused), AUD_ERR_NOBUFS);
    EXPECT_EQ (refused, nullptr);

    std::vector<FakeRoutingDevice::Request> received;

    // Reads until the wait runs out, so a datagram from the refused ping would make the count 101
    // instead of 100.
    while (auto request = fake.receive (200))
        received.push_back (*request);

    ASSERT_EQ (received.size(), 100u);

    // One answer brings the slots in use from 100 down to 99. It is not the first request's, so
    // the last ping has to find a free slot among busy ones.
    ASSERT_TRUE (fake.answer (received[10], 0x0001));
    ASSERT_TRUE (world.pumpUntil ([&] { return recorder.completions.size() == 1; }));
    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
}

// Slots 0, 1 and 2 are handed out and slot 1 is released, yet the next allocation gives slot 3. A
// released slot thus rests for a while, so a late answer to it is less likely to meet a new
// request.
TEST (DrDevices, AllocationTakesTheSlotAfterTheLastOneAllocatedNotTheFreedOne)
{
    RoutingTestWorld world;
    dr_request_t* slots[4] {};

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (dr_devices_allocate_request (world.devices, nullptr, nullptr, &slots[i]), AUD_SUCCESS);

    EXPECT_EQ (slots[1], slots[0] + 1);
    // The slot was allocated without device or callback, so completing it only releases it.
    EXPECT_EQ (dr_devices_complete_request (world.devices, slots[1], AUD_SUCCESS), AUD_SUCCESS);
    ASSERT_EQ (dr_devices_allocate_request (world.devices, nullptr, nullptr, &slots[3]), AUD_SUCCESS);
    EXPECT_EQ (slots[3], slots[2] + 1);
    // Three allocated, one completed, one more allocated: 3 - 1 + 1 = 3.
    EXPECT_EQ (world.devices->numInUse, 3u);
}

TEST (DrDevices, MaxRequestsRefusesZeroAndKeepsTheSlotsWhileARequestIsOutstanding)
{
    RoutingTestWorld world;
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_devices_allocate_request (world.devices, nullptr, nullptr, &request), AUD_SUCCESS);
    // Request pointers point into this array, so replacing it would leave the pointer held by the
    // caller dangling. The unchanged address below shows that the refused calls kept it.
    auto* before = world.devices->requests;

    EXPECT_EQ (dr_devices_set_max_requests (world.devices, 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dr_devices_set_max_requests (world.devices, 100), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (world.devices->requests, before);
    EXPECT_EQ (world.devices->numRequests, DR_DEVICES_INITIAL_REQUESTS);
    EXPECT_EQ (request->inUse, 1u);

    // Cancelling the one outstanding request is enough to make the same resize succeed.
    EXPECT_EQ (dr_devices_cancel_request (world.devices, request), AUD_SUCCESS);
    EXPECT_EQ (dr_devices_set_max_requests (world.devices, 100), AUD_SUCCESS);
    EXPECT_EQ (world.devices->numRequests, 100u);
    // The search position starts again with the new array instead of carrying over from the old
    // one.
    EXPECT_EQ (world.devices->cursor, 0u);
}

TEST (DrDevices, NullRequestsAreRefusedWithTheUnknownRequestLine)
{
    RoutingTestWorld world;
    uint32_t code = 0;
    EXPECT_EQ (dr_devices_complete_request (world.devices, nullptr, AUD_SUCCESS), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dr_devices_cancel_request (world.devices, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dr_devices_set_request_code (world.devices, nullptr, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dr_devices_get_request_code (world.devices, nullptr, &code), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dr_devices_set_request_result (world.devices, nullptr, 5), AUD_ERR_INVALIDPARAMETER);
    // This call returns a pointer, so null is its way to refuse where the others return an error
    // code.
    EXPECT_EQ (dr_devices_get_request_packet (world.devices, nullptr), nullptr);
    // One error line for each of the six calls above, and none from anything else.
    EXPECT_EQ (world.log.textsAt (AUD_LOG_ERROR).size(), 6u);
    EXPECT_TRUE (world.logged ("Unknown request id"));
}

TEST (DrDevices, AResultOverrideReachesTheCallbackThoughTheHandlerGaveSuccess)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;
    dr_request_t* request = nullptr;

    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);
    // The override has to be stored after the send, when the request exists, and before the loop
    // handles the answer that completes it.
    ASSERT_EQ (dr_devices_set_request_result (world.devices, request, AUD_ERR_INVALIDSTATE), AUD_SUCCESS);
    ASSERT_TRUE (answerNext (fake, 0x0001));
    ASSERT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); }));

    EXPECT_EQ (recorder.completions[0].result, AUD_ERR_INVALIDSTATE);
    // Only the address is compared: the slot is already released here, as the count below shows.
    EXPECT_EQ (recorder.completions[0].request, request);
    EXPECT_EQ (world.devices->numInUse, 0u);
}

TEST (DrDevices, AnswersToNoOpenRequestAndRequestsFromDevicesAreLoggedAndDropped)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;

    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
    // The request is kept because each later message is built from it and so repeats its sequence
    // number, 1 for the first ping of a new set.
    const auto request = fake.receive (1000);
    ASSERT_TRUE (request.has_value());
    ASSERT_TRUE (fake.answer (*request, 0x0001));
    ASSERT_TRUE (world.pumpUntil ([&] { return recorder.completions.size() == 1; }));

    // The same answer again now matches a free slot; a status of 0 is a request.
    ASSERT_TRUE (fake.answer (*request, 0x0001));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.logged ("Unhandled response seqnum=0x0001 opcode=0x0000"); }));
    ASSERT_TRUE (fake.answer (*request, 0x0000));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.logged ("Unexpected request seqnum=0x0001 opcode=0x0000"); }));
    // Three bytes are too few for a header, so there is no sequence number to match.
    ASSERT_TRUE (fake.sendTo (*request, { 0x27, 0x29, 0x00 }));
    // No particular effect is expected from the short datagram, so the loop just runs for a while
    // instead of waiting on a condition.
    world.pumpFor();

    EXPECT_EQ (recorder.completions.size(), 1u);
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVED);
}

TEST (DrDevices, ADeviceClosedInsideItsCompletionIsFreedOnlyBackInTheLoopAndTheSetStays)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;
    // Starts as the wrong outcome, as does the delete result below, so a callback that does not
    // run cannot pass the test.
    bool freedInsideCallback = true;
    uint32_t stateAfterClose = 0;

    aud_error_t deleteInsideCallback = AUD_SUCCESS;

    recorder.onCompletion = [&] (dr_device_t* completed, dr_request_t*, aud_error_t)
    {
        // The set refuses to be deleted while it is calling out; otherwise the code that made the
        // call would return into freed memory.
        deleteInsideCallback = dr_devices_delete (world.devices);
        dr_device_close (completed);
        stateAfterClose = dr_device_get_state (completed);      // still a live handle
        // The log line written when deletion starts serves as the probe for whether the device is
        // freed yet.
        freedInsideCallback = world.logged ("dr_device_delete: starting");
    };

    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (answerNext (fake));
    ASSERT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); }));

    EXPECT_FALSE (freedInsideCallback);
    EXPECT_EQ (deleteInsideCallback, AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (stateAfterClose, (uint32_t) DR_DEVICE_STATE_RESOLVED);
    // Closing takes the device off the open list at once, while its memory waits on the closed
    // list until the loop frees it.
    EXPECT_EQ (world.numOpenDevices(), 0u);
    ASSERT_TRUE (world.pumpUntil ([&] { return world.logged ("dr_device_delete: starting, device 'stage-left'"); }));
    EXPECT_EQ (world.devices->closed.count, 0u);
}

TEST (DrDevices, ClosingReleasesTheDevicesSlotsWithoutCallbacks)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;

    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
    EXPECT_EQ (world.devices->numInUse, 2u);
    EXPECT_EQ (dr_device_close (device), AUD_SUCCESS);
    // Both slots are released by the close itself, before any answer arrives.
    EXPECT_EQ (world.devices->numInUse, 0u);

    // The late answers are sent on purpose: they must find no request to complete once the loop
    // has handled them.
    while (auto request = fake.receive (200))
        fake.answer (*request, 0x0001);

    world.pumpFor();
    EXPECT_TRUE (recorder.completions.empty());
}

TEST (DrDevices, ADomainChangePutsEveryOpenDeviceIntoError)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* first = openAt (world, fake, "first");
    auto* second = openAt (world, fake, "second");
    RoutingTestRecorder recorder;
    // Only the first device gets a changed callback, so the single recorded change below is its
    // own, and the second must go into error without one.
    dr_device_set_changed_callback (first, RoutingTestRecorder::changed);
    std::vector<int> phases;
    // A lambda without captures converts to a plain function pointer, so the vector travels
    // through the context argument and must outlive the callback's use.
    dr_devices_set_domain_changed_callback (world.devices, [] (dr_devices_t*, int phase, void* context)
    {
        static_cast<std::vector<int>*> (context)->push_back (phase);
    }, &phases);

    world.changeDomain (RoutingTestWorld::managedIdentity());

    for (auto* device : { first, second })
    {
        EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_ERROR);
        EXPECT_EQ (dr_device_get_error_code (device), AUD_ERR_POLICY);
        EXPECT_STREQ (dr_device_get_error_message (device), "Device closed due to domain change");
    }

    EXPECT_EQ (recorder.changes, std::vector<uint32_t> { DR_DEVICE_CHANGE_STATE });
    // The callback runs twice for one change, with phase 0 and then phase 1.
    EXPECT_EQ (phases, (std::vector<int> { 0, 1 }));
    const auto identity = dr_devices_get_domain_identity (world.devices);
    const auto managed = RoutingTestWorld::managedIdentity();
    EXPECT_EQ (aud_id_compare (&identity, &managed), 0);
}

TEST (DrDevices, ATransportErrorFromTheDomainManagerCompletesItsRequest)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;
    dr_request_t* onSocket = nullptr;
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &onSocket), AUD_SUCCESS);
    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);
    // Both pings went out on the socket, so this one is given a transport id by hand to stand for
    // a request sent through the manager.
    request->transportId = 7;

    // Id 0 is never given: it must not reach the request that went on the socket.
    EXPECT_EQ (dr_devices_process_domain_error (world.devices, 0, AUD_ERR_POLICY), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (onSocket->inUse, 1u);

    EXPECT_EQ (dr_devices_process_domain_error (world.devices, 8, AUD_ERR_POLICY), AUD_ERR_INVALIDPARAMETER);
    EXPECT_TRUE (world.logged ("Unknown DDP request id 8"));
    EXPECT_TRUE (recorder.completions.empty());

    EXPECT_EQ (dr_devices_process_domain_error (world.devices, 7, AUD_ERR_POLICY), AUD_SUCCESS);
    ASSERT_EQ (recorder.completions.size(), 1u);
    EXPECT_EQ (recorder.completions[0].result, AUD_ERR_POLICY);
    EXPECT_EQ (recorder.completions[0].request, request);
    // Of the two requests only the one with id 7 was completed; the other still holds its slot.
    EXPECT_EQ (world.devices->numInUse, 1u);
}

TEST (DrDevices, ADatagramShorterThanAHeaderAnswersNothing)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    RoutingTestRecorder recorder;
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);

    // The bytes after the third would make a good answer, but only three arrived.
    uint8_t buffer[DGCP_HEADER_SIZE] {};
    // The sequence number is the request's own, so the answer would match if it were read whole.
    dgcp_msg_init (buffer, 0x2729, request->sequence, DR_OPCODE_PING);
    aud_write_be16 (buffer + 8, 0x0001);
    const auto source = fake.getAddress();

    // A datagram that is too short is dropped without an error, and the request stays open for a
    // proper answer.
    EXPECT_EQ (dr_devices_process_socket_message (world.devices, &source, buffer, 3), AUD_SUCCESS);
    EXPECT_TRUE (recorder.completions.empty());
    EXPECT_EQ (request->inUse, 1u);

    // The same bytes at full length complete the request, which proves that the length alone made
    // the difference above.
    EXPECT_EQ (dr_devices_process_socket_message (world.devices, &source, buffer, sizeof (buffer)), AUD_SUCCESS);
    ASSERT_EQ (recorder.completions.size(), 1u);
    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
}
