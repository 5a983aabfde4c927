#pragma once

/**
    Where each dialog class stands in the shutdown order of XDialogRegistry:
    lower ranks are deleted first. The dialogs of every library take their
    rank from here, so the order lives in one place.
*/
namespace XDialogRank
{
    enum : int
    {
        canPanelConfig = 1,
        userInput = 2,
        userSelection = 3,
        controlPageSize = 4,
        deviceSetup = 5,
        deviceForceDanteSetup = 6,
        deviceWithDanteSetup = 7,
        danteDeviceSetup = 8,
        serialBridgeSetup = 9,
        startUp = 10,
        about = 11,
        deviceUSBUpgrade = 12,
        deviceIPMapping = 13,
        preferences = 14,
        documentData = 15,
        newPreset = 16,
        presetManager = 17,
        networkInterfaceSelection = 18,
        projectPassword = 19,
        thirdParty = 20,
        thirdPartyTest = 21,
        genericControl = 22,
        thirdPartyControlConfig = 23,
        thirdPartyControlManager = 24,
        presetDetail = 25,
        billOfMaterial = 26,
        projectPrint = 27,
        nativeControlString = 28,
        deviceCardConfig = 29,
        deviceCardConfigWarning = 30,
        goOnline = 31
    };
}
