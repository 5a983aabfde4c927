#include "XNetworkTestEnvironment.h"

#include <optional>

namespace
{
    /** The connection and command tests start the network threads and the
        network timer. The timer outlives every test, so the GUI must too:
        were a fixture to end JUCE's GUI, the framework's timer thread would
        go with it and leave the network timer registered with a queue that
        no longer exists. */
    class EditorsTestEnvironment final : public XNetworkTestEnvironment
    {
    public:
        void SetUp() override
        {
            gui.emplace();
            XNetworkTestEnvironment::SetUp();
        }

        void TearDown() override
        {
            XNetworkTestEnvironment::TearDown();
            gui.reset();
        }

    private:
        std::optional<juce::ScopedJuceInitialiser_GUI> gui;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorsTestEnvironment());
}
