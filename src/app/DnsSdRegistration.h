#pragma once

#include <memory>

namespace dante_api
{
    class AvahiDnsSd;
    class DnsSdAdapter;
}

/**
    The platform's DNS-SD back end of the audio network (the Avahi daemon),
    made and registered as the Dante API's DNS-SD adapter while this lives;
    the adapter registered before comes back when it goes.

    Without a running daemon it logs one line at XlogError, saying that Dante
    devices will not be found and why, and the application runs on: the
    browse is then refused by the back end and logs nothing more, while the
    rest of the Dante processing goes on.

    Message thread: made at start-up once the log is set up and before the
    Dante processing starts, deleted after it has stopped.
*/
class DnsSdRegistration
{
public:
    DnsSdRegistration();
    ~DnsSdRegistration();

    bool isDaemonRunning() const noexcept;

private:
    std::unique_ptr<dante_api::AvahiDnsSd> backEnd;
    dante_api::DnsSdAdapter* previous = nullptr;

    DnsSdRegistration (const DnsSdRegistration&) = delete;
    DnsSdRegistration& operator= (const DnsSdRegistration&) = delete;
};
