// A farm of fake rack and compact devices in a process of its own, as the
// devices of a real network are other machines: their threads and allocations
// do not share the tested process's processor time and allocator.
//
// fake_device_farm <racks> <compacts> <computer MAC> <rack service port>
//                  <compact service port> <heartbeat period ms> [<rack model> <compact model>]
//
// Prints "ready <compact device port> <compact devices' TCP port> <control port of rack 0> ..." once
// every socket is bound (else "unready" and ends), then reads commands, one a line: "start" starts the
// heartbeats, "quiet" stops them; each is answered with "ok". It ends at the
// end of its input, so it also ends when the process that started it dies.

#include "XFakeDeviceFarm.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 7 && argc != 9)
    {
        std::fprintf (stderr, "usage: %s racks compacts computer-mac rack-service-port compact-service-port "
                              "period-ms [rack-model compact-model]\n", argv[0]);
        return 2;
    }

    XFakeDeviceModels models;

    if (argc == 9)
        models = { argv[7], argv[8] };

    XFakeDeviceFarm farm (std::atoi (argv[1]), std::atoi (argv[2]), argv[3], models);

    if (! farm.isReady())
    {
        std::cout << "unready" << std::endl;
        return 1;
    }

    const int rackServicePort = std::atoi (argv[4]), compactServicePort = std::atoi (argv[5]);
    const int period = std::atoi (argv[6]);
    std::cout << "ready " << farm.getCompactPort() << " " << farm.getCompactTcpPort();

    for (int rack = 0; rack < std::atoi (argv[1]); ++rack)
        std::cout << " " << farm.getRackPort (rack);

    std::cout << std::endl;

    for (std::string command; std::getline (std::cin, command);)
    {
        if (command == "start")
            farm.start (rackServicePort, compactServicePort, period);
        else if (command == "quiet")
            farm.stopBeating();
        else
            continue;

        std::cout << "ok" << std::endl;
    }

    return 0;
}
