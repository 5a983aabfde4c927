#pragma once

/**
    Registers the system-view device block (XDeviceGUIComponent) with the
    object factory under its class name, so that a project device builds the
    block that shows it. Called once at start-up.
*/
void XregisterSystemViewClasses();
