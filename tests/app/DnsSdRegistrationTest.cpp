/*
 * Points the system bus at a socket that does not exist and checks that a DnsSdRegistration then
 * logs one line, puts in an adapter that refuses to browse, and gives back the earlier one when
 * destroyed.
 */
#include "app/DnsSdRegistration.h"

#include "dante_api/DnsSdAdapter.h"

#include "XLogCapture.h"
#include "XScopedEnvironmentVariable.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (DnsSdRegistration, WithoutADaemonOneLineIsLoggedAndTheRegisteredBackEndRefusesUntilItGoes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Set before the registration is made, so that a daemon running on the host cannot answer and
    // change the outcome.
    const XScopedEnvironmentVariable noBus ("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/harborline-test-bus");
    // Kept as an address: the last check wants the very same object back.
    auto* before = &dante_api::getDnsSdAdapter();

    {
        XLogCapture log (1);
        DnsSdRegistration registration;

        EXPECT_FALSE (registration.isDaemonRunning());
        const auto lines = log.getMessages();
        ASSERT_EQ (1, lines.size()) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("DnsSdRegistration: No DNS-SD daemon (Avahi) answers: "));
        EXPECT_TRUE (lines[0].endsWith ("Dante devices will not be found until it runs and the application is started again."));

        auto& adapter = dante_api::getDnsSdAdapter();
        EXPECT_NE (before, &adapter);
        dante_api::DnsSdOperation* operation = nullptr;
        EXPECT_EQ (dante_api::dnssdServiceNotRunning,
                   adapter.browse (&operation, 0, 0, "_netaudio-arc._udp.", "local.", nullptr, nullptr));
    }

    EXPECT_EQ (before, &dante_api::getDnsSdAdapter());
}
