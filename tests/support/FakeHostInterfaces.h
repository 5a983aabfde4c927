#pragma once

#include "dante_api/AudErrors.h"
#include "dante_api/HostInterfaceSource.h"

#include <filesystem>
#include <utility>
#include <vector>

/**
    A host for interface-list tests: the adapters (or the failure) a test
    sets, and the host's files below a folder of the test's: its
    "sys/class/net" stands for /sys/class/net, "proc/net/route" and
    "etc/resolv.conf" for the routing table and the resolver configuration.
    Missing files read as empty.

    Registered as the API's host-interface source while it lives; the source
    registered before comes back when it goes. Header-only: tests that use it
    link harborline_dante_api.
*/
class FakeHostInterfaces final : public dante_api::HostInterfaceSource
{
public:
    explicit FakeHostInterfaces (std::filesystem::path hostFolder)
        : folder (std::move (hostFolder)),
          previous (dante_api::setHostInterfaceSource (this))
    {
    }

    ~FakeHostInterfaces() override
    {
        dante_api::setHostInterfaceSource (previous);
    }

    aud_error_t listAdapters (std::vector<dante_api::HostAdapter>& result) override
    {
        result.clear();

        if (failure == AUD_SUCCESS)
            result = adapters;

        return failure;
    }

    std::filesystem::path getNetClassFolder() const override    { return folder / "sys" / "class" / "net"; }
    std::filesystem::path getRoutingTableFile() const override  { return folder / "proc" / "net" / "route"; }
    std::filesystem::path getResolverFile() const override      { return folder / "etc" / "resolv.conf"; }

    std::vector<dante_api::HostAdapter> adapters;
    aud_error_t failure = 0;

private:
    std::filesystem::path folder;
    dante_api::HostInterfaceSource* previous;

    FakeHostInterfaces (const FakeHostInterfaces&) = delete;
    FakeHostInterfaces& operator= (const FakeHostInterfaces&) = delete;
};
