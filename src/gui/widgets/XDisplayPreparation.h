#pragma once

#include <memory>
#include <string>

/**
    Readies the X display before the GUI library starts, and keeps it ready
    while the object lives.

    A missing display should end the program with an explanation rather than a
    crash inside the windowing code. And on a display without a window manager
    (a virtual display under xvfb-run) the window-manager protocol atoms do not
    exist; the GUI library only looks them up, so without them it cannot set up
    its windows or receive a close request. This object creates them and holds
    its connection open, because such a server forgets its atoms whenever its
    last client disconnects.
*/
class XDisplayPreparation
{
public:
    /** Opens the display named by DISPLAY and creates the missing atoms. */
    XDisplayPreparation();
    ~XDisplayPreparation();

    /** False when the display could not be opened. */
    bool XisReady() const noexcept;

    /** What to tell the user when there is no display: the cause and how to run
        the application under a virtual display instead. */
    static std::string XgetNoDisplayMessage (const std::string& programPath);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
