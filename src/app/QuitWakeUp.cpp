#include "app/QuitWakeUp.h"

#include <fcntl.h>
#include <unistd.h>

QuitWakeUp::QuitWakeUp()
{
    int ends[2];

    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [] (int fd)
    {
        char drained[16];

        while (::read (fd, drained, sizeof drained) > 0)
        {
        }
    });
}

QuitWakeUp::~QuitWakeUp()
{
    if (readEnd < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitWakeUp::wake() noexcept
{
    // A full pipe already wakes the loop: a write that cannot go in is not needed.
    const char byte = 1;

    if (writeEnd >= 0)
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
}
