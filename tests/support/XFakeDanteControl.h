#pragma once

#include "services/DanteControlRole.h"

#include <functional>
#include <string>

/**
    Stands in for the Dante control library while it lives: every call is
    reported by name ("Dante start", "Dante stop", "Dante delete") to the
    given function, which may also look at the state of the services at that
    moment. It registers itself on construction and puts back the role that
    was registered before when it goes.

    Header only: the test program links harborline_services itself.
*/
class XFakeDanteControl final : public DanteControlRole
{
public:
    using Report = std::function<void (const std::string&)>;

    explicit XFakeDanteControl (Report reportToUse)
        : report (std::move (reportToUse)), previous (setInstance (this)) {}

    ~XFakeDanteControl() override { setInstance (previous); }

    void startDanteProcessing() override   { report ("Dante start"); }
    void stopDanteProcessing() override    { report ("Dante stop"); }
    void deleteDanteControl() override     { report ("Dante delete"); }

private:
    Report report;
    DanteControlRole* previous;

    JUCE_DECLARE_NON_COPYABLE (XFakeDanteControl)
};
