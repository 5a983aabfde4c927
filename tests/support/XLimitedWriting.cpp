/*
 * Forks a child that first limits its own writing, then runs the check and sends the resulting
 * text through a pipe. The limits and mounts belong to the child alone and end with it, so the
 * parent has nothing to undo. The exit status tells the parent how to take the text: as the reason
 * for a skip, as the check's answer, or as the remains of an abnormal end. Reading the pipe and
 * waiting for the child share one deadline.
 */
#include "XLimitedWriting.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace
{
    constexpr int setUpFailedExit = 77;

    // A write may take only part of the text, so the loop goes on from where it stopped.
    bool writeAll (int handle, const std::string& text)
    {
        size_t done = 0;

        while (done < text.size())
        {
            const auto written = ::write (handle, text.data() + done, text.size() - done);

            if (written <= 0)
                return false;

            done += (size_t) written;
        }

        return true;
    }

    bool writeFileOf (const char* path, const std::string& text)
    {
        const int handle = ::open (path, O_WRONLY | O_CLOEXEC);

        if (handle < 0)
            return false;

        const bool written = writeAll (handle, text);
        ::close (handle);
        return written;
    }

    // A user namespace maps this user to root inside, so that the mount is allowed.
    bool enterOwnMountNamespace()
    {
        if (::geteuid() == 0)
            return ::unshare (CLONE_NEWNS) == 0;

        // Read before unshare: inside a new user namespace without a map these calls no longer
        // give the real numbers.
        const auto user = std::to_string (::geteuid());
        const auto group = std::to_string (::getegid());

        // The order matters: without privileges the kernel refuses gid_map until setgroups is
        // denied. For user 1000 the uid_map line is "0 1000 1", one user mapped to root.
        return ::unshare (CLONE_NEWUSER | CLONE_NEWNS) == 0
            && writeFileOf ("/proc/self/setgroups", "deny")
            && writeFileOf ("/proc/self/uid_map", "0 " + user + " 1")
            && writeFileOf ("/proc/self/gid_map", "0 " + group + " 1");
    }

    std::string setUpLimit (XLimitedWriting::Limit limit, const juce::File& folder, juce::int64 bytes)
    {
        if (limit == XLimitedWriting::Limit::fileSizeLimit)
        {
            std::signal (SIGXFSZ, SIG_IGN);
            // Applies to each file, not to their sum; the hard limit is lowered too, so an
            // unprivileged check cannot raise it again.
            const rlimit fileSize { (rlim_t) bytes, (rlim_t) bytes };
            return ::setrlimit (RLIMIT_FSIZE, &fileSize) == 0 ? std::string() : "setrlimit refused";
        }

        if (! enterOwnMountNamespace())
            return "no mount namespace of its own";

        // Nothing mounted here may leak back to the parent's view.
        if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "the mounts cannot be made private";

        // For 1048576 bytes this gives "size=1048576"; tmpfs rounds the size up to whole pages.
        // The mount hides whatever the folder held from the child.
        const auto options = "size=" + std::to_string (bytes);
        const auto path = folder.getFullPathName().toStdString();

        if (::mount ("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return "tmpfs cannot be mounted";

        return {};
    }

    std::string readAll (int handle, std::chrono::steady_clock::time_point deadline)
    {
        std::string text;
        char buffer[4096];

        for (;;)
        {
            // Worked out anew in each round, so that text arriving in small pieces cannot stretch
            // the total wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

            if (left.count() <= 0)
                break;

            pollfd ready { handle, POLLIN, 0 };

            if (::poll (&ready, 1, (int) left.count()) <= 0)
                break;

            const auto got = ::read (handle, buffer, sizeof (buffer));

            if (got <= 0)
                break;

            text.append (buffer, (size_t) got);
        }

        return text;
    }
}

XLimitedWriting::Outcome XLimitedWriting::run (Limit limit, const juce::File& folder, juce::int64 bytes,
                                               const std::function<std::string()>& check)
{
    Outcome outcome;
    int channel[2];

    // Made before the fork so that both sides have it; O_CLOEXEC keeps programs started by the
    // check from holding the write end open.
    if (::pipe2 (channel, O_CLOEXEC) != 0)
    {
        outcome.skipReason = "no pipe";
        return outcome;
    }

    const auto child = ::fork();

    if (child == 0)
    {
        ::close (channel[0]);
        const auto setUpProblem = setUpLimit (limit, folder, bytes);

        if (! setUpProblem.empty())
        {
            writeAll (channel[1], setUpProblem);
            ::_exit (setUpFailedExit);
        }

        // The child leaves by _exit in both branches, so it neither returns into the caller's code
        // nor runs the exit handlers inherited from the parent.
        writeAll (channel[1], check());
        ::_exit (0);
    }

    ::close (channel[1]);

    if (child < 0)
    {
        ::close (channel[0]);
        outcome.skipReason = "no child process";
        return outcome;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    // Read before waiting for the exit, as a text larger than the pipe's buffer would block the
    // child. The parent has closed its own write end, without which the end of the text would not
    // show.
    const auto text = readAll (channel[0], deadline);
    ::close (channel[0]);

    int status = 0;
    auto waited = ::waitpid (child, &status, WNOHANG);

    while (waited == 0 && std::chrono::steady_clock::now() < deadline)
    {
        ::usleep (10000);
        waited = ::waitpid (child, &status, WNOHANG);
    }

    // A child that overstays its time is not left behind.
    if (waited == 0)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
        outcome.ran = true;
        outcome.problems = "the check did not end within 60 s";
        return outcome;
    }

    if (WIFEXITED (status) && WEXITSTATUS (status) == setUpFailedExit)
    {
        outcome.skipReason = text;
        return outcome;
    }

    outcome.ran = true;
    // A crash or another exit status counts as a problem even when no text arrived.
    outcome.problems = WIFEXITED (status) && WEXITSTATUS (status) == 0 ? text : "the check ended abnormally: " + text;
    return outcome;
}

juce::int64 XLimitedWriting::freeBytes (const juce::File& folder)
{
    struct statvfs info;

    if (::statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;

    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 give 4096000.
    return (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
}
