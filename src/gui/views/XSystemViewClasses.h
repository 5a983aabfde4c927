#pragma once

/**
    Registers the system-view device blocks (XDeviceGUIComponent and its
    family blocks) and the Dante view's tiles, headers and matrix blocks
    with the object factory under their class names, so that a
    project device builds the block that shows it. Called once at start-up.
*/
void XregisterSystemViewClasses();
