#pragma once

/** The property rows that the controls of hardware panels (CAN, mini and
    wall panels) fill, withdraw or apply. */
namespace HardwarePanelControlRows
{
    enum
    {
        maximum = 23,
        minimum = 24,
        step = 25,
        asAction = 28,
        invert = 32,
        label = 33,
        onText = 78,
        offText = 79,
        showUnit = 95,
        wallControlType = 175,
        advanceOnly = 179
    };
}
