#include "proxies/XProxyProcessorPool.h"

#include "XNetworkTestEnvironment.h"

namespace
{
    // The pool goes before the network timer, as at application shut-down.
    class ProxyTestEnvironment final : public XNetworkTestEnvironment
    {
    public:
        void TearDown() override
        {
            XProxyProcessorPool::XdeleteInstance();
            XNetworkTestEnvironment::TearDown();
        }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ProxyTestEnvironment());
}
